/*
 * Fills the tracker chart's series from the tracker tables for the current person and the
 * context's date span. Each public function turns its picker entry or check box into fixed series
 * numbers (the constants below), titles the series, and walks the table through walk. Walk passes
 * walkSpan the person's key, the span and, when asked, the grid view to hold still, and adds
 * points as rows come. The nutrient pickers instead read PersonDay and Meals through two direct
 * queries in mealDays, so the shared cursors stay where they are, and sum the values per meal time
 * or per day. A false return means the entry was "None" or nothing could be plotted.
 */
#include "tracker/chart_series.h"

#include "datamodule/datamodule.h"
#include "platform/chart/chart.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/ui/dialogs.h"
#include "schema/columns.h"
#include "schema/nutrients.h"

#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

namespace pelmo::tracker {

namespace {

// The measurement columns in the order of their series 7 to 17.
constexpr std::array<const char*, 11> MeasurementColumns = {
    "Lower_Abdomen", "Buttocks",      "Chest",       "Height",      "Neck", "Right_Bicep",
    "Right_Calf",    "Right_Forearm", "Right_Thigh", "Right_Wrist", "Waist"};
// A measurement's series is this plus its index in MeasurementColumns: "Height" at index 3 plots
// on series 10, "Waist" at index 10 on series 17.
constexpr int FirstMeasurementSeries = 7;
constexpr std::array<const char*, 3> PressureColumns = {"Systolic", "Diastolic", "Heart_Rate"};
constexpr int FirstPressureSeries = 18;
constexpr std::array<const char*, 4> CholesterolColumns = {"LDL", "HDL", "VLDL", "Triglycerides"};
constexpr int FirstCholesterolSeries = 21;
constexpr int ExerciseSeries = 25;
constexpr int MedicationSeries = 26;
constexpr int FirstVitalogSeries = 28;
constexpr int FirstNutrientSeries = 3;
constexpr int FirstGoalSeries = 31;

// The entry that switches a picker's series off; most pickers return false for it.
const QString None = QStringLiteral("None");

// The position of an exact, case-sensitive match in the column list, or -1 when the entry is none
// of them.
template <size_t N> int indexOf(const std::array<const char*, N>& columns, const QString& entry) {
    for (size_t i = 0; i < N; ++i)
        if (entry == QLatin1String(columns[i])) return int(i);
    return -1;
}

// Read from PersonDB's current row on every call, so the unit suffixes follow the person's
// Preferred_Measure and not the units stored in the rows.
bool english(const SeriesContext& c) {
    return c.dm.PersonDB.fieldByName(col::Preferred_Measure).asString() == QLatin1String("English");
}

QVariant personKey(const SeriesContext& c) {
    return c.dm.PersonDB.fieldByName(col::Key).value();
}

// The grid view is asked for only when the caller wants it held and the context supplies a view
// function; that function may still give null.
void walk(const SeriesContext& c, db::Table& table, bool withView, const std::function<void()>& eachRow) {
    walkSpan(table, withView && c.view ? c.view(table) : nullptr, personKey(c), c.span, eachRow);
}

// A point at the row's X labelled with the series' title in the series' colour.
void addPoint(chart::Series& s, const QDateTime& x, double y) {
    s.addXY(chart::dateTimeToX(x), y, s.title(), s.colour());
}

double number(const db::DataSet& row, const QString& column) { // empty reads 0
    return row.fieldByName(column).asFloat();
}

} // namespace

// Measurement entries are the eleven column names exactly, underscores included.
bool isMeasurementColumn(const QString& entry) {
    return indexOf(MeasurementColumns, entry) >= 0;
}

bool isNutrientValueColumn(const QString& entry) {
    return entry == QLatin1String("Amount") || findNutrient(entry).has_value();
}

bool isGoalColumn(const QString& entry) {
    const std::optional<Nutrient> n = findNutrient(entry);
    // Grams_g and Glycemic_Index are nutrient columns but have no goal line.
    return n && *n != Nutrient::Grams_g && *n != Nutrient::Glycemic_Index;
}

// ---- Check boxes

void plotReading(const SeriesContext& c, Reading reading, bool checked) {
    struct Design {
        int series;
        db::Table* table;
        const char* column;
    };
    DataModule& dm = c.dm;
    // Maps each reading to its series, table and column; anything that is not one of the first
    // three readings falls through to the glucose design on series 27.
    const Design d = reading == Reading::Weight       ? Design{1, &dm.Weights, "ActualWeight"}
                     : reading == Reading::GoalWeight ? Design{2, &dm.Weights, "GoalWeight"}
                     : reading == Reading::Ketosis    ? Design{6, &dm.Ketosis, "mg/dL"}
                                                      : Design{27, &dm.BloodGlucose, "Reading"};
    chart::Series& s = c.chart.series(d.series);
    // An unchecked box only switches its series off, before any title or walk.
    if (!checked) return switchOff(s);
    const QString unit = english(c) ? QStringLiteral(" lbs") : QStringLiteral(" kgs");
    switch (reading) {
    case Reading::Weight: startSeries(s, QStringLiteral("Actual Weight") + unit); break;
    case Reading::GoalWeight: startSeries(s, QStringLiteral("Goal Weight") + unit); break;
    case Reading::Ketosis: startSeries(s, QStringLiteral("Ketosis mg|dL")); break;
    case Reading::Glucose:
        // The unit of the row the table stands on; readings of other units are drawn as they are.
        startSeries(s, QStringLiteral("Glucose ") + dm.BloodGlucose.fieldByName(col::Measure).asString());
        break;
    }
    db::Table& table = *d.table;
    const QString column = QString::fromLatin1(d.column);
    // Every row in the span gives a point, and an empty value plots at 0.
    walk(c, table, true, [&] { addPoint(s, rowX(table), number(table, column)); });
}

// ---- Measurements, blood pressure, cholesterol

void plotMeasurements(const SeriesContext& c, const QString& entry) {
    db::Table& table = c.dm.Measurements;
    const auto series = [&c](size_t i) -> chart::Series& { return c.chart.series(FirstMeasurementSeries + int(i)); };
    const QString unit = english(c) ? QStringLiteral(" in") : QStringLiteral(" cm");
    // "None" switches off all eleven series and leaves Measurements ranged on the person's key
    // alone.
    if (entry == None) {
        for (size_t i = 0; i < MeasurementColumns.size(); ++i)
            switchOff(series(i));
        table.cancelRange();
        table.setRange({personKey(c)});
        return;
    }
    if (entry == QLatin1String("All")) {
        for (size_t i = 0; i < MeasurementColumns.size(); ++i) {
            // Titles come from the column names with underscores as spaces, such as "Right Bicep
            // cm"; with metric units the first column is titled "Abdomen".
            QString name = QString::fromLatin1(MeasurementColumns[i]).replace(u'_', u' ');
            if (i == 0 && !english(c)) name = QStringLiteral("Abdomen");
            startSeries(series(i), name + unit);
        }
        // Only the table is frozen here, not its grid.
        walk(c, table, false, [&] {
            for (size_t i = 0; i < MeasurementColumns.size(); ++i)
                addPoint(series(i), rowX(table), number(table, QString::fromLatin1(MeasurementColumns[i])));
        });
        return;
    }
    // For a single column all eleven are switched off first, so only the chosen series shows.
    for (size_t i = 0; i < MeasurementColumns.size(); ++i)
        switchOff(series(i));
    const int i = indexOf(MeasurementColumns, entry);
    // An entry that names no measurement column leaves every measurement series off.
    if (i < 0) return;
    chart::Series& s = series(size_t(i));
    walk(c, table, true, [&] {
        s.setTitle(entry + unit);
        s.setShowInLegend(true);
        const db::Field& value = table.fieldByName(entry);
        // A null measurement gives no point here, whereas the "All" branch plots it at 0.
        if (!value.isNull()) addPoint(s, rowX(table), value.asFloat());
    });
}

namespace {

// A picker of a few columns of one table: "All" shows every series and plots each column, empty
// values at 0; one column plots its own series alone, an empty value at 0 or, without
// `emptyAsZero`, not at all.
template <size_t N>
bool plotColumns(const SeriesContext& c, db::Table& table, const std::array<const char*, N>& columns, int first,
                 const QString& entry, bool emptyAsZero) {
    // Series numbers run from `first`: with cholesterol's first of 21, "HDL" at index 1 plots on
    // series 22.
    const auto series = [&c, first](size_t i) -> chart::Series& { return c.chart.series(first + int(i)); };
    if (entry == QLatin1String("All")) {
        for (size_t i = 0; i < N; ++i)
            startSeries(series(i), series(i).title());
        walk(c, table, true, [&] {
            for (size_t i = 0; i < N; ++i)
                addPoint(series(i), rowX(table), number(table, QString::fromLatin1(columns[i])));
        });
        return true;
    }
    for (size_t i = 0; i < N; ++i)
        switchOff(series(i));
    // "None" returns false after switching the series off; an unknown column also leaves them off
    // but returns true.
    if (entry == None) return false;
    const int i = indexOf(columns, entry);
    if (i < 0) return true;
    chart::Series& s = series(size_t(i));
    walk(c, table, true, [&] {
        s.setShowInLegend(true);
        const db::Field& value = table.fieldByName(entry);
        // With `emptyAsZero` (cholesterol) a null reading plots at 0; without it (blood pressure)
        // the row gives no point.
        if (emptyAsZero || !value.isNull()) addPoint(s, rowX(table), value.asFloat());
    });
    return true;
}

} // namespace

bool plotBloodPressure(const SeriesContext& c, const QString& entry) {
    return plotColumns(c, c.dm.BloodPress, PressureColumns, FirstPressureSeries, entry, false);
}

bool plotCholesterol(const SeriesContext& c, const QString& entry) {
    return plotColumns(c, c.dm.Cholesterol, CholesterolColumns, FirstCholesterolSeries, entry, true);
}

// ---- Exercise, medications, Vitalog

bool plotExercise(const SeriesContext& c, const QString& entry) {
    chart::Series& s = c.chart.series(ExerciseSeries);
    if (entry == None) {
        switchOff(s);
        s.setTitle(QStringLiteral("Exercise"));
        return false;
    }
    // The series is titled with the entry itself, whichever of the modes below it selects.
    startSeries(s, entry);
    db::Table& table = c.dm.Exercise;
    walk(c, table, true, [&] {
        const double x = chart::dateTimeToX(rowX(table));
        const QString name = table.fieldByName(col::Exercise).asString();
        const double minutes = number(table, QStringLiteral("DurationInMinutes"));
        // The three fixed entries plot a figure from every row in the span; any other entry plots
        // only rows whose exercise name equals it exactly. Points are labelled with the entry or
        // with the row's exercise name.
        if (entry == QLatin1String("Calories Burned"))
            s.addXY(x, number(table, QStringLiteral("Calories_Burned")), entry, s.colour());
        if (entry == QLatin1String("Exercise Heart Rate"))
            s.addXY(x, number(table, QStringLiteral("Heart_Rate")), entry, s.colour());
        if (entry == QLatin1String("All Exercises")) s.addXY(x, minutes, name, s.colour());
        if (name == entry) s.addXY(x, minutes, name, s.colour());
    });
    return true;
}

bool plotMedication(const SeriesContext& c, const QString& entry) {
    chart::Series& s = c.chart.series(MedicationSeries);
    if (entry == None) {
        switchOff(s);
        s.setTitle(QStringLiteral("Medications"));
        return false;
    }
    // Cleared and shown here instead of started, because the Title guard below sets the title when
    // the function leaves.
    s.clear();
    s.setShowInLegend(true);
    // The series is titled with the entry however the walk ends.
    struct Title {
        chart::Series& s;
        const QString& entry;
        ~Title() { s.setTitle(entry); }
    } title{s, entry};
    db::Table& table = c.dm.Medications;
    walk(c, table, true, [&] {
        const QString name = table.fieldByName(QStringLiteral("Medication")).asString();
        const double x = chart::dateTimeToX(rowX(table));
        const double amount = number(table, QStringLiteral("Medication_Amount"));
        if (entry == QLatin1String("All Medications")) s.addXY(x, amount, name, s.colour());
        // Matches on the first seven characters, ignoring case: "Insulin Lispro" and "INSULIN"
        // count, "Long-acting insulin" does not.
        if (entry == QLatin1String("All Insulin") && name.left(7).toLower() == QLatin1String("insulin"))
            s.addXY(x, amount, name, s.colour());
        if (name == entry) s.addXY(x, amount, name, s.colour());
    });
    return true;
}

bool plotVitalog(const SeriesContext& c, int picker, const QString& entry, bool totals) {
    // Pickers 0 to 2 use series 28 to 30; switched off, picker 0 gets back the title "VLG 1".
    chart::Series& s = c.chart.series(FirstVitalogSeries + picker);
    if (entry == None) {
        switchOff(s);
        s.setTitle(QStringLiteral("VLG %1").arg(picker + 1));
        return false;
    }
    startSeries(s, entry);
    db::Table& table = c.dm.Vitalog;
    // An exact comparison of the row's Field_Name with the chosen item.
    const auto matches = [&] { return table.fieldByName(col::Field_Name).asString() == entry; };
    if (!totals) {
        walk(c, table, true, [&] {
            if (matches()) addPoint(s, rowX(table), number(table, QStringLiteral("Number")));
        });
        return true;
    }
    // One point per day with matching rows; the day's rows come together, newest first, so the
    // point takes the time of the day's earliest matching row.
    double total = 0;
    // Whether the day held in `at` has a matching row still waiting to be plotted.
    bool pending = false;
    std::optional<QDateTime> at;
    walk(c, table, true, [&] {
        const QDateTime x = rowX(table);
        // The first row walked starts the first day.
        if (!at) at = x;
        // On a new day the previous day's point is flushed, and the row starts the new day's total
        // and time if it matches.
        if (x.date() != at->date()) {
            if (pending) addPoint(s, *at, total);
            pending = false;
            at = x;
            total = matches() ? number(table, QStringLiteral("Number")) : 0;
            pending = matches();
        } else if (matches()) {
            total += number(table, QStringLiteral("Number"));
            // Keeps the day and takes this row's time; with rows at 18:00 (value 2) and then 09:00
            // (value 3) on one day, the point is drawn at 09:00 with a total of 5.
            at = QDateTime(at->date(), x.time(), Qt::UTC);
            pending = true;
        }
    });
    // The last day has no following row to flush it.
    if (pending) addPoint(s, *at, total);
    return true;
}

// ---- Nutrients

namespace {

// One meal row of a day, as far as a nutrient series reads it.
struct MealValue {
    QDate date; // of the row's Time; invalid when it has none
    int msOfDay = 0;
    std::optional<double> value;
    bool sameTime(const MealValue& other) const { return date == other.date && msOfDay == other.msOfDay; }
    // A row without a Time has an invalid date here, and so an invalid time.
    QTime time() const { return date.isValid() ? QTime::fromMSecsSinceStartOfDay(msOfDay) : QTime(); }
};

// The person's days dated in the span, in PersonDay's order (newest first), with their meal rows
// in Meals' order: read by two statements instead of walking the shared cursors, which would
// re-range Meals for every day and move the rows the main window shows.
std::vector<std::pair<QDate, std::vector<MealValue>>> mealDays(const SeriesContext& c, const QString& column) {
    DataModule& dm = c.dm;
    // What is being typed goes in first, as moving would have stored it.
    dm.PersonDay.checkBrowseMode();
    dm.Meals.checkBrowseMode();
    // Column names are quoted before they are put into the SQL text.
    const auto q = [](const QString& name) { return db::SqlDataSet::quote(name); };
    const auto def = [](const QString& name, db::FieldType type) {
        db::FieldDef f;
        f.name = name;
        f.type = type;
        return f;
    };

    std::vector<std::pair<QDate, std::vector<MealValue>>> days;
    std::vector<qint64> keys;
    db::Query dayRows(dm.connection, QStringLiteral("ChartNutrientDays"));
    // Both ends of the span are inclusive, and rows come newest day first, as PersonDay orders
    // them.
    dayRows.setSql({QStringLiteral("SELECT %1, %2 FROM PersonDay").arg(q(col::AutoIncKey), q(col::Day)),
                    QStringLiteral("WHERE %1 = :person AND %2 >= :from AND %2 <= :to").arg(q(col::PersonKey), q(col::Day)),
                    QStringLiteral("ORDER BY %1 DESC, %2 DESC, rowid DESC").arg(q(col::PersonKey), q(col::Day))});
    dayRows.setFieldDefs({def(col::AutoIncKey, db::FieldType::Integer), def(col::Day, db::FieldType::Date)});
    dayRows.setParam(QStringLiteral("person"), personKey(c));
    dayRows.setParam(QStringLiteral("from"), c.span.from);
    dayRows.setParam(QStringLiteral("to"), c.span.to);
    // `keys` and `days` stay parallel by index, so a day's meals can be matched up with it
    // afterwards.
    dayRows.streamRows([&](const db::StoredRow& row) {
        keys.push_back(row.value(0).integer);
        days.emplace_back(row.value(1).date, std::vector<MealValue>{});
    });

    // The meal rows of a few hundred days per statement, each day's rows in Meals' own order.
    std::unordered_map<qint64, std::vector<MealValue>> meals;
    // With 1200 days this runs three statements, with 500, 500 and 200 placeholders named :d0
    // onward.
    constexpr size_t DaysPerStatement = 500;
    for (size_t first = 0; first < keys.size(); first += DaysPerStatement) {
        const size_t n = std::min(DaysPerStatement, keys.size() - first);
        QStringList marks;
        for (size_t i = 0; i < n; ++i)
            marks << QStringLiteral(":d%1").arg(i);
        db::Query mealRows(dm.connection, QStringLiteral("ChartNutrientMeals"));
        // The picker's entry goes into the SELECT as a column name; plotNutrient checks it with
        // isNutrientValueColumn before calling here.
        mealRows.setSql({QStringLiteral("SELECT %1, %2, %3 FROM meals").arg(q(col::PerDayKey), q(col::Time), q(column)),
                         QStringLiteral("WHERE %1 IN (%2)").arg(q(col::PerDayKey), marks.join(QStringLiteral(", "))),
                         QStringLiteral("ORDER BY %1, %2, %3, %4, %5, rowid")
                             .arg(q(col::PerDayKey), q(col::Day), q(col::Meal), q(col::Time), q(col::Food))});
        mealRows.setFieldDefs({def(col::PerDayKey, db::FieldType::Integer), def(col::Time, db::FieldType::DateTime),
                               def(column, db::FieldType::Float)});
        for (size_t i = 0; i < n; ++i)
            mealRows.setParam(QStringLiteral("d%1").arg(i), keys[first + i]);
        mealRows.streamRows([&](const db::StoredRow& row) {
            const db::StoredValue time = row.value(1);
            const db::StoredValue value = row.value(2);
            // A null value stays empty, so it adds nothing to a sum instead of counting as 0.
            meals[row.value(0).integer].push_back({time.null ? QDate() : time.date, time.null ? 0 : time.msOfDay,
                                                   value.null ? std::nullopt : std::optional(value.real)});
        });
    }
    // Days without meal rows keep an empty list, which plotNutrient skips.
    for (size_t i = 0; i < keys.size(); ++i)
        if (auto found = meals.find(keys[i]); found != meals.end()) days[i].second = std::move(found->second);
    return days;
}

} // namespace

bool plotNutrient(const SeriesContext& c, int picker, const QString& entry, bool totals, bool goals) {
    // Picker 0 to 2 plots on series 3 to 5, and its goal line on series 31 to 33.
    chart::Series& s = c.chart.series(FirstNutrientSeries + picker);
    chart::Series& g = c.chart.series(FirstGoalSeries + picker);
    if (entry == None) {
        switchOff(s);
        switchOff(g);
        return false;
    }
    s.setTitle(entry);
    s.setShowInLegend(true);
    if (goals) {
        g.setTitle(entry + QStringLiteral(" Goal"));
        g.setShowInLegend(true);
    } else {
        switchOff(g);
    }
    s.clear();
    g.clear();
    if (!isNutrientValueColumn(entry)) return true; // titled and shown, nothing plotted

    DataModule& dm = c.dm;
    // The check is on PersonDay's current contents, not on the span, so a span without days simply
    // plots nothing.
    if (dm.PersonDay.isEmpty()) {
        // With a shared flag the message is shown once per pass; with a null pointer every
        // nutrient picker shows it.
        if (!c.noMealDaysSaid || !*c.noMealDaysSaid)
            ui::Dialogs::instance().information(
                QStringLiteral("There are no Person/Days (days with meals) for this person to add. \rTry creating "
                               "some days with meals and food items first"));
        if (c.noMealDaysSaid) *c.noMealDaysSaid = true;
        return false;
    }
    // Daily totals sit at 16:00 plus the picker number, so the three pickers' points fall an hour
    // apart.
    const QTime dailyAt(16 + picker, 0);
    for (const auto& [day, meals] : mealDays(c, entry)) {
        if (meals.empty()) continue;
        if (totals) {
            double total = 0;
            for (const MealValue& m : meals)
                if (m.value) total += *m.value;
            addPoint(s, QDateTime(day, dailyAt, Qt::UTC), total);
            continue;
        }
        // Consecutive rows of one date and time make one meal time; a time whose sum is 0 gives no point.
        std::vector<std::pair<const MealValue*, double>> times{{&meals.front(), 0}};
        // Rows at 08:00 with values 10, null and 5, then a row at 12:00 with 0, give one point of
        // 15 at 08:00; the 12:00 sum is 0 and gives no point.
        for (const MealValue& m : meals) {
            if (!m.sameTime(*times.back().first)) times.emplace_back(&m, 0);
            if (m.value) times.back().second += *m.value;
        }
        for (const auto& [time, sum] : times)
            if (sum != 0) addPoint(s, QDateTime(day, time->time(), Qt::UTC), sum);
    }
    // The goal line is PersonDB's value for the column of the same name, drawn flat from the
    // span's first minute to its last; a missing or null goal draws nothing.
    if (goals && isGoalColumn(entry)) {
        if (const db::Field* goal = dm.PersonDB.findField(entry); goal && !goal->isNull()) {
            addPoint(g, QDateTime(c.span.from, QTime(0, 0), Qt::UTC), goal->asFloat());
            addPoint(g, QDateTime(c.span.to, QTime(23, 59), Qt::UTC), goal->asFloat());
        }
    }
    return true;
}

} // namespace pelmo::tracker
