/*
 * Drives the nutrient averages and net calories reports end to end against the fixture's data
 * module. It checks the computed results, the printed pages and the table state each run leaves
 * behind. Each test seeds people, meal days, meal rows and exercise rows through the helpers, then
 * calls answerSetup before starting a report, because the setup dialog is modal and can only be
 * filled from a zero-delay timer that fires inside its event loop. Averages are read back from
 * dxAverages as pipe-joined text. Prints and message boxes come from the fixture's scripted viewer
 * and dialogs. NetCaloriesTest reuses all of this and adds a production folder and a small stored
 * template.
 */
#include "platform/report/viewer.h"
#include "platform/ui/check_combo_box.h"
#include "platform/ui/scripted_dialogs.h"
#include "reports/net_calories.h"
#include "reports/nutrient_averages.h"
#include "reports/nutrient_picker_dialog.h"
#include "reports/report_data_module.h"
#include "reports/reporting_window.h"
#include "reports/template_report.h"
#include "reports/template_store.h"
#include "testsupport/golden.h"
#include "testsupport/report_fixture.h"
#include "testsupport/test_program_folder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

using namespace pelmo;
using namespace pelmo::reports;
using pelmo::test::TestProgramFolder;
using pelmo::ui::CheckComboBox;

namespace {

// Fixed print time handed to every run, so the printed timestamp is the same on each run and can
// be matched in the page texts.
const QDateTime PrintTime(QDate(2026, 3, 6), QTime(14, 5));

// Viewer whose show always throws; used to check that a failed print passes the exception on and
// still leaves the tables restored.
class ThrowingViewer : public report::Viewer {
public:
    void show(const report::Document&, const report::ViewOptions&) override {
        throw std::runtime_error("The printer is gone");
    }
};

// What the setup dialog is answered with.
struct SetupAnswers {
    // Matched against the displayed text of the people combo box.
    QString person;
    QDate from, to;
    QStringList nutrients; // checked, every other one unchecked
    // Only applied when the dialog has the nutrient picker; true asks the report to drop the
    // nutrients the person has no goal for.
    bool onlyWithGoals = false;
};

class NutrientAveragesTest : public pelmo::test::ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        // Every report below runs through the window, so a failed start ends the test here.
        ASSERT_TRUE(window.startUp());
    }

    // Gives each nutrient from averageNutrients() a null value first, then appends the given goals
    // after those nulls. For example, {{"Calcium_mg", 1000}} leaves protein without a goal. The
    // value returned is used below as the person's key.
    int addPerson(const QString& name, const std::map<QString, double>& goals = {}) {
        // A new person may come with goals of its own; these reports know only the ones set here.
        test::ColumnValues values;
        for (const QString& goal : averageNutrients())
            values.emplace_back(goal, QVariant());
        for (const auto& [goal, value] : goals)
            values.emplace_back(goal, value);
        return test::addPerson(dm, name, values);
    }

    int addDay(int person, const QDate& day) { return test::addDay(dm, person, day); }

    // A meal row of the day with this much calcium (none for null) and nothing else.
    void addMeal(int dayKey, const QVariant& calcium, const QString& food = "Yoghurt") {
        test::addMealRow(dm, dayKey, "Lunch", QTime(12, 0), food, {{"Calcium_mg", calcium}});
    }

    void addExercise(int person, const QDate& day, const QTime& time, const QString& exercise) {
        // Exercise rows carry a time of day, which the net calories print uses to order a day's
        // exercises.
        test::addDated(dm, dm.Exercise_tbl, person, day, {{"Exercise", exercise}}, time);
    }

    // Answers the setup dialog that opens next; one that refuses OK is cancelled.
    void answerSetup(const SetupAnswers& setup) {
        // Zero delay makes this run inside the dialog's own event loop, after the report has
        // opened it. The answers are captured by value because the lambda runs after answerSetup
        // has returned.
        QTimer::singleShot(0, [setup] {
            QWidget* dialog = QApplication::activeModalWidget();
            // ASSERT only leaves the lambda, so a missing dialog fails the test without touching
            // any control.
            ASSERT_NE(dialog, nullptr);
            auto* people = dialog->findChild<QComboBox*>("cxComboBox1");
            people->setCurrentIndex(people->findText(setup.person));
            dialog->findChild<QDateEdit*>("cxDateEdit1")->setDate(setup.from);
            dialog->findChild<QDateEdit*>("cxDateEdit2")->setDate(setup.to);
            // The net calories setup has no nutrient picker, so the nutrients and the goals box
            // are only set when the picker is found. cxButton4 clears every check first, so
            // exactly the listed nutrients end up checked.
            if (auto* nutrients = dialog->findChild<CheckComboBox*>("cxCheckComboBox1")) {
                dialog->findChild<QAbstractButton*>("cxButton4")->click();
                for (const QString& nutrient : setup.nutrients)
                    nutrients->setChecked(nutrients->findText(nutrient), true);
                dialog->findChild<QCheckBox*>("cxCheckBox1")->setChecked(setup.onlyWithGoals);
            }
            dialog->findChild<QAbstractButton*>("cxButton2")->click();
            // Without this second click a refused OK would leave the modal loop running, and the
            // report call would never return.
            if (dialog->isVisible()) dialog->findChild<QAbstractButton*>("cxButton1")->click();
        });
    }

    // Each dxAverages row as "Nutrient|NutrientGoal|Average|RecordCount|NutrientTotal|RecordsWithValues|
    // ConfidenceLevel|NumberOfDays", numbers rounded to two places, null as "".
    QStringList averages() {
        QStringList rows;
        memdata::MemTable& table = dm.dxAverages;
        // Walks the rows in the table's current order, so the expected lists also fix the nutrient
        // order.
        for (table.first(); !table.eof(); table.next()) {
            QStringList cells;
            for (const char* field : {"Nutrient", "NutrientGoal", "Average", "RecordCount", "NutrientTotal",
                                      "RecordsWithValues", "ConfidenceLevel", "NumberOfDays"}) {
                const QVariant value = table.fieldByName(field).value();
                // Number cells get two decimals, then lose their trailing zeros and a bare dot. So
                // 83.333 gives "83.33", 75 gives "75" and 0 gives "0"; text and null cells pass
                // through as they are.
                cells << (value.isNull() || value.typeId() == QMetaType::QString
                              ? value.toString()
                              : QString::number(value.toDouble(), 'f', 2).remove(QRegularExpression("\\.?0+$")));
            }
            rows << cells.join(u'|');
        }
        return rows;
    }

    // Started in SetUp; it also holds the template store and MyReport used by the net calories
    // tests.
    ReportingWindow window{dm};
};

