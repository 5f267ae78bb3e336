#pragma once
// ChangeAmountDialog: the one design of every "Change Amount" dialog. It gives the current row of
// one table a new amount, typed or stepped with five step buttons, and scales the row's nutrient
// columns by new amount / stored amount. Each window that changes amounts (a meal food, a favorite,
// an ingredient, a shopping-list row, the replacement row) is this dialog with its own design.
#include "datamodule/nutrient_rows.h"
#include "nutrition/scaling.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace db {
class DataSet;
class DataSource;
} // namespace db
namespace pelmo::ui {
class SpinButton;
class WindowState;
} // namespace pelmo::ui

namespace pelmo::common {

// Which columns of a row follow its amount: the set of the window's use (nutrition/scaling.h).
struct RowScaling {
    nutrition::ScaledColumns columns;
    QString tableWord; // how the error message names the table ("meals")
};

// Multiplies every non-null scaled column of the row `rows` is editing by `factor`. Every new value
// is worked out before any is written, so a column that fails (its product is not a finite number,
// or it cannot be written) leaves the others as they were: it says "ERROR: i is <position> <table>
// is <column>" and returns false. The row stays in edit mode either way.
bool scaleRowColumns(db::DataSet& rows, const RowScaling& scaling, double factor);
// The same for a run of rows of one data set: its columns looked up once, run(factor) per row.
NutrientCopyPlan rowScalingPlan(const db::DataSet& rows, const RowScaling& scaling);

// Said when a row's stored Amount gives no ratio, unless the window says it in its own words.
inline const QString NoAmountToScale = QStringLiteral("The current amount is zero or empty. No update performed.");

// Calc: the row being edited takes `newAmount` and its scaled columns follow by newAmount / its
// stored Amount. A stored Amount of 0 or none gives no ratio: `noAmountMessage` is said and nothing
// is written. False when nothing was written.
bool scaleRowToAmount(db::DataSet& rows, const RowScaling& scaling, double newAmount,
                      const QString& noAmountMessage = NoAmountToScale);

// What one change-amount window is.
struct ChangeAmountDesign {
    db::DataSet* rows = nullptr; // the current row of this data set is changed; the cursor never moves
    RowScaling scaling;
    QString objectName; // the window's name, also the section of its settings file ("Form16")
    QString caption;
    QString groupCaption; // "Current Food "
    QString saveHint, saveAndExitHint, autoSaveHint;
    // The message of each step button's refused down step (steps 100, 10, 1, 0.1, 0.01).
    std::array<QString, 5> downStepMessages;
    QString postFailedMessage;
    // Said by a save when the row's stored Amount is 0 or none.
    QString noAmountMessage = NoAmountToScale;
    QString iniFile; // in the program folder
    double spinMaximum = 9999999;
    // Held while Save writes (the displays that show the row stop redrawing); both may be empty.
    std::function<void()> freezeDisplays, thawDisplays;
    // At close without Auto Save, a new amount other than the stored one asks "Do you want to save
    // this new amount to the current food?": Yes saves, No cancels the row's pending edit.
    bool askToSaveAtClose = false;
    // ... but only when the two amounts differ as whole numbers (halves to the even neighbour), so
    // 2 changed to 2.4 closes without asking.
    bool askOnlyForWholeNumberChange = false;
    // Runs last when the window closes, however it closes.
    std::function<void()> closeStep;
    QString helpTopic = QStringLiteral("ChangingFoodAmounts");
};

// Said by the windows whose save refuses a row without an Amount in their own words.
inline const QString NoAmountToEdit =
    QStringLiteral("There is no Amount to edit. Cannot change the Amount without first having an Amount.");

// The refused down steps of the windows on a favorite, an ingredient and the replacement row.
std::array<QString, 5> subtractSmallerSteps();

// What the windows on "the current food in the meal day grid" share (the meal day's food and a
// shopping-list row): their words, kept on top, no upper limit of their own, and the question at
// closing with an unsaved amount. The caller adds the rows, the scaling and its own names.
ChangeAmountDesign currentFoodDesign();

// The words of the windows on "the current favorite food" (a favorite and the replacement row).
ChangeAmountDesign favoriteFoodDesign();

class ChangeAmountDialog : public QDialog {
    Q_OBJECT
public:
    ChangeAmountDialog(ChangeAmountDesign design, QWidget* parent = nullptr);
    ~ChangeAmountDialog() override;

    // The handlers.
    void prepareToShow();
    void stepUp(int button);   // 1..5
    void stepDown(int button); // 1..5
    // A step button's label stands out while the button has the focus.
    void highlightStepLabel(int button);
    void unhighlightStepLabel(int button);
    void amountEdited();
    void calculate();         // "Calc"
    void saveAmount();        // "&Save"
    void saveAndExit();       // "Save and &Exit"
    void exitWithoutSaving(); // "E&xit"
    void autoSaveToggled();
    void showHelp(); // "&Help"
    void finishClosing();

    // The amount the editor holds, and the one last saved (the row's Amount at opening).
    double newAmount() const;
    double lastSavedAmount() const { return lastSaved_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    db::DataSet& rows() const { return *design_.rows; }
    double storedAmount() const;
    bool differsFromStored(double amount) const;
    bool changedAtClose() const; // whether closing asks to save
    void setEditor(double amount);
    void putRowInEdit();

    ChangeAmountDesign design_;
    double lastSaved_ = 0;
    bool onScreen_ = false; // from the show handler to the close: Save works only then
    bool closing_ = false;

    db::DataSource* source_;
    QGroupBox* foodGroup;
    QLabel* foodLabel;      // Food
    QLabel* amountLabel;    // Amount
    QLabel* unitLabel;      // Unit
    QLabel* newAmountLabel; // "New Amount"
    QDoubleSpinBox* amountSpin;
    std::array<pelmo::ui::SpinButton*, 5> spinButtons_{};
    std::array<QLabel*, 5> stepLabels_{};
    QPushButton* calcButton; // "Calc"
    QPushButton* saveButton;
    QPushButton* saveExitButton;
    QPushButton* exitButton;
    QCheckBox* autoSaveCheck;
    QPushButton* helpButton;
    pelmo::ui::WindowState* placement;
};

} // namespace pelmo::common
