#include "people/person_all_file.h"

#include "platform/ui/filename.h"
#include "datamodule/files/chest_file.h"
#include "datamodule/datamodule.h"
#include "datamodule/bulk_meal_change.h"
#include "people/person_ops.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/grid/grid_files.h"
#include "platform/memdata/ansi.h"
#include "platform/memdata/memtable.h"
#include "platform/memdata/stored_image.h"
#include "platform/memdata/table_image.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/help_router.h"
#include "platform/ui/program_folder.h"
#include "schema/columns.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPushButton>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace pelmo::files {

namespace {

const QDate DayZero(1899, 12, 30);
constexpr double MsPerDay = 86'400'000.0;

// One length byte and the characters, at most `length` of them.
void putString(QByteArray& out, int at, const QString& text, int length) {
    const QByteArray chars = memdata::toAnsi(text).left(length);
    out[at] = char(quint8(chars.size()));
    std::copy(chars.begin(), chars.end(), out.begin() + at + 1);
}

QString stringAt(QByteArrayView data, int at, int length) {
    const int used = std::min<int>(quint8(data[at]), length);
    return memdata::fromAnsi(data.sliced(at + 1, used));
}

} // namespace

QByteArray TPeopleAllHead::bytes() const {
    QByteArray out(Size, '\0');
    qToLittleEndian<qint32>(TableID, out.data());
    putString(out, 4, TableName, TableNameLength);
    qToLittleEndian<qint32>(Tablelength, out.data() + 28);
    double days = 0;
    if (HeadDate.isValid())
        days = double(DayZero.daysTo(HeadDate.date())) + HeadDate.time().msecsSinceStartOfDay() / MsPerDay;
    quint64 bits;
    std::memcpy(&bits, &days, sizeof bits);
    qToLittleEndian<quint64>(bits, out.data() + 32);
    putString(out, 40, HeadPerson, PersonLength);
    putString(out, 71, HeadNote, NoteLength);
    return out;
}

TPeopleAllHead TPeopleAllHead::fromBytes(QByteArrayView data) {
    TPeopleAllHead head;
    head.TableID = qFromLittleEndian<qint32>(data.data());
    head.TableName = stringAt(data, 4, TableNameLength);
    head.Tablelength = qFromLittleEndian<qint32>(data.data() + 28);
    const quint64 bits = qFromLittleEndian<quint64>(data.data() + 32);
    double days;
    std::memcpy(&days, &bits, sizeof days);
    // Only for the eye: a value no calendar holds stays invalid.
    if (std::isfinite(days) && days > -657435.0 && days < 2958466.0) {
        const qint64 whole = qint64(std::floor(days));
        const int ms = int(std::llround((days - double(whole)) * MsPerDay));
        head.HeadDate = QDateTime(DayZero.addDays(whole), QTime(0, 0), Qt::UTC).addMSecs(ms);
    }
    head.HeadPerson = stringAt(data, 40, PersonLength);
    head.HeadNote = stringAt(data, 71, NoteLength);
    return head;
}

} // namespace pelmo::files

