/*
 * Tests the weight-plan operations: heightTexts, minutesLeft, applyActivityPreset, addWeightEntry,
 * addMeasurementEntry and changePreferredMeasure. The fixture builds people and rows, while
 * helpers here set the preferred measure directly, read one column of a dataset newest first, and
 * run raw SQL to plant rows the operations would not write themselves, such as dates with a time
 * of day or rows in another unit. Each add is checked for its RowOutcome, the dialog texts it
 * logged in order, and the row count the dataset shows for the current person. Failures are forced
 * by subscribing to a table's beforePost event, which either moves the date onto a taken day or
 * throws db::Error; a subscription lasts only as long as its object.
 */
#include "people/tests/people_fixture.h"
#include "people/weight_plan_ops.h"

#include <QDate>
#include <cmath>
#include <optional>

using namespace pelmo::people;

namespace {

class WeightPlanOpsTest : public pelmo::people::test::PeopleFixture {
protected:
    // Posts the preference straight to the person row, without changePreferredMeasure, so no
    // stored rows are converted.
    void setMeasure(const char* measure) {
        dm->PersonDB.edit();
        dm->PersonDB.setValue("Preferred_Measure", measure);
        dm->PersonDB.post();
    }
    // The person's rows of a table, newest first: one value per row.
    QVariantList column(db::DataSet& ds, const char* name) {
        QVariantList values;
        for (const QVariant& v : ds.columnValues(ds.fieldByName(name).index()))
            values << v;
        return values;
    }
    // values[i] is bound to the parameter :v<i>, so the SQL must name its parameters :v0, :v1 and
    // so on.
    void execSql(const QString& sql, const QVariantList& values) {
        db::Query query(dm->connection, "Sql");
        query.setSql({sql});
        for (int i = 0; i < values.size(); ++i)
            query.setParam(QStringLiteral("v%1").arg(i), values[i]);
        query.execSql();
    }
    // Defaults give a complete entry; a case passes 0 or nullopt to leave out one weight.
    WeightEntry weight(const QDate& date, std::optional<double> goal = 150, std::optional<double> actual = 160) {
        return {date, goal, actual, "after breakfast"};
    }
    // Only Height and Waist are filled; the other boxes stay empty, and the measurement test below
    // expects them to be stored as null.
    MeasurementEntry lengths(const QDate& date) {
        MeasurementEntry entry{date, {}, {}};
        entry.lengths[size_t(pelmo::hooks::MeasurementBox::Height)] = 70;
        entry.lengths[size_t(pelmo::hooks::MeasurementBox::Waist)] = 32.5;
        return entry;
    }
};

TEST(HeightTextsTest, BothSystemsComeFromWholeHundredths) {
    const struct {
        double height;
        bool inches;
        const char* feet;
        const char* metres;
    } cases[] = {
        {199.75, false, "6 ft 6.64 in", "1 m 99.75 cm"},
        {70, true, "5 ft 10.00 in", "1 m 77.80 cm"},
        {153.67, false, "5 ft 0.50 in", "1 m 53.67 cm"},
        {32.05, true, "2 ft 8.05 in", "0 m 81.41 cm"},
        {72, true, "6 ft 0.00 in", "1 m 82.88 cm"},
        {0, true, "0 ft 0.00 in", "0 m 0.00 cm"},
    };
    for (const auto& c : cases) {
        const HeightTexts texts = heightTexts(c.height, c.inches);
        EXPECT_EQ(texts.feetAndInches, c.feet) << c.height;
        EXPECT_EQ(texts.metresAndCentimetres, c.metres) << c.height;
    }
}

TEST(MinutesLeftTest, OneDayLessSleepRoundedToEvenAndTheLevels) {
    // The first of a preset's minutes is sleep and the other five are the levels; every preset
    // fills the day exactly.
    for (const ActivityPreset& preset : ActivityPresets) {
        std::array<int, 5> levels{};
        std::copy(preset.minutes.begin() + 1, preset.minutes.end(), levels.begin());
        EXPECT_EQ(minutesLeft(preset.minutes[0], levels), 0) << preset.caption;
    }
    // The result is the 1440 minutes of a day less sleep and levels, and it may go negative: 481 +
    // 960 = 1441 gives -1.
    EXPECT_EQ(minutesLeft(481, {960, 0, 0, 0, 0}), -1);
    // Halves round to even: 1440 - 480.5 = 959.5 gives 960, and 1440 - 481.5 = 958.5 gives 958.
    EXPECT_EQ(minutesLeft(480.5, {0, 0, 0, 0, 0}), 960);
    EXPECT_EQ(minutesLeft(481.5, {0, 0, 0, 0, 0}), 958);
    EXPECT_EQ(minutesLeft(0, {0, 0, 0, 0, 0}), 1440);
}

// A null Sleeping or Level3 counts as zero minutes; with the other fields as addPerson leaves
// them, 1440 - 600 = 840.
TEST_F(WeightPlanOpsTest, MinutesOfAPersonCountANullAsNothing) {
    addPerson("Ann");
    dm->PersonDB.edit();
    dm->PersonDB.setValue("Sleeping", QVariant());
    dm->PersonDB.setValue("Level3", QVariant());
    dm->PersonDB.setValue("level1", 600);
    dm->PersonDB.post();
    EXPECT_EQ(minutesLeft(dm->PersonDB), 840);
    // The preset fills the fields but leaves the row in edit, so the caller must post or cancel
    // it, as the test does below.
    applyActivityPreset(dm->PersonDB, ActivityPresets[3]);
    EXPECT_TRUE(dm->PersonDB.editing()) << "a preset is not posted";
    EXPECT_EQ(minutesLeft(dm->PersonDB), 0);
    EXPECT_EQ(dm->PersonDB.value("Level4").toInt(), 300);
    dm->PersonDB.cancel();
}

// A goal of 0 is refused like a missing goal. The 2024-03-05 entry is refused although the stored
// row has a time of day, so days are compared without their times.
TEST_F(WeightPlanOpsTest, AWeightNeedsBothWeightsAMeasureAndADayOfItsOwn) {
    addPerson("Ann");
    const qint64 ann = personKey();
    // A row written with a time of day on the date, as older data files hold them.
    execSql("insert into Weights (PersonKey, Person, Date, GoalWeight, ActualWeight, Measure) "
            "values (:v0, 'Ann', '2024-03-05 10:30:00', 150, 162, 'Pounds')",
            {ann});
    dm->Weights.refresh();
    const QString noGoal = "You must select a goal weight before you can add a record to the Weights table.";
    const QString noActual =
        "You must enter your actual body weight before you can add a record to the Weights table.";
    const QString taken = "There is already a record for that date in the weights table.\rOnly one entry per day "
                          "allowed for the Weights table...";
    const struct {
        WeightEntry entry;
        QString refusal;
    } cases[] = {
        {weight(QDate(2024, 3, 6), 0), noGoal},
        {weight(QDate(2024, 3, 6), std::nullopt), noGoal},
        {weight(QDate(2024, 3, 6), 150, std::nullopt), noActual},
        {weight(QDate(2024, 3, 5)), taken},
    };
    for (const auto& c : cases) {
        dialogs.clearLog();
        // A refused entry logs exactly one message and writes no row.
        EXPECT_EQ(addWeightEntry(*dm, c.entry), db::RowOutcome::Refused) << c.refusal.toStdString();
        EXPECT_EQ(dialogs.texts(), QStringList{c.refusal});
        EXPECT_EQ(dm->Weights.recordCount(), 1);
    }

    dialogs.clearLog();
    EXPECT_EQ(addWeightEntry(*dm, weight(QDate(2024, 3, 6))), db::RowOutcome::Written);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    // The new row comes first, and the planted row's date reads back as a plain QDate.
    EXPECT_EQ(column(dm->Weights, "Date"), (QVariantList{QDate(2024, 3, 6), QDate(2024, 3, 5)}));
    dm->Weights.first();
    // Measure and GoalWeight are checked on the new row; WeightEntry carries no unit, so
    // addWeightEntry fills Measure in.
    EXPECT_EQ(dm->Weights.value("Measure").toString(), "Pounds");
    EXPECT_EQ(dm->Weights.value("Notes").toString(), "after breakfast");
    EXPECT_EQ(dm->Weights.value("GoalWeight").toDouble(), 150);

    // The same date for someone else is theirs to have.
    addPerson("Bob");
    // Weights now shows only Bob's rows, so the count is 1 although Ann's rows remain.
    EXPECT_EQ(addWeightEntry(*dm, weight(QDate(2024, 3, 6))), db::RowOutcome::Written);
    EXPECT_EQ(dm->Weights.recordCount(), 1);
}

// Answering No to saving the pending person edit discards it, then the missing preferred measure
// refuses the entry; both dialogs appear in that order.
TEST_F(WeightPlanOpsTest, AWeightAsksAboutAPendingPersonEditAndNeedsAPreferredMeasure) {
    addPerson("Ann");
    // The preference is cleared by SQL and the dataset refreshed, so the person row carries a null
    // measure.
    execSql("update Person set Preferred_Measure = null where \"Key\" = :v0", {personKey()});
    dm->PersonDB.refresh();
    dm->PersonDB.edit();
    dm->PersonDB.setValue("City", "Leeds");
    dialogs.answerNo();
    EXPECT_EQ(addWeightEntry(*dm, weight(QDate(2024, 3, 6))), db::RowOutcome::Refused);
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"The Current Person has changes that are uncomitted. Do you want to save those changes?",
                           "You must have a \"Preferred Measure\" before you can add a Weight entry. \rGo back to "
                           "the Personal Info tab and pick one now (English or Metric)"}));
    EXPECT_FALSE(dm->PersonDB.editing());
    EXPECT_TRUE(dm->PersonDB.value("City").isNull());
    EXPECT_EQ(dm->Weights.recordCount(), 0);
}

