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

int SaveDRIPlanLayout = 0;
int SaveDRIPlanDetLayout = 0;

using pelmo::ui::Dialogs;
using pelmo::ui::newLabel;
using namespace pelmo;

namespace {

const grid::GridFiles PlanFiles{QStringLiteral("DRIPlan146.ini"), QStringLiteral("styles/DRIPlanStyle.ini")};
const grid::GridFiles PlanDetailFiles{QStringLiteral("DRIPlanDet146.ini"),
                                      QStringLiteral("styles/DRIPlanDetStyle.ini")};

const QString ResetGridQuestion = QStringLiteral(
    "Performing this function will reset the %1 grid to factory defaults. \rIt will reset the grid's columns' "
    "placements and also the grid's style.\rIn order to do this, this window must be closed. When you reopen "
    "it, the defaults will be set.\rNote: This does not cause you to lose any data, it only affects the "
    "cosmetic appearance of the grid.\rDo you wish to continue?");

// The grid's rows in the order it shows them (data set positions).
const std::vector<int>& shownRows(const grid::GridView& view) {
    return view.rows()->rowsInOrder();
}

// The keys of the grid's selected rows in the order the grid shows them, whatever order they were
// picked in.
QVariantList selectedKeys(const grid::GridView& view, db::DataSet& rows) {
    std::vector<int> selected = view.selectedPositions();
    const std::vector<int>& shown = shownRows(view);
    auto place = [&shown](int p) { return std::find(shown.begin(), shown.end(), p) - shown.begin(); };
    std::stable_sort(selected.begin(), selected.end(), [&](int a, int b) { return place(a) < place(b); });
    const int keyIndex = rows.fieldByName(col::Key).index();
    QVariantList keys;
    for (int p : selected)
        keys << rows.valueAt(p, keyIndex);
    return keys;
}

// The nutrient grid's columns share its width, each in proportion to the width it has.
class FitColumns : public QObject {
public:
    explicit FitColumns(grid::GridView* view) : QObject(view), view_(view) {
        view->treeView()->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) fit();
        return QObject::eventFilter(watched, event);
    }

private:
    void fit() {
        const QStringList shown = view_->visibleColumns();
        int total = 0;
        for (const QString& c : shown)
            total += std::max(1, view_->columnWidth(c));
        const int room = view_->treeView()->viewport()->width();
        if (total <= 0 || room <= 0 || total == room) return;
        int left = room;
        for (qsizetype i = 0; i < shown.size(); ++i) {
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

DriPlannerWindow::DriPlannerWindow(TDataModule2& dm, people::AgeLabels age, QWidget* parent)
    : QDialog(parent), dm_(dm), age_(std::move(age)),
      DRICopy_(std::make_unique<memdata::MemTable>("DRICopy")) {
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(QStringLiteral("Dietary Reference Intakes Planner"));
    setSizeGripEnabled(true);
    resize(1100, 700);
    SaveDRIPlanLayout = 1;
    SaveDRIPlanDetLayout = 1;

    buildMenus();
    buildHeader();
    buildPlanGrid();
    buildDetailGrid();
    PopupMenu2Popup(); // Paste waits for a copy

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setToolTip(QStringLiteral("Drag this up and down to resize the grids"));
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(DRIPlanView);
    Splitter1->addWidget(Panel3);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setSizes({330, 250});

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(EsGradient1);
    layout->addWidget(Splitter1, 1);

    FormStorage1 = new ui::WindowState(this);
    FormStorage1->setLoadMessage(ui::WindowState::LoadMessage::Section);
    FormStorage1->addGradient(EsGradient1);
    FormStorage1->addFont(
        QStringLiteral("Label1.Font"), [this] { return Label1->font(); },
        [this](const QFont& font) { Label1->setFont(font); });
    FormStorage1->addFont(Label2);
    FormStorage1->addInt(
        QStringLiteral("Panel3.Height"), [this] { return Panel3->height(); },
        [this](int height) {
            const int total = std::max(Splitter1->height(), height + 60);
            Splitter1->setSizes({std::max(1, total - height), height});
        });
    FormStorage1->setIniFile(ui::ProgramFolder::filePath(QStringLiteral("pm146dri.ini")));

    grid::loadGridFiles(*DRIPlanView, PlanFiles);
    grid::loadGridFiles(*DRIPlanDetailView, PlanDetailFiles);
}

DriPlannerWindow::~DriPlannerWindow() = default;

void DriPlannerWindow::buildMenus() {
    using ui::checkItem;
    using ui::command;
    using ui::separator;
    using ui::subMenu;
    const auto run = [this](void (DriPlannerWindow::*handler)()) {
        return [this, handler] { (this->*handler)(); };
    };
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    ui::addEntries(this, MainMenu1,
                   {subMenu("Options1", "&Options",
                            {command("ResetDisplayDefaults1", "Reset Display Defaults",
                                     run(&DriPlannerWindow::ResetDisplayDefaults1Click)),
                             command("Exit1", "&Exit", [this] { close(); })}),
                    command("ImportExport1", "Import/Export", run(&DriPlannerWindow::ImportExport1Click)),
                    subMenu("Reports1", "Reports",
                            {command("ReportingModule1", "Reporting Module",
                                     run(&DriPlannerWindow::ReportingModule1Click)),
                             command("DRIPlans1", "DRI Plans", run(&DriPlannerWindow::DRIPlans1Click))}),
                    command("Help1", "&Help", run(&DriPlannerWindow::Help1Click)),
                    command("Exit2", "E&xit", [this] { close(); })});

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    ui::addEntries(
        this, PopupMenu1,
        {checkItem(
             "MultiSelectMode1", "Multi Select Mode",
             [this] { DRIPlanView->setMultiSelect(!DRIPlanView->multiSelect()); }, false, &MultiSelectMode1),
         command("ExpandAll1", "Expand All", run(&DriPlannerWindow::ExpandAll1Click), &ExpandAll1),
         command("CollapseAll1", "Collapse All", run(&DriPlannerWindow::CollapseAll1Click), &CollapseAll1),
         separator(), command("StyleEditor1", "Style Editor", run(&DriPlannerWindow::StyleEditor1Click)),
         command("ResetGrid1", "Reset Grid", run(&DriPlannerWindow::ResetGrid1Click))});
    connect(PopupMenu1, &QMenu::aboutToShow, this, &DriPlannerWindow::PopupMenu1Popup);

    QAction* copySelected = nullptr;
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    ui::addEntries(
        this, PopupMenu2,
        {checkItem(
             "MultiSelectMode2", "Multi Select Mode",
             [this] { DRIPlanDetailView->setMultiSelect(!DRIPlanDetailView->multiSelect()); }, false,
             &MultiSelectMode2),
         command("SelectAll1", "Select All", run(&DriPlannerWindow::SelectAll1Click)), separator(),
         command("CopySelected1", "Copy Selected", run(&DriPlannerWindow::CopySelected1Click), &copySelected),
         command("Paste1", "Paste", run(&DriPlannerWindow::Paste1Click), &Paste1), separator(),
         command("DeleteSelection1", "Delete Selection", run(&DriPlannerWindow::DeleteSelection1Click)),
         separator(), command("StyleEditor2", "Style Editor", run(&DriPlannerWindow::StyleEditor2Click)),
         command("ResetGrid2", "Reset Grid", run(&DriPlannerWindow::ResetGrid2Click))});
    connect(PopupMenu2, &QMenu::aboutToShow, this, ui::guarded(this, &DriPlannerWindow::PopupMenu2Popup));
    // Paste follows the copy as it is made (after the copy's own handler), not only as the menu opens.
    connect(copySelected, &QAction::triggered, this, ui::guarded(this, &DriPlannerWindow::PopupMenu2Popup));
}

void DriPlannerWindow::buildHeader() {
    EsGradient1 = new ui::GradientPanel(this);
    EsGradient1->setObjectName(QStringLiteral("EsGradient1"));
    EsGradient1->setFromColor(QColor(0x00, 0x80, 0x80));
    EsGradient1->setToColor(QColor(0x00, 0xFF, 0xFF));
    Label1 = newLabel(EsGradient1, "Label1",
                      QStringLiteral("Dietary Reference Intakes or Recommended Daily Intakes Planner"));
    QFont title = Label1->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.4);
    Label1->setFont(title);
    Label1->setWordWrap(true);
    Label2 = newLabel(EsGradient1, "Label2",
                      QStringLiteral("These tables contain DRI's, RDA's or nutritional defaults.\nYou can add your "
                                     "own plans and customize them for \nvarious specialized diets. "));
    for (QLabel* label : {Label1, Label2})
        label->installEventFilter(this);

    Panel4 = new QWidget(EsGradient1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setAutoFillBackground(true);
    DBText1 = newLabel(Panel4, "DBText1");
    DBText2 = newLabel(Panel4, "DBText2");
    grid::FieldLink::bind(DBText1, &dm_.PersonDB_DS, col::Person);
    grid::FieldLink::bind(DBText2, &dm_.PersonDB_DS, col::Sex);
    Label6 = newLabel(Panel4, "Label6");
    cxCheckBox1 = new QCheckBox(QStringLiteral("Clear all nutrient fields first"), Panel4);
    cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
    cxCheckBox1->setChecked(true);
    cxButton1 = ui::newButton(Panel4, QStringLiteral("cxButton1"), QStringLiteral("Update Goals"));
    auto* picking = new QGridLayout(Panel4);
    picking->addWidget(newLabel(Panel4, "Label3", QStringLiteral("Person:")), 0, 0);
    picking->addWidget(DBText1, 0, 1);
    picking->addWidget(newLabel(Panel4, "Label7", QStringLiteral("Sex:")), 1, 0);
    picking->addWidget(DBText2, 1, 1);
    picking->addWidget(newLabel(Panel4, "Label8", QStringLiteral("Age:")), 2, 0);
    picking->addWidget(Label6, 2, 1);
    picking->addWidget(cxCheckBox1, 0, 2);
    picking->addWidget(cxButton1, 1, 2, 2, 1);
    Panel4->hide(); // shown by the opener that picks

    auto* words = new QVBoxLayout;
    words->addWidget(Label1);
    words->addWidget(Label2);
    auto* row = new QHBoxLayout(EsGradient1);
    row->addLayout(words, 1);
    row->addWidget(Panel4);

    connect(cxButton1, &QPushButton::clicked, this, ui::guarded(this, &DriPlannerWindow::cxButton1Click));
    connect(EsGradient1, &ui::GradientPanel::doubleClicked, this,
            ui::guarded(this, &DriPlannerWindow::EsGradient1DblClick));
}

void DriPlannerWindow::buildPlanGrid() {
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
            c.editor.sortedItems = true;
        } else if (c.name == col::Web_Link) {
            c.editor.button = true;
        } else if (c.name == col::Notes) {
            c.editor.kind = grid::EditorKind::Memo;
        }
    }
    DRIPlanView->setColumns(std::move(columns));
    DRIPlanView->setBands({{QString(), true}, {QString()}});
    DRIPlanView->setDataSource(&dm_.DRI_Plan_DS);
    DRIPlanView->setSort({{col::Plan_Name, false},
                          {col::Gender, false},
                          {col::Category, false},
                          {col::Medical_Condition, false},
                          {col::Sort_Order, false}});
    DRIPlanView->setDesignDefaults();
    DRIPlanView->setNavigatorVisible(true);
    DRIPlanView->setGridStyleSheet(grid::StyleSheet(grid::ViewKind::Banded, QStringLiteral("DRIPlanStyle")));

    connect(DRIPlanView, &grid::GridView::contextMenuRequested, PopupMenu1,
            [this](const QPoint& at) { PopupMenu1->popup(at); });
    connect(DRIPlanView, &grid::GridView::error, this, [](const QString& m) { Dialogs::instance().error(m); });
    connect(DRIPlanView, &grid::GridView::cellButtonClicked, this, [this](int, const QString& column) {
        if (column.compare(col::Web_Link, Qt::CaseInsensitive) == 0) ui::runGuarded([this] { Web_LinkButtonClick(); });
    });
}

void DriPlannerWindow::buildDetailGrid() {
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Label4 = newLabel(Panel3, "Label4", QStringLiteral("Nutrients in this plan:"));
    Label5 = newLabel(Panel3, "Label5");
    Label5->setWordWrap(true);
    for (QLabel* label : {Label4, Label5})
        label->installEventFilter(this);

    DRIPlanDetailView = new grid::GridView(grid::ViewKind::Table, Panel3);
    DRIPlanDetailView->setObjectName(QStringLiteral("DRIPlanDetailView"));
    db::DataSet& rows = dm_.DRI_Plan_Detail;
    std::vector<grid::GridColumn> columns;
    for (int i = 0; i < rows.fieldCount(); ++i) {
        grid::GridColumn c = grid::GridColumn::forField(rows.field(i));
        if (c.name == col::Key || c.name == col::MasterKey) {
            c.visible = false;
            c.chooserAllowed = false;
        } else if (c.name == col::Nutrient) {
            c.width = 220;
            c.editor.kind = grid::EditorKind::DropDownList;
            c.editor.items = people::driNutrientNames();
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
    DRIPlanDetailView->setMultiSelect(true);
    DRIPlanDetailView->setNavigatorVisible(true);
    DRIPlanDetailView->setGridStyleSheet(grid::StyleSheet(grid::ViewKind::Table, QStringLiteral("DRIPlanDetStyle")));
    new FitColumns(DRIPlanDetailView);

    auto* layout = new QVBoxLayout(Panel3);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* captions = new QHBoxLayout;
    captions->addWidget(Label4);
    captions->addWidget(Label5, 1);
    layout->addLayout(captions);
    layout->addWidget(DRIPlanDetailView, 1);

    connect(DRIPlanDetailView, &grid::GridView::contextMenuRequested, PopupMenu2,
            [this](const QPoint& at) { PopupMenu2->popup(at); });
    connect(DRIPlanDetailView, &grid::GridView::error, this, [](const QString& m) { Dialogs::instance().error(m); });
}

void DriPlannerWindow::setLabelFont(const QFont& font) {
    for (QLabel* label : {Label1, Label4, Label5})
        label->setFont(font);
}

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
    QDialog::showEvent(event);
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { FormShow(); });
}

void DriPlannerWindow::FormShow() {
    if (!dm_.DRI_Plan.isEmpty()) SetPlanCaption(people::planCaption(dm_.DRI_Plan));
    Label6->setText(QStringLiteral("Yrs: ") + age_.years + QStringLiteral(" Mths: ") + age_.months);
}

void DriPlannerWindow::CurrentPlanChanged() {
    SetPlanCaption(people::planCaption(dm_.DRI_Plan));
}

void DriPlannerWindow::SetPlanCaption(const QString& caption) {
    Label1->setText(caption);
    Label5->setText(caption);
}

void DriPlannerWindow::done(int result) {
    if (closing_) return;
    closing_ = true;
    ui::runGuarded([this] {
        FormStorage1->store();
        FormClose();
    });
    QDialog::done(result);
    closing_ = false;
}

void DriPlannerWindow::FormClose() {
    DRIPlanView->finishEditing();
    DRIPlanDetailView->finishEditing();
    if (!people::settlePlanEdits(dm_, people::PlanSettle::Close)) return;
    if (!grid::ensureProgramSubfolder(QStringLiteral("styles"))) return;
    const struct {
        int flag;
        grid::GridView* view;
        const grid::GridFiles& files;
    } grids[] = {{SaveDRIPlanLayout, DRIPlanView, PlanFiles}, {SaveDRIPlanDetLayout, DRIPlanDetailView, PlanDetailFiles}};
    for (const auto& g : grids) {
        if (g.flag == 1)
            grid::storeGridFiles(*g.view, g.files);
        else
            grid::deleteGridFiles(g.files);
    }
}

void DriPlannerWindow::cxButton1Click() {
    DRIPlanView->finishEditing();
    DRIPlanDetailView->finishEditing();
    if (!people::settlePlanEdits(dm_, people::PlanSettle::UpdateGoals)) return;
    const QString name = dm_.PersonDB.fieldByName(col::Person).asString();
    if (!Dialogs::instance().yesNo(people::updateGoalsQuestion(name, cxCheckBox1->isChecked()))) {
        Dialogs::instance().information(QStringLiteral("Cancelled..."));
        return;
    }
    people::applyPlanToGoals(dm_.PersonDB, dm_.DRI_Plan_Detail, cxCheckBox1->isChecked());
    accept();
}

void DriPlannerWindow::ResetDisplayDefaults1Click() {
    if (!Dialogs::instance().yesNo(QStringLiteral(
            "This choice will reset the gradient, the gradient text, \rthe position of the window and the height "
            "of the panels. \rDo you want to reset those components back to factory defaults?")))
        return;
    FormStorage1->setActive(false);
    const QString ini = FormStorage1->iniFile();
    if (QFile::exists(ini)) QFile::remove(ini);
    close();
}

void DriPlannerWindow::ReportingModule1Click() {
    DRIPlanView->finishEditing();
    DRIPlanDetailView->finishEditing();
    if (!people::settlePlanEdits(dm_, people::PlanSettle::ReportingModule)) return;
    common::startReport({});
}

void DriPlannerWindow::DRIPlans1Click() {
    DRIPlanView->finishEditing();
    DRIPlanDetailView->finishEditing();
    if (!people::settlePlanEdits(dm_, people::PlanSettle::DRIPlansReport)) return;
    // This report starts without looking for a running reporting module.
    ui::Starter::start(QString::fromLatin1(common::reportingProgram), {QStringLiteral("DRI_Plans")});
}

void DriPlannerWindow::Help1Click() {
    ui::HelpRouter::showTopic(QStringLiteral("TheDRIPlanner"));
}

void DriPlannerWindow::PopupMenu1Popup() {
    MultiSelectMode1->setChecked(DRIPlanView->multiSelect());
    ExpandAll1->setEnabled(DRIPlanView->isGrouped());
    CollapseAll1->setEnabled(DRIPlanView->isGrouped());
}

void DriPlannerWindow::PopupMenu2Popup() {
    MultiSelectMode2->setChecked(DRIPlanDetailView->multiSelect());
    Paste1->setEnabled(DRICopy_->active() && !DRICopy_->isEmpty());
}

void DriPlannerWindow::ExpandAll1Click() {
    DRIPlanView->expandAll();
}

void DriPlannerWindow::CollapseAll1Click() {
    DRIPlanView->collapseAll();
}

void DriPlannerWindow::StyleEditor1Click() {
    common::EditGridStyleSheet(*DRIPlanView);
}

void DriPlannerWindow::StyleEditor2Click() {
    common::EditGridStyleSheet(*DRIPlanDetailView);
}

void DriPlannerWindow::ResetGrid1Click() {
    if (!Dialogs::instance().yesNo(ResetGridQuestion.arg(QStringLiteral("DRI Plan")))) return;
    SaveDRIPlanLayout = 0;
    close();
}

void DriPlannerWindow::ResetGrid2Click() {
    if (!Dialogs::instance().yesNo(ResetGridQuestion.arg(QStringLiteral("DRI Plan Nutrients")))) return;
    SaveDRIPlanDetLayout = 0;
    close();
}

void DriPlannerWindow::SelectAll1Click() {
    DRIPlanDetailView->selectAll();
}

void DriPlannerWindow::CopySelected1Click() {
    db::DataSet& rows = dm_.DRI_Plan_Detail;
    const QVariantList keys = selectedKeys(*DRIPlanDetailView, rows);
    if (keys.isEmpty()) {
        Dialogs::instance().information(
            QStringLiteral("There are no rows selected. You must select at least one row to copy... Try again."));
        return;
    }
    ui::BusyCursor busy;
    grid::UpdateGuard still(*DRIPlanDetailView);
    people::copyNutrientRows(rows, keys, *DRICopy_);
}

QVariantList DriPlannerWindow::selectedPlanKeys() const {
    if (!DRIPlanView->multiSelect()) return {};
    return selectedKeys(*DRIPlanView, dm_.DRI_Plan);
}

void DriPlannerWindow::ImportExport1Click() {
    DriPlanFileDialog io(dm_, *this, this);
    io.exec();
}

void DriPlannerWindow::Paste1Click() {
    ui::BusyCursor busy;
    grid::UpdateGuard still(*DRIPlanDetailView);
    people::pasteNutrientRows(*DRICopy_, dm_.DRI_Plan_Detail);
}

void DriPlannerWindow::DeleteSelection1Click() {
    DRIPlanDetailView->deleteSelected();
}

void DriPlannerWindow::Web_LinkButtonClick() {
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

void DriPlannerWindow::EsGradient1DblClick() {
    ui::SetGradient(EsGradient1, this);
}

void DriPlannerWindow::Label1DblClick() {
    if (const std::optional<QFont> font = Dialogs::instance().font(Label1->font())) setLabelFont(*font);
}

void DriPlannerWindow::Label2MouseDown() {
    if (const std::optional<QFont> font = Dialogs::instance().font(Label2->font())) Label2->setFont(*font);
}

bool DriPlannerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == Label1 || watched == Label4 || watched == Label5)) {
        ui::runGuarded([this] { Label1DblClick(); });
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress && watched == Label2) {
        ui::runGuarded([this] { Label2MouseDown(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void DriPlannerWindow::showUpdateGoals(bool shown) {
    Panel4->setVisible(shown);
}

namespace pelmo::people {

namespace {

// Creates the planner, registers it for the plan events while it is shown and frees it.
void runPlanner(QWidget* parent, TDataModule2& dm, const AgeLabels& age, bool picking,
                std::optional<qint64> plan = std::nullopt) {
    DriPlannerWindow planner(dm, age, parent);
    const db::Subscription held = dm.windows.driPlanner.add(planner);
    planner.showUpdateGoals(picking);
    planner.focusPlan(plan);
    planner.exec();
}

} // namespace

void PickDRIDefaults(QWidget* parent, TDataModule2& dm, const AgeLabels& age) {
    runPlanner(parent, dm, age, true);
}

void OpenDRIPlanner(QWidget* parent, TDataModule2& dm, const AgeLabels& age) {
    if (!pelmo::common::settlePersonEdit(dm.PersonDB, pelmo::common::Settle::BeforeGoalCommand)) return;
    runPlanner(parent, dm, age, false);
}

void MakeIntoDRIPlan(QWidget* parent, TDataModule2& dm, const AgeLabels& age) {
    if (!pelmo::common::settlePersonEdit(dm.PersonDB, pelmo::common::Settle::BeforeGoalCommand)) return;
    if (!Dialogs::instance().yesNo(QStringLiteral("This option will take the current person's Goals and build a plan "
                                                  "\rin the DRI Planner. Do you want to do this?"))) {
        Dialogs::instance().information(QStringLiteral("Cancelled..."));
        return;
    }
    std::optional<qint64> key;
    {
        ui::BusyCursor busy;
        key = makePlanFromGoals(dm, age.yearsCaption + QStringLiteral(" ") + age.years, QDateTime::currentDateTime());
    }
    if (!key) return;
    if (!dm.DRI_Plan.locate(col::Key, *key)) {
        Dialogs::instance().information(QStringLiteral("Did not find that key. No DRI plan was created.."));
        return;
    }
    runPlanner(parent, dm, age, false, key);
}

} // namespace pelmo::people
