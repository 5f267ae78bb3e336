#pragma once
#include <QString>
#include <QtGlobal>
#include <functional>
#include <stdexcept>

namespace db {

// A failure of the table layer. The message is meant for the user (it is the "database's own"
// error that follows a post-error handler's message).
class Error : public std::runtime_error {
public:
    enum class Kind { General, NotFound, KeyViolation, ReadOnly, State, Conversion, Locked };
    explicit Error(const QString& message, Kind kind = Kind::General);
    QString message() const { return QString::fromUtf8(what()); }
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Another program holds a table's file for longer than the wait allows: it is saving to the table,
// or writing the table's log into the file as it closes it. Said apart from the packer's lock,
// which Kind::Locked alone says.
class BusyError : public Error {
public:
    explicit BusyError(const QString& message) : Error(message, Kind::Locked) {}
};

// A statement whose rows, kept in memory, would take more than its connection allows
// (Connection::setRowMemoryLimit): it is stopped before the row that would pass the limit is kept.
class RowMemoryError : public Error {
public:
    RowMemoryError(const QString& message, qint64 limit) : Error(message), limit_(limit) {}
    qint64 limit() const { return limit_; }

private:
    qint64 limit_;
};

// A silent stop: an event handler throws it to cancel the operation that called it without
// any message (the operation leaves the data set as it was).
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// Where an error goes that no caller can receive: a batch whose commit failed as the guard
// holding it went out of scope (the rows are rolled back and the views re-read by then). The
// program shows it as a message; without a handler it is logged.
void setLateErrorHandler(std::function<void(const Error&)> handler);
void reportLateError(const Error& error) noexcept;

} // namespace db
