/*
 * Builds and reads quick chart files: a 32-byte header with a magic number and an image length,
 * followed by one table image of QuickChart rows. quickChartImage collects the chosen rows,
 * quickChartFileBytes prefixes the header, and readQuickChartFile checks a file and loads its
 * image into a buffer. addImportedQuickChart then copies the buffer's current row into QuickChart
 * under a name that does not collide with an existing chart.
 */
#include "datamodule/files/quick_chart_file.h"

#include "platform/db/error.h"
#include "platform/db/row_write.h"
#include "platform/db/table.h"
#include "platform/memdata/ansi.h"
#include "platform/memdata/memtable.h"
#include "platform/memdata/stored_image.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <algorithm>

namespace pelmo::files {

namespace {

const QString ChartName = QStringLiteral("ChartName");
const QString Key = QStringLiteral("key");
constexpr int TagAt = 4;
constexpr int ImageLengthAt = 28;
// A name that is taken keeps this much of itself before its 14 digits, so it fits its 80.
constexpr int KeptOfTakenName = 66;

// A null field and an empty string both count as empty, so neither is exported or copied on
// import.
bool isEmpty(const db::Field& field) {
    return field.isNull() || field.asString().isEmpty();
}

} // namespace

QByteArray TQuickChartFileHead::bytes() const {
    QByteArray out(Size, '\0');
    qToLittleEndian<qint32>(Magic, out.data());
    // The tag is cut or blank-padded to exactly 20 bytes, so the length byte is always 20.
    const QByteArray tag = memdata::toAnsi(Tag).left(TagLength).leftJustified(TagLength, ' ');
    out[TagAt] = char(TagLength);
    std::copy(tag.begin(), tag.end(), out.begin() + TagAt + 1);
    qToLittleEndian<qint32>(ImageLength, out.data() + ImageLengthAt);
    return out;
}

TQuickChartFileHead TQuickChartFileHead::fromBytes(const QByteArray& data) {
    TQuickChartFileHead head;
    const char* at = data.constData();
    head.Magic = qFromLittleEndian<qint32>(at);
    // The length byte is clamped to 20 so that the read never reaches the image-length field.
    const int length = std::min<int>(quint8(at[TagAt]), TagLength);
    head.Tag = memdata::fromAnsi(QByteArrayView(at + TagAt + 1, length));
    head.ImageLength = qFromLittleEndian<qint32>(at + ImageLengthAt);
    return head;
}

QByteArray quickChartFileBytes(const QByteArray& image) {
    TQuickChartFileHead head;
    head.ImageLength = qint32(image.size());
    return head.bytes() + image;
}

QuickChartImage quickChartImage(db::Table& quickCharts, const QList<qint64>& keys) {
    QuickChartImage result;
    // Each row under its own key: a memory table would number its rows anew.
    memdata::RowImage rows(quickCharts);
    {
        // The guard returns the table to its original row when the block ends, since locate moves
        // it.
        const db::BookmarkGuard back(quickCharts);
        for (const qint64 key : keys) {
            // A key with no row is counted in `missing` and leaves no gap in the image.
            if (!quickCharts.locate(Key, key)) {
                ++result.missing;
                continue;
            }
            // Only non-empty fields of the located row are put into the image.
            rows.addCurrentRow([](const db::Field& field) { return !isEmpty(field); });
        }
    }
    result.image = rows.bytes();
    return result;
}

void readQuickChartFile(const QString& path, const db::Table& quickCharts, memdata::MemTable& buffer) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(path),
                                                                          file.errorString()));
    const QByteArray headBytes = file.read(TQuickChartFileHead::Size);
    if (headBytes.size() != TQuickChartFileHead::Size) throw db::Error(NotAQuickChartFile);
    const TQuickChartFileHead head = TQuickChartFileHead::fromBytes(headBytes);
    // An image larger than a table image may take is refused before it is read.
    if (head.Magic != QuickChartFileMagic || head.ImageLength < 0 ||
        TQuickChartFileHead::Size + qint64(head.ImageLength) > file.size() ||
        head.ImageLength > memdata::kImageMemoryBudget)
        throw db::Error(NotAQuickChartFile);
    const QByteArray image = file.read(head.ImageLength);
    if (image.size() != head.ImageLength) throw db::Error(NotAQuickChartFile);
    memdata::ImageLoadResult loaded;
    try {
        // The buffer is rebuilt with QuickChart's columns before loading, so the image's values
        // land in matching columns.
        buffer.close();
        buffer.copyStructure(quickCharts);
        loaded = buffer.loadImage(image);
    } catch (const db::Error&) {
        // A loader error message is not shown; every failure reads as "not a quick chart file".
        throw db::Error(NotAQuickChartFile);
    }
    // An image that matched no column at all is treated as a foreign file even when it loaded
    // completely.
    if (!loaded.complete || loaded.matchedColumns == 0) throw db::Error(NotAQuickChartFile);
}

QString importedChartName(db::Table& quickCharts, const QString& name, const QDateTime& now) {
    if (!quickCharts.locate(ChartName, name, db::LocateOption::CaseInsensitive)) return name;
    // Example: when a 70-character name is taken, its first 66 characters are kept and followed by
    // the 14 digits of `now`.
    return name.left(KeptOfTakenName) + now.toString(QStringLiteral("yyyyMMddHHmmss"));
}

void addImportedQuickChart(db::Table& quickCharts, const memdata::MemTable& buffer, const QDateTime& now) {
    const QString name = importedChartName(quickCharts, buffer.fieldByName(ChartName).asString(), now);
    db::writeRow(quickCharts, [&] {
        quickCharts.insert();
        for (int i = 0; i < quickCharts.fieldCount(); ++i) {
            db::Field& field = quickCharts.field(i);
            // The key column is left alone, so the table assigns a new key.
            if (field.name().compare(Key, Qt::CaseInsensitive) == 0) continue;
            const db::Field* from = buffer.findField(field.name());
            // Empty source values are skipped, so those fields keep whatever the insert gave them.
            if (from && !isEmpty(*from)) field.setValue(from->value());
        }
        // The name is set last, overriding the ChartName copied in the loop.
        quickCharts.fieldByName(ChartName).setValue(name);
    });
}

} // namespace pelmo::files
