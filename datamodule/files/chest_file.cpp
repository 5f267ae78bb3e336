/*
 * Writes and reads chest files: a fixed 76-byte little-endian header followed by a master table
 * image and a detail table image. Writing builds the header from the images' actual lengths and
 * hands the whole file to the checked writer. Reading checks the header, the magic number and the
 * announced lengths against the file size before any image is read. readChestFileRows then loads
 * each image into one shared memory table and keeps the master row's values before the detail
 * image replaces it, wording each refusal through the caller's function. RowCopy and rowValues
 * move values into a dataset, leaving out the keys and, when asked, empty values.
 */
#include "datamodule/files/chest_file.h"

#include "platform/db/error.h"
#include "platform/memdata/ansi.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/checked_file.h"
#include "schema/columns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>

namespace pelmo::files {

namespace {

// The byte order is fixed as little-endian whatever the host, so a file reads the same on any
// machine.
void putInt32(char* at, qint32 value) {
    qToLittleEndian<qint32>(value, at);
}

qint32 int32At(const char* at) {
    return qFromLittleEndian<qint32>(at);
}

// An empty text or picture: a table image stores null and empty alike, and reads them back empty.
bool isEmptyValue(const QVariant& value) {
    // Only texts and byte arrays can count as empty here; a null variant or a number never does.
    return (value.typeId() == QMetaType::QString && value.toString().isEmpty()) ||
           (value.typeId() == QMetaType::QByteArray && value.toByteArray().isEmpty());
}

// The compare ignores case, so "key" and "KEY" are both treated as keys.
bool isKey(const QString& column) {
    return column.compare(col::Key, Qt::CaseInsensitive) == 0 ||
           column.compare(col::MasterKey, Qt::CaseInsensitive) == 0;
}

} // namespace

// The buffer starts all zero, so the bytes after the title are zero. The title is cut to 63 bytes
// after ANSI conversion. For the title "Abc", byte 12 is 3, bytes 13 to 15 hold the letters, and
// bytes 16 to 75 stay zero.
QByteArray TChestFileHead::bytes() const {
    QByteArray out(Size, '\0');
    putInt32(out.data(), Magic);
    putInt32(out.data() + 4, MasterLength);
    putInt32(out.data() + 8, DetailLength);
    const QByteArray title = memdata::toAnsi(Title).left(TitleLength);
    out[12] = char(quint8(title.size()));
    std::copy(title.begin(), title.end(), out.begin() + 13);
    return out;
}

TChestFileHead TChestFileHead::fromBytes(const QByteArray& data) {
    TChestFileHead head;
    const char* at = data.constData();
    head.Magic = int32At(at);
    head.MasterLength = int32At(at + 4);
    head.DetailLength = int32At(at + 8);
    // The length byte can read up to 255, so it is clamped to 63 to keep the title inside the 76
    // header bytes.
    const int length = std::min<int>(quint8(at[12]), TitleLength);
    head.Title = memdata::fromAnsi(QByteArrayView(at + 13, length));
    return head;
}

QByteArray chestFileBytes(qint32 magic, const QString& title, const QByteArray& master, const QByteArray& detail) {
    TChestFileHead head;
    head.Magic = magic;
    // The lengths come from the images themselves, so the header always agrees with what follows
    // it.
    head.MasterLength = qint32(master.size());
    head.DetailLength = qint32(detail.size());
    head.Title = title;
    return head.bytes() + master + detail;
}

void writeChestFile(const QString& fileName, qint32 magic, const QString& title, const QByteArray& master,
                    const QByteArray& detail) {
    // writeChecked returns an empty text on success and otherwise the reason, which becomes the
    // thrown error.
    const QString why = ui::writeChecked(fileName, chestFileBytes(magic, title, master, detail));
    if (!why.isEmpty()) throw db::Error(why);
}

ChestFile readChestFile(const QString& fileName, qint32 magic) {
    QFile file(fileName);
    const auto fail = [&](const QString& reason) {
        throw db::Error(
            QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(fileName), reason));
    };
    if (!file.open(QIODevice::ReadOnly)) fail(file.errorString());
    ChestFile result;
    const qint64 size = file.size();
    // A file shorter than the header returns with the default status, Damaged, and no images.
    if (size < TChestFileHead::Size) return result;
    const QByteArray headBytes = file.read(TChestFileHead::Size);
    if (headBytes.size() != TChestFileHead::Size) fail(file.errorString());
    result.head = TChestFileHead::fromBytes(headBytes);
    // On a wrong magic number the header is still returned, but neither image is read.
    if (result.head.Magic != magic) {
        result.status = ChestFile::Status::WrongMagic;
        return result;
    }
    const qint64 master = result.head.MasterLength;
    const qint64 detail = result.head.DetailLength;
    // The sums are taken in 64 bits, so large int32 lengths cannot overflow. For example, a
    // 100-byte file announcing 20 and 10 needs 76 + 30 = 106 bytes and is reported Damaged.
    if (master < 0 || detail < 0 || TChestFileHead::Size + master + detail > size) return result;
    // This size check comes before either read allocates anything. The message shows the budget in
    // megabytes by shifting it right by 20 bits.
    if (master + detail > memdata::kImageMemoryBudget)
        fail(QStringLiteral("The file is larger than the %1 MB a table image may take.")
                 .arg(memdata::kImageMemoryBudget >> 20));
    result.master = file.read(master);
    result.detail = file.read(detail);
    // A short read after the lengths passed the size check is thrown as an error rather than
    // reported as Damaged.
    if (result.master.size() != master || result.detail.size() != detail) fail(file.errorString());
    result.status = ChestFile::Status::Loaded;
    return result;
}

