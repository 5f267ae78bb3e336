/*
 * Tests the advanced find window, which is opened as a child of a food database window. The
 * fixture builds the data module and the food database window, fills its categories, then creates
 * and shows the find window. The `search` helper types into the find box, calls `searchFoods` and
 * reads the names back from `hitsQuery`. `chooseGroup` and `focusHit` drive the group list and the
 * current hit. Each message a window shows is recorded by the scripted dialogs, and the tests
 * compare that log with the exact message texts below.
 */
#include "foods/advanced_find.h"
#include "foods/food_database_window.h"
#include "foods/food_query.h"

#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/grouped_model.h"
#include "platform/ui/mnemonics.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/child.h"
#include "testsupport/test_program_folder.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using pelmo::ui::ScriptedDialogs;

namespace {

// These texts are compared exactly, including the trailing blank of NotFound. NoArgument is shown
// for an empty or all-blank find box. NotFound is shown when going to a hit that lies outside the
// food database window's current group.
const QString NoArgument = "There is no search argument. Please enter some text to search for in the Search "
                           "Argument edit box first.";
const QString NotFound = "The search routine could not locate this record in the food Database. ";
const QString Fish = "finfish and shellfish products";

// Every test starts with the find window shown over "all categories" and an empty dialog log.
class AdvancedFindTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Members are built before SetUp, so this confirms that building the data module logged no
        // message before any window exists.
        ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
        foodDb = std::make_unique<FoodDatabaseWindow>(module);
        FoodDbServices services;
        services.mainWindowVisible = [] { return true; };
        foodDb->setServices(services);
        foodDb->refillCategories();
        // The find window is parented to foodDb, so deleting foodDb also deletes it and `find` is
        // left dangling. The first test checks that it is a direct child.
        find = new AdvancedFindWindow(module, foodDb.get());
        find->show();
    }
    // Only foodDb is reset here, because Qt deletes the find window along with its parent.
    void TearDown() override { foodDb.reset(); }

    // Calls searchFoods directly with whatever group the find window's combo shows at that moment.
    QStringList search(const QString& text) {
        findPart<QLineEdit>("cxTextEdit1")->setText(text);
        find->searchFoods();
        return hits();
    }
    QStringList hits() {
        QStringList names;
        db::Query& q = find->hitsQuery;
        // After a failed or never-run search the query is inactive, and this returns an empty list
        // instead of iterating it.
        if (!q.active()) return names;
        // Walking the query moves its current record, so callers that need a particular hit must
        // locate it afterwards.
        for (q.first(); !q.eof(); q.next())
            names << q.fieldByName("Food").asString();
        return names;
    }
    void chooseGroup(const QString& group) {
        const int index = findPart<QComboBox>("cxComboBox1")->findText(group);
        // findText returns -1 for an unknown group. The ASSERT then leaves this helper only, and
        // the calling test goes on with a recorded failure.
        ASSERT_GE(index, 0) << qPrintable(group);
        findPart<QComboBox>("cxComboBox1")->setCurrentIndex(index);
        find->pickGroup();
    }
    // Makes the hit of that name current in the result grid.
    void focusHit(const QString& food) {
        // goToFocusedFood reads whichever record this leaves current.
        ASSERT_TRUE(find->hitsQuery.locate("Food", food)) << qPrintable(food);
    }

    // Declaration order matters: the dialogs are installed before the module is built, and `foods`
    // refers into `module`, so it must follow it.
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule module;
    db::Query& foods = module.canusda;
    std::unique_ptr<FoodDatabaseWindow> foodDb;
    // The window's widgets and menu items by their object names.
    template <class T> T* part(const char* name) const { return pelmo::test::child<T>(*foodDb, name); }
    AdvancedFindWindow* find = nullptr; // owned by the Food Database window
    template <class T> T* findPart(const char* name) const { return pelmo::test::child<T>(*find, name); }
};

