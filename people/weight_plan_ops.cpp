/*
 * Adds weight and measurement rows to a person's progress tables, works out height texts and the
 * day's activity minutes, and converts a person's tracker rows when the preferred measure changes.
 * New rows go through addRow, which hands an insert-and-set lambda to ui::writeRowOrSay. Before
 * either add, hasRowOn scans the Date column for the same day. changePreferredMeasure stores the
 * preference first, then runs convertRows over Weights and then over Measurements. A failure at
 * any step stops the steps after it.
 */
#include "people/weight_plan_ops.h"

#include "common/person_edit.h"
#include "datamodule/datamodule.h"
#include "datamodule/table_events.h"
#include "nutrition/body_formulas.h"
#include "platform/db/table.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/inform.h"
#include "platform/ui/formats.h"
#include "platform/ui/row_write.h"
#include "schema/columns.h"

#include <cmath>
#include <exception>
#include <vector>

namespace pelmo::people {

namespace {

// An empty optional becomes a null QVariant, so a box left empty is stored as null rather than 0.
QVariant orNull(const std::optional<double>& value) {
    return value ? QVariant(*value) : QVariant();
}

// Empty text is stored as null too, so a row with no notes holds null in Notes.
QVariant orNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Whether one of the person's rows (the detail's view) already holds the date.
bool hasRowOn(db::DataSet& detail, const QDate& date) {
    // Every value in the Date column is compared. Callers move the table back to its first row
    // after this scan.
    for (const QVariant& day : detail.columnValues(detail.fieldByName(col::Date).index()))
        if (day.toDate() == date) return true;
    return false;
}

// A new row of the person with these values.
db::RowOutcome addRow(db::DataSet& detail, const std::vector<std::pair<QString, QVariant>>& values,
                      const QString& failure) {
    // The insert and every setValue run inside the lambda given to ui::writeRowOrSay. Its outcome
    // is returned unchanged, and `failure` is the notice text for a refused post.
    return ui::writeRowOrSay(
        detail,
        [&] {
            detail.insert();
            for (const auto& [column, value] : values)
                detail.setValue(column, value);
        },
        ui::RowFailure::notice(failure));
}

// The pounds a kilogram of this conversion: the figure the rows have always been converted with,
// rather than the body formulas' more exact one.
constexpr double PoundsPerKilogram = 2.2;
using nutrition::CentimetresPerInch;

// Converting one table's rows of the person to a unit.
struct Conversion {
    // A pointer to a DataModule member, so one description serves either table; convertRows
    // reaches the table through dm.*table.
    db::Table DataModule::*table;
    // May be null; then no UpdateGuard is taken.
    grid::GridView* view;
    QString unit;          // what every row's Measure becomes
    double factor;         // the values are multiplied by it, or divided when `divide`
    // With factor 2.2, multiplying turns 70 kilograms into 154 pounds, and dividing turns 154 back
    // into 70.
    bool divide;
    // Only these columns are scaled, and null fields among them are skipped.
    std::vector<QLatin1String> columns;
    QString announcement;  // shown before the rows change
    QString failure;       // after a refused post
    QString done;          // after the last row
};

// A null Measure reads as an empty string, so it is never in a named unit and its row gets
// converted.
bool inUnit(const QVariant& measure, const QString& unit) {
    return measure.toString().compare(unit, Qt::CaseInsensitive) == 0;
}

// Every row whose Measure is not the unit (in any letter case) is converted; a row already in the
// unit is never converted again. False at the first refused post, whose edit is cancelled.
bool convertRows(DataModule& dm, const Conversion& c) {
    db::Table& table = dm.*c.table;
    table.first();
    // A first pass only checks whether any row needs converting. An empty table, or one already in
    // the unit, returns true with no messages at all.
    bool needed = false;
    for (const QVariant& measure : table.columnValues(table.fieldByName(col::Measure).index()))
        needed = needed || !inUnit(measure, c.unit);
    if (!needed) return true;
    ui::inform(c.announcement);
    bool refused = false;
    {
        // The guards live until the closing brace, so the view and controls are released before
        // the final message is shown.
        std::optional<grid::UpdateGuard> stillView;
        if (c.view) stillView.emplace(*c.view);
        db::ControlsGuard frozen(table);
        // The loop ends at eof or at the first refusal; rows after a refused one are left
        // untouched.
        for (table.first(); !table.eof() && !refused; table.next()) {
            if (inUnit(table.value(col::Measure), c.unit)) continue;
            try {
                db::writeRow(table, [&] {
                    table.edit();
                    table.setValue(col::Measure, c.unit);
                    for (QLatin1String column : c.columns) {
                        db::Field& field = table.fieldByName(column);
                        if (field.isNull()) continue;
                        // Lengths to inches divide by CentimetresPerInch, so 254 cm becomes 100
                        // in.
                        field.setValue(c.divide ? field.asFloat() / c.factor : field.asFloat() * c.factor);
                    }
                });
            } catch (const std::exception&) {
                // The walk stops here; what was converted stays, and the end says the failure.
                refused = true;
            }
        }
        // Still inside the guards, the table is left on its first row.
        table.first();
    }
    ui::inform(refused ? c.failure : c.done);
    return !refused;
}

} // namespace

