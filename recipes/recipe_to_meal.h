#pragma once
// A recipe to the current day's meals, through Pick Meal and Time (every ingredient at one serving's
// share, or the header as one serving), and to the replacement row of search and replace.

#include <QString>

class DataModule;
class RecipeChestWindow;

namespace pelmo::recipes {

// The refusal of the commands that take one recipe's ingredients while several recipes are selected.
inline const QString MultipleRecipes = QStringLiteral(
    "You can only add one recipe's ingredients at a time. \rYou have selected multiple recipes. \rSelect only "
    "one recipe to add and try again..");

// Connects the chest's meal commands (the "A&dd to" items, both pop-ups' items and the two buttons
// that follow them) and "Add to Search and Replace".
void connectRecipeToMeal(RecipeChestWindow& chest);

// "Add All Ingredients to &Meal": one recipe only, counted also without "Multi-Select Rows"; it
// needs servings.
void addIngredientsToMeal(RecipeChestWindow& chest);
// "Add Recipe &Header to Meal": one recipe only while "Multi-Select Rows" is checked; it needs servings.
void addHeaderToMeal(RecipeChestWindow& chest);
// "Add to Search and Replace": exactly one recipe; the chest closes when Search and Replace is open,
// so that the user is back there.
void addToSearchAndReplace(RecipeChestWindow& chest);

// Makes one serving of the current recipe the replacement row of search and replace: its totals
// divided by its servings (a recipe without servings is refused), amount 1 "Serving(s)", said.
// The Search and Replace windows hear the change. False when refused or failed (said).
bool copyRecipeToSearchAndReplace(DataModule& data);

} // namespace pelmo::recipes
