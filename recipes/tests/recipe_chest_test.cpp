/*
 * Drives the recipe chest window through a fake main window, from the command that opens it to its
 * totals, menus, charts, links and layout files. Each fixture test hands a callback to open(),
 * which runs the main window's "Recipes1" command; the chest's show callback shows the window,
 * runs that callback and closes it, so checks inside run on a live window and checks after it on
 * the closed one. Dialog answers are queued before the step that asks, and TearDown fails on any
 * dialog text a test leaves untaken. Two tests without the fixture build the chest on a disk that
 * refuses writes.
 */
#include "recipes/recipe_chest.h"
#include "recipes/change_amount_of_ingredient.h"

#include "common/main_window_host.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "datamodule/recipe_totals.h"
#include "platform/chart/chart_view.h"
#include "platform/db/tests/fault_vfs.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/links.h"
#include "platform/ui/mnemonics.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/child.h"
#include "testsupport/recipes.h"
#include "testsupport/test_program_folder.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QApplication>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

using pelmo::ui::ScriptedDialogs;

namespace {

// The main window as the chest's start-up sees it: commands by name, and a record of what ran.
class FakeMainWindow : public pelmo::common::MainWindowHost {
public:
    // Only a reference is held, so the DataModule must outlive this fake; the fixture declares it
    // first for that reason.
    explicit FakeMainWindow(DataModule& data) : data(data) {}
    QWidget* hostWidget() override { return &widget; }
    DataModule& dataModule() override { return data; }
    // Assigning into the map means a later connection under the same name replaces the earlier
    // handler, which is how a second chest takes over "Recipes1".
    void connectCommand(const QString& name, std::function<void()> handler) override {
        commands[name] = handler;
    }
    // A name never connected yields an empty std::function, which the caller can test before
    // calling. The first test relies on this: SetUp connects the favorites command but no food
    // database command, so only one of the two buttons is enabled.
    std::function<void()> commandHandler(const QString& name) const override {
        const auto found = commands.find(name);
        return found == commands.end() ? std::function<void()>() : found->second;
    }
    // Counts calls so a test can check how many times the chest asked the main window to settle
    // the meals; the first test expects exactly one by the time the window is up.
    void CheckMealsState() override { ++mealsSettled; }
    // The remaining overrides are inert: pies and bars are not in grams, meal times are 12-hour
    // without seconds, and window and person calls do nothing.
    void FillPersonPicker(const QStringList&, const QString&) override {}
    bool PiesAndBarsInGrams() const override { return false; }
    void setFoodDatabaseWindow(QWidget*) override {}
    void setFoodDBShown(bool) override {}
    void setFavoritesWindow(QWidget*) override {}
    void setFavoritesShown(bool) override {}
    void PickPerson(const QString&) override {}
    void CheckVisibility() override {}
    void ShowPersonKey() override {}
    bool mealTimesIn24Hours() const override { return false; }
    bool mealTimesShowSeconds() const override { return false; }

