/*
 * Tests the meal-day commands: amount changes, measure conversion, day deletion, favorites and
 * shopping lists. It also tests how the running main window wires those commands to its actions,
 * pop-up, keys and dialogs. The first fixture calls the command functions on a prepared
 * DataModule, and scripted dialogs log every message and answer every question. The second fixture
 * writes one day of three foods through a short-lived DataModule, then starts the whole program
 * and drives its actions and widgets. Modal dialogs are handled from zero-delay timers. These
 * timers are queued before the command runs and fire once the modal's event loop is running.
 */
#include "testsupport/meal_day_fixture.h"

#include "app/add_person_day.h"
#include "app/main_window.h"
#include "app/meal_day_commands.h"
#include "app/startup.h"
#include "common/style_sheet_editor.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/grid_view.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>

using namespace pelmo::app;
using namespace pelmo::common;

namespace {

// Extends the shared meal-day fixture with helpers that write meal and shopping-list rows, and
// that read back lists and favorite counts.
class MealDayCommandsTest : public pelmo::test::MealDayTest {
protected:
    // A food of the current day, at 08:00 of breakfast.
    void addFood(const QString& food, const QVariant& amount, const QString& unit, const QVariant& grams,
                 const std::map<QString, QVariant>& more = {}) {
        std::map<QString, QVariant> row = {
            {"Meal", "1 Breakfast"}, {"Time", QDateTime(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC)},
            {"Food", food},          {"Amount", amount},
            {"Unit", unit},          {"Grams_g", grams}};
        // std::map::insert never overwrites existing keys, so the extra fields can only add
        // columns; they cannot change the meal, time, food, amount, unit or grams.
        row.insert(more.begin(), more.end());
        writeRow(data.Meals, row, true);
    }
    void addListRow(const QString& list, const QString& food, double amount, const QString& unit,
                    const QVariant& grams) {
        writeRow(data.ShopList,
                 {{"Person", list}, {"Food", food}, {"Amount", amount}, {"Unit", unit}, {"Grams", grams}},
                 true);
    }
    // Every shopping list row as "list|food|amount|unit|grams".
    QStringList listRows() {
        db::Table& list = data.ShopList;
        // The range is dropped first so that the rows of every list are seen, whatever range a
        // command or another step left.
        list.cancelRange();
        QStringList rows;
        for (list.first(); !list.eof(); list.next())
            rows << QStringList{list.fieldByName("Person").asString(), list.fieldByName("Food").asString(),
                                QString::number(list.fieldByName("Amount").asFloat()),
                                list.fieldByName("Unit").asString(),
                                QString::number(list.fieldByName("Grams").asFloat())}
                        .join('|');
        return rows;
    }
    int favoritesOf(const QString& person) {
        // Counting through SQL on the connection ignores any range set on the Favorites table,
        // such as the one the favorites test sets to Bob.
        db::Query count(data.connection);
        count.setSql({"select count(*) from favorites where Person = :p"});
        count.setParam("p", person);
        count.open();
        return count.field(0).asInteger();
    }
};

TEST_F(MealDayCommandsTest, AmountCommandsRefuseAnEmptyDayAndFoodsWithoutGramWeight) {
    using Command = bool (*)(DataModule&, const std::function<void()>&);
    const struct {
        const char* name;
        Command command;
        const char* emptyText;
        const char* gramsTextPart;
    } commands[] = {
        {"change amount", changeFoodAmount, "There is no food to recalculate.", "in all of your meals, put"},
        {"scale a meal", scaleMeal, "There are no meals to recalibrate.",
         "in all of your meals and recipes, put"},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        // Each command is first run on an empty day, to get the message it shows when there is
        // nothing to act on.
        while (!data.Meals.isEmpty())
            data.Meals.remove();
        int shown = 0;
        const auto show = [&shown] { ++shown; };
        dialogs.clearLog();
        EXPECT_FALSE(c.command(data, show));
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.texts()[0].startsWith(c.emptyText));

        // A missing gram weight and a gram weight of 0.0 must both be refused with the same
        // message, before the callback is reached.
        for (const QVariant& grams : {QVariant(), QVariant(0.0)}) {
            addFood("apple", 1.0, "large", grams);
            dialogs.clearLog();
            EXPECT_FALSE(c.command(data, show));
            ASSERT_EQ(dialogs.texts().size(), 1);
            EXPECT_TRUE(
                dialogs.texts()[0].startsWith("ERROR: \"Grams g\" for this food cannot be blank or zero."));
            EXPECT_TRUE(dialogs.texts()[0].contains(c.gramsTextPart));
            // The refused food is removed so that the next gram value, and later the -5 food, is
            // the only row of the day.
            data.Meals.remove();
        }
        EXPECT_EQ(shown, 0);

        // A negative gram weight passes the check, so the command goes ahead: the callback runs
        // once and no dialog is shown.
        addFood("apple", 1.0, "large", -5.0); // only empty and 0 are refused
        dialogs.clearLog();
        EXPECT_TRUE(c.command(data, show));
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(dialogs.texts().isEmpty());
    }
}

