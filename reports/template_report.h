// A stored report template run over the data module as it stands: its pipelines with the person
// and date filters in force, and the statements the template brings, run read-only.
#pragma once

#include "platform/report/spool.h"
#include "platform/report/report_def.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace report {
class Hooks;
struct ReportDef;
} // namespace report

namespace pelmo::reports {

class ReportDataModule;
class TemplateStore;

// `MyReport`: the report the menu and the command line load a template of "Production Reports" into
// and print. It keeps the last template loaded, and the main pipeline its caller set before loading.
class TemplateReport {
public:
    // The name Save Archive proposes for every template printed this way.
    static constexpr const char* ArchiveName = "ReportArchive";

    TemplateReport(ReportDataModule& dm, TemplateStore& store, const report::Hooks& hooks)
        : dm_(dm), store_(store), hooks_(hooks) {}

    // The pipeline a template walks when it names none of its own; it stays set for later loads.
    void setPipeline(const QString& pipeline) { pipeline_ = pipeline; }
    const QString& pipeline() const { return pipeline_; }

    // Reads the template of that name from the folder ProductionFolderId. A missing template throws
    // the store's db::Error, a damaged one report::TemplateError; nothing stays loaded then.
    void load(const QString& name);
    const std::optional<report::ReportDef>& loaded() const { return loaded_; }

    // Lays the loaded template out over the module as it stands (a blank page when its pipeline has
    // no rows) and shows it; false when the user cancelled the layout. Throws as layoutOverModule.
    bool print(QWidget* parent = nullptr);

private:
    ReportDataModule& dm_;
    TemplateStore& store_;
    const report::Hooks& hooks_;
    QString pipeline_;
    std::optional<report::ReportDef> loaded_;
};

// Checks the report against the module's pipelines and the statements it brings, and lays it out
// over them (layoutReport); throws report::TemplateError for a report that cannot run, nullptr
// after a Cancel.
std::unique_ptr<report::SpooledPages> layoutOverModule(ReportDataModule& dm, const report::ReportDef& def,
                                                       const report::Hooks& hooks, QWidget* parent);

// Reads and checks the template, lays it out and shows it in the preview, or prints it after the
// printer set-up. A template that cannot be used throws report::TemplateError, whose message says
// why; nothing is shown then.
void previewTemplate(ReportDataModule& dm, const QByteArray& json, const QString& name, const report::Hooks& hooks);
void printTemplate(ReportDataModule& dm, const QByteArray& json, const QString& name, const report::Hooks& hooks);

} // namespace pelmo::reports
