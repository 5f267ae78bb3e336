/*
 * Tests replaceRows, which overwrites the chosen Favorites, Meals or recipe-ingredient rows with
 * the single row held in dxSandR, and the SearchReplaceWindow that drives it. The MealDayTest
 * fixture supplies the data module, the scripted dialogs, a counting main window and the writeRow,
 * addPerson and addDay helpers. Each test writes a replacement, targets rows by key and reads them
 * back after refreshing. Numeric checks follow two options: MaintainGramWeight rescales the
 * replacement to the target's grams, while ReplaceAmount copies it as written.
 */
#include "maintenance/search_replace.h"
#include "maintenance/search_replace_commands.h"

#include "platform/grid/grid_files.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/program_folder.h"
#include "testsupport/child.h"
#include "testsupport/meal_day_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <optional>

using namespace pelmo;
using maintenance::ReplaceOption;
using maintenance::SearchTable;

namespace {

using Values = std::map<QString, QVariant>;

// One cup weighing 240 g, as each test's target.
const Values Cup{{"Food", "Lentils"}, {"Amount", 1.0},        {"Unit", "cup"},          {"Grams_g", 240.0},
                 {"Protein_g", 1.0},  {"Carbohydrates_g", 9.0}, {"Fibre_Total_Diet_g", 1.0}, {"Glycemic_Index", 10.0},
                 {"Water_g", 5.0}};

class SearchReplaceTest : public test::MealDayTest {
protected:
    void SetUp() override {
        MealDayTest::SetUp();
    }
    // The replacement row: half a cup weighing 100 g.
    void setReplacement(const Values& changes = {}) {
        // Each call starts from this default row and applies only the overrides passed in.
        Values values{{"Food", "Red lentils"}, {"Food_Group", "Legumes"}, {"Food_Code", "16069"},
                      {"Source", "USDA 28"},   {"Amount", 0.5},           {"Unit", "Cup"},
                      {"Grams_g", 100.0},      {"Protein_g", 2.0},        {"Carbohydrates_g", 20.0},
                      {"Fibre_Total_Diet_g", 4.0}, {"Glycemic_Index", 30.0}, {"Water_g", QVariant()}};
        for (const auto& [k, v] : changes)
            values[k] = v;
        data.dxSandR.close();
        data.dxSandR.open();
        writeRow(data.dxSandR, values, true);
    }
    // Writes the values as a Favorites row for Ann and returns its Key, for use as a replaceRows
    // target.
    QVariant favoriteKey(const Values& values) {
        Values row = values;
        row["Person"] = "Ann";
        writeRow(data.Favorites, row, true);
        return data.Favorites.value("Key");
    }
    Values read(db::Table& table, const QVariant& key, const QStringList& columns) {
        table.refresh();
        // Meals rows are keyed by Key_Autoinc and the other tables by Key, so the key column is
        // chosen by whichever field the table has.
        EXPECT_TRUE(table.locate(table.findField("Key_Autoinc") ? "Key_Autoinc" : "Key", key));
        Values out;
        for (const QString& c : columns)
            out[c] = table.value(c);
        return out;
    }
};

// With MaintainGramWeight the factor is 240 g / 100 g = 2.4, giving amount 0.5*2.4 = 1.2, protein
// 2*2.4 = 4.8 and carbs 20*2.4 = 48. ReplaceAmount keeps 0.5, 100, 2 and 20.
TEST_F(SearchReplaceTest, MaintainingTheGramWeightScalesTheReplacementAndReplacingTheAmountTakesItAsItIs) {
    setReplacement();
    struct Case {
        ReplaceOption option;
        double amount, grams, protein, carbs;
    } cases[] = {{ReplaceOption::MaintainGramWeight, 1.2, 240, 4.8, 48},
                 {ReplaceOption::ReplaceAmount, 0.5, 100, 2, 20}};
    for (const Case& c : cases) {
        const QVariant key = favoriteKey(Cup);
        EXPECT_EQ(maintenance::replaceRows(data, SearchTable::Favorites, {key}, c.option), 1);
        const Values row = read(data.Favorites, key,
                                {"Food", "Unit", "Food_Group", "Food_Code", "Amount", "Grams_g", "Protein_g",
                                 "Carbohydrates_g", "Glycemic_Index", "Atkins_Carbs", "Glycemic_Load", "Water_g"});
        EXPECT_EQ(row.at("Food").toString(), "Red lentils");
        EXPECT_EQ(row.at("Unit").toString(), "Cup");
        EXPECT_EQ(row.at("Food_Group").toString(), "Legumes");
        EXPECT_EQ(row.at("Food_Code").toLongLong(), 16069);
        EXPECT_NEAR(row.at("Amount").toDouble(), c.amount, 1e-9);
        EXPECT_NEAR(row.at("Grams_g").toDouble(), c.grams, 1e-9);
        EXPECT_NEAR(row.at("Protein_g").toDouble(), c.protein, 1e-9);
        EXPECT_NEAR(row.at("Carbohydrates_g").toDouble(), c.carbs, 1e-9);
        EXPECT_EQ(row.at("Glycemic_Index").toDouble(), 30.0); // never scaled
        // Derived from the new values; an empty replacement value leaves the column empty.
        const double net = c.carbs - 4 * (c.grams == 240 ? 2.4 : 1);
        EXPECT_NEAR(row.at("Atkins_Carbs").toDouble(), net, 1e-9);
        EXPECT_NEAR(row.at("Glycemic_Load").toDouble(), net * 30 / 100, 1e-9);
        EXPECT_TRUE(row.at("Water_g").isNull());
    }
}

// A recipe's serving arrives as "Serving(s)": every table takes the unit and the group as the
// replacement spells them.
TEST_F(SearchReplaceTest, TheUnitAndGroupAreWrittenAsTheReplacementSpellsThem) {
    // The replacement's unit and group spellings are written unchanged into every table.
    setReplacement({{"Unit", "Serving(s)"}, {"Food_Group", "Soups, Sauces"}});
    writeRow(data.Recipe, {{"Recipe_Name", "Soup"}}, true);
    writeRow(data.RecipeDet, Cup, true);
    const QVariant ingredient = data.RecipeDet.value("Key");
    writeRow(data.Meals, Cup, true);
    const QVariant meal = data.Meals.value("Key_Autoinc");
    const QVariant favorite = favoriteKey(Cup);
    const struct {
        SearchTable table;
        db::Table& rows;
        QVariant key;
    } cases[] = {{SearchTable::Favorites, data.Favorites, favorite},
                 {SearchTable::Meals, data.Meals, meal},
                 {SearchTable::Ingredients, data.RecipeDet, ingredient}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows.name().toStdString());
        // Both options run on the same row in turn, so the second replaces a row that was already
        // replaced.
        for (ReplaceOption option : {ReplaceOption::ReplaceAmount, ReplaceOption::MaintainGramWeight}) {
            EXPECT_EQ(maintenance::replaceRows(data, c.table, {c.key}, option), 1);
            const Values row = read(c.rows, c.key, {"Unit", "Food_Group"});
            EXPECT_EQ(row.at("Unit").toString(), "Serving(s)");
            EXPECT_EQ(row.at("Food_Group").toString(), "Soups, Sauces");
        }
    }
}

