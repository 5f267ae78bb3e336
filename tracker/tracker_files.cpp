#include "tracker/tracker_files.h"

#include "common/data_file_dialog.h"
#include "datamodule/datamodule.h"
#include "platform/db/error.h"
#include "platform/db/row_write.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_view.h"
#include "platform/memdata/memtable.h"
#include "platform/memdata/stored_image.h"
#include "platform/memdata/table_image.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filename.h"
#include "platform/ui/formats.h"
#include "platform/ui/program_folder.h"
#include "schema/columns.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <optional>

namespace pelmo::tracker {

const std::array<TrackerFileKind, TrackerFileCount>& trackerFileKinds() {
    static const std::array<TrackerFileKind, TrackerFileCount> kinds{{
        {&DataModule::Weights, 6, "Weights", "weights", nullptr,
         "There are no records in the Weight table to save. ", "Please select a Weights file to load.",
         "weight"},
        {&DataModule::Ketosis, 5, "Ketosis", "ketosis", nullptr,
         "There are no records in the Ketosis table to save.", "Please select a ketosis file to load.",
         "ketosis"},
        {&DataModule::Measurements, 7, "Measurements", "measurements", nullptr,
         "There are no records in the Measurements table to save.",
         "Please select a Measurements file to load.", "measurements"},
        {&DataModule::BloodPress, 1, "Blood Pressure", "bloodpressure", nullptr,
         "There are no records in the Blood Pressure table to save.",
         "Please select a blood pressure file to load.", "blood pressure"},
        {&DataModule::Cholesterol, 2, "Cholesterol", "cholesterol", nullptr,
         "There are no records in the Cholesterol table to save.",
         "Please select a cholesterol file to load.", "cholesterol"},
        {&DataModule::Exercise, 3, "Exercise", "exercise115", "exercise",
         "There are no records in the Exercise table to save.", "Please select an exercise file to load.",
         "exercise"},
        {&DataModule::BloodGlucose, 0, "Blood Glucose", "glucose", nullptr,
         "There are no records in the Blood Glucose table to save.",
         "Please select a blood glucose file to load.", "blood glucose"},
        {&DataModule::Medications, 8, "Medications", "medications", nullptr,
         "There are no records in the medications table to save.",
         "Please select a medications file to load.", "medications"},
        {&DataModule::Vitalog, 4, "Vitalog", "vitalog116", "vitalog",
         "There are no records in the Vitalog table to save.", "Please select a Vitalog file to load.",
         "Vitalog"},
    }};
    return kinds;
}

namespace {

using ui::Dialogs;

const QString Folder = QStringLiteral("ProgTrack");

// The table's display and its grid keep still while its rows are walked or added.
class HeldTable {
public:
    HeldTable(db::Table& table, grid::GridView* view) : still_(table) {
        if (view) update_.emplace(*view);
    }

private:
    db::ControlsGuard still_;
    std::optional<grid::UpdateGuard> update_;
};

grid::GridView* viewFor(const GridViewOf& viewOf, const TrackerFileKind& kind) {
    return viewOf ? viewOf(kind.grid) : nullptr;
}

bool isVitalog(const TrackerFileKind& kind) {
    return kind.table == &DataModule::Vitalog;
}
bool isExercise(const TrackerFileKind& kind) {
    return kind.table == &DataModule::Exercise;
}

QString personColumn(const TrackerFileKind& kind) {
    return kind.table == &DataModule::BloodGlucose ? QString(col::PersonName) : QString(col::Person);
}

// The rows of a file as its columns name them.
struct FileRows {
    QStringList columns;
    std::vector<std::vector<QVariant>> rows;

