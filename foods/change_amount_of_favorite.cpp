/*
 * Builds the shared change-amount dialog's design for the data module's Favorites table: Favorites
 * scaling, its own object name and ini file, and hooks that freeze and thaw the Favorites displays
 * around a save.
 */
#include "foods/change_amount_of_favorite.h"

#include "datamodule/datamodule.h"
#include "platform/grid/grid_view.h"
#include "schema/columns.h"

namespace pelmo::foods {

common::RowScaling favoriteRowScaling() {
    return {nutrition::FavoriteAmount, QStringLiteral("Favorites")};
}

common::ChangeAmountDesign favoriteDesign(DataModule& data, grid::GridView* view) {
    common::ChangeAmountDesign d = common::favoriteFoodDesign();
    db::Table* favorites = &data.Favorites;
    d.rows = favorites;
    d.scaling = favoriteRowScaling();
    d.objectName = QStringLiteral("FormRecalcFav");
    d.iniFile = QStringLiteral("pm146calcfav.ini");
    // Freezing disables the table's controls before the grid's update and thawing undoes both in
    // reverse order; a null view leaves only the table.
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

ChangeFavoriteAmountDialog::ChangeFavoriteAmountDialog(DataModule& data, grid::GridView* view,
                                                       QWidget* parent)
    : pelmo::common::ChangeAmountDialog(pelmo::foods::favoriteDesign(data, view), parent) {}
