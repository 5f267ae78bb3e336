/*
 * Keeps the one process-wide handler for errors that no caller can receive, and supplies the Error
 * constructor and the type names used in conversion messages.
 */
#include "error.h"
#include "types.h"
#include <QtDebug>

namespace db {

namespace {
std::function<void(const Error&)>& lateErrorHandler() {
    // A function-local static, so the handler exists on first use whatever the order of static
    // initialization.
    static std::function<void(const Error&)> handler;
    return handler;
}
} // namespace

void setLateErrorHandler(std::function<void(const Error&)> handler) {
    lateErrorHandler() = std::move(handler);
}

void reportLateError(const Error& error) noexcept {
    try {
        // Without a handler the error is only logged as a warning; anything the handler throws is
        // swallowed, so reporting never escapes this noexcept function.
        if (lateErrorHandler()) lateErrorHandler()(error);
        else qWarning("%s", error.what());
    } catch (...) {
        // Reporting must not end the program that is already recovering.
    }
}

Error::Error(const QString& message, Kind kind) : std::runtime_error(message.toStdString()), kind_(kind) {}

QString fieldTypeName(FieldType type) {
    switch (type) {
    case FieldType::AutoInc: return QStringLiteral("AutoInc");
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::Float: return QStringLiteral("Float");
    case FieldType::String: return QStringLiteral("String");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::DateTime: return QStringLiteral("DateTime");
    case FieldType::Boolean: return QStringLiteral("Boolean");
    case FieldType::Memo: return QStringLiteral("Memo");
    case FieldType::Blob: return QStringLiteral("Blob");
    }
    return {};
}

} // namespace db
