/*
 * Shows the report templates as a folder tree beside a list of the shown folder's reports, with
 * menus, a tool bar and pop-ups that all share one set of actions. Each tree item keeps its folder
 * id (or the All Folders or Recycle Bin id) and each list row its report id, and a report is
 * dragged by that id alone. `shownFolder_` says which folder the list shows, and `pane_` says
 * which side Rename and Delete act on; `updateCommands` enables the actions from both. Every
 * command that changes the tables runs through `change`, which rebuilds the tree and the list
 * afterwards, keeping the shown folder and the selected report where they still exist.
 * `FolderPicker` is the modal folder chooser used for Copy To, Move To, Restore and the designer.
 */
#include "reports/report_explorer.h"

#include "platform/db/error.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/guarded.h"
#include "platform/ui/menu_table.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/tool_bar_table.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "reports/designer/designer_window.h"
#include "reports/report_builder_help.h"
#include "reports/report_data_module.h"
#include "reports/template_report.h"
#include "reports/template_store.h"

#include <QDialogButtonBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <map>
#include <set>

namespace pelmo::reports {

namespace {

using pelmo::ui::Dialogs;

// What a dragged report carries: its item id.
const QString ReportMime = QStringLiteral("application/x-pelmo-report-item");
// Every item in either view stores its id under this role, so a click, a drop or a reload finds
// the folder or report by id and not by its row.
constexpr int IdRole = Qt::UserRole;

// Reads the stored modified time as days since 1899-12-30, with the fraction being the time of
// day. For example 1.5 days is 129,600,000 ms, which gives 1899-12-31 12:00; adding 0.5 before the
// cast rounds to the nearest millisecond for days after the epoch.
QDateTime fromExplorerDate(double days) {
    // Built once and shared by every call.
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return epoch.addMSecs(qint64(days * 24.0 * 60 * 60 * 1000 + 0.5));
}

// Fills a tree with the folders under their parents. A folder whose parent is missing, or that is
// its own ancestor in a damaged table, shows at the top rather than not at all.
std::map<int, QTreeWidgetItem*> fillFolders(QTreeWidget& tree, const std::vector<ExplorerFolder>& folders) {
    // Clearing deletes every earlier item, so the returned map refers only to the items made here.
    tree.clear();
    // Used only to tell whether a folder's parent exists at all.
    std::map<int, const ExplorerFolder*> byId;
    for (const ExplorerFolder& f : folders) byId[f.id] = &f;
    std::map<int, QTreeWidgetItem*> items;
    // A folder id enters this set once, so a cycle in the parent links, or a repeated id, ends the
    // walk instead of looping or making a second item.
    std::set<int> placed;
    // Places one folder at the top and its descendants under it, depth first, from an explicit
    // stack rather than by recursion.
    const auto place = [&](const ExplorerFolder& root) {
        std::vector<std::pair<const ExplorerFolder*, QTreeWidgetItem*>> pending{{&root, nullptr}};
        while (!pending.empty()) {
            const auto [folder, parent] = pending.back();
            pending.pop_back();
            // Skips a folder that is already in the tree, for example one pushed twice before it
            // was popped.
            if (!placed.insert(folder->id).second) continue;
            // A null parent means a top-level item of the tree.
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
            item->setText(0, folder->name);
            item->setData(0, IdRole, folder->id);
            items[folder->id] = item;
            // Folders come in name order; pushed in reverse, they are placed in it.
            for (auto it = folders.rbegin(); it != folders.rend(); ++it)
                if (it->parentId == folder->id && it->id != folder->id && !placed.count(it->id))
                    pending.push_back({&*it, item});
        }
    };
    // The roots are folders with no parent (-1), with a parent that is not in the list, or with
    // themselves as parent.
    for (const ExplorerFolder& f : folders)
        if (f.parentId == -1 || !byId.count(f.parentId) || f.parentId == f.id) place(f);
    // Picks up the folders that are reachable only through a cycle. With A (id 1, parent 2) and B
    // (id 2, parent 1), neither is a root in the first pass, so A goes to the top here and B goes
    // under it.
    for (const ExplorerFolder& f : folders)
        if (!placed.count(f.id)) place(f);
    tree.expandAll();
    return items;
}

} // namespace

// The folder tree, onto whose folders and Recycle Bin reports are dropped.
class FolderTree : public QTreeWidget {
public:
    // Item views receive drag events on their viewport, so the viewport has to accept drops as
    // well as the widget.
    explicit FolderTree(QWidget* parent) : QTreeWidget(parent) {
        setAcceptDrops(true);
        viewport()->setAcceptDrops(true);
        setDropIndicatorShown(true);
    }

