/*
 * Maintains the Daily Value plans in a master grid and each plan's nutrient daily values in a
 * detail grid, stacked in a vertical splitter. The detail's Nutrient column is a fixed drop-down
 * of nutrient names, and a cell button on the web link column opens the plan's address. Report
 * commands and closing first finish the grids' typing and settle the uncommitted edits of both
 * tables, the master before the detail. On close, each grid's layout files are stored or, after a
 * reset, deleted, and WindowState remembers the detail panel's height. manageDailyValuePlans runs
 * the window modally, once per instance pointer.
 */
#include "foods/dv_plan_editor.h"

#include "common/pending_edit.h"
#include "common/report_starter.h"
#include "common/style_sheet_editor.h"
#include "datamodule/datamodule.h"
#include "platform/db/error.h"
#include "platform/grid/field_link.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/links.h"
#include "platform/ui/menu_table.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"
#include "schema/nutrients.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

using pelmo::ui::Dialogs;

namespace {

// Layout and style files per grid, kept apart so that each grid can be reset on its own.
const grid::GridFiles PlanFiles{QStringLiteral("DailyValueView146.ini"), QStringLiteral("styles/DailyValueStyle.ini")};
const grid::GridFiles NutrientFiles{QStringLiteral("DVDetView146.ini"), QStringLiteral("styles/DVDetStyle.ini")};

// %1 takes the grid's name, so each reset asks about the grid it concerns.
QString resetQuestion(const char* grid) {
    return QStringLiteral("Performing this function will reset the %1 to factory defaults. \rIt will reset the "
                          "grid's columns' placements and also the grid's style (theme).\rIn order to do this, "
                          "this window will be closed. When you restart it, the defaults will be set.\rPerforming "
                          "this function does not cause you to lose any data.\rDo you wish to continue?")
        .arg(QString::fromLatin1(grid));
}

// The caption is set only when one is given; every column starts 140 wide and is adjusted
// afterwards by index.
grid::GridColumn column(const QString& field, const char* caption = nullptr) {
    grid::GridColumn c;
    c.name = c.fieldName = field;
    if (caption) c.caption = QString::fromLatin1(caption);
    c.width = 140;
    return c;
}

} // namespace