namespace pelmo::people {

namespace {

using files::PeopleAllSection::Days;
using files::PeopleAllSection::Meals;
using files::TPeopleAllHead;
using ui::Dialogs;

const QString PeopleAllFolder = QStringLiteral("People_Exports_All");
const QString PeopleAllFilter = QStringLiteral("Person All Export file (*.p09)|*.p09");
const QString PeopleAllSuffix = QStringLiteral("p09");
const QString NotAPeopleAllFile =
    QStringLiteral("This is not a valid \"People All\" file. Cannot load this file.");
constexpr qint64 LargeFile = 2'000'000;
const QString NothingImported = QStringLiteral("Nothing was imported.");

// ---- Writing ----

// The sections after the person's, in writing order. Each holds the rows its condition finds by the
// person's key (:key), in the order the table shows them.
struct WrittenSection {
    qint32 id;
    const char* tableName;
    db::Table TDataModule2::*table;
    const char* where;
    QLatin1String personColumn; // HeadPerson: the first row's
    QLatin1String dateColumn;   // HeadDate: the first row's; null: the time of writing
    const char* failure;
};
const WrittenSection WrittenSections[] = {
    {Days, "personday", &TDataModule2::PersonDay, "PersonKey = :key", col::Person, nullptr,
     "There was an error trying to create or write the persondays to the file"},
    {Meals, "meals", &TDataModule2::Meals,
     "PerDayKey in (select AutoIncKey from PersonDay where PersonKey = :key)", col::Person, col::Day,
     "There was an error trying to create or write meals to the file"},
    {files::PeopleAllSection::Weights, "weights", &TDataModule2::Weights, "PersonKey = :key", col::Person,
     col::Date, "There was an error trying to create or write weights to the file"},
    {files::PeopleAllSection::Ketosis, "ketosis", &TDataModule2::Ketosis, "PersonKey = :key", col::Person,
     col::Date, "There was an error trying to create or write ketosis to the file"},
    {files::PeopleAllSection::Measurements, "measurements", &TDataModule2::Measurements, "PersonKey = :key",
     col::Person, col::Date, "There was an error trying to create or write the measurements to the file"},
    {files::PeopleAllSection::BloodPress, "BloodPress", &TDataModule2::BloodPress, "PersonKey = :key",
     col::Person, col::Date, "There was an error trying to create or write the BloodPress to the file"},
    {files::PeopleAllSection::Cholesterol, "Cholesterol", &TDataModule2::Cholesterol, "PersonKey = :key",
     col::Person, col::Date,
     "There was an error trying to create or write the cholesterol table to the file"},
    {files::PeopleAllSection::Exercise, "exercise", &TDataModule2::Exercise, "PersonKey = :key", col::Person,
     col::Date, "There was an error trying to create or write the exercise table to the file"},
    {files::PeopleAllSection::BloodGlucose, "BloodGlucose", &TDataModule2::BloodGlucose, "PersonKey = :key",
     col::PersonName, col::Date,
     "There was an error trying to create or write the BloodGlucose table to the file"},
    {files::PeopleAllSection::Medications, "Medications", &TDataModule2::Medications, "PersonKey = :key",
     col::Person, col::Date,
     "There was an error trying to create or write the Medications table to the file"},
    {files::PeopleAllSection::Vitalog, "vitalog", &TDataModule2::Vitalog, "MasterKey = :key", col::Person,
     col::Date, "There was an error trying to create or write the Vitalog table to the file"},
    {files::PeopleAllSection::Favorites, "Favorites", &TDataModule2::Favorites, "PersonKey = :key",
     col::Person, nullptr, "There was an error trying to create or write the Favorites table to the file"},
    {files::PeopleAllSection::Pictures, "Pictures", &TDataModule2::Pictures, "PersonKey = :key", col::Person,
     nullptr, "There was an error trying to create or write the Pictures table to the file"},
};

// The names that older files carry blank-padded to the field's 20 characters.
QString headTableName(const char* name) {
    const QString text = QString::fromLatin1(name);
    static const QStringList padded = {"persondb", "personday", "meals", "weights", "ketosis"};
    return padded.contains(text) ? text.leftJustified(TPeopleAllHead::TableNameLength) : text;
}

QString quoted(const QString& identifier) {
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The order of the table's active index.
QString orderOf(db::Table& table) {
    for (const db::IndexDef& index : table.indexes()) {
        if (index.name.compare(table.indexName(), Qt::CaseInsensitive) != 0) continue;
        QStringList parts;
        for (const QString& column : index.columns)
            parts << quoted(column) + (index.descending ? QStringLiteral(" desc") : QString());
        return QStringLiteral("order by ") + parts.join(QStringLiteral(", "));
    }
    return {};
}

// A section's image: every column of the table, the rows its condition finds, values as stored.
struct SectionImage {
    QByteArray image;
    int rows = 0;
    QVariant person; // of the first row
    QVariant date;
};

SectionImage readSection(TDataModule2& data, db::Table& table, const QString& where, const QVariant& key,
                         const QString& personColumn, const QString& dateColumn) {
    const std::vector<db::FieldDef> defs = table.fieldDefs();
    QStringList columns;
    for (const db::FieldDef& def : defs)
        columns << quoted(def.name);
    db::Query rows(data.AdsConnection1, QStringLiteral("dxMemAll"));
    rows.setFieldDefs(defs);
    rows.setSql({QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
                     db::Connection::tableNameOf(table.tableName()),
                 QStringLiteral("where ") + where, orderOf(table)});
    rows.setParam(QStringLiteral("key"), key);

    // The rows go from the table file straight into the image.
    SectionImage section;
    section.image = memdata::queryImage(rows, [&](const db::StoredRow& row) {
        if (section.rows++ > 0) return;
        const auto valueOf = [&](const QString& column) {
            const db::Field* field = column.isEmpty() ? nullptr : rows.findField(column);
            return field ? row.variant(field->index()) : QVariant();
        };
        section.person = valueOf(personColumn);
        section.date = valueOf(dateColumn);
    });
    return section;
}

QDateTime headDate(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDate) return QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
    return value.toDateTime();
}

void appendSection(QByteArray& file, qint32 id, const QString& tableName, const SectionImage& section,
                   const QDateTime& date, const QString& person, const QString& note) {
    if (section.image.size() > std::numeric_limits<qint32>::max())
        throw db::Error(QStringLiteral("The section is larger than a person-all file can hold."));
    TPeopleAllHead head;
    head.TableID = id;
    head.TableName = tableName;
    head.Tablelength = qint32(section.image.size());
    head.HeadDate = date;
    head.HeadPerson = person;
    head.HeadNote = note;
    file += head.bytes();
    file += section.image;
}

QString clockTime(const QDateTime& time) {
    return ui::Formats::time(time.time(), QStringLiteral("hh:nn:ss  ampm"));
}

QString timingSummary(const QString& what, const QDateTime& start, const QDateTime& end) {
    const QTime taken = QTime(0, 0).addMSecs(int(std::min<qint64>(start.msecsTo(end), 86'399'999)));
    return what + QStringLiteral(" is now complete\r\rPerformance Results:\rStart time was ") + clockTime(start) +
           QStringLiteral("\rEnd Time was ") + clockTime(end) + QStringLiteral("\rTotal Time Taken (hh:mm:ss): ") +
           ui::Formats::time(taken, QStringLiteral("hh:nn:ss"));
}

} // namespace

QByteArray personAllFileBytes(TDataModule2& data, bool includePictures, const QDateTime& now) {
    db::Table& person = data.PersonDB;
    const QVariant key = person.value(col::Key);
    const QString name = person.value(col::Person).toString();
    QByteArray file;
    try {
        const SectionImage section = readSection(data, person, QStringLiteral("Key = :key"), key, {}, {});
        appendSection(file, files::PeopleAllSection::Person, headTableName("persondb"), section, now, name,
                      QString(30, u' '));
    } catch (const db::Error&) {
        throw SectionFailure{QStringLiteral("Could not save the Person to memstream")};
    }
    // The note of the meal section: the description of the day the person has current.
    QString dayNote;
    if (data.PersonDay.active() && !data.PersonDay.isEmpty() && data.PersonDay.value(col::PersonKey) == key)
        dayNote = data.PersonDay.value(col::Description).toString().left(TPeopleAllHead::NoteLength);
    for (const WrittenSection& written : WrittenSections) {
        if (written.id == files::PeopleAllSection::Pictures && !includePictures) continue;
        try {
            const SectionImage section =
                readSection(data, data.*written.table, QString::fromLatin1(written.where), key,
                            written.personColumn, written.dateColumn);
            if (section.rows == 0) continue;
            appendSection(file, written.id, headTableName(written.tableName), section,
                          !written.dateColumn.isNull() ? headDate(section.date) : now,
                          section.person.toString(),
                          written.id == Meals ? dayNote : QString(TPeopleAllHead::NoteLength, u' '));
        } catch (const db::Error&) {
            throw SectionFailure{QString::fromLatin1(written.failure)};
        }
    }
    return file;
}

QString savePersonAllFile(TDataModule2& data, bool includePictures, const QDateTime& now) {
    db::Table& person = data.PersonDB;
    if (!person.active() || person.isEmpty()) return {};
    const QString name = person.value(col::Person).toString();
    if (!Dialogs::instance().yesNo(QStringLiteral(
            "If the Person you are about to save to a file has many records,\rit could take a long time to save "
            "the file if you have a slow computer.\rFor example, with a person with 9 months of meals and "
            "other data, on a\rPentium IV at 1.7 ghz it takes approximately 36 seconds. On a slower PC, \rit "
            "could take 3 to 5 minutes or longer. \rDo not interupt this process once it has begun. \rYou "
            "will receive a message when the process is complete.\r\rDo you wish to proceed?"))) {
        Dialogs::instance().information(QStringLiteral("Exiting now..."));
        return {};
    }
    if (!grid::ensureProgramSubfolder(PeopleAllFolder)) return {};
    ui::FileDialogOptions options;
    options.title = QStringLiteral("Export Person and All Tables");
    options.folder = ui::ProgramFolder::filePath(PeopleAllFolder);
    options.fileName = ui::ConvertToFilename(name) + u' ' +
                       ui::Formats::date(now.date(), QStringLiteral("yyyy-mmm-dd")) + QStringLiteral(" ALL.") +
                       PeopleAllSuffix;
    options.filter = PeopleAllFilter;
    options.defaultSuffix = PeopleAllSuffix;
    options.overwritePrompt = true;
    const auto choice = Dialogs::instance().saveFile(options);
    if (!choice) return {};

    const QDateTime start = QDateTime::currentDateTime();
    {
        const ui::BusyCursor busy;
        QByteArray file;
        try {
            file = personAllFileBytes(data, includePictures, now);
        } catch (const SectionFailure& failure) {
            Dialogs::instance().error(failure.message);
            return {};
        }
        try {
            memdata::writeWholeFile(choice->path, file);
        } catch (const db::Error&) {
            Dialogs::instance().error(QStringLiteral("There was an error trying to create or write to the file"));
            return {};
        }
    }
    Dialogs::instance().information(
        timingSummary(QStringLiteral("Saving All Tables for ") + name, start, QDateTime::currentDateTime()));
    return choice->path;
}

// ---- Reading ----

namespace {

// The sections after the person's that copy every column: the target, the column that takes the
// new person's key and the one that takes the name, the message of a refused row.
struct CopiedSection {
    qint32 id;
    db::Table TDataModule2::*table;
    QLatin1String keyColumn;
    QLatin1String nameColumn;
    const char* failure;
};
const CopiedSection CopiedSections[] = {
    {files::PeopleAllSection::Weights, &TDataModule2::Weights, col::PersonKey, col::Person,
     "Could not post to the weights table while inserting."},
    {files::PeopleAllSection::Ketosis, &TDataModule2::Ketosis, col::PersonKey, col::Person,
     "Could not post to the ketosis table while inserting."},
    {files::PeopleAllSection::Measurements, &TDataModule2::Measurements, col::PersonKey, col::Person,
     "Could not post to the measurements table while inserting."},
    {files::PeopleAllSection::BloodPress, &TDataModule2::BloodPress, col::PersonKey, col::Person,
     "Could not post to the bloodpress table while inserting."},
    {files::PeopleAllSection::Cholesterol, &TDataModule2::Cholesterol, col::PersonKey, col::Person,
     "Could not post to the Cholesterol table while inserting."},
    {files::PeopleAllSection::Exercise, &TDataModule2::Exercise, col::PersonKey, col::Person,
     "Could not post to the Exercise table while inserting."},
    {files::PeopleAllSection::BloodGlucose, &TDataModule2::BloodGlucose, col::PersonKey, col::PersonName,
     "Could not post to the BloodGlucose table while inserting."},
    {files::PeopleAllSection::Medications, &TDataModule2::Medications, col::PersonKey, col::Person,
     "Could not post to the Medications table while inserting."},
    {files::PeopleAllSection::Vitalog, &TDataModule2::Vitalog, col::MasterKey, col::Person,
     "Could not post to the Vitalog table while inserting."},
    {files::PeopleAllSection::Favorites, &TDataModule2::Favorites, col::PersonKey, col::Person,
     "Could not post to the Favorites table while inserting."},
    {files::PeopleAllSection::Pictures, &TDataModule2::Pictures, col::PersonKey, col::Person,
     "Could not post to the Pictures table while inserting."},
};

// Ends a load; what was added goes with the transaction, and the message is shown after.
struct LoadStop {
    QString message;
};

// The older layouts' own columns.
std::vector<db::FieldDef> olderExerciseColumns() {
    using db::FieldType;
    return {{"Autoinc", FieldType::AutoInc},           {"PersonKey", FieldType::Integer},
            {"Date", FieldType::Date},                 {"Time", FieldType::DateTime},
            {"Person", FieldType::String, 30},         {"Exercise", FieldType::String, 50},
            {"DurationInMinutes", FieldType::Integer}, {"Exertion_Factor", FieldType::Float},
            {"Distance_Or_Weight", FieldType::String, 30}, {"Sets", FieldType::Integer},
            {"Reps", FieldType::Integer},              {"Heart_Rate", FieldType::Integer},
            {"Calories_Burned", FieldType::String, 50}, {"Notes", FieldType::String, 80},
            {"filetype", FieldType::String, 20}};
}
std::vector<db::FieldDef> olderVitalogColumns() {
    using db::FieldType;
    return {{"Key", FieldType::AutoInc},          {"MasterKey", FieldType::Integer},
            {"Date", FieldType::Date},            {"Time", FieldType::DateTime}, // time of day only
            {"Activity_Type", FieldType::String, 30}, {"Field_Name", FieldType::String, 30},
            {"Number", FieldType::Float},         {"Notes", FieldType::String, 60},
            {"filetype", FieldType::String, 20},  {"Person", FieldType::String, 30}};
}

// Pairs of a target column and the loaded column of the same name, the key columns left out.
using ColumnPairs = std::vector<std::pair<db::Field*, const db::Field*>>;
ColumnPairs matchingColumns(db::DataSet& target, const db::DataSet& loaded, const QStringList& except = {}) {
    ColumnPairs pairs;
    for (int i = 0; i < target.fieldCount(); ++i) {
        db::Field& field = target.field(i);
        if (field.def().type == db::FieldType::AutoInc || except.contains(field.name(), Qt::CaseInsensitive))
            continue;
        if (const db::Field* from = loaded.findField(field.name())) pairs.emplace_back(&field, from);
    }
    return pairs;
}

void copyPresent(const ColumnPairs& pairs) {
    for (const auto& [to, from] : pairs)
        if (!from->isNull()) to->setValue(from->value());
}

class Loader {
public:
    Loader(TDataModule2& data, memdata::MemTable& dxMemAll, QFile& file, const QString& name,
           const QString& headPerson)
        : data_(data), dxMemAll_(dxMemAll), file_(file), size_(file.size()), name_(name),
          headPerson_(headPerson) {}

