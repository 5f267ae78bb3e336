#include "programs/pelmo146/startup_windows.h"

#include "app/add_person_day.h"
#include "app/main_window.h"
#include "common/pick_meal.h"
#include "datamodule/datamodule.h"
#include "datamodule/files/person_all_file.h"
#include "datamodule/globals.h"
#include "datamodule/window_hooks.h"
#include "foods/convert_measures_dialog.h"
#include "foods/favorites_window.h"
#include "foods/food_database_window.h"
#include "people/people_window.h"
#include "platform/grid/grid_view.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/links.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/window_state.h"
#include "recipes/recipe_chest.h"
#include "recipes/select_recipe.h"
#include "testsupport/child.h"
#include "testsupport/people.h"
#include "testsupport/test_program_folder.h"
#include "tracker/report_viewer.h"
#include "tracker/tracker_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

using pelmo::programs::pelmo146Windows;

namespace {

using pelmo::test::child;

// The window of that class start-up made.
template <class Window>
Window* madeWindow(const std::unique_ptr<pelmo::app::StartedProgram>& program) {
    for (const auto& window : program->windows)
        if (auto* made = qobject_cast<Window*>(window.get())) return made;
    return nullptr;
}

RecipeChestWindow* chestOf(const std::unique_ptr<pelmo::app::StartedProgram>& program) {
    return madeWindow<RecipeChestWindow>(program);
}
FoodDatabaseWindow* foodDatabaseOf(const std::unique_ptr<pelmo::app::StartedProgram>& program) {
    return madeWindow<FoodDatabaseWindow>(program);
}
FavoritesWindow* favoritesOf(const std::unique_ptr<pelmo::app::StartedProgram>& program) {
    return madeWindow<FavoritesWindow>(program);
}

// A favorite: a cup of milk, with the other columns given.
void addMilk(DataModule& data, const std::vector<std::pair<QString, QVariant>>& values = {}) {
    data.Favorites.append();
    data.Favorites.setValue("Food", "Milk");
    data.Favorites.setValue("Unit", "cup");
    data.Favorites.setValue("Amount", 1.0);
    data.Favorites.setValue("Grams_g", 244.0);
    for (const auto& [column, value] : values)
        data.Favorites.setValue(column, value);
    data.Favorites.post();
}

void addRecipe(DataModule& data, const char* name) {
    data.Recipe.append();
    data.Recipe.setValue("Recipe_Name", name);
    data.Recipe.post();
}

// The program started on a fresh program folder, as a user starts it, over the rows the test
// writes first; its windows are closed and released at the end however the test ends.
class StartedProgramTest : public ::testing::Test {
protected:
    StartedProgramTest() { pelmo::clearProgramEndRequest(); }
    void TearDown() override {
        if (program && chestOf(program)) chestOf(program)->hide();
        if (program && program->mainWindow) program->mainWindow->close();
        program.reset();
        pelmo::ui::setUrlOpener({});
        pelmo::clearProgramEndRequest();
    }
    // Start-up with `windows` once `seed` has written its rows into the data folder.
    void start(const std::function<void(DataModule&)>& seed = {},
               const std::vector<pelmo::app::StartupWindow>& windows = pelmo146Windows()) {
        if (seed) {
            DataModule data;
            seed(data);
        }
        program = pelmo::app::startProgram(windows);
    }
    DataModule& data() { return *program->dataModule; }
    static void addPeople(DataModule& data) {
        for (const char* name : {"Carol", "Alice"})
            pelmo::test::addPerson(data, name);
    }