    // Fields are public so tests can read the command map and the counter directly.
    DataModule& data;
    QWidget widget;
    std::map<QString, std::function<void()>> commands;
    // Starts at zero; only CheckMealsState raises it.
    int mealsSettled = 0;
};

class RecipeChestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The URL opener is swapped for one that only records each URL as text and reports
        // success, so links are checked without anything being started.
        pelmo::ui::setUrlOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        // Connected before the chest is made, so the favorites button has a command to run.
        main.commands["FavoriteFoodsDatabase1"] = [this] { ++favoritesShown; };
        makeChest();
    }
    void makeChest() {
        // The show callback runs synchronously inside the "Recipes1" command: show, the test's
        // checks, then close, all before the command returns.
        chest = pelmo::recipes::createRecipeChest(data, main, [this](RecipeChestWindow& window) {
            window.show();
            // makeChest may run with no callback set, as in the pie test, and then the window is
            // only shown and closed.
            if (whileShown) whileShown(window);
            window.close();
        });
    }
    // The chest is destroyed before the URL opener is cleared and before the log is checked, so
    // anything it says while going away is still counted.
    void TearDown() override {
        chest.reset();
        pelmo::ui::setUrlOpener({});
        // Every text a test raised must have been taken; the leftovers are printed joined by
        // newlines.
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
        dialogs.clearLog();
    }

    void addRecipe(const QString& name) { pelmo::test::addRecipe(data, name); }
    void addIngredient(const QString& food, double protein) {
        pelmo::test::addIngredient(data, food, {{"Protein_g", protein}});
    }
    // at() throws std::out_of_range if the chest never connected "Recipes1", so a missing
    // connection fails the test instead of doing nothing.
    void open(std::function<void(RecipeChestWindow&)> during) {
        whileShown = std::move(during);
        main.commands.at("Recipes1")();
    }
    // Finds a child of the chest by its object name.
    template <class T> T* part(const char* name) const { return pelmo::test::child<T>(*chest, name); }
    // Member order matters: dialogs are scripted before anything can ask, main is built after data
    // because it holds a reference to it, and chest is declared after both so it is destroyed
    // before them.
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule data;
    FakeMainWindow main{data};
    std::unique_ptr<RecipeChestWindow> chest;
    std::function<void(RecipeChestWindow&)> whileShown;
    QStringList opened;
    int favoritesShown = 0;
};

TEST_F(RecipeChestTest, TheMainWindowsCommandShowsTheChestFromNoRecipeToTotalledIngredients) {
    open([&](RecipeChestWindow&) {
        // Opening the chest asked the main window to settle the meals exactly once.
        EXPECT_EQ(main.mealsSettled, 1);
        EXPECT_EQ(part<QTabWidget>("cxPageControl4")->currentWidget()->objectName(), "cxTabSheet11");
        // With no recipe yet, the recipe name label is empty.
        EXPECT_TRUE(part<QLabel>("DBText3")->text().isEmpty());
        EXPECT_TRUE(part<QPushButton>("cxButton3")->isEnabled()) << "the main window can show the favorites";
        EXPECT_FALSE(part<QPushButton>("cxButton4")->isEnabled()) << "it cannot show the food database";
        // Refreshing with no recipe writes nothing and raises no dialog, or TearDown would fail.
        part<QAction>("RefreshTotals1")->trigger(); // an empty chest: nothing to write, nothing said

        // NewRecipe1 leaves the Recipe table in insert state, ready for a name.
        part<QAction>("NewRecipe1")->trigger();
        ASSERT_TRUE(data.Recipe.editing());
        // The name column is editable only while the recipe is new and becomes read-only once
        // posted.
        EXPECT_FALSE(part<grid::GridView>("RecipeView")->column("Recipe_Name").readOnly) << "named while new";
        data.Recipe.setValue("Recipe_Name", "Stew");
        data.Recipe.post();
        EXPECT_TRUE(part<grid::GridView>("RecipeView")->column("Recipe_Name").readOnly);
        EXPECT_EQ(part<QLabel>("DBText2")->text(), "Stew");
        // With no picture stored, the image control shows a text instead.
        EXPECT_EQ(part<QLabel>("cxDBImage1")->text(), "No Picture");

        // Each stored or deleted ingredient totals the header again.
        addIngredient("Beans", 7);
        addIngredient("Carrot", 1);
        addIngredient("Onion", 2);
        // Each post recomputes the header: 7 + 1 + 2 = 10.
        EXPECT_EQ(data.Recipe.value("Protein_g").toDouble(), 10.0);
        // Moving the current ingredient to Carrot does not narrow the totals: adding Rice gives 10
        // + 3 = 13 over the whole recipe.
        ASSERT_TRUE(data.RecipeDet.locate("Food", "Carrot"));
        addIngredient("Rice", 3);
        EXPECT_EQ(data.Recipe.value("Protein_g").toDouble(), 13.0);
        auto* ingredients = part<grid::GridView>("RecipeDetView");
        // The Food column's footer counts the rows: four ingredients.
        EXPECT_EQ(ingredients->footerText("RecipeDetViewFood"), "4");
        ingredients->clearSelection();
        ASSERT_TRUE(data.RecipeDet.locate("Food", "Beans"));
        // Selects exactly the row now current, Beans, so the delete removes only it.
        ingredients->selectPosition(ingredients->currentPosition());
        part<QAction>("DeleteSelected1")->trigger();
        // Deleting Beans recomputes 13 - 7 = 6 with no confirmation dialog, which TearDown would
        // otherwise catch.
        EXPECT_EQ(data.Recipe.value("Protein_g").toDouble(), 6.0) << "no question before the delete";

        // While suspended, the header stays as it was.
        data.RecipeTotalsSuspended = 1;
        addIngredient("Salt", 0.5);
        EXPECT_EQ(data.Recipe.value("Protein_g").toDouble(), 6.0);
        data.RecipeTotalsSuspended = 0;
        part<QAction>("RefreshTotals1")->trigger();
        EXPECT_EQ(data.Recipe.value("Protein_g").toDouble(), 6.5);

        // The favorites button runs the command SetUp connected, raising the counter once.
        part<QPushButton>("cxButton3")->click();
        EXPECT_EQ(favoritesShown, 1);
    });
    // These checks run after the show callback closed the window.
    EXPECT_FALSE(chest->isVisible());
    EXPECT_FALSE(chest->closeProgramAfterwards());
    // Closing the window writes the recipe grid's layout file into the program folder.
    EXPECT_TRUE(QFile::exists(pelmo::ui::ProgramFolder::filePath("RecipeView146.ini")));
}

