/*
 * Runs the Quick Chart Manager dialog: a banded, multi-select grid over the QuickChart table, a
 * context menu, export and import buttons, and a window placement kept in an ini file. Export
 * reads the keys of the selected rows, builds an image of those charts and writes it to a .qc1
 * file. Import reads a file into the in-memory table dxMemChart, refuses the whole file if any
 * chart would not load, asks the user, then adds every chart in one transaction. Each close goes
 * through done(), which finishes cell editing, settles a pending edit and then stores or deletes
 * the grid layout files as SaveQCManagerLayout says.
 */
#include "tracker/quick_chart_manager.h"

#include "common/data_file_dialog.h"
#include "platform/ui/menu_table.h"
#include "common/pending_edit.h"
#include "common/style_sheet_editor.h"
#include "datamodule/datamodule.h"
#include "datamodule/files/quick_chart_file.h"
#include "platform/db/error.h"
#include "platform/grid/column_fit.h"
#include "platform/grid/grid_column.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/navigator.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "platform/memdata/table_image.h"
#include "tracker/quick_charts.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using pelmo::ui::Dialogs;

// The grid's layout ini and style file: stored when the window closes, deleted when
// SaveQCManagerLayout is not 1.
const grid::GridFiles Files{QStringLiteral("QCManagerView146.ini"), QStringLiteral("styles/QCManagerStyle.ini")};

// The same filter text serves both the open and the save dialog; the default extension is qc1.
const pelmo::common::DataFileKind QuickChartFile{QStringLiteral("quickcharts"),
                                                 QStringLiteral("Quick Chart Files (*.qc1)|*.qc1"),
                                                 QStringLiteral("Quick Chart Files (*.qc1)|*.qc1"),
                                                 QStringLiteral("qc1")};

// A chart that would not load once applied is refused with the file, before anything is asked or
// added: the charts of a file go in together or not at all.
void refuseDamagedCharts(memdata::MemTable& charts) {
    // Stops at the first chart quickChartReads rejects, and throws an error whose text is
    // ChartNotLoaded, a "\r", then that chart's name; the cursor is left on that row, or at eof
    // when all pass.
    for (charts.first(); !charts.eof(); charts.next())
        if (!pelmo::tracker::quickChartReads(charts))
            throw db::Error(pelmo::tracker::ChartNotLoaded + QStringLiteral("\r") +
                            charts.fieldByName(QStringLiteral("ChartName")).asString());
}

// One grid column: its table field, its header caption, and whether the cell may be edited, which
// also picks its width (200 when editable, 110 when not).
struct Column {
    const char* field;
    const char* caption;
    bool editable;
};

// Grid order after the hidden key column; only ChartName and FileVersion are editable, every other
// column is read-only.
const Column Columns[] = {
    {"ChartName", "Chart Name", true},
    {"DateType", "Date Type", false},
    {"BloodPress", "Blood Press", false},
    {"Cholesterol", "Cholesterol", false},
    {"Measurements", "Measurements", false},
    {"Exercise", "Exercise", false},
    {"GlucoseChecked", "Glucose Checked", false},
    {"KetosisChecked", "Ketosis Checked", false},
    {"WeightChecked", "Weight Checked", false},
    {"GoalWeightChecked", "Goal Weight Checked", false},
    {"Nutrient1", "Nutrient 1", false},
    {"Nutrient2", "Nutrient 2", false},
    {"Nutrient3", "Nutrient 3", false},
    {"Medications", "Medications", false},
    {"VLG1", "VLG 1", false},
    {"VLG2", "VLG 2", false},
    {"VLG3", "VLG 3", false},
    {"SaveChart", "Save Chart", false},
    {"NutTotals", "Nut Totals", false},
    {"VLGTotals", "VLG Totals", false},
    {"GoalTotals", "Goal Totals", false},
    {"FileVersion", "FileVersion", true},
};

} // namespace

