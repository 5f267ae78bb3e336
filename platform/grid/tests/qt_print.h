#pragma once
#include "platform/grid/layout.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{';
    for (const QString& s : l)
        *os << " \"" << s.toStdString() << '"';
    *os << " }";
}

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

inline void PrintTo(const QDate& d, std::ostream* os) {
    *os << d.toString(Qt::ISODate).toStdString();
}
