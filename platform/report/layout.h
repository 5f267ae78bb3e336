// The layout: a report and its pipelines made into pages, in one walk of the main pipeline.
//
// The title prints on page 1 under the page header; page header and footer on every page; a group
// header and footer at each break of its value (compared as stored); one detail per row; the
// summary at the end. A band that does not fit goes to the next page; a group header goes on only
// with what follows it, never alone at the foot of a page; a keep-together group or band goes
// whole to the next page, and splits only when taller than a page, the keeps inside it still
// whole where they fit on one; a stretched band taller than a page splits between lines (a line
// of another size that runs across the break goes on whole on the next page), a fixed one is cut
// at the page end. Nothing is drawn past the page's end or over its footer. Stretching memos (in
// a band that stretches) and sub-reports grow their band and push down what lies below them;
// what lies below a sub-report is worked out after it has run, and a sub-report that does not
// show takes no room. A sub-report over the rows a body around it is walking prints the row that
// body stands on, once. Calculated fields add up per detail row (sum, avg, min and max skip nulls;
// count counts rows) and start again at their group's break; one over variables or calculated
// fields takes a row's value once the row's detail band, its sub-reports included, has printed.
// Variables are computed in print order; a band hook runs before its band is placed (a band it
// hides takes no room), a print hook as its component is placed, a sub-report's before it runs.
// A page footer shows the last row placed on its page. A report does not end with a page that
// would show nothing but blank room and its header and footer. Page numbers and "Page N of M" are
// filled in once every page is laid out.
//
// Text is measured at a fixed 1200 dpi (kTextDpi), never at a screen's resolution, so pages come
// out the same offscreen, on screen and in print; every device draws the text as measured there.
#pragma once

#include "document.h"

#include <QDateTime>
#include <functional>
#include <optional>

namespace report {

class Hooks;
class Pipelines;

// Where a laid-out report's pages go when the layout is not to hold them all: each page once it is
// done, in order, and once every page is known the texts of the page numbers and counts on the
// pages given before.
class PageSpool {
public:
    virtual ~PageSpool();
    virtual void add(Page page) = 0;
    // The text of item `item` of page `page` (0-based), both as they were given.
    virtual void fill(int page, size_t item, const QString& text) = 0;
};

struct LayoutOptions {
    // Told of each page as it begins (1-based); false stops the layout (Cancel).
    std::function<bool(int page)> progress;
    // What print dates and times, today() and now() show; the current time when invalid.
    QDateTime printTime;
    // Where the pages go as they are done; the document laid out then holds the outline alone.
    PageSpool* spool = nullptr;
};

// Lays the report out; nullopt when Cancel stopped it. Every pipeline's cursor is back on the row
// it stood on when this returns or throws. Throws TemplateError for a value of the wrong kind,
// naming the component or group whose expression met it, db::Error from the data sets. The
// template is checked (checkTemplate) before.
std::optional<Document> layout(const ReportDef& def, Pipelines& pipelines, const Hooks& hooks,
                               const LayoutOptions& options = {});

} // namespace report
