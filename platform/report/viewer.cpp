/*
 * Routes report display through one process-wide viewer, kept in a function-local static and
 * created as a PreviewViewer on first use until setInstance replaces it. The base showPages shows
 * a document the source already holds whole, and otherwise copies every page into one local
 * document through readWhole. If that copy fails, it shows the error in a dialog instead.
 * PreviewViewer hands the page source straight to its window without copying, and ScriptedViewer
 * records each document's name, page count and page dumps.
 */
#include "viewer.h"

#include "preview.h"

#include "platform/ui/dialogs.h"

#include <memory>

namespace report {

namespace {

std::unique_ptr<Viewer>& current() {
    static std::unique_ptr<Viewer> viewer;
    return viewer;
}

} // namespace

PageSource::~PageSource() = default;

std::shared_ptr<const Page> DocumentPages::page(int index) const {
    // The document owns its pages: the pointer shares nothing.
    return std::shared_ptr<const Page>(std::shared_ptr<const Page>(), &document_.pages.at(size_t(index)));
}

// Copies each page by value in order, replacing what `into` held; this version never fails, so the
// error is left untouched.
bool PageSource::readWhole(Document& into, QString*) const {
    into.pages.clear();
    into.pages.reserve(size_t(pageCount()));
    for (int p = 0; p < pageCount(); ++p)
        into.pages.push_back(*page(p));
    into.outline = outline();
    return true;
}

Viewer::~Viewer() = default;

void Viewer::showPages(const PageSource& pages, const ViewOptions& options) {
    // A source holding its document whole is shown without copying its pages.
    if (const Document* document = pages.whole()) return show(*document, options);
    Document document;
    QString error;
    if (pages.readWhole(document, &error))
        show(document, options);
    else
        pelmo::ui::Dialogs::instance().error(error);
}

Viewer& Viewer::instance() {
    // Runs on the first call, and again after setInstance(nullptr).
    if (!current()) current() = std::make_unique<PreviewViewer>();
    return *current();
}

// reset deletes the previous viewer, so a reference taken earlier from instance() dangles
// afterwards.
void Viewer::setInstance(Viewer* viewer) { current().reset(viewer); }

void PreviewViewer::show(const Document& document, const ViewOptions& options) {
    PreviewWindow window(document, options);
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    window.exec();
}

void PreviewViewer::showPages(const PageSource& pages, const ViewOptions& options) {
    PreviewWindow window(pages, options);
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    window.exec();
}

ScriptedViewer& ScriptedViewer::install() {
    auto* viewer = new ScriptedViewer;
    setInstance(viewer);
    return *viewer;
}

QStringList ScriptedViewer::Shown::texts() const {
    QStringList out;
    for (const QString& line : dump)
        if (line.startsWith(QLatin1String("text "))) out << line.section(u' ', 6);
    return out;
}

void ScriptedViewer::show(const Document& document, const ViewOptions& options) {
    Shown shown{options.name, int(document.pages.size()), {}, options};
    for (const Page& page : document.pages) shown.dump << dumpPage(page);
    shown_ << shown;
}

} // namespace report