TEST_F(RecipeChestTest, TheFindBoxAndTheRememberedRecipeMoveToARecipeOrSayWhyNot) {
    for (const char* name : {"Apple Pie", "Bean Soup", "Beef Stew"})
        addRecipe(name);
    open([&](RecipeChestWindow&) {
        auto* find = part<QLineEdit>("Edit2");
        // "bee" matches "Beef Stew" but not "Bean Soup", so the find box moves to the first name
        // the text matches.
        find->setText("bee");
        EXPECT_EQ(data.Recipe.value("Recipe_Name").toString(), "Beef Stew");
        find->setText("zzz");
        // A text that matches nothing leaves the current row where it was.
        EXPECT_EQ(data.Recipe.value("Recipe_Name").toString(), "Beef Stew") << "no match leaves the row";

        // prepareIngredientMenu recomputes the popup's enabled states; nothing is remembered yet,
        // so going back is not offered.
        chest->prepareIngredientMenu();
        EXPECT_FALSE(part<QAction>("GoToRememberedRecipe2")->isEnabled());
        // Remembers the current recipe, Beef Stew, before the find box moves away to Apple Pie.
        part<QAction>("RememberThisRecipe1")->trigger();
        find->setText("apple");
        part<QAction>("GoToRememberedRecipe1")->trigger();
        EXPECT_EQ(data.Recipe.value("Recipe_Name").toString(), "Beef Stew");
        chest->prepareIngredientMenu();
        EXPECT_TRUE(part<QAction>("GoToRememberedRecipe2")->isEnabled());

        // Deleting the remembered recipe moves the cursor elsewhere; that row's name is kept to
        // show that the failed jump leaves it.
        data.Recipe.remove();
        const QString current = data.Recipe.value("Recipe_Name").toString();
        part<QAction>("GoToRememberedRecipe2")->trigger();
        EXPECT_EQ(dialogs.takeTexts(), QStringList{"Could not find the remembered recipe. Perhaps it was deleted?"});
        EXPECT_EQ(data.Recipe.value("Recipe_Name").toString(), current);
    });
}

