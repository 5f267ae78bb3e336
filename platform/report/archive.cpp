#include "archive.h"
#include "output.h"
#include "render.h"

#include "platform/chart/chart.h"
#include "platform/chart/chart_file.h"
#include "platform/imaging/jpeg.h"
#include "platform/ui/checked_file.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/program_folder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <utility>
#include <vector>
#include <zlib.h>

namespace report {

namespace {

constexpr char kMagic[8] = {'P', 'E', 'L', 'M', 'O', 'R', 'A', 'F'};
// 2: a checksum of the contents follows the version. 3: a chart keeps its design.
constexpr quint32 kVersion = 3;
constexpr quint32 kFirstVersionWithChecksum = 2;
constexpr quint32 kFirstVersionWithChartDesign = 3;

// Caps, far above any report's needs, that keep a hostile file from asking for much memory.
constexpr qint64 kMaxFileBytes = qint64(1024) * 1024 * 1024;
constexpr quint32 kMaxStringBytes = 1024 * 1024;
constexpr quint32 kMaxImageBytes = 64 * 1024 * 1024;
constexpr quint32 kMaxPages = 100000;
constexpr quint32 kMaxItemsPerPage = 100000;
constexpr qint64 kMaxItems = 20000000;
constexpr quint32 kMaxOutline = 1000000;
constexpr quint32 kMaxTitleLines = 100;
constexpr quint32 kMaxSeries = 256;
constexpr quint32 kMaxPoints = 100000;
constexpr qint64 kMaxLength = 10000000; // micrometres: 10 m
// A chart's design is a few kilobytes of text, its title's lines kept beside it.
constexpr quint32 kMaxDesignBytes = 256 * 1024;

// The fewest bytes one record of each kind takes, to check counts against the bytes left.
constexpr qint64 kMinPage = 8 + 8 + 1 + 4;
constexpr qint64 kMinItem = 1 + 4 * 8;
constexpr qint64 kMinOutline = 4 + 4 + 4 + 8;
constexpr qint64 kMinString = 4;
constexpr qint64 kMinSeries = 1 + 4 + 4 + 5 + 4;
constexpr qint64 kMinPoint = 8 + 1 + 8 + 4 + 5;

// What the pieces of a read archive take in memory besides what the reader counts of them one by
// one (the allocator's share, a shared pointer's control block, a container's slot).
constexpr qint64 kAllocationOverhead = 32;
// A chart's own parts that its model does not list (axes, legend, titles).
constexpr qint64 kChartOverhead = 4096;
// What a chart's design takes while it is read: its lines, each setting's key and value, the
// series it lists.
constexpr qint64 kDesignReadBytesPerByte = 64;

// What drawing a page takes in time, counted in the work units of kPageDrawingBudget (about a
// microsecond each), from what the page holds: an item is a few; a text is laid out letter by
// letter; a font family a page names for the first time is looked for among the system's fonts
// (one it does not have among all of them); a chart's axes, legend and titles; each point of a
// chart by its kind (a pie's or a gauge's slice is a filled arc with its legend line, a bar a
// rectangle, a line's point a joint and its marker); a picture's every pixel decoded, and for a
// progressive picture each byte of coefficients its scans fill again and again.
constexpr qint64 kItemWork = 5;
constexpr qint64 kTextByteWorkPer1024 = 512;
constexpr qint64 kFontFamilyWork = 2500;
constexpr qint64 kChartWork = 1000;
qint64 pointWork(chart::SeriesKind kind) {
    switch (kind) {
    case chart::SeriesKind::Pie:
    case chart::SeriesKind::Gauge: return 750;
    case chart::SeriesKind::Bar:
    case chart::SeriesKind::HorizBar: return 100;
    case chart::SeriesKind::Line:
    case chart::SeriesKind::FastLine: return 18;
    }
    return 750;
}
// What a chart's design asks to draw beside each point, counted once the design is read: a mark
// is a callout formatted, measured and drawn, its text laid out letter by letter (a picture's
// every letter, the few digits a number adds, a point's label), and a pie's callouts are placed
// round it besides; a line's marker is a shape filled over its area, a square's the quickest and
// a polygon's the slowest; a line's pen wider than a pixel is stroked as a band along each segment.
constexpr qint64 kMarkWork = 60;
constexpr qint64 kMarkLetterWork = 5;
constexpr qint64 kPieMarkWork = 220;
// The letters a number adds to its picture's at most (digits of ±10¹², signs, separators).
constexpr qint64 kNumberLetters = 24;
struct MarkerWork {
    qint64 each, pixelsPerWork;
};
MarkerWork markerWork(chart::PointStyle style) {
    switch (style) {
    case chart::PointStyle::Square:
        return {45, 280};
    case chart::PointStyle::Circle:
        return {50, 60};
    default:
        return {95, 35};
    }
}
constexpr qint64 kWidePenWork = 25;
constexpr qint64 kPenWorkPer10Pixels = 25;
constexpr qint64 kPixelsPerWork = 200;
constexpr qint64 kCoefficientBytesPerWork = 40;

QString tooLongToDraw(int page) {
    return QStringLiteral("page %1 would take too long to draw").arg(page + 1);
}

// What drawing takes beside what a page holds once read. A text is laid out whole as it is drawn
// (its glyphs, their places and advances, its lines), and what the output keeps of it grows with
// it (a PDF page holds every glyph drawn on it until the page ends): so much for each byte of it.
constexpr qint64 kDrawnTextBytesPerByte = 48;
// A chart point drawn: its path or its marker, its label, and what the output keeps of them (an
// SVG or HTML export writes each as text). A pie's or a gauge's slice is a shape of its own with
// its callout; a bar a rectangle; a line's point a corner of one path.
qint64 drawnPointBytes(chart::SeriesKind kind) {
    switch (kind) {
    case chart::SeriesKind::Pie:
    case chart::SeriesKind::Gauge: return 8192;
    case chart::SeriesKind::Bar:
    case chart::SeriesKind::HorizBar: return 1024;
    case chart::SeriesKind::Line:
    case chart::SeriesKind::FastLine: return 256;
    }
    return 8192;
}

enum class ValueKind : quint8 { None, Bool, Integer, Double, Text, Date, DateTime };

// zlib's CRC-32 of the bytes, taken in pieces that its 32-bit lengths can hold.
quint32 checksum(QByteArrayView bytes) {
    uLong sum = crc32(0, nullptr, 0);
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype piece = std::min<qsizetype>(bytes.size() - at, qsizetype(1) << 30);
        sum = crc32(sum, reinterpret_cast<const Bytef*>(bytes.data() + at), uInt(piece));
        at += piece;
    }
    return quint32(sum);
}

class Writer {
public:
    QByteArray bytes;
    // The program's own temporary archive: every item of a page is kept as it was laid out.
    bool spool = false;

