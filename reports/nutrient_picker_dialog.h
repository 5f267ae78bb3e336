// NutrientPickerDialog "Nutrient Averages Report Setup": the person, the meal days and the nutrients
// the nutrient averages report covers; OK fills `dxAverages` with the nutrients to count.
#pragma once

#include "reports/setup_widgets.h"

class QCheckBox;

namespace pelmo::ui {
class CheckComboBox;
}

namespace pelmo::reports {

class NutrientPickerDialog : public SetupDialog {
    Q_OBJECT
public:
    explicit NutrientPickerDialog(ReportDataModule& dm, QWidget* parent = nullptr);

private:
    void prepareRange() override;
    void followPickedPerson() override;
    void acceptSetup() override;
    // The person's first and last meal day, or today alone with both dates fixed.
    void fillRangeFor(int personKey);

    ui::CheckComboBox* nutrients_ = nullptr;
    QCheckBox* onlyWithGoals_ = nullptr;
    RangeGroup* range_ = nullptr;
};

// The caller's side of the dialog, as askDateRange.
bool askNutrientAverages(ReportDataModule& dm, const SetupRequest& request = {}, QWidget* parent = nullptr);

} // namespace pelmo::reports
