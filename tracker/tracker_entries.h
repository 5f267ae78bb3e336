// New readings of the current person, as the tracker's entry panels add them: the clash rule that
// may refuse one, the row inserted and the messages. Tests call them without a window.
#pragma once

#include "platform/db/row_write.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

class DataModule;

namespace pelmo::tracker {

// The readings that first look for a clash among the person's rows: the timed ones clash on the
// same date and the same time of day to the second, the others on the same date.
enum class Reading { Glucose, Pressure, Cholesterol, Ketosis, Weights, Measurements };

struct ReadingEntry {
    QDate date;
    QTime time; // the time of day, for the timed readings
    std::vector<std::pair<QString, QVariant>> values; // the other columns from the boxes
};

// Walks the person's rows for a clash with the table's controls still, then inserts and posts the
// row; the table is left on its first row either way. Weights: a post refused by the unique date
// is reported as a clash found late, any other failure with its reason.
db::RowOutcome addReading(DataModule& dm, Reading reading, const ReadingEntry& entry);

struct VitalogReading {
    QDate date;
    QTime time;
    QString fieldName;
    double number = 0;
    QString notes;
};
// The field name is required; the row's `Activity_Type` is the library's category of that name
// (matched exactly, case counts), or " " for a name the library lacks.
db::RowOutcome addVitalogEntry(DataModule& dm, const VitalogReading& entry);

// The Vitalog library's number and notes for a field name (matched as the entry matches it).
struct VitalogDefaults {
    double number = 0;
    QString notes;
};
std::optional<VitalogDefaults> vitalogDefaults(DataModule& dm, const QString& fieldName);

struct MedicationEntry {
    QDate date;
    QTime time;
    QString medication;
    double amount = 0;
    QString measure;
    QString reason;
    QString notes;
};
// No clash rule: the same medication at the same time may be taken twice.
db::RowOutcome addMedicationEntry(DataModule& dm, const MedicationEntry& entry);

// The usual amount and measure of the medications library's row with `libraryKey` (`AutoIncKey`):
// 0 and empty where the row leaves them empty; none when there is no such row.
struct MedicationDefaults {
    double amount = 0;
    QString measure;
};
std::optional<MedicationDefaults> medicationDefaults(DataModule& dm, const QVariant& libraryKey);

} // namespace pelmo::tracker
