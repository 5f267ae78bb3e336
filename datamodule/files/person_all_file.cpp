/*
 * Writes and reads person-all files. personAllFileBytes reads the current PersonDB row, then each
 * table listed in WrittenSections by that person's key, straight from the table files. Each result
 * becomes a table image placed behind a 128-byte TPeopleAllHead, and sections that find no rows
 * are left out. PersonAllFileReader walks a file forward: nextHead reads and checks one header,
 * and then skip or loadImage must consume exactly that section's image before the next nextHead. A
 * db::Error while writing a section becomes a SectionFailure; read failures stay db::Error.
 */
#include "datamodule/files/person_all_file.h"

#include "datamodule/datamodule.h"
#include "datamodule/files/chest_file.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/memdata/ansi.h"
#include "platform/memdata/memtable.h"
#include "platform/memdata/stored_image.h"
#include "schema/columns.h"

#include <QDir>
#include <QFile>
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
    // The cut is in ANSI bytes, so the length byte never exceeds the field width. Bytes past the
    // text stay zero because `out` starts zeroed.
    const QByteArray chars = memdata::toAnsi(text).left(length);
    out[at] = char(quint8(chars.size()));
    std::copy(chars.begin(), chars.end(), out.begin() + at + 1);
}

// The stored length byte is clamped to the field, so a damaged byte of 255 in a 20-wide field
// reads only 20 bytes and never runs into the next field.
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
    // Worked example: 1900-01-01 12:00 gives daysTo = 2 and 43,200,000 / 86,400,000 = 0.5, so 2.5
    // is stored. An invalid date leaves 0.0.
    double days = 0;
    if (HeadDate.isValid())
        days = double(DayZero.daysTo(HeadDate.date())) + HeadDate.time().msecsSinceStartOfDay() / MsPerDay;
    quint64 bits;
    // The double's bit pattern is copied whole so that it can be stored little-endian like the
    // integers.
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
        // floor, not truncation, keeps the fraction positive for dates before day zero. For
        // example, -1.25 gives whole = -2 and ms = 0.75 × 86,400,000 = 64,800,000, which is 18:00
        // two days back.
        const qint64 whole = qint64(std::floor(days));
        const int ms = int(std::llround((days - double(whole)) * MsPerDay));
        head.HeadDate = QDateTime(DayZero.addDays(whole), QTime(0, 0), Qt::UTC).addMSecs(ms);
    }
    head.HeadPerson = stringAt(data, 40, PersonLength);
    head.HeadNote = stringAt(data, 71, NoteLength);
    return head;
}


