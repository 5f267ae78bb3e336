/*
 * Tests ImageReader and ImageWriter, the table image format, by comparing exact bytes, mostly
 * built with the test::ImageBytes helper. readAll drives a reader the way a caller would: the head
 * first, then rows until readRow fails, then the damaged flag. The cases cover a writer's output
 * byte for byte, every version layout a reader accepts and every column type code. They also cover
 * how text is narrowed to Windows-1252 and which UnwritableText collector is told about lost
 * characters. Truncated and lying images must end like a cut file, without large allocations,
 * while an over-long column name throws db::Error instead.
 */
#include "image_bytes.h"
#include "platform/db/error.h"
#include "platform/memdata/table_image.h"
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace memdata {
namespace {

using test::ImageBytes;
using Rows = std::vector<std::vector<QVariant>>;

// Everything readAll gathers from one image, so each test compares a whole read with one
// expectation.
struct ReadResult {
    bool head = false;
    double version = -1;
    std::vector<ImageColumn> columns;
    Rows rows;
    bool damaged = false;
};

// The version and columns are taken whether or not the head was read; rows stop at the first
// failed readRow, and damaged is asked only after that.
ReadResult readAll(QByteArrayView image) {
    ImageReader reader(image);
    ReadResult result;
    result.head = reader.readHead();
    result.version = reader.version();
    result.columns = reader.columns();
    std::vector<QVariant> values;
    while (reader.readRow(values))
        result.rows.push_back(values);
    result.damaged = reader.damaged();
    return result;
}

// One integer column "Key" of size 4 and one row holding 7 give 32 bytes; reading them back
// reports version 1.91.
TEST(TableImage, ExampleImageByteForByte) {
    QByteArray written;
    ImageWriter writer(written, {imageColumn(test::fieldDef("Key", db::FieldType::Integer))});
    writer.writeRow({7});
    EXPECT_EQ(written.toHex(), test::keyExample().toHex());
    ASSERT_EQ(written.size(), 32);

    const ReadResult read = readAll(test::keyExample());
    EXPECT_TRUE(read.head);
    EXPECT_DOUBLE_EQ(read.version, 1.91);
    EXPECT_EQ(read.columns, (std::vector<ImageColumn>{{"Key", ImageCode::Integer, 4}}));
    EXPECT_EQ(read.rows, (Rows{{7}}));
    EXPECT_FALSE(read.damaged);
}

// One small image per layout. Columns: text "Name" (width 10), integer "Qty", wide text "W".
// Row 1 holds "ab", 5, "hi"; row 2 holds no text and no quantity.
TEST(TableImage, ReadsEveryVersionLayout) {
    // Oldest text layout: a count that includes the terminating zero, so "ab" is written as 3 and
    // "ab\0".
    const auto oldText = [](ImageBytes& b, QByteArrayView withZero) {
        b.i32(qint32(withZero.size())).raw(withZero);
    };
    // Oldest wide text: a count of UTF-16 units including the zero, and the bytes only when the
    // count is above 1, after a 0xEE byte; "hi" is count 3 with 6 bytes.
    const auto oldWide = [](ImageBytes& b, qint32 count, QByteArrayView utf16) {
        b.i32(count);
        if (count > 1) b.u8(0xEE).raw(utf16);
    };
    // "hi" in UTF-16 little-endian with its zero unit.
    const QByteArray hi("h\0i\0\0\0", 6);

    struct Case {
        const char* name;
        QByteArray image;
        double version;
        Rows rows;
    };
    std::vector<Case> cases;
    {
        // No header: fixed values carry no flag and are always there; counts include a zero.
        ImageBytes b;
        // Codes 1, 3 and 20 are text, integer and wide text; in this layout a text's size is its
        // width plus 1, so width 10 is written as 11.
        b.i32(3).column("Name", 1, 11).column("Qty", 3, 4).column("W", 20, 11);
        oldText(b, QByteArray("ab\0", 3));
        b.i32(5);
        oldWide(b, 3, hi);
        oldText(b, QByteArray("\0", 1));
        // Without flags an integer is always present, so row 2's quantity reads back as 0 rather
        // than as no value.
        b.i32(0);
        oldWide(b, 0, {});
        // An image without a header reports version 0.
        cases.push_back({"no header", b, 0, {{"ab", 5, "hi"}, {{}, 0, {}}}});
    }
    for (const double version : {1.0, 1.5, 0.5}) {
        // Flags before fixed values; text as in the oldest layout. Below 1 counts as 1.
        ImageBytes b;
        // The version 0.5 is expected to read as 1.0 (std::max below), the 1.0 and 1.5 as written.
        b.header(version).i32(3).column("Name", 1, 11).column("Qty", 3, 4).column("W", 20, 11);
        oldText(b, QByteArray("ab\0", 3));
        b.int32(5);
        oldWide(b, 3, hi);
        b.i32(1).u8('z'); // a count of 1 is no value, whatever the byte
        b.null(4);
        oldWide(b, 1, {});
        cases.push_back({"before 1.85", b, std::max(version, 1.0), {{"ab", 5, "hi"}, {{}, {}, {}}}});
    }
    for (const auto& [version, width] : {std::pair{1.9, 11}, std::pair{1.91, 10}, std::pair{2.5, 10}}) {
        // Flags before text too; the descriptor's text width loses its extra 1 from 1.905.
        ImageBytes b;
        b.header(version).i32(3).column("Name", 1, width).column("Qty", 3, 4).column("W", 20, width);
        // From 1.85 a wide text is a flag, a count of characters without the zero (2 here) and 4
        // bytes, not the 3 units of the oldest layout.
        b.text("ab").int32(5).u8(1).i32(2).raw(hi.left(4));
        b.null().null(4).null();
        cases.push_back({"1.85 and later", b, version, {{"ab", 5, "hi"}, {{}, {}, {}}}});
    }

    // Every layout must give the same two rows and leave the image undamaged.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.version);
        const ReadResult read = readAll(c.image);
        EXPECT_TRUE(read.head);
        EXPECT_DOUBLE_EQ(read.version, c.version);
        ASSERT_EQ(read.columns.size(), 3u);
        EXPECT_EQ(read.columns[0].name, "Name");
        EXPECT_EQ(read.rows, c.rows);
        EXPECT_FALSE(read.damaged);
    }
}

// Codes the schema does not use are read by their own layouts, so the column after them stays
// in step; codes whose record layout is not fixed here (8, 22, 23) and unknown codes are
// skipped by the descriptor's size.
TEST(TableImage, ReadsEveryOtherTypeCode) {
    // valueBytes follow the column's flag byte; for blob codes they are the count and the bytes,
    // with no flag.
    struct Case {
        qint16 code;
        qint32 size;
        QByteArray valueBytes; // after the flag, or the blob's count and bytes
        QVariant expected;
    };
    // A little-endian 32-bit count, to prefix blob bytes and milliseconds.
    const auto le32 = [](qint32 v) { return ImageBytes().i32(v).bytes(); };
    // Expected readings: Word -1 is unsigned 65535, any nonzero Boolean is true, Time is
    // milliseconds since midnight (3723000 is 01:02:03); BCD, time stamp, FMT BCD and unknown
    // codes are skipped by size and read as no value.
    const Case cases[] = {
        {ImageCode::SmallInt, 2, ImageBytes().i16(-2), -2},
        {ImageCode::Word, 2, ImageBytes().i16(-1), 65535},
        {ImageCode::Boolean, 2, ImageBytes().i16(256), true},
        {ImageCode::Currency, 8, ImageBytes().f64(12.25), 12.25},
        {ImageCode::Bcd, 34, QByteArray(34, '\x11'), {}},
        {ImageCode::Time, 4, le32((1 * 3600 + 2 * 60 + 3) * 1000), QTime(1, 2, 3)},
        {ImageCode::Graphic, 0, le32(2) + "\x89P", QByteArray("\x89P")},
        {ImageCode::FormattedMemo, 0, le32(3) + "{\\r", QString("{\\r")},
        {ImageCode::ParadoxOle, 0, le32(1) + "o", QByteArray("o")},
        {ImageCode::DBaseOle, 0, le32(0), QByteArray("")},
        {ImageCode::TypedBinary, 0, le32(1) + "t", QByteArray("t")},
        {ImageCode::LargeInt, 8, ImageBytes().i64(-5'000'000'000), qlonglong(-5'000'000'000)},
        {ImageCode::TimeStamp, 16, QByteArray(16, '\x22'), {}},
        {ImageCode::FmtBcd, 34, QByteArray(34, '\x33'), {}},
        {99, 3, "abc", {}},
        {-4, 0, {}, {}},
    };
    // The odd column sits between integers 1 and 2, so a wrong skip would shift B off its value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Codes from Blob to TypedBinary carry no flag byte, so none is written for them.
        const bool blob = c.code >= ImageCode::Blob && c.code <= ImageCode::TypedBinary;
        ImageBytes b;
        b.header().i32(3).column("A", 3, 4).column("X", c.code, c.size).column("B", 3, 4);
        b.int32(1);
        if (!blob) b.u8(1);
        b.raw(c.valueBytes).int32(2);
        const ReadResult read = readAll(b);
        EXPECT_EQ(read.rows, (Rows{{1, c.expected, 2}}));
        EXPECT_FALSE(read.damaged);
    }
}

