#pragma once
// The food releases the food table holds, and the release a copied food row names: the first three
// letters of its Source, lower-cased. Rows copied from an older release ("USDA sr18", "usda 20") name
// the release the table holds now.
#include <QString>

namespace pelmo {

// The Source of each release as the food table holds it.
inline constexpr const char* UsdaSource = "USDA 28";
inline constexpr const char* CnfSource = "CNF2007b";
inline constexpr const char* CustomSource = "CUSTOM";

// The Source of the release `source` names ("usd", "cnf", "cus"); empty for any other text, a
// missing one included.
QString foodRelease(const QString& source);

} // namespace pelmo
