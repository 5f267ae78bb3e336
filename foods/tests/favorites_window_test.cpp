/*
 * Exercises FavoritesWindow itself. The tests cover the person combo and the range it sets, copy
 * and paste between persons, the panel's scaling and metric display, the spin buttons, a failing
 * panel refresh, measure conversion, reports, menu mnemonics, resetting the display defaults, and
 * fitting a small screen. The fixture holds two people, three favorites for the first and one for
 * the second, each with 2 g of protein. Its services record what is passed to the converter and
 * count calls to endProgram.
 */
#include "foods/favorites_window.h"

#include "common/pick_meal.h"
#include "common/quick_recalc.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "datamodule/table_events.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/mnemonics.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/spin_button.h"
#include "platform/ui/starter.h"
#include "foods/tests/small_screen_fit.h"
#include "testsupport/child.h"
#include "testsupport/people.h"
#include "testsupport/test_program_folder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QGuiApplication>
#include <QTabWidget>
#include <QScreen>
#include <QCoreApplication>
#include <QScrollArea>
#include <gtest/gtest.h>

using pelmo::ui::ScriptedDialogs;

namespace {

class FavoritesWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Messages left over from an earlier test would fail here instead of inside a later
        // expectation.
        ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
        for (const char* name : {"Ann", "Bob"}) {
            pelmo::test::addPerson(data, name);
        }
        people.locate("Person", "Ann");
        addFavorite("Ann", "Bread", "slice", 1, 30);
        addFavorite("Ann", "Apple", "cup", 0.5, 120);
        addFavorite("Ann", "Milk", "cup", 1, 244);
        addFavorite("Bob", "Cheese", "oz", 1, 28.35);
        // The first person is located again so that the window opens on that person.
        people.locate("Person", "Ann");

        window = std::make_unique<FavoritesWindow>(data);
        FavoritesServices services;
        services.convertMeasure = [this](const QString& source, const QString& amount, const QString& unit) {
            converted << source << amount << unit;
        };
        services.endProgram = [this] { ++ended; };
        window->setServices(services);
    }
    void TearDown() override {
        window.reset();
        dialogs.clearLog();
    }

    void addFavorite(const QString& person, const QString& food, const QString& unit, double amount,
                     double grams) {
        people.locate("Person", person);
        favs.append();
        favs.setValue("Person", person);
        favs.setValue("Food", food);
        favs.setValue("Unit", unit);
        favs.setValue("Amount", amount);
        favs.setValue("Grams_g", grams);
        favs.setValue("Protein_g", 2.0);
        favs.post();
    }
    // Walks favs within its current range, which is what the grid shows.
    QStringList shown() {
        QStringList rows;
        for (favs.first(); !favs.eof(); favs.next())
            rows << favs.value("Person").toString() + "/" + favs.value("Food").toString();
        return rows;
    }
    void choose(const QString& person) { part<QComboBox>("cxComboBox1")->setCurrentText(person); }
    const QString personColumn = QStringLiteral("FavoritesViewPerson");

    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule data;
    db::Table& favs = data.Favorites;
    db::Table& people = data.PersonDB;
    std::unique_ptr<FavoritesWindow> window;
    // The window's widgets and menu items by their object names.
    template <class T> T* part(const char* name) const { return pelmo::test::child<T>(*window, name); }
    QStringList converted;
    int ended = 0;
};

