#pragma once
// TemperatureDialog "Temperature Conversion": a whole-degree cooking temperature in Celsius or Fahrenheit
// shown on the other scale. It reads and writes no table.
#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace pelmo::ui {
class WindowState;
}

namespace pelmo::foods {
// The result box for the spin edit's text on the chosen scale ("0.##" and the other scale's name);
// none for the texts that leave the box as it is (empty, " ", "-").
std::optional<QString> convertedTemperature(const QString& degrees, bool fromFahrenheit);
} // namespace pelmo::foods

class TemperatureDialog : public QDialog {
    Q_OBJECT
public:
    explicit TemperatureDialog(QWidget* parent = nullptr);

    void prepareToShow();
    void pickScale();
    void convertTemperature();
    void closeDialog(); // "&Close"

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSpinBox* temperatureSpin;
    QComboBox* scaleBox;
    QLineEdit* convertedEdit;
    QPushButton* closeButton;
    pelmo::ui::WindowState* placement;
};