TEST_F(RecipeChestTest, PopupRulesApplyOnTopOfTheCommandsThatWaitForTheirCode) {
    addRecipe("Soup");
    addRecipe("Stew");
    // Each command name may be connected only once; the chest already connected both of these when
    // it was made, so another connection throws std::logic_error.
    EXPECT_THROW(chest->connectCommand("RefreshTotals1", [] {}), std::logic_error);
    EXPECT_THROW(chest->connectCommand("AddAllIngredientstoMeal3", [] {}), std::logic_error) << "connected once";
    open([&](RecipeChestWindow&) {
        auto* recipes = part<grid::GridView>("RecipeView");
        // With one current recipe and no multi-select, both meal commands are offered.
        chest->prepareRecipeMenu();
        EXPECT_TRUE(part<QAction>("AddAllIngredientstoMeal3")->isEnabled());
        EXPECT_TRUE(part<QAction>("AddRecipeHeadertoMeal3")->isEnabled());

        // Multi-select must be on before selectAll can hold both recipes.
        part<QAction>("MultiSelectRows1")->trigger();
        recipes->selectAll();
        chest->prepareRecipeMenu();
        EXPECT_FALSE(part<QAction>("AddAllIngredientstoMeal3")->isEnabled()) << "two recipes selected";
        recipes->clearSelection();
        // Back to one selected row, the single-recipe command is offered again.
        recipes->selectPosition(0);
        chest->prepareRecipeMenu();
        EXPECT_TRUE(part<QAction>("AddAllIngredientstoMeal3")->isEnabled());

        // The ingredient popup: the one-row items need one row; the meal copy's paste needs a filled
        // meal copy.
        addIngredient("Beans", 7);
        auto* ingredients = part<grid::GridView>("RecipeDetView");
        // Selects the row just added, which is current.
        ingredients->selectPosition(ingredients->currentPosition());
        // Marking the meal copy as filled with a day is what enables the paste.
        data.copyBuffer.filled(pelmo::mealday::CopyBuffer::Kind::Day);
        chest->prepareIngredientMenu();
        EXPECT_TRUE(part<QMenu>("AddTo1")->isEnabled());
        EXPECT_TRUE(part<QAction>("ChangeAmountofIngredient1")->isEnabled());
        EXPECT_TRUE(part<QAction>("PastefromMealCopy1")->isEnabled());
        // Expanding rows applies only to a grouped grid, so it is hidden here.
        EXPECT_FALSE(part<QAction>("ExpandAllRows1")->isVisible()) << "not grouped";
        // With the meal copy emptied, the paste is disabled on the next recompute.
        data.copyBuffer.forget();
        chest->prepareIngredientMenu();
        EXPECT_FALSE(part<QAction>("PastefromMealCopy1")->isEnabled());
    });
    // The check mark is kept with the window.
    chest.reset();
    chest = pelmo::recipes::createRecipeChest(data, main, [](RecipeChestWindow& window) {
        window.show();
        window.close();
    });
    main.commands.at("Recipes1")();
    EXPECT_TRUE(part<QAction>("MultiSelectRows1")->isChecked());
}

TEST_F(RecipeChestTest, WebAndMailButtonsOpenOnlyWebAndMailAddresses) {
    addRecipe("Soup");
    open([&](RecipeChestWindow&) {
        // Clears both addresses so the next calls find nothing to open.
        data.Recipe.edit();
        data.Recipe.setValue("EmailAddress", QVariant());
        data.Recipe.setValue("Website", QVariant());
        data.Recipe.post();
        // With no address, the mail command says why and still opens a bare mailto: URL.
        chest->writeRecipeEmail();
        EXPECT_EQ(dialogs.takeTexts(), QStringList{"If you had an email address in the email address field, it would "
                                           "appear in the \"TO:\" box automatically."});
        EXPECT_EQ(opened, QStringList{"mailto:"}) << "the mail program starts all the same";
        chest->openRecipeWebsite();
        // An empty website raises one text; only its count is checked.
        EXPECT_EQ(dialogs.takeTexts().size(), 1);

        opened.clear();
        data.Recipe.edit();
        data.Recipe.setValue("EmailAddress", "cook@example.com");
        // An address whose scheme is neither web nor mail is refused, not opened.
        data.Recipe.setValue("Website", "file:///etc/passwd");
        data.Recipe.post();
        chest->writeRecipeEmail();
        chest->openRecipeWebsite();
        // Only the mail link reached the opener; the website was refused with a text naming the
        // address.
        EXPECT_EQ(opened, QStringList{"mailto:cook@example.com"});
        EXPECT_EQ(dialogs.takeTexts(), QStringList{"This address cannot be opened: file:///etc/passwd"});
    });
}

