#pragma once
// An information box through the current dialog service (dialogs.h): how commands say what happened.
#include <QString>

namespace pelmo::ui {

void inform(const QString& text);

} // namespace pelmo::ui
