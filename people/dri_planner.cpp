/*
 * The DRI planner window: a dialog with a plan grid over DRI_Plan_DS above a nutrient grid over
 * DRI_Plan_Detail_DS, in a vertical splitter under a gradient header. The constructor builds the
 * menus, header and grids, lays them out, registers what WindowState keeps in pm146dri.ini, and
 * then loads each grid's saved layout. Commands that leave the window or act on the data first
 * finish cell editing and then call people::settlePlanEdits, and they stop when either refuses.
 * Copied nutrient rows wait in the DRICopy_ memory table for Paste. The free functions at the end
 * run the planner modally while it is registered in dm.windows.driPlanner.
 */
#include "people/dri_planner.h"

#include "common/person_edit.h"
#include "common/report_starter.h"
#include "common/style_sheet_editor.h"
#include "datamodule/datamodule.h"
#include "people/dri_ops.h"
#include "people/dri_plan_file.h"
#include "platform/db/error.h"
#include "platform/grid/field_link.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/grouped_model.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gradient_dialog.h"
#include "platform/ui/gradient_panel.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/links.h"
#include "platform/ui/menu_table.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/starter.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

using pelmo::ui::Dialogs;
using pelmo::ui::newLabel;
using namespace pelmo;

namespace {

// Each pair is a grid's layout file and its style file: loaded in the constructor, then stored or
// deleted in finishClosing.
const grid::GridFiles PlanFiles{QStringLiteral("DRIPlan146.ini"), QStringLiteral("styles/DRIPlanStyle.ini")};
const grid::GridFiles PlanDetailFiles{QStringLiteral("DRIPlanDet146.ini"),
                                      QStringLiteral("styles/DRIPlanDetStyle.ini")};

// %1 takes the grid's name, filled by resetPlanGrid or resetNutrientGrid; the \r characters break
// the message into lines.
const QString ResetGridQuestion = QStringLiteral(
    "Performing this function will reset the %1 grid to factory defaults. \rIt will reset the grid's columns' "
    "placements and also the grid's style.\rIn order to do this, this window must be closed. When you reopen "
    "it, the defaults will be set.\rNote: This does not cause you to lose any data, it only affects the "
    "cosmetic appearance of the grid.\rDo you wish to continue?");

// The grid's rows in the order it shows them (data set positions).
const std::vector<int>& shownRows(const grid::GridView& view) {
    // Positions in the data set, in the order the grid shows them after its sorting and grouping.
    return view.rows()->rowsInOrder();
}

// The keys of the grid's selected rows in the order the grid shows them, whatever order they were
// picked in.
QVariantList selectedKeys(const grid::GridView& view, db::DataSet& rows) {
    // Sorts the picked positions by their place in the shown order. For example, with shown {4, 2,
    // 7} and selected {7, 4}, the places are 2 and 0, so the keys come out for 4 and then 7.
    std::vector<int> selected = view.selectedPositions();
    const std::vector<int>& shown = shownRows(view);
    // Linear search per call. A position missing from the shown rows gets shown.size(), so it
    // sorts last, and stable_sort keeps such positions in the order they were picked.
    auto place = [&shown](int p) { return std::find(shown.begin(), shown.end(), p) - shown.begin(); };
    std::stable_sort(selected.begin(), selected.end(), [&](int a, int b) { return place(a) < place(b); });
    // The key column's index is looked up once, and each selected row's key is then read by
    // position.
    const int keyIndex = rows.fieldByName(col::Key).index();
    QVariantList keys;
    for (int p : selected)
        keys << rows.valueAt(p, keyIndex);
    return keys;
}

// The nutrient grid's columns share its width, each in proportion to the width it has.
class FitColumns : public QObject {
public:
    // Parented to the view, so the filter is deleted with it. It watches the viewport because that
    // is the widget whose width the columns have to fill.
    explicit FitColumns(grid::GridView* view) : QObject(view), view_(view) {
        view->treeView()->viewport()->installEventFilter(this);
    }

protected:
    // Only reacts to a resize and never swallows the event, so the viewport still handles it as
    // usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) fit();
        return QObject::eventFilter(watched, event);
    }

private:
    // Scales each visible column by room / total. For example, widths 100, 200 and 100 (total 400)
    // in a room of 800 become 200 and 400, and the last column takes what is left, 200, so
    // rounding leaves no gap. Widths below 1 count as 1, and every column gets at least 20.
    void fit() {
        const QStringList shown = view_->visibleColumns();
        int total = 0;
        for (const QString& c : shown)
            total += std::max(1, view_->columnWidth(c));
        const int room = view_->treeView()->viewport()->width();
        // Nothing to do with no columns, a viewport that has no width yet, or columns that already
        // fill it exactly.
        if (total <= 0 || room <= 0 || total == room) return;
        int left = room;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            // The 20-pixel floor can push the sum past the room; `left` can then go negative and
            // the last column is held at 20. The product is computed in qint64 so wide grids don't
            // overflow int.
            const int width = i + 1 == shown.size()
                                  ? left
                                  : std::max(20, int(qint64(std::max(1, view_->columnWidth(shown[i]))) * room / total));
            view_->setColumnWidth(shown[i], std::max(20, width));
            left -= width;
        }
    }
    grid::GridView* view_;
};

} // namespace

