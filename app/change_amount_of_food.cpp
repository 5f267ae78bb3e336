/*
 * Builds the change-amount dialog's design for the meal day's current food. It takes the shared
 * current-food design, points it at Meals, and adds the meal row scaling and this dialog's name,
 * write-failure message and settings file.
 */
#include "app/change_amount_of_food.h"

#include "datamodule/datamodule.h"
#include "schema/columns.h"

namespace pelmo::app {

common::RowScaling mealRowScaling() {
    return {nutrition::MealRowAmount, QStringLiteral("meals")};
}

common::ChangeAmountDesign mealFoodDesign(DataModule& data) {
    common::ChangeAmountDesign d = common::currentFoodDesign();
    d.rows = &data.Meals;
    d.scaling = mealRowScaling();
    d.objectName = QStringLiteral("Form16");
    d.postFailedMessage = QStringLiteral("Could not update this food with the new ratio");
    d.iniFile = QStringLiteral("pm146calcfood.ini");
    return d;
}

} // namespace pelmo::app

ChangeFoodAmountDialog::ChangeFoodAmountDialog(DataModule& data, QWidget* parent)
    : pelmo::common::ChangeAmountDialog(pelmo::app::mealFoodDesign(data), parent) {}
