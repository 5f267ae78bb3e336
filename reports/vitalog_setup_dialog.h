// VitalogSetupDialog "Vitalog Report Setup": the person, the days, the Vitalog items and the grouping
// the Vitalog report prints, set on the report module's tables by OK.
#pragma once

#include "reports/report_setup.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QRadioButton;

namespace pelmo::ui {
class CheckComboBox;
}

namespace pelmo::reports {

class RangeGroup;

class VitalogSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit VitalogSetupDialog(ReportDataModule& dm, QWidget* parent = nullptr);

    void setPersonCaption(const QString& caption);
    // The range to open with, instead of the person's own.
    void presetDates(const DaySpan& days);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void prepareRange();
    void personChanged();
    void acceptSetup();
    // The person's items, every one checked; none for nobody.
    void fillItems(std::optional<int> personKey);
    std::optional<int> locatedPerson();

    ReportDataModule& dm_;
    QLabel* personCaption_ = nullptr;
    QComboBox* people_ = nullptr;
    RangeGroup* range_ = nullptr;
    ui::CheckComboBox* items_ = nullptr;
    QRadioButton* byDate_ = nullptr;
};

// The caller's side of the dialog, as askDateRange.
bool askVitalogSetup(ReportDataModule& dm, const SetupRequest& request = {}, QWidget* parent = nullptr);

} // namespace pelmo::reports
