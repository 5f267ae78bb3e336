#pragma once
#include "platform/db/stored_row.h"
#include "platform/db/types.h"
#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <limits>
#include <string>
#include <vector>

namespace memdata {

// The table image: the binary form in which an in-memory table is saved and loaded, and the
// body of every data file the program exchanges with other installations. Layout, all numbers
// little-endian: "Ver", the version as a double, an int32 column count, one descriptor per
// column (int32 size, int16 type code, int16 name length + 1, the ANSI name, a zero byte), then
// rows to the end with one value per column.
//
// The codec knows nothing of data sets, so that it can be tested and fuzzed alone; MemTable
// maps its columns to fields by name.

// Column type codes.
namespace ImageCode {
enum : qint16 {
    String = 1,
    SmallInt = 2,
    Integer = 3,
    Word = 4,
    Boolean = 5,
    Float = 6,
    Currency = 7,
    Bcd = 8,
    Date = 9,
    Time = 10,
    DateTime = 11,
    AutoInc = 12,
    Blob = 13,
    Memo = 14,
    Graphic = 15,
    FormattedMemo = 16,
    ParadoxOle = 17,
    DBaseOle = 18,
    TypedBinary = 19,
    WideString = 20,
    LargeInt = 21,
    TimeStamp = 22,
    FmtBcd = 23,
};
} // namespace ImageCode

// The version this writer puts into every image.
inline constexpr double kImageVersion = 1.91;

// One column descriptor, as the image holds it.
struct ImageColumn {
    QString name;
    qint16 code = 0;
    qint32 size = 0; // width of a text column, byte size of a fixed value, 0 for blobs
    friend bool operator==(const ImageColumn&, const ImageColumn&) = default;
};

qint16 imageTypeCode(db::FieldType type);
// The descriptor the writer gives a column of a data set.
ImageColumn imageColumn(const db::FieldDef& def);

// Day numbers of the image: 0001-01-01 is day 1.
qint64 imageDayNumber(const QDate& date);
QDate imageDate(qint64 dayNumber);

// Collects, while it lives, the columns whose text the images written on this thread could not
// carry whole: a character that Windows-1252 lacks goes into an image as '?'. So that a data file
// can say so before it is written. The innermost one alive collects.
class UnwritableText {
public:
    UnwritableText();
    ~UnwritableText();
    UnwritableText(const UnwritableText&) = delete;
    UnwritableText& operator=(const UnwritableText&) = delete;

    // The columns' names, each once, in the order they were first met.
    const QStringList& columns() const { return columns_; }
    bool isEmpty() const { return columns_.isEmpty(); }

    // Adds the column to the collector alive, if any.
    static void found(const QString& column);

private:
    QStringList columns_;
    UnwritableText* outer_;
};

// Appends an image to a byte array: the header and descriptors at construction, then rows.
// Values are those of the table layer (see db::Field); an invalid QVariant is null. Only the
// codes the table layer's types map to can be written.
class ImageWriter {
public:
    ImageWriter(QByteArray& out, std::vector<ImageColumn> columns);
    void writeRow(const std::vector<QVariant>& values);
    // A row as storage holds it, column i of the image from column i of the row: the bytes that
    // writeRow gives for the values a field of that width holds, so text longer than a text
    // column is cut to the column's width. A valid value in `fixed` stands for its column's
    // stored value.
    void writeRow(const db::StoredRow& row, const std::vector<QVariant>& fixed = {});

private:
    void writeValue(const ImageColumn& column, const QVariant& value);
    void writeStored(const ImageColumn& column, const db::StoredValue& value);
    void endRow();

    QByteArray& out_;
    std::vector<ImageColumn> columns_;
    // The row being written: many small values go to the image in one piece.
    std::string row_;
};

// Reads an image of any version: with the header (V from the image; below 1 taken as 1) or
// without it (V = 0, the oldest layout). Every count is checked against the bytes left before
// anything is read or allocated; a negative or oversized count ends the image as a cut would.
// A row takes at least one byte per column, as every real layout does (a flag or a count);
// a row of fewer bytes is damage, so an image of N bytes never yields more than N rows.
class ImageReader {
public:
    // `memoryBudget` bounds what the descriptors may take once read (see readHead).
    explicit ImageReader(QByteArrayView image, qint64 memoryBudget = std::numeric_limits<qint64>::max());

    // Reads the header and the descriptors. False when they are not all there (then there are
    // no rows). Throws db::Error "The data is incorrect" for a name length above 255, and
    // db::Error "The table image is too large to load..." when the descriptors would take more
    // than the memory budget: that is measured from their bytes before any of them is kept.
    bool readHead();
    // What the descriptors take in memory, with a row's slot for each column: the part of a
    // load's cost that does not depend on the rows.
    qint64 headBytes() const { return headBytes_; }
    // Back to the first row, to read the rows again after a measure (skipRow).
    void restartRows();
    double version() const { return version_; } // 0 when the image has no header
    const std::vector<ImageColumn>& columns() const { return columns_; }

    // Reads the next row: one value per descriptor, text as QString, blobs as QByteArray (memo
    // text as QString), dates as QDate/QDateTime (naive, Qt::UTC), null as an invalid QVariant.
    // Columns whose entry in `wanted` is false are skipped and left null (all are read when
    // `wanted` is empty). False at the end of the image, or at a value that is not complete
    // (that row is dropped and damaged() turns true).
    bool readRow(std::vector<QVariant>& values, const std::vector<bool>& wanted = {});
    // As readRow, with the value of column i going straight into row[target[i]]; columns whose
    // target is negative are skipped, and slots no column fills are left as they are.
    bool readRowInto(std::vector<QVariant>& row, const std::vector<int>& target);
    // Steps over the next row as readRow would, decoding nothing, and adds to `heapBytes` what
    // its wanted text and blob values would take on the heap once read; so that a caller can
    // tell what a load would cost before it allocates anything.
    bool skipRow(const std::vector<bool>& wanted, qint64& heapBytes);

    // True when reading stopped at a cut or a damaged count rather than at the image's end.
    bool damaged() const { return damaged_; }

private:
    bool readValue(const ImageColumn& column, bool wanted, QVariant& value);
    bool readFixed(const ImageColumn& column, bool wanted, QVariant& value);
    bool readText(const ImageColumn& column, bool wanted, QVariant& value);
    bool readBlob(const ImageColumn& column, bool wanted, QVariant& value);
    // Reads the next row, each column's value into the slot `slot(i)` gives, or skipped for none.
    template <typename Slot> bool readColumns(Slot slot);
    template <typename Decode> void setText(QVariant& value, Decode decode, qint64 chars);
    bool take(qint64 count, const char*& data);
    bool takeInt32(qint32& value);
    bool stop(); // marks the image damaged; returns false
    qint64 measureDescriptors(qint32 count) const;
    // True while skipRow measures rather than decodes.
    bool measuring() const { return heapBytes_ != nullptr; }

    QByteArrayView data_;
    qsizetype pos_ = 0;
    double version_ = 0;
    std::vector<ImageColumn> columns_;
    // Per column: the bytes a fixed-size value takes with its flag, or -1 for text and blobs.
    std::vector<qint64> fixedBytes_;
    bool damaged_ = false;
    bool headRead_ = false;
    qsizetype rowsStart_ = 0;
    qint64 memoryBudget_;
    qint64 headBytes_ = 0;
    qint64* heapBytes_ = nullptr;
};

} // namespace memdata
