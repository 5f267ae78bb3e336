// HTML and XHTML of laid-out pages: every page a block of items placed where the page model puts
// them, in millimetres, so that the file shows what the preview shows.
#include "output.h"
#include "paged_export.h"

#include "platform/chart/renderer.h"
#include "platform/grid/markup_text.h"

#include <QBuffer>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgGenerator>

namespace report {

namespace {

constexpr int kSvgDpi = 96;

// Turns micrometres into a CSS millimetre length with three decimals, so one micrometre is kept,
// then trims trailing zeros and a bare point. For example 12500 gives "12.500", then "12.5mm", and
// 3000 gives "3.000", then "3.", then "3mm".
QString mm(qint64 um) {
    QString s = QString::number(double(um) / 1000.0, 'f', 3);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
    return s + QLatin1String("mm");
}

// A line break in the text breaks the line, or is a space where no break can stand (the title).
QString escaped(const QString& text, bool lineBreaks) {
    static const grid::MarkupSpacing breaks{QLatin1String("<br />"), QLatin1String("<br />"),
                                            QLatin1String("\t"), true};
    static const grid::MarkupSpacing spaces{QLatin1String(" "), QLatin1String(" "), QLatin1String("\t"),
                                            true};
    return grid::markupEscaped(text, lineBreaks ? breaks : spaces);
}

// Places an item by its box in micrometres, as offsets from the page's top left. This works
// because markupHead makes every div and img in a page absolute and the page relative.
QString placed(const Box& b) {
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
        .arg(mm(b.x), mm(b.y), mm(b.width), mm(b.height));
}

// Quotes and backslashes are dropped from the family so that the name cannot end the single-quoted
// CSS value early.
QString fontStyle(const FontDef& font) {
    QString family = font.family;
    family.remove(u'\'').remove(u'\\');
    QString s = QStringLiteral("font-family:'%1';font-size:%2pt;").arg(family, QString::number(font.size));
    if (font.bold) s += QLatin1String("font-weight:bold;");
    if (font.italic) s += QLatin1String("font-style:italic;");
    if (font.underline) s += QLatin1String("text-decoration:underline;");
    return s;
}

// The colour is always written, and the background only when one is set. Wrapping text keeps its
// spaces and wraps (pre-wrap), while other text stays on its own lines (pre). For bottom alignment
// the column flex box uses flex-end.
QString textElement(const DrawItem& item) {
    QString style =
        placed(item.box) + fontStyle(item.font) + QStringLiteral("color:%1;").arg(item.colour.name());
    if (item.back.isValid()) style += QStringLiteral("background:%1;").arg(item.back.name());
    if (item.hAlign != HAlign::Left)
        style += item.hAlign == HAlign::Center ? QLatin1String("text-align:center;")
                                               : QLatin1String("text-align:right;");
    if (item.vAlign != VAlign::Top)
        style +=
            QStringLiteral("display:flex;flex-direction:column;justify-content:%1;")
                .arg(item.vAlign == VAlign::Center ? QLatin1String("center") : QLatin1String("flex-end"));
    style += item.wrap ? QLatin1String("white-space:pre-wrap;") : QLatin1String("white-space:pre;");
    const QString body = escaped(item.text, true);
    // A flex box lays its text out as one child, so that line breaks stay inside it.
    const QString inner = item.vAlign == VAlign::Top ? body : QStringLiteral("<span>%1</span>").arg(body);
    return QStringLiteral("<div style=\"%1\">%2</div>").arg(style, inner);
}

// An invalid colour means no border at all; otherwise the pen width becomes a solid border in
// millimetres.
QString border(const QColor& colour, qint64 width) {
    return colour.isValid() ? QStringLiteral("%1 solid %2").arg(mm(width), colour.name())
                            : QStringLiteral("none");
}

// A rounded rectangle's corner radius is an eighth of its shorter side. For example, a 40000 by
// 16000 box gives 2000, which is "2mm".
QString shapeElement(const DrawItem& item) {
    QString style = placed(item.box) + QStringLiteral("border:%1;").arg(border(item.pen, item.penWidth));
    if (item.brush.isValid()) style += QStringLiteral("background:%1;").arg(item.brush.name());
    if (item.shape == ShapeKind::Ellipse)
        style += QLatin1String("border-radius:50%;");
    else if (item.shape == ShapeKind::RoundedRectangle)
        style += QStringLiteral("border-radius:%1;").arg(mm(std::min(item.box.width, item.box.height) / 8));
    return QStringLiteral("<div style=\"%1\"></div>").arg(style);
}

// A line without a pen gives no element, and markupPage then skips it. The box's cross size is set
// to zero, so the line is drawn only by its left or top border, as thick as the pen.
QString lineElement(const DrawItem& item) {
    if (!item.pen.isValid()) return {};
    Box b = item.box;
    (item.vertical ? b.width : b.height) = 0;
    return QStringLiteral("<div style=\"%1%2:%3;\"></div>")
        .arg(placed(b), item.vertical ? QLatin1String("border-left") : QLatin1String("border-top"),
             border(item.pen, item.penWidth));
}

// The JPEG bytes go inline as a base64 data URI, and object-fit keeps their proportions inside the
// box. XHTML needs the tag closed with " /".
QString imageElement(const DrawItem& item, bool xhtml) {
    return QStringLiteral(
               "<img style=\"%1object-fit:contain;\" alt=\"\" src=\"data:image/jpeg;base64,%2\"%3>")
        .arg(placed(item.box), QString::fromLatin1(item.jpeg.toBase64()),
             xhtml ? QLatin1String(" /") : QLatin1String(""));
}

// The chart as the renderer draws it, in SVG without its XML prolog so that it sits in the page.
QString chartElement(const DrawItem& item) {
    // There is no element without a chart or without room for one.
    if (!item.chart || item.box.width <= 0 || item.box.height <= 0) return {};
    // Micrometres to pixels at 96 dpi: a width of 254000 becomes 254000 × 96 / 25400 = 960.
    const QSizeF size(double(item.box.width) * kSvgDpi / 25400.0,
                      double(item.box.height) * kSvgDpi / 25400.0);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setResolution(kSvgDpi);
        svg.setSize(size.toSize());
        svg.setViewBox(QRectF(QPointF(0, 0), size));
        QPainter painter(&svg);
        chart::render(*item.chart, painter, QRectF(QPointF(0, 0), size));
    }
    QString svg = QString::fromUtf8(buffer.data());
    // When no "<svg" is found, indexOf gives -1, and clamping it to 0 keeps the whole text.
    svg = svg.mid(std::max<qsizetype>(0, svg.indexOf(QLatin1String("<svg"))));
    // The picture fills its place on the page whatever size the generator gave it.
    static const QRegularExpression size_(QStringLiteral("<svg\\s+width=\"[^\"]*\"\\s+height=\"[^\"]*\""));
    svg.replace(size_, QStringLiteral("<svg width=\"100%\" height=\"100%\""));
    return QStringLiteral("<div style=\"%1\">%2</div>").arg(placed(item.box), svg.trimmed());
}

} // namespace