    int column(const QString& name) const {
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    QVariant value(size_t row, const QString& name) const {
        const int i = column(name);
        return i < 0 ? QVariant() : rows[row][size_t(i)];
    }
};

// The columns an older Vitalog file is converted to.
const QStringList& olderVitalogColumns() {
    static const QStringList columns{"Date", "Time", "Activity_Type", "Field_Name", "Number", "Notes", "Person",
                                     "filetype"};
    return columns;
}

// Why a file was refused when that is not that it is no tracker file.
struct TooLarge {
    QString why;
};

// The file whole, when it is a complete table image with a column of `table`: a file cut short
// or damaged would otherwise give the rows before the damage. Its rows are counted against the
// budget of a table image before any of them is kept: a few megabytes of tiny rows would otherwise
// take gigabytes. Throws TooLarge for a file whose rows the budget cannot hold.
std::optional<FileRows> readTrackerFile(const QString& path, const db::Table& table) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    if (file.size() > memdata::kImageMemoryBudget)
        throw TooLarge{QStringLiteral("The file is larger than the %1 MB a table image may take.")
                           .arg(memdata::kImageMemoryBudget >> 20)};
    const QByteArray bytes = file.readAll();
    FileRows read;
    try {
        memdata::ImageReader reader(bytes, memdata::kImageMemoryBudget);
        if (!reader.readHead()) return std::nullopt;
        bool ours = false;
        for (const memdata::ImageColumn& column : reader.columns()) {
            read.columns << column.name;
            ours = ours || table.findField(column.name) != nullptr;
        }
        if (!ours) return std::nullopt;
        // A row is held with a value for each column, or for each of the columns an older
        // Vitalog file's rows are converted to, when there are more of those.
        const std::vector<bool> every(reader.columns().size(), true);
        const memdata::ImageRowsCost cost = memdata::measureImageRows(
            reader, every, std::max(qint64(every.size()), qint64(olderVitalogColumns().size())));
        try {
            memdata::checkImageBudget(cost);
        } catch (const db::Error& e) {
            throw TooLarge{e.message()};
        }
        read.rows.reserve(size_t(cost.rows));
        std::vector<QVariant> row;
        while (reader.readRow(row))
            read.rows.push_back(row);
        if (reader.damaged()) return std::nullopt;
    } catch (const db::Error&) {
        return std::nullopt;
    }
    return read;
}

QString dateText(const QVariant& date) {
    return ui::Formats::date(date.toDate(), QStringLiteral("yyyy-mm-dd"));
}

using RowValues = std::vector<std::pair<QString, QVariant>>;

// A row of the older exercise layout in the columns of today's table; calories that are not a
// number are left out (unconvertibleCalories names them).
RowValues olderExerciseRow(const FileRows& file, size_t r) {
    RowValues row;
    for (const char* name : {"Date", "Time", "Exercise", "DurationInMinutes", "Distance_Or_Weight", "Sets", "Reps",
                             "Heart_Rate", "Notes"}) {
        const QVariant value = file.value(r, QString::fromLatin1(name));
        if (!value.isNull()) row.emplace_back(QString::fromLatin1(name), value);
    }
    const QVariant exertion = file.value(r, QStringLiteral("Exertion_Factor"));
    if (!exertion.isNull() && exertion.toDouble() != 0)
        row.emplace_back(QString(col::METS), exertion.toDouble() / 0.008);
    const QVariant calories = file.value(r, QStringLiteral("Calories_Burned"));
    if (!calories.isNull()) {
        bool number = false;
        const double value = calories.toString().trimmed().toDouble(&number);
        if (number) row.emplace_back(QString(col::Calories_Burned), value);
    }
    return row;
}

// Says once for each row of the older exercise layout whose calories are not a number that they
// are left out, before any row goes in.
void tellUnconvertibleCalories(const FileRows& file) {
    for (size_t r = 0; r < file.rows.size(); ++r) {
        const QVariant calories = file.value(r, QStringLiteral("Calories_Burned"));
        bool number = true;
        if (!calories.isNull()) calories.toString().trimmed().toDouble(&number);
        if (!number) Dialogs::instance().information(QStringLiteral("Could not convert strToFloat on calories burned."));
    }
}

// The older Vitalog layout kept the time of day alone: the row's time is its date at that time.
// Converted in place, row by row, so that the file is never held twice.
FileRows olderVitalogRows(FileRows file) {
    FileRows rows;
    rows.columns = olderVitalogColumns();
    rows.rows.reserve(file.rows.size());
    for (size_t r = 0; r < file.rows.size(); ++r) {
        const QVariant date = file.value(r, QStringLiteral("Date"));
        const QVariant time = file.value(r, QStringLiteral("Time"));
        QVariant when;
        if (!date.isNull()) {
            const QTime ofDay = time.typeId() == QMetaType::QTime       ? time.toTime()
                                : time.typeId() == QMetaType::QDateTime ? time.toDateTime().time()
                                                                        : QTime(0, 0);
            when = QDateTime(date.toDate(), ofDay.isValid() ? ofDay : QTime(0, 0), Qt::UTC);
        }
        rows.rows.push_back({date, when, file.value(r, QStringLiteral("Activity_Type")),
                             file.value(r, QStringLiteral("Field_Name")), file.value(r, QStringLiteral("Number")),
                             file.value(r, QStringLiteral("Notes")), file.value(r, QStringLiteral("Person")),
                             QStringLiteral("vitalog116")});
        std::vector<QVariant>().swap(file.rows[r]);
    }
    return rows;
}

// A row in today's layout: every column of the table from the second (from the third where the
// table begins with its key and the person's key) that the file holds a value for. The person key
// is the current person's; the key is the table's own, whatever the file gives it.
RowValues currentRow(const FileRows& file, size_t r, const db::Table& table, const TrackerFileKind& kind) {
    const bool keyFirst = isExercise(kind) || isVitalog(kind) || kind.table == &DataModule::BloodGlucose ||
                          kind.table == &DataModule::Medications;
    RowValues row;
    for (int i = keyFirst ? 2 : 1; i < table.fieldCount(); ++i) {
        const QString name = table.field(i).name();
        const QVariant value = file.value(r, name);
        if (!value.isNull()) row.emplace_back(name, value);
    }
    return row;
}

// What the import of one kind found: the file's rows, each made into the table's columns as it
// goes in (so that the rows are not held twice), and the first row for the question.
struct Loaded {
    std::shared_ptr<const FileRows> file;
    std::function<RowValues(size_t)> row;
    QString person;
    QVariant date;
    bool older = false;
};

QString loadError(const TrackerFileKind& kind) {
    const QString w = QString::fromLatin1(kind.word);
    return QStringLiteral("Could not load the ") + w + QStringLiteral(" table into the mem table.\rThis is not a valid ") +
           w + QStringLiteral(" file. Please select another file to load") + (isVitalog(kind) ? "." : "");
}

QString nothingInFile(const QString& path) {
    return QStringLiteral("There are no records in the file that you are trying to load: \r") + path +
           QStringLiteral(" Nothing loaded.");
}

QString wrongKind(const TrackerFileKind& kind, const QString& tag) {
    return QStringLiteral("This is not a valid ") + QString::fromLatin1(kind.word) + QStringLiteral(" file. It is a ") +
           tag + QStringLiteral(" file. Exiting now...");
}

// The file's rows for the table, or the message that ends the import.
std::optional<Loaded> loadFile(const QString& path, db::Table& table, const TrackerFileKind& kind) {
    Dialogs& dialogs = Dialogs::instance();
    std::optional<FileRows> file;
    try {
        file = readTrackerFile(path, table);
    } catch (const TooLarge& tooLarge) {
        dialogs.error(loadError(kind) + QStringLiteral("\r") + tooLarge.why);
        return std::nullopt;
    }
    if (!file) {
        dialogs.error(loadError(kind));
        return std::nullopt;
    }
    const QString tag = file->rows.empty() ? QString() : file->value(0, col::filetype).toString();
    const QString person = personColumn(kind);
    const auto loaded = [&](FileRows&& rows, bool older, auto convert) {
        const auto kept = std::make_shared<const FileRows>(std::move(rows));
        return Loaded{kept, [kept, convert](size_t r) { return convert(*kept, r); }, kept->value(0, person).toString(),
                      kept->value(0, col::Date), older};
    };
    const auto current = [&table, &kind](const FileRows& rows, size_t r) { return currentRow(rows, r, table, kind); };
    if (isExercise(kind) && (file->rows.empty() || tag.toLower() == QLatin1String("exercise"))) {
        if (file->rows.empty()) {
            dialogs.information(QStringLiteral("After trying the new and old formats, cannot load this exercise file. \r") +
                                path + QStringLiteral(" Nothing loaded."));
            return std::nullopt;
        }
        return loaded(std::move(*file), true, olderExerciseRow);
    }
    if (file->rows.empty()) {
        dialogs.information(nothingInFile(path));
        return std::nullopt;
    }
    if (isVitalog(kind) && tag.toLower() == QLatin1String("vitalog"))
        return loaded(olderVitalogRows(std::move(*file)), true, current);
    if (tag.toLower() != QLatin1String(kind.tag)) {
        dialogs.information(wrongKind(kind, tag));
        return std::nullopt;
    }
    return loaded(std::move(*file), false, current);
}

// A table whose index takes one row of a person's date (and time) refuses a file's rows that are
// there already by itself: the whole file then goes back with its message.
bool refusesRepeats(db::Table& table) {
    for (const db::IndexDef& index : table.indexes())
        if (index.unique && index.columns.contains(QString(col::Date), Qt::CaseInsensitive)) return true;
    return false;
}

// A value as the table stores it, as text that tells stored values apart.
QString storedText(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return QStringLiteral("\x01");
    switch (value.typeId()) {
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QDateTime: return value.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate);
    default: return value.toString();
    }
}

// Which of the file's rows the current person's rows of `table` hold already, the same in every
// column the import writes: the same file loaded a second time. A value the table cannot take
// matches nothing (its post refuses the file).
std::vector<bool> rowsAlreadyThere(db::Table& table, const Loaded& loaded) {
    const size_t count = loaded.file->rows.size();
    std::vector<const db::Field*> fields;
    for (size_t r = 0; r < count; ++r)
        for (const auto& [column, value] : loaded.row(r))
            if (const db::Field* f = table.findField(column);
                f && std::find(fields.begin(), fields.end(), f) == fields.end())
                fields.push_back(f);
    const auto key = [&fields](const std::function<QVariant(const db::Field&)>& valueOf) {
        QStringList parts;
        for (const db::Field* f : fields)
            parts << storedText(valueOf(*f));
        return parts.join(QChar(0x1f));
    };
    QSet<QString> held;
    for (table.first(); !table.eof(); table.next())
        held.insert(key([](const db::Field& f) { return f.value(); }));
    table.first();

    std::vector<bool> there;
    there.reserve(count);
    for (size_t r = 0; r < count; ++r) {
        const RowValues row = loaded.row(r);
        try {
            there.push_back(held.contains(key([&row](const db::Field& f) {
                for (const auto& [column, value] : row)
                    if (column.compare(f.name(), Qt::CaseInsensitive) == 0) return f.coerce(value);
                return QVariant();
            })));
        } catch (const db::Error&) {
            there.push_back(false);
        }
    }
    return there;
}

// One kind's import; false when it ended the import.
bool importOne(DataModule& dm, const TrackerFileKind& kind, const GridViewOf& viewOf) {
    Dialogs& dialogs = Dialogs::instance();
    ui::FileDialogOptions options;
    options.title = QString::fromLatin1(kind.openTitle);
    options.filter = QStringLiteral("Progress Tracker Files (*.bin)|*.bin");
    options.defaultSuffix = QStringLiteral("bin");
    if (kind.table == &DataModule::Weights) options.folder = ui::ProgramFolder::filePath(Folder);
    const auto choice = dialogs.openFile(options);
    if (!choice) return false;
    const QString path = choice->path;

    db::Table& table = dm.*kind.table;
    const HeldTable held(table, viewFor(viewOf, kind));
    const std::optional<Loaded> loaded = loadFile(path, table, kind);
    if (!loaded) return false;

    const QString w = QString::fromLatin1(kind.word);
    const QString name = isExercise(kind) ? dm.PersonDB.fieldByName(col::Person).asString()
                         : table.isEmpty() ? QString()
                                           : table.fieldByName(personColumn(kind)).asString();
    if (!dialogs.yesNo(QStringLiteral("Do you want to load ") + loaded->person + QStringLiteral("'s ") + w +
                       QStringLiteral(" file starting with ") +
                       ui::Formats::date(loaded->date.toDate(), QStringLiteral("ddd, yyyy-mmm-dd")) +
                       QStringLiteral(" into ") + name + QStringLiteral("'s ") + w + QStringLiteral(" table?"))) {
        dialogs.information(QStringLiteral("Cancelling now.."));
        return false;
    }

    // The rows left out: those already there, when the user says so.
    std::vector<bool> leftOut(loaded->file->rows.size(), false);
    if (!refusesRepeats(table)) {
        // A file loaded a second time would double every row in silence: the user decides.
        const std::vector<bool> there = rowsAlreadyThere(table, *loaded);
        const auto repeats = std::count(there.begin(), there.end(), true);
        if (repeats > 0) {
            const QString where = name + QStringLiteral("'s ") + w + QStringLiteral(" table");
            const qsizetype all = qsizetype(there.size());
            const QString count = all == 1         ? QStringLiteral("The row of this file is")
                                  : repeats == all ? QStringLiteral("All %1 rows of this file are").arg(all)
                                                   : QStringLiteral("%1 of the %2 rows of this file %3")
                                                         .arg(repeats)
                                                         .arg(all)
                                                         .arg(repeats == 1 ? QStringLiteral("is") : QStringLiteral("are"));
            if (!dialogs.yesNo(count + QStringLiteral(" already in ") + where +
                               QStringLiteral(", with the same date, time and values.\r\rDo you want to add them "
                                              "again?\r(No adds only the rows that are not there yet.)"))) {
                leftOut = there;
                if (repeats == all) {
                    dialogs.information(QStringLiteral("Nothing was loaded: every row of the file is already in ") +
                                        where + QStringLiteral("."));
                    return true;
                }
            }
        }
    }

    // The file's rows go in together or not at all.
    const QString failed = loaded->older && isExercise(kind) ? QStringLiteral("Could not post ")
                                                             : QStringLiteral("Could not load ");
    const common::LoadResult load = common::loadAsOneTransaction(dm.connection, [&] {
        table.first();
        if (loaded->older && isExercise(kind)) tellUnconvertibleCalories(*loaded->file);
        for (size_t r = 0; r < loaded->file->rows.size(); ++r) {
            if (leftOut[r]) continue;
            const RowValues row = loaded->row(r);
            try {
                db::writeRow(table, [&] {
                    table.insert();
                    for (const auto& [column, value] : row)
                        table.setValue(column, value);
                });
            } catch (const db::Error&) {
                // The load stops, naming the day of the row refused.
                QVariant date;
                for (const auto& [column, value] : row)
                    if (column.compare(col::Date, Qt::CaseInsensitive) == 0) date = value;
                throw common::LoadStop{failed + dateText(date)};
            }
        }
    });
    table.first();
    if (!load.committed()) {
        dialogs.error(load.message + QStringLiteral("\rNo rows of the ") + QString::fromLatin1(kind.caption) +
                      QStringLiteral(" file were loaded."));
        return false;
    }
    dialogs.information((isExercise(kind) ? QStringLiteral("Loading the Exercise file ")
                                          : QStringLiteral("Loading the file ")) +
                        path + QStringLiteral(" is now complete"));
    return true;
}

} // namespace

