// The report words of the command line, run as the reporting window runs them, with the scripted
// dialogs and a viewer that records what would have shown and the state of the tables then.
#include "platform/grid/grid_model.h"
#include "platform/grid/grid_view.h"
#include "platform/report/template.h"
#include "platform/report/viewer.h"
#include "platform/ui/guarded.h"
#include "platform/ui/scripted_dialogs.h"
#include "reports/date_range_dialog.h"
#include "reports/report_command_line.h"
#include "reports/report_data_module.h"
#include "reports/reporting_window.h"
#include "reports/template_report.h"
#include "reports/template_store.h"
#include "testsupport/report_fixture.h"
#include "testsupport/test_program_folder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <utility>

using namespace pelmo::reports;
using pelmo::test::TestProgramFolder;
using pelmo::ui::ScriptedDialogs;

namespace {

// How the tables stand when a dialog opens or a report shows.
struct Snapshot {
    // Name of Person_Tbl's index at that moment. Every preparing word is expected to leave it on
    // IDX_KEY.
    QString personIndex;
    bool personRanged = false;
    bool personFiltered = false;
    // Rows Person_Tbl shows through any range or filter. With the fixture that is 2 when nothing
    // is prepared, 1 when held to Ann, and 0 for a key that names nobody.
    int people = 0;
    // Stays -1 unless a word set the current person; a refused key must leave it at -1.
    int currentPerson = -1;
    // Tables are listed in the fixed order of the loop below, so two snapshots compare equal only
    // when the same tables are held, in the same order, with the same counts.
    QStringList narrowed; // the other tables held to a key: "<table>:<rows shown>"
    QStringList dateFiltered; // the dated tables whose date filter is on

    // Called when a dialog opens, when a report shows and when a word ends, so each test can
    // compare the preparation at those three points.
    static Snapshot of(ReportDataModule& dm) {
        Snapshot s;
        s.personIndex = dm.Person_Tbl.indexName();
        s.personRanged = dm.Person_Tbl.hasRange();
        s.personFiltered = dm.Person_Tbl.filtered();
        s.people = dm.Person_Tbl.recordCount();
        // Read from the module's state, not from the table, because the Diabetic word sets the
        // current person without a range or a filter.
        s.currentPerson = dm.state.CurrentPersonKey;
        // A table that follows a master is held to a key only once it lets go of the master.
        for (auto [table, linked] : {std::pair{&dm.Meals_tbl, true}, std::pair{&dm.Recipe_tbl, false},
                                     std::pair{&dm.Favorites_Tbl, true}, std::pair{&dm.CanUsda_tbl, false},
                                     std::pair{&dm.ShopList_Tbl, false}})
            if (table->hasRange() && !(linked && table->masterLinkEnabled()))
                s.narrowed << table->name() + ":" + QString::number(table->recordCount());
        // Only dated tables whose filter is on are recorded, by name, so a table that keeps its
        // date filter after a word shows up here.
        for (db::Table* table : dm.dateFilteredTables())
            if (table->filtered()) s.dateFiltered << table->name();
        // Returned by value, so later changes to the tables do not alter a snapshot already taken.
        return s;
    }