    pelmo::test::TestProgramFolder folder;
    pelmo::ui::ScriptedDialogs& dialogs = pelmo::ui::ScriptedDialogs::install();
    std::unique_ptr<pelmo::app::StartedProgram> program;
};

using StartupWindowsTest = StartedProgramTest;
using PersonDatabaseCommandTest = StartedProgramTest;
using RecipeChestCommandTest = StartedProgramTest;
using SearchReplaceCommandTest = StartedProgramTest;
using ProgressTrackerCommandTest = StartedProgramTest;
using FirstUseTest = StartedProgramTest;
using StayOnTopWindowsTest = StartedProgramTest;
using RecipeAddsTest = StartedProgramTest;

TEST_F(StartupWindowsTest, TheWindowsAreMadeInTheirOrderAndConnectTheirCommands) {
    start();
    ASSERT_TRUE(program->mainWindow);
    ASSERT_EQ(program->windows.size(), 7u);
    EXPECT_EQ(program->windows[0].get(), foodDatabaseOf(program));
    EXPECT_EQ(program->windows[1].get(), favoritesOf(program));
    EXPECT_EQ(program->windows[2]->objectName(), "Form29");
    auto* pick = qobject_cast<PickMealDialog*>(program->windows[3].get());
    ASSERT_TRUE(pick);
    EXPECT_EQ(program->windows[4]->objectName(), "Form28");
    EXPECT_TRUE(qobject_cast<RecipeChestWindow*>(program->windows[5].get()));
    auto* select = qobject_cast<SelectRecipeWindow*>(program->windows[6].get());
    ASSERT_TRUE(select);
    EXPECT_FALSE(program->windows[4]->isVisible());
    EXPECT_EQ(select->FoodDBPanel, &foodDatabaseOf(program)->panel());
    EXPECT_EQ(select->FavoritesPanel, &favoritesOf(program)->panel());
    EXPECT_TRUE(chestOf(program)->findChild<QAction*>("SelectRecipe1")->isEnabled());
    EXPECT_EQ(pick->FoodDBPanel, &foodDatabaseOf(program)->panel());
    EXPECT_EQ(pick->FavoritesPanel, &favoritesOf(program)->panel());
    // Every window that adds to a meal was handed the one Pick Meal and Time.
    EXPECT_EQ(foodDatabaseOf(program)->pickMeal(), pick);
    EXPECT_EQ(favoritesOf(program)->pickMeal(), pick);
    EXPECT_EQ(chestOf(program)->pickMeal(), pick);
    EXPECT_TRUE(foodDatabaseOf(program)->findChild<QAction*>("ConvertMeasureUSorCanadian1")->isEnabled());
    const QStringList waiting = program->mainWindow->disabledCommands();
    for (const char* command :
         {"USDAFoodsDatabase1", "FavoriteFoodsDatabase1", "PersonDatabase1", "ConvertMeasureUSorCanadian1",
          "Recipes1", "WeightTracker1", "UpgradeOldDatatoLatest1"})
        EXPECT_FALSE(waiting.contains(command)) << command;
    // Released without the main window's close, which would end every later event loop of the run.
    program.reset();
}

// Each window's settings sit in its ini file under a section named for the window; those names were
// there before the C++ classes were renamed, and settings saved since must still be found.
TEST_F(StartupWindowsTest, EachWindowKeepsTheSettingsSectionItWasSavedUnder) {
    start();
    ASSERT_TRUE(program->mainWindow);
    const struct {
        QWidget* window;
        const char* section;
        int storages;
    } windows[] = {
        {program->mainWindow.get(), "Form1", 2}, // the window's settings and its custom colours
        {program->windows[0].get(), "Form3", 1},
        {program->windows[1].get(), "FavsForm", 1},
        {program->windows[2].get(), "Form29", 1},
        {program->windows[3].get(), "Form14", 1},
        {program->windows[4].get(), "Form28", 1},
        {program->windows[5].get(), "Form24", 1},
        {program->windows[6].get(), "Form25", 1},
    };
    for (const auto& w : windows) {
        ASSERT_TRUE(w.window) << w.section;
        const auto storages =
            w.window->findChildren<pelmo::ui::WindowState*>(QString(), Qt::FindDirectChildrenOnly);
        EXPECT_EQ(int(storages.size()), w.storages) << w.section;
        for (const pelmo::ui::WindowState* storage : storages)
            EXPECT_EQ(storage->section(), QString::fromLatin1(w.section));
    }
    program.reset(); // as above
}

} // namespace

namespace {

TEST_F(PersonDatabaseCommandTest, OpensThePeopleWindowOverTheMainWindowAndRefillsItsPicker) {
    pelmo::ui::setUrlOpener([](const QUrl&) { return true; });
    start(addPeople);
    ASSERT_TRUE(program->mainWindow);
    MainWindow& main = *program->mainWindow;
    EXPECT_FALSE(main.disabledCommands().contains("PersonDatabase1"));
    auto* picker = main.findChild<QComboBox*>("cxComboBox1");
    ASSERT_TRUE(picker);

    bool wasOpen = false;
    QTimer::singleShot(0, [&] {
        auto* people = qobject_cast<PeopleWindow*>(QApplication::activeModalWidget());
        wasOpen = people && data().windows.person.size() == 1 && data().SuppressTotals == 1;
        if (!people) return;
        dialogs.answerYes();
        dialogs.answerInput("Bob");
        child<QPushButton>(*people, "cxButton1")->click();
        people->close();
    });
    main.findChild<QPushButton*>("cxButton7")->click();
    EXPECT_TRUE(wasOpen);
    EXPECT_FALSE(data().windows.person);
    EXPECT_EQ(data().SuppressTotals, 0);
    QStringList items;
    for (int i = 0; i < picker->count(); ++i)
        items << picker->itemText(i);
    EXPECT_EQ(items, (QStringList{"Alice", "Bob", "Carol"}));
    EXPECT_EQ(picker->currentText(), "Bob");
    EXPECT_EQ(data().PersonDB.value("Person").toString(), "Bob");
}

// Counts the mouse presses a widget receives.
class Presses : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) ++count;
        return false;
    }
};

