/*
 * Encodes and decodes the table image. ImageWriter writes the header and descriptors at
 * construction, then builds each row in a scratch string from either table-layer QVariants or raw
 * stored values, and appends it to the caller's array in one piece. ImageReader walks the bytes
 * with a single cursor that moves only after a bounds check, so a cut or bad count ends reading
 * and sets the damaged flag. readHead must succeed before any row is read, and skipRow reuses the
 * row path with decoding turned off to total heap cost. UnwritableText is a thread-local stack of
 * collectors that the ANSI conversions feed.
 */
#include "table_image.h"
#include "ansi.h"
#include "platform/db/error.h"
#include <QDateTime>
#include <QTime>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace memdata {

namespace {

constexpr qint64 kMsPerDay = 86'400'000;
// 0001-01-01 is day 1 of the image and Julian day 1721426.
constexpr qint64 kJulianDayOfDayZero = 1'721'425;
// Far beyond any real date, and small enough that the milliseconds stay exact in a double.
constexpr double kMaxDays = 1e8;
// The smallest descriptor: size, code, name length 1 and the zero byte.
constexpr qint64 kMinDescriptorBytes = 4 + 2 + 2 + 1;
// A descriptor's int16 name length counts the zero byte. The writer refuses longer names, and the
// reader throws for any length above this.
constexpr qint16 kMaxNameLength = 255;
// What a text or byte value costs on the heap besides its characters: the shared data's header
// and the allocator's own.
constexpr qint64 kValueHeapOverhead = 32;

bool isText(qint16 code) {
    return code == ImageCode::String || code == ImageCode::WideString;
}
// Blob through TypedBinary, codes 13 to 19, carry an int32 byte count and no null flag.
bool isBlob(qint16 code) {
    return code >= ImageCode::Blob && code <= ImageCode::TypedBinary;
}

// Byte size of one fixed value; the descriptor's size for the codes whose record layout is not
// ours to know (BCD, time stamp) and for codes outside the table.
qint64 fixedSize(const ImageColumn& column) {
    // An Integer column always takes 4 bytes whatever its descriptor says, while a Bcd, TimeStamp
    // or unknown column takes its descriptor's size.
    switch (column.code) {
    case ImageCode::SmallInt:
    case ImageCode::Word:
    case ImageCode::Boolean:
        return 2;
    case ImageCode::Integer:
    case ImageCode::Date:
    case ImageCode::Time:
    case ImageCode::AutoInc:
        return 4;
    case ImageCode::Float:
    case ImageCode::Currency:
    case ImageCode::DateTime:
    case ImageCode::LargeInt:
        return 8;
    default:
        return column.size;
    }
}

template <typename T> T readLe(const char* p) {
    return qFromLittleEndian<T>(p);
}

// Copies the bits instead of casting the pointer, which keeps unaligned reads and aliasing well
// defined.
double readDouble(const char* p) {
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

template <typename T> void appendLe(std::string& out, T value) {
    char buf[sizeof(T)];
    qToLittleEndian(value, buf);
    out.append(buf, sizeof(T));
}

void appendDouble(std::string& out, double value) {
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    appendLe(out, bits);
}

// Skips the append for an empty view, so no null data pointer reaches std::string::append.
void appendBytes(std::string& out, QByteArrayView bytes) {
    if (!bytes.isEmpty()) out.append(bytes.data(), size_t(bytes.size()));
}

QVariant dateTimeFromMs(double ms) {
    // NaN, infinity, or anything beyond kMaxDays days gives null, which keeps the qint64
    // conversions below in range.
    if (!std::isfinite(ms) || std::fabs(ms) > kMaxDays * kMsPerDay) return {};
    const double days = std::floor(ms / kMsPerDay);
    qint64 day = qint64(days);
    // Rounding can reach a whole day: 86399999.6 ms gives days 0 and msOfDay 86400000, which is
    // carried into day 1 at 0 ms. By contrast, -1 ms gives day -1 at 86399999 ms with no carry.
    qint64 msOfDay = std::llround(ms - days * kMsPerDay);
    if (msOfDay >= kMsPerDay) {
        ++day;
        msOfDay -= kMsPerDay;
    } else if (msOfDay < 0) {
        --day;
        msOfDay += kMsPerDay;
    }
    const QDate date = imageDate(day);
    if (!date.isValid()) return {};
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msOfDay)), Qt::UTC);
}

