/*
 * Hides tool tips across the whole application by installing an event filter on it that swallows
 * every ToolTip event. Hints count as shown exactly when no such filter exists.
 */
#include "platform/ui/hints.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

namespace pelmo::ui {

namespace {

class HintBlocker : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTip) return true;
        return QObject::eventFilter(watched, event);
    }
};

// Owned by the application, so it goes when the application goes.
QPointer<HintBlocker>& blocker() {
    static QPointer<HintBlocker> current;
    return current;
}

} // namespace

bool hintsShown() {
    return blocker().isNull();
}

void setHintsShown(bool shown) {
    if (shown == hintsShown()) return;
    if (shown) {
        // Deleting the filter takes it off the application and nulls the QPointer, so hintsShown
        // becomes true again.
        delete blocker().data();
    } else if (QCoreApplication* app = QCoreApplication::instance()) {
        auto* filter = new HintBlocker;
        filter->setParent(app);
        app->installEventFilter(filter);
        blocker() = filter;
    }
}

} // namespace pelmo::ui