TEST_F(AdvancedFindTest, SearchMatchesAnyPartOfTheNameLiterally) {
    // Confirms the parent and child link that TearDown relies on.
    EXPECT_EQ(foodDb->findChild<AdvancedFindWindow*>(QString(), Qt::FindDirectChildrenOnly), find);
    struct Case {
        const char* text;
        const char* group;
        QStringList expected;
    };
    const QStringList anchovies = {"fish, anchovy, european, canned in oil, drained solids",
                                   "fish, anchovy, european, raw"};
    // Each case gives the find text, the group shown in the find window, and the exact hits. "%",
    // "_" and "\" find nothing, so they are matched as plain characters. The quote in `1/4" fat`
    // and the apostrophe in "kellogg's" are also matched as typed.
    const Case cases[] = {
        {"NCHOV", "all categories", anchovies},    // an infix in other letters' case
        {"  anchovy ", "all categories", anchovies}, // blanks at either end do not count
        {"kellogg's", "all categories", {"cereals ready-to-eat, kellogg, kellogg's all-bran original"}},
        {"%", "all categories", {}},
        {"_", "all categories", {}},
        {"\\", "all categories", {}},
        {"1/4\" fat", "all categories",
         {"lamb, domestic, composite of trimmed retail cuts, separable lean and fat, trimmed to 1/4\" fat, "
          "choice, raw"}},
        {"raw", "finfish and shellfish products", {"fish, anchovy, european, raw"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Only the combo text is set here, without pickGroup, so the search uses the combo's
        // current text as its group.
        findPart<QComboBox>("cxComboBox1")->setCurrentText(c.group);
        EXPECT_EQ(search(c.text), c.expected);
        // The Food column's footer shows the number of hits, for example "2" for the anchovy
        // cases.
        EXPECT_EQ(findPart<grid::GridView>("AdvFindView")->footerText("Food"),
                  QString::number(c.expected.size()));
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    findPart<QComboBox>("cxComboBox1")->setCurrentText("all categories");
    EXPECT_GT(search("raw").size(), 5) << "without a group every food group is searched";

    // No argument: the message, and the last hits stay.
    for (const char* text : {"", " "}) {
        dialogs.clearLog();
        search(text);
        EXPECT_EQ(dialogs.texts(), QStringList{NoArgument});
    }
    // The hits of the earlier "raw" search are still in place after both refusals.
    EXPECT_GT(hits().size(), 5);
}

TEST_F(AdvancedFindTest, AFailingSearchGivesEverythingBack) {
    // Replaces the first SQL line with a select of a missing column, so opening the query fails.
    find->hitsQuery.sql()[0] = "Select no_such_column from canusda";
    // The food table is left on its last record; after the failure it is expected back on record
    // 1.
    foods.last();
    search("butter");
    ASSERT_EQ(dialogs.log().size(), 1);
    EXPECT_EQ(dialogs.log()[0].kind, ScriptedDialogs::Kind::Error);
    // After the error, everything the search turned off is on again: panel refresh, the search
    // button, the table's controls and both grids' redrawing.
    EXPECT_TRUE(foodDb->panelRefreshOn());
    EXPECT_TRUE(findPart<QPushButton>("cxButton1")->isEnabled());
    EXPECT_FALSE(foods.controlsDisabled());
    EXPECT_FALSE(findPart<grid::GridView>("AdvFindView")->updating());
    EXPECT_FALSE(part<grid::GridView>("FoodDBView")->updating());
    EXPECT_EQ(foods.recNo(), 1);
}

TEST_F(AdvancedFindTest, ShowTakesTheFoodDatabaseGroupAndFindText) {
    find->close();
    // The food database window's group and find text are set while the find window is closed.
    part<QComboBox>("cxComboBox1")->setCurrentText(Fish);
    part<QLineEdit>("cxTextEdit1")->setText("fish");
    // The find window's own "old" text is expected to be replaced by the food database window's
    // text when it is shown.
    findPart<QLineEdit>("cxTextEdit1")->setText("old");
    find->show();
    EXPECT_EQ(findPart<QComboBox>("cxComboBox1")->currentText(), Fish);
    // Both windows list the same number of groups.
    EXPECT_EQ(findPart<QComboBox>("cxComboBox1")->count(), part<QComboBox>("cxComboBox1")->count());
    EXPECT_EQ(findPart<QLineEdit>("cxTextEdit1")->text(), "fish");

    find->close();
    // A find box holding only a blank in the food database window leaves the find window's text as
    // it was.
    part<QLineEdit>("cxTextEdit1")->setText(" ");
    find->show();
    EXPECT_EQ(findPart<QLineEdit>("cxTextEdit1")->text(), "fish") << "a blank find box is not copied";
}

TEST_F(AdvancedFindTest, AGroupChangeSetsTheFoodDatabaseGroupAndEmptiesTheHits) {
    ASSERT_FALSE(search("raw").isEmpty());
    chooseGroup(Fish);
    EXPECT_EQ(part<QComboBox>("cxComboBox1")->currentText(), Fish);
    // In the test data, the fish group of the food table holds two foods.
    EXPECT_EQ(foods.recordCount(), 2);
    EXPECT_TRUE(hits().isEmpty());
    // The footer shows the emptied hit count as "0".
    EXPECT_EQ(findPart<grid::GridView>("AdvFindView")->footerText("Food"), "0");
}

TEST_F(AdvancedFindTest, GoingToAHitMovesTheFoodDatabaseOrSaysItIsHidden) {
    search("anchovy");
    focusHit("fish, anchovy, european, raw");
    find->goToFocusedFood();
    EXPECT_EQ(foods.fieldByName("Food").asString(), "fish, anchovy, european, raw");
    // Going to a hit closes the find window.
    EXPECT_FALSE(find->isVisible());
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // A hit outside the Food Database window's group.
    find->show();
    findPart<QComboBox>("cxComboBox1")->setCurrentText("all categories");
    search("butter");
    // The food database window's group is switched to fish after the search, so "butter, salted"
    // lies outside it.
    part<QComboBox>("cxComboBox1")->setCurrentText(Fish);
    focusHit("butter, salted");
    find->goToFocusedFood();
    EXPECT_EQ(dialogs.texts(), QStringList{NotFound});
    EXPECT_FALSE(find->isVisible());
}

TEST_F(AdvancedFindTest, SearchTextAndGridFilesAreKeptAtClose) {
    findPart<QLineEdit>("cxTextEdit1")->setText("anchovy");
    find->close();
    // Closing writes both the settings file and the grid style file into the program folder.
    EXPECT_TRUE(QFile::exists(folder.filePath("PMADVFIND146.ini")));
    EXPECT_TRUE(QFile::exists(folder.filePath("styles/AdvFindStyle.ini")));

    // Deleting foodDb also deletes `find`, and a new window pair is built to read the saved files
    // back.
    foodDb.reset();
    foodDb = std::make_unique<FoodDatabaseWindow>(module);
    // `again` is destroyed at the end of the test body, before TearDown deletes its parent, so Qt
    // removes it from the parent and does not delete it twice.
    AdvancedFindWindow again(module, foodDb.get());
    again.show();
    EXPECT_EQ(pelmo::test::child<QLineEdit>(again, "cxTextEdit1")->text(), "anchovy");
    EXPECT_EQ(pelmo::test::child<grid::GridView>(again, "AdvFindView")->gridStyleSheet()->caption(),
              "Windows Classic");
}

TEST_F(AdvancedFindTest, ExpandAndCollapseShowOnlyWhileGrouped) {
    // Emitting aboutToShow directly runs the menu's update without opening the menu.
    emit findPart<QMenu>("PopupMenu1")->aboutToShow();
    EXPECT_FALSE(findPart<QAction>("ExpandAll1")->isVisible());
    EXPECT_FALSE(findPart<QAction>("CollapseAll1")->isVisible());
    // Grouping on Food_Group makes both actions visible the next time the menu is about to show.
    findPart<grid::GridView>("AdvFindView")->setGrouping({"Food_Group"});
    emit findPart<QMenu>("PopupMenu1")->aboutToShow();
    EXPECT_TRUE(findPart<QAction>("ExpandAll1")->isVisible());
    EXPECT_TRUE(findPart<QAction>("CollapseAll1")->isVisible());
    // An empty join means no two items in the find window share a mnemonic key.
    EXPECT_EQ(pelmo::ui::mnemonicClashes(find).join('\n').toStdString(), "");
}

} // namespace

namespace {

// The fixed band (Source to Unit) is a view of its own over the left edge: a click on it goes to the
// food as a click on the nutrients does.
TEST_F(AdvancedFindTest, AClickAnywhereOnAHitGoesToTheFood) {
    find->resize(1200, 600);
    for (const char* column : {"Food", "Protein_g"}) {
        SCOPED_TRACE(column);
        find->show();
        search("anchovy");
        // Pending events are processed so the rectangles read below come from a laid-out view.
        QCoreApplication::processEvents();
        const int position = 1;
        // The food at row position 1 is read before the click, so it can be compared with the food
        // database window's current food afterwards.
        const QString food =
            find->hitsQuery.valueAt(position, find->hitsQuery.fieldByName("Food").index()).toString();
        grid::GridView* view = findPart<grid::GridView>("AdvFindView");
        const QModelIndex cell = view->rows()->indexOfRow(position, view->columnIndex(QLatin1String(column)));
        // The view that shows the column: the fixed band's tree for Food, the rows' own for Protein.
        QTreeView* shownIn = nullptr;
        // Keeps a visible tree that shows the column with a valid cell rectangle. The grid's main
        // tree is taken only if nothing has been found yet, so any other tree that matches
        // replaces it.
        for (QTreeView* tree : view->findChildren<QTreeView*>())
            if (tree->isVisible() && !tree->isColumnHidden(cell.column()) &&
                !tree->header()->isSectionHidden(cell.column()) && tree->visualRect(cell).isValid() &&
                (tree != view->treeView() || !shownIn))
                shownIn = tree;
        ASSERT_TRUE(shownIn);
        // Food must be shown by a tree other than the grid's main tree, and Protein_g by the main
        // tree itself.
        EXPECT_EQ(shownIn != view->treeView(), QLatin1String(column) == QLatin1String("Food"));
        QTest::mouseClick(shownIn->viewport(), Qt::LeftButton, {}, shownIn->visualRect(cell).center());
        EXPECT_EQ(foods.fieldByName("Food").asString(), food);
        EXPECT_FALSE(find->isVisible());
    }
}

} // namespace
