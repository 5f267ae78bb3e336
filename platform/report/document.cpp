/*
 * Converts millimetres to whole micrometres and writes a laid-out page as plain text lines for
 * golden tests to compare. dumpPage walks the page's items in order and gives each one line. Each
 * line holds the item's kind, its box in tenths of a millimetre, and a tail that depends on the
 * kind: the font and text for a text, the shape number, the line direction, the picture's byte
 * count, or the first chart series' points.
 */
#include "document.h"

#include "platform/chart/chart.h"

#include <cmath>

namespace report {

// std::llround rounds halves away from zero, so 0.0005 mm becomes 1 µm and -0.0005 mm becomes -1
// µm.
qint64 micrometres(double mm) { return qint64(std::llround(mm * 1000)); }

namespace {

// Tenths of a millimetre, to the nearest.
QString tenths(qint64 um) { return QString::number(qint64(std::llround(double(um) / 100))); }

// The flags always follow in the order b, i, u, so the same font always gives the same text. For
// example, a bold italic 10-point Arial gives "Arial/10/b/i".
QString fontText(const FontDef& f) {
    QString s = QStringLiteral("%1/%2").arg(f.family).arg(f.size);
    if (f.bold) s += QStringLiteral("/b");
    if (f.italic) s += QStringLiteral("/i");
    if (f.underline) s += QStringLiteral("/u");
    return s;
}

QString kindText(ItemKind kind) {
    switch (kind) {
    case ItemKind::Text: return QStringLiteral("text");
    case ItemKind::Shape: return QStringLiteral("shape");
    case ItemKind::Line: return QStringLiteral("line");
    case ItemKind::Image: return QStringLiteral("image");
    case ItemKind::Chart: return QStringLiteral("chart");
    }
    return {};
}

} // namespace

QStringList dumpPage(const Page& page) {
    QStringList lines{QStringLiteral("page %1 %2").arg(tenths(page.width), tenths(page.height))};
    for (const DrawItem& item : page.items) {
        QString what;
        switch (item.kind) {
        // Newlines are written as the two characters \n so that a text item still takes exactly
        // one line of the dump.
        case ItemKind::Text: what = fontText(item.font) + u' ' + QString(item.text).replace(u'\n', QStringLiteral("\\n")); break;
        case ItemKind::Shape: what = QStringLiteral("- %1").arg(int(item.shape)); break;
        case ItemKind::Line: what = item.vertical ? QStringLiteral("- vertical") : QStringLiteral("- across"); break;
        case ItemKind::Image: what = QStringLiteral("- %1 bytes").arg(item.jpeg.size()); break;
        case ItemKind::Chart: {
            QStringList points;
            // Only the first series is listed. With no chart, or a chart without series, the tail
            // is "- " alone, and a point without a y value shows as label=null.
            if (item.chart && item.chart->seriesCount() > 0)
                for (const chart::Point& p : item.chart->series(0).points())
                    points << QStringLiteral("%1=%2").arg(p.label, p.y ? QString::number(*p.y) : QStringLiteral("null"));
            what = QStringLiteral("- ") + points.join(u' ');
            break;
        }
        }
        // Each box value is rounded to the nearest tenth of a millimetre; for example, x = 12345
        // µm is 123.45 tenths, written as 123.
        lines << QStringLiteral("%1 %2 %3 %4 %5 %6")
                     .arg(kindText(item.kind), tenths(item.box.x), tenths(item.box.y), tenths(item.box.width),
                          tenths(item.box.height), what);
    }
    return lines;
}

} // namespace report
