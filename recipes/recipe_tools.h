#pragma once
// The recipe chest's tools: scaling, renaming, the lookup lists and the two converters.
#include <QString>
#include <functional>

class QWidget;
class RecipeChestWindow;

namespace pelmo::recipes {

// The measure converter shown modally for `source`'s current row with its amount and unit boxes.
using MeasureConverter = std::function<void(const QString& source, const QString& amount, const QString& unit)>;

// "Convert &Measure (U.S. or Canadian)": settles pending edits, then hands the current ingredient's
// amount and unit to the converter as "recipe"; for a unit that is not standard the user is asked
// whether to convert its gram weight instead.
void convertIngredientMeasure(RecipeChestWindow& chest, const MeasureConverter& convert);

// Connects scaling, "Change Recipe Name" and "&Manage tables".
void connectRecipeTools(RecipeChestWindow& chest);
// Connects the two converters, which belong to the food windows: the measure converter and the
// temperature converter, shown modally as the chest's (`owner`).
void connectConverters(RecipeChestWindow& chest, MeasureConverter convertMeasure,
                       std::function<void(QWidget* owner)> convertTemperature);

} // namespace pelmo::recipes
