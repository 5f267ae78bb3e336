#pragma once
// Rows a test writes: column values by name, and the table image of one row.
#include "platform/memdata/memtable.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>

namespace pelmo::test {

// Column values by name, for a row added or changed.
using Values = std::initializer_list<std::pair<const char*, QVariant>>;

// The image of `table`, its columns set, once it holds one row of these values.
inline QByteArray oneRowImage(memdata::MemTable& table, Values values) {
    table.open();
    table.append();
    for (const auto& [column, value] : values)
        table.setValue(QString::fromLatin1(column), value);
    table.post();
    return table.saveImage();
}

} // namespace pelmo::test