// A memo is written as a count and its bytes with no flag; é becomes 0xE9.
TEST(TableImage, WriterWritesTextAsAnsiWithQuestionMarks) {
    QByteArray written;
    ImageWriter writer(written, {imageColumn(test::fieldDef("Food", db::FieldType::String, 20)),
                                 imageColumn(test::fieldDef("Notes", db::FieldType::Memo))});
    // The euro sign is in Windows-1252; the CJK character and the emoji are not.
    writer.writeRow({QString::fromUtf16(u"\u20ac5 \u65e5\U0001F600"), QString::fromUtf16(u"caf\u00e9")});
    // The euro becomes 0x80; the CJK character and the emoji each become a single '?', the emoji's
    // two UTF-16 units included.
    const QByteArray expected = ImageBytes()
                                    .header()
                                    .i32(2)
                                    .column("Food", 1, 20)
                                    .column("Notes", 14, 0)
                                    .text("\x80"
                                          "5 ??")
                                    .i32(4)
                                    .raw("caf\xe9");
    EXPECT_EQ(written.toHex(), expected.toHex());
}

// Food and Unit are width-20 text, Notes a memo.
TEST(TableImage, TheColumnsWhoseTextLostCharactersAreCollectedByTheInnermostCollector) {
    const std::vector<ImageColumn> columns{imageColumn(test::fieldDef("Food", db::FieldType::String, 20)),
                                           imageColumn(test::fieldDef("Unit", db::FieldType::String, 20)),
                                           imageColumn(test::fieldDef("Notes", db::FieldType::Memo))};
    QByteArray written;
    // The outer collector is created first, so the inner one, while it exists, receives the
    // reports.
    UnwritableText outer;
    {
        UnwritableText inner;
        ImageWriter writer(written, columns);
        // A question mark of its own and the characters Windows-1252 has lose nothing.
        writer.writeRow({QString("what?"), QString::fromUtf16(u"\u20ac \u0152"), QString::fromUtf16(u"caf\u00e9")});
        // A literal '?' and characters Windows-1252 has are not losses.
        EXPECT_TRUE(inner.isEmpty());
        writer.writeRow({QString::fromUtf16(u"\u0100 \u0151"), QVariant(), QString::fromUtf16(u"\u03a9")});
        writer.writeRow({QString::fromUtf16(u"\U0001F600"), QVariant(), QVariant()});
        // Food loses characters in two rows but is listed once, in column order with Notes.
        EXPECT_EQ(inner.columns(), (QStringList{"Food", "Notes"}));
    }
    // With the inner collector gone, the outer one has still seen nothing; only the next write
    // reaches it.
    EXPECT_TRUE(outer.isEmpty());
    ImageWriter(written, columns).writeRow({QVariant(), QString::fromUtf16(u"\u65e5"), QVariant()});
    EXPECT_EQ(outer.columns(), QStringList{"Unit"});
}

