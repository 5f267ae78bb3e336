// ProgressReportSetupDialog, "Progress Report Setup": the date range and the options of the progress report,
// written to the report's option globals as the dialog closes.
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

class ProgressReportSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProgressReportSetupDialog(QWidget* parent = nullptr);

    // The range the dialog opens with; a `from` that is not a date leaves the start empty, which the
    // showing then sets a week back.
    void presetRange(const QDate& from, const QDate& to);

    // Handlers
    void FormShow();
    void FormClose();
    void Button1Click(); // OK's check of the range
    void cxButton2Click();
    void cxButton1Click();
    void cxCheckBox1PropertiesEditValueChanged();
    void cxCheckBox2PropertiesEditValueChanged();
    void cxCheckBox3PropertiesEditValueChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override; // every way of closing

private:
    QDateEdit* cxDateEdit1 = nullptr; // start
    QDateEdit* cxDateEdit2 = nullptr; // end
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QCheckBox* cxCheckBox1 = nullptr;
    QCheckBox* cxCheckBox2 = nullptr;
    QCheckBox* cxCheckBox3 = nullptr;
    QCheckBox* cxCheckBox5 = nullptr;
    QCheckBox* cxCheckBox6 = nullptr;
    QSpinBox* cxSpinEdit1 = nullptr;
    pelmo::ui::WindowState* FormPlacement1 = nullptr;
    bool closing_ = false;
};

} // namespace pelmo::tracker
