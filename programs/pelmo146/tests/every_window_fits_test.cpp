// Every top-level window of the three programs on a screen of 1024 x 768: it opens within the screen with
// every part in reach, from its first size and from a placement kept on a larger screen.
#include "app/about_box.h"
#include "app/add_person_day.h"
#include "app/change_amount_of_food.h"
#include "app/day_file.h"
#include "app/main_window.h"
#include "app/meals_table.h"
#include "app/person_day_table.h"
#include "app/recalibrate_meal.h"
#include "app/totals_graph.h"
#include "common/change_amount_of_replacement.h"
#include "common/links_dialog.h"
#include "common/pick_meal.h"
#include "common/style_sheet_editor.h"
#include "datamodule/datamodule.h"
#include "foods/advanced_find.h"
#include "foods/change_amount_of_favorite.h"
#include "foods/convert_measures_dialog.h"
#include "foods/dv_food_editor.h"
#include "foods/dv_plan_editor.h"
#include "foods/favorites_file.h"
#include "foods/favorites_window.h"
#include "foods/food_database_editor.h"
#include "foods/food_database_window.h"
#include "foods/select_person_favorites.h"
#include "foods/temperature_dialog.h"
#include "maintenance/data_upgrade_window.h"
#include "maintenance/search_replace.h"
#include "people/dri_plan_file.h"
#include "people/dri_planner.h"
#include "people/people_file.h"
#include "people/people_window.h"
#include "people/person_all_file.h"
#include "people/ratio_selector.h"
#include "people/units_picker.h"
#include "platform/chart/chart.h"
#include "platform/chart/chart_dialogs.h"
#include "platform/chart/chart_editor.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/style_sheet.h"
#include "platform/report/viewer.h"
#include "platform/ui/gradient_dialog.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/window_state.h"
#include "programs/pelmo146/startup_windows.h"
#include "programs/presko/pack_window.h"
#include "recipes/change_amount_of_ingredient.h"
#include "recipes/change_amount_of_list_row.h"
#include "recipes/change_recipe_name.h"
#include "recipes/find_ingredient.h"
#include "recipes/manage_recipe_tables.h"
#include "recipes/recipe_as_ingredient.h"
#include "recipes/recipe_chest.h"
#include "recipes/recipe_file.h"
#include "recipes/scale_recipe.h"
#include "recipes/scale_servings.h"
#include "recipes/select_recipe.h"
#include "recipes/shopping_list_window.h"
#include "reports/date_range_dialog.h"
#include "reports/designer/chart_points_dialog.h"
#include "reports/designer/data_page.h"
#include "reports/designer/data_sets.h"
#include "reports/designer/designer_window.h"
#include "reports/designer/dictionary_editor.h"
#include "reports/designer/expression_editor.h"
#include "reports/designer/groups_dialog.h"
#include "reports/diabetic_dialog.h"
#include "reports/explorer_commands.h"
#include "reports/nutrient_picker_dialog.h"
#include "reports/report_data_module.h"
#include "reports/report_explorer.h"
#include "reports/report_setup.h"
#include "reports/reporting_window.h"
#include "reports/vitalog_setup_dialog.h"
#include "testsupport/people.h"
#include "testsupport/screen_reach.h"
#include "testsupport/test_program_folder.h"
#include "tracker/exercise_paste.h"
#include "tracker/library_windows.h"
#include "tracker/photo_album.h"
#include "tracker/progress_report_options.h"
#include "tracker/quick_chart_manager.h"
#include "tracker/report_setup.h"
#include "tracker/report_viewer.h"
#include "tracker/slide_show.h"
#include "tracker/tracker_files_dialog.h"
#include "tracker/tracker_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {

using pelmo::programs::pelmo146Windows;

