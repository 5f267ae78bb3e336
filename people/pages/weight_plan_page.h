// The People window's "&Weight Plan" tab: the person's chosen dimensions and height, the five steps
// of the weight plan (weight, measurements, minutes of activity, activity level, calorie goal) and
// the results frame.
#pragma once

#include "datamodule/window_hooks.h"

#include <QWidget>
#include <array>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDataModule2;

namespace grid {
class GridView;
}
namespace pelmo::tracker {
class MeasurementFrame;
class ResultsFrame;
} // namespace pelmo::tracker
namespace pelmo::ui {
class NullableSpinBox;
class WindowState;
} // namespace pelmo::ui

namespace pelmo::people {

struct ActivityPreset;

// The People window shows the current person on it (showPerson) as the person events tell it.
class WeightPlanPage : public QWidget {
    Q_OBJECT
public:
    explicit WeightPlanPage(TDataModule2& dm, QWidget* parent = nullptr);
    ~WeightPlanPage() override;

    // The window was shown: both entry dates become today and the minutes are counted.
    void windowShown();
    // The age in the chosen dimensions (`Label171`, `Label172`).
    void showAge(const QString& years, const QString& months);
    // The step page among the window's settings, as "cxPageControl2.ActivePage".
    void addStoredProperties(ui::WindowState& state);
    // The weights grid `W_View` and the measurements grid `m_View`.
    grid::GridView* weightsView() const { return W_View; }
    grid::GridView* measurementsView() const { return m_View; }

    // The current person: the measurement frame, an empty results frame, the newest weight entry in
    // the weight boxes and the captions beside them in the person's unit.
    void showPerson(const hooks::PersonShown& person);
    // The measurement frame's clean picture of a man or of anyone else.
    void showBodyPicture(bool male);

    // Handlers
    void cxButton33Click();               // the weight's "&Add This Entry"
    void Frame41cxButton35Click();        // the measurements' "&Add This Entry"
    void presetClick(const ActivityPreset& preset);
    void cxPageControl2Change();          // the results frame back to its empty look
    void cxDateEdit9PropertiesChange();   // Label16
    void cxDateEdit10PropertiesChange();  // the frame's Label48
    void showMinutes();                   // the hours labels and "Minutes Left"
    void showHeights();                   // cxLabel8 and cxLabel10

private:
    QGroupBox* buildChosenDimensions();
    QGroupBox* buildHeight();
    QWidget* buildWeightStep();
    QWidget* buildMeasurementsStep();
    QWidget* buildMetsStep();
    QWidget* buildActivityLevelStep();
    QWidget* buildCalorieGoalStep();

    TDataModule2& dm_;
    QLabel* Label171 = nullptr; // years
    QLabel* Label172 = nullptr; // months
    QLineEdit* DBEdit1 = nullptr; // the current height, hidden
    QLabel* cxLabel8 = nullptr;   // feet and inches
    QLabel* cxLabel10 = nullptr;  // metres and centimetres
    QTabWidget* cxPageControl2 = nullptr;

    // "Step &1 Weight"
    QTabWidget* weightPages_ = nullptr;
    QWidget* weightPick_ = nullptr;
    QDateEdit* cxDateEdit9 = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label17 = nullptr; // "Goal Weight lbs"
    QLabel* Label35 = nullptr; // "Actual Weight lbs"
    ui::NullableSpinBox* cxSpinEdit15 = nullptr; // goal weight
    ui::NullableSpinBox* cxSpinEdit16 = nullptr; // actual weight
    QLineEdit* cxTextEdit8 = nullptr;
    QPushButton* cxButton33 = nullptr;
    grid::GridView* W_View = nullptr;

    // "Step &2 Measurements"
    QTabWidget* measurementPages_ = nullptr;
    QWidget* measurementsPick_ = nullptr;
    tracker::MeasurementFrame* frame41_ = nullptr;
    grid::GridView* m_View = nullptr;

    // "Step &3 METS": sleeping and the five levels, each with its hours label
    std::array<ui::NullableSpinBox*, 6> minuteEdits_{};
    std::array<QLabel*, 6> hoursLabels_{};
    QGroupBox* LMDGroupBox1 = nullptr;
    QLabel* Label199 = nullptr; // minutes left

    // "Step &5 Calorie Goal"
    QComboBox* goalPlan_ = nullptr;
    ui::NullableSpinBox* goalPlanAmount_ = nullptr;

    // "Results"
    tracker::ResultsFrame* frame61_ = nullptr;
};

} // namespace pelmo::people
