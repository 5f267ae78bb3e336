/*
 * Tests the chart-series plotting functions on a tracker chart that designTrackerChart has set up,
 * reading the series back through their fixed indexes. Each test adds rows through the fixture and
 * calls a plot function with a SeriesContext that carries the data module, the chart and a date
 * span. It then compares each series' points as (time, value, label), its title and whether it
 * shows in the legend. The ChartPanelTest cases drive the same series through the tracker window's
 * check boxes, combo boxes and clear buttons.
 */
#include "tracker/chart_series.h"

#include "platform/chart/chart.h"
#include "platform/chart/chart_view.h"
#include "tracker/tracker_chart.h"
#include "tracker_window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

namespace pelmo::tracker::test {
namespace {

// Every date used in these tests falls in March 2008, and the default span covers that whole
// month.
QDateTime at(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2008, 3, day), QTime(hour, minute));
}

// Points of a series as (X, Y, label).
struct Shown {
    QDateTime x;
    double y;
    QString label;
    bool operator==(const Shown&) const = default;
};
void PrintTo(const Shown& p, std::ostream* os) {
    *os << p.x.toString("yyyy-MM-dd hh:mm").toStdString() << " " << p.y << " " << p.label.toStdString();
}

class ChartSeriesTest : public TrackerFixture {
protected:
    void SetUp() override {
        TrackerFixture::SetUp();
        designTrackerChart(chart);
    }
    SeriesContext context(QDate from = QDate(2008, 3, 1), QDate to = QDate(2008, 3, 31)) {
        // The last member returns nullptr for every table it is given.
        return {*dm, chart, {from, to}, [](db::Table&) { return nullptr; }};
    }
    std::vector<Shown> points(int series) {
        std::vector<Shown> shown;
        for (const chart::Point& p : chart.series(series).points())
            shown.push_back({chart::xToDateTime(p.x), p.y.value_or(-1), p.label});
        return shown;
    }
    bool inLegend(int series) { return chart.series(series).showInLegend(); }
    QString title(int series) { return chart.series(series).title(); }
    void addDay(int day) { add(dm->PersonDay, {{"Day", QDate(2008, 3, day)}, {"Person", "Sam"}}); }
    void addFood(const QDateTime& time, const QVariant& protein, const char* meal = "Breakfast") {
        add(dm->Meals, {{"Meal", meal}, {"Time", time}, {"Food", "Egg"}, {"Amount", 1.0}, {"Grams_g", 50.0},
                        {"Protein_g", protein}});
    }

    chart::Chart chart;
};

