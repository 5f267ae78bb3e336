#pragma once
// A recipe's ingredients, all of them or the current one, onto the current person's shopping list
// or the "Combined List", merged by the shopping-list rule (common/shoplist_merge.h). The amounts
// are the whole recipe's. The current person is the people table's, so a day without foods still
// has a list.

class DataModule;
class RecipeChestWindow;

namespace pelmo::recipes {

enum class ShoppingList { CurrentPerson, Combined };

// Connects the "A&dd to" menu's two list items and the four of the ingredients' "Add To -->".
void connectRecipeToShoppingList(RecipeChestWindow& chest);

// After asking, every ingredient of the current recipe into the list. An ingredient that cannot go
// in (its list row has no gram weight, or a post fails) does not stop the others; the message then
// says how many went in. The list stays ranged on the list added to. The ingredients added.
int addAllIngredients(DataModule& data, ShoppingList list);

// The current ingredient into the list, without asking, and what the list now holds of it said.
// The list is left ranged on the current person's list, also after the combined list. True when it
// went in.
bool addCurrentIngredient(DataModule& data, ShoppingList list);

} // namespace pelmo::recipes
