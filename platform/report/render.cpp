#include "render.h"

#include "platform/chart/chart.h"
#include "platform/chart/renderer.h"
#include "platform/imaging/jpeg.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>
#include <QTransform>
#include <cmath>
#include <optional>

namespace report {

namespace {

constexpr double kUmPerInch = 25400.0;

// Page micrometres to the target's device pixels.
struct Mapping {
    QRectF target;
    double sx = 1, sy = 1;
    double x(qint64 um) const { return target.x() + double(um) * sx; }
    double y(qint64 um) const { return target.y() + double(um) * sy; }
    QRectF rect(const Box& b) const { return {x(b.x), y(b.y), double(b.width) * sx, double(b.height) * sy}; }
    double dpi() const { return sy * kUmPerInch; }
};

// The font as the layout measured it: its size in pixels of the text resolution, whatever the
// device's own resolution (the painter is scaled to it while texts are drawn).
QFont textFont(const FontDef& def, const QPaintDevice* device) {
    QFont f(drawnFontFamily(def.family));
    // The device turns points into its own pixels at its logical resolution.
    const double deviceDpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96.0;
    f.setPointSizeF(std::max(0.01, def.size * kTextDpi / deviceDpi));
    f.setBold(def.bold);
    f.setItalic(def.italic);
    f.setUnderline(def.underline);
    return f;
}

QPen itemPen(const QColor& colour, qint64 width, const Mapping& map) {
    if (!colour.isValid()) return Qt::NoPen;
    QPen pen(colour);
    pen.setWidthF(std::max(0.0, double(width) * map.sy));
    return pen;
}

// Texts are drawn in pixels of the text resolution, the painter scaled from them to the device, so
// that each glyph stands where the layout measured it. The texts of a page mostly share one or two
// fonts and come one after another: the font and the scale change only when they must, since making
// a font and handing it to the painter for each text would take a good part of the time a long
// report takes to print.
struct TextPainter {
    const Mapping& map;
    QPainter& painter;
    QTransform page;  // the painter's own transform, for what is not text
    QTransform text;  // text pixels to the device
    double scale = 1; // device pixels per text pixel
    bool scaled = false;
    std::optional<FontDef> current;