TEST_F(RecipeChestCommandTest, TheRecipesButtonShowsTheChestModalToTheMainWindowOnly) {
    start();
    ASSERT_TRUE(program->mainWindow);
    MainWindow& main = *program->mainWindow;
    auto* button = main.findChild<QPushButton*>("cxButton10");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());

    bool wasShown = false;
    int mainPresses = -1, foodPresses = -1;
    QTimer::singleShot(0, [&] {
        wasShown = chestOf(program)->isVisible() && chestOf(program)->parentWidget() == &main;
        // The main window takes no input while the chest shows; the Food Database the chest opens does.
        Presses onMain, onFoods;
        auto* foodsButton = main.findChild<QPushButton*>("cxButton9");
        foodsButton->installEventFilter(&onMain);
        QTest::mouseClick(foodsButton, Qt::LeftButton);
        mainPresses = onMain.count;
        QTest::mouseClick(chestOf(program)->findChild<QPushButton*>("cxButton4"), Qt::LeftButton);
        auto* foods = main.findChild<QWidget*>("Form3");
        if (foods && foods->isVisible()) {
            auto* amount = foods->findChild<QLineEdit*>("Edit2");
            amount->installEventFilter(&onFoods);
            QTest::mouseClick(amount, Qt::LeftButton);
            foodPresses = onFoods.count;
            foods->close();
        }
        chestOf(program)->close();
    });
    button->click();
    EXPECT_TRUE(wasShown);
    EXPECT_EQ(mainPresses, 0);
    EXPECT_EQ(foodPresses, 1) << "the Food Database opened from the chest takes its clicks";
    EXPECT_FALSE(chestOf(program)->isVisible());
    EXPECT_TRUE(main.isVisible()) << "no reset asked for the program's end";
}

// Search and Replace takes the replacement from the food windows and the chest, which belong to the
// main window too: they stay usable while it shows, the main window does not.
TEST_F(SearchReplaceCommandTest, TheFoodWindowsAndTheChestItOpensTakeTheirInputTheMainWindowNone) {
    start();
    ASSERT_TRUE(program->mainWindow);
    MainWindow& main = *program->mainWindow;

    bool shown = false, chestShown = false;
    int mainPresses = -1, foodPresses = -1, searchPressesUnderTheChest = -1, chestPresses = -1;
    QTimer::singleShot(0, [&] {
        auto* search = main.findChild<QDialog*>("FormSandR");
        if (!search) return;
        shown = search->isVisible();
        Presses onMain, onFoods, onSearch, onChest;
        auto* mainButton = main.findChild<QPushButton*>("cxButton9");
        mainButton->installEventFilter(&onMain);
        QTest::mouseClick(mainButton, Qt::LeftButton);
        mainPresses = onMain.count;

        QTest::mouseClick(search->findChild<QPushButton*>("cxButton4"), Qt::LeftButton);
        if (foodDatabaseOf(program)->isVisible()) {
            auto* amount = foodDatabaseOf(program)->findChild<QLineEdit*>("Edit2");
            amount->installEventFilter(&onFoods);
            QTest::mouseClick(amount, Qt::LeftButton);
            foodPresses = onFoods.count;
            foodDatabaseOf(program)->close();
        }

        QTimer::singleShot(0, [&] {
            chestShown = chestOf(program)->isVisible();
            auto* radio = search->findChild<QWidget*>("RadioButton2");
            radio->installEventFilter(&onSearch);
            QTest::mouseClick(radio, Qt::LeftButton);
            searchPressesUnderTheChest = onSearch.count;
            auto* find = chestOf(program)->findChild<QLineEdit*>("Edit2");
            find->installEventFilter(&onChest);
            QTest::mouseClick(find, Qt::LeftButton);
            chestPresses = onChest.count;
            chestOf(program)->close();
        });
        QTest::mouseClick(search->findChild<QPushButton*>("cxButton2"), Qt::LeftButton);
        search->close();
    });
    main.findChild<QAction*>("SearchandReplace1")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(mainPresses, 0) << "the main window waits";
    EXPECT_EQ(foodPresses, 1) << "the Food Database opened from Search and Replace takes its clicks";
    EXPECT_TRUE(chestShown);
    EXPECT_EQ(chestPresses, 1) << "the Recipe Chest opened from Search and Replace takes its clicks";
    EXPECT_EQ(searchPressesUnderTheChest, 0) << "Search and Replace waits while the chest shows";
    EXPECT_FALSE(chestOf(program)->isVisible());
    EXPECT_TRUE(main.isVisible());
}

TEST_F(ProgressTrackerCommandTest, ShowsTheTrackerOnceWithTheTotalsIdleAndFollowsItsPerson) {
    start(addPeople);
    ASSERT_TRUE(program->mainWindow);
    MainWindow& main = *program->mainWindow;
    dialogs.clearLog();
    auto* picker = main.findChild<QComboBox*>("cxComboBox1");
    picker->setCurrentText("Alice");

    bool wasOpen = false;
    QTimer::singleShot(0, [&] {
        auto* tracker = qobject_cast<ProgressTrackerWindow*>(QApplication::activeModalWidget());
        wasOpen = tracker && data().windows.person.size() == 1 && data().SuppressTotals == 1 &&
                  data().Meals.controlsDisabled();
        if (!tracker) return;
        auto* person = tracker->findChild<QComboBox*>("cxComboBox14");
        person->setCurrentText("carol");
        person->lineEdit()->editingFinished();
        tracker->close();
    });
    main.findChild<QPushButton*>("cxButton11")->click();
    EXPECT_TRUE(wasOpen);
    EXPECT_FALSE(data().windows.person);
    EXPECT_EQ(data().SuppressTotals, 0);
    EXPECT_FALSE(data().Meals.controlsDisabled());
    EXPECT_EQ(data().PersonDB.value("Person").toString(), "Carol");
    EXPECT_EQ(picker->currentText().toLower(), "carol") << "the main window's picker follows";
    ASSERT_FALSE(dialogs.texts().isEmpty());
    EXPECT_TRUE(dialogs.texts()[0].startsWith("Because there are no meal days entered for this person"));
}

