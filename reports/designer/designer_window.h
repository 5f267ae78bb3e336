// DesignerWindow "Corvanne End User Reporting": the report designer. The Design tab holds the
// canvas, with the palette, the property panel and the field list around it; the Preview tab shows
// the report over the data module's pipelines. Reports are opened from and saved into the report
// explorer's folders under its rules.
#pragma once

#include "platform/report/expression.h"
#include "platform/report/report_def.h"
#include "reports/designer/property_panel.h"
#include "reports/explorer_commands.h"

#include <QMainWindow>
#include <QPageLayout>
#include <map>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QTabWidget;
class QTreeWidget;
class QVBoxLayout;

namespace report {
class SpooledPages;
class Catalog;
class Hooks;
class PageView;
struct Document;
struct PageDef;
struct ReportDef;
} // namespace report
namespace pelmo::ui {
class WindowState;
}

namespace pelmo::reports {

class DataPage;
class DesignCanvas;
class PropertyPanel;
class ReportDataModule;
class ReportDesign;
struct ExplorerTables;

class DesignerWindow : public QMainWindow {
    Q_OBJECT
public:
    static const QString Caption;

    DesignerWindow(ReportDataModule& dm, ExplorerTables& tables, const report::Hooks& hooks,
                   QWidget* parent = nullptr);
    ~DesignerWindow() override;

    // A new report, saved by default into `folderId`.
    void newReport(int folderId);
    // The stored report `itemId`; false (having said why) when it cannot be read.
    bool openReport(int itemId);
    // Asks to save changes first (Yes, No or Cancel); false when the user keeps the report open.
    bool closeReport();

    // Save and Save As; false when nothing was saved (a refusal has been said).
    bool save();
    bool saveAs();

    // What Save As asks the folder with; the explorer's folder picker unless replaced.
    void setFolderChooser(FolderChooser chooser) { chooser_ = std::move(chooser); }
    // What File > Open runs: the explorer, where reports are chosen.
    void setOpenHandler(std::function<void()> open) { openHandler_ = std::move(open); }

    ReportDesign& design() { return *design_; }
    DesignCanvas& canvas() { return *canvas_; }
    std::optional<int> itemId() const { return itemId_; }
    // The folder Save As's folder picker opens on: the report's, or the one given before a refusal.
    int offeredFolder() const { return offeredFolder_; }
    QString reportName() const { return name_; }

    // The page layout of a report page, as the page set-up shows it, and back.
    static QPageLayout pageLayout(const report::PageDef& page);
    static report::PageDef pageDef(const QPageLayout& layout);

    // Copies the selection to the clipboard, pastes it into the band of the first selected
    // component, into the band whose bar was clicked at its top left, or where a band was clicked
    // (or into the detail band).
    void copySelection();
    void cutSelection();
    void paste();
    // Title, summary, page header or footer on or off as its command `item` now says.
    void setBandOn(report::BandKind kind, QAction* item);
    void pageSetup();
    void editGroups();
    void chooseMainPipeline();
    void showPreview();
    // The expression editor on `text`, above the dialog it is opened from; nullopt when cancelled.
    // Check works on the data module's current rows and on the first row of each of the report's
    // own data sets.
    std::optional<QString> editExpression(const QString& text);
    // Why `text` cannot be an expression of this report (empty when it can), as the expression
    // editor's OK judges it.
    QString expressionFault(const QString& text) const;
    // The dictionary editor; the field list shows its aliases once it is stored.
    void editDictionary();
    DataPage& dataPage() { return *dataPage_; }
    // Every pipeline a component may use: the data module's, then the report's data sets.
    PipelineFields allPipelines() const;

signals:
    // A report was saved: the explorer shows its folders again.
    void saved(int itemId);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    void buildMenus();
    void buildPalette();
    void buildFieldList();
    void fillFieldList();
    void dataSetsChanged();
    void updateCommands();
    void tabChanged(int index);
    // Drops the preview's pages and what shows them.
    void closePreview();
    std::pair<int, std::optional<QPointF>> pastePlace() const;
    // Whether the report can be read back as it would be saved; says why not.
    bool readsBack(const report::ReportDef& def) const;
    // The pipelines of allPipelines(), with what their fields' values are where that is settled.
    report::Catalog catalog() const;
    QStringList breakFields() const;
    // The variables and calculated fields of the whole report, which expressions may read.
    QStringList valueComponents() const;

    ReportDataModule& dm_;
    ExplorerCommands commands_;
    ExplorerTables& tables_;
    const report::Hooks& hooks_;
    ReportDesign* design_ = nullptr;
    DesignCanvas* canvas_ = nullptr;
    PropertyPanel* properties_ = nullptr;
    QTreeWidget* fields_ = nullptr;
    QComboBox* bodyBox_ = nullptr;
    DataPage* dataPage_ = nullptr;
    // Each data set's statement (with its parameter count) and the columns it gave.
    std::map<QString, std::pair<QString, QStringList>> dataSetFields_;
    // What each data set's columns hold, where their declared types settle it.
    std::map<QString, std::vector<report::ValueKind>> dataSetKinds_;
    QTabWidget* tabs_ = nullptr;
    int shownTab_ = 0;
    QWidget* previewPage_ = nullptr;
    QVBoxLayout* previewLayout_ = nullptr;
    QWidget* previewContent_ = nullptr;
    std::unique_ptr<report::SpooledPages> previewPages_;
    QActionGroup* palette_ = nullptr;
    QAction* pointer_ = nullptr;

    std::optional<int> itemId_;
    int folderId_ = -1;
    int offeredFolder_ = -1;
    QString name_;
    FolderChooser chooser_;
    std::function<void()> openHandler_;

    QAction* titleItem_ = nullptr;
    QAction* summaryItem_ = nullptr;
    QAction* pageHeaderItem_ = nullptr;
    QAction* pageFooterItem_ = nullptr;
    QAction* snapItem_ = nullptr;
    QAction* saveItem_ = nullptr;
    pelmo::ui::WindowState* settings_ = nullptr;
    QWidget* programWindow_ = nullptr;
};

} // namespace pelmo::reports
