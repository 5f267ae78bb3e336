// PasteExercisesDialog, "Paste Exercise(s)": the copied exercise rows pasted into one chosen day, some of
// their columns left empty and their calories worked out again for a body weight.
#pragma once

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class DataModule;

namespace grid {
class GridView;
}
namespace pelmo::ui {
class WindowState;
}

class PasteExercisesDialog : public QDialog {
    Q_OBJECT
public:
    // `exView` is the tracker's exercise grid, kept still while the rows arrive.
    PasteExercisesDialog(DataModule& dm, grid::GridView* exView, QWidget* parent = nullptr);

    void showTodayWithLatestWeight();
    void showDayExercises();
    void selectAll();   // "&Select All"
    void unselectAll(); // "&Unselect All"
    void showCaloriesGroup();
    void pasteExercises(); // "&OK"

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool checkBuffer();
    void paste();

    DataModule& dm_;
    grid::GridView* exView_;
    QDateEdit* dateEdit = nullptr;
    QLabel* dayLabel = nullptr;
    QCheckBox* clearBoxes_[5] = {};
    QCheckBox* caloriesCheck = nullptr;
    QGroupBox* caloriesGroup_ = nullptr;
    QDoubleSpinBox* weightSpin = nullptr;
    QLabel* weightFoundLabel = nullptr;
    QLabel* weightUnitLabel = nullptr;
    pelmo::ui::WindowState* placement = nullptr;
};
