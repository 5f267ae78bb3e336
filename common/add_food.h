#pragma once
// Adding the current food of the Food Database (or a favorite of the Favorites window) at the amount
// its quick recalculation shows: to a person's favorites, to a shopping list and to the replacement
// row of search and replace. Every add scales the stored row by amount / base amount.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class DataModule;

namespace db {
class DataSet;
}
namespace memdata {
class MemTable;
}
namespace pelmo::common {
class MealDayHost;
class QuickRecalcPanel;
}

namespace pelmo::common {

// The refusal of every command that needs the food's gram weight.
inline const QString GramWeightError = QStringLiteral(
    "ERROR: \"Grams g\" for this food cannot be blank or zero. \rEvery food item must have a positive value "
    "for gram weight (Grams g)\rWithout a gram weight for the food, you cannot convert measures or upgrade "
    "your data.\rEvery food item has a gram weight. You should weigh the food item with no \rgram weight, "
    "and enter its value in the \"Grams g\" column for this food.");

// False (after GramWeightError) when the food's Grams_g is empty or 0.
bool passesGramWeightTest(const db::DataSet& food);

// Adds the food to the favorites of `chosenPerson` (as typed in the Select Person dialog), or of the
// current person of the people table when none was chosen, at the panel's amount and unit (the
// macros as its labels show them). The person becomes `mainWindow`'s current person, when there is a
// main window. Refusals and failures are said; true when a favorite was added.
bool addToFavorites(DataModule& data, MealDayHost* mainWindow, const db::DataSet& food,
                    const common::QuickRecalcPanel& panel,
                    const std::optional<QString>& chosenPerson = std::nullopt);

// Adds the food to the current person's shopping list or to the combined list (merged with the
// list's row of that food, see datamodule/shoplist_merge.h) and says what the list now holds. The
// person's list is left ranged on ShopList; the combined list leaves it without a range.
enum class ShoppingList { CurrentPerson, Combined };
bool addToShoppingList(DataModule& data, const db::DataSet& food, const common::QuickRecalcPanel& panel,
                       ShoppingList list);

// Adds the favorite to the food database as a new food at the panel's amount and unit (the macros as
// its labels show them, the food's own index unscaled), after asking. A food the food database is
// editing is never overwritten: the caller settles it first. True when the food was added.
bool addFavoriteToFoodDatabase(DataModule& data, const db::DataSet& favorite,
                               const common::QuickRecalcPanel& panel);

// Makes the food, scaled to the panel's amount, the one replacement row of search and replace
// (dxSandR), with the Search and Replace window's grid held meanwhile when that window is open.
bool copyToSearchAndReplace(DataModule& data, const db::DataSet& food, const common::QuickRecalcPanel& panel);

// What every copy into the replacement row says: the first 70 characters of what was copied, and
// where to use it.
QString copiedToSearchAndReplace(const QString& name);

// The replacement row made anew, `fill` setting its columns, with the Search and Replace window's
// grid held meanwhile; then copiedToSearchAndReplace(name) is said. A row that cannot be written is
// taken back and said as such: false.
bool makeReplacementRow(DataModule& data, const QString& name,
                        const std::function<void(memdata::MemTable&)>& fill);

} // namespace pelmo::common
