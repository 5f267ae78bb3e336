#pragma once
#include "datamodule/window_hooks.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTabWidget;
class DataModule;

namespace grid {
class GridView;
class Navigator;
} // namespace grid
namespace pelmo::people {
class GoalsPage;
struct AgeLabels;
class WeightPlanPage;
} // namespace pelmo::people
namespace pelmo::common {
class MainWindowHost;
}
namespace pelmo::ui {
class GradientPanel;
class WindowState;
} // namespace pelmo::ui

namespace pelmo::people {

// What the People window asks of the main window besides what the data module tells the windows
// (the day totals and the bulk meal change it holds while open go through the data module).
struct PeopleWindowHost {
    // The main window's person picker takes these items, then, when `current` is not empty, that
    // text, whose handler makes the main window follow that person.
    std::function<void(const QStringList& names, const QString& current)> refillPersonPicker;
    // The main window's parts follow the people and days left when the window closes.
    std::function<void()> checkVisibility;
    // The main window's Progress Tracker and Photo Album commands; while one is missing its button is
    // disabled.
    std::function<void()> openProgressTracker;
    std::function<void()> openPhotoAlbum;
};

// The People Database window (PeopleWindow): modal, created and freed by ShowPeopleWindow.
void ShowPeopleWindow(QWidget* owner, DataModule& data, const PeopleWindowHost& host);

// What the People window asks of the real main window.
PeopleWindowHost mainWindowHost(pelmo::common::MainWindowHost& mainWindow);

// Connects the main window's "&Person Database" command (and its button "cxButton7"): the pending
// meal edit is settled, then the People window opens over the main window.
void connectPeopleWindow(pelmo::common::MainWindowHost& mainWindow, DataModule& data);

// The lines "&Print" of the medical conditions memo sends to the printer.
QStringList medicalConditionsPrintLines(const QString& person, const QStringList& memoLines,
                                        const QDate& today = QDate::currentDate());

} // namespace pelmo::people

// "People Database": persons added, renamed and deleted; their contact data, personal data, weight
// plan, goals and medical conditions edited on the current PersonDB row. Moving in its list moves
// PersonDB for the whole program. While it exists it hears the person events.
class PeopleWindow : public QDialog, public pelmo::hooks::PersonWindowHooks {
    Q_OBJECT
public:
    PeopleWindow(DataModule& data, pelmo::people::PeopleWindowHost host, QWidget* parent = nullptr);
    ~PeopleWindow() override;

    // Commands
    void prepareToShow();
    void finishClosing();
    void changeName();
    void addPerson();
    void deletePerson();
    void mailPerson();
    void mailDoctor();
    void openTracker();
    void openAlbum();
    void findPerson();
    void enterPage();
    // The window grows to show every page unscrolled, as far as its screen has room.
    void fitToPages();
    // The age labels of "Personal In&fo" from the birth date editor, now or at the moment given.
    void showAge();
    void showAgeAt(const QDateTime& now);
    void pickUnits(); // the units of measure picker
    // "&Manage DRI's"
    void openDRIPlanner();
    void makePlanFromPerson();
    // What the age labels of "Personal In&fo" show.
    pelmo::people::AgeLabels ageLabels() const;
    void pickGradient();
    void pickQuickFindFont();
    void showHelp();
    void loadMemo();
    void appendToMemo();
    void saveMemo();
    void pickMemoFont();
    void printMemo();

    // Operations other windows call
    void CheckPeopleState();
    bool alreadythere(const QString& name);

    // pelmo::hooks::PersonWindowHooks: the caption of the body data's units and the weight plan page.
    void PersonBecameCurrent(const pelmo::hooks::PersonShown& person) override;
    void NoPeopleLeft() override;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override; // every way of closing
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Private: other code and the tests find them by object name.
    // Top panel
    QWidget* topPanel;
    pelmo::ui::GradientPanel* gradient;
    QLabel* quickFindLabel; // "Quick Find"
    QLineEdit* quickFindEdit;
    QPushButton* addButton;    // "&Add"
    QPushButton* deleteButton; // "&Delete"
    grid::Navigator* personNavigator;
    QPushButton* trackerButton; // "Progress Tracker"
    QPushButton* albumButton;   // "Picture Album"

    // The person list
    QSplitter* listSplitter;
    QWidget* listPanel;
    QLabel* noDataLabel; // "NO DATA", seen while the list is hidden
    grid::GridView* personGrid;

    // The pages; the weight plan and the goals pages are filled by their own parts.
    QTabWidget* pages;
    QWidget* nameAddressTab;                             // "Name and Addre&ss"
    QWidget* personalInfoTab;                            // "Personal In&fo"
    QWidget* weightPlanTab;                              // "&Weight Plan"
    QWidget* goalsTab;                                   // "Nutritional &Goals"
    QWidget* medicalTab;                                 // "Medical Conditions"
    pelmo::people::WeightPlanPage* WeightPlan = nullptr; // the page of weightPlanTab
    pelmo::people::GoalsPage* Goals = nullptr;           // the page of goalsTab

    // "Name and Addre&ss"
    QLineEdit* personNameEdit;     // Person, read-only
    QPushButton* mailPersonButton; // mail to EmailAddress
    QPushButton* mailDoctorButton; // mail to DoctorEmail

    // "Personal In&fo"
    QDateEdit* birthDateEdit; // BirthDate
    QLabel* ageYearsCaption;  // "Age - Years:"
    QLabel* ageYearsLabel;    // the years
    QLabel* ageMonthsCaption; // "Months:"
    QLabel* ageMonthsLabel;   // the months
    QComboBox* frameBox;      // BodyFrameType
    QComboBox* sexBox;        // Sex
    QComboBox* occupationBox; // Occupation
    QLabel* measureLabel;     // Preferred_Measure
    QLabel* bodyUnitsLabel;   // the units of the body data
    QPushButton* unitsButton; // "Select/Change"

    // "Medical Conditions"
    QPlainTextEdit* memo;
    QMenu* memoMenu;

    // Main menu: the items this window's code shows or enables.
    QMenuBar* mainMenu;
    QAction* changeNameAction;
    QAction* makePlanAction;

    pelmo::ui::WindowState* placement;

    void buildTopPanel();
    void buildNameAndAddress(QWidget* sheet);
    void buildPersonalInfo(QWidget* sheet);
    void buildMedicalConditions(QWidget* sheet);
    void buildMenus();
    // The empty state: with no person only "&Add" and the menus remain.
    void applyEmptyState(bool empty);
    void applyEmptyStateByRows();
    void nameEditorQuestion();
    void mailTo(const QString& field, const QString& emptyNote);
    void startPersonReport(const char* word);
    void appendFileToMemo(bool replace);
    void endBulkMealChange();

    DataModule& dm_;
    pelmo::people::PeopleWindowHost host_;
    // What the next name dialog does: "new" adds a person, "edit" renames the current one.
    QString nameMode_ = QStringLiteral("edit");
    bool bulkMealChange_ = false;
    db::Subscription hooksRegistration_;
    bool closing_ = false;
    bool measurePending_ = false;
    std::vector<QScrollArea*> pageScrollers_; // the page contents' scrollers
};