// The three programs as they run: Pelmo146 started on a fresh program folder with one person, the
// reporting program's window with its explorer and designer, and the table packer's window.
class EveryWindowTest : public ::testing::Test {
protected:
    // Seeds the program folder with one person, Ann, and one recipe, Soup with 2 servings. The
    // rows below open the favorites file for "Ann" and scale servings of "Soup" from 2. The
    // seeding DataModule sits in its own scope, so it is destroyed before startProgram builds the
    // program's own data module.
    void SetUp() override {
        {
            DataModule seed;
            pelmo::test::addPerson(seed, "Ann");
            seed.Recipe.append();
            seed.Recipe.setValue("Recipe_Name", "Soup");
            seed.Recipe.setValue("Servings", 2);
            seed.Recipe.post();
        }
        // Starts Pelmo146 with its full start-up list, so program->windows holds the windows that
        // live for the whole run, made in that list's order, and the main window's commands are
        // connected.
        program = pelmo::app::startProgram(pelmo146Windows());
    }
    // Runs before the fixture's members are destroyed.
    void TearDown() override {
        // The test's own windows go first, while the main window and the program windows they were
        // handed as owners or sources still exist.
        made.clear();
        // The main window is closed while the rest of the program still exists, so its close
        // handling can still reach everything it uses.
        if (program && program->mainWindow) program->mainWindow->close();
        program.reset();
        // Leaves no viewer instance set once this fixture is gone.
        report::Viewer::setInstance(nullptr);
    }

    // Both accessors dereference what SetUp started; the test asserts the program and its main
    // window exist before it uses them.
    DataModule& data() { return *program->dataModule; }
    MainWindow& main() { return *program->mainWindow; }
    // Returns the first start-up window that qobject_cast accepts as Window (its class or a
    // subclass), or null when none is.
    template <class Window> Window* programWindow() {
        for (const auto& window : program->windows)
            if (auto* w = qobject_cast<Window*>(window.get())) return w;
        return nullptr;
    }
    // A window the test makes, released at the end.
    template <class Window> Window* keep(std::unique_ptr<Window> window) {
        Window* w = window.get();
        made.push_back(std::move(window));
        return w;
    }
    // Builds the window with the given constructor arguments and keeps it like keep().
    template <class Window, class... Args> Window* make(Args&&... args) {
        return keep(std::make_unique<Window>(std::forward<Args>(args)...));
    }
    // Built on first use and reused by every reporting row. The data module is made before the
    // window that is built on it.
    pelmo::reports::ReportingWindow& reporting() {
        if (!reports) {
            reportData = std::make_unique<pelmo::reports::ReportDataModule>();
            reports = std::make_unique<pelmo::reports::ReportingWindow>(*reportData);
            // EXPECT rather than ASSERT, because gtest's ASSERT macros may only be used in
            // functions returning void.
            EXPECT_TRUE(reports->startUp());
        }
        return *reports;
    }
    // The explorer is opened only once, by clicking the reporting window's launch button; later
    // calls find it as the reporting window's child. The first test short-circuits, so an unbuilt
    // reporting window is never dereferenced.
    pelmo::reports::ReportExplorerWindow& explorer() {
        if (!reports || !reports->findChild<pelmo::reports::ReportExplorerWindow*>()) {
            reporting().show();
            reporting().findChild<QPushButton*>("btnLaunch")->click();
            reporting().hide();
            // The small data folder has no production reports, which the explorer says as it opens.
            EXPECT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join('\n').toStdString();
            // Clears the expected message from the log, so the check at the end of the test sees
            // only messages shown after it.
            dialogs.clearLog();
        }
        return *reports->findChild<pelmo::reports::ReportExplorerWindow*>();
    }

    // Fixture members are built before SetUp runs, so the program folder, the scripted dialogs and
    // the scripted viewer are all in place before the program starts.
    pelmo::test::TestProgramFolder folder;
    pelmo::ui::ScriptedDialogs& dialogs = pelmo::ui::ScriptedDialogs::install();
    report::ScriptedViewer& viewer = report::ScriptedViewer::install();
    std::unique_ptr<pelmo::app::StartedProgram> program;
    // Declared before reports, so the reporting window is destroyed before the data module it was
    // built on.
    std::unique_ptr<pelmo::reports::ReportDataModule> reportData;
    std::unique_ptr<pelmo::reports::ReportingWindow> reports;
    // Emptied in TearDown, before reportOptions and chart are destroyed.
    std::vector<std::unique_ptr<QWidget>> made;
    // Kept in the fixture, so they outlive the dialogs and chart windows they are handed to.
    pelmo::tracker::ProgressReportOptions reportOptions;
    chart::Chart chart;
};

