/*
 * Tests calculateBodyComposition with a table of cases. Each case starts from one full worked
 * input, changes a single thing, and names the stage the run should reach, the message it should
 * give and the label texts it should produce. The run must set exactly as many labels as the
 * stages up to the one it reached. Further tests check the unrounded results, the BMI gauge colour
 * bands and rowDatesDiffer, which compares the dates of the weight row and the measurement row.
 */
#include "tracker/body_composition.h"

#include <QColor>
#include <functional>
#include <gtest/gtest.h>

namespace pelmo::tracker {
namespace {

// A man of 45, metric, 82 kg and 178 cm, activity level 2, a day of 480 minutes asleep and 960 very
// light ones, and measurements that every body-fat method accepts.
BodyInput workedExample() {
    // The worked results follow from these numbers. BMI is 82 / 1.78² = 25.88. cxLabel12's 1712.5
    // equals 10×82 + 6.25×178 − 5×45 + 5, and activity level 2 multiplies each BMR by 1.375:
    // 1712.5 × 1.375 = 2354.69 and 1780.72 × 1.375 = 2448.49.
    BodyInput in;
    in.now = QDateTime(QDate(2024, 6, 1), QTime(12, 0));
    in.birthDate = QDateTime(QDate(1978, 12, 1), QTime(0, 0)); // 45.5 years
    in.sex = "Male";
    in.preferredMeasure = "Metric";
    in.activityLevel = 2;
    in.sleeping = 480;
    // 480 minutes asleep plus 960 minutes at the first level make 1440, the full day that the
    // daily stage checks for.
    in.levelMinutes = {960, 0, 0, 0, 0};
    in.weightDate = in.measurementDate = QDate(2024, 6, 1);
    in.weight = 82;
    in.height = 178;
    in.lowerAbdomen = 90;
    in.neck = 38;
    in.waist = 85;
    in.buttocks = 95;
    in.rightWrist = 17;
    in.rightForearm = 28;
    return in;
}

// Switches the input to pounds and inches and replaces every measurement with an inch value that
// still passes all body-fat checks.
void english(BodyInput& in, double pounds, double inches) {
    in.preferredMeasure = "English";
    in.weight = pounds;
    in.height = inches;
    in.lowerAbdomen = 34;
    in.neck = 15;
    in.waist = 32;
    in.buttocks = 38;
    in.rightWrist = 7;
    in.rightForearm = 11;
}

// A woman of 150 lb and 65 in. `sex` can also be "Pregnant" or "Breastfeeding", which the cases
// use to test the calorie additions.
void woman(BodyInput& in, const char* sex = "Female") {
    in.sex = sex;
    english(in, 150, 65);
    in.buttocks = 40;
    in.waist = 30;
    in.neck = 13;
    in.lowerAbdomen = 30;
}

// How many labels the stages up to each one set.
int labelsUpTo(BodyStage stage) {
    // The counts add up stage by stage and are indexed by the stage's integer value, so their
    // order must follow BodyStage. A run that stops before its first stage has 0 labels; the "no
    // birth date" case stops at Bmi with 1 label, cxLabel3.
    constexpr int counts[] = {0, 1, 5, 11, 19, 31, 32, 36};
    return counts[int(stage)];
}

// The message texts must match exactly, including the "\r" breaks and the two-dot endings.
const QString Stop1440 =
    "You have not entered 1440 minutes in Step 3 (METS Method). \rIn order to properly calculate how many "
    "calories you use in a day, \ryour total minutes must equal 1440 minutes in Step 3 (METS "
    "Method).\rCancelling "
    "the rest of the calculations now..";
const QString NoLevel = "The Activity Level has not been specified. Cannot calculate daily calorie needs. "
                        "Cancelling calculations...";

// `labels` lists only the texts a case checks; the test separately checks the total number of
// labels against labelsUpTo.
struct Case {
    const char* name;
    std::function<void(BodyInput&)> change;
    BodyStage reached;
    QString message;
    std::vector<std::pair<const char*, const char*>> labels;
};

const Case Cases[] = {
    {"the worked example",
     [](BodyInput&) {},
     BodyStage::Goals,
     "",
     {{"cxLabel3", "25.88"},
      {"cxLabel10", "1780.72"},
      {"cxLabel23", "74.2"},
      {"cxLabel12", "1712.5"},
      {"cxLabel25", "71.35"},
      {"cxLabel18", "lightly active (light exercise/sports 1-3 days/week)"},
      {"cxLabel20", "2448.49"},
      {"cxLabel21", "2354.69"},
      {"Label11", "2448.49"},
      {"Label15", "2354.69"},
      {"cxLabel60", ""}}},
    {"150 lb and 65 in",
     [](BodyInput& in) { english(in, 150, 65); },
     BodyStage::Goals,
     "",
     {{"cxLabel3", "24.96"}}},
    {"an English man of 176 lb and 70 in, Navy",
     [](BodyInput& in) { english(in, 176, 70); },
     BodyStage::Goals,
     "",
     {{"cxLabel3", "25.25"},
      {"cxLabel27", "17.51%"},
      {"cxLabel34", "30.82 lbs"},
      {"cxLabel40", "82.49%"},
      {"cxLabel43", "145.18 lbs"}}},
    {"a metric man, Army",
     [](BodyInput& in) { in.lowerAbdomen = 86.36, in.neck = 38.1, in.height = 177.8; },
     BodyStage::Goals,
     "",
     {{"cxLabel30", "21.12%"}, {"cxLabel35", "17.32 kgs"}}},
    {"an English woman, Navy",
     [](BodyInput& in) { woman(in); },
     BodyStage::Goals,
     "",
     {{"cxLabel27", "31.09%"}, {"cxLabel60", ""}}},
    {"an English man of 180 lb, YMCA",
     [](BodyInput& in) { english(in, 180, 70); },
     BodyStage::Goals,
     "",
     {{"cxLabel31", "15.51%"}}},
    {"an English woman of 150 lb, YMCA",
     [](BodyInput& in) { woman(in); },
     BodyStage::Goals,
     "",
     {{"cxLabel31", "23.63%"}}},
    {"1439 minutes",
     [](BodyInput& in) { in.sleeping = 479; },
     BodyStage::DailyNeeds,
     Stop1440,
     {{"cxLabel20", "2448.49"}}},
    {"1441 minutes", [](BodyInput& in) { in.levelMinutes[4] = 1; }, BodyStage::DailyNeeds, Stop1440, {}},
    {"a sleep of 480.9 minutes",
     [](BodyInput& in) { in.sleeping = 480.9; },
     BodyStage::Goals,
     "",
     {{"Label176", "591.51"}, {"Label183", "1312"}, {"Label4", "1903.51"}, {"Label7", "1903.51"}}},
    {"a neck of 0",
     [](BodyInput& in) { in.neck = 0; },
     BodyStage::Mets,
     "The Neck measurement does not have a valid value. Cannot calculate Body Fat without it. Cancelling "
     "remaining calculations now..",
     {}},
    {"no neck and no lower abdomen",
     [](BodyInput& in) { in.neck = in.lowerAbdomen = std::nullopt; },
     BodyStage::Mets,
     "The Lower Abdomen measurement does not have a valid value. Cannot calculate Body Fat without it. "
     "Cancelling remaining calculations now..",
     {}},
    {"no right wrist",
     [](BodyInput& in) { in.rightWrist.reset(); },
     BodyStage::Mets,
     "The Right_Wrist measurement does not have a valid value. Cannot calculate Body Fat without it. "
     "Cancelling "
     "remaining calculations now..",
     {}},
    {"a pregnant woman",
     [](BodyInput& in) { woman(in, "Pregnant"); },
     BodyStage::Goals,
     "",
     {{"Label7", "1578.52"},
      {"Label19", "1878.52"},
      {"cxLabel60", "*Note: 300 calories have been added because of Pregnancy"}}},
    {"a breastfeeding woman",
     [](BodyInput& in) { woman(in, "Breastfeeding"); },
     BodyStage::Goals,
     "",
     {{"Label19", "2078.52"},
      {"cxLabel60", "*Note: 500 calories have been added because of Breast Feeding"}}},
    {"a plan to increase by 500",
     [](BodyInput& in) {
         // A whole day asleep and no level minutes. The weight is set so that Label7 comes out at
         // 2100.5, and the plan adds 500 to give 2600.5.
         in.sleeping = 1440, in.levelMinutes = {};
         in.weight = 97.24537;
         in.goalPlan = "increase", in.goalPlanAmount = 500;
     },
     BodyStage::Goals,
     "",
     {{"Label7", "2100.5"}, {"Label19", "2600.5"}}},
    {"a plan to decrease by 500",
     [](BodyInput& in) { in.goalPlan = "decrease", in.goalPlanAmount = 500; },
     BodyStage::Goals,
     "",
     {{"Label20", "1948.49"}, {"Label21", "1854.69"}}},
    {"a typed plan word",
     [](BodyInput& in) { in.goalPlan = "maintain", in.goalPlanAmount = 500; },
     BodyStage::Goals,
     "",
     {{"Label20", "2448.49"}, {"Label21", "2354.69"}}},
    {"an empty plan word",
     [](BodyInput& in) { in.goalPlan = "", in.goalPlanAmount = 500; },
     BodyStage::Goals,
     "",
     {{"Label20", "2448.49"}}},
    {"no weight",
     [](BodyInput& in) { in.weight.reset(); },
     BodyStage::None,
     "Cannot calculate the BMI because there is no Body Weight entered in the Weights Table. No other "
     "calculations will be performed.",
     {}},
    {"no height",
     [](BodyInput& in) { in.height.reset(); },
     BodyStage::None,
     "Cannot calculate the BMI because there is no Height entered in the Measurements Table. No other "
     "calculations will be performed.",
     {}},
    {"a height of 0",
     [](BodyInput& in) { in.height = 0; },
     BodyStage::None,
     "Cannot calculate the BMI because the Height entered in the Measurements Table is not greater than 0. "
     "No "
     "other calculations will be performed.",
     {}},
    {"no birth date",
     [](BodyInput& in) { in.birthDate.reset(); },
     BodyStage::Bmi,
     "Cannot calculate the BMR because there is no Birth Date for this person. Please enter it in the People "
     "Database.",
     {{"cxLabel3", "25.88"}}},
    {"no activity level", [](BodyInput& in) { in.activityLevel.reset(); }, BodyStage::Bmr, NoLevel, {}},
    {"an activity level of 6", [](BodyInput& in) { in.activityLevel = 6; }, BodyStage::Bmr, NoLevel, {}},
    {"an activity level of 2.5", [](BodyInput& in) { in.activityLevel = 2.5; }, BodyStage::Bmr, NoLevel, {}},
    {"a man whose lower abdomen is not above his neck",
     [](BodyInput& in) { in.lowerAbdomen = 38; },
     BodyStage::Mets,
     "Cannot calculate Body Fat because the Lower Abdomen measurement is not greater than the Neck "
     "measurement. "
     "Cancelling remaining calculations now..",
     {}},
    {"a woman whose waist and hips are not above her neck",
     [](BodyInput& in) { woman(in), in.waist = 5, in.buttocks = 8; },
     BodyStage::Mets,
     "Cannot calculate Body Fat because the Waist and Buttocks measurements together are not greater than "
     "the "
     "Neck measurement. Cancelling remaining calculations now..",
     {}},
    {"a man of 0 kg",
     [](BodyInput& in) { in.weight = 0; },
     BodyStage::Mets,
     "Cannot calculate Body Fat because the Body Weight is not greater than 0. Cancelling remaining "
     "calculations "
     "now..",
     {{"cxLabel3", "0"}}},
    {"a woman of 0 lb",
     [](BodyInput& in) { woman(in), in.weight = 0; },
     BodyStage::Mets,
     "Cannot calculate Body Fat because the Body Weight is not greater than 0. Cancelling remaining "
     "calculations "
     "now..",
     {}},
};

TEST(BodyComposition, RunsEachCaseToItsStageWithItsLabels) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        BodyInput in = workedExample();
        c.change(in);
        // The input is made fresh for each case, so no case's change carries over into the next
        // one.
        const BodyResults r = calculateBodyComposition(in);
        EXPECT_EQ(r.reached, c.reached);
        EXPECT_EQ(r.message.toStdString(), c.message.toStdString());
        EXPECT_EQ(r.labels.size(), labelsUpTo(r.reached));
        for (const auto& [label, text] : c.labels) {
            EXPECT_TRUE(r.labels.contains(label)) << label;
            EXPECT_EQ(r.label(label).toStdString(), text) << label;
        }
    }
}