// A Metric person's measurements get the unit "cm"; empty boxes and missing notes are stored as
// null. Each person may have one row per day.
TEST_F(WeightPlanOpsTest, MeasurementsStoreEmptyBoxesAsNullOnePerDay) {
    addPerson("Ann");
    setMeasure("Metric");
    ASSERT_EQ(addMeasurementEntry(*dm, lengths(QDate(2024, 3, 5))), db::RowOutcome::Written);
    dm->Measurements.first();
    EXPECT_EQ(dm->Measurements.value("Height").toDouble(), 70);
    EXPECT_EQ(dm->Measurements.value("Waist").toDouble(), 32.5);
    EXPECT_TRUE(dm->Measurements.value("Chest").isNull());
    EXPECT_TRUE(dm->Measurements.value("Notes").isNull());
    EXPECT_EQ(dm->Measurements.value("Measure").toString(), "cm");

    EXPECT_EQ(addMeasurementEntry(*dm, lengths(QDate(2024, 3, 5))), db::RowOutcome::Refused);
    EXPECT_EQ(dialogs.texts(), QStringList{"There is already an identical date in the table. No duplicates allowed"});
    addPerson("Bob");
    EXPECT_EQ(addMeasurementEntry(*dm, lengths(QDate(2024, 3, 5))), db::RowOutcome::Written);
    EXPECT_EQ(count("Measurements", "Date = :v", "2024-03-05"), 2);
}

