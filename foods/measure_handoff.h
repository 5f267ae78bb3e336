#pragma once
#include <QString>
#include <QVariant>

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

} // namespace pelmo::foods