// Day 1 is 0001-01-01, 1899-12-30 is day 693594 and day 738886 is 2024-01-01.
TEST(TableImage, DayNumbersCountFromYearOne) {
    EXPECT_EQ(imageDayNumber(QDate(1, 1, 1)), 1);
    EXPECT_EQ(imageDayNumber(QDate(1899, 12, 30)), 693594);
    EXPECT_EQ(imageDate(738886), QDate(2024, 1, 1));
}

// Every cut of a valid image: the rows that end before the cut come back, the cut row does not.
TEST(TableImage, EveryCutKeepsTheCompleteRowsBeforeIt) {
    ImageBytes b;
    b.header().i32(2).column("Name", 1, 10).column("Picture", 13, 0);
    const qsizetype headEnd = b.size();
    // Row 1: "first" and a 3-byte picture; row 2: no name and an empty picture; row 3: "x" and one
    // byte.
    b.text("first").i32(3).raw("abc");
    const qsizetype row1End = b.size();
    b.null().i32(0);
    const qsizetype row2End = b.size();
    b.text("x").i32(1).raw("z");

    // Every prefix of the image, from empty to whole.
    for (qsizetype cut = 0; cut <= b.size(); ++cut) {
        SCOPED_TRACE(cut);
        const ReadResult read = readAll(b.bytes().left(cut));
        EXPECT_EQ(read.head, cut >= headEnd);
        const size_t rows = cut >= b.size() ? 3 : cut >= row2End ? 2 : cut >= row1End ? 1 : 0;
        EXPECT_EQ(read.rows.size(), rows);
        const bool atBoundary = cut == headEnd || cut == row1End || cut == row2End || cut == b.size();
        // Only cuts that fall exactly after the head or after a row leave the reader undamaged;
        // cut 0 falls before the head and counts as damaged.
        EXPECT_EQ(read.damaged, !atBoundary);
    }
}

