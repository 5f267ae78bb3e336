/*
 * Scales the amount and nutrient columns of every row of one named meal on the current day by a
 * factor, and offers this through a dialog of spin buttons. When the dialog is shown by the
 * program, dayMealNames fills its meal list. Each spin press stores its factor and calls
 * recalibrateMeal, which finds the meal's rows by bookmark and scales and posts them one at a time
 * through recalibrateRow inside one transaction. A BulkMealChange is finished only after the
 * commit. "Recalibrate" replays the stored factor and stays disabled until a press has set one.
 */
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
    // The plan writes into the current row's fields, so the row is put in edit state first;
    // cancelling on any failure drops the partial edit, so a row is never posted half-scaled.
    meals.edit();
    if (!scaling.run(factor)) {
        meals.cancel();
        return false;
    }
    db::Field& amount = meals.fieldByName(col::Amount);
    if (!amount.isNull()) {
        // An empty Amount is left empty. For example, Amount 2 at factor 1.1 becomes 2.2, while
        // 1e308 at 1.1 is not finite and goes to the catch: reported, cancelled and not counted.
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

QStringList dayMealNames(DataModule& data) {
    db::DataSet& meals = data.Meals;
    QStringList names;
    // Holding the controls keeps the bound grids from following the walk, and the bookmark guard
    // returns the row that was current before.
    db::ControlsGuard still(meals);
    db::BookmarkGuard back(meals);
    const db::Field& meal = meals.fieldByName(col::Meal);
    for (meals.first(); !meals.eof(); meals.next())
        if (!names.contains(meal.asString())) names << meal.asString();
    return names;
}

int recalibrateMeal(DataModule& data, const QString& meal, double factor) {
    db::DataSet& meals = data.Meals;
    int posted = 0;
    // Ends after the transaction: a failed recalibration rebuilds the totals of the rows as they
    // are again.
    mealday::BulkMealChange change(data);
    // Every row's post belongs to this one transaction, which is committed only after the walk.
    db::Transaction work(data.connection);
    {
        db::ControlsGuard still(meals);
        // The meal's rows from one read of the Meal column, not a walk that reads every row whole.
        std::vector<db::DataSet::Bookmark> rows;
        // The bookmarks and the Meal values are parallel: index i of one is the same row in the
        // other.
        const std::vector<db::DataSet::Bookmark> day = meals.viewBookmarks();
        const std::vector<QVariant> names = meals.columnValues(meals.fieldByName(col::Meal).index());
        for (size_t i = 0; i < day.size(); ++i)
            if (names[i].toString() == meal) rows.push_back(day[i]);
        // No row has been edited at this point, and the function returns before the commit.
        if (rows.empty()) {
            meals.first();
            Dialogs::instance().information(QStringLiteral("There is no meal by that name on this day"));
            return -1;
        }
        // The scaling plan is built once and reused for every row of the meal.
        const NutrientCopyPlan scaling = common::rowScalingPlan(meals, mealRowScaling());
        for (db::DataSet::Bookmark row : rows)
            if (meals.gotoBookmark(row) && recalibrateRow(meals, scaling, factor)) ++posted;
        // Leaves the meal's first row current rather than the last one scaled.
        meals.gotoBookmark(rows.front());
    }
    // Commit comes before finish(), so the totals are rebuilt from the committed rows.
    work.commit();
    change.finish();
    return posted;
}

} // namespace pelmo::app

