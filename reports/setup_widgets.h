// The parts the report setup dialogs are made of: the "Pick a date range " group and the person list.
#pragma once

#include "reports/report_setup.h"

#include <QDate>
#include <QGroupBox>
#include <optional>

class QComboBox;
class QDateEdit;

namespace pelmo::reports {

// `cxGroupBox1` "Pick a date range ": From (`cxDateEdit1`) and To (`cxDateEdit2`), each with a Today
// button, and each day written out beside it as "yyyy-mmm-dd, ddd" (`cxLabel4`, `cxLabel5`). A date
// box may be unset: it shows nothing and reads as a null date.
class RangeGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RangeGroup(QWidget* parent);

    QDate from() const;
    QDate to() const;
    void setFrom(const QDate& day);
    void setTo(const QDate& day);
    void setRange(const QDate& from, const QDate& to);
    // From today minus 7 days to today: the range of a person that has none of their own.
    void setLastWeek();
    // Both date boxes with their Today buttons.
    void setEditorsEnabled(bool enabled);
    // From and To both set, From not after To.
    bool isValidRange() const;

private:
    QDateEdit* addDateBox(int row, const char* name, const char* captionLabel, const char* caption,
                          const char* dayLabel);

    QDateEdit* fromBox_ = nullptr;
    QDateEdit* toBox_ = nullptr;
};

// Fills `cxComboBox1` with the people to pick, each with its key, and shows the preselected one,
// without running the list's change handler.
void fillPeople(QComboBox& people, ReportDataModule& dm);
// The key of the person the list shows; none when the list is empty.
std::optional<int> shownPersonKey(const QComboBox& people);

} // namespace pelmo::reports
