#pragma once
// The one rule by which favorites refuse a food: the main window, the Food Database and the
// Favorites window all add to a person's favorites through it.
#include <QString>

class DataModule;

namespace pelmo::favorites {

// Whether the person already has this food (exact, letter case included) in this unit (exact) and
// amount (exact) among the favorites. The stored rows are asked directly, whatever range a window
// has put on the Favorites table; person names are unique whatever their letter case, so the
// person's name matches in any case. Units are stored in lower case (A to Z), so a caller passes
// the unit as it would be stored.
bool hasFavorite(DataModule& data, const QString& person, const QString& food, const QString& unit,
                 double amount);

} // namespace pelmo::favorites
