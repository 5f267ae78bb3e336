/*
 * The designer's main window: a tab widget holds the band canvas (with a box choosing which body,
 * the report's own or a sub-report's, is edited), the preview and the data page, beside docks for
 * the field list and the property panel. Menus and the component palette act on one shared
 * ReportDesign, whose changed signal brings the menu check marks, the body box and the columns of
 * the report's own SQL data sets up to date. Those columns feed the field list, the property
 * panel, the expression checks and the catalog. Before any save the template is written, read back
 * and checked.
 */
#include "reports/designer/designer_window.h"

#include "platform/db/error.h"
#include "platform/report/expression.h"
#include "platform/report/preview.h"
#include "platform/report/template.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/menu_table.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/tool_bar_table.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "reports/designer/data_page.h"
#include "reports/designer/design_canvas.h"
#include "reports/designer/dictionary_editor.h"
#include "reports/designer/expression_editor.h"
#include "reports/designer/groups_dialog.h"
#include "reports/designer/property_panel.h"
#include "reports/designer/report_design.h"
#include "reports/report_builder_help.h"
#include "reports/report_data_module.h"
#include "reports/report_explorer.h"
#include "reports/report_printing.h"
#include "reports/template_report.h"
#include "reports/template_store.h"

#include "platform/report/pipeline.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QDrag>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinter>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidgetItemIterator>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>

namespace pelmo::reports {

using pelmo::ui::Dialogs;
using report::BandKind;
using report::ComponentKind;

// The title's first part; showReportName appends " - " and the report's name, or "New Report" when
// it has none.
const QString DesignerWindow::Caption = QStringLiteral("Corvanne End User Reporting");

namespace {

// Item data on the field list: PipelineRole holds the pipeline or data set name, FieldRole the
// field's real name; a pipeline's own top item has no FieldRole.
constexpr int PipelineRole = Qt::UserRole;
constexpr int FieldRole = Qt::UserRole + 1;

// The field list: a field is dragged onto a band by its pipeline, name and caption.
class FieldList : public QTreeWidget {
public:
    // The list only starts drags and never takes a drop, so dropping onto it does nothing.
    explicit FieldList(QWidget* parent) : QTreeWidget(parent) {
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
    }

protected:
    // A top item (a pipeline or data set) has no FieldRole and starts no drag; a field's drag
    // carries pipeline, real field name and the caption shown, which may be a dictionary alias,
    // joined by newlines in UTF-8.
    void startDrag(Qt::DropActions) override {
        QTreeWidgetItem* item = currentItem();
        if (!item || item->data(0, FieldRole).toString().isEmpty()) return;
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(DesignCanvas::FieldMime),
                      QStringList{item->data(0, PipelineRole).toString(), item->data(0, FieldRole).toString(),
                                  item->text(0)}
                          .join(QLatin1Char('\n'))
                          .toUtf8());
        // exec offers only a copy, so the field stays in the list whatever the canvas does with
        // the drop.
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction, Qt::CopyAction);
    }
};