// Reads a value whose bytes are already known to be there. Word reads unsigned, so 65535 stays
// 65535, and Boolean is true for any nonzero word.
QVariant decodeFixed(qint16 code, const char* p) {
    switch (code) {
    case ImageCode::SmallInt:
        return int(readLe<qint16>(p));
    case ImageCode::Word:
        return int(readLe<quint16>(p));
    case ImageCode::Integer:
    case ImageCode::AutoInc:
        return int(readLe<qint32>(p));
    case ImageCode::Boolean:
        return readLe<quint16>(p) != 0;
    case ImageCode::Float:
    case ImageCode::Currency:
        return readDouble(p);
    case ImageCode::Date: {
        const QDate date = imageDate(readLe<qint32>(p));
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case ImageCode::Time: {
        const qint32 ms = readLe<qint32>(p);
        // A time outside 0 to 86399999 ms becomes null instead of being wrapped.
        return ms >= 0 && ms < kMsPerDay ? QVariant(QTime::fromMSecsSinceStartOfDay(ms)) : QVariant();
    }
    case ImageCode::DateTime:
        return dateTimeFromMs(readDouble(p));
    case ImageCode::LargeInt:
        return qlonglong(readLe<qint64>(p));
    default: // BCD, time stamp and unknown codes: skipped
        return {};
    }
}

// Each character is one UTF-16 code unit read little-endian. The count is in characters, so p must
// hold 2 * count bytes.
QString wideText(const char* p, qint64 count) {
    QString text(qsizetype(count), Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i)
        text[qsizetype(i)] = QChar(readLe<quint16>(p + 2 * i));
    return text;
}

// The text ends at the first zero found, so a zero inside the text also cuts it.
QString untilZero(QString text) {
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0) text.truncate(zero);
    return text;
}

[[noreturn]] void unwritable(const ImageColumn& column) {
    throw db::Error(QStringLiteral("Unsupported field type: %1").arg(column.name));
}

// Text and blob counts are int32 in the image, so a value over 2^31-1 bytes throws instead of
// wrapping.
qint32 byteCount(qsizetype size, const ImageColumn& column) {
    if (size > std::numeric_limits<qint32>::max())
        throw db::Error(QStringLiteral("The value of %1 is too large for a table image").arg(column.name));
    return qint32(size);
}

// ORs every byte together: the result stays below 0x80 only if no byte has its high bit set. An
// empty view counts as ASCII.
bool isAscii(QByteArrayView bytes) {
    unsigned char any = 0;
    for (const char c : bytes)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

// Top of this thread's stack of UnwritableText collectors. Each constructor pushes itself, and
// each destructor restores the one it replaced.
thread_local UnwritableText* collecting = nullptr;

// The text's ANSI bytes; a character lost on the way is reported for the column.
QByteArray ansiOf(QStringView text, const ImageColumn& column) {
    bool whole = true;
    QByteArray ansi = toAnsi(text, whole);
    if (!whole) UnwritableText::found(column.name);
    return ansi;
}

// The count and ANSI bytes of stored UTF-8 text, as toAnsi gives them for the text a field reads,
// cut to `width` characters when it is above 0. ASCII, nearly all text, is its own ANSI form.
void appendStoredText(std::string& out, QByteArrayView utf8, qint32 width, const ImageColumn& column) {
    // For ASCII each byte is one character, so cutting the bytes to `width` cuts the characters.
    // Other text is decoded first, so `width` counts characters, not UTF-8 bytes.
    if (isAscii(utf8)) {
        const QByteArrayView kept = width > 0 && utf8.size() > width ? utf8.first(width) : utf8;
        appendLe(out, byteCount(kept.size(), column));
        appendBytes(out, kept);
        return;
    }
    QString text = QString::fromUtf8(utf8);
    if (width > 0 && text.size() > width) text.truncate(width);
    const QByteArray ansi = ansiOf(text, column);
    appendLe(out, byteCount(ansi.size(), column));
    appendBytes(out, ansi);
}

} // namespace

