#pragma once
#include <QDate>
#include <QDialog>
#include <QString>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class DataModule;

namespace pelmo::common {
class MealDayHost;
}

namespace pelmo::ui {
class WindowState;
}

namespace pelmo::app {

enum class NewDayOutcome {
    NoSuchPerson, // said so; nothing added
    DayExists,    // the person already has that date; said so, nothing added
    Added,        // the new day is the current PersonDay row
    PostFailed,   // said so; the insert was cancelled
};

// "&Add This Person/Day" without the window: makes the person named (ignoring case) current and adds
// an empty day of that date with the description, unless the person already has a day on that date.
// The day carries the person's name as PersonDB holds it. Holds the totals engine idle meanwhile
// and gives SuppressTotals back as it found it.
NewDayOutcome addPersonDay(DataModule& data, const QString& person, const QDate& day,
                           const QString& description);

// The main window's "&Create a New Day" and "&New Day": the dialog, modal, then the day totals.
void CreateNewDay(DataModule& data, pelmo::common::MealDayHost& mainWindow, QWidget* parent = nullptr);

} // namespace pelmo::app

// "Create a New Person/Day": one empty meal day for a chosen person and date. The person chosen
// becomes the main window's current person, and the main window's parts follow when it closes.
class AddPersonDayDialog : public QDialog {
    Q_OBJECT
public:
    AddPersonDayDialog(DataModule& data, pelmo::common::MealDayHost& mainWindow, QWidget* parent = nullptr);

    void prepareToShow();
    void addChosenDay();
    void cancelNewDay();
    void showHelp();
    void personBoxLeft();
    void dateEditLeft();
    void personChosen();
    void dateChosen();
    void finishClosing();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override; // every way of closing
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Private: the tests find them by object name.
    QLabel* currentPersonLabel; // the current person
    QLabel* chosenDate_;
    QComboBox* personBox;
    QDateEdit* dateEdit;
    QLabel* dateFormat_; // the short date format
    QLineEdit* descriptionEdit;
    QPushButton* addDayButton; // "&Add This Person/Day"
    QPushButton* cancelButton; // "&Cancel"
    QPushButton* helpButton; // "&Help"
    pelmo::ui::WindowState* placement;

    DataModule& data_;
    pelmo::common::MealDayHost& mainWindow_;
    QString shownPerson_; // the person box's text when a person was last picked
};