    void run() {
        const TPeopleAllHead first = header();
        loadImage(dxMemAll_, data_.PersonDB, first);
        try {
            insertPersonFrom(data_.PersonDB, dxMemAll_, name_);
        } catch (const std::exception&) {
            throw LoadStop{QStringLiteral("Could not load ") + headPerson_};
        }
        key_ = data_.PersonDB.value(col::Key);
        while (file_.pos() < size_ - 2) {
            const TPeopleAllHead head = header();
            if (head.TableID == Days) loadDays(head);
            else if (head.TableID == Meals || head.TableID == files::PeopleAllSection::OlderMeals) loadMeals(head);
            else if (head.TableID == files::PeopleAllSection::OlderExercise) loadOlderExercise(head);
            else if (head.TableID == files::PeopleAllSection::OlderVitalog) loadOlderVitalog(head);
            else if (const CopiedSection* copied = copiedSection(head.TableID)) loadCopied(*copied, head);
            else skip(head); // unknown, or a second person
        }
    }
    QString newName() const { return data_.PersonDB.value(col::Person).toString(); }

private:
    [[noreturn]] void damaged() const { throw LoadStop{files::damagedChestFileMessage(file_.fileName())}; }

    // The next header, checked: whole, and announcing an image that fits in what is left.
    TPeopleAllHead header() {
        const QByteArray bytes = file_.read(TPeopleAllHead::Size);
        if (bytes.size() != TPeopleAllHead::Size) damaged();
        const TPeopleAllHead head = TPeopleAllHead::fromBytes(bytes);
        if (head.Tablelength < 0 || head.Tablelength > size_ - file_.pos()) damaged();
        // A section is a table image and read whole: the images' memory bound holds for it too.
        if (head.Tablelength > memdata::kImageMemoryBudget)
            throw LoadStop{QStringLiteral("Cannot load \"%1\". A table in it is larger than the %2 MB a table "
                                          "image may take.")
                               .arg(QDir::toNativeSeparators(file_.fileName()))
                               .arg(memdata::kImageMemoryBudget >> 20)};
        return head;
    }
    void skip(const TPeopleAllHead& head) {
        if (!file_.seek(file_.pos() + head.Tablelength)) damaged();
    }
    // The section's image into `into`, rebuilt with the columns of `columns` (or kept as it is).
    void loadImage(memdata::MemTable& into, const db::DataSet* columns, const TPeopleAllHead& head) {
        const QByteArray image = file_.read(head.Tablelength);
        if (image.size() != head.Tablelength) damaged();
        if (columns) {
            into.close();
            into.copyStructure(*columns);
        }
        try {
            if (!into.loadImage(image).complete) damaged();
        } catch (const db::Error& e) {
            throw LoadStop{files::damagedChestFileMessage(file_.fileName()) + u'\r' + e.message()};
        }
    }
    void loadImage(memdata::MemTable& into, db::DataSet& columns, const TPeopleAllHead& head) {
        loadImage(into, &columns, head);
    }
    static const CopiedSection* copiedSection(qint32 id) {
        for (const CopiedSection& s : CopiedSections)
            if (s.id == id) return &s;
        return nullptr;
    }

