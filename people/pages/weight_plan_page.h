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
class DataModule;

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
    explicit WeightPlanPage(DataModule& dm, QWidget* parent = nullptr);
    ~WeightPlanPage() override;

    // The window was shown: both entry dates become today and the minutes are counted.
    void windowShown();
    // The age in the chosen dimensions.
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

    // Commands
    void addWeight();       // the weight's "&Add This Entry"
    void addMeasurements(); // the measurements' "&Add This Entry"
    void applyPreset(const ActivityPreset& preset);
    void clearResults(); // the results frame back to its empty look
    void showWeightDate();
    void showMeasurementDate();           // the measurement frame's date label
    void showMinutes();                   // the hours labels and "Minutes Left"
    void showHeights();

private:
    QGroupBox* buildChosenDimensions();
    QGroupBox* buildHeight();
    QWidget* buildWeightStep();
    QWidget* buildMeasurementsStep();
    QWidget* buildMetsStep();
    QWidget* buildActivityLevelStep();
    QWidget* buildCalorieGoalStep();

    DataModule& dm_;
    QLabel* ageYearsLabel = nullptr;
    QLabel* ageMonthsLabel = nullptr;
    QLineEdit* heightEdit = nullptr; // the current height, hidden
    QLabel* feetInchesLabel = nullptr;
    QLabel* metresLabel = nullptr; // metres and centimetres
    QTabWidget* steps = nullptr;

    // "Step &1 Weight"
    QTabWidget* weightPages_ = nullptr;
    QWidget* weightPick_ = nullptr;
    QDateEdit* weightDateEdit = nullptr;
    QLabel* weightDateLabel = nullptr;
    QLabel* goalWeightCaption = nullptr;   // "Goal Weight lbs"
    QLabel* actualWeightCaption = nullptr; // "Actual Weight lbs"
    ui::NullableSpinBox* goalWeightBox = nullptr;
    ui::NullableSpinBox* actualWeightBox = nullptr;
    QLineEdit* weightNotesEdit = nullptr;
    QPushButton* addWeightButton = nullptr;
    grid::GridView* W_View = nullptr;

    // "Step &2 Measurements"
    QTabWidget* measurementPages_ = nullptr;
    QWidget* measurementsPick_ = nullptr;
    tracker::MeasurementFrame* measurementFrame_ = nullptr;
    grid::GridView* m_View = nullptr;

    // "Step &3 METS": sleeping and the five levels, each with its hours label
    std::array<ui::NullableSpinBox*, 6> minuteEdits_{};
    std::array<QLabel*, 6> hoursLabels_{};
    QGroupBox* minutesLeftBox = nullptr;
    QLabel* minutesLeftLabel = nullptr;

    // "Step &5 Calorie Goal"
    QComboBox* goalPlan_ = nullptr;
    ui::NullableSpinBox* goalPlanAmount_ = nullptr;

    // "Results"
    tracker::ResultsFrame* resultsFrame_ = nullptr;
};

} // namespace pelmo::people
