#include "preview.h"

#include "archive.h"
#include "render.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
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

namespace report {

namespace {

QAction* toolAction(QToolBar* bar, const QString& objectName, const QString& caption, const QString& hint = {}) {
    QAction* action = bar->addAction(caption);
    action->setObjectName(objectName);
    if (!hint.isEmpty()) action->setToolTip(hint);
    return action;
}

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
constexpr double kZoomStep = 1.25, kMinZoom = 0.1, kMaxZoom = 8;

} // namespace

PageView::PageView(const Document& document, QWidget* parent) : QAbstractScrollArea(parent), document_(document) {
    page_ = document.pages.empty() ? 0 : 1;
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    layoutPage();
}

void PageView::setCurrentPage(int page) {
    if (document_.pages.empty()) return;
    page = std::clamp(page, 1, pageCount());
    if (page == page_) return;
    page_ = page;
    verticalScrollBar()->setValue(0);
    layoutPage();
    emit currentPageChanged(page_);
}

void PageView::setFit(Fit fit) {
    fit_ = fit;
    layoutPage();
}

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
    fit_ = Fit::None;
    layoutPage();
}

void PageView::zoomIn() { setZoomFactor(zoomFactor() * kZoomStep); }
void PageView::zoomOut() { setZoomFactor(zoomFactor() / kZoomStep); }

void PageView::setMark(const PageMark& mark) {
    mark_ = mark;
    if (mark.page >= 0) setCurrentPage(mark.page + 1);
    // Scrolled so that the outlined place stands in the upper part of the view.
    const double scale = pageRect().height() / double(std::max<qint64>(1, document_.pages[size_t(page_ - 1)].height));
    const int top = int(double(mark.box.y) * scale) + kGap;
    const int bottom = int(double(mark.box.y + mark.box.height) * scale) + kGap;
    QScrollBar* bar = verticalScrollBar();
    if (top < bar->value() || bottom > bar->value() + viewport()->height()) bar->setValue(top - viewport()->height() / 3);
    viewport()->update();
}

QSizeF PageView::realSize() const {
    if (page_ <= 0) return {};
    const Page& page = document_.pages[size_t(page_ - 1)];
    return {double(page.width) / 25400.0 * logicalDpiX(), double(page.height) / 25400.0 * logicalDpiY()};
}

QRectF PageView::pageRect() const {
    const QSizeF size = realSize() * zoomFactor();
    const double x = size.width() + 2 * kGap <= viewport()->width() ? (viewport()->width() - size.width()) / 2
                                                                     : kGap - horizontalScrollBar()->value();
    return {x, double(kGap - verticalScrollBar()->value()), size.width(), size.height()};
}

