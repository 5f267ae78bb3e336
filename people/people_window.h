#pragma once
#include "datamodule/window_hooks.h"

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;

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
// (the day totals and the bulk meal change it holds while open go through the data module,
// CheckVisibility through pelmo::app).
struct PeopleWindowHost {
    // The person picker cxComboBox1 takes these items, then, when `current` is not empty, that
    // text, whose handler makes the main window follow that person.
    std::function<void(const QStringList& names, const QString& current)> refillPersonPicker;
    // MainWindow.WeightTracker1Click and MainWindow.PhotoAlbum1Click; while one is missing its button is
    // disabled.
    std::function<void()> openProgressTracker;
    std::function<void()> openPhotoAlbum;
};

// The People Database window (PeopleWindow): modal, created and freed by ShowPeopleWindow.
void ShowPeopleWindow(QWidget* owner, const PeopleWindowHost& host);

// What the People window asks of the real main window.
PeopleWindowHost mainWindowHost(pelmo::common::MainWindowHost& mainWindow);

// Connects the main window's "&Person Database" command (and its button cxButton7): the pending
// meal edit is settled, then the People window opens over the main window.
void connectPeopleWindow(pelmo::common::MainWindowHost& mainWindow);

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
    explicit PeopleWindow(pelmo::people::PeopleWindowHost host, QWidget* parent = nullptr);
    ~PeopleWindow() override;

    // Handlers
    void FormShow();
    void FormClose();
    void ChangeName1Click();
    void cxButton1Click();
    void cxButton2Click();
    void cxButton3Click();
    void cxButton4Click();
    void cxButton14Click();
    void cxButton15Click();
    void cxTextEdit1PropertiesChange();
    void cxPageControl1Change();
    // The age labels of "Personal In&fo" from the birth date editor.
    void showAge();
    void cxButton77Click(); // the units of measure picker
    // "&Manage DRI's"
    void OpenDRIPlanner1Click();
    void MakeintoDRIPlan1Click();
    // What the age labels of "Personal In&fo" show.
    pelmo::people::AgeLabels ageLabels() const;
    void EsGradient1DblClick();
    void Label14DblClick();
    void Help1Click();
    void Loadtextfromfile1Click();
    void Appendtextfromfile1Click();
    void Savetexttofile1Click();
    void Font1Click();
    void Print1Click();

    // Operations other windows call
    void CheckPeopleState();
    bool alreadythere(const QString& name);

    // pelmo::hooks::PersonWindowHooks: the units caption `Label15` and the weight plan page.
    void CurrentPersonChanged(const pelmo::hooks::PersonShown& person) override;
    void NoPeopleLeft() override;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override; // every way of closing
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Private: other code and the tests find them by object name.
    // Top panel
    QWidget* Panel1;
    pelmo::ui::GradientPanel* EsGradient1;
    QLabel* Label14; // "Quick Find"
    QLineEdit* cxTextEdit1;
    QPushButton* cxButton1; // "&Add"
    QPushButton* cxButton2; // "&Delete"
    grid::Navigator* cxDBNavigator1;
    QPushButton* cxButton14; // "Progress Tracker"
    QPushButton* cxButton15; // "Picture Album"

    // The person list
    QSplitter* Splitter1;
    QWidget* Panel3;
    QLabel* Panel3Caption; // "NO DATA", seen while the list is hidden
    grid::GridView* DBGrid1;

    // The pages; the weight plan and the goals pages are filled by their own parts.
    QTabWidget* cxPageControl1;
    QWidget* cxTabSheet1; // "Name and Addre&ss"
    QWidget* cxTabSheet2; // "Personal In&fo"
    QWidget* cxTabSheet3; // "&Weight Plan"
    QWidget* cxTabSheet8; // "Nutritional &Goals"
    QWidget* cxTabSheet9; // "Medical Conditions"
    pelmo::people::WeightPlanPage* WeightPlan = nullptr; // the page of cxTabSheet3
    pelmo::people::GoalsPage* Goals = nullptr;           // the page of cxTabSheet8

    // "Name and Addre&ss"
    QLineEdit* cxDBTextEdit1; // Person, read-only
    QPushButton* cxButton3;   // mail to EmailAddress
    QPushButton* cxButton4;   // mail to DoctorEmail

    // "Personal In&fo"
    QDateEdit* cxDBDateEdit1; // BirthDate
    QLabel* cxLabel1;         // "Age - Years:"
    QLabel* cxLabel3;         // the years
    QLabel* cxLabel2;         // "Months:"
    QLabel* cxLabel4;         // the months
    QComboBox* cxDBComboBox1; // BodyFrameType
    QComboBox* cxDBComboBox2; // Sex
    QComboBox* cxDBComboBox3; // Occupation
    QLabel* DBText2;          // Preferred_Measure
    QLabel* Label15;          // the units of the body data
    QPushButton* cxButton77;  // "Select/Change"

    // "Medical Conditions"
    QPlainTextEdit* DBMemo1;
    QMenu* PopupMenu1;

    // Main menu: the items this window's code shows or enables.
    QMenuBar* MainMenu1;
    QAction* ChangeName1;
    QAction* MakeintoDRIPlan1;

    pelmo::ui::WindowState* FormStorage1;

    void buildTopPanel();
    void buildNameAndAddress();
    void buildPersonalInfo();
    void buildMedicalConditions();
    void buildMenus();
    // The empty state: with no person only "&Add" and the menus remain.
    void applyEmptyState(bool empty);
    void applyEmptyStateByRows();
    void nameEditorQuestion();
    void mailTo(const QString& field, const QString& emptyNote);
    void startPersonReport(const char* word);
    void appendFileToMemo(bool replace);
    void endBulkMealChange();

    pelmo::people::PeopleWindowHost host_;
    bool bulkMealChange_ = false;
    db::Subscription hooksRegistration_;
    bool closing_ = false;
    bool measurePending_ = false;
};
