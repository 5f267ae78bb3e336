#pragma once
#include <QDateTime>
#include <QString>

namespace pelmo::ui {

// A file name from user text (a person's, recipe's or list's name): only blanks, '-', '_', digits and
// ASCII letters are kept, so the result can never leave its folder or name a hidden file. An empty text
// becomes "Name" + the time as "yyyymmddhhmmss"; a text with nothing to keep becomes "ERROR" + the time
// as "yyyymmmdddhhmmss" (with the names of the month and of the day).
QString ConvertToFilename(const QString& text, const QDateTime& now = QDateTime::currentDateTime());

} // namespace pelmo::ui