QuickChartManager::QuickChartManager(DataModule& dm, QWidget* parent)
    : QDialog(parent), dm_(dm),
      dxMemChart(std::make_unique<memdata::MemTable>(QStringLiteral("dxMemChart"))) {
    using pelmo::ui::newButton;
    setObjectName(QStringLiteral("FormQuickChart"));
    setWindowTitle(QStringLiteral("Quick Chart Manager"));
    resize(900, 520);

    QCManagerView = new grid::GridView(grid::ViewKind::Banded, this);
    QCManagerView->setObjectName(QStringLiteral("QCManagerView"));
    db::Table& table = dm_.QuickChart;
    std::vector<grid::GridColumn> columns;
    // The key column is hidden and kept out of the column chooser, yet exportSelected reads it to
    // know which charts to write.
    grid::GridColumn key = grid::GridColumn::forField(table.fieldByName(QStringLiteral("key")));
    key.visible = false;
    key.chooserAllowed = false;
    columns.push_back(std::move(key));
    for (const Column& c : Columns) {
        grid::GridColumn column = grid::GridColumn::forField(table.fieldByName(QString::fromLatin1(c.field)));
        column.caption = QString::fromLatin1(c.caption);
        column.readOnly = !c.editable;
        column.width = c.editable ? 200 : 110;
        columns.push_back(std::move(column));
    }
    QCManagerView->setColumns(std::move(columns));
    // A single band with no caption, whose header is then hidden, so the grid shows only column
    // headers.
    QCManagerView->setBands({{QString(), true, true}});
    QCManagerView->setBandHeadersVisible(false);
    QCManagerView->setDataSource(dm_.findDataSource(QStringLiteral("QuickChart_DS")));
    QCManagerView->setMultiSelect(true);
    QCManagerView->setNavigatorVisible(true);
    QCManagerView->navigator()->setButtons(grid::Navigator::First | grid::Navigator::Prior | grid::Navigator::Next |
                                           grid::Navigator::Last | grid::Navigator::Delete | grid::Navigator::Post |
                                           grid::Navigator::Cancel | grid::Navigator::Refresh);
    // Rows are deleted from the navigator without a confirmation question.
    QCManagerView->navigator()->setConfirmDelete(false);
    QCManagerView->setGroupByBoxVisible(false);
    QCManagerView->setRowIndicatorVisible(true);
    QCManagerView->setRowSizingAllowed(true);
    grid::wrapHeaderCaptions(*QCManagerView);
    // Design defaults and the style sheet are applied before loadGridFiles at the end of the
    // constructor, so the stored layout is loaded after them.
    QCManagerView->setDesignDefaults();
    QCManagerView->setGridStyleSheet(
        pelmo::common::predefinedStyleSheet(grid::ViewKind::Banded, QStringLiteral("DevExpress")));

    gridMenu = new QMenu(this);
    gridMenu->setObjectName(QStringLiteral("PopupMenu1"));
    using namespace pelmo::ui;
    // The last three arguments of the first separator and two group commands receive their action
    // pointers, which prepareGridMenu uses to show them only on a grouped grid.
    addEntries(
        this, gridMenu,
        {command(QStringLiteral("SelectAll1"), QStringLiteral("Select All"),
                 [this] { QCManagerView->selectAll(); }),
         separator(&afterGroups_),
         command(
             QStringLiteral("ExpandAllRows1"), QStringLiteral("Expand All Rows"),
             [this] { QCManagerView->expandAll(); }, &expandAllItem),
         command(
             QStringLiteral("CollapseAllRows1"), QStringLiteral("Collapse All Rows"),
             [this] { QCManagerView->collapseAll(); }, &collapseAllItem),
         separator(),
         command(QStringLiteral("StyleEditor1"), QStringLiteral("Style Editor"),
                 [this] { pelmo::common::EditGridStyleSheet(*QCManagerView); }),
         command(QStringLiteral("ResetGrid1"), QStringLiteral("Reset Grid"), [this] { resetGrid(); })});
    // Visibility is worked out again before each showing, since grouping can change between
    // popups.
    connect(gridMenu, &QMenu::aboutToShow, this, [this] { prepareGridMenu(); });
    connect(QCManagerView, &grid::GridView::contextMenuRequested, gridMenu,
            [this](const QPoint& at) { gridMenu->popup(at); });

    exportSelectedButton = newButton(this, QStringLiteral("cxButton1"), QStringLiteral("Export Selected "),
                                     QStringLiteral("Save selected Quick Charts to a file. "));
    importButton = newButton(this, QStringLiteral("cxButton2"), QStringLiteral("Import"),
                             QStringLiteral("Load a Quick Charts file "));
    helpButton = newButton(this, QStringLiteral("cxButton5"), QStringLiteral("&Help"));
    closeButton = newButton(this, QStringLiteral("cxButton6"), QStringLiteral("&Close"));
    using pelmo::ui::guarded;
    connect(exportSelectedButton, &QPushButton::clicked, this,
            guarded(this, &QuickChartManager::exportSelected));
    connect(importButton, &QPushButton::clicked, this, guarded(this, &QuickChartManager::importCharts));
    connect(helpButton, &QPushButton::clicked, this,
            [] { pelmo::ui::HelpRouter::showTopic(QStringLiteral("QuickChartManager")); });
    // Close accepts, so it too goes through done(), where editing is finished and the layout
    // settled.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(exportSelectedButton);
    buttons->addWidget(importButton);
    buttons->addStretch(1);
    buttons->addWidget(helpButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(QCManagerView, 1);
    layout->addLayout(buttons);

    placement = new pelmo::ui::WindowState(this);
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146qcmanager.ini")));
    // Loaded last, after columns, bands and style are set up.
    grid::loadGridFiles(*QCManagerView, Files);
}

QuickChartManager::~QuickChartManager() = default;

void QuickChartManager::prepareGridMenu() {
    // afterGroups_, expandAllItem and collapseAllItem are shown together only when the grid is
    // grouped.
    const bool grouped = QCManagerView->isGrouped();
    for (QAction* item : {afterGroups_, expandAllItem, collapseAllItem})
        item->setVisible(grouped);
}

void QuickChartManager::resetGrid() {
    if (!Dialogs::instance().yesNo(QStringLiteral(
            "Performing this function will reset the Quick Chart Manager grid back to factory defaults.\rIn order "
            "to do this, the Quick Chart Manager window will close.\rWhen you start up the Quick Chart Manager "
            "once again, the grid will be reset. \r\rDo you wish to continue? ")))
        return;
    // With 0, settleAndStoreLayout deletes the grid files instead of storing them, so the next
    // opening starts from the design defaults; reject() closes through done().
    SaveQCManagerLayout = 0;
    reject();
}

void QuickChartManager::exportSelected() {
    Dialogs& dialogs = Dialogs::instance();
    db::Table& table = dm_.QuickChart;
    // The table is brought to browse mode before setRecNo moves it from row to row below.
    table.checkBrowseMode();
    const std::vector<int> selected = QCManagerView->selectedPositions();
    if (selected.empty()) {
        dialogs.information(QStringLiteral(
            "There are no records selected to export. You must select at least one Quick Chart record.\r\rTo "
            "select one Quick Chart, click on it. To select multiple Quick Charts, use SHIFT-CLICK or "
            "CTRL-CLICK\rTo quickly select all records, right click on the grid and choose \"Select All\". "
            "\rSelecting all records now for you...  Please try it again."));
        // With nothing selected, every row is selected and the export ends; the user must press
        // the button again.
        QCManagerView->selectAll();
        return;
    }
    // The default name is "QuickCharts" followed by the current date and time; an empty result
    // means the user cancelled.
    const auto path = pelmo::common::askSaveFile(
        QuickChartFile, QStringLiteral("Save Quick Chart(s) to a file"),
        QStringLiteral("QuickCharts") +
            pelmo::ui::Formats::dateTime(QDateTime::currentDateTime(), QStringLiteral("yyyy-mmm-dd-hh-mm-ss")));
    if (!path) return;

    QList<qint64> keys;
    {
        // The guard puts the table back on the row it stood on once the keys are collected.
        const db::BookmarkGuard back(table);
        for (const int position : selected) {
            // Positions are zero-based and record numbers one-based: the grid's first row,
            // position 0, is record 1.
            table.setRecNo(position + 1);
            keys << table.fieldByName(QStringLiteral("key")).asInteger();
        }
    }
    // Set only once writeDataFile returns, so "Done." appears only after a file was written.
    bool written = false;
    {
        const pelmo::ui::BusyCursor busy;
        QCManagerView->beginUpdate();
        try {
            const memdata::UnwritableText unwritable;
            const pelmo::files::QuickChartImage image = pelmo::files::quickChartImage(table, keys);
            // One error box for each key the image could not find; the found charts are still
            // written.
            for (int i = 0; i < image.missing; ++i)
                dialogs.error(QStringLiteral("Could not locate that key for the quickchart"));
            pelmo::common::writeDataFile(*path, pelmo::files::quickChartFileBytes(image.image), unwritable);
            written = true;
        } catch (const db::Error& e) {
            // Only db::Error is shown here; the memory table is closed and the grid updates resume
            // after it.
            dialogs.error(QStringLiteral("There was an error trying to create or write to the file\r") + e.message());
        }
        dxMemChart->close();
        QCManagerView->endUpdate();
    }
    if (written) dialogs.information(QStringLiteral("Done."));
}

void QuickChartManager::importCharts() {
    Dialogs& dialogs = Dialogs::instance();
    db::Table& table = dm_.QuickChart;
    table.checkBrowseMode();
    const auto path = pelmo::common::askOpenFile(QuickChartFile, QStringLiteral("Load a Quick Chart File"));
    if (!path) return;
    // The whole file is read and checked before anything is asked or added.
    try {
        const pelmo::ui::BusyCursor busy;
        // The file goes into dxMemChart and is checked whole; on any exception the memory table is
        // closed and the exception passed on to the button's guarded handler.
        pelmo::files::readQuickChartFile(*path, table, *dxMemChart);
        refuseDamagedCharts(*dxMemChart);
    } catch (...) {
        dxMemChart->close();
        throw;
    }
    // The size is the file's size in bytes on disk. Answering no closes the memory table and the
    // window.
    if (!dialogs.yesNo(QStringLiteral("Do you want to load this Quick Chart file? \rDuplicate Names will be loaded "
                                      "too. \rThe file is ") +
                       QString::number(QFileInfo(*path).size()) + QStringLiteral(" bytes in size."))) {
        dxMemChart->close();
        reject();
        return;
    }
    int loaded = 0;
    {
        const pelmo::ui::BusyCursor busy;
        QCManagerView->beginUpdate();
        if (dxMemChart->isEmpty()) {
            dialogs.information(QStringLiteral("This is an empty file. Nothing to load."));
        } else {
            // Every chart of the file, or none, so that loading it again after a fix adds no doubles.
            const QDateTime now = QDateTime::currentDateTime();
            // A LoadStop thrown inside ends the load uncommitted with its message. Example: a file
            // of five charts whose third cannot be saved commits none, and the final message
            // reports 0 loaded.
            const pelmo::common::LoadResult load = pelmo::common::loadAsOneTransaction(dm_.connection, [&] {
                for (dxMemChart->first(); !dxMemChart->eof(); dxMemChart->next()) {
                    try {
                        pelmo::files::addImportedQuickChart(table, *dxMemChart, now);
                    } catch (const db::Error&) {
                        throw pelmo::common::LoadStop{
                            QStringLiteral("ERROR: Could not save to the QuickChart table.")};
                    }
                }
            });
            if (load.committed())
                loaded = dxMemChart->recordCount();
            else {
                // After a failed load the table is read again before the error is shown.
                table.refresh();
                dialogs.error(load.message);
            }
        }
        dxMemChart->close();
        QCManagerView->endUpdate();
    }
    // Shown in every case past the question, also for an empty file or a failed load, then with a
    // count of 0.
    dialogs.information(QStringLiteral("Finished loading: \r") + QDir::toNativeSeparators(*path) +
                        QStringLiteral("\r") + QString::number(loaded) + QStringLiteral(" Quick Chart(s) loaded."));
}

void QuickChartManager::done(int result) {
    // A done() arriving while a close is in progress returns at once.
    if (closing_) return;
    // A text typed in a cell that cannot be read keeps the window open, the text in its cell.
    if (!QCManagerView->finishEditing()) return;
    closing_ = true;
    // Settling and storing run through runGuarded, and the dialog then closes with the given
    // result.
    pelmo::ui::runGuarded([this] { settleAndStoreLayout(); });
    QDialog::done(result);
    closing_ = false;
}

void QuickChartManager::settlePendingEdit() {
    // Text in a cell that cannot be read throws db::Abort, which ends settleAndStoreLayout before
    // the layout files are touched.
    if (!QCManagerView->finishEditing()) throw db::Abort();
    // A row still in edit is offered for saving with this question, and the second text is the
    // error shown when saving fails.
    pelmo::common::settlePendingEdit(
        dm_.QuickChart, QStringLiteral("You have not saved your changes. \r\rDo you wish to save your changes? "),
        QStringLiteral("Error: Could not save the changes to the quick chart table"));
}

void QuickChartManager::settleAndStoreLayout() {
    settlePendingEdit();
    // The tracker's picker is refilled by its owner once the window is gone.
    if (SaveQCManagerLayout == 1)
        grid::storeGridFiles(*QCManagerView, Files);
    else
        grid::deleteGridFiles(Files);
}
