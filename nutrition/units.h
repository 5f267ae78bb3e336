#pragma once
#include <QString>

namespace pelmo::nutrition {

// Whether the measure converter knows the unit as a weight or a volume: its lower-case form (A to Z)
// begins with "oz", "ou", "ml", "mi", "fl", "cp", "l " (with the blank), "lb", "kg", or with "gra",
// "grm", "tea", "tsp", "tab", "tbs", "cup", "pin", "pnt", "qua", "qrt", "lit", "pou", "kil". A
// unit with leading blanks is not standard.
bool isStandardUnit(const QString& unit);

} // namespace pelmo::nutrition
