/*
 * Sets an application override cursor for the guard's lifetime: Hourglass gives the wait cursor,
 * any other shape the pointing hand.
 */
#include "platform/ui/busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace pelmo::ui {

BusyCursor::BusyCursor(Shape shape) {
    QGuiApplication::setOverrideCursor(shape == Shape::Hourglass ? Qt::WaitCursor : Qt::PointingHandCursor);
}

BusyCursor::~BusyCursor() {
    QGuiApplication::restoreOverrideCursor();
}

} // namespace pelmo::ui