    // Set by the window. It receives the dragged report's id, the target folder's id and whether
    // the drop was a copy; while it is empty, every drop is refused.
    std::function<void(int itemId, int folderId, bool copy)> dropped;

protected:
    // Only drags carrying a report id are entertained, so files or text dragged in from elsewhere
    // are refused at once.
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->mimeData()->hasFormat(ReportMime)) event->acceptProposedAction();
        else event->ignore();
    }
    // A drag is accepted only over an item that can hold reports, so empty space and All Folders
    // show no drop.
    void dragMoveEvent(QDragMoveEvent* event) override {
        if (event->mimeData()->hasFormat(ReportMime) && holdsReports(itemAt(event->position().toPoint())))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    // The target and the id are checked again at the drop itself. A payload that does not parse as
    // a number is ignored rather than treated as some report.
    void dropEvent(QDropEvent* event) override {
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        bool ok = false;
        const int itemId = QString::fromLatin1(event->mimeData()->data(ReportMime)).toInt(&ok);
        if (!holdsReports(target) || !ok || !dropped) {
            event->ignore();
            return;
        }
        // The copy flag follows the action the drop settled on; the drag offers both actions, with
        // move as the default.
        const bool copy = event->dropAction() == Qt::CopyAction;
        event->acceptProposedAction();
        dropped(itemId, target->data(0, IdRole).toInt(), copy);
    }

private:
    // Every item except All Folders holds reports, the Recycle Bin included. A drop there reaches
    // `dropReport` with the RecycleBin id, which deletes the report.
    static bool holdsReports(const QTreeWidgetItem* item) {
        return item && item->data(0, IdRole).toInt() != ReportExplorerWindow::AllFolders;
    }
};

// The reports of the folder shown; a report is dragged out of it by its id alone, so that nothing
// of the list moves with it until the command has run.
class ReportList : public QTreeWidget {
public:
    // The list is a drag source only; nothing can be dropped onto it.
    explicit ReportList(QWidget* parent) : QTreeWidget(parent) {
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
    }

protected:
    // Replaces Qt's own drag so that only the current row's id travels, written as decimal text.
    // The row is not removed here; the list changes only when the reload after the command
    // rebuilds it.
    void startDrag(Qt::DropActions) override {
        QTreeWidgetItem* item = currentItem();
        if (!item) return;
        auto* data = new QMimeData;
        data->setData(ReportMime, QByteArray::number(item->data(0, IdRole).toInt()));
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        // Blocks until the drop ends, offering move or copy, with move as the default.
        drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    }
};

// The chooser holds only real folders, with no All Folders or Recycle Bin item, so any current
// item is a folder that can be returned.
FolderPicker::FolderPicker(const std::vector<ExplorerFolder>& folders, const QString& prompt, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("FolderPicker"));
    setWindowTitle(QStringLiteral("Choose a Folder"));
    QLabel* label = pelmo::ui::newLabel(this, QStringLiteral("PromptLabel"), prompt);
    label->setWordWrap(true);
    folders_ = new QTreeWidget(this);
    folders_->setObjectName(QStringLiteral("FolderTree"));
    folders_->setHeaderHidden(true);
    fillFolders(*folders_, folders);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // OK stays off until some folder is current, so an accepted dialog normally has a folder to
    // give back.
    ok->setEnabled(false);
    connect(folders_, &QTreeWidget::currentItemChanged, this, [ok](QTreeWidgetItem* item) { ok->setEnabled(item); });
    // Enter or a double click on a folder accepts the dialog at once.
    connect(folders_, &QTreeWidget::itemActivated, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(folders_, 1);
    layout->addWidget(buttons);
    resize(360, 400);
}

// Makes the folder with that id current; if none matches, the selection stays as it was. When ids
// repeat, the last match wins.
void FolderPicker::selectFolder(int folderId) {
    for (QTreeWidgetItemIterator it(folders_); *it; ++it)
        if ((*it)->data(0, IdRole).toInt() == folderId) folders_->setCurrentItem(*it);
}

// Returns no value when nothing is current, for example after OK is reached some other way.
std::optional<int> FolderPicker::chosenFolder() const {
    if (const QTreeWidgetItem* item = folders_->currentItem()) return item->data(0, IdRole).toInt();
    return std::nullopt;
}