// The walk as the report counts it: every meal row of the days in the range, the days only up to
// the last that has a meal row; another person's days and days outside the range count for nothing.
TEST_F(NutrientAveragesTest, TheReportCountsTheMealRowsAndTheDaysUpToTheLastDayWithMealRows) {
    const QDate from(2026, 3, 1), to(2026, 3, 10);
    const QVariant none;
    // In the first case the days fall 0, 2 and 4 days after from. There are six meal rows, five
    // with calcium adding up to 300, so the average is 300 / 3 days = 100 and the confidence is 5
    // / 6 rows = 83.33. In the second case the last day is empty, so only 2 days count and 150 / 2
    // = 75.
    const struct {
        const char* what;
        std::vector<QVariantList> days; // each day's meal rows' calcium, one day apart from `from` on
        QStringList rows;
    } cases[] = {
        {"four, zero and two meal rows",
         {{50, 50, none, 100}, {}, {60, 40}},
         {"Protein_g||0|6|0|0|0|3", "Calcium_mg|1000|100|6|300|5|83.33|3"}},
        {"two, three and zero meal rows",
         {{10, 20}, {30, 40, 50}, {}},
         {"Protein_g||0|5|0|0|0|2", "Calcium_mg|1000|75|5|150|5|100|2"}},
        // No meal row: zero counts and no average.
        {"no meal rows", {{}, {}}, {"Protein_g|||0|0|0|0|0", "Calcium_mg|1000||0|0|0|0|0"}},
    };
    const int bob = addPerson("Bob Stone");
    // Bob's meal lies on the first day of the range with a value no case expects, so any of his
    // rows leaking in would show in the totals.
    addMeal(addDay(bob, from), 999, "Not Ann's");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString::fromLatin1(c.what);
        // The case's new person has a calcium goal of 1000 and no protein goal, which is why
        // protein's goal cell is empty.
        const int person = addPerson(name, {{"Calcium_mg", 1000}});
        for (size_t d = 0; d < c.days.size(); ++d) {
            // Days are two apart, so the empty middle day still lies inside the range.
            const int day = addDay(person, from.addDays(qint64(d) * 2));
            for (const QVariant& calcium : c.days[d]) addMeal(day, calcium);
        }
        addMeal(addDay(person, from.addDays(-1)), 500, "The day before"); // outside the range

        answerSetup({name, from, to, {"Protein_g", "Calcium_mg"}});
        runNutrientAverages(dm, false, nullptr, PrintTime);
        EXPECT_EQ(averages(), c.rows);
        // ASSERT, since back() on an empty list would be undefined.
        ASSERT_FALSE(viewer->shown().isEmpty());
        EXPECT_EQ(viewer->shown().back().name, "Nutrient Averages Report");
        // Every person again, and the person's meal days whole again.
        EXPECT_FALSE(dm.Person_Tbl.filtered());
        ASSERT_TRUE(dm.Person_Tbl.locate("Key", person));
        // The day before the range counts here too, so all of the person's days are visible again,
        // not just those that were reported.
        EXPECT_EQ(dm.PersonDays_tbl.recordCount(), int(c.days.size()) + 1);
    }
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
    const report::ScriptedViewer::Shown& first = viewer->shown().front();
    EXPECT_EQ(first.options.archiveName, "ReportArchive");
    EXPECT_EQ(first.options.zoom, report::Zoom::PageWidth);
    // The first case's print is compared with the golden dump. Its texts show numbers with
    // thousands separators and two decimals, apart from the day count.
    pelmo::test::expectGoldenText(first.dump.join(u'\n') + u'\n', "reports/tests/golden/Nutrient_Averages.txt");
    const QString texts = first.texts().join(u'|');
    EXPECT_TRUE(texts.contains("four, zero and two meal rows|From :|2026-Mar-01, Sun|To:|2026-Mar-10, Tue|"))
        << texts.toStdString();
    // The fixed PrintTime as it appears on the page.
    EXPECT_TRUE(texts.contains("2026-Mar-06, Fri 02:05 PM"));
    EXPECT_TRUE(texts.contains("Protein_g||0.00|6.00|0.00|0.00|0.00|3|Calcium_mg|1,000.00|100.00|6.00|300.00|5.00|"
                               "83.33|3|"));
}

