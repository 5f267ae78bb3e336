#pragma once
#include "platform/grid/grid_files.h"
#include "platform/grid/style_sheet.h"

#include <QWidget>
#include <vector>

class DataModule;

namespace grid {
class GridView;
}

// The main window's meal grid: the foods of the current day (Meals), grouped and summed by meal as
// the user arranges it. Only a food's meal and time are edited here; amounts change through the
// window's commands, and rows come from the pick dialog, pastes and day files.
class MealGridFrame : public QWidget {
    Q_OBJECT
public:
    explicit MealGridFrame(DataModule& data, QWidget* parent = nullptr);

    // MealsView, which the main window arranges and saves.
    grid::GridView* view() const { return MealsView; }

    static grid::StyleSheet MealsViewDefault();
    // "MealsView146.ini" and "styles/MealsStyle.ini".
    static grid::GridFiles files();

private:
    QWidget* gridHolder;
    grid::GridView* MealsView;
    // The style repository MealsViewRep: its sheets, the first being the view's design.
    std::vector<grid::StyleSheet> MealsViewRep;
};

// The main window's totals grid: the rows of dxTotals (each meal, "DAY TOTALS", "GOALS"), read-only.
class TotalsGridFrame : public QWidget {
    Q_OBJECT
public:
    explicit TotalsGridFrame(DataModule& data, QWidget* parent = nullptr);

    // TotalsView, which the main window arranges and saves.
    grid::GridView* view() const { return TotalsView; }

    static grid::StyleSheet TotalsViewDefault();
    // "TotalsView146.ini" and "styles/TotalsStyle.ini".
    static grid::GridFiles files();

private:
    QWidget* gridHolder;
    grid::GridView* TotalsView;
    std::vector<grid::StyleSheet> TotalsRep;
};
