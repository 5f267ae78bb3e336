#include "app/change_amount_of_food.h"

#include "datamodule/datamodule.h"
#include "platform/ui/dialogs.h"
#include "schema/columns.h"

namespace pelmo::app {

common::RowScaling mealRowScaling() {
    return {nutrition::MealRowAmount, QStringLiteral("meals")};
}

common::ChangeAmountDesign mealFoodDesign(TDataModule2& data) {
    common::ChangeAmountDesign d;
    d.rows = &data.Meals;
    d.scaling = mealRowScaling();
    d.objectName = QStringLiteral("Form16");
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
    d.postFailedMessage = QStringLiteral("Could not update this food with the new ratio");
    d.iniFile = QStringLiteral("pm146calcfood.ini");
    d.staysOnTop = true;
    // No upper limit of its own: as far as an editor of nine integer digits goes.
    d.spinMaximum = 999999999;
    d.askToSaveAtClose = true;
    return d;
}

} // namespace pelmo::app

TForm16::TForm16(TDataModule2& data, QWidget* parent)
    : pelmo::common::ChangeAmountDialog(pelmo::app::mealFoodDesign(data), parent) {}
