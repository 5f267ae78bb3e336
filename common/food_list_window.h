#pragma once
// FoodListWindow: what every window over a list of foods shares (the Food Database, the Favorites,
// the recipe chest's ingredients). A window of that kind derives from it and builds, top to bottom:
// its own header on the teal gradient (newGradientHeader), the panel of the current row at the amount
// the user types (buildPanel: boxes, macro labels, measures, quick change buttons, pie and the four
// add buttons), its own grid in the splitter (buildSplitter), then the nutrient bar charts beside it
// (buildCharts), and its menus as tables (platform/ui/menu_table.h). What it does with its rows, its
// header, its grid and its menus stays its own.
#include "common/food_panel.h"
#include "common/nutrient_chart_pages.h"
#include "common/recalc_widgets.h"
#include "datamodule/nutrient_charts.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <initializer_list>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;

class QDialog;
class PickMealDialog;
class DataModule;

namespace chart {
class ChartView;
}
namespace db {
class DataSet;
class DataSource;
} // namespace db
namespace grid {
class GridView;
}
namespace pelmo::ui {
class GradientPanel;
class WindowState;
} // namespace pelmo::ui

namespace pelmo::common {

// What a food-list window needs of the rest of the program; each window's own services derive from
// it. A command whose service is not set stays disabled.
struct FoodListServices {
    // The main window's "View Pies/Bars in &Grams" check. Default: kilocalories.
    std::function<bool()> piesInGrams;
    // The measure converter, shown modally for `source` ("fooddb", "favorites") with its amount and
    // unit boxes.
    std::function<void(const QString& source, const QString& amount, const QString& unit)> convertMeasure;
    // The window's food editor, shown modally ("&New or Edit Food", "&Edit this Food").
    std::function<void()> editFood;
    // The grid style sheet editor on a grid view.
    std::function<void(grid::GridView* view)> editGridStyleSheet;
    // Ends the program (after "Reset Display Defaults"). Default: the application quits.
    std::function<void()> endProgram;
    // Search and Replace can be opened, so that a food added to its replacement row can be used
    // there. Default: it cannot, and "Add to Search and Replace" is disabled.
    std::function<bool()> searchAndReplaceOpens;
    // Shows a dialog modally (Pick Meal and Time, the person choice). Default: as this window's own
    // (pelmo::ui::execAbove), so that it is not hidden behind this window, which stays above the
    // main window.
    std::function<int(QDialog& dialog)> showModal;
};

class FoodListWindow : public QMainWindow {
    Q_OBJECT
public:
    ~FoodListWindow() override;

    // The amount and unit boxes and the macro labels, as Pick Meal and Time and the adds read them.
    const FoodPanel& panel() const { return *panel_; }

    // Pick Meal and Time, which the window's add to a meal shows; those commands stay disabled while
    // there is none. Start-up makes it after this window and hands it over then.
    void setPickMeal(PickMealDialog* dialog);
    PickMealDialog* pickMeal() const;

    // The gradient settings of the header (a double click on it).
    void editHeaderGradient();
    // The font dialog with the label's font; the label takes the chosen one.
    void chooseLabelFont(QLabel* label);

signals:
    // The window closed (it is only hidden); the main window clears its flag of it.
    void closed();

protected:
    // A window over `data` that stays on top of the program's other windows (a tool window of
    // `parent`, the main window), with `objectName` and `caption`.
    FoodListWindow(DataModule& data, QWidget* parent, const QString& objectName, const QString& caption);

    // The header's gradient (teal to aqua), child of `parent`; a double click opens
    // its settings.
    pelmo::ui::GradientPanel* newGradientHeader(QWidget* parent);
    // Fills the services left unset with their defaults.
    void setDefaultServices(FoodListServices& services);

    // A double click on any of these labels opens the font dialog with its font.
    void fontsOnDoubleClick(std::initializer_list<QLabel*> labels);