TEST_F(MealDayCommandsTest, ConvertMeasureHandsTheAmountOrTheGramWeightToTheConverter) {
    const struct {
        const char* name;
        QVariant amount;
        QString unit;
        QVariant grams;
        // Unset means the case asks no question, so no answer is queued for it.
        std::optional<bool> answer; // the question for a unit that is not standard
        QStringList handedOver;     // "source|amount|unit"
    } cases[] = {
        {"standard unit", 1.25, "Cup", 300.0, {}, {"main|1.25|Cup"}},
        {"negative weight passes", 2.0, "tbsp", -3.0, {}, {"main|2|tbsp"}},
        {"other unit, Yes", 1.0, "slice", 28.35, true, {"main|28.35|grams"}},
        {"leading blank, Yes", 1.0, " cup", 240.0, true, {"main|240|grams"}},
        {"other unit, No", 1.0, "slice", 28.35, false, {}},
        {"no gram weight", 1.0, "cup", 0.0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        while (!data.Meals.isEmpty())
            data.Meals.remove();
        addFood("milk", c.amount, c.unit, c.grams);
        dialogs.clearLog();
        // Answers are queued only for cases that expect the question. The pendingAnswers check
        // below then shows that the question was asked exactly when expected.
        if (c.answer) *c.answer ? dialogs.answerYes() : dialogs.answerNo();
        QStringList handedOver;
        convertFoodMeasure(data, [&](const QString& source, const QString& amount, const QString& unit) {
            handedOver << source + "|" + amount + "|" + unit;
        });
        EXPECT_EQ(handedOver, c.handedOver);
        EXPECT_EQ(dialogs.pendingAnswers(), 0);
        // Only the 0.0 gram case expects the message; every other case has a nonzero gram weight.
        if (c.grams.toDouble() == 0) {
            ASSERT_EQ(dialogs.texts().size(), 1);
            EXPECT_TRUE(dialogs.texts()[0].contains("you cannot convert measures."));
        }
    }
}

TEST_F(MealDayCommandsTest, DeleteThisDayAsksAndGoesToTheMostRecentDay) {
    // The new day becomes current, so the two foods are added to it.
    addDay(QDate(2024, 3, 7));
    addFood("apple", 1.0, "large", 100.0); // on the newest day, the current one
    addFood("pear", 1.0, "large", 100.0);
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        // Record 1 is the 2024-03-07 day, so the newest day is listed first and is the one asked
        // about and deleted.
        data.PersonDay.first();
        dialogs.clearLog();
        host.visibilityChecks = 0;
        yes ? dialogs.answerYes() : dialogs.answerNo();
        EXPECT_EQ(deleteThisDay(data, host), yes);
        EXPECT_EQ(dialogs.texts().value(0),
                  "Delete this day? \rAnn for Thu 2024-Mar-07\rand all the meals for this day?");
        EXPECT_EQ(data.PersonDay.recordCount(), yes ? 1 : 2);
        EXPECT_EQ(data.PersonDay.recNo(), 1);
        EXPECT_EQ(data.PersonDay.fieldByName("Day").asDate(), yes ? QDate(2024, 3, 5) : QDate(2024, 3, 7));
        // The host's visibility check runs once per call, whether the answer is Yes or No.
        EXPECT_EQ(host.visibilityChecks, 1);
    }
    // The query counts the meals of every day. After Yes it must find none, because both foods
    // belonged to the deleted day.
    db::Query left(data.connection);
    left.setSql({"select count(*) from meals"});
    left.open();
    EXPECT_EQ(left.field(0).asInteger(), 0) << "the day's foods went with it";
}