namespace {

using PeopleAllSection::Days;
using PeopleAllSection::Meals;

// ---- Writing ----

// The sections after the person's, in writing order. Each holds the rows its condition finds by the
// person's key (:key), in the order the table shows them.
struct WrittenSection {
    // Section id written into TableID; readers dispatch on it.
    qint32 id;
    const char* tableName;
    // Member pointer, so one table of descriptors can reach each DataModule table.
    db::Table DataModule::*table;
    // SQL condition with a :key parameter that readSection binds to the person's key.
    const char* where;
    QLatin1String personColumn; // HeadPerson: the first row's
    QLatin1String dateColumn;   // HeadDate: the first row's; null: the time of writing
    // Message carried by the SectionFailure when this section cannot be read or appended.
    const char* failure;
};
const WrittenSection WrittenSections[] = {
    {Days, "personday", &DataModule::PersonDay, "PersonKey = :key", col::Person, nullptr,
     "There was an error trying to create or write the persondays to the file"},
    {Meals, "meals", &DataModule::Meals,
     "PerDayKey in (select AutoIncKey from PersonDay where PersonKey = :key)", col::Person, col::Day,
     "There was an error trying to create or write meals to the file"},
    {PeopleAllSection::Weights, "weights", &DataModule::Weights, "PersonKey = :key", col::Person, col::Date,
     "There was an error trying to create or write weights to the file"},
    {PeopleAllSection::Ketosis, "ketosis", &DataModule::Ketosis, "PersonKey = :key", col::Person, col::Date,
     "There was an error trying to create or write ketosis to the file"},
    {PeopleAllSection::Measurements, "measurements", &DataModule::Measurements, "PersonKey = :key",
     col::Person, col::Date, "There was an error trying to create or write the measurements to the file"},
    {PeopleAllSection::BloodPress, "BloodPress", &DataModule::BloodPress, "PersonKey = :key", col::Person,
     col::Date, "There was an error trying to create or write the BloodPress to the file"},
    {PeopleAllSection::Cholesterol, "Cholesterol", &DataModule::Cholesterol, "PersonKey = :key", col::Person,
     col::Date, "There was an error trying to create or write the cholesterol table to the file"},
    {PeopleAllSection::Exercise, "exercise", &DataModule::Exercise, "PersonKey = :key", col::Person,
     col::Date, "There was an error trying to create or write the exercise table to the file"},
    {PeopleAllSection::BloodGlucose, "BloodGlucose", &DataModule::BloodGlucose, "PersonKey = :key",
     col::PersonName, col::Date,
     "There was an error trying to create or write the BloodGlucose table to the file"},
    {PeopleAllSection::Medications, "Medications", &DataModule::Medications, "PersonKey = :key", col::Person,
     col::Date, "There was an error trying to create or write the Medications table to the file"},
    {PeopleAllSection::Vitalog, "vitalog", &DataModule::Vitalog, "MasterKey = :key", col::Person, col::Date,
     "There was an error trying to create or write the Vitalog table to the file"},
    {PeopleAllSection::Favorites, "Favorites", &DataModule::Favorites, "PersonKey = :key", col::Person,
     nullptr, "There was an error trying to create or write the Favorites table to the file"},
    {PeopleAllSection::Pictures, "Pictures", &DataModule::Pictures, "PersonKey = :key", col::Person, nullptr,
     "There was an error trying to create or write the Pictures table to the file"},
};

// The names that older files carry blank-padded to the field's 20 characters.
QString headTableName(const char* name) {
    // Only the names listed here are padded. For example, "meals" becomes "meals" plus 15 blanks,
    // while "Favorites" keeps its 9 characters.
    const QString text = QString::fromLatin1(name);
    static const QStringList padded = {"persondb", "personday", "meals", "weights", "ketosis"};
    return padded.contains(text) ? text.leftJustified(TPeopleAllHead::TableNameLength) : text;
}

QString quoted(const QString& identifier) {
    // Embedded quotes are doubled, so the column a"b becomes "a""b".
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The order of the table's active index.
QString orderOf(db::Table& table) {
    // Picks the index whose name matches the table's active index name, ignoring case. When none
    // matches, the empty result adds no order clause and the rows come in the database's order.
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

SectionImage readSection(DataModule& data, db::Table& table, const QString& where, const QVariant& key,
                         const QString& personColumn, const QString& dateColumn) {
    // Every column of the table is selected in definition order, so the image holds the table's
    // full row layout.
    const std::vector<db::FieldDef> defs = table.fieldDefs();
    QStringList columns;
    for (const db::FieldDef& def : defs)
        columns << quoted(def.name);
    db::Query rows(data.connection, QStringLiteral("dxMemAll"));
    rows.setFieldDefs(defs);
    // The where and order parts are passed apart from the select; an empty order leaves the rows
    // unsorted.
    rows.setSql({QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
                     db::Connection::tableNameOf(table.tableName()),
                 QStringLiteral("where ") + where, orderOf(table)});
    rows.setParam(QStringLiteral("key"), key);

    // The rows go from the table file straight into the image.
    SectionImage section;
    section.image = memdata::queryImage(rows, [&](const db::StoredRow& row) {
        // Only the first row records person and date; later rows just count. Three rows give rows
        // = 3, with person and date from row one.
        if (section.rows++ > 0) return;
        const auto valueOf = [&](const QString& column) {
            // An empty column name, or one the query lacks, yields a null QVariant rather than
            // throwing.
            const db::Field* field = column.isEmpty() ? nullptr : rows.findField(column);
            return field ? row.variant(field->index()) : QVariant();
        };
        section.person = valueOf(personColumn);
        section.date = valueOf(dateColumn);
    });
    return section;
}

QDateTime headDate(const QVariant& value) {
    // A date-only column is read as midnight UTC; other values go through toDateTime.
    if (value.metaType().id() == QMetaType::QDate) return QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
    return value.toDateTime();
}

void appendSection(QByteArray& file, qint32 id, const QString& tableName, const SectionImage& section,
                   const QDateTime& date, const QString& person, const QString& note) {
    // Tablelength is an int32, so a larger image could not be described by its header.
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

} // namespace

QByteArray personAllFileBytes(DataModule& data, bool includePictures, const QDateTime& now) {
    // The person is whatever row PersonDB has current; its key selects every other section.
    db::Table& person = data.PersonDB;
    const QVariant key = person.value(col::Key);
    const QString name = person.value(col::Person).toString();
    QByteArray file;
    try {
        // The person section is written even when its image holds no rows; the empty columns mean
        // neither person nor date is taken from the rows.
        const SectionImage section = readSection(data, person, QStringLiteral("Key = :key"), key, {}, {});
        // The person section's note is 30 blanks, while the other sections use 50.
        appendSection(file, PeopleAllSection::Person, headTableName("persondb"), section, now, name,
                      QString(30, u' '));
    } catch (const db::Error&) {
        // Any db::Error here, including appendSection's size check, is replaced by this message.
        throw SectionFailure{QStringLiteral("Could not save the Person to memstream")};
    }
    // The note of the meal section: the description of the day the person has current.
    QString dayNote;
    // The day's description is used only when PersonDay is open, has rows, and its current row
    // belongs to this person; otherwise the meal note stays empty.
    if (data.PersonDay.active() && !data.PersonDay.isEmpty() && data.PersonDay.value(col::PersonKey) == key)
        dayNote = data.PersonDay.value(col::Description).toString().left(TPeopleAllHead::NoteLength);
    for (const WrittenSection& written : WrittenSections) {
        // Pictures are skipped entirely when not requested, before any query runs.
        if (written.id == PeopleAllSection::Pictures && !includePictures) continue;
        try {
            const SectionImage section =
                readSection(data, data.*written.table, QString::fromLatin1(written.where), key,
                            written.personColumn, written.dateColumn);
            // A table with no rows for the person adds no section at all.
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

// ---- Reading ----

PersonAllFileReader::PersonAllFileReader(const QString& path) : file_(std::make_unique<QFile>(path)) {
    // The file is opened read-only, and the reader works through this one handle for its lifetime.
    if (!file_->open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file_->errorString()));
    size_ = file_->size();
}

PersonAllFileReader::~PersonAllFileReader() = default;

TPeopleAllHead PersonAllFileReader::firstHead() const {
    // peek leaves the position at 0, so a later nextHead still reads this header.
    const QByteArray bytes = file_->peek(TPeopleAllHead::Size);
    return bytes.size() == TPeopleAllHead::Size ? TPeopleAllHead::fromBytes(bytes) : TPeopleAllHead{};
}

bool PersonAllFileReader::atEnd() const {
    // Example: with a 300-byte file, position 298 counts as the end, because two trailing bytes
    // cannot hold a section.
    return file_->pos() >= size_ - 2;
}

void PersonAllFileReader::damaged() const {
    throw db::Error(damagedChestFileMessage(file_->fileName()));
}

TPeopleAllHead PersonAllFileReader::nextHead() {
    const QByteArray bytes = file_->read(TPeopleAllHead::Size);
    if (bytes.size() != TPeopleAllHead::Size) damaged();
    const TPeopleAllHead head = TPeopleAllHead::fromBytes(bytes);
    // The length must fit in the bytes left after the header; a negative or overlong length marks
    // the file as damaged.
    if (head.Tablelength < 0 || head.Tablelength > size_ - file_->pos()) damaged();
    // A section is a table image and read whole: the images' memory bound holds for it too.
    if (head.Tablelength > memdata::kImageMemoryBudget)
        throw db::Error(QStringLiteral("Cannot load \"%1\". A table in it is larger than the %2 MB a table "
                                       "image may take.")
                            .arg(QDir::toNativeSeparators(file_->fileName()))
                            .arg(memdata::kImageMemoryBudget >> 20));
    return head;
}

void PersonAllFileReader::skip(const TPeopleAllHead& head) {
    // Moves past exactly this section's image; it must follow the nextHead that returned `head`.
    if (!file_->seek(file_->pos() + head.Tablelength)) damaged();
}

void PersonAllFileReader::loadImage(memdata::MemTable& into, const db::DataSet* columns, const TPeopleAllHead& head) {
    const QByteArray image = file_->read(head.Tablelength);
    if (image.size() != head.Tablelength) damaged();
    // A null `columns` keeps the current structure of `into`, so sections can load into an already
    // prepared table.
    if (columns) {
        into.close();
        into.copyStructure(*columns);
    }
    bool complete = false;
    try {
        complete = into.loadImage(image).complete;
    } catch (const db::Error& e) {
        // The loader's own message follows the damaged-file message on a new line.
        throw db::Error(damagedChestFileMessage(file_->fileName()) + u'\r' + e.message());
    }
    if (!complete) damaged();
}

} // namespace pelmo::files