// The meal commands and Help each have a key of their own. (The tabs', buttons' and menus' other
// captions are left as the window has always had them.)
TEST_F(RecipeChestTest, TheMealCommandsAndHelpShareNoAltKey) {
    open([&](RecipeChestWindow& window) {
        // Only clashes on Alt+E, Alt+H and Alt+M count; joining them into one string makes a
        // failure list each clash.
        const QStringList clashes = pelmo::ui::mnemonicClashes(&window).filter(QRegularExpression("^Alt\\+[EHM]:"));
        EXPECT_EQ(clashes.join('\n').toStdString(), "");
    });
}

TEST_F(RecipeChestTest, ResetGridClosesTheChestAndItsLayoutIsNotKept) {
    addRecipe("Soup");
    // A first open with no checks only shows and closes, which writes the ingredient grid's layout
    // file.
    open([](RecipeChestWindow&) {});
    const QString layout = pelmo::ui::ProgramFolder::filePath("RecipeDetView146.ini");
    ASSERT_TRUE(QFile::exists(layout));
    open([&](RecipeChestWindow&) {
        // The yes is queued before the trigger so the reset's question finds it.
        dialogs.answerYes();
        part<QAction>("ResetGrid2")->trigger();
        // Other texts of the reset are taken unchecked so TearDown does not fail on them.
        dialogs.takeTexts();
    });
    // After the reset the chest asks for the program to close, the ingredient layout is deleted
    // rather than written again at close, and the recipe grid's layout is kept.
    EXPECT_TRUE(chest->closeProgramAfterwards());
    EXPECT_FALSE(QFile::exists(layout));
    EXPECT_TRUE(QFile::exists(pelmo::ui::ProgramFolder::filePath("RecipeView146.ini")));
}

