// A laid-out report: pages of drawing items, and the outline of its groups. Positions are whole
// micrometres, so that a thousand pages add up without drift and page dumps stay the same from run
// to run; what draws a page scales them to its device.
#pragma once

#include "report_def.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace chart {
class Chart;
}

namespace report {

// Millimetres to micrometres, to the nearest.
qint64 micrometres(double mm);

// The resolution text is measured and broken at. Every device draws a text with the font of this
// resolution, scaled to its own, so that a line is as wide on screen, in a picture and in print as
// the layout measured it: a font of a device's own size is wider at some resolutions and narrower
// at others, and would be cut by the box the layout made.
inline constexpr double kTextDpi = 1200;

struct Box {
    qint64 x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Box&) const = default;
};

enum class ItemKind { Text, Shape, Line, Image, Chart };

struct DrawItem {
    ItemKind kind = ItemKind::Text;
    Box box;
    // Text
    QString text;
    FontDef font;
    QColor colour = Qt::black;
    QColor back; // invalid: transparent
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wrap = false;
    QVariant raw; // the value before its picture, for spreadsheets
    // Shape and line
    ShapeKind shape = ShapeKind::Rectangle;
    QColor pen = Qt::black; // invalid: no outline
    qint64 penWidth = 250;
    QColor brush; // invalid: not filled
    bool vertical = false;
    // Image: the stored JPEG bytes as they are
    QByteArray jpeg;
    // Chart: a copy of the chart as it was filled for this place
    std::shared_ptr<const chart::Chart> chart;
};

struct Page {
    qint64 width = 0, height = 0;
    Orientation orientation = Orientation::Portrait;
    std::vector<DrawItem> items;
};

struct OutlineEntry {
    QString text;
    int level = 0;
    int page = 0; // 0-based
    qint64 y = 0;
    bool operator==(const OutlineEntry&) const = default;
};

struct Document {
    std::vector<Page> pages;
    std::vector<OutlineEntry> outline;
};

// The page as text, one line per item (its kind, its rectangle in tenths of a millimetre, its font
// and text), after a first line with the page's size: what golden tests compare.
QStringList dumpPage(const Page& page);

} // namespace report