TEST_F(MealDayCommandsTest, FavoritesRefuseTheSameFoodUnitAndAmountOfThePerson) {
    const QString duplicate = "There is already an entry which is the same \rtype of food, unit of food and "
                              "amount as this one \rin the "
                              "favorites food database.\rNo duplicates allowed. Try changing the amount if "
                              "you \rwant more than one "
                              "entry.";
    const QString added = "has been added to \rAnn's Favorites Database";
    // The steps run in order against Ann's growing favorites. A unit differing only in case is a
    // duplicate, because units are stored in lower case. A food name differing in case is a new
    // favorite.
    const struct {
        const char* name;
        QString food, unit;
        double amount;
        bool accepted;
    } steps[] = {
        {"first time", "Apple, raw", "Large", 1.0, true},
        {"same again", "Apple, raw", "Large", 1.0, false},
        {"as stored: units are kept in lower case", "Apple, raw", "large", 1.0, false},
        {"another amount", "Apple, raw", "Large", 2.0, true},
        {"a name in another case is another food", "apple, raw", "Large", 1.0, true},
    };
    // Another person's favorites, and a range on them as the Favorites window sets, change nothing.
    addPerson("Bob");
    // Bob is current here, so this amount-2 favorite is his. Ann's own amount-2 step must still be
    // accepted.
    writeRow(data.Favorites, {{"Food", "Apple, raw"}, {"Unit", "large"}, {"Amount", 2.0}, {"Grams_g", 364.0}},
             true);
    data.PersonDB.locate("Person", "Ann");
    // A range on Bob, like the one the Favorites window sets, must not hide Ann's duplicates or
    // block her additions.
    data.Favorites.setRange({"Bob"});
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        while (!data.Meals.isEmpty())
            data.Meals.remove();
        // Grams and protein follow the amount: 182 g and 0.5 g per unit. At amount 2 that gives
        // the 364 g and 1.0 g checked below.
        addFood(s.food, s.amount, s.unit, 182.0 * s.amount,
                {{"Source", "USDA 20"}, {"Food_Group", "Fruits"}, {"Protein_g", 0.5 * s.amount}});
        const int before = favoritesOf("Ann");
        dialogs.clearLog();
        EXPECT_EQ(addFoodToFavorites(data), s.accepted);
        EXPECT_EQ(favoritesOf("Ann"), before + (s.accepted ? 1 : 0));
        EXPECT_EQ(dialogs.texts(), QStringList{s.accepted ? s.food + " " + added : duplicate});
        EXPECT_FALSE(data.Favorites.editing());
        EXPECT_FALSE(data.Favorites.controlsDisabled());
    }
    // The favorite is the meal's food as it is: nothing scaled, the meal's source and group.
    data.Favorites.cancelRange();
    ASSERT_TRUE(data.Favorites.locate("Person;Food;Amount", {"Ann", "Apple, raw", 2.0}));
    EXPECT_EQ(data.Favorites.fieldByName("Grams_g").asFloat(), 364.0);
    EXPECT_EQ(data.Favorites.fieldByName("Protein_g").asFloat(), 1.0);
    EXPECT_EQ(data.Favorites.fieldByName("Source").asString(), "USDA 20");
    // The favorite keeps the meal's source as it is, but its food group is stored in lower case.
    EXPECT_EQ(data.Favorites.fieldByName("Food_Group").asString(), "fruits");
    EXPECT_EQ(data.Favorites.fieldByName("PersonKey").asInteger(),
              data.PersonDB.fieldByName("Key").asInteger());
}