// A null fibre makes fibre, net carbs and glycemic load all null instead of zero.
TEST_F(SearchReplaceTest, AnEmptyInputLeavesTheDerivedColumnsEmpty) {
    setReplacement({{"Fibre_Total_Diet_g", QVariant()}});
    const QVariant key = favoriteKey(Cup);
    maintenance::replaceRows(data, SearchTable::Favorites, {key}, ReplaceOption::ReplaceAmount);
    const Values row = read(data.Favorites, key, {"Fibre_Total_Diet_g", "Atkins_Carbs", "Glycemic_Load"});
    for (const auto& [column, value] : row)
        EXPECT_TRUE(value.isNull()) << column.toStdString();
}

// Under MaintainGramWeight, zero or empty grams are refused, because the scale factor is the
// target's grams over the replacement's. ReplaceAmount accepts zero grams. A non-numeric Food_Code
// is refused, but an empty one is not. A refusal returns -1, shows one message and leaves the row
// as it was.
TEST_F(SearchReplaceTest, AReplacementThatCannotBeWrittenIsRefusedBeforeAnyRowChanges) {
    struct Case {
        Values replacement;
        ReplaceOption option;
        bool refused;
    } cases[] = {
        {{{"Grams_g", 0.0}}, ReplaceOption::MaintainGramWeight, true},
        {{{"Grams_g", QVariant()}}, ReplaceOption::MaintainGramWeight, true},
        {{{"Grams_g", 0.0}}, ReplaceOption::ReplaceAmount, false},
        {{{"Food_Code", "12a"}}, ReplaceOption::ReplaceAmount, true},
        {{{"Food_Code", ""}}, ReplaceOption::ReplaceAmount, false},
    };
    for (const Case& c : cases) {
        setReplacement(c.replacement);
        const QVariant key = favoriteKey(Cup);
        // The log is cleared per case so the message count belongs to this case alone.
        dialogs.clearLog();
        EXPECT_EQ(maintenance::replaceRows(data, SearchTable::Favorites, {key}, c.option), c.refused ? -1 : 1);
        EXPECT_EQ(read(data.Favorites, key, {"Food"}).at("Food").toString(), c.refused ? "Lentils" : "Red lentils");
        EXPECT_EQ(dialogs.log().size(), c.refused ? 1 : 0);
    }
}

