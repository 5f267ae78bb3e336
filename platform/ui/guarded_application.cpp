/*
 * An application object whose notify catches whatever an event's handling throws. It passes the
 * error to the escape handler, if one is set, and then reports it the way the command boundary
 * does. The event then counts as not handled.
 */
#include "platform/ui/guarded_application.h"

#include "platform/ui/guarded.h"
#include "platform/ui/typed_date_time.h"

namespace pelmo::ui {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {
    readTypedDatesWhole(*this);
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (onEscape_) onEscape_(error);
        // Rethrowing inside runGuarded reuses its sorting: a db::Abort stays silent, and any other
        // error becomes one message.
        runGuarded([&] { std::rethrow_exception(error); });
        return false;
    }
}

QString GuardedApplication::describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("an exception of no standard type");
    }
}

} // namespace pelmo::ui
