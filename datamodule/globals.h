#pragma once
// The state that the windows of every subsystem share. The data module owns this header so that
// it never depends on a window; each value is set by one window and read by the others.
#include <QString>

// 1 while bulk work on meal rows keeps the day totals, the meal chart and the meal refresh idle.
extern int SuppressTotals;
// 1 while bulk work on a recipe's ingredients keeps the recipe totals idle; the work runs them once
// at its end (pelmo::events::RecipeTotalsHold).
extern int RecipeTotalsSuspended;
// 1 while the Totals Graph window is showing.
extern int TotalsGraphOpen;
// The amount the Food Database / Favorites window showed when its current row became current;
// adding from those windows scales the stored row by typed amount / base amount.
extern double FoodDBBaseAmount;
extern double FavBaseAmount;
// Whose current food the Select Recipe dialog's add takes: 0 the Food Database, 1 the Favorites.
// Each of the two windows sets it before every recipe addition.
extern int RecipeAddSource;
// While 1, closing the Food Database / Favorites window stores its grid's layout and style sheet;
// each window sets its flag at every show, the main window's "Reset Food DB Grid" / "Reset
// Favorites Grid" clears it so that the design's grid returns at the next start.
extern int FoodDBSaveLayout;
extern int FavsSaveLayout;
// 1 while a bulk job posts favorites that may lack a gram weight and reports them itself: the
// favorites' post does not stop it with a box per row (FavoritesGramsBoxHold).
extern int FavoritesGramsBoxHeld;

namespace pelmo {

// Holds FavoritesGramsBoxHeld at 1 for a scope and gives back the value it found.
class FavoritesGramsBoxHold {
public:
    FavoritesGramsBoxHold();
    ~FavoritesGramsBoxHold();
    FavoritesGramsBoxHold(const FavoritesGramsBoxHold&) = delete;
    FavoritesGramsBoxHold& operator=(const FavoritesGramsBoxHold&) = delete;

private:
    int saved_;
};

// Asks the program to end: the start-up checks it and does not enter its message loop. It is a
// request, not a stop: whatever runs now (further opens, further messages) still runs.
void requestProgramEnd();
bool programEndRequested();
// For tests that start the data module more than once in one process.
void clearProgramEndRequest();

} // namespace pelmo
