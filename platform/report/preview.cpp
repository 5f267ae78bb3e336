#include "preview.h"

#include "archive.h"
#include "render.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewWidget>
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

} // namespace

PreviewWindow::PreviewWindow(const Document& document, const ViewOptions& options, QWidget* parent)
    : QDialog(parent), document_(document), options_(options), printer_(QPrinter::HighResolution) {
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
    pageBox_->setRange(pageCount > 0 ? 1 : 0, std::max(1, pageCount));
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

    preview_ = new QPrintPreviewWidget(&printer_, this);
    preview_->setObjectName(QStringLiteral("preview"));
    if (!document.pages.empty()) printer_.setPageLayout(pageLayout(document.pages.front()));
    printer_.setFullPage(true);
    connect(preview_, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { printDocument(document_, *printer, hit_); });
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, &PreviewWindow::pageShown);
    switch (options.zoom) {
    case Zoom::WholePage: preview_->fitInView(); break;
    case Zoom::PageWidth: preview_->fitToWidth(); break;
    case Zoom::Actual: preview_->setZoomFactor(1.0); break;
    }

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
    connect(whole, &QAction::triggered, preview_, &QPrintPreviewWidget::fitInView);
    connect(width, &QAction::triggered, preview_, &QPrintPreviewWidget::fitToWidth);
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
    const int count = int(document_.pages.size());
    if (count == 0) return;
    preview_->setCurrentPage(std::clamp(page, 1, count));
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
    if (needle.isEmpty() || document_.pages.empty()) return false;
    // Every text item in print order, numbered across the pages.
    std::vector<std::pair<int, int>> texts;
    std::vector<int> firstOfPage; // the number of each page's first text item
    int start = -1;
    for (size_t p = 0; p < document_.pages.size(); ++p) {
        firstOfPage.push_back(int(texts.size()));
        const auto& items = document_.pages[p].items;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].kind != ItemKind::Text) continue;
            if (hitItem_ >= 0 && int(p) == hit_.page && int(i) == hitItem_) start = int(texts.size());
            texts.emplace_back(int(p), int(i));
        }
    }
    firstOfPage.push_back(int(texts.size()));
    if (start < 0) {
        // No hit yet: from the page shown, forwards from its top or backwards from its end.
        const size_t shown = size_t(std::clamp(preview_->currentPage(), 1, int(document_.pages.size())) - 1);
        start = step > 0 ? firstOfPage[shown] - 1 : firstOfPage[shown + 1];
    }
    const int n = int(texts.size());
    if (n == 0) return false;
    for (int k = 1; k <= n; ++k) {
        const int at = ((start + step * k) % n + n) % n;
        const auto [page, index] = texts[size_t(at)];
        const DrawItem& item = document_.pages[size_t(page)].items[size_t(index)];
        if (!item.text.contains(needle, Qt::CaseInsensitive)) continue;
        hit_ = {page, item.box};
        hitItem_ = index;
        preview_->updatePreview();
        showPage(page + 1);
        return true;
    }
    QApplication::beep();
    return false;
}

} // namespace report
