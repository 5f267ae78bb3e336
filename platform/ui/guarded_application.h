#pragma once
#include <QApplication>
#include <exception>
#include <functional>
#include <utility>

namespace pelmo::ui {

// The application object of the programs and of the widget tests: the backstop behind the command
// boundary (guarded.h). An error that an event handler or a slot let into Qt's event dispatch ends
// that event and is reported as the boundary reports it. Such an error is a handler that missed the
// boundary, and Qt's own frames it crossed were not written to be unwound: the tests make it a failure.
// Every date and time box of the application reads a date or time typed over its whole text whole
// (typed_date_time.h).
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    using EscapeHandler = std::function<void(const std::exception_ptr& error)>;
    // Called with every error that reached the dispatch, before it is reported. Returns the handler
    // it replaces.
    EscapeHandler onEscape(EscapeHandler handler) { return std::exchange(onEscape_, std::move(handler)); }

    // The error's own text.
    static QString describe(const std::exception_ptr& error);

private:
    EscapeHandler onEscape_;
};

} // namespace pelmo::ui