TEST_F(SearchReplaceTest, ARowDeletedSinceTheSearchIsNotCounted) {
    setReplacement();
    QVariantList keys;
    for (int i = 0; i < 3; ++i)
        keys << favoriteKey(Cup);
    // The middle key is deleted after collection, as if removed since the search.
    data.Favorites.locate("Key", keys[1]);
    data.Favorites.remove();
    QList<int> progress;
    // Progress starts at 0 and steps once per key, including the missing one, while the returned
    // count is only the rows actually replaced.
    EXPECT_EQ(maintenance::replaceRows(data, SearchTable::Favorites, keys, ReplaceOption::ReplaceAmount,
                                       {{}, [&progress](int done) { progress << done; }}),
              2);
    EXPECT_EQ(progress, (QList<int>{0, 1, 2, 3})) << "the deleted row counts as done";
}

TEST_F(SearchReplaceTest, MealRowsOfTwoPeopleAreReplacedAndTheDayTotalsRebuiltOnce) {
    setReplacement();
    QVariantList keys;
    writeRow(data.Meals, Cup, true);
    keys << data.Meals.value("Key_Autoinc");
    addPerson("Bob");
    addDay(QDate(2024, 3, 6));
    writeRow(data.Meals, Cup, true);
    keys << data.Meals.value("Key_Autoinc");
    // dototals is reset so the check shows one rebuild of day totals for all replaced meal rows,
    // whoever and whichever day they belong to.
    mainWindow.dototals = 0;
    EXPECT_EQ(maintenance::replaceRows(data, SearchTable::Meals, keys, ReplaceOption::MaintainGramWeight), 2);
    EXPECT_EQ(mainWindow.dototals, 1);
    EXPECT_EQ(mainWindow.bulkChanges, 0);
    // The current day's rows show the new values without another move.
    EXPECT_EQ(data.Meals.value("Food").toString(), "Red lentils");
    EXPECT_NEAR(data.Meals.value("Protein_g").toDouble(), 4.8, 1e-9);
}

