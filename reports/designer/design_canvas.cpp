/*
 * Draws a report's body as a graphics scene in millimetres. Each band, in print order, is a white
 * strip holding its components, with a bar below whose lower edge sets the band's height. rebuild
 * clears and remakes every item from the ReportDesign whenever the design signals a change, so
 * items hold no lasting state. commitDrag reads moves and resizes back from the item frames, and
 * commitBandHeight takes band heights; both run from zero-time timers because the rebuild they
 * cause destroys the item whose event started them. Selection is kept as component names in
 * selection_ and applied again to each new set of items. Two rulers sit in the viewport margins
 * and repaint on zoom and scroll.
 */
#include "reports/designer/design_canvas.h"

#include "platform/imaging/jpeg.h"
#include "platform/ui/guarded.h"
#include "reports/designer/report_design.h"

#include <QDragEnterEvent>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <cmath>

namespace pelmo::reports {

using report::BandKind;
using report::Component;
using report::ComponentKind;

// The format a field drag must carry. dropEvent splits its data into lines and passes the first,
// the second and an optional third, in that order, to dropField.
const char* const DesignCanvas::FieldMime = "application/x-pelmo-report-field";

namespace {

// Width in pixels of each ruler, and of the viewport margins on the top and left that leave room
// for them.
constexpr int RulerSize = 22;

// A font of the template's point size as the scene (millimetres) on this painter's device draws it.
QFont sceneFont(const report::FontDef& def, const QPainter& painter) {
    QFont font(report::drawnFontFamily(def.family));
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    // The scene unit is a millimetre, and a point size p draws as p*dpi/72 units, so the size is
    // scaled by 25.4/dpi to keep p true points in millimetres. For example, 10 pt at 96 dpi
    // becomes 2.646, which draws as 3.53 mm, the length of 10 pt. The floor of 0.5 and the max(1,
    // dpi) keep the size valid and avoid dividing by zero.
    font.setPointSizeF(std::max(0.5, def.size * 25.4 / std::max(1, dpi)));
    font.setBold(def.bold);
    font.setItalic(def.italic);
    font.setUnderline(def.underline);
    return font;
}

// Merges the component's horizontal and vertical alignment into one Qt flag set for drawText.
Qt::Alignment alignment(const Component& c) {
    Qt::Alignment a;
    switch (c.hAlign) {
    case report::HAlign::Left: a |= Qt::AlignLeft; break;
    case report::HAlign::Center: a |= Qt::AlignHCenter; break;
    case report::HAlign::Right: a |= Qt::AlignRight; break;
    }
    switch (c.vAlign) {
    case report::VAlign::Top: a |= Qt::AlignTop; break;
    case report::VAlign::Center: a |= Qt::AlignVCenter; break;
    case report::VAlign::Bottom: a |= Qt::AlignBottom; break;
    }
    return a;
}

QString calcName(report::CalcKind kind) {
    switch (kind) {
    case report::CalcKind::Sum: return QStringLiteral("Sum");
    case report::CalcKind::Count: return QStringLiteral("Count");
    case report::CalcKind::Avg: return QStringLiteral("Avg");
    case report::CalcKind::Min: return QStringLiteral("Min");
    case report::CalcKind::Max: return QStringLiteral("Max");
    }
    return {};
}

QString systemVariableName(report::SystemVariableKind kind) {
    switch (kind) {
    case report::SystemVariableKind::PrintDate: return QStringLiteral("Print Date");
    case report::SystemVariableKind::PrintTime: return QStringLiteral("Print Time");
    case report::SystemVariableKind::PrintDateTime: return QStringLiteral("Print Date Time");
    case report::SystemVariableKind::PageNumber: return QStringLiteral("Page Number");
    case report::SystemVariableKind::PageCount: return QStringLiteral("Page Count");
    case report::SystemVariableKind::PageNOfM: return QStringLiteral("Page N of M");
    }
    return {};
}

// What a component shows on the canvas in place of its printed value.
QString shownText(const Component& c) {
    // Data-bound kinds with no field name fall back to the name of their kind.
    const QString field = c.field.isEmpty() ? ReportDesign::kindName(c.kind) : c.field;
    switch (c.kind) {
    case ComponentKind::Label:
    case ComponentKind::Memo: return c.text;
    case ComponentKind::DataText:
    case ComponentKind::DataMemo: return field;
    case ComponentKind::DataImage: return field;
    case ComponentKind::SystemVariable: return systemVariableName(c.systemVariable);
    case ComponentKind::CalcField:
        // A calculation shows as its function over the expression, or over the field when there is
        // no expression, e.g. "Sum(Weight)".
        return QStringLiteral("%1(%2)").arg(calcName(c.calc), c.expression.isEmpty() ? field : c.expression);
    case ComponentKind::Variable:
        // A variable shows its value hook first, then its expression, then its own name.
        return c.valueHook.isEmpty() ? (c.expression.isEmpty() ? c.name : c.expression) : c.valueHook;
    case ComponentKind::SubReport:
        return QStringLiteral("SubReport: %1").arg(c.subReport ? c.subReport->pipeline : QString());
    case ComponentKind::Chart: return c.chartTitle.isEmpty() ? QStringLiteral("Chart") : c.chartTitle;
    // Text appears only while no picture is stored; a stored picture is drawn by paint instead.
    case ComponentKind::Image: return c.image.isEmpty() ? QStringLiteral("Image") : QString();
    default: return {};
    }
}

// The order runs clockwise from the top-left corner and indexes the centres array in handleRect,
// so the two must change together.
enum Handle { None = -1, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

// One component drawn at its band's top plus its offset, in scene millimetres. data(0) holds the
// component's name, which is how selection and commitDrag find it again.
class ComponentItem : public QGraphicsItem {
public:
    ComponentItem(DesignCanvas& canvas, const Component& c, double bandTop, QSizeF size)
        : canvas_(canvas), c_(c), bandTop_(bandTop), size_(size) {
        // ItemSendsGeometryChanges makes position changes pass through itemChange, where snapping
        // happens.
        setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
        setData(0, c.name);
        setAcceptHoverEvents(true);
        if (pastEdge())
            setToolTip(QStringLiteral("%1 reaches past the printable width of the page.").arg(c.name));
        setZValue(3); // over the band bars, so that the handles at a band's foot stay in reach
    }

