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

    // Handlers
    void FormShow();
    void cxSpinEditPropertiesChange(); // the total
    void presetClick(int protein, int carbs, int fat);
    void OKClick();
    void CalcZoneClick();
    void EsGradient1DblClick();
    void labelMouseDown(QLabel* label);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Private: the tests find them by object name.
    pelmo::ui::GradientPanel* EsGradient1;
    // Label1 the instructions; Label2 to Label7 the three rows' words; Label8 the line above the
    // total; Label9 "Total:"; Label10 "(Must equal 100)".
    std::array<QLabel*, 10> Labels{};
    QSpinBox* cxSpinEdit1; // protein
    QSpinBox* cxSpinEdit2; // carbohydrates
    QSpinBox* cxSpinEdit3; // fat
    QLineEdit* cxTextEdit1; // the total
    QPushButton* cxButton1; // "15/55/30"
    QPushButton* cxButton2; // "30/40/30"
    QPushButton* cxButton3; // "45/10/45"
    QPushButton* cxButton4; // "40/20/40"
    QPushButton* cxButton5; // "&Very Low Carb"
    QPushButton* cxButton6; // "Calc &Zone"
    QPushButton* cxButton7; // "&OK"
    QPushButton* cxButton8; // "&Cancel"
    pelmo::ui::WindowState* FormStorage1;

    QLabel* label(int number) const { return Labels[size_t(number - 1)]; }

    db::DataSet& person_;
};
