#include "recipes/change_amount_of_list_row.h"

#include "datamodule/datamodule.h"
#include "platform/ui/dialogs.h"

namespace pelmo::recipes {

common::RowScaling listRowScaling() {
    return {nutrition::ShoppingListRowAmount, QStringLiteral("ShopList")};
}

common::ChangeAmountDesign listRowDesign(TDataModule2& data) {
    common::ChangeAmountDesign d;
    d.rows = &data.ShopList;
    d.scaling = listRowScaling();
    d.objectName = QStringLiteral("FormShopCalc");
    d.caption = QStringLiteral("Change Amount of Current Food");
    d.groupCaption = QStringLiteral("Current Food ");
    d.saveHint = QStringLiteral("Save the New Amount to the current food in the meal day grid.");
    d.saveAndExitHint = ui::Dialogs::displayText(
        QStringLiteral("Save the New Amount to the current food in the meal day grid.\r\nThen, close this window."));
    d.autoSaveHint = QStringLiteral("Automatically save the change to the current food's amount");
    const QString pleaseSmaller =
        QStringLiteral("Amount cannot be zero or less than zero. Please subtract a smaller amount.");
    d.downStepMessages = {pleaseSmaller, pleaseSmaller, pleaseSmaller, pleaseSmaller,
                          QStringLiteral("Amount cannot be zero or less than zero. Subtract a smaller amount!")};
    d.postFailedMessage = QStringLiteral("Could not update the food!");
    d.noAmountMessage =
        QStringLiteral("There is no Amount to edit. Cannot change the Amount without first having an Amount.");
    d.iniFile = QStringLiteral("pm146ShopCalc.ini");
    d.staysOnTop = true;
    // No upper limit of its own: as far as an editor of nine integer digits goes.
    d.spinMaximum = 999999999;
    d.askToSaveAtClose = true;
    d.askOnlyForWholeNumberChange = true;
    return d;
}

void showShopCalc(TDataModule2& data, QWidget* parent) {
    TFormShopCalc dialog(data, parent);
    dialog.exec();
}

} // namespace pelmo::recipes

TFormShopCalc::TFormShopCalc(TDataModule2& data, QWidget* parent)
    : pelmo::common::ChangeAmountDialog(pelmo::recipes::listRowDesign(data), parent) {}
