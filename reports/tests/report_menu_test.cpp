// The reporting window's menu: its items as the user sees them, and the patterns its report items
// print by, with the recording viewer and scripted dialogs.
#include "platform/report/archive.h"
#include "platform/report/template.h"
#include "platform/report/viewer.h"
#include "platform/ui/links.h"
#include "platform/ui/scripted_dialogs.h"
#include "reports/date_range_dialog.h"
#include "reports/report_builder_help.h"
#include "reports/report_data_module.h"
#include "reports/report_explorer.h"
#include "reports/reporting_window.h"
#include "reports/template_report.h"
#include "reports/template_store.h"
#include "testsupport/report_fixture.h"
#include "testsupport/test_program_folder.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace pelmo::reports;
using pelmo::test::TestProgramFolder;
using pelmo::ui::ScriptedDialogs;

namespace {

// The menu as the user walks it: "caption path|item name", sub-menus before their items.
void walk(const QList<QAction*>& actions, const QString& path, QStringList& out) {
    // Each visible entry becomes one line of its caption path, joined by " / ", then "|" and an
    // object name. Captions keep their ampersands as written. For example, the "&About" item under
    // "&Help" gives "&Help / &About|About1", after the line "&Help|Help1" for the sub-menu itself.
    for (QAction* action : actions) {
        // Separators have no caption or object name, so they are left out of the list altogether.
        if (action->isSeparator()) continue;
        const QString here = path.isEmpty() ? action->text() : path + " / " + action->text();
        // A sub-menu records its menu's object name rather than the action's, and it is listed
        // before its items because the recursion comes after its own line (depth first).
        if (QMenu* menu = action->menu()) {
            out << here + "|" + menu->objectName();
            walk(menu->actions(), here, out);
        } else {
            out << here + "|" + action->objectName();
        }
    }
}

// A viewer that records what it is asked to show, and the favorites' index at that moment, and
// fails when told to.
class IndexWatchingViewer : public report::Viewer {
public:
    // Keeps a reference to the data module, which must outlive this viewer, so each show can read
    // the favorites table's current index.
    explicit IndexWatchingViewer(ReportDataModule& dm) : dm_(dm) {}
    // Records the index name and the report name before it may throw. A failing show therefore
    // still leaves evidence of the index that was active while printing.
    void show(const report::Document&, const report::ViewOptions& options) override {
        indexes << dm_.Favorites_Tbl.indexName();
        shown << options.name;
        // Throwing after the records are taken lets the caller's clean-up run against a show that
        // did happen.
        if (fail) throw std::runtime_error("The printer is out of paper.");
    }
    QStringList indexes, shown;
    bool fail = false;

private:
    ReportDataModule& dm_;
};

class ReportMenuTest : public pelmo::test::ReportFixture {
protected:
    // The window is built on the fixture's data module and must start up before the "Production
    // Reports" folder is added. The folder's parent is -1. Once the window is shown, the data
    // module's state must hold that folder's id, which the template items look in.
    void SetUp() override {
        ReportFixture::SetUp();
        window = std::make_unique<ReportingWindow>(dm);
        ASSERT_TRUE(window->startUp());
        production = window->templates().addFolder("Production Reports", -1);
        window->show();
        ASSERT_EQ(dm.state.ProductionFolderId, production);
    }
    // Tears down in reverse order of SetUp: window first, then the fixture. The URL opener is then
    // reset to empty, because the help test installs one that captures a local list by reference.
    void TearDown() override {
        window.reset();
        ReportFixture::TearDown();
        pelmo::ui::setUrlOpener({});
    }

    // A template listing one field of its pipeline's rows, titled with its name.
    void addTemplate(const QString& name, const QString& pipeline = {}, const QString& field = {}) {
        // Builds a definition whose title band has a label reading the template's name. A viewer's
        // texts therefore start with the name, followed by one line per row when a field is given.
        report::ReportDef def;
        def.name = name;
        def.body.pipeline = pipeline;
        report::Band title;
        title.kind = report::BandKind::Title;
        report::Component label(report::ComponentKind::Label, "Title");
        label.rect = QRectF(0, 0, 100, 5);
        label.text = name;
        title.components.push_back(label);
        def.body.bands.push_back(title);
        // With no field, only the title band exists and no pipeline is named. The shopping list
        // check uses this to see a caller's pipeline fill the gap.
        if (!field.isEmpty()) {
            report::Band detail;
            report::Component text(report::ComponentKind::DataText, "Value");
            text.rect = QRectF(0, 0, 100, 5);
            text.pipeline = pipeline;
            text.field = field;
            detail.components.push_back(text);
            def.body.bands.push_back(detail);
        }
        // The definition is serialised and stored in the production folder under its name, where
        // the menu items look for "<something> Production".
        window->templates().addTemplate(production, name, report::writeTemplate(def));
    }

