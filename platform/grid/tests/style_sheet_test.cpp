/*
 * Tests how style sheets are saved to and loaded from INI files, one section per sheet, for each
 * view kind. The tests check the exact text written, a round trip with fonts and bitmaps, skipped
 * foreign keys and refused damaged values, and that a file holding no styles is removed. They also
 * check conversion between stored BGR colour numbers, system colours and QColor.
 */
#include "platform/grid/style_sheet.h"
#include "platform/ui/ini_file.h"
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPalette>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace grid;

namespace {

// A file that cannot be opened reads as empty, so a missing file compares as an empty text.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeText(const QString& path, const QByteArray& text) {
    QFile f(path);
    // ASSERT_TRUE here ends only this helper; the calling test goes on, though its failure is
    // recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A real bitmap file, large enough that its hexadecimal text needs several keys.
QByteArray bitmapBytes() {
    QImage image(40, 20, QImage::Format_RGB32);
    // Channels stay below 256: x reaches 39, giving 234, and y reaches 19, giving 228, so every
    // pixel is a distinct valid colour.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 6, y * 12, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

} // namespace

TEST(StyleSheetIni, WritesTheDocumentedForm) {
    StyleSheet sheet(ViewKind::Table, QStringLiteral("Night"));
    // All four font flags set, which the written form shows as [BIUS].
    sheet.setStyle(
        QStringLiteral("Content"),
        {0x00C0FFEE, std::nullopt, StyleFont{QStringLiteral("Tahoma"), 8, true, true, true, true}, {}});
    sheet.setStyle(QStringLiteral("header"),
                   {std::nullopt, 255, std::nullopt, {}}); // names match ignoring case
    sheet.setStyle(QStringLiteral("Footer"), {});          // a style with nothing set
    sheet.setStyle(
        QStringLiteral("Selection"),
        {ColorValue(0x8000000D), ColorValue(0x8000000E), StyleFont{QStringLiteral("Arial"), 10}, {}});
    sheet.setStyle(QStringLiteral("BandHeader"), {1, 2, std::nullopt, {}}); // not an element of table views

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Night.tab"));
    saveStyleSheets(path, {sheet});
    // Keys are written in an order that is not the order of setStyle, "header" comes out as
    // "Header", the empty Footer is still written, and BandHeader is left out. 0x00C0FFEE is
    // written as 12648430.
    EXPECT_EQ(QString::fromUtf8(readAll(path)).toStdString(),
              "[Night]\n"
              "Content=12648430,default,Tahoma,8,[BIUS]\n"
              "Selection=-2147483635,-2147483634,Arial,10,[]\n"
              "Footer=default,default\n"
              "Header=default,255\n\n");
}

TEST(StyleSheetIni, RoundTripsEveryKindWithFontsAndBitmaps) {
    const QByteArray bitmap = bitmapBytes();
    // Each byte takes two hex digits, so more than 2 × 2047 digits needs at least three pieces.
    ASSERT_GT(bitmap.size() * 2, 2 * 2047); // three pieces at least

    struct Case {
        ViewKind kind;
        QString element;
    };
    const Case cases[] = {{ViewKind::Table, QStringLiteral("ContentEven")},
                          {ViewKind::Banded, QStringLiteral("BandHeader")},
                          {ViewKind::Card, QStringLiteral("CardBorder")}};
    QTemporaryDir dir;
    for (const Case& c : cases) {
        std::vector<StyleSheet> sheets{StyleSheet(c.kind, QStringLiteral("First")),
                                       StyleSheet(c.kind, QStringLiteral("Red, White, and Blue (VGA)"))};
        sheets[0].setStyle(
            c.element, {0x0000FF, 0xFFFFFF,
                        StyleFont{QStringLiteral("Name, with comma"), 12, true, false, false, true}, bitmap});
        sheets[0].setStyle(QStringLiteral("Background"),
                           {ColorValue(0x8000000F), std::nullopt, std::nullopt, bitmap.left(3)});
        sheets[1].setStyle(QStringLiteral("Content"),
                           {std::nullopt,
                            std::nullopt,
                            StyleFont{QStringLiteral("Courier New"), 9, false, true, true, false},
                            {}});

        const QString path = dir.filePath(QStringLiteral("sheet.") + styleFileExtension(c.kind));
        saveStyleSheets(path, sheets);
        // Equality covers every sheet, style, font and bitmap byte after the file is read back.
        EXPECT_EQ(loadStyleSheets(path, c.kind), sheets) << path.toStdString();

        // Pieces are at most 2047 characters and the first one is full.
        pelmo::ui::IniFile ini(path);
        EXPECT_EQ(ini.readString(QStringLiteral("First"), c.element + QStringLiteral("Bitmap0")).size(),
                  2047);
        EXPECT_TRUE(ini.valueExists(QStringLiteral("First"), c.element + QStringLiteral("Bitmap2")));
    }
}

TEST(StyleSheetIni, ReadingSkipsForeignKeysAndRefusesDamagedValues) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.ini"));
    // BandHeader is not a table element and Unknown is no element, so both are skipped rather than
    // refused.
    writeText(path, "[A]\nContent=255,default\nBandHeader=1,2\nUnknown=x\n");
    const std::vector<StyleSheet> sheets = loadStyleSheets(path, ViewKind::Table);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].caption(), QStringLiteral("A"));
    ASSERT_TRUE(sheets[0].style(QStringLiteral("Content")));
    EXPECT_EQ(sheets[0].style(QStringLiteral("Content"))->color, 255);
    EXPECT_EQ(sheets[0].style(QStringLiteral("BandHeader")), nullptr);

    const char* damaged[] = {
        "[A]\nContent=red,default\n",            // colour not a number
        "[A]\nContent=1\n",                      // one part only
        "[A]\nContent=1,2,Arial,8\n",            // font without its flags
        "[A]\nContent=1,2,Arial,big,[B]\n",      // size not a number
        "[A]\nContent=1,2,Arial,8,[BX]\n",       // unknown flag
        "[A]\nContent=1,2\nContentBitmap0=ABC\n" // odd number of hex digits
    };
    for (const char* text : damaged) {
        writeText(path, text);
        EXPECT_THROW(loadStyleSheets(path, ViewKind::Table), StyleSheetError) << text;
    }
}

TEST(StyleSheetIni, EmptySheetLeavesNoFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.ini"));
    // A file already there must be removed by a save that has nothing to write.
    writeText(path, "[Old]\nContent=1,2\n");
    saveStyleSheets(path, {StyleSheet(ViewKind::Banded, QStringLiteral("Nothing"))});
    EXPECT_FALSE(QFileInfo::exists(path)) << "the old sheet goes, no empty file takes its place";
    // An empty list of sheets must not recreate the file either.
    saveStyleSheets(path, {});
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(StyleColors, BgrValuesAndSystemColours) {
    // The low byte is red: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
    EXPECT_EQ(toQColor(0x00FF8000), QColor(0x00, 0x80, 0xFF));
    EXPECT_EQ(fromQColor(QColor(0x12, 0x34, 0x56)), 0x00563412);
    QPalette palette;
    palette.setColor(QPalette::Highlight, Qt::darkCyan);
    // A system colour number takes its colour from the palette given, here Highlight set to dark
    // cyan.
    EXPECT_EQ(toQColor(ColorValue(0x8000000D), palette), QColor(Qt::darkCyan));
    EXPECT_FALSE(toQColor(0x1FFFFFFF).isValid()); // "none"
}
