#pragma once
// ChangeReplacementAmountDialog "Change Amount of Food": the change-amount dialog on the one replacement row
// of search and replace (dxSandR). It computes nothing on the row: search and replace derives the columns of
// the rows it writes.
#include "common/change_amount_dialog.h"

class DataModule;

class ChangeReplacementAmountDialog : public pelmo::common::ChangeAmountDialog {
    Q_OBJECT
public:
    explicit ChangeReplacementAmountDialog(DataModule& data, QWidget* parent = nullptr);
};

namespace pelmo::common {

// The replacement row's nutrient columns follow its amount from Grams_g on, except the food's own
// index and its acid load.
RowScaling replacementRowScaling();

// The dialog's design over the data module's dxSandR: while a save writes, its controls are still
// and the Search and Replace window hears that the replacement changes.
ChangeAmountDesign replacementRowDesign(DataModule& data);

// Shows the dialog modally on the replacement row, which its owner has checked is there, and frees it.
void showRecalcSR(DataModule& data, QWidget* parent);

} // namespace pelmo::common
