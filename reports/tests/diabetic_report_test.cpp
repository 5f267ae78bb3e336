/*
 * Exercises the daily diabetic report from end to end against a test data module: building the
 * time line from the tracker tables, printing it through a scripted viewer, styling its bands from
 * the setup, and the setup dialog and reporting window that drive it. DiabeticReportTest seeds two
 * people with readings, a meal day and a report span. Tests call buildDiabeticTimeLine before
 * printDiabeticReport, since printing reads the rows the build leaves in dm.dxDMem. Printed pages
 * are checked as the viewer's texts joined by '|'. DiabeticSetupTest drives the modal dialog by
 * queuing a zero-delay timer before the blocking call, so the callback runs inside the dialog's
 * event loop.
 */
#include "platform/report/viewer.h"
#include "platform/ui/scripted_dialogs.h"
#include "reports/builtin_reports.h"
#include "reports/diabetic_dialog.h"
#include "reports/diabetic_report.h"
#include "reports/report_data_module.h"
#include "reports/reporting_window.h"
#include "testsupport/golden.h"
#include "testsupport/report_fixture.h"
#include "testsupport/test_program_folder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace pelmo;
using namespace pelmo::reports;
using pelmo::test::TestProgramFolder;

namespace {

// A fixed print time, so the "Run on:" text in the expected strings does not depend on the clock.
const QDateTime PrintTime(QDate(2026, 3, 6), QTime(14, 5));
// Monday starts the span that addAnnsDays sets, and the span ends a week later. A reading dated
// after that end falls outside it.
const QDate Monday(2026, 3, 2), Tuesday(2026, 3, 3);

// A viewer that fails as a real one might when it cannot show the pages.
class FailingViewer : public report::Viewer {
public:
    // Throws instead of recording the pages, so a test can check what printing leaves behind when
    // it unwinds with an exception.
    void show(const report::Document&, const report::ViewOptions&) override {
        throw std::runtime_error("the preview could not open");
    }
};

// Ann: on Monday one of each kind (glucose at 07:30 and at 08:00, breakfast of two foods and a
// snack both at 08:00, a medication, a walk, a ketosis reading, a weight); on Tuesday a glucose
// reading and no meal day. Bob has rows of his own on Monday.
class DiabeticReportTest : public pelmo::test::ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        openTables();
    }

    // Every person gets the same daily goals. These are the four figures printed on the
    // "Nutritional Goals For One Day" line as 1,800.00|200.00|90.00|60.00.
    int addPerson(const QString& name) {
        return test::addPerson(dm, name,
                               {{"Calories_kcal", 1800},
                                {"Carbohydrates_g", 200},
                                {"Protein_g", 90},
                                {"Fat_Total_Lipids_g", 60}});
    }

    // One row of a tracker table for the person, at that time of that day.
    void addReading(db::Table& table, int person, const QDate& day, const QTime& time,
                    const test::ColumnValues& values) {
        test::addDated(dm, table, person, day, values, time);
    }

    int addDay(int person, const QDate& day) { return test::addDay(dm, person, day); }

    // Foods that share dayKey, meal and time form one meal block, which is one time line entry.
    // The return value is the food row's key, which the tests compare with the time line's
    // recordKey.
    int addFood(int dayKey, const QString& meal, const QTime& time, const QString& food, double calories,
                double carbs) {
        return test::addMealRow(dm, dayKey, meal, time, food,
                                {{"Calories_kcal", calories}, {"Carbohydrates_g", carbs}});
    }

    // In the span, Ann has three glucose readings, two food blocks, one medication, two exercises
    // and one ketosis reading. That makes the nine time line entries. Her weight appears only in
    // the day header.
    void addAnnsDays() {
        ann = addPerson("Ann Walker");
        addReading(dm.Glucose_tbl, ann, Monday, QTime(8, 0), {{"Reading", 110}, {"Measure", "mg/dL"}});
        addReading(dm.Glucose_tbl, ann, Monday, QTime(7, 30), {{"Reading", 95}, {"Measure", "mg/dL"}, {"Notes", "fasting"}});
        addReading(dm.Glucose_tbl, ann, Tuesday, QTime(7, 0), {{"Reading", 101}, {"Measure", "mg/dL"}});
        // The test that prints checks that 99.00 never appears, which shows the span end is
        // honoured.
        addReading(dm.Glucose_tbl, ann, QDate(2026, 3, 10), QTime(7, 0), {{"Reading", 99}}); // after the span
        addReading(dm.Medications_Tbl, ann, Monday, QTime(9, 0),
                   {{"Medication", "Metformin"}, {"Medication_Amount", 500}, {"Medication_Measure", "mg"},
                    {"Reason", "sugar"}});
        addReading(dm.Exercise_tbl, ann, Monday, QTime(17, 0),
                   {{"Exercise", "Walking"}, {"DurationInMinutes", 30}, {"Calories_Burned", 150}});
        addReading(dm.Exercise_tbl, ann, Monday, QTime(19, 0),
                   {{"Exercise", "Stretching"}, {"DurationInMinutes", 15}, {"Calories_Burned", 40}});
        addReading(dm.Ketosis_tbl, ann, Monday, QTime(21, 0), {{"mg/dL", 5}});
        addReading(dm.Weights_Tbl, ann, Monday, QTime(6, 0), {{"ActualWeight", 150.5}, {"Measure", "lbs"}});
        // Only Monday gets a meal day, so Tuesday prints no food day totals.
        const int day = addDay(ann, Monday);
        // Entered out of order: the meal table lists the block's foods by name.
        eggs = addFood(day, "Breakfast", QTime(8, 0), "Scrambled eggs", 315, 10);
        // Entered second but keyed first: the time line expects oatmeal's key for the breakfast
        // block, not eggs'.
        oatmeal = addFood(day, "Breakfast", QTime(8, 0), "Oatmeal", 310.5, 40);
        // The same 08:00 as breakfast, but a different meal, so this food forms a block of its
        // own.
        apple = addFood(day, "Snack", QTime(8, 0), "Apple", 95, 25);

        // Bob's rows share Monday with Ann's. His 180 reading and his toast must never reach Ann's
        // pages.
        const int bob = addPerson("Bob Stone");
        addReading(dm.Glucose_tbl, bob, Monday, QTime(7, 45), {{"Reading", 180}});
        addFood(addDay(bob, Monday), "Breakfast", QTime(7, 0), "Toast", 90, 15);

        // Makes Ann the current Person row, and the tests expect only her days to print.
        dm.Person_Tbl.locate("Key", ann);
        ReportState& s = dm.state;
        s.DiabeticFromDate = Monday;
        s.DiabeticToDate = QDate(2026, 3, 9);
        // All five kinds are included. Individual tests switch some of them off afterwards.
        s.DiabeticMeals = s.DiabeticMedications = s.DiabeticGlucose = s.DiabeticExercise = s.DiabeticKetosis = true;
    }

    // The time line as "kind hh:mm key".
    QStringList timeLine() {
        QStringList rows;
        memdata::MemTable& t = dm.dxDMem;
        // Walks dxDMem in the order it is stored, so the list shows the order the build left.
        for (t.first(); !t.eof(); t.next())
            rows << QStringLiteral("%1 %2 %3")
                        .arg(t.value("TableName").toString(), t.value("time").toDateTime().toString("MM-dd hh:mm"),
                             t.value("recordKey").toString());
        return rows;
    }

    // Builds and then prints. Returns the last shown document's texts joined by '|', or an empty
    // string when nothing was shown.
    QString printedTexts() {
        buildDiabeticTimeLine(dm);
        EXPECT_TRUE(printDiabeticReport(dm, nullptr, PrintTime));
        return viewer->shown().isEmpty() ? QString() : viewer->shown().back().texts().join(u'|');
    }

    // How each table the report narrows stands: index, master and the rows it shows.
    QStringList tableStates() {
        QStringList states;
        // Meals_tbl comes first and Glucose_tbl second; the failing-viewer test asserts on those
        // two positions.
        for (db::Table* t : {&dm.Meals_tbl, &dm.Glucose_tbl, &dm.Medications_Tbl, &dm.Exercise_tbl, &dm.Ketosis_tbl}) {
            QStringList keys;
            for (db::DataSet::Bookmark b : t->viewBookmarks()) keys << QString::number(b);
            states << QStringLiteral("%1 %2 %3 [%4]")
                          .arg(t->name(), t->indexName(), t->master() ? t->master()->name() : "-", keys.join(u','));
        }
        return states;
    }

    // Set by addAnnsDays. They stay 0 in tests that do not call it.
    int ann = 0, eggs = 0, oatmeal = 0, apple = 0;
};

