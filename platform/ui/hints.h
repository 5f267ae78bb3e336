#pragma once

namespace pelmo::ui {

// Whether the program shows hints (tool tips). Hidden hints are held back for every widget of the
// application until they are shown again.
bool hintsShown();
void setHintsShown(bool shown);

} // namespace pelmo::ui
