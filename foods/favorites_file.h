#pragma once
// FavoritesFileDialog "Export Favorites to a file": one person's favorites, or every person's, saved to a
// favorites file (its format: datamodule/files/favorites_file.h), and such a file loaded into a
// person's favorites.
#include "common/data_file_dialog.h"

#include <QString>
#include <memory>

class QLabel;
class DataModule;

namespace memdata {
class MemTable;
}

namespace pelmo::foods {

// The person list's choice that stands for every person's favorites.
inline const QString AllFavoritesChoice = QStringLiteral("All Favorites");

// "&Save" for `person` (the Favorites window's choice, whose rows Favorites shows under its range):
// asks for the file in the program folder's "Favorites" (made when missing) and writes the rows. In
// a file of "All Favorites" every row's Person reads "All Favorites". The file written, or "" when
// cancelled or refused; `failed` turns true when the file could not be written (said; the dialog then
// closes all the same).
QString saveFavoritesFile(DataModule& data, const QString& person, bool& failed);

// "&Load" into `person`'s favorites: asks for a favorites file, checks it whole (a file that is no
// favorites file, lacks the food column or is cut short is refused), asks, and adds its rows as new
// favorites of that person, all of them or none. True when the dialog may close (every row loaded).
bool loadFavoritesFile(DataModule& data, memdata::MemTable& dxMemFav, const QString& person);

} // namespace pelmo::foods

class FavoritesFileDialog : public pelmo::common::DataFileDialog {
    Q_OBJECT
public:
    // `person`: the Favorites window's person list text, whose favorites are saved or loaded into.
    FavoritesFileDialog(DataModule& data, const QString& person, QWidget* parent = nullptr);
    ~FavoritesFileDialog() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void prepareToShow();
    void exportFile() override;
    void importFile() override;

    QLabel* personLabel; // the chosen person
    // The dialog's own table: its columns are built from Favorites at each load.
    std::unique_ptr<memdata::MemTable> dxMemFav;
    QString person_;
    DataModule& data_;
};
