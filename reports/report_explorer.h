// ReportExplorerWindow "Report Explorer": the report folders as a tree with the Recycle Bin, and the
// chosen folder's reports, which are made and designed in the report designer, renamed, deleted and
// restored, copied and moved (also by dragging), previewed and printed; FolderPicker: the folder a report goes to.
#pragma once

#include "platform/report/hooks.h"
#include "reports/explorer_commands.h"

#include <QDialog>
#include <QMainWindow>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace pelmo::ui {
class WindowState;
}

namespace pelmo::reports {

class DesignerWindow;
class ReportDataModule;
struct ExplorerTables;
class FolderTree;
class ReportList;

class FolderPicker : public QDialog {
    Q_OBJECT
public:
    FolderPicker(const std::vector<ExplorerFolder>& folders, const QString& prompt, QWidget* parent = nullptr);

    void selectFolder(int folderId);
    // The folder chosen; nullopt while none is.
    std::optional<int> chosenFolder() const;

private:
    QTreeWidget* folders_ = nullptr;
};

class ReportExplorerWindow : public QMainWindow {
    Q_OBJECT
public:
    // Opens the explorer's tables where they are not open yet; throws db::Error when one cannot be.
    ReportExplorerWindow(ReportDataModule& dm, ExplorerTables& tables, QWidget* parent = nullptr);
    ~ReportExplorerWindow() override;

    // Reads the folders and reports again and shows the window in front.
    void open();
    // What Copy To, Move To and a restore whose folder is gone ask with; a FolderPicker unless replaced.
    void setFolderChooser(FolderChooser chooser) { chooser_ = std::move(chooser); }

    // The folder shown (std::nullopt for the Recycle Bin), and the report selected. "All Folders",
    // over the top-level folders, holds no report: New Folder makes a top-level folder from it.
    static constexpr int RecycleBin = -2;
    static constexpr int AllFolders = -3;
    int shownFolder() const { return shownFolder_; }
    void showFolder(int folderId); // RecycleBin for the bin, AllFolders for the top
    std::optional<int> selectedReport() const;
    void selectReport(int itemId);
    ExplorerCommands& commands() { return commands_; }
    // The designer, made when first asked for.
    DesignerWindow& designer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Pane { Folders, Reports };

    void buildWidgets();
    void buildMenus();
    void reload();
    // Before the explorer first shows: wide enough for every report's whole name beside the
    // folders, within the screen.
    void fitReportNames();
    void fillReports();
    void updateCommands();
    std::optional<int> selectedFolder() const; // a real folder chosen in the tree

    void newFolder();
    void newReport();
    void designSelected();
    void renameSelected();
    void deleteSelected();
    void previewSelected();
    void printSelected();
    void copyTo();
    void moveTo();
    void restore();
    void deletePermanently();
    void emptyRecycleBin();
    void dropReport(int itemId, int folderId, bool copy);
    std::optional<int> chooseFolder(const QString& prompt);
    // Runs a command, then shows the tables as they are now, also after a refusal or a failure.
    void change(const std::function<void()>& command);

    ReportDataModule& dm_;
    ExplorerTables& tables_;
    ExplorerCommands commands_;
    DesignerWindow* designer_ = nullptr;
    report::Hooks hooks_;
    FolderChooser chooser_;
    int shownFolder_ = -1; // none yet: the first folder shows
    Pane pane_ = Pane::Folders;
    bool shown_ = false;

    QSplitter* splitter_ = nullptr;
    FolderTree* folderTree_ = nullptr;
    ReportList* reportList_ = nullptr;
    QMenu* folderMenu_ = nullptr;
    QMenu* reportMenu_ = nullptr;
    QMenu* recycledMenu_ = nullptr;
    QAction* newFolderItem_ = nullptr;
    QAction* newReportItem_ = nullptr;
    QAction* designItem_ = nullptr;
    QAction* previewItem_ = nullptr;
    QAction* printItem_ = nullptr;
    QAction* renameItem_ = nullptr;
    QAction* deleteItem_ = nullptr;
    QAction* copyToItem_ = nullptr;
    QAction* moveToItem_ = nullptr;
    QAction* restoreItem_ = nullptr;
    QAction* deletePermanentlyItem_ = nullptr;
    QAction* emptyBinItem_ = nullptr;
    pelmo::ui::WindowState* placement_ = nullptr;
};

} // namespace pelmo::reports