TEST_F(FavoritesWindowTest, OpensOnTheMainWindowsPersonAndAllFavoritesListsEveryone) {
    window->show();
    // Showing the window sets FavsSaveLayout to 1.
    EXPECT_EQ(data.FavsSaveLayout, 1);
    EXPECT_EQ(part<QComboBox>("cxComboBox1")->currentText(), "Ann");
    QStringList items;
    for (int i = 0; i < part<QComboBox>("cxComboBox1")->count(); ++i)
        items << part<QComboBox>("cxComboBox1")->itemText(i);
    // "All Favorites" comes first, then each person.
    EXPECT_EQ(items, (QStringList{"All Favorites", "Ann", "Bob"}));
    EXPECT_EQ(shown(), (QStringList{"Ann/Apple", "Ann/Bread", "Ann/Milk"}));
    EXPECT_EQ(part<QLabel>("DBText1")->text(), "Ann");

    choose("Bob");
    EXPECT_EQ(shown(), QStringList{"Bob/Cheese"});
    EXPECT_EQ(people.value("Person").toString(), "Ann") << "the main window's person stays";

    // A Person column hidden by hand comes back when "All Favorites" is chosen.
    part<grid::GridView>("FavoritesView")->setColumnVisible(personColumn, false);
    choose("All Favorites");
    EXPECT_EQ(shown(), (QStringList{"Ann/Apple", "Ann/Bread", "Ann/Milk", "Bob/Cheese"}));
    EXPECT_TRUE(part<grid::GridView>("FavoritesView")->columnVisible(personColumn));
    part<grid::GridView>("FavoritesView")->selectAll();
    part<QAction>("CopySelectedFavorites1")->trigger();
    // prepareGridMenu recomputes which items are enabled, so it is called after each change of
    // choice.
    window->prepareGridMenu();
    EXPECT_FALSE(part<QAction>("PastefromFavoritesCopy1")->isEnabled()) << "no paste into every person";
    choose("Bob");
    window->prepareGridMenu();
    EXPECT_TRUE(part<QAction>("PastefromFavoritesCopy1")->isEnabled());

    // Every showing goes back to the main window's person.
    window->close();
    // Closing stores the grid layout in the program folder.
    EXPECT_TRUE(QFile::exists(folder.path() + "/FavoritesView146.ini"));
    window->show();
    EXPECT_EQ(part<QComboBox>("cxComboBox1")->currentText(), "Ann");
    EXPECT_EQ(shown().size(), 3);

    // Find: by the start of the name, any case, within the person's favorites; the row is selected.
    part<QLineEdit>("cxTextEdit1")->setText("MI");
    EXPECT_EQ(favs.value("Food").toString(), "Milk");
    EXPECT_EQ(part<grid::GridView>("FavoritesView")->selectedPositions(), std::vector<int>{favs.recNo() - 1});
    EXPECT_EQ(part<QLabel>("cxDBLabel1")->text(), "Milk");
}

