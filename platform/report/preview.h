// The preview window: the pages in the centre, a tool bar to move between pages, zoom, search the
// text and print, archive or export what is shown, and the report's outline at the side.
#pragma once

#include "document.h"
#include "output.h"
#include "viewer.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QImage>
#include <memory>

class QSpinBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace report {

// One page of a laid-out document at a time, drawn when it is shown at the size it is shown, so
// that neither the pages not shown nor their pictures take time or memory; pages read as they are
// asked for are read only when shown. The page is drawn once into a picture of the size shown, and
// each paint (a scroll, a window over it) paints from that picture: a page of many shapes would
// otherwise be drawn again at every mouse-wheel step.
class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Fit { WholePage, PageWidth, None };

    explicit PageView(const Document& document, QWidget* parent = nullptr);
    explicit PageView(const PageSource& pages, QWidget* parent = nullptr);
    ~PageView() override;

    int pageCount() const { return pages_.pageCount(); }
    // 1-based; 0 when there are no pages.
    int currentPage() const { return page_; }
    void setCurrentPage(int page);
    Fit fit() const { return fit_; }
    void setFit(Fit fit);
    // The page on screen against its real size on this screen.
    double zoomFactor() const;
    void setZoomFactor(double factor);
    void zoomIn();
    void zoomOut();
    // Outlined on its page, which is scrolled to show it.
    void setMark(const PageMark& mark);
    // How many times a page has been drawn (painting from its picture is not drawing it).
    int pagesPainted() const { return painted_; }

signals:
    void currentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSizeF realSize() const; // the current page at a zoom factor of 1, in pixels
    QRectF pageRect() const; // where the page is drawn in the viewport
    void start();
    void layoutPage();
    void pageChanged();
    // The page's picture for the viewport's `visible` part of `target`: the whole page when its
    // picture is small enough to keep, the visible part alone otherwise. Drawn again only when what
    // it shows has changed.
    const QImage& pagePicture(const QRectF& target, const QRect& visible, QPoint* at);

    std::unique_ptr<DocumentPages> document_; // when made over a document
    const PageSource& pages_;
    std::shared_ptr<const Page> shown_; // the current page
    int page_ = 0;
    Fit fit_ = Fit::WholePage;
    double factor_ = 1;
    PageMark mark_;
    int painted_ = 0;
    struct Drawn {
        const Page* page = nullptr;
        QSizeF size;
        QRect part; // of the page at that size
        report::Box mark;
        qreal pixelRatio = 0;
        bool operator==(const Drawn&) const = default;
    };
    Drawn drawnFor_;
    QImage drawn_;
};

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    PreviewWindow(const Document& document, const ViewOptions& options, QWidget* parent = nullptr);
    PreviewWindow(const PageSource& pages, const ViewOptions& options, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // Searches the pages' text for the search box's word, ignoring case, from the last hit (or the
    // page shown) on, round the end; goes to the hit's page and outlines it, drawing that page
    // alone. False when not found.
    bool findNext();
    bool findPrevious();
    // The hit outlined now; page -1 when none.
    const PageMark& hit() const { return hit_; }

private:
    void start();
    void showPage(int page); // 1-based
    void pageShown();
    // Says once that the pages are no longer those the window began with, when they are not.
    void sayIfChanged();
    bool find(int step);
    void fillOutline();

    std::unique_ptr<DocumentPages> document_; // when made over a document
    const PageSource& pages_;
    ViewOptions options_;
    PageView* preview_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLineEdit* searchText_ = nullptr;
    QTreeWidget* outline_ = nullptr;
    PageMark hit_;
    int hitItem_ = -1;
    bool changeSaid_ = false;
};

} // namespace report
