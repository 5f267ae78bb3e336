// The day totals engine: the current day's foods summed per meal and for the whole day into the
// in-memory table dxTotals, the person's goals beside them, and the macro pies and bars of the main
// window's pies panel. It reads the data module's tables and draws into charts it is given, so tests
// and benchmarks run it without a window.
#pragma once

#include "datamodule/macro_charts.h"

#include <QString>
#include <optional>
#include <vector>

class DataModule;

namespace chart {
class Chart;
class Series;
} // namespace chart

namespace db {
class DataSet;
}

namespace memdata {
class MemTable;
}

namespace pelmo::mealday {

// The seven charts of the pies panel, left to right on screen: current food pie, meal pie, day
// pie, goals pie, then (after the image) current food bars, meal bars, day bars.
struct MacroCharts {
    chart::Chart* currentFoodPie = nullptr;  // PieSeries3: current food
    chart::Chart* currentMealPie = nullptr;  // PieSeries2: current meal
    chart::Chart* dayPie = nullptr;          // Series3: day total
    chart::Chart* goalsPie = nullptr;        // Series5: goals
    chart::Chart* currentFoodBars = nullptr; // Series6 current food, Series9 goals
    chart::Chart* currentMealBars = nullptr; // Series7 current meal, Series10 goals
    chart::Chart* dayBars = nullptr;         // Series8 day total, Series11 goals
};

// Gives the charts their series: a pie each, or the bars followed by the goal bars.
void setUpMacroCharts(const MacroCharts& charts);

// What the engine reads from and does to the window that shows the totals.
class TotalsHost {
public:
    virtual ~TotalsHost() = default;
    virtual bool bottomPanelShown() const = 0; // the bottom panel: totals grid and pies
    virtual bool piesPanelShown() const = 0;   // the pies panel
    virtual MacroUnit macroUnit() const = 0;   // "View Pies/Bars in &Grams" or "...&Calories"
    virtual QString personKeyText() const = 0; // the current person's key as text
    // The meal and totals grids stop redrawing for a rebuild, and start again.
    virtual void BeginMealGridsUpdate() {}
    virtual void EndMealGridsUpdate() {}
    virtual void AutoSizeTotalsGrid() {}
};

// The tables the engine reads and fills.
struct TotalsTables {
    db::DataSet& Meals;     // the current day's foods (its master link keeps it on the day)
    db::DataSet& PersonDay; // the current day
    db::DataSet& PersonDB;  // the people and their goals
    memdata::MemTable& dxTotals;
    const int& SuppressTotals; // the module's: the engine is idle while it is 1

    static TotalsTables of(DataModule& module);
};

inline constexpr int DayTotalsSortKey = 888888;
inline constexpr int GoalsSortKey = 999999;

class TotalsEngine {
public:
    TotalsEngine(TotalsTables tables, MacroCharts charts, TotalsHost& host);

    // Rebuilds dxTotals for the current day (one row per meal, "DAY TOTALS", "GOALS") and redraws
    // every macro chart. Idle while SuppressTotals is 1 or the bottom panel is hidden. An error that
    // escapes the rebuild reaches the caller after the tables, grids and cursor are restored.
    void Dototals();
    // Redraws the current meal's and the current food's charts and makes the current meal's totals
    // row current. Idle while SuppressTotals is 1 or the pies panel is hidden.
    void RefreshMeals();

    // The series the charts hold; each bar chart draws its goals beside its own bars.
    chart::Series& currentFoodPieSeries() const;
    chart::Series& currentMealPieSeries() const;
    chart::Series& dayPieSeries() const;
    chart::Series& goalsPieSeries() const;
    chart::Series& currentFoodBarsSeries() const;
    chart::Series& currentFoodBarsGoalsSeries() const;
    chart::Series& currentMealBarsSeries() const;
    chart::Series& currentMealBarsGoalsSeries() const;
    chart::Series& dayBarsSeries() const;
    chart::Series& dayBarsGoalsSeries() const;

private:
    bool suppressed() const { return t_.SuppressTotals == 1; }
    void rebuild();
    void appendGoals();
    void drawGoalCharts();
    void drawDayCharts();
    void clearAllSeries();
    Macros dxTotalsMacros() const;

    // The dxTotals column of each column of a table's nutrient block, matched by name (some differ in
    // letter case). Kept between calls and made again when the tables' fields change.
    struct ColumnMap {
        std::vector<int> to; // per source column from `first`: the dxTotals field index
        int first = -1;
    };
    const ColumnMap& columnMap(ColumnMap& map, db::DataSet& source, const QString& firstColumn);

    TotalsTables t_;
    MacroCharts charts_;
    TotalsHost& host_;
    ColumnMap mealColumns_, goalColumns_;
};

} // namespace pelmo::mealday
