/*
 * Starts the separate reporting program for the main window's report commands. A fixed table gives
 * each command its caption, menu object name, report word, the keys that follow the word and which
 * busy message to use. reportEntries turns each table row into a menu command that calls
 * runReportCommand. That call settles the pending edit, checks the meal table when a food key is
 * needed, builds the arguments with reportArguments and passes them to startReport.
 */
#include "common/report_starter.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/menu_table.h"
#include "platform/ui/starter.h"

namespace pelmo::common {

namespace {

// The table's order is the menu order; the first row has an empty word, so it starts the program
// with no arguments at all.
constexpr ReportCommand commands[] = {
    {"Reporting Module", "ReportingModule1", "", ReportKeys::None, false},
    {"Meal List by Day (Current Person)", "MealListbyDay1", "meal_list_by_day", ReportKeys::PersonDay, false},
    {"Meal Days Short Form  (Current Person)", "MealReportShortFormcurrentday1", "Meal_Days_Short_Cur",
     ReportKeys::PersonDay, false},
    {"Meal Days Nutrient Averages with Goals", "MealDaysNutrientAverages1", "nutrientaverages",
     ReportKeys::Person, false},
    {"Meal Day Totals and Goals (Current Person)", "MealDayTotalsCurrentDay1", "Meal_Day_Totals_Cur",
     ReportKeys::PersonDay, false},
    {"Meal Day Pct Calories (Current Person)", "MealDayPctCaloriesCurrentPersonandDay1", "mealchart1_cur",
     ReportKeys::PersonDay, false},
    {"Meal Day Totals with Weights (Current Person)", "MealDayTotalswithWeightsCurrentPerson1",
     "Meal_Day_Totals_With_Weights_Cur", ReportKeys::Person, true},
    {"Meal Days Potential Renal Acid Load", "MealDaysPotentialRenalAcidLoad1", "meal_days_pral",
     ReportKeys::PersonDay, false},
    {"Net Calories ", "NetCalories1", "netcalories", ReportKeys::Person, false},
    {"Daily Diabetic", "DailyDiabetic1", "Diabetic", ReportKeys::Person, true},
    {"Current Food - All Nutrients", "PrintCurrentFoodAllNutrients1", "Meal_Food_All_Nuts",
     ReportKeys::PersonFood, false},
};

} // namespace

bool startReport(const QStringList& arguments, const QString& runningMessage) {
    using pelmo::ui::Starter;
    const QString program = QString::fromLatin1(reportingProgram);
    // Only one instance runs at a time: while it runs, the message is shown and false is returned
    // without a start.
    if (Starter::isRunning(program)) {
        pelmo::ui::Dialogs::instance().information(runningMessage);
        return false;
    }
    return Starter::start(program, arguments);
}

std::span<const ReportCommand> mainReportCommands() {
    return commands;
}

QStringList reportArguments(const ReportCommand& command, const ReportContext& context) {
    // An empty word gives no arguments, not even the person key.
    if (command.word[0] == '\0') return {};
    QStringList arguments{QString::fromLatin1(command.word)};
    // The person key comes first for every kind of keys; PersonFood then adds the food key instead
    // of a day key.
    if (command.keys != ReportKeys::None) arguments << QString::number(context.personKey());
    if (command.keys == ReportKeys::PersonDay) arguments << QString::number(context.dayKey());
    if (command.keys == ReportKeys::PersonFood) arguments << QString::number(context.foodKey());
    return arguments;
}

bool runReportCommand(const ReportCommand& command, const ReportContext& context) {
    // Settling the pending edit is optional; an unset function is skipped.
    if (context.settlePendingEdit) context.settlePendingEdit();
    // mealsEmpty is called only for PersonFood commands, and personKey only for commands with
    // keys, so a context may leave the others unset.
    if (command.keys == ReportKeys::PersonFood && context.mealsEmpty()) {
        pelmo::ui::Dialogs::instance().information(
            QStringLiteral("The meal table is empty. There is no food to print."));
        return false;
    }
    return startReport(reportArguments(command, context),
                       QString::fromLatin1(command.waitMessage ? alreadyRunningWait : alreadyRunning));
}

std::vector<pelmo::ui::MenuEntry> reportEntries(const ReportContext& context) {
    std::vector<pelmo::ui::MenuEntry> entries;
    for (const ReportCommand& command : commands)
        entries.push_back(pelmo::ui::command(QString::fromLatin1(command.name),
                                             QString::fromLatin1(command.caption),
                                             [&command, context] { runReportCommand(command, context); }));
    return entries;
}

} // namespace pelmo::common