    // Returns the new person's key, which the dated rows below refer to.
    int addPerson(const QString& name) { return pelmo::test::addPerson(dm, name); }

    // An empty item adds no column values. Otherwise it fills Field_Name, so the Vitalog rows can
    // be told apart as "Water" and "Coffee".
    void addDated(db::Table& table, int person, const QDate& day, const QString& item = {}) {
        pelmo::test::addDated(dm, table, person, day,
                              item.isEmpty() ? pelmo::test::ColumnValues{}
                                             : pelmo::test::ColumnValues{{"Field_Name", item}});
    }

    // Answers the next setup dialog: `step` on it, then a click on `button`.
    void answerSetup(const char* button, std::function<void(QWidget&)> step = {}) {
        // Queued with a zero delay, the lambda runs only once the event loop spins, which is
        // inside the modal dialog that the following trigger opens. It must therefore be queued
        // before the trigger. The ASSERT only leaves the lambda, not the test.
        QTimer::singleShot(0, [button, step] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            if (step) step(*dialog);
            // The button is looked up by object name on whatever modal widget is active at that
            // moment.
            dialog->findChild<QAbstractButton*>(button)->click();
        });
    }

    // Uses EXPECT rather than ASSERT because ASSERT cannot return from a function with a value. A
    // bad name is reported and the caller gets null.
    QAction* item(const char* name) {
        auto* action = window->findChild<QAction*>(name);
        EXPECT_NE(action, nullptr) << name;
        return action;
    }

    // Names come from the fixture's recording viewer, in the order the reports were shown.
    QStringList shownNames() const {
        QStringList names;
        for (const auto& shown : viewer->shown()) names << shown.name;
        return names;
    }

    std::unique_ptr<ReportingWindow> window;
    // Filled by SetUp with the id that addFolder returns. Every addTemplate call stores into this
    // folder.
    int production = 0;
};