TEST_F(MealDayCommandsTest, ShoppingListsMergeByGramWeightAndKeepTheRowsUnit) {
    const struct {
        const char* name;
        bool combined;
        QStringList rows;  // before
        QStringList after; // the whole table after
        QString message;   // the last message
        bool posted;
    } cases[] = {
        {"merged into the person's row in another unit",
         false,
         {"Ann|apple|2|cup|200"},
         {"Ann|apple|3|cup|300"},
         "apple has been added to \rAnn's Shopping List.\rYou now have 3 cup",
         true},
        {"a new row of the person's list",
         false,
         {"Combined List|apple|2|cup|200", "Ann|Apple|1|cup|100"},
         {"Ann|Apple|1|cup|100", "Ann|apple|1|large|100", "Combined List|apple|2|cup|200"},
         "apple has been added to \rAnn's Shopping List\rYou now have 1 large",
         true},
        {"merged into the combined list",
         true,
         {"Ann|apple|2|cup|200", "Combined List|apple|1|kg|1000"},
         {"Ann|apple|2|cup|200", "Combined List|apple|1.1|kg|1100"},
         "apple has been added to \rthe Combined List's Shopping List.\rYou now have 1.1 kg",
         true},
        {"a new row of the combined list",
         true,
         {},
         {"Combined List|apple|1|large|100"},
         "apple has been added to \rthe Combined List Shopping List\rYou now have 1 large",
         true},
        {"a row without gram weight is not divided by it",
         false,
         {"Ann|apple|2|cup|0"},
         {"Ann|apple|2|cup|0"},
         {},
         false},
    };
    // One apple of 1 large at 100 g is the food added in every case.
    addFood("apple", 1.0, "large", 100.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        data.ShopList.cancelRange();
        while (!data.ShopList.isEmpty())
            data.ShopList.remove();
        for (const QString& row : c.rows) {
            const QStringList v = row.split('|');
            addListRow(v[0], v[1], v[2].toDouble(), v[3], v[4].toDouble());
        }
        // The commands must find the right row even with a range on Bob left over from another
        // window.
        data.ShopList.setRange({"Bob"}); // a range another window left is no matter
        dialogs.clearLog();
        EXPECT_EQ(c.combined ? addFoodToCombinedShoppingList(data) : addFoodToShoppingList(data), c.posted);
        EXPECT_FALSE(data.ShopList.controlsDisabled());
        EXPECT_EQ(listRows(), c.after);
        ASSERT_FALSE(dialogs.texts().isEmpty());
        if (c.posted)
            EXPECT_EQ(dialogs.texts().last(), c.message);
        else
            EXPECT_EQ(dialogs.texts().size(), 1) << "one refusal, no success";
    }
}

// A post that throws must be cancelled: the list is left as it was, with no edit pending and
// controls enabled. The person's list and the combined list's merge each show a fixed message. A
// new combined row shows the exception's own text.
TEST_F(MealDayCommandsTest, AFailedListPostIsCancelledAndTheListStaysUsable) {
    addFood("apple", 1.0, "large", 100.0);
    const struct {
        const char* name;
        bool combined;
        bool listHasTheFood;
        QString message;
    } cases[] = {
        {"new row of the person's list", false, false, "Could not add item to current person shopping list"},
        {"new row of the combined list", true, false, "The disk is full"},
        {"merge into the combined list", true, true,
         "There was a problem posting the change to the shopping list. Cancelled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        data.ShopList.cancelRange();
        while (!data.ShopList.isEmpty())
            data.ShopList.remove();
        if (c.listHasTheFood) addListRow("Combined List", "apple", 2, "cup", 200.0);
        const QStringList before = listRows();
        const db::Subscription failing =
            data.ShopList.on.beforePost.subscribe([](db::DataSet&) { throw db::Error("The disk is full"); });
        dialogs.clearLog();
        EXPECT_FALSE(c.combined ? addFoodToCombinedShoppingList(data) : addFoodToShoppingList(data));
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
        EXPECT_EQ(listRows(), before);
        EXPECT_FALSE(data.ShopList.editing());
        EXPECT_FALSE(data.ShopList.controlsDisabled());
    }
}

// The commands on the running main window, over one day of three foods.
class MealDayWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The request is cleared both here and in TearDown so that an end requested by one test
        // cannot stop the next program.
        pelmo::clearProgramEndRequest();
        {
            // The block's DataModule is destroyed before startProgram runs. The started program
            // then finds these three foods, at 08:00, 08:01 and 08:02, with 10 g protein each.
            DataModule m;
            pelmo::test::addPerson(m, "Ann");
            pelmo::test::addDay(m, QDate(2024, 3, 5));
            for (int f = 0; f < 3; ++f) {
                m.Meals.append();
                m.Meals.setValue("Meal", "1 Breakfast");
                m.Meals.setValue("Time", QDateTime(QDate(2024, 3, 5), QTime(8, f)));
                m.Meals.setValue("Food", QStringLiteral("food %1").arg(f));
                m.Meals.setValue("Amount", 1.0);
                m.Meals.setValue("Unit", "cup");
                m.Meals.setValue("Grams_g", 100.0);
                m.Meals.setValue("Protein_g", 10.0);
                m.Meals.post();
            }
        }
        program = pelmo::app::startProgram();
        ASSERT_TRUE(program->mainWindow);
        window = program->mainWindow.get();
        meals = window->findChild<grid::GridView*>("MealsView");
        dialogs.clearLog();
    }
    void TearDown() override {
        // The main window is closed before the program that owns it is reset.
        if (program && program->mainWindow) program->mainWindow->close();
        program.reset();
        pelmo::clearProgramEndRequest();
    }
    QAction* item(const char* name) { return window->action(QString::fromLatin1(name)); }
    QAction* addTo() { return window->findChild<QMenu*>("AddTo1")->menuAction(); }
    // Multi-select mode with these rows selected.
    void select(std::initializer_list<int> positions) {
        // Triggering the action toggles multi-select, so it is triggered only when the mode is
        // off.
        if (!item("MultiSelectMode2")->isChecked()) item("MultiSelectMode2")->trigger();
        meals->clearSelection();
        for (int p : positions)
            meals->selectPosition(p);
    }
    DataModule& data() { return *program->dataModule; }

    // These members are built with the fixture, before SetUp. The program's files go into the
    // folder, and every message and answer goes through the scripted dialogs.
    pelmo::test::TestProgramFolder folder;
    pelmo::ui::ScriptedDialogs& dialogs = pelmo::ui::ScriptedDialogs::install();
    std::unique_ptr<pelmo::app::StartedProgram> program;
    MainWindow* window = nullptr;
    grid::GridView* meals = nullptr;
};