// The commands work on the same tables the designer is given, so both see one set of folders and
// reports.
ReportExplorerWindow::ReportExplorerWindow(ReportDataModule& dm, ExplorerTables& tables, QWidget* parent)
    : QMainWindow(parent, Qt::Window), dm_(dm), tables_(tables), commands_(tables) {
    setObjectName(QStringLiteral("ppReportExplorer1"));
    setWindowTitle(QStringLiteral("Report Explorer"));
    // The folder chooser is kept in a member so that Restore and the designer ask through the same
    // function.
    chooser_ = [this](const QString& prompt) { return chooseFolder(prompt); };
    buildWidgets();
    buildMenus();
    placement_ = new pelmo::ui::WindowState(this);
    // The window's placement is stored in an ini file in the program folder.
    placement_->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("RBPelmoRep.ini")));
    resize(720, 460);
    // Until it has a stored placement, the explorer opens over the reporting window.
    pelmo::ui::placeOver(*this, parent);
}

ReportExplorerWindow::~ReportExplorerWindow() = default;

// Builds the two panes and wires how they set `pane_` and `shownFolder_`.
void ReportExplorerWindow::buildWidgets() {
    folderTree_ = new FolderTree(this);
    folderTree_->setObjectName(QStringLiteral("FolderTree"));
    folderTree_->setHeaderLabel(QStringLiteral("Folders"));
    folderTree_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A drop's command runs through runGuarded, as the other handlers here that reach the tables
    // do.
    folderTree_->dropped = [this](int itemId, int folderId, bool copy) {
        pelmo::ui::runGuarded([&] { dropReport(itemId, folderId, copy); });
    };

    reportList_ = new ReportList(this);
    reportList_->setObjectName(QStringLiteral("ReportList"));
    reportList_->setRootIsDecorated(false);
    reportList_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Modified")});
    reportList_->setContextMenuPolicy(Qt::CustomContextMenu);
    reportList_->header()->setStretchLastSection(false);
    reportList_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    reportList_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    reportList_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);

    // Rename and Delete act on the side that has the keyboard.
    folderTree_->installEventFilter(this);
    // `eventFilter` sees focus arriving on either pane and moves `pane_` to it.
    reportList_->installEventFilter(this);
    // `reload` blocks this signal while it rebuilds the tree and sets `shownFolder_` itself, so
    // this runs only for the user's own changes. A missing item counts as the Recycle Bin.
    connect(folderTree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        pane_ = Pane::Folders;
        shownFolder_ = item ? item->data(0, IdRole).toInt() : RecycleBin;
        pelmo::ui::runGuarded([this] { fillReports(); });
    });
    // The pane moves to Reports only when a row is current, so a list left empty keeps the tree as
    // the side that acts.
    connect(reportList_, &QTreeWidget::currentItemChanged, this, [this] {
        if (reportList_->currentItem()) pane_ = Pane::Reports;
        updateCommands();
    });
    // Pressing an item that is already current fires no change signal, so the press itself records
    // which side was used last.
    connect(reportList_, &QTreeWidget::itemPressed, this, [this] {
        pane_ = Pane::Reports;
        updateCommands();
    });
    // The same for the tree.
    connect(folderTree_, &QTreeWidget::itemPressed, this, [this] {
        pane_ = Pane::Folders;
        updateCommands();
    });
    // Enter or a double click on a report shows it; Design opens it in the designer.
    connect(reportList_, &QTreeWidget::activated, this, [this] {
        // Recycled reports cannot be previewed, so activation does nothing in the Recycle Bin.
        if (shownFolder_ != RecycleBin) pelmo::ui::runGuarded([this] { previewSelected(); });
    });
    // A right click makes the folder under the cursor current, which refills the list, before the
    // menu opens; a click on empty space keeps the current folder.
    connect(folderTree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QTreeWidgetItem* item = folderTree_->itemAt(at)) folderTree_->setCurrentItem(item);
        pane_ = Pane::Folders;
        updateCommands();
        folderMenu_->popup(folderTree_->viewport()->mapToGlobal(at));
    });
    // The Recycle Bin has its own pop-up, offering Restore and Delete Permanently instead of the
    // report commands.
    connect(reportList_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QTreeWidgetItem* item = reportList_->itemAt(at)) reportList_->setCurrentItem(item);
        pane_ = Pane::Reports;
        updateCommands();
        (shownFolder_ == RecycleBin ? recycledMenu_ : reportMenu_)->popup(reportList_->viewport()->mapToGlobal(at));
    });

    splitter_ = new QSplitter(this);
    splitter_->setObjectName(QStringLiteral("Splitter1"));
    splitter_->addWidget(folderTree_);
    splitter_->addWidget(reportList_);
    // The list gets twice the extra width the tree gets.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 2);
    setCentralWidget(splitter_);
}