TEST_F(DiabeticReportTest, TheTimeLineHasOneEntryPerMealBlockAndKeepsEqualTimesInTheOrderOfKinds) {
    addAnnsDays();
    buildDiabeticTimeLine(dm);
    const QString g = "Glucose", f = "Food";
    const QStringList rows = timeLine();
    // 3 glucose + 2 food blocks + 1 medication + 2 exercise + 1 ketosis = 9. The weight and the
    // reading after the span are not counted.
    ASSERT_EQ(rows.size(), 9) << rows.join('\n').toStdString();
    // Glucose before the meals at 08:00; breakfast and the snack at the same time are two blocks,
    // breakfast keyed by its first food in the meal table's order.
    EXPECT_TRUE(rows[0].startsWith("Glucose 03-02 07:30"));
    EXPECT_TRUE(rows[1].startsWith("Glucose 03-02 08:00"));
    EXPECT_EQ(rows[2], QStringLiteral("Food 03-02 08:00 %1").arg(oatmeal));
    EXPECT_EQ(rows[3], QStringLiteral("Food 03-02 08:00 %1").arg(apple));
    EXPECT_TRUE(rows[4].startsWith("Medications 03-02 09:00"));
    EXPECT_TRUE(rows[5].startsWith("Exercise 03-02 17:00"));
    EXPECT_TRUE(rows[6].startsWith("Exercise 03-02 19:00"));
    EXPECT_TRUE(rows[7].startsWith("Ketosis 03-02 21:00"));
    EXPECT_TRUE(rows[8].startsWith("Glucose 03-03 07:00"));
    // Building raises no messages when every food it keys still exists.
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());

    // A rebuild starts from an empty time line and takes only the kinds included.
    dm.state.DiabeticGlucose = dm.state.DiabeticMeals = false;
    // Without glucose and meals, 1 medication + 2 exercise + 1 ketosis = 4 entries remain. That
    // could only happen if the old entries were cleared first.
    buildDiabeticTimeLine(dm);
    EXPECT_EQ(timeLine().size(), 4);
}