void PageView::layoutPage() {
    const QSizeF size = realSize() * zoomFactor();
    const QSize view = viewport()->size();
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

void PageView::scrollContentsBy(int, int) { viewport()->update(); }

void PageView::paintEvent(QPaintEvent*) {
    if (page_ <= 0) return;
    QPainter painter(viewport());
    const QRectF target = pageRect();
    painter.fillRect(target, Qt::white);
    const Page& page = document_.pages[size_t(page_ - 1)];
    paintPage(page, painter, target, mark_.page == page_ - 1 ? mark_.box : report::Box{});
    ++painted_;
}

PreviewWindow::PreviewWindow(const Document& document, const ViewOptions& options, QWidget* parent)
    : QDialog(parent), document_(document), options_(options) {
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(options.name);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setModal(true);
    const int pageCount = int(document.pages.size());

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewTools"));
    QAction* first = toolAction(bar, QStringLiteral("firstPage"), QStringLiteral("|<"), QStringLiteral("First page"));
    QAction* prior = toolAction(bar, QStringLiteral("priorPage"), QStringLiteral("<"), QStringLiteral("Prior page"));
    pageBox_ = new QSpinBox(bar);
    pageBox_->setObjectName(QStringLiteral("pageBox"));
    pageBox_->setRange(pageCount > 0 ? 1 : 0, pageCount);
    pageBox_->setSuffix(QStringLiteral(" of %1").arg(pageCount));
    pageBox_->setKeyboardTracking(false);
    bar->addWidget(pageBox_);
    QAction* next = toolAction(bar, QStringLiteral("nextPage"), QStringLiteral(">"), QStringLiteral("Next page"));
    QAction* last = toolAction(bar, QStringLiteral("lastPage"), QStringLiteral(">|"), QStringLiteral("Last page"));
    bar->addSeparator();
    QAction* whole = toolAction(bar, QStringLiteral("zoomWholePage"), QStringLiteral("Whole Page"));
    QAction* width = toolAction(bar, QStringLiteral("zoomPageWidth"), QStringLiteral("Page Width"));
    QAction* actual = toolAction(bar, QStringLiteral("zoom100"), QStringLiteral("100%"));
    QAction* in = toolAction(bar, QStringLiteral("zoomIn"), QStringLiteral("Zoom In"));
    QAction* out = toolAction(bar, QStringLiteral("zoomOut"), QStringLiteral("Zoom Out"));
    bar->addSeparator();
    searchText_ = new QLineEdit(bar);
    searchText_->setObjectName(QStringLiteral("searchText"));
    searchText_->setPlaceholderText(QStringLiteral("Find text"));
    searchText_->setMaximumWidth(200);
    bar->addWidget(searchText_);
    QAction* findNextAction = toolAction(bar, QStringLiteral("findNext"), QStringLiteral("Find Next"));
    QAction* findPriorAction = toolAction(bar, QStringLiteral("findPrevious"), QStringLiteral("Find Previous"));
    bar->addSeparator();
    QAction* print = toolAction(bar, QStringLiteral("print"), QStringLiteral("&Print"));
    QAction* archive = toolAction(bar, QStringLiteral("saveArchive"), QStringLiteral("Save &Archive"));
    auto* exportButton = new QToolButton(bar);
    exportButton->setObjectName(QStringLiteral("export"));
    exportButton->setText(QStringLiteral("&Export"));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto* exportMenu = new QMenu(exportButton);
    exportMenu->setObjectName(QStringLiteral("exportMenu"));
    for (const ExportEntry& entry : kExports) {
        QAction* action = exportMenu->addAction(QLatin1String(entry.caption));
        action->setObjectName(QLatin1String(entry.objectName));
        const ExportFormat format = entry.format;
        connect(action, &QAction::triggered, this, [this, format] { exportDocument(document_, options_.name, format); });
    }
    exportButton->setMenu(exportMenu);
    bar->addWidget(exportButton);
    QAction* close = toolAction(bar, QStringLiteral("close"), QStringLiteral("&Close"));

    outline_ = new QTreeWidget(this);
    outline_->setObjectName(QStringLiteral("outline"));
    outline_->header()->hide();
    fillOutline();
    outline_->setVisible(!document.outline.empty());

    preview_ = new PageView(document, this);
    preview_->setObjectName(QStringLiteral("preview"));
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

    connect(first, &QAction::triggered, this, [this] { showPage(1); });
    connect(prior, &QAction::triggered, this, [this] { showPage(preview_->currentPage() - 1); });
    connect(next, &QAction::triggered, this, [this] { showPage(preview_->currentPage() + 1); });
    connect(last, &QAction::triggered, this, [this] { showPage(int(document_.pages.size())); });
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int page) { showPage(page); });
    connect(whole, &QAction::triggered, this, [this] { preview_->setFit(PageView::Fit::WholePage); });
    connect(width, &QAction::triggered, this, [this] { preview_->setFit(PageView::Fit::PageWidth); });
    connect(actual, &QAction::triggered, this, [this] { preview_->setZoomFactor(1.0); });
    connect(in, &QAction::triggered, this, [this] { preview_->zoomIn(); });
    connect(out, &QAction::triggered, this, [this] { preview_->zoomOut(); });
    connect(findNextAction, &QAction::triggered, this, &PreviewWindow::findNext);
    connect(findPriorAction, &QAction::triggered, this, &PreviewWindow::findPrevious);
    connect(searchText_, &QLineEdit::returnPressed, this, &PreviewWindow::findNext);
    connect(searchText_, &QLineEdit::textChanged, this, [this] { hitItem_ = -1; });
    connect(print, &QAction::triggered, this, [this] { printWithSetup(document_, options_.name); });
    connect(archive, &QAction::triggered, this, [this] { saveArchive(document_, options_); });
    connect(close, &QAction::triggered, this, &QDialog::accept);
    connect(outline_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        showPage(item->data(0, Qt::UserRole).toInt() + 1);
    });
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::fillOutline() {
    // Entries come in print order with their depth; each goes under the last entry one level up.
    std::vector<QTreeWidgetItem*> parents;
    for (const OutlineEntry& entry : document_.outline) {
        const size_t level = size_t(std::max(0, entry.level));
        if (parents.size() > level) parents.resize(level);
        QTreeWidgetItem* item = parents.empty() ? new QTreeWidgetItem(outline_) : new QTreeWidgetItem(parents.back());
        item->setText(0, entry.text);
        item->setData(0, Qt::UserRole, entry.page);
        parents.push_back(item);
    }
}

void PreviewWindow::showPage(int page) {
    preview_->setCurrentPage(page);
    pageShown();
}

void PreviewWindow::pageShown() {
    const QSignalBlocker block(pageBox_);
    pageBox_->setValue(preview_->currentPage());
}

bool PreviewWindow::findNext() { return find(1); }
bool PreviewWindow::findPrevious() { return find(-1); }

bool PreviewWindow::find(int step) {
    const QString needle = searchText_->text().trimmed();
    const int count = int(document_.pages.size());
    if (needle.isEmpty() || count == 0) return false;
    // From the last hit, or with none from the page shown: forwards from its top, backwards from
    // its end. The texts are read where the layout left them; no page is drawn but the hit's.
    int page = hit_.page, index = hitItem_;
    if (index < 0 || page < 0 || page >= count) {
        page = std::clamp(preview_->currentPage(), 1, count) - 1;
        index = step > 0 ? -1 : int(document_.pages[size_t(page)].items.size());
    }
    // Every page once, and the first again up to where the search began.
    for (int turned = 0; turned <= count;) {
        const auto& items = document_.pages[size_t(page)].items;
        index += step;
        if (index < 0 || index >= int(items.size())) {
            page = (page + step + count) % count;
            index = step > 0 ? -1 : int(document_.pages[size_t(page)].items.size());
            ++turned;
            continue;
        }
        const DrawItem& item = items[size_t(index)];
        if (item.kind != ItemKind::Text || !item.text.contains(needle, Qt::CaseInsensitive)) continue;
        hit_ = {page, item.box};
        hitItem_ = index;
        preview_->setMark(hit_);
        pageShown();
        return true;
    }
    QApplication::beep();
    return false;
}

} // namespace report