TEST_F(FavoritesWindowTest, CopiedFavoritesArePastedAsNewRowsOfTheChosenPerson) {
    window->show();
    part<grid::GridView>("FavoritesView")->clearSelection();
    part<QAction>("CopySelectedFavorites1")->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{"There are no rows selected. You must select at least one row to "
                                           "copy... Try again."});
    // With nothing copied the paste is not offered; asked for all the same, it says why.
    EXPECT_FALSE(part<QAction>("PastefromFavoritesCopy1")->isEnabled());
    // Calling pasteCopied directly bypasses the disabled action and still gets the explanation.
    window->pasteCopied();
    EXPECT_TRUE(dialogs.texts().last().startsWith("There is nothing in the Favorites copy buffer."));
    dialogs.clearLog();

    // The first person's keys are kept to show that the pasted rows receive new ones.
    QList<int> annKeys;
    for (favs.first(); !favs.eof(); favs.next())
        annKeys << favs.value("Key").toInt();
    part<grid::GridView>("FavoritesView")->selectAll();
    part<QAction>("CopySelectedFavorites1")->trigger();
    EXPECT_EQ(data.dxMemFavs.recordCount(), 3);

    // The first person is located again after reading the second person's key, so the main
    // window's person is unchanged.
    people.locate("Person", "Bob");
    const int bobKey = people.value("Key").toInt();
    people.locate("Person", "Ann");
    choose("Bob");
    part<QAction>("PastefromFavoritesCopy1")->trigger();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    // The second person's Cheese plus the three pasted rows, in food order.
    EXPECT_EQ(shown(), (QStringList{"Bob/Apple", "Bob/Bread", "Bob/Cheese", "Bob/Milk"}));
    for (favs.first(); !favs.eof(); favs.next()) {
        EXPECT_EQ(favs.value("PersonKey").toInt(), bobKey);
        EXPECT_FALSE(annKeys.contains(favs.value("Key").toInt()));
    }
    favs.locate("Food", "Apple");
    EXPECT_DOUBLE_EQ(favs.value("Grams_g").toDouble(), 120);
    EXPECT_EQ(data.SuppressTotals, 0);
    EXPECT_EQ(people.value("Person").toString(), "Ann");
    choose("Ann");
    EXPECT_EQ(shown(), (QStringList{"Ann/Apple", "Ann/Bread", "Ann/Milk"}));

    // A person missing from the people table adds nothing and still releases everything.
    dialogs.clearLog();
    // A name that is not in the people table.
    part<QComboBox>("cxComboBox1")->setCurrentText("Zed");
    part<QAction>("PastefromFavoritesCopy1")->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{"Could not locate Zed in the people database!"});
    EXPECT_EQ(data.SuppressTotals, 0);
    EXPECT_EQ(people.value("Person").toString(), "Ann");
    // Under a caller's hold the totals stay idle until that hold ends.
    {
        // Inside the outer guard the paste leaves the count at 1 and does not drop it to zero.
        const pelmo::events::SuppressTotalsGuard outer(data);
        part<QAction>("PastefromFavoritesCopy1")->trigger();
        EXPECT_EQ(data.SuppressTotals, 1);
    }
    EXPECT_EQ(data.SuppressTotals, 0);
    choose("All Favorites");
    // 3 rows for the first person plus 4 for the second gives 7.
    EXPECT_EQ(shown().size(), 7);

    // Delete Selected deletes without asking.
    dialogs.clearLog();
    part<grid::GridView>("FavoritesView")->clearSelection();
    choose("Bob");
    // The selection is cleared again after choosing, because choosing a person selects the
    // favorite the panel shows.
    part<grid::GridView>("FavoritesView")->clearSelection();
    part<QAction>("DeleteSelected1")->trigger();
    EXPECT_TRUE(dialogs.texts().last().startsWith("There is nothing selected."));
    part<grid::GridView>("FavoritesView")->selectAll();
    // No reply is queued, and all selected rows are gone.
    part<QAction>("DeleteSelected1")->trigger();
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(FavoritesWindowTest, ThePanelFollowsTheFavoriteAndAZeroBaseStaysZero) {
    window->show();
    // Metric: half a cup shows in millilitres, which become the base amount.
    part<QCheckBox>("cxCheckBox1")->click();
    favs.locate("Food", "Apple");
    EXPECT_EQ(part<QLineEdit>("Edit3")->text(), "ml");
    EXPECT_EQ(part<QLineEdit>("Edit2")->text(), "118.29");
    EXPECT_DOUBLE_EQ(data.FavBaseAmount, 118.29);
    part<QCheckBox>("cxCheckBox1")->click();
    EXPECT_EQ(part<QLineEdit>("Edit2")->text(), "0.5");
    EXPECT_DOUBLE_EQ(data.FavBaseAmount, 0.5);
    part<QLineEdit>("Edit2")->setText("1");
    // Label7 follows the protein: 2 g for 0.5 cup, scaled by 1 / 0.5, gives 4 g.
    EXPECT_EQ(part<QLabel>("Label7")->text(), "4");
    EXPECT_EQ(part<QLabel>("Label20")->text(), "236.59");

    // Quick change: down to exactly 0 is allowed, below is refused and the box keeps its number.
    part<QLineEdit>("Edit2")->setText("0.1");
    // From 0.1 the down step stops at exactly 0.
    part<pelmo::ui::SpinButton>("SpinButton3")->downClicked();
    EXPECT_EQ(part<QLineEdit>("Edit2")->text(), "0");
    // Stepping down from 0 is refused and logs only the negative amount message.
    part<pelmo::ui::SpinButton>("SpinButton7")->downClicked();
    EXPECT_EQ(dialogs.texts(), QStringList{pelmo::common::NegativeAmountMessage});
    EXPECT_EQ(part<QLineEdit>("Edit2")->text(), "0");
    // Leaving a box of "0" restores the favorite's amount.
    window->leaveAmount();
    // The favorite's 0.5 comes back written with three decimals.
    EXPECT_EQ(part<QLineEdit>("Edit2")->text(), "0.500");

    // A favorite of amount 0: typing an amount scales as if the base were 1, but the base stays 0,
    // so Pick Meal and Time refuses it.
    favs.edit();
    favs.setValue("Amount", 0.0);
    favs.post();
    EXPECT_DOUBLE_EQ(data.FavBaseAmount, 0);
    // With an amount of 0 the scaling uses 1 as its base: 2 g × 2 / 1 = 4 g.
    part<QLineEdit>("Edit2")->setText("2");
    EXPECT_EQ(part<QLabel>("Label7")->text(), "4");
    EXPECT_DOUBLE_EQ(data.FavBaseAmount, 0);
    // A day row is added so that the add has a day to land on; the refusal then comes from the
    // amount.
    data.PersonDay.append();
    data.PersonDay.setValue("Day", QDate(2024, 3, 5));
    data.PersonDay.post();
    dialogs.clearLog();
    // The add is refused with a single message, and no meal row is written.
    const auto result = pelmo::common::addToMeal(
        data, {pelmo::common::MealSource::Favorites, "2 Lunch", QTime(12, 0), &window->panel()});
    EXPECT_EQ(result.outcome, pelmo::common::MealAddResult::Outcome::Refused);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("ERROR The food's AMOUNT cannot be zero."));
    EXPECT_EQ(data.Meals.recordCount(), 0);
}