// Every window that lists people, opened from the main window on an older day and left, keeps the
// day the user went to: the day shown stays, and the next food added lands on it, not on the newest.
TEST_F(StartupWindowsTest, LeavingAWindowThatListsPeopleKeepsTheDayShown) {
    start([](DataModule& data) {
        pelmo::test::addPerson(data, "Ann");
        for (int day : {3, 4, 5})
            pelmo::test::addDay(data, QDate(2024, 3, day));
        pelmo::test::addPerson(data, "Bob");
        pelmo::test::addDay(data, QDate(2024, 3, 9));
        data.Recipe.append();
        data.Recipe.setValue("Recipe_Name", "Soup");
        data.Recipe.setValue("Servings", 1);
        data.Recipe.post();
    });
    ASSERT_TRUE(program->mainWindow);
    MainWindow& main = *program->mainWindow;
    main.show();
    main.PickPerson("Ann");
    // A modal window is left by its Exit item or its Cancel button, else closed; Favorites stays
    // beside the main window and is closed once shown.
    const struct {
        const char* button;
        const char* leave;
    } windows[] = {{"cxButton12", "Exit1"}, {"cxButton11", "Exit1"}, {"cxButton7", "Exit1"},
                   {"cxButton13", "Exit1"}, {"cxButton2", nullptr},  {"cxButton1", "cxButton3"},
                   {"cxButton8", nullptr}};
    int minute = 0;
    for (const auto& w : windows) {
        SCOPED_TRACE(w.button);
        data().PersonDay.first();
        child<QPushButton>(main, "cxButton4")->click(); // "<"
        ASSERT_EQ(data().PersonDay.fieldByName("Day").asDate(), QDate(2024, 3, 4));
        const QString shown = child<QLabel>(main, "DBText3")->text();
        QTimer::singleShot(0, [item = w.leave] {
            QWidget* window = QApplication::activeModalWidget();
            if (!window) return;
            if (QAction* exit = item ? window->findChild<QAction*>(QLatin1String(item)) : nullptr)
                exit->trigger();
            else if (auto* cancel = item ? window->findChild<QPushButton*>(QLatin1String(item)) : nullptr)
                cancel->click();
            if (window->isVisible()) window->close();
        });
        child<QPushButton>(main, w.button)->click();
        QApplication::processEvents();
        if (FavoritesWindow* favorites = favoritesOf(program); favorites && favorites->isVisible())
            favorites->close();
        EXPECT_EQ(child<QLabel>(main, "DBText3")->text(), shown);
        EXPECT_EQ(data().PersonDay.fieldByName("Day").asDate(), QDate(2024, 3, 4));
        data().Recipe.first();
        ASSERT_EQ(pelmo::common::addToMeal(
                      data(), {pelmo::common::MealSource::Recipe, "1 Breakfast", QTime(7, ++minute), nullptr})
                      .outcome,
                  pelmo::common::MealAddResult::Outcome::Completed);
        EXPECT_EQ(data().Meals.fieldByName("Day").asDate(), QDate(2024, 3, 4));
        EXPECT_EQ(data().Meals.fieldByName("Person").asString(), "Ann");
    }

    // Each save and load of a people file and a person-all file from the People window: the day stays,
    // but for a load that adds a person, who becomes current (a person-all file's on their newest day).
    const QString peopleFile = pelmo::ui::ProgramFolder::filePath("People_Exports/Ann.bin");
    const QString allFile = pelmo::ui::ProgramFolder::filePath("People_Exports_All/Ann ALL.p09");
    const QString unbornFile = pelmo::ui::ProgramFolder::filePath("People_Exports/Zoe.bin");
    const QString unbornAllFile = pelmo::ui::ProgramFolder::filePath("People_Exports_All/Zoe ALL.p09");
    {
        // Another installation's files of a person born after today: the load's post refuses them.
        memdata::MemTable zoe;
        zoe.copyStructure(data().PersonDB);
        zoe.open();
        zoe.append();
        zoe.setValue("Person", "Zoe");
        zoe.setValue("Sex", "Female");
        zoe.setValue("BirthDate", QDateTime(QDate::currentDate().addYears(1), QTime(0, 0)));
        zoe.post();
        const QByteArray image = zoe.saveImage();
        for (const QString& path : {unbornFile, unbornAllFile})
            QDir().mkpath(QFileInfo(path).path());
        pelmo::files::TPeopleAllHead head;
        head.TableID = pelmo::files::PeopleAllSection::Person;
        head.Tablelength = qint32(image.size());
        head.HeadPerson = "Zoe";
        for (const auto& [path, bytes] :
             {std::pair{unbornFile, image}, std::pair{unbornAllFile, head.bytes() + image}}) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
    }
    const QDate older(2024, 3, 4), newest(2024, 3, 5);
    const struct {
        const char* what;
        bool all;  // the person-all file; else the people file
        bool save; // "&Save" to `file`; else "&Load" of it
        QString file;
        bool yes;         // the answer to the load's question
        bool personAdded; // the file's person is current afterwards
        QDate day;        // shown afterwards; none: the person added has no day
    } files[] = {
        {"people file saved", false, true, peopleFile, true, false, older},
        {"people file not loaded", false, false, peopleFile, false, false, older},
        {"people file refused", false, false, unbornFile, true, false, older},
        {"person-all file saved", true, true, allFile, true, false, older},
        {"person-all file not loaded", true, false, allFile, false, false, older},
        {"person-all file refused", true, false, unbornAllFile, true, false, older},
        {"people file loaded", false, false, peopleFile, true, true, {}},
        {"person-all file loaded", true, false, allFile, true, true, newest},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        main.PickPerson("Ann");
        data().PersonDay.first();
        child<QPushButton>(main, "cxButton4")->click(); // "<"
        ASSERT_EQ(data().PersonDay.fieldByName("Day").asDate(), older);
        const QString shown = child<QLabel>(main, "DBText3")->text();
        if (f.save) {
            if (f.all) dialogs.answerYes(); // a long save goes on
            dialogs.answerSaveFile(pelmo::ui::FileChoice{f.file, 1});
        } else {
            dialogs.answerOpenFile(pelmo::ui::FileChoice{f.file, 1});
            f.yes ? dialogs.answerYes() : dialogs.answerNo();
        }
        const char* item = f.all ? "ImportExportPersonAlltables1" : "ImportExportPersononly1";
        const char* button = f.save ? "cxButton1" : "cxButton4"; // "&Save", "&Load"
        QTimer::singleShot(0, [item, button] {
            QWidget* people = QApplication::activeModalWidget();
            if (!people) return;
            QTimer::singleShot(0, [button] {
                QWidget* dialog = QApplication::activeModalWidget();
                if (!dialog) return;
                child<QPushButton>(*dialog, button)->click();
                if (dialog->isVisible()) dialog->close();
            });
            if (QAction* command = people->findChild<QAction*>(QLatin1String(item))) command->trigger();
            people->close();
        });
        child<QPushButton>(main, "cxButton7")->click(); // "People"
        QApplication::processEvents();
        EXPECT_EQ(dialogs.pendingAnswers(), 0);
        if (f.personAdded) {
            EXPECT_TRUE(data().PersonDB.value("Person").toString().startsWith("Ann"));
            EXPECT_NE(data().PersonDB.value("Person").toString(), "Ann");
        } else {
            EXPECT_EQ(data().PersonDB.value("Person").toString(), "Ann");
            EXPECT_EQ(child<QLabel>(main, "DBText3")->text(), shown);
        }
        if (!f.day.isValid()) {
            EXPECT_TRUE(data().PersonDay.isEmpty());
            continue;
        }
        EXPECT_EQ(data().PersonDay.fieldByName("Day").asDate(), f.day);
        const QString person = data().PersonDB.value("Person").toString();
        const QDate day = data().PersonDay.fieldByName("Day").asDate();
        data().Recipe.first();
        ASSERT_EQ(pelmo::common::addToMeal(
                      data(), {pelmo::common::MealSource::Recipe, "1 Breakfast", QTime(8, ++minute), nullptr})
                      .outcome,
                  pelmo::common::MealAddResult::Outcome::Completed);
        EXPECT_EQ(data().Meals.fieldByName("Day").asDate(), day);
        EXPECT_EQ(data().Meals.fieldByName("Person").asString(), person);
    }
}