// The opening of the file, up to the open body. markupPage output follows it, one per page, then
// markupTail, as markupDocument does. Pages are centred on grey with a 5 mm gap, and each breaks
// to a new sheet when printed.
QByteArray markupHead(const QString& title, bool xhtml) {
    QString out;
    if (xhtml)
        out += QLatin1String(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
            "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
            "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">\n<head>\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />\n");
    else
        out += QLatin1String("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"UTF-8\">\n");
    out += QStringLiteral("<title>%1</title>\n").arg(escaped(title, false));
    out += QLatin1String(
        "<style type=\"text/css\">\n"
        "body { background: #808080; margin: 0; padding: 5mm 0; }\n"
        ".page { position: relative; overflow: hidden; background: #ffffff; margin: 0 auto 5mm auto; "
        "page-break-after: always; }\n"
        ".page div, .page img { position: absolute; box-sizing: border-box; overflow: hidden; margin: 0; }\n"
        "</style>\n</head>\n<body>\n");
    return out.toUtf8();
}

// Items are written in the page's order, so a later one lies over an earlier one. An empty
// element, such as a line without a pen or a chart without room, adds nothing.
QByteArray markupPage(const Page& page, bool xhtml) {
    QString out = QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2;\">\n")
                      .arg(mm(page.width), mm(page.height));
    for (const DrawItem& item : page.items) {
        QString element;
        switch (item.kind) {
        case ItemKind::Text:
            element = textElement(item);
            break;
        case ItemKind::Shape:
            element = shapeElement(item);
            break;
        case ItemKind::Line:
            element = lineElement(item);
            break;
        case ItemKind::Image:
            element = imageElement(item, xhtml);
            break;
        case ItemKind::Chart:
            element = chartElement(item);
            break;
        }
        if (!element.isEmpty()) out += element + u'\n';
    }
    out += QLatin1String("</div>\n");
    return out.toUtf8();
}

QByteArray markupTail() {
    return QByteArrayLiteral("</body>\n</html>\n");
}

// The whole file held in memory at once, head, every page, then tail.
QByteArray markupDocument(const Document& document, const QString& title, bool xhtml) {
    QByteArray out = markupHead(title, xhtml);
    for (const Page& page : document.pages)
        out += markupPage(page, xhtml);
    return out + markupTail();
}

} // namespace report
