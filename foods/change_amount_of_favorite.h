#pragma once
// ChangeFavoriteAmountDialog "Change Amount of Food": the change-amount dialog on the Favorites window's
// current favorite. It is not kept on top and closes without asking; an unsaved step leaves the favorite in
// edit, which the Favorites window's pending-edit question settles.
#include "common/change_amount_dialog.h"

class DataModule;

namespace grid {
class GridView;
}

class ChangeFavoriteAmountDialog : public pelmo::common::ChangeAmountDialog {
    Q_OBJECT
public:
    // `view` (the Favorites grid) stops redrawing while a save writes; it may be null.
    ChangeFavoriteAmountDialog(DataModule& data, grid::GridView* view, QWidget* parent = nullptr);
};

namespace pelmo::foods {

// A favorite's nutrient columns follow its amount from Grams_g on, except the food's own index and
// the acid load, which its post recomputes anyway.
common::RowScaling favoriteRowScaling();

// The dialog's design over the data module's Favorites.
common::ChangeAmountDesign favoriteDesign(DataModule& data, grid::GridView* view);

} // namespace pelmo::foods
