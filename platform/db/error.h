#pragma once
#include <QString>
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

// A silent stop: an event handler throws it to cancel the operation that called it without
// any message (the operation leaves the data set as it was).
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

} // namespace db