    // One new row of the target, filled and posted; a refusal ends the load.
    template <typename Fill> void insertRow(db::DataSet& target, const char* failure, Fill fill) {
        try {
            target.insert();
            fill();
            target.post();
        } catch (const std::exception&) {
            if (target.editing()) target.cancel();
            throw LoadStop{QString::fromLatin1(failure)};
        }
    }

    void loadCopied(const CopiedSection& section, const TPeopleAllHead& head) {
        db::Table& target = data_.*section.table;
        loadImage(dxMemAll_, target, head);
        const ColumnPairs pairs = matchingColumns(target, dxMemAll_);
        db::Field& key = target.fieldByName(section.keyColumn);
        db::Field& name = target.fieldByName(section.nameColumn);
        {
            const db::ControlsGuard still(target);
            for (dxMemAll_.first(); !dxMemAll_.eof(); dxMemAll_.next())
                insertRow(target, section.failure, [&] {
                    copyPresent(pairs);
                    name.setValue(name_);
                    key.setValue(key_);
                });
        }
        target.first();
    }

    void loadDays(const TPeopleAllHead& head) {
        db::Table& days = data_.PersonDay;
        loadImage(dxMemAll_, days, head);
        const db::Field* day = dxMemAll_.findField(col::Day);
        const db::Field* description = dxMemAll_.findField(col::Description);
        {
            const db::ControlsGuard still(days);
            for (dxMemAll_.first(); !dxMemAll_.eof(); dxMemAll_.next()) {
                insertRow(days, "Could not post to the personday table while inserting.", [&] {
                    days.setValue(col::Day, day->value());
                    if (!description->isNull()) days.setValue(col::Description, description->value());
                    days.setValue(col::Person, name_);
                    days.setValue(col::PersonKey, key_);
                });
                const QDate date = days.value(col::Day).toDate();
                if (!days_.contains(date)) days_.insert(date, days.value(col::AutoIncKey));
            }
        }
        days.first();
    }