TEST_F(SearchReplaceTest, AReplacedIngredientBringsItsRecipesTotalsUpToDate) {
    setReplacement();
    // The ingredient is written while Stew is current. Afterwards the current recipe must still be
    // Salad, and Stew's total protein must equal the replacement's 2 g.
    writeRow(data.Recipe, {{"Recipe_Name", "Soup"}}, true);
    writeRow(data.Recipe, {{"Recipe_Name", "Stew"}}, true);
    writeRow(data.RecipeDet, Cup, true);
    const QVariant key = data.RecipeDet.value("Key");
    writeRow(data.Recipe, {{"Recipe_Name", "Salad"}}, true); // the chest's current recipe
    EXPECT_EQ(maintenance::replaceRows(data, SearchTable::Ingredients, {key}, ReplaceOption::ReplaceAmount), 1);
    EXPECT_EQ(data.Recipe.value("Recipe_Name").toString(), "Salad");
    ASSERT_TRUE(data.Recipe.locate("Recipe_Name", "Stew"));
    EXPECT_NEAR(data.Recipe.value("Protein_g").toDouble(), 2.0, 1e-9);
}

// ---- The window ----

class SearchReplaceWindowTest : public SearchReplaceTest {
protected:
    // Typing a name and calling findFood is the same search the window runs on a pick.
    void pick(SearchReplaceWindow& window, const QString& food) {
        auto* picker = test::child<QComboBox>(window, "cxLookupComboBox1");
        picker->setEditText(food);
        window.findFood();
    }
};

// The picker lists names case-insensitively, so five foods become three entries. A pick then
// matches every case of the whole name (three rows for apple, but not Apple pie), and a name
// containing a quote still finds its row.
TEST_F(SearchReplaceWindowTest, APickedNameFindsItsRowsInAnyCaseAndAQuoteInTheName) {
    for (const char* food : {"Apple", "APPLE", "apple", "Apple pie", "Ben's beans"})
        favoriteKey({{"Food", food}, {"Grams_g", 100.0}});
    SearchReplaceWindow window(data, {});
    window.show();
    test::child<QRadioButton>(window, "RadioButton2")->click();
    auto* picker = test::child<QComboBox>(window, "cxLookupComboBox1");
    EXPECT_EQ(picker->count(), 3); // apple, apple pie, ben's beans
    auto* view = test::child<grid::GridView>(window, "FavsView");
    pick(window, "apple");
    EXPECT_EQ(view->dataSet()->recordCount(), 3);
    pick(window, "ben's beans");
    EXPECT_EQ(view->dataSet()->recordCount(), 1);
    window.close();
}

// Return runs the search and replaces the typed text with the listed spelling. A name with no rows
// empties the grid and shows one message.
TEST_F(SearchReplaceWindowTest, EnterSearchesAndANameNoRowHoldsEmptiesTheGridWithAMessage) {
    for (const char* food : {"Apple", "apple", "Pear"})
        favoriteKey({{"Food", food}, {"Grams_g", 100.0}});
    SearchReplaceWindow window(data, {});
    window.show();
    test::child<QRadioButton>(window, "RadioButton2")->click();
    auto* picker = test::child<QComboBox>(window, "cxLookupComboBox1");
    auto* view = test::child<grid::GridView>(window, "FavsView");
    const auto enter = [&](const QString& text) {
        dialogs.clearLog();
        picker->setEditText(text);
        QTest::keyClick(picker, Qt::Key_Return);
    };
    enter("APPLE");
    EXPECT_EQ(view->dataSet()->recordCount(), 2);
    EXPECT_EQ(picker->currentText(), "apple");
    EXPECT_TRUE(dialogs.texts().isEmpty());

    enter("Apricot");
    EXPECT_EQ(view->dataSet()->recordCount(), 0);
    EXPECT_EQ(dialogs.texts(),
              QStringList{"There is no food named \"Apricot\" in Favorite Foods.\rSelect a food from the list."});
    window.close();
}