    void u8(quint8 v) { bytes.append(char(v)); }
    void u32(quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        bytes.append(b, 4);
    }
    void i32(qint32 v) { u32(quint32(v)); }
    void i64(qint64 v) {
        char b[8];
        qToLittleEndian(v, b);
        bytes.append(b, 8);
    }
    void f64(double v) {
        quint64 raw;
        std::memcpy(&raw, &v, 8);
        i64(qint64(raw));
    }
    void blob(const QByteArray& b) {
        u32(quint32(b.size()));
        bytes.append(b);
    }
    // Whole: a text longer than a file's reader takes is refused by it, never cut unsaid.
    void string(const QString& s) { blob(s.toUtf8()); }
    void colour(const QColor& c) {
        u8(c.isValid() ? 1 : 0);
        u32(c.isValid() ? c.rgba() : 0);
    }
    void box(const Box& b) {
        i64(b.x);
        i64(b.y);
        i64(b.width);
        i64(b.height);
    }
    void value(const QVariant& v) {
        if (!v.isValid() || v.isNull()) return u8(quint8(ValueKind::None));
        switch (v.typeId()) {
        case QMetaType::Bool: u8(quint8(ValueKind::Bool)); u8(v.toBool() ? 1 : 0); return;
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt:
            u8(quint8(ValueKind::Integer)); i64(v.toLongLong()); return;
        case QMetaType::Double: case QMetaType::Float: u8(quint8(ValueKind::Double)); f64(v.toDouble()); return;
        case QMetaType::QDate: u8(quint8(ValueKind::Date)); i64(v.toDate().toJulianDay()); return;
        case QMetaType::QDateTime: u8(quint8(ValueKind::DateTime)); i64(v.toDateTime().toMSecsSinceEpoch()); return;
        default: u8(quint8(ValueKind::Text)); string(v.toString()); return;
        }
    }
};

// Why a read stopped.
struct Refused {
    QString why;
};

QString tooMuchMemory(qint64 budget) {
    return QStringLiteral("it would take more than %1 MB of memory").arg(budget >> 20);
}

// The file is read in pieces of this size as it is parsed: a copy of the whole file beside the
// pages it holds would double what an archive takes to read. A piece is made anew for each page read
// again, and one under the allocator's mapping threshold (128 KiB) comes from its heap: one of a
// megabyte was mapped and faulted in page by page each time, a tenth of the time a page of pictures
// took to read.
constexpr qint64 kReadPiece = qint64(64) << 10;

class Reader {
public:
    Reader(QIODevice& device, qint64 size, qint64 memoryBudget)
        : device_(device), size_(size), memoryBudget_(memoryBudget) {}

    qint64 left() const { return size_ - pos_; }

    // zlib's CRC-32 of the rest of the file, read in pieces; the reader then goes on where it was.
    quint32 checksumOfRest() {
        const qint64 from = device_.pos();
        uLong sum = crc32(0, nullptr, 0);
        sum =
            crc32(sum, reinterpret_cast<const Bytef*>(buffer_.constData() + at_), uInt(buffer_.size() - at_));
        QByteArray piece(std::min(kReadPiece, unbuffered()), Qt::Uninitialized);
        while (!piece.isEmpty()) {
            const qint64 got = device_.read(piece.data(), piece.size());
            if (got < 0) unreadable();
            if (got == 0) break;
            sum = crc32(sum, reinterpret_cast<const Bytef*>(piece.constData()), uInt(got));
        }
        if (!device_.seek(from)) unreadable();
        return quint32(sum);
    }

    // Counts what the next piece of the archive will take in memory before it is allocated: an
    // item takes several times its bytes in the file, so counts alone do not bound a read.
    void spend(qint64 bytes) {
        held_ += bytes;
        if (held_ > memoryBudget_) throw Refused{tooMuchMemory(memoryBudget_)};
        peak_ = std::max(peak_, held_);
    }

    // Counts what drawing the page being read will take beside what it holds (its bitmap in a
    // picture export, its pictures decoded, its texts laid out), so that a page small in its file
    // that would take more than the budget to draw is refused as it is read. It is checked with
    // what the page holds at the page's end, when that is known to fit. A page read again after
    // the archive was opened was counted then, and is not again.
    void startDrawing(int page, qint64 bitmap) {
        page_ = page;
        drawing_ = 0;
        work_ = 0;
        families_.clear();
        spendToDraw(bitmap);
    }
    void spendToDraw(qint64 bytes) {
        if (countDrawing_) drawing_ += bytes;
    }
    // Counts the time drawing the page takes; a page that would take longer than its budget is
    // refused as soon as it is known to, before the rest of it is read.
    void workToDraw(qint64 work) {
        if (!countDrawing_) return;
        work_ += work;
        if (work_ > kPageDrawingBudget) throw Refused{tooLongToDraw(page_)};
    }
    // A font family the page names, told apart by a hash of its bytes: the first time the page
    // names one, drawing looks for it.
    void countFontFamily(QByteArrayView bytes) {
        if (!countDrawing_) return;
        const size_t hash = qHash(bytes);
        if (families_.contains(hash)) return;
        families_.insert(hash);
        workToDraw(kFontFamilyWork);
    }
    // A picture of the page: what its decode takes, in memory and in time, is counted from its
    // header alone. Nothing is decoded: a page of many large pictures is refused before any is,
    // and one shown or printed decodes its pictures once, as it is drawn; a picture that does not
    // decode is said by what draws it.
    void picture(const QByteArray& jpeg) {
        if (spool_) return;
        const qint64 decoded = imaging::jpegDecodeBytes(jpeg);
        const QSize size = imaging::jpegSize(jpeg);
        if (decoded < 0 || !size.isValid()) throw Refused{damagedPicture()};
        spendToDraw(decoded);
        const qint64 pixels = qint64(size.width()) * size.height();
        // What the decode keeps beside the picture's own pixels: a progressive one's coefficients.
        const qint64 coefficients = std::max<qint64>(0, decoded - 4 * pixels);
        workToDraw(pixels / kPixelsPerWork + coefficients / kCoefficientBytesPerWork);
    }
    // Refuses the page if drawing it would pass the budget beside what is held.
    void endDrawing() {
        if (held_ + drawing_ > memoryBudget_)
            throw Refused{QStringLiteral("page %1 would take more than %2 MB of memory to draw")
                              .arg(page_ + 1)
                              .arg(memoryBudget_ >> 20)};
        families_.clear();
        lastDrawing_ = std::exchange(drawing_, 0);
    }
    // What drawing the page read last was counted at.
    qint64 lastDrawing() const { return lastDrawing_; }
    void setDrawingCounted(bool counted) { countDrawing_ = counted; }
    // The program's own temporary archive, read back by the process that laid its pages out: they
    // come back as they were, whatever a file from elsewhere may not hold (a text past its cap, a
    // number that is not finite, a picture that will not decode, which drawing says as it says it
    // of held pages), and drawing them is not budgeted, as held pages' is not. Its memory is.
    void setSpool() {
        spool_ = true;
        countDrawing_ = false;
    }
    bool spool() const { return spool_; }