    // All of it in one line, for a test that compares two.
    QString text() const {
        // Lists are joined with commas inside the brackets, so a snapshot holding Meals_tbl to one
        // row reads "narrowed [Meals_tbl:1]". Equal text means equal state in every field
        // compared.
        return QStringLiteral(
                   "index %1, ranged %2, filtered %3, people %4, current %5, narrowed [%6], dated [%7]")
            .arg(personIndex)
            .arg(personRanged)
            .arg(personFiltered)
            .arg(people)
            .arg(currentPerson)
            .arg(narrowed.join(','), dateFiltered.join(','));
    }
};

// Installed as the report::Viewer instance in SetUp. Each show appends one entry to names,
// pipelines and texts, and a snapshot when a module is hooked, so the lists stay in step with the
// reports shown.
class RecordingViewer : public report::Viewer {
public:
    void show(const report::Document& document, const report::ViewOptions& options) override {
        names << options.name;
        // dm is set only inside run(), so a show outside a run adds a name but no snapshot.
        if (dm) states.push_back(Snapshot::of(*dm));
        // An empty entry is pushed when no window is hooked, so pipelines stays the same length as
        // names.
        pipelines << (window ? window->myReport().pipeline() : QString());
        // Only Text items are kept, joined with '|', one entry per show. "My List" prints
        // "carrots|onions", and a report with no rows prints "".
        QStringList dump;
        for (const report::Page& page : document.pages)
            for (const report::DrawItem& item : page.items)
                if (item.kind == report::ItemKind::Text) dump << item.text;
        texts << dump.join(u'|');
        // The throw comes after everything is recorded, so a test with a failing viewer still sees
        // what the word tried to show.
        if (failing) throw std::runtime_error("the preview could not open");
    }
    bool failing = false; // after recording, as a viewer that cannot show the pages
    // Set by run() to its own locals and cleared before it returns, since those objects die with
    // it.
    ReportDataModule* dm = nullptr;
    ReportingWindow* window = nullptr;
    QStringList names, pipelines, texts;
    std::vector<Snapshot> states;
};

// A setup dialog as it opened.
struct SeenDialog {
    // Object name of the modal dialog, such as FormDateRange or FormVlgPicker, compared with the
    // cases table.
    QString name;
    // Filled only when the dialog is a DateRangeDialog, so other setup dialogs leave it empty and
    // compare equal to {}.
    std::optional<ReportKind> kind;
    // Text of the dialog's cxLabel1 as it opened.
    QString caption;
    // Dates in cxDateEdit1 and cxDateEdit2 before OK is pressed, i.e. the range the word chose.
    QDate from, to;
    Snapshot state;
};

// One word run in a window of its own, as the program runs it once its window shows.
struct Outcome {
    // Each dialog is recorded once, on its first sighting, however many times it had to be
    // answered.
    std::vector<SeenDialog> dialogs;
    // These come from the viewer and hold one entry per report shown, in order.
    QStringList shown, pipelines, printed;
    // Snapshots taken inside the viewer's show, one for each report shown in this run.
    std::vector<Snapshot> atPrint;
    // Snapshot taken after runReportWord returned and any dialog closed.
    Snapshot after;
    QString pipelineAfter; // MyReport's main pipeline once the word is done
    int peopleListed = 0;  // by the window's people grid then
    // Texts the scripted dialogs received during the word; anything left over from earlier is
    // discarded before the word runs.
    QStringList said;
    QString status;
    // Set only if runReportWord calls the callback it is given. Words that are refused or unknown
    // leave it false, with the window still open.
    bool ended = false;
};

// Each name becomes a template in "Production Reports" with neither pipeline nor band. These cases
// check which template a word picks and which main pipeline it sets, not what it prints.
const char* const TemplateNames[] = {
    "BloodPressure Production", "Cholesterol Production", "DRI Plans Production", "Daily Values Plans Production",
    "Exercise Production", "Favorites PRAL Production", "Favorites With Pro Carb Fat chart Production",
    "Favorites_All_Nuts Production", "Favorites_By_Food Production", "Favorites_by_food_32_nuts Production",
    "Favorites_by_food_group Production", "Favorites_by_food_group_32_nuts Production",
    "Favorites_by_person_all_nutrients Production", "Food DB PRAL Production", "Food_DB_All_Nuts Production",
    "Food_DB_By_Food Production", "Food_DB_By_Food_32_Nuts Production", "Food_DB_By_Food_Group Production",
    "Food_DB_By_Food_Group_32_Nuts Production", "Food_DB_Current_Food_All_Nuts Production", "Glucose Production",
    "Vitalog by Date Production", "Vitalog by Item Production", "Ketosis Production", "Meal Days PRAL Production",
    "Meal Days Short", "Meal_Days_Totals_more", "Meal_Food_All_Nuts Production", "Measurements Production",
    "Medications Production", "Net Calories Production", "Percent Daily Values Production", "Pictures Production",
    "Recipe_Short_Form Production", "Recipes_32_nuts Production", "Recipes_Full_Nutrition Production",
    "Weights Production",
};

class ReportCommandLineTest : public ::testing::Test {
protected:
    // The data module and window here live only until SetUp returns. run() builds its own and
    // still expects the templates and the two people, so what is added here must outlast them.
    void SetUp() override {
        dialogs = &ScriptedDialogs::install();
        viewer = new RecordingViewer;
        report::Viewer::setInstance(viewer);
        ReportDataModule dm;
        ReportingWindow window(dm);
        // ASSERT in SetUp returns at once on failure, so no templates or rows are added after a
        // failed start.
        ASSERT_TRUE(window.startUp());
        TemplateStore& store = window.templates();
        const int production = store.addFolder("Production Reports", -1);
        for (const char* name : TemplateNames) addTemplate(store, production, name);
        // These list what they print, to show which rows the word left.
        addTemplate(store, production, "Meal List by Day", "PersonDay_DB", "Description");
        // Empty main pipeline; its one text reads Food from ShopList_DB through the fallback in
        // addTemplate, so printed shows the list's foods.
        addTemplate(store, production, "Shopping_List Production", "", "Food");
        addFixture(dm);
    }
    // Clears the global viewer so a later test cannot reach this fixture's recorder.
    void TearDown() override { report::Viewer::setInstance(nullptr); }

    // Without a field the template is the bare definition. With one it gains a single detail band
    // holding a 100 by 5 DataText named "Value". The definition is serialized by writeTemplate and
    // stored under the given name.
    static void addTemplate(TemplateStore& store, int folder, const QString& name, const QString& pipeline = {},
                            const QString& field = {}) {
        report::ReportDef def;
        def.name = name;
        def.body.pipeline = pipeline;
        if (!field.isEmpty()) {
            report::Band detail;
            report::Component text(report::ComponentKind::DataText, "Value");
            text.rect = QRectF(0, 0, 100, 5);
            // Used when the report has no main pipeline of its own, as for the shopping list.
            text.pipeline = pipeline.isEmpty() ? QStringLiteral("ShopList_DB") : pipeline;
            text.field = field;
            detail.components.push_back(text);
            def.body.bands.push_back(detail);
        }
        store.addTemplate(folder, name, report::writeTemplate(def));
    }

