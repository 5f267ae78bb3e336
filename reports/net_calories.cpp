#include "reports/net_calories.h"

#include "platform/db/table.h"
#include "platform/report/hooks.h"
#include "platform/report/template.h"
#include "platform/report/viewer.h"
#include "reports/date_range_dialog.h"
#include "reports/report_data_module.h"
#include "reports/template_report.h"
#include "reports/template_store.h"


namespace pelmo::reports {

namespace {

void relinkExercise(ReportDataModule& dm, db::DataSet& master, const QStringList& masterFields,
                    const QStringList& exerciseFields) {
    db::Table& exercise = dm.Exercise_tbl;
    exercise.close();
    exercise.setMaster(&master, masterFields, exerciseFields);
    exercise.open();
}

void printNetCalories(ReportDataModule& dm, TemplateStore& templates, QWidget* parent) {
    const QString name = QString::fromLatin1(NetCaloriesTemplate);
    const report::Hooks hooks;
    report::ReportDef def = templates.load(dm.state.ProductionFolderId, name, dm.pipelines().catalog(), hooks);
    // Its messages name it as the explorer lists it.
    def.name = name;
    if (const std::optional<report::Document> document = layoutOverModule(dm, def, hooks, parent))
        report::Viewer::instance().show(*document, {name, QStringLiteral("ReportArchive"), report::Zoom::WholePage});
}

} // namespace

void linkExerciseToMealDays(ReportDataModule& dm) {
    relinkExercise(dm, dm.PersonDays_tbl, {QStringLiteral("PersonKey"), QStringLiteral("Day")},
                   {QStringLiteral("PersonKey"), QStringLiteral("Date")});
}

void linkExerciseToPerson(ReportDataModule& dm) {
    relinkExercise(dm, dm.Person_Tbl, {QStringLiteral("Key")}, {QStringLiteral("PersonKey")});
}

void runNetCalories(ReportDataModule& dm, TemplateStore& templates, bool thisPersonOnly, QWidget* parent) {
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
        printNetCalories(dm, templates, parent);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

} // namespace pelmo::reports