// Shows `window` and says which of its parts are off `area`: its frame, and the parts of each page of
// each of its tab widgets.
QStringList outOfReach(QWidget& window, const QRect& area) {
    // Events are processed after the show, so the window's show-time handling and its layout have
    // run before any geometry is read.
    window.show();
    QCoreApplication::processEvents();
    QStringList off;
    // frameGeometry includes the title bar and borders, so a window whose client area fits but
    // whose frame does not is still reported.
    const QRect frame = window.frameGeometry();
    // QRect::contains of a rectangle is true only when it lies wholly inside. For example, on an
    // area of 0, 0 1024 x 768, a frame at 480, 330 1100 x 650 ends at 1580, 980 and is reported as
    // "the frame at 480, 330 1100 x 650".
    if (!area.contains(frame))
        off << QStringLiteral("the frame at %1, %2 %3 x %4")
                   .arg(frame.x())
                   .arg(frame.y())
                   .arg(frame.width())
                   .arg(frame.height());
    // Checks the parts visible on each tab widget's current page; the loop below checks the other
    // pages.
    off << pelmo::test::partsOutOfReach(window, area);
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
        // Skips hidden tab widgets, and tab widgets that belong to another top-level window found
        // among the descendants.
        if (!tabs->isVisible() || tabs->window() != &window) continue;
        const int shown = tabs->currentIndex();
        for (int page = 0; page < tabs->count(); ++page) {
            // The current page was already checked above; disabled or hidden pages cannot be
            // reached by the user.
            if (page == shown || !tabs->isTabEnabled(page) || !tabs->isTabVisible(page)) continue;
            tabs->setCurrentIndex(page);
            QCoreApplication::processEvents();
            // Parts found on a page are labelled with that page's tab text.
            off << pelmo::test::partsOutOfReach(window, area, tabs->tabText(page));
        }
        // Puts back the page that was current, so the window is left as the check found it.
        tabs->setCurrentIndex(shown);
    }
    // A part lying outside the tab widgets is off on every page, so without this it would be
    // listed once per page.
    off.removeDuplicates();
    return off;
}

// Each row builds its window only when the loop reaches it, so windows that need others, like the
// explorer or the tracker, are made at their turn.
struct Row {
    const char* name;
    std::function<QWidget*()> window;
};