// The property panel scrolls up and down within its dock, which is as wide as the panel's widest row
// needs: on a small screen a tall form scrolls, and its values are never cut at the side.
class PanelScroller : public QScrollArea {
public:
    // The panel is resized to the viewport's width, and the horizontal bar is off because
    // minimumSizeHint keeps the dock wide enough for the form.
    explicit PanelScroller(QWidget* parent) : QScrollArea(parent) {
        setObjectName(QStringLiteral("PropertyScroller"));
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    // Width is the panel's own minimum width plus the vertical scroll bar and the frames: a form
    // needing 240 px with a 16 px bar and no frame asks for 256 px. The height stays the scroll
    // area's small default, so a tall form scrolls instead of stretching the dock.
    QSize minimumSizeHint() const override {
        const int inner = widget() ? widget()->minimumSizeHint().width() : 0;
        return {inner + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(),
                QScrollArea::minimumSizeHint().height()};
    }

protected:
    // The panel's form is made anew for each selection: its new width reaches the dock.
    bool viewportEvent(QEvent* event) override {
        // A LayoutRequest reaches the viewport when the inner form's layout changes;
        // updateGeometry makes the dock ask minimumSizeHint again.
        if (event->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::viewportEvent(event);
    }
};

// One palette button: the kind a click on a band adds once it is chosen, and its caption.
struct Tool {
    ComponentKind kind;
    const char* caption;
};

// The palette's buttons after the Pointer, in this order; each action is named "Tool" followed by
// the kind's name from ReportDesign::kindName.
const Tool Tools[] = {
    {ComponentKind::Label, "Label"},
    {ComponentKind::DataText, "DB Text"},
    {ComponentKind::Memo, "Memo"},
    {ComponentKind::DataMemo, "DB Memo"},
    {ComponentKind::Image, "Image"},
    {ComponentKind::DataImage, "DB Image"},
    {ComponentKind::Shape, "Shape"},
    {ComponentKind::Line, "Line"},
    {ComponentKind::SystemVariable, "System Variable"},
    {ComponentKind::CalcField, "DB Calc"},
    {ComponentKind::Variable, "Variable"},
    {ComponentKind::SubReport, "SubReport"},
    {ComponentKind::Chart, "Chart"},
};

// The dictionary's caption of each field, by table or pipeline name and field name, folded.
std::map<std::pair<QString, QString>, QString> fieldAliases(ExplorerTables& tables) {
    // An inactive field table gives an empty map, so every field shows under its own name.
    std::map<std::pair<QString, QString>, QString> aliases;
    db::Table& t = tables.tblField;
    if (!t.active()) return aliases;
    // The three columns come back in the order asked: 0 the table, 1 the field, 2 the alias.
    const auto values = t.columnValues({t.fieldByName(QStringLiteral("TableName")).index(),
                                        t.fieldByName(QStringLiteral("FieldName")).index(),
                                        t.fieldByName(QStringLiteral("FieldAlias")).index()});
    for (size_t row = 0; row < values[0].size(); ++row) {
        // A blank alias is skipped, and keys are lowercased so lookups ignore case; with two rows
        // for one table and field, the later row's alias is kept.
        const QString alias = values[2][row].toString().trimmed();
        if (!alias.isEmpty())
            aliases[{values[0][row].toString().toLower(), values[1][row].toString().toLower()}] = alias;
    }
    return aliases;
}

// The title names the report open, or says that it is new.
void showReportName(QMainWindow& window, const QString& name) {
    window.setWindowTitle(DesignerWindow::Caption + QStringLiteral(" - ") +
                          (name.isEmpty() ? QStringLiteral("New Report") : name));
}

// The data module's pipelines, in the module's order, each with its field names; the report's own
// data sets are added by allPipelines.
PipelineFields pipelineFields(ReportDataModule& dm) {
    PipelineFields result;
    for (const auto& pipeline : dm.pipelines().all()) result.push_back({pipeline->name(), pipeline->fieldNames()});
    return result;
}

} // namespace

DesignerWindow::DesignerWindow(ReportDataModule& dm, ExplorerTables& tables, const report::Hooks& hooks,
                               QWidget* parent)
    : QMainWindow(parent, Qt::Window), dm_(dm), commands_(tables), tables_(tables), hooks_(hooks) {
    setObjectName(QStringLiteral("ppDesigner1"));
    setWindowTitle(Caption);
    // Save As asks through this: the picker starts on offeredFolder_ when it is not negative, and
    // a cancel gives nullopt, which ends saveAs.
    chooser_ = [this](const QString& prompt) -> std::optional<int> {
        FolderPicker picker(commands_.folders(), prompt, this);
        if (offeredFolder_ >= 0) picker.selectFolder(offeredFolder_);
        if (pelmo::ui::execAbove(picker, this) != QDialog::Accepted) return std::nullopt;
        return picker.chosenFolder();
    };
    // The design comes before the widgets, since the canvas, the data page and the property panel
    // are each given a reference to it.
    design_ = new ReportDesign(this);
    // Order matters: buildWidgets makes canvas_, which buildPalette and buildMenus use, and
    // buildMenus makes the Report menu items that updateCommands sets.
    buildWidgets();
    buildPalette();
    buildFieldList();
    buildMenus();
    // Every change of the design refreshes the menus and body box, and re-reads the data sets'
    // columns; the undo stack's clean state changing refreshes the menus too.
    connect(design_, &ReportDesign::changed, this, &DesignerWindow::updateCommands);
    connect(design_, &ReportDesign::changed, this, [this] { pelmo::ui::runGuarded([&] { dataSetsChanged(); }); });
    connect(&design_->undoStack(), &QUndoStack::cleanChanged, this, &DesignerWindow::updateCommands);

    // Each setting pairs a getter, giving the value to store, with a setter that takes a stored
    // value back.
    settings_ = new pelmo::ui::WindowState(this);
    settings_->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("RBPelmoRep.ini")));
    settings_->addBool(QStringLiteral("SnapToGrid"), [this] { return canvas_->snap(); },
                       [this](bool on) {
                           // The menu's check mark is set with the canvas, so the two never
                           // disagree after a stored value is applied.
                           canvas_->setSnap(on);
                           snapItem_->setChecked(on);
                       });
    settings_->addString(QStringLiteral("GridSize"), [this] { return QString::number(canvas_->gridSize()); },
                         [this](const QString& text) {
                             bool ok = false;
                             const double mm = text.toDouble(&ok);
                             // Text that is not a number leaves the grid size as it is.
                             if (ok) canvas_->setGridSize(mm);
                         });
    settings_->addInt(QStringLiteral("LastFolder"), [this] { return folderId_; }, [this](int id) {
        // A stored folder is taken only while folderId_ is still negative, so a folder already
        // given by a report opened or made is kept.
        if (folderId_ < 0) folderId_ = id;
    });
    settings_->addString(QStringLiteral("Docks"), [this] { return QString::fromLatin1(saveState().toBase64()); },
                         [this](const QString& text) { restoreState(QByteArray::fromBase64(text.toLatin1())); });
    // The program's window closing ends the designer with it: the question comes first, and Cancel
    // keeps the program open.
    for (QWidget* owner = parent; owner; owner = owner->parentWidget()) programWindow_ = owner;
    // The loop leaves programWindow_ at the topmost ancestor of parent, or null without a parent;
    // its close events then reach eventFilter.
    if (programWindow_) programWindow_->installEventFilter(this);
    resize(1100, 720);
    // Until it has a stored placement, it opens over the explorer and wholly on the screen.
    pelmo::ui::placeOver(*this, parent);
    // First widths of the two docks, 220 and 250 px; they are found by the object names given in
    // buildWidgets and buildFieldList.
    resizeDocks({findChild<QDockWidget*>(QStringLiteral("FieldDock")),
                 findChild<QDockWidget*>(QStringLiteral("PropertiesDock"))},
                {220, 250}, Qt::Horizontal);
    // Sets the Report menu's check marks and fills the body box for the blank start.
    updateCommands();
}

DesignerWindow::~DesignerWindow() {
    // The page view shows the document, and the canvas and the panel show the design: they go
    // first, and say nothing to this window as they go.
    delete previewContent_;
    canvas_->disconnect();
    design_->disconnect();
    design_->undoStack().disconnect();
    // The panel was given the canvas by reference, and the canvas belongs to tabs_, so the panel
    // is deleted before the tabs.
    delete properties_;
    delete tabs_;
}

void DesignerWindow::buildWidgets() {
    // Tabs in this order: Design at 0, Preview, Data; index 0 is what the rest of the window tests
    // for the canvas.
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("DesignerTabs"));
    auto* designPage = new QWidget(tabs_);
    designPage->setObjectName(QStringLiteral("DesignPage"));
    canvas_ = new DesignCanvas(*design_, designPage);
    // The body edited: the report's own or a sub-report's, gone into by a double click as well.
    bodyBox_ = new QComboBox(designPage);
    bodyBox_->setObjectName(QStringLiteral("BodyBox"));
    bodyBox_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated fires only on the user's choice, not when updateCommands refills the box. The
    // selection is cleared first, as its names belong to the body left; the item's data is the
    // body's path stored by updateCommands.
    connect(bodyBox_, &QComboBox::activated, this, [this](int index) {
        pelmo::ui::runGuarded([&] {
            canvas_->select({});
            design_->setBodyPath(bodyBox_->itemData(index).toStringList());
        });
    });
    auto* bodyRow = new QHBoxLayout;
    bodyRow->setContentsMargins(4, 2, 4, 2);
    bodyRow->addWidget(new QLabel(QStringLiteral("Editing:"), designPage));
    bodyRow->addWidget(bodyBox_);
    bodyRow->addStretch();
    auto* designLayout = new QVBoxLayout(designPage);
    designLayout->setContentsMargins(0, 0, 0, 0);
    designLayout->setSpacing(0);
    designLayout->addLayout(bodyRow);
    designLayout->addWidget(canvas_, 1);
    tabs_->addTab(designPage, QStringLiteral("Design"));
    previewPage_ = new QWidget(tabs_);
    previewPage_->setObjectName(QStringLiteral("PreviewPage"));
    previewLayout_ = new QVBoxLayout(previewPage_);
    previewLayout_->setContentsMargins(0, 0, 0, 0);
    tabs_->addTab(previewPage_, QStringLiteral("Preview"));
    // The data page's callbacks: the dictionary is read anew from the explorer tables at each
    // call, and the module's pipelines are listed by name.
    DataPage::Services services;
    services.dataFolder = dm_.euDatabase.path();
    services.dictionary = [this] { return DataDictionary::read(tables_); };
    services.modulePipelines = [this] {
        QStringList names;
        for (const auto& pipeline : dm_.pipelines().all()) names << pipeline->name();
        return names;
    };
    dataPage_ = new DataPage(*design_, std::move(services), tabs_);
    tabs_->addTab(dataPage_, QStringLiteral("Data"));
    setCentralWidget(tabs_);
    // Every tab change goes through tabChanged, which may put the former tab back.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        pelmo::ui::runGuarded([&] { tabChanged(index); });
    });
    connect(canvas_, &DesignCanvas::selectionChanged, this, &DesignerWindow::updateCommands);

    // The panel starts with the module's pipelines only; dataSetsChanged later gives it the
    // report's data sets as well. The two callbacks let it open the expression editor and check an
    // expression typed into a row.
    properties_ = new PropertyPanel(*design_, *canvas_, pipelineFields(dm_), hooks_, this);
    properties_->setExpressionEditor([this](const QString& text) { return editExpression(text); });
    properties_->setExpressionCheck([this](const QString& text) { return expressionFault(text); });
    auto* dock = new QDockWidget(QStringLiteral("Properties"), this);
    dock->setObjectName(QStringLiteral("PropertiesDock"));
    // The panel sits in a PanelScroller, which sizes the dock to the form's width.
    auto* scroller = new PanelScroller(dock);
    scroller->setWidget(properties_);
    dock->setWidget(scroller);
    addDockWidget(Qt::RightDockWidgetArea, dock);
}

