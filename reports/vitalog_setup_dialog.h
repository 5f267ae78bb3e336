// VitalogSetupDialog "Vitalog Report Setup": the person, the days, the Vitalog items and the grouping
// the Vitalog report prints, set on the report module's tables by OK.
#pragma once

#include "reports/setup_widgets.h"

class QRadioButton;

namespace pelmo::ui {
class CheckComboBox;
}

namespace pelmo::reports {

class VitalogSetupDialog : public SetupDialog {
    Q_OBJECT
public:
    explicit VitalogSetupDialog(ReportDataModule& dm, QWidget* parent = nullptr);

private:
    void prepareRange() override;
    void followPickedPerson() override;
    void acceptSetup() override;
    // The person's items, every one checked; none for nobody.
    void fillItems(std::optional<int> personKey);

    ui::CheckComboBox* items_ = nullptr;
    QRadioButton* byDate_ = nullptr;
    RangeGroup* range_ = nullptr;
};

// The caller's side of the dialog, as askDateRange.
bool askVitalogSetup(ReportDataModule& dm, const SetupRequest& request = {}, QWidget* parent = nullptr);

} // namespace pelmo::reports