TEST_F(NutrientAveragesTest, ExcludingTheNutrientsWithoutGoalsKeepsOnlyThePersonsGoals) {
    const QDate day(2026, 3, 2);
    // In every case the single meal row has calcium 50 and protein 100 on one day, so each average
    // equals the value and the confidence is 100. Zinc has a goal but is never checked, so in the
    // last case no checked nutrient has a goal.
    const struct {
        const char* what;
        std::map<QString, double> goals;
        bool onlyWithGoals;
        QStringList rows; // none: nothing to report
    } cases[] = {
        {"every checked nutrient", {{"Zinc_mg", 11}}, false, {"Protein_g||100|1|100|1|100|1", "Calcium_mg||50|1|50|1|100|1"}},
        // A goal of zero is a goal.
        {"only the goals", {{"Calcium_mg", 0}, {"Zinc_mg", 11}}, true, {"Calcium_mg|0|50|1|50|1|100|1"}},
        {"no goal at all", {{"Zinc_mg", 11}}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString::fromLatin1(c.what);
        const int person = addPerson(name, c.goals);
        const int dayKey = addDay(person, day);
        addMeal(dayKey, 50);
        // The meal just added is the current row, so this edit gives it protein as well.
        dm.Meals_tbl.edit();
        dm.Meals_tbl.setValue("Protein_g", 100);
        dm.Meals_tbl.post();
        // Print count before the run, to tell whether this case printed.
        const qsizetype printed = viewer->shown().size();

        answerSetup({name, day, day, {"Protein_g", "Calcium_mg"}, c.onlyWithGoals});
        runNutrientAverages(dm, false, nullptr, PrintTime);
        EXPECT_EQ(averages(), c.rows);
        if (c.rows.isEmpty()) {
            EXPECT_EQ(dialogs->takeTexts(),
                      QStringList{"There are no nutrients selected for this report. Exiting now.."});
            EXPECT_EQ(viewer->shown().size(), printed);
        } else {
            EXPECT_TRUE(dialogs->takeTexts().isEmpty());
            EXPECT_EQ(viewer->shown().size(), printed + 1);
        }
        // Also when nothing printed, the report leaves every person showing.
        EXPECT_FALSE(dm.Person_Tbl.filtered());
    }
}

// "Use this person only" keeps the person filter; a failed print leaves the days whole all the same.
TEST_F(NutrientAveragesTest, AFailedPrintStillShowsThePersonsDaysWhole) {
    const int ann = addPerson("Ann Walker");
    addMeal(addDay(ann, QDate(2026, 3, 2)), 50);
    addMeal(addDay(ann, QDate(2026, 3, 4)), 50);
    // Ann is filtered to before the run; with true passed below, the report leaves that filter in
    // place.
    dm.filterToPerson(ann);
    report::Viewer::setInstance(new ThrowingViewer);
    answerSetup({"Ann Walker", QDate(2026, 3, 4), QDate(2026, 3, 4), {"Calcium_mg"}});
    EXPECT_THROW(runNutrientAverages(dm, true, nullptr, PrintTime), std::runtime_error);
    EXPECT_TRUE(dm.Person_Tbl.filtered());
    // Both of Ann's days are visible again, although the range covered only one of them.
    EXPECT_EQ(dm.PersonDays_tbl.recordCount(), 2);
}

TEST_F(NutrientAveragesTest, TheSetupOffersEveryMealNutrientAndChecksThemAllAgainForAnotherPerson) {
    const int ann = addPerson("Ann Walker");
    addDay(ann, QDate(2026, 3, 9));
    addDay(ann, QDate(2026, 3, 2));
    addPerson("Bob Stone"); // no meal days
    // Built and shown directly, without exec, so the test can drive its controls and read their
    // state between steps.
    NutrientPickerDialog dialog(dm);
    EXPECT_EQ(dialog.windowTitle(), "Nutrient Averages Report Setup");
    auto* nutrients = dialog.findChild<CheckComboBox*>("cxCheckComboBox1");
    auto* onlyWithGoals = dialog.findChild<QCheckBox*>("cxCheckBox1");
    ASSERT_NE(nutrients, nullptr);
    ASSERT_NE(onlyWithGoals, nullptr);
    EXPECT_EQ(onlyWithGoals->text(), "Exclude Nutrients with no Goals");
    EXPECT_FALSE(onlyWithGoals->isChecked());

    // The meal table's columns from Protein_g to its last, without Glycemic_Index, each a goal column.
    QStringList expected;
    bool from = false;
    for (int i = 0; i < dm.Meals_tbl.fieldCount(); ++i) {
        const QString column = dm.Meals_tbl.field(i).name();
        // Turns on at Protein_g and stays on for every later column.
        from = from || column == "Protein_g";
        if (from && column != "Glycemic_Index") expected << column;
    }
    QStringList offered;
    for (int i = 0; i < nutrients->itemCount(); ++i) offered << nutrients->caption(i);
    EXPECT_EQ(offered, expected);
    // Pins the count, so a change in the meal table's columns shows up here.
    EXPECT_EQ(offered.size(), 153);
    for (const QString& nutrient : offered) EXPECT_NE(dm.Person_Tbl.findField(nutrient), nullptr) << nutrient.toStdString();
    EXPECT_EQ(nutrients->checkedCaptions(), offered);

    dialog.show();
    // After show the range runs from Ann's earliest to her latest meal day, whatever order the
    // days were added in.
    EXPECT_EQ(dialog.findChild<QDateEdit*>("cxDateEdit1")->date(), QDate(2026, 3, 2));
    EXPECT_EQ(dialog.findChild<QDateEdit*>("cxDateEdit2")->date(), QDate(2026, 3, 9));

    // Nothing checked: OK refuses and the dialog stays.
    dialog.findChild<QAbstractButton*>("cxButton4")->click();
    EXPECT_EQ(nutrients->text(), "None selected");
    // OK with nothing checked brings up the message, keeps the dialog open and leaves the report
    // unaccepted.
    dialog.findChild<QAbstractButton*>("cxButton2")->click();
    EXPECT_EQ(dialogs->takeTexts(), QStringList{"You must pick at least one nutrient to report on from the "
                                                "\"Nutrient item selection\" combo box. Please try again."});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dm.state.ReportAccepted);
    // cxButton3 checks every item again.
    dialog.findChild<QAbstractButton*>("cxButton3")->click();
    EXPECT_EQ(nutrients->checkedCaptions(), offered);

    // Another person: the same list, every item checked again; no meal days: today alone, fixed.
    nutrients->setChecked(0, false);
    nutrients->setChecked(5, false);
    auto* people = dialog.findChild<QComboBox*>("cxComboBox1");
    people->setCurrentIndex(people->findText("Bob Stone"));
    QStringList after;
    for (int i = 0; i < nutrients->itemCount(); ++i) after << nutrients->caption(i);
    EXPECT_EQ(after, offered);
    EXPECT_EQ(nutrients->checkedCaptions(), offered);
    // Bob has no meal days, so both dates fall back to today and the start date is disabled.
    EXPECT_EQ(dialog.findChild<QDateEdit*>("cxDateEdit1")->date(), QDate::currentDate());
    EXPECT_EQ(dialog.findChild<QDateEdit*>("cxDateEdit2")->date(), QDate::currentDate());
    EXPECT_FALSE(dialog.findChild<QDateEdit*>("cxDateEdit1")->isEnabled());
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
}