    // Appends and posts one row, then reads keyField from the table's current row. This relies on
    // the table staying on the row just posted, so the returned number is the new row's key.
    static int post(db::Table& table, std::initializer_list<std::pair<const char*, QVariant>> values,
                    const char* keyField) {
        table.append();
        for (const auto& [name, value] : values) table.setValue(name, value);
        table.post();
        return table.fieldByName(keyField).asInteger();
    }

    // Ann with two meal days (two foods on the second), a Vitalog reading, a favorite; Bob with a
    // day and a favorite; two recipes; "My List" of two foods and "Other" of one.
    void addFixture(ReportDataModule& dm) {
        ann = pelmo::test::addPerson(dm, "Ann Walker");
        annDay1 = pelmo::test::addDay(dm, ann, QDate(2026, 3, 2), "Workday");
        annDay2 = pelmo::test::addDay(dm, ann, QDate(2026, 3, 9), "Party");
        // mealRow is overwritten on each pass, so it ends as Coffee's row key. The test with
        // mealRow - 1 relies on Oatmeal's key coming just before it.
        for (const char* food : {"Oatmeal", "Coffee"})
            mealRow = pelmo::test::addMealRow(dm, annDay2, "Breakfast", QTime(8, 0), food);
        // Ann's only Vitalog reading, on her first day.
        pelmo::test::addDated(dm, dm.Vitalog_tbl, ann, QDate(2026, 3, 2), {{"Field_Name", "Water"}});
        post(dm.Favorites_Tbl, {{"PersonKey", ann}, {"Person", "Ann Walker"}, {"Food", "Apple"}}, "Key");
        post(dm.Favorites_Tbl, {{"PersonKey", ann}, {"Person", "Ann Walker"}, {"Food", "Pear"}}, "Key");
        bob = pelmo::test::addPerson(dm, "Bob Stone");
        pelmo::test::addDay(dm, bob, QDate(2026, 3, 3), "Bob's day");
        // Bob's favorite, asked for while Ann is the current person.
        bobsFavorite = post(dm.Favorites_Tbl, {{"PersonKey", bob}, {"Person", "Bob Stone"}, {"Food", "Plum"}}, "Key");
        // Only Lentil soup's key is kept; Tea is there so that holding Recipe_tbl to one key shows
        // 1 row of 2.
        recipe = post(dm.Recipe_tbl, {{"Recipe_Name", "Lentil soup"}}, "Key");
        post(dm.Recipe_tbl, {{"Recipe_Name", "Tea"}}, "Key");
        // A list is named by the Person field, so "My List" has two rows and "Other" has one.
        post(dm.ShopList_Tbl, {{"Person", "My List"}, {"Food", "carrots"}}, "AutoInc_Key");
        post(dm.ShopList_Tbl, {{"Person", "My List"}, {"Food", "onions"}}, "AutoInc_Key");
        post(dm.ShopList_Tbl, {{"Person", "Other"}, {"Food", "apples"}}, "AutoInc_Key");
        // The key of the last food in CanUsda_tbl, whatever the food table holds, is the key given
        // to Food_DB_Cur_Food_All_Nuts.
        dm.CanUsda_tbl.last();
        food = dm.CanUsda_tbl.fieldByName("Key").asInteger();
    }

