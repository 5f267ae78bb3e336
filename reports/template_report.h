// A stored report template run over the data module as it stands: its pipelines with the person
// and date filters in force, and the statements the template brings, run read-only.
#pragma once

#include <QByteArray>
#include <QString>

namespace report {
class Hooks;
}

namespace pelmo::reports {

class ReportDataModule;

// Reads and checks the template, lays it out and shows it in the preview, or prints it after the
// printer set-up. A template that cannot be used throws report::TemplateError, whose message says
// why; nothing is shown then.
void previewTemplate(ReportDataModule& dm, const QByteArray& json, const QString& name, const report::Hooks& hooks);
void printTemplate(ReportDataModule& dm, const QByteArray& json, const QString& name, const report::Hooks& hooks);

} // namespace pelmo::reports
