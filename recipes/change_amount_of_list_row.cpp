/*
 * Builds the shopping-list version of the change-amount dialog. It starts from the shared
 * current-food design, points it at ShopList with its own scaling, texts and ini file, and shows
 * it modally.
 */
#include "recipes/change_amount_of_list_row.h"

#include "datamodule/datamodule.h"

namespace pelmo::recipes {

common::RowScaling listRowScaling() {
    return {nutrition::ShoppingListRowAmount, QStringLiteral("ShopList")};
}

common::ChangeAmountDesign listRowDesign(DataModule& data) {
    // Fields that are not set below keep the values from currentFoodDesign.
    common::ChangeAmountDesign d = common::currentFoodDesign();
    d.rows = &data.ShopList;
    d.scaling = listRowScaling();
    d.objectName = QStringLiteral("FormShopCalc");
    d.postFailedMessage = QStringLiteral("Could not update the food!");
    d.noAmountMessage = common::NoAmountToEdit;
    d.iniFile = QStringLiteral("pm146ShopCalc.ini");
    // Closing asks about an unsaved amount only when it differs as a whole number.
    d.askOnlyForWholeNumberChange = true;
    return d;
}

void showShopCalc(DataModule& data, QWidget* parent) {
    // Lives on the stack, so exec's return frees it.
    ChangeListRowAmountDialog dialog(data, parent);
    dialog.exec();
}

} // namespace pelmo::recipes

ChangeListRowAmountDialog::ChangeListRowAmountDialog(DataModule& data, QWidget* parent)
    : pelmo::common::ChangeAmountDialog(pelmo::recipes::listRowDesign(data), parent) {}
