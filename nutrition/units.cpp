#include "nutrition/units.h"

#include "schema/nutrients.h"

#include <QStringList>

namespace pelmo::nutrition {

bool isStandardUnit(const QString& unit) {
    static const QStringList two = {"oz", "ou", "ml", "mi", "fl", "cp", "l ", "lb", "kg"};
    static const QStringList three = {"gra", "grm", "tea", "tsp", "tab", "tbs", "cup",
                                      "pin", "pnt", "qua", "qrt", "lit", "pou", "kil"};
    const QString lower = lowerCaseLetters(unit);
    return (lower.size() >= 2 && two.contains(lower.left(2))) ||
           (lower.size() >= 3 && three.contains(lower.left(3)));
}

} // namespace pelmo::nutrition