QByteArray trackerFileBytes(db::Table& table) {
    return memdata::viewImage(table);
}

void exportTrackerFiles(DataModule& dm, const std::array<bool, TrackerFileCount>& checked, QString& folder,
                        const GridViewOf& viewOf) {
    Dialogs& dialogs = Dialogs::instance();
    if (std::find(checked.begin(), checked.end(), true) == checked.end()) {
        dialogs.information(
            QStringLiteral("You must select at least one item to save to file first.\rPick an item by clicking on it."));
        return;
    }
    const QString person = dm.PersonDB.fieldByName(col::Person).asString();
    for (size_t i = 0; i < checked.size(); ++i) {
        if (!checked[i]) continue;
        const TrackerFileKind& kind = trackerFileKinds()[i];
        db::Table& table = dm.*kind.table;
        if (table.isEmpty()) {
            dialogs.information(QString::fromLatin1(kind.nothingToSave));
            continue;
        }
        const QString caption = QString::fromLatin1(kind.caption);
        if (kind.table == &DataModule::Weights) {
            if (!grid::ensureProgramSubfolder(Folder)) return;
            folder = ui::ProgramFolder::filePath(Folder);
        }
        ui::FileDialogOptions options;
        options.title = QStringLiteral("Saving ") + person + QStringLiteral("'s ") + caption +
                        QStringLiteral(" table to a file");
        options.folder = folder;
        // A name cannot lead the file out of its folder.
        options.fileName = ui::ConvertToFilename(person + QLatin1Char(' ') + caption);
        options.filter = QStringLiteral("Progress Tracker File (*.bin)|*.bin");
        options.defaultSuffix = QStringLiteral("bin");
        options.overwritePrompt = true;
        const auto choice = dialogs.saveFile(options);
        if (!choice) return;
        folder = QFileInfo(choice->path).absolutePath();

        QByteArray bytes;
        int rows = 0;
        const memdata::UnwritableText unwritable;
        {
            const HeldTable held(table, viewFor(viewOf, kind));
            table.first();
            bytes = trackerFileBytes(table);
            rows = table.recordCount();
            table.first();
        }
        common::writeDataFile(choice->path, bytes, unwritable);
        dialogs.information(person + QStringLiteral("'s ") + caption + QStringLiteral(" table has been saved to ") +
                            choice->path + QStringLiteral("\r") + QString::number(rows) +
                            QStringLiteral(" records were saved."));
    }
}

bool importTrackerFiles(DataModule& dm, const std::array<bool, TrackerFileCount>& checked,
                        const GridViewOf& viewOf) {
    if (std::find(checked.begin(), checked.end(), true) == checked.end()) {
        Dialogs::instance().information(
            QStringLiteral("You must select at least one item to load.\rPick an item by clicking on it."));
        return false;
    }
    for (size_t i = 0; i < checked.size(); ++i)
        if (checked[i] && !importOne(dm, trackerFileKinds()[i], viewOf)) return false;
    return true;
}

} // namespace pelmo::tracker
