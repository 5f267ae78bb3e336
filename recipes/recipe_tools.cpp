/*
 * Connects the recipe chest's tool commands. Scaling, renaming and table management go straight to
 * their handlers. The caller supplies the measure and temperature converters as functions, which
 * are moved into the command lambdas. convertIngredientMeasure gives the measure converter the
 * current ingredient's amount and unit. When the unit isn't standard and the user agrees, it gives
 * the gram weight in "grams" instead.
 */
#include "recipes/recipe_tools.h"

#include "common/food_panel.h"
#include "datamodule/datamodule.h"
#include "nutrition/units.h"
#include "platform/ui/dialogs.h"
#include "recipes/change_recipe_name.h"
#include "recipes/manage_recipe_tables.h"
#include "recipes/recipe_chest.h"
#include "recipes/scale_recipe.h"
#include "schema/columns.h"

namespace pelmo::recipes {

void convertIngredientMeasure(RecipeChestWindow& chest, const MeasureConverter& convert) {
    chest.CheckState();
    db::Table& det = chest.data().RecipeDet;
    // Returns silently when the ingredients table is closed or has no rows, so there is no current
    // ingredient to read.
    if (!det.active() || det.isEmpty()) return;
    const QString source = QStringLiteral("recipe");
    const QString unit = det.fieldByName(col::Unit).asString();
    if (nutrition::isStandardUnit(unit)) {
        // A standard unit goes to the converter unchanged, with the amount as text made by
        // fullPrecision.
        convert(source, common::fullPrecision(det.fieldByName(col::Amount).asFloat()), unit);
        return;
    }
    // No converts nothing. Yes sends Grams_g with the unit "grams", whatever the ingredient's own
    // unit.
    if (!ui::Dialogs::instance().yesNo(QStringLiteral("The unit is not a standard unit of measure. Do you wish to "
                                                      "\rconvert from the gram weight instead?")))
        return;
    convert(source, common::fullPrecision(det.fieldByName(col::Grams_g).asFloat()), QStringLiteral("grams"));
}

void connectRecipeTools(RecipeChestWindow& chest) {
    chest.connectCommand(QStringLiteral("Scalethisrecipe1"), [&chest] { scaleRecipe(chest); });
    chest.connectCommand(QStringLiteral("ChangeRecipeName1"), [&chest] { changeRecipeName(chest); });
    chest.connectCommand(QStringLiteral("Managetables1"),
                         [&chest] { manageRecipeTables(chest.data(), &chest); });
}

void connectConverters(RecipeChestWindow& chest, MeasureConverter convertMeasure,
                       std::function<void(QWidget* owner)> convertTemperature) {
    chest.connectCommand(QStringLiteral("ConvertMeasure1"),
                         [&chest, convertMeasure = std::move(convertMeasure)] {
                             convertIngredientMeasure(chest, convertMeasure);
                         });
    chest.connectCommand(QStringLiteral("ConvertTemperature1"),
                         [&chest, convertTemperature = std::move(convertTemperature)] { convertTemperature(&chest); });
}

} // namespace pelmo::recipes
