#pragma once
// The recipe chest's pastes: the main window's meal copy buffer into the current recipe, and its own
// ingredient copy buffer, filled from the selected ingredients, into any recipe.

class RecipeChestWindow;

namespace pelmo::recipes {

// Connects the three commands of the ingredients' pop-up menu.
void connectIngredientCopies(RecipeChestWindow& chest);

// "Paste from Meal Copy": the buffer's first row ("food") or every row ("day") as new ingredients,
// with the totals run once at the end.
void pasteFromMealCopy(RecipeChestWindow& chest);
// "Copy Selected Ingredients": the selected ingredients, in the order selected, into the chest's
// ingredient buffer, which they replace.
void copySelectedIngredients(RecipeChestWindow& chest);
// "Paste From Copied Ingredients": the buffer's rows as new ingredients of the current recipe; the
// buffer keeps them for further recipes.
void pasteCopiedIngredients(RecipeChestWindow& chest);

} // namespace pelmo::recipes
