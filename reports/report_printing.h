// The one way every report of the reporting program prints: checked against the program's
// pipelines and hooks, laid out page by page with a Cancel, then shown by the current viewer.
#pragma once

#include <QDateTime>

class QWidget;

namespace report {
class Hooks;
class Pipelines;
struct ReportDef;
struct ViewOptions;
} // namespace report

namespace pelmo::reports {

// False when the user cancelled the layout; nothing is shown then. A template that does not fit
// the pipelines or hooks throws report::TemplateError, the data sets db::Error, before any page.
// `printTime` (the current time when invalid) is what the report's print date and time show.
bool printReport(const report::ReportDef& def, report::Pipelines& pipelines, const report::Hooks& hooks,
                 const report::ViewOptions& options, QWidget* parent = nullptr, const QDateTime& printTime = {});

} // namespace pelmo::reports