    // What the pieces read so far take; a piece let go is given back.
    qint64 held() const { return held_; }
    // The most they took at once since startPeak(): what reading a piece takes while it is read (a
    // chart's design) beside what it holds once read.
    void startPeak() { peak_ = held_; }
    qint64 peak() const { return peak_; }
    void release(qint64 bytes) { held_ -= bytes; }
    // When checking only, texts are counted and passed over rather than decoded: what is not kept
    // need not be made.
    void setCheckingOnly(bool checkingOnly) { checkingOnly_ = checkingOnly; }
    // Bytes read from where the reader began.
    qint64 position() const { return pos_; }
    // The archive's version, which says what its records hold.
    quint32 version() const { return version_; }
    void setVersion(quint32 version) { version_ = version; }
    // zlib's CRC-32 of the bytes read since startDigest(): what tells a page read again from its
    // place from another that the file holds there since. Not taken of the program's own temporary
    // archive, which nothing else reaches (a page of pictures took a fifth longer to read with it).
    void startDigest() {
        digestPending();
        digest_ = crc32(0, nullptr, 0);
    }
    quint32 digest() {
        digestPending();
        return quint32(digest_);
    }

    void need(qint64 n) {
        if (n > left()) throw Refused{QStringLiteral("it ends before its contents do")};
    }
    quint8 u8() { return quint8(*take(1)); }
    quint32 u32() { return qFromLittleEndian<quint32>(take(4)); }
    qint32 i32() { return qint32(u32()); }
    qint64 i64() { return qFromLittleEndian<qint64>(take(8)); }
    double f64() {
        const quint64 raw = quint64(i64());
        double v;
        std::memcpy(&v, &raw, 8);
        if (!spool_ && !std::isfinite(v)) throw Refused{QStringLiteral("a number is not a number")};
        return v;
    }
    QByteArray blob(quint32 cap, const char* what) {
        const quint32 n = u32();
        if (n > cap) throw Refused{QStringLiteral("%1 is longer than %2 bytes").arg(QLatin1String(what)).arg(cap)};
        if (qint64(n) > left()) throw Refused{QStringLiteral("%1 runs past the end of the file").arg(QLatin1String(what))};
        spend(qint64(n) + kAllocationOverhead);
        // Straight from the file into its own bytes, past the pieces the rest is read in.
        QByteArray b(qsizetype(n), Qt::Uninitialized);
        digestPending();
        const qsizetype buffered = std::min<qsizetype>(buffer_.size() - at_, n);
        std::memcpy(b.data(), buffer_.constData() + at_, size_t(buffered));
        at_ += buffered;
        digestedTo_ = at_;
        for (qsizetype got = buffered; got < qsizetype(n);) {
            const qint64 read = device_.read(b.data() + got, qint64(n) - got);
            if (read < 0) unreadable();
            if (read == 0) throw Refused{QStringLiteral("it ends before its contents do")};
            got += read;
        }
        // zlib starts a digest anew when given no bytes at a null pointer, as an empty piece may be.
        if (n > 0 && !spool_) digest_ = crc32(digest_, reinterpret_cast<const Bytef*>(b.constData()), uInt(n));
        pos_ += n;
        return b;
    }
    // Decoded from the piece read: a copy of its bytes would be one more allocation per text.
    QString string() { return decoded(stringBytes()); }
    // A text's font family: a string, whose bytes are counted as a family the page names.
    QString fontFamily() {
        const QByteArrayView bytes = stringBytes();
        if (!bytes.isEmpty()) countFontFamily(bytes);
        return decoded(bytes);
    }
    // A string's bytes, as read: valid until the next read.
    QByteArrayView stringBytes() {
        const quint32 n = u32();
        if (n > kMaxStringBytes && !spool_)
            throw Refused{QStringLiteral("a text is longer than %1 bytes").arg(kMaxStringBytes)};
        if (qint64(n) > left()) throw Refused{QStringLiteral("a text runs past the end of the file")};
        if (n == 0) return {};
        // UTF-16 takes at most two bytes for each byte of UTF-8.
        spend(2 * qint64(n) + kAllocationOverhead);
        return QByteArrayView(take(n), n);
    }
    QString decoded(QByteArrayView bytes) const {
        return checkingOnly_ || bytes.isEmpty() ? QString() : QString::fromUtf8(bytes);
    }
    // A count of records of at least `minBytes` each, checked against the bytes left.
    quint32 count(quint32 cap, qint64 minBytes, const char* what) {
        const quint32 n = u32();
        if (n > cap) throw Refused{QStringLiteral("it holds more %1 than %2").arg(QLatin1String(what)).arg(cap)};
        if (qint64(n) * minBytes > left())
            throw Refused{QStringLiteral("its count of %1 runs past the end of the file").arg(QLatin1String(what))};
        return n;
    }
    template <typename E>
    E choice(E last) {
        const quint8 v = u8();
        if (v > quint8(last)) throw Refused{QStringLiteral("a value is out of range")};
        return E(v);
    }
    bool flag() { return choice<quint8>(1) != 0; }
    qint64 length() {
        const qint64 v = i64();
        if (v < -kMaxLength || v > kMaxLength) throw Refused{QStringLiteral("a length is out of range")};
        return v;
    }
    QColor colour() {
        const bool valid = flag();
        const QRgb rgba = u32();
        return valid ? QColor::fromRgba(rgba) : QColor();
    }
    Box box() {
        Box b;
        b.x = length();
        b.y = length();
        b.width = length();
        b.height = length();
        if (b.width < 0 || b.height < 0) throw Refused{QStringLiteral("a length is out of range")};
        return b;
    }
    QVariant value() {
        switch (choice(ValueKind::DateTime)) {
        case ValueKind::None: return {};
        case ValueKind::Bool: return flag();
        case ValueKind::Integer: return i64();
        case ValueKind::Double: return f64();
        case ValueKind::Text: return string();
        case ValueKind::Date: {
            const QDate d = QDate::fromJulianDay(i64());
            if (!d.isValid()) throw Refused{QStringLiteral("a value is out of range")};
            return d;
        }
        case ValueKind::DateTime: return QDateTime::fromMSecsSinceEpoch(i64());
        }
        return {};
    }

private:
    // The next n bytes (at most a text's cap), valid until the next read.
    const char* take(qint64 n) {
        need(n);
        if (buffer_.size() - at_ < n) fill(n);
        const char* bytes = buffer_.constData() + at_;
        at_ += n;
        pos_ += n;
        return bytes;
    }
    // Keeps what is left of the piece and reads on, so that at least n bytes are there.
    void fill(qint64 n) {
        digestPending();
        buffer_.remove(0, at_);
        at_ = 0;
        digestedTo_ = 0;
        const qsizetype kept = buffer_.size();
        // A small file takes no more than its own size.
        const qint64 want = std::max(n - kept, std::min(kReadPiece, unbuffered()));
        buffer_.resize(kept + want);
        qsizetype got = kept;
        while (got < n) {
            const qint64 read = device_.read(buffer_.data() + got, want - (got - kept));
            if (read < 0) unreadable();
            if (read == 0) break;
            got += read;
        }
        buffer_.resize(got);
        // The file is shorter than it said when it was opened.
        if (got < n) throw Refused{QStringLiteral("it ends before its contents do")};
    }
    // The bytes of the file not yet read into the piece.
    qint64 unbuffered() const { return left() - (buffer_.size() - at_); }
    [[noreturn]] void unreadable() { throw Refused{device_.errorString()}; }
    // The digest is taken of the piece read so far when asked for or before the piece moves on,
    // rather than at each number read.
    void digestPending() {
        // zlib starts a digest anew when given no bytes at a null pointer, as an empty piece may be.
        if (at_ > digestedTo_ && !spool_)
            digest_ = crc32(digest_, reinterpret_cast<const Bytef*>(buffer_.constData() + digestedTo_),
                            uInt(at_ - digestedTo_));
        digestedTo_ = at_;
    }
    QString damagedPicture() const { return QStringLiteral("a picture on page %1 is damaged").arg(page_ + 1); }