RowValues rowValues(db::DataSet& row) {
    RowValues values;
    for (int i = 0; i < row.fieldCount(); ++i) {
        const db::Field& field = row.field(i);
        // Null values and key columns are skipped; the pairs keep the row's field order.
        if (!field.isNull() && !isKey(field.name())) values.emplace_back(field.name(), field.value());
    }
    return values;
}

RowValues withoutEmptyValues(RowValues values) {
    std::erase_if(values, [](const auto& value) { return isEmptyValue(value.second); });
    return values;
}

RowCopy::RowCopy(memdata::MemTable& source, db::DataSet& target, bool skipEmptyValues)
    : source_(source), skipEmptyValues_(skipEmptyValues) {
    for (int i = 0; i < source.fieldCount(); ++i) {
        const QString& name = source.field(i).name();
        if (isKey(name)) continue;
        // Source columns with no same-named target field are dropped here, so copyCurrent never
        // looks anything up by name.
        if (db::Field* to = target.findField(name)) columns_.emplace_back(i, to);
    }
}

void RowCopy::copyCurrent() const {
    const std::vector<QVariant>& values = source_.currentValues();
    for (const auto& [from, to] : columns_) {
        const QVariant& value = values[size_t(from)];
        // A value the buffer does not hold leaves the target field as it was, and so does an empty
        // value when skipEmptyValues is set.
        if (!value.isValid()) continue;
        if (skipEmptyValues_ && isEmptyValue(value)) continue;
        to->setValue(value);
    }
}

bool fillsOwnColumn(const memdata::ImageLoadResult& image) {
    for (const QString& column : image.filledFields)
        if (!isKey(column)) return true;
    return false;
}

QString damagedChestFileMessage(const QString& fileName) {
    return QFileInfo(fileName).fileName() + QStringLiteral(" is damaged. Cannot load this file.");
}

ChestFileRows
readChestFileRows(const QString& fileName, qint32 magic, const db::DataSet& masters,
                  const db::DataSet& details, memdata::MemTable& buffer,
                  const std::function<QString(ChestRefusal why, const QString& error)>& refusal) {
    // refuse always throws, so nothing after a refusal runs.
    const auto refuse = [&](ChestRefusal why, const QString& error = {}) {
        throw db::Error(refusal(why, error));
    };
    ChestFile file;
    try {
        file = readChestFile(fileName, magic);
    } catch (const db::Error& e) {
        // Errors from readChestFile are passed on as Unreadable, and their message goes to the
        // caller's wording.
        refuse(ChestRefusal::Unreadable, e.message());
    }
    if (file.status == ChestFile::Status::WrongMagic) refuse(ChestRefusal::OtherKind);
    if (file.status == ChestFile::Status::Damaged) refuse(ChestRefusal::Damaged);

    // Each call closes the same buffer and rebuilds its columns, so loading the detail image
    // discards the master rows.
    const auto load = [&](const db::DataSet& columns, const QByteArray& image) {
        memdata::ImageLoadResult loaded;
        try {
            buffer.close();
            buffer.copyStructure(columns);
            loaded = buffer.loadImage(image);
        } catch (const db::Error& e) {
            refuse(ChestRefusal::NoImage, e.message());
        }
        if (!loaded.complete) refuse(ChestRefusal::Damaged);
        return loaded;
    };
    const memdata::ImageLoadResult master = load(masters, file.master);
    if (master.rows == 0 || !fillsOwnColumn(master)) refuse(ChestRefusal::NotOurs);
    buffer.first();
    // The master row's values are captured here, before load replaces the buffer's contents with
    // the detail image.
    ChestFileRows rows{rowValues(buffer), master.filledFields};

    const memdata::ImageLoadResult detail = load(details, file.detail);
    if (detail.rows > 0 && !fillsOwnColumn(detail)) refuse(ChestRefusal::NotOurs);
    return rows;
}

} // namespace pelmo::files
