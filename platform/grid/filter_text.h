#pragma once
#include "platform/db/filter.h"
#include <QString>
#include <functional>
#include <stdexcept>

namespace grid {

// The name of an operator as the filter builder and filter box show it ("=", "BETWEEN", "LIKE").
QString operatorName(db::Condition::Op op);
// Every operator, in the order the builder offers them.
QList<db::Condition::Op> allOperators();

// A filter as readable text for the filter box, e.g. "(Food LIKE 'app%') AND (Amount BETWEEN 1 AND 2)".
// `caption` gives a column's caption; `valueText` a value's text.
QString filterText(const db::Filter& filter, const std::function<QString(const QString&)>& caption = {});

class FilterFileError : public std::runtime_error {
public:
    explicit FilterFileError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Saved filters: an ini file with a section per group ("Filter", "Filter/0", "Filter/0/1" ...)
// holding its join, negation and conditions (column, operator and values, each value with its type).
void saveFilterFile(const QString& path, const db::Filter& filter); // throws FilterFileError
db::Filter loadFilterFile(const QString& path);                     // throws FilterFileError

} // namespace grid
