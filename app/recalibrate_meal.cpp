#include "app/recalibrate_meal.h"

#include "app/change_amount_of_food.h"
#include "datamodule/bulk_meal_change.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "platform/db/dataset.h"
#include "platform/db/transaction.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/row_write.h"
#include "platform/ui/spin_button.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

namespace pelmo::app {

namespace {

using ui::Dialogs;

// One row of the meal: scaled and posted, or cancelled as it was.
bool recalibrateRow(db::DataSet& meals, const NutrientCopyPlan& scaling, double factor) {
    meals.edit();
    if (!scaling.run(factor)) {
        meals.cancel();
        return false;
    }
    db::Field& amount = meals.fieldByName(col::Amount);
    if (!amount.isNull()) {
        const double scaled = amount.asFloat() * factor;
        try {
            if (!std::isfinite(scaled)) throw db::Error(QStringLiteral("not a number"));
            amount.setValue(scaled);
        } catch (const db::Error&) {
            Dialogs::instance().error(QStringLiteral("ERROR: Cannot update the Amount field"));
            meals.cancel();
            return false;
        }
    }
    // A refused post is not said again: the table's post-error event has spoken.
    return ui::writeRowOrSay(meals, {}, {.abortFails = true}) == db::RowOutcome::Written;
}

} // namespace

QStringList dayMealNames(TDataModule2& data) {
    db::DataSet& meals = data.Meals;
    QStringList names;
    db::ControlsGuard still(meals);
    db::BookmarkGuard back(meals);
    const db::Field& meal = meals.fieldByName(col::Meal);
    for (meals.first(); !meals.eof(); meals.next())
        if (!names.contains(meal.asString())) names << meal.asString();
    return names;
}

int recalibrateMeal(TDataModule2& data, const QString& meal, double factor) {
    db::DataSet& meals = data.Meals;
    int posted = 0;
    // Ends after the transaction: a failed recalibration rebuilds the totals of the rows as they
    // are again.
    mealday::BulkMealChange change(data);
    db::Transaction work(data.AdsConnection1);
    {
        db::ControlsGuard still(meals);
        // The meal's rows from one read of the Meal column, not a walk that reads every row whole.
        std::vector<db::DataSet::Bookmark> rows;
        const std::vector<db::DataSet::Bookmark> day = meals.viewBookmarks();
        const std::vector<QVariant> names = meals.columnValues(meals.fieldByName(col::Meal).index());
        for (size_t i = 0; i < day.size(); ++i)
            if (names[i].toString() == meal) rows.push_back(day[i]);
        if (rows.empty()) {
            meals.first();
            Dialogs::instance().information(QStringLiteral("There is no meal by that name on this day"));
            return -1;
        }
        const NutrientCopyPlan scaling = common::rowScalingPlan(meals, mealRowScaling());
        for (db::DataSet::Bookmark row : rows)
            if (meals.gotoBookmark(row) && recalibrateRow(meals, scaling, factor)) ++posted;
        meals.gotoBookmark(rows.front());
    }
    work.commit();
    change.finish();
    return posted;
}

} // namespace pelmo::app