    void loadMeals(const TPeopleAllHead& head) {
        db::Table& meals = data_.Meals;
        loadImage(dxMemAll_, meals, head);
        const ColumnPairs pairs = matchingColumns(meals, dxMemAll_);
        const db::Field* loadedDay = dxMemAll_.findField(col::Day);
        {
            // Thousands of foods recompute no day and redraw no grid on the way; the load ends on
            // the new person's first day, which rebuilds the totals.
            const mealday::BulkMealChange change(data_, {data_.PersonDay, meals},
                                                 mealday::BulkMealChange::Totals::LeftToCaller);
            for (dxMemAll_.first(); !dxMemAll_.eof(); dxMemAll_.next()) {
                const QDate date = loadedDay->value().toDate();
                const auto day = days_.constFind(date);
                if (day == days_.cend()) continue; // no such day of the new person: the food is left out
                insertRow(meals, "Could not post to the meals table while inserting.", [&] {
                    copyPresent(pairs);
                    meals.setValue(col::Day, date);
                    meals.setValue(col::Person, name_);
                    meals.setValue(col::PerDayKey, *day);
                });
            }
            data_.PersonDay.first();
        }
        meals.first();
    }

    void loadOlderExercise(const TPeopleAllHead& head) {
        memdata::MemTable dxMemOldEX(QStringLiteral("dxMemOldEX"));
        dxMemOldEX.setFieldDefs(olderExerciseColumns());
        loadImage(dxMemOldEX, nullptr, head);
        db::Table& exercise = data_.Exercise;
        const ColumnPairs pairs = matchingColumns(
            exercise, dxMemOldEX, {col::PersonKey, col::Person, col::Calories_Burned, col::filetype});
        const db::Field& factor = dxMemOldEX.fieldByName(QStringLiteral("Exertion_Factor"));
        const db::Field& calories = dxMemOldEX.fieldByName(col::Calories_Burned);
        {
            const db::ControlsGuard still(exercise);
            for (dxMemOldEX.first(); !dxMemOldEX.eof(); dxMemOldEX.next())
                insertRow(exercise, "Could not post to the Exercise table while inserting.", [&] {
                    copyPresent(pairs);
                    if (!factor.isNull() && factor.asFloat() != 0)
                        exercise.setValue(col::METS, factor.asFloat() / 0.008);
                    if (!calories.isNull()) {
                        bool ok = false;
                        const double value = calories.asString().trimmed().toDouble(&ok);
                        if (ok)
                            exercise.setValue(col::Calories_Burned, value);
                        else Dialogs::instance().error(QStringLiteral("Could not convert strToFloat on calories burned."));
                    }
                    exercise.setValue(col::Person, name_);
                    exercise.setValue(col::PersonKey, key_);
                });
        }
        exercise.first();
    }