UnwritableText::UnwritableText() : outer_(collecting) {
    collecting = this;
}

// Restores the collector that was alive at construction, so collectors must end in the reverse
// order they began.
UnwritableText::~UnwritableText() {
    collecting = outer_;
}

void UnwritableText::found(const QString& column) {
    // A name already collected is not added again, which keeps first-met order. With no collector
    // alive, the report is dropped.
    if (collecting && !collecting->columns_.contains(column)) collecting->columns_ << column;
}

qint16 imageTypeCode(db::FieldType type) {
    switch (type) {
    case db::FieldType::String:
        return ImageCode::String;
    case db::FieldType::Integer:
        return ImageCode::Integer;
    case db::FieldType::Boolean:
        return ImageCode::Boolean;
    case db::FieldType::Float:
        return ImageCode::Float;
    case db::FieldType::Date:
        return ImageCode::Date;
    case db::FieldType::DateTime:
        return ImageCode::DateTime;
    case db::FieldType::AutoInc:
        return ImageCode::AutoInc;
    case db::FieldType::Blob:
        return ImageCode::Blob;
    case db::FieldType::Memo:
        return ImageCode::Memo;
    }
    // Types with no mapping give 0, which the writers treat as an unknown code: writing such a
    // column throws "Unsupported field type".
    return 0;
}

ImageColumn imageColumn(const db::FieldDef& def) {
    // Text columns keep the field's width and blob codes keep size 0. Every other code takes its
    // fixed byte size, so an unmapped type also ends with size 0.
    ImageColumn column{def.name, imageTypeCode(def.type), 0};
    if (column.code == ImageCode::String)
        column.size = def.size;
    else if (!isBlob(column.code))
        column.size = qint32(fixedSize(column));
    return column;
}

qint64 imageDayNumber(const QDate& date) {
    return date.toJulianDay() - kJulianDayOfDayZero;
}

QDate imageDate(qint64 dayNumber) {
    // Day numbers beyond kMaxDays in either direction give an invalid date instead of reaching
    // QDate.
    if (std::abs(dayNumber) > qint64(kMaxDays)) return {};
    return QDate::fromJulianDay(dayNumber + kJulianDayOfDayZero);
}

// ---- Writer ----

ImageWriter::ImageWriter(QByteArray& out, std::vector<ImageColumn> columns)
    : out_(out), columns_(std::move(columns)) {
    // The header goes through row_ and endRow like any row, so it lands in out_ under the same
    // growth rule.
    row_.append("Ver", 3);
    appendDouble(row_, kImageVersion);
    appendLe(row_, qint32(columns_.size()));
    for (const ImageColumn& column : columns_) {
        const QByteArray name = toAnsi(column.name);
        // The stored length is the name's size plus one and may not exceed 255, so a 255-byte ANSI
        // name is already too long.
        if (name.size() >= kMaxNameLength)
            throw db::Error(
                QStringLiteral("The column name %1 is too long for a table image").arg(column.name));
        appendLe(row_, column.size);
        appendLe(row_, column.code);
        appendLe(row_, qint16(name.size() + 1));
        appendBytes(row_, name);
        row_.push_back('\0');
    }
    endRow();
}

void ImageWriter::endRow() {
    // The array grows by doubling: appending to it as it stands can move the whole image for
    // every row.
    const qsizetype needed = out_.size() + qsizetype(row_.size());
    // Reserving at least twice the capacity keeps appends amortized: with 1 MB held and a 100-byte
    // row that no longer fits, 2 MB are reserved.
    if (needed > out_.capacity()) out_.reserve(std::max(needed, 2 * out_.capacity()));
    out_.append(row_.data(), qsizetype(row_.size()));
    row_.clear();
}