    QRectF boundingRect() const override {
        const double h = handleSize();
        // Padded by a full handle on each side so the handles, centred on the edges and half
        // outside, are repainted and hit-tested.
        return QRectF(QPointF(0, 0), size_).adjusted(-h, -h, h, h);
    }
    // The frame in scene coordinates; commitDrag reads this back.
    QRectF frame() const { return QRectF(pos(), size_); }

    // The image's picture, decoded when first painted.
    const QImage& picture() {
        // Decoding happens once; an empty or failed result leaves picture_ null, and later calls
        // do not try again.
        if (!decoded_) {
            decoded_ = true;
            if (!c_.image.isEmpty()) picture_ = imaging::decodeJpeg(c_.image, 1024).image;
        }
        return picture_;
    }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        const QRectF r(QPointF(0, 0), size_);
        painter->save();
        // Shapes and lines draw with their own pen and brush, so they get no back fill.
        if (c_.backColour.isValid() && c_.kind != ComponentKind::Shape && c_.kind != ComponentKind::Line)
            painter->fillRect(r, c_.backColour);
        switch (c_.kind) {
        case ComponentKind::Shape: {
            QPen pen = c_.penColour.isValid() ? QPen(c_.penColour, c_.penWidth) : QPen(Qt::NoPen);
            painter->setPen(pen);
            painter->setBrush(c_.brushColour.isValid() ? QBrush(c_.brushColour) : QBrush(Qt::NoBrush));
            if (c_.shape == report::ShapeKind::Ellipse) painter->drawEllipse(r);
            else if (c_.shape == report::ShapeKind::RoundedRectangle) painter->drawRoundedRect(r, 2, 2);
            else painter->drawRect(r);
            break;
        }
        case ComponentKind::Line:
            painter->setPen(QPen(c_.penColour.isValid() ? c_.penColour : Qt::black, c_.penWidth));
            if (c_.vertical) painter->drawLine(r.topLeft(), r.bottomLeft());
            else painter->drawLine(r.topLeft(), r.topRight());
            break;
        case ComponentKind::Image:
            // A loaded picture shows as it prints: whole, as large as the box allows.
            if (const QImage& shown = picture(); !shown.isNull()) {
                QSizeF size = shown.size();
                // The picture is scaled to fit and centred. For example, a 400x200 picture in a
                // 30x30 box becomes 30x15, with 7.5 mm above and below.
                size.scale(r.size(), Qt::KeepAspectRatio);
                painter->drawImage(QRectF(QPointF((r.width() - size.width()) / 2, (r.height() - size.height()) / 2), size),
                                   shown);
                break;
            }
            [[fallthrough]];
        case ComponentKind::DataImage:
        case ComponentKind::SubReport:
        case ComponentKind::Chart:
            painter->setPen(QPen(Qt::gray, 0));
            painter->drawRect(r);
            // Only pictures and charts get the crossed box; a sub-report shows just its frame and
            // caption.
            if (c_.kind != ComponentKind::SubReport) {
                painter->drawLine(r.topLeft(), r.bottomRight());
                painter->drawLine(r.topRight(), r.bottomLeft());
            }
            painter->setFont(sceneFont(report::FontDef{}, *painter));
            painter->setPen(Qt::darkGray);
            painter->drawText(r, Qt::AlignCenter | Qt::TextWordWrap, shownText(c_));
            break;
        default: {
            painter->setFont(sceneFont(c_.font, *painter));
            painter->setPen(c_.textColour.isValid() ? c_.textColour : QColor(Qt::black));
            Qt::Alignment a = alignment(c_);
            int flags = int(a);
            if (c_.wordWrap || c_.kind == ComponentKind::Memo || c_.kind == ComponentKind::DataMemo)
                flags |= Qt::TextWordWrap;
            // Clipped so text longer than the box does not spill over its neighbours.
            painter->setClipRect(r);
            painter->drawText(r, flags, shownText(c_));
            break;
        }
        }
        painter->restore();
        // Past the page's printable width it is marked: it would be cut off there.
        if (pastEdge()) {
            painter->setPen(QPen(Qt::red, 0, Qt::SolidLine));
            painter->drawRect(r);
        }
        // A dotted outline is always drawn, blue while selected, so empty labels can still be
        // found and grabbed.
        painter->setPen(QPen(isSelected() ? QColor(Qt::blue) : QColor(Qt::lightGray), 0, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r);
        if (isSelected()) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(Qt::black);
            for (int h = TopLeft; h <= Left; ++h) painter->drawRect(handleRect(Handle(h)));
        }
    }