    // Runs the word; each setup dialog is answered with OK (Cancel when it is still open after OK,
    // or with `cancel`). `afterwards` then runs in the same window, as the user goes on in it.
    Outcome run(const QStringList& arguments, bool cancel = false,
                const std::function<void(ReportingWindow&)>& afterwards = {}) {
        Outcome outcome;
        ReportDataModule dm;
        ReportingWindow window(dm);
        EXPECT_TRUE(window.startUp());
        window.show();
        // Shows during this run record this module and window, not SetUp's, which no longer exist.
        viewer->dm = &dm;
        viewer->window = &window;
        viewer->names.clear();
        viewer->pipelines.clear();
        viewer->texts.clear();
        viewer->states.clear();
        // Reading and dropping the pending texts makes said hold only what this word says.
        dialogs->takeTexts();
        // The dialog last recorded. Seeing it again on a later tick means OK did not close it, so
        // it is cancelled instead of being recorded twice.
        QWidget* answered = nullptr;
        QTimer answering;
        // Setup dialogs are modal and block inside runReportWord, so they are answered from this
        // timer, which fires inside their event loops every 5 ms.
        answering.setInterval(5);
        QObject::connect(&answering, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<SetupDialog*>(QApplication::activeModalWidget());
            // Ticks with no SetupDialog in front, or one already hidden, do nothing.
            if (!dialog || !dialog->isVisible()) return;
            const bool again = dialog == answered;
            if (!again) {
                SeenDialog seen;
                seen.name = dialog->objectName();
                if (auto* range = qobject_cast<DateRangeDialog*>(dialog)) seen.kind = range->reportKind();
                // Every SetupDialog reaching here is expected to carry cxLabel1, cxDateEdit1 and
                // cxDateEdit2.
                seen.caption = dialog->findChild<QLabel*>("cxLabel1")->text();
                seen.from = dialog->findChild<QDateEdit*>("cxDateEdit1")->date();
                seen.to = dialog->findChild<QDateEdit*>("cxDateEdit2")->date();
                // Taken before the button is clicked, so it shows what the word prepared before
                // the dialog acted.
                seen.state = Snapshot::of(dm);
                outcome.dialogs.push_back(seen);
                answered = dialog;
            }
            // cxButton2 is OK and cxButton1 is Cancel. For Glucose with key 999999, the first tick
            // presses OK and the dialog refuses it with a message; the next tick sees the same
            // dialog and presses Cancel, giving one dialog and ended true.
            dialog->findChild<QAbstractButton*>(cancel || again ? "cxButton1" : "cxButton2")->click();
        });
        answering.start();
        // The completion callback is the only way ended becomes true.
        pelmo::ui::runGuarded([&] { runReportWord(window, dm, arguments, [&] { outcome.ended = true; }); });
        // Stopped before the results are read and before afterwards runs, so no dialog opened
        // later is answered by the timer.
        answering.stop();
        outcome.shown = viewer->names;
        outcome.pipelines = viewer->pipelines;
        outcome.printed = viewer->texts;
        outcome.atPrint = viewer->states;
        outcome.after = Snapshot::of(dm);
        outcome.pipelineAfter = window.myReport().pipeline();
        // Rows in the window's people grid once the word is done; 2 means it lists both people
        // again.
        outcome.peopleListed = window.findChild<grid::GridView*>("DBGrid1")->model()->rowCount();
        outcome.said = dialogs->takeTexts();
        outcome.status = window.statusText();
        if (afterwards) {
            // The viewer works normally while afterwards runs, so its follow-up report can show.
            // The caller's setting is put back afterwards, because the failing test loops over
            // many words.
            const bool failing = std::exchange(viewer->failing, false);
            afterwards(window);
            viewer->failing = failing;
        }
        // Unhooked because dm and window are locals destroyed on return.
        viewer->dm = nullptr;
        viewer->window = nullptr;
        return outcome;
    }

    ScriptedDialogs* dialogs = nullptr;
    RecordingViewer* viewer = nullptr;
    TestProgramFolder folder;
    // Keys from addFixture, reused by every run because each run's module still finds those rows.
    int ann = 0, bob = 0, annDay1 = 0, annDay2 = 0, mealRow = 0, bobsFavorite = 0, recipe = 0, food = 0;
};

// How Person_Tbl must stand. None: neither range nor filter, both people. PersonRange and
// PersonFilter: on IDX_KEY with only Ann. CurrentPerson: no range or filter, with Ann as the
// current person.
enum class Prep { None, PersonRange, PersonFilter, CurrentPerson };

