/*
 * Tests the results frame on the fixture database. The worked-example person, with weight and
 * measurement rows, is calculated into labels, a gauge series and the Result fields, and then
 * reset. Other tests queue yes/no answers for the fixture's dialogs and then drive calculate,
 * updateResults and addToVitalog. They compare the logged dialog texts, the stored Person fields
 * and the Vitalog row counts. The free functions updateGoalCalories and addResultsToVitalog are
 * also called directly, and each table-driven case restarts the fixture so that cases share no
 * rows or answers.
 */
#include "tracker/results_frame.h"

#include "platform/chart/chart_view.h"
#include "tracker/results_commands.h"
#include "tracker_fixture.h"

#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>

namespace pelmo::tracker {
namespace {

using test::TrackerFixture;

// Expected dialog texts. They are compared verbatim, including the \r breaks and the differing
// number of dots in the various "Cancelled" messages, so a wording change in the frame must be
// made here too.
const QString DateQuestion =
    "The Date that the Body Weight was taken on is not the same date as the date that the Measurements were "
    "taken.\rIf these two dates are far apart, the results may not be as accurate as they could be. \rTo "
    "have "
    "accurate results, take the Body Weight and Measurements on the same day. \rAlso, if you add these "
    "results to "
    "the Vitalog, it will use the Body Weight date. \r\rDo you still want to continue anyway?";
const QString NoWeight =
    "Cannot calculate the BMI because there is no Body Weight entered in the Weights Table. No "
    "other calculations will be performed.";
const QString VitalogQuestion = "This will add all results to the Vitalog table. It will also add the "
                                "Calories, \rprotein, carbs and total fats "
                                "goals. If you want to make sure you get the current\rvalues for calories, "
                                "protein, carbs and total fats, click "
                                "on the yellow \"Update\" button to\rupdate the calories, protein, carbs and "
                                "total fats before running this "
                                "process. \r\rDo you wish to continue?";
const QString AllCreated = "Entries have been created in the Vitalog table: \rBMI (Body Mass Index), BMR, "
                           "BMR Hourly,\rBody Fat Percent, "
                           "Lean Body Mass Percent\rBody Fat, Lean Body Mass, Waist To Hip,\rCalories kcal, "
                           "Protein g Goal, Protein Calories "
                           "Goal\rCarbs g Goal, Carbs Calories Goal, Fats g Goal, Fats Calories Goal";
const QString UpdateQuestion = "This will update the Nutritional Goals' Calories_kcal field with your chosen "
                               "calories. Do you wish to continue?";
const QString LowQuestion =
    "Your Goal Calories is less than 1200 calories! \rThis is not recommended by most doctors "
    "and nutritionists. \rEating such a low calorie diet will result in health "
    "problems.\r\rDo you wish to continue anyway?";
const QString Updated = "Calories, protein, carbs and total fat have been updated with this new Goal";

class ResultsFrameTest : public TrackerFixture {
protected:
    QString text(const char* label) { return frame->labelText(label); }
    // isHidden is true only for a widget hidden itself, so this works although the frame is never
    // shown, where isVisible would always be false.
    bool visible(const char* button) { return !frame->findChild<QPushButton*>(button)->isHidden(); }
    // The gauge is the first series of the chart named Chart3.
    chart::Series& gauge() { return frame->findChild<chart::ChartView*>("Chart3")->chart().series(0); }
    // Tests call this only after their rows are set up, because the constructor already fills data
    // labels such as cxDBLabel7.
    void createFrame() { frame = std::make_unique<ResultsFrame>(*dm); }