    TextPainter(const Mapping& m, QPainter& p)
        : map(m), painter(p), page(p.worldTransform()), scale(m.dpi() / kTextDpi) {
        // A device of the text resolution (a PDF, most printers) draws without a scale: its page
        // is a whole number of pixels, a few millionths off the exact size.
        if (std::abs(scale - 1) < 1e-3) scale = 1;
        text = QTransform::fromScale(scale, scale) * page;
    }
    void use(const FontDef& def) {
        if (!scaled) {
            painter.setWorldTransform(text);
            scaled = true;
        }
        if (current == def) return;
        current = def;
        painter.setFont(textFont(def, painter.device()));
    }
    // Back to device pixels, for what is not text.
    void leave() {
        if (!scaled) return;
        painter.setWorldTransform(page);
        scaled = false;
    }
    // A box in text pixels, exactly as wide and tall as the layout measured it, its side that the
    // text is set to (or its middle) where the page puts that on the device. The device's page
    // is a whole number of pixels, so its scale across is a little off the exact one: a box
    // taken through it could come out a fraction of a pixel narrower than the line the layout
    // fitted in it, and the line would be clipped or wrapped.
    QRectF rect(const Box& b, HAlign align) const {
        const double width = double(b.width) * kTextDpi / kUmPerInch;
        const double left = align == HAlign::Left    ? map.x(b.x) / scale
                            : align == HAlign::Right ? map.x(b.x + b.width) / scale - width
                                                     : (map.x(b.x) + map.x(b.x + b.width)) / 2 / scale - width / 2;
        return {left, map.y(b.y) / scale, width, double(b.height) * kTextDpi / kUmPerInch};
    }
    // Whether a text that is not wrapped fits a box of `size` (text pixels) as the layout measures
    // it, each line by its letters' advances and the lines by their height, where the painter
    // would take it for one that runs past the box: the painter counts in the ink of a last letter
    // that reaches past its advance (a slanted letter, an "f"), and would clip that ink.
    bool fitsWhereThePainterWouldClip(const QString& text, QSizeF size) {
        if (!metrics || metricsOf != current) {
            metrics.emplace(painter.font(), painter.device());
            metricsOf = current;
        }
        const bool lines = text.contains(u'\n');
        // Any other text the painter clips only when its advances run past the box.
        if (!lines && (text.isEmpty() || metrics->rightBearing(text.back()) >= 0)) return false;
        // A hair of room, far below a device pixel, for the rounding of the measures.
        constexpr double kRoom = 1.0 / 16;
        const double width = size.width() + kRoom;
        if (!lines) return metrics->height() <= size.height() + kRoom && metrics->horizontalAdvance(text) <= width;
        const QList<QStringView> all = QStringView(text).split(u'\n');
        if (double(all.size()) * metrics->lineSpacing() > size.height() + kRoom) return false;
        for (const QStringView line : all)
            if (metrics->horizontalAdvance(line.toString()) > width) return false;
        return true;
    }
    std::optional<QFontMetricsF> metrics;
    std::optional<FontDef> metricsOf;
};

void paintText(const DrawItem& item, QPainter& painter, TextPainter& texts) {
    if (item.back.isValid()) {
        texts.leave();
        painter.fillRect(texts.map.rect(item.box), item.back);
    }
    if (item.text.isEmpty()) return;
    int flags = item.hAlign == HAlign::Left ? Qt::AlignLeft : item.hAlign == HAlign::Center ? Qt::AlignHCenter : Qt::AlignRight;
    flags |= item.vAlign == VAlign::Top ? Qt::AlignTop : item.vAlign == VAlign::Center ? Qt::AlignVCenter : Qt::AlignBottom;
    QString text = item.text;
    if (text.contains(u'\r')) text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    texts.use(item.font);
    const QRectF r = texts.rect(item.box, item.hAlign);
    if (painter.pen().color() != item.colour || painter.pen().style() != Qt::SolidLine) painter.setPen(item.colour);
    // A component prints inside its own rectangle, as the layout measured it: without
    // Qt::TextDontClip the painter clips a text to its rectangle when, and only when, it runs
    // past it, which spares a printer or PDF a clip of its own around every text. Lines the
    // layout measured as inside their box are never clipped, so that the ink of a last letter
    // reaching past its advance (by a pixel or two at a screen's size) is drawn whole wherever
    // the box falls on the device's pixels; wrapped lines are broken by the painter with the
    // layout's own measure, room for that ink included.
    if (item.wrap) {
        // Words wrap, and a word wider than the box breaks at its edge.
        QTextOption option{Qt::Alignment(flags)};
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        painter.drawText(r, text, option);
    } else {
        if (texts.fitsWhereThePainterWouldClip(text, r.size())) flags |= Qt::TextDontClip;
        painter.drawText(r, flags, text);
    }
}

void paintShape(const DrawItem& item, QPainter& painter, const Mapping& map) {
    const QPen pen = itemPen(item.pen, item.penWidth, map);
    // The outline lies inside the rectangle, as it does on the designer's page.
    const double inset = pen.style() == Qt::NoPen ? 0 : pen.widthF() / 2;
    const QRectF r = map.rect(item.box).adjusted(inset, inset, -inset, -inset);
    painter.setPen(pen);
    painter.setBrush(item.brush.isValid() ? QBrush(item.brush) : QBrush(Qt::NoBrush));
    switch (item.shape) {
    case ShapeKind::Rectangle: painter.drawRect(r); break;
    case ShapeKind::RoundedRectangle: {
        const double radius = std::min(r.width(), r.height()) / 8;
        painter.drawRoundedRect(r, radius, radius);
        break;
    }
    case ShapeKind::Ellipse: painter.drawEllipse(r); break;
    }
}

void paintLine(const DrawItem& item, QPainter& painter, const Mapping& map) {
    const QPen pen = itemPen(item.pen, item.penWidth, map);
    if (pen.style() == Qt::NoPen) return;
    painter.setPen(pen);
    const QRectF r = map.rect(item.box);
    const double half = pen.widthF() / 2;
    if (item.vertical) painter.drawLine(QPointF(r.left() + half, r.top()), QPointF(r.left() + half, r.bottom()));
    else painter.drawLine(QPointF(r.left(), r.top() + half), QPointF(r.right(), r.top() + half));
}

void paintImage(const DrawItem& item, QPainter& painter, const Mapping& map, Pictures& pictures) {
    const QRectF r = map.rect(item.box);
    const QSize own = imaging::jpegSize(item.jpeg);
    if (r.isEmpty()) return;
    if (!own.isValid() || own.isEmpty()) return pictures.failed(QStringLiteral("The picture could not be read"));
    // The whole picture, as large as the box allows, its proportions kept.
    QSizeF size = own;
    size.scale(r.size(), Qt::KeepAspectRatio);
    const QRectF placed(r.x() + (r.width() - size.width()) / 2, r.y() + (r.height() - size.height()) / 2, size.width(),
                        size.height());
    const QSize drawn(int(std::ceil(size.width())), int(std::ceil(size.height())));
    const QImage picture = pictures.picture(item.jpeg, drawn.boundedTo(own));
    if (!picture.isNull()) painter.drawImage(placed, picture);
}

void paintChart(const DrawItem& item, QPainter& painter, const Mapping& map) {
    if (!item.chart) return;
    const QRectF r = map.rect(item.box);
    if (r.width() <= 0 || r.height() <= 0) return;
    const double scale = map.dpi() / 96.0;
    painter.save();
    painter.setClipRect(r, Qt::IntersectClip);
    painter.translate(r.topLeft());
    painter.scale(scale, scale);
    chart::render(*item.chart, painter, QRectF(QPointF(0, 0), r.size() / scale));
    painter.restore();
}

} // namespace

QPageLayout pageLayout(const Page& page) {
    const bool landscape = page.orientation == Orientation::Landscape;
    const qint64 w = landscape ? page.height : page.width;
    const qint64 h = landscape ? page.width : page.height;
    const QPageSize size(QSizeF(double(w) / 1000, double(h) / 1000), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

Pictures::Pictures(qint64 maxBytes) : kept_(maxBytes) {}

size_t qHash(const Pictures::Key& key, size_t seed) { return qHashMulti(seed, key.jpeg, key.size.width(), key.size.height()); }

QImage Pictures::picture(const QByteArray& jpeg, QSize drawn) {
    Key key{jpeg, drawn};
    if (const auto it = pinnedPictures_.constFind(key); it != pinnedPictures_.cend()) return *it;
    if (const QImage* kept = kept_.object(key)) return *kept;
    ++decodes_;
    // libjpeg skips most of the work down to the nearest eighth; the rest is scaled here, so that
    // what is kept is no larger than what is drawn.
    imaging::Picture decoded = imaging::decodeJpeg(jpeg, std::max(drawn.width(), drawn.height()));
    QImage image = std::move(decoded.image);
    if (image.isNull()) {
        failed(decoded.error.isEmpty() ? QStringLiteral("The picture could not be read") : decoded.error);
        return {};
    }
    if (image.width() > drawn.width() || image.height() > drawn.height())
        image = image.scaled(drawn, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A picture whose stream breaks off shows the rows before the break, and is told as not drawn
    // each time it is drawn (what must hold it whole stops at it): it is not kept.
    if (!decoded.error.isEmpty()) {
        failed(decoded.error);
        return image;
    }
    const qint64 cost = image.sizeInBytes();
    if (pinned_.contains(jpeg) && pinnedBytes_ + cost <= kept_.maxCost()) {
        pinnedPictures_.insert(key, image);
        pinnedBytes_ += cost;
    } else {
        kept_.insert(key, new QImage(image), cost);
    }
    peak_ = std::max(peak_, bytes());
    return image;
}

void Pictures::pin(const QByteArray& jpeg) { pinned_.insert(jpeg); }

void Pictures::clear() {
    kept_.clear();
    pinnedPictures_.clear();
    pinned_.clear();
    pinnedBytes_ = peak_ = 0;
}

Pictures& sharedPictures() {
    static Pictures pictures(64 * 1024 * 1024);
    return pictures;
}

void paintPage(const Page& page, QPainter& painter, const QRectF& target, const Box& highlight, Pictures* pictures) {
    if (page.width <= 0 || page.height <= 0 || target.isEmpty()) return;
    Pictures& from = pictures ? *pictures : sharedPictures();
    Mapping map{target, target.width() / double(page.width), target.height() / double(page.height)};
    painter.save();
    TextPainter texts(map, painter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const DrawItem& item : page.items) {
        if (item.kind != ItemKind::Text) texts.leave();
        switch (item.kind) {
        case ItemKind::Text:
            paintText(item, painter, texts);
            break;
        case ItemKind::Shape: paintShape(item, painter, map); break;
        case ItemKind::Line: paintLine(item, painter, map); break;
        case ItemKind::Image: paintImage(item, painter, map, from); break;
        case ItemKind::Chart: paintChart(item, painter, map); break;
        }
    }
    texts.leave();
    if (highlight.width > 0 && highlight.height > 0) {
        QPen pen(QColor(255, 0, 0));
        pen.setWidthF(std::max(1.0, 500 * map.sy)); // half a millimetre
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(map.rect(highlight));
    }
    painter.restore();
}

namespace {

QSize pageImageSize(const Page& page, double dpi) {
    return QSize(int(std::lround(double(page.width) * dpi / kUmPerInch)),
                 int(std::lround(double(page.height) * dpi / kUmPerInch)))
        .expandedTo(QSize(1, 1));
}

// A white bitmap of the page's size at `dpi`; null when there is no memory for it.
QImage blankPageImage(const Page& page, double dpi) {
    QImage image(pageImageSize(page, dpi), QImage::Format_RGB32);
    if (image.isNull()) return image;
    const int dotsPerMetre = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    return image;
}

} // namespace

qint64 pageImageBytes(const Page& page, double dpi) {
    // Lengths are at most 10 m, so that the sides are far inside an int at any resolution used.
    const QSize size = pageImageSize(page, dpi);
    return qint64(size.width()) * qint64(size.height()) * 4; // 32 bits a pixel
}

qint64 pageDrawingBytes(const Page& page, double dpi) {
    qint64 bytes = pageImageBytes(page, dpi);
    // A picture that repeats on the page (a logo) is decoded once.
    QSet<QByteArray> counted;
    for (const DrawItem& item : page.items)
        if (item.kind == ItemKind::Image && !counted.contains(item.jpeg)) {
            counted.insert(item.jpeg);
            bytes += std::max<qint64>(0, imaging::jpegDecodeBytes(item.jpeg));
        }
    return bytes;
}

QString paintWholePage(const Page& page, int pageIndex, QPainter& painter, const QRectF& target, Pictures* pictures) {
    Pictures& from = pictures ? *pictures : sharedPictures();
    const int failedBefore = from.failures();
    paintPage(page, painter, target, {}, &from);
    if (from.failures() == failedBefore) return {};
    return QStringLiteral("the picture on page %1 could not be drawn: %2").arg(pageIndex + 1).arg(from.lastFailure());
}

QImage pageImage(const Page& page, int pageIndex, double dpi, QString* why, qint64 budget) {
    const auto say = [why](const QString& text) {
        if (why) *why = text;
        return QImage();
    };
    if (pageDrawingBytes(page, dpi) > budget)
        return say(QStringLiteral("page %1 would take more than %2 MB of memory to draw").arg(pageIndex + 1).arg(budget >> 20));
    QImage image = blankPageImage(page, dpi);
    if (image.isNull())
        return say(QStringLiteral("page %1 could not be drawn: there is not enough memory").arg(pageIndex + 1));
    QPainter painter(&image);
    const QString fault = paintWholePage(page, pageIndex, painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    painter.end();
    return fault.isEmpty() ? image : say(fault);
}

QImage pageImage(const Page& page, double dpi) {
    QImage image = blankPageImage(page, dpi);
    if (image.isNull()) return image;
    QPainter painter(&image);
    paintPage(page, painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    return image;
}

} // namespace report