    void loadOlderVitalog(const TPeopleAllHead& head) {
        Dialogs::instance().information(QStringLiteral("Loading the Vitalog table now... OLD FORMAT"));
        memdata::MemTable dxMemOldVLG(QStringLiteral("dxMemOldVLG"));
        dxMemOldVLG.setFieldDefs(olderVitalogColumns());
        loadImage(dxMemOldVLG, nullptr, head);
        db::Table& vitalog = data_.Vitalog;
        const ColumnPairs pairs = matchingColumns(vitalog, dxMemOldVLG, {col::Time});
        const db::Field& date = dxMemOldVLG.fieldByName(col::Date);
        const db::Field& time = dxMemOldVLG.fieldByName(col::Time);
        {
            const db::ControlsGuard still(vitalog);
            for (dxMemOldVLG.first(); !dxMemOldVLG.eof(); dxMemOldVLG.next())
                insertRow(vitalog, "Could not post to the Vitalog table while inserting.", [&] {
                    copyPresent(pairs);
                    if (!date.isNull())
                        vitalog.setValue(
                            col::Time,
                            QDateTime(date.value().toDate(),
                                      time.isNull() ? QTime(0, 0) : time.value().toDateTime().time(),
                                      Qt::UTC));
                    vitalog.setValue(col::Person, name_);
                    vitalog.setValue(col::MasterKey, key_);
                });
        }
        vitalog.first();
    }