// Images whose counts lie. Each holds one good row before the lie where the lie is in a row.
struct Hostile {
    // What each image should give: the name for the trace, whether the head reads and how many
    // rows come before the lie.
    const char* name;
    QByteArray image;
    bool head;
    size_t rows;
};

std::vector<Hostile> hostileImages() {
    // One column "C" of the given code and size 0, then a good row and the lying one.
    const auto withRows = [](double version, qint16 code, const std::function<void(ImageBytes&)>& good,
                             const std::function<void(ImageBytes&)>& bad) {
        ImageBytes b;
        b.header(version).i32(1).column("C", code, 0);
        good(b);
        bad(b);
        return b.bytes();
    };
    // The largest positive 32-bit count, which a reader that trusted it would allocate about 2 GiB
    // for.
    const qint32 huge = 0x7FFFFFFF;
    const qint32 negative = -2;
    const auto goodText = [](ImageBytes& b) { b.text("ok"); };
    const auto goodOldText = [](ImageBytes& b) { b.i32(3).raw(QByteArray("ok\0", 3)); };
    const auto goodBlob = [](ImageBytes& b) { b.i32(2).raw("ok"); };
    std::vector<Hostile> cases = {
        {"negative column count", ImageBytes().header().i32(negative), false, 0},
        {"huge column count", ImageBytes().header().i32(huge).column("A", 3, 4), false, 0},
        {"column count beyond the bytes", ImageBytes().header().i32(3).column("A", 3, 4).column("B", 3, 4),
         false, 0},
        {"negative name length", ImageBytes().header().i32(1).i32(4).i16(3).i16(-7).raw("Key"), false, 0},
        {"zero name length", ImageBytes().header().i32(1).i32(4).i16(3).i16(0).raw("Key"), false, 0},
        {"negative size", ImageBytes().header().i32(1).column("A", 99, negative), false, 0},
        {"huge fixed size", ImageBytes().header().i32(1).column("A", 99, huge).u8(1).raw("abc"), true, 0},
        {"no bytes per row", ImageBytes().i32(1).column("A", 99, 0).raw("rest"), true, 0},
    };
    // Each lying count is tried in the text, wide text, old text, old wide text, blob and memo
    // layouts; the 1.91 text layouts put a flag byte before the count and the 1.5 ones do not.
    for (const qint32 count : {negative, huge}) {
        const auto text = [count](ImageBytes& b) { b.u8(1).i32(count).raw("abc"); };
        const auto oldText = [count](ImageBytes& b) { b.i32(count).raw("abc"); };
        const auto blob = [count](ImageBytes& b) { b.i32(count).raw("abc"); };
        cases.push_back({"text count", withRows(1.91, 1, goodText, text), true, 1});
        cases.push_back({"wide text count",
                         withRows(
                             1.91, 20, [](ImageBytes& b) { b.u8(1).i32(1).raw(QByteArray("o\0", 2)); }, text),
                         true, 1});
        cases.push_back({"old text count", withRows(1.5, 1, goodOldText, oldText), true, 1});
        cases.push_back({"old wide text count",
                         withRows(
                             1.5, 20, [](ImageBytes& b) { b.i32(0); }, oldText),
                         true, 1});
        cases.push_back({"blob count", withRows(1.91, 13, goodBlob, blob), true, 1});
        cases.push_back({"memo count", withRows(1.91, 14, goodBlob, blob), true, 1});
    }
    return cases;
}