    // The small tolerance keeps a component that ends exactly at the printable width, within
    // rounding, from being marked.
    bool pastEdge() const { return c_.rect.right() > canvas_.pageWidth() + 1e-6; }

    Handle handleAt(QPointF p) const {
        if (!isSelected()) return None;
        for (int h = TopLeft; h <= Left; ++h)
            if (handleRect(Handle(h)).adjusted(-0.2, -0.2, 0.2, 0.2).contains(p)) return Handle(h);
        return None;
    }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override {
        // Moves snap here, but a resize places the item itself. Y snaps from the band's top, so
        // the grid restarts in each band. With a grid of 2 and a band top of 37, y = 40.9 gives 37
        // + round(1.95)*2 = 41, and x = 5.3 gives 6.
        if (change == ItemPositionChange && canvas_.snap() && !resizing_) {
            const double grid = canvas_.gridSize();
            QPointF p = value.toPointF();
            p.setX(std::round(p.x() / grid) * grid);
            p.setY(bandTop_ + std::round((p.y() - bandTop_) / grid) * grid);
            return p;
        }
        if (change == ItemSelectedHasChanged) prepareGeometryChange();
        return QGraphicsItem::itemChange(change, value);
    }

    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override {
        switch (handleAt(event->pos())) {
        case TopLeft:
        case BottomRight: setCursor(Qt::SizeFDiagCursor); break;
        case TopRight:
        case BottomLeft: setCursor(Qt::SizeBDiagCursor); break;
        case Top:
        case Bottom: setCursor(Qt::SizeVerCursor); break;
        case Left:
        case Right: setCursor(Qt::SizeHorCursor); break;
        case None: setCursor(Qt::SizeAllCursor); break;
        }
    }