    TDataModule2& data_;
    memdata::MemTable& dxMemAll_;
    QFile& file_;
    const qint64 size_;
    const QString name_;
    const QString headPerson_;
    QVariant key_;
    QHash<QDate, QVariant> days_; // the new person's days: AutoIncKey by Day
};

} // namespace

LoadOutcome loadPersonAllFile(TDataModule2& data, memdata::MemTable& dxMemAll, const QDateTime& now) {
    Dialogs& dialogs = Dialogs::instance();
    ui::FileDialogOptions options;
    options.title = QStringLiteral("Load a Pelmo People All file.");
    options.folder = ui::ProgramFolder::filePath(PeopleAllFolder);
    options.filter = PeopleAllFilter;
    options.defaultSuffix = PeopleAllSuffix;
    const auto choice = dialogs.openFile(options);
    if (!choice) return LoadOutcome::Stayed;
    const QDateTime start = QDateTime::currentDateTime();

    QFile file(choice->path);
    if (!file.open(QIODevice::ReadOnly)) {
        dialogs.error(QStringLiteral("Cannot open file \"%1\". %2").arg(choice->path, file.errorString()));
        return LoadOutcome::Stayed;
    }
    const qint64 size = file.size();
    const QByteArray firstBytes = file.peek(TPeopleAllHead::Size);
    const TPeopleAllHead first = firstBytes.size() == TPeopleAllHead::Size ? TPeopleAllHead::fromBytes(firstBytes)
                                                                           : TPeopleAllHead{};
    if (first.TableID != files::PeopleAllSection::Person) {
        dialogs.error(NotAPeopleAllFile);
        return LoadOutcome::Stayed;
    }
    if (!dialogs.yesNo(QStringLiteral("Do you want to load ") + first.HeadPerson + QStringLiteral("'s tables? \rThe file is ") +
                       QString::number(size) + QStringLiteral(" bytes in size.")))
        return LoadOutcome::Declined;
    if (size > LargeFile &&
        !dialogs.yesNo(QStringLiteral(
            "The Person you are about to load  has many records,\rit could take a long time to load the file if "
            "you have a slow computer.\rFor example, a file size of 6 meg (6,000,000 bytes), on a\rPentium IV "
            "at 1.7 ghz it takes approximately 1:34 minutes to load. On a slower PC, \rit could take 6 to 10 "
            "minutes or longer. \rDo not interupt this process once it has begun. \rYou will receive a message "
            "when the process is complete.\r\rDo you wish to proceed?"))) {
        dialogs.information(QStringLiteral("Cancelling now.."));
        return LoadOutcome::Stayed;
    }

    const ImportedName name = importedPersonName(data.PersonDB, first.HeadPerson, now, ImportStamp::PersonAllFile);
    if (name.name.isEmpty()) {
        dialogs.error(name.notice);
        return LoadOutcome::Stayed;
    }
    if (!name.notice.isEmpty()) dialogs.information(name.notice);

    struct Emptied {
        memdata::MemTable& table;
        ~Emptied() { table.close(); }
    } emptied{dxMemAll};
    QString stop;
    QString loaded;
    {
        const ui::BusyCursor busy;
        // The person with every row of the file, or nothing of it.
        db::Transaction load(data.AdsConnection1);
        try {
            Loader loader(data, dxMemAll, file, name.name, first.HeadPerson);
            loader.run();
            loaded = loader.newName();
            load.commit();
        } catch (const LoadStop& s) {
            stop = s.message;
        } catch (const db::Error& e) {
            stop = e.message();
        }
    }
    if (!stop.isEmpty()) {
        // The transaction has taken everything back by now, unless a failed commit still waits for it.
        if (!data.AdsConnection1.hasUnfinishedCommit()) stop += u'\r' + NothingImported;
        dialogs.error(stop);
        return LoadOutcome::Stayed;
    }
    data.PersonDay.first();
    dialogs.information(
        timingSummary(QStringLiteral("Loading All Tables for ") + loaded, start, QDateTime::currentDateTime()));
    return LoadOutcome::Loaded;
}

} // namespace pelmo::people

