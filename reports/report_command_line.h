// The report words the main program starts the reporting program with: one report word, then the
// keys (or the shopping list's name) the word takes, each an argument of its own.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace pelmo::reports {

class ReportDataModule;
class ReportingWindow;

// Whether a key argument is one: 1 to 18 decimal digits and nothing else.
bool isReportKey(const QString& argument);

// Prints the report the arguments (the program's, after its own name) ask for: the word's
// preparation, its setup dialog, the report; then `endProgram`, also when the dialog was cancelled.
// Nothing happens without arguments or for a word the table does not have, and the window stays open.
// Arguments the word cannot use are refused before anything is prepared: the message is said and
// repeated in the status panel, and the window stays open. A report that fails throws, for the
// window's guard to show, and the window stays open then too.
void runReportWord(ReportingWindow& window, ReportDataModule& dm, const QStringList& arguments,
                   const std::function<void()>& endProgram);

} // namespace pelmo::reports
