#include "viewer.h"

#include "preview.h"

#include <memory>

namespace report {

namespace {

std::unique_ptr<Viewer>& current() {
    static std::unique_ptr<Viewer> viewer;
    return viewer;
}

} // namespace

Viewer::~Viewer() = default;

Viewer& Viewer::instance() {
    if (!current()) current() = std::make_unique<PreviewViewer>();
    return *current();
}

void Viewer::setInstance(Viewer* viewer) { current().reset(viewer); }

void PreviewViewer::show(const Document& document, const ViewOptions& options) {
    PreviewWindow window(document, options);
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