RecalibrateMealDialog::RecalibrateMealDialog(DataModule& data, QWidget* parent)
    : QDialog(parent), data_(data) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Recalibrate Meal"));
    introLabel = pelmo::ui::newLabel(
        this, "Label6",
        QStringLiteral("Change all food amounts by the same percentage in the selected meal."));
    introLabel->setWordWrap(true);
    mealLabel = pelmo::ui::newLabel(this, "Label1", QStringLiteral("Selected Meal:"));
    mealBox = new QComboBox(this);
    mealBox->setObjectName(QStringLiteral("ComboBox1"));
    mealBox->setEditable(false);
    mealBox->setMinimumContentsLength(16);
    mealLabel->setBuddy(mealBox);

    // Both spin buttons share this hint text, which differs only in the percent. The note in it
    // holds because a decrease is no inverse: 1.1 followed by 0.9 gives 0.99, not 1.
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
    tenPercentSpin = spin("SpinButton1", QStringLiteral("10%"));
    onePercentSpin = spin("SpinButton2", QStringLiteral("1%"));

    recalibrateButton = pelmo::ui::newButton(this, QStringLiteral("Button1"), QStringLiteral("Recalibrate"),
                                             QStringLiteral("Apply the factor of the last press once more"));
    // Until a press chose a factor there is nothing to apply.
    recalibrateButton->setEnabled(false);
    closeButton = pelmo::ui::newButton(this, QStringLiteral("BitBtn2"), QStringLiteral("&Close"));
    helpButton = pelmo::ui::newButton(this, QStringLiteral("BitBtn10"), QStringLiteral("&Help"),
                                    QStringLiteral("Displays the online Help Manual"));

    auto* steps = new QGridLayout;
    steps->addWidget(pelmo::ui::newLabel(this, "Label2", QStringLiteral("Increase")), 0, 0);
    steps->addWidget(pelmo::ui::newLabel(this, "Label3", QStringLiteral("Decrease")), 1, 0);
    steps->addWidget(tenPercentSpin, 0, 1, 2, 1);
    steps->addWidget(pelmo::ui::newLabel(this, "Label4", QStringLiteral("x 1.1")), 0, 2, 2, 1);
    steps->addWidget(onePercentSpin, 0, 3, 2, 1);
    steps->addWidget(pelmo::ui::newLabel(this, "Label5", QStringLiteral("x 1.01")), 0, 4, 2, 1);
    // The stretch on the empty sixth column keeps the step controls packed to the left.
    steps->setColumnStretch(5, 1);
    auto* meal = new QHBoxLayout;
    meal->addWidget(mealLabel);
    meal->addWidget(mealBox, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(helpButton);
    buttons->addStretch();
    buttons->addWidget(recalibrateButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(introLabel);
    layout->addLayout(meal);
    layout->addLayout(steps);
    layout->addLayout(buttons);
    // The dialog cannot be shrunk below what its layouts need.
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    using pelmo::ui::guarded;
    connect(tenPercentSpin, &pelmo::ui::SpinButton::upClicked, this,
            guarded(this, &RecalibrateMealDialog::raiseByTenPercent));
    connect(tenPercentSpin, &pelmo::ui::SpinButton::downClicked, this,
            guarded(this, &RecalibrateMealDialog::lowerByTenPercent));
    connect(onePercentSpin, &pelmo::ui::SpinButton::upClicked, this,
            guarded(this, &RecalibrateMealDialog::raiseByOnePercent));
    connect(onePercentSpin, &pelmo::ui::SpinButton::downClicked, this,
            guarded(this, &RecalibrateMealDialog::lowerByOnePercent));
    connect(recalibrateButton, &QPushButton::clicked, this,
            guarded(this, &RecalibrateMealDialog::repeatLastFactor));
    connect(closeButton, &QPushButton::clicked, this, guarded(this, &RecalibrateMealDialog::closeDialog));
    connect(helpButton, &QPushButton::clicked, this, guarded(this, &RecalibrateMealDialog::showHelp));

    placement = new pelmo::ui::WindowState(this);
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146calibrate.ini")));
}

void RecalibrateMealDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows, which come from the window system (such as restoring the window), do not
    // reload the list; only shows made by the program do.
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { loadMeals(); });
}

void RecalibrateMealDialog::loadMeals() {
    mealBox->clear();
    mealBox->addItems(pelmo::app::dayMealNames(data_));
    // Selects the current row's meal. With no rows the list is empty, and a name that is not found
    // gives index -1, which means no selection.
    if (!data_.Meals.isEmpty())
        mealBox->setCurrentIndex(mealBox->findText(data_.Meals.fieldByName(pelmo::col::Meal).asString()));
}

void RecalibrateMealDialog::press(double factor) {
    // The factor is kept even when the meal is not found (the -1 result is ignored), so
    // "Recalibrate" can still replay it.
    factor_ = factor;
    pelmo::app::recalibrateMeal(data_, mealBox->currentText(), factor);
    recalibrateButton->setEnabled(true);
}

void RecalibrateMealDialog::raiseByTenPercent() {
    press(1.1);
}

void RecalibrateMealDialog::lowerByTenPercent() {
    press(0.9);
}

void RecalibrateMealDialog::raiseByOnePercent() {
    press(1.01);
}

void RecalibrateMealDialog::lowerByOnePercent() {
    press(0.99);
}

void RecalibrateMealDialog::repeatLastFactor() {
    // A factor of 0 means no press has happened yet; the button is disabled then anyway.
    if (factor_ != 0) press(factor_);
}

void RecalibrateMealDialog::closeDialog() {
    close();
}

void RecalibrateMealDialog::showHelp() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("ChangingFoodAmounts"));
}
