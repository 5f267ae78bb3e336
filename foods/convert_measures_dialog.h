#pragma once
// ConvertMeasuresDialog "Convert Measures": re-expresses the amount of the current row of the window that
// opens it in another unit (volumes from its amount, weights from its gram weight) and writes the chosen
// amount and unit back; the nutrients and the gram weight stay.
#include "foods/measure_converter.h"

#include <QDialog>
#include <array>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class DataModule;

namespace grid {
class FieldLink;
}
namespace pelmo::ui {
class WindowState;
}

class ConvertMeasuresDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConvertMeasuresDialog(DataModule& data, QWidget* parent = nullptr);
    ~ConvertMeasuresDialog() override;

    // Shows the dialog modally for `source`'s current row ("main", "fooddb", "favorites", "recipe",
    // "shoplist") with the amount and unit to convert, as the dialog of `owner`, the window it was
    // opened from (default: the window that made it).
    void convert(const QString& source, const QString& amount, const QString& unit, QWidget* owner = nullptr);
    // The showing's checks and the measures offered; false when the dialog closes at once.
    bool prepareToShow(const QString& source, const QString& amount, const QString& unit);

    void updateAmount();     // "&Update"
    void cancelConversion(); // "&Cancel"
    void showHelp();         // "&Help"

    // The caller's name of the row converted.
    const QString& convertSource() const { return sourceName_; }

private:
    void choose(size_t measure);

    DataModule& data_;
    QString sourceName_;
    std::optional<pelmo::foods::ConvertSource> source_;
    pelmo::foods::ConvertMeasures measures_;

    QLabel* foodLabel;
    grid::FieldLink* foodLink_ = nullptr;
    QLineEdit* amountEdit;
    QLineEdit* unitEdit;
    QLabel* gramsLabel;
    std::array<QRadioButton*, 12> radios_{};
    QLineEdit* newAmountEdit;
    QLineEdit* newUnitEdit;
    QPushButton* updateButton;
    QPushButton* cancelButton;
    QPushButton* helpButton;
    pelmo::ui::WindowState* placement;
};

