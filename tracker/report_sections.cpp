/*
 * Writes the progress report's sections for ketosis, measurements, blood pressure, cholesterol,
 * exercise, blood glucose, medications, Vitalog and nutrients, each appending text to a
 * ReportLines. Most sections build a ReportRange over their table from the current person's key
 * and the options, keep it until they return, walk the rows from first to end and sum or compare
 * values. An empty range writes one message through writeIfNotSkipping and returns. Rows are met
 * newest first, so the first row gives the most recent values and the last the starting ones. The
 * nutrients section instead sums meal rows in one SQL query over the PersonDay keys it finds.
 */
#include "tracker/report_sections.h"

#include "datamodule/datamodule.h"
#include "nutrition/body_formulas.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/formats.h"
#include "schema/columns.h"
#include "schema/nutrients.h"
#include "tracker/progress_report.h"
#include "tracker/progress_report_walk.h"
#include "tracker/tracker_commands.h"

#include <QMap>
#include <QSet>
#include <optional>

namespace pelmo::tracker {

using ui::Formats;
namespace col = pelmo::col;

namespace {

// Pattern passed to Formats::date for warning and range dates; the glucose warnings use a longer
// pattern of their own.
const QString ShortDate = QStringLiteral("ddd, yyyy-mmm-dd");

double number(db::DataSet& table, const QString& column) {
    return table.fieldByName(column).asFloat();
}

QString dateOf(db::DataSet& table) {
    return Formats::date(table.fieldByName(col::Date).asDate(), ShortDate);
}

// Sum / days, or 0 when no counted row had a date.
double perDay(double sum, int days) {
    // For example 90 minutes over 2 days gives 45; the zero guard keeps per-day averages at 0
    // rather than dividing by zero.
    return days == 0 ? 0 : sum / days;
}

// The heart rate above which the person is warned: 70 % of (220 - age), to the nearest whole
// number; none without a birth date.
std::optional<int> heartRateLimit(DataModule& dm, const QDateTime& now) {
    const db::Field& birth = dm.PersonDB.fieldByName(col::BirthDate);
    // An empty result makes the blood pressure section skip both heart-rate warnings and ask for a
    // birth date, and the exercise section skip its warning.
    if (birth.isNull()) return std::nullopt;
    return heartRateZone(nutrition::ageInYears(birth.asDateTime(), now)).high;
}

} // namespace

// ---- Ketosis ----

void writeKetosisSection(DataModule& dm, const ProgressReportOptions& options, ReportLines& lines) {
    db::Table& ketosis = dm.Ketosis;
    // Built before the walk and held until the function returns; the walk below runs while it
    // exists.
    const ReportRange range(ketosis, currentPersonKey(dm), options);
    double sum = 0;
    int k = 0, zero = 0;
    // k counts every row walked, so the average is per entry: readings 0, 2 and 4 give 6 / 3 = 2,
    // with one zero counted.
    for (ketosis.first(); !ketosis.eof(); ketosis.next()) {
        const double reading = number(ketosis, QStringLiteral("mg/dL"));
        sum += reading;
        ++k;
        if (reading == 0) ++zero;
    }
    // Returning here also keeps sum / k from dividing by zero.
    if (k == 0) {
        writeIfNotSkipping(options, lines,
                           QStringLiteral("\r\tThere are no Ketosis entries for that time period"));
        return;
    }
    lines.add(QStringLiteral("\r  Average Ketosis for ") + QString::number(k) +
              QStringLiteral(" entries for that time period is ") + reportNumber(sum / k) + QStringLiteral(" mg/dL"));
    lines.add(QStringLiteral("\tNumber of days when your Ketosis was Zero: ") + QString::number(zero));
}

// ---- Measurements ----

void writeMeasurementsProgressSection(DataModule& dm, const ProgressReportOptions& options,
                                      ReportLines& lines) {
    struct Part {
        QLatin1String column;
        const char* words;
    };
    static const Part parts[] = {
        {col::Lower_Abdomen, "lower abdomen has"}, {col::Buttocks, "buttocks/hips have"},
        {col::Chest, "chest has"},                 {col::Height, "height has"},
        {col::Neck, "neck has"},                   {col::Right_Bicep, "rightbicep has"},
        {col::Right_Calf, "rightCalf has"},        {col::Right_Forearm, "rightforearm has"},
        {col::Right_Thigh, "right thigh has"},     {col::Waist, "waist has"},
        {col::Right_Wrist, "right wrist has"},
    };
    db::Table& measurements = dm.Measurements;
    const ReportRange range(measurements, currentPersonKey(dm), options);
    // Counted with the range already in place, before the cursor is moved.
    const int j = measurements.recordCount();
    if (j == 0) {
        writeIfNotSkipping(options, lines,
                           QStringLiteral("\r\tThere were no measurements entries in this date range."));
        return;
    }
    // The last row is the oldest, so old holds each part's baseline, in the same order as parts.
    measurements.last();
    std::vector<double> old;
    for (const Part& p : parts)
        old.push_back(measurements.fieldByName(p.column).asFloat());
    // Back to the newest row, whose values and unit are compared against the baseline; the oldest
    // row's unit is not checked.
    measurements.first();
    const QString unit = measurements.fieldByName(col::Measure).asString();
    lines.add(QStringLiteral("\r  Measurements Progress:"));
    lines.add(QStringLiteral("\tYou have recorded ") + QString::number(j) +
              QStringLiteral(" days worth of measurements during this time period"));
    for (size_t i = 0; i < std::size(parts); ++i) {
        const double now = measurements.fieldByName(parts[i].column).asFloat();
        const QString your = QStringLiteral("\tYour ") + QString::fromLatin1(parts[i].words);
        // A waist of 34 then 32 gives "decreased by 2"; exactly equal values say "not changed".
        if (now > old[i])
            lines.add(your + QStringLiteral(" increased by ") + reportNumber(now - old[i]) + QStringLiteral(" ") + unit +
                      QStringLiteral("."));
        else if (now == old[i])
            lines.add(your + QStringLiteral(" not changed."));
        else
            lines.add(your + QStringLiteral(" decreased by ") + reportNumber(old[i] - now) + QStringLiteral(" ") + unit +
                      QStringLiteral("."));
    }
}

// ---- Blood pressure ----

void writeBloodPressureSection(DataModule& dm, const ProgressReportOptions& options, ReportLines& lines,
                               const QDateTime& now) {
    db::Table& pressure = dm.BloodPress;
    const ReportRange range(pressure, currentPersonKey(dm), options);
    // The walk below starts from here without calling first again.
    pressure.first();
    // When empty, even the heading goes through writeIfNotSkipping, so skipping drops the section
    // entirely.
    if (pressure.isEmpty()) {
        writeIfNotSkipping(options, lines, QStringLiteral("\r  Blood Pressure Report:"));
        writeIfNotSkipping(options, lines,
                           QStringLiteral("\r    There are no Blood Pressure Entries for this time period."));
        return;
    }
    lines.add(QStringLiteral("\r  Blood Pressure Report:"));
    const std::optional<int> limit = heartRateLimit(dm, now);
    double systolicSum = 0, diastolicSum = 0, rateSum = 0;
    int r = 0;
    for (; !pressure.eof(); pressure.next()) {
        const double systolic = number(pressure, QStringLiteral("Systolic"));
        const double diastolic = number(pressure, QStringLiteral("Diastolic"));
        const double rate = number(pressure, QStringLiteral("Heart_Rate"));
        systolicSum += systolic;
        diastolicSum += diastolic;
        rateSum += rate;
        ++r;
        const QString date = dateOf(pressure);
        // The tests are independent, so one row can add up to four warnings; exactly 140 or 75
        // does not warn.
        if (systolic > 140 || systolic < 75)
            lines.add(QStringLiteral("\tWarning: Your Systolic Blood Pressure on ") + date + QStringLiteral(" was ") +
                      reportNumber(systolic));
        if (diastolic > 90 || diastolic < 70)
            lines.add(QStringLiteral("\tWarning: Your Diastolic Blood Pressure on ") + date + QStringLiteral(" was ") +
                      reportNumber(diastolic));
        // Without a limit the low-rate warning under 65 is skipped as well, not only the age-based
        // one.
        if (!limit) continue;
        if (rate > *limit)
            lines.add(QStringLiteral("\tWarning: Your Heart Rate of ") + reportNumber(rate) + QStringLiteral(" on ") +
                      date + QStringLiteral(" has exceeded your safe limit for your age when exercising. "));
        if (rate < 65)
            lines.add(QStringLiteral("\tWarning: Unless you are a superb athelete, your Heart Rate of ") +
                      reportNumber(rate) + QStringLiteral(" on ") + date +
                      QStringLiteral(" is very low. Please seek medical help."));
    }
    if (!limit)
        lines.add(QStringLiteral("\tThere is no birthdate entered. Please go to the People table and enter a birthdate."));
    // r is at least 1 because the empty case returned, so the three averages divide by a nonzero
    // count.
    lines.add(QStringLiteral("\tOut of ") + QString::number(r) + QStringLiteral(" readings in ") +
              QString::number(reportDays(options)) +
              QStringLiteral(" days, your blood pressure averages are as follows:"));
    lines.add(QStringLiteral("\tAverage Systolic Pressure: ") + reportNumber(systolicSum / r));
    lines.add(QStringLiteral("\tAverage Diastolic Pressure: ") + reportNumber(diastolicSum / r));
    lines.add(QStringLiteral("\tAverage Heart Rate: ") + reportNumber(rateSum / r));
}

// ---- Cholesterol ----

void writeCholesterolSection(DataModule& dm, const ProgressReportOptions& options, ReportLines& lines) {
    static const QString names[] = {QStringLiteral("LDL"), QStringLiteral("HDL"), QStringLiteral("VLDL"),
                                    QStringLiteral("Triglycerides")};
    using Values = std::array<double, 4>;
    db::Table& cholesterol = dm.Cholesterol;
    const ReportRange range(cholesterol, currentPersonKey(dm), options);
    cholesterol.first();
    if (cholesterol.isEmpty()) {
        writeIfNotSkipping(options, lines,
                           QStringLiteral("\r\tThere are no entries in the Cholesterol table."));
        return;
    }
    const auto values = [&cholesterol] {
        Values v{};
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = number(cholesterol, names[i]);
        return v;
    };
    // Taken from the first, newest row before the loop; the loop starts at that same row, so it is
    // also in the sums.
    const Values recent = values();
    Values sums{}, starting{};
    int c = 0;
    for (; !cholesterol.eof(); cholesterol.next()) {
        // Overwritten on every row, so after the loop it holds the last, oldest row's values.
        starting = values();
        for (size_t i = 0; i < sums.size(); ++i)
            sums[i] += starting[i];
        ++c;
    }
    const auto n = [](double value) { return reportNumber(value); };
    lines.add(QStringLiteral("\r  Cholesterol Report:"));
    lines.add(QStringLiteral("\tOut of ") + QString::number(c) + QStringLiteral(" readings in ") +
              QString::number(reportDays(options)) +
              QStringLiteral(" days, your cholesterol averages are as follows:"));
    lines.add(QStringLiteral("\tStarting Values:      LDL = ") + n(starting[0]) + QStringLiteral("  HDL = ") +
              n(starting[1]) + QStringLiteral(" VLDL = ") + n(starting[2]) + QStringLiteral("  Triglycerides =  ") +
              n(starting[3]));
    lines.add(QStringLiteral("\tMost Recent Values:   LDL = ") + n(recent[0]) + QStringLiteral("  HDL = ") +
              n(recent[1]) + QStringLiteral("  VLDL = ") + n(recent[2]) + QStringLiteral("  Triglycerides =  ") +
              n(recent[3]));
    lines.add(QStringLiteral("\tAverage Values:       LDL = ") + n(sums[0] / c) + QStringLiteral("  HDL = ") +
              n(sums[1] / c) + QStringLiteral("  VLDL = ") + n(sums[2] / c) + QStringLiteral("  Triglycerides = ") +
              n(sums[3] / c));
    static const char* const leads[] = {"\r\tYour LDL (Low Density Lipoprotein) ",
                                        "\tYour HDL (High Density Lipoprotein) ",
                                        "\tYour VLDL (Very Low Density Lipoprotein) ", "\tYour Triglycerides "};
    // Index 3, Triglycerides, is the only plural name. An LDL of 130 at the start and 110 now
    // reads "decreased by 20".
    for (size_t i = 0; i < 4; ++i) {
        const QString verb = i == 3 ? QStringLiteral("have") : QStringLiteral("has");
        const double s = starting[i], v = recent[i];
        const QString lead = QString::fromLatin1(leads[i]) + verb;
        if (s > v)
            lines.add(lead + QStringLiteral(" decreased by ") + n(s - v));
        else if (s == v)
            lines.add(lead + QStringLiteral(" stayed the same."));
        else
            lines.add(lead + QStringLiteral(" increased by ") + n(v - s));
    }
}

// ---- Exercise ----

void writeExerciseSection(DataModule& dm, const ProgressReportOptions& options, ReportLines& lines,
                          const QDateTime& now) {
    db::Table& exercise = dm.Exercise;
    const ReportRange range(exercise, currentPersonKey(dm), options);
    exercise.first();
    if (exercise.isEmpty()) {
        writeIfNotSkipping(options, lines,
                           QStringLiteral("\tThere are no Exercise entries during this date range."));
        return;
    }
    lines.add(QStringLiteral("\r  Exercise Report:"));
    const std::optional<int> limit = heartRateLimit(dm, now);
    double calories = 0, minutes = 0, rates = 0;
    int e = 0;
    // Distinct valid dates only: two sessions on one day count as one day for the per-day
    // averages.
    QSet<QDate> dates;
    for (; !exercise.eof(); exercise.next()) {
        calories += number(exercise, col::Calories_Burned);
        minutes += exercise.fieldByName(QStringLiteral("DurationInMinutes")).asInteger();
        const int rate = exercise.fieldByName(QStringLiteral("Heart_Rate")).asInteger();
        rates += rate;
        ++e;
        const QDate date = exercise.fieldByName(col::Date).asDate();
        if (date.isValid()) dates.insert(date);
        // A rate equal to the limit does not warn.
        if (limit && rate > *limit)
            lines.add(QStringLiteral("\tWarning: Your Exercising Heart Rate  on ") + dateOf(exercise) +
                      QStringLiteral(" was ") + reportNumber(rate) +
                      QStringLiteral(" This rate has exceeded your target heart rate."));
    }
    // Rows of 30, 20 and 40 minutes on two dates give 90 minutes, 1.5 hours and 45 minutes per
    // day; the heart-rate average instead divides by the 3 rows.
    const int x = int(dates.size());
    const QString days = QString::number(x);
    lines.add(QStringLiteral("\tFrom ") + Formats::date(options.from, ShortDate) + QStringLiteral(" to ") +
              Formats::date(options.to, ShortDate) + QStringLiteral(" you have exercised on ") + days +
              QStringLiteral(" days."));
    lines.add(QStringLiteral("\tYou have exercised for a total of ") + reportNumber(minutes) + QStringLiteral(" minutes or ") +
              reportNumber(minutes / 60) + QStringLiteral(" hours."));
    lines.add(QStringLiteral("\tYou have exercised for an average of ") + reportNumber(perDay(minutes, x)) +
              QStringLiteral(" minutes per day on those ") + days + QStringLiteral(" days. "));
    lines.add(QStringLiteral("\tYou have burned a total of ") + reportNumber(calories) +
              QStringLiteral(" calories by exercising."));
    lines.add(QStringLiteral("\tYou have burned an average of ") + reportNumber(perDay(calories, x)) +
              QStringLiteral(" calories."));
    lines.add(QStringLiteral("\tYour average Heart Rate during exercising was ") + reportNumber(rates / e) +
              QStringLiteral(" beats per minute."));
}

// ---- Blood glucose ----

void writeGlucoseSection(DataModule& dm, const ProgressReportOptions& options, ReportLines& lines) {
    db::Table& glucose = dm.BloodGlucose;
    const ReportRange range(glucose, currentPersonKey(dm), options);
    glucose.first();
    if (glucose.isEmpty()) {
        writeIfNotSkipping(
            options, lines,
            QStringLiteral("\r\tThere is no BloodGlucose data entered in the Blood Glucose table "
                           "for that date range."));
        return;
    }
    lines.add(QStringLiteral("\r  Blood Glucose Report"));
    // Read from the first, newest row before the walk moves on; the summary labels every figure
    // with this unit.
    const QString newestUnit = glucose.fieldByName(col::Measure).asString();
    // lowest starts high enough that a first ordinary reading replaces it; highest starts at 0.
    double sum = 0, highest = 0, lowest = 999999;
    int g = 0;
    for (; !glucose.eof(); glucose.next()) {
        const double reading = number(glucose, QStringLiteral("Reading"));
        const QString measure = glucose.fieldByName(col::Measure).asString();
        sum += reading;
        ++g;
        highest = std::max(highest, reading);
        lowest = std::min(lowest, reading);
        // Lower-casing lets "mmol/L" and "MG/DL" match; a reading in any other unit is never
        // flagged.
        const QString unit = measure.toLower();
        bool low = false, high = false;
        // For mmol/L a reading below 1.1 or above 33.3 warns; for mg/dL, below 20 or above 600.
        if (unit == QLatin1String("mmol/l")) {
            low = reading < 1.1;
            high = reading > 33.3;
        } else if (unit == QLatin1String("mg/dl")) {
            low = reading < 20;
            high = reading > 600;
        }
        if (!low && !high) continue;
        lines.add(QStringLiteral("\tYour blood glucose reading of ") + Formats::number(reading, QStringLiteral("#.00")) +
                  QStringLiteral(" ") + measure + QStringLiteral(" on ") +
                  Formats::date(glucose.fieldByName(col::Date).asDate(), QStringLiteral("dddd, yyyy-mmm-dd")) +
                  (low ? QStringLiteral(" is abnormally low. Please seek medical attention.")
                       : QStringLiteral(" is abnormally high. Please seek medical attention.")));
    }
    const QString unit = QStringLiteral(" ") + newestUnit + QStringLiteral(".");
    lines.add(QStringLiteral("\tAssuming that you used the same measure for all of your blood glucose entries, \r\t out "
                             "of ") +
              QString::number(g) + QStringLiteral(" recorded readings, your average blood glucose reading was ") +
              reportNumber(sum / g) + unit);
    lines.add(QStringLiteral("\tYour lowest blood glucose reading was ") + reportNumber(lowest) + unit);
    lines.add(QStringLiteral("\tYour highest blood glucose reading was ") + reportNumber(highest) + unit);
}

// ---- Medications and Vitalog ----

namespace {

// One item of a list that is sorted and kept unique ignoring letter case, as the first row met
// (the newest) spells it; every row whose item equals it ignoring case counts for it.
struct Item {
    QString name, measure; // as the newest row spells them
    QSet<QDate> dates;
    int rows = 0;
    double sum = 0;
    QString notes; // the oldest row's
};

// The folded key makes "Aspirin" and "ASPIRIN" one entry, and QMap keeps entries sorted by it;
// name and measure are fixed by the first row to reach this key.
Item& itemFor(QMap<QString, Item>& items, const QString& key, const QString& name, const QString& measure) {
    const QString folded = key.toCaseFolded();
    auto it = items.find(folded);
    if (it == items.end()) it = items.insert(folded, Item{name, measure, {}, 0, 0, {}});
    return *it;
}

// A row without a valid date adds its amount and row count but no day. An empty notes column name
// leaves notes alone; otherwise every row overwrites it, so the last row walked, the oldest, wins
// even when its notes are empty.
void count(Item& item, db::DataSet& table, const QString& amount, const QString& notes) {
    const QDate date = table.fieldByName(col::Date).asDate();
    if (date.isValid()) item.dates.insert(date);
    ++item.rows;
    item.sum += number(table, amount);
    if (!notes.isEmpty()) item.notes = table.fieldByName(notes).asString();
}

} // namespace

void writeMedicationsSection(DataModule& dm, const ProgressReportOptions& options, ReportLines& lines) {
    db::Table& medications = dm.Medications;
    const ReportRange range(medications, currentPersonKey(dm), options);
    medications.first();
    if (medications.isEmpty()) {
        writeIfNotSkipping(options, lines,
                           QStringLiteral("\r\tThere are no Medications entered for that date range."));
        return;
    }
    lines.add(QStringLiteral("\r  Medications Report"));
    QMap<QString, Item> items;
    for (; !medications.eof(); medications.next()) {
        const QString name = medications.fieldByName(QStringLiteral("Medication")).asString();
        const QString measure = medications.fieldByName(QStringLiteral("Medication_Measure")).asString();
        // The key joins name and measure, so one medication logged in two measures reports as two
        // items.
        count(itemFor(items, name + QStringLiteral(" ") + measure, name, measure), medications,
              QStringLiteral("Medication_Amount"), {});
    }
    // Averages divide by distinct recorded days, not rows: 3 doses totalling 600 on 2 days give
    // 300.
    for (const Item& item : items) {
        const int days = int(item.dates.size());
        lines.add(QStringLiteral("\t Medication: ") + item.name + QStringLiteral(" in ") + item.measure);
        lines.add(QStringLiteral("\t   Total amount taken in ") + QString::number(days) +
                  QStringLiteral(" recorded day(s) is: ") + reportNumber(item.sum) + QStringLiteral(" ") + item.measure);
        lines.add(QStringLiteral("\t   Average amount taken in ") + QString::number(days) +
                  QStringLiteral(" recorded day(s) is: ") + reportNumber(perDay(item.sum, days)) + QStringLiteral(" ") +
                  item.measure + QStringLiteral("\r"));
    }
}

void writeVitalogSection(DataModule& dm, const ProgressReportOptions& options, ReportLines& lines,
                         grid::GridView* view) {
    db::Table& vitalog = dm.Vitalog;
    const ReportRange range(vitalog, currentPersonKey(dm), options);
    vitalog.first();
    if (vitalog.isEmpty()) {
        writeIfNotSkipping(options, lines,
                           QStringLiteral("\r\tThere is no Vitalog Items entered for that date range."));
        return;
    }
    lines.add(QStringLiteral("\r  Vitalog Report"));
    // When a grid is given, an UpdateGuard on it lasts until the function returns, covering the
    // whole walk.
    std::optional<grid::UpdateGuard> still;
    if (view) still.emplace(*view);
    QMap<QString, Item> items;
    for (; !vitalog.eof(); vitalog.next()) {
        const QString name = vitalog.fieldByName(col::Field_Name).asString();
        // Vitalog items group by name alone and take their notes from the Notes column.
        count(itemFor(items, name, name, {}), vitalog, col::Number, col::Notes);
    }
    for (const Item& item : items) {
        const QString days = QString::number(item.dates.size());
        lines.add(QStringLiteral("\t Vitalog Item: ") + item.name + QStringLiteral("  [") + item.notes +
                  QStringLiteral("]"));
        lines.add(QStringLiteral("\t   Grand Total for ") + days + QStringLiteral(" recorded day(s) is:  ") +
                  reportNumber(item.sum));
        lines.add(QStringLiteral("\t   Average amount for ") + days + QStringLiteral(" recorded day(s) is:  ") +
                  reportNumber(perDay(item.sum, int(item.dates.size()))) + QStringLiteral("\r"));
    }
}

// ---- Nutrients ----

void writeNutrientsSection(DataModule& dm, const ProgressReportOptions& options, ReportLines& lines) {
    lines.add(QStringLiteral("\rNutrients and Goals Report"));
    // The range's days, then every nutrient of their meal rows counted and summed at once.
    QStringList dayKeys;
    // The days counted are whatever rows PersonDay holds when this is called; no range is set on
    // it here.
    db::Table& days = dm.PersonDay;
    for (days.first(); !days.eof(); days.next())
        dayKeys << days.fieldByName(col::AutoIncKey).asString();
    const int d = int(dayKeys.size());

    QList<Nutrient> nutrients;
    // Every nutrient from Protein_g up to NutrientCount in enum order except Glycemic_Index; the
    // heading switch below relies on that order.
    for (int i = int(Nutrient::Protein_g); i < NutrientCount; ++i)
        if (Nutrient(i) != Nutrient::Glycemic_Index) nutrients << Nutrient(i);
    int rows = 0;
    std::vector<int> nulls(size_t(nutrients.size()), 0);
    std::vector<double> sums(size_t(nutrients.size()), 0);
    if (d > 0) {
        // count(*) is field 0; each nutrient then adds a count and a total, so nutrient i sits at
        // fields 1 + 2i and 2 + 2i, e.g. fields 3 and 4 for i = 1.
        QStringList columns{QStringLiteral("count(*)")};
        for (Nutrient n : nutrients) {
            // Nutrient names are quoted as SQL identifiers.
            const QString name = QLatin1Char('"') + nutrientName(n) + QLatin1Char('"');
            columns << QStringLiteral("count(%1)").arg(name) << QStringLiteral("total(%1)").arg(name);
        }
        QStringList marks;
        // One named parameter per day, :d0 up to :d(d-1), each bound to that day's key as an
        // integer.
        for (int i = 0; i < d; ++i)
            marks << QStringLiteral(":d%1").arg(i);
        db::Query query(dm.connection, QStringLiteral("ReportNutrients"));
        query.setSql({QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")),
                      QStringLiteral("FROM meals WHERE PerDayKey IN (") + marks.join(QStringLiteral(", ")) +
                          QStringLiteral(")")});
        for (int i = 0; i < d; ++i)
            query.setParam(QStringLiteral("d%1").arg(i), dayKeys[i].toLongLong());
        query.open();
        rows = query.field(0).asInteger();
        for (qsizetype i = 0; i < nutrients.size(); ++i) {
            // count(column) skips nulls, so 10 rows with 7 values leave 3 nulls; total() gives 0.0
            // rather than null when no value is present.
            nulls[size_t(i)] = rows - query.field(int(1 + 2 * i)).asInteger();
            sums[size_t(i)] = query.field(int(2 + 2 * i)).asFloat();
        }
    }

    for (qsizetype i = 0; i < nutrients.size(); ++i) {
        const Nutrient n = nutrients[i];
        const QString name = nutrientName(n);
        const double sum = sums[size_t(i)];
        // With no days the query never runs, rows stays 0 and every nutrient reports all values
        // null; the daily average is reached only when found > 0, so it never divides by d = 0.
        const int found = rows - nulls[size_t(i)];
        const QString total =
            found == 0 ? QStringLiteral("\r\t") + name + QStringLiteral(" Total: ") + reportNumber(sum) +
                             QStringLiteral(".") + QStringLiteral(" All values were null (no data).")
                       : QStringLiteral("\r\t") + name + QStringLiteral(" Total: ") + reportNumber(sum) +
                             QStringLiteral(". Daily Average: ") + reportNumber(sum / d) +
                             QStringLiteral(". Values found for ") + QString::number(found) +
                             QStringLiteral(" out of  ") + QString::number(rows) + QStringLiteral(" food items.");
        // The goal is read from the person's column that has the nutrient's name.
        const db::Field& goal = dm.PersonDB.fieldByName(name);
        const QString goalLine = QStringLiteral("\t") + name + QStringLiteral("  Goal:  ") + reportNumber(goal.asFloat());
        // With omitNoGoalNutrients set, a nutrient without a goal drops both its total and goal
        // lines.
        if (options.omitNoGoalNutrients) {
            if (!goal.isNull()) {
                lines.add(total);
                lines.add(goalLine);
            }
        } else {
            lines.add(total);
            lines.add(goal.isNull() ? QStringLiteral("\t Daily Goal for ") + name + QStringLiteral(" not specified.")
                                    : goalLine);
        }
        // Each heading follows the last nutrient of a group, e.g. the vitamins heading comes right
        // after Water_g.
        switch (n) {
        case Nutrient::Water_g: lines.add(QStringLiteral("\r  VITAMINS **********")); break;
        case Nutrient::Vit_K_mcg: lines.add(QStringLiteral("\r  MINERALS **********")); break;
        case Nutrient::Zinc_mg: lines.add(QStringLiteral("\r  AMINO ACIDS *******")); break;
        case Nutrient::Valine_g: lines.add(QStringLiteral("\r  FATTY ACIDS *******")); break;
        case Nutrient::F24D1C_g: lines.add(QStringLiteral("\r  OTHER NUTRIENTS ***")); break;
        default: break;
        }
    }
}

} // namespace pelmo::tracker