TEST_F(DiabeticReportTest, EachDayPrintsItsEventsInTimeOrderWithItsTotalsAndWeight) {
    addAnnsDays();
    const QString texts = printedTexts();
    const report::ScriptedViewer::Shown& shown = viewer->shown().back();
    EXPECT_EQ(shown.name, "Daily Diabetic Report");
    EXPECT_EQ(shown.options.archiveName, "Diabetic_rpt");
    EXPECT_EQ(shown.options.zoom, report::Zoom::PageWidth);
    // Compares the whole page dump, one line per item with a final newline, against the stored
    // golden text.
    pelmo::test::expectGoldenText(shown.dump.join(u'\n') + u'\n', "reports/tests/golden/Diabetic_rpt.txt");

    EXPECT_TRUE(texts.startsWith("Daily Diabetic Report|Run on:|Fri, 2026-Mar-06 2:05 PM|Mon, 2026-Mar-02|Ann "
                                 "Walker|Body Weight:|150.50 lbs|7:30 AM|GLUCOSE:|95.00|mg/dL|fasting|8:00 AM|"
                                 "GLUCOSE:|110.00|mg/dL||Breakfast|FOOD:|8:00 AM|"))
        << texts.toStdString();
    // One breakfast block listing both foods, then the snack's own block.
    EXPECT_TRUE(texts.contains("|1.00|Oatmeal|serving|310.50|40.00|"));
    EXPECT_TRUE(texts.contains("|1.00|Scrambled eggs|serving|315.00|10.00|"));
    // 315 + 310.5 = 625.5 calories and 10 + 40 = 50 carbohydrates for the two breakfast foods.
    EXPECT_TRUE(texts.contains("|TOTALS:|Breakfast|625.50|50.00|"));
    EXPECT_TRUE(texts.contains("|Snack|FOOD:|8:00 AM|"));
    EXPECT_TRUE(texts.contains("|1.00|Apple|serving|95.00|25.00|"));
    EXPECT_TRUE(texts.contains("|TOTALS:|Snack|95.00|25.00|"));
    EXPECT_EQ(texts.count("|Oatmeal|"), 1);
    EXPECT_TRUE(texts.contains("|9:00 AM|MEDICATION:|Metformin|500.00|mg|Reason:|sugar|Notes:||"));
    EXPECT_TRUE(texts.contains("|EXERCISE:|5:00 PM|Walking|Minutes:|30|Calories Burned|150.00|"));
    EXPECT_TRUE(texts.contains("|9:00 PM|KETOSIS:|5.00|mg/DL||"));
    EXPECT_TRUE(texts.contains("|Nutritional Goals For One Day:|1,800.00|200.00|90.00|60.00|"));
    // The breakfast block plus the snack: 625.5 + 95 = 720.5 calories and 50 + 25 = 75
    // carbohydrates.
    EXPECT_TRUE(texts.contains("|Food Eaten Day Totals:|Mon, 2026-Mar-02|720.50|75.00|"));
    // 30 + 15 = 45 minutes and 150 + 40 = 190 calories burned, from the walk and the stretching.
    EXPECT_TRUE(texts.contains("|EXERCISE TOTALS:|Mon, 2026-Mar-02|Minutes:|45|Calories Burned|190.00|"));
    // Tuesday: a reading, no weight and no meal day, so no day totals.
    EXPECT_TRUE(texts.contains("|Tue, 2026-Mar-03|Ann Walker|Body Weight:|No entry for this day|7:00 AM|GLUCOSE:|101.00|"));
    EXPECT_EQ(texts.count("Food Eaten Day Totals:"), 1);
    // Tuesday has no exercise, so its totals print empty fields rather than zeros.
    EXPECT_TRUE(texts.contains("|EXERCISE TOTALS:|Tue, 2026-Mar-03|Minutes:||Calories Burned||"));
    EXPECT_TRUE(texts.endsWith("Page|1|Printed by Corvanne"));
    // Bob's toast and 180 reading, and Ann's reading after the span, must all be absent.
    for (const char* other : {"Toast", "180.00", "99.00"}) EXPECT_FALSE(texts.contains(other)) << other;
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
}

