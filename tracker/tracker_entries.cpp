/*
 * Adds one new reading, Vitalog entry or medication entry to the DataModule's tables. addReading
 * takes its table, timing and messages from readingTables by the Reading's position, tests for a
 * clash, then builds the row with rowValues and writes it through addRow. Weights goes through
 * addWeights instead, which writes with db::writeRow and picks its message from the exception it
 * catches. Times are cut to the second and stored as a UTC QDateTime on the entry's date.
 * vitalogDefaults and medicationDefaults move the library tables' cursor onto the matched row and
 * read from it.
 */
#include "tracker/tracker_entries.h"

#include "datamodule/datamodule.h"
#include "platform/db/error.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/inform.h"
#include "platform/ui/row_write.h"
#include "schema/columns.h"

#include <QDateTime>

namespace pelmo::tracker {

namespace {

// One row per Reading: the table, whether the time of day takes part in the clash test, the
// message for a clash and the message for a failed save (for Weights, the one for a refused unique
// date).
struct ReadingTable {
    db::Table DataModule::*table;
    bool timed;
    const char* clash;
    const char* saveFailure;
};

// In Reading order.
constexpr ReadingTable readingTables[] = {
    {&DataModule::BloodGlucose, true,
     "There is already an entry for this date and time. Only one entry per day per time allowed.",
     "ERROR Could not save the entry in the BloodGlucose table"},
    {&DataModule::BloodPress, true,
     "There is already an entry for this date and time. Only one entry per day per time allowed",
     "ERROR Could not save the entry in the BloodPress table"},
    {&DataModule::Cholesterol, false,
     "There is already an entry for this date. Only one entry per day allowed",
     "ERROR Could not save the entry in the cholesterol table"},
    {&DataModule::Ketosis, true,
     "There is already an entry for this date and time. Only one entry per day per time allowed",
     "ERROR Could not save the entry in the Ketosis table"},
    {&DataModule::Weights, false,
     "There is already a record for that date in the weights table.\rOnly one entry per day allowed for the "
     "Weights table...",
     "There is an identical date already in the Weights table. Try editing that date instead"},
    {&DataModule::Measurements, false,
     "There is already an identical date in the table. No duplicates allowed",
     "Could not add the new record. Perhaps there is an identical date already there"},
};

// Readings compare their times of day to the second; a row without a time was taken at midnight.
QTime toTheSecond(const QTime& time) {
    // Milliseconds are dropped so that a row stored to the second matches the entry. Example:
    // 08:30:15.750 becomes 08:30:15.
    return time.isValid() ? QTime(time.hour(), time.minute(), time.second()) : QTime(0, 0);
}

// Whether one of the person's rows has the entry's date (and time of day). The table's controls
// are still meanwhile; the walk leaves it on its first row.
bool clashes(db::Table& table, bool timed, const ReadingEntry& entry) {
    const db::ControlsGuard still(table);
    const int dateIndex = table.fieldByName(col::Date).index();
    // For an untimed table the date column is asked for twice, so the result still has two
    // columns; the second is never read because !timed short-circuits.
    const int timeIndex = timed ? table.fieldByName(col::Time).index() : dateIndex;
    const auto rows = table.columnValues({dateIndex, timeIndex});
    const QTime time = toTheSecond(entry.time);
    bool found = false;
    // The loop ends at the first match; the stored time is read as a QDateTime and only its time
    // of day is compared.
    for (size_t i = 0; i < rows.front().size() && !found; ++i)
        found = rows[0][i].toDate() == entry.date &&
                (!timed || toTheSecond(rows[1][i].toDateTime().time()) == time);
    table.first();
    return found;
}

using Values = std::vector<std::pair<QString, QVariant>>;

// A new row with these values.
std::function<void()> newRow(db::DataSet& table, const Values& values) {
    // The lambda keeps references to table and values, so both must outlive its call. addRow and
    // addVitalogEntry meet this because their temporary value list lives until writeRowOrSay
    // returns.
    return [&table, &values] {
        table.insert();
        for (const auto& [column, value] : values)
            table.setValue(column, value);
    };
}

db::RowOutcome addRow(db::DataSet& table, const Values& values, const QString& failure) {
    // writeRowOrSay reports a failure with the given notice, and its outcome is passed on
    // unchanged.
    return ui::writeRowOrSay(table, newRow(table, values), ui::RowFailure::notice(failure));
}

std::vector<std::pair<QString, QVariant>> rowValues(bool timed, const ReadingEntry& entry) {
    std::vector<std::pair<QString, QVariant>> values{{col::Date, entry.date}};
    // The date comes first, then, for timed readings, the time as a UTC date-time on the entry's
    // own date, then the boxes' columns in their given order.
    if (timed) values.emplace_back(col::Time, QDateTime(entry.date, toTheSecond(entry.time), Qt::UTC));
    values.insert(values.end(), entry.values.begin(), entry.values.end());
    return values;
}

db::RowOutcome addWeights(db::Table& table, const ReadingTable& kind, const ReadingEntry& entry) {
    try {
        if (clashes(table, false, entry)) {
            ui::inform(QString::fromLatin1(kind.clash));
            return db::RowOutcome::Refused;
        }
        const Values values = rowValues(false, entry);
        // db::writeRow throws on failure instead of reporting it, so the catch below picks the
        // message.
        db::writeRow(table, newRow(table, values));
        return db::RowOutcome::Written;
    } catch (const std::exception& error) {
        // Said by what went wrong: the date taken after all (the unique date said so as the row was
        // stored), or any other reason.
        const auto* stored = dynamic_cast<const db::Error*>(&error);
        // A key violation means the unique date index found a clash the walk did not, so the
        // clash-style saveFailure text is shown; any other error gets the generic text followed by
        // the exception's what().
        ui::inform(stored && stored->kind() == db::Error::Kind::KeyViolation
                       ? QString::fromLatin1(kind.saveFailure)
                       : QStringLiteral("ERROR Could not save the entry in the Weights table\r") +
                             QString::fromUtf8(error.what()));
    }
    // Only the exception path reaches this line, and it puts the cursor back on the first row.
    table.first();
    return db::RowOutcome::Failed;
}

} // namespace

db::RowOutcome addReading(DataModule& dm, Reading reading, const ReadingEntry& entry) {
    // Indexing by the enum's value requires readingTables to stay in Reading's order, from Glucose
    // through Measurements.
    const ReadingTable& kind = readingTables[size_t(reading)];
    db::Table& table = dm.*kind.table;
    if (reading == Reading::Weights) return addWeights(table, kind, entry);
    if (clashes(table, kind.timed, entry)) {
        ui::inform(QString::fromLatin1(kind.clash));
        return db::RowOutcome::Refused;
    }
    const db::RowOutcome outcome =
        addRow(table, rowValues(kind.timed, entry), QString::fromLatin1(kind.saveFailure));
    // After a failed write the cursor goes back to the first row; a written row's position is not
    // changed here.
    if (outcome == db::RowOutcome::Failed) table.first();
    return outcome;
}

namespace {

// The Vitalog library's row of a field name, matched exactly with case; the library stays on it.
bool locateVitalogField(DataModule& dm, const QString& fieldName) {
    // locate leaves VLGDefaults on the matched row, which addVitalogEntry and vitalogDefaults then
    // read.
    return dm.VLGDefaults.locate(col::Field_Name, fieldName);
}

} // namespace

db::RowOutcome addVitalogEntry(DataModule& dm, const VitalogReading& entry) {
    // This check comes before the library or the Vitalog table is touched.
    if (entry.fieldName.isEmpty()) {
        ui::inform(QStringLiteral(
            "You must pick a field name from the drop-down list before you can add an entry."));
        return db::RowOutcome::Refused;
    }
    const QVariant activity =
        locateVitalogField(dm, entry.fieldName) ? dm.VLGDefaults.value(col::Category) : QVariant(QStringLiteral(" "));
    return addRow(dm.Vitalog,
                  {{QStringLiteral("Activity_Type"), activity},
                   {col::Date, entry.date},
                   {col::Time, QDateTime(entry.date, toTheSecond(entry.time), Qt::UTC)},
                   {col::Field_Name, entry.fieldName},
                   {col::Number, entry.number},
                   {col::Notes, entry.notes}},
                  QStringLiteral("Could not post to the vitalog table."));
}

std::optional<VitalogDefaults> vitalogDefaults(DataModule& dm, const QString& fieldName) {
    if (fieldName.isEmpty() || !locateVitalogField(dm, fieldName)) return std::nullopt;
    // Number is read as a float and Notes as text from the row locate moved to.
    return VitalogDefaults{dm.VLGDefaults.fieldByName(col::Number).asFloat(),
                           dm.VLGDefaults.fieldByName(col::Notes).asString()};
}

db::RowOutcome addMedicationEntry(DataModule& dm, const MedicationEntry& entry) {
    return addRow(dm.Medications,
                  {{col::Date, entry.date},
                   {col::Time, QDateTime(entry.date, toTheSecond(entry.time), Qt::UTC)},
                   {QStringLiteral("Medication"), entry.medication},
                   {QStringLiteral("Medication_Amount"), entry.amount},
                   {QStringLiteral("Medication_Measure"), entry.measure},
                   {QStringLiteral("Reason"), entry.reason},
                   {col::Notes, entry.notes}},
                  QStringLiteral("ERROR Could not save the entry in the Medications table"));
}

std::optional<MedicationDefaults> medicationDefaults(DataModule& dm, const QVariant& libraryKey) {
    db::Table& library = dm.Med_Names;
    // An invalid key returns none before locate runs, so the library's cursor stays where it was;
    // a found row leaves the cursor on it.
    if (!libraryKey.isValid() || !library.locate(col::AutoIncKey, libraryKey)) return std::nullopt;
    return MedicationDefaults{library.fieldByName(QStringLiteral("Medication_Amount")).asFloat(),
                              library.fieldByName(QStringLiteral("Medication_Measure")).asString()};
}

} // namespace pelmo::tracker