// The panel follows the favorites' data source; a refresh that fails is that one refresh's message,
// and neither the move that caused it nor the next ones are lost.
TEST_F(FavoritesWindowTest, AFailingPanelRefreshShowsItsErrorOnceAndThePanelFollowsTheNextMove) {
    int failures = 0;
    FavoritesServices services;
    // The service throws while failures is positive, counting down once per refresh, and otherwise
    // returns false.
    services.piesInGrams = [&failures] {
        if (failures > 0) {
            --failures;
            throw db::Error("The disk is full");
        }
        return false;
    };
    window->setServices(services);
    window->show();
    auto* unit = window->findChild<QLineEdit*>("Edit3");
    ASSERT_NE(unit, nullptr);
    favs.locate("Food", "Apple");
    EXPECT_EQ(unit->text(), "cup");

    // Exactly one refresh fails: the one caused by moving to Bread.
    failures = 1;
    favs.locate("Food", "Bread");
    EXPECT_EQ(dialogs.texts(), QStringList{"The disk is full"});
    EXPECT_EQ(favs.value("Food").toString(), "Bread") << "the move stands";

    // Later moves refresh normally, and the log still holds only the one message.
    favs.locate("Food", "Apple");
    EXPECT_EQ(unit->text(), "cup");
    favs.locate("Food", "Bread");
    EXPECT_EQ(unit->text(), "slice");
    EXPECT_EQ(dialogs.texts(), QStringList{"The disk is full"});
}