    QIODevice& device_;
    qint64 size_;
    qint64 pos_ = 0;
    QByteArray buffer_; // the piece of the file being read
    qsizetype at_ = 0;  // where in it
    qsizetype digestedTo_ = 0; // how far into it the digest is taken
    uLong digest_ = crc32(0, nullptr, 0);
    qint64 memoryBudget_;
    qint64 held_ = 0;
    qint64 peak_ = 0;
    bool checkingOnly_ = false;
    bool countDrawing_ = true;
    bool spool_ = false;
    quint32 version_ = kVersion;
    int page_ = 0;          // the page being read
    qint64 drawing_ = 0;    // what drawing it takes, as counted so far
    qint64 lastDrawing_ = 0;
    qint64 work_ = 0;           // the time drawing it takes, as counted so far
    QSet<size_t> families_;     // the hashes of the font families it names
};

// The chart's design as its files keep it: its axes (a date axis and its format), its series'
// markers, marks and pens, its background and legend, what the page showed beside the points. Its
// title's lines are kept before it with the caps of every text, and are left out of it when they
// would make it longer than a design may be; a design longer still is not kept, and the chart
// comes back as an archive without designs shows it.
QByteArray chartDesign(const chart::Chart& c) {
    QByteArray design = chart::writeChartDefinition(c);
    if (design.size() > qsizetype(kMaxDesignBytes)) {
        chart::Chart untitled(c);
        chart::Title title = untitled.title();
        title.text.clear();
        untitled.setTitle(title);
        design = chart::writeChartDefinition(untitled);
    }
    return design.size() > qsizetype(kMaxDesignBytes) ? QByteArray() : design;
}

void writeChart(Writer& w, const chart::Chart& c) {
    const QStringList lines = c.title().text.mid(0, kMaxTitleLines);
    w.u32(quint32(lines.size()));
    for (const QString& line : lines) w.string(line);
    const int seriesCount = std::min(c.seriesCount(), int(kMaxSeries));
    w.u32(quint32(seriesCount));
    for (int s = 0; s < seriesCount; ++s) {
        const chart::Series& series = c.series(s);
        w.u8(quint8(series.kind()));
        w.string(series.name());
        w.string(series.title());
        w.colour(series.colour());
        const auto& points = series.points();
        const size_t n = std::min(points.size(), size_t(kMaxPoints));
        w.u32(quint32(n));
        for (size_t i = 0; i < n; ++i) {
            w.f64(points[i].x);
            w.u8(points[i].y ? 1 : 0);
            w.f64(points[i].y.value_or(0));
            w.string(points[i].label);
            w.colour(points[i].colour);
        }
    }
    w.blob(chartDesign(c));
}

// A number's or a date's picture is a few letters: one longer is no picture a chart is drawn with.
constexpr qsizetype kMaxPictureLetters = 255;

// Whether every setting of a chart's design is within what a chart is drawn with: sizes in pixels
// and points that the editor and the renderer keep to, so that a crafted design cannot ask for a
// pen or a marker metres wide, an axis of more labels than a page holds, or a mark or a label
// pictured by pages of text.
bool withinRange(const chart::Chart& c) {
    const auto in = [](double v, double lo, double hi) { return v >= lo && v <= hi; };
    const auto picture = [](const QString& p) { return p.size() <= kMaxPictureLetters; };
    const auto axisIn = [&](const chart::Axis& a) {
        return in(a.minimum, -1e12, 1e12) && in(a.maximum, -1e12, 1e12) && in(a.increment, 0, 1e12) &&
               in(a.labelAngle, -360, 360) && picture(a.valueFormat) && picture(a.dateTimeFormat) &&
               (a.increment == 0 || a.automatic || std::abs(a.maximum - a.minimum) / a.increment <= 1000);
    };
    const QFont& font = c.title().font;
    const chart::PrintMargins& m = c.printMargins();
    if (!axisIn(c.leftAxis()) || !axisIn(c.bottomAxis()) || !in(font.pointSizeF(), -1, 1000) ||
        !in(font.pixelSize(), -1, 1000) || !in(c.zoomPen().width, 0, 100) ||
        !in(c.title().position.x(), -1e6, 1e6) || !in(c.title().position.y(), -1e6, 1e6))
        return false;
    for (int margin : {m.left, m.top, m.right, m.bottom})
        if (!in(margin, 0, 45)) return false;
    for (int s = 0; s < c.seriesCount(); ++s) {
        const chart::Series& series = c.series(s);
        const chart::Gauge& g = series.gauge();
        if (!in(series.barWidthPercent(), 0, 100) || !in(series.pointer().horizSize, 0, 100) ||
            !in(series.pointer().vertSize, 0, 100) || !in(series.linePen().width, 0, 100) ||
            !in(g.minimum, -1e12, 1e12) || !in(g.maximum, -1e12, 1e12) || !in(g.totalAngle, -360, 360) ||
            !in(g.rotation, -360, 360) || !in(g.handDistance, -1000, 1000) ||
            !picture(series.marks().valueFormat) || !picture(series.marks().percentFormat))
            return false;
    }
    return true;
}

// What drawing a series takes beside its points, by what its design asks: marks and their texts,
// a line's markers and its pen. `labelBytes` are those of its points' labels together, a letter
// each at most.
qint64 designWork(const chart::Series& series, qint64 points, qint64 labelBytes) {
    qint64 work = 0;
    const chart::Marks& marks = series.marks();
    if (marks.visible) {
        const qint64 picture = std::max(marks.valueFormat.size(), marks.percentFormat.size());
        const bool labelled = marks.style == chart::MarksStyle::Label ||
                              marks.style == chart::MarksStyle::LabelValue ||
                              marks.style == chart::MarksStyle::LabelPercent;
        const qint64 placing = series.kind() == chart::SeriesKind::Pie ? kPieMarkWork : 0;
        work += points * (kMarkWork + placing + (picture + kNumberLetters) * kMarkLetterWork) +
                (labelled ? labelBytes * kMarkLetterWork : 0);
    }
    const chart::Pointer& pointer = series.pointer();
    if (series.kind() == chart::SeriesKind::Line && pointer.visible) {
        const MarkerWork marker = markerWork(pointer.style);
        // Sizes are half the marker's width and height.
        const qint64 pixels = 4 * qint64(pointer.horizSize) * pointer.vertSize;
        work += points * (marker.each + pixels / marker.pixelsPerWork);
    }
    const bool line =
        series.kind() == chart::SeriesKind::Line || series.kind() == chart::SeriesKind::FastLine;
    const int width = series.linePen().width;
    if (line && series.linePen().visible && width > 1)
        work += points * (kWidePenWork + qint64(width) * kPenWorkPer10Pixels / 10);
    return work;
}

std::shared_ptr<const chart::Chart> readChart(Reader& r) {
    r.spend(qint64(sizeof(chart::Chart)) + kChartOverhead);
    QStringList titleLines;
    const quint32 lines = r.count(kMaxTitleLines, kMinString, "title lines");
    r.spend(qint64(lines) * qint64(sizeof(QString)));
    for (quint32 i = 0; i < lines; ++i) titleLines << r.string();
    struct KeptSeries {
        chart::SeriesKind kind;
        QString name, title;
        QColor colour;
        std::vector<chart::Point> points;
        size_t nameHash = 0;
        qint64 labelBytes = 0;
    };
    std::vector<KeptSeries> kept;
    const quint32 seriesCount = r.count(kMaxSeries, kMinSeries, "series");
    r.spend(qint64(seriesCount) * (qint64(sizeof(chart::Series)) + kAllocationOverhead));
    kept.reserve(seriesCount);
    for (quint32 s = 0; s < seriesCount; ++s) {
        KeptSeries& series = kept.emplace_back();
        series.kind = r.choice(chart::SeriesKind::Gauge);
        // A reading that only checks the archive decodes no text: the name is compared with the
        // design's by its bytes' hash.
        const QByteArrayView name = r.stringBytes();
        series.nameHash = qHash(name);
        series.name = r.decoded(name);
        series.title = r.string();
        series.colour = r.colour();
        const quint32 n = r.count(kMaxPoints, kMinPoint, "points");
        r.spend(qint64(n) * qint64(sizeof(chart::Point)));
        r.spendToDraw(qint64(n) * drawnPointBytes(series.kind));
        r.workToDraw(qint64(n) * pointWork(series.kind));
        series.points.resize(n);
        for (chart::Point& p : series.points) {
            p.x = r.f64();
            const bool hasY = r.flag();
            const double y = r.f64();
            if (hasY) p.y = y;
            const QByteArrayView label = r.stringBytes();
            series.labelBytes += label.size();
            p.label = r.decoded(label);
            p.colour = r.colour();
        }
    }
    auto made = std::make_shared<chart::Chart>();
    if (r.version() >= kFirstVersionWithChartDesign) {
        const QByteArray design = r.blob(kMaxDesignBytes, "a chart's design");
        // Its settings, once read, take about what their text does again.
        r.spend(design.size());
        if (!design.isEmpty()) {
            const qint64 reading = qint64(design.size()) * kDesignReadBytesPerByte;
            r.spend(reading);
            // It lists the series of the record, each by its name.
            bool same = chart::readChartDefinition(design, *made) && made->seriesCount() == int(seriesCount);
            for (quint32 s = 0; same && s < seriesCount; ++s)
                same = qHash(QByteArrayView(made->series(int(s)).name().toUtf8())) == kept[s].nameHash;
            if (!same) throw Refused{QStringLiteral("a chart's design is damaged")};
            if (!withinRange(*made)) throw Refused{QStringLiteral("a value is out of range")};
            r.release(reading);
            for (quint32 s = 0; s < seriesCount; ++s) {
                chart::Series& series = made->series(int(s));
                series.setKind(kept[s].kind);
                r.workToDraw(designWork(series, qint64(kept[s].points.size()), kept[s].labelBytes));
            }
        }
    }
    // Without a design (an archive written before charts kept theirs) a series takes the chart's
    // defaults; with one, what the points were drawn with, the names and colours kept beside them.
    for (quint32 s = 0; s < seriesCount; ++s) {
        KeptSeries& from = kept[s];
        chart::Series& series =
            made->seriesCount() > int(s) ? made->series(int(s)) : made->addSeries(from.kind, from.name);
        series.setKind(from.kind);
        series.setName(from.name);
        series.setTitle(from.title);
        series.setColour(from.colour);
        series.setPoints(std::move(from.points));
    }
    chart::Title title = made->title();
    title.text = titleLines;
    made->setTitle(title);
    return made;
}

bool drawable(const DrawItem& item) {
    return item.kind != ItemKind::Image || (item.jpeg.size() <= qsizetype(kMaxImageBytes) && imaging::isJpeg(item.jpeg));
}

void writeItem(Writer& w, const DrawItem& item) {
    w.u8(quint8(item.kind));
    w.box(item.box);
    switch (item.kind) {
    case ItemKind::Text:
        w.string(item.text);
        w.string(item.font.family);
        w.f64(item.font.size);
        w.u8(quint8((item.font.bold ? 1 : 0) | (item.font.italic ? 2 : 0) | (item.font.underline ? 4 : 0)));
        w.colour(item.colour);
        w.colour(item.back);
        w.u8(quint8(item.hAlign));
        w.u8(quint8(item.vAlign));
        w.u8(item.wrap ? 1 : 0);
        w.value(item.raw);
        break;
    case ItemKind::Shape:
        w.u8(quint8(item.shape));
        w.colour(item.pen);
        w.i64(item.penWidth);
        w.colour(item.brush);
        break;
    case ItemKind::Line:
        w.colour(item.pen);
        w.i64(item.penWidth);
        w.u8(item.vertical ? 1 : 0);
        break;
    case ItemKind::Image: w.blob(item.jpeg); break;
    case ItemKind::Chart:
        // The spool's pages get back the chart laid out in its place (SpooledPages keeps it).
        if (item.chart && !w.spool)
            writeChart(w, *item.chart);
        else writeChart(w, chart::Chart());
        break;
    }
}

DrawItem readItem(Reader& r) {
    r.workToDraw(kItemWork);
    DrawItem item;
    item.kind = r.choice(ItemKind::Chart);
    item.box = r.box();
    switch (item.kind) {
    case ItemKind::Text: {
        const qint64 before = r.position();
        item.text = r.string();
        r.spendToDraw((r.position() - before) * kDrawnTextBytesPerByte);
        r.workToDraw((r.position() - before) * kTextByteWorkPer1024 / 1024);
        item.font.family = r.fontFamily();
        item.font.size = r.f64();
        if (!r.spool() && (item.font.size <= 0 || item.font.size > 1000))
            throw Refused{QStringLiteral("a font size is out of range")};
        const quint8 style = r.choice<quint8>(7);
        item.font.bold = style & 1;
        item.font.italic = style & 2;
        item.font.underline = style & 4;
        item.colour = r.colour();
        item.back = r.colour();
        item.hAlign = r.choice(HAlign::Right);
        item.vAlign = r.choice(VAlign::Bottom);
        item.wrap = r.flag();
        item.raw = r.value();
        break;
    }
    case ItemKind::Shape:
        item.shape = r.choice(ShapeKind::Ellipse);
        item.pen = r.colour();
        item.penWidth = r.length();
        item.brush = r.colour();
        break;
    case ItemKind::Line:
        item.pen = r.colour();
        item.penWidth = r.length();
        item.vertical = r.flag();
        break;
    case ItemKind::Image:
        item.jpeg = r.blob(r.spool() ? std::numeric_limits<quint32>::max() : kMaxImageBytes, "a picture");
        r.picture(item.jpeg);
        break;
    case ItemKind::Chart:
        r.workToDraw(kChartWork);
        item.chart = readChart(r);
        break;
    }
    if ((item.kind == ItemKind::Shape || item.kind == ItemKind::Line) && item.penWidth < 0)
        throw Refused{QStringLiteral("a length is out of range")};
    return item;
}

QString message(const QString& path, const QString& why) {
    return QStringLiteral("The archive \"%1\" cannot be read: %2").arg(QDir::toNativeSeparators(path), why);
}

QString archiveFilter() { return QStringLiteral("Archive Files (*.raf)|*.raf"); }

// What a page read as it is asked for takes besides what its contents are counted at: the page and
// the shared pointer that holds it.
constexpr qint64 kKeptPageOverhead = qint64(sizeof(Page)) + kAllocationOverhead;
// One page's place in an archive read as its pages are asked for.
struct PageEntry {
    qint64 offset; // in the file
    qint64 bytes;  // in the file
    qint64 memory; // once read
    qint64 width, height;
    Orientation orientation;
    // zlib's CRC-32 of its bytes as the archive was opened: the file is read again at each page
    // turned to, and a file changed in place since (copied over, cut short, written into) is told
    // by it, rather than another archive's page shown as this one's.
    quint32 checksum;
};
// The most memory the pages kept after they were shown may take: a few pages of a dense report, so
// that turning back and forth reads nothing again.
constexpr qint64 kKeptPagesMemory = qint64(32) << 20;

void writePage(Writer& w, const Page& page) {
    w.i64(page.width);
    w.i64(page.height);
    w.u8(quint8(page.orientation));
    std::vector<const DrawItem*> items;
    for (const DrawItem& item : page.items)
        if (w.spool || drawable(item)) items.push_back(&item);
    w.u32(quint32(items.size()));
    for (const DrawItem* item : items)
        writeItem(w, *item);
}

void writeOutline(Writer& w, const std::vector<OutlineEntry>& outline) {
    w.u32(quint32(outline.size()));
    for (const OutlineEntry& e : outline) {
        w.string(e.text);
        w.i32(e.level);
        w.i32(e.page);
        w.i64(e.y);
    }
}

// The magic and the version; with the checksum that follows the version matched against the rest
// of the file, so that damage is told before anything of it is read, rather than shown as other
// pages.
void readHead(Reader& r, qint64 size) {
    if (size < qint64(sizeof kMagic)) throw Refused{QStringLiteral("it is not a report archive")};
    char magic[sizeof kMagic];
    for (char& c : magic)
        c = char(r.u8());
    if (std::memcmp(magic, kMagic, sizeof kMagic) != 0)
        throw Refused{QStringLiteral("it is not a report archive")};
    const quint32 version = r.u32();
    if (version > kVersion) throw Refused{QStringLiteral("it was written by a newer version of the program")};
    if (version == 0) throw Refused{QStringLiteral("it is not a report archive")};
    r.setVersion(version);
    if (version >= kFirstVersionWithChecksum) {
        const quint32 sum = r.u32();
        // The program's own temporary archive has no name: only the process that wrote it reaches
        // it. Its pages are still checked as they are read again, but not against digests.
        if (!r.spool() && sum != r.checksumOfRest())
            throw Refused{QStringLiteral("it is damaged: its contents do not match their checksum")};
    }
}

// A page; its items are kept only when `keep`, otherwise checked and counted alone. `items` counts
// the archive's items up to it.
Page readPage(Reader& r, int index, bool keep, qint64& items) {
    Page page;
    page.width = r.length();
    page.height = r.length();
    if (page.width <= 0 || page.height <= 0) throw Refused{QStringLiteral("a page has no size")};
    page.orientation = r.choice(Orientation::Landscape);
    r.startDrawing(index, pageImageBytes(page, kPageImageDpi));
    const quint32 n = r.count(kMaxItemsPerPage, kMinItem, "items");
    items += n;
    if (items > kMaxItems) throw Refused{QStringLiteral("it holds more items than %1").arg(kMaxItems)};
    r.spend(qint64(n) * qint64(sizeof(DrawItem)));
    if (keep) page.items.reserve(n);
    for (quint32 i = 0; i < n; ++i) {
        DrawItem item = readItem(r);
        if (keep) page.items.push_back(std::move(item));
    }
    r.endDrawing();
    return page;
}

std::vector<OutlineEntry> readOutline(Reader& r, quint32 pages) {
    const quint32 entries = r.count(kMaxOutline, kMinOutline, "outline entries");
    r.spend(qint64(entries) * qint64(sizeof(OutlineEntry)));
    std::vector<OutlineEntry> outline;
    outline.reserve(entries);
    for (quint32 i = 0; i < entries; ++i) {
        OutlineEntry e;
        e.text = r.string();
        e.level = r.i32();
        e.page = r.i32();
        e.y = r.length();
        if (e.level < 0 || e.level > 64 || e.page < 0 || e.page >= qint32(pages))
            throw Refused{QStringLiteral("an outline entry is out of range")};
        outline.push_back(e);
    }
    return outline;
}

// What the piece of an archive in `bytes` takes once read, read back by `read` as the reader reads
// it; Refused when the reader would refuse it within `budget` beside the `held` it holds already.
qint64 readBack(const QByteArray& bytes, qint64 budget, qint64 held,
                const std::function<void(Reader&)>& read) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Reader r(buffer, bytes.size(), budget);
    r.spend(held);
    r.setCheckingOnly(true);
    read(r);
    return r.held() - held;
}

