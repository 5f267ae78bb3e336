#include "platform/ui/guarded.h"

#include "platform/db/error.h"
#include "platform/ui/dialogs.h"

#include <QString>
#include <exception>

namespace pelmo::ui {

void runGuarded(const std::function<void()>& command) noexcept {
    try {
        command();
    } catch (const db::Abort&) {
    } catch (const std::exception& e) {
        Dialogs::instance().error(QString::fromUtf8(e.what()));
    } catch (...) {
        Dialogs::instance().error(QStringLiteral("An unexpected error occurred."));
    }
}

} // namespace pelmo::ui
