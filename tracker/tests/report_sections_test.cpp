/*
 * Tests the progress report's sections, each of which writes lines for one tracker table between
 * options.from and options.to. The fixture sets a ten-day range and adds one person. It collects a
 * section's output through write, which runs the given writer on a fresh ReportLines and returns
 * its texts. The tests compare whole lines, so spacing, tabs and number formatting are part of
 * what each section must keep. restart clears the data between cases that need a fresh person.
 */
#include "tracker/report_sections.h"

#include "platform/ui/formats.h"
#include "schema/nutrients.h"
#include "tracker/progress_report.h"
#include "tracker/progress_report_walk.h"
#include "tracker_fixture.h"

namespace pelmo::tracker::test {
namespace {

class ReportSectionsTest : public TrackerFixture {
protected:
    void SetUp() override {
        TrackerFixture::SetUp();
        // Ten days, counting both ends; this is the "10 days" in the blood pressure and
        // cholesterol summaries.
        options.from = QDate(2024, 3, 1);
        options.to = QDate(2024, 3, 10);
    }
    // With a birth value the new row is changed to hold it; without one the stored date is cleared
    // by SQL, because add stores a date.
    void addPerson(const QVariant& birth = QVariant()) {
        add(dm->PersonDB, {{"Person", "Ann"}, {"Sex", "Female"}, {"Preferred_Measure", "Metric"}});
        if (birth.isValid()) {
            change(dm->PersonDB, {{"BirthDate", birth}});
            return;
        }
        // A person is stored with a birth date; one without comes from older data.
        db::Query clear(dm->connection, "Clear");
        clear.setSql({"update Person set BirthDate = null"});
        clear.execSql();
        // Refreshed so the table shows the cleared column.
        dm->PersonDB.refresh();
        ASSERT_TRUE(dm->PersonDB.fieldByName("BirthDate").isNull());
    }
    // Runs the writer on an empty ReportLines, so each call returns only that section's lines.
    template <class Write> QStringList write(Write section) {
        ReportLines lines;
        section(lines);
        return lines.texts();
    }
    // A reading time on the given day of the test month, at the given hour.
    static QDateTime at(int day, int hour = 8) { return QDateTime(QDate(2024, 3, day), QTime(hour, 0)); }

