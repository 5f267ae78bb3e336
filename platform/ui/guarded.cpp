/*
 * Runs a command so that no exception leaves it. A db::Abort ends it silently, and any other throw
 * becomes one error message through the dialog service. Both forms return whether the command
 * reached its end.
 */
#include "platform/ui/guarded.h"

#include "platform/db/error.h"
#include "platform/ui/dialogs.h"

#include <QString>

namespace pelmo::ui {

bool runGuarded(const std::function<void()>& command) noexcept {
    return runGuarded(nullptr, command);
}

bool runGuarded(QWidget* window, const std::function<void()>& command) noexcept {
    // The error's message, too, belongs to the command's window.
    const CommandWindow owner(window);
    try {
        command();
        return true;
    } catch (const db::Abort&) {
    } catch (const std::exception& e) {
        Dialogs::instance().error(QString::fromUtf8(e.what()));
    } catch (...) {
        Dialogs::instance().error(QStringLiteral("An unexpected error occurred."));
    }
    return false;
}

} // namespace pelmo::ui