void DesignerWindow::buildPalette() {
    auto* bar = addToolBar(QStringLiteral("Components"));
    bar->setObjectName(QStringLiteral("PaletteBar"));
    // One exclusive group holds the pointer and every tool, so choosing one unchecks the one
    // before.
    palette_ = new QActionGroup(this);
    palette_->setExclusive(true);
    std::vector<pelmo::ui::MenuEntry> entries{pelmo::ui::checkItem(
        QStringLiteral("ToolPointer"), QStringLiteral("Pointer"), [this] { canvas_->setTool(std::nullopt); },
        true, &pointer_)};
    for (const Tool& tool : Tools)
        entries.push_back(pelmo::ui::checkItem(
            QStringLiteral("Tool") + ReportDesign::kindName(tool.kind), QString::fromLatin1(tool.caption),
            [this, kind = tool.kind] { canvas_->setTool(kind); }, false));
    pelmo::ui::addEntries(this, bar, entries);
    // addEntries has put the actions on the bar; they join the group only afterwards, all of them,
    // the pointer included.
    for (QAction* item : bar->actions())
        palette_->addAction(item);
    // Once a click has added a component, the palette shows the pointer checked again.
    canvas_->toolUsed = [this] { pointer_->setChecked(true); };
}

void DesignerWindow::buildFieldList() {
    fields_ = new FieldList(this);
    fields_->setObjectName(QStringLiteral("FieldList"));
    fields_->setHeaderHidden(true);
    // A long caption widens the list, which scrolls, rather than being cut short.
    fields_->header()->setStretchLastSection(false);
    fields_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    auto* dock = new QDockWidget(QStringLiteral("Fields"), this);
    dock->setObjectName(QStringLiteral("FieldDock"));
    dock->setWidget(fields_);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    fillFieldList();
}

// The module's pipelines come first, then each of the report's own data sets in its order; a set
// whose statement has not been prepared yet comes with no fields.
PipelineFields DesignerWindow::allPipelines() const {
    PipelineFields result = pipelineFields(dm_);
    for (const report::SqlDataSetDef& set : design_->def().sqlDataSets) {
        const auto it = dataSetFields_.find(set.name);
        result.push_back({set.name, it == dataSetFields_.end() ? QStringList() : it->second.second});
    }
    return result;
}

void DesignerWindow::dataSetsChanged() {
    // A data set's fields are the columns its statement gives: it is prepared (no row is read)
    // when it is new or its statement changed.
    bool changed = dataSetFields_.size() != design_->def().sqlDataSets.size();
    std::map<QString, std::pair<QString, QStringList>> fields;
    for (const report::SqlDataSetDef& set : design_->def().sqlDataSets) {
        // The key is the statement and the number of its parameters: a set is prepared again only
        // when one of the two changes, and a renamed set, not found under its new name, is
        // prepared anew.
        const QString key = set.sql + QLatin1Char('\n') + QString::number(set.params.size());
        const auto it = dataSetFields_.find(set.name);
        if (it != dataSetFields_.end() && it->second.first == key) {
            fields[set.name] = it->second;
            continue;
        }
        // statementColumns also writes the columns' kinds into dataSetKinds_ under the set's name,
        // creating the entry when it is new.
        fields[set.name] = {key,
                            statementColumns(dm_.euDatabase.path(), set, nullptr, &dataSetKinds_[set.name])};
        changed = true;
    }
    // Nothing changed, so the field list and the panel are left alone and keep their open
    // branches.
    if (!changed) return;
    // Kinds of sets no longer in the report are dropped, so catalog never finds them.
    std::erase_if(dataSetKinds_, [&](const auto& kinds) { return !fields.contains(kinds.first); });
    dataSetFields_ = std::move(fields);
    fillFieldList();
    properties_->setPipelines(allPipelines());
}