class NetCaloriesTest : public NutrientAveragesTest {
protected:
    void SetUp() override {
        NutrientAveragesTest::SetUp();
        // The folder is only added when the base SetUp passed; its id is where the report looks
        // for its template.
        if (!HasFatalFailure()) production = window.templates().addFolder("Production Reports", -1);
        dm.state.ProductionFolderId = production;
    }

    // Each meal day with the exercise rows the report finds for it.
    static QByteArray dayWithExercise() {
        // Builds a single-band template over the meal days. Each detail prints the day plus a
        // subreport of that day's exercise rows, so the page texts show which exercises each day
        // found.
        return R"({"format": "corvanne-report", "version": 1, "name": "Net Calories",
            "body": {"pipeline": "PersonDay_DB", "bands": [{"kind": "detail", "height": 5, "components": [
                {"kind": "dataText", "name": "Day", "left": 0, "top": 0, "width": 40, "height": 4,
                 "pipeline": "PersonDay_DB", "field": "Day", "picture": "yyyy-mmm-dd"},
                {"kind": "subReport", "name": "Exercises", "left": 50, "top": 0, "width": 100, "height": 5,
                 "body": {"pipeline": "Exercise_DB", "bands": [{"kind": "detail", "height": 5, "components": [
                    {"kind": "dataText", "name": "Exercise", "left": 0, "top": 0, "width": 60, "height": 4,
                     "pipeline": "Exercise_DB", "field": "Exercise"}]}]}}]}]}})";
    }

    // Stays 0 if SetUp failed; 0 is also the id used below for a folder that is not found.
    int production = 0;
};

