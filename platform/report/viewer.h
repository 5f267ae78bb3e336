// How a report is shown. Every report goes through the current Viewer, as every message goes
// through ui::Dialogs: the program's shows the preview window, tests install a ScriptedViewer
// that records what would have been shown and never opens a window.
#pragma once

#include "document.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace report {

enum class Zoom { WholePage, PageWidth, Actual };

struct ViewOptions {
    QString name;        // the window's title and an export's title
    QString archiveName; // what Save Archive proposes, without ".raf"
    Zoom zoom = Zoom::WholePage;
};

class Viewer {
public:
    virtual ~Viewer();

    // The process-wide current viewer: the preview window until setInstance is called.
    static Viewer& instance();
    // Takes ownership; nullptr restores the preview window.
    static void setInstance(Viewer* viewer);

    // Shows the document and returns when the user is done with it.
    virtual void show(const Document& document, const ViewOptions& options) = 0;
};

// The preview window, modal and maximised.
class PreviewViewer : public Viewer {
public:
    void show(const Document& document, const ViewOptions& options) override;
};

class ScriptedViewer : public Viewer {
public:
    struct Shown {
        QString name;
        int pageCount = 0;
        QStringList dump; // every page's dump, one after another
        ViewOptions options;
        // The texts the pages show, in order.
        QStringList texts() const;
    };

    // Makes a new ScriptedViewer the current viewer and returns it.
    static ScriptedViewer& install();

    void show(const Document& document, const ViewOptions& options) override;
    const QList<Shown>& shown() const { return shown_; }

private:
    QList<Shown> shown_;
};

} // namespace report
