/*
 * Paints the panel's two-colour gradient and, after each paint, sets the text colour of the texts
 * that stand on it. Each setter stores its value and calls update(), so the next paint shows the
 * change and rechecks the texts. colorAt works out the same linear blend the painter draws, so
 * keepTextsReadable can pick black or white from the colour behind each text's centre. A
 * double-click is turned into the doubleClicked signal.
 */
#include "platform/ui/gradient_panel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <algorithm>

namespace pelmo::ui {

GradientPanel::GradientPanel(QWidget* parent) : QWidget(parent) {}

void GradientPanel::setFromColor(const QColor& color) {
    from_ = color;
    update();
}

void GradientPanel::setToColor(const QColor& color) {
    to_ = color;
    update();
}

void GradientPanel::setDirection(Direction direction) {
    direction_ = direction;
    update();
}

QString GradientPanel::directionName(Direction direction) {
    return direction == Direction::Vertical ? QStringLiteral("Vertical") : QStringLiteral("Horizontal");
}

std::optional<GradientPanel::Direction> GradientPanel::directionFromName(const QString& name) {
    if (name.compare(QLatin1String("Horizontal"), Qt::CaseInsensitive) == 0) return Direction::Horizontal;
    if (name.compare(QLatin1String("Vertical"), Qt::CaseInsensitive) == 0) return Direction::Vertical;
    return std::nullopt;
}

void GradientPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF r = rect();
    // The gradient's line runs from the top-left corner to the top-right corner (horizontal) or to
    // the bottom-left corner (vertical). This is the same axis colorAt measures along with x/width
    // or y/height.
    QLinearGradient gradient(r.topLeft(),
                             direction_ == Direction::Horizontal ? r.topRight() : r.bottomLeft());
    gradient.setColorAt(0, from_);
    gradient.setColorAt(1, to_);
    painter.fillRect(r, gradient);
    // Text colours are rechecked on every paint, so they follow each change of colour or direction
    // and each resize that repaints the panel.
    keepTextsReadable();
}

QColor GradientPanel::colorAt(const QPointF& point) const {
    const bool horizontal = direction_ == Direction::Horizontal;
    const double length = horizontal ? width() : height();
    // The point's share of the panel's length, clamped to 0..1. For example, a 200-wide horizontal
    // panel gives x=50 → 0.25, and x=300 → 1. A panel of zero length takes the from colour.
    const double at = length > 0 ? std::clamp((horizontal ? point.x() : point.y()) / length, 0.0, 1.0) : 0.0;
    const auto mix = [at](double from, double to) { return from + (to - from) * at; };
    // Each channel is blended on its own. From navy (0, 0, about 0.5) to white at 0.25, this gives
    // red 0.25, green 0.25 and blue about 0.63.
    return QColor::fromRgbF(float(mix(from_.redF(), to_.redF())), float(mix(from_.greenF(), to_.greenF())),
                            float(mix(from_.blueF(), to_.blueF())));
}

QColor GradientPanel::textColorOn(const QColor& background) {
    // Perceived brightness: green counts most, blue least.
    const double brightness =
        0.299 * background.red() + 0.587 * background.green() + 0.114 * background.blue();
    // Navy gives 0.114 × 128 ≈ 14.6, below 140, so its text is white. White gives 255, so its text
    // is black.
    return brightness < 140 ? QColor(Qt::white) : QColor(Qt::black);
}

void GradientPanel::keepTextsReadable() {
    for (QWidget* child : findChildren<QWidget*>()) {
        if (!child->isVisibleTo(this)) continue;
        // Only texts the gradient shows through: nothing between them and the panel fills its
        // own background.
        bool onGradient = true;
        // Every widget from the text up to the panel is checked. One that fills its own
        // background, or is a window, hides the gradient.
        for (QWidget* w = child; w && w != this; w = w->parentWidget())
            if (w->autoFillBackground() || w->isWindow()) onGradient = false;
        if (!onGradient) continue;
        QPoint textCentre;
        if (auto* group = qobject_cast<QGroupBox*>(child)) {
            const QFontMetrics metrics(group->font());
            // The group box title is taken as starting at the box's left edge: its centre is half
            // the title's advance plus 8 (capped at the box width) across, and half a line down.
            textCentre = QPoint(std::min(group->width(), metrics.horizontalAdvance(group->title()) + 8) / 2,
                                metrics.height() / 2);
        } else if (qobject_cast<QLabel*>(child) || qobject_cast<QCheckBox*>(child) ||
                   qobject_cast<QRadioButton*>(child)) {
            textCentre = child->rect().center();
        } else {
            continue;
        }
        const QColor text = textColorOn(colorAt(child->mapTo(this, textCentre)));
        // The palette is set only when the colour actually changes, not on every paint.
        if (child->palette().color(QPalette::WindowText) == text) continue;
        QPalette palette = child->palette();
        palette.setColor(QPalette::WindowText, text);
        child->setPalette(palette);
    }
}

void GradientPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    emit doubleClicked();
    // Accepting the event stops it going on to the parent widget.
    event->accept();
}

} // namespace pelmo::ui
