#include "reports/template_report.h"

#include "platform/report/output.h"
#include "platform/report/pipeline.h"
#include "platform/report/template.h"
#include "platform/report/viewer.h"
#include "platform/ui/busy_cursor.h"
#include "reports/report_data_module.h"
#include "reports/report_printing.h"
#include "reports/template_store.h"

#include <optional>
#include <stdexcept>

namespace pelmo::reports {

std::unique_ptr<report::SpooledPages> layoutOverModule(ReportDataModule& dm, const report::ReportDef& def,
                                                       const report::Hooks& hooks, QWidget* parent) {
    const pelmo::ui::BusyCursor busy;
    // The template's own statements live only for this run, beside the module's pipelines, so
    // that neither one run's statements nor their names stay behind for the next report.
    // The statements' rows go with the run, whether it ends in pages, a Cancel or an error, and
    // their room goes back to the system after them.
    struct GiveBack {
        ~GiveBack() { giveBackFreedMemory(); }
    } giveBack;
    report::Pipelines run;
    for (const auto& pipeline : dm.pipelines().all()) run.add(pipeline->name(), pipeline->dataSet());
    run.addFreeze([&dm] { return dm.freezeViews(); });
    return layoutWithDataSets(def, run, dm.readOnlySql, hooks, parent);
}

namespace {

std::unique_ptr<report::SpooledPages> layoutTemplate(ReportDataModule& dm, const QByteArray& json,
                                                     const QString& name, const report::Hooks& hooks) {
    report::ReportDef def = report::readTemplate(json, name);
    // Its messages name it as the explorer lists it.
    def.name = name;
    return layoutOverModule(dm, def, hooks, nullptr);
}

} // namespace

void TemplateReport::load(const QString& name) {
    loaded_.reset();
    report::ReportDef def = report::readTemplate(store_.templateBytes(dm_.state.ProductionFolderId, name), name);
    def.name = name;
    if (def.body.pipeline.isEmpty()) def.body.pipeline = pipeline_;
    def.noData = report::NoData::BlankPage;
    loaded_ = std::move(def);
}

bool TemplateReport::print(QWidget* parent) {
    if (!loaded_) throw std::logic_error("no template is loaded");
    return usePages(layoutOverModule(dm_, *loaded_, hooks_, parent), [&](report::SpooledPages& pages) {
        report::Viewer::instance().showPages(
            pages, {reportTitle(*loaded_), QString::fromLatin1(ArchiveName), report::Zoom::WholePage});
    });
}

void previewTemplate(ReportDataModule& dm, const QByteArray& json, const QString& name, const report::Hooks& hooks) {
    usePages(layoutTemplate(dm, json, name, hooks), [&](report::SpooledPages& pages) {
        report::Viewer::instance().showPages(pages, {name, QStringLiteral("ReportArchive"), report::Zoom::WholePage});
    });
}

void printTemplate(ReportDataModule& dm, const QByteArray& json, const QString& name, const report::Hooks& hooks) {
    usePages(layoutTemplate(dm, json, name, hooks),
             [&](report::SpooledPages& pages) { report::printWithSetup(pages, name); });
}

} // namespace pelmo::reports