// Builds the menu bar first: each command writes its new action into the member passed to it, and
// the tool bar and pop-ups below reuse those actions.
void ReportExplorerWindow::buildMenus() {
    using namespace pelmo::ui;
    // Returns a copy of the entry with a shortcut added.
    const auto key = [](MenuEntry entry, const QKeySequence& shortcut) {
        entry.shortcut = shortcut;
        return entry;
    };
    addEntries(
        this, menuBar(),
        {subMenu(QStringLiteral("File1"), QStringLiteral("&File"),
                 {command(QStringLiteral("NewFolder1"), QStringLiteral("New &Folder"), [this] { newFolder(); },
                          &newFolderItem_),
                  command(QStringLiteral("NewReport1"), QStringLiteral("New &Report"), [this] { newReport(); },
                          &newReportItem_),
                  command(QStringLiteral("Design1"), QStringLiteral("&Design"), [this] { designSelected(); },
                          &designItem_),
                  separator(),
                  command(QStringLiteral("PrintPreview1"), QStringLiteral("Print Pre&view"),
                          [this] { previewSelected(); }, &previewItem_),
                  command(QStringLiteral("Print1"), QStringLiteral("&Print..."), [this] { printSelected(); },
                          &printItem_),
                  separator(),
                  command(QStringLiteral("Close1"), QStringLiteral("&Close"), [this] { close(); })}),
         subMenu(QStringLiteral("Edit1"), QStringLiteral("&Edit"),
                 {key(command(QStringLiteral("Rename1"), QStringLiteral("&Rename"), [this] { renameSelected(); },
                              &renameItem_),
                      Qt::Key_F2),
                  key(command(QStringLiteral("Delete1"), QStringLiteral("&Delete"), [this] { deleteSelected(); },
                              &deleteItem_),
                      Qt::Key_Delete),
                  separator(),
                  command(QStringLiteral("CopyTo1"), QStringLiteral("&Copy To..."), [this] { copyTo(); },
                          &copyToItem_),
                  command(QStringLiteral("MoveTo1"), QStringLiteral("&Move To..."), [this] { moveTo(); },
                          &moveToItem_)}),
         subMenu(QStringLiteral("RecycleBin1"), QStringLiteral("Recycle &Bin"),
                 {command(QStringLiteral("Restore1"), QStringLiteral("&Restore"), [this] { restore(); },
                          &restoreItem_),
                  command(QStringLiteral("DeletePermanently1"), QStringLiteral("Delete &Permanently"),
                          [this] { deletePermanently(); }, &deletePermanentlyItem_),
                  separator(),
                  command(QStringLiteral("EmptyRecycleBin1"), QStringLiteral("&Empty Recycle Bin"),
                          [this] { emptyRecycleBin(); }, &emptyBinItem_)}),
         // The help menu of the report building tools, as the designer shows it too.
         reportBuilderHelpMenu(QStringLiteral("MainMenu2"))});
    // The tool bar holds the menu bar's actions, so enabling them in `updateCommands` covers both.
    auto* tools = addToolBar(QStringLiteral("Report Explorer"));
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->setMovable(false);
    // The tool bar offers the menu bar's own items.
    std::vector<MenuEntry> tooled;
    // The action members are read here, so this must come after the menu bar has filled them.
    for (QAction* item : {newFolderItem_, newReportItem_, designItem_, previewItem_, printItem_, deleteItem_})
        tooled.push_back(pelmo::ui::existingItem(item));
    pelmo::ui::addEntries(this, tools, tooled);

    folderMenu_ = new QMenu(this);
    folderMenu_->setObjectName(QStringLiteral("FolderPopupMenu"));
    // The pop-ups offer the menu bar's own items.
    const auto items = [](std::initializer_list<QAction*> actions) {
        std::vector<MenuEntry> entries;
        for (QAction* action : actions)
            entries.push_back(action ? existingItem(action) : separator());
        return entries;
    };
    addEntries(this, folderMenu_, items({newFolderItem_, renameItem_, deleteItem_, nullptr, emptyBinItem_}));
    reportMenu_ = new QMenu(this);
    reportMenu_->setObjectName(QStringLiteral("ReportPopupMenu"));
    addEntries(this, reportMenu_,
               items({previewItem_, printItem_, designItem_, nullptr, renameItem_, deleteItem_, copyToItem_,
                      moveToItem_, nullptr, newReportItem_}));
    recycledMenu_ = new QMenu(this);
    recycledMenu_->setObjectName(QStringLiteral("RecycleBinPopupMenu"));
    // The Recycle Bin pop-up offers only Restore, Delete Permanently and Empty Recycle Bin.
    addEntries(this, recycledMenu_, items({restoreItem_, deletePermanentlyItem_, nullptr, emptyBinItem_}));
}