quint32 checksum(quint32 sum, const QByteArray& bytes) {
    return quint32(crc32(sum, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

// An archive's head up to its page count, with a place for the checksum that follows the version
// (filled once the contents are written), and where its fields stand.
struct Head {
    Writer w;
    qsizetype checksumAt = 0, namedAt = 0, countAt = 0;
};
Head archiveHead(const QString& name) {
    Head head;
    head.w.bytes.append(kMagic, sizeof kMagic);
    head.w.u32(kVersion);
    head.checksumAt = head.w.bytes.size();
    head.w.u32(0);
    head.namedAt = head.w.bytes.size();
    head.w.string(name);
    head.countAt = head.w.bytes.size();
    return head;
}

} // namespace

QByteArray archiveBytes(const Document& document, const QString& name) {
    Head head = archiveHead(name);
    Writer& w = head.w;
    const qsizetype checksumAt = head.checksumAt;
    w.u32(quint32(document.pages.size()));
    for (const Page& page : document.pages)
        writePage(w, page);
    writeOutline(w, document.outline);
    qToLittleEndian(checksum(QByteArrayView(w.bytes).sliced(checksumAt + 4)), w.bytes.data() + checksumAt);
    return w.bytes;
}

QString writeArchive(const PageSource& pages, const QString& name, const QString& path, qint64 memoryBudget) {
    const int count = pages.pageCount();
    Head made = archiveHead(name);
    Writer& head = made.w;
    const qsizetype checksumAt = made.checksumAt, namedAt = made.namedAt, countAt = made.countAt;
    head.u32(quint32(count));
    Writer outline;
    writeOutline(outline, pages.outline());

    // Each piece is read back as Archive Reader reads it as it is written: a file the reader would
    // refuse is given up before it replaces anything, and one page at a time is held.
    QSaveFile file(path);
    if (const QString why = pelmo::ui::openChecked(file); !why.isEmpty()) return why;
    pelmo::ui::CheckedWrites writes(file);
    bool written = writes.put(head.bytes);
    quint32 sum = quint32(crc32(0, nullptr, 0));
    try {
        if (count > qint64(kMaxPages))
            throw Refused{QStringLiteral("it holds more pages than %1").arg(kMaxPages)};
        const QByteArray named = head.bytes.sliced(namedAt);
        sum = checksum(sum, named);
        qint64 fixed = readBack(named.first(countAt - namedAt), memoryBudget, 0, [](Reader& r) { r.string(); });
        fixed += qint64(count) * qint64(sizeof(PageEntry));
        fixed += readBack(outline.bytes, memoryBudget, fixed,
                          [count](Reader& r) { readOutline(r, quint32(count)); });
        qint64 items = 0;
        for (int p = 0; written && p < count; ++p) {
            Writer w;
            writePage(w, *pages.page(p));
            if (const QString failure = pages.failure(); !failure.isEmpty()) {
                file.cancelWriting();
                return QStringLiteral("The archive \"%1\" was not saved: %2")
                    .arg(QDir::toNativeSeparators(path), failure);
            }
            readBack(w.bytes, memoryBudget, fixed + kKeptPageOverhead,
                     [&](Reader& r) { readPage(r, p, false, items); });
            sum = checksum(sum, w.bytes);
            written = writes.put(w.bytes);
        }
        sum = checksum(sum, outline.bytes);
    } catch (const Refused& refused) {
        file.cancelWriting();
        return QStringLiteral("The archive \"%1\" was not saved: it could not be opened again: %2")
            .arg(QDir::toNativeSeparators(path), refused.why);
    }
    QByteArray sumBytes(4, Qt::Uninitialized);
    qToLittleEndian(sum, sumBytes.data());
    // The checksum goes back into the head once every page is written: the file is seeked to it.
    written = written && writes.put(outline.bytes) && writes.whole() && file.seek(checksumAt) &&
              writes.put(sumBytes);
    if (!written && writes.whole()) {
        const QString why = pelmo::ui::notWritten(file, path);
        file.cancelWriting();
        return why;
    }
    return pelmo::ui::commitChecked(file, writes, path);
}

QString writeArchive(const Document& document, const QString& name, const QString& path) {
    return writeArchive(DocumentPages(document), name, path);
}

namespace {

// Reads the archive whole from the device as it goes, `size` bytes from where the device stands.
std::optional<Archive> readArchiveFrom(QIODevice& device, qint64 size, QString* why, qint64 memoryBudget) {
    try {
        Reader r(device, size, memoryBudget);
        readHead(r, size);
        Archive archive;
        archive.name = r.string();
        const quint32 pages = r.count(kMaxPages, kMinPage, "pages");
        r.spend(qint64(pages) * qint64(sizeof(Page)));
        archive.document.pages.reserve(pages);
        qint64 items = 0;
        for (quint32 p = 0; p < pages; ++p)
            archive.document.pages.push_back(readPage(r, int(p), true, items));
        archive.document.outline = readOutline(r, pages);
        if (r.left() != 0) throw Refused{QStringLiteral("it goes on after its contents")};
        return archive;
    } catch (const Refused& refused) {
        if (why) *why = refused.why;
        return std::nullopt;
    }
}

} // namespace

std::optional<Archive> readArchive(const QByteArray& bytes, QString* why, qint64 memoryBudget) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readArchiveFrom(buffer, bytes.size(), why, memoryBudget);
}

namespace {

// Opens the file to be read and gives its size; Refused when it cannot be read or is larger than
// any archive.
qint64 openToRead(QFile& file, QIODevice::OpenMode mode = QIODevice::ReadOnly) {
    if (!file.open(mode)) throw Refused{file.errorString()};
    if (file.size() > kMaxFileBytes)
        throw Refused{QStringLiteral("it is larger than %1 bytes").arg(kMaxFileBytes)};
    return file.size();
}

std::optional<Archive> readArchiveFile(const QString& path, QString* why, qint64 memoryBudget) {
    QFile file(path);
    try {
        const qint64 size = openToRead(file);
        return readArchiveFrom(file, size, why, memoryBudget);
    } catch (const Refused& refused) {
        *why = refused.why;
        return std::nullopt;
    }
}

} // namespace

std::optional<Archive> loadArchive(const QString& path, QString* error, qint64 memoryBudget) {
    QString why;
    std::optional<Archive> archive = readArchiveFile(path, &why, memoryBudget);
    if (!archive && error) *error = message(path, why);
    return archive;
}

struct ArchivePages::State {
    QString path;
    QFile file;
    qint64 budget = 0;
    QString name;
    std::vector<PageEntry> index;
    std::vector<OutlineEntry> outline;
    quint32 version = 0; // what its records hold
    qint64 fixed = 0; // what the name, the index and the outline take
    struct Kept {
        int index;
        std::shared_ptr<const Page> page;
        qint64 memory;
    };
    std::deque<Kept> kept; // the page asked for last at the back
    qint64 keptMemory = 0;
    bool changed = false; // a page was found other than it was when opened
    bool spool = false;   // the program's own temporary archive, read through its descriptor
};

std::unique_ptr<ArchivePages> ArchivePages::open(const QString& path, QString* error, qint64 memoryBudget) {
    auto state = std::make_unique<State>();
    state->path = path;
    state->budget = memoryBudget;
    QFile& file = state->file;
    file.setFileName(path);
    return opened(std::move(state), error);
}

std::unique_ptr<ArchivePages> ArchivePages::openSpool(int descriptor, const QString& folder, QString* error,
                                                      qint64 memoryBudget) {
    auto state = std::make_unique<State>();
    state->path = folder;
    state->budget = memoryBudget;
    state->spool = true;
    if (!state->file.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered,
                          QFileDevice::DontCloseHandle) ||
        !state->file.seek(0)) {
        if (error) *error = message(folder, state->file.errorString());
        return nullptr;
    }
    return opened(std::move(state), error);
}

