#pragma once
// The quick chart file (*.qc1): a 32-byte header, then one table image of QuickChart rows. Other
// installations read it, so its bytes are fixed.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace db {
class Table;
}
namespace memdata {
class MemTable;
}

namespace pelmo::files {

inline constexpr qint32 QuickChartFileMagic = 511511;

inline const QString NotAQuickChartFile =
    QStringLiteral("This is not a valid \"QuickChart\" file. Cannot load this file.");

// Little-endian: Magic (int32) at 0, Tag at 4 as one length byte (20) and 20 ANSI characters
// ("QuickChart117" and seven blanks), three zero bytes at 25, ImageLength (int32) at 28; the image
// starts at 32.
struct TQuickChartFileHead {
    static constexpr int Size = 32;
    static constexpr int TagLength = 20;

    qint32 Magic = QuickChartFileMagic;
    QString Tag = QStringLiteral("QuickChart117");
    qint32 ImageLength = 0;

    // The 32 bytes; the tag blank-padded or cut to 20 characters.
    QByteArray bytes() const;
    // The header at the start of `data`, which must hold at least Size bytes.
    static TQuickChartFileHead fromBytes(const QByteArray& data);
};

// The whole file: the header and the image, nothing after it.
QByteArray quickChartFileBytes(const QByteArray& image);

struct QuickChartImage {
    QByteArray image;
    int missing = 0; // keys without a QuickChart row
};

// The image of the QuickChart rows of `keys`, in that order: the columns of `quickCharts`, each
// value that is not empty, the key as the row has it. The table keeps its row. Throws db::Error.
QuickChartImage quickChartImage(db::Table& quickCharts, const QList<qint64>& keys);

// Reads a quick chart file whole into `buffer`, with the columns of `quickCharts`. Only the magic
// is checked, not the tag. Throws db::Error with NotAQuickChartFile when the file is not one:
// another magic, a header cut short, an image length that is negative, past the file's end or
// larger than a table image may take (refused before the image is read), an image cut or damaged,
// or one that fills none of QuickChart's columns; and with the reason when the file cannot be read.
void readQuickChartFile(const QString& path, const db::Table& quickCharts, memdata::MemTable& buffer);

// The name a loaded quick chart takes: its own, or, when a quick chart of that name exists
// (ignoring case), its first 66 characters followed by `now` as 14 digits.
QString importedChartName(db::Table& quickCharts, const QString& name, const QDateTime& now);

// Adds the buffer's current row to `quickCharts` as a new row (the table numbers its key) under
// importedChartName. A failed post cancels the row and the error goes on.
void addImportedQuickChart(db::Table& quickCharts, const memdata::MemTable& buffer, const QDateTime& now);

} // namespace pelmo::files