TEST_F(DiabeticReportTest, WithOnlyExerciseIncludedEachDayShowsItsExerciseAndItsTotals) {
    // Tuesday has no exercise, so with only exercise included it has no events. The day is left
    // out entirely, unlike the full report, where its glucose reading made it print.
    addAnnsDays();
    ReportState& s = dm.state;
    s.DiabeticMeals = s.DiabeticMedications = s.DiabeticGlucose = s.DiabeticKetosis = false;
    const QString texts = printedTexts();
    EXPECT_TRUE(texts.contains("|Mon, 2026-Mar-02|Ann Walker|Body Weight:|150.50 lbs|EXERCISE:|5:00 PM|Walking|"
                               "Minutes:|30|Calories Burned|150.00|EXERCISE:|7:00 PM|Stretching|Minutes:|15|Calories "
                               "Burned|40.00|EXERCISE TOTALS:|Mon, 2026-Mar-02|Minutes:|45|Calories Burned|190.00|"))
        << texts.toStdString();
    for (const char* absent : {"GLUCOSE:", "FOOD:", "MEDICATION:", "KETOSIS:", "Food Eaten Day Totals:", "Tue, 2026"})
        EXPECT_FALSE(texts.contains(absent)) << absent;
}

TEST_F(DiabeticReportTest, NothingInTheSpanPrintsABlankReport) {
    addAnnsDays();
    // A one-day span with no rows leaves one page holding only the header and the footer.
    dm.state.DiabeticFromDate = dm.state.DiabeticToDate = QDate(2025, 1, 1);
    const QString texts = printedTexts();
    EXPECT_EQ(viewer->shown().back().pageCount, 1);
    EXPECT_EQ(texts, "Daily Diabetic Report|Run on:|Fri, 2026-Mar-06 2:05 PM|Page|1|Printed by Corvanne");
}