std::unique_ptr<ArchivePages> ArchivePages::opened(std::unique_ptr<State> state, QString* error) {
    const QString& path = state->path;
    const qint64 memoryBudget = state->budget;
    QFile& file = state->file;
    try {
        // Unbuffered: a page read again is read from the file as it is then, never from what a
        // read before left behind.
        const qint64 size =
            state->spool ? file.size() : openToRead(file, QIODevice::ReadOnly | QIODevice::Unbuffered);
        Reader r(file, size, memoryBudget);
        if (state->spool) r.setSpool();
        readHead(r, size);
        state->version = r.version();
        state->name = r.string();
        const quint32 pages = r.count(kMaxPages, kMinPage, "pages");
        r.spend(qint64(pages) * qint64(sizeof(PageEntry)));
        state->index.reserve(pages);
        // Every page is checked as it will be read, and what it takes counted, but none is kept.
        r.setCheckingOnly(true);
        qint64 items = 0, largest = 0;
        for (quint32 p = 0; p < pages; ++p) {
            const qint64 offset = r.position();
            const qint64 before = r.held();
            r.startPeak();
            r.spend(kKeptPageOverhead);
            r.startDigest();
            const Page page = readPage(r, int(p), false, items);
            // Read again, it may take what it took while it was read.
            const qint64 memory = r.peak() - before;
            r.release(r.held() - before);
            // Drawn, it takes what drawing it was counted at besides.
            largest = std::max(largest, memory + r.lastDrawing());
            state->index.push_back({offset, r.position() - offset, memory, page.width, page.height,
                                    page.orientation, r.digest()});
        }
        r.setCheckingOnly(false);
        state->outline = readOutline(r, pages);
        if (r.left() != 0) throw Refused{QStringLiteral("it goes on after its contents")};
        state->fixed = r.held();
        if (state->fixed + largest > memoryBudget) throw Refused{tooMuchMemory(memoryBudget)};
    } catch (const Refused& refused) {
        if (error) *error = message(path, refused.why);
        return nullptr;
    }
    return std::unique_ptr<ArchivePages>(new ArchivePages(std::move(state)));
}

