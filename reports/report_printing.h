// The one way every report of the reporting program prints: checked against the program's
// pipelines and hooks, laid out page by page with a Cancel, then shown by the current viewer.
#pragma once

#include "platform/report/spool.h"

#include <QDateTime>
#include <functional>
#include <memory>

class QWidget;

namespace db {
class Connection;
}
namespace report {
class Hooks;
class Pipelines;
struct ReportDef;
struct ViewOptions;
} // namespace report

namespace pelmo::reports {

// The report checked and laid out, "Page N" showing with a Cancel; nullptr when the user cancelled.
// Its pages are held whole while they take little, and otherwise laid out into a temporary archive
// and read back a page at a time, so that no report's pages are all held at once.
// A template that does not fit the pipelines or hooks throws report::TemplateError (naming it by
// its name) before any page, the data sets db::Error. `printTime` (the current time when invalid)
// is what the report's print date and time show.
std::unique_ptr<report::SpooledPages> layoutReport(const report::ReportDef& def, report::Pipelines& pipelines,
                                                   const report::Hooks& hooks, QWidget* parent = nullptr,
                                                   const QDateTime& printTime = {});

// The report's own statements opened over the read-only connection `readOnly`, each as a pipeline
// beside `pipelines`, then layoutReport, under one progress box: it names the data set being read,
// and its Cancel stops a statement within a moment (nullptr then). A statement the connection's
// time limit stops throws db::Error naming its data set; other failures throw as opening a query does.
std::unique_ptr<report::SpooledPages> layoutWithDataSets(const report::ReportDef& def,
                                                         report::Pipelines& pipelines, db::Connection& readOnly,
                                                         const report::Hooks& hooks, QWidget* parent = nullptr);

// Hands laid-out pages to `use` (a preview, a print), then lets them go and gives their room back to
// the system; false when there are none (the layout was cancelled).
bool usePages(std::unique_ptr<report::SpooledPages> pages, const std::function<void(report::SpooledPages&)>& use);

// layoutReport, then the current viewer shows it, and what it held is given back once it closes;
// false when the user cancelled, and nothing shows.
bool printReport(const report::ReportDef& def, report::Pipelines& pipelines, const report::Hooks& hooks,
                 const report::ViewOptions& options, QWidget* parent = nullptr,
                 const QDateTime& printTime = {});

// Hands the memory a report run let go back to the system: the allocator keeps freed blocks for
// the process otherwise, and a run over a large data set would leave the program that large after
// its preview has closed.
void giveBackFreedMemory();
// How many times it has run, so that a test can tell that a preview's close gave its room back.
int freedMemoryGivenBack();

// The title a report prints at its top, for its preview's caption: the largest text of its title
// band (or, without one, of its page header) other than the program's name; the report's name
// when it prints none.
QString reportTitle(const report::ReportDef& def);

} // namespace pelmo::reports