TEST_F(RecipeChestTest, TheBarChartsShowOnlyAfterGraphAndTheDisplayResetEndsTheProgram) {
    addRecipe("Soup");
    int ended = 0;
    open([&](RecipeChestWindow&) {
        // Both chart panels stay hidden until Graph1 is used.
        EXPECT_TRUE(part<QWidget>("Panel5")->isHidden());
        EXPECT_TRUE(part<QWidget>("Panel4")->isHidden());
        // The second tab is chosen first so the check can see Graph1 bring the charts' tab back to
        // index 0.
        part<QTabWidget>("cxPageControl4")->setCurrentIndex(1);
        part<QAction>("Graph1")->trigger();
        EXPECT_FALSE(part<QWidget>("Panel5")->isHidden());
        EXPECT_TRUE(part<QAction>("Graph1")->isChecked());
        EXPECT_EQ(part<QTabWidget>("cxPageControl4")->currentIndex(), 0) << "the charts' tab comes forward";

        // A recipe without servings clears the charts and says why, each time it is drawn.
        data.Recipe.edit();
        data.Recipe.setValue("Servings", QVariant());
        data.Recipe.post();
        EXPECT_EQ(dialogs.takeTexts().size(), 1);
        // A second trigger toggles the charts off and hides the panel.
        part<QAction>("Graph1")->trigger();
        EXPECT_TRUE(part<QWidget>("Panel5")->isHidden());
        data.Recipe.edit();
        data.Recipe.setValue("Servings", 2.0);
        data.Recipe.post();
        // With the charts hidden, posting a valid Servings draws nothing and says nothing.
        EXPECT_TRUE(dialogs.takeTexts().isEmpty()) << "hidden charts draw nothing";

        // Answering no to Web1's question cancels it: "Cancelled" is the last text and no URL was
        // opened.
        dialogs.answerNo();
        part<QAction>("Web1")->trigger();
        EXPECT_EQ(dialogs.takeTexts().last(), "Cancelled");
        EXPECT_TRUE(opened.isEmpty());

        // The services are replaced with a counter for endProgram, so the reset does not really
        // end the test program.
        chest->setServices([&] {
            RecipeChestServices services;
            services.endProgram = [&] { ++ended; };
            return services;
        }());
        // An empty ini file is made so its removal by the reset can be seen.
        QFile ini(pelmo::ui::ProgramFolder::filePath("pm146recipe.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.close();
        dialogs.answerYes();
        // Answering yes runs the reset, which removes the ini and ends the program once.
        part<QAction>("ResetDisplayDefaults1")->trigger();
        dialogs.takeTexts();
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(ini.exists());
    });
    // Closing the window afterwards does not write the ini back.
    EXPECT_FALSE(QFile::exists(pelmo::ui::ProgramFolder::filePath("pm146recipe.ini")))
        << "nothing is stored once the display was reset";
}

// The chest is made after the recipes were saved, as the program makes it on a data folder that has
// them: no post or move of a recipe reaches it before it opens.
TEST_F(RecipeChestTest, TheChestOpensWithTheCurrentRecipesPiesDrawn) {
    // The fixture's chest is dropped and remade after the recipe exists, so the pies must come
    // from the recipe as it is at creation, not from a later post.
    chest.reset();
    pelmo::test::addRecipe(data, "Soup",
                           {{"Protein_g", 10.0}, {"Carbohydrates_g", 20.0}, {"Fat_Total_Lipids_g", 4.0}});
    makeChest();
    // Reads the y values of a chart's first series; a point with no y becomes -1, so a missing
    // slice shows in the comparison.
    const auto slices = [this](const char* pie) {
        std::vector<double> values;
        for (const chart::Point& p : part<chart::ChartView>(pie)->chart().series(0).points())
            values.push_back(p.y.value_or(-1));
        return values;
    };
    open([&](RecipeChestWindow&) {
        EXPECT_EQ(slices("DBChart1"), (std::vector<double>{10, 20, 4})) << "Pro/Carb/Fat g";
        // Calories are 4 per gram of protein and carbohydrate and 9 per gram of fat: 10 × 4 = 40,
        // 20 × 4 = 80, 4 × 9 = 36.
        EXPECT_EQ(slices("Chart1"), (std::vector<double>{40, 80, 36})) << "Pro/Carb/Fat Cal";
    });
}

TEST_F(RecipeChestTest, PendingEditsAreSettledTableByTable) {
    addRecipe("Soup");
    addIngredient("Beans", 7);
    open([&](RecipeChestWindow&) {
        // A pending ingredient edit with a yes queued: changing tabs asks about the Ingredients
        // table and posts it, so the note stays.
        data.RecipeDet.edit();
        data.RecipeDet.setValue("Notes", "soaked");
        dialogs.answerYes();
        part<QTabWidget>("cxPageControl4")->setCurrentIndex(1);
        EXPECT_EQ(dialogs.takeTexts(),
                  QStringList{"The Ingredients table has changes that are uncomitted. Do you want to "
                              "save those changes?"});
        EXPECT_EQ(data.RecipeDet.value("Notes").toString(), "soaked");

        // A pending recipe edit with a no queued: the tab change asks about the Recipes table and
        // cancels, so the author reverts to null.
        data.Recipe.edit();
        data.Recipe.setValue("Author", "Ann");
        dialogs.answerNo();
        part<QTabWidget>("cxPageControl4")->setCurrentIndex(0);
        EXPECT_EQ(dialogs.takeTexts(),
                  QStringList{"The Recipes table has changes that are uncomitted. Do you want to "
                              "save those changes?"});
        EXPECT_TRUE(data.Recipe.value("Author").isNull());
    });
}

// "&Change Amount of Ingredient" and the double-click settle a pending edit, then open the dialog on
// the current ingredient; with no ingredient there is nothing to change.
TEST_F(RecipeChestTest, ChangeAmountOfIngredientOpensOnTheCurrentIngredientOnly) {
    addRecipe("Soup");
    open([&](RecipeChestWindow&) {
        // Without an ingredient to select the command is not offered; asked for all the same, it says why.
        EXPECT_FALSE(part<QAction>("ChangeAmountofIngredient1")->isEnabled());
        // Called directly all the same, it says there is nothing to recalculate.
        pelmo::recipes::changeIngredientAmount(*chest);
        EXPECT_EQ(dialogs.takeTexts(), QStringList{"There is no food to recalculate. Try adding an ingredient before "
                                           "trying to recalculate. Then it will work."});
        addIngredient("Beans", 7);
        // The double-click's first click selects the row.
        part<grid::GridView>("RecipeDetView")->selectPosition(0);
        data.RecipeDet.edit();
        data.RecipeDet.setValue("Notes", "soaked");
        dialogs.answerYes();
        QString opened;
        // A zero-delay timer fires once the dialog's own event loop runs, records its title and
        // closes it; a failed ASSERT here leaves only the lambda.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_TRUE(dialog);
            opened = dialog->windowTitle();
            dialog->close();
        });
        // The double-click returns only after the dialog above was closed.
        emit part<grid::GridView>("RecipeDetView")->cellDoubleClicked(0, "Food");
        EXPECT_EQ(opened, "Change Amount of Ingredient");
        // The pending note was asked about and saved before the dialog opened.
        EXPECT_EQ(dialogs.takeTexts(), QStringList{"The Ingredients table has changes that are uncomitted. Do you "
                                           "want to save those changes?"});
        EXPECT_EQ(data.RecipeDet.value("Notes").toString(), "soaked");
        // The suspension counter is back to zero once the dialog is done.
        EXPECT_EQ(data.RecipeTotalsSuspended, 0);
    });
}