TEST_F(ReportMenuTest, TheMenuOffersEveryItemInItsOrderWithItsCaption) {
    QStringList menu;
    // Starts from the bar named MainMenu1, so items outside that bar are not part of the
    // comparison.
    walk(window->findChild<QMenuBar*>("MainMenu1")->actions(), {}, menu);
    const QString pre = "&Pre-Written Reports";
    const QString favorites = pre + " / &Favorites", food = pre + " / Food Database (&USDA, CNF)",
                  meals = pre + " / &Meal Days", tracker = pre + " / Progress &Tracker", recipes = pre + " / &Recipes";
    const QStringList expected = {
        pre + "|PreWrittenReports1",
        pre + " / Daily Diabetic Report|MealsMedsandGlucose1",
        pre + " / Daily Values Plans|DailyValuesPlans1",
        pre + " / DRI Plans (Dietary Reference Intakes)|DRIPlansDietaryReferenceIntakes1",
        favorites + "|FavoritesReports1",
        favorites + " / &Favorites Sorted by Food (List)|Favorites1",
        favorites + " / Favorites &Sorted by Food Group (List)|FavoritesSortedbyFoodGroup1",
        favorites + " / Favorites Sorted by &Food (some nutrients)|FavoritesSortedbyFoodsomenutrients1",
        favorites + " / Favorites Sorted by Food &Group (some nutrients)|FavoritesSortedbyFoodGroupsomenutrients1",
        favorites + " / Favorites By Person (all Nutrients)|FavoritesByPersonallNutrients1",
        favorites + " / Favorites by Person (with Chart, some nutrients)|FavoritesbyPersonwithChartsomenutrients1",
        favorites + " / Favorites Potential Renal Acid Load|FavoritesPotentialRenalAclidLoad1",
        food + "|FoodDatabaseReports1",
        food + " / &Food Database Report by Food  Pro/Fat/Carb/Atkins|FoodDatabasebyFood1",
        food + " / Food &Database Sorted by Food Group Pro/Fat/Carb/Atkins|FoodDatabasebyFoodGroup1",
        food + " / Food Database &Sorted by Food (32 nutrients)|FoodDatabaseSortedbyFoodsomenutrients1",
        food + " / Food Database Sorted by &Food Group (32 nutrients)|FoodDatabaseSortedbyFoodGroupsomenutrients1",
        food + " / Food DB All Nutrients (big report)|FoodDBAllNutrientsbigreport1",
        food + " / Food DB Potential Renal Acid Load|FoodDBPotentialRenalAcidLoad1",
        meals + "|MealDaysReports1",
        meals + " / Meal List by Day|MealListbyDay1",
        meals + " / &Meal Days -Short|MealDays1",
        meals + " / Meal &Days - Totals with Weights|MealDaysTotals1",
        meals + " / Meal Days &Total Nutrition and Goals|MealDaysTotalNutrition1",
        meals + " / Meal Days Nutrient Averages|MealDaysAverages1",
        meals + " / Meal Day Pct Calories (charts)|MealDayCaloriesPctChart1",
        meals + " / Meal Days Potential Renal Acid Load|MealDaysPotentialRenalAcidLoad1",
        pre + " / Net Calories|NetCalories1",
        pre + " / &Nutritional Goals|Goalsreport1",
        pre + " / Personal &Data|PersonNameandAddress1",
        pre + " / Personal Calcs|PersonalCalculations1",
        tracker + "|ProgressTrackerReports1",
        tracker + " / &Blood Glucose|BloodGlucose1",
        tracker + " / &Blood Pressure|BloodPressure1",
        tracker + " / &Cholesterol|Cholesterol1",
        tracker + " / &Exercise|Exercise1",
        tracker + " / &Vitalog|Vitalog2",
        tracker + " / &Ketosis|Ketosis1",
        tracker + " / &Measurements|Measurements1",
        tracker + " / Me&dications|Medications1",
        tracker + " / &Weights|Weightsbydate1",
        pre + " / &Pictures|Pictures1",
        recipes + "|RecipesReports1",
        recipes + " / &Recipes - Full Nutrition|Recipes1",
        recipes + " / Recipes - &A Few Nutrients|Recipesafewnutrients1",
        recipes + " / Recipes - &Short Form|RecipesShortForm1",
        pre + " / &Shopping List|ShoppingList1",
        "Design Your Own Reports|DesignYourOwnReports1",
        "&Archive Reader|ArchiveReader1",
        "&Help|Help1",
        "&Help / &Help|Help2",
        "&Help / &Read \"Learning Report Builder\" Manual (pdf)|ReadLearningReportBuilderManualpdf1",
        "&Help / &Download \"Learning Report Builder\"|DownloadLearningReportBuilder1",
        "&Help / Read \"Learn RAP\" &Manual (pdf)|ReadLearnRAPManualpdf1",
        "&Help / &About|About1",
        "E&xit|Exit1",
    };
    // The whole list is compared at once, so a changed caption, accelerator, spacing, object name
    // or order fails the test. A separator added anywhere does not.
    EXPECT_EQ(menu, expected);
}

// "Design Your Own Reports" works from the start, before the button was ever pressed, and opens the
// one explorer the button opens.
TEST_F(ReportMenuTest, DesignYourOwnReportsOpensTheExplorerAsTheButtonDoesFromTheStart) {
    // The item must be enabled before the launch button has ever been clicked.
    QAction* design = item("DesignYourOwnReports1");
    EXPECT_TRUE(design->isEnabled());
    design->trigger();
    // Exactly one explorer child exists after the first trigger.
    const QList<ReportExplorerWindow*> opened = window->findChildren<ReportExplorerWindow*>();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0]->isVisible());
    EXPECT_EQ(window->statusText(), "Explorer Launch Successful.");
    opened[0]->close();
    // After the explorer is closed, the launch button must bring back that same explorer rather
    // than create a second one. The child list must still equal the first one.
    window->findChild<QPushButton*>("btnLaunch")->click();
    EXPECT_EQ(window->findChildren<ReportExplorerWindow*>(), opened);
    EXPECT_TRUE(opened[0]->isVisible());
    EXPECT_TRUE(design->isEnabled());
    // Neither path may raise a message.
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
}

