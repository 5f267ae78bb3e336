#include "error.h"
#include "types.h"

namespace db {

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