TEST_F(MealDayWindowTest, OnlyTheCommandsOfWindowsStillToComeWait) {
    // Only the commands in this list may still be disabled. Each command named in the next loop
    // must be usable now.
    const QStringList waiting = {"ConvertMeasureUSorCanadian1"};
    for (const QString& name : waiting) {
        EXPECT_TRUE(window->disabledCommands().contains(name)) << name.toStdString();
        EXPECT_FALSE(window->action(name)->isEnabled()) << name.toStdString();
    }
    for (const char* name :
         {"Createanewday1", "PersonDayTable1", "MealNames1", "DeleteThisDay1", "DeleteThisDay2", "SelectAll2",
          "ChangeAmountofFood1", "ScaleaMeal1",
          "Favorites1", "ShoppingList2", "CombinedShoppingList1", "SavetoExcelHTMLXML1",
          "SavetoExcelXMLHTML1", "PackingtheDatabase1", "StyleEditor1", "StyleEditor2", "CopyWholeDay2",
          "CopyCurrentMeal2", "CopyThisFood2", "CopySelectedRows2", "PasteFoodMealorDay1"})
        EXPECT_FALSE(window->disabledCommands().contains(name)) << name;
    // The main window's New Day button is enabled or disabled together with its command.
    EXPECT_TRUE(window->findChild<QWidget*>("cxButton1")->isEnabled()) << "\"&New Day\" follows its command";

    // A double click on a food changes its amount; "Scale a Meal" opens on its meal.
    const struct {
        const char* command;
        const char* dialog;
    } opens[] = {{nullptr, "Form16"}, {"ScaleaMeal1", "Form5"}};
    for (const auto& o : opens) {
        QString shown;
        // The timer is queued before the trigger and fires inside the modal dialog's event loop.
        // It records and closes whatever dialog is modal. If no dialog opens, shown stays empty.
        QTimer::singleShot(0, [&shown] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                shown = dialog->objectName();
                dialog->close();
            }
        });
        if (o.command)
            item(o.command)->trigger();
        else
            emit meals->cellDoubleClicked(0, "Food");
        EXPECT_EQ(shown, o.dialog);
    }
    EXPECT_EQ(dialogs.texts(), QStringList{});
}