// Each pattern prints its template or report by the menu item, or says why not.
TEST_F(ReportMenuTest, TemplateItemsPrintTheirTemplateFromProductionReportsOrSayItIsMissing) {
    // Ann's row is the one the template's Person field prints, so her name shows up in the
    // viewer's texts.
    addPerson("Ann Walker");
    addTemplate("Daily Values Plans Production", "Person_DB", "Person");
    // The menu item prints the template named after it with " Production" added, found in the
    // production folder.
    item("DailyValuesPlans1")->trigger();
    ASSERT_EQ(shownNames(), QStringList{"Daily Values Plans Production"});
    // Template-based items archive under "ReportArchive". Built-in reports keep their own names,
    // as checked further down.
    EXPECT_EQ(viewer->shown().back().options.archiveName, "ReportArchive");
    EXPECT_TRUE(viewer->shown().back().texts().contains("Ann Walker"));
    // A successful print leaves its definition loaded in the window's report object.
    ASSERT_TRUE(window->myReport().loaded().has_value());
    EXPECT_EQ(window->myReport().loaded()->name, "Daily Values Plans Production");

    // A template that is not shipped yet: the store's message, nothing printed, nothing kept loaded.
    item("RecipesShortForm1")->trigger();
    // The looked-up name can differ from the caption, here "Recipe_Short_Form Production". The
    // store's message names both the report and the folder.
    EXPECT_EQ(dialogs->takeTexts(),
              QStringList{"The report \"Recipe_Short_Form Production\" is not in the folder \"Production Reports\"."});
    // A damaged one: the loader's message.
    window->templates().addTemplate(production, "Pictures Production", "{not a template");
    item("Pictures1")->trigger();
    const QStringList said = dialogs->takeTexts();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains("Pictures Production")) << said[0].toStdString();
    EXPECT_EQ(viewer->shown().size(), 1);
    EXPECT_FALSE(window->myReport().loaded().has_value());

    // The pipeline a caller sets walks a template that names none; a template's own is kept.
    addTemplate("Shopping_List Production");
    // The set pipeline is applied only to a template whose body names none. Loading the Person_DB
    // template afterwards keeps Person_DB, even though ShopList_DB is still set.
    window->myReport().setPipeline("ShopList_DB");
    window->myReport().load("Shopping_List Production");
    EXPECT_EQ(window->myReport().loaded()->body.pipeline, "ShopList_DB");
    window->myReport().load("Daily Values Plans Production");
    EXPECT_EQ(window->myReport().loaded()->body.pipeline, "Person_DB");

    // The built-in reports keep their own archive names.
    item("PersonNameandAddress1")->trigger();
    EXPECT_EQ(viewer->shown().back().options.archiveName, "Personal_Data_Archive");
    // The daily diabetic report asks its own set-up first; cancelled, it prints nothing.
    const int printed = int(viewer->shown().size());
    QString asked;
    // A repeating 5 ms poll rather than a single shot. It waits until a visible modal exists,
    // answers only the first one (asked stays set after that), and cancels it with cxButton1.
    QTimer answering;
    answering.setInterval(5);
    QObject::connect(&answering, &QTimer::timeout, [&asked] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible() || !asked.isEmpty()) return;
        asked = dialog->objectName();
        dialog->findChild<QAbstractButton*>("cxButton1")->click();
    });
    answering.start();
    item("MealsMedsandGlucose1")->trigger();
    // Stopped as soon as trigger returns, so the poll cannot answer dialogs in later code.
    answering.stop();
    EXPECT_EQ(asked, "FormDiabetic");
    EXPECT_EQ(int(viewer->shown().size()), printed);
}

