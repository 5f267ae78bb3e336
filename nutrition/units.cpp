/*
 * Classifies a unit of amount by its first two or three lower-cased characters and hands back the
 * conversion row of its class. unitClassOf walks UnitClasses in order and returns the first class
 * whose two- or three-character list holds the unit's prefix, so the order settles overlaps.
 * volumeMeasures accepts a class only when its first measure is ml, and isStandardUnit only asks
 * whether any class matched. The returned pointers point into a static table and stay valid for
 * the whole run.
 */
#include "nutrition/units.h"

#include "schema/nutrients.h"

namespace pelmo::nutrition {

namespace {

// Compares exactly, case included. An empty prefix, from a unit too short for it, matches nothing.
bool oneOf(const QString& prefix, std::initializer_list<const char*> prefixes) {
    if (prefix.isEmpty()) return false;
    for (const char* p : prefixes)
        if (prefix == QLatin1String(p)) return true;
    return false;
}

// The factors are the ones the program has always shown, rounding and all, except litres to
// quarts: 1.056688 is the U.S. liquid quart every other row uses (dividing by 1.101221 gave dry
// quarts, so 1 litre showed 0.91 quart while 1000 ml showed 1.06).
const UnitClass UnitClasses[] = {
    {{"oz", "ou"}, {}, {{{"gram", GramsPerOunce}, {"kg", GramsPerOunce, 1000}, {"oz"}, {"lb", 1, 16}}}},
    {{},
     {"gra", "grm"},
     {{{"gram"}, {"kg", 1, 1000}, {"oz", 1, GramsPerOunce}, {"lb", 1, GramsPerOunce, 16}}}},
    {{"ml", "mi"},
     {},
     {{{"ml"},
       {"liter", 1, 1000},
       {"tsp", 1, 4.9289},
       {"tbsp", 1, MlPerTablespoon},
       {"fl oz", 1, MlPerFluidOunce},
       {"cup", 1, MlPerCup},
       {"pint", 1, MlPerPint},
       {"quart", 1, MlPerQuart}}}},
    {{"fl"},
     {},
     {{{"ml", MlPerFluidOunce},
       {"liter", MlPerFluidOunce, 1000},
       {"tsp", 5.9999},
       {"tbsp", 2},
       {"fl oz"},
       {"cup", 1, 7.9999},
       {"pint", 1, 16},
       {"quart", 1, 31.9999}}}},
    {{},
     {"tea", "tsp"},
     {{{"ml", MlPerTeaspoon},
       {"liter", MlPerTeaspoon, 1000},
       {"tsp"},
       {"tbsp", 1, 2.9999},
       {"fl oz", 1, 5.9999},
       {"cup", 1, 47.9999},
       {"pint", 1, 95.9999},
       {"quart", 1, 191.9999}}}},
    {{},
     {"tab", "tbs"},
     {{{"ml", MlPerTablespoon},
       {"liter", MlPerTablespoon, 1000},
       {"tsp", 2.9999},
       {"tbsp"},
       {"fl oz", 1, 2},
       {"cup", 1, 16},
       {"pint", 1, 32},
       {"quart", 1, 64}}}},
    {{"cp"},
     {"cup"},
     {{{"ml", MlPerCup},
       {"liter", MlPerCup, 1000},
       {"tsp", 47.9999},
       {"tbsp", 16},
       {"fl oz", 7.999},
       {"cup"},
       {"pint", 1, 2},
       {"quart", 1, 4}}}},
    {{},
     {"pin", "pnt"},
     {{{"ml", MlPerPint},
       {"liter", MlPerPint, 1000},
       {"tsp", 95.99999},
       {"tbsp", 32},
       {"fl oz", 16},
       {"cup", 2},
       {"pint"},
       {"quart", 1, 1.9999}}}},
    {{},
     {"qua", "qrt"},
     {{{"ml", MlPerQuart},
       {"liter", MlPerQuart, 1000},
       {"tsp", 191.9999},
       {"tbsp", 64},
       {"fl oz", 31.9999},
       {"cup", 4},
       {"pint", 1.999},
       {"quart"}}}},
    {{"l "},
     {"lit"},
     {{{"ml", 1000},
       {"liter"},
       {"tsp", 202.8841},
       {"tbsp", 67.628},
       {"fl oz", 33.814},
       {"cup", 4.22675},
       {"pint", 2.11337},
       {"quart", 1.056688}}}},
    {{"lb"}, {"pou"}, {{{"gram", GramsPerPound}, {"kg", GramsPerPound, 1000}, {"oz", 16}, {"lb"}}}},
    {{"kg"}, {"kil"}, {{{"gram", 1000}, {"kg"}, {"oz", 35.2739}, {"lb", 2.2046}}}},
};

} // namespace

bool UnitPrefixes::twoIs(std::initializer_list<const char*> prefixes) const {
    return oneOf(two, prefixes);
}

bool UnitPrefixes::threeIs(std::initializer_list<const char*> prefixes) const {
    return oneOf(three, prefixes);
}

// Cuts the lower-cased text to its first two and first three characters. 'oz' gives a two-letter
// prefix and no three-letter one, and 'l' gives neither, so it has no class.
UnitPrefixes unitPrefixes(const QString& unit) {
    const QString lower = lowerCaseLetters(unit);
    return {lower.size() >= 2 ? lower.left(2) : QString(), lower.size() >= 3 ? lower.left(3) : QString()};
}

// The first match wins. 'fl oz' passes the oz, gram and ml classes and is taken by fl, and
// 'milligram' is taken by the ml class through mi.
const UnitClass* unitClassOf(const QString& unit) {
    const UnitPrefixes u = unitPrefixes(unit);
    for (const UnitClass& c : UnitClasses)
        if (u.twoIs(c.two) || u.threeIs(c.three)) return &c;
    return nullptr;
}

// Each returned measure converts one of the unit. For a cup, measures[6] is {pint, 1, 2}, so 3
// cups give 3 x 1 / 2 = 1.5 pints.
const std::array<Measure, 8>* volumeMeasures(const QString& unit) {
    const UnitClass* c = unitClassOf(unit);
    // Volume rows start with ml and weight rows with gram, so an ounce or a pound gives nullptr
    // here. qstrcmp compares the C strings by content.
    if (!c || qstrcmp(c->measures[0].unit, "ml") != 0) return nullptr;
    return &c->measures;
}

bool isStandardUnit(const QString& unit) {
    return unitClassOf(unit) != nullptr;
}

} // namespace pelmo::nutrition
