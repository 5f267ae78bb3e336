#include "reports/template_report.h"

#include "platform/report/output.h"
#include "platform/report/pipeline.h"
#include "platform/report/template.h"
#include "platform/report/viewer.h"
#include "platform/ui/busy_cursor.h"
#include "reports/report_data_module.h"
#include "reports/report_printing.h"

#include <optional>

namespace pelmo::reports {

std::optional<report::Document> layoutOverModule(ReportDataModule& dm, const report::ReportDef& def,
                                                 const report::Hooks& hooks, QWidget* parent) {
    const pelmo::ui::BusyCursor busy;
    // The template's own statements live only for this run, beside the module's pipelines, so
    // that neither one run's statements nor their names stay behind for the next report.
    report::Pipelines run;
    for (const auto& pipeline : dm.pipelines().all()) run.add(pipeline->name(), pipeline->dataSet());
    run.addFreeze([&dm] { return dm.freezeViews(); });
    run.addSqlDataSets(def, dm.readOnlySql);
    return layoutReport(def, run, hooks, parent);
}

namespace {

std::optional<report::Document> layoutTemplate(ReportDataModule& dm, const QByteArray& json, const QString& name,
                                               const report::Hooks& hooks) {
    report::ReportDef def = report::readTemplate(json, name);
    // Its messages name it as the explorer lists it.
    def.name = name;
    return layoutOverModule(dm, def, hooks, nullptr);
}

} // namespace

void previewTemplate(ReportDataModule& dm, const QByteArray& json, const QString& name, const report::Hooks& hooks) {
    if (const std::optional<report::Document> document = layoutTemplate(dm, json, name, hooks))
        report::Viewer::instance().show(*document, {name, QStringLiteral("ReportArchive"), report::Zoom::WholePage});
}

void printTemplate(ReportDataModule& dm, const QByteArray& json, const QString& name, const report::Hooks& hooks) {
    if (const std::optional<report::Document> document = layoutTemplate(dm, json, name, hooks))
        report::printWithSetup(*document, name);
}

} // namespace pelmo::reports