TEST_F(FirstUseTest, ThePersonAddedFirstGetsTheFirstDayFromNewDay) {
    pelmo::ui::setUrlOpener([](const QUrl&) { return true; });
    start({}, {{"PeopleWindow", [](DataModule& data, MainWindow& main) {
                    pelmo::people::connectPeopleWindow(main, data);
                    return std::unique_ptr<QWidget>();
                }}});
    ASSERT_TRUE(program->mainWindow);
    MainWindow& main = *program->mainWindow;
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("There are no people in the people database."));
    EXPECT_FALSE(pelmo::test::child<QPushButton>(main, "cxButton1")->isVisible());

    {
        PeopleWindow people(*program->dataModule, pelmo::people::mainWindowHost(main), &main);
        people.show();
        dialogs.answerYes();
        dialogs.answerInput(QStringLiteral("Ann"));
        child<QPushButton>(people, "cxButton1")->click();
        people.close();
    }
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    EXPECT_EQ(pelmo::test::child<QComboBox>(main, "cxComboBox1")->currentText(), "Ann");
    EXPECT_TRUE(pelmo::test::child<QPushButton>(main, "cxButton1")->isVisible());
    EXPECT_TRUE(pelmo::test::child<QPushButton>(main, "cxButton1")->isEnabled());
    EXPECT_FALSE(main.action("Createanewday1")->isVisible()) << "a person without days has only the button";

    // "&New Day" (Alt+N) opens "Create a New Person/Day"; its own add button makes the day.
    EXPECT_EQ(QKeySequence::mnemonic(pelmo::test::child<QPushButton>(main, "cxButton1")->text()), QKeySequence(QStringLiteral("Alt+N")));
    bool dialogSeen = false;
    QTimer::singleShot(0, &main, [&dialogSeen] {
        auto* dialog = qobject_cast<AddPersonDayDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialogSeen = true;
        EXPECT_EQ(pelmo::test::child<QComboBox>(*dialog, "cxComboBox1")->currentText(), "Ann");
        pelmo::test::child<QDateEdit>(*dialog, "cxDateEdit1")->setDate(QDate(2026, 12, 13));
        pelmo::test::child<QPushButton>(*dialog, "cxButton1")->click();
    });
    pelmo::test::child<QPushButton>(main, "cxButton1")->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(dialogSeen) << "\"&New Day\" opened no dialog";
    ASSERT_EQ(data().PersonDay.recordCount(), 1);
    EXPECT_EQ(data().PersonDay.fieldByName("Day").asDate(), QDate(2026, 12, 13));
    EXPECT_TRUE(pelmo::test::child<QWidget>(main, "Panel1")->isVisible());
    EXPECT_TRUE(main.action("Createanewday1")->isVisible());
    EXPECT_TRUE(main.action("Createanewday1")->isEnabled());
}

} // namespace

