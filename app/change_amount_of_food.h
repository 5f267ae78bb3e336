#pragma once
// ChangeFoodAmountDialog "Change Amount of Current Food": the change-amount dialog on the current food of the
// meal day. It stays above the main window and, closed with an unsaved new amount, asks whether to save it.
#include "common/change_amount_dialog.h"

class DataModule;

class ChangeFoodAmountDialog : public pelmo::common::ChangeAmountDialog {
    Q_OBJECT
public:
    explicit ChangeFoodAmountDialog(DataModule& data, QWidget* parent = nullptr);
};

namespace pelmo::app {

// A meal row's nutrient columns follow its amount from Grams_g on, all but the food's own index.
common::RowScaling mealRowScaling();

// The dialog's design over the data module's Meals.
common::ChangeAmountDesign mealFoodDesign(DataModule& data);

} // namespace pelmo::app