// Every word: what it prepares, the dialog it opens, what it prints over which main pipeline.
TEST_F(ReportCommandLineTest, EveryWordPreparesOpensItsDialogAndPrintsItsReport) {
    // Keys become the string arguments a command line would pass.
    const QString p = QString::number(ann), d = QString::number(annDay1), r = QString::number(mealRow),
                  k = QString::number(recipe), f = QString::number(bobsFavorite), c = QString::number(food);
    const auto M = ReportKind::MealDays;
    const struct {
        QStringList arguments;
        Prep prep;
        const char* narrowed; // the other table held to a key, with the rows it shows
        const char* dialog;   // its object name; empty: none
        std::optional<ReportKind> kind;
        const char* shown; // empty: nothing
        const char* pipeline;
    } cases[] = {
        {{"Personal_Data_Cur", p}, Prep::PersonRange, "", "", {}, "Personal Data Report", ""},
        {{"Personal_Data_All", p}, Prep::None, "", "", {}, "Personal Data Report", ""},
        {{"Personal_Calcs_Cur", p}, Prep::PersonRange, "", "", {}, "Personal Calculations Report", ""},
        {{"Personal_Calcs_All"}, Prep::None, "", "", {}, "Personal Calculations Report", ""},
        {{"Nutritional_Goals_Cur", p}, Prep::PersonRange, "", "", {}, "Nutritional Goals Report", ""},
        {{"Nutritional_Goals_All"}, Prep::None, "", "", {}, "Nutritional Goals Report", ""},
        {{"meal_list_by_day", p, d}, Prep::PersonFilter, "", "FormDateRange", M, "Meal List by Day", ""},
        {{"Meal_Days_Short_Cur", p, d}, Prep::PersonFilter, "", "FormDateRange", M, "Meal Days Short", ""},
        {{"Meal_Food_All_Nuts", p, r}, Prep::None, "Meals_tbl:1", "", {}, "Meal_Food_All_Nuts Production", "Meals_DB"},
        {{"mealchart1_cur", p, d}, Prep::PersonFilter, "", "FormDateRange", M, "Meal Days with Calories Percents", ""},
        {{"meal_days_pral", p, d}, Prep::PersonFilter, "", "FormDateRange", ReportKind::MealDaysPral,
         "Meal Days PRAL Production", ""},
        {{"Pictures_Cur", p}, Prep::PersonRange, "", "", {}, "Pictures Production", "Person_DB"},
        {{"Pictures_All"}, Prep::None, "", "", {}, "Pictures Production", "Person_DB"},
        {{"Meal_Day_Totals_Cur", p, d}, Prep::PersonFilter, "", "FormDateRange", M, "Meal_Days_Totals_more", ""},
        {{"Meal_Day_Totals_With_Weights_Cur", p}, Prep::PersonFilter, "", "FormDateRange", M,
         "Meal Days Totals With Weights", ""},
        {{"Recipe_Short_Cur", k}, Prep::None, "Recipe_tbl:1", "", {}, "Recipe_Short_Form Production", "Recipe_DB"},
        {{"Recipe_32_nuts", k}, Prep::None, "Recipe_tbl:1", "", {}, "Recipes_32_nuts Production", "Recipe_DB"},
        {{"Recipes_Full_Nutrition", k}, Prep::None, "Recipe_tbl:1", "", {}, "Recipes_Full_Nutrition Production",
         "Recipe_DB"},
        {{"Weights", p}, Prep::PersonFilter, "", "FormDateRange", ReportKind::Weights, "Weights Production", "Person_DB"},
        {{"Ketosis", p}, Prep::PersonFilter, "", "FormDateRange", ReportKind::Ketosis, "Ketosis Production", "Person_DB"},
        {{"Measurements", p}, Prep::PersonFilter, "", "FormDateRange", ReportKind::Measurements,
         "Measurements Production", "Person_DB"},
        {{"BloodPressure", p}, Prep::PersonFilter, "", "FormDateRange", ReportKind::BloodPressure,
         "BloodPressure Production", "Person_DB"},
        {{"Cholesterol", p}, Prep::PersonFilter, "", "FormDateRange", ReportKind::Cholesterol,
         "Cholesterol Production", "Person_DB"},
        {{"Exercise", p}, Prep::PersonFilter, "", "FormDateRange", ReportKind::Exercise, "Exercise Production",
         "Person_DB"},
        {{"Glucose", p}, Prep::PersonFilter, "", "FormDateRange", ReportKind::Glucose, "Glucose Production", "Person_DB"},
        {{"Medications", p}, Prep::PersonFilter, "", "FormDateRange", ReportKind::Medications,
         "Medications Production", "Person_DB"},
        {{"Favs_By_Food_List", p}, Prep::PersonRange, "", "", {}, "Favorites_By_Food Production", ""},
        {{"Favs_By_Food_Group_List", p}, Prep::PersonRange, "", "", {}, "Favorites_by_food_group Production", ""},
        {{"Favs_By_Food_Some_Nuts", p}, Prep::PersonRange, "", "", {}, "Favorites_by_food_32_nuts Production", ""},
        {{"Favs_By_Food_Group_Some_Nuts", p}, Prep::PersonRange, "", "", {},
         "Favorites_by_food_group_32_nuts Production", ""},
        {{"Favs_All_Persons_All_Nuts", p}, Prep::None, "", "", {}, "Favorites_by_person_all_nutrients Production", ""},
        {{"Favorites_All_Nuts", f}, Prep::None, "Favorites_Tbl:1", "", {}, "Favorites_All_Nuts Production",
         "Favorites_DB"},
        {{"Favorites_PRAL", p}, Prep::PersonRange, "", "", {}, "Favorites PRAL Production", ""},
        {{"ShoppingList_Cur", "My List"}, Prep::None, "ShopList_Tbl:2", "", {}, "Shopping_List Production",
         "ShopList_DB"},
        {{"ShoppingList_All", p}, Prep::None, "", "", {}, "Shopping_List Production", "ShopList_DB"},
        {{"FoodDB_by_food"}, Prep::None, "", "", {}, "Food_DB_By_Food Production", ""},
        {{"FoodDB_by_food_group"}, Prep::None, "", "", {}, "Food_DB_By_Food_Group Production", ""},
        {{"FoodDB_by_food_group_some_nuts"}, Prep::None, "", "", {}, "Food_DB_By_Food_Group_32_Nuts Production", ""},
        {{"FoodDB_by_food_some_nuts"}, Prep::None, "", "", {}, "Food_DB_By_Food_32_Nuts Production", ""},
        {{"Food_DB_Cur_Food_All_Nuts", c}, Prep::None, "CanUsda_tbl:1", "", {},
         "Food_DB_Current_Food_All_Nuts Production", ""},
        {{"Food_DB_All"}, Prep::None, "", "", {}, "Food_DB_All_Nuts Production", ""},
        {{"Food_DB_PRAL"}, Prep::None, "", "", {}, "Food DB PRAL Production", ""},
        {{"vitalog", p}, Prep::PersonFilter, "", "FormVlgPicker", {}, "Vitalog by Date Production", ""},
        {{"Percent_Daily_Values"}, Prep::None, "", "", {}, "Percent Daily Values Production", ""},
        {{"Diabetic", p}, Prep::CurrentPerson, "", "FormDiabetic", {}, "Daily Diabetic Report", ""},
        {{"Daily_Values_Plans"}, Prep::None, "", "", {}, "Daily Values Plans Production", ""},
        {{"DRI_Plans"}, Prep::None, "", "", {}, "DRI Plans Production", ""},
        {{"netcalories", p}, Prep::PersonFilter, "", "FormDateRange", ReportKind::NetCalories,
         "Net Calories Production", ""},
        {{"nutrientaverages", p}, Prep::PersonFilter, "", "FormNutPicker", {}, "Nutrient Averages Report", ""},
    };
    // Pins the table at 49 rows, so a row dropped by mistake fails here.
    EXPECT_EQ(std::size(cases), 49u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // Each row runs in a fresh window with every dialog answered with OK.
        const Outcome o = run(c.arguments);
        EXPECT_TRUE(o.ended);
        // An empty dialog string means the word must open none.
        ASSERT_EQ(o.dialogs.size(), *c.dialog ? 1u : 0u);
        if (*c.dialog) {
            EXPECT_EQ(o.dialogs[0].name, c.dialog);
            EXPECT_EQ(o.dialogs[0].kind, c.kind);
        }
        ASSERT_EQ(o.shown, *c.shown ? QStringList{c.shown} : QStringList{});
        if (*c.shown) {
            EXPECT_EQ(o.pipelines, QStringList{c.pipeline});
        }
        // The preparation as the dialog (or else the report, or else the end) found it.
        const Snapshot& s = *c.dialog ? o.dialogs[0].state : !o.atPrint.empty() ? o.atPrint[0] : o.after;
        EXPECT_EQ(s.narrowed, *c.narrowed ? QStringList{c.narrowed} : QStringList{});
        switch (c.prep) {
        case Prep::None:
            EXPECT_FALSE(s.personRanged || s.personFiltered);
            EXPECT_EQ(s.people, 2);
            break;
        case Prep::PersonRange:
            EXPECT_EQ(s.personIndex, "IDX_KEY");
            EXPECT_TRUE(s.personRanged && !s.personFiltered);
            EXPECT_EQ(s.people, 1);
            break;
        case Prep::PersonFilter:
            EXPECT_EQ(s.personIndex, "IDX_KEY");
            EXPECT_TRUE(s.personFiltered && !s.personRanged);
            EXPECT_EQ(s.people, 1);
            break;
        case Prep::CurrentPerson:
            EXPECT_FALSE(s.personRanged || s.personFiltered);
            EXPECT_EQ(s.currentPerson, ann);
            break;
        }
        // Every date-range dialog except Net Calories must say it is about the current person.
        if (QString::fromLatin1(c.dialog) == "FormDateRange" && c.kind != ReportKind::NetCalories) {
            EXPECT_EQ(o.dialogs[0].caption, "Current Person is:");
        }
        // No word in the table may say anything when given valid keys.
        EXPECT_EQ(o.said, QStringList{});
    }
}