HeightTexts heightTexts(double height, bool inches) {
    // Whole hundredths first: cutting a floating product (6049.999...) would lose a hundredth.
    const qint64 hundredthsIn = std::llround((inches ? height : height / CentimetresPerInch) * 100);
    // The feet split uses 1200 hundredths of an inch (12 in) and the metre split uses 10000
    // hundredths of a cm. So 177.8 cm gives 17780, which is 1 m and 7780 left over, shown as "1 m
    // 77.80 cm". In inches it is 7000, which is 5 ft and 1000 left over, shown as "5 ft 10.00 in".
    const qint64 hundredthsCm = std::llround((inches ? height * CentimetresPerInch : height) * 100);
    const auto hundredths = [](qint64 value) {
        return ui::Formats::number(double(value) / 100, QStringLiteral("0.00"));
    };
    return {QString::number(hundredthsIn / 1200) + QStringLiteral(" ft ") + hundredths(hundredthsIn % 1200) +
                QStringLiteral(" in"),
            QString::number(hundredthsCm / 10000) + QStringLiteral(" m ") + hundredths(hundredthsCm % 10000) +
                QStringLiteral(" cm")};
}

int minutesLeft(double sleeping, const std::array<int, 5>& levels) {
    // Halves round to even: 480.5 sleeping minutes count as 480. With Desk Job's 480 + 540 + 420,
    // the result is 0.
    int used = int(ui::Formats::roundHalfEven(sleeping));
    for (const int level : levels)
        used += level;
    return MinutesPerDay - used;
}

int minutesLeft(const db::DataSet& person) {
    std::array<int, 5> levels{};
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = person.fieldByName(MinuteColumns[i + 1]).asInteger();
    return minutesLeft(person.fieldByName(MinuteColumns[0]).asFloat(), levels);
}

// Minutes follow MinuteColumns order. Labourer is 480 sleeping, 480 at level1 and 480 at Level3;
// Athlete is 600 sleeping, 480 at level1, 60 at Level2 and 300 at Level4.
const std::array<ActivityPreset, 4> ActivityPresets{{
    {"btnSedentary", "Sedentary", "Not active at all. Sleeps and watches TV or reads.", {480, 960, 0, 0, 0, 0}},
    {"btnDeskJob", "Desk Job", "", {480, 540, 420, 0, 0, 0}},
    {"btnLabourer", "Labourer", "", {480, 480, 0, 480, 0, 0}},
    {"btnAthlete", "Athlete", "", {600, 480, 60, 0, 300, 0}},
}};

void applyActivityPreset(db::DataSet& person, const ActivityPreset& preset) {
    // An edit already open is joined rather than restarted, so its other unposted changes stay.
    if (!person.editing()) person.edit();
    // All six columns are written, including those that are zero.
    for (size_t i = 0; i < MinuteColumns.size(); ++i)
        person.setValue(MinuteColumns[i], preset.minutes[i]);
}

db::RowOutcome addWeightEntry(DataModule& dm, const WeightEntry& entry) {
    // The pending person edit is settled before anything is checked, so it happens even when the
    // entry is then refused.
    pelmo::common::settlePersonEdit(dm.PersonDB, pelmo::common::Settle::ForReport);
    // A missing weight and a weight of 0 are refused alike.
    if (entry.goalWeight.value_or(0) == 0) {
        ui::inform(QStringLiteral(
            "You must select a goal weight before you can add a record to the Weights table."));
        return db::RowOutcome::Refused;
    }
    if (entry.actualWeight.value_or(0) == 0) {
        ui::inform(QStringLiteral(
            "You must enter your actual body weight before you can add a record to the Weights table."));
        return db::RowOutcome::Refused;
    }
    if (dm.PersonDB.fieldByName(col::Preferred_Measure).asString().isEmpty()) {
        ui::inform(QStringLiteral(
            "You must have a \"Preferred Measure\" before you can add a Weight entry. \rGo back to "
            "the Personal Info tab and pick one now (English or Metric)"));
        return db::RowOutcome::Refused;
    }
    db::Table& weights = dm.Weights;
    // The duplicate check is read before first() moves the cursor. Each refusal returns before any
    // row is inserted.
    const bool taken = hasRowOn(weights, entry.date);
    weights.first();
    if (taken) {
        ui::inform(QStringLiteral(
            "There is already a record for that date in the weights table.\rOnly one entry per "
            "day allowed for the Weights table..."));
        return db::RowOutcome::Refused;
    }
    return addRow(weights,
                  {{col::GoalWeight, orNull(entry.goalWeight)},
                   {col::ActualWeight, orNull(entry.actualWeight)},
                   {col::Date, entry.date},
                   {col::Notes, orNull(entry.notes)}},
                  QStringLiteral("Error: Could not post to the Weights table."));
}

