#pragma once
// The guard over the data module's favorites gram-weight box, and the program's request to end. The
// flags the windows share are members of the data module (DataModule::SuppressTotals and the
// others), so that every data module starts from its own.
#include <QString>

class DataModule;

namespace pelmo {

// Holds the data module's FavoritesGramsBoxHeld at 1 for a scope and gives back the value it found.
class FavoritesGramsBoxHold {
public:
    explicit FavoritesGramsBoxHold(DataModule& module);
    ~FavoritesGramsBoxHold();
    FavoritesGramsBoxHold(const FavoritesGramsBoxHold&) = delete;
    FavoritesGramsBoxHold& operator=(const FavoritesGramsBoxHold&) = delete;

private:
    DataModule& module_;
    int saved_;
};

// Asks the program to end: the start-up checks it and does not enter its message loop. It is a
// request, not a stop: whatever runs now (further opens, further messages) still runs.
void requestProgramEnd();
bool programEndRequested();
// For tests that start the data module more than once in one process.
void clearProgramEndRequest();

} // namespace pelmo