TEST_F(ReportCommandLineTest, TheDialogOpensOnTheDayGivenOrTheLastWeekWithoutRows) {
    const QString p = QString::number(ann);
    // One of the person's days: both dates that day, and only it prints.
    Outcome o = run({"meal_list_by_day", p, QString::number(annDay2)});
    ASSERT_EQ(o.dialogs.size(), 1u);
    EXPECT_EQ(o.dialogs[0].from, QDate(2026, 3, 9));
    EXPECT_EQ(o.dialogs[0].to, QDate(2026, 3, 9));
    EXPECT_EQ(o.printed, QStringList{"Party"});
    // Another person's day is not one of hers: the dialog takes her own days.
    o = run({"meal_list_by_day", p, QString::number(annDay2 + 1)});
    ASSERT_EQ(o.dialogs.size(), 1u);
    EXPECT_EQ(o.dialogs[0].from, QDate(2026, 3, 2));
    EXPECT_EQ(o.dialogs[0].to, QDate(2026, 3, 9));
    EXPECT_EQ(o.printed, QStringList{"Workday|Party"});

    // Without weights: the last week up to today.
    o = run({"Weights", p});
    ASSERT_EQ(o.dialogs.size(), 1u);
    EXPECT_EQ(o.dialogs[0].from, QDate::currentDate().addDays(-7));
    EXPECT_EQ(o.dialogs[0].to, QDate::currentDate());

    // A cancelled dialog ends the program without a report.
    o = run({"Weights", p}, true);
    EXPECT_TRUE(o.ended);
    EXPECT_TRUE(o.shown.isEmpty());
}