void ImageWriter::writeRow(const std::vector<QVariant>& values) {
    row_.clear(); // what a failed row left
    for (size_t i = 0; i < columns_.size(); ++i)
        writeValue(columns_[i], i < values.size() ? values[i] : QVariant());
    endRow();
}

void ImageWriter::writeRow(const db::StoredRow& row, const std::vector<QVariant>& fixed) {
    row_.clear();
    for (size_t i = 0; i < columns_.size(); ++i) {
        const ImageColumn& column = columns_[i];
        const int c = int(i);
        // The order of precedence is a valid fixed value first, then null for columns the row
        // lacks, then the decoded variant when the stored type maps to another code. Raw bytes are
        // written only when the codes match.
        if (i < fixed.size() && fixed[i].isValid())
            writeValue(column, fixed[i]);
        else if (c >= row.columnCount())
            writeValue(column, QVariant());
        else if (imageTypeCode(row.type(c)) != column.code)
            writeValue(column, row.variant(c));
        else
            writeStored(column, row.value(c));
    }
    endRow();
}

void ImageWriter::writeValue(const ImageColumn& column, const QVariant& v) {
    const bool present = v.isValid();
    switch (column.code) {
    case ImageCode::String: {
        row_.push_back(char(present ? 1 : 0));
        if (present) {
            const QByteArray text = ansiOf(v.toString(), column);
            appendLe(row_, byteCount(text.size(), column));
            appendBytes(row_, text);
        }
        break;
    }
    case ImageCode::Memo:
    case ImageCode::Blob: {
        // Memo and Blob carry no null flag: null is written as a zero count, the same bytes as an
        // empty value.
        const QByteArray bytes = !present                         ? QByteArray()
                                 : column.code == ImageCode::Memo ? ansiOf(v.toString(), column)
                                                                  : v.toByteArray();
        appendLe(row_, byteCount(bytes.size(), column));
        appendBytes(row_, bytes);
        break;
    }
    case ImageCode::Integer:
    case ImageCode::AutoInc:
        row_.push_back(char(present ? 1 : 0));
        appendLe(row_, qint32(present ? v.toInt() : 0));
        break;
    case ImageCode::Boolean:
        row_.push_back(char(present ? 1 : 0));
        // A null Boolean writes flag 0 followed by a zero word.
        appendLe(row_, quint16(present && v.toBool() ? 1 : 0));
        break;
    case ImageCode::Float:
        row_.push_back(char(present ? 1 : 0));
        appendDouble(row_, present ? v.toDouble() : 0.0);
        break;
    case ImageCode::Date: {
        const QDate date = v.toDate();
        // Presence follows the converted date, so a value that does not convert to a valid QDate
        // is written as null.
        row_.push_back(char(date.isValid() ? 1 : 0));
        appendLe(row_, qint32(date.isValid() ? imageDayNumber(date) : 0));
        break;
    }
    case ImageCode::DateTime: {
        const QDateTime dt = v.toDateTime();
        const bool valid = dt.isValid();
        row_.push_back(char(valid ? 1 : 0));
        appendDouble(
            row_, valid ? double(imageDayNumber(dt.date()) * kMsPerDay + dt.time().msecsSinceStartOfDay())
                        : 0.0);
        break;
    }
    default:
        unwritable(column);
    }
}