// Every nutrient except Grams_g, the same exclusion the food editor's nutrientColumn makes, sorted
// without regard to letter case so the drop-down reads alphabetically.
QStringList DailyValuePlanEditor::nutrientNames() {
    QStringList names;
    for (const pelmo::NutrientInfo& n : pelmo::nutrientBlock())
        if (n.id != pelmo::Nutrient::Grams_g) names << QString::fromLatin1(n.name);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

DailyValuePlanEditor::DailyValuePlanEditor(DataModule& data, QWidget* owner) : QDialog(owner), data_(data) {
    setObjectName(QStringLiteral("FormDailyValues"));
    setWindowTitle(QStringLiteral("Percent Daily Value Plan Editor"));

    auto* menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MainMenu1"));
    pelmo::ui::addEntries(
        this, menu,
        {
            pelmo::ui::subMenu(
                {}, QStringLiteral("&Reports"),
                {
                    pelmo::ui::command(QStringLiteral("ReportingModule1"),
                                       QStringLiteral("&Reporting Module"), [this] { openReports(); }),
                    pelmo::ui::separator(),
                    pelmo::ui::command(QStringLiteral("PercentDailyValuePlans1"),
                                       QStringLiteral("&Percent Daily Value Plans"),
                                       [this] { printDailyValuePlans(); }),
                }),
            pelmo::ui::command(QStringLiteral("Exit1"), QStringLiteral("E&xit"), [this] { close(); }),
        });

    introLabel = new QLabel(
        QStringLiteral("This table contains the DRI's for the \"Percent Daily Values\" found on Food "
                       "Labels. \nThe values entered here should be based on a 2000 calorie diet."),
        this);
    introLabel->setObjectName(QStringLiteral("Label1"));
    introLabel->setWordWrap(true);
    helpButton = pelmo::ui::newButton(this, QStringLiteral("cxButton1"), QStringLiteral("&Help"));
    closeButton = pelmo::ui::newButton(this, QStringLiteral("cxButton3"), QStringLiteral("&Close"));
    connect(helpButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &DailyValuePlanEditor::showHelp));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    auto* master = new QLabel(QStringLiteral("MASTER:"), this);
    master->setObjectName(QStringLiteral("Label2"));
    auto* plan = new QLabel(QStringLiteral("Plan:"), this);
    plan->setObjectName(QStringLiteral("Label3"));
    planLabel = new QLabel(this);
    planLabel->setObjectName(QStringLiteral("cxDBLabel1"));
    QFont bold = planLabel->font();
    bold.setBold(true);
    planLabel->setFont(bold);
    master->setFont(bold);
    // The label follows the current DailyValue row's Description, naming the plan whose nutrients
    // the detail grid shows.
    grid::FieldLink::bind(planLabel, &data_.DailyValue_DS, pelmo::col::Description);

    planView = new grid::GridView(grid::ViewKind::Banded, this);
    planView->setObjectName(QStringLiteral("DailyValueView"));
    {
        // The indices below depend on this order: 0 is Key, hidden; 1 is Description, in the first
        // band; 2 is WebLink, with a cell button; 3 is Notes, a memo. WebLink and Notes share the
        // second band.
        std::vector<grid::GridColumn> columns{column(pelmo::col::Key), column(pelmo::col::Description),
                                              column(pelmo::col::WebLink), column(pelmo::col::Notes)};
        columns[0].visible = false;
        columns[1].band = 0;
        columns[1].width = 220;
        columns[2].band = columns[3].band = 1;
        columns[2].width = 260;
        columns[2].editor.button = true;
        columns[3].editor.kind = grid::EditorKind::Memo;
        columns[3].width = 260;
        planView->setColumns(std::move(columns));
        planView->setBands({grid::Band{QString(), true}, grid::Band{QString(), false}});
        planView->setBandHeadersVisible(false);
    }
    planView->setDataSource(&data_.DailyValue_DS);
    planView->setSort({{pelmo::col::Description, false}});
    planView->setGroupByBoxVisible(false);
    planView->setNavigatorVisible(true);
    planView->setDesignDefaults();
    planMenu = gridMenu(planView, "PopupMenu1", &DailyValuePlanEditor::resetPlanGrid);
    // The cell button reacts only in the web link column, whose name is compared without regard to
    // letter case.
    connect(planView, &grid::GridView::cellButtonClicked, this, [this](int, const QString& column) {
        if (column.compare(pelmo::col::WebLink, Qt::CaseInsensitive) == 0)
            pelmo::ui::runGuarded([this] { openPlanWebsite(); });
    });

    detailPanel = new QWidget(this);
    detailPanel->setObjectName(QStringLiteral("Panel2"));
    auto* detail = new QLabel(QStringLiteral("DETAIL:"), detailPanel);
    detail->setObjectName(QStringLiteral("Label4"));
    detail->setFont(bold);
    auto* enter =
        new QLabel(QStringLiteral("Enter all nutrients and their daily values for the selected plan here:"),
                   detailPanel);
    enter->setObjectName(QStringLiteral("Label5"));
    nutrientView = new grid::GridView(grid::ViewKind::Table, detailPanel);
    nutrientView->setObjectName(QStringLiteral("DVDET_VIEW"));
    {
        // Key and MasterKey are hidden. Nutrient takes only the listed names because fixedItems is
        // set, and Daily Value is a number editor.
        std::vector<grid::GridColumn> columns{
            column(pelmo::col::Key), column(pelmo::col::MasterKey), column(pelmo::col::Nutrient),
            column(pelmo::col::DailyValue, "Daily Value"), column(pelmo::col::Notes)};
        columns[0].visible = columns[1].visible = false;
        columns[2].editor.kind = grid::EditorKind::DropDownList;
        columns[2].editor.items = nutrientNames();
        columns[2].editor.dropDownRows = 16;
        columns[2].editor.fixedItems = true;
        columns[2].width = 200;
        columns[3].editor.kind = grid::EditorKind::Number;
        columns[4].width = 260;
        nutrientView->setColumns(std::move(columns));
    }
    nutrientView->setDataSource(&data_.DVDet_DS);
    nutrientView->setGroupByBoxVisible(false);
    nutrientView->setGroupingAllowed(false);
    nutrientView->setNavigatorVisible(true);
    nutrientView->setDesignDefaults();
    nutrientMenu = gridMenu(nutrientView, "PopupMenu2", &DailyValuePlanEditor::resetNutrientGrid);
    // Errors from either grid are shown in the same error dialog.
    for (grid::GridView* view : {planView, nutrientView})
        connect(view, &grid::GridView::error, this, [](const QString& m) { Dialogs::instance().error(m); });

    auto* panel = new QVBoxLayout(detailPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QHBoxLayout;
    caption->addWidget(detail);
    caption->addWidget(enter, 1);
    panel->addLayout(caption);
    panel->addWidget(nutrientView, 1);

    auto* top = new QWidget(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QGridLayout;
    header->addWidget(introLabel, 0, 0, 1, 3);
    header->addWidget(helpButton, 0, 3);
    header->addWidget(closeButton, 0, 4);
    header->addWidget(master, 1, 0);
    header->addWidget(plan, 1, 1);
    header->addWidget(planLabel, 1, 2, 1, 3);
    header->setColumnStretch(2, 1);
    topLayout->addLayout(header);
    topLayout->addWidget(planView, 1);

    splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("cxSplitter1"));
    splitter->addWidget(top);
    splitter->addWidget(detailPanel);
    splitter->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addWidget(splitter, 1);
    resize(820, 640);
    splitter->setSizes({330, 290});

    placement = new pelmo::ui::WindowState(this);
    placement->setLoadMessage(pelmo::ui::WindowState::LoadMessage::Section);
    // Only a stored height between 0 and the splitter's height is applied. Example: 290 in a
    // 620-high splitter gives sizes of 330 and 290; any other value keeps the default sizes.
    placement->addInt(
        QStringLiteral("Panel2.Height"), [this] { return detailPanel->height(); },
        [this](int height) {
            const int total = splitter->height();
            if (height > 0 && height < total) splitter->setSizes({total - height, height});
        });
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146DailyValue.ini")));
    grid::loadGridFiles(*planView, PlanFiles);
    grid::loadGridFiles(*nutrientView, NutrientFiles);
}

// Each grid gets its own popup, whose Reset Grid entry calls the member given, so only that grid's
// files are reset.
QMenu* DailyValuePlanEditor::gridMenu(grid::GridView* view, const char* name,
                                      void (DailyValuePlanEditor::*reset)()) {
    auto* popup = new QMenu(this);
    popup->setObjectName(QString::fromLatin1(name));
    pelmo::ui::addEntries(
        this, popup,
        {
            pelmo::ui::command({}, QStringLiteral("Style Editor"),
                               [view] { pelmo::common::EditGridStyleSheet(*view); }),
            pelmo::ui::command({}, QStringLiteral("Reset Grid"), [this, reset] { (this->*reset)(); }),
        });
    connect(view, &grid::GridView::contextMenuRequested, this, [popup](const QPoint& at) { popup->popup(at); });
    return popup;
}

void DailyValuePlanEditor::settlePendingEdits() {
    // A text typed in a cell that cannot be read stops the command that asked, as a refused post does.
    if (!planView->finishEditing() || !nutrientView->finishEditing()) throw db::Abort();
    // The master table is settled before its details.
    pelmo::common::settlePendingEdit(
        data_.DailyValue, QStringLiteral("The Percent Daily Values table has changes that are uncomitted. "
                                         "Do you want to save those changes?"));
    pelmo::common::settlePendingEdit(
        data_.DailyValueDetail,
        QStringLiteral(
            "The Percent Daily Values Nutrients table has changes that are uncomitted. Do you want to "
            "save those changes?"));
}

void DailyValuePlanEditor::openPlanWebsite() {
    // Reads the current plan's WebLink; surrounding spaces are removed, so an address of only
    // blanks counts as empty.
    const QString address = data_.DailyValue.fieldByName(pelmo::col::WebLink).asString().trimmed();
    if (address.isEmpty()) {
        Dialogs::instance().information(QStringLiteral("If you had a website address in the Website field, this "
                                                       "button would start your default browser and go to that page."));
        return;
    }
    // Plans arrive in data files: only a web address is handed on.
    pelmo::ui::openWebAddress(address);
}

void DailyValuePlanEditor::printDailyValuePlans() {
    // Pending edits are settled first so the report reads saved data; an Abort stops the report
    // from starting.
    settlePendingEdits();
    pelmo::common::startReport({QStringLiteral("Daily_Values_Plans")});
}

void DailyValuePlanEditor::openReports() {
    settlePendingEdits();
    pelmo::common::startReport({});
}

void DailyValuePlanEditor::showHelp() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("DailyValuesPlansForFoodLa"));
}