    void mousePressEvent(QGraphicsSceneMouseEvent* event) override {
        // Shift-click toggles through the canvas, which reselects by name. toggled_ makes the
        // matching release skip the default handling.
        if (event->modifiers() & Qt::ShiftModifier) {
            canvas_.toggleSelected(c_.name);
            toggled_ = true;
            event->accept();
            return;
        }
        handle_ = handleAt(event->pos());
        // A left press on a handle starts a resize. startFrame_ keeps the frame at the press, so
        // each move sets edges from it instead of adding up small steps.
        if (handle_ != None && event->button() == Qt::LeftButton) {
            resizing_ = true;
            startFrame_ = frame();
            event->accept();
            return;
        }
        QGraphicsItem::mousePressEvent(event);
    }

    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override {
        if (!resizing_) {
            dragged_ = true;
            QGraphicsItem::mouseMoveEvent(event);
            return;
        }
        // Resizing follows the pointer in scene coordinates, snapped the same way as a move.
        QPointF p = event->scenePos();
        if (canvas_.snap()) {
            const double grid = canvas_.gridSize();
            p = QPointF(std::round(p.x() / grid) * grid, bandTop_ + std::round((p.y() - bandTop_) / grid) * grid);
        }
        QRectF r = startFrame_;
        if (handle_ == TopLeft || handle_ == Left || handle_ == BottomLeft) r.setLeft(p.x());
        if (handle_ == TopRight || handle_ == Right || handle_ == BottomRight) r.setRight(p.x());
        if (handle_ == TopLeft || handle_ == Top || handle_ == TopRight) r.setTop(p.y());
        if (handle_ == BottomLeft || handle_ == Bottom || handle_ == BottomRight) r.setBottom(p.y());
        // Normalising lets an edge dragged past the opposite one flip the box instead of giving it
        // a negative size.
        r = r.normalized();
        prepareGeometryChange();
        size_ = r.size();
        setPos(r.topLeft());
        dragged_ = true;
    }

    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override {
        // Only sub-reports react to a double-click, by opening their bands.
        if (c_.kind != ComponentKind::SubReport) return QGraphicsItem::mouseDoubleClickEvent(event);
        event->accept();
        // The items are made anew for the sub-report's bands, so that waits until this event is over.
        QTimer::singleShot(0, &canvas_, [canvas = &canvas_, name = c_.name] { canvas->openSubReport(name); });
    }

    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override {
        // The press added it to the selection or took it out; the item's own release would leave
        // it alone selected.
        if (toggled_) {
            toggled_ = false;
            event->accept();
            return;
        }
        // handle_ is cleared only on a plain move. After a resize it stays set, so the timer below
        // calls the change a Resize.
        if (!resizing_) {
            QGraphicsItem::mouseReleaseEvent(event);
            handle_ = None;
        }
        resizing_ = false;
        if (dragged_) {
            dragged_ = false;
            // The items are made anew by the change, so the change waits until this event is over.
            QTimer::singleShot(0, &canvas_, [canvas = &canvas_, resized = handle_ != None] {
                canvas->commitDrag(resized ? QStringLiteral("Resize") : QStringLiteral("Move"));
            });
        }
    }

private:
    // Handles stay 5 pixels on screen at any zoom: 5 divided by the view's pixels per millimetre.
    // At zoom 1 on 96 dpi the scale is 3.78, giving 1.32 mm. A non-positive scale falls back to 1
    // mm.
    double handleSize() const {
        const double scale = canvas_.transform().m11();
        return scale > 0 ? 5.0 / scale : 1;
    }
    QRectF handleRect(Handle h) const {
        const double s = handleSize();
        const double w = size_.width(), hh = size_.height();
        // Centres listed in the Handle enum's order.
        const QPointF centres[] = {{0, 0}, {w / 2, 0}, {w, 0}, {w, hh / 2}, {w, hh}, {w / 2, hh}, {0, hh}, {0, hh / 2}};
        return QRectF(centres[h] - QPointF(s / 2, s / 2), QSizeF(s, s));
    }