// Every hostile image must report damage, keeping exactly the rows and head expected of it.
TEST(TableImage, HostileCountsEndTheImageAsACutWould) {
    for (const Hostile& h : hostileImages()) {
        SCOPED_TRACE(h.name);
        const ReadResult read = readAll(h.image);
        EXPECT_EQ(read.head, h.head);
        EXPECT_EQ(read.rows.size(), h.rows);
        EXPECT_TRUE(read.damaged);
    }
}

TEST(TableImageDeathTest, HostileCountsAllocateNothingLarge) {
    // With the address space capped a little above what the process uses, an allocation of a
    // count's size fails and ends the child with an uncaught bad_alloc.
    const auto child = [] {
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        FILE* statm = std::fopen("/proc/self/statm", "r");
        unsigned long pages = 0;
        // Exit code 2 when the process size cannot be read, which EXPECT_EXIT counts as a failure.
        if (!statm || std::fscanf(statm, "%lu", &pages) != 1) std::exit(2);
        std::fclose(statm);
        // statm gives pages, taken here as 4096 bytes each; the cap allows 256 MiB beyond the
        // current size, far less than a 0x7FFFFFFF count would ask for.
        limit.rlim_cur = rlim_t(pages) * 4096 + (256u << 20);
        setrlimit(RLIMIT_AS, &limit);
        for (const Hostile& h : hostileImages())
            readAll(h.image);
        std::exit(0);
    };
    // Reaching exit 0 means no hostile image asked for more than the cap.
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
}

TEST(TableImage, NameLongerThan255IsIncorrectData) {
    ImageBytes b;
    // A name length of 256 is refused by an exception from readHead, not by the damaged flag.
    b.header().i32(1).i32(4).i16(3).i16(256).raw(QByteArray(255, 'n')).u8(0);
    ImageReader reader(b);
    try {
        reader.readHead();
        FAIL() << "no error";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), "The data is incorrect");
    }
    // 255 (254 characters and the zero) is still a name.
    ImageBytes ok;
    // The name's 254 characters and its terminating zero make the 255 that are still accepted.
    ok.header().i32(1).column(QByteArray(254, 'n'), 3, 4).int32(1);
    EXPECT_EQ(readAll(ok).rows, (Rows{{1}}));
}

} // namespace
} // namespace memdata