// "Style Editor" of each grid opens the editor on that grid's own sheet; a predefined sheet taken
// with "&OK" shows in that grid only, under the grid's own caption.
TEST_F(MealDayWindowTest, StyleEditorsEditTheirOwnGrid) {
    const struct {
        const char* command;
        const char* view;
        const char* other;
    } cases[] = {{"StyleEditor2", "MealsView", "TotalsView"}, {"StyleEditor1", "TotalsView", "MealsView"}};
    for (const auto& c : cases) {
        auto* view = window->findChild<grid::GridView*>(c.view);
        auto* other = window->findChild<grid::GridView*>(c.other);
        const grid::StyleSheet before = *view->gridStyleSheet();
        const grid::StyleSheet otherBefore = *other->gridStyleSheet();
        // Runs inside the editor's modal loop. It checks that the editor opened on this grid's
        // current sheet, picks the predefined "Wheat" sheet on the second page, and confirms with
        // OK.
        QTimer::singleShot(0, [&before] {
            auto* editor = qobject_cast<StyleSheetEditor*>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->editedSheet(), before);
            editor->findChild<QTabWidget*>("cxPageControl1")->setCurrentIndex(1);
            auto* list = editor->findChild<QListWidget*>("lbPredefined");
            QListWidgetItem* wheat = list->findItems("Wheat", Qt::MatchExactly).first();
            list->setCurrentItem(wheat);
            editor->findChild<QPushButton*>("bntOK")->click();
        });
        item(c.command)->trigger();
        // The expected sheet is the grid's former sheet with the banded Wheat styles assigned over
        // it. The other grid's sheet must not change.
        grid::StyleSheet expected = before;
        expected.assignStyles(pelmo::common::predefinedStyleSheet(grid::ViewKind::Banded, "Wheat"));
        EXPECT_EQ(*view->gridStyleSheet(), expected) << c.command;
        EXPECT_EQ(*other->gridStyleSheet(), otherBefore) << c.command;
    }
}