ArchivePages::ArchivePages(std::unique_ptr<State> state) : state_(std::move(state)) {}
ArchivePages::~ArchivePages() = default;

const QString& ArchivePages::name() const {
    return state_->name;
}
int ArchivePages::pageCount() const {
    return int(state_->index.size());
}
const std::vector<OutlineEntry>& ArchivePages::outline() const {
    return state_->outline;
}
qint64 ArchivePages::memoryHeld() const {
    return state_->fixed + state_->keptMemory;
}

std::shared_ptr<const Page> ArchivePages::page(int index) const {
    State& s = *state_;
    const auto kept = std::find_if(s.kept.begin(), s.kept.end(),
                                   [index](const State::Kept& k) { return k.index == index; });
    if (kept != s.kept.end()) {
        State::Kept found = *kept;
        s.kept.erase(kept);
        s.kept.push_back(found);
        return found.page;
    }
    const PageEntry& entry = s.index.at(size_t(index));
    // Room is made before the page is read: what it takes was counted when the archive was opened.
    const qint64 room = std::min(kKeptPagesMemory, s.budget - s.fixed);
    while (!s.kept.empty() && s.keptMemory + entry.memory > room) {
        s.keptMemory -= s.kept.front().memory;
        s.kept.pop_front();
    }
    auto page = std::make_shared<Page>();
    try {
        if (!s.file.seek(entry.offset)) throw Refused{s.file.errorString()};
        // Held to what the page took when opened: a file changed since cannot ask for more.
        Reader r(s.file, entry.bytes, entry.memory);
        r.setVersion(s.version);
        r.startDigest();
        r.setDrawingCounted(false); // counted when the archive was opened
        if (s.spool) r.setSpool();
        qint64 items = 0;
        *page = readPage(r, index, true, items);
        if (r.left() != 0 || r.digest() != entry.checksum) throw Refused{};
    } catch (const Refused&) {
        // Only a page the file holds as it did when opened is shown: another's would be taken
        // for this archive's.
        s.changed = true;
        *page = Page();
        page->width = entry.width;
        page->height = entry.height;
        page->orientation = entry.orientation;
    }
    s.kept.push_back({index, page, entry.memory});
    s.keptMemory += entry.memory;
    return page;
}

