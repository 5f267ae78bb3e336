#include "globals.h"

#include "datamodule.h"

namespace pelmo {

FavoritesGramsBoxHold::FavoritesGramsBoxHold(DataModule& module)
    : module_(module), saved_(module.FavoritesGramsBoxHeld) {
    module_.FavoritesGramsBoxHeld = 1;
}

FavoritesGramsBoxHold::~FavoritesGramsBoxHold() {
    module_.FavoritesGramsBoxHeld = saved_;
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
