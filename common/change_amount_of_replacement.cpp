#include "common/change_amount_of_replacement.h"

#include "datamodule/datamodule.h"
#include "datamodule/window_hooks.h"
#include "platform/ui/dialogs.h"

namespace pelmo::common {

RowScaling replacementRowScaling() {
    return {nutrition::ReplacementRowAmount, QStringLiteral("dxSandR")};
}

ChangeAmountDesign replacementRowDesign(TDataModule2& data) {
    ChangeAmountDesign d;
    memdata::MemTable* row = &data.dxSandR;
    d.rows = row;
    d.scaling = replacementRowScaling();
    d.objectName = QStringLiteral("FormRecalcSR");
    d.caption = QStringLiteral("Change Amount of Food");
    d.groupCaption = QStringLiteral("Current Favorite Food ");
    d.saveHint = QStringLiteral("Save the New Amount to the current favorite food");
    d.saveAndExitHint = ui::Dialogs::displayText(
        QStringLiteral("Save the New Amount to the current favorite food\r\nThen, close this window."));
    d.autoSaveHint = QStringLiteral("Save new amount to the current favorite food automatically.");
    const QString smaller = QStringLiteral("Amount cannot be zero or less than zero. Subtract a smaller amount");
    d.downStepMessages = {smaller, smaller + QLatin1Char('!'), smaller + QLatin1Char('!'),
                          smaller + QLatin1Char('!'), smaller + QLatin1Char('!')};
    d.postFailedMessage = QStringLiteral("Could not update this ingredient with the new ratio");
    d.noAmountMessage =
        QStringLiteral("There is no Amount to edit. Cannot change the Amount without first having an Amount.");
    d.iniFile = QStringLiteral("pm146calcSR.ini");
    d.staysOnTop = false;
    d.spinMaximum = 9999999;
    hooks::Listeners<hooks::SearchReplaceHooks>* window = &data.windows.searchReplace;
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

void showRecalcSR(TDataModule2& data, QWidget* parent) {
    TFormRecalcSR dialog(data, parent);
    dialog.exec();
}

} // namespace pelmo::common

TFormRecalcSR::TFormRecalcSR(TDataModule2& data, QWidget* parent)
    : pelmo::common::ChangeAmountDialog(pelmo::common::replacementRowDesign(data), parent) {}
