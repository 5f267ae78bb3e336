/*
 * Builds the change-amount design for the search-and-replace replacement row. It starts from the
 * favorite-food words and points the dialog at the data module's dxSandR table. Each save is
 * wrapped between a freeze and a thaw that still the table's controls and tell the Search and
 * Replace window the change begins and ends.
 */
#include "common/change_amount_of_replacement.h"

#include "datamodule/datamodule.h"
#include "datamodule/window_hooks.h"

namespace pelmo::common {

RowScaling replacementRowScaling() {
    return {nutrition::ReplacementRowAmount, QStringLiteral("dxSandR")};
}

ChangeAmountDesign replacementRowDesign(DataModule& data) {
    ChangeAmountDesign d = favoriteFoodDesign();
    memdata::MemTable* row = &data.dxSandR;
    d.rows = row;
    d.scaling = replacementRowScaling();
    d.objectName = QStringLiteral("FormRecalcSR");
    d.noAmountMessage = NoAmountToEdit;
    d.iniFile = QStringLiteral("pm146calcSR.ini");
    hooks::Listeners<hooks::SearchReplaceHooks>* window = &data.windows.searchReplace;
    // Freeze disables the row's controls before the window hears the change begins. Thaw tells the
    // end first and re-enables the controls last, so the two run in mirror order.
    d.freezeDisplays = [row, window] {
        row->disableControls();
        window->tell([](hooks::SearchReplaceHooks& w) { w.ReplacementChangeBegins(); });
    };
    d.thawDisplays = [row, window] {
        window->tell([](hooks::SearchReplaceHooks& w) { w.ReplacementChangeEnds(); });
        row->enableControls();
    };
    return d;
}

void showRecalcSR(DataModule& data, QWidget* parent) {
    ChangeReplacementAmountDialog dialog(data, parent);
    dialog.exec();
}

} // namespace pelmo::common

ChangeReplacementAmountDialog::ChangeReplacementAmountDialog(DataModule& data, QWidget* parent)
    : pelmo::common::ChangeAmountDialog(pelmo::common::replacementRowDesign(data), parent) {}
