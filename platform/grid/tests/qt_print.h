#pragma once
// Readable grid layouts (and Qt's strings and dates) in test failures.
#include "platform/grid/layout.h"
#include "testsupport/qt_print.h"

#include <ostream>

namespace grid {
inline void PrintTo(const GridLayout& layout, std::ostream* os) {
    for (const ColumnLayout& c : layout.columns)
        *os << "\n  " << c.name.toStdString() << " pos " << c.position << " width " << c.width
            << (c.visible ? "" : " hidden") << " sort " << c.sortIndex << (c.descending ? " desc" : "")
            << " group " << c.groupIndex;
    for (const BandLayout& b : layout.bands)
        *os << "\n  band " << b.index << " pos " << b.position << (b.visible ? "" : " hidden");
}
} // namespace grid