    DesignCanvas& canvas_;
    // A copy of the component as it was at the last rebuild; design changes reach the item only
    // through a new rebuild.
    Component c_;
    QImage picture_;
    bool decoded_ = false;
    // Scene y of the band's top, the origin for vertical snapping.
    double bandTop_;
    QSizeF size_;
    Handle handle_ = None;
    bool resizing_ = false, dragged_ = false, toggled_ = false;
    QRectF startFrame_;
};

// The bar under a band: its name, and its lower edge dragged for the band's height.
class BandBar : public QGraphicsRectItem {
public:
    // The bar sits at the band's foot, top plus height. data(1) holds the band index, which the
    // left ruler uses to find each band.
    BandBar(DesignCanvas& canvas, int band, const QString& caption, double top, double height, double width)
        : QGraphicsRectItem(0, 0, width, DesignCanvas::BarHeight), canvas_(canvas), band_(band), caption_(caption),
          top_(top) {
        setPos(0, top + height);
        setBrush(QColor(0xd8, 0xd8, 0xd8));
        setPen(QPen(Qt::gray, 0));
        setCursor(Qt::SizeVerCursor);
        setZValue(2);
        setData(1, band);
    }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override {
        // The brush is chosen while painting, so a change of the selected band shows on the next
        // scene update without a rebuild.
        setBrush(canvas_.selectedBand() == band_ ? QColor(0xa8, 0xc8, 0xf0) : QColor(0xd8, 0xd8, 0xd8));
        QGraphicsRectItem::paint(painter, option, widget);
        report::FontDef font;
        font.size = 8;
        painter->setFont(sceneFont(font, *painter));
        painter->setPen(Qt::black);
        painter->drawText(rect().adjusted(1, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter, caption_);
    }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override {
        // Accepting the press makes the bar the mouse grabber, so the moves that follow come to it
        // and no rubber band starts.
        event->accept();
        canvas_.selectBand(band_);
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override {
        // The height never goes below MinBandHeight and snaps from the band's top. For example,
        // with top 50 and grid 2, a drag to 63.3 gives 50 + round(6.65)*2 = 64, a height of 14.
        double y = std::max(top_ + ReportDesign::MinBandHeight, event->scenePos().y());
        if (canvas_.snap()) y = top_ + std::round((y - top_) / canvas_.gridSize()) * canvas_.gridSize();
        setPos(0, y);
        moved_ = true;
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent*) override {
        // A click without a drag only selects the band; no height is stored.
        if (!moved_) return;
        moved_ = false;
        const double height = pos().y() - top_;
        // Deferred because the commit rebuilds the scene, which deletes this bar while its own
        // event is still running.
        QTimer::singleShot(0, &canvas_, [canvas = &canvas_, band = band_, height] {
            canvas->commitBandHeight(band, height);
        });
    }

private:
    DesignCanvas& canvas_;
    int band_;
    QString caption_;
    double top_;
    bool moved_ = false;
};

} // namespace

// The rulers in millimetres: along the top from the left margin, down the side from each band's top.
class Ruler : public QWidget {
public:
    Ruler(DesignCanvas& canvas, Qt::Orientation orientation)
        : QWidget(&canvas), canvas_(canvas), orientation_(orientation) {
        setObjectName(orientation == Qt::Horizontal ? QStringLiteral("TopRuler") : QStringLiteral("LeftRuler"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.setPen(palette().windowText().color());
        QFont font = p.font();
        font.setPixelSize(9);
        p.setFont(font);
        const double scale = canvas_.transform().m11();
        // Tick spacing keeps ticks at least 4 pixels apart: every 1 mm when a millimetre is that
        // wide, else every 5 mm, else every 10. At zoom 0.25 on 96 dpi a millimetre is 0.945
        // pixels and 5 mm is 4.7, so the step is 5.
        const int step = scale * 1 >= 4 ? 1 : (scale * 5 >= 4 ? 5 : 10);
        const auto ticks = [&](double originScene, double lengthMm, int originWidget) {
            for (int mm = 0; mm <= int(lengthMm); mm += step) {
                const QPointF scenePoint = orientation_ == Qt::Horizontal ? QPointF(mm, originScene)
                                                                          : QPointF(0, originScene + mm);
                const QPoint at = canvas_.mapFromScene(scenePoint);
                // mapFromScene gives viewport pixels. Each ruler lies along the viewport, as set
                // in resizeEvent, so the same coordinate serves for the ruler; every call here
                // passes an offset of 0.
                const int pos = (orientation_ == Qt::Horizontal ? at.x() : at.y()) + originWidget;
                // Ticks are longest every 10 mm, shorter every 5 mm. Labels appear every 10 mm and
                // count centimetres.
                const int length = mm % 10 == 0 ? RulerSize / 2 : (mm % 5 == 0 ? RulerSize / 3 : RulerSize / 5);
                if (orientation_ == Qt::Horizontal) {
                    p.drawLine(pos, RulerSize - length, pos, RulerSize);
                    if (mm % 10 == 0) p.drawText(pos + 2, 10, QString::number(mm / 10));
                } else {
                    p.drawLine(RulerSize - length, pos, RulerSize, pos);
                    if (mm % 10 == 0 && mm > 0) p.drawText(1, pos + 4, QString::number(mm / 10));
                }
            }
        };
        if (orientation_ == Qt::Horizontal) {
            ticks(0, canvas_.pageWidth(), 0);
        } else {
            // Each band bar marks one band. Ticks restart at that band's top and run down to its
            // bar, and the side ruler leaves out the 0 label at each top.
            for (const QGraphicsItem* item : canvas_.scene()->items())
                if (item->data(1).isValid()) {
                    const int band = item->data(1).toInt();
                    const double top = canvas_.bandTop(band);
                    ticks(top, item->pos().y() - top, 0);
                }
        }
    }

private:
    DesignCanvas& canvas_;
    Qt::Orientation orientation_;
};

DesignCanvas::DesignCanvas(ReportDesign& design, QWidget* parent)
    : QGraphicsView(parent), design_(design), scene_(new QGraphicsScene(this)) {
    setObjectName(QStringLiteral("DesignCanvas"));
    setScene(scene_);
    setDragMode(QGraphicsView::RubberBandDrag);
    setRubberBandSelectionMode(Qt::IntersectsItemShape);
    setAcceptDrops(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setBackgroundBrush(QColor(0xa0, 0xa0, 0xa0));
    setRenderHint(QPainter::Antialiasing);
    setFocusPolicy(Qt::StrongFocus);
    // The margins keep the rulers outside the area the scene scrolls in.
    setViewportMargins(RulerSize, RulerSize, 0, 0);
    top_ = new Ruler(*this, Qt::Horizontal);
    left_ = new Ruler(*this, Qt::Vertical);
    connect(scene_, &QGraphicsScene::selectionChanged, this, &DesignCanvas::sceneSelectionChanged);
    // Every design change remakes the whole scene from the design.
    connect(&design_, &ReportDesign::changed, this, &DesignCanvas::rebuild);
    updateTransform();
    rebuild();
}

DesignCanvas::~DesignCanvas() {
    // The scene's items go after this: their going is no change of selection.
    disconnect(scene_, nullptr, this, nullptr);
}

double DesignCanvas::pageWidth() const {
    return design_.printableWidth();
}

void DesignCanvas::updateTransform() {
    // Scene millimetres are converted to pixels: zoom times dpi/25.4, i.e. 3.78 pixels per
    // millimetre at zoom 1 on 96 dpi.
    const double scale = zoom_ * logicalDpiX() / 25.4;
    setTransform(QTransform::fromScale(scale, scale));
    top_->update();
    left_->update();
}

void DesignCanvas::setZoom(double zoom) {
    // Zoom is held between 25% and 400%.
    zoom_ = std::clamp(zoom, 0.25, 4.0);
    updateTransform();
    rebuild(); // the handles keep their size on screen
}

void DesignCanvas::setGridSize(double mm) {
    // The grid is held between 0.5 and 20 mm.
    grid_ = std::clamp(mm, 0.5, 20.0);
}

double DesignCanvas::bandTop(int band) const {
    // Band tops are as laid out by the last rebuild; a band not shown gives 0.
    for (const auto& [index, top] : bandTops_)
        if (index == band) return top;
    return 0;
}

// Finds the band whose strip or bar holds y. The point comes back relative to that band's top,
// with y capped at the band's height, so a point on the bar lands at the band's foot.
std::optional<std::pair<int, QPointF>> DesignCanvas::bandAt(QPointF p) const {
    const auto& bands = design_.body().bands;
    for (const auto& [index, top] : bandTops_) {
        const double height = bands[size_t(index)].height;
        if (p.y() >= top && p.y() < top + height + BarHeight)
            return std::pair{index, QPointF(p.x(), std::min(p.y() - top, height))};
    }
    return std::nullopt;
}

void DesignCanvas::rebuild() {
    // A change may leave these band indices past the end of the list, so they are dropped before
    // any lookup uses them.
    if (band_ && size_t(*band_) >= design_.body().bands.size()) band_.reset();
    if (clicked_ && size_t(clicked_->first) >= design_.body().bands.size()) clicked_.reset();
    // rebuilding_ keeps clear and reselection from calling sceneSelectionChanged item by item. It
    // is lowered before the one call below, which reads the final selection.
    rebuilding_ = true;
    scene_->clear();
    bandTops_.clear();
    const auto& bands = design_.body().bands;
    const double width = pageWidth();
    double y = 0;
    for (int index : design_.printOrder()) {
        const report::Band& band = bands[size_t(index)];
        // bandTops_ pairs each band index with its top, in print order, for bandTop and bandAt.
        bandTops_.push_back({index, y});
        auto* strip = scene_->addRect(0, 0, width, band.height, QPen(Qt::NoPen), QBrush(Qt::white));
        strip->setPos(0, y);
        strip->setZValue(-1);
        for (const Component& c : band.components) {
            auto* item = new ComponentItem(*this, c, y, c.rect.size());
            item->setPos(c.rect.x(), y + c.rect.y());
            scene_->addItem(item);
            // Names are matched ignoring case, as in select.
            if (selection_.contains(c.name, Qt::CaseInsensitive)) item->setSelected(true);
        }
        scene_->addItem(new BandBar(*this, index, design_.bandCaption(index), y, band.height, width));
        // Each band takes its height plus the bar below it.
        y += band.height + BarHeight;
    }
    // Two millimetres of margin around the page keep its edges off the view's border.
    scene_->setSceneRect(-2, -2, width + 4, y + 4);
    rebuilding_ = false;
    sceneSelectionChanged();
    top_->update();
    left_->update();
}

void DesignCanvas::sceneSelectionChanged() {
    if (rebuilding_) return;
    QStringList selected;
    for (QGraphicsItem* item : scene_->selectedItems())
        if (item->data(0).isValid()) selected << item->data(0).toString();
    // Earlier picks keep their place and new ones follow in scene order. For example, [A, B] with
    // B and C now selected gives [B, C]. The comparison below skips the signal when nothing
    // changed.
    QStringList ordered;
    for (const QString& name : selection_)
        if (selected.contains(name)) ordered << name;
    for (const QString& name : selected)
        if (!ordered.contains(name)) ordered << name;
    if (ordered == selection_) return;
    selection_ = ordered;
    // Picking any component clears the band selection.
    if (!selection_.isEmpty() && band_) {
        band_.reset();
        scene_->update();
    }
    emit selectionChanged();
}

void DesignCanvas::select(const QStringList& names) {
    selection_.clear();
    band_.reset();
    scene_->update();
    // Items are set under rebuilding_ so each setSelected does not re-enter sceneSelectionChanged.
    rebuilding_ = true;
    for (QGraphicsItem* item : scene_->items())
        if (item->data(0).isValid()) item->setSelected(names.contains(item->data(0).toString(), Qt::CaseInsensitive));
    rebuilding_ = false;
    // selection_ takes only names the design knows, spelled as the design spells them.
    for (const QString& name : names)
        if (design_.component(name)) selection_ << design_.component(name)->name;
    emit selectionChanged();
}

void DesignCanvas::selectBand(int band) {
    select({});
    // A band index out of range leaves no band selected.
    if (band >= 0 && size_t(band) < design_.body().bands.size()) band_ = band;
    scene_->update();
    emit selectionChanged();
}

void DesignCanvas::openSubReport(const QString& name) {
    // The selection is cleared before the design switches to the sub-report, whose components
    // differ.
    select({});
    design_.openSubReport(name);
}

void DesignCanvas::selectAll() {
    QStringList names;
    for (const report::Band& band : design_.body().bands)
        for (const Component& c : band.components) names << c.name;
    select(names);
}

void DesignCanvas::toggleSelected(const QString& name) {
    QStringList names = selection_;
    if (names.contains(name)) names.removeAll(name);
    else names << name;
    select(names);
}

void DesignCanvas::commitDrag(const QString& text) {
    std::vector<Placement> placements;
    // Every component item's frame is read back. One whose top-left lies on a band moves to that
    // band at an offset from its top; otherwise it keeps its band with the new offset.
    for (QGraphicsItem* item : scene_->items()) {
        auto* c = dynamic_cast<ComponentItem*>(item);
        if (!c) continue;
        const std::optional<Placement> was = design_.placement(c->data(0).toString());
        if (!was) continue;
        const QRectF frame = c->frame();
        Placement p = *was;
        if (const auto at = bandAt(frame.topLeft())) {
            p.band = at->first;
            p.rect = QRectF(QPointF(frame.x(), frame.y() - bandTop(at->first)), frame.size());
        } else {
            p.rect = QRectF(QPointF(frame.x(), frame.y() - bandTop(was->band)), frame.size());
        }
        // Only placements that differ are sent, so place sees just what was moved or resized.
        if (p.band != was->band || p.rect != was->rect) placements.push_back(p);
    }
    design_.place(placements, text);
    rebuild(); // also when the move was refused: the items go back where the report has them
}

void DesignCanvas::commitBandHeight(int band, double height) {
    // A bar dragged past the room the page leaves the band stops there, as the band is drawn.
    pelmo::ui::runGuarded(
        [&] { design_.setBandHeight(band, std::min(height, design_.maxBandHeight(band))); });
    rebuild();
}

void DesignCanvas::keyPressEvent(QKeyEvent* event) {
    QPointF delta;
    // Arrow keys move the selection by one grid step while snapping, else by 0.25 mm; moveBy gets
    // a grid of 0 when not snapping.
    const double step = snap_ ? grid_ : 0.25;
    switch (event->key()) {
    case Qt::Key_Left: delta = {-step, 0}; break;
    case Qt::Key_Right: delta = {step, 0}; break;
    case Qt::Key_Up: delta = {0, -step}; break;
    case Qt::Key_Down: delta = {0, step}; break;
    default: QGraphicsView::keyPressEvent(event); return;
    }
    if (!selection_.isEmpty()) design_.moveBy(selection_, delta, snap_ ? grid_ : 0);
    event->accept();
}

void DesignCanvas::mousePressEvent(QMouseEvent* event) {
    // With a tool chosen, a left click on a band adds a component there, snapped from the band's
    // top, and ends the tool; toolUsed tells the owner. A click off every band keeps the tool and
    // falls through to the view.
    if (tool_ && event->button() == Qt::LeftButton) {
        if (const auto at = bandAt(mapToScene(event->pos()))) {
            QPointF p = at->second;
            if (snap_) p = QPointF(std::round(p.x() / grid_) * grid_, std::round(p.y() / grid_) * grid_);
            const QString name = design_.addComponent(*tool_, at->first, p);
            tool_.reset();
            if (toolUsed) toolUsed();
            select({name});
            event->accept();
            return;
        }
    }
    // A click beside the bars leaves the band it had selected; one on a band beside its components
    // is where a paste goes.
    QGraphicsItem* under = itemAt(event->pos());
    const bool onBar = dynamic_cast<BandBar*>(under);
    // clicked_ is set again on each press. It holds a point only for a click on a band's strip,
    // not its bar, and not on a component.
    clicked_.reset();
    if (!onBar && !dynamic_cast<ComponentItem*>(under))
        if (auto at = bandAt(mapToScene(event->pos()));
            at && at->second.y() < design_.body().bands[size_t(at->first)].height) {
            if (snap_)
                at->second = QPointF(std::round(at->second.x() / grid_) * grid_,
                                     std::round(at->second.y() / grid_) * grid_);
            clicked_ = at;
        }
    // A press anywhere but on a bar clears the selected band and tells listeners.
    if (band_ && !onBar) {
        band_.reset();
        scene_->update();
        emit selectionChanged();
    }
    QGraphicsView::mousePressEvent(event);
}

void DesignCanvas::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags carrying a field are taken; dragMoveEvent also needs the pointer over a band.
    if (event->mimeData()->hasFormat(QString::fromLatin1(FieldMime))) event->acceptProposedAction();
    else event->ignore();
}

void DesignCanvas::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasFormat(QString::fromLatin1(FieldMime)) &&
        bandAt(mapToScene(event->position().toPoint())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignCanvas::dropEvent(QDropEvent* event) {
    const QStringList parts =
        QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(FieldMime))).split(QLatin1Char('\n'));
    const auto at = bandAt(mapToScene(event->position().toPoint()));
    // Data with fewer than two lines, or a drop off every band, is refused.
    if (parts.size() < 2 || !at) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    QPointF p = at->second;
    if (snap_) p = QPointF(std::round(p.x() / grid_) * grid_, std::round(p.y() / grid_) * grid_);
    // Holding Shift asks dropField for a caption as well; the names it returns become the
    // selection.
    const bool withCaption = event->modifiers() & Qt::ShiftModifier;
    select(design_.dropField(parts[0], parts[1], parts.value(2), at->first, p, withCaption));
}

void DesignCanvas::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    const QRect area = viewport()->geometry();
    // The rulers are kept in the margins, lined up with the viewport's edges.
    top_->setGeometry(area.left(), area.top() - RulerSize, area.width(), RulerSize);
    left_->setGeometry(area.left() - RulerSize, area.top(), RulerSize, area.height());
}

void DesignCanvas::scrollContentsBy(int dx, int dy) {
    // Scrolling moves the scene under the rulers, so they repaint to match.
    QGraphicsView::scrollContentsBy(dx, dy);
    top_->update();
    left_->update();
}

} // namespace pelmo::reports