TEST_F(FavoritesWindowTest, ConvertMeasureHandsTheFavoriteToTheConverter) {
    window->show();
    struct Case {
        const char* unit;
        QVariant grams;
        bool answer; // to the gram weight question, when asked
        QStringList handed;
        QString message;
    };
    const QString question = QStringLiteral(
        "The unit is not a standard unit of measure. Do you wish to \rconvert from the gram weight instead?");
    // A standard unit is passed on as is with amount 0.5. "slice" asks the question: No passes
    // nothing, and Yes passes the 120 g as "grams". A zero gram weight is refused before anything
    // is passed.
    const Case cases[] = {
        {"cup", 120.0, false, {"favorites", "0.5", "cup"}, {}},
        {"grams", 120.0, false, {"favorites", "0.5", "grams"}, {}},
        {"grm", 120.0, false, {"favorites", "0.5", "grm"}, {}},
        {"slice", 120.0, false, {}, question},
        {"slice", 120.0, true, {"favorites", "120", "grams"}, question},
        {"cup", 0.0, false, {}, "ERROR: \"Grams g\" for this food cannot be blank or zero. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + (c.answer ? " yes" : ""));
        favs.locate("Food", "Apple");
        favs.edit();
        favs.setValue("Unit", c.unit);
        favs.setValue("Grams_g", c.grams);
        favs.post();
        // Only the edited row is selected, which is what enables the convert item.
        part<grid::GridView>("FavoritesView")->clearSelection();
        part<grid::GridView>("FavoritesView")->selectPosition(favs.recNo() - 1);
        window->prepareGridMenu();
        ASSERT_TRUE(part<QAction>("ConvertMeasureUSorCanadian1")->isEnabled());
        dialogs.clearLog();
        converted.clear();
        // A reply is queued only when the question is expected.
        if (c.message == question) c.answer ? dialogs.answerYes() : dialogs.answerNo();
        part<QAction>("ConvertMeasureUSorCanadian1")->trigger();
        EXPECT_EQ(converted, c.handed);
        if (c.message.isEmpty())
            EXPECT_TRUE(dialogs.texts().isEmpty());
        else
            EXPECT_TRUE(!dialogs.texts().isEmpty() && dialogs.texts()[0].startsWith(c.message));
    }
    // Two rows selected: no conversion.
    part<grid::GridView>("FavoritesView")->selectAll();
    // With both rows selected the item is disabled.
    window->prepareGridMenu();
    EXPECT_FALSE(part<QAction>("ConvertMeasureUSorCanadian1")->isEnabled());
}

TEST_F(FavoritesWindowTest, ReportsNameTheMainWindowsPerson) {
    QList<QStringList> started;
    // The launcher only records arguments and is cleared after the triggers so that later tests
    // use the default again.
    pelmo::ui::Starter::setLauncher(
        [&](const QString&, const QStringList& arguments, const QString&, qint64*) {
            started << arguments;
            return true;
        });
    window->show();
    choose("Bob");
    // The second person is chosen, so the first row is that person's Cheese, while PersonDB stays
    // on the first person.
    favs.first();
    const QString favoriteKey = favs.value("Key").toString();
    const QString annKey = people.value("Key").toString();
    QMenu* reports = nullptr;
    for (QAction* a : window->menuBar()->actions())
        if (a->text() == "&Reports") reports = a->menu();
    ASSERT_TRUE(reports);
    for (QAction* a : reports->actions())
        a->trigger();
    pelmo::ui::Starter::setLauncher({});
    // The first item starts with no arguments. The person reports carry the main window's person
    // key, not the chosen person's key.
    EXPECT_EQ(started, (QList<QStringList>{{},
                                           {"Favorites_All_Nuts", favoriteKey},
                                           {"Favs_By_Food_List", annKey},
                                           {"Favs_By_Food_Group_List", annKey},
                                           {"Favs_By_Food_Some_Nuts", annKey},
                                           {"Favs_By_Food_Group_Some_Nuts", annKey},
                                           {"Favs_All_Persons_All_Nuts"},
                                           {"Favorites_PRAL", annKey}}));
}

TEST_F(FavoritesWindowTest, NoTwoCaptionsShareTheirAltKey) {
    // Comparing the joined list with an empty string prints any clashes when the test fails.
    EXPECT_EQ(pelmo::ui::mnemonicClashes(window.get()).join('\n').toStdString(), "");
}

TEST_F(FavoritesWindowTest, ResetDisplayDefaultsRemovesTheSettingsOnlyOnYes) {
    window->show();
    window->close();
    // The window's settings file exists after closing, and an empty older settings file is created
    // beside it.
    const QString ini = folder.path() + "/pm146favsform.ini";
    const QString old = folder.path() + "/pm146favs.ini";
    ASSERT_TRUE(QFile::exists(ini));
    QFile(old).open(QIODevice::WriteOnly);
    window->show();

    // No keeps both files and does not end the program.
    dialogs.answerNo();
    part<QAction>("ResetDisplayDefaults1")->trigger();
    EXPECT_TRUE(QFile::exists(ini) && QFile::exists(old));
    EXPECT_EQ(ended, 0);

    // Yes removes both files and calls endProgram once.
    dialogs.answerYes();
    part<QAction>("ResetDisplayDefaults1")->trigger();
    EXPECT_FALSE(QFile::exists(ini) || QFile::exists(old));
    EXPECT_EQ(ended, 1);
    // Closing afterwards writes no new settings file.
    window->close();
    EXPECT_FALSE(QFile::exists(ini)) << "nothing is stored on the way out";
}

} // namespace

namespace {

// Run by a test entry of its own on a screen of 1024 x 768 pixels (and skipped on larger ones).
class SmallScreenFavorites : public FavoritesWindowTest {};

// The window opens on the screen with every part in reach, on every page of its charts, at its first
// size and from a placement kept on a larger screen.
TEST_F(SmallScreenFavorites, TheWindowFitsTheScreenWithEveryPartInReach) {
    // Screens larger than 1024 × 768 skip the check.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (area.width() > 1024 || area.height() > 768) GTEST_SKIP() << "needs a screen of 1024 x 768 pixels";
    pelmo::test::expectEveryPartOfTheFoodWindowInReach(*window, "pm146favsform.ini", "FavsForm");
}

} // namespace