TEST_F(MealDayWindowTest, AddToWantsExactlyOneSelectedRow) {
    const struct {
        const char* name;
        bool multiSelect;
        std::vector<int> rows;
        bool addTo, deleteSelected;
    } cases[] = {
        {"the current row", false, {}, true, true},
        {"one row", true, {1}, true, true},
        {"two rows", true, {0, 2}, false, true},
        {"none", true, {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (item("MultiSelectMode2")->isChecked() != c.multiSelect) item("MultiSelectMode2")->trigger();
        if (c.multiSelect) {
            meals->clearSelection();
            for (int p : c.rows)
                meals->selectPosition(p);
        }
        window->prepareMealsPopup();
        EXPECT_EQ(addTo()->isEnabled(), c.addTo);
        EXPECT_EQ(item("DeleteSelected1")->isEnabled(), c.deleteSelected);
    }
}

TEST_F(MealDayWindowTest, SelectAllAndDeleteSelectedLeaveTheTotalsOfWhatIsLeft) {
    // Totals are built first, so that the deletion below shows that they are rebuilt for what
    // remains.
    item("Totals1")->trigger();
    item("SelectAll2")->trigger();
    EXPECT_TRUE(item("MultiSelectMode2")->isChecked());
    EXPECT_EQ(meals->selectedPositions().size(), 3u);

    select({0, 2});
    item("DeleteSelected1")->trigger();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << "deleted without a question";
    ASSERT_EQ(data().Meals.recordCount(), 1);
    EXPECT_EQ(data().Meals.fieldByName("Food").asString(), "food 1");
    EXPECT_EQ(meals->model()->rowCount(), 1);
    EXPECT_EQ(data().SuppressTotals, 0);
    EXPECT_FALSE(data().Meals.controlsDisabled());
    ASSERT_TRUE(data().dxTotals.locate("meal", "DAY TOTALS"));
    // Each food carries 10 g protein, so the one remaining food gives a day total of 10.
    EXPECT_EQ(data().dxTotals.fieldByName("Protein_g").asFloat(), 10.0) << "the totals of what is left";

    // With nothing selected the command (and its Ctrl+D) is off, as in the pop-up; its handler
    // still says why when it runs.
    select({});
    EXPECT_FALSE(item("DeleteSelected1")->isEnabled());
    // The handler is called directly because the disabled action cannot be triggered. It must
    // still refuse and explain.
    window->commandHandler("DeleteSelected1")();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("There is nothing selected."));
    EXPECT_EQ(data().Meals.recordCount(), 1);
}

// The pop-up offers the paste once something has been copied.
TEST_F(MealDayWindowTest, PasteIsOfferedOnceACopyHasRun) {
    item("Totals1")->trigger();
    window->prepareMealsPopup();
    EXPECT_FALSE(item("PasteFoodMealorDay1")->isEnabled());

    item("CopyWholeDay2")->trigger();
    window->prepareMealsPopup();
    ASSERT_TRUE(item("PasteFoodMealorDay1")->isEnabled());
    item("PasteFoodMealorDay1")->trigger();
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(data().Meals.recordCount(), 6);
    EXPECT_EQ(meals->model()->rowCount(), 6);
    ASSERT_TRUE(data().dxTotals.locate("meal", "DAY TOTALS"));
    // Pasting the copied day into itself gives 3 + 3 = 6 foods at 10 g protein each, so 60.
    EXPECT_EQ(data().dxTotals.fieldByName("Protein_g").asFloat(), 60.0) << "the totals of the doubled day";
}

// The pop-up's commands follow the copy buffer and the selection as they change, so their short cuts
// (Ctrl+G, Ctrl+R, Ctrl+D) work without the pop-up having been opened since.
TEST_F(MealDayWindowTest, PopupCommandsFollowTheBufferAndTheSelectionWithoutThePopup) {
    select({});
    window->prepareMealsPopup();
    ASSERT_FALSE(item("PasteFoodMealorDay1")->isEnabled());
    ASSERT_FALSE(item("DeleteSelected1")->isEnabled());

    // The actions update from the selection alone; prepareMealsPopup is not called again after
    // this point.
    meals->selectPosition(1);
    EXPECT_TRUE(item("DeleteSelected1")->isEnabled());
    EXPECT_TRUE(item("CopySelectedRows2")->isEnabled());
    EXPECT_TRUE(addTo()->isEnabled());
    meals->selectPosition(2);
    EXPECT_FALSE(addTo()->isEnabled()) << "two rows";
    meals->clearSelection();
    EXPECT_FALSE(item("DeleteSelected1")->isEnabled());

    item("CopyWholeDay2")->trigger();
    // Events are processed so that any queued update of the paste action has run before its state
    // is checked.
    QCoreApplication::processEvents();
    ASSERT_TRUE(item("PasteFoodMealorDay1")->isEnabled()) << "the copy filled the buffer";
    item("PasteFoodMealorDay1")->trigger();
    EXPECT_EQ(data().Meals.recordCount(), 6);
}

// Ctrl+W on the grid, "New Day", then Ctrl+G: the focus is no longer on the grid, and the paste
// key works all the same while the main window is active, as the pop-up's item does.
TEST_F(MealDayWindowTest, CtrlGPastesIntoANewDayWhereverTheFocusIs) {
    window->show();
    QApplication::setActiveWindow(window);
    meals->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_TRUE(data().copyBuffer.full()) << "Ctrl+W copied the day";

    bool dayMade = false;
    // When New Day's dialog is modal, the timer sets 2024-03-06 and confirms. dayMade shows that
    // the dialog really opened.
    QTimer::singleShot(0, window, [&dayMade] {
        auto* dialog = qobject_cast<AddPersonDayDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialog->findChild<QDateEdit*>("cxDateEdit1")->setDate(QDate(2024, 3, 6));
        dialog->findChild<QPushButton*>("cxButton1")->click();
        dayMade = true;
    });
    auto* newDay = window->findChild<QPushButton*>("cxButton1");
    newDay->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(dayMade);
    ASSERT_EQ(data().PersonDay.fieldByName("Day").asDate(), QDate(2024, 3, 6));
    ASSERT_EQ(data().Meals.recordCount(), 0);

    // The focus moves to the New Day button, outside the grid, so the Ctrl+G below can only work
    // as a window-wide shortcut.
    newDay->setFocus();
    QApplication::setActiveWindow(window);
    ASSERT_FALSE(meals->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
    // The three copied foods land in the new empty day.
    EXPECT_EQ(data().Meals.recordCount(), 3) << "the copied day is pasted into the new one";
}

// "&Import/Export" settles a pending edit, then its dialog saves the day and loads it back.
TEST_F(MealDayWindowTest, ImportExportSavesTheDayAndLoadsItBack) {
    // Schedules a click on the named button of the Import/Export dialog once it is modal. The
    // dialog is closed if it is still open afterwards.
    const auto press = [](const char* button) {
        QTimer::singleShot(0, [button] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            EXPECT_EQ(modal->windowTitle(), "Import/Export Filing Functions");
            if (auto* b = modal->findChild<QPushButton*>(button)) b->click();
            if (modal->isVisible()) modal->close(); // a failed command leaves it open
        });
    };
    // An edit is left pending, and a Yes is queued for the question the command asks.
    // pendingAnswers then checks that both the Yes and the file choice were used.
    data().Meals.edit();
    data().Meals.setValue("Amount", 3.0);
    dialogs.answerYes();
    const QString path = folder.filePath("MealDays/day.bin");
    dialogs.answerSaveFile(pelmo::ui::FileChoice{path, 1});
    press("cxButton1");
    item("ImportExport1")->trigger();
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    ASSERT_FALSE(dialogs.texts().isEmpty());
    EXPECT_EQ(dialogs.texts().last(), "File has been saved to " + path);
    EXPECT_FALSE(data().Meals.editing());

    // Loading adds the saved three foods to the three already in the day, giving six rows in the
    // table and in the grid.
    dialogs.answerOpenFile(pelmo::ui::FileChoice{path, 1});
    press("cxButton4");
    item("ImportExport1")->trigger();
    EXPECT_EQ(dialogs.texts().last(), "Loading the file " + path + " is now complete");
    EXPECT_EQ(data().Meals.recordCount(), 6);
    EXPECT_EQ(meals->model()->rowCount(), 6);
}

TEST_F(MealDayWindowTest, DeletingTheLastDayHidesTheDay) {
    // Ann has one day, so deleting it leaves no day. The day panel and the second button are
    // hidden, while New Day stays visible and enabled.
    dialogs.answerYes();
    item("DeleteThisDay2")->trigger();
    EXPECT_TRUE(data().PersonDay.isEmpty());
    EXPECT_TRUE(data().Meals.isEmpty());
    EXPECT_FALSE(window->findChild<QWidget*>("Panel1")->isVisible());
    EXPECT_FALSE(window->findChild<QWidget*>("cxButton2")->isVisible());
    EXPECT_TRUE(window->findChild<QWidget*>("cxButton1")->isVisible()) << "a new day can still be made";
    EXPECT_TRUE(window->findChild<QWidget*>("cxButton1")->isEnabled()) << "a new day can still be made";
}

TEST_F(MealDayWindowTest, ExportsFollowTheChosenFilterAndTheSelection) {
    const struct {
        const char* name;
        const char* command;
        std::vector<int> selected; // empty: multi-select off
        int filter;
        QString file;
        QStringList foods, notFoods;
    } cases[] = {
        {"text, two selected rows",
         "SavetoExcelXMLHTML1",
         {0, 2},
         4,
         "MealsGrid/day.txt",
         {"food 0", "food 2"},
         {"food 1"}},
        {"HTML, every row",
         "SavetoExcelXMLHTML1",
         {},
         3,
         "MealsGrid/day.html",
         {"food 0", "food 1", "food 2"},
         {}},
        {"XML", "SavetoExcelXMLHTML1", {1}, 2, "MealsGrid/day.xml", {"food 1"}, {"food 0"}},
        {"Excel", "SavetoExcelXMLHTML1", {}, 1, "MealsGrid/day.xls", {}, {}},
        {"totals as text",
         "SavetoExcelHTMLXML1",
         {},
         4,
         "TotalsGrid/day.txt",
         {"1 Breakfast", "DAY TOTALS"},
         {}},
    };
    // Totals are built so that the totals export holds the meal and DAY TOTALS rows.
    item("Totals1")->trigger();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty selection list means the case needs multi-select off, so every row is exported.
        if (c.selected.empty()) {
            if (item("MultiSelectMode2")->isChecked()) item("MultiSelectMode2")->trigger();
        } else {
            select({});
            for (int p : c.selected)
                meals->selectPosition(p);
        }
        const QString folderName = QString(c.file).section('/', 0, 0);
        // The file choice and the No are queued for the export's dialogs. The pendingAnswers check
        // below confirms that both were used.
        dialogs.answerSaveFile(pelmo::ui::FileChoice{folder.filePath(folderName + "/day"), c.filter});
        dialogs.answerNo();
        item(c.command)->trigger();
        EXPECT_EQ(dialogs.pendingAnswers(), 0);
        const pelmo::ui::FileDialogOptions asked = dialogs.lastFileOptions();
        const bool totals = folderName == "TotalsGrid";
        EXPECT_EQ(asked.title, totals ? "Save Totals Grid to a file" : "Save Meals Grid to a file");
        EXPECT_EQ(asked.fileName, folderName);
        // Canonical paths are compared so that relative or linked forms of the same folder still
        // match.
        EXPECT_EQ(QDir(asked.folder).canonicalPath(), QDir(folder.filePath(folderName)).canonicalPath());
        QFile written(folder.filePath(c.file));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << c.file.toStdString();
        // The Excel case lists no foods, so for it only the file's existence is checked.
        const QString text = QString::fromLatin1(written.readAll());
        for (const QString& food : c.foods)
            EXPECT_TRUE(text.contains(food)) << food.toStdString();
        for (const QString& food : c.notFoods)
            EXPECT_FALSE(text.contains(food)) << food.toStdString();
    }
}

} // namespace