void DailyValuePlanEditor::resetPlanGrid() {
    if (!Dialogs::instance().yesNo(resetQuestion("Daily Values grid"))) return;
    // Only this grid is marked for reset; the nutrient grid is still stored at close.
    planGrid_ = GridAtClose::Reset;
    close();
}

void DailyValuePlanEditor::resetNutrientGrid() {
    if (!Dialogs::instance().yesNo(resetQuestion("Daily Values Nutrients grid"))) return;
    nutrientGrid_ = GridAtClose::Reset;
    close();
}

void DailyValuePlanEditor::done(int result) {
    // A text typed in a cell that cannot be read keeps the window open, the text in its cell.
    if (!planView->finishEditing() || !nutrientView->finishEditing()) return;
    pelmo::ui::runGuarded([this] { finishClosing(); });
    QDialog::done(result);
}

// Settles the pending edits of both tables, then for each grid deletes its files when marked for
// reset and stores them otherwise.
void DailyValuePlanEditor::finishClosing() {
    settlePendingEdits();
    const std::pair<grid::GridView*, std::pair<GridAtClose, const grid::GridFiles*>> grids[] = {
        {planView, {planGrid_, &PlanFiles}}, {nutrientView, {nutrientGrid_, &NutrientFiles}}};
    for (const auto& [view, what] : grids) {
        if (what.first == GridAtClose::Reset)
            grid::deleteGridFiles(*what.second);
        else
            grid::storeGridFiles(*view, *what.second);
    }
}

namespace pelmo::foods {

// instance is non-null only during the modal run of the stack editor, so a second call made
// meanwhile with the same pointer returns without opening another window.
void manageDailyValuePlans(DataModule& data, QWidget* owner, QPointer<DailyValuePlanEditor>& instance) {
    if (instance) return;
    DailyValuePlanEditor editor(data, owner);
    instance = &editor;
    pelmo::ui::execAbove(editor, owner);
    instance = nullptr;
}

} // namespace pelmo::foods