RecalibrateMealDialog::RecalibrateMealDialog(TDataModule2& data, QWidget* parent)
    : QDialog(parent), data_(data) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Recalibrate Meal"));
    Label6 = pelmo::ui::newLabel(
        this, "Label6",
        QStringLiteral("Change all food amounts by the same percentage in the selected meal."));
    Label6->setWordWrap(true);
    Label1 = pelmo::ui::newLabel(this, "Label1", QStringLiteral("Selected Meal:"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setMinimumContentsLength(16);
    Label1->setBuddy(ComboBox1);

    auto spin = [this](const char* name, const QString& percent) {
        auto* button = new pelmo::ui::SpinButton(this);
        button->setObjectName(QLatin1String(name));
        button->setHint(pelmo::ui::Dialogs::displayText(
            QStringLiteral("Clicking here will increase or decrease all the food amounts in the selected meal\r\nby ") +
            percent +
            QStringLiteral(". Note: Because it is a ratio of the new amount, it will not return to exactly\r\nthe "
                           "original amount.")));
        return button;
    };
    SpinButton1 = spin("SpinButton1", QStringLiteral("10%"));
    SpinButton2 = spin("SpinButton2", QStringLiteral("1%"));

    Button1 = pelmo::ui::newButton(this, QStringLiteral("Button1"), QStringLiteral("Recalibrate"),
                                   QStringLiteral("Apply the factor of the last press once more"));
    // Until a press chose a factor there is nothing to apply.
    Button1->setEnabled(false);
    BitBtn2 = pelmo::ui::newButton(this, QStringLiteral("BitBtn2"), QStringLiteral("&Close"));
    BitBtn10 = pelmo::ui::newButton(this, QStringLiteral("BitBtn10"), QStringLiteral("&Help"),
                                    QStringLiteral("Displays the online Help Manual"));

    auto* steps = new QGridLayout;
    steps->addWidget(pelmo::ui::newLabel(this, "Label2", QStringLiteral("Increase")), 0, 0);
    steps->addWidget(pelmo::ui::newLabel(this, "Label3", QStringLiteral("Decrease")), 1, 0);
    steps->addWidget(SpinButton1, 0, 1, 2, 1);
    steps->addWidget(pelmo::ui::newLabel(this, "Label4", QStringLiteral("x 1.1")), 0, 2, 2, 1);
    steps->addWidget(SpinButton2, 0, 3, 2, 1);
    steps->addWidget(pelmo::ui::newLabel(this, "Label5", QStringLiteral("x 1.01")), 0, 4, 2, 1);
    steps->setColumnStretch(5, 1);
    auto* meal = new QHBoxLayout;
    meal->addWidget(Label1);
    meal->addWidget(ComboBox1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn10);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label6);
    layout->addLayout(meal);
    layout->addLayout(steps);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    using pelmo::ui::guarded;
    connect(SpinButton1, &pelmo::ui::SpinButton::upClicked, this,
            guarded(this, &RecalibrateMealDialog::SpinButton1UpClick));
    connect(SpinButton1, &pelmo::ui::SpinButton::downClicked, this,
            guarded(this, &RecalibrateMealDialog::SpinButton1DownClick));
    connect(SpinButton2, &pelmo::ui::SpinButton::upClicked, this,
            guarded(this, &RecalibrateMealDialog::SpinButton2UpClick));
    connect(SpinButton2, &pelmo::ui::SpinButton::downClicked, this,
            guarded(this, &RecalibrateMealDialog::SpinButton2DownClick));
    connect(Button1, &QPushButton::clicked, this, guarded(this, &RecalibrateMealDialog::Button1Click));
    connect(BitBtn2, &QPushButton::clicked, this, guarded(this, &RecalibrateMealDialog::BitBtn2Click));
    connect(BitBtn10, &QPushButton::clicked, this, guarded(this, &RecalibrateMealDialog::BitBtn10Click));

    FormPlacement1 = new pelmo::ui::WindowState(this);
    FormPlacement1->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146calibrate.ini")));
}

void RecalibrateMealDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { FormShow(); });
}

void RecalibrateMealDialog::FormShow() {
    ComboBox1->clear();
    ComboBox1->addItems(pelmo::app::dayMealNames(data_));
    if (!data_.Meals.isEmpty())
        ComboBox1->setCurrentIndex(ComboBox1->findText(data_.Meals.fieldByName(pelmo::col::Meal).asString()));
}

void RecalibrateMealDialog::press(double factor) {
    factor_ = factor;
    pelmo::app::recalibrateMeal(data_, ComboBox1->currentText(), factor);
    Button1->setEnabled(true);
}

void RecalibrateMealDialog::SpinButton1UpClick() {
    press(1.1);
}

void RecalibrateMealDialog::SpinButton1DownClick() {
    press(0.9);
}

void RecalibrateMealDialog::SpinButton2UpClick() {
    press(1.01);
}

void RecalibrateMealDialog::SpinButton2DownClick() {
    press(0.99);
}

void RecalibrateMealDialog::Button1Click() {
    if (factor_ != 0) press(factor_);
}

void RecalibrateMealDialog::BitBtn2Click() {
    close();
}

void RecalibrateMealDialog::BitBtn10Click() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("ChangingFoodAmounts"));
}