void DesignerWindow::fillFieldList() {
    fields_->clear();
    // Each pipeline goes into the tree with its fields: one added to a tree on the screen before its
    // fields would show no branch to open.
    QList<QTreeWidgetItem*> tops;
    // The aliases are read anew for each fill, so an edited dictionary shows on the next fill.
    const auto aliases = fieldAliases(tables_);
    for (const auto& pipeline : dm_.pipelines().all()) {
        auto* top = new QTreeWidgetItem;
        tops << top;
        top->setText(0, pipeline->name());
        // The dictionary names a table; the pipeline's table is looked for by every name it goes by,
        // its file's name with or without ".adt" among them, as the shipped dictionary names tables as SQL does.
        QStringList keys{pipeline->name().toLower(), pipeline->dataSet().name().toLower()};
        if (auto* table = dynamic_cast<db::Table*>(&pipeline->dataSet()))
            keys << table->tableName().toLower() << db::Connection::tableNameOf(table->tableName()).toLower();
        for (const QString& field : pipeline->fieldNames()) {
            auto* item = new QTreeWidgetItem(top);
            QString caption = field;
            // Every key is tried and a later match overwrites an earlier one, so an alias under
            // the table's file name wins over one under the pipeline's name.
            for (const QString& key : keys)
                if (const auto it = aliases.find({key, field.toLower()}); it != aliases.end()) caption = it->second;
            item->setText(0, caption);
            // With an alias as caption, the tooltip still shows the field's real name.
            item->setToolTip(0, field);
            item->setData(0, PipelineRole, pipeline->name());
            item->setData(0, FieldRole, field);
        }
    }
    // The report's own data sets, under the columns their statements give.
    for (const report::SqlDataSetDef& set : design_->def().sqlDataSets) {
        auto* top = new QTreeWidgetItem;
        tops << top;
        top->setText(0, set.name);
        // The report's own data sets take no aliases; the tooltip shows the statement.
        top->setToolTip(0, set.sql);
        const auto it = dataSetFields_.find(set.name);
        // A set not yet prepared shows as a top item without fields.
        if (it == dataSetFields_.end()) continue;
        for (const QString& field : it->second.second) {
            auto* item = new QTreeWidgetItem(top);
            item->setText(0, field);
            item->setData(0, PipelineRole, set.name);
            item->setData(0, FieldRole, field);
        }
    }
    // All top items, their fields already under them, go in at once.
    fields_->addTopLevelItems(tops);
    // The list is at least as wide as its longest name needs, up to a quarter of the screen: the
    // dock cannot be made, or kept from an earlier use, so narrow that names are cut. A field's
    // longer name past that scrolls.
    const QFontMetrics metrics(fields_->font());
    int widest = 0;
    for (QTreeWidgetItemIterator it(fields_); *it; ++it) {
        // A top item has depth 1 and a field depth 2; with 20 px indentation a 150 px field
        // caption needs 2 × 20 + 150 = 190 px.
        int depth = 1;
        for (const QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent()) ++depth;
        widest = std::max(widest, depth * fields_->indentation() + metrics.horizontalAdvance((*it)->text(0)));
    }
    const QScreen* screen = this->screen();
    // Without a screen there is no cap; otherwise a 1920 px screen gives at most 480 px.
    const int room = screen ? screen->availableGeometry().width() / 4 : widest;
    // Width is the widest need plus frames, the vertical bar and two average characters, capped by
    // room: 190 + 2 + 16 + 14 = 222 px on that screen.
    fields_->setMinimumWidth(std::min(room, widest + 2 * fields_->frameWidth() +
                                                 fields_->verticalScrollBar()->sizeHint().width() +
                                                 2 * metrics.averageCharWidth()));
}

QStringList DesignerWindow::valueComponents() const {
    QStringList components;
    // Collects the name of every Variable and CalcField in every band of the report's body and,
    // depth first, of every sub-report under it, not only the body shown; the std::function lets
    // the lambda call itself.
    std::function<void(const report::ReportBody&)> walk = [&](const report::ReportBody& body) {
        for (const report::Band& band : body.bands)
            for (const report::Component& c : band.components) {
                if (c.kind == ComponentKind::Variable || c.kind == ComponentKind::CalcField) components << c.name;
                if (c.subReport) walk(*c.subReport);
            }
    };
    walk(design_->def().body);
    return components;
}

QString DesignerWindow::expressionFault(const QString& text) const {
    // The catalog is built once per check and captured by reference, so each field looked up in
    // the expression does not rebuild it.
    const report::Catalog known = catalog();
    // Qualified with reports:: to call the free function of this name, not this member.
    return reports::expressionFault(
        text, allPipelines(), valueComponents(),
        [&known](const QString& pipeline, const QString& field) { return known.fieldKind(pipeline, field); });
}

report::Catalog DesignerWindow::catalog() const {
    report::Catalog catalog;
    for (const auto& [pipeline, fields] : allPipelines()) {
        std::vector<report::ValueKind> kinds;
        // A module pipeline is looked for first, so a data set named like one takes the module's
        // kinds; a pipeline found in neither gives an empty kind list.
        if (const report::Pipeline* p = dm_.pipelines().find(pipeline))
            kinds = p->fieldKinds();
        else if (const auto it = dataSetKinds_.find(pipeline); it != dataSetKinds_.end())
            kinds = it->second;
        catalog.addPipeline(pipeline, fields, kinds);
    }
    return catalog;
}

std::optional<QString> DesignerWindow::editExpression(const QString& text) {
    const QStringList components = valueComponents();
    // A report's own data set has no current row in the designer: its first row stands for it,
    // read when a check first needs it.
    std::map<QString, TestRun> firstRows;
    // Gives the editor a field's value: a module pipeline's current row, or null when its data set
    // is closed or empty or the field is unknown.
    const auto currentValue = [this, &firstRows](const QString& pipeline, const QString& field) -> QVariant {
        if (report::Pipeline* p = dm_.pipelines().find(pipeline)) {
            if (!p->dataSet().active() || p->dataSet().isEmpty()) return {};
            const int index = p->fieldIndex(field);
            return index < 0 ? QVariant() : p->value(index);
        }
        for (const report::SqlDataSetDef& set : design_->def().sqlDataSets) {
            // Names match without regard to case.
            if (set.name.compare(pipeline, Qt::CaseInsensitive) != 0) continue;
            auto it = firstRows.find(set.name);
            // Each data set is run at most once per editor, reading at most one row within 3000
            // ms; the cache lives only as long as this call.
            if (it == firstRows.end()) {
                TestRunLimits limits;
                limits.rows = 1;
                limits.timeLimitMs = 3000;
                it = firstRows.emplace(set.name, testRun(dm_.euDatabase.path(), set, limits)).first;
            }
            const TestRun& run = it->second;
            // Columns match without regard to case; a run with no rows, or without the column,
            // gives null once no set matches.
            for (qsizetype c = 0; c < run.columns.size() && !run.rows.empty(); ++c)
                if (run.columns[c].compare(field, Qt::CaseInsensitive) == 0)
                    return run.rows.front()[size_t(c)];
        }
        return {};
    };
    const report::Catalog known = catalog();
    ExpressionEditor editor(text, allPipelines(), components, hooks_.valueHookNames(), currentValue, this);
    editor.setFieldKind(
        [&known](const QString& pipeline, const QString& field) { return known.fieldKind(pipeline, field); });
    // Opened from another dialog (the groups, a chart's points), it shows above that one.
    QWidget* owner = QApplication::activeModalWidget();
    if (pelmo::ui::execAbove(editor, owner ? owner : this) != QDialog::Accepted) return std::nullopt;
    // The edited text on OK; nullopt on cancel, which callers take as no change.
    return editor.text();
}

void DesignerWindow::editDictionary() {
    DictionaryEditor editor(tables_, dm_.euDatabase, this);
    if (pelmo::ui::execAbove(editor, this) != QDialog::Accepted) return;
    // The new aliases show at once.
    fillFieldList();
}

