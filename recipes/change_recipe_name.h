#pragma once
// ChangeRecipeNameDialog "Change Recipe Name": a new name for the current recipe, in its header and
// in every ingredient row.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class DataModule;
class RecipeChestWindow;

namespace pelmo::ui {
class WindowState;
}

class ChangeRecipeNameDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChangeRecipeNameDialog(RecipeChestWindow& chest, QWidget* parent = nullptr);

    void showCurrentName();
    void saveName(); // "&Save"

protected:
    void showEvent(QShowEvent* event) override;

private:
    RecipeChestWindow& chest_;
    QLabel* currentNameLabel = nullptr; // the current name
    QLineEdit* nameEdit = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* cancelButton = nullptr;
    pelmo::ui::WindowState* placement = nullptr;
};

namespace pelmo::recipes {

// Gives the current recipe `name` (cleaned by the data module as every recipe name is) in its header
// and every ingredient row, all or nothing; a failure is said. False then.
bool renameRecipe(DataModule& data, RecipeChestWindow& chest, const QString& name);

// The recipe pop-up's "Change Recipe Name": the dialog, modal.
void changeRecipeName(RecipeChestWindow& chest);

} // namespace pelmo::recipes
