#pragma once
// ChangeListRowAmountDialog "Change Amount of Current Food": the change-amount dialog on the shopping list's
// current row. Only the row's gram weight follows its amount; it stays above its window and, closed with an
// unsaved amount that differs as a whole number, asks whether to save it.
#include "common/change_amount_dialog.h"

class DataModule;

class ChangeListRowAmountDialog : public pelmo::common::ChangeAmountDialog {
    Q_OBJECT
public:
    explicit ChangeListRowAmountDialog(DataModule& data, QWidget* parent = nullptr);
};

namespace pelmo::recipes {

// A list row's Grams follows its amount, when it has a gram weight.
common::RowScaling listRowScaling();

// The dialog's design over the data module's ShopList.
common::ChangeAmountDesign listRowDesign(DataModule& data);

// Shows the dialog modally on ShopList's current row, which its owner has checked, and frees it.
void showShopCalc(DataModule& data, QWidget* parent);

} // namespace pelmo::recipes