    // What differs between the windows' panels, and what its parts run (each through the command
    // boundary).
    struct PanelDesign {
        QuickRecalcPanelDesign panel;
        const char* addToFoodsCaption;      // to the food database or the favorites
        const char* searchReplaceCaption;   // to Search and Replace
        std::function<double()> baseAmount; // the window's base amount (FoodDBBaseAmount, FavBaseAmount)
        std::function<void()> metricClicked;
        std::function<void()> amountEdited; // every change of the amount box: the quick recalculation
        std::function<void()> amountLeft;    // the amount box lost the focus
        // "&Add to Meal", "A&dd to Recipe", the add to the other food list, the add to Search and Replace.
        std::function<void()> addToMeal, addToRecipe, addToFoods, addToSearchReplace;
    };
    // The quick recalculation panel and the row's name below it.
    void buildPanel(const PanelDesign& design);
    // The splitter the window puts its grid into.
    QSplitter* buildSplitter();
    // The nutrient bar charts (hidden until "&Graphs") at the splitter's right.
    void buildCharts();
    // The window from top to bottom: `header`, the panel, the row's name, the splitter.
    void layOut(QWidget* header);

    // Every change the data source tells of (a move, an edit, the range, opening and closing) runs
    // `refresh` through the command boundary.
    void followRows(db::DataSource& source, std::function<void()> refresh);

    // The quick recalculation: the labels and measures at the amount typed, from the row's values
    // at `baseAmount` (zeros when `rows` has no row).
    void recalculateAtAmount(db::DataSet& rows, double baseAmount);
    // Leaving the amount box: the row's own amount comes back when the box holds none.
    void restoreAmount(db::DataSet& rows);
    static bool hasRow(db::DataSet& rows);

    // Settles a pending edit of the window's rows: asks `question`; Yes posts (a failing post is
    // cancelled and `failure` said), No cancels.
    static void settleRowEdit(
        db::DataSet& rows, const QString& question,
        const QString& failure = QStringLiteral("Could not save your changes to the foods database."));
    // The Select Recipe dialog's add of the current row of the window `source` (RecipeAddSource):
    // to the current recipe, or to one the user picks. Nothing while that dialog does not exist.
    void askRecipe(int source, bool pickRecipe);

    // The panel's "&Add to Meal", "A&dd to Recipe" and Search and Replace buttons.
    void enableAdds(bool toMeal, bool toRecipe, bool toSearchReplace);
    // The current row's name below the panel.
    void showRowName(const QString& name);
    // The panel (hidden by the windows' pies item), kept shown or hidden by `storage`.
    void showPanel(bool show);
    void keepPanelShown(pelmo::ui::WindowState& storage);
    // The nutrient bar charts beside the grid.
    bool chartsShown() const;
    void showCharts(bool show);
    // "&Use Metric exact".
    bool metricChecked() const;
    void setMetricChecked(bool on);

    // The bar charts' pages, which the window plots its row into.
    NutrientChartPages chartPages{};

private:
    // Private: the tests find them by object name; a window keeps its own pointer to what it
    // lays out or reads itself.
    pelmo::ui::GradientPanel* gradientHeader = nullptr;
    QWidget* recalcPanel = nullptr;
    QLineEdit* amountEdit = nullptr;
    QLineEdit* unitEdit = nullptr;
    QLabel* proteinLabel = nullptr;
    QLabel* fatLabel = nullptr;
    QLabel* carbsLabel = nullptr;
    QLabel* gramsLabel = nullptr;
    QLabel* calories = nullptr;
    QCheckBox* metric = nullptr; // "&Use Metric exact"
    RecalcWidgets recalc;
    chart::ChartView* macroPie = nullptr;
    QPushButton* addToMealButton = nullptr;
    QPushButton* addToRecipeButton = nullptr;
    QPushButton* addToFoodsButton = nullptr; // to the food database or the favorites
    QPushButton* addToSearchReplaceButton = nullptr;
    QLabel* rowNameLabel = nullptr;
    QSplitter* splitter = nullptr;
    QWidget* chartPanel = nullptr;
    QTabWidget* chartTabs = nullptr;

    DataModule& listData_;
    std::unique_ptr<FoodPanel> panel_;
    QPointer<PickMealDialog> pickMeal_;
};

} // namespace pelmo::common
