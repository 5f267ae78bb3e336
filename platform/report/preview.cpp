/*
 * A modal preview of a report's pages: a tool bar for moving between pages, zooming, searching,
 * printing, saving an archive and exporting, an outline tree of the report's entries, and a
 * PageView that shows one page. PageView and PreviewWindow each read pages through a PageSource;
 * given a Document, they wrap it in a DocumentPages they own and read through that. PageView keeps
 * the page shown and one drawn picture of it, drawn again only when the page, size, part in view,
 * mark or pixel ratio changes. The window's search walks the pages' text items and hands each hit
 * to the view to outline, and a failure the page source reports is said to the user once.
 */
#include "preview.h"

#include "archive.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/tool_bar_table.h"
#include "render.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <utility>

namespace report {

namespace {

// One command of the Export menu: its object name, its caption and the format it writes; kExports
// lists them in the menu's order.
struct ExportEntry {
    const char* objectName;
    const char* caption;
    ExportFormat format;
};

constexpr ExportEntry kExports[] = {
    {"exportPdf", "PDF", ExportFormat::Pdf},       {"exportHtml", "HTML", ExportFormat::Html},
    {"exportXhtml", "XHTML", ExportFormat::Xhtml}, {"exportRtf", "RTF", ExportFormat::Rtf},
    {"exportExcel", "Excel", ExportFormat::Excel}, {"exportJpeg", "JPEG", ExportFormat::Jpeg},
    {"exportBmp", "BMP", ExportFormat::Bmp},       {"exportSvg", "SVG", ExportFormat::Svg},
};

constexpr int kGap = 10; // pixels of background round the page
// The most a page's picture may take for the whole page to be kept: a page zoomed in further is
// drawn for the part in view alone, again as it scrolls.
constexpr qint64 kWholePagePictureBytes = qint64(32) << 20;
// A zoom step multiplies or divides the factor by 1.25, and setZoomFactor keeps the result within
// 0.1 to 8: zooming in from 7 gives 8.75, which is held at 8.
constexpr double kZoomStep = 1.25, kMinZoom = 0.1, kMaxZoom = 8;

} // namespace

// The DocumentPages made here is owned by the view, so the pages_ that refers to it stays valid
// for the view's life.
PageView::PageView(const Document& document, QWidget* parent)
    : QAbstractScrollArea(parent), document_(std::make_unique<DocumentPages>(document)), pages_(*document_) {
    start();
}

PageView::PageView(const PageSource& pages, QWidget* parent) : QAbstractScrollArea(parent), pages_(pages) {
    start();
}

void PageView::start() {
    // page_ counts from 1; 0 means there is no page, and then shown_ stays empty and paintEvent
    // draws nothing.
    page_ = pageCount() > 0 ? 1 : 0;
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    if (pageCount() == 0) {
        // Where a page would be: what a report with none would print.
        auto* nothing = new QLabel(nothingToPrint(), viewport());
        nothing->setObjectName(QStringLiteral("nothingToPrint"));
        nothing->setAlignment(Qt::AlignCenter);
        nothing->setWordWrap(true);
        nothing->setForegroundRole(QPalette::BrightText);
        (new QVBoxLayout(viewport()))->addWidget(nothing);
    }
    // Reads the first page and lays out the scroll bars before anything is painted.
    pageChanged();
}

PageView::~PageView() = default;

void PageView::pageChanged() {
    // The page shown is held here: a page read as it is asked for is read once, not at each paint.
    if (page_ > 0) shown_ = pages_.page(page_ - 1);
    // Clearing what the picture was drawn for makes the next paint draw it anew, also when a new
    // page happens to match the old key.
    drawnFor_ = {};
    drawn_ = QImage();
    layoutPage();
}

void PageView::setCurrentPage(int page) {
    if (pageCount() == 0) return;
    // Out-of-range requests are held to the pages there are: 0 gives 1, and 12 of 10 gives 10;
    // asking for the page already shown emits nothing.
    page = std::clamp(page, 1, pageCount());
    if (page == page_) return;
    page_ = page;
    verticalScrollBar()->setValue(0);
    pageChanged();
    emit currentPageChanged(page_);
}

void PageView::setFit(Fit fit) {
    fit_ = fit;
    layoutPage();
}

// The fit modes work the factor out from the viewport at each call. A page 800 by 1100 pixels in a
// 620 by 920 viewport leaves room of 600 by 900, so WholePage gives min(0.75, 0.818) = 0.75; the
// 0.01 floor keeps a tiny viewport from giving zero.
double PageView::zoomFactor() const {
    const QSizeF real = realSize();
    if (real.isEmpty()) return factor_;
    const QSizeF room = QSizeF(viewport()->size()) - QSizeF(2 * kGap, 2 * kGap);
    switch (fit_) {
    case Fit::WholePage: return std::max(0.01, std::min(room.width() / real.width(), room.height() / real.height()));
    case Fit::PageWidth: return std::max(0.01, room.width() / real.width());
    case Fit::None: break;
    }
    return factor_;
}

void PageView::setZoomFactor(double factor) {
    factor_ = std::clamp(factor, kMinZoom, kMaxZoom);
    // Setting a factor leaves any fit mode, so later resizes keep the factor.
    fit_ = Fit::None;
    layoutPage();
}

// Zooming from a fit mode starts from the factor the fit gives now, not from the last one set.
void PageView::zoomIn() { setZoomFactor(zoomFactor() * kZoomStep); }
void PageView::zoomOut() { setZoomFactor(zoomFactor() / kZoomStep); }

void PageView::setMark(const PageMark& mark) {
    mark_ = mark;
    if (mark.page >= 0) setCurrentPage(mark.page + 1);
    // Scrolled so that the outlined place stands in the upper part of the view.
    const double scale = pageRect().height() / double(std::max<qint64>(1, shown_ ? shown_->height : 1));
    const int top = int(double(mark.box.y) * scale) + kGap;
    const int bottom = int(double(mark.box.y + mark.box.height) * scale) + kGap;
    QScrollBar* bar = verticalScrollBar();
    if (top < bar->value() || bottom > bar->value() + viewport()->height()) bar->setValue(top - viewport()->height() / 3);
    viewport()->update();
}

// The page's size is held in thousandths of a millimetre, 25400 to the inch, so a width of 210000
// at 96 dots per inch gives about 793.7 pixels.
QSizeF PageView::realSize() const {
    if (!shown_) return {};
    return {double(shown_->width) / 25400.0 * logicalDpiX(),
            double(shown_->height) / 25400.0 * logicalDpiY()};
}

QRectF PageView::pageRect() const {
    const QSizeF size = realSize() * zoomFactor();
    // A page that fits with its gaps is centred across the viewport; otherwise it moves with the
    // horizontal scroll bar. It always moves with the vertical one.
    const double x = size.width() + 2 * kGap <= viewport()->width() ? (viewport()->width() - size.width()) / 2
                                                                     : kGap - horizontalScrollBar()->value();
    return {x, double(kGap - verticalScrollBar()->value()), size.width(), size.height()};
}

void PageView::layoutPage() {
    const QSizeF size = realSize() * zoomFactor();
    const QSize view = viewport()->size();
    // The ranges cover the page plus a gap on each side: a page 1100 pixels high in a view 600
    // high scrolls from 0 to 520.
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(size.width())) + 2 * kGap - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(size.height())) + 2 * kGap - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    viewport()->update();
}

void PageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    layoutPage();
}

// Nothing is moved here: pageRect reads the scroll bars at each paint.
void PageView::scrollContentsBy(int, int) { viewport()->update(); }

// Gives the picture to draw and, in `at`, where it goes in the viewport. The picture is in device
// pixels at four bytes each: a whole page of 4000 by 3000 takes 48 MB, over the 32 MB limit, so
// only the part in view is drawn, and drawn again as it scrolls.
const QImage& PageView::pagePicture(const QRectF& target, const QRect& visible, QPoint* at) {
    const qreal ratio = viewport()->devicePixelRatioF();
    const QPoint origin = target.topLeft().toPoint();
    const QSize whole = (target.size() * ratio).toSize().expandedTo(QSize(1, 1));
    QRect part(QPoint(0, 0), target.size().toSize().expandedTo(QSize(1, 1)));
    if (qint64(whole.width()) * whole.height() * 4 > kWholePagePictureBytes)
        part &= visible.translated(-origin);
    // The mark is outlined only when it lies on the page shown.
    Drawn wanted{shown_.get(), target.size(), part, mark_.page == page_ - 1 ? mark_.box : report::Box{}, ratio};
    *at = origin + part.topLeft();
    // The part is empty when the page lies wholly outside the view; a null image is returned and
    // nothing is cached.
    if (part.isEmpty()) {
        static const QImage none;
        return none;
    }
    if (wanted == drawnFor_) return drawn_;
    drawn_ = QImage((QSizeF(part.size()) * ratio).toSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    drawn_.setDevicePixelRatio(ratio);
    drawn_.fill(Qt::white);
    QPainter painter(&drawn_);
    // The page is drawn shifted back by the part's corner, so the part's pixels line up with the
    // page.
    paintPage(*shown_, painter, QRectF(-QPointF(part.topLeft()), target.size()), wanted.mark);
    drawnFor_ = wanted;
    ++painted_;
    return drawn_;
}

void PageView::paintEvent(QPaintEvent*) {
    if (!shown_) return;
    QPainter painter(viewport());
    QPoint at;
    const QImage& picture = pagePicture(pageRect(), viewport()->rect(), &at);
    painter.drawImage(at, picture);
}

// The same ownership of a wrapped document as in PageView, then the same start().
PreviewWindow::PreviewWindow(const Document& document, const ViewOptions& options, QWidget* parent)
    : QDialog(parent), document_(std::make_unique<DocumentPages>(document)), pages_(*document_),
      options_(options) {
    start();
}

PreviewWindow::PreviewWindow(const PageSource& pages, const ViewOptions& options, QWidget* parent)
    : QDialog(parent), pages_(pages), options_(options) {
    start();
}

void PreviewWindow::start() {
    const ViewOptions& options = options_;
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(options.name);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setModal(true);
    const int pageCount = pages_.pageCount();

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewTools"));
    pageBox_ = new QSpinBox(bar);
    pageBox_->setObjectName(QStringLiteral("pageBox"));
    // With no pages the box runs from 0 to 0 and reads "0 of 0".
    pageBox_->setRange(pageCount > 0 ? 1 : 0, pageCount);
    pageBox_->setSuffix(QStringLiteral(" of %1").arg(pageCount));
    pageBox_->setKeyboardTracking(false);
    searchText_ = new QLineEdit(bar);
    searchText_->setObjectName(QStringLiteral("searchText"));
    searchText_->setPlaceholderText(QStringLiteral("Find text"));
    searchText_->setMaximumWidth(200);
    // Export is an item of the bar with its menu, not a widget on it: where the window is too narrow
    // for the bar, the bar's overflow lists it with the other commands, and Alt+E opens its menu
    // wherever it is.
    auto* exportMenu = new QMenu(this);
    exportMenu->setObjectName(QStringLiteral("exportMenu"));
    auto* exportItem = new QAction(QStringLiteral("&Export"), bar);
    exportItem->setObjectName(QStringLiteral("export"));
    exportItem->setMenu(exportMenu);
    exportItem->setShortcut(QKeySequence(Qt::ALT | Qt::Key_E));
    // An output that meets pages changed since they were read says so itself: the preview does not
    // say it again.
    const auto output = [this](std::function<void()> write) {
        return [this, write = std::move(write)] {
            write();
            changeSaid_ = changeSaid_ || !pages_.failure().isEmpty();
        };
    };
    std::vector<pelmo::ui::MenuEntry> exports;
    for (const ExportEntry& entry : kExports)
        exports.push_back(pelmo::ui::command(QLatin1String(entry.objectName), QLatin1String(entry.caption),
                                             output([this, format = entry.format] {
                                                 exportDocument(pages_, options_.name, format);
                                             })));
    pelmo::ui::addEntries(this, exportMenu, exports);

    using pelmo::ui::command;
    using pelmo::ui::separator;
    using pelmo::ui::widgetItem;
    using pelmo::ui::withHint;
    QAction *first = nullptr, *prior = nullptr, *next = nullptr, *last = nullptr, *findNextAction = nullptr,
            *findPriorAction = nullptr;
    pelmo::ui::addEntries(
        this, bar,
        {withHint(command(
                      QStringLiteral("firstPage"), QStringLiteral("|<"), [this] { showPage(1); }, &first),
                  QStringLiteral("First page")),
         withHint(command(
                      QStringLiteral("priorPage"), QStringLiteral("<"),
                      [this] { showPage(preview_->currentPage() - 1); }, &prior),
                  QStringLiteral("Prior page")),
         widgetItem(pageBox_),
         withHint(command(
                      QStringLiteral("nextPage"), QStringLiteral(">"),
                      [this] { showPage(preview_->currentPage() + 1); }, &next),
                  QStringLiteral("Next page")),
         withHint(command(
                      QStringLiteral("lastPage"), QStringLiteral(">|"),
                      [this] { showPage(pages_.pageCount()); }, &last),
                  QStringLiteral("Last page")),
         separator(),
         command(QStringLiteral("zoomWholePage"), QStringLiteral("Whole Page"),
                 [this] { preview_->setFit(PageView::Fit::WholePage); }),
         command(QStringLiteral("zoomPageWidth"), QStringLiteral("Page Width"),
                 [this] { preview_->setFit(PageView::Fit::PageWidth); }),
         command(QStringLiteral("zoom100"), QStringLiteral("100%"), [this] { preview_->setZoomFactor(1.0); }),
         command(QStringLiteral("zoomIn"), QStringLiteral("Zoom In"), [this] { preview_->zoomIn(); }),
         command(QStringLiteral("zoomOut"), QStringLiteral("Zoom Out"), [this] { preview_->zoomOut(); }),
         separator(),
         widgetItem(searchText_),
         command(
             QStringLiteral("findNext"), QStringLiteral("Find Next"), [this] { findNext(); },
             &findNextAction),
         command(
             QStringLiteral("findPrevious"), QStringLiteral("Find Previous"), [this] { findPrevious(); },
             &findPriorAction),
         separator(),
         command(QStringLiteral("print"), QStringLiteral("&Print"),
                 output([this] { printWithSetup(pages_, options_.name); })),
         command(QStringLiteral("saveArchive"), QStringLiteral("Save &Archive"),
                 output([this] { saveArchive(pages_, options_); })),
         pelmo::ui::existingItem(exportItem),
         command(QStringLiteral("close"), QStringLiteral("&Close"), [this] { accept(); })});
    // An instant popup opens the menu at once on a click, with no separate arrow to press.
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(exportItem)))
        button->setPopupMode(QToolButton::InstantPopup);
    // Under its button, or under the bar's end when the button is in the overflow.
    connect(exportItem, &QAction::triggered, this, pelmo::ui::guarded(this, [bar, exportItem, exportMenu] {
                QWidget* button = bar->widgetForAction(exportItem);
                // Right-aligned under the bar's end, held at 0 so the menu does not start left of
                // the bar.
                const QPoint at =
                    button && button->isVisible()
                        ? button->mapToGlobal(QPoint(0, button->height()))
                        : bar->mapToGlobal(QPoint(std::max(0, bar->width() - exportMenu->sizeHint().width()),
                                                  bar->height()));
                exportMenu->popup(at);
            }));

    outline_ = new QTreeWidget(this);
    outline_->setObjectName(QStringLiteral("outline"));
    outline_->header()->hide();
    fillOutline();
    // The outline pane is shown only for a report with outline entries.
    outline_->setVisible(!pages_.outline().empty());

    preview_ = new PageView(pages_, this);
    preview_->setObjectName(QStringLiteral("preview"));
    // A page change made in the view, such as a search hit, updates the page box.
    connect(preview_, &PageView::currentPageChanged, this, &PreviewWindow::pageShown);
    switch (options.zoom) {
    case Zoom::WholePage: preview_->setFit(PageView::Fit::WholePage); break;
    case Zoom::PageWidth: preview_->setFit(PageView::Fit::PageWidth); break;
    case Zoom::Actual: preview_->setZoomFactor(1.0); break;
    }
    // Nothing to move between or search in an empty report: "0 of 0".
    for (QAction* action : {first, prior, next, last, findNextAction, findPriorAction}) action->setEnabled(pageCount > 0);
    pageBox_->setEnabled(pageCount > 0);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(outline_);
    splitter->addWidget(preview_);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(splitter, 1);

    // Keyboard tracking is off, so a page is shown only when the typed number is committed, not at
    // each digit.
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int page) { showPage(page); });
    connect(searchText_, &QLineEdit::returnPressed, this, &PreviewWindow::findNext);
    // Editing the search text drops the last hit's item, so the next search starts again from the
    // page shown.
    connect(searchText_, &QLineEdit::textChanged, this, [this] { hitItem_ = -1; });
    connect(outline_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        showPage(item->data(0, Qt::UserRole).toInt() + 1);
    });
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::fillOutline() {
    // Entries come in print order with their depth; each goes under the last entry one level up.
    std::vector<QTreeWidgetItem*> parents;
    for (const OutlineEntry& entry : pages_.outline()) {
        // Levels 0, 1, 1, 0 give a root with two children, then a second root; a negative level
        // counts as 0, and a level deeper than the last goes under the last entry.
        const size_t level = size_t(std::max(0, entry.level));
        if (parents.size() > level) parents.resize(level);
        QTreeWidgetItem* item = parents.empty() ? new QTreeWidgetItem(outline_) : new QTreeWidgetItem(parents.back());
        item->setText(0, entry.text);
        item->setData(0, Qt::UserRole, entry.page);
        parents.push_back(item);
    }
}

