#pragma once
#include "schema/columns.h"

#include <QLatin1String>
#include <QString>
#include <array>
#include <optional>

// How a food's stored values follow the amount it is taken at.
namespace pelmo::nutrition {

// What a food's nutrient block is multiplied by when it is taken at `amount` of the `baseAmount`
// its values are stored for; none for a base amount of 0, which would turn them into infinities.
std::optional<double> amountRatio(double amount, double baseAmount);

// The columns of a row that follow its amount: `first` and every later column except the ones
// `kept` as they are (properties of the food rather than of its amount), or `first` alone. Names
// are matched ignoring case.
struct ScaledColumns {
    QLatin1String first;
    std::array<QLatin1String, 2> kept{};
    bool firstOnly = false;

    // Whether a column at or after `first` is multiplied.
    bool scales(const QString& column) const;
};

// Each use has its own set, named here; a window that copies or rescales rows picks its set by name.
//
// A food, favorite, recipe or ingredient taken into a meal row by Pick Meal and Time, and a food or
// favorite copied into the replacement row of search and replace.
inline constexpr ScaledColumns CopyIntoMealRow{col::Grams_g, {col::Glycemic_Index, col::Pot_Renal_Acid_Load}};
// A food copied into a person's favorites, and a favorite into the food database.
inline constexpr ScaledColumns CopyIntoFavorite{col::Grams_g, {col::Glycemic_Index}};
// A food, favorite or recipe added to a recipe as an ingredient, and a recipe's ingredients scaled to
// another number of servings.
inline constexpr ScaledColumns CopyIntoIngredient{col::Grams_g, {col::Glycemic_Index}};
// A recipe's totals, per serving, copied into the replacement row of search and replace.
inline constexpr ScaledColumns CopyRecipeIntoReplacementRow{col::Grams_g, {col::Glycemic_Index}};
// Change Amount of a meal food, and Recalibrate Meal.
inline constexpr ScaledColumns MealRowAmount{col::Grams_g, {col::Glycemic_Index}};
// Change Amount of a favorite.
inline constexpr ScaledColumns FavoriteAmount{col::Grams_g, {col::Glycemic_Index, col::Pot_Renal_Acid_Load}};
// Change Amount of a recipe ingredient.
inline constexpr ScaledColumns IngredientAmount{col::Grams_g, {col::Glycemic_Index}};
// Change Amount of the replacement row of search and replace.
inline constexpr ScaledColumns ReplacementRowAmount{col::Grams_g,
                                                    {col::Glycemic_Index, col::Pot_Renal_Acid_Load}};
// Change Amount of a shopping-list row: its Grams alone.
inline constexpr ScaledColumns ShoppingListRowAmount{col::Grams, {}, true};

} // namespace pelmo::nutrition
