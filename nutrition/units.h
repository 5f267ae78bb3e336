#pragma once
#include <QString>
#include <array>
#include <initializer_list>

// Units of amount: their classes by prefix, and the factors between the measures of a class.
namespace pelmo::nutrition {

// A unit's first two and first three letters, lower-cased (A to Z only); a unit too short for a
// prefix has none of that length. Units are classified by these prefixes alone.
struct UnitPrefixes {
    QString two, three;
    bool twoIs(std::initializer_list<const char*> prefixes) const;
    bool threeIs(std::initializer_list<const char*> prefixes) const;
};
UnitPrefixes unitPrefixes(const QString& unit);

// Millilitres and grams per U.S. measure, with the digits the program has always shown.
inline constexpr double MlPerCup = 236.5882;
inline constexpr double MlPerTeaspoon = 4.928922;
inline constexpr double MlPerTablespoon = 14.78676;
inline constexpr double MlPerFluidOunce = 29.57353;
inline constexpr double MlPerPint = 473.1765;
inline constexpr double MlPerQuart = 946.3529;
inline constexpr double GramsPerOunce = 28.34952;
inline constexpr double GramsPerPound = 453.5924;
// What a cup of water is taken to weigh where a water goal is told in cups.
inline constexpr double GramsOfWaterPerCup = 236.56;

// One measure of a class: ((amount x times) / over) / thenOver, in `unit`; no unit: the class has
// no such measure.
struct Measure {
    const char* unit = nullptr;
    double times = 1, over = 1, thenOver = 1;
    double of(double amount) const { return amount * times / over / thenOver; }
};

// A unit class: the two- and three-letter prefixes that name it and its eight measures, metric
// first (gram, kg, oz, lb for weights; ml, liter, tsp, tbsp, fl oz, cup, pint, quart for volumes).
// The classes are oz/ounce, gram, ml, fl oz, teaspoon, tablespoon, cup, pint, quart, liter, pound
// and kilogram.
struct UnitClass {
    std::initializer_list<const char*> two;
    std::initializer_list<const char*> three;
    std::array<Measure, 8> measures;
};

// The class of a unit; nullptr for a unit of no class (a slice, or one with leading blanks).
const UnitClass* unitClassOf(const QString& unit);

// The eight measures of a volume unit (ml, liter, tsp, tbsp, fl oz, cup, pint, quart); nullptr for
// a weight unit or a unit of no class.
const std::array<Measure, 8>* volumeMeasures(const QString& unit);

// Whether the measure converter knows the unit as a weight or a volume: it has a class.
bool isStandardUnit(const QString& unit);

} // namespace pelmo::nutrition