void PreviewWindow::showPage(int page) {
    // pageShown is called as well as the signal because setCurrentPage emits nothing when clamping
    // leaves the page unchanged; "Prior" on page 1 still sets the box back to 1.
    preview_->setCurrentPage(page);
    pageShown();
}

void PreviewWindow::pageShown() {
    // Blocking the box's signals keeps setValue from calling showPage again.
    const QSignalBlocker block(pageBox_);
    pageBox_->setValue(preview_->currentPage());
    sayIfChanged();
}

void PreviewWindow::sayIfChanged() {
    const QString why = pages_.failure();
    // Each page turned to calls this, so once said, it is not said again.
    if (changeSaid_ || why.isEmpty()) return;
    // Said once: every page turned to after it would say it again.
    changeSaid_ = true;
    pelmo::ui::Dialogs::instance().error(
        why.left(1).toUpper() + why.mid(1) +
        QStringLiteral(": the pages it no longer holds as they were are shown blank"));
}

bool PreviewWindow::findNext() { return find(1); }
bool PreviewWindow::findPrevious() { return find(-1); }

// step is 1 for forwards and -1 for backwards; the hit's page is counted from 0, not from 1 as the
// view's pages are.
bool PreviewWindow::find(int step) {
    const QString needle = searchText_->text().trimmed();
    const int count = pages_.pageCount();
    if (needle.isEmpty() || count == 0) return false;
    // From the last hit, or with none from the page shown: forwards from its top, backwards from
    // its end. The texts are read where the layout left them; no page is drawn but the hit's.
    int page = hit_.page, index = hitItem_;
    std::shared_ptr<const Page> searched;
    // Also starts afresh when the last hit's page no longer exists.
    if (index < 0 || page < 0 || page >= count) {
        page = std::clamp(preview_->currentPage(), 1, count) - 1;
        searched = pages_.page(page);
        index = step > 0 ? -1 : int(searched->items.size());
    } else {
        searched = pages_.page(page);
    }
    // Every page once, and the first again up to where the search began.
    for (int turned = 0; turned <= count;) {
        const auto& items = searched->items;
        index += step;
        if (index < 0 || index >= int(items.size())) {
            // Pages wrap around: with 5 pages, going forwards from page 4 gives 0, and going
            // backwards from 0 gives 4.
            page = (page + step + count) % count;
            searched = pages_.page(page);
            index = step > 0 ? -1 : int(searched->items.size());
            ++turned;
            continue;
        }
        const DrawItem& item = items[size_t(index)];
        // Only text items are searched, ignoring case; a text that merely contains the needle
        // counts as a hit.
        if (item.kind != ItemKind::Text || !item.text.contains(needle, Qt::CaseInsensitive)) continue;
        hit_ = {page, item.box};
        hitItem_ = index;
        // setMark turns to the hit's page and outlines it; pageShown then updates the page box and
        // says any failure of the source.
        preview_->setMark(hit_);
        pageShown();
        return true;
    }
    sayIfChanged();
    QApplication::beep();
    return false;
}

} // namespace report
