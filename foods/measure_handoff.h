#pragma once
#include <QString>
#include <QVariant>
#include <functional>

namespace db {
class DataSet;
}

// What a food window hands to the measure converter for its current row.
namespace pelmo::foods {

struct ConvertHandOff {
    enum class Kind {
        NoGramWeight, // Grams_g null or 0: refuse
        Standard,     // convert the row's own amount and unit
        FromGrams,    // another unit: offer to convert the gram weight instead
    };
    Kind kind = Kind::NoGramWeight;
    QString amount; // the converter's amount box
    QString unit;   // the converter's unit box
};
ConvertHandOff convertHandOff(const QVariant& amount, const QVariant& unit, const QVariant& grams);

// A food window's Convert Measure on its current row: a row without a gram weight is refused with
// `gramWeightError`; for a unit that is not standard the user is asked whether to convert the gram
// weight instead; then `convert` gets the converter's amount and unit.
void convertCurrentRow(const db::DataSet& row, const QString& gramWeightError,
                       const std::function<void(const QString& amount, const QString& unit)>& convert);

} // namespace pelmo::foods
