/*
 * Asks the user to set the current person's preferred measure to English or Metric. The two radio
 * buttons share one button group. When shown by the program, the dialog checks the button that
 * matches the person's stored Preferred_Measure. Update refuses while neither button is checked;
 * otherwise it passes the choice and both grids to changePreferredMeasure and accepts only when
 * that returns true. Cancel rejects without writing anything.
 */
#include "people/units_picker.h"

#include "datamodule/datamodule.h"
#include "people/weight_plan_ops.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/typed_date_time.h"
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

UnitsPickerDialog::UnitsPickerDialog(DataModule& dm, grid::GridView* weightsView,
                                     grid::GridView* measurementsView, QWidget* parent)
    : QDialog(parent), dm_(dm), weightsView_(weightsView), measurementsView_(measurementsView) {
    setObjectName(QStringLiteral("FormUofMPicker"));
    setWindowTitle(QStringLiteral("Units of Measure Picker"));

    auto* prompt = new QLabel(QStringLiteral("Pick a unit of measure here: "), this);
    prompt->setObjectName(QStringLiteral("Label1"));
    englishButton = new QRadioButton(QStringLiteral("English (lbs, ft, in)"), this);
    englishButton->setObjectName(QStringLiteral("cxRadioButton1"));
    metricButton = new QRadioButton(QStringLiteral("Metric (kgs, ltrs, ml)"), this);
    metricButton->setObjectName(QStringLiteral("cxRadioButton2"));
    // One group, so that a choice unchecks the other; until then neither may be checked.
    auto* choices = new QButtonGroup(this);
    choices->addButton(englishButton);
    choices->addButton(metricButton);
    cancelButton = ui::newButton(this, QStringLiteral("cxButton1"), QStringLiteral("&Cancel"));
    pelmo::ui::markAsCancel(*cancelButton);
    updateButton = ui::newButton(this, QStringLiteral("cxButton2"), QStringLiteral("&Update"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(updateButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(englishButton);
    layout->addWidget(metricButton);
    layout->addLayout(buttons);

    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // updateMeasure runs through ui::guarded rather than being connected directly.
    connect(updateButton, &QPushButton::clicked, this, ui::guarded(this, &UnitsPickerDialog::updateMeasure));
}

void UnitsPickerDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example restoring a minimised dialog.
    // Skipping them keeps a choice the user has not yet applied from being overwritten by the
    // stored value.
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { showPreferredMeasure(); });
}

void UnitsPickerDialog::showPreferredMeasure() {
    // A stored value other than "English" or "Metric", such as "Imperial", leaves both buttons
    // unchecked.
    const QString measure = dm_.PersonDB.fieldByName(col::Preferred_Measure).asString();
    englishButton->setChecked(measure == QLatin1String("English"));
    metricButton->setChecked(measure == QLatin1String("Metric"));
}

void UnitsPickerDialog::updateMeasure() {
    // With neither button checked, the dialog only informs the user and stays open, so nothing is
    // converted or saved.
    if (!englishButton->isChecked() && !metricButton->isChecked()) {
        ui::Dialogs::instance().information(QStringLiteral(
            "You have not picked a unit of measure. Click on at least one choice and then try again."));
        return;
    }
    // Only the English flag is passed; Metric follows from it being false. When
    // changePreferredMeasure returns false, the dialog stays open.
    if (changePreferredMeasure(dm_, englishButton->isChecked(), weightsView_, measurementsView_)) accept();
}

} // namespace pelmo::people
