// ProgressReportSetupDialog, "Progress Report Setup": the date range and the options of the progress report,
// written to the report's options as the dialog closes.
#pragma once

#include <QDialog>

class QCheckBox;
class QDate;
class QDateEdit;
class QLabel;
class QSpinBox;

namespace pelmo::ui {
class WindowState;
}

namespace pelmo::tracker {

struct ProgressReportOptions;

class ProgressReportSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProgressReportSetupDialog(ProgressReportOptions& options, QWidget* parent = nullptr);

    // The range the dialog opens with; a `from` that is not a date leaves the start empty, which the
    // showing then sets a week back.
    void presetRange(const QDate& from, const QDate& to);

    // Handlers
    void checkStartDate();
    void collectOptions();
    void acceptRange(); // OK's check of the range
    void cancelReport();
    void showHelp();
    void pickTodayAndYesterday();
    void showPictureSize();
    void showOmitNoGoalNutrients();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override; // every way of closing

private:
    QDateEdit* startDate = nullptr; // start
    QDateEdit* endDate = nullptr;   // end
    QLabel* fromLabel = nullptr;
    QLabel* toLabel = nullptr;
    QLabel* pictureSizeLabel = nullptr;
    QCheckBox* todayAndYesterdayCheck = nullptr;
    QCheckBox* latestPictureCheck = nullptr;
    QCheckBox* fullNutrientsCheck = nullptr;
    QCheckBox* omitNoGoalNutrientsCheck = nullptr;
    QCheckBox* skipEmptyTablesCheck = nullptr;
    QSpinBox* pictureSizeSpin = nullptr;
    pelmo::ui::WindowState* placement = nullptr;
    ProgressReportOptions& options_;
    bool closing_ = false;
};

} // namespace pelmo::tracker