// The same bytes as writeValue for the value the field would hold, read by type.
void ImageWriter::writeStored(const ImageColumn& column, const db::StoredValue& v) {
    // Must match writeValue byte for byte. The flag here comes from the stored null marker rather
    // than from QVariant validity.
    const char flag = v.null ? 0 : 1;
    switch (column.code) {
    case ImageCode::String:
        row_.push_back(flag);
        // The column's size is its width, so stored text longer than the field is cut as the field
        // would hold it.
        if (!v.null) appendStoredText(row_, v.bytes, column.size, column);
        break;
    case ImageCode::Memo:
        // Memo text is never cut (width 0) and, like Blob, has no null flag.
        appendStoredText(row_, v.bytes, 0, column);
        break;
    case ImageCode::Blob:
        appendLe(row_, byteCount(v.bytes.size(), column));
        appendBytes(row_, v.bytes);
        break;
    case ImageCode::Integer:
    case ImageCode::AutoInc:
        row_.push_back(flag);
        appendLe(row_, qint32(v.integer));
        break;
    case ImageCode::Boolean:
        row_.push_back(flag);
        appendLe(row_, quint16(v.integer != 0 ? 1 : 0));
        break;
    case ImageCode::Float:
        row_.push_back(flag);
        appendDouble(row_, v.real);
        break;
    case ImageCode::Date:
        row_.push_back(flag);
        // A null date writes 0 after flag 0, as writeValue does.
        appendLe(row_, qint32(v.null ? 0 : imageDayNumber(v.date)));
        break;
    case ImageCode::DateTime:
        row_.push_back(flag);
        appendDouble(row_, v.null ? 0.0 : double(imageDayNumber(v.date) * kMsPerDay + v.msOfDay));
        break;
    default:
        unwritable(column);
    }
}

// ---- Reader ----

ImageReader::ImageReader(QByteArrayView image, qint64 memoryBudget) : data_(image), memoryBudget_(memoryBudget) {}

bool ImageReader::stop() {
    damaged_ = true;
    return false;
}

bool ImageReader::take(qint64 count, const char*& data) {
    // Comparing against the bytes left, not pos_ + count, avoids overflow for huge counts. A
    // failed take leaves pos_ where it was.
    if (count < 0 || count > data_.size() - pos_) return stop();
    data = data_.data() + pos_;
    pos_ += qsizetype(count);
    return true;
}

bool ImageReader::takeInt32(qint32& value) {
    const char* p;
    if (!take(4, p)) return false;
    value = readLe<qint32>(p);
    return true;
}

bool ImageReader::readHead() {
    const char* p;
    if (!take(3, p)) return false;
    if (std::memcmp(p, "Ver", 3) == 0) {
        version_ = 1;
        // A header cut inside its version double moves the cursor to the end, so the column count
        // that follows fails and marks the image damaged.
        if (data_.size() - pos_ >= 8 && take(8, p)) {
            const double v = readDouble(p);
            if (v >= 1) version_ = v; // also false for NaN
        } else {
            pos_ = data_.size();
        }
    } else {
        // Without "Ver" the image is the oldest layout: the cursor goes back so the first four
        // bytes are read as the column count.
        pos_ = 0;
        version_ = 0;
    }

    qint32 count;
    if (!takeInt32(count)) return false;
    // Each descriptor needs at least 9 bytes, so 90 bytes left allow at most 10 columns. A larger
    // count is damage and is caught before anything is reserved.
    if (count < 0 || count > (data_.size() - pos_) / kMinDescriptorBytes) return stop();
    // What the descriptors will cost is known from their bytes alone: a head too large to hold is
    // refused before any of it is kept.
    headBytes_ = measureDescriptors(count);
    if (headBytes_ > memoryBudget_)
        throw db::Error(QStringLiteral("The table image is too large to load: its %1 columns would take %2 MB of "
                                       "memory, more than the %3 MB allowed.")
                            .arg(count)
                            .arg((headBytes_ + (1 << 20) - 1) >> 20)
                            .arg(memoryBudget_ >> 20));
    columns_.reserve(size_t(count));
    for (qint32 i = 0; i < count; ++i) {
        if (!take(8, p)) return false;
        ImageColumn column;
        column.size = readLe<qint32>(p);
        column.code = readLe<qint16>(p + 4);
        const qint16 nameLength = readLe<qint16>(p + 6);
        // A length above 255 throws. The other bad descriptor values only end the image as
        // damaged.
        if (nameLength > kMaxNameLength) throw db::Error(QStringLiteral("The data is incorrect"));
        if (nameLength < 1 || column.size < 0) return stop();
        if (!take(nameLength, p)) return false;
        // The name leaves out the terminating zero and is cut at any earlier zero.
        QByteArrayView name(p, nameLength - 1);
        if (const qsizetype zero = name.indexOf('\0'); zero >= 0) name.truncate(zero);
        column.name = fromAnsi(name);
        columns_.push_back(std::move(column));
    }
    fixedBytes_.clear();
    for (const ImageColumn& column : columns_)
        fixedBytes_.push_back(isText(column.code) || isBlob(column.code) ? -1
                                                                          : (version_ >= 1 ? 1 : 0) + fixedSize(column));
    headRead_ = true;
    // rowsStart_ lets restartRows come back here for a second pass over the rows.
    rowsStart_ = pos_;
    return true;
}

