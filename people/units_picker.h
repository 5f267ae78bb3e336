// UnitsPickerDialog, "Units of Measure Picker": the person's preferred measure, English or Metric; the
// person's weight and measurements rows follow it. Opened from the People window.
#pragma once

#include <QDialog>

class QPushButton;
class QRadioButton;
class DataModule;

namespace grid {
class GridView;
}

namespace pelmo::people {

class UnitsPickerDialog : public QDialog {
    Q_OBJECT
public:
    // The two grids are the People window's weights and measurements grids, kept still while their
    // rows are converted; either may be none.
    UnitsPickerDialog(DataModule& dm, grid::GridView* weightsView, grid::GridView* measurementsView,
                      QWidget* parent = nullptr);

    // Commands
    void showPreferredMeasure();
    void updateMeasure(); // "&Update"

protected:
    void showEvent(QShowEvent* event) override;

private:
    DataModule& dm_;
    grid::GridView* weightsView_;
    grid::GridView* measurementsView_;
    QRadioButton* englishButton; // "English (lbs, ft, in)"
    QRadioButton* metricButton;  // "Metric (kgs, ltrs, ml)"
    QPushButton* cancelButton;   // "&Cancel"
    QPushButton* updateButton;   // "&Update"
};

} // namespace pelmo::people
