/*
 * Checks the grid export against one fixed table: the XML, HTML and text output must match stored
 * golden files, and the Excel output is read back record by record. Further tests pin the Excel
 * row limit, require that a failed file write leaves no file behind, and tie the save-dialog
 * filter string to the format indexes. Each test calls fixture() again, so no test sees another's
 * changes.
 */
#include "biff_reader.h"
#include "golden.h"
#include "platform/grid/biff4.h"
#include "platform/grid/export.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace grid;

namespace {

// Three foods in one group with a footer; the texts hold every character each format must escape.
ExportTable fixture() {
    // Rows are given as kind, nesting level, a caption used by group rows, the cell texts and the
    // typed cell values; the data rows and the group footer sit at level 1 under the level-0
    // group.
    ExportTable t;
    t.caption = QStringLiteral("Meals & <Totals>");
    t.columnList = {{QStringLiteral("Food"), 140, false},
                    {QStringLiteral("Amount"), 60, true},
                    {QStringLiteral("Day"), 120, false},
                    {QStringLiteral("Done"), 40, false}};
    using K = ExportRow::Kind;
    t.rows.push_back({K::Group, 0, QStringLiteral("Meal : Breakfast \"early\""), {}, {}});
    t.rows.push_back({K::Data,
                      1,
                      {},
                      {QStringLiteral("Beans & <Rice>"), QStringLiteral("1.50"),
                       QStringLiteral("Mon, 2024-Jan-01"), QStringLiteral("True")},
                      {QStringLiteral("Beans & <Rice>"), 1.5, QStringLiteral("Mon, 2024-Jan-01"), true}});
    t.rows.push_back(
        {K::Data,
         1,
         {},
         {QStringLiteral("Café \"crème\" 'au lait'"), QStringLiteral("2.00"),
          QStringLiteral("Tue, 2024-Jan-02"), QStringLiteral("False")},
         {QStringLiteral("Café \"crème\" 'au lait'"), 2, QStringLiteral("Tue, 2024-Jan-02"), false}});
    // The third food mixes a pipe, a CRLF, non-ASCII letters and a control character, and leaves
    // its other three cells empty both as text and as value.
    t.rows.push_back(
        {K::Data,
         1,
         {},
         {QStringLiteral("Pipe|line\r\nnext \u20ac \u4e2d \x01"), QString(), QString(), QString()},
         {QStringLiteral("Pipe|line\r\nnext \u20ac \u4e2d \x01"), QVariant(), QVariant(), QVariant()}});
    t.rows.push_back({K::GroupFooter, 1, {}, {QStringLiteral("3"), QStringLiteral("3.50"), {}, {}}, {3, 3.5}});
    t.rows.push_back(
        {K::Footer, 0, {}, {QStringLiteral("Count = 3"), QStringLiteral("Sum = 3.50"), {}, {}}, {}});
    return t;
}

} // namespace

TEST(Export, MarkupAndTextFormatsMatchGoldenFiles) {
    const ExportTable t = fixture();
    expectGolden(exportBytes(ExportFormat::Xml, t), QStringLiteral("fixture.xml"));
    expectGolden(exportBytes(ExportFormat::Html, t), QStringLiteral("fixture.html"));
    expectGolden(exportBytes(ExportFormat::Text, t), QStringLiteral("fixture.txt"));
}

TEST(Export, ExcelRecordsReadBack) {
    const QByteArray xls = exportBytes(ExportFormat::Excel, fixture());
    expectGolden(dumpBiff(xls).toUtf8(), QStringLiteral("fixture.xls.txt"));

    const std::vector<BiffRecord> records = readBiffRecords(xls);
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records.front().id, Biff4Writer::BOF);
    EXPECT_EQ(records.front().u16(2), 0x0010); // a worksheet
    EXPECT_EQ(records.back().id, Biff4Writer::EOF_);
    // DIMENSIONS holds the sheet's row and column extents; the header row is counted, so six table
    // rows give 7, and the fixture's four columns give 4.
    for (const BiffRecord& r : records)
        if (r.id == Biff4Writer::DIMENSIONS) {
            EXPECT_EQ(r.u16(2), 7); // header, group, three foods, group footer, footer
            EXPECT_EQ(r.u16(6), 4);
        }
}

TEST(Export, ExcelRefusesMoreRowsThanASheetHolds) {
    ExportTable t;
    t.columnList = {{QStringLiteral("A"), 64, false}};
    // MaxRows data rows plus the header row is one row more than a sheet holds, so this export
    // must throw.
    t.rows.assign(Biff4Writer::MaxRows, ExportRow{ExportRow::Kind::Data, 0, {}, {QStringLiteral("x")}, {}});
    EXPECT_THROW(exportBytes(ExportFormat::Excel, t), ExportError);
    t.rows.pop_back(); // with the header row the sheet is exactly full
    EXPECT_NO_THROW(exportBytes(ExportFormat::Excel, t));
}

// The target sits in a folder that does not exist, so the write fails; a later write into an
// existing folder must give exactly the bytes exportBytes returns.
TEST(Export, FailedWriteLeavesNoFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing-folder/grid.txt"));
    EXPECT_THROW(exportToFile(ExportFormat::Text, fixture(), path), ExportError);
    EXPECT_FALSE(QFile::exists(path));

    const QString good = dir.filePath(QStringLiteral("grid.txt"));
    exportToFile(ExportFormat::Text, fixture(), good);
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), exportBytes(ExportFormat::Text, fixture()));
}

TEST(Export, DialogFilterOrderMatchesFormats) {
    // The filter is description and pattern pairs joined by '|', so four formats give eight parts;
    // for the 1-based filter index k the pattern is part 2k-1, e.g. index 3 reads part 5. Indexes
    // 0 and 5 fall outside and give no format.
    const QStringList parts = exportFileFilter().split(u'|');
    ASSERT_EQ(parts.size(), 8);
    for (int index = 1; index <= 4; ++index) {
        const auto format = exportFormatOfFilterIndex(index);
        ASSERT_TRUE(format);
        EXPECT_EQ(parts.at(2 * index - 1), QStringLiteral("*.") + exportExtension(*format));
    }
    EXPECT_FALSE(exportFormatOfFilterIndex(0));
    EXPECT_FALSE(exportFormatOfFilterIndex(5));
}