// ---- The dialog ----

TFormExportAll::TFormExportAll(QWidget* parent)
    : PersonFileDialog(
          parent,
          {QStringLiteral("FormExportAll"), QStringLiteral("Export all tables for one person to a file."),
           QStringLiteral("pm146ExportAll.ini"), QStringLiteral("Save All Tables To a File"),
           QStringLiteral("\"Save\" writes the current person with everything recorded for them to one file "
                          "(*.p09) in the People_Exports_All folder: personal data and goals, days and their "
                          "meals, weights, measurements and the other tracker entries, and favorites. The "
                          "photo album's pictures go in only when \"Include Pictures\" is checked."),
           QStringLiteral("Save the Tables you've selected in the check boxes to files."),
           QStringLiteral("Load All Tables From a File"),
           QStringLiteral("\"Load\" adds the person of a person-all file (*.p09) as a new person, with all of "
                          "their days, meals, tracker entries, favorites and pictures. Nothing already in the "
                          "database is replaced: when the name is taken, the date and time are added to it.")}),
      dxMemAll(std::make_unique<memdata::MemTable>(QStringLiteral("dxMemAll"))) {
    cxCheckBox1 = new QCheckBox(QStringLiteral("Include Pictures"), cxTabSheet1);
    cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
    addToExportPage(cxCheckBox1);
    FormCreate();
}

TFormExportAll::~TFormExportAll() = default;

void TFormExportAll::FormCreate() {
    showPages();
    cxCheckBox1->setChecked(false);
    grid::ensureProgramSubfolder(QStringLiteral("People_Exports_All"));
}

void TFormExportAll::cxButton1Click() {
    if (!pelmo::people::savePersonAllFile(*DataModule2, cxCheckBox1->isChecked()).isEmpty()) close();
}

void TFormExportAll::cxButton2Click() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("ImportExportAll"));
}

void TFormExportAll::cxButton4Click() {
    if (pelmo::people::loadPersonAllFile(*DataModule2, *dxMemAll) != pelmo::people::LoadOutcome::Stayed) close();
}