namespace {

// Both food windows stay on top: every dialog they open belongs to them (and is a dialog, which
// the window manager keeps above its owner), or it would open unseen underneath.
TEST_F(StayOnTopWindowsTest, EachDialogOpensAsTheWindowsOwn) {
    start([](DataModule& data) {
        pelmo::test::addPerson(data, "Ann");
        addMilk(data);
    });
    ASSERT_TRUE(program->mainWindow);

    // The dialog a command opens: its name, owner and kind, seen while it is open; then it is closed.
    struct Seen {
        QString name;
        QWidget* owner = nullptr;
        Qt::WindowType type = Qt::Widget;
    };
    const auto opened = [](const std::function<void()>& command) {
        std::optional<Seen> seen;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || seen) return;
            seen = Seen{modal->objectName(), modal->parentWidget(), modal->windowType()};
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        poll.start();
        command();
        return seen;
    };

    favoritesOf(program)->show();
    foodDatabaseOf(program)->show();
    pelmo::test::child<grid::GridView>(*foodDatabaseOf(program), "FoodDBView")->selectPosition(0);
    auto* favorites = pelmo::test::child<grid::GridView>(*favoritesOf(program), "FavoritesView");
    favorites->selectPosition(favorites->currentPosition());
    const struct {
        QWidget* window;
        const char* item;
    } commands[] = {
        {favoritesOf(program), "NeworEditFood1"},      {favoritesOf(program), "ConvertMeasureUSorCanadian1"},
        {favoritesOf(program), "ChangeAmountofFood1"}, {favoritesOf(program), "ImportExport1"},
        {favoritesOf(program), "AddtoMeal1"},          {foodDatabaseOf(program), "NeworEditFood1"},
        {foodDatabaseOf(program), "ConvertMeasureUSorCanadian1"}, {foodDatabaseOf(program), "AdvancedFind1"},
        {foodDatabaseOf(program), "AddtoMeal1"},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.window->objectName().toStdString() + " " + c.item);
        auto* item = c.window->findChild<QAction*>(QLatin1String(c.item));
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->isEnabled());
        dialogs.clearLog();
        const std::optional<Seen> seen = opened([item] { item->trigger(); });
        ASSERT_TRUE(seen) << "no dialog opened: " << dialogs.texts().join('\n').toStdString();
        EXPECT_EQ(seen->owner, c.window) << seen->name.toStdString();
        EXPECT_EQ(seen->type, Qt::Dialog) << seen->name.toStdString();
    }
}

} // namespace