TEST_F(RecipeChestTest, ADoubleClickOnOneIngredientChangesItsAmountWhateverSelectionThePopupLastSaw) {
    addRecipe("Soup");
    open([&](RecipeChestWindow&) {
        addIngredient("Beans", 7);
        addIngredient("Rice", 3);
        auto* ingredients = part<grid::GridView>("RecipeDetView");
        ingredients->selectAll();
        // Asking for the popup with both ingredients selected recomputes its states, so changing
        // one amount is not offered.
        emit ingredients->contextMenuRequested(QPoint(5, 5));
        auto* popup = part<QMenu>("PopupMenuRecipeDet");
        EXPECT_FALSE(part<QAction>("ChangeAmountofIngredient1")->isEnabled()) << "two ingredients selected";
        popup->close();

        ingredients->clearSelection();
        // A selection change alone, with no popup shown, updates the enabled states again.
        ingredients->selectPosition(0);
        EXPECT_TRUE(part<QAction>("ChangeAmountofIngredient1")->isEnabled());
        EXPECT_TRUE(part<QMenu>("AddTo1")->isEnabled());
        QString opened;
        // Guarded with an if so a missing dialog leaves the title empty and the check below fails.
        QTimer::singleShot(0, [&] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                opened = dialog->windowTitle();
                dialog->close();
            }
        });
        // The double-click opens the dialog on its row even though the popup last saw two selected
        // rows.
        emit ingredients->cellDoubleClicked(0, "Food");
        EXPECT_EQ(opened, "Change Amount of Ingredient");

        // The recipe grid's meal commands follow its selection the same way.
        part<QAction>("MultiSelectRows1")->trigger();
        addRecipe("Stew");
        auto* recipes = part<grid::GridView>("RecipeView");
        recipes->selectAll();
        EXPECT_FALSE(part<QAction>("AddAllIngredientstoMeal3")->isEnabled());
        recipes->clearSelection();
        recipes->selectPosition(0);
        EXPECT_TRUE(part<QAction>("AddAllIngredientstoMeal3")->isEnabled());
        // Turns multi-select back off.
        part<QAction>("MultiSelectRows1")->trigger();
    });
}