// Only records which side has focus; the event still goes on to the base class and the widget.
bool ReportExplorerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == folderTree_ || watched == reportList_)) {
        pane_ = watched == folderTree_ ? Pane::Folders : Pane::Reports;
        updateCommands();
    }
    return QMainWindow::eventFilter(watched, event);
}

// Reloads on every opening so that changes made by the designer or elsewhere show. The width is
// fitted only on the first opening, so later openings keep the size the user left.
void ReportExplorerWindow::open() {
    reload();
    if (!shown_) fitReportNames();
    shown_ = true;
    show();
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

// Only grows the window, so that the longest report name anywhere, across every folder and the
// Recycle Bin, fits beside the folder pane and the Size and Modified columns. The width is capped
// at the screen's width less 16.
void ReportExplorerWindow::fitReportNames() {
    const QFontMetrics metrics(reportList_->font());
    // The views' measures of their columns' contents, which trees keep to themselves.
    const QAbstractItemView& list = *reportList_;
    const QAbstractItemView& tree = *folderTree_;
    int widest = 0;
    const auto widen = [&](const std::vector<ExplorerReport>& reports) {
        for (const ExplorerReport& r : reports) widest = std::max(widest, metrics.horizontalAdvance(r.name));
    };
    // Reads every folder's reports, not just the shown one, so that moving to another folder later
    // needs no resize.
    for (const ExplorerFolder& f : commands_.folders()) widen(commands_.reports(f.id));
    widen(commands_.recycledReports());
    // The margins a name has in its column, as the folder shown lays its names out.
    int shownWidest = 0;
    for (int i = 0; i < reportList_->topLevelItemCount(); ++i)
        shownWidest = std::max(shownWidest, metrics.horizontalAdvance(reportList_->topLevelItem(i)->text(0)));
    // Padding is the view's hint for column 0 less the widest shown name. With an empty list
    // nothing can be measured, so 12 pixels is assumed.
    const int margins = shownWidest > 0 ? std::max(0, list.sizeHintForColumn(0) - shownWidest) : 12;
    const int frame = 2 * reportList_->frameWidth();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, reportList_);
    // Example: a 200 px name, 12 px padding, a 2 px frame and a 16 px scroll bar make 230; Size
    // and Modified at 60 and 150 bring this to 440.
    int names = widest + margins + frame + scrollBar;
    for (int column : {1, 2})
        names += std::max(reportList_->header()->sectionSizeHint(column), list.sizeHintForColumn(column));
    // The folder pane keeps at least a third of the current width. For a 720 px window that is
    // 240, so with a 5 px handle, `needed` is 685 and the window is left alone.
    const int folders = std::max(width() / 3, tree.sizeHintForColumn(0) + 2 * folderTree_->frameWidth() +
                                                  style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, folderTree_));
    const int needed = folders + splitter_->handleWidth() + names;
    if (needed <= width()) return;
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    // Without a screen, there is no cap.
    const int most = screen ? screen->availableGeometry().width() - 16 : needed;
    resize(std::min(needed, most), height());
    // After growing, the folder pane keeps its width and the list takes the rest.
    splitter_->setSizes({folders, std::min(needed, most) - folders - splitter_->handleWidth()});
    // Re-centres over the parent at the new size.
    pelmo::ui::placeOver(*this, parentWidget());
}

