// DateRangeDialog "Date Range Picker": the person and the days a meal-day, tracker or net calories
// report covers, set on the report module's tables by OK.
#pragma once

#include "reports/report_setup.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QRadioButton;

namespace pelmo::reports {

class RangeGroup;

class DateRangeDialog : public QDialog {
    Q_OBJECT
public:
    DateRangeDialog(ReportDataModule& dm, ReportKind kind, QWidget* parent = nullptr);

    void setPersonCaption(const QString& caption);
    // The range to open with, instead of the person's own.
    void presetDates(const DaySpan& days);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void prepareRange();
    void personChanged();
    void chooseRange();
    void allDates();
    void acceptRange();
    // The person's own days in the kind's table, or the last week with both dates fixed.
    void fillRangeFor(int personKey);
    std::optional<int> locatedPerson();

    ReportDataModule& dm_;
    const ReportKind kind_;
    QLabel* personCaption_ = nullptr;
    QComboBox* people_ = nullptr;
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