TEST(RecipeChestFailureTest, AFailedIngredientPostIsCancelledAndSaid) {
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    // The fault layer lives for the whole test; leaveRoom(0) makes writes fail until unlimited()
    // lifts it.
    db::test::FaultVfs faults;
    pelmo::test::TestProgramFolder folder;
    DataModule data;
    data.Recipe.insert();
    data.Recipe.setValue("Recipe_Name", "Soup");
    data.Recipe.post();
    data.RecipeDet.insert();
    data.RecipeDet.setValue("Food", "Beans");
    data.RecipeDet.post();
    // Built directly on the data, with no main window or show callback.
    RecipeChestWindow chest{data};
    data.RecipeDet.edit();
    data.RecipeDet.setValue("Notes", QString(60, QLatin1Char('x')));
    faults.leaveRoom(0);
    dialogs.answerYes();
    // CheckState asks about the pending edit (text 0); the yes posts, the post fails, and the
    // error is text 1.
    chest.CheckState();
    // Room is given back before the checks so later reads and writes work.
    faults.unlimited();
    EXPECT_EQ(dialogs.texts().value(1), "ERROR: could not save changes to the Ingredients table");
    // The failed post was cancelled: the table is out of edit state and the note is back to null.
    EXPECT_FALSE(data.RecipeDet.editing());
    EXPECT_TRUE(data.RecipeDet.value("Notes").isNull());
    // Without the fixture's TearDown, the log is cleared here.
    dialogs.clearLog();
}

TEST(RecipeChestFailureTest, TotalsThatCannotBeStoredLeaveTheHeaderAsItWasAndSaySo) {
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    db::test::FaultVfs faults;
    pelmo::test::TestProgramFolder folder;
    DataModule data;
    data.Recipe.insert();
    data.Recipe.setValue("Recipe_Name", "Soup");
    data.Recipe.post();
    RecipeChestWindow chest{data};
    data.RecipeDet.insert();
    data.RecipeDet.setValue("Food", "Beans");
    data.RecipeDet.setValue("Protein_g", 7.0);
    data.RecipeDet.post();
    // The first ingredient's post totals the header: protein 7.
    ASSERT_EQ(data.Recipe.value("Protein_g").toDouble(), 7.0);
    dialogs.clearLog();

    // The disk fills after the ingredient's row is stored: the header cannot take its new totals.
    {
        // While the hold lives, Rice's post leaves the header at 7; with ClearOnly, its release at
        // the block's end does not redo the totals either, so the refresh below is the only
        // attempt.
        const pelmo::events::RecipeTotalsHold hold(data, pelmo::events::RecipeTotalsHold::Release::ClearOnly);
        data.RecipeDet.append();
        data.RecipeDet.setValue("Food", "Rice");
        data.RecipeDet.setValue("Protein_g", 3.0);
        data.RecipeDet.post();
    }
    faults.leaveRoom(0);
    // With no room left, the refresh cannot store 7 + 3 = 10 in the header.
    chest.refreshTotals();
    faults.unlimited();
    // Exactly one text is raised.
    EXPECT_EQ(dialogs.texts().join("|").toStdString(), "Could not save the totals to the Recipe");
    EXPECT_FALSE(data.Recipe.editing());
    data.Recipe.refresh();
    // After a re-read, the header still holds the 7 from the last good post.
    EXPECT_EQ(data.Recipe.value("Protein_g").toDouble(), 7.0) << "what the last good post stored";
    // Both tables' controls were re-enabled after the failure.
    EXPECT_FALSE(data.Recipe.controlsDisabled());
    EXPECT_FALSE(data.RecipeDet.controlsDisabled());
    dialogs.clearLog();
}

} // namespace
