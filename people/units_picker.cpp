#include "people/units_picker.h"

#include "datamodule/datamodule.h"
#include "people/weight_plan_ops.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/widgets.h"
#include "schema/columns.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace pelmo::people {

UnitsPickerDialog::UnitsPickerDialog(TDataModule2& dm, grid::GridView* weightsView,
                                     grid::GridView* measurementsView, QWidget* parent)
    : QDialog(parent), dm_(dm), weightsView_(weightsView), measurementsView_(measurementsView) {
    setObjectName(QStringLiteral("FormUofMPicker"));
    setWindowTitle(QStringLiteral("Units of Measure Picker"));

    auto* prompt = new QLabel(QStringLiteral("Pick a unit of measure here: "), this);
    prompt->setObjectName(QStringLiteral("Label1"));
    cxRadioButton1 = new QRadioButton(QStringLiteral("English (lbs, ft, in)"), this);
    cxRadioButton1->setObjectName(QStringLiteral("cxRadioButton1"));
    cxRadioButton2 = new QRadioButton(QStringLiteral("Metric (kgs, ltrs, ml)"), this);
    cxRadioButton2->setObjectName(QStringLiteral("cxRadioButton2"));
    // One group, so that a choice unchecks the other; until then neither may be checked.
    auto* choices = new QButtonGroup(this);
    choices->addButton(cxRadioButton1);
    choices->addButton(cxRadioButton2);
    cxButton1 = ui::newButton(this, QStringLiteral("cxButton1"), QStringLiteral("&Cancel"));
    cxButton2 = ui::newButton(this, QStringLiteral("cxButton2"), QStringLiteral("&Update"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(cxRadioButton1);
    layout->addWidget(cxRadioButton2);
    layout->addLayout(buttons);

    connect(cxButton1, &QPushButton::clicked, this, &QDialog::reject);
    connect(cxButton2, &QPushButton::clicked, this, ui::guarded(this, &UnitsPickerDialog::cxButton2Click));
}

void UnitsPickerDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { FormShow(); });
}

void UnitsPickerDialog::FormShow() {
    const QString measure = dm_.PersonDB.fieldByName(col::Preferred_Measure).asString();
    cxRadioButton1->setChecked(measure == QLatin1String("English"));
    cxRadioButton2->setChecked(measure == QLatin1String("Metric"));
}

void UnitsPickerDialog::cxButton2Click() {
    if (!cxRadioButton1->isChecked() && !cxRadioButton2->isChecked()) {
        ui::Dialogs::instance().information(QStringLiteral(
            "You have not picked a unit of measure. Click on at least one choice and then try again."));
        return;
    }
    if (changePreferredMeasure(dm_, cxRadioButton1->isChecked(), weightsView_, measurementsView_)) accept();
}

} // namespace pelmo::people
