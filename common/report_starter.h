#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <span>
#include <vector>

namespace pelmo::ui {
struct MenuEntry;
}

namespace pelmo::common {

// The reporting program, started from the program folder.
inline constexpr const char* reportingProgram = "PelmoReports1";

// The messages shown instead of a second start while the reporting program runs.
inline constexpr const char* alreadyRunning = "The Pelmo Reporting module is already running";
inline constexpr const char* alreadyRunningWait =
    "The Pelmo Reporting module is already running. Wait a few seconds and try again.";

// Every report start of every window, after the window has settled its own pending edits: while the
// reporting program runs only `runningMessage` is shown; otherwise the program starts with the report
// word and its keys as arguments (none: its own window with the report menu), not waited for.
bool startReport(const QStringList& arguments,
                 const QString& runningMessage = QString::fromLatin1(alreadyRunning));

// Which keys follow a report word: P the current person, D the current day, F the current meal food.
enum class ReportKeys { None, Person, PersonDay, PersonFood };

// A report command of the main window's "&Reports" menu.
struct ReportCommand {
    const char* caption;
    const char* name; // the menu item's object name; its handler is name + "Click"
    const char* word; // empty for the reporting program's own window
    ReportKeys keys;
    bool waitMessage; // while running, say alreadyRunningWait instead of alreadyRunning
};

// The main window's report commands, in menu order.
std::span<const ReportCommand> mainReportCommands();

// What a report command needs of the main window.
struct ReportContext {
    std::function<void()> settlePendingEdit; // MainWindow.CheckMealsState
    std::function<bool()> mealsEmpty;
    std::function<qint64()> personKey; // PersonDB.Key
    std::function<qint64()> dayKey;    // PersonDay.AutoIncKey
    std::function<qint64()> foodKey;   // Meals.Key_Autoinc
};

// The word and its keys in decimal, e.g. {"meal_list_by_day", "3", "17"}; empty for no word.
QStringList reportArguments(const ReportCommand& command, const ReportContext& context);

// A whole report command: settle the pending meal edit, refuse "Current Food - All Nutrients" on an
// empty day, then start the report.
bool runReportCommand(const ReportCommand& command, const ReportContext& context);

// One menu entry per report command, each running runReportCommand.
std::vector<pelmo::ui::MenuEntry> reportEntries(const ReportContext& context);

} // namespace pelmo::common