// Two people each get one weight on neighbouring days. The template prints the Person field of
// Person_DB.
TEST_F(ReportMenuTest, ARangedTemplateDropsThePersonFilterUnlessThisPersonOnlyAndAlwaysTheDateFilter) {
    const int ann = addPerson("Ann Walker");
    const int bob = addPerson("Bob Stone");
    addDated(dm.Weights_Tbl, ann, QDate(2026, 3, 2));
    addDated(dm.Weights_Tbl, bob, QDate(2026, 3, 3));
    addTemplate("Weights Production", "Person_DB", "Person");

    // Each case sets CheckBox1, then answers the setup dialog: cxButton2 prints and cxButton1
    // cancels. It then expects a print or none, and a count of visible people afterwards.
    const struct {
        bool thisPersonOnly;
        const char* button;
        bool printed;
        int peopleAfter;
    } cases[] = {
        {false, "cxButton2", true, 2},
        {true, "cxButton2", true, 1},
        {false, "cxButton1", false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.thisPersonOnly << ' ' << c.button);
        auto* only = window->findChild<QCheckBox*>("CheckBox1");
        // Clicks only when the state differs, since the checkbox keeps its state from the previous
        // case.
        if (only->isChecked() != c.thisPersonOnly) only->click();
        const int before = int(viewer->shown().size());
        answerSetup(c.button);
        item("Weightsbydate1")->trigger();
        // Exactly one new show when printed, none when cancelled.
        ASSERT_EQ(int(viewer->shown().size()), before + (c.printed ? 1 : 0));
        if (c.printed) {
            // In both printed cases only Ann's row appears. The person filter is in force while
            // printing, whether or not the checkbox is set.
            EXPECT_EQ(viewer->shown().back().texts(), (QStringList{"Weights Production", "Ann Walker"}));
        }
        // Afterwards the person filter stays only with CheckBox1 checked: 1 person visible instead
        // of 2. Cancelling also leaves it off.
        EXPECT_EQ(dm.Person_Tbl.filtered(), c.thisPersonOnly);
        EXPECT_EQ(dm.Person_Tbl.recordCount(), c.peopleAfter);
        // The weights table's filter never outlasts the report, in any case.
        EXPECT_FALSE(dm.Weights_Tbl.filtered());
        EXPECT_TRUE(dialogs->takeTexts().isEmpty());
    }
}

// The menu ranges the PRAL meal days as any meal days; the other items their own kinds.
TEST_F(ReportMenuTest, EachRangedItemOpensTheDateRangeForItsKind) {
    // Each item's date-range dialog is read for its kind and then cancelled. The renal acid load
    // item must report MealDays, like the other meal day items.
    addPerson("Ann Walker");
    const struct {
        const char* item;
        ReportKind kind;
    } cases[] = {
        {"MealDaysPotentialRenalAcidLoad1", ReportKind::MealDays},
        {"MealListbyDay1", ReportKind::MealDays},
        {"MealDaysTotals1", ReportKind::MealDays},
        {"BloodGlucose1", ReportKind::Glucose},
        {"Medications1", ReportKind::Medications},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        std::optional<ReportKind> kind;
        // If no DateRangeDialog is active, the lambda returns early and kind stays empty, so the
        // comparison below fails instead of crashing.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<DateRangeDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            kind = dialog->reportKind();
            dialog->findChild<QAbstractButton*>("cxButton1")->click();
        });
        item(c.item)->trigger();
        EXPECT_EQ(kind, c.kind);
    }
    // Every dialog was cancelled, so nothing was shown.
    EXPECT_TRUE(viewer->shown().isEmpty());
}

