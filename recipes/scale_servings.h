#pragma once
// ScaleServingsDialog "Scale Ingredients Based on Servings": how many servings' worth of a recipe's
// ingredients go into the shopping list.
#include <QDialog>
#include <optional>

class QDoubleSpinBox;
class QPushButton;

class ScaleServingsDialog : public QDialog {
    Q_OBJECT
public:
    // For the recipe `recipe` of `servings` servings, standing in the list at `listAmount` servings
    // (the editor's preset).
    ScaleServingsDialog(const QString& recipe, double servings, double listAmount, QWidget* parent = nullptr);

    void acceptServings(); // "&OK"
    void cancelServings(); // "&Cancel"

    // 1 once closed with OK; the number of servings then chosen.
    int ScaleServingsOk = 0;
    double ScaleServingsCount = 0;

private:
    QDoubleSpinBox* servingsSpin;
    QPushButton* cancelButton;
    QPushButton* okButton;
};

namespace pelmo::recipes {

// Shows the dialog modally; the servings chosen with OK, none otherwise.
std::optional<double> askServings(const QString& recipe, double servings, double listAmount, QWidget* parent);

} // namespace pelmo::recipes
