// What the tracker chart's pickers and check boxes put on their series: each function fills or
// clears its own series of the design (tracker_chart.h) for the current person and the span,
// walking the tracker tables with the span walk. None of them refreshes the chart; each says
// whether its picker's handler ends with the refresh of all series.
#pragma once

#include "tracker/tracker_chart.h"

#include <QString>
#include <functional>

class DataModule;
namespace chart {
class Chart;
}
namespace db {
class Table;
}
namespace grid {
class GridView;
}

namespace pelmo::tracker {

struct SeriesContext {
    DataModule& dm;
    chart::Chart& chart;
    DateSpan span;
    // The grid view that shows a table, kept still while the table is walked; may give null.
    std::function<grid::GridView*(db::Table&)> view;
    // Set when a nutrient found the person without meal days and said so; while it is set, the other
    // nutrients of the same pass say nothing. Null: each one says it.
    bool* noMealDaysSaid = nullptr;
};

// The four check boxes: "Weight" (series 1), "Goal Weight" (2), "Ketosis" (6), "Glucose" (27).
enum class Reading { Weight, GoalWeight, Ketosis, Glucose };
void plotReading(const SeriesContext& c, Reading reading, bool checked);

// Measurements (series 7 to 17): "None", "All" or one measurement column.
void plotMeasurements(const SeriesContext& c, const QString& entry);
// Blood pressure (18 to 20): "None", "All", "Systolic", "Diastolic" or "Heart_Rate". False for "None".
bool plotBloodPressure(const SeriesContext& c, const QString& entry);
// Cholesterol (21 to 24): "None", "All", "LDL", "HDL", "VLDL" or "Triglycerides". False for "None".
bool plotCholesterol(const SeriesContext& c, const QString& entry);
// Exercise (25): "None", "Calories Burned", "Exercise Heart Rate", "All Exercises" or a name. False for "None".
bool plotExercise(const SeriesContext& c, const QString& entry);
// Medications (26): "None", "All Medications", "All Insulin" or a name. False for "None".
bool plotMedication(const SeriesContext& c, const QString& entry);
// Vitalog picker 0, 1 or 2 (28 to 30): "None" or an item, each reading or, with `totals`, one sum
// per day. False for "None".
bool plotVitalog(const SeriesContext& c, int picker, const QString& entry, bool totals);

// Nutrient picker 0, 1 or 2 (series 3 to 5, goal lines 31 to 33): "None" or a column of Meals,
// per meal time or, with `totals`, one sum per day, and with `goals` the person's goal across the
// span. False for "None" and when the person has no meal days (which is said).
bool plotNutrient(const SeriesContext& c, int picker, const QString& entry, bool totals, bool goals);

// The entries a picker may plot, taken from the schema: anything else plots nothing.
bool isMeasurementColumn(const QString& entry);
bool isNutrientValueColumn(const QString& entry); // the numeric Meals columns from Amount on
bool isGoalColumn(const QString& entry);          // PersonDB's goal columns

} // namespace pelmo::tracker