// Unlike weights, there is no person settle and no value check; only the date must be free.
db::RowOutcome addMeasurementEntry(DataModule& dm, const MeasurementEntry& entry) {
    db::Table& measurements = dm.Measurements;
    const bool taken = hasRowOn(measurements, entry.date);
    measurements.first();
    if (taken) {
        ui::inform(QStringLiteral("There is already an identical date in the table. No duplicates allowed"));
        return db::RowOutcome::Refused;
    }
    // Date comes first, then each length in LengthColumns order, then notes; addRow sets them in
    // that order.
    std::vector<std::pair<QString, QVariant>> values{{col::Date, entry.date}};
    for (size_t i = 0; i < LengthColumns.size(); ++i)
        values.emplace_back(LengthColumns[i], orNull(entry.lengths[i]));
    values.emplace_back(col::Notes, orNull(entry.notes));
    return addRow(
        measurements, values,
        QStringLiteral("Could not add the new record. Perhaps there is an identical date already there"));
}

bool changePreferredMeasure(DataModule& dm, bool english, grid::GridView* weightsView,
                            grid::GridView* measurementsView) {
    db::Table& person = dm.PersonDB;
    const auto preferred = ui::writeRowOrSay(
        person,
        [&] {
            if (!person.editing()) person.edit();
            person.setValue(col::Preferred_Measure,
                            english ? QStringLiteral("English") : QStringLiteral("Metric"));
        },
        ui::RowFailure::notice(QStringLiteral("Could not write to the persondb")));
    // If the preference was not written, no rows are converted.
    if (preferred != db::RowOutcome::Written) return false;

    // English multiplies kilograms by 2.2 into Pounds; Metric divides pounds by 2.2 into
    // Kilograms.
    const Conversion weights =
        english
            ? Conversion{&DataModule::Weights,
                         weightsView,
                         QStringLiteral("Pounds"),
                         PoundsPerKilogram,
                         false,
                         {col::ActualWeight, col::GoalWeight},
                         QStringLiteral("The Current Person has Weight Entries that need to be changed from "
                                        "Kilograms to Pounds. Proceeding now..."),
                         QStringLiteral("ERROR Could not save the pounds change to the weight table"),
                         QStringLiteral("The weight entries have been changed from Kilograms to Pounds")}
            : Conversion{&DataModule::Weights,
                         weightsView,
                         QStringLiteral("Kilograms"),
                         PoundsPerKilogram,
                         true,
                         {col::ActualWeight, col::GoalWeight},
                         QStringLiteral("The Current Person has Weight Entries that need to be changed from "
                                        "Pounds to  Kilograms. Proceeding now..."),
                         QStringLiteral("ERROR Could not save the kilograms change to the weight table"),
                         QStringLiteral("The weight entries have been changed from Pounds to Kilograms.")};
    // A weights failure returns before the measurements are touched.
    if (!convertRows(dm, weights)) return false;

    // `divide` is `english`: centimetres go to inches by dividing by CentimetresPerInch, and
    // inches go back by multiplying.
    const Conversion lengths{
        &DataModule::Measurements,
        measurementsView,
        english ? QStringLiteral("in") : QStringLiteral("cm"),
        CentimetresPerInch,
        english,
        std::vector<QLatin1String>(LengthColumns.begin(), LengthColumns.end()),
        QStringLiteral("The measurements' measure has changed. Updating measurements table's measures now.."),
        QStringLiteral("ERROR Could not save to the measurements table"),
        QStringLiteral("Measures have been updated")};
    if (!convertRows(dm, lengths)) return false;

    // The People window's captions follow the new units.
    events::personScrolled(dm);
    // True only when the preference and both conversions succeeded, or had nothing to convert.
    return true;
}

} // namespace pelmo::people
