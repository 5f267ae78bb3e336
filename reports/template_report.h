// A stored report template run over the data module as it stands: its pipelines with the person
// and date filters in force, and the statements the template brings, run read-only.
#pragma once

#include "platform/report/document.h"

#include <QByteArray>
#include <QString>
#include <optional>

class QWidget;

namespace report {
class Hooks;
struct ReportDef;
} // namespace report

namespace pelmo::reports {

class ReportDataModule;

// Checks the report against the module's pipelines and the statements it brings, and lays it out
// over them (layoutReport); throws report::TemplateError for a report that cannot run, nullopt
// after a Cancel.
std::optional<report::Document> layoutOverModule(ReportDataModule& dm, const report::ReportDef& def,
                                                 const report::Hooks& hooks, QWidget* parent);

// Reads and checks the template, lays it out and shows it in the preview, or prints it after the
// printer set-up. A template that cannot be used throws report::TemplateError, whose message says
// why; nothing is shown then.
void previewTemplate(ReportDataModule& dm, const QByteArray& json, const QString& name, const report::Hooks& hooks);
void printTemplate(ReportDataModule& dm, const QByteArray& json, const QString& name, const report::Hooks& hooks);

} // namespace pelmo::reports