// Results stay unrounded until they are written into labels. A run that stops keeps the values of
// the stages it finished and leaves every later value empty.
TEST(BodyComposition, KeepsTheUnroundedResultsOfTheStagesReached) {
    const BodyResults full = calculateBodyComposition(workedExample());
    EXPECT_NEAR(*full.bmi, 25.8806, 1e-4);
    EXPECT_NEAR(*full.bmrHB, 1780.7166, 1e-4);
    EXPECT_NEAR(*full.dailyMSJ, 2354.6875, 1e-4);
    EXPECT_NEAR(*full.waistHip, 85.0 / 95, 1e-12);
    // A BMI of 25.88 falls in the yellow band, between 24.91 and 29.9.
    EXPECT_EQ(full.gaugeColour, QColor(255, 255, 0));

    BodyInput in = workedExample();
    in.activityLevel.reset();
    const BodyResults stopped = calculateBodyComposition(in);
    EXPECT_TRUE(stopped.bmrMSJ.has_value());
    EXPECT_FALSE(stopped.dailyHB || stopped.metsKg || stopped.fatNavy || stopped.waistHip ||
                 stopped.goalMETS);
}

TEST(BodyComposition, ColoursTheGaugeByTheBandsAsWritten) {
    // The edges sit exactly at the written values: up to 18.4 is magenta, up to 24.9 green, up to
    // 29.9 yellow, and anything above is red.
    const std::pair<double, QColor> cases[] = {
        {18.4, QColor(255, 0, 255)},  {18.41, QColor(0, 255, 0)},  {24.9, QColor(0, 255, 0)},
        {24.91, QColor(255, 255, 0)}, {29.9, QColor(255, 255, 0)}, {29.91, QColor(255, 0, 0)},
    };
    for (const auto& [bmi, colour] : cases)
        EXPECT_EQ(bmiBandColour(bmi), colour) << bmi;
}

TEST(BodyComposition, ComparesTheRowDatesAsDays) {
    BodyInput in = workedExample();
    // Both rows are dated the same day. A missing weight date next to a measurement date counts as
    // different; two missing dates count as the same.
    EXPECT_FALSE(rowDatesDiffer(in));
    in.measurementDate = QDate(2024, 6, 4);
    EXPECT_TRUE(rowDatesDiffer(in));
    in.weightDate.reset(); // no weight row
    EXPECT_TRUE(rowDatesDiffer(in));
    in.measurementDate.reset();
    EXPECT_FALSE(rowDatesDiffer(in));
}

} // namespace
} // namespace pelmo::tracker
