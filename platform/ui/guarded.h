#pragma once
#include <functional>
#include <type_traits>
#include <utility>

class QWidget;

namespace pelmo::ui {

// The one boundary every menu, button and tool-bar command runs through, and every slot of a data
// source or a widget that reads or writes a table or a file. An error the command throws becomes one
// message through the dialog service and the command ends there; a silent db::Abort ends it with no
// message. Nothing throws on into Qt's signal dispatch, so the window stays usable. True when the
// command ran to its end.
bool runGuarded(const std::function<void()>& command) noexcept;
// The same for a command of `window`'s: every message and dialog it opens is that window's
// (dialogs.h, CommandWindow). The form above takes the window active as the command starts.
bool runGuarded(QWidget* window, const std::function<void()>& command) noexcept;

// A command for QObject::connect: `connect(button, &QPushButton::clicked, this, guarded(...))`.
template <class Command> auto guarded(Command command) {
    return [command = std::move(command)] { runGuarded(command); };
}

// A command of a window's own: `guarded(this, [this] { ... })`. Its messages and dialogs belong to
// that window (the form above: to the window active as it starts).
template <class Command>
    requires std::is_invocable_v<Command&>
auto guarded(QWidget* window, Command command) {
    return [window, command = std::move(command)] { runGuarded(window, command); };
}

// A handler of a window: `guarded(this, &ProgressTrackerWindow::showToday)`. The handler's own arguments
// (a check state, a chosen index) pass through.
template <class Window, class Owner, class Result, class... Args>
auto guarded(Window* window, Result (Owner::*handler)(Args...)) {
    static_assert(std::is_base_of_v<Owner, Window>);
    return [window, handler](Args... args) {
        const auto run = [&] { (window->*handler)(args...); };
        if constexpr (std::is_base_of_v<QWidget, Window>)
            runGuarded(window, run);
        else
            runGuarded(run);
    };
}

} // namespace pelmo::ui
