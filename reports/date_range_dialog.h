// DateRangeDialog "Date Range Picker": the person and the days a meal-day, tracker or net calories
// report covers, set on the report module's tables by OK.
#pragma once

#include "reports/setup_widgets.h"

class QRadioButton;

namespace pelmo::reports {

class DateRangeDialog : public SetupDialog {
    Q_OBJECT
public:
    DateRangeDialog(ReportDataModule& dm, ReportKind kind, QWidget* parent = nullptr);
    // The report it was opened for (`ReportKind`).
    ReportKind reportKind() const { return kind_; }

private:
    void prepareRange() override;
    void followPickedPerson() override;
    void acceptSetup() override;
    void chooseRange();
    void allDates();
    // The person's own days in the kind's table, or the last week with both dates fixed.
    void fillRangeFor(int personKey);

    const ReportKind kind_;
    QRadioButton* chooseRange_ = nullptr;
    QRadioButton* allDates_ = nullptr;
    RangeGroup* range_ = nullptr;
};

// The caller's side of the dialog: clears ReportAccepted, shows the dialog modally for the report
// and says whether OK set ReportAccepted; the caller prints only then. The filters OK set stay on
// for the caller to clear after printing.
bool askDateRange(ReportDataModule& dm, ReportKind kind, const SetupRequest& request = {},
                  QWidget* parent = nullptr);

} // namespace pelmo::reports