qint64 ImageReader::measureDescriptors(qint32 count) const {
    // Per column: its descriptor, its slot in the row being read and in a loader's column map,
    // and its name on the heap. Reading stops where readHead would.
    constexpr qint64 kPerColumn = qint64(sizeof(ImageColumn)) + qint64(sizeof(QVariant)) + qint64(sizeof(int)) + 1;
    qint64 bytes = 0;
    qsizetype at = pos_;
    // Stops at the first descriptor readHead would reject or that runs past the end, so a damaged
    // head is measured only up to there.
    for (qint32 i = 0; i < count && data_.size() - at >= 8; ++i) {
        const qint16 nameLength = readLe<qint16>(data_.data() + at + 6);
        if (nameLength < 1 || nameLength > kMaxNameLength) break;
        // A name length of 4 (three characters and the zero) costs kPerColumn plus 6 bytes of
        // UTF-16 plus kValueHeapOverhead. A name length of 1, an empty name, costs kPerColumn
        // only.
        bytes += kPerColumn + (nameLength > 1 ? 2 * qint64(nameLength - 1) + kValueHeapOverhead : 0);
        at += 8 + nameLength;
    }
    return bytes;
}

void ImageReader::restartRows() {
    if (!headRead_) return;
    pos_ = rowsStart_;
    // Clears the damage from the previous pass, so damaged() reports only the new one.
    damaged_ = false;
}

template <typename Slot> bool ImageReader::readColumns(Slot slot) {
    // There are no rows without a successful head or without columns, and none once the cursor is
    // at the end.
    if (!headRead_ || columns_.empty() || pos_ >= data_.size()) return false;
    const qsizetype start = pos_;
    for (size_t i = 0; i < columns_.size(); ++i) {
        QVariant* value = slot(i);
        // A fixed value is stepped over by its known size when it is unwanted or when measuring,
        // since fixed values add no heap cost.
        if (const qint64 fixed = fixedBytes_[i]; fixed >= 0 && (!value || measuring())) {
            // Nothing to decode or to measure: the value's bytes are stepped over.
            if (fixed > data_.size() - pos_) return stop();
            pos_ += qsizetype(fixed);
            continue;
        }
        QVariant unused;
        // An unwanted text or blob still goes through readValue, which steps over its counted
        // bytes into a throwaway slot.
        if (!readValue(columns_[i], value != nullptr, value ? *value : unused)) return false;
    }
    // Only columns of zero-size values in the oldest layout can take less; such rows carry
    // nothing, and there could be endlessly many of them.
    if (pos_ - start < qsizetype(columns_.size())) return stop();
    return true;
}

bool ImageReader::readRow(std::vector<QVariant>& values, const std::vector<bool>& wanted) {
    if (!headRead_ || columns_.empty() || pos_ >= data_.size()) return false;
    // A measure keeps no values: one slot takes what each would be.
    QVariant unused;
    // Resets to one null per column, so unwanted columns come back null and no previous row's
    // value carries over.
    if (!measuring()) values.assign(columns_.size(), QVariant());
    return readColumns([&](size_t i) -> QVariant* {
        // An empty `wanted` reads every column, while a `wanted` shorter than the columns skips
        // the columns past its end.
        if (!wanted.empty() && (i >= wanted.size() || !wanted[i])) return nullptr;
        return measuring() ? &unused : &values[i];
    });
}

bool ImageReader::readRowInto(std::vector<QVariant>& row, const std::vector<int>& target) {
    // `target` needs one entry per column, and every non-negative entry must index `row`.
    return readColumns([&](size_t i) { return target[i] >= 0 ? &row[size_t(target[i])] : nullptr; });
}

