/*
 * The setup dialog of the nutrient averages report: a date range and a check list of the nutrients
 * averageNutrients gives, all of them checked at the start. Picking a person fills the range with
 * that person's meal days from PersonDays_tbl, or sets it to today with the editors locked when
 * the person has none. Accepting checks the range, then that at least one nutrient is checked,
 * then the person. Only after all three does it store the range in dm_.state and fill dxAverages
 * through startAverages, so a refusal changes neither and the dialog stays open.
 */
#include "reports/nutrient_picker_dialog.h"

#include "platform/ui/check_combo_box.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/widgets.h"
#include "reports/nutrient_averages.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelmo::reports {

NutrientPickerDialog::NutrientPickerDialog(ReportDataModule& dm, QWidget* parent)
    : SetupDialog(dm, QStringLiteral("FormNutPicker"), QStringLiteral("Nutrient Averages Report Setup"), parent) {
    range_ = newRange();

    auto* nutrientGroup = new QGroupBox(QStringLiteral("Nutrient item selection"), this);
    nutrientGroup->setObjectName(QStringLiteral("cxGroupBox2"));
    QLabel* caption = ui::newLabel(nutrientGroup, QStringLiteral("cxLabel6"),
                                   QStringLiteral("Pick which nutrients to report on here"));
    nutrients_ = new ui::CheckComboBox(nutrientGroup);
    nutrients_->setObjectName(QStringLiteral("cxCheckComboBox1"));
    caption->setBuddy(nutrients_);
    QPushButton* selectAll = ui::newButton(nutrientGroup, QStringLiteral("cxButton3"), QStringLiteral("&Select All"));
    QPushButton* unselectAll =
        ui::newButton(nutrientGroup, QStringLiteral("cxButton4"), QStringLiteral("&Unselect All"));
    onlyWithGoals_ = new QCheckBox(QStringLiteral("Exclude Nutrients with no Goals"), nutrientGroup);
    onlyWithGoals_->setObjectName(QStringLiteral("cxCheckBox1"));
    auto* nutrientLayout = new QVBoxLayout(nutrientGroup);
    nutrientLayout->addWidget(caption);
    nutrientLayout->addWidget(nutrients_);
    nutrientLayout->addLayout(ui::buttonRow({selectAll, unselectAll}));
    nutrientLayout->addWidget(onlyWithGoals_);

    finish({range_, nutrientGroup}, QStringLiteral("pmNutpicker.ini"));
    // Filled once: a person change checks the items again but never refills them.
    nutrients_->setItems(averageNutrients());
    nutrients_->setAllChecked(true);
    connect(selectAll, &QPushButton::clicked, this, [this] { nutrients_->setAllChecked(true); });
    connect(unselectAll, &QPushButton::clicked, this, [this] { nutrients_->setAllChecked(false); });
}

// The span of days locks the editors only here. followPickedPerson enables them before calling
// this, so a later person who has meal days gets an editable range back.
void NutrientPickerDialog::fillRangeFor(int personKey) {
    if (const std::optional<DaySpan> days = dm_.personDaySpan(dm_.PersonDays_tbl, personKey)) {
        range_->setRange(days->first, days->last);
        return;
    }
    const QDate today = QDate::currentDate();
    range_->setRange(today, today);
    range_->setEditorsEnabled(false);
}

void NutrientPickerDialog::prepareRange() {
    // The same filling runs for the person the range is opened with, so the first dates come from
    // that person's meal days.
    openRangeFor([this](int personKey) { fillRangeFor(personKey); });
}

void NutrientPickerDialog::followPickedPerson() {
    range_->setEditorsEnabled(true);
    const std::optional<int> key = locatedPerson();
    // A person that cannot be located is said and leaves the dates and the checks as they were,
    // though the editors were already enabled above.
    if (!key) {
        sayNotLocated();
        return;
    }
    fillRangeFor(*key);
    // Each change of person checks every nutrient again, which drops the previous choice.
    nutrients_->setAllChecked(true);
}

void NutrientPickerDialog::acceptSetup() {
    if (!range_->isValidRange()) {
        sayInvalidRange();
        return;
    }
    const QStringList nutrients = nutrients_->checkedCaptions();
    if (nutrients.isEmpty()) {
        ui::Dialogs::instance().information(
            QStringLiteral("You must pick at least one nutrient to report on from the \"Nutrient item selection\" "
                           "combo box. Please try again."));
        return;
    }
    // The range and nutrient checks run before acceptPerson, so either refusal returns before it
    // is called and accept() is never reached.
    if (!acceptPerson()) return;
    dm_.state.RangeFromDate = range_->from();
    dm_.state.RangeToDate = range_->to();
    // startAverages takes each goal from the row Person_Tbl stands on at this point, which is
    // after acceptPerson.
    startAverages(dm_, nutrients, onlyWithGoals_->isChecked());
    accept();
}

// runNutrientAverages counts and prints only when this returns true.
bool askNutrientAverages(ReportDataModule& dm, const SetupRequest& request, QWidget* parent) {
    NutrientPickerDialog dialog(dm, parent);
    return dialog.ask(request, parent);
}

} // namespace pelmo::reports
