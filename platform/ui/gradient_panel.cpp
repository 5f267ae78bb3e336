#include "platform/ui/gradient_panel.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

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
    QLinearGradient gradient(r.topLeft(),
                             direction_ == Direction::Horizontal ? r.topRight() : r.bottomLeft());
    gradient.setColorAt(0, from_);
    gradient.setColorAt(1, to_);
    painter.fillRect(r, gradient);
}

void GradientPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    emit doubleClicked();
    event->accept();
}

} // namespace pelmo::ui