TEST_F(ReportMenuTest, FavoritesInFoodGroupOrderGoBackToFoodOrderAlsoWhenTheViewerFails) {
    // This test's viewer replaces the fixture's, so shows are recorded here and not in the fixture
    // viewer's list.
    auto* watching = new IndexWatchingViewer(dm);
    report::Viewer::setInstance(watching);
    addPerson("Ann Walker");
    for (const char* name : {"Favorites_by_food_group Production", "Favorites_by_food_32_nuts Production",
                             "Favorites_by_food_group_32_nuts Production"})
        addTemplate(name, "Favorites_DB", "Food");
    // Every favorites item runs once with a working viewer and once with one that throws.
    for (bool fail : {false, true}) {
        watching->fail = fail;
        for (const char* name : {"FavoritesSortedbyFoodGroup1", "FavoritesSortedbyFoodsomenutrients1",
                                 "FavoritesSortedbyFoodGroupsomenutrients1"}) {
            SCOPED_TRACE(::testing::Message() << name << (fail ? " failing" : ""));
            watching->indexes.clear();
            item(name)->trigger();
            // A single recorded entry means show ran once, under the food group index. The table
            // must be back on PERSONKEY_FOOD and active afterwards, even when show threw.
            EXPECT_EQ(watching->indexes, QStringList{"PERSONKEYFOODGROUPFOOD"});
            EXPECT_EQ(dm.Favorites_Tbl.indexName(), "PERSONKEY_FOOD");
            EXPECT_TRUE(dm.Favorites_Tbl.active());
            // The thrown message reaches the user as a dialog text. On success there is none.
            EXPECT_EQ(dialogs->takeTexts(), fail ? QStringList{"The printer is out of paper."} : QStringList());
        }
    }
}