    ProgressReportOptions options;
};

TEST_F(ReportSectionsTest, BloodPressureWarnsOutsideItsLimits) {
    // A fixed report time, so the age and the heart-rate limit don't depend on the clock.
    const QDateTime now(QDate(2024, 6, 1), QTime(12, 0));
    // 40 years and a half: the heart-rate limit is 126.
    const QDateTime fortyYears = now.addDays(-14793);
    struct Case {
        double systolic, diastolic, rate;
        bool withBirthDate;
        QStringList warnings;
    };
    const QString sys = "\tWarning: Your Systolic Blood Pressure on Sat, 2024-Mar-02 was ";
    const QString dia = "\tWarning: Your Diastolic Blood Pressure on Sat, 2024-Mar-02 was ";
    const QString high = "\tWarning: Your Heart Rate of 127 on Sat, 2024-Mar-02 has exceeded your safe limit for your "
                         "age when exercising. ";
    const QString low = "\tWarning: Unless you are a superb athelete, your Heart Rate of 64 on Sat, 2024-Mar-02 is very "
                        "low. Please seek medical help.";
    const QString noBirth = "\tThere is no birthdate entered. Please go to the People table and enter a birthdate.";
    // Each limit is tried just inside and just outside: systolic 140 and 75 pass while 141 and 74
    // warn; diastolic 90 and 70 pass while 95 and 65 warn; heart rate 126 and 65 pass while 127
    // and 64 warn. Without a birth date even 200 gives only the birth-date notice.
    const Case cases[] = {
        {141, 80, 70, true, {sys + "141"}},
        {120, 95, 70, true, {dia + "95"}},
        {120, 65, 70, true, {dia + "65"}},
        {74, 80, 70, true, {sys + "74"}},
        {140, 90, 70, true, {}},
        {75, 70, 70, true, {}},
        {120, 80, 127, true, {high}},
        {120, 80, 126, true, {}},
        {120, 80, 64, true, {low}},
        {120, 80, 65, true, {}},
        {120, 80, 200, false, {noBirth}},
    };
    for (const Case& c : cases) {
        // Fresh data for each case, so only one reading is averaged.
        restart();
        addPerson(c.withBirthDate ? QVariant(fortyYears) : QVariant());
        add(dm->BloodPress, {{"Date", QDate(2024, 3, 2)}, {"Time", at(2)}, {"Systolic", c.systolic},
                             {"Diastolic", c.diastolic}, {"Heart_Rate", c.rate}});
        const QStringList lines =
            write([&](ReportLines& l) { writeBloodPressureSection(*dm, options, l, now); });
        // Warnings come between the heading and the averages.
        QStringList expected = QStringList{"", "  Blood Pressure Report:"} + c.warnings;
        // With a single reading, each average equals that reading.
        expected << "\tOut of 1 readings in 10 days, your blood pressure averages are as follows:"
                 << "\tAverage Systolic Pressure: " + QString::number(c.systolic)
                 << "\tAverage Diastolic Pressure: " + QString::number(c.diastolic)
                 << "\tAverage Heart Rate: " + QString::number(c.rate);
        EXPECT_EQ(lines, expected) << c.systolic << "/" << c.diastolic << " " << c.rate;
    }
    restart();
    addPerson();
    // With no readings the section still writes its heading and a notice.
    EXPECT_EQ(write([&](ReportLines& l) { writeBloodPressureSection(*dm, options, l, now); }),
              QStringList({"", "  Blood Pressure Report:", "",
                           "    There are no Blood Pressure Entries for this time "
                           "period."}));
    options.skipEmptyTables = true;
    // skipEmptyTables drops the whole section, heading included.
    EXPECT_TRUE(write([&](ReportLines& l) { writeBloodPressureSection(*dm, options, l, now); }).isEmpty());
}

TEST_F(ReportSectionsTest, GlucoseWarnsByTheUnitInAnyCase) {
    struct Case {
        const char* unit;
        double reading;
        const char* warning; // "low", "high" or none
    };
    // Units match in any case. mg/dL readings from 20 to 600 pass and mmol/L readings from 1.1 to
    // 33.3 pass; values outside these warn. "mmol" is neither unit and never warns, even at 0.1 or
    // 900.
    const Case cases[] = {
        {"MG/DL", 19, "low"},     {"MG/DL", 601, "high"}, {"mg/dl", 20, nullptr}, {"mg/dL", 600, nullptr},
        {"mmol/L", 1.0, "low"},   {"mmol/L", 33.4, "high"}, {"mmol/L", 1.1, nullptr}, {"mmol/L", 33.3, nullptr},
        {"mmol", 0.1, nullptr},   {"mmol", 900, nullptr},
    };
    for (const Case& c : cases) {
        restart();
        addPerson();
        add(dm->BloodGlucose, {{"Date", QDate(2024, 3, 4)}, {"Time", at(4)}, {"Reading", c.reading}, {"Measure", c.unit}});
        const QStringList lines = write([&](ReportLines& l) { writeGlucoseSection(*dm, options, l); });
        // Keeps only the warning line, if there is one.
        const QString warning = lines.filter("abnormally").join("");
        if (!c.warning)
            EXPECT_EQ(warning, "") << c.unit << " " << c.reading;
        else
            EXPECT_EQ(warning, "\tYour blood glucose reading of " + ui::Formats::number(c.reading, "#.00") + " " +
                                   c.unit + " on Monday, 2024-Mar-04 is abnormally " + c.warning +
                                   ". Please seek medical attention.")
                << c.unit << " " << c.reading;
    }
}

TEST_F(ReportSectionsTest, GlucoseSumsUpInTheNewestRowsUnit) {
    addPerson();
    add(dm->BloodGlucose, {{"Date", QDate(2024, 3, 2)}, {"Time", at(2)}, {"Reading", 90.0}, {"Measure", "mg/dL"}});
    add(dm->BloodGlucose, {{"Date", QDate(2024, 3, 5)}, {"Time", at(5)}, {"Reading", 6.0}, {"Measure", "mmol/L"}});
    // 90 mg/dL and 6 mmol/L are summed as raw numbers: (90 + 6) / 2 = 48, minimum 6 and maximum
    // 90, all labelled with the newest row's unit, mmol/L.
    EXPECT_EQ(
        write([&](ReportLines& l) { writeGlucoseSection(*dm, options, l); }),
        QStringList({"", "  Blood Glucose Report",
                     "\tAssuming that you used the same measure for all of your blood glucose entries, ",
                     "\t out of 2 recorded readings, your average blood glucose reading was 48 mmol/L.",
                     "\tYour lowest blood glucose reading was 6 mmol/L.",
                     "\tYour highest blood glucose reading was 90 mmol/L."}));
}

TEST_F(ReportSectionsTest, KetosisCountsANullReadingAsAZeroDay) {
    addPerson();
    // Readings are left null.
    for (int day : {2, 3, 4})
        add(dm->Ketosis, {{"Date", QDate(2024, 3, day)}, {"Time", at(day)}});
    // A null reading counts as zero both in the average and in the zero-day count.
    EXPECT_EQ(write([&](ReportLines& l) { writeKetosisSection(*dm, options, l); }),
              QStringList({"", "  Average Ketosis for 3 entries for that time period is 0 mg/dL",
                           "\tNumber of days when your Ketosis was Zero: 3"}));
    // A range with no entries.
    options.from = options.to = QDate(2025, 1, 1);
    EXPECT_EQ(write([&](ReportLines& l) { writeKetosisSection(*dm, options, l); }),
              QStringList({"", "\tThere are no Ketosis entries for that time period"}));
    // After the section is written the table again holds the person's three rows, so the section's
    // range does not stay applied.
    EXPECT_EQ(dm->Ketosis.recordCount(), 3); // the person's range again
}

TEST_F(ReportSectionsTest, ExerciseCountsDaysByDateAndHeartRateByRow) {
    addPerson();
    add(dm->Exercise, {{"Date", QDate(2024, 3, 2)}, {"Time", at(2, 7)}, {"Exercise", "Walking"},
                       {"DurationInMinutes", 30}, {"Heart_Rate", 100}, {"Calories_Burned", 150.0}});
    add(dm->Exercise, {{"Date", QDate(2024, 3, 2)}, {"Time", at(2, 18)}, {"Exercise", "Cycling"},
                       {"DurationInMinutes", 60}, {"Heart_Rate", 130}, {"Calories_Burned", 450.0}});
    // Both sessions fall on one date, so the day count is 1. Minutes are 30 + 60 = 90, or 1.5
    // hours, and calories are 150 + 450 = 600. Heart rate is averaged per row: (100 + 130) / 2 =
    // 115.
    EXPECT_EQ(write([&](ReportLines& l) { writeExerciseSection(*dm, options, l); }),
              QStringList({"", "  Exercise Report:",
                           "\tFrom Fri, 2024-Mar-01 to Sun, 2024-Mar-10 you have exercised on 1 days.",
                           "\tYou have exercised for a total of 90 minutes or 1.5 hours.",
                           "\tYou have exercised for an average of 90 minutes per day on those 1 days. ",
                           "\tYou have burned a total of 600 calories by exercising.",
                           "\tYou have burned an average of 600 calories.",
                           "\tYour average Heart Rate during exercising was 115 beats per minute."}));
}

TEST_F(ReportSectionsTest, MedicationsSpelledInAnotherCaseAreOneItem) {
    addPerson();
    add(dm->Medications, {{"Date", QDate(2024, 3, 2)}, {"Time", at(2)}, {"Medication", "insulin nph"},
                          {"Medication_Amount", 10.0}, {"Medication_Measure", "units"}});
    add(dm->Medications, {{"Date", QDate(2024, 3, 3)}, {"Time", at(3)}, {"Medication", "Insulin NPH"},
                          {"Medication_Amount", 12.0}, {"Medication_Measure", "units"}});
    add(dm->Medications, {{"Date", QDate(2024, 3, 3)}, {"Time", at(3, 9)}, {"Medication", "aspirin"},
                          {"Medication_Amount", 81.0}, {"Medication_Measure", "mg"}});
    // "insulin nph" and "Insulin NPH" are one item, shown as "Insulin NPH": 10 + 12 = 22 over 2
    // days, an average of 11. Items are ordered without regard to case, so aspirin comes first.
    EXPECT_EQ(write([&](ReportLines& l) { writeMedicationsSection(*dm, options, l); }),
              QStringList({"", "  Medications Report", "\t Medication: aspirin in mg",
                           "\t   Total amount taken in 1 recorded day(s) is: 81 mg",
                           "\t   Average amount taken in 1 recorded day(s) is: 81 mg", "",
                           "\t Medication: Insulin NPH in units",
                           "\t   Total amount taken in 2 recorded day(s) is: 22 units",
                           "\t   Average amount taken in 2 recorded day(s) is: 11 units", ""}));
}

TEST_F(ReportSectionsTest, VitalogItemsKeepTheOldestNotes) {
    addPerson();
    add(dm->Vitalog, {{"Date", QDate(2024, 3, 2)}, {"Time", at(2)}, {"Field_Name", "Steps"}, {"Number", 4000.0},
                      {"Notes", "first"}});
    add(dm->Vitalog, {{"Date", QDate(2024, 3, 4)}, {"Time", at(4)}, {"Field_Name", "Steps"}, {"Number", 6000.0},
                      {"Notes", "later"}});
    // 4000 + 6000 = 10000 over 2 days, an average of 5000; the notes come from the oldest row.
    EXPECT_EQ(write([&](ReportLines& l) { writeVitalogSection(*dm, options, l); }),
              QStringList({"", "  Vitalog Report", "\t Vitalog Item: Steps  [first]",
                           "\t   Grand Total for 2 recorded day(s) is:  10000",
                           "\t   Average amount for 2 recorded day(s) is:  5000", ""}));
}

TEST_F(ReportSectionsTest, CholesterolLinesKeepTheirSpacing) {
    addPerson();
    add(dm->Cholesterol, {{"Date", QDate(2024, 3, 2)}, {"LDL", 3.4}, {"HDL", 1.1}, {"VLDL", 0.5},
                          {"Triglycerides", 1.7}});
    add(dm->Cholesterol, {{"Date", QDate(2024, 3, 9)}, {"LDL", 3.0}, {"HDL", 1.1}, {"VLDL", 0.6},
                          {"Triglycerides", 1.25}});
    // Starting values come from the oldest row and recent values from the newest. The averages are
    // LDL (3.4 + 3.0) / 2 = 3.2, VLDL 0.55 and Triglycerides 1.475, shown as 1.48. The changes are
    // LDL -0.4, VLDL +0.1 and Triglycerides -0.45. The spacing differs between the three value
    // lines and is checked exactly.
    EXPECT_EQ(write([&](ReportLines& l) { writeCholesterolSection(*dm, options, l); }),
              QStringList({"", "  Cholesterol Report:",
                           "\tOut of 2 readings in 10 days, your cholesterol averages are as follows:",
                           "\tStarting Values:      LDL = 3.4  HDL = 1.1 VLDL = 0.5  Triglycerides =  1.7",
                           "\tMost Recent Values:   LDL = 3  HDL = 1.1  VLDL = 0.6  Triglycerides =  1.25",
                           "\tAverage Values:       LDL = 3.2  HDL = 1.1  VLDL = 0.55  Triglycerides = 1.48",
                           "", "\tYour LDL (Low Density Lipoprotein) has decreased by 0.4",
                           "\tYour HDL (High Density Lipoprotein) has stayed the same.",
                           "\tYour VLDL (Very Low Density Lipoprotein) has increased by 0.1",
                           "\tYour Triglycerides have decreased by 0.45"}));
}

TEST_F(ReportSectionsTest, MeasurementsCompareTheOldestAndNewestRows) {
    addPerson();
    // Only the newest row has a Measure, and the changes are labelled with it, cm.
    add(dm->Measurements, {{"Date", QDate(2024, 3, 2)}, {"Waist", 90.0}, {"Buttocks", 100.0}, {"Height", 170.0}});
    add(dm->Measurements, {{"Date", QDate(2024, 3, 9)}, {"Waist", 88.5}, {"Buttocks", 101.0}, {"Height", 170.0},
                           {"Measure", "cm"}});
    const QStringList lines =
        write([&](ReportLines& l) { writeMeasurementsProgressSection(*dm, options, l); });
    // Only the first seven lines and the waist line are checked here.
    ASSERT_EQ(lines.size(), 14);
    // Buttocks 100 to 101 gives an increase of 1; a measure not recorded on either row reads as
    // not changed.
    EXPECT_EQ(lines.mid(0, 7), QStringList({"", "  Measurements Progress:",
                                            "\tYou have recorded 2 days worth of measurements during this time period",
                                            "\tYour lower abdomen has not changed.",
                                            "\tYour buttocks/hips have increased by 1 cm.",
                                            "\tYour chest has not changed.", "\tYour height has not changed."}));
    // Waist 90 to 88.5 is a decrease of 1.5.
    EXPECT_EQ(lines[12], "\tYour waist has decreased by 1.5 cm.");
}

TEST_F(ReportSectionsTest, NutrientsWithoutGoalsAreLeftOutWhenAsked) {
    addPerson();
    // Two days, only the first with meals; Toast has no protein value.
    add(dm->PersonDay, {{"Day", QDate(2024, 3, 2)}, {"Person", "Ann"}});
    add(dm->Meals, {{"Meal", "1 Breakfast"}, {"Food", "Egg"}, {"Protein_g", 6.0}});
    add(dm->Meals, {{"Meal", "1 Breakfast"}, {"Food", "Toast"}});
    add(dm->PersonDay, {{"Day", QDate(2024, 3, 3)}, {"Person", "Ann"}});
    // A person's goals as stored; these tests want none.
    for (int i = int(Nutrient::Protein_g); i < NutrientCount; ++i)
        if (Nutrient(i) != Nutrient::Glycemic_Index)
            change(dm->PersonDB, {{nutrientName(Nutrient(i)).toLatin1().constData(), QVariant()}});
    const auto nutrients = [this] {
        // The FoodDaysRange is kept alive for the whole write.
        const FoodDaysRange days(*dm, options);
        return write([&](ReportLines& l) { writeNutrientsSection(*dm, options, l); });
    };
    // No nutrient has a goal, so every one is left out and only the group headings remain.
    options.omitNoGoalNutrients = true;
    EXPECT_EQ(nutrients(), QStringList({"", "Nutrients and Goals Report", "", "  VITAMINS **********", "",
                                        "  MINERALS **********", "", "  AMINO ACIDS *******", "",
                                        "  FATTY ACIDS *******", "", "  OTHER NUTRIENTS ***"}));

    options.omitNoGoalNutrients = false;
    // Protein now has a goal.
    change(dm->PersonDB, {{"Protein_g", 50.0}});
    const QStringList all = nutrients();
    // Total 6; the daily average is 6 / 2 = 3 across both days; values were found for 1 of the 2
    // food items.
    EXPECT_EQ(all.mid(2, 4), QStringList({"", "\tProtein_g Total: 6. Daily Average: 3. Values found for 1 out of  2 "
                                              "food items.",
                                          "\tProtein_g  Goal:  50", ""}));
    // A nutrient with no values shows a total of 0 and a line saying its goal is not specified.
    EXPECT_EQ(all.mid(6, 2), QStringList({"\tCarbohydrates_g Total: 0. All values were null (no data).",
                                          "\t Daily Goal for Carbohydrates_g not specified."}));
    // Glycemic_Index is never listed, even with omitNoGoalNutrients off.
    EXPECT_FALSE(all.join("|").contains("Glycemic_Index"));
    EXPECT_TRUE(all.contains("\tSucrose_g Total: 0. All values were null (no data)."));
}

} // namespace
} // namespace pelmo::tracker::test
