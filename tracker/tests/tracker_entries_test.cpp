/*
 * Tests for adding tracker entries: readings of each kind, Vitalog and medication entries, and the
 * duplicate rule each table keeps. Each add returns a RowOutcome: Written; Refused when a rule
 * stops it before posting; or Failed when the post itself fails, with the dialog texts telling the
 * user why. SetUp adds the worked-example person, and said() returns and clears the dialog log so
 * that each step checks only its own messages.
 */
#include "tracker/tracker_entries.h"

#include "platform/db/error.h"
#include "tracker_fixture.h"

namespace pelmo::tracker::test {
namespace {

const QDate Day(2024, 3, 5);

class TrackerEntriesTest : public TrackerFixture {
protected:
    void SetUp() override {
        TrackerFixture::SetUp();
        addWorkedExamplePerson();
    }
    // Builds an entry on the fixed day 2024-03-05 at the given time; tables keyed by the day alone
    // get a default time.
    ReadingEntry at(const QTime& time, std::vector<std::pair<QString, QVariant>> values = {}) {
        return {Day, time, std::move(values)};
    }
    QStringList said() {
        const QStringList texts = dialogs.texts();
        dialogs.clearLog();
        return texts;
    }
};

TEST_F(TrackerEntriesTest, AReadingClashesOnlyWithTheSameDayAndTimeToTheSecond) {
    const QString timedClash =
        "There is already an entry for this date and time. Only one entry per day per time allowed";
    const struct {
        Reading reading;
        const char* table;
        QString clash;
    } cases[] = {
        {Reading::Glucose, "Glucose", timedClash + "."},
        {Reading::Pressure, "BloodPress", timedClash},
        {Reading::Ketosis, "Ketosis", timedClash},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // Times are compared to the second: 08:01:00 and 08:00:01 differ from 08:00:00, but
        // 08:00:00.500 matches it and is refused.
        EXPECT_EQ(addReading(*dm, c.reading, at(QTime(8, 0, 0))), db::RowOutcome::Written);
        EXPECT_EQ(addReading(*dm, c.reading, at(QTime(8, 1, 0))), db::RowOutcome::Written);
        EXPECT_EQ(addReading(*dm, c.reading, at(QTime(8, 0, 1))), db::RowOutcome::Written);
        EXPECT_EQ(addReading(*dm, c.reading, at(QTime(8, 0, 0, 500))), db::RowOutcome::Refused);
        EXPECT_EQ(said(), QStringList{c.clash});
        EXPECT_EQ(count(c.table), 3);
        // The same time on another day is no clash.
        EXPECT_EQ(addReading(*dm, c.reading, {Day.addDays(1), QTime(8, 0, 0), {}}), db::RowOutcome::Written);
        EXPECT_TRUE(said().isEmpty());
    }
    // The count shows a glucose row stored with the day's date in its Time, the person's name and
    // the glucose filetype.
    EXPECT_EQ(count("Glucose", "Time = '2024-03-05 08:01:00.000' and PersonName = 'Sam' and filetype = 'glucose'"),
              1);
}

TEST_F(TrackerEntriesTest, CholesterolAndWeightsTakeOneEntryADayPerPerson) {
    // The second cholesterol entry has other values and notes and is still refused: one entry a
    // day, whatever the values.
    EXPECT_EQ(addReading(*dm, Reading::Cholesterol, at({}, {{"LDL", 3.1}, {"Notes", "fasting"}})),
              db::RowOutcome::Written);
    EXPECT_EQ(addReading(*dm, Reading::Cholesterol, at({}, {{"LDL", 3.4}, {"Notes", "after lunch"}})),
              db::RowOutcome::Refused);
    EXPECT_EQ(said(), QStringList{"There is already an entry for this date. Only one entry per day allowed"});
    EXPECT_EQ(count("Cholesterol"), 1);

    const std::vector<std::pair<QString, QVariant>> weight{{"GoalWeight", 75.0}, {"ActualWeight", 80.0}};
    EXPECT_EQ(addReading(*dm, Reading::Weights, at({}, weight)), db::RowOutcome::Written);
    EXPECT_EQ(addReading(*dm, Reading::Weights, at({}, weight)), db::RowOutcome::Refused);
    EXPECT_EQ(said(), QStringList{"There is already a record for that date in the weights table.\rOnly one entry "
                                  "per day allowed for the Weights table..."});
    // A second person with the English measure may use the same day, and that row is stored in
    // Pounds.
    add(dm->PersonDB, {{"Person", "Ann"}, {"Preferred_Measure", "English"}});
    EXPECT_EQ(addReading(*dm, Reading::Weights, at({}, weight)), db::RowOutcome::Written);
    EXPECT_TRUE(said().isEmpty());
    EXPECT_EQ(count("Weights", "Date = '2024-03-05'"), 2);
    EXPECT_EQ(count("Weights", "Person = 'Ann' and Measure = 'Pounds' and ActualWeight = 80"), 1);
}

TEST_F(TrackerEntriesTest, AWeightsPostRefusedByTheDateSaysSoAndAnyOtherFailureGivesItsReason) {
    addWeight(Day, 80);
    // The day is taken by the time the row is stored.
    bool takenMeanwhile = true;
    db::Subscriptions subs;
    // While the flag is set, the listener moves the row back to the taken day; otherwise it fails
    // the post with a reason.
    subs += dm->Weights.on.beforePost.subscribe([&takenMeanwhile](db::DataSet& row) {
        if (takenMeanwhile)
            row.setValue("Date", Day);
        else
            throw db::Error("disk I/O error");
    });
    const ReadingEntry tomorrow{Day.addDays(1), {}, {{"ActualWeight", 81.0}}};
    // A post refused on its date gives two messages: the general one and the duplicate-date one.
    EXPECT_EQ(addReading(*dm, Reading::Weights, tomorrow), db::RowOutcome::Failed);
    EXPECT_EQ(said(), (QStringList{"Cannot save entry to the Weights table. Cancelling edit now\rPerhaps you are "
                                   "trying to add a day which is already on the table.",
                                   "There is an identical date already in the Weights table. Try editing that "
                                   "date instead"}));
    // Any other failure appends its reason to the ERROR line; the edit is cancelled and no row is
    // added.
    takenMeanwhile = false;
    EXPECT_EQ(addReading(*dm, Reading::Weights, tomorrow), db::RowOutcome::Failed);
    const QStringList texts = said();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.back(), "ERROR Could not save the entry in the Weights table\rdisk I/O error");
    EXPECT_FALSE(dm->Weights.editing());
    EXPECT_EQ(count("Weights"), 1);
}

TEST_F(TrackerEntriesTest, AFailedPostLeavesNoRowAndSaysWhichTable) {
    db::Subscriptions subs;
    // Every glucose post fails, so the add returns Failed.
    subs += dm->BloodGlucose.on.beforePost.subscribe([](db::DataSet&) { throw db::Error("disk full"); });
    EXPECT_EQ(addReading(*dm, Reading::Glucose, at(QTime(8, 0))), db::RowOutcome::Failed);
    // The message names the table BloodGlucose, while its rows are counted under Glucose.
    EXPECT_EQ(said(), QStringList{"ERROR Could not save the entry in the BloodGlucose table"});
    EXPECT_FALSE(dm->BloodGlucose.editing());
    EXPECT_EQ(count("Glucose"), 0);
}

TEST_F(TrackerEntriesTest, AVitalogEntryNeedsAFieldNameAndTakesTheLibrarysCategory) {
    // A library entry for Energy in the Mood category, with a default number and notes.
    add(dm->VLGDefaults, {{"Category", "Mood"}, {"Field_Name", "Energy"}, {"Number", 7.0}, {"Notes", "1 to 10"}});
    // An empty field name is refused before anything is stored.
    EXPECT_EQ(addVitalogEntry(*dm, {Day, QTime(9, 0), "", 3, ""}), db::RowOutcome::Refused);
    EXPECT_EQ(said(),
              QStringList{"You must pick a field name from the drop-down list before you can add an entry."});
    EXPECT_EQ(addVitalogEntry(*dm, {Day, QTime(9, 0), "Energy", 6, "good"}), db::RowOutcome::Written);
    // The library is matched with case: "energy" is not in it.
    EXPECT_EQ(addVitalogEntry(*dm, {Day, QTime(9, 0), "energy", 5, ""}), db::RowOutcome::Written);
    EXPECT_EQ(count("Vitalog", "Field_Name = 'Energy' and Activity_Type = 'Mood' and Number = 6"), 1);
    // Without a library match, the category is stored as a single space.
    EXPECT_EQ(count("Vitalog", "Field_Name = 'energy' and Activity_Type = ' '"), 1);

    // The defaults lookup is case-sensitive as well.
    ASSERT_TRUE(vitalogDefaults(*dm, "Energy"));
    EXPECT_EQ(vitalogDefaults(*dm, "Energy")->number, 7.0);
    EXPECT_EQ(vitalogDefaults(*dm, "Energy")->notes, "1 to 10");
    EXPECT_FALSE(vitalogDefaults(*dm, "energy"));
}

TEST_F(TrackerEntriesTest, TwoIdenticalMedicationEntriesAreBothStored) {
    const MedicationEntry aspirin{Day, QTime(8, 0), "Aspirin", 81, "mg", "heart", ""};
    // Medications keep no duplicate rule: the same entry twice gives two rows.
    EXPECT_EQ(addMedicationEntry(*dm, aspirin), db::RowOutcome::Written);
    EXPECT_EQ(addMedicationEntry(*dm, aspirin), db::RowOutcome::Written);
    EXPECT_EQ(count("medications", "Medication = 'Aspirin' and Medication_Amount = 81 and Reason = 'heart'"), 2);

    add(dm->Med_Names, {{"Medication_Name", "Insulin"}, {"Medication_Measure", "units"}});
    const QVariant key = dm->Med_Names.value("AutoIncKey");
    // Defaults are found by the name row's AutoIncKey; an unset amount reads back as 0, and a null
    // key finds nothing.
    ASSERT_TRUE(medicationDefaults(*dm, key));
    EXPECT_EQ(medicationDefaults(*dm, key)->amount, 0.0);
    EXPECT_EQ(medicationDefaults(*dm, key)->measure, "units");
    EXPECT_FALSE(medicationDefaults(*dm, QVariant()));
}

TEST_F(TrackerEntriesTest, MeasurementsTakeOneRowADay) {
    const ReadingEntry entry{Day, {}, {{"Height", 178.0}, {"Waist", 85.0}}};
    EXPECT_EQ(addReading(*dm, Reading::Measurements, entry), db::RowOutcome::Written);
    EXPECT_TRUE(said().isEmpty());
    // A second row for the same day is refused with the Measurements table's own message; the
    // stored row has Measure cm.
    EXPECT_EQ(addReading(*dm, Reading::Measurements, entry), db::RowOutcome::Refused);
    EXPECT_EQ(said(), QStringList{"There is already an identical date in the table. No duplicates allowed"});
    EXPECT_EQ(count("Measurements", "Measure = 'cm' and Height = 178"), 1);
    // After the refusal the cursor is on record 1.
    EXPECT_EQ(dm->Measurements.recNo(), 1);
}

} // namespace
} // namespace pelmo::tracker::test
