#pragma once
// What the Shopping List window does to the lists, as functions over the data module that the tests
// run without the window: the meal foods of people merged into the list shown, and the ingredients of
// a recipe that stands in the list.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class DataModule;

namespace pelmo::shoplist {
class MergePass;
}

namespace pelmo::recipes {

// The two lists that belong to no person.
inline const QString AllLists = QStringLiteral("All Lists");

// The days a pass takes: every day, or the days from `from` to `to`, both included.
struct MealDays {
    bool ranged = false;
    QDate from, to;
};

// One pass (createList, createCombinedList): the meal foods of `person` on those days, in the meal table's
// order (day, meal, time, food), merged into the pass's list by the shopping-list rule with their Food,
// Amount, Unit and Grams_g, which the pass writes at its finish(). Reads only that person's meal rows;
// the meal table itself is not moved.
void addMealFoods(DataModule& data, shoplist::MergePass& pass, const QString& list, const QString& person,
                  const MealDays& days);

// "&Add meal items to list" (addMealItems) for the list shown: a person's own foods, or for "Combined
// List" the foods of each of `people` in turn. Refuses "All Lists", asks first, refuses a reversed
// range and a current person without days; ends with the foods it could not merge, then "Done!".
void addMealItems(DataModule& data, const QString& list, const QStringList& people, const MealDays& days);

// The servings the scaled retrieval asks for: the recipe's name and servings and the list row's amount
// (its preset); none when the user did not choose OK.
using AskServings =
    std::function<std::optional<double>(const QString& recipe, double servings, double listAmount)>;

// The recipe a list row stands for ("Recipe: " and its name), or none when the row is no recipe.
std::optional<QString> recipeOfListRow(const QString& food);

// "Retrieve all ingredients from this recipe" (no `askServings`) and "Retrieve Scaled ingredients from
// recipe": the ingredients of the recipe the current list row stands for, each added to the row of the
// list with the same food and unit or as a new row. The recipe chest ends on its first recipe.
void retrieveIngredients(DataModule& data, const QString& list, const AskServings& askServings = {});

} // namespace pelmo::recipes