TEST_F(ReportMenuTest, VitalogByItemAndByDatePickTheirIndexAndTemplate) {
    const int ann = addPerson("Ann Walker");
    // Water falls on 1 March and Coffee on 2 March. Ordering by item gives Coffee, Water, while
    // ordering by date gives Water, Coffee.
    addDated(dm.Vitalog_tbl, ann, QDate(2026, 3, 1), "Water");
    addDated(dm.Vitalog_tbl, ann, QDate(2026, 3, 2), "Coffee");
    addTemplate("Vitalog by Date Production", "Vitalog_DB", "Field_Name");
    addTemplate("Vitalog by Item Production", "Vitalog_DB", "Field_Name");
    // Each case picks a grouping radio button in the setup dialog and expects its index, template
    // and row order.
    const struct {
        const char* grouping;
        const char* index;
        const char* report;
        QStringList rows;
    } cases[] = {
        {"cxRadioButton4", "MASTERKEY_FIELDNAME_DATE_TIME", "Vitalog by Item Production", {"Coffee", "Water"}},
        {"cxRadioButton3", "MASTERKEY_DATE_FIELDNAME_TIME", "Vitalog by Date Production", {"Water", "Coffee"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        // The grouping is clicked on the dialog before cxButton2 confirms.
        answerSetup("cxButton2", [&](QWidget& dialog) { dialog.findChild<QAbstractButton*>(c.grouping)->click(); });
        item("Vitalog2")->trigger();
        EXPECT_TRUE(dialogs->takeTexts().isEmpty());
        ASSERT_FALSE(viewer->shown().isEmpty());
        EXPECT_EQ(viewer->shown().back().name, c.report);
        EXPECT_EQ(viewer->shown().back().texts(), QStringList{c.report} + c.rows);
        EXPECT_EQ(dm.Vitalog_tbl.indexName(), c.index);
        // Neither the Vitalog nor the person table stays filtered after printing.
        EXPECT_FALSE(dm.Vitalog_tbl.filtered());
        EXPECT_FALSE(dm.Person_Tbl.filtered());
    }
    // Cancel prints nothing.
    answerSetup("cxButton1");
    item("Vitalog2")->trigger();
    EXPECT_EQ(viewer->shown().size(), 2);
}

TEST_F(ReportMenuTest, TheArchiveReaderShowsASavedArchiveAndRefusesADamagedOne) {
    report::Document document;
    document.pages.resize(2);
    for (report::Page& page : document.pages) {
        // Page size is stored in micrometres. 215900 by 279400 is 215.9 by 279.4 mm.
        page.width = 215900; // letter, in micrometres
        page.height = 279400;
    }
    const QString saved = folder.filePath("Weights.raf");
    // An empty string from writeArchive means the archive was written.
    ASSERT_EQ(report::writeArchive(document, "Weights Production", saved), QString());
    const QString damaged = folder.filePath("Damaged.raf");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the first 20 bytes of a valid archive are written, so the file is cut short.
    file.write(report::archiveBytes(document, "Weights Production").left(20));
    file.close();

    // The queued choice answers the next open-file dialog.
    dialogs->answerOpenFile(pelmo::ui::FileChoice{saved});
    item("ArchiveReader1")->trigger();
    // The shown name and page count come from the archive itself, and it opens zoomed to page
    // width.
    ASSERT_EQ(viewer->shown().size(), 1) << dialogs->texts().join("/").toStdString();
    EXPECT_EQ(viewer->shown()[0].name, "Weights Production");
    EXPECT_EQ(viewer->shown()[0].pageCount, 2);
    EXPECT_EQ(viewer->shown()[0].options.zoom, report::Zoom::PageWidth);

    // The file dialog leaves its own text, so it is discarded before the second round.
    dialogs->takeTexts(); // the file dialog's
    dialogs->answerOpenFile(pelmo::ui::FileChoice{damaged});
    item("ArchiveReader1")->trigger();
    EXPECT_EQ(viewer->shown().size(), 1);
    const QStringList said = dialogs->takeTexts();
    // said[0] is again the file dialog's text and said[1] is the refusal. The viewer count stays
    // at 1.
    ASSERT_EQ(said.size(), 2) << said.join("/").toStdString();
    EXPECT_TRUE(said[1].startsWith("The archive \"" + damaged + "\" cannot be read: ")) << said[1].toStdString();
}

TEST_F(ReportMenuTest, HelpItemsOpenOurPagesAndTheTutorialIsOnlyAWebAddressOnYes) {
    // The program folder gets the help pages as a build does, from the source tree's.
    const QDir pages(QDir(qEnvironmentVariable("PELMO_SOURCE_DIR")).filePath("help"));
    ASSERT_TRUE(pages.exists("reports.html")) << pages.path().toStdString();
    ASSERT_TRUE(QDir(folder.path()).mkpath("help"));
    for (const QString& page : pages.entryList({"*.html"}))
        QFile::copy(pages.filePath(page), QDir(folder.path()).filePath("help/" + page));
    QList<QUrl> opened;
    // Opened URLs are recorded and success is reported, so nothing really opens. TearDown resets
    // the opener.
    pelmo::ui::setUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    const struct {
        const char* item;
        const char* page;
    } helpItems[] = {
        {"Help2", "reports.html"},
        {"ReadLearningReportBuilderManualpdf1", "report_designer_guide.html"},
        {"ReadLearnRAPManualpdf1", "report_expressions_and_hooks.html"},
    };
    // Each help item must open exactly one local file, the named page.
    for (const auto& h : helpItems) {
        opened.clear();
        item(h.item)->trigger();
        ASSERT_EQ(opened.size(), 1) << h.item;
        EXPECT_TRUE(opened[0].isLocalFile());
        EXPECT_EQ(opened[0].fileName(), h.page);
    }
    // The explorer's and the designer's help menu: the same two pages and the building tools.
    QMenuBar bar;
    // A standalone bar with the report builder help menu named MainMenu2. Triggering its actions
    // in order gives the two guides and then the tools page.
    pelmo::ui::addEntries(&bar, &bar, {reportBuilderHelpMenu("MainMenu2")});
    opened.clear();
    for (QAction* action : bar.findChild<QMenu*>("MainMenu2")->actions()) action->trigger();
    QStringList files;
    for (const QUrl& url : opened) files << url.fileName();
    EXPECT_EQ(files, (QStringList{"report_designer_guide.html", "report_expressions_and_hooks.html",
                                  "about_report_building_tools.html"}));
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());

    opened.clear();
    // Answering No opens nothing. Answering Yes opens only the https tutorial address.
    dialogs->answerNo();
    item("DownloadLearningReportBuilder1")->trigger();
    EXPECT_TRUE(opened.isEmpty());
    dialogs->answerYes();
    item("DownloadLearningReportBuilder1")->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), "https");
    EXPECT_EQ(opened[0], QUrl(QString::fromLatin1(TutorialAddress)));
    const QStringList said = dialogs->takeTexts();
    // Each of the two questions leaves its text, so two are collected, and the first starts with
    // the explanation.
    ASSERT_EQ(said.size(), 2);
    EXPECT_TRUE(said[0].startsWith("If you want to design your own reports, Digital Metaphors"));

    // About shows one message, and it names the module.
    item("About1")->trigger();
    const QStringList about = dialogs->takeTexts();
    ASSERT_EQ(about.size(), 1);
    EXPECT_TRUE(about[0].contains("Corvanne Reporting Module"));
}

} // namespace