// Each failed add shows the table's message first and then the operation's own, and the edit is
// cancelled so no row is added.
TEST_F(WeightPlanOpsTest, AFailingPostShowsTheTablesMessageThenItsOwn) {
    addPerson("Ann");
    add(dm->Weights, {{"Date", QDate(2024, 3, 1)}, {"GoalWeight", 150.0}, {"ActualWeight", 160.0}});
    add(dm->Measurements, {{"Date", QDate(2024, 3, 1)}, {"Height", 70.0}});
    // A row of the same day written meanwhile: the day's unique index refuses the new row.
    db::Subscriptions subs;
    for (db::Table* table : {&dm->Weights, &dm->Measurements})
        subs += table->on.beforePost.subscribe([](db::DataSet& row) { row.setValue("Date", QDate(2024, 3, 1)); });
    EXPECT_EQ(addWeightEntry(*dm, weight(QDate(2024, 3, 6))), db::RowOutcome::Failed);
    EXPECT_EQ(addMeasurementEntry(*dm, lengths(QDate(2024, 3, 6))), db::RowOutcome::Failed);
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"Cannot save entry to the Weights table. Cancelling edit now\rPerhaps you are trying to "
                           "add a day which is already on the table.",
                           "Error: Could not post to the Weights table.",
                           "Cannot save entry to the Measurements table. Cancelling edit now...\rPerhaps you are "
                           "trying to add a day which is already on the table.",
                           "Could not add the new record. Perhaps there is an identical date already there"}));
    EXPECT_FALSE(dm->Weights.editing());
    EXPECT_EQ(dm->Weights.recordCount(), 1);
    EXPECT_EQ(dm->Measurements.recordCount(), 1);
}

