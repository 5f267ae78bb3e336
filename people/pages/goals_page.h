// The People window's goals tab: one editor per goal column of the person, page by page, the two
// macro pies, the water in cups and litres, and the commands that set the goals from a ratio.
#pragma once

#include "schema/nutrients.h"

#include <QWidget>
#include <functional>
#include <map>
#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;
class DataModule;

namespace chart {
class ChartView;
}
namespace pelmo::ui {
class NullableSpinBox;
class WindowState;
} // namespace pelmo::ui

namespace pelmo::people {

// The goal pages in order and the goal columns each shows, from the person's field names (those that
// are not nutrients are left out). The fatty acids are two pages of their own page control.
struct GoalPage {
    const char* name;    // the page's objectName
    const char* caption; // its tab
    std::vector<Nutrient> columns;
};
std::vector<GoalPage> goalPages(const QStringList& personFields);

struct AgeLabels;

class GoalsPage : public QWidget {
    Q_OBJECT
public:
    explicit GoalsPage(DataModule& dm, QWidget* parent = nullptr);
    ~GoalsPage() override;

    // The window was shown: the pies and the water label for the current person.
    void windowShown();
    // Both page controls' pages among the window's settings.
    void addStoredProperties(ui::WindowState& state);
    // The editor of a goal column; null for a column the page does not show.
    QWidget* editor(Nutrient column) const;

    // The person's age as the People window shows it, which the DRI planner reads.
    std::function<AgeLabels()> ageLabels;

    // Commands
    void pickDRIDefaults(); // "&Pick DRI Defaults"
    void pickRatio();       // "Pick Ra&tio"
    void drawPies();
    void showWater(); // the water label

private:
    QWidget* buildBasicPage(const std::vector<Nutrient>& columns);
    QWidget* buildEditorPage(const std::vector<Nutrient>& columns);
    QWidget* numberEditor(QWidget* parent, Nutrient column);

    DataModule& dm_;
    QPushButton* driDefaultsButton = nullptr; // "&Pick DRI Defaults"
    QPushButton* ratioButton = nullptr;       // "Pick Ra&tio"
    QTabWidget* goalTabs = nullptr;
    QTabWidget* fattyAcidTabs = nullptr;      // the fatty acids' two parts
    ui::NullableSpinBox* waterEdit = nullptr; // Water_g
    QLabel* waterLabel = nullptr;
    chart::ChartView* caloriesPie = nullptr; // "Ratio in Calories"
    chart::ChartView* gramsPie = nullptr;    // "Ratio in Grams"
    std::map<Nutrient, QWidget*> editors_;
};

} // namespace pelmo::people
