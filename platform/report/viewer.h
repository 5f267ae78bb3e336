// How a report is shown. Every report goes through the current Viewer, as every message goes
// through ui::Dialogs: the program's shows the preview window, tests install a ScriptedViewer
// that records what would have been shown and never opens a window.
#pragma once

#include "document.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace report {

// The pages a viewer shows: a laid-out document held whole, or an archive read a page at a time as
// its pages are asked for, so that a report of many thousand pages is shown in the memory of a few.
class PageSource {
public:
    virtual ~PageSource();
    virtual int pageCount() const = 0;
    // The page (0-based, within pageCount()), kept as long as the pointer is held.
    virtual std::shared_ptr<const Page> page(int index) const = 0;
    virtual const std::vector<OutlineEntry>& outline() const = 0;
    // The document when it is held whole, else nullptr.
    virtual const Document* whole() const { return nullptr; }
    // Empty while every page given is the one the source began with; once one could not be (an
    // archive changed on disk since it was opened), why not. What is printed, exported or saved
    // from the pages then stops, as it would hold pages the report never had.
    virtual QString failure() const { return {}; }
    // Every page in one document, for a viewer that keeps what it is shown whole; false with
    // `error` holding why when they cannot all be held at once.
    virtual bool readWhole(Document& into, QString* error) const;
};

// A document held whole, as the report engine lays it out.
class DocumentPages : public PageSource {
public:
    explicit DocumentPages(const Document& document) : document_(document) {}
    int pageCount() const override { return int(document_.pages.size()); }
    std::shared_ptr<const Page> page(int index) const override;
    const std::vector<OutlineEntry>& outline() const override { return document_.outline; }
    const Document* whole() const override { return &document_; }

private:
    const Document& document_;
};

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
    // Shows pages read as they are asked for; a viewer that keeps what it is shown whole takes
    // them all into one document.
    virtual void showPages(const PageSource& pages, const ViewOptions& options);
};

// The preview window, modal and maximised.
class PreviewViewer : public Viewer {
public:
    void show(const Document& document, const ViewOptions& options) override;
    void showPages(const PageSource& pages, const ViewOptions& options) override;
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
