// The reporting window's menu `MainMenu1` and the routines its report items share: every report item
// is one row of a table below, run by the routine of its pattern.
#include "reports/reporting_window.h"

#include "platform/db/table.h"
#include "platform/report/archive.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/help_router.h"
#include "platform/ui/menu_table.h"
#include "reports/builtin_reports.h"
#include "reports/date_range_dialog.h"
#include "reports/report_builder_help.h"
#include "reports/report_data_module.h"
#include "reports/template_report.h"
#include "reports/vitalog_setup_dialog.h"

#include <QMenuBar>
#include <stdexcept>

namespace pelmo::reports {

namespace {

using pelmo::ui::MenuEntry;

// How a row's command runs: the switch in buildMenus maps each pattern to one routine, and only
// Template, RangedTemplate, RangedBuiltin, FavoritesByGroup and Builtin read the row's report,
// builtin or kind fields; the last three patterns take nothing from the row.
enum class Pattern {
    Template,         // the template printed as the data stand
    RangedTemplate,   // the date range dialog, then the template
    RangedBuiltin,    // the date range dialog, then the built-in report
    FavoritesByGroup, // the template over the favorites in food-group order
    Builtin,          // the built-in report as the data stand
    NutrientAverages, // their own set-up and report
    NetCalories,
    Diabetic,
};

// One menu item: name becomes the action's name and its key for runMenuCommand, and caption
// carries the & mnemonic. The defaults let a Template row give only four fields, and ranged rows
// that leave kind alone are asked for meal days.
struct ReportItem {
    const char* name;
    const char* caption;
    Pattern pattern;
    const char* report = ""; // the template's name
    BuiltinReport builtin = BuiltinReport::PersonalData;
    ReportKind kind = ReportKind::MealDays;
};

// A table on another index, closed and opened again around the change as the reports expect.
void reopenOn(db::Table& table, const QString& index) {
    // The index is changed only while the table is closed, so open() reads the rows in the new
    // index's order.
    table.close();
    table.setIndexName(index);
    table.open();
}

// Runs `run`, then `undo`, also when `run` throws (its error goes on afterwards).
template <class Run, class Undo> void runThenUndo(Run run, Undo undo) {
    // undo runs exactly once either way. If undo itself throws inside the catch, its exception
    // leaves instead and run's error is lost.
    try {
        run();
    } catch (...) {
        undo();
        throw;
    }
    undo();
}

// Rows with FavoritesByGroup print with the favorites table reopened on its food-group index. The
// Template rows print the table on whatever index it has.
const ReportItem Favorites[] = {
    {"Favorites1", "&Favorites Sorted by Food (List)", Pattern::Template, "Favorites_By_Food Production"},
    {"FavoritesSortedbyFoodGroup1", "Favorites &Sorted by Food Group (List)", Pattern::FavoritesByGroup,
     "Favorites_by_food_group Production"},
    {"FavoritesSortedbyFoodsomenutrients1", "Favorites Sorted by &Food (some nutrients)", Pattern::FavoritesByGroup,
     "Favorites_by_food_32_nuts Production"},
    {"FavoritesSortedbyFoodGroupsomenutrients1", "Favorites Sorted by Food &Group (some nutrients)",
     Pattern::FavoritesByGroup, "Favorites_by_food_group_32_nuts Production"},
    {"FavoritesByPersonallNutrients1", "Favorites By Person (all Nutrients)", Pattern::Template,
     "Favorites_by_person_all_nutrients Production"},
    {"FavoritesbyPersonwithChartsomenutrients1", "Favorites by Person (with Chart, some nutrients)", Pattern::Template,
     "Favorites With Pro Carb Fat chart Production"},
    {"FavoritesPotentialRenalAclidLoad1", "Favorites Potential Renal Acid Load", Pattern::Template,
     "Favorites PRAL Production"},
};

// Every row here is a plain Template: printed at once, with no dialog and nothing to undo.
const ReportItem FoodDatabase[] = {
    {"FoodDatabasebyFood1", "&Food Database Report by Food  Pro/Fat/Carb/Atkins", Pattern::Template,
     "Food_DB_By_Food Production"},
    {"FoodDatabasebyFoodGroup1", "Food &Database Sorted by Food Group Pro/Fat/Carb/Atkins", Pattern::Template,
     "Food_DB_By_Food_Group Production"},
    {"FoodDatabaseSortedbyFoodsomenutrients1", "Food Database &Sorted by Food (32 nutrients)", Pattern::Template,
     "Food_DB_By_Food_32_Nuts Production"},
    {"FoodDatabaseSortedbyFoodGroupsomenutrients1", "Food Database Sorted by &Food Group (32 nutrients)",
     Pattern::Template, "Food_DB_By_Food_Group_32_Nuts Production"},
    {"FoodDBAllNutrientsbigreport1", "Food DB All Nutrients (big report)", Pattern::Template,
     "Food_DB_All_Nuts Production"},
    {"FoodDBPotentialRenalAcidLoad1", "Food DB Potential Renal Acid Load", Pattern::Template,
     "Food DB PRAL Production"},
};

// Ranged rows keep the default ReportKind::MealDays, so the date range dialog filters the meal-day
// tables. MealDaysAverages1 goes to its own routine, and its template and kind fields are unused.
const ReportItem MealDays[] = {
    {"MealListbyDay1", "Meal List by Day", Pattern::RangedTemplate, "Meal List by Day"},
    {"MealDays1", "&Meal Days -Short", Pattern::RangedTemplate, "Meal Days Short"},
    {"MealDaysTotals1", "Meal &Days - Totals with Weights", Pattern::RangedBuiltin, "",
     BuiltinReport::MealDayTotalsWithWeights},
    {"MealDaysTotalNutrition1", "Meal Days &Total Nutrition and Goals", Pattern::RangedTemplate,
     "Meal_Days_Totals_more"},
    {"MealDaysAverages1", "Meal Days Nutrient Averages", Pattern::NutrientAverages},
    {"MealDayCaloriesPctChart1", "Meal Day Pct Calories (charts)", Pattern::RangedBuiltin, "",
     BuiltinReport::MealDayCalories},
    // The menu ranges it as the other meal days; the command line's word picks "mealdayspral".
    {"MealDaysPotentialRenalAcidLoad1", "Meal Days Potential Renal Acid Load", Pattern::RangedTemplate,
     "Meal Days PRAL Production"},
};

// Each row's kind picks the tables the date range filters and undoRangeFilters clears afterwards.
// The {} keeps builtin at its default, which these patterns never read.
const ReportItem Tracker[] = {
    {"BloodGlucose1", "&Blood Glucose", Pattern::RangedTemplate, "Glucose Production", {}, ReportKind::Glucose},
    {"BloodPressure1", "&Blood Pressure", Pattern::RangedTemplate, "BloodPressure Production", {},
     ReportKind::BloodPressure},
    {"Cholesterol1", "&Cholesterol", Pattern::RangedTemplate, "Cholesterol Production", {}, ReportKind::Cholesterol},
    {"Exercise1", "&Exercise", Pattern::RangedTemplate, "Exercise Production", {}, ReportKind::Exercise},
};
// "&Vitalog" comes between them, with its own set-up.
const ReportItem TrackerAfterVitalog[] = {
    {"Ketosis1", "&Ketosis", Pattern::RangedTemplate, "Ketosis Production", {}, ReportKind::Ketosis},
    {"Measurements1", "&Measurements", Pattern::RangedTemplate, "Measurements Production", {},
     ReportKind::Measurements},
    {"Medications1", "Me&dications", Pattern::RangedTemplate, "Medications Production", {}, ReportKind::Medications},
    {"Weightsbydate1", "&Weights", Pattern::RangedTemplate, "Weights Production", {}, ReportKind::Weights},
};

// Each row is a plain Template, printed as the data stand.
const ReportItem Recipes[] = {
    {"Recipes1", "&Recipes - Full Nutrition", Pattern::Template, "Recipes_Full_Nutrition Production"},
    {"Recipesafewnutrients1", "Recipes - &A Few Nutrients", Pattern::Template, "Recipes_32_nuts Production"},
    {"RecipesShortForm1", "Recipes - &Short Form", Pattern::Template, "Recipe_Short_Form Production"},
};

} // namespace

// Builds the whole menu bar from the tables above and the inline rows. Every item is also stored
// in menuCommands_ under its name, so a later item with the same name replaces the earlier command
// there.
void ReportingWindow::buildMenus() {
    using namespace pelmo::ui;
    // Each command is kept by its item's name too, for the command line to run.
    const auto item = [this](const char* name, const char* caption, std::function<void()> run) {
        // run is copied into the lookup before it is moved into the action. In the other order the
        // lookup would keep an empty function.
        menuCommands_[QString::fromLatin1(name)] = run;
        return command(QString::fromLatin1(name), QString::fromUtf8(caption), std::move(run));
    };
    // The row is captured by value, so inline rows built as temporaries in the call below stay
    // usable after the call. Their strings are literals with static lifetime.
    const auto reportItem = [this, item](const ReportItem& row) {
        return item(row.name, row.caption, [this, row] {
            // There is no default: a pattern added without a case here would leave its item doing
            // nothing.
            switch (row.pattern) {
            case Pattern::Template: printTemplate(QString::fromLatin1(row.report)); break;
            case Pattern::RangedTemplate: runRangedTemplate(row.kind, QString::fromLatin1(row.report)); break;
            case Pattern::RangedBuiltin: runRangedBuiltinReport(row.kind, row.builtin); break;
            case Pattern::FavoritesByGroup: runFavoritesInFoodGroupOrder(QString::fromLatin1(row.report)); break;
            case Pattern::Builtin: runBuiltinReport(row.builtin); break;
            case Pattern::NutrientAverages: runNutrientAverages(); break;
            case Pattern::NetCalories: runNetCalories(); break;
            case Pattern::Diabetic: runDiabeticReport(); break;
            }
        });
    };
    // Works for any array of rows and keeps the table's order in the submenu.
    const auto reports = [reportItem](const auto& rows) {
        std::vector<MenuEntry> entries;
        for (const ReportItem& row : rows) entries.push_back(reportItem(row));
        return entries;
    };
    // The tracker submenu reads Blood Glucose through Exercise, then Vitalog, then Ketosis through
    // Weights.
    std::vector<MenuEntry> tracker = reports(Tracker);
    // The menu asks the Vitalog set-up with a default SetupRequest.
    tracker.push_back(item("Vitalog2", "&Vitalog", [this] { runVitalogReport({}); }));
    for (MenuEntry& entry : reports(TrackerAfterVitalog)) tracker.push_back(std::move(entry));

    // The menu bar is named so that it can be found by this name.
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    // Top-level order: Pre-Written Reports, Design Your Own Reports, Archive Reader, Help, Exit.
    addEntries(
        this, menuBar(),
        {subMenu(
             QStringLiteral("PreWrittenReports1"), QStringLiteral("&Pre-Written Reports"),
             {reportItem({"MealsMedsandGlucose1", "Daily Diabetic Report", Pattern::Diabetic}),
              reportItem({"DailyValuesPlans1", "Daily Values Plans", Pattern::Template,
                          "Daily Values Plans Production"}),
              reportItem({"DRIPlansDietaryReferenceIntakes1", "DRI Plans (Dietary Reference Intakes)",
                          Pattern::Template, "DRI Plans Production"}),
              subMenu(QStringLiteral("FavoritesReports1"), QStringLiteral("&Favorites"), reports(Favorites)),
              subMenu(QStringLiteral("FoodDatabaseReports1"), QStringLiteral("Food Database (&USDA, CNF)"),
                      reports(FoodDatabase)),
              subMenu(QStringLiteral("MealDaysReports1"), QStringLiteral("&Meal Days"), reports(MealDays)),
              reportItem({"NetCalories1", "Net Calories", Pattern::NetCalories}),
              reportItem({"Goalsreport1", "&Nutritional Goals", Pattern::Builtin, "",
                          BuiltinReport::NutritionalGoals}),
              reportItem({"PersonNameandAddress1", "Personal &Data", Pattern::Builtin, "",
                          BuiltinReport::PersonalData}),
              reportItem({"PersonalCalculations1", "Personal Calcs", Pattern::Builtin, "",
                          BuiltinReport::PersonalCalculations}),
              subMenu(QStringLiteral("ProgressTrackerReports1"), QStringLiteral("Progress &Tracker"),
                      std::move(tracker)),
              reportItem({"Pictures1", "&Pictures", Pattern::Template, "Pictures Production"}),
              subMenu(QStringLiteral("RecipesReports1"), QStringLiteral("&Recipes"), reports(Recipes)),
              reportItem(
                  {"ShoppingList1", "&Shopping List", Pattern::Template, "Shopping_List Production"})}),
         item("DesignYourOwnReports1", "Design Your Own Reports", [this] { launchExplorer(); }),
         item("ArchiveReader1", "&Archive Reader", [] { report::openArchive(); }),
         subMenu(QStringLiteral("Help1"), QStringLiteral("&Help"),
                 {item("Help2", "&Help", [] { HelpRouter::showTopic(QStringLiteral("Reports")); }),
                  item("ReadLearningReportBuilderManualpdf1",
                       "&Read \"Learning Report Builder\" Manual (pdf)", [] { showDesignerGuide(); }),
                  item("DownloadLearningReportBuilder1", "&Download \"Learning Report Builder\"",
                       [] { offerTutorial(); }),
                  item("ReadLearnRAPManualpdf1", "Read \"Learn RAP\" &Manual (pdf)",
                       [] { showExpressionsGuide(); }),
                  item("About1", "&About", [] { Dialogs::instance().information(aboutText()); })}),
         item("Exit1", "E&xit", [this] { close(); })});
}

// Runs the same function the menu item runs. For example, "Exit1" closes the window. A name never
// registered, such as a caption instead of a name, throws std::invalid_argument naming it.
void ReportingWindow::runMenuCommand(const QString& itemName) {
    const auto it = menuCommands_.find(itemName);
    if (it == menuCommands_.end()) throw std::invalid_argument("no menu item " + itemName.toStdString());
    it->second();
}

// Each call loads the named template into the one shared myReport_, replacing whatever was loaded
// before, and then prints with this window as parent.
void ReportingWindow::printTemplate(const QString& name) {
    myReport_->load(name);
    myReport_->print(this);
}

// If the dialog is declined, the method returns before printing and undoes no filters. Otherwise
// the filters for the kind's tables are undone after the print, or after its error.
void ReportingWindow::runRangedTemplate(ReportKind kind, const QString& name) {
    if (!askDateRange(dm_, kind, {}, this)) return;
    runThenUndo([&] { printTemplate(name); }, [&] { undoRangeFilters(rangedTables(dm_, kind)); });
}

// The favorites table always ends on PERSONKEY_FOOD, even if printing throws. If the first reopen
// throws, nothing is undone.
void ReportingWindow::runFavoritesInFoodGroupOrder(const QString& name) {
    reopenOn(dm_.Favorites_Tbl, QStringLiteral("PERSONKEYFOODGROUPFOOD"));
    runThenUndo([&] { printTemplate(name); },
                [&] { reopenOn(dm_.Favorites_Tbl, QStringLiteral("PERSONKEY_FOOD")); });
}

// The set-up dialog runs first, and declining it prints nothing. The index is chosen inside run,
// so a failed reopen still clears the range filters. The undo clears only those filters, and the
// table keeps the index chosen here.
void ReportingWindow::runVitalogReport(const SetupRequest& request) {
    if (!askVitalogSetup(dm_, request, this)) return;
    runThenUndo(
        [&] {
            // The comparison is exact and case-sensitive. Any value other than "date", including
            // an empty one, picks the by-item index and template.
            const bool byDate = dm_.state.VlgGrouping == QLatin1String("date");
            reopenOn(dm_.Vitalog_tbl, byDate ? QStringLiteral("MASTERKEY_DATE_FIELDNAME_TIME")
                                             : QStringLiteral("MASTERKEY_FIELDNAME_DATE_TIME"));
            printTemplate(byDate ? QStringLiteral("Vitalog by Date Production")
                                 : QStringLiteral("Vitalog by Item Production"));
        },
        [&] { undoRangeFilters({&dm_.Vitalog_tbl}); });
}

} // namespace pelmo::reports