bool ImageReader::skipRow(const std::vector<bool>& wanted, qint64& heapBytes) {
    // Setting heapBytes_ switches every read into measuring for this row only, and it is cleared
    // again before returning.
    heapBytes_ = &heapBytes;
    std::vector<QVariant> none;
    const bool read = readRow(none, wanted);
    heapBytes_ = nullptr;
    return read;
}

bool ImageReader::readValue(const ImageColumn& column, bool wanted, QVariant& value) {
    if (isText(column.code)) return readText(column, wanted, value);
    if (isBlob(column.code)) return readBlob(column, wanted, value);
    return readFixed(column, wanted, value);
}

bool ImageReader::readFixed(const ImageColumn& column, bool wanted, QVariant& value) {
    const char* p;
    bool present = true;
    if (version_ >= 1) {
        if (!take(1, p)) return false;
        // Only a flag byte of exactly 1 marks a value present. The oldest layout has no flags, so
        // every fixed value there counts as present.
        present = *p == 1;
    }
    // The bytes are consumed even for a null or unwanted value, which keeps the cursor on the next
    // column.
    if (!take(fixedSize(column), p)) return false;
    // Fixed values live inside the row's own slots: nothing to measure.
    if (present && wanted && !measuring()) value = decodeFixed(column.code, p);
    return true;
}

bool ImageReader::readText(const ImageColumn& column, bool wanted, QVariant& value) {
    const bool wide = column.code == ImageCode::WideString;
    const char* p;
    qint32 count;
    // Images before version 1.85 have no null flag: text is an int32 count followed by that many
    // bytes, or that many characters for wide text.
    if (version_ < 1.85) {
        // Older writers counted a terminating zero: a value is there when the count exceeds 1.
        if (!takeInt32(count)) return false;
        if (count < 0) return stop();
        if (wide) {
            // A count of 0 or 1 is an empty value, and no characters are read for it.
            if (count <= 1) return true;
            if (!take(1, p) || !take(2 * qint64(count), p)) return false;
            if (wanted) setText(value, [&] { return untilZero(wideText(p, count)); }, count);
        } else {
            if (!take(count, p)) return false;
            // The count includes the terminating zero, so the decoded text is cut at the first
            // zero.
            if (wanted && count > 1)
                setText(value, [&] { return untilZero(fromAnsi(QByteArrayView(p, count))); }, count);
        }
        return true;
    }
    if (!take(1, p)) return false;
    // Any flag other than 1 means null, and no count or characters follow.
    if (*p != 1) return true;
    if (!takeInt32(count)) return false;
    // Wide text counts characters of two bytes each, while ANSI text counts bytes.
    if (!take(wide ? 2 * qint64(count) : qint64(count), p)) return false;
    if (wanted)
        setText(
            value, [&] { return wide ? wideText(p, count) : fromAnsi(QByteArrayView(p, count)); }, count);
    return true;
}

template <typename Decode> void ImageReader::setText(QVariant& value, Decode decode, qint64 chars) {
    // Measuring charges each character as two bytes of QString storage plus the per-value
    // overhead, and never decodes.
    if (measuring())
        *heapBytes_ += 2 * chars + kValueHeapOverhead;
    else
        value = decode();
}

bool ImageReader::readBlob(const ImageColumn& column, bool wanted, QVariant& value) {
    const char* p;
    qint32 count;
    // The bytes are stepped over before the wanted check, so an unwanted blob is never decoded.
    if (!takeInt32(count) || !take(count, p)) return false;
    if (!wanted) return true;
    const bool text = column.code == ImageCode::Memo || column.code == ImageCode::FormattedMemo;
    if (measuring()) {
        *heapBytes_ += (text ? 2 : 1) * qint64(count) + kValueHeapOverhead;
        return true;
    }
    // Empty, not null: the image does not tell the two apart.
    if (text)
        value = fromAnsi(QByteArrayView(p, count));
    else
        value = QByteArray(p, count);
    return true;
}

} // namespace memdata