    std::unique_ptr<ResultsFrame> frame;
};

TEST_F(ResultsFrameTest, CalculatesTheWorkedExampleIntoLabelsGaugeAndResults) {
    addWorkedExample();
    createFrame();
    // Before calculate, results show the "___" placeholder, cxLabel20 shows its "HB Total"
    // caption, and both follow-up buttons are hidden.
    EXPECT_EQ(text("cxLabel3"), "___");
    EXPECT_EQ(text("cxLabel20"), "HB Total");
    EXPECT_FALSE(visible("cxButton1") || visible("cxButton41"));
    EXPECT_EQ(frame->findChild<QLabel*>("cxDBLabel7")->text(),
              frame->findChild<QLabel*>("cxDBLabel8")->text());
    EXPECT_FALSE(frame->findChild<QLabel*>("cxDBLabel7")->text().isEmpty());

    frame->calculate();
    // No question or error is expected for the worked example; on failure the logged texts are
    // printed.
    EXPECT_TRUE(dialogs.log().isEmpty()) << dialogs.texts().join("\n").toStdString();
    // Labels show rounded values (25.88 for the BMI of 25.8806), while ResultBMI keeps full
    // precision.
    EXPECT_EQ(text("cxLabel3"), "25.88");
    EXPECT_EQ(text("cxLabel10"), "1780.72");
    EXPECT_EQ(text("cxLabel23"), "74.2");
    EXPECT_EQ(text("cxLabel21"), "2354.69");
    EXPECT_EQ(text("Label19"), text("Label7"));
    EXPECT_NEAR(frame->ResultBMI, 25.8806, 1e-4);
    // The same daily value appears as "2448.49" in cxLabel20 when calculate stops early in a later
    // test.
    EXPECT_NEAR(frame->ResultDailyHB, 2448.4853, 1e-4);
    // The gauge holds a single point whose y is the unrounded BMI.
    ASSERT_EQ(gauge().count(), 1);
    EXPECT_NEAR(*gauge().points()[0].y, 25.8806, 1e-4);
    EXPECT_EQ(gauge().linePen().width, 2);
    EXPECT_EQ(gauge().linePen().colour, QColor(255, 255, 0));
    EXPECT_EQ(gauge().gauge(), (chart::Gauge{0, 50, 360, 270, 11, true}));
    EXPECT_TRUE(visible("cxButton1") && visible("cxButton41"));

    // Reset clears the gauge and hides the buttons. It does not return every label to its first
    // text: cxLabel20 becomes "0", not "HB Total", and cxLabel60 becomes empty.
    frame->ResetResults();
    EXPECT_EQ(gauge().count(), 0);
    EXPECT_EQ((QStringList{text("cxLabel3"), text("cxLabel45"), text("Label4"), text("cxLabel20"),
                           text("cxLabel48"), text("Label21"), text("cxLabel60")}),
              (QStringList{"___", "___", "0", "0", "____", "____", ""}));
    EXPECT_FALSE(visible("cxButton1") || visible("cxButton41"));
    EXPECT_NEAR(frame->ResultBMI, 25.8806, 1e-4); // values stay
}

// The weight is dated 1 March and the measurements 4 March, so DateQuestion is asked whenever a
// measurements row exists.
TEST_F(ResultsFrameTest, AsksBeforeUsingRowsOfDifferentDaysAndStopsOnAMissingRow) {
    struct Case {
        const char* name;
        bool weight, measurements;
        std::vector<bool> answers;
        QStringList texts;
        const char* bmi;
    };
    // A No answer cancels before any BMI is shown. A measurements row without a weight still
    // raises the date question before NoWeight, and with neither row no answer is queued and only
    // NoWeight appears.
    const Case cases[] = {
        {"answered No", true, true, {false}, {DateQuestion, "Cancelled."}, "___"},
        {"answered Yes", true, true, {true}, {DateQuestion}, "25.88"},
        {"measurements without weights", false, true, {true}, {DateQuestion, NoWeight}, "___"},
        {"neither kind of row", false, false, {}, {NoWeight}, "___"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's frame is destroyed before the fixture restarts.
        frame.reset();
        restart();
        addWorkedExamplePerson();
        if (c.weight) addWeight(QDate(2024, 3, 1), 82);
        if (c.measurements) addMeasurements(QDate(2024, 3, 4));
        createFrame();
        // Answers are queued before calculate and consumed in order by the questions it asks.
        for (bool yes : c.answers)
            yes ? dialogs.answerYes() : dialogs.answerNo();
        frame->calculate();
        EXPECT_EQ(dialogs.texts(), c.texts);
        EXPECT_EQ(text("cxLabel3"), c.bmi);
    }
}

// An uncommitted PersonDB edit is saved after a Yes answer before calculating, so the new
// Activity-Level reaches both the table and cxLabel18.
TEST_F(ResultsFrameTest, SettlesAPendingPersonEditFirst) {
    addWorkedExample();
    createFrame();
    dm->PersonDB.edit();
    dm->PersonDB.setValue("Activity-Level", 3.0);
    dialogs.answerYes();
    frame->calculate();
    EXPECT_EQ(dialogs.texts(),
              QStringList{
                  "The Current Person has changes that are uncomitted. Do you want to save those changes?"});
    EXPECT_EQ(count("Person", "\"Activity-Level\" = 3"), 1);
    EXPECT_EQ(text("cxLabel18"), "moderately active (moderate exercise/sports 3-5 days/week)");
}

// The changed Sleeping value makes calculate log the 1440-minutes message and stop after the daily
// needs: cxLabel20 is filled, Label4 and cxLabel27 keep their reset values, and the buttons stay
// hidden.
TEST_F(ResultsFrameTest, AStopAfterTheDailyNeedsLeavesTheFollowUpButtonsHidden) {
    addWorkedExample();
    change(dm->PersonDB, {{"Sleeping", 479.0}});
    createFrame();
    frame->calculate();
    ASSERT_EQ(dialogs.log().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("You have not entered 1440 minutes"));
    EXPECT_EQ(text("cxLabel20"), "2448.49");
    EXPECT_EQ(text("Label4"), "0");
    EXPECT_EQ(text("cxLabel27"), "___");
    EXPECT_FALSE(visible("cxButton1") || visible("cxButton41"));
}

TEST_F(ResultsFrameTest, UpdateStoresTheChosenMethodsGoal) {
    addWorkedExample();
    createFrame();
    frame->calculate();
    // Radio button 3 picks the method whose result cxLabel21 showed, 2354.69, and that value is
    // what lands in Calories_kcal.
    frame->findChild<QRadioButton*>("cxRadioButton3")->setChecked(true);
    dialogs.answerYes();
    frame->updateResults();
    EXPECT_EQ(dialogs.texts(), (QStringList{UpdateQuestion, Updated}));
    EXPECT_NEAR(dm->PersonDB.fieldByName("Calories_kcal").asFloat(), 2354.69, 1e-9);
    EXPECT_TRUE(visible("cxButton1"));
}

// The person's split as stored before the update: protein, fat, carbohydrate percent (null: none).
struct UpdateCase {
    const char* name;
    QString calories;
    QVariant protein, fat, carbs;
    std::vector<bool> answers;
    QStringList texts;
    bool stored;
    // Expected gram goals after a refresh; 0 for cases that store nothing.
    double proteinG, fatG, carbsG;
    // Makes PersonDB's beforePost throw, so the update's post fails.
    bool failPost = false;
};

TEST_F(ResultsFrameTest, UpdateTurnsTheCaloriesIntoGramGoalsByTheSplit) {
    const QVariant none;
    // A null split behaves as 15/30/55 percent, with 4 kcal per gram of protein and carbs and 9
    // per gram of fat: 1800 gives 270/4 = 67.5, 540/9 = 60 and 990/4 = 247.5. A split of 20/0/80
    // gives 90, 0 and 360. Exactly 1200 raises no low-calorie question, 1199.99 does, and an empty
    // string counts as zero calories.
    const UpdateCase cases[] = {
        {"a null split", "1800", none, none, none, {true}, {UpdateQuestion, Updated}, true, 67.5, 60, 247.5},
        {"a fat share of 0", "1800", 20.0, 0.0, 80.0, {true}, {UpdateQuestion, Updated}, true, 90, 0, 360},
        {"exactly 1200", "1200", none, none, none, {true}, {UpdateQuestion, Updated}, true, 45, 40, 165},
        {"1199.99, answered Yes",
         "1199.99",
         none,
         none,
         none,
         {true, true},
         {UpdateQuestion, LowQuestion, Updated},
         true,
         44.999625,
         39.99966667,
         164.998625},
        {"1199.99, answered No",
         "1199.99",
         none,
         none,
         none,
         {true, false},
         {UpdateQuestion, LowQuestion, "Cancelled.."},
         false,
         0,
         0,
         0},
        {"zero calories",
         "",
         none,
         none,
         none,
         {true},
         {UpdateQuestion, "The Chosen Calories cannot be zero. Try again.."},
         false,
         0,
         0,
         0},
        {"the question answered No",
         "1800",
         none,
         none,
         none,
         {false},
         {UpdateQuestion, "Cancelled.."},
         false,
         0,
         0,
         0},
        {"a failing post",
         "1800",
         none,
         none,
         none,
         {true},
         {UpdateQuestion, "ERROR Could not post to the Persondb Calories update"},
         false,
         0,
         0,
         0,
         true},
    };
    for (const UpdateCase& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        addWorkedExamplePerson();
        change(dm->PersonDB,
               {{"PercentProtein", c.protein}, {"PercentFat", c.fat}, {"PercentCarbs", c.carbs}});
        // Declared inside the loop, so each case starts with an empty subscription and only the
        // failPost case installs a throwing handler.
        db::Subscription failing;
        if (c.failPost)
            failing = dm->PersonDB.on.beforePost.subscribe(
                [](db::DataSet&) { throw db::Error("The disk is full"); });
        for (bool yes : c.answers)
            yes ? dialogs.answerYes() : dialogs.answerNo();
        EXPECT_EQ(updateGoalCalories(*dm, c.calories), c.stored);
        EXPECT_EQ(dialogs.texts(), c.texts);
        // Whatever the outcome, including a failed post, PersonDB must be left out of edit mode.
        EXPECT_FALSE(dm->PersonDB.editing());
        // Refreshing rereads the stored row, so the checks see what was written and not an edit
        // buffer.
        dm->PersonDB.refresh();
        const db::DataSet& p = dm->PersonDB;
        EXPECT_NEAR(p.fieldByName("Protein_g").asFloat(), c.proteinG, 1e-6);
        EXPECT_NEAR(p.fieldByName("Fat_Total_Lipids_g").asFloat(), c.fatG, 1e-6);
        EXPECT_NEAR(p.fieldByName("Carbohydrates_g").asFloat(), c.carbsG, 1e-6);
        EXPECT_EQ(p.fieldByName("Calories_kcal").isNull(), !c.stored);
        // PercentFat is null only when nothing was stored and the case started null, so a stored
        // update also writes the split even when it began null.
        EXPECT_EQ(p.fieldByName("PercentFat").isNull(), !c.stored && c.fat.isNull());
    }
}

// English units: 176 lbs and inches. The measurements date differs from the weight date, and every
// row must use the weight's date.
TEST_F(ResultsFrameTest, AddToVitalogWritesTheTwentyEightRowsOnTheWeightsDate) {
    addWorkedExamplePerson("English");
    change(dm->PersonDB, {{"Calories_kcal", 2000.0}, {"Protein_g", 100.0}});
    addWeight(QDate(2024, 3, 1), 176);
    add(dm->Measurements, {{"Date", QDate(2024, 3, 4)},
                           {"Height", 70.0},
                           {"Lower_Abdomen", 34.0},
                           {"Neck", 15.0},
                           {"Waist", 32.0},
                           {"Buttocks", 38.0},
                           {"Right_Wrist", 7.0},
                           {"Right_Forearm", 11.0}});
    createFrame();
    dialogs.answerYes(); // rows of different days
    frame->calculate();
    ASSERT_TRUE(visible("cxButton41"));
    // Clearing the log means only the dialogs of addToVitalog are compared.
    dialogs.clearLog();

    dialogs.answerYes();
    frame->addToVitalog();
    EXPECT_EQ(dialogs.texts(), (QStringList{VitalogQuestion, AllCreated}));
    EXPECT_FALSE(visible("cxButton41"));
    EXPECT_EQ(count("Vitalog"), 28);
    EXPECT_EQ(count("Vitalog", "Date = '2024-03-01'"), 28);

    struct Row {
        QString name;
        QDate date;
        double number;
        QString notes, filetype;
    };
    // Keying the rows by Time orders them by time, and the size check proves that no two of the 28
    // rows share a time.
    QMap<QTime, Row> byTime;
    db::Table& v = dm->Vitalog;
    for (v.first(); !v.eof(); v.next())
        byTime.insert(v.fieldByName("Time").asDateTime().time(),
                      {v.value("Field_Name").toString(), v.fieldByName("Date").asDate(),
                       v.fieldByName("Number").asFloat(), v.value("Notes").toString(),
                       v.value("filetype").toString()});
    ASSERT_EQ(byTime.size(), 28);
    EXPECT_EQ(byTime.firstKey(), QTime(9, 0));
    EXPECT_EQ(byTime.lastKey(), QTime(22, 15));
    QStringList names;
    QMap<QString, Row> byName;
    for (const Row& r : byTime) {
        names << r.name;
        byName.insert(r.name, r);
        EXPECT_EQ(r.date, QDate(2024, 3, 1));
        EXPECT_EQ(r.filetype, "vitalog116");
    }
    EXPECT_EQ(names.first(), "BMI");
    // Positions 11 to 16 in time order hold the six body-fat and lean-mass rows named in lbs.
    EXPECT_EQ(names.mid(11, 6),
              (QStringList{"Body Fat lbs Navy", "Body Fat lbs Army", "Body Fat lbs YMCA",
                           "Lean Body Mass lbs Navy", "Lean Body Mass lbs Army", "Lean Body Mass lbs YMCA"}));
    EXPECT_EQ(names.last(), "Fat Total Lipids Calories Goal");
    // Exactly 25.25 is the two-decimal form that the labels show; 703 × 176 / 70² itself is about
    // 25.2506.
    EXPECT_DOUBLE_EQ(byName["BMI"].number, 25.25);
    EXPECT_NEAR(byName["Body Fat lbs Navy"].number, 30.823, 1e-3);
    EXPECT_EQ(byName["Body Fat lbs Navy"].notes, "Body Fat in lbs Navy Method");
    // 100 g of protein × 4 kcal per gram.
    EXPECT_DOUBLE_EQ(byName["Protein Calories Goal"].number, 400);
    EXPECT_DOUBLE_EQ(byName["Carbohydrates g Goal"].number, 0); // a null goal
}

// Calls addResultsToVitalog directly with a VitalogResults built from label strings and numbers.
// An empty dailyMSJ is not a number, so nothing is written and the result is false. Once it is
// fixed, a single failing row is skipped and reported, while the other 27 are written and the
// result is true.
TEST_F(ResultsFrameTest, AddToVitalogWritesNothingForALabelThatIsNoNumberAndGoesOnPastAFailedRow) {
    VitalogResults results{"25.88",   "1780.72", "1712.5", "74.2", "71.35", "2100",
                           "2448.49", "",        17,       21,     15,      0.9};
    addWorkedExample();
    dialogs.answerYes();
    EXPECT_FALSE(addResultsToVitalog(*dm, results));
    EXPECT_EQ(
        dialogs.texts(),
        (QStringList{VitalogQuestion,
                     "ERROR: The Daily Calories MSJ result is not a number. Nothing has been added to the "
                     "Vitalog table."}));
    EXPECT_EQ(count("Vitalog"), 0);

    dialogs.clearLog();
    results.dailyMSJ = "2354.69";
    // Throws only for the BMR MSJ row, so exactly one of the 28 posts fails.
    const db::Subscription failing = dm->Vitalog.on.beforePost.subscribe([](db::DataSet& row) {
        if (row.value("Field_Name").toString() == "BMR MSJ") throw db::Error("The disk is full");
    });
    dialogs.answerYes();
    EXPECT_TRUE(addResultsToVitalog(*dm, results));
    EXPECT_EQ(dialogs.texts(),
              (QStringList{VitalogQuestion, "ERROR: Could not post BMR MSJ to Vitalog",
                           "27 of 28 entries have been created in the Vitalog table. \rThese could "
                           "not be added: BMR MSJ"}));
    EXPECT_EQ(count("Vitalog"), 27);
    EXPECT_EQ(count("Vitalog", "Field_Name = 'BMR MSJ'"), 0);
    // Rows after the failed one are still written; this worked-example person's rows are named in
    // kgs.
    EXPECT_EQ(count("Vitalog", "Field_Name = 'Body Fat kgs Navy'"), 1);
    // The failed post must not leave Vitalog in edit mode.
    EXPECT_FALSE(dm->Vitalog.editing());
}

// A No answer writes nothing and keeps cxButton41 visible, so the user can try again.
TEST_F(ResultsFrameTest, AddToVitalogCancelledWritesNothingAndKeepsTheButton) {
    addWorkedExample();
    createFrame();
    frame->calculate();
    dialogs.answerNo();
    frame->addToVitalog();
    EXPECT_EQ(dialogs.texts(), (QStringList{VitalogQuestion, "Cancelled..."}));
    EXPECT_EQ(count("Vitalog"), 0);
    EXPECT_TRUE(visible("cxButton41"));
}

} // namespace
} // namespace pelmo::tracker