QString ArchivePages::failure() const {
    if (!state_->changed) return {};
    return QStringLiteral("the archive \"%1\" has changed since it was opened")
        .arg(QDir::toNativeSeparators(state_->path));
}

bool ArchivePages::readWhole(Document& into, QString* error) const {
    // Page by page as they are shown, each checked against the index made at opening: the file
    // read whole again could be another archive copied over it.
    const State& s = *state_;
    qint64 whole = s.fixed;
    for (const PageEntry& entry : s.index)
        whole += entry.memory;
    const auto refuse = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("The archive \"%1\" cannot be held whole: %2")
                         .arg(QDir::toNativeSeparators(s.path), why);
        into = Document();
        return false;
    };
    if (whole > s.budget) return refuse(tooMuchMemory(s.budget));
    into.pages.clear();
    into.pages.reserve(s.index.size());
    for (int p = 0; p < pageCount(); ++p) {
        into.pages.push_back(*page(p));
        if (s.changed) return refuse(failure());
    }
    into.outline = s.outline;
    return true;
}

struct ArchiveStream::State {
    QIODevice& file;
    qint64 failedWrite = 0;
    qint64 countAt = 0;
    quint32 pages = 0;
    bool written = true;

    void write(const QByteArray& bytes) {
        if (written && file.write(bytes) != bytes.size()) {
            written = false;
            failedWrite = bytes.size();
        }
    }
};

ArchiveStream::ArchiveStream(QIODevice& file, const QString& name) : state_(new State{file}) {
    State& s = *state_;
    // Its checksum stays 0: the process that wrote it reads it back and does not ask it.
    Head head = archiveHead(name);
    s.countAt = head.countAt;
    head.w.u32(0); // the page count, once known
    s.write(head.w.bytes);
}

ArchiveStream::~ArchiveStream() = default;

bool ArchiveStream::add(const Page& page) {
    Writer w;
    w.spool = true;
    writePage(w, page);
    state_->write(w.bytes);
    ++state_->pages;
    return state_->written;
}

bool ArchiveStream::finish(const std::vector<OutlineEntry>& outline) {
    State& s = *state_;
    Writer w;
    writeOutline(w, outline);
    s.write(w.bytes);
    Writer count;
    count.u32(s.pages);
    return s.written && s.file.seek(s.countAt) && s.file.write(count.bytes) == 4;
}

qint64 ArchiveStream::failedWrite() const {
    return state_->failedWrite;
}

bool saveArchive(const PageSource& pages, const ViewOptions& options) {
    // An archive of no pages would open to nothing: it is refused as Print and the exports refuse it.
    if (pages.pageCount() == 0) {
        pelmo::ui::Dialogs::instance().information(nothingToPrint());
        return false;
    }
    pelmo::ui::FileDialogOptions dialog;
    dialog.title = QStringLiteral("Save Archive");
    dialog.folder = pelmo::ui::ProgramFolder::path();
    dialog.fileName = (options.archiveName.isEmpty() ? QStringLiteral("ReportArchive") : options.archiveName) +
                      QStringLiteral(".raf");
    dialog.filter = archiveFilter();
    dialog.defaultSuffix = QStringLiteral("raf");
    dialog.overwritePrompt = true;
    const auto choice = pelmo::ui::Dialogs::instance().saveFile(dialog);
    if (!choice) return false;
    const QString error = writeArchive(pages, options.name, choice->path);
    if (!error.isEmpty()) {
        pelmo::ui::Dialogs::instance().error(error);
        return false;
    }
    return true;
}

bool saveArchive(const Document& document, const ViewOptions& options) {
    return saveArchive(DocumentPages(document), options);
}

bool openArchive() {
    pelmo::ui::FileDialogOptions dialog;
    dialog.folder = pelmo::ui::ProgramFolder::path();
    dialog.filter = archiveFilter();
    dialog.defaultSuffix = QStringLiteral("raf");
    const auto choice = pelmo::ui::Dialogs::instance().openFile(dialog);
    if (!choice) return false;
    QString error;
    const std::unique_ptr<ArchivePages> archive = ArchivePages::open(choice->path, &error);
    if (!archive) {
        pelmo::ui::Dialogs::instance().error(error);
        return false;
    }
    ViewOptions view;
    view.name = archive->name().isEmpty() ? QFileInfo(choice->path).completeBaseName() : archive->name();
    view.archiveName = QFileInfo(choice->path).completeBaseName();
    view.zoom = Zoom::PageWidth;
    Viewer::instance().showPages(*archive, view);
    return true;
}

} // namespace report