// A food row gone since the time line was built is said, and its entry lists no food at all
// rather than every food of the table.
TEST_F(DiabeticReportTest, AMealBlockWhoseFirstFoodIsGoneIsSaidAndListsNothing) {
    addAnnsDays();
    // Only meals stay included, so the time line holds just the two food blocks.
    dm.state.DiabeticGlucose = dm.state.DiabeticMedications = dm.state.DiabeticExercise = false;
    dm.state.DiabeticKetosis = false;
    buildDiabeticTimeLine(dm);
    // The apple is the snack block's key, so removing it after the build leaves that entry
    // pointing at a missing row.
    ASSERT_TRUE(dm.Meals_tbl.locate("Key_Autoinc", apple));
    dm.Meals_tbl.remove();
    ASSERT_TRUE(printDiabeticReport(dm, nullptr, PrintTime));
    EXPECT_EQ(dialogs->takeTexts(), QStringList({QStringLiteral("Could not locate the key: %1 in foods.").arg(apple)}));
    const QString texts = viewer->shown().back().texts().join(u'|');
    // The snack block prints nothing rather than falling back to every food. Breakfast still
    // prints its oatmeal exactly once.
    EXPECT_FALSE(texts.contains("Snack")) << texts.toStdString();
    EXPECT_FALSE(texts.contains("Toast"));
    EXPECT_EQ(texts.count("|Oatmeal|"), 1);
}