TEST_F(ChartSeriesTest, CheckBoxTitlesFollowThePreferredMeasureAndReadingsAreNeverConverted) {
    const struct {
        const char* measure;
        Reading reading;
        int series;
        const char* title;
    } cases[] = {
        {"English", Reading::Weight, 1, "Actual Weight lbs"},  {"Metric", Reading::Weight, 1, "Actual Weight kgs"},
        {"English", Reading::GoalWeight, 2, "Goal Weight lbs"}, {"Metric", Reading::GoalWeight, 2, "Goal Weight kgs"},
        {"English", Reading::Ketosis, 6, "Ketosis mg|dL"},     {"Metric", Reading::Glucose, 27, "Glucose mg/dL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        restart();
        designTrackerChart(chart);
        addWorkedExamplePerson(c.measure);
        add(dm->Weights, {{"Date", QDate(2008, 3, 2)}, {"ActualWeight", 180.0}, {"GoalWeight", 170.0}});
        add(dm->Ketosis, {{"Date", QDate(2008, 3, 2)}, {"Time", at(2, 7)}, {"mg/dL", 15.0}});
        add(dm->BloodGlucose, {{"Date", QDate(2008, 3, 2)}, {"Time", at(2, 9)}, {"Reading", 110.0}, {"Measure", "mg/dL"}});
        plotReading(context(), c.reading, true);
        EXPECT_EQ(title(c.series), c.title);
        ASSERT_EQ(chart.series(c.series).count(), 1);
        EXPECT_TRUE(inLegend(c.series));
        // Unticking empties the series and hides it from the legend, but keeps its title.
        plotReading(context(), c.reading, false);
        EXPECT_EQ(chart.series(c.series).count(), 0);
        EXPECT_FALSE(inLegend(c.series));
        EXPECT_EQ(title(c.series), c.title); // the title stays
    }
    plotReading(context(), Reading::Glucose, true);
    EXPECT_EQ(points(27), (std::vector<Shown>{{at(2, 9), 110, "Glucose mg/dL"}}));
}

TEST_F(ChartSeriesTest, MeasurementsAllOrOneColumn) {
    addWorkedExamplePerson("Metric");
    addMeasurements(QDate(2008, 3, 3)); // without a chest value
    plotMeasurements(context(), "All");
    EXPECT_EQ(title(7), "Abdomen cm");
    EXPECT_EQ(title(14), "Right Forearm cm");
    // Under "All", an empty chest value is plotted as 0, and the label carries the spaced column
    // name with its unit.
    EXPECT_EQ(points(9), (std::vector<Shown>{{at(3, 0), 0, "Chest cm"}}));
    EXPECT_EQ(points(16), (std::vector<Shown>{{at(3, 0), 17, "Right Wrist cm"}}));

    plotMeasurements(context(), "Right_Wrist");
    // With a single column chosen, only series 16 stays in the legend, and its label uses the
    // column name as written, "Right_Wrist cm".
    for (int s = 7; s <= 17; ++s)
        EXPECT_EQ(inLegend(s), s == 16) << s;
    EXPECT_EQ(points(16), (std::vector<Shown>{{at(3, 0), 17, "Right_Wrist cm"}}));
    plotMeasurements(context(), "Chest"); // an empty value gives no point
    EXPECT_TRUE(points(9).empty());

    // A span with no measurement rows hides all eleven measurement series.
    plotMeasurements(context(QDate(2008, 4, 1), QDate(2008, 4, 30)), "Right_Wrist");
    for (int s = 7; s <= 17; ++s)
        EXPECT_FALSE(inLegend(s)) << s;

    change(dm->PersonDB, {{"Preferred_Measure", "English"}});
    plotMeasurements(context(), "All");
    // Changing the measure to English renames the series and swaps the unit to inches.
    EXPECT_EQ(title(7), "Lower Abdomen in");
}

TEST_F(ChartSeriesTest, BloodPressureAndCholesterolPlotTheirColumns) {
    addWorkedExamplePerson();
    add(dm->BloodPress, {{"Date", QDate(2008, 3, 4)}, {"Time", at(4, 8)}, {"Systolic", 120.0}, {"Heart_Rate", 64.0}});
    add(dm->Cholesterol, {{"Date", QDate(2008, 3, 4)}, {"LDL", 3.1}});
    // Picking one column draws only that series; the systolic series 18 stays empty and hidden.
    EXPECT_TRUE(plotBloodPressure(context(), "Heart_Rate"));
    EXPECT_EQ(points(20), (std::vector<Shown>{{at(4, 8), 64, "Heart Rate"}}));
    EXPECT_FALSE(inLegend(18));
    EXPECT_TRUE(chart.series(18).points().empty());
    EXPECT_TRUE(plotBloodPressure(context(), "All"));
    EXPECT_EQ(points(19), (std::vector<Shown>{{at(4, 8), 0, "Diastolic"}}));
    // "None" returns false and hides the series that "All" had shown.
    EXPECT_FALSE(plotBloodPressure(context(), "None"));
    EXPECT_FALSE(inLegend(19));

    EXPECT_TRUE(plotCholesterol(context(), "HDL")); // empty plotted as 0
    EXPECT_EQ(points(22), (std::vector<Shown>{{at(4, 0), 0, "HDL"}}));
    EXPECT_FALSE(inLegend(21));
    EXPECT_TRUE(plotCholesterol(context(), "All"));
    EXPECT_EQ(points(21), (std::vector<Shown>{{at(4, 0), 3.1, "LDL"}}));
    EXPECT_TRUE(inLegend(24));
}

TEST_F(ChartSeriesTest, ExerciseEntriesEachTestTheRowOnItsOwn) {
    addWorkedExamplePerson();
    add(dm->Exercise, {{"Date", QDate(2008, 3, 5)}, {"Time", at(5, 7)}, {"Exercise", "Cycling"},
                       {"DurationInMinutes", 30}, {"Calories_Burned", 250.0}});
    add(dm->Exercise, {{"Date", QDate(2008, 3, 5)}, {"Time", at(5, 18)}, {"Exercise", "Walking"},
                       {"DurationInMinutes", 45}, {"Calories_Burned", 180.0}});
    plotExercise(context(), "All Exercises");
    // Points are listed newest first. "All Exercises" plots each entry's minutes under its own
    // exercise name.
    EXPECT_EQ(points(25), (std::vector<Shown>{{at(5, 18), 45, "Walking"}, {at(5, 7), 30, "Cycling"}}));
    EXPECT_EQ(title(25), "All Exercises");
    plotExercise(context(), "Calories Burned");
    // "Calories Burned" plots the calories of every entry under one shared label.
    EXPECT_EQ(points(25), (std::vector<Shown>{{at(5, 18), 180, "Calories Burned"}, {at(5, 7), 250, "Calories Burned"}}));
    plotExercise(context(), "Cycling");
    EXPECT_EQ(points(25), (std::vector<Shown>{{at(5, 7), 30, "Cycling"}}));
    EXPECT_FALSE(plotExercise(context(), "None"));
    // "None" sets the title back to "Exercise" and hides the series.
    EXPECT_EQ(title(25), "Exercise");
    EXPECT_FALSE(inLegend(25));
}

TEST_F(ChartSeriesTest, InsulinIsFoundByItsFirstSevenLettersAndANameByItsExactSpelling) {
    addWorkedExamplePerson();
    int hour = 6;
    for (const char* name : {"Insulin NPH", "insulin glargine", "Pre-insulin", "aspirin", "Aspirin"})
        add(dm->Medications, {{"Date", QDate(2008, 3, 6)}, {"Time", at(6, hour++)}, {"Medication", name},
                              {"Medication_Amount", 10.0}});
    const auto labels = [this] {
        QStringList l;
        for (const Shown& p : points(26))
            l << p.label;
        return l;
    };
    plotMedication(context(), "All Insulin");
    // "Pre-insulin" does not match, because it does not start with the seven letters. Case is
    // ignored, and the newest entry comes first.
    EXPECT_EQ(labels(), (QStringList{"insulin glargine", "Insulin NPH"}));
    EXPECT_EQ(title(26), "All Insulin");
    plotMedication(context(), "Aspirin");
    // A single name matches its exact spelling only, so "aspirin" is left out.
    EXPECT_EQ(labels(), QStringList{"Aspirin"});
    plotMedication(context(), "All Medications");
    EXPECT_EQ(labels().size(), 5);
}

TEST_F(ChartSeriesTest, VitalogTotalsGiveOneBarPerDayAtItsEarliestEntry) {
    addWorkedExamplePerson();
    const auto vitalog = [this](const QDateTime& when, const char* item, double number) {
        add(dm->Vitalog, {{"Date", when.date()}, {"Time", when}, {"Field_Name", item}, {"Number", number}});
    };
    vitalog(at(7, 8), "Water", 2);
    vitalog(at(7, 12), "Steps", 9000);
    vitalog(at(7, 20), "Water", 3);
    vitalog(at(9, 10), "Water", 1);
    EXPECT_TRUE(plotVitalog(context(), 1, "Water", true));
    // Water on the 7th adds up to 2 + 3 = 5, placed at that day's earliest entry (08:00). The
    // Steps entry on the same day is left out.
    EXPECT_EQ(points(29), (std::vector<Shown>{{at(9, 10), 1, "Water"}, {at(7, 8), 5, "Water"}}));
    plotVitalog(context(), 1, "Water", false);
    // Without totals, every water entry keeps its own point.
    EXPECT_EQ(points(29), (std::vector<Shown>{{at(9, 10), 1, "Water"}, {at(7, 20), 3, "Water"}, {at(7, 8), 2, "Water"}}));
    EXPECT_FALSE(plotVitalog(context(), 1, "None", false));
    // For "None" the series keeps a numbered title, "VLG 2", for index 1.
    EXPECT_EQ(title(29), "VLG 2");
}

TEST_F(ChartSeriesTest, NutrientsPerMealTimeOrPerDayWithTheGoalAcrossTheSpan) {
    addWorkedExamplePerson();
    change(dm->PersonDB, {{"Protein_g", 80.0}});
    for (int day : {2, 4, 6}) {
        addDay(day);
        addFood(at(day, 8), 10.0);
        addFood(at(day, 8), 5.0);
        addFood(at(day, 12, 30), 20.0, "Lunch");
        addFood(at(day, 18), QVariant(), "Dinner"); // no value: no point of its own
    }
    const DateSpan week{QDate(2008, 3, 1), QDate(2008, 3, 7)};
    EXPECT_TRUE(plotNutrient(context(week.from, week.to), 0, "Protein_g", true, true));
    // Each day adds up to 10 + 5 + 20 = 35, and the empty dinner adds nothing. The day points sit
    // at 16:00 for index 0 and, further down, at 17:00 for index 1.
    EXPECT_EQ(points(3), (std::vector<Shown>{{at(6, 16), 35, "Protein_g"}, {at(4, 16), 35, "Protein_g"},
                                             {at(2, 16), 35, "Protein_g"}}));
    // The goal is drawn as a flat line of 80, from 00:00 on the span's first day to 23:59 on its
    // last.
    EXPECT_EQ(points(31), (std::vector<Shown>{{at(1, 0), 80, "Protein_g Goal"}, {at(7, 23, 59), 80, "Protein_g Goal"}}));
    plotNutrient(context(week.from, week.to), 1, "Protein_g", true, false);
    EXPECT_EQ(points(4).front().x, at(6, 17));
    EXPECT_FALSE(inLegend(32));

    plotNutrient(context(QDate(2008, 3, 4), QDate(2008, 3, 4)), 0, "Protein_g", false, false);
    // Per meal time, the two 08:00 breakfasts add up to 15, and the points come in time order.
    EXPECT_EQ(points(3), (std::vector<Shown>{{at(4, 8), 15, "Protein_g"}, {at(4, 12, 30), 20, "Protein_g"}}));
    // The person's days are still the ones shown.
    EXPECT_EQ(dm->PersonDay.recordCount(), 3);
    EXPECT_EQ(dm->PersonDay.fieldByName("Day").asDate(), QDate(2008, 3, 6));
    EXPECT_FALSE(dm->Meals.controlsDisabled());
    EXPECT_TRUE(dialogs.log().isEmpty()) << dialogs.texts().join("\n").toStdString();
}

TEST_F(ChartSeriesTest, NutrientsReadOnlyThePersonsDaysAndLeaveTheRowsShownWhereTheyAre) {
    add(dm->PersonDB, {{"Person", "Ann"}});
    addDay(4);
    addFood(at(4, 9), 99.0); // another person's day in the span
    addWorkedExamplePerson();
    addDay(4);
    addFood(at(4, 8), 10.0);
    addFood(at(4, 8), 5.0);
    addDay(2);
    addFood(at(2, 12), 20.0, "Lunch");
    addFood(at(2, 18), QVariant(), "Dinner");
    // The main window stands on the older day's lunch, its protein typed but not yet stored.
    dm->PersonDay.last();
    dm->Meals.last();
    ASSERT_EQ(dm->Meals.fieldByName("Meal").asString(), "Lunch");
    dm->Meals.edit();
    dm->Meals.setValue("Protein_g", 25.0);

    // Ann's 99 g on the 4th is left out. The typed but unstored 25 is what gets plotted for the
    // 2nd.
    plotNutrient(context(QDate(2008, 3, 1), QDate(2008, 3, 7)), 0, "Protein_g", true, false);
    EXPECT_EQ(points(3), (std::vector<Shown>{{at(4, 16), 15, "Protein_g"}, {at(2, 16), 25, "Protein_g"}}));
    plotNutrient(context(QDate(2008, 3, 1), QDate(2008, 3, 7)), 0, "Protein_g", false, false);
    EXPECT_EQ(points(3), (std::vector<Shown>{{at(4, 8), 15, "Protein_g"}, {at(2, 12), 25, "Protein_g"}}));
    // After plotting, exactly one meals row holds the typed 25, and both the day cursor and the
    // meal cursor are back where they started.
    EXPECT_EQ(count("meals", "Protein_g = 25"), 1);
    EXPECT_EQ(dm->PersonDay.fieldByName("Day").asDate(), QDate(2008, 3, 2));
    EXPECT_EQ(dm->Meals.fieldByName("Meal").asString(), "Lunch");
}

TEST_F(ChartSeriesTest, EntriesOutsideTheSchemasListsPlotNothing) {
    addWorkedExamplePerson();
    change(dm->PersonDB, {{"Protein_g", 80.0}});
    addDay(2);
    addFood(at(2, 8), 10.0);
    // A name that is not a Meals column still sets the titles and legend entries but adds no
    // points. The meals table keeps its single row.
    for (const char* entry : {"Amount", "Unit", "Protein_g; drop table Meals", "Glycemic_Index"}) {
        SCOPED_TRACE(entry);
        EXPECT_TRUE(plotNutrient(context(), 2, entry, true, true));
        EXPECT_EQ(title(5), entry);
        EXPECT_TRUE(inLegend(5));
        EXPECT_EQ(title(33), QString(entry) + " Goal");
        EXPECT_TRUE(inLegend(33));
        EXPECT_TRUE(chart.series(33).points().empty()); // no goal column of that name
    }
    EXPECT_EQ(points(5).size(), 1u); // Glycemic_Index, a Meals column, is plotted
    EXPECT_EQ(count("meals"), 1);
    EXPECT_TRUE(dialogs.log().isEmpty()) << dialogs.texts().join("\n").toStdString();
}

TEST_F(ChartSeriesTest, APersonWithoutMealDaysIsToldSo) {
    addWorkedExamplePerson();
    // With no days for this person, the function shows the message and returns false; series 3
    // stays empty but stays in the legend.
    EXPECT_FALSE(plotNutrient(context(), 0, "Protein_g", false, true));
    EXPECT_EQ(dialogs.texts(), QStringList{"There are no Person/Days (days with meals) for this person to add. \rTry "
                                           "creating some days with meals and food items first"});
    EXPECT_TRUE(chart.series(3).points().empty());
    EXPECT_TRUE(inLegend(3));
}

class ChartPanelTest : public TrackerWindowFixture {
protected:
    chart::Chart& chart() { return w<chart::ChartView>("Chart1")->chart(); }
};

TEST_F(ChartPanelTest, TheShowStepDrawsOnlyWhatIsChosenAndClearAllTakesItAway) {
    addWorkedExamplePerson();
    addWeight(QDate::currentDate(), 82);
    open();
    // When the window opens, every tracker series is hidden.
    for (int s = 1; s < TrackerSeriesCount; ++s)
        EXPECT_FALSE(chart().series(s).showInLegend()) << s;
    w<QCheckBox>("CheckBox1")->setChecked(true);
    EXPECT_EQ(chart().series(1).count(), 1);
    w<QComboBox>("cxComboBox6")->setCurrentText("All");
    EXPECT_TRUE(chart().series(18).showInLegend());
    // The added extra series is removed by cxButton17, which brings the series count back to
    // TrackerSeriesCount and empties every series.
    chart().addSeries(chart::SeriesKind::Line, "Series48");
    w<QPushButton>("cxButton17")->click();
    EXPECT_EQ(chart().seriesCount(), TrackerSeriesCount);
    for (int s = 1; s < TrackerSeriesCount; ++s) {
        EXPECT_FALSE(chart().series(s).showInLegend()) << s;
        EXPECT_EQ(chart().series(s).count(), 0) << s;
    }
}

TEST_F(ChartPanelTest, ClearButtonsSetTheirPickersToNoneAndAPersonChangeEmptiesTheListedPickers) {
    addWorkedExamplePerson();
    add(dm->Exercise, {{"Date", QDate::currentDate()}, {"Exercise", "cycling"}, {"DurationInMinutes", 20}});
    add(dm->Exercise, {{"Date", QDate::currentDate()}, {"Exercise", "Cycling"}, {"DurationInMinutes", 30}});
    open();
    auto* exercise = w<QComboBox>("cxComboBox8");
    QStringList items;
    for (int i = 0; i < exercise->count(); ++i)
        items << exercise->itemText(i);
    // Two exercises that differ only in case appear once in the picker.
    EXPECT_EQ(items.filter("cycling", Qt::CaseInsensitive).size(), 1);
    exercise->setCurrentText("All Exercises");
    EXPECT_EQ(chart().series(25).count(), 2);
    w<QPushButton>("cxButton9")->click();
    EXPECT_EQ(exercise->currentText(), "None");
    EXPECT_EQ(chart().series(25).count(), 0);

    exercise->setCurrentText("All Exercises");
    // Reloading the pickers sets the exercise picker back to "None" and hides its series.
    form->loadTheComboBoxes();
    EXPECT_EQ(exercise->currentText(), "None");
    EXPECT_FALSE(chart().series(25).showInLegend());
}

} // namespace
} // namespace pelmo::tracker::test
