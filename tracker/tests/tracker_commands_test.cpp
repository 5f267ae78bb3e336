/*
 * Tests for tracker commands: the heart-rate zone and the age it uses, picker lists built from
 * table values, settling edits left open in several tables, and starting tracker reports while the
 * reporting program is running or not. Queued dialog answers are used in the order the code asks
 * its questions, so each test queues them in that order.
 */
#include "tracker/tracker_commands.h"

#include "common/report_starter.h"
#include "nutrition/body_formulas.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/starter.h"
#include "tracker_fixture.h"

namespace pelmo::tracker::test {
namespace {

// The cases fit 60% and 70% of 220 minus the age, with halves rounded to even. At 45, 175 × 0.7 =
// 122.5 gives 122; at 35, 185 × 0.7 = 129.5 gives 130.
TEST(HeartRateZone, SixtyAndSeventyPercentOfTheReserveWithHalvesToEven) {
    const struct {
        int age, low, high;
    } cases[] = {{45, 105, 122}, {35, 111, 130}, {44, 106, 123}, {25, 117, 136}};
    for (const auto& c : cases) {
        const HeartRateZone zone = heartRateZone(c.age);
        EXPECT_EQ(zone.low, c.low) << c.age;
        EXPECT_EQ(zone.high, c.high) << c.age;
    }
}

// Born at midnight on 1 June, the person turns 45 on the birthday only from 06:00, a quarter of a
// day in.
TEST(HeartRateZone, AgeTurnsAtTheQuarterDayOfTheYears) {
    const QDateTime birth(QDate(1980, 6, 1), QTime(0, 0));
    EXPECT_EQ(nutrition::ageInYears(birth, QDateTime(QDate(2025, 6, 1), QTime(5, 59))), 44);
    EXPECT_EQ(nutrition::ageInYears(birth, QDateTime(QDate(2025, 6, 1), QTime(6, 0))), 45);
}

class TrackerCommandsTest : public TrackerFixture {};

TEST_F(TrackerCommandsTest, APickerListsTheValuesAndItsFixedEntriesSortedOnceIgnoringCase) {
    addWorkedExamplePerson();
    add(dm->Exercise, {{"Date", QDate(2024, 3, 1)}, {"Exercise", "Cycling"}});
    add(dm->Exercise, {{"Date", QDate(2024, 3, 2)}, {"Exercise", "cycling"}});
    // Cycling and cycling count as one value, and all entries sort ignoring case, so cycling falls
    // between Calories Burned and Exercise Heart Rate.
    EXPECT_EQ(pickerItems(dm->Exercise, "Exercise",
                          {"Calories Burned", "Exercise Heart Rate", "All Exercises", "None"}),
              (QStringList{"All Exercises", "Calories Burned", "cycling", "Exercise Heart Rate", "None"}));
    // After the listing, the Exercise cursor is expected on record 1.
    EXPECT_EQ(dm->Exercise.recNo(), 1);
}

TEST_F(TrackerCommandsTest, PendingEntriesAreSettledInOrderNoCancelsAndAFailedPostIsReported) {
    addWorkedExamplePerson();
    addWeight(QDate(2024, 3, 1), 82);
    dm->Weights.insert();
    dm->Weights.setValue("Date", QDate(2024, 3, 1)); // the same day: its post fails
    dm->Exercise.insert();
    dm->Exercise.setValue("Exercise", "Rowing");
    dm->BloodGlucose.insert();
    dm->BloodGlucose.setValue("Reading", 6.1);
    // The answers go to the three tables in the order Weights, exercise, Blood Glucose. The
    // Weights post fails and is reported, the exercise insert is cancelled, and the glucose row is
    // saved.
    dialogs.answerYes(); // Weights
    dialogs.answerNo();  // exercise
    dialogs.answerYes(); // Blood Glucose
    settleTrackerEdits(*dm);

    const QStringList texts = dialogs.texts();
    ASSERT_GE(texts.size(), 4) << texts.join("\n").toStdString();
    EXPECT_EQ(texts[0], "The Weights table has changes that are uncomitted. Do you want to save those changes?");
    EXPECT_TRUE(texts[1].startsWith("Cannot save entry to the Weights table"));
    EXPECT_EQ(texts[2], "The exercise table has changes that are uncomitted. Do you want to save those changes?");
    EXPECT_EQ(texts[3],
              "The Blood Glucose table has changes that are uncomitted. Do you want to save those changes?");
    // Exactly four texts: no further message follows the cancelled or saved entries.
    EXPECT_EQ(texts.size(), 4);
    EXPECT_FALSE(dm->Weights.editing());
    EXPECT_FALSE(dm->Exercise.editing());
    EXPECT_EQ(count("Weights"), 1);
    EXPECT_EQ(count("Exercise"), 0);
    EXPECT_EQ(count("Glucose"), 1);
}

TEST_F(TrackerCommandsTest, AFailedPostOfATableWithoutItsOwnMessageIsReported) {
    addWorkedExamplePerson();
    dm->Medications.insert();
    dm->Medications.setValue("Medication", "Aspirin");
    // A post that a before-post listener refuses stands for any failure of the table.
    db::Subscription refuse = dm->Medications.on.beforePost.subscribe(
        [](db::DataSet&) { throw db::Error(QStringLiteral("disk full")); });
    dialogs.answerYes();
    settleTrackerEdits(*dm);
    EXPECT_FALSE(dm->Medications.editing());
    // The message names the table, and no reason text follows it here.
    EXPECT_EQ(dialogs.texts().last(), "ERROR Could not save the entry in the Medications table");
    EXPECT_EQ(count("medications"), 0);
}

TEST_F(TrackerCommandsTest, WhileTheReportingProgramRunsEveryReportOnlySaysSo) {
    QList<QStringList> starts;
    // The launcher is replaced so that no program starts; it records each argument list and
    // reports success.
    ui::Starter::setLauncher([&starts](const QString&, const QStringList& arguments, const QString&, qint64*) {
        starts << arguments;
        return true;
    });
    {
        // Holding the reporting program's lock makes it look running, so every report must refuse
        // without launching.
        ui::InstanceLock running(ui::Starter::lockPath(common::reportingProgram));
        ASSERT_TRUE(running.tryLock());
        for (const TrackerReport& report : trackerReports())
            EXPECT_FALSE(startTrackerReport(report, 3)) << report.name;
    }
    EXPECT_TRUE(starts.isEmpty());
    // Eleven reports say so without a full stop and one with it, twelve in all.
    EXPECT_EQ(dialogs.texts().count("The Pelmo Reporting module is already running"), 11);
    EXPECT_EQ(dialogs.texts().count("The Pelmo Reporting module is already running."), 1);

    // Once the lock is released, report 1 is launched with the arguments Glucose and 3, and report
    // 0 with none.
    EXPECT_TRUE(startTrackerReport(trackerReports()[1], 3));
    EXPECT_TRUE(startTrackerReport(trackerReports()[0], 3));
    EXPECT_EQ(starts, (QList<QStringList>{{"Glucose", "3"}, {}}));
    // The launcher is cleared before the test ends.
    ui::Starter::setLauncher({});
}

} // namespace
} // namespace pelmo::tracker::test