namespace {

// The food windows' recipe commands, once the Select Recipe dialog exists, add to the chest's
// current recipe, directly or after picking it in the dialog.
TEST_F(RecipeAddsTest, TheFoodWindowsAddTheirCurrentFoodToTheCurrentOrPickedRecipe) {
    start([](DataModule& data) {
        pelmo::test::addPerson(data, "Ann");
        addMilk(data, {{"Person", "Ann"}, {"Calcium_mg", 300.0}});
        for (const char* name : {"Pudding", "Soup"})
            addRecipe(data, name);
    });
    ASSERT_TRUE(program->mainWindow);
    dialogs.clearLog();

    foodDatabaseOf(program)->show();
    for (const char* item : {"AddtocurrentRecipe1", "AddtocurrentRecipe2", "Addthisfoodtoarecipe1",
                             "Addthisfoodtoarecipe2"})
        EXPECT_TRUE(foodDatabaseOf(program)->findChild<QAction*>(item)->isEnabled()) << item;
    EXPECT_TRUE(pelmo::test::child<QPushButton>(*foodDatabaseOf(program), "cxButton2")->isEnabled());
    // The Food Database's current food, at the amount shown, to the current recipe.
    ASSERT_TRUE(data().Recipe.locate("Recipe_Name", "Soup"));
    pelmo::test::child<grid::GridView>(*foodDatabaseOf(program), "FoodDBView")->selectPosition(0);
    const QString food = data().canusda.value("Food").toString();
    const double grams = data().canusda.value("Grams_g").toDouble();
    auto* amount = pelmo::test::child<QLineEdit>(*foodDatabaseOf(program), "Edit2");
    amount->setText(QString::number(amount->text().toDouble() * 3));
    dialogs.answerYes();
    foodDatabaseOf(program)->findChild<QAction*>("AddtocurrentRecipe1")->trigger();
    ASSERT_EQ(data().RecipeDet.recordCount(), 1);
    EXPECT_EQ(data().RecipeDet.value("Food").toString(), food);
    EXPECT_NEAR(data().RecipeDet.value("Grams_g").toDouble(), 3 * grams, 1e-9);
    EXPECT_EQ(dialogs.texts().size(), 2) << "the question and the word that it was added, no failing column";
    EXPECT_EQ(dialogs.texts().last(), food + " has been added to \rthe recipe: Soup");
    dialogs.clearLog();

    favoritesOf(program)->show();
    auto* favorites = pelmo::test::child<grid::GridView>(*favoritesOf(program), "FavoritesView");
    ASSERT_TRUE(data().Favorites.locate("Food", "Milk"));
    favorites->selectPosition(favorites->currentPosition());
    pelmo::test::child<QLineEdit>(*favoritesOf(program), "Edit2")->setText("2");

    // To the current recipe, without the dialog.
    ASSERT_TRUE(data().Recipe.locate("Recipe_Name", "Pudding"));
    dialogs.answerYes();
    favoritesOf(program)->findChild<QAction*>("AddtocurrentRecipe1")->trigger();
    EXPECT_EQ(data().RecipeDet.recordCount(), 1);
    EXPECT_DOUBLE_EQ(data().RecipeDet.value("Calcium_mg").toDouble(), 600);
    EXPECT_EQ(dialogs.texts().last(), "Milk has been added to \rthe recipe: Pudding");
    EXPECT_DOUBLE_EQ(data().Recipe.value("Calcium_mg").toDouble(), 600) << "the chest ran the totals";

    // To a recipe picked in the dialog, shown as the Favorites window's own.
    bool picked = false;
    QTimer::singleShot(0, [&] {
        auto* select = qobject_cast<SelectRecipeWindow*>(QApplication::activeModalWidget());
        if (!select) return;
        picked = select->parentWidget() == favoritesOf(program);
        ASSERT_TRUE(data().Recipe.locate("Recipe_Name", "Soup"));
        dialogs.answerYes();
        pelmo::test::child<QPushButton>(*select, "Button1")->click();
    });
    favoritesOf(program)->findChild<QAction*>("AddtoSelectedRecipe1")->trigger();
    EXPECT_TRUE(picked);
    QWidget* selectRecipe = program->windows[6].get();
    EXPECT_EQ(selectRecipe->objectName(), "Form25");
    EXPECT_FALSE(selectRecipe->isVisible());
    EXPECT_EQ(selectRecipe->parentWidget(), program->mainWindow.get());
    EXPECT_EQ(data().Recipe.value("Recipe_Name").toString(), "Soup");
    EXPECT_EQ(data().RecipeDet.recordCount(), 2);
    ASSERT_TRUE(data().RecipeDet.locate("Food", "Milk"));
    EXPECT_EQ(data().RecipeDet.value("MasterKey"), data().Recipe.value("Key"));
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
}

} // namespace

namespace {

// The food windows and the Recipe Chest are tool windows of the main window: the window manager keeps
// them above it, and never above another program's windows, so that a report preview or a browser
// they start comes to the front over them.
// Pick Meal and Time opened by the chest's "Add Recipe Header to Meal" takes Return as OK, as it does
// from the Food Database: in the meal name and in the time.
TEST_F(RecipeAddsTest, PickMealAndTimeFromTheChestTakesReturnAsOk) {
    start([](DataModule& data) {
        pelmo::test::addPerson(data, "Ann");
        pelmo::test::addDay(data, QDate(2024, 3, 4));
        data.Recipe.append();
        data.Recipe.setValue("Recipe_Name", "Soup");
        data.Recipe.setValue("Servings", 1);
        data.Recipe.post();
    });
    ASSERT_TRUE(program->mainWindow);
    MainWindow& main = *program->mainWindow;
    main.show();
    dialogs.clearLog();
    QStringList accepted;
    QTimer::singleShot(0, [&] {
        RecipeChestWindow& chest = *chestOf(program);
        for (const char* box : {"cxComboBox1", "cxTimeEdit1"}) {
            QTimer::singleShot(0, [&accepted, box] {
                auto* pick = qobject_cast<PickMealDialog*>(QApplication::activeModalWidget());
                if (!pick) return;
                QWidget* typedInto = pick->findChild<QWidget*>(QLatin1String(box));
                typedInto->setFocus();
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : typedInto,
                                Qt::Key_Return);
                if (!pick->isVisible()) accepted << box;
                pick->reject();
            });
            pelmo::test::child<QPushButton>(chest, "cxButton2")->click(); // "Add Recipe Header to Meal"
        }
        chest.close();
    });
    child<QPushButton>(main, "cxButton10")->click();
    EXPECT_EQ(accepted, (QStringList{"cxComboBox1", "cxTimeEdit1"}));
    EXPECT_EQ(data().Meals.recordCount(), 2);
}

TEST_F(StayOnTopWindowsTest, TheFoodWindowsAndTheChestStayAboveTheMainWindowOnly) {
    start([](DataModule& data) { pelmo::test::addPerson(data, "Ann"); });
    ASSERT_TRUE(program->mainWindow);
    MainWindow& main = *program->mainWindow;
    for (QWidget* window :
         std::initializer_list<QWidget*>{foodDatabaseOf(program), favoritesOf(program), chestOf(program)}) {
        ASSERT_TRUE(window);
        SCOPED_TRACE(window->objectName().toStdString());
        window->show();
        EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint) << "above every program's windows";
        EXPECT_EQ(window->windowType(), Qt::Tool);
        EXPECT_EQ(window->parentWidget(), &main);
        ASSERT_TRUE(window->windowHandle());
        EXPECT_EQ(window->windowHandle()->transientParent(), main.windowHandle());
        window->hide();
    }
}

