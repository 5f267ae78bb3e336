// ResultsFrame ("Frame61"): the body-composition results frame of the Progress Tracker and the People
// window: "&Calculate", the six result tabs with the BMI gauge, "&Update" and "Add To Vitalog".
#pragma once

#include "datamodule/window_hooks.h"

#include <QFrame>
#include <QHash>
#include <vector>

class QLabel;
class QPushButton;
class QRadioButton;
class DataModule;

namespace chart {
class ChartView;
}

namespace pelmo::tracker {

struct BodyResults;

class ResultsFrame : public QFrame {
    Q_OBJECT
public:
    explicit ResultsFrame(DataModule& dm, QWidget* parent = nullptr);

    // The results of the last runs: each run overwrites those it reaches; zero at creation.
    double ResultBMI = 0, ResultBMRHB = 0, ResultBMRMSJ = 0, ResultDailyHB = 0, ResultDailyMSJ = 0,
           ResultMetsKg = 0, ResultFatNavy = 0, ResultFatArmy = 0, ResultFatYMCA = 0, ResultWaistHip = 0,
           ResultGoalMETS = 0, ResultGoalHB = 0, ResultGoalMSJ = 0;

    // A result label's text by its component name ("cxLabel3"), as the progress report reads them.
    QString labelText(const QString& name) const;

    // Handlers
    void calculate();     // "&Calculate"
    void updateResults(); // "&Update"
    void addToVitalog();  // "Add To Vitalog"

    // Back to the empty look: gauge series cleared, result labels blanked, `cxButton1` and
    // `cxButton41` hidden.
    void ResetResults();

    // The current person changed: the results shown so far were another person's.
    void clearForNewPerson() { ResetResults(); }

private:
    QWidget* buildTopPanel();
    QWidget* buildBmiTab();
    QWidget* buildBmrTab();
    QWidget* buildDailyNeedsTab();
    QWidget* buildBodyFatTab();
    QWidget* buildWaistHipTab();
    QWidget* buildGoalsTab();
    QLabel* resultLabel(QWidget* parent, const char* name, const QString& designText);
    QLabel* fieldLabel(QWidget* parent, const char* name, const char* table, QLatin1String column);
    void refreshFieldLabels();
    void apply(const BodyResults& results);
    void setLabels(std::initializer_list<const char*> names, const QString& text);

    DataModule& dm_;
    QHash<QString, QLabel*> labels_;
    struct FieldLabel {
        QLabel* label;
        const char* table;
        QLatin1String column;
    };
    std::vector<FieldLabel> fieldLabels_;
    chart::ChartView* bmiGauge = nullptr;
    QPushButton* calculateButton = nullptr;
    QPushButton* addToVitalogButton = nullptr;
    QPushButton* updateButton = nullptr;
    QRadioButton* metsChoice = nullptr;
    QRadioButton* harrisBenedictChoice = nullptr;
    QRadioButton* mifflinStJeorChoice = nullptr;
};

} // namespace pelmo::tracker