// Rebuilds both views from the tables, then puts back the shown folder and the selected report
// where they still exist.
void ReportExplorerWindow::reload() {
    const int wasShown = shownFolder_;
    const std::optional<int> wasSelected = selectedReport();
    {
        // Blocking the tree's signals stops each item change from refilling the list; the list is
        // filled once, below.
        const QSignalBlocker quiet(folderTree_);
        std::map<int, QTreeWidgetItem*> items = fillFolders(*folderTree_, commands_.folders());
        // The top-level folders hang from "All Folders", where a new folder goes at the top.
        auto* all = new QTreeWidgetItem;
        all->setText(0, QStringLiteral("All Folders"));
        all->setData(0, IdRole, AllFolders);
        all->addChildren(folderTree_->invisibleRootItem()->takeChildren());
        folderTree_->addTopLevelItem(all);
        folderTree_->expandAll();
        items[AllFolders] = all;
        // The Recycle Bin goes at the top level after All Folders.
        auto* bin = new QTreeWidgetItem(folderTree_);
        bin->setText(0, QStringLiteral("Recycle Bin"));
        bin->setData(0, IdRole, RecycleBin);
        // Example: after a top-level folder is deleted, `shownFolder_` is its parent, -1. That is
        // not in the map and is not the Recycle Bin, so the first folder, or All Folders when
        // there are none, is shown.
        QTreeWidgetItem* current = bin;
        if (const auto it = items.find(wasShown); it != items.end()) current = it->second;
        else if (wasShown != RecycleBin)
            current = all->childCount() > 0 ? all->child(0) : all;
        folderTree_->setCurrentItem(current);
        // Set by hand because the blocked signal will not set it.
        shownFolder_ = current->data(0, IdRole).toInt();
    }
    fillReports();
    // The restored report becomes current over the first row that `fillReports` chose.
    if (wasSelected) selectReport(*wasSelected);
}

// The Recycle Bin lists recycled reports and All Folders lists none. Signals are blocked so that
// clearing the rows does not move `pane_`.
void ReportExplorerWindow::fillReports() {
    const QSignalBlocker quiet(reportList_);
    reportList_->clear();
    const std::vector<ExplorerReport> reports = shownFolder_ == RecycleBin ? commands_.recycledReports()
                                                : shownFolder_ == AllFolders
                                                    ? std::vector<ExplorerReport>{}
                                                    : commands_.reports(shownFolder_);
    for (const ExplorerReport& r : reports) {
        auto* item = new QTreeWidgetItem(reportList_);
        item->setText(0, r.name);
        item->setData(0, IdRole, r.id);
        // Size gets digit grouping and is right-aligned.
        item->setText(1, pelmo::ui::Formats::number(r.size, QStringLiteral("#,0")));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(2, pelmo::ui::Formats::dateTime(fromExplorerDate(r.modified),
                                                      QStringLiteral("ddd, yyyy-mmm-dd hh:mm ampm")));
    }
    // The first row is current by default, so a report command works right after a folder is
    // chosen.
    if (reportList_->topLevelItemCount() > 0) reportList_->setCurrentItem(reportList_->topLevelItem(0));
    updateCommands();
}

// Makes the first item with that id current, which, with signals live, refills the list; an
// unknown id changes nothing.
void ReportExplorerWindow::showFolder(int folderId) {
    for (QTreeWidgetItemIterator it(folderTree_); *it; ++it)
        if ((*it)->data(0, IdRole).toInt() == folderId) {
            folderTree_->setCurrentItem(*it);
            return;
        }
}

std::optional<int> ReportExplorerWindow::selectedReport() const {
    if (const QTreeWidgetItem* item = reportList_->currentItem()) return item->data(0, IdRole).toInt();
    return std::nullopt;
}

// If the id is not listed, the current row and `pane_` stay as they were, but the commands are
// still refreshed.
void ReportExplorerWindow::selectReport(int itemId) {
    for (int i = 0; i < reportList_->topLevelItemCount(); ++i)
        if (reportList_->topLevelItem(i)->data(0, IdRole).toInt() == itemId) {
            reportList_->setCurrentItem(reportList_->topLevelItem(i));
            pane_ = Pane::Reports;
        }
    updateCommands();
}

// Gives a value only for a real folder, never for the Recycle Bin, for All Folders or with no
// current item.
std::optional<int> ReportExplorerWindow::selectedFolder() const {
    if (shownFolder_ == RecycleBin || shownFolder_ == AllFolders || !folderTree_->currentItem())
        return std::nullopt;
    return shownFolder_;
}

