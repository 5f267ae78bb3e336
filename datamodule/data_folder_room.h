#pragma once
// Whether the data folder's disk has the room a program's start needs, and what is said when not:
// both programs that open the tables ask it before they open them and again when an open fails.
#include <QString>

namespace pelmo {

// Whether the disk of `folder` has too little room left to open every table of it.
bool diskTooFullToStart(const QString& folder);
// Whether the disk of `folder` filled up as the tables opened: less room left than one table takes.
bool diskFilledUp(const QString& folder);
QString diskFullMessage(const QString& folder);

} // namespace pelmo