// Alt+X with the focus in a food window's Find box closes that window alone, as its "E&xit" does,
// press after press, whichever window opened it: never the main window's Exit, which ends the program,
// nor the Recipe Chest's, and never a press that does nothing while the chest holds the main window.
TEST_F(StayOnTopWindowsTest, AltXInAFoodWindowClosesThatWindowAlone) {
    start([](DataModule& data) {
        pelmo::test::addPerson(data, "Ann");
        addMilk(data);
        addRecipe(data, "Soup");
    });
    ASSERT_TRUE(program->mainWindow);
    MainWindow& main = *program->mainWindow;
    main.show();
    // Opens the window as `opener` does it, then Alt+X in its Find box, three times.
    const auto closesAtEachPress = [&](QWidget* window, const std::function<void()>& open, const char* opener) {
        ASSERT_TRUE(window);
        SCOPED_TRACE(window->objectName().toStdString() + " opened from " + opener);
        for (int press = 0; press < 3; ++press) {
            open();
            QApplication::setActiveWindow(window);
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            auto* find = child<QLineEdit>(*window, "cxTextEdit1");
            find->setFocus();
            QTest::keyClick(find, Qt::Key_X, Qt::AltModifier);
            EXPECT_FALSE(window->isVisible()) << press;
            ASSERT_TRUE(main.isVisible()) << press;
            if (std::string(opener) == "the chest") {
                ASSERT_TRUE(chestOf(program)->isVisible()) << press;
            }
        }
    };
    for (QWidget* window : std::initializer_list<QWidget*>{foodDatabaseOf(program), favoritesOf(program)})
        closesAtEachPress(window, [window] { window->show(); }, "the main window");

    // The chest's Ingredients tab: "Food &Database" and "&Favorite Foods DB".
    bool chestShown = false;
    QTimer::singleShot(0, [&] {
        RecipeChestWindow& chest = *chestOf(program);
        chestShown = chest.isVisible();
        child<QTabWidget>(chest, "cxPageControl4")->setCurrentWidget(chest.findChild<QWidget*>("cxTabSheet12"));
        const std::pair<QWidget*, const char*> opened[] = {{foodDatabaseOf(program), "cxButton4"},
                                                           {favoritesOf(program), "cxButton3"}};
        for (const auto& [window, button] : opened)
            closesAtEachPress(
                window, [&chest, button] { child<QPushButton>(chest, button)->click(); }, "the chest");
        chest.close();
    });
    child<QPushButton>(main, "cxButton10")->click();
    EXPECT_TRUE(chestShown);
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(dialogs.log().isEmpty()) << dialogs.texts().join('\n').toStdString();
}

// A message that follows a question or a file dialog belongs to the window whose command asked, as
// the first box did, though the box that closed left no window active: otherwise it would open under
// the windows that stay on top, and the program would look frozen.
TEST_F(StayOnTopWindowsTest, AMessageAfterAQuestionOrAFileDialogIsTheCommandWindowsOwn) {
    dialogs.setBoxesTakeActivation(true);
    QFile notAPicture(folder.filePath("beans.jpg"));
    ASSERT_TRUE(notAPicture.open(QIODevice::WriteOnly));
    notAPicture.write("not a picture");
    notAPicture.close();
    start([](DataModule& data) {
        pelmo::test::addPerson(data, "Ann");
        addRecipe(data, "Soup");
    });
    ASSERT_TRUE(program->mainWindow);
    QApplication::processEvents();
    dialogs.clearLog();
    const auto owners = [this] {
        QList<QWidget*> seen;
        for (const pelmo::ui::ScriptedDialogs::Shown& shown : dialogs.log())
            seen << shown.owner.data();
        dialogs.clearLog();
        return seen;
    };

    // The Food Database's "Add to Recipe": the question, then the word that it was added.
    foodDatabaseOf(program)->show();
    pelmo::test::child<grid::GridView>(*foodDatabaseOf(program), "FoodDBView")->selectPosition(0);
    QApplication::setActiveWindow(program->mainWindow.get());
    dialogs.answerYes();
    pelmo::test::child<QPushButton>(*foodDatabaseOf(program), "cxButton2")->click();
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    EXPECT_EQ(owners(), QList<QWidget*>(2, foodDatabaseOf(program)));
    foodDatabaseOf(program)->close();

    // The chest's picture that is not one: the file dialog, then the message.
    chestOf(program)->show();
    QApplication::processEvents();
    QApplication::setActiveWindow(program->mainWindow.get());
    dialogs.answerOpenFile(pelmo::ui::FileChoice{notAPicture.fileName()});
    chestOf(program)->findChild<QAction*>("LoadPicturefromfile1")->trigger();
    EXPECT_EQ(dialogs.texts().value(1), "Could not load the jpg file");
    EXPECT_EQ(owners(), QList<QWidget*>(2, chestOf(program)));
    data().Recipe.cancel();
}

} // namespace