// The picker's conversion of a person's rows.
class PreferredMeasureTest : public WeightPlanOpsTest {
protected:
    // The add leaves the new row current, so its AutoInc selects that row for the unit rewrite. A
    // refresh then loads the rewritten units.
    void addWeights(std::initializer_list<std::tuple<int, QVariant, QVariant, const char*>> rows) {
        for (const auto& [day, goal, actual, measure] : rows) {
            add(dm->Weights, {{"Date", QDate(2024, 3, day)}, {"GoalWeight", goal}, {"ActualWeight", actual}});
            // Rows of other units, as older rows and imports leave them.
            execSql("update Weights set Measure = :v0 where AutoInc = :v1",
                    {measure, dm->Weights.value("AutoInc")});
        }
        dm->Weights.refresh();
    }
    void addLengths(std::initializer_list<std::tuple<int, QVariant, const char*>> rows) {
        for (const auto& [day, height, measure] : rows) {
            // Every row gets a Waist of 30, so conversion of a second length can be checked.
            add(dm->Measurements, {{"Date", QDate(2024, 3, day)}, {"Height", height}, {"Waist", 30.0}});
            execSql("update Measurements set Measure = :v0 where AutoInc = :v1",
                    {measure, dm->Measurements.value("AutoInc")});
        }
        dm->Measurements.refresh();
    }
    // A null must stay null; since a null reads as 0.0 here, the values are compared as well,
    // within 1e-9.
    static void expectNear(const QVariantList& actual, const QVariantList& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (int i = 0; i < actual.size(); ++i) {
            EXPECT_EQ(actual[i].isNull(), expected[i].isNull()) << i;
            EXPECT_NEAR(actual[i].toDouble(), expected[i].toDouble(), 1e-9) << i;
        }
    }
};

// The expected dialog texts below are compared exactly, spacing included.
const QString ToPounds =
    "The Current Person has Weight Entries that need to be changed from Kilograms to Pounds. Proceeding now...";
const QString ToPoundsDone = "The weight entries have been changed from Kilograms to Pounds";
const QString ToKilograms =
    "The Current Person has Weight Entries that need to be changed from Pounds to  Kilograms. Proceeding now...";
const QString ToKilogramsDone = "The weight entries have been changed from Pounds to Kilograms.";
const QString Lengths = "The measurements' measure has changed. Updating measurements table's measures now..";
const QString LengthsDone = "Measures have been updated";

// Converting to metric divides pounds by 2.2 (198 gives 90, 220 gives 100) and multiplies inches
// by 2.54 (70 gives 177.8, 30 gives 76.2). Rows already in the target unit are left alone,
// including a "CM" row in other letter case, and a null goal stays null. Converting back
// multiplies by 2.2 and divides by 2.54, and a third run with the same choice finds nothing to
// change and shows no dialog.
TEST_F(PreferredMeasureTest, EveryRowInAnotherUnitIsConvertedAndNoRowTwice) {
    addPerson("Ann");
    // Newest first: a row already in kilograms above older rows in pounds; one without a goal.
    addWeights({{3, 90.0, 90.0, "Kilograms"}, {2, 198.0, 198.0, "Pounds"}, {1, QVariant(), 220.0, "Pounds"}});
    addLengths({{2, 70.0, "in"}, {1, 177.8, "CM"}});

    // false chooses metric and true chooses English, as the stored preference shows.
    EXPECT_TRUE(changePreferredMeasure(*dm, false));
    EXPECT_EQ(dm->PersonDB.value("Preferred_Measure").toString(), "Metric");
    EXPECT_EQ(dialogs.texts(), (QStringList{ToKilograms, ToKilogramsDone, Lengths, LengthsDone}));
    expectNear(column(dm->Weights, "ActualWeight"), {90.0, 90.0, 100.0});
    expectNear(column(dm->Weights, "GoalWeight"), {90.0, 90.0, QVariant()});
    EXPECT_EQ(column(dm->Weights, "Measure"), (QVariantList{"Kilograms", "Kilograms", "Kilograms"}));
    expectNear(column(dm->Measurements, "Height"), {177.8, 177.8});
    expectNear(column(dm->Measurements, "Waist"), {76.2, 30.0});
    EXPECT_EQ(column(dm->Measurements, "Measure"), (QVariantList{"cm", "CM"}));
    // After the walk, each table is back on its first row.
    EXPECT_EQ(dm->Weights.recNo(), 1);
    EXPECT_EQ(dm->Measurements.recNo(), 1);

    dialogs.clearLog();
    EXPECT_TRUE(changePreferredMeasure(*dm, true));
    EXPECT_EQ(dialogs.texts(), (QStringList{ToPounds, ToPoundsDone, Lengths, LengthsDone}));
    expectNear(column(dm->Weights, "ActualWeight"), {198.0, 198.0, 220.0});
    expectNear(column(dm->Weights, "GoalWeight"), {198.0, 198.0, QVariant()});
    expectNear(column(dm->Measurements, "Height"), {70.0, 70.0});
    EXPECT_EQ(column(dm->Weights, "Measure"), (QVariantList{"Pounds", "Pounds", "Pounds"}));

    // The same choice again finds nothing to convert.
    dialogs.clearLog();
    EXPECT_TRUE(changePreferredMeasure(*dm, true));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    expectNear(column(dm->Weights, "ActualWeight"), {198.0, 198.0, 220.0});
}

