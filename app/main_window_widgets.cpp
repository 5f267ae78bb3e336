#include "app/main_window_widgets.h"

#include "platform/db/datasource.h"
#include "platform/ui/formats.h"

#include <QMouseEvent>
#include <algorithm>

namespace pelmo::app {

DBText::DBText(db::DataSource* source, QString field, QWidget* parent)
    : QLabel(parent), source_(source), field_(std::move(field)) {
    connect(source_, &db::DataSource::activeChanged, this, &DBText::refresh);
    connect(source_, &db::DataSource::scrolled, this, &DBText::refresh);
    connect(source_, &db::DataSource::dataChanged, this, &DBText::refresh);
    connect(source_, &db::DataSource::recordChanged, this, &DBText::refresh);
    refresh();
}

void DBText::refresh() {
    db::DataSet* ds = source_->dataSet();
    const db::Field* f = ds && ds->active() ? ds->findField(field_) : nullptr;
    if (!f || f->isNull()) {
        setText({});
        return;
    }
    const QString format = f->displayFormat();
    switch (f->type()) {
    case db::FieldType::Date:
        setText(format.isEmpty() ? f->asString() : ui::Formats::date(f->asDate(), format));
        break;
    case db::FieldType::DateTime:
        setText(format.isEmpty() ? f->asString() : ui::Formats::dateTime(f->asDateTime(), format));
        break;
    case db::FieldType::Float:
        setText(format.isEmpty() ? f->asString() : ui::Formats::number(f->asFloat(), format));
        break;
    default:
        setText(f->asString());
    }
}

void DBText::mouseDoubleClickEvent(QMouseEvent* event) {
    QLabel::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

PanelSplitter::PanelSplitter(Qt::Orientation orientation, QWidget* target, QWidget* parent)
    : QWidget(parent), orientation_(orientation), target_(target) {
    if (orientation == Qt::Horizontal) {
        setFixedHeight(5);
        setCursor(Qt::SplitVCursor);
    } else {
        setFixedWidth(5);
        setCursor(Qt::SplitHCursor);
    }
}

void PanelSplitter::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !target_) return;
    const QPoint at = event->globalPosition().toPoint();
    pressAt_ = orientation_ == Qt::Horizontal ? at.y() : at.x();
    startSize_ = orientation_ == Qt::Horizontal ? target_->height() : target_->width();
}

void PanelSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (pressAt_ < 0 || !target_) return;
    const QPoint at = event->globalPosition().toPoint();
    // Dragging towards the part makes it smaller.
    const int moved = (orientation_ == Qt::Horizontal ? at.y() : at.x()) - pressAt_;
    setPartSize(target_, orientation_, std::max(0, startSize_ - moved));
}

void PanelSplitter::mouseReleaseEvent(QMouseEvent*) {
    pressAt_ = -1;
}

void setPartSize(QWidget* part, Qt::Orientation orientation, int size) {
    if (orientation == Qt::Horizontal)
        part->setFixedHeight(size);
    else
        part->setFixedWidth(size);
}

} // namespace pelmo::app