// Example: in the Recycle Bin with a report chosen on the list side, Rename is off, Delete is on
// (it deletes permanently) and Restore is on.
void ReportExplorerWindow::updateCommands() {
    // What acts on a report needs only a report in the list; Rename and Delete act on the side last
    // used, the tree's folder or the list's report.
    const bool inBin = shownFolder_ == RecycleBin;
    const bool hasReport = selectedReport().has_value();
    const bool liveReport = hasReport && !inBin;
    const bool onReport = pane_ == Pane::Reports && hasReport;
    const bool onFolder = pane_ == Pane::Folders && selectedFolder().has_value();
    // From "All Folders" (or the Recycle Bin) a new folder goes at the top, from a folder into it.
    newFolderItem_->setEnabled(true);
    newReportItem_->setEnabled(selectedFolder().has_value());
    designItem_->setEnabled(liveReport);
    previewItem_->setEnabled(liveReport);
    printItem_->setEnabled(liveReport);
    renameItem_->setEnabled((onReport && !inBin) || onFolder);
    deleteItem_->setEnabled(onReport || onFolder);
    copyToItem_->setEnabled(liveReport);
    moveToItem_->setEnabled(liveReport);
    restoreItem_->setEnabled(hasReport && inBin);
    deletePermanentlyItem_->setEnabled(hasReport && inBin);
    // Inside the Recycle Bin, emptying needs something listed; elsewhere it is always offered.
    emptyBinItem_->setEnabled(inBin ? reportList_->topLevelItemCount() > 0 : true);
}

// Runs one command and then reloads, from a destructor so that the reload happens even when the
// command throws. Callers pass an empty command just to refresh after finding that a report has
// gone.
void ReportExplorerWindow::change(const std::function<void()>& command) {
    struct Reload {
        ReportExplorerWindow* window;
        ~Reload() {
            // The destructor is implicitly noexcept, so the reload runs under runGuarded rather
            // than being let out as an exception.
            pelmo::ui::runGuarded([this] { window->reload(); });
        }
    } reloadAfter{this};
    command();
}

void ReportExplorerWindow::newFolder() {
    // -1 makes a top-level folder when no real folder is chosen.
    const int parent = selectedFolder().value_or(-1);
    const std::optional<QString> name =
        Dialogs::instance().inputBox(QStringLiteral("New Folder"), QStringLiteral("Folder name:"),
                                     QStringLiteral("New Folder"));
    if (!name) return;
    change([&] {
        // Showing the new folder's id makes `reload` select it.
        if (const std::optional<int> id = commands_.newFolder(parent, *name)) shownFolder_ = *id;
    });
}

// Created once, on first use, and owned by this window.
DesignerWindow& ReportExplorerWindow::designer() {
    if (!designer_) {
        designer_ = new DesignerWindow(dm_, tables_, hooks_, this);
        // The designer asks for folders through `chooser_`, read at the time of each call.
        designer_->setFolderChooser([this](const QString& prompt) { return chooser_(prompt); });
        designer_->setOpenHandler([this] { open(); });
        // After a save, shows the folder the report now lives in and selects the report.
        connect(designer_, &DesignerWindow::saved, this, [this](int itemId) {
            pelmo::ui::runGuarded([&] {
                if (const std::optional<ExplorerReport> r = commands_.report(itemId)) shownFolder_ = r->folderId;
                reload();
                selectReport(itemId);
            });
        });
    }
    return *designer_;
}

void ReportExplorerWindow::newReport() {
    const std::optional<int> folderId = selectedFolder();
    if (!folderId) return;
    DesignerWindow& window = designer();
    // A visible designer must close its current report first; if it declines, nothing opens.
    if (window.isVisible() && !window.closeReport()) return;
    window.newReport(*folderId);
    window.show();
    window.raise();
    window.activateWindow();
}

void ReportExplorerWindow::designSelected() {
    const std::optional<int> id = selectedReport();
    if (!id || shownFolder_ == RecycleBin) return;
    DesignerWindow& window = designer();
    if (window.isVisible() && !window.closeReport()) return;
    // A report that cannot be opened gets only a refresh, so the list drops it if it is gone.
    if (!window.openReport(*id)) return change([] {});
    window.show();
    window.raise();
    window.activateWindow();
}

void ReportExplorerWindow::renameSelected() {
    // In the Recycle Bin this branch is skipped; the folder branch then finds no folder, so
    // nothing is renamed.
    if (pane_ == Pane::Reports && shownFolder_ != RecycleBin) {
        const std::optional<int> id = selectedReport();
        if (!id) return;
        const std::optional<ExplorerReport> r = commands_.report(*id);
        if (!r) return change([] {});
        const std::optional<QString> name =
            Dialogs::instance().inputBox(QStringLiteral("Rename"), QStringLiteral("Report name:"), r->name);
        if (name) change([&] { commands_.renameReport(*id, *name); });
    } else if (const std::optional<int> folderId = selectedFolder()) {
        const std::optional<ExplorerFolder> f = commands_.folder(*folderId);
        if (!f) return change([] {});
        // Production folders are passed to `renameFolder` with their own name, without asking for
        // a new one.
        if (ExplorerCommands::isProductionName(f->name)) {
            // Said before the name is asked for, which could not be used.
            commands_.renameFolder(*folderId, f->name);
            return;
        }
        const std::optional<QString> name =
            Dialogs::instance().inputBox(QStringLiteral("Rename"), QStringLiteral("Folder name:"), f->name);
        if (name) change([&] { commands_.renameFolder(*folderId, *name); });
    }
}