DriPlannerWindow::DriPlannerWindow(DataModule& dm, people::AgeLabels age, QWidget* parent)
    : QDialog(parent), dm_(dm), age_(std::move(age)),
      DRICopy_(std::make_unique<memdata::MemTable>("DRICopy")) {
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(QStringLiteral("Dietary Reference Intakes Planner"));
    setSizeGripEnabled(true);
    resize(1100, 700);

    // Order matters here. buildPlanGrid and buildDetailGrid connect their context menus to
    // planMenu and nutrientMenu, so the menus come first. prepareNutrientMenu reads the detail
    // grid and the actions filled in by buildMenus, so it comes after both.
    buildMenus();
    buildHeader();
    buildPlanGrid();
    buildDetailGrid();
    prepareNutrientMenu(); // Paste waits for a copy

    splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setToolTip(QStringLiteral("Drag this up and down to resize the grids"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(DRIPlanView);
    splitter->addWidget(nutrientPanel);
    // Only the plan grid takes extra height when the window grows.
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({330, 250});

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(mainMenu);
    layout->addWidget(gradient);
    layout->addWidget(splitter, 1);

    // Keeps the gradient, the two header fonts and the nutrient panel's height. It writes them
    // from done() through store().
    placement = new ui::WindowState(this);
    placement->setLoadMessage(ui::WindowState::LoadMessage::Section);
    placement->addGradient(gradient);
    placement->addFont(
        QStringLiteral("Label1.Font"), [this] { return titleLabel->font(); },
        [this](const QFont& font) { titleLabel->setFont(font); });
    placement->addFont(introLabel);
    placement->addInt(
        QStringLiteral("Panel3.Height"), [this] { return nutrientPanel->height(); },
        [this](int height) {
            // Restores the nutrient panel's height and gives the plan grid the rest. The total is
            // at least height + 60, so the plan grid keeps at least 60 pixels. For example, a
            // stored 250 in a 500-pixel splitter gives {250, 250}, but in a 200-pixel splitter,
            // before layout, the total becomes 310 and the sizes {60, 250}.
            const int total = std::max(splitter->height(), height + 60);
            splitter->setSizes({std::max(1, total - height), height});
        });
    placement->setIniFile(ui::ProgramFolder::filePath(QStringLiteral("pm146dri.ini")));

    // Runs after the columns were set up, so a saved layout is applied over the coded defaults.
    grid::loadGridFiles(*DRIPlanView, PlanFiles);
    grid::loadGridFiles(*DRIPlanDetailView, PlanDetailFiles);
}

DriPlannerWindow::~DriPlannerWindow() = default;

void DriPlannerWindow::buildMenus() {
    using ui::checkItem;
    using ui::command;
    using ui::separator;
    using ui::subMenu;
    // Turns a member-function pointer into a callable with no arguments that the menu entries can
    // hold.
    const auto run = [this](void (DriPlannerWindow::*handler)()) {
        return [this, handler] { (this->*handler)(); };
    };
    mainMenu = new QMenuBar(this);
    mainMenu->setObjectName(QStringLiteral("MainMenu1"));
    ui::addEntries(
        this, mainMenu,
        {subMenu("Options1", "&Options",
                 {command("ResetDisplayDefaults1", "Reset Display Defaults",
                          run(&DriPlannerWindow::resetDisplayDefaults)),
                  command("Exit1", "&Exit", [this] { close(); })}),
         command("ImportExport1", "Import/Export", run(&DriPlannerWindow::importExport)),
         subMenu("Reports1", "Reports",
                 {command("ReportingModule1", "Reporting Module", run(&DriPlannerWindow::openReports)),
                  command("DRIPlans1", "DRI Plans", run(&DriPlannerWindow::printDRIPlans))}),
         command("Help1", "&Help", run(&DriPlannerWindow::showHelp)),
         command("Exit2", "E&xit", [this] { close(); })});

    // checkItem hands back the action through &planMultiSelect. The entry only flips the grid's
    // mode; its check mark is brought in line in preparePlanMenu each time the menu opens.
    planMenu = new QMenu(this);
    planMenu->setObjectName(QStringLiteral("PopupMenu1"));
    ui::addEntries(
        this, planMenu,
        {checkItem(
             "MultiSelectMode1", "Multi Select Mode",
             [this] { DRIPlanView->setMultiSelect(!DRIPlanView->multiSelect()); }, false, &planMultiSelect),
         command("ExpandAll1", "Expand All", run(&DriPlannerWindow::expandPlans), &expandAllAction),
         command("CollapseAll1", "Collapse All", run(&DriPlannerWindow::collapsePlans), &collapseAllAction),
         separator(), command("StyleEditor1", "Style Editor", run(&DriPlannerWindow::editPlanStyle)),
         command("ResetGrid1", "Reset Grid", run(&DriPlannerWindow::resetPlanGrid))});
    connect(planMenu, &QMenu::aboutToShow, this, &DriPlannerWindow::preparePlanMenu);

    // Needed only for the connect at the end of this method, which makes Paste follow a fresh
    // copy.
    QAction* copySelected = nullptr;
    nutrientMenu = new QMenu(this);
    nutrientMenu->setObjectName(QStringLiteral("PopupMenu2"));
    ui::addEntries(
        this, nutrientMenu,
        {checkItem(
             "MultiSelectMode2", "Multi Select Mode",
             [this] { DRIPlanDetailView->setMultiSelect(!DRIPlanDetailView->multiSelect()); }, false,
             &nutrientMultiSelect),
         command("SelectAll1", "Select All", run(&DriPlannerWindow::selectAllNutrients)), separator(),
         command("CopySelected1", "Copy Selected", run(&DriPlannerWindow::copySelectedNutrients),
                 &copySelected),
         command("Paste1", "Paste", run(&DriPlannerWindow::pasteNutrients), &pasteAction), separator(),
         command("DeleteSelection1", "Delete Selection", run(&DriPlannerWindow::deleteSelectedNutrients)),
         separator(), command("StyleEditor2", "Style Editor", run(&DriPlannerWindow::editNutrientStyle)),
         command("ResetGrid2", "Reset Grid", run(&DriPlannerWindow::resetNutrientGrid))});
    // guarded wraps the handler with the window as its context.
    connect(nutrientMenu, &QMenu::aboutToShow, this,
            ui::guarded(this, &DriPlannerWindow::prepareNutrientMenu));
    // Paste follows the copy as it is made (after the copy's own handler), not only as the menu opens.
    connect(copySelected, &QAction::triggered, this,
            ui::guarded(this, &DriPlannerWindow::prepareNutrientMenu));
}

void DriPlannerWindow::buildHeader() {
    gradient = new ui::GradientPanel(this);
    gradient->setObjectName(QStringLiteral("EsGradient1"));
    gradient->setFromColor(QColor(0x00, 0x80, 0x80));
    gradient->setToColor(QColor(0x00, 0xFF, 0xFF));
    titleLabel = newLabel(gradient, "Label1",
                          QStringLiteral("Dietary Reference Intakes or Recommended Daily Intakes Planner"));
    QFont title = titleLabel->font();
    title.setBold(true);
    // The title is bold and 1.4 times the default point size.
    title.setPointSizeF(title.pointSizeF() * 1.4);
    titleLabel->setFont(title);
    titleLabel->setWordWrap(true);
    introLabel = newLabel(
        gradient, "Label2",
        QStringLiteral("These tables contain DRI's, RDA's or nutritional defaults.\nYou can add your "
                       "own plans and customize them for \nvarious specialized diets. "));
    // eventFilter opens a font dialog on a double-click of the title or a press on the intro text.
    for (QLabel* label : {titleLabel, introLabel})
        label->installEventFilter(this);

    updateGoalsPanel = new QWidget(gradient);
    updateGoalsPanel->setObjectName(QStringLiteral("Panel4"));
    updateGoalsPanel->setAutoFillBackground(true);
    personLabel = newLabel(updateGoalsPanel, "DBText1");
    sexLabel = newLabel(updateGoalsPanel, "DBText2");
    // The labels follow the Person and Sex fields of the current PersonDB_DS row.
    grid::FieldLink::bind(personLabel, &dm_.PersonDB_DS, col::Person);
    grid::FieldLink::bind(sexLabel, &dm_.PersonDB_DS, col::Sex);
    ageLabel = newLabel(updateGoalsPanel, "Label6");
    clearGoalsCheck = new QCheckBox(QStringLiteral("Clear all nutrient fields first"), updateGoalsPanel);
    clearGoalsCheck->setObjectName(QStringLiteral("cxCheckBox1"));
    // Checked by default, so Update Goals clears the person's nutrient fields unless the user
    // unticks it.
    clearGoalsCheck->setChecked(true);
    updateGoalsButton =
        ui::newButton(updateGoalsPanel, QStringLiteral("cxButton1"), QStringLiteral("Update Goals"));
    auto* picking = new QGridLayout(updateGoalsPanel);
    picking->addWidget(newLabel(updateGoalsPanel, "Label3", QStringLiteral("Person:")), 0, 0);
    picking->addWidget(personLabel, 0, 1);
    picking->addWidget(newLabel(updateGoalsPanel, "Label7", QStringLiteral("Sex:")), 1, 0);
    picking->addWidget(sexLabel, 1, 1);
    picking->addWidget(newLabel(updateGoalsPanel, "Label8", QStringLiteral("Age:")), 2, 0);
    picking->addWidget(ageLabel, 2, 1);
    picking->addWidget(clearGoalsCheck, 0, 2);
    // The button spans rows 1 and 2 of the third column, next to the Sex and Age rows.
    picking->addWidget(updateGoalsButton, 1, 2, 2, 1);
    updateGoalsPanel->hide(); // shown by the opener that picks

    auto* words = new QVBoxLayout;
    words->addWidget(titleLabel);
    words->addWidget(introLabel);
    auto* row = new QHBoxLayout(gradient);
    row->addLayout(words, 1);
    row->addWidget(updateGoalsPanel);

    connect(updateGoalsButton, &QPushButton::clicked, this,
            ui::guarded(this, &DriPlannerWindow::updateGoals));
    connect(gradient, &ui::GradientPanel::doubleClicked, this,
            ui::guarded(this, &DriPlannerWindow::pickGradient));
}

void DriPlannerWindow::buildPlanGrid() {
    // Banded view: the key and descriptive columns sit in band 0, which setBands marks with true,
    // and Web_Link and Notes sit in band 1.
    DRIPlanView = new grid::GridView(grid::ViewKind::Banded, this);
    DRIPlanView->setObjectName(QStringLiteral("DRIPlanView"));
    db::DataSet& plan = dm_.DRI_Plan;
    const QLatin1String first[] = {col::Key,      col::Country,   col::Plan_Name,         col::Gender,
                                   col::Category, col::Medical_Condition, col::Sort_Order, col::From_Age,
                                   col::To_Age};
    const QLatin1String second[] = {col::Web_Link, col::Notes};
    std::vector<grid::GridColumn> columns;
    for (QLatin1String name : first)
        columns.push_back(grid::GridColumn::forField(plan.fieldByName(name)));
    for (QLatin1String name : second) {
        columns.push_back(grid::GridColumn::forField(plan.fieldByName(name)));
        columns.back().band = 1;
    }
    // The fixed band leaves room for the scrolling one beside it.
    const std::pair<QLatin1String, int> widths[] = {
        {col::Country, 85},    {col::Plan_Name, 160}, {col::Gender, 65},   {col::Category, 95},
        {col::Medical_Condition, 115}, {col::Sort_Order, 65}, {col::From_Age, 75}, {col::To_Age, 75},
        {col::Web_Link, 220},  {col::Notes, 220}};
    for (grid::GridColumn& c : columns) {
        // The key is a column the grid holds but never shows.
        if (c.name == col::Key) c.visible = false;
        for (const auto& [name, width] : widths)
            if (c.name == name) c.width = width;
        if (c.name == col::Gender) {
            c.editor.kind = grid::EditorKind::DropDownList;
            c.editor.items = {QStringLiteral("Female"), QStringLiteral("Male"), QStringLiteral("Unknown"),
                              QStringLiteral("Any")};
        } else if (c.name == col::Category) {
            c.editor.kind = grid::EditorKind::DropDownList;
            c.editor.items = {QStringLiteral("Breastfeeding"), QStringLiteral("Normal"), QStringLiteral("Pregnant")};
            // Category's list is shown sorted; Gender's list keeps the order given.
            c.editor.sortedItems = true;
        } else if (c.name == col::Web_Link) {
            // The cell button raises cellButtonClicked, which is handled below to open the link.
            c.editor.button = true;
        } else if (c.name == col::Notes) {
            c.editor.kind = grid::EditorKind::Memo;
        }
    }
    DRIPlanView->setColumns(std::move(columns));
    DRIPlanView->setBands({{QString(), true}, {QString()}});
    DRIPlanView->setDataSource(&dm_.DRI_Plan_DS);
    // Sorted by name, gender, category, medical condition and sort order, in that priority.
    DRIPlanView->setSort({{col::Plan_Name, false},
                          {col::Gender, false},
                          {col::Category, false},
                          {col::Medical_Condition, false},
                          {col::Sort_Order, false}});
    DRIPlanView->setDesignDefaults();
    DRIPlanView->setNavigatorVisible(true);
    DRIPlanView->setGridStyleSheet(grid::StyleSheet(grid::ViewKind::Banded, QStringLiteral("DRIPlanStyle")));

    connect(DRIPlanView, &grid::GridView::contextMenuRequested, planMenu,
            [this](const QPoint& at) { planMenu->popup(at); });
    connect(DRIPlanView, &grid::GridView::error, this, [](const QString& m) { Dialogs::instance().error(m); });
    connect(DRIPlanView, &grid::GridView::cellButtonClicked, this, [this](int, const QString& column) {
        // Column names are compared without regard to case, so only the Web_Link button opens a
        // site.
        if (column.compare(col::Web_Link, Qt::CaseInsensitive) == 0)
            ui::runGuarded([this] { openPlanWebsite(); });
    });
}

void DriPlannerWindow::buildDetailGrid() {
    nutrientPanel = new QWidget(this);
    nutrientPanel->setObjectName(QStringLiteral("Panel3"));
    nutrientsCaption = newLabel(nutrientPanel, "Label4", QStringLiteral("Nutrients in this plan:"));
    nutrientTitleLabel = newLabel(nutrientPanel, "Label5");
    nutrientTitleLabel->setWordWrap(true);
    for (QLabel* label : {nutrientsCaption, nutrientTitleLabel})
        label->installEventFilter(this);

    DRIPlanDetailView = new grid::GridView(grid::ViewKind::Table, nutrientPanel);
    DRIPlanDetailView->setObjectName(QStringLiteral("DRIPlanDetailView"));
    db::DataSet& rows = dm_.DRI_Plan_Detail;
    std::vector<grid::GridColumn> columns;
    // One column per DRI_Plan_Detail field, in field order, with defaults from the field before
    // the tweaks below.
    for (int i = 0; i < rows.fieldCount(); ++i) {
        grid::GridColumn c = grid::GridColumn::forField(rows.field(i));
        // The key and master key stay hidden and are kept out of the column chooser, so the user
        // can't bring them back.
        if (c.name == col::Key || c.name == col::MasterKey) {
            c.visible = false;
            c.chooserAllowed = false;
        } else if (c.name == col::Nutrient) {
            c.width = 220;
            c.editor.kind = grid::EditorKind::DropDownList;
            c.editor.items = people::driNutrientNames();
            // Only names from driNutrientNames() can be entered in this column.
            c.editor.fixedItems = true;
            c.editor.dropDownRows = 12;
        } else if (c.name == col::DRI_Value || c.name == col::DRI_Max_Value) {
            c.width = 110;
            c.editor.kind = grid::EditorKind::Number;
        } else if (c.name == col::Notes) {
            c.width = 300;
        }
        columns.push_back(c);
    }
    DRIPlanDetailView->setColumns(std::move(columns));
    DRIPlanDetailView->setDataSource(&dm_.DRI_Plan_Detail_DS);
    DRIPlanDetailView->setDesignDefaults();
    // The nutrient grid opens in multi-select, so Select All and Copy Selected work at once;
    // prepareNutrientMenu mirrors this in the menu's check mark.
    DRIPlanDetailView->setMultiSelect(true);
    DRIPlanDetailView->setNavigatorVisible(true);
    DRIPlanDetailView->setGridStyleSheet(grid::StyleSheet(grid::ViewKind::Table, QStringLiteral("DRIPlanDetStyle")));
    // Owned by the view through its QObject parent; nothing else keeps it.
    new FitColumns(DRIPlanDetailView);

    auto* layout = new QVBoxLayout(nutrientPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* captions = new QHBoxLayout;
    captions->addWidget(nutrientsCaption);
    captions->addWidget(nutrientTitleLabel, 1);
    layout->addLayout(captions);
    layout->addWidget(DRIPlanDetailView, 1);

    connect(DRIPlanDetailView, &grid::GridView::contextMenuRequested, nutrientMenu,
            [this](const QPoint& at) { nutrientMenu->popup(at); });
    connect(DRIPlanDetailView, &grid::GridView::error, this, [](const QString& m) { Dialogs::instance().error(m); });
}

// Applies the font picked for the title to both nutrient captions as well; the intro label keeps
// its own font.
void DriPlannerWindow::setLabelFont(const QFont& font) {
    for (QLabel* label : {titleLabel, nutrientsCaption, nutrientTitleLabel})
        label->setFont(font);
}

// Makes a plan current: the shown row whose key matches, or else the first shown row. The nutrient
// rows then go to their first row when there are any. An empty grid is left alone.
void DriPlannerWindow::focusPlan(std::optional<qint64> key) {
    const std::vector<int>& rows = shownRows(*DRIPlanView);
    if (rows.empty()) return;
    int target = rows.front();
    if (key) {
        db::DataSet& plan = dm_.DRI_Plan;
        const int keyIndex = plan.fieldByName(col::Key).index();
        for (int row : rows)
            if (plan.valueAt(row, keyIndex).toLongLong() == *key) {
                target = row;
                break;
            }
    }
    DRIPlanView->model()->setCurrentRow(target);
    if (!dm_.DRI_Plan_Detail.isEmpty()) dm_.DRI_Plan_Detail.first();
}

void DriPlannerWindow::showEvent(QShowEvent* event) {
    // Only a show started by the program, not one the window system sends on restore, refreshes
    // the captions and the age.
    QDialog::showEvent(event);
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { showPlanAndAge(); });
}

void DriPlannerWindow::showPlanAndAge() {
    // With no plans the captions keep whatever they held.
    if (!dm_.DRI_Plan.isEmpty()) SetPlanCaption(people::planCaption(dm_.DRI_Plan));
    ageLabel->setText(QStringLiteral("Yrs: ") + age_.years + QStringLiteral(" Mths: ") + age_.months);
}

void DriPlannerWindow::PlanBecameCurrent() {
    SetPlanCaption(people::planCaption(dm_.DRI_Plan));
}

// The same caption goes above the header and above the nutrient grid.
void DriPlannerWindow::SetPlanCaption(const QString& caption) {
    titleLabel->setText(caption);
    nutrientTitleLabel->setText(caption);
}

void DriPlannerWindow::done(int result) {
    // A done() reached again while closing is ignored. The flag is cleared after QDialog::done so
    // the next close works.
    if (closing_) return;
    // A text typed in a cell that cannot be read keeps the window open, the text in its cell.
    if (!finishPlanEditing()) return;
    closing_ = true;
    // The window closes even when finishClosing stops early; only the storing of the grid layouts
    // is then skipped.
    ui::runGuarded([this] {
        placement->store();
        finishClosing();
    });
    QDialog::done(result);
    closing_ = false;
}

bool DriPlannerWindow::finishPlanEditing() {
    // False when a text typed in a cell cannot be read: the caller stops, the text stays in its cell.
    return DRIPlanView->finishEditing() && DRIPlanDetailView->finishEditing();
}

// Stores each grid's layout and style, or, for a grid whose Reset Grid was confirmed, deletes its
// files so the next opening falls back to the coded defaults. The styles subfolder has to exist
// first, or nothing is stored.
void DriPlannerWindow::finishClosing() {
    if (!finishPlanEditing()) return;
    if (!people::settlePlanEdits(dm_, people::PlanSettle::Close)) return;
    if (!grid::ensureSettingsSubfolder(QStringLiteral("styles"))) return;
    // The references bind to the namespace-level GridFiles constants, so they outlive this array.
    const struct {
        bool store;
        grid::GridView* view;
        const grid::GridFiles& files;
    } grids[] = {{savePlanLayout_, DRIPlanView, PlanFiles},
                 {saveNutrientLayout_, DRIPlanDetailView, PlanDetailFiles}};
    for (const auto& g : grids) {
        if (g.store)
            grid::storeGridFiles(*g.view, g.files);
        else
            grid::deleteGridFiles(g.files);
    }
}

// Asks with the person's name and the state of the clear box, then writes the current plan's
// nutrient rows into the person's goals, clearing first when asked, and closes with accept(). A No
// gets a "Cancelled..." note.
void DriPlannerWindow::updateGoals() {
    if (!finishPlanEditing()) return;
    if (!people::settlePlanEdits(dm_, people::PlanSettle::UpdateGoals)) return;
    const QString name = dm_.PersonDB.fieldByName(col::Person).asString();
    if (!Dialogs::instance().yesNo(people::updateGoalsQuestion(name, clearGoalsCheck->isChecked()))) {
        Dialogs::instance().information(QStringLiteral("Cancelled..."));
        return;
    }
    people::applyPlanToGoals(dm_.PersonDB, dm_.DRI_Plan_Detail, clearGoalsCheck->isChecked());
    accept();
}

void DriPlannerWindow::resetDisplayDefaults() {
    if (!Dialogs::instance().yesNo(QStringLiteral(
            "This choice will reset the gradient, the gradient text, \rthe position of the window and the height "
            "of the panels. \rDo you want to reset those components back to factory defaults?")))
        return;
    // Turned off before the ini file is removed, since close() leads to done(), which calls
    // placement->store().
    placement->setActive(false);
    const QString ini = placement->iniFile();
    if (QFile::exists(ini)) QFile::remove(ini);
    close();
}

void DriPlannerWindow::openReports() {
    if (!finishPlanEditing()) return;
    if (!people::settlePlanEdits(dm_, people::PlanSettle::ReportingModule)) return;
    // Starts the reporting module with no arguments.
    common::startReport({});
}

void DriPlannerWindow::printDRIPlans() {
    if (!finishPlanEditing()) return;
    if (!people::settlePlanEdits(dm_, people::PlanSettle::DRIPlansReport)) return;
    // This report starts without looking for a running reporting module.
    ui::Starter::start(QString::fromLatin1(common::reportingProgram), {QStringLiteral("DRI_Plans")});
}

void DriPlannerWindow::showHelp() {
    ui::HelpRouter::showTopic(QStringLiteral("TheDRIPlanner"));
}

void DriPlannerWindow::preparePlanMenu() {
    planMultiSelect->setChecked(DRIPlanView->multiSelect());
    // Expand All and Collapse All are only enabled while the plan grid is grouped.
    expandAllAction->setEnabled(DRIPlanView->isGrouped());
    collapseAllAction->setEnabled(DRIPlanView->isGrouped());
}

void DriPlannerWindow::prepareNutrientMenu() {
    nutrientMultiSelect->setChecked(DRIPlanDetailView->multiSelect());
    // Paste is enabled only when the copy table is active and holds at least one row.
    pasteAction->setEnabled(DRICopy_->active() && !DRICopy_->isEmpty());
}

void DriPlannerWindow::expandPlans() {
    DRIPlanView->expandAll();
}

void DriPlannerWindow::collapsePlans() {
    DRIPlanView->collapseAll();
}

void DriPlannerWindow::editPlanStyle() {
    common::EditGridStyleSheet(*DRIPlanView);
}

void DriPlannerWindow::editNutrientStyle() {
    common::EditGridStyleSheet(*DRIPlanDetailView);
}

void DriPlannerWindow::resetPlanGrid() {
    if (!Dialogs::instance().yesNo(ResetGridQuestion.arg(QStringLiteral("DRI Plan")))) return;
    // The cleared flag makes finishClosing delete this grid's files instead of storing them, so
    // the window has to close for the reset to happen.
    savePlanLayout_ = false;
    close();
}

void DriPlannerWindow::resetNutrientGrid() {
    if (!Dialogs::instance().yesNo(ResetGridQuestion.arg(QStringLiteral("DRI Plan Nutrients")))) return;
    saveNutrientLayout_ = false;
    close();
}

void DriPlannerWindow::selectAllNutrients() {
    DRIPlanDetailView->selectAll();
}

void DriPlannerWindow::copySelectedNutrients() {
    // Copies the selected nutrient rows, in shown order, into DRICopy_. With nothing selected it
    // only shows a message.
    db::DataSet& rows = dm_.DRI_Plan_Detail;
    const QVariantList keys = selectedKeys(*DRIPlanDetailView, rows);
    if (keys.isEmpty()) {
        Dialogs::instance().information(
            QStringLiteral("There are no rows selected. You must select at least one row to copy... Try again."));
        return;
    }
    // Both guards hold until the method returns: a busy cursor, and the nutrient grid kept from
    // updating while rows change.
    ui::BusyCursor busy;
    grid::UpdateGuard still(*DRIPlanDetailView);
    people::copyNutrientRows(rows, keys, *DRICopy_);
}

QVariantList DriPlannerWindow::selectedPlanKeys() const {
    // Empty while the plan grid is not in multi-select, even when a row is highlighted.
    if (!DRIPlanView->multiSelect()) return {};
    return selectedKeys(*DRIPlanView, dm_.DRI_Plan);
}

void DriPlannerWindow::importExport() {
    // Modal, and lives only for this call; it reaches the plans through this window.
    DriPlanFileDialog io(dm_, *this, this);
    io.exec();
}

// Has no emptiness check of its own; the Paste entry is disabled while DRICopy_ is empty.
void DriPlannerWindow::pasteNutrients() {
    ui::BusyCursor busy;
    grid::UpdateGuard still(*DRIPlanDetailView);
    people::pasteNutrientRows(*DRICopy_, dm_.DRI_Plan_Detail);
}

void DriPlannerWindow::deleteSelectedNutrients() {
    DRIPlanDetailView->deleteSelected();
}

void DriPlannerWindow::openPlanWebsite() {
    // Spaces around the link are trimmed, so a blank field counts as empty and gets an explanation
    // instead.
    const QString link = dm_.DRI_Plan.fieldByName(col::Web_Link).asString().trimmed();
    if (link.isEmpty()) {
        Dialogs::instance().information(QStringLiteral(
            "If you had a website address in the Web_Link field, this button would start your default browser "
            "and go to that page."));
        return;
    }
    // A plan's text arrives from files: only a web address is handed on.
    ui::openWebAddress(link);
}

void DriPlannerWindow::pickGradient() {
    ui::SetGradient(gradient, this);
}

void DriPlannerWindow::pickTitleFont() {
    // Cancelling the font dialog yields no font and changes nothing.
    if (const std::optional<QFont> font = Dialogs::instance().font(titleLabel->font())) setLabelFont(*font);
}

void DriPlannerWindow::pickIntroFont() {
    if (const std::optional<QFont> font = Dialogs::instance().font(introLabel->font()))
        introLabel->setFont(*font);
}

// A double-click on the title or either nutrient caption picks the shared title font. A single
// press on the intro text picks its own font. Both events are consumed; every other event goes on
// to QDialog.
bool DriPlannerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == titleLabel || watched == nutrientsCaption || watched == nutrientTitleLabel)) {
        ui::runGuarded([this] { pickTitleFont(); });
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress && watched == introLabel) {
        ui::runGuarded([this] { pickIntroFont(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void DriPlannerWindow::showUpdateGoals(bool shown) {
    // Shows the person, sex, age and Update Goals panel only when the planner is opened for
    // picking.
    updateGoalsPanel->setVisible(shown);
}

namespace pelmo::people {

namespace {

// Creates the planner, registers it for the plan events while it is shown and frees it.
void runPlanner(QWidget* parent, DataModule& dm, const AgeLabels& age, bool picking,
                std::optional<qint64> plan = std::nullopt) {
    // On the stack: exec() is modal, and the window is freed on return. `held` is destroyed first,
    // so the registration ends before the window does.
    DriPlannerWindow planner(dm, age, parent);
    const db::Subscription held = dm.windows.driPlanner.add(planner);
    planner.showUpdateGoals(picking);
    planner.focusPlan(plan);
    planner.exec();
}

} // namespace

// Opens the planner for picking, with the Update Goals panel, and without settling the person's
// edits first.
void PickDRIDefaults(QWidget* parent, DataModule& dm, const AgeLabels& age) {
    runPlanner(parent, dm, age, true);
}

void OpenDRIPlanner(QWidget* parent, DataModule& dm, const AgeLabels& age) {
    // The person's pending edits must settle before the planner opens; a refusal leaves it closed.
    if (!pelmo::common::settlePersonEdit(dm.PersonDB, pelmo::common::Settle::BeforeGoalCommand)) return;
    runPlanner(parent, dm, age, false);
}

// Builds a plan from the current person's goals, after the person's edits settle and the user
// confirms. The plan is named from the age caption and years and stamped with the current time.
// The planner then opens on that plan.
void MakeIntoDRIPlan(QWidget* parent, DataModule& dm, const AgeLabels& age) {
    if (!pelmo::common::settlePersonEdit(dm.PersonDB, pelmo::common::Settle::BeforeGoalCommand)) return;
    if (!Dialogs::instance().yesNo(QStringLiteral("This option will take the current person's Goals and build a plan "
                                                  "\rin the DRI Planner. Do you want to do this?"))) {
        Dialogs::instance().information(QStringLiteral("Cancelled..."));
        return;
    }
    std::optional<qint64> key;
    {
        // The busy cursor lasts only while the plan is made, so it is gone before any message
        // below.
        ui::BusyCursor busy;
        key = makePlanFromGoals(dm, age.yearsCaption + QStringLiteral(" ") + age.years, QDateTime::currentDateTime());
    }
    if (!key) return;
    // locate makes the new plan the current DRI_Plan row; when the key isn't found, the planner is
    // not opened.
    if (!dm.DRI_Plan.locate(col::Key, *key)) {
        Dialogs::instance().information(QStringLiteral("Did not find that key. No DRI plan was created.."));
        return;
    }
    runPlanner(parent, dm, age, false, key);
}

} // namespace pelmo::people
