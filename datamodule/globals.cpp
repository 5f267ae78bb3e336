#include "globals.h"

int SuppressTotals = 0;
int RecipeTotalsSuspended = 0;
int TotalsGraphOpen = 0;
double FoodDBBaseAmount = 0.0;
double FavBaseAmount = 0.0;
int RecipeAddSource = 0;
int FoodDBSaveLayout = 0;
int FavsSaveLayout = 0;
int FavoritesGramsBoxHeld = 0;

namespace pelmo {

FavoritesGramsBoxHold::FavoritesGramsBoxHold() : saved_(FavoritesGramsBoxHeld) {
    FavoritesGramsBoxHeld = 1;
}

FavoritesGramsBoxHold::~FavoritesGramsBoxHold() {
    FavoritesGramsBoxHeld = saved_;
}

namespace {
bool endRequested = false;
}

void requestProgramEnd() {
    // Only a mark: the start-up reads it and never enters the message loop. A queued exit would be
    // run by the next message box's own loop, closing that box and every later one unseen.
    endRequested = true;
}

bool programEndRequested() {
    return endRequested;
}

void clearProgramEndRequest() {
    endRequested = false;
}

} // namespace pelmo