// Only the two selected rows of three are replaced, and the message reports that count.
TEST_F(SearchReplaceWindowTest, ReplaceSelectedReplacesTheSelectedRowsAndSaysHowMany) {
    for (int i = 0; i < 3; ++i)
        favoriteKey(Cup);
    setReplacement();
    SearchReplaceWindow window(data, {});
    window.show();
    test::child<QRadioButton>(window, "RadioButton2")->click();
    pick(window, "lentils");
    auto* view = test::child<grid::GridView>(window, "FavsView");
    view->selectPosition(0);
    view->selectPosition(2);
    dialogs.answerYes();
    dialogs.clearLog();
    // The run lets the window repaint as it starts: what is queued now runs then, with the bar shown.
    auto* bar = test::child<QProgressBar>(window, "ReplaceProgress");
    std::optional<int> shownMaximum;
    // The queued check runs when the run lets events through and records the bar's maximum, which
    // should equal the number of selected rows.
    QTimer::singleShot(0, &window, [&] {
        if (bar->isVisible()) shownMaximum = bar->maximum();
    });
    test::child<QPushButton>(window, "cxButton1")->click();
    EXPECT_EQ(shownMaximum, 2);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(dialogs.texts().last(), "Replaced 2 records.");
    // The grid shows what is left to replace.
    EXPECT_EQ(view->dataSet()->recordCount(), 1);
    window.close();
}

// The checks run in order: no replacement row, then a No to the question, then no selection. Each
// stops before the target row changes.
TEST_F(SearchReplaceWindowTest, ReplaceSelectedStopsWithoutAReplacementOrASelection) {
    favoriteKey(Cup);
    SearchReplaceWindow window(data, {});
    window.show();
    test::child<QRadioButton>(window, "RadioButton2")->click();
    pick(window, "lentils");
    test::child<QPushButton>(window, "cxButton1")->click();
    EXPECT_TRUE(dialogs.texts().last().startsWith("There is no food in the \"Replace With\" grid below."));
    setReplacement();
    dialogs.answerNo();
    test::child<QPushButton>(window, "cxButton1")->click();
    EXPECT_EQ(dialogs.texts().last(), "Cancelled");
    dialogs.answerYes();
    test::child<QPushButton>(window, "cxButton1")->click();
    EXPECT_TRUE(dialogs.texts().last().startsWith("You must select at least one food"));
    EXPECT_EQ(read(data.Favorites, data.Favorites.value("Key"), {"Food"}).at("Food").toString(), "Lentils");
    window.close();
}

TEST_F(SearchReplaceWindowTest, ResetAllGridsDeletesTheSearchGridsFilesAndKeepsTheReplaceGrids) {
    {
        SearchReplaceWindow window(data, {});
        window.show();
        window.close();
    }
    const auto exists = [](const char* name) { return QFile::exists(ui::ProgramFolder::filePath(name)); };
    for (const char* name : {"PMSRMView146.ini", "PMFavsView146.ini", "PMIngredView146.ini", "PMReplaceView146.ini",
                             "styles/srMealStyle.ini", "styles/srReplaceStyle.ini"})
        EXPECT_TRUE(exists(name)) << name;
    SearchReplaceWindow window(data, {});
    window.show();
    dialogs.answerYes();
    // A Yes to the reset closes the window, deletes the search grids' files and keeps the Replace
    // grid's files.
    window.resetAllGrids();
    EXPECT_FALSE(window.isVisible());
    for (const char* name : {"PMSRMView146.ini", "PMFavsView146.ini", "PMIngredView146.ini", "styles/srMealStyle.ini",
                             "styles/srFavsStyle.ini", "styles/srIngredStyle.ini"})
        EXPECT_FALSE(exists(name)) << name;
    EXPECT_TRUE(exists("PMReplaceView146.ini"));
    EXPECT_TRUE(exists("styles/srReplaceStyle.ini"));
}

// Without a replacement row only a message is shown; once one exists, the changeReplacementAmount
// service runs exactly once.
TEST_F(SearchReplaceWindowTest, ChangeAmountNeedsAReplacementRow) {
    int changes = 0;
    SearchReplaceServices services;
    services.changeReplacementAmount = [&changes] { ++changes; };
    SearchReplaceWindow window(data, services);
    window.show();
    window.changeAmountOfReplacement();
    EXPECT_EQ(dialogs.texts().last(), "There is no food to change. Try adding a food first. Then it will work.");
    setReplacement();
    window.changeAmountOfReplacement();
    EXPECT_EQ(changes, 1);
    window.close();
}

} // namespace