void DesignerWindow::buildMenus() {
    using namespace pelmo::ui;
    // Copies the entry and gives it a shortcut, so a command and its key read as one expression
    // below.
    const auto key = [](MenuEntry entry, const QKeySequence& shortcut) {
        entry.shortcut = shortcut;
        return entry;
    };
    // Actions made by the undo stack follow its state, enabled only when there is something to
    // undo or redo.
    QAction* undo = design_->undoStack().createUndoAction(this, QStringLiteral("&Undo"));
    undo->setObjectName(QStringLiteral("Undo1"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = design_->undoStack().createRedoAction(this, QStringLiteral("&Redo"));
    redo->setObjectName(QStringLiteral("Redo1"));
    // Redo answers to the platform's Redo key and also to Ctrl+Y.
    redo->setShortcuts({QKeySequence::Redo, QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Reads the canvas's selection when a command runs, not when the menus are built.
    const auto selected = [this] { return canvas_->selection(); };
    // The canvas's commands and their keys work only while the canvas shows: on another tab they
    // would change what cannot be seen.
    const auto onCanvas = [this](std::function<void()> run) {
        return [this, run = std::move(run)] {
            if (tabs_->currentIndex() == 0) run();
        };
    };
    addEntries(
        this, menuBar(),
        {subMenu(QStringLiteral("File1"), QStringLiteral("&File"),
                 {key(command(QStringLiteral("New1"), QStringLiteral("&New"),
                              [this] {
                                  // The new report goes into the folder of the report last open,
                                  // and only once the old one is saved or given up.
                                  if (closeReport()) newReport(folderId_);
                              }),
                      QKeySequence::New),
                  command(QStringLiteral("Open1"), QStringLiteral("&Open..."),
                          [this] {
                              // Opening is left to whoever set openHandler_; without one the
                              // command does nothing.
                              if (openHandler_) openHandler_();
                          }),
                  key(command(QStringLiteral("Save1"), QStringLiteral("&Save"), [this] { save(); }, &saveItem_),
                      QKeySequence::Save),
                  command(QStringLiteral("SaveAs1"), QStringLiteral("Save &As..."), [this] { saveAs(); }),
                  separator(),
                  command(QStringLiteral("Close1"), QStringLiteral("&Close"), [this] { close(); })}),
         subMenu(
             QStringLiteral("Edit1"), QStringLiteral("&Edit"),
             {existingItem(undo), existingItem(redo), separator(),
              key(command(QStringLiteral("Cut1"), QStringLiteral("Cu&t"),
                          onCanvas([this] { cutSelection(); })),
                  QKeySequence::Cut),
              key(command(QStringLiteral("Copy1"), QStringLiteral("&Copy"),
                          onCanvas([this] { copySelection(); })),
                  QKeySequence::Copy),
              key(command(QStringLiteral("Paste1"), QStringLiteral("&Paste"), onCanvas([this] { paste(); })),
                  QKeySequence::Paste),
              // Delete deletes on the tab shown: the canvas's selection, or the data set selected.
              key(command(QStringLiteral("Delete1"), QStringLiteral("&Delete"),
                          [this, selected] {
                              if (tabs_->currentWidget() == dataPage_)
                                  dataPage_->removeDataSet(dataPage_->currentRow());
                              else if (tabs_->currentIndex() == 0)
                                  design_->remove(selected());
                          }),
                  Qt::Key_Delete),
              key(command(QStringLiteral("SelectAll1"), QStringLiteral("Select &All"),
                          onCanvas([this] { canvas_->selectAll(); })),
                  QKeySequence::SelectAll),
              separator(),
              subMenu(
                  QStringLiteral("Align1"), QStringLiteral("A&lign"),
                  {command(QStringLiteral("AlignLeft1"), QStringLiteral("&Left Edges"),
                           onCanvas([this, selected] { design_->align(selected(), AlignEdge::Left); })),
                   command(QStringLiteral("AlignRight1"), QStringLiteral("&Right Edges"),
                           onCanvas([this, selected] { design_->align(selected(), AlignEdge::Right); })),
                   command(QStringLiteral("AlignTop1"), QStringLiteral("&Top Edges"),
                           onCanvas([this, selected] { design_->align(selected(), AlignEdge::Top); })),
                   command(QStringLiteral("AlignBottom1"), QStringLiteral("&Bottom Edges"),
                           onCanvas([this, selected] { design_->align(selected(), AlignEdge::Bottom); })),
                   separator(),
                   command(QStringLiteral("SameWidth1"), QStringLiteral("Same &Width"),
                           onCanvas([this, selected] { design_->sameSize(selected(), SameSize::Width); })),
                   command(QStringLiteral("SameHeight1"), QStringLiteral("Same &Height"),
                           onCanvas([this, selected] { design_->sameSize(selected(), SameSize::Height); }))}),
              command(QStringLiteral("BringToFront1"), QStringLiteral("Bring to &Front"),
                      onCanvas([this, selected] { design_->bringToFront(selected()); })),
              command(QStringLiteral("SendToBack1"), QStringLiteral("Send to &Back"),
                      onCanvas([this, selected] { design_->sendToBack(selected()); }))}),
         subMenu(QStringLiteral("View1"), QStringLiteral("&View"),
                 {key(command(QStringLiteral("ZoomIn1"), QStringLiteral("Zoom &In"),
                              [this] { canvas_->setZoom(canvas_->zoom() * 1.25); }),
                      QKeySequence::ZoomIn),
                  key(command(QStringLiteral("ZoomOut1"), QStringLiteral("Zoom &Out"),
                              [this] { canvas_->setZoom(canvas_->zoom() / 1.25); }),
                      QKeySequence::ZoomOut),
                  command(QStringLiteral("ActualSize1"), QStringLiteral("&Actual Size"),
                          [this] { canvas_->setZoom(1); }),
                  separator(),
                  checkItem(QStringLiteral("SnapToGrid1"), QStringLiteral("&Snap to Grid"),
                            [this] { canvas_->setSnap(snapItem_->isChecked()); }, true, &snapItem_),
                  command(QStringLiteral("GridSize1"), QStringLiteral("&Grid Size..."),
                          [this] {
                              const std::optional<QString> text = Dialogs::instance().inputBox(
                                  QStringLiteral("Grid Size"), QStringLiteral("Grid size in mm (0.5 to 20):"),
                                  QString::number(canvas_->gridSize()));
                              if (!text) return;
                              bool ok = false;
                              // A comma is taken as the decimal point: "2,5" becomes 2.5.
                              const double mm = QString(*text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
                              // Anything unparsable, or outside 0.5 to 20 mm, is refused with a
                              // message and the grid stays as it was.
                              if (!ok || mm < 0.5 || mm > 20) {
                                  Dialogs::instance().error(
                                      QStringLiteral("The grid size must be a number from 0.5 to 20."));
                                  return;
                              }
                              canvas_->setGridSize(mm);
                          })}),
         subMenu(QStringLiteral("Report1"), QStringLiteral("&Report"),
                 {checkItem(QStringLiteral("Title1"), QStringLiteral("&Title"),
                            [this] { setBandOn(BandKind::Title, titleItem_); }, false,
                            &titleItem_),
                  checkItem(QStringLiteral("Summary1"), QStringLiteral("&Summary"),
                            [this] { setBandOn(BandKind::Summary, summaryItem_); }, false,
                            &summaryItem_),
                  checkItem(QStringLiteral("PageHeader1"), QStringLiteral("Page &Header"),
                            [this] { setBandOn(BandKind::PageHeader, pageHeaderItem_); }, true,
                            &pageHeaderItem_),
                  checkItem(QStringLiteral("PageFooter1"), QStringLiteral("Page &Footer"),
                            [this] { setBandOn(BandKind::PageFooter, pageFooterItem_); }, true,
                            &pageFooterItem_),
                  separator(),
                  command(QStringLiteral("Groups1"), QStringLiteral("&Groups..."), [this] { editGroups(); }),
                  command(QStringLiteral("PageSetup1"), QStringLiteral("Page Set&up..."), [this] { pageSetup(); }),
                  command(QStringLiteral("MainPipeline1"), QStringLiteral("&Data Pipeline..."),
                          [this] { chooseMainPipeline(); }),
                  separator(),
                  command(QStringLiteral("DataDictionary1"), QStringLiteral("Data D&ictionary..."),
                          [this] { editDictionary(); })}),
         reportBuilderHelpMenu(QStringLiteral("MainMenu3"))});
}

void DesignerWindow::updateCommands() {
    // The menu items exist only once buildMenus has run; a change of the design before that has
    // nothing to update.
    if (!titleItem_) return;
    titleItem_->setChecked(design_->hasBand(BandKind::Title));
    summaryItem_->setChecked(design_->hasBand(BandKind::Summary));
    pageHeaderItem_->setChecked(design_->hasBand(BandKind::PageHeader));
    pageFooterItem_->setChecked(design_->hasBand(BandKind::PageFooter));
    // Only the report's own page header and footer print on its pages.
    pageHeaderItem_->setEnabled(!design_->inSubReport());
    pageFooterItem_->setEnabled(!design_->inSubReport());

    // Signals are held while the box is cleared and refilled, so its changing current item moves
    // no body.
    const QSignalBlocker blocker(bodyBox_);
    bodyBox_->clear();
    for (const QStringList& path : design_->bodyPaths()) {
        // The path names the sub-reports gone into: ["Sub1"] with pipeline "Orders" shows as
        // "Report / Sub1 (Orders)", and the empty path as "Report".
        QString caption = QStringLiteral("Report");
        for (const QString& name : path) caption += QStringLiteral(" / ") + name;
        const QString pipeline = ReportDesign::bodyOf(design_->def(), path).pipeline;
        if (!pipeline.isEmpty()) caption += QStringLiteral(" (%1)").arg(pipeline);
        bodyBox_->addItem(caption, path);
        if (path == design_->bodyPath()) bodyBox_->setCurrentIndex(bodyBox_->count() - 1);
    }
}

void DesignerWindow::newReport(int folderId) {
    // With no item id the first Save turns into Save As.
    folderId_ = folderId;
    itemId_.reset();
    name_.clear();
    design_->reset(ReportDesign::blankReport());
    canvas_->select({});
    tabs_->setCurrentIndex(0);
    showReportName(*this, name_);
}

bool DesignerWindow::openReport(int itemId) {
    const std::optional<ExplorerReport> r = commands_.report(itemId);
    // A report gone or marked deleted is refused with a message, and the design shown stays as it
    // was.
    if (!r || r->deleted) {
        Dialogs::instance().error(QStringLiteral("The report is no longer in the Report Explorer."));
        return false;
    }
    report::ReportDef def;
    // A name a later program refuses still opens here, so that it can be mended.
    QStringList nameFaults;
    try {
        // Name faults are collected rather than thrown; any other TemplateError is shown and
        // leaves the current design in place.
        def = report::readTemplateToMend(commands_.templateBytes(itemId), r->name, nameFaults);
    } catch (const report::TemplateError& e) {
        Dialogs::instance().error(e.message());
        return false;
    }
    itemId_ = itemId;
    folderId_ = r->folderId;
    name_ = r->name;
    design_->reset(def);
    canvas_->select({});
    tabs_->setCurrentIndex(0);
    showReportName(*this, name_);
    // Faults are listed one to a line, with "\r" between them.
    if (!nameFaults.isEmpty())
        Dialogs::instance().error(
            QStringLiteral("The report \"%1\" cannot be printed or saved until these names are "
                           "changed:\r%2")
                .arg(r->name, nameFaults.join(QLatin1Char('\r'))));
    return true;
}

bool DesignerWindow::closeReport() {
    // A value typed into the panel that it refuses keeps the report open.
    if (!properties_->takeTyped()) return false;
    if (!design_->isModified()) return true;
    const QString name = name_.isEmpty() ? QStringLiteral("New Report") : name_;
    switch (Dialogs::instance().yesNoCancel(QStringLiteral("Do you want to save the changes to \"%1\"?").arg(name))) {
    // Yes gives save's answer, so a Save As cancelled keeps the report open.
    case Dialogs::Answer::Yes: return save();
    case Dialogs::Answer::No:
        // Closed without saving: what is shown next starts from the stored report.
        design_->undoStack().clear();
        return true;
    case Dialogs::Answer::Cancel: break;
    }
    return false;
}

bool DesignerWindow::readsBack(const report::ReportDef& def) const {
    // What is saved must open again and print: the reader's checks and those run before a report
    // prints, over the pipelines it would print from, so that no saved report is refused later.
    const QString name = name_.isEmpty() ? QStringLiteral("New Report") : name_;
    try {
        // Written and read back, the template must pass the reader, then the checks against this
        // window's catalog and hooks; any TemplateError is shown and nothing is saved.
        const report::ReportDef read = report::readTemplate(report::writeTemplate(def), name);
        report::checkTemplate(read, catalog(), hooks_, name);
    } catch (const report::TemplateError& e) {
        Dialogs::instance().error(e.message());
        return false;
    }
    return true;
}

bool DesignerWindow::save() {
    if (!properties_->takeTyped()) return false;
    if (!itemId_) return saveAs();
    // The template carries the name the report has in the explorer.
    report::ReportDef def = design_->def();
    def.name = name_;
    if (!readsBack(def)) return false;
    // A failed store leaves the design modified, so the question on closing still comes.
    if (!commands_.saveReport(*itemId_, report::writeTemplate(def))) return false;
    design_->markSaved();
    // Tells listeners the report's item id once it is stored.
    emit saved(*itemId_);
    return true;
}

bool DesignerWindow::saveAs() {
    if (!properties_->takeTyped()) return false;
    report::ReportDef def = design_->def();
    // Checked before any question, so a report that could not be read back is never given a folder
    // or a name.
    if (!readsBack(def)) return false;
    // The picker starts on the report's own folder, then on each folder chosen since.
    offeredFolder_ = folderId_;
    QString typed = name_.isEmpty() ? QStringLiteral("New Report") : name_;
    std::optional<int> id, folder;
    // A name refused (too long, or taken in the folder) asks again, with the folder and the name
    // as they were given.
    while (!id) {
        folder = chooser_(QStringLiteral("Save the report in:"));
        if (!folder) return false;
        offeredFolder_ = *folder;
        const std::optional<QString> name =
            Dialogs::instance().inputBox(QStringLiteral("Save As"), QStringLiteral("Report name:"), typed);
        if (!name) return false;
        typed = *name;
        def.name = name->trimmed();
        bool nameRefused = false;
        // A refused name loops back to the folder and the name, offered as they were typed; any
        // other failure ends Save As with nothing saved.
        id = commands_.saveNewReport(*folder, *name, report::writeTemplate(def), &nameRefused);
        if (!id && !nameRefused) return false;
    }
    itemId_ = *id;
    folderId_ = *folder;
    name_ = def.name;
    showReportName(*this, name_);
    design_->markSaved();
    emit saved(*id);
    return true;
}

bool DesignerWindow::eventFilter(QObject* watched, QEvent* event) {
    // What is typed in the property panel counts as a change not saved.
    if (watched == programWindow_ && event->type() == QEvent::Close && isVisible()) {
        bool close = true;
        pelmo::ui::runGuarded(this, [&] { close = closeReport(); });
        if (!close) {
            // Ignored and filtered out, the program's window stays open with the designer.
            event->ignore();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void DesignerWindow::closeEvent(QCloseEvent* event) {
    bool close = true;
    // The same question as when the program window closes; Cancel or a refused value keeps the
    // window open.
    pelmo::ui::runGuarded([&] { close = closeReport(); });
    if (!close) {
        event->ignore();
        return;
    }
    // The window is kept for the next report: a preview shown as it closed goes now, not then.
    closePreview();
    event->accept();
}

QPageLayout DesignerWindow::pageLayout(const report::PageDef& page) {
    QPageSize size;
    switch (page.paper) {
    // Each paper kind maps to its Qt page size; a custom size is given in millimetres.
    case report::PaperSize::Letter: size = QPageSize(QPageSize::Letter); break;
    case report::PaperSize::A4: size = QPageSize(QPageSize::A4); break;
    case report::PaperSize::Legal: size = QPageSize(QPageSize::Legal); break;
    case report::PaperSize::Custom:
        size = QPageSize(QSizeF(page.customWidth, page.customHeight), QPageSize::Millimeter);
        break;
    }
    const QMarginsF margins(page.margins.left, page.margins.top, page.margins.right, page.margins.bottom);
    // Made with no margins and set after FullPageMode, so the report's margins are not raised to a
    // printer's minimum.
    QPageLayout layout(size,
                       page.orientation == report::Orientation::Landscape ? QPageLayout::Landscape
                                                                           : QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode); // margins as the report has them, not as a printer would
    layout.setMargins(margins);
    return layout;
}

report::PageDef DesignerWindow::pageDef(const QPageLayout& layout) {
    report::PageDef page;
    switch (layout.pageSize().id()) {
    case QPageSize::Letter: page.paper = report::PaperSize::Letter; break;
    case QPageSize::A4: page.paper = report::PaperSize::A4; break;
    case QPageSize::Legal: page.paper = report::PaperSize::Legal; break;
    // Any other page size becomes Custom with its portrait size: A5 gives 148 × 210 mm.
    default: {
        page.paper = report::PaperSize::Custom;
        const QSizeF portrait = layout.pageSize().size(QPageSize::Millimeter);
        page.customWidth = portrait.width();
        page.customHeight = portrait.height();
    }
    }
    // Orientation is kept apart from the size, which stays portrait.
    page.orientation =
        layout.orientation() == QPageLayout::Landscape ? report::Orientation::Landscape : report::Orientation::Portrait;
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    page.margins = {m.left(), m.top(), m.right(), m.bottom()};
    return page;
}

void DesignerWindow::setBandOn(BandKind kind, QAction* item) {
    // A band refused leaves its command as the report has it.
    const auto shown = qScopeGuard([this] { updateCommands(); });
    design_->setBandOn(kind, item->isChecked());
}

void DesignerWindow::pageSetup() {
    QPrinter printer;
    // The printer carries the report's page into the dialog; a cancel leaves the page as it was.
    printer.setPageLayout(pageLayout(design_->def().page));
    if (!Dialogs::instance().pageSetup(printer)) return;
    design_->setPage(pageDef(printer.pageLayout()));
}

QStringList DesignerWindow::breakFields() const {
    QStringList fields;
    // Only the body shown's main pipeline gives break fields, matched without regard to case, each
    // as "pipeline.field" spelled by spelledName.
    const QString main = design_->body().pipeline;
    for (const auto& [pipeline, names] : allPipelines())
        if (pipeline.compare(main, Qt::CaseInsensitive) == 0)
            for (const QString& field : names)
                fields << report::spelledName(pipeline) + QLatin1Char('.') + report::spelledName(field);
    return fields;
}

void DesignerWindow::editGroups() {
    // Edits the groups of the body shown, with the break fields, the expression editor and the
    // expression check.
    GroupsDialog dialog(
        design_->body().groups, breakFields(), [this](const QString& text) { return editExpression(text); },
        this, [this](const QString& text) { return expressionFault(text); });
    dialog.setGroupComponents([this](int group) { return design_->groupComponents(group); });
    if (pelmo::ui::execAbove(dialog, this) != QDialog::Accepted) return;
    // The dialog's groups replace the body's, with from() as given by the dialog.
    design_->setGroups(dialog.groups(), dialog.from());
}

void DesignerWindow::chooseMainPipeline() {
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("PipelineDialog"));
    dialog.setWindowTitle(QStringLiteral("Data Pipeline"));
    auto* box = new QComboBox(&dialog);
    box->setObjectName(QStringLiteral("PipelineBox"));
    // The first, empty item stands for no main pipeline.
    box->addItem(QString());
    for (const auto& [pipeline, fields] : allPipelines())
        box->addItem(pipeline);
    // The body's current main pipeline is selected when it is listed.
    box->setCurrentText(design_->body().pipeline);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("The report prints one detail band for each row of:"), &dialog));
    layout->addWidget(box);
    layout->addWidget(buttons);
    // On OK the text chosen becomes the main pipeline; the empty item clears it.
    if (pelmo::ui::execAbove(dialog, this) == QDialog::Accepted) design_->setMainPipeline(box->currentText());
}

std::pair<int, std::optional<QPointF>> DesignerWindow::pastePlace() const {
    // The place for a paste, in this order: the band of the first selected component, with no
    // point.
    const QStringList selection = canvas_->selection();
    if (!selection.isEmpty())
        if (const std::optional<Placement> p = design_->placement(selection.first()))
            return {p->band, std::nullopt};
    // A selected band takes the paste at its top left corner, (0, 0).
    if (const std::optional<int> band = canvas_->selectedBand()) return {*band, QPointF(0, 0)};
    // Then the spot last clicked beside a band's components, in that band's mm.
    if (const auto clicked = canvas_->clickedPlace()) return {clicked->first, clicked->second};
    const auto& bands = design_->body().bands;
    // Then the first Detail band of the body; failing that, the first band in print order; -1 when
    // the body has no bands, and paste does nothing.
    for (size_t i = 0; i < bands.size(); ++i)
        if (bands[i].kind == BandKind::Detail) return {int(i), std::nullopt};
    return {bands.empty() ? -1 : design_->printOrder().front(), std::nullopt};
}

void DesignerWindow::copySelection() {
    const QByteArray data = design_->copy(canvas_->selection());
    // Nothing copied, for example with no selection, leaves the clipboard as it was.
    if (data.isEmpty()) return;
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(ComponentsMime), data);
    // The clipboard takes ownership of the mime data.
    QGuiApplication::clipboard()->setMimeData(mime);
}

void DesignerWindow::cutSelection() {
    // Copies first, so the components removed can be pasted back.
    copySelection();
    design_->remove(canvas_->selection());
}

void DesignerWindow::paste() {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(QString::fromLatin1(ComponentsMime))) return;
    const auto [band, at] = pastePlace();
    if (band < 0) return;
    // The pasted components become the selection.
    canvas_->select(design_->paste(mime->data(QString::fromLatin1(ComponentsMime)), band, at));
}

void DesignerWindow::tabChanged(int index) {
    // What is typed in the property panel is taken before another tab shows; refused, the tab
    // shown stays.
    if (index != shownTab_ && !properties_->takeTyped()) {
        // Signals are held while the tab is set back, so tabChanged is not entered again.
        const QSignalBlocker blocker(tabs_);
        tabs_->setCurrentIndex(shownTab_);
        return;
    }
    // Found before shownTab_ moves on: true only when the preview was the tab left.
    const bool leftPreview = shownTab_ == tabs_->indexOf(previewPage_) && index != shownTab_;
    shownTab_ = index;
    if (leftPreview) closePreview();
    // The edit commands are the canvas's, but for Delete, which the Data tab has too.
    for (const char* name :
         {"Cut1", "Copy1", "Paste1", "SelectAll1", "Align1", "BringToFront1", "SendToBack1"})
        if (auto* item = findChild<QAction*>(QLatin1String(name))) item->setEnabled(index == 0);
    // Delete also works on the Data tab, where it removes the data set selected.
    if (auto* item = findChild<QAction*>(QStringLiteral("Delete1")))
        item->setEnabled(index == 0 || tabs_->widget(index) == dataPage_);
    // The preview is laid out anew each time its tab shows, so it follows every edit.
    if (index == tabs_->indexOf(previewPage_)) showPreview();
}

void DesignerWindow::closePreview() {
    // The view goes before the pages it shows.
    delete previewContent_;
    previewContent_ = nullptr;
    // With no pages held there is nothing to give back.
    if (!previewPages_) return;
    // The pages of a preview over a large data set are the most the designer holds: they go with
    // the tab, and their room back to the system.
    previewPages_.reset();
    giveBackFreedMemory();
}

void DesignerWindow::showPreview() {
    // Any earlier preview goes first, so only one set of pages is held.
    closePreview();
    QString message;
    try {
        report::ReportDef def = design_->def();
        // The preview carries the report's name, or "New Report".
        def.name = name_.isEmpty() ? QStringLiteral("New Report") : name_;
        previewPages_ = layoutOverModule(dm_, def, hooks_, this);
        // A null result means the layout was cancelled.
        if (!previewPages_)
            message = QStringLiteral("The preview was cancelled.");
    } catch (const report::TemplateError& e) {
        // A template fault or any other exception becomes the message shown in the tab.
        message = e.message();
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    }
    if (previewPages_) {
        previewContent_ = new QWidget(previewPage_);
        auto* view = new report::PageView(*previewPages_, previewContent_);
        view->setObjectName(QStringLiteral("PreviewView"));
        view->setFit(report::PageView::Fit::PageWidth);
        auto* bar = new QToolBar(previewContent_);
        bar->setObjectName(QStringLiteral("PreviewBar"));
        auto* page = new QLabel(previewContent_);
        page->setObjectName(QStringLiteral("PreviewPageLabel"));
        // The label reads like " Page 3 of 10 " and is refreshed whenever the view's page changes.
        const auto showPage = [view, page] {
            page->setText(QStringLiteral(" Page %1 of %2 ").arg(view->currentPage()).arg(view->pageCount()));
        };
        using pelmo::ui::command;
        pelmo::ui::addEntries(
            this, bar,
            {command({}, QStringLiteral("First"), [view] { view->setCurrentPage(1); }),
             command({}, QStringLiteral("Previous"),
                     [view] { view->setCurrentPage(view->currentPage() - 1); }),
             pelmo::ui::widgetItem(page),
             command({}, QStringLiteral("Next"), [view] { view->setCurrentPage(view->currentPage() + 1); }),
             command({}, QStringLiteral("Last"), [view] { view->setCurrentPage(view->pageCount()); }),
             pelmo::ui::separator(),
             command({}, QStringLiteral("Whole Page"),
                     [view] { view->setFit(report::PageView::Fit::WholePage); }),
             command({}, QStringLiteral("Page Width"),
                     [view] { view->setFit(report::PageView::Fit::PageWidth); }),
             command({}, QStringLiteral("Zoom In"), [view] { view->zoomIn(); }),
             command({}, QStringLiteral("Zoom Out"), [view] { view->zoomOut(); })});
        connect(view, &report::PageView::currentPageChanged, page, showPage);
        showPage();
        auto* layout = new QVBoxLayout(previewContent_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(bar);
        layout->addWidget(view, 1);
    } else {
        auto* label = new QLabel(message, previewPage_);
        label->setObjectName(QStringLiteral("PreviewMessage"));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        previewContent_ = label;
    }
    // The content sits in the preview tab's layout, so closePreview's delete removes it from the
    // tab too.
    previewLayout_->addWidget(previewContent_);
}

} // namespace pelmo::reports