// Every table the report narrows goes back to the index, link and rows it was opened with, after
// printing and when the viewer fails, so later reports see them in their own order.
TEST_F(DiabeticReportTest, EveryNarrowedTableIsBackAsOpenedAfterTheReportAndAfterAFailingViewer) {
    addAnnsDays();
    // Positions the master row, so Meals_tbl shows that day's foods when the starting state is
    // captured.
    dm.PersonDays_tbl.first();
    const QStringList atStart = tableStates();
    ASSERT_TRUE(atStart[0].startsWith("Meals_tbl PDK_D_M_T_FOOD PersonDays_tbl ["));
    ASSERT_TRUE(atStart[1].startsWith("Glucose_tbl PERSONKEY_DATE_TIME_ASCENDING Person_Tbl ["));
    // The first case keeps the scripted viewer. The second installs one that throws, and it stays
    // installed for the rest of this test.
    const struct {
        const char* what;
        std::function<void()> viewerSetUp;
    } cases[] = {
        {"printed", [] {}},
        {"viewer failed", [] { report::Viewer::setInstance(new FailingViewer); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.viewerSetUp();
        buildDiabeticTimeLine(dm);
        // Any std::exception that escapes printing is swallowed here, so the table states can
        // still be compared after the failure.
        try {
            printDiabeticReport(dm, nullptr, PrintTime);
        } catch (const std::exception&) {
        }
        EXPECT_EQ(tableStates(), atStart);
        // Printing may disable the master link while it narrows Meals_tbl; afterwards the link
        // must be enabled again.
        EXPECT_TRUE(dm.Meals_tbl.masterLinkEnabled());
    }
}

TEST_F(DiabeticReportTest, BandsTakeTheSetupsColourOutlineAndVisibilityRowByRow) {
    ReportState state;
    // The three values are colour, border and shown, as the expectations below bear out. Meals has
    // a colour, no outline and stays visible; Title has a colour and a black outline but is
    // hidden.
    state.DiabeticBands[size_t(DiabeticRow::Meals)] = {QColor("#ffffc0"), false, true};
    state.DiabeticBands[size_t(DiabeticRow::Title)] = {QColor("#c0f0f0"), true, false};
    report::ReportDef def = builtinReportDef(BuiltinReport::DailyDiabetic);
    applyDiabeticBands(def, state);
    // The one Meals band styles two shapes, the food header and the day totals. Ketosis, left at
    // its default, has no brush, a black pen and stays visible.
    const struct {
        const char* shape;
        QColor brush, pen;
        bool visible;
    } cases[] = {
        {"FoodHeaderShape", QColor("#ffffc0"), QColor(), true},
        {"DayTotalsShape", QColor("#ffffc0"), QColor(), true},
        {"TitleShape", QColor("#c0f0f0"), QColor(Qt::black), false},
        {"KetosisShape", QColor(), QColor(Qt::black), true},
    };
    // Declared as std::function, so the lambda can call itself through the reference capture while
    // searching nested sub-reports depth-first. The first match wins, and nullptr means the name
    // is absent.
    std::function<const report::Component*(const report::ReportBody&, const QString&)> find =
        [&](const report::ReportBody& body, const QString& name) -> const report::Component* {
        for (const report::Band& band : body.bands)
            for (const report::Component& c : band.components) {
                if (c.name == name) return &c;
                if (c.subReport)
                    if (const report::Component* inner = find(*c.subReport, name)) return inner;
            }
        return nullptr;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        const report::Component* shape = find(def.body, c.shape);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->brushColour, c.brush);
        EXPECT_EQ(shape->penColour, c.pen);
        EXPECT_EQ(shape->visible, c.visible);
    }
}

// ---- The setup dialog ----

class DiabeticSetupTest : public DiabeticReportTest {
protected:
    // Runs `step` on the dialog once it shows, then leaves it with `button` (when still open).
    bool ask(DiabeticSetupDialog& dialog, std::function<void(QWidget&)> step, const char* button = "cxButton2") {
        // askSetup runs a modal loop that processes this queued callback, so the active modal
        // widget is the dialog. A failed ASSERT only returns from the lambda.
        QTimer::singleShot(0, [&] {
            QWidget* shown = QApplication::activeModalWidget();
            ASSERT_NE(shown, nullptr);
            step(*shown);
            // Clicks the chosen button only if the dialog is still open. If that click did not
            // close it, for example because a range was refused, cxButton1 (Cancel) closes it so
            // askSetup returns instead of hanging.
            if (shown->isVisible()) shown->findChild<QAbstractButton*>(button)->click();
            if (shown->isVisible()) shown->findChild<QAbstractButton*>("cxButton1")->click();
        });
        return dialog.askSetup(nullptr);
    }
    static QDate date(QWidget& dialog, const char* box) { return dialog.findChild<QDateEdit*>(box)->date(); }
};

TEST_F(DiabeticSetupTest, FromIsTheFirstMealDayElseTheFirstGlucoseReadingElseAWeekAgo) {
    // The To date is always expected to be today, so it is read from the clock rather than fixed.
    const QDate today = QDate::currentDate();
    const int meals = addPerson("Ann Walker");
    // Ann's meal day is later than her glucose reading, yet it wins. Bob has only readings, and
    // the earlier one is chosen even though it was added second.
    addDay(meals, QDate(2026, 2, 14));
    addReading(dm.Glucose_tbl, meals, QDate(2026, 1, 5), QTime(7, 0), {{"Reading", 90}});
    const int glucose = addPerson("Bob Stone");
    addReading(dm.Glucose_tbl, glucose, QDate(2026, 1, 20), QTime(7, 0), {{"Reading", 90}});
    addReading(dm.Glucose_tbl, glucose, QDate(2026, 1, 9), QTime(7, 0), {{"Reading", 90}});
    addPerson("Cy Moss"); // no days, no readings
    DiabeticSetupDialog dialog(dm);
    const struct {
        const char* person;
        QDate from;
    } cases[] = {{"Ann Walker", QDate(2026, 2, 14)}, {"Bob Stone", QDate(2026, 1, 9)}, {"Cy Moss", today.addDays(-7)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.person);
        QDate from, to;
        // At show for the preselected person, and as another is picked.
        dm.state.CurrentPersonKey = -1;
        // Closed with Cancel each time, so no choice is stored between cases. The check after the
        // loop confirms that.
        ask(
            dialog,
            [&](QWidget& shown) {
                auto* people = shown.findChild<QComboBox*>("cxComboBox1");
                people->setCurrentIndex(people->findText(c.person));
                from = date(shown, "cxDateEdit1");
                to = date(shown, "cxDateEdit2");
            },
            "cxButton1");
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(to, today);
    }
    EXPECT_FALSE(dm.state.DiabeticAccepted);
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
}

TEST_F(DiabeticSetupTest, OkRefusesABackwardRangeThenStoresTheChoicesWithoutFilteringThePeople) {
    addAnnsDays();
    DiabeticSetupDialog dialog(dm);
    // The queued colour answers the colour picker that the swatch click opens below.
    dialogs->answerColor(QColor("#123456"));
    const bool accepted = ask(dialog, [&](QWidget& shown) {
        auto* people = shown.findChild<QComboBox*>("cxComboBox1");
        people->setCurrentIndex(people->findText("Bob Stone"));
        shown.findChild<QDateEdit*>("cxDateEdit1")->setDate(Tuesday);
        shown.findChild<QDateEdit*>("cxDateEdit2")->setDate(Monday);
        // OK with From after To keeps the dialog open and reports the message once. Correcting To
        // then lets the final OK, clicked by ask, succeed.
        shown.findChild<QAbstractButton*>("cxButton2")->click();
        EXPECT_TRUE(shown.isVisible());
        EXPECT_EQ(dialogs->takeTexts(),
                  QStringList({"Invalid date range. The From date is greater than the To date. Try again"}));
        shown.findChild<QDateEdit*>("cxDateEdit2")->setDate(Tuesday);
        shown.findChild<QCheckBox*>("cxCheckBox2")->setChecked(false); // medications
        shown.findChild<QCheckBox*>("cxCheckBox17")->setChecked(true);  // ketosis
        shown.findChild<QCheckBox*>("cxCheckBox10")->setChecked(false); // no title band
        shown.findChild<QCheckBox*>("cxCheckBox19")->setChecked(false); // no ketosis border
        auto* swatch = shown.findChild<ColourSwatch*>("Shape13");
        QTest::mouseClick(swatch, Qt::LeftButton);
        // The swatch's outline follows the ketosis border box that was just unchecked.
        EXPECT_FALSE(swatch->outlined());
    });
    ASSERT_TRUE(accepted);
    const ReportState& s = dm.state;
    EXPECT_EQ(s.DiabeticFromDate, Tuesday);
    EXPECT_EQ(s.DiabeticToDate, Tuesday);
    EXPECT_EQ((std::array{s.DiabeticMeals, s.DiabeticMedications, s.DiabeticGlucose, s.DiabeticExercise,
                          s.DiabeticKetosis}),
              (std::array{true, false, true, false, true}));
    const DiabeticBand& ketosis = s.DiabeticBands[size_t(DiabeticRow::Ketosis)];
    EXPECT_EQ(ketosis.colour, QColor("#123456"));
    EXPECT_FALSE(ketosis.border);
    EXPECT_TRUE(ketosis.shown);
    EXPECT_FALSE(s.DiabeticBands[size_t(DiabeticRow::Title)].shown);
    // Only the diabetic settings change; the general ReportAccepted flag stays false.
    EXPECT_FALSE(s.ReportAccepted);
    // The person is the current row, the people are not filtered.
    EXPECT_EQ(dm.Person_Tbl.fieldByName("Person").asString(), "Bob Stone");
    EXPECT_FALSE(dm.Person_Tbl.filtered());
    EXPECT_EQ(dm.Person_Tbl.recordCount(), 2);

    // The next run of the same dialog starts with the boxes and swatches as left; so does a new
    // dialog, from "pDiabRep.ini".
    DiabeticSetupDialog again(dm);
    // Both the reused dialog and a new one are closed with Cancel, so reading their boxes changes
    // nothing stored.
    for (DiabeticSetupDialog* d : {&dialog, &again}) {
        bool medications = true, ketosisBox = false, outlined = true;
        QColor colour;
        ask(
            *d,
            [&](QWidget& shown) {
                medications = shown.findChild<QCheckBox*>("cxCheckBox2")->isChecked();
                ketosisBox = shown.findChild<QCheckBox*>("cxCheckBox17")->isChecked();
                colour = shown.findChild<ColourSwatch*>("Shape13")->colour();
                outlined = shown.findChild<ColourSwatch*>("Shape13")->outlined();
            },
            "cxButton1");
        EXPECT_FALSE(medications);
        EXPECT_TRUE(ketosisBox);
        EXPECT_EQ(colour, QColor("#123456"));
        EXPECT_FALSE(outlined);
    }
}

// The window makes a setup dialog for each run; Cancel prints nothing, OK prints the person's days.
TEST_F(DiabeticSetupTest, TheWindowMakesASetupDialogForEachRunAndPrintsOnlyOnOk) {
    addAnnsDays();
    ReportingWindow window(dm);
    // The first run cancels and the second presses OK, so exactly one document should reach the
    // viewer.
    const char* buttons[] = {"cxButton1", "cxButton2"};
    for (const char* button : buttons) {
        QTimer::singleShot(0, [&] {
            QWidget* shown = QApplication::activeModalWidget();
            ASSERT_NE(shown, nullptr);
            shown->findChild<QDateEdit*>("cxDateEdit1")->setDate(Monday);
            shown->findChild<QAbstractButton*>(button)->click();
        });
        window.runDiabeticReport();
        // No setup dialog stays behind as a child of the window after a run.
        EXPECT_TRUE(window.findChildren<DiabeticSetupDialog*>().isEmpty());
    }
    ASSERT_EQ(viewer->shown().size(), 1);
    const QString texts = viewer->shown().back().texts().join(u'|');
    EXPECT_TRUE(texts.contains("|Mon, 2026-Mar-02|Ann Walker|Body Weight:|150.50 lbs|7:30 AM|GLUCOSE:|"))
        << texts.toStdString();
    // OK stores the dialog's own choices, and these leave exercise out even though addAnnsDays
    // included it.
    EXPECT_FALSE(texts.contains("EXERCISE"));
}

// A second person in the same session: each run lists the people "Use this person only" leaves and
// preselects the current person as they are then.
TEST_F(DiabeticSetupTest, EachRunListsThePeopleAndPreselectsThePersonAsTheyAreNow) {
    addAnnsDays();
    ReportingWindow window(dm);
    // The "Use this person only" box. Each click toggles it, so the test tracks its state through
    // the sequence below.
    auto* thisPersonOnly = window.findChild<QCheckBox*>("CheckBox1");
    ASSERT_NE(thisPersonOnly, nullptr);
    struct Seen {
        QStringList people;
        QString shown;
        QDate from, to;
    };
    // The timer callback fills seen by reference before runDiabeticReport returns, so the returned
    // copy holds what the dialog showed.
    const auto run = [&](const char* button) {
        Seen seen;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            auto* people = dialog->findChild<QComboBox*>("cxComboBox1");
            for (int i = 0; i < people->count(); ++i)
                seen.people << people->itemText(i);
            seen.shown = people->currentText();
            seen.from = date(*dialog, "cxDateEdit1");
            seen.to = date(*dialog, "cxDateEdit2");
            dialog->findChild<QAbstractButton*>(button)->click();
            if (dialog->isVisible()) dialog->findChild<QAbstractButton*>("cxButton1")->click();
        });
        window.runDiabeticReport();
        return seen;
    };
    const QDate today = QDate::currentDate();

    // Ann alone, then Cancel.
    ASSERT_TRUE(dm.Person_Tbl.locate("Key", ann));
    // Turned on with Ann current, so the dialog lists her alone.
    thisPersonOnly->click();
    Seen seen = run("cxButton1");
    EXPECT_EQ(seen.people, QStringList{"Ann Walker"});
    EXPECT_EQ(seen.shown, "Ann Walker");
    EXPECT_EQ(seen.from, Monday);

    // Bob alone: he is listed and shown with his own first day, and OK prints his report.
    thisPersonOnly->click();
    // The box was just turned off, so Bob can be located in the full table before the box is
    // turned on again for him.
    ASSERT_TRUE(dm.Person_Tbl.locate("Person", "Bob Stone"));
    thisPersonOnly->click();
    seen = run("cxButton2");
    EXPECT_EQ(seen.people, QStringList{"Bob Stone"});
    EXPECT_EQ(seen.shown, "Bob Stone");
    // Bob's first meal day is also Monday, so his From matches Ann's.
    EXPECT_EQ(seen.from, Monday);
    EXPECT_EQ(seen.to, today);
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
    ASSERT_EQ(viewer->shown().size(), 1);
    const QString texts = viewer->shown().back().texts().join(u'|');
    EXPECT_TRUE(texts.contains("Bob Stone")) << texts.toStdString();
    EXPECT_FALSE(texts.contains("Ann Walker")) << texts.toStdString();

    // Everyone again: both listed, Bob still the one preselected.
    thisPersonOnly->click();
    // With the box off again, both people are listed and Bob, still the current row, is the one
    // preselected.
    seen = run("cxButton1");
    EXPECT_EQ(seen.people, (QStringList{"Ann Walker", "Bob Stone"}));
    EXPECT_EQ(seen.shown, "Bob Stone");
}

} // namespace