// Whatever becomes of the printing, the exercise rows follow the person again, unfiltered.
TEST_F(NetCaloriesTest, EachMealDayFindsItsOwnExerciseAndTheExerciseFollowsThePersonAgainAfterwards) {
    const int ann = addPerson("Ann Walker");
    // The range below takes in the first two of these days and the gap day after them. So Bike, on
    // a day with no meal day, and Skate, after the range, both stay off the page.
    for (const QDate& day : {QDate(2026, 3, 2), QDate(2026, 3, 3), QDate(2026, 3, 5)}) addDay(ann, day);
    addExercise(ann, QDate(2026, 3, 2), QTime(7, 0), "Walk");
    addExercise(ann, QDate(2026, 3, 3), QTime(18, 0), "Row");
    // Swim is earlier in the day than Row, and the print lists it first.
    addExercise(ann, QDate(2026, 3, 3), QTime(6, 0), "Swim");
    addExercise(ann, QDate(2026, 3, 4), QTime(6, 0), "Bike"); // no meal day
    addExercise(ann, QDate(2026, 3, 5), QTime(6, 0), "Skate"); // after the range
    const int bob = addPerson("Bob Stone");
    addDay(bob, QDate(2026, 3, 2));
    // Bob's day and exercise match Ann's first day, so a subreport not tied to the person would
    // print his run as well.
    addExercise(bob, QDate(2026, 3, 2), QTime(7, 0), "Bob's run");

    const struct {
        const char* what;
        bool stored;
        report::Viewer* viewer; // none: the scripted one
        const char* error;
    } cases[] = {
        {"printed", true, nullptr, nullptr},
        {"the viewer fails", true, new ThrowingViewer, "The printer is gone"},
        {"no template", false, nullptr, "The report \"Net Calories Production\" is not in the folder \"Production "
                                        "Reports\"."},
    };
    int item = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Stored once and reused by the next case; item keeps its id, so the template is not added
        // twice.
        if (c.stored && !item) item = window.templates().addTemplate(production, NetCaloriesTemplate, dayWithExercise());
        // "Production Reports" not found: its id stays 0.
        if (!c.stored) dm.state.ProductionFolderId = 0;
        // A fresh scripted viewer per case, so shown() holds only this case's print; a case's own
        // viewer then replaces it as the instance.
        viewer = &report::ScriptedViewer::install();
        if (c.viewer) report::Viewer::setInstance(c.viewer);
        // The empty nutrient list goes unused, since this setup has no picker.
        answerSetup({"Ann Walker", QDate(2026, 3, 2), QDate(2026, 3, 4), {}});
        QString error;
        try {
            window.runNetCalories();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // A missing template and a failing viewer both come out as exceptions and are compared by
        // their message.
        EXPECT_EQ(error, c.error ? QString::fromUtf8(c.error) : QString());
        if (!c.error) {
            ASSERT_EQ(viewer->shown().size(), 1);
            const report::ScriptedViewer::Shown& shown = viewer->shown().back();
            EXPECT_EQ(shown.name, "Net Calories Production");
            EXPECT_EQ(shown.options.archiveName, "ReportArchive");
            // Only the meal days inside the range appear, each with its own exercises in time
            // order.
            EXPECT_EQ(shown.texts(), QStringList({"2026-Mar-02", "Walk", "2026-Mar-03", "Swim", "Row"}));
            // Printed through MyReport, which keeps it.
            ASSERT_TRUE(window.myReport().loaded());
            EXPECT_EQ(window.myReport().loaded()->name, "Net Calories Production");
        }
        EXPECT_FALSE(dm.Person_Tbl.filtered());
        EXPECT_FALSE(dm.PersonDays_tbl.filtered());
        EXPECT_FALSE(dm.Exercise_tbl.filtered());
        EXPECT_EQ(dm.Exercise_tbl.master(), &dm.Person_Tbl);
        ASSERT_TRUE(dm.Person_Tbl.locate("Key", ann));
        // Once each person is current, Ann shows her five exercise rows and Bob his one. The
        // exercise table follows the person table again, in the throwing cases too.
        EXPECT_EQ(dm.Exercise_tbl.recordCount(), 5);
        ASSERT_TRUE(dm.Person_Tbl.locate("Key", bob));
        EXPECT_EQ(dm.Exercise_tbl.recordCount(), 1);
    }
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
}

} // namespace
