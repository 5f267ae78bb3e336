/*
 * Prints the net calories report by linking Exercise_tbl to the current meal day of PersonDays_tbl
 * for the print, then back to Person_Tbl. runNetCalories asks for the date range, relinks, loads
 * and prints the template, and then runs the same restore whether that work finished or threw. The
 * restore clears the person filter, turns off the date filters of the ranged tables and makes the
 * exercise follow the person again.
 */
#include "reports/net_calories.h"

#include "platform/db/table.h"
#include "reports/date_range_dialog.h"
#include "reports/report_data_module.h"
#include "reports/template_report.h"

namespace pelmo::reports {

namespace {

// The table is closed while its master changes and is opened again afterwards, so it opens on the
// new link. The master fields and the exercise fields pair up by position.
void relinkExercise(ReportDataModule& dm, db::DataSet& master, const QStringList& masterFields,
                    const QStringList& exerciseFields) {
    db::Table& exercise = dm.Exercise_tbl;
    exercise.close();
    exercise.setMaster(&master, masterFields, exerciseFields);
    exercise.open();
}

} // namespace

void linkExerciseToMealDays(ReportDataModule& dm) {
    relinkExercise(dm, dm.PersonDays_tbl, {QStringLiteral("PersonKey"), QStringLiteral("Day")},
                   {QStringLiteral("PersonKey"), QStringLiteral("Date")});
}

void linkExerciseToPerson(ReportDataModule& dm) {
    relinkExercise(dm, dm.Person_Tbl, {QStringLiteral("Key")}, {QStringLiteral("PersonKey")});
}

void runNetCalories(ReportDataModule& dm, TemplateReport& myReport, bool thisPersonOnly, QWidget* parent) {
    // A cancelled dialog returns here, before any link has changed, so there is nothing to
    // restore.
    if (!askDateRange(dm, ReportKind::NetCalories, {}, parent)) return;
    // Not a scope guard: reopening the exercise may fail too, and must then be said, not end the program.
    const auto restore = [&] {
        if (!thisPersonOnly) dm.showEveryPerson();
        for (db::Table* table : rangedTables(dm, ReportKind::NetCalories))
            dm.setDateFilterOn(*table, false);
        linkExerciseToPerson(dm);
    };
    try {
        linkExerciseToMealDays(dm);
        myReport.load(QString::fromLatin1(NetCaloriesTemplate));
        myReport.print(parent);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

} // namespace pelmo::reports