TEST_F(EveryWindowTest, EveryWindowOpensOnTheScreenWithEveryPartInReachFromItsFirstSizeAndALargerPlacement) {
    // availableGeometry leaves out areas the system reserves, such as a taskbar, so "in reach"
    // means inside the part windows can use.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The kept placement below is chosen to overrun exactly this size, so any other screen would
    // test something else.
    if (area.size() != QSize(1024, 768)) GTEST_SKIP() << "needs a screen of 1024 x 768 pixels";
    ASSERT_TRUE(program && program->mainWindow);
    // The main window is shown first, since it is the owner of most dialogs below.
    main().show();
    QWidget* owner = &main();
    const auto chest = [this] { return programWindow<RecipeChestWindow>(); };
    ProgressTrackerWindow* trackerWindow = nullptr;
    // Made at most once and shared: the ProgressTrackerWindow row shows it, and the
    // PasteExercisesDialog row takes a grid from it.
    const auto tracker = [&]() -> ProgressTrackerWindow& {
        if (!trackerWindow) trackerWindow = make<ProgressTrackerWindow>(data(), &main(), &main());
        return *trackerWindow;
    };
    // Finds a named grid inside a window; yields null when the name is not found.
    const auto gridOf = [](QWidget* window, const char* name) { return window->findChild<grid::GridView*>(name); };
    const std::vector<Row> rows = {
        // Pelmo146: the main window and the windows that live for the whole run.
        {"MainWindow", [&] { return owner; }},
        {"FoodDatabaseWindow", [&] { return programWindow<FoodDatabaseWindow>(); }},
        {"FavoritesWindow", [&] { return programWindow<FavoritesWindow>(); }},
        {"ConvertMeasuresDialog", [&] { return programWindow<ConvertMeasuresDialog>(); }},
        {"PickMealDialog", [&] { return programWindow<PickMealDialog>(); }},
        {"ProgressReportViewer", [&] { return programWindow<pelmo::tracker::ProgressReportViewer>(); }},
        {"RecipeChestWindow", [&] { return chest(); }},
        {"SelectRecipeWindow", [&] { return programWindow<SelectRecipeWindow>(); }},
        // Opened from the main window.
        {"AboutDialog", [&] { return make<AboutDialog>(owner); }},
        {"AddPersonDayDialog", [&] { return make<AddPersonDayDialog>(data(), main(), owner); }},
        {"ChangeFoodAmountDialog", [&] { return make<ChangeFoodAmountDialog>(data(), owner); }},
        {"DayFileDialog", [&] { return make<DayFileDialog>(data(), owner); }},
        {"MealsTableWindow", [&] { return make<MealsTableWindow>(data(), owner); }},
        {"PersonDayTableWindow", [&] { return make<PersonDayTableWindow>(data(), main(), owner); }},
        {"RecalibrateMealDialog", [&] { return make<RecalibrateMealDialog>(data(), owner); }},
        {"TotalsGraphWindow", [&] { return make<TotalsGraphWindow>(data(), owner); }},
        {"WebLinksDialog", [&] { return make<WebLinksDialog>(owner); }},
        {"StyleSheetEditor", [&] { return make<StyleSheetEditor>(grid::StyleSheet(), owner); }},
        {"GradientDialog", [&] { return make<GradientDialog>(owner); }},
        {"ChartEditor", [&] { return make<chart::ChartEditor>(chart, owner); }},
        {"ChartPreviewer", [&] { return make<chart::ChartPreviewer>(chart, owner); }},
        {"ChangeReplacementAmountDialog", [&] { return make<ChangeReplacementAmountDialog>(data(), owner); }},
        // Foods.
        {"AdvancedFindWindow",
         [&] { return make<AdvancedFindWindow>(data(), programWindow<FoodDatabaseWindow>()); }},
        {"ChangeFavoriteAmountDialog",
         [&] {
             // The favorite-amount dialog works on the Favorites window's own view and is owned by
             // that window.
             return make<ChangeFavoriteAmountDialog>(data(), programWindow<FavoritesWindow>()->favoritesView(),
                                                     programWindow<FavoritesWindow>());
         }},
        {"DailyValueFoodEditor", [&] { return make<DailyValueFoodEditor>(data(), owner); }},
        {"DailyValuePlanEditor", [&] { return make<DailyValuePlanEditor>(data(), owner); }},
        {"FavoritesFileDialog", [&] { return make<FavoritesFileDialog>(data(), QStringLiteral("Ann"), owner); }},
        {"FoodDatabaseEditor", [&] { return make<FoodDatabaseEditor>(data(), owner); }},
        {"FavoriteFoodEditor", [&] { return make<FavoriteFoodEditor>(data(), owner); }},
        {"SelectPersonFavoritesDialog", [&] { return make<SelectPersonFavoritesDialog>(data(), owner); }},
        {"TemperatureDialog", [&] { return make<TemperatureDialog>(owner); }},
        // People.
        {"PeopleWindow", [&] { return make<PeopleWindow>(data(), pelmo::people::PeopleWindowHost{}, owner); }},
        {"DriPlannerWindow",
         [&] { return make<DriPlannerWindow>(data(), pelmo::people::AgeLabels{}, owner); }},
        {"DriPlanFileDialog",
         [&] {
             // The plan-file dialog needs a planner to work on, so one is made and kept for it,
             // though only the dialog is checked in this row.
             auto* planner = make<DriPlannerWindow>(data(), pelmo::people::AgeLabels{}, owner);
             return make<DriPlanFileDialog>(data(), *planner, owner);
         }},
        {"PeopleFileDialog", [&] { return make<PeopleFileDialog>(data(), owner); }},
        {"PersonAllFileDialog", [&] { return make<PersonAllFileDialog>(data(), owner); }},
        {"RatioSelectorDialog", [&] { return make<RatioSelectorDialog>(data().PersonDB, owner); }},
        // The Progress Tracker and its windows.
        {"ProgressTrackerWindow", [&] { return &tracker(); }},
        {"UnitsPickerDialog",
         [&] {
             // Built with no unit sources; only its layout is checked here.
             return make<pelmo::people::UnitsPickerDialog>(data(), nullptr, nullptr, owner);
         }},
        {"PasteExercisesDialog",
         [&] { return make<PasteExercisesDialog>(data(), tracker().findChild<grid::GridView*>(), owner); }},
        {"TrackerFilesDialog", [&] { return make<TrackerFilesDialog>(data(), pelmo::tracker::GridViewOf(), owner); }},
        {"ExerciseLibraryWindow", [&] { return make<ExerciseLibraryWindow>(data(), owner); }},
        {"MedicationsLibraryWindow", [&] { return make<MedicationsLibraryWindow>(data(), owner); }},
        {"VitalogLibraryWindow", [&] { return make<VitalogLibraryWindow>(data(), owner); }},
        {"QuickChartManager", [&] { return make<QuickChartManager>(data(), owner); }},
        {"ProgressReportSetupDialog", [&] { return make<pelmo::tracker::ProgressReportSetupDialog>(reportOptions, owner); }},
        {"PhotoAlbumWindow", [&] { return make<PhotoAlbumWindow>(data(), &main(), owner); }},
        {"SlideShowWindow", [&] { return make<SlideShowWindow>(data(), true, owner); }},
        // Recipes.
        {"ShoppingListWindow", [&] { return make<ShoppingListWindow>(data(), ShoppingListServices{}, owner); }},
        {"ChangeIngredientAmountDialog",
         [&] { return make<ChangeIngredientAmountDialog>(data(), gridOf(chest(), "RecipeDetView"), chest()); }},
        {"ChangeListRowAmountDialog", [&] { return make<ChangeListRowAmountDialog>(data(), owner); }},
        {"ChangeRecipeNameDialog", [&] { return make<ChangeRecipeNameDialog>(*chest(), chest()); }},
        {"FindIngredientDialog", [&] { return make<FindIngredientDialog>(data(), *chest()); }},
        {"RecipeTablesDialog", [&] { return make<RecipeTablesDialog>(data(), chest()); }},
        {"RecipeAsIngredientDialog", [&] { return make<RecipeAsIngredientDialog>(*chest(), chest()); }},
        {"RecipeFileDialog", [&] { return make<RecipeFileDialog>(data(), *chest(), chest()); }},
        {"ScaleRecipeDialog", [&] { return make<ScaleRecipeDialog>(*chest(), chest()); }},
        {"ScaleServingsDialog", [&] { return make<ScaleServingsDialog>(QStringLiteral("Soup"), 2.0, 1.0, owner); }},
        // Maintenance.
        {"SearchReplaceWindow", [&] { return make<SearchReplaceWindow>(data(), SearchReplaceServices{}, owner); }},
        {"DataUpgradeWindow",
         [&] { return make<DataUpgradeWindow>(data(), pelmo::maintenance::UpgradeServices{}, owner); }},
        // PelmoReports1.
        {"ReportingWindow", [&] { return &reporting(); }},
        {"ReportExplorerWindow", [&] { return &explorer(); }},
        {"DesignerWindow", [&] { return &explorer().designer(); }},
        {"DateRangeDialog",
         [&] { return make<pelmo::reports::DateRangeDialog>(*(reporting(), reportData), pelmo::reports::ReportKind::MealDays); }},
        {"DiabeticSetupDialog", [&] { return make<pelmo::reports::DiabeticSetupDialog>(*(reporting(), reportData)); }},
        {"NutrientPickerDialog", [&] { return make<pelmo::reports::NutrientPickerDialog>(*(reporting(), reportData)); }},
        {"VitalogSetupDialog", [&] { return make<pelmo::reports::VitalogSetupDialog>(*(reporting(), reportData)); }},
        {"FolderPicker",
         [&] {
             // An empty folder list is enough to lay the picker out; it is owned by the explorer.
             return make<pelmo::reports::FolderPicker>(std::vector<pelmo::reports::ExplorerFolder>{},
                                                       QStringLiteral("Move to"), &explorer());
         }},
        {"DictionaryEditor",
         [&] {
             // Works on the reporting window's explorer and its data module; owned by the
             // designer.
             return make<pelmo::reports::DictionaryEditor>(reporting().explorer(), reportData->euDatabase,
                                                           &explorer().designer());
         }},
        {"QueryBuilderDialog",
         [&] {
             // Reads the data dictionary through the reporting window's explorer; the dialog is
             // owned by the designer.
             return make<pelmo::reports::QueryBuilderDialog>(
                 pelmo::reports::DataDictionary::read(reporting().explorer()), QStringList(), &explorer().designer());
         }},
        {"SqlEditDialog",
         [&] {
             // This dialog and the ones after it are built with empty definitions and lists and
             // owned by the designer; only their layouts are checked.
             return make<pelmo::reports::SqlEditDialog>(report::SqlDataSetDef{}, QStringList(),
                                                        &explorer().designer());
         }},
        {"ExpressionEditor",
         [&] {
             return make<pelmo::reports::ExpressionEditor>(QString(), pelmo::reports::PipelineFields{},
                                                           QStringList(), QStringList(),
                                                           pelmo::reports::ExpressionEditor::CurrentValue(),
                                                           &explorer().designer());
         }},
        {"GroupsDialog",
         [&] {
             return make<pelmo::reports::GroupsDialog>(std::vector<report::Group>{}, QStringList(),
                                                       pelmo::reports::GroupsDialog::ExpressionEditor(),
                                                       &explorer().designer());
         }},
        {"ChartPointsDialog",
         [&] {
             return make<pelmo::reports::ChartPointsDialog>(std::vector<report::ChartPointDef>{},
                                                            pelmo::reports::ChartPointsDialog::ExpressionEditor(),
                                                            pelmo::reports::ChartPointsDialog::ExpressionCheck(),
                                                            &explorer().designer());
         }},
        // Presko.
        {"PackWindow", [&] { return make<pelmo::presko::PackWindow>(); }},
    };

    // Kept at (480, 330) on a screen of 1600 x 1000, as the window was last left there.
    const QRect kept(480, 330, 1100, 650);
    // Each window is checked twice: from its first size, then, where it has a working state file,
    // from a stored placement too large for the screen.
    for (const Row& row : rows) {
        // Tags every failure in this iteration with the row's name.
        SCOPED_TRACE(row.name);
        QWidget* window = row.window();
        ASSERT_NE(window, nullptr);
        // An empty string means nothing is off the screen; otherwise the message lists each part
        // that is.
        EXPECT_EQ(outOfReach(*window, area).join('\n').toStdString(), "") << "first size";
        // Hidden so the next show goes through the show-time restore again.
        window->hide();
        // Only a state owned directly by the window counts, not one belonging to a child window.
        const auto* state = window->findChild<pelmo::ui::WindowState*>(QString(), Qt::FindDirectChildrenOnly);
        // Windows that restore nothing at show (no state, no file set, or not active) have only
        // their first size to check.
        if (!state || state->iniFile().isEmpty() || !state->isActive()) continue;
        // Writes the kept rectangle into the window's own file and section. It reaches 1580, 980,
        // past both edges of 1024 x 768, so this passes only if the restore fits it, frame and
        // all, onto the screen.
        ASSERT_TRUE(pelmo::test::keepPlacement(state->iniFile(), state->section(), kept));
        EXPECT_EQ(outOfReach(*window, area).join('\n').toStdString(), "") << "kept at 480, 330 1100 x 650";
        window->hide();
    }
    // No message may have been shown during the whole run, such as "Error while loading ini file:
    // " for a placement that could not be read.
    EXPECT_EQ(dialogs.texts().join('\n').toStdString(), "");
}

} // namespace