// Bob has no rows, so only his preference changes and no dialog is shown; Ann's rows keep their
// values.
TEST_F(PreferredMeasureTest, APersonWithoutRowsOnlyGetsThePreference) {
    addPerson("Ann");
    addRowsForCurrentPerson(1); // someone else's rows stay as they are
    addPerson("Bob");
    EXPECT_TRUE(changePreferredMeasure(*dm, false));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(dm->PersonDB.value("Preferred_Measure").toString(), "Metric");
    EXPECT_EQ(count("Weights", "ActualWeight = :v", 160.0), 2);
}

// Rows are walked newest first, so day 2 is converted before day 1 throws. The walk then stops
// with the error message and no completion message, the measurements are not reached, and the
// preference is already English. The next run converts only day 1 and the heights; day 2, now in
// pounds, is not converted again.
TEST_F(PreferredMeasureTest, ARefusedRowStopsTheWalkAndTheRestFollowsOnTheNextRun) {
    addPerson("Ann");
    setMeasure("Metric");
    addWeights({{2, 90.0, 90.0, "Kilograms"}, {1, 100.0, 100.0, "Kilograms"}});
    addLengths({{1, 177.8, "cm"}});
    // Held in an optional so that reset() can end the subscription partway through the test.
    std::optional<db::Subscription> failing = dm->Weights.on.beforePost.subscribe([](db::DataSet& row) {
        if (row.value("Date").toDate() == QDate(2024, 3, 1)) throw db::Error("The disk is full");
    });
    EXPECT_FALSE(changePreferredMeasure(*dm, true));
    EXPECT_EQ(dialogs.texts(), (QStringList{ToPounds, "ERROR Could not save the pounds change to the weight table"}));
    EXPECT_EQ(dm->PersonDB.value("Preferred_Measure").toString(), "English");
    expectNear(column(dm->Weights, "ActualWeight"), {198.0, 100.0});
    expectNear(column(dm->Measurements, "Height"), {177.8});
    EXPECT_EQ(dm->Weights.recNo(), 1);

    failing.reset();
    dialogs.clearLog();
    EXPECT_TRUE(changePreferredMeasure(*dm, true));
    expectNear(column(dm->Weights, "ActualWeight"), {198.0, 220.0});
    expectNear(column(dm->Measurements, "Height"), {70.0});
}

// When the person row cannot be posted, the call returns false with one message, leaves no edit
// open and converts no weight rows.
TEST_F(PreferredMeasureTest, APersonThatCannotBeWrittenKeepsEverything) {
    addPerson("Ann");
    addWeights({{1, 100.0, 100.0, "Kilograms"}});
    const db::Subscription failing =
        dm->PersonDB.on.beforePost.subscribe([](db::DataSet&) { throw db::Error("The disk is full"); });
    EXPECT_FALSE(changePreferredMeasure(*dm, true));
    EXPECT_EQ(dialogs.texts(), QStringList{"Could not write to the persondb"});
    EXPECT_FALSE(dm->PersonDB.editing());
    expectNear(column(dm->Weights, "ActualWeight"), {100.0});
}

} // namespace
