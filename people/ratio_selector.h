#pragma once
#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace db {
class DataSet;
}
namespace pelmo::ui {
class GradientPanel;
class WindowState;
} // namespace pelmo::ui

// "P/C/F  Ratio Selector": the person's energy split in whole percents, chosen or taken from a preset,
// turned into macro goals of the calorie goal; or the Zone proportions from the protein goal. Modal,
// created by the goals tab and freed when it closes.
class RatioSelectorDialog : public QDialog {
    Q_OBJECT
public:
    explicit RatioSelectorDialog(db::DataSet& person, QWidget* parent = nullptr);
    ~RatioSelectorDialog() override;

    // Commands
    void showStoredRatio();
    void showTotal(); // the total
    void applyPreset(int protein, int carbs, int fat);
    void acceptRatio();
    void calculateZone();
    void pickGradient();
    void pickLabelFont(QLabel* label);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Private: the tests find them by object name.
    pelmo::ui::GradientPanel* gradient;
    // By their object names: "Label1" the instructions; "Label2" to "Label7" the three rows' words;
    // "Label8" the line above the total; "Label9" "Total:"; "Label10" "(Must equal 100)".
    std::array<QLabel*, 10> Labels{};
    QSpinBox* proteinBox; // protein
    QSpinBox* carbsBox;   // carbohydrates
    QSpinBox* fatBox;     // fat
    QLineEdit* totalEdit; // the total
    pelmo::ui::WindowState* placement;

    QLabel* label(int number) const { return Labels[size_t(number - 1)]; }

    db::DataSet& person_;
};
