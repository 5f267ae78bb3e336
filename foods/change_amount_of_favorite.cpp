#include "foods/change_amount_of_favorite.h"

#include "datamodule/datamodule.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/dialogs.h"
#include "schema/columns.h"

namespace pelmo::foods {

common::RowScaling favoriteRowScaling() {
    return {nutrition::FavoriteAmount, QStringLiteral("Favorites")};
}

common::ChangeAmountDesign favoriteDesign(TDataModule2& data, grid::GridView* view) {
    common::ChangeAmountDesign d;
    db::Table* favorites = &data.Favorites;
    d.rows = favorites;
    d.scaling = favoriteRowScaling();
    d.objectName = QStringLiteral("FormRecalcFav");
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
    d.iniFile = QStringLiteral("pm146calcfav.ini");
    d.staysOnTop = false;
    d.spinMaximum = 9999999;
    d.askToSaveAtClose = false;
    d.freezeDisplays = [favorites, view] {
        favorites->disableControls();
        if (view) view->beginUpdate();
    };
    d.thawDisplays = [favorites, view] {
        if (view) view->endUpdate();
        favorites->enableControls();
    };
    return d;
}

} // namespace pelmo::foods

TFormRecalcFav::TFormRecalcFav(TDataModule2& data, grid::GridView* view, QWidget* parent)
    : pelmo::common::ChangeAmountDialog(pelmo::foods::favoriteDesign(data, view), parent) {}