void ReportExplorerWindow::deleteSelected() {
    if (pane_ == Pane::Reports) {
        const std::optional<int> id = selectedReport();
        if (!id) return;
        // A report in the Recycle Bin is deleted for good instead.
        if (shownFolder_ == RecycleBin) return deletePermanently();
        // The same command that a drop on the Recycle Bin runs.
        change([&] { commands_.deleteReport(*id); });
    } else if (const std::optional<int> folderId = selectedFolder()) {
        // Read before the delete, so the parent is still known afterwards.
        const std::optional<ExplorerFolder> f = commands_.folder(*folderId);
        change([&] {
            // Shows the parent only when the delete succeeded.
            if (commands_.deleteFolder(*folderId) && f) shownFolder_ = f->parentId;
        });
    }
}

void ReportExplorerWindow::previewSelected() {
    const std::optional<int> id = selectedReport();
    if (!id || shownFolder_ == RecycleBin) return;
    const std::optional<ExplorerReport> r = commands_.report(*id);
    if (!r) return change([] {});
    // Runs the report's stored template over the module's tables.
    previewTemplate(dm_, commands_.templateBytes(*id), r->name, hooks_);
}

void ReportExplorerWindow::printSelected() {
    const std::optional<int> id = selectedReport();
    if (!id || shownFolder_ == RecycleBin) return;
    const std::optional<ExplorerReport> r = commands_.report(*id);
    if (!r) return change([] {});
    printTemplate(dm_, commands_.templateBytes(*id), r->name, hooks_);
}

void ReportExplorerWindow::copyTo() {
    const std::optional<int> id = selectedReport();
    if (!id || shownFolder_ == RecycleBin) return;
    const std::optional<ExplorerReport> r = commands_.report(*id);
    if (!r) return change([] {});
    // A cancelled chooser leaves the report where it is.
    const std::optional<int> target = chooser_(QStringLiteral("Copy \"%1\" to:").arg(r->name));
    if (target) change([&] { commands_.copyReport(*id, *target); });
}

void ReportExplorerWindow::moveTo() {
    const std::optional<int> id = selectedReport();
    if (!id || shownFolder_ == RecycleBin) return;
    const std::optional<ExplorerReport> r = commands_.report(*id);
    if (!r) return change([] {});
    const std::optional<int> target = chooser_(QStringLiteral("Move \"%1\" to:").arg(r->name));
    if (target) change([&] { commands_.moveReport(*id, *target); });
}

void ReportExplorerWindow::restore() {
    const std::optional<int> id = selectedReport();
    if (!id || shownFolder_ != RecycleBin) return;
    // The chooser goes along so the restore can ask for a folder.
    change([&] { commands_.restoreReport(*id, chooser_); });
}

void ReportExplorerWindow::deletePermanently() {
    const std::optional<int> id = selectedReport();
    if (!id || shownFolder_ != RecycleBin) return;
    change([&] { commands_.deletePermanently(*id); });
}

// Works from any folder, not only while the Recycle Bin is shown.
void ReportExplorerWindow::emptyRecycleBin() {
    change([&] { commands_.emptyRecycleBin(); });
}

void ReportExplorerWindow::dropReport(int itemId, int folderId, bool copy) {
    const std::optional<ExplorerReport> r = commands_.report(itemId);
    // A report marked deleted is not moved by a drop, and one that has gone is ignored.
    if (!r || r->deleted) return;
    change([&] {
        if (folderId == RecycleBin) commands_.deleteReport(itemId);
        else if (copy) commands_.copyReport(itemId, folderId);
        else commands_.moveReport(itemId, folderId);
    });
}

// The shown folder is preselected when the picker holds it; All Folders matches nothing there, so
// nothing is preselected.
std::optional<int> ReportExplorerWindow::chooseFolder(const QString& prompt) {
    FolderPicker picker(commands_.folders(), prompt, this);
    if (shownFolder_ != RecycleBin) picker.selectFolder(shownFolder_);
    // A cancelled picker gives no folder.
    if (pelmo::ui::execAbove(picker, this) != QDialog::Accepted) return std::nullopt;
    return picker.chosenFolder();
}

} // namespace pelmo::reports