TEST_F(ReportCommandLineTest, AnUnknownPersonIsRefusedByTheDialogAndCancelEnds) {
    // 999999 names nobody, so the filtered person table shows 0 rows. OK is refused with the
    // message, then the timer cancels.
    const Outcome o = run({"Glucose", "999999"});
    ASSERT_EQ(o.dialogs.size(), 1u);
    EXPECT_EQ(o.dialogs[0].state.people, 0);
    EXPECT_EQ(o.said, QStringList{"That person is not in the people database. Try again or cancel.."});
    EXPECT_TRUE(o.shown.isEmpty());
    EXPECT_TRUE(o.ended);
}

TEST_F(ReportCommandLineTest, WordsNotInTheTableLeaveTheWindowOpenAndPrintNothing) {
    const QString p = QString::number(ann), d = QString::number(annDay1);
    // An empty line, the _All forms of these words, "weights" in lower case, and "Weights 7" as a
    // single argument all miss the table. Matching is case-sensitive and on the whole first
    // argument.
    for (const QStringList& arguments : {QStringList{}, QStringList{"Meal_Days_Short_All", p, d},
                                         QStringList{"Meal_Day_Totals_All", p, d}, QStringList{"mealchart1_all", p, d},
                                         QStringList{"weights", p}, QStringList{"Weights " + p}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Outcome o = run(arguments);
        // An unknown word neither ends the program nor says anything; the window simply stays
        // open.
        EXPECT_FALSE(o.ended);
        EXPECT_TRUE(o.dialogs.empty());
        EXPECT_TRUE(o.shown.isEmpty());
        EXPECT_TRUE(o.said.isEmpty());
    }
}

// Each name is compared whole as a value. "My" matches no list although "My List" starts with it,
// and names with quotes or semicolons match none, so the report shows with no rows.
TEST_F(ReportCommandLineTest, AListNameIsOneArgumentBoundAsAValue) {
    const struct {
        QString name;
        QStringList printed;
    } cases[] = {
        {"My List", {"carrots|onions"}},
        {"My", {""}},
        {"Other' OR '1'='1", {""}},
        {"1; DROP TABLE shoplist", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const Outcome o = run({"ShoppingList_Cur", c.name});
        EXPECT_TRUE(o.ended);
        EXPECT_EQ(o.printed, c.printed);
    }
    // The lists are all still there.
    const Outcome all = run({"ShoppingList_All"});
    EXPECT_EQ(all.printed, QStringList{"carrots|onions|apples"});
    // An empty list name counts as a missing key, like an empty number, and leaves the window
    // open.
    const Outcome empty = run({"ShoppingList_Cur", ""});
    EXPECT_EQ(empty.said, QStringList{"Cannot print the report \"ShoppingList_Cur\": a key is missing."});
    EXPECT_FALSE(empty.ended);
}

// Keys are refused before anything is prepared: the message, the window open, nothing shown.
TEST_F(ReportCommandLineTest, KeysThatAreNotOneToEighteenDigitsAreRefusedBeforeAnythingIsPrepared) {
    // Twenty digits, two more than allowed.
    const QString tooLong = QString(20, u'7');
    const struct {
        QStringList arguments;
        QString message;
    } cases[] = {
        {{"Weights", ""}, "Cannot print the report \"Weights\": a key is missing."},
        {{"Weights"}, "Cannot print the report \"Weights\": a key is missing."},
        {{"meal_list_by_day", QString::number(ann)}, "Cannot print the report \"meal_list_by_day\": a key is missing."},
        {{"Weights", "abc"}, "Cannot print the report \"Weights\": \"abc\" is not a valid key."},
        {{"Weights", "12a"}, "Cannot print the report \"Weights\": \"12a\" is not a valid key."},
        {{"Weights", "-3"}, "Cannot print the report \"Weights\": \"-3\" is not a valid key."},
        {{"Weights", "1e3"}, "Cannot print the report \"Weights\": \"1e3\" is not a valid key."},
        {{"Weights", " 7"}, "Cannot print the report \"Weights\": \" 7\" is not a valid key."},
        {{"Weights", tooLong}, "Cannot print the report \"Weights\": \"" + tooLong + "\" is not a valid key."},
        {{"Weights", "1; DROP TABLE meals"},
         "Cannot print the report \"Weights\": \"1; DROP TABLE meals\" is not a valid key."},
        {{"Recipe_Short_Cur", "\"5\""}, "Cannot print the report \"Recipe_Short_Cur\": \"\"5\"\" is not a valid key."},
        {{"Diabetic", "1\n2"}, "Cannot print the report \"Diabetic\": \"1\n2\" is not a valid key."},
        {{"Favorites_All_Nuts", QString::fromUtf8("\u0661\u0662")},
         QString::fromUtf8("Cannot print the report \"Favorites_All_Nuts\": \"\u0661\u0662\" is not a valid key.")},
        {{"Meal_Food_All_Nuts", QString::number(ann), "r"},
         "Cannot print the report \"Meal_Food_All_Nuts\": \"r\" is not a valid key."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Outcome o = run(c.arguments);
        EXPECT_EQ(o.said, QStringList{c.message});
        // The status line is the message with CR turned into LF and the ends trimmed. "1\n2" keeps
        // its inner newline.
        EXPECT_EQ(o.status, QString(c.message).replace(u'\r', u'\n').trimmed());
        EXPECT_FALSE(o.ended);
        EXPECT_TRUE(o.dialogs.empty());
        EXPECT_TRUE(o.shown.isEmpty());
        // The refusal comes before any preparation, so the tables stand as in a window no word
        // touched.
        EXPECT_FALSE(o.after.personRanged || o.after.personFiltered);
        EXPECT_EQ(o.after.currentPerson, -1);
        EXPECT_TRUE(o.after.narrowed.isEmpty());
    }
    // Nothing was changed: every meal row and person is still there.
    const Outcome o = run({"Meal_Food_All_Nuts", QString::number(ann), QString::number(mealRow - 1)});
    EXPECT_EQ(o.atPrint.at(0).narrowed, QStringList{"Meals_tbl:1"});
    EXPECT_EQ(o.atPrint.at(0).people, 2);
    // Eighteen nines is the largest key accepted. 999999999999999999 is below 2^63-1, about
    // 9.22e18, so any accepted key fits in a signed 64-bit integer, which twenty digits might not.
    EXPECT_TRUE(isReportKey(QString(18, u'9')));
}

// A word whose report fails leaves the window open for the user; whatever the word prepared, and
// whatever its dialog switched on, is undone as the word found it, so that the people grid and
// later reports cover every person again.
TEST_F(ReportCommandLineTest, AWordWhoseReportFailsUndoesWhatItPreparedAndLaterReportsCoverEveryone) {
    const QString p = QString::number(ann), d = QString::number(annDay1), r = QString::number(mealRow),
                  k = QString::number(recipe), f = QString::number(bobsFavorite), c = QString::number(food);
    // A run with no word gives the baseline every failed word must return to.
    const Outcome fresh = run({});
    EXPECT_EQ(fresh.after.people, 2);
    const auto check = [&](const QStringList& arguments) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        bool personalDataCoversBoth = false;
        const Outcome o = run(arguments, false, [&](ReportingWindow& window) {
            // The follow-up runs in the same window, as the user would. Its last printed text must
            // name both Ann and Bob, so no person range or filter survived.
            window.runMenuCommand("PersonNameandAddress1");
            const QString printed = viewer->texts.isEmpty() ? QString() : viewer->texts.back();
            personalDataCoversBoth = printed.contains("Ann Walker") && printed.contains("Bob Stone");
        });
        EXPECT_FALSE(o.ended);
        // Exactly one message per failed word, either the viewer's failure or the store's.
        EXPECT_EQ(o.said.size(), 1) << o.said.join(u'|').toStdString();
        // The whole snapshot text is compared, covering the person index, range, filter, current
        // person, narrowed tables and date filters together.
        EXPECT_EQ(o.after.text(), fresh.after.text());
        EXPECT_EQ(o.pipelineAfter, fresh.pipelineAfter);
        EXPECT_EQ(o.peopleListed, 2);
        EXPECT_TRUE(personalDataCoversBoth);
    };

    // The viewer fails as each word's report shows.
    viewer->failing = true;
    for (const QStringList& arguments :
         {QStringList{"Personal_Data_Cur", p}, QStringList{"meal_list_by_day", p, d},
          QStringList{"Meal_Food_All_Nuts", p, r}, QStringList{"mealchart1_cur", p, d},
          QStringList{"Pictures_Cur", p}, QStringList{"Meal_Day_Totals_With_Weights_Cur", p},
          QStringList{"Recipe_Short_Cur", k}, QStringList{"Weights", p}, QStringList{"Glucose", p},
          QStringList{"Favs_By_Food_List", p}, QStringList{"Favs_By_Food_Group_List", p},
          QStringList{"Favorites_All_Nuts", f}, QStringList{"ShoppingList_Cur", "My List"},
          QStringList{"Food_DB_Cur_Food_All_Nuts", c}, QStringList{"vitalog", p}, QStringList{"Diabetic", p},
          QStringList{"netcalories", p}, QStringList{"nutrientaverages", p}})
        check(arguments);
    viewer->failing = false;

    // The template is gone from "Production Reports": the store's message, the same undoing.
    {
        ReportDataModule dm;
        ReportingWindow window(dm);
        ASSERT_TRUE(window.startUp());
        // The explorer's item table is opened here only if the window's start left it closed.
        db::Table& items = window.explorer().tblItem;
        if (!items.active()) items.open();
        ASSERT_TRUE(items.locate("Name", "Weights Production"));
        items.remove();
    }
    // Runs last, since any later Weights run would also find the template missing.
    check({"Weights", p});
}

} // namespace
