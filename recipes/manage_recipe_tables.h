#pragma once
// RecipeTablesDialog "Manage Recipe Tables": the three lists a recipe's nationality, category and key
// ingredient are picked from.
#include <QDialog>
#include <array>

class QMenuBar;
class DataModule;

namespace grid {
class GridView;
}

class RecipeTablesDialog : public QDialog {
    Q_OBJECT
public:
    explicit RecipeTablesDialog(DataModule& data, QWidget* parent = nullptr);

    void showHelp();
    void closeWindow();
    // Settles each list's pending edit, asking, in the order the lists show.
    void settlePendingEdits();

protected:
    void done(int result) override; // every way of closing

private:
    DataModule& data_;
    QMenuBar* mainMenu = nullptr;
    // Over Nation, Category and KeyIngred.
    std::array<grid::GridView*, 3> grids_{};
};

namespace pelmo::recipes {

// "&Manage tables": the window, modal, freed when it closes.
void manageRecipeTables(DataModule& data, QWidget* owner);

} // namespace pelmo::recipes
