/*
 * Searches the canusda food table by a piece of a food's name, optionally within one food group,
 * and makes the hit the user picks the Food Database window's current food. The hit list is its
 * own query, and each search replaces that query's filter line with one built from the search text
 * and the group. The grid over it is built from two tables that must name the same fields. On each
 * programmatic show the window copies the owner's groups and find text. A group choice is pushed
 * back to the owner, and the chosen key is located in the owner's food query before the window
 * closes.
 */
#include "foods/advanced_find.h"

#include "common/style_sheet_editor.h"
#include "datamodule/datamodule.h"
#include "foods/food_database_window.h"
#include "foods/food_query.h"
#include "platform/db/error.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/navigator.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/menu_table.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"
#include "schema/schema.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeView>
#include <QVBoxLayout>
#include <stdexcept>


using pelmo::ui::Dialogs;

namespace {

// The grid's layout file and style file, loaded when the window is built and stored by
// saveGridLayout on close.
const grid::GridFiles AdvFindFiles{QStringLiteral("PMADVFIND146.ini"), QStringLiteral("styles/AdvFindStyle.ini")};
// The filter the hit list starts with and that clearHits puts back; each search replaces it with
// its own where line.
const QString NoHits = QStringLiteral("where food = ''");

// The hit list's columns in the statement's order, with the grid's band, caption and picture.
struct HitColumn {
    const char* field;
    // 0 puts the column in the grid's first band (Key to Unit), 1 in the second band with the
    // nutrients.
    int band;
    const char* caption; // "" : the field's name
    // The grid's and field's display picture; empty for text columns.
    const char* format;
};
// hitFields and hitStatement both walk this array in order, so the select's Nth column and the Nth
// field definition describe the same field; GridOrder only reorders the grid and must name the
// same fields, else hitColumn throws.
constexpr HitColumn HitColumns[] = {
    {"Key", 0, "", ""},
    {"Food_Group", 0, "Food Group", ""},
    {"Food", 0, "", ""},
    {"Amount", 0, "", "0.##"},
    {"Unit", 0, "", ""},
    {"Protein_g", 1, "Protein g", "0.000"},
    {"Carbohydrates_g", 1, "Carbohydrates g", "0.000"},
    {"Fat_Total_Lipids_g", 1, "Fat Total Lipids g", "0.000"},
    {"Atkins_Carbs", 1, "", "0.000"},
    {"Calcium_mg", 1, "", "0.000"},
    {"Sodium_mg", 1, "", "0.000"},
    {"Source", 0, "", ""},
    {"Pot_renal_Acid_Load", 1, "", "0.000"},
};
// The grid shows the identity first: Source, group, name, amount, unit; then the nutrients.
constexpr const char* GridOrder[] = {"Key",          "Source",          "Food_Group",         "Food",
                                     "Amount",       "Unit",            "Protein_g",          "Carbohydrates_g",
                                     "Fat_Total_Lipids_g", "Pot_renal_Acid_Load", "Atkins_Carbs",
                                     "Calcium_mg",   "Sodium_mg"};

// Linear lookup by field name; a GridOrder entry missing here throws logic_error, which escapes
// the constructor's column loop.
const HitColumn& hitColumn(const char* field) {
    for (const HitColumn& c : HitColumns)
        if (qstrcmp(c.field, field) == 0) return c;
    throw std::logic_error("no such hit column");
}

// Each definition is copied from the canusda schema, then renamed, relabelled and given its
// picture: Food_Group keeps its type but is labelled "Food Group", while Calcium_mg, with an empty
// caption, is labelled Calcium_mg and shown as 0.000.
std::vector<db::FieldDef> hitFields() {
    const auto& foods = pelmo::schema::component(QStringLiteral("canusda"));
    std::vector<db::FieldDef> fields;
    for (const HitColumn& c : HitColumns) {
        db::FieldDef f = foods.fields[size_t(foods.fieldIndex(QString::fromLatin1(c.field)))];
        f.name = QString::fromLatin1(c.field);
        f.label = *c.caption ? QString::fromLatin1(c.caption) : f.name;
        f.displayFormat = QString::fromLatin1(c.format);
        fields.push_back(f);
    }
    return fields;
}

// Three statement lines: the select over canusda in HitColumns order, NoHits as the filter and the
// sort by food; searchFoods and clearHits replace the line at pelmo::foods::WhereLine.
QStringList hitStatement() {
    QStringList columns;
    for (const HitColumn& c : HitColumns)
        columns << pelmo::foods::foodColumnSql(QString::fromLatin1(c.field));
    return {QStringLiteral("Select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from canusda"),
            NoHits, QStringLiteral("order by food")};
}

// Holds the Food Database window's panel refresh off for the length of a search, also when it fails.
class RecalcOff {
public:
    // The constructor turns refresh off and the destructor turns it on again, so an exception
    // leaving searchFoods's block still restores it.
    explicit RecalcOff(FoodDatabaseWindow& window) : window_(window) { window_.setPanelRefresh(false); }
    ~RecalcOff() { window_.setPanelRefresh(true); }
    RecalcOff(const RecalcOff&) = delete;
    RecalcOff& operator=(const RecalcOff&) = delete;

private:
    FoodDatabaseWindow& window_;
};

} // namespace

// hitsSource is built on hitsQuery, so hitsQuery must stay declared before it in the class; the
// query gets its statement and fields here and is opened only at the end of the constructor.
AdvancedFindWindow::AdvancedFindWindow(DataModule& data, FoodDatabaseWindow* owner)
    : QDialog(owner), hitsQuery(data.connection, QStringLiteral("AdsQuery1")), hitsSource(&hitsQuery),
      data_(data), owner_(owner) {
    setObjectName(QStringLiteral("FormAdvFind"));
    setWindowTitle(QStringLiteral("Advanced Find"));

    // Statement and field definitions go in before the query's first open below.
    hitsQuery.setSql(hitStatement());
    hitsQuery.setFieldDefs(hitFields());
    hitsSource.setObjectName(QStringLiteral("DataSource1"));

    auto* header = new QGridLayout;
    auto* searchLabel = new QLabel(QStringLiteral("Search Argument:"), this);
    searchBox = new QLineEdit(this);
    searchBox->setObjectName(QStringLiteral("cxTextEdit1"));
    searchBox->setToolTip(QStringLiteral("You can enter partial text here. \nFor example, seaching for "
                                         "\"eaver\"  (no quotes)\nwill find \"Beaver\". \n"));
    searchLabel->setBuddy(searchBox);
    auto* groupLabel = new QLabel(QStringLiteral("Food Groups"), this);
    groupPicker = new QComboBox(this);
    groupPicker->setObjectName(QStringLiteral("cxComboBox1"));
    groupPicker->setToolTip(QStringLiteral("Pick a food group to search in here."));
    groupPicker->setMaxVisibleItems(26);
    groupPicker->setMinimumContentsLength(30);
    // A lone all-groups entry until prepareToShow replaces the list with the owner's groups.
    groupPicker->addItem(QString::fromLatin1(pelmo::foods::AllCategories));
    groupLabel->setBuddy(groupPicker);
    searchButton = pelmo::ui::newButton(this, QStringLiteral("cxButton1"), QStringLiteral("&Search"));
    helpButton = pelmo::ui::newButton(this, QStringLiteral("cxButton9"), QStringLiteral("&Help"));
    closeButton = pelmo::ui::newButton(this, QStringLiteral("cxButton5"), QStringLiteral("&Close"));
    header->addWidget(searchLabel, 0, 0);
    header->addWidget(searchBox, 1, 0);
    header->addWidget(groupLabel, 0, 1);
    header->addWidget(groupPicker, 1, 1);
    header->addWidget(searchButton, 1, 2);
    header->addWidget(helpButton, 1, 3);
    header->addWidget(closeButton, 1, 4);
    // Only the search box's column stretches when the window widens.
    header->setColumnStretch(0, 1);

    instructionLabel =
        new QLabel(QStringLiteral("Results Table: Click on the food item in the grid below to go to that "
                                  "food in the Food Database, or select and press Enter."),
                   this);
    instructionLabel->setObjectName(QStringLiteral("Label3"));
    instructionLabel->setWordWrap(true);
    instructionLabel->setStyleSheet(QStringLiteral("color: #800000;")); // maroon

    hitsGrid = new grid::GridView(grid::ViewKind::Banded, this);
    hitsGrid->setObjectName(QStringLiteral("AdvFindView"));
    // Band 0 holds the identity columns and band 1 the nutrients; band headers are hidden, so only
    // column captions show.
    hitsGrid->setBands({{QString(), true, true}, {QString(), false, true}});
    hitsGrid->setBandHeadersVisible(false);
    std::vector<grid::GridColumn> columns;
    // Columns follow GridOrder, taking caption, picture and band from the matching HitColumns
    // entry; Key stays as a hidden column and Food starts 280 wide.
    for (const char* field : GridOrder) {
        const HitColumn& hit = hitColumn(field);
        grid::GridColumn c;
        c.name = QString::fromLatin1(hit.field);
        c.fieldName = c.name;
        c.caption = *hit.caption ? QString::fromLatin1(hit.caption) : c.name;
        c.displayFormat = QString::fromLatin1(hit.format);
        c.band = hit.band;
        c.readOnly = true;
        c.visible = c.name != pelmo::col::Key;
        if (c.name == pelmo::col::Food) c.width = 280;
        columns.push_back(c);
    }
    hitsGrid->setColumns(std::move(columns));
    hitsGrid->setReadOnly(true);
    hitsGrid->setCaseInsensitive(true);
    hitsGrid->setGroupByBoxVisible(false);
    hitsGrid->setFooterVisible(true);
    // The footer counts the Food cells, which is the number of hits.
    hitsGrid->setFooterSummaries({{pelmo::col::Food, grid::SummaryKind::Count, {}}});
    hitsGrid->setNavigatorVisible(true);
    hitsGrid->navigator()->setButtons(grid::Navigator::First | grid::Navigator::Prior |
                                      grid::Navigator::Next | grid::Navigator::Last |
                                      grid::Navigator::Refresh);
    hitsGrid->setConfirmDelete(false);
    grid::StyleSheet classic =
        pelmo::common::predefinedStyleSheet(grid::ViewKind::Banded, QStringLiteral("Windows Classic"));
    hitsGrid->setGridStyleSheet(classic);
    hitsGrid->setDataSource(&hitsSource);
    // Both the rows and the fixed band over their left edge (each a tree of its own) take Enter.
    for (QTreeView* rows : hitsGrid->findChildren<QTreeView*>()) {
        rows->installEventFilter(this);
        // The trees take no focus until searchFoods finds hits and gives them StrongFocus, so the
        // focus can't rest in an empty list.
        rows->setFocusPolicy(Qt::NoFocus);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(instructionLabel);
    layout->addWidget(hitsGrid, 1);
    resize(900, 560);

    gridMenu = new QMenu(this);
    gridMenu->setObjectName(QStringLiteral("PopupMenu1"));
    // The expand, collapse and separator items are stored in the three QAction members so that
    // prepareGridMenu can hide them.
    pelmo::ui::addEntries(
        this, gridMenu,
        {
            pelmo::ui::command(
                QStringLiteral("ExpandAll1"), QStringLiteral("Expand All "),
                [this] { hitsGrid->expandAll(); }, &expandAllItem),
            pelmo::ui::command(
                QStringLiteral("CollapseAll1"), QStringLiteral("Collapse All"),
                [this] { hitsGrid->collapseAll(); }, &collapseAllItem),
            pelmo::ui::separator(&styleSeparator),
            pelmo::ui::command(QStringLiteral("StyleEditor1"), QStringLiteral("Style Editor"),
                               [this] {
                                   // The owner's style editor hook may be empty; the command then
                                   // does nothing.
                                   if (owner_->services().editGridStyleSheet)
                                       owner_->services().editGridStyleSheet(hitsGrid);
                               }),
            pelmo::ui::command(QStringLiteral("ResetGrid1"), QStringLiteral("Reset Grid"),
                               [this] { resetGrid(); }),
            pelmo::ui::separator(),
            pelmo::ui::existingItem(hitsGrid->filterBuilderAction()),
        });
    // Each popup first shows or hides the grouping items.
    connect(gridMenu, &QMenu::aboutToShow, this, &AdvancedFindWindow::prepareGridMenu);
    connect(hitsGrid, &grid::GridView::contextMenuRequested, this,
            [this](const QPoint& at) { gridMenu->popup(at); });
    connect(hitsGrid, &grid::GridView::error, this,
            [](const QString& message) { Dialogs::instance().error(message); });
    // A click anywhere on a hit, in the fixed band (Source to Unit) as in the nutrients.
    connect(hitsGrid, &grid::GridView::cellClicked, this,
            pelmo::ui::guarded(this, &AdvancedFindWindow::goToFocusedFood));

    connect(searchButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &AdvancedFindWindow::searchFoods));
    connect(searchBox, &QLineEdit::returnPressed, this,
            pelmo::ui::guarded(this, &AdvancedFindWindow::searchFoods));
    // activated fires only on a user's choice, not on prepareToShow's setCurrentIndex, so copying
    // the owner's groups neither clears the hits nor pushes the index back.
    connect(groupPicker, &QComboBox::activated, this,
            pelmo::ui::guarded(this, &AdvancedFindWindow::pickGroup));
    connect(helpButton, &QPushButton::clicked, this, pelmo::ui::guarded(this, &AdvancedFindWindow::showHelp));
    // Closing ends in done, which stores the grid files.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);

    // Keeps the search text in the window's own ini file under the edit's object name.
    placement = new pelmo::ui::WindowState(this);
    placement->addString(
        QStringLiteral("cxTextEdit1.Text"), [this] { return searchBox->text(); },
        [this](const QString& text) { searchBox->setText(text); });
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146advfind.ini")));
    grid::loadGridFiles(*hitsGrid, AdvFindFiles);

    // A failed open is reported and the window is still built; the query then stays inactive,
    // which the active() checks in searchFoods and goToFocusedFood handle.
    try {
        hitsQuery.open();
    } catch (const db::Error& e) {
        Dialogs::instance().error(e.message());
    }
}

// Qt deletes child widgets only in QObject's destructor, after the member query and data source
// are already destroyed; deleting the grid here keeps it from outliving them.
AdvancedFindWindow::~AdvancedFindWindow() {
    // The grid goes before the query and data source it shows.
    delete hitsGrid;
}

// A non-spontaneous show is one the program asks for, as exec does on every showAdvancedFind; a
// show coming from the system doesn't refill the groups or overwrite the search text.
void AdvancedFindWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { prepareToShow(); });
}

void AdvancedFindWindow::prepareToShow() {
    // The same groups as the Food Database window, in its order, so that an index means one group
    // in both combos.
    groupPicker->clear();
    QComboBox* groups = owner_->categoryBox();
    for (int i = 0; i < groups->count(); ++i)
        groupPicker->addItem(groups->itemText(i));
    groupPicker->setCurrentIndex(groups->currentIndex());
    searchBox->setFocus();
    // From here on a close stores the grid files.
    shown_ = true;
    const QString find = owner_->findBox()->text();
    // The owner's find text replaces the search text unless it is empty or a single space; then
    // the current search text stays.
    if (find != QLatin1String("") && find != QLatin1String(" ")) searchBox->setText(find);
}

void AdvancedFindWindow::done(int result) {
    // closing_ keeps a done reached again during saveGridLayout from saving twice; QDialog::done
    // runs in either case.
    if (!closing_) {
        closing_ = true;
        saveGridLayout();
        closing_ = false;
    }
    QDialog::done(result);
}

void AdvancedFindWindow::saveGridLayout() {
    // A window never shown writes nothing, so the stored layout is left as it was.
    if (shown_) grid::storeGridFiles(*hitsGrid, AdvFindFiles);
}

// ---- Search --------------------------------------------------------------------------------------

void AdvancedFindWindow::searchFoods() {
    const QString text = searchBox->text();
    // Only the empty text and a single space are refused; other blank text goes on to the search.
    if (text == QLatin1String("") || text == QLatin1String(" ")) {
        Dialogs::instance().information(
            QStringLiteral("There is no search argument. Please enter some text to search for in the Search "
                           "Argument edit box first."));
        return;
    }
    // canusda is the owner's food query; it, its grid and the owner's panel are held still while
    // the hits are fetched.
    db::Query& foods = data_.canusda;
    QString failure;
    {
        pelmo::ui::BusyCursor hourglass;
        searchButton->setEnabled(false);
        grid::UpdateGuard hits(*hitsGrid);
        grid::UpdateGuard foodGrid(*owner_->foodView());
        RecalcOff recalcOff(*owner_);
        db::ControlsGuard controls(foods);
        try {
            // canusda moves to its first row before and after the search; the second move runs
            // even when the search failed, since the catch keeps db::Error inside the block.
            if (foods.active()) foods.first();
            const pelmo::foods::SqlLine where =
                pelmo::foods::nameSearchLine(text, groupPicker->currentText());
            // The query is closed before its filter and parameters change; clearing the parameters
            // drops the last search's values before the new ones are set.
            hitsQuery.close();
            hitsQuery.setSqlLine(pelmo::foods::WhereLine, where.text);
            hitsQuery.clearParams();
            for (const auto& [name, value] : where.params)
                hitsQuery.setParam(name, value);
            hitsQuery.open();
        } catch (const db::Error& e) {
            // The message is kept and shown last, once the guards are gone.
            failure = e.message();
        }
        searchButton->setEnabled(true);
        if (foods.active()) foods.first();
    }
    // With hits the trees become focusable, the first hit is current and the grid's tree takes the
    // focus so that Enter goes to it; with none the focus returns to the search box.
    const bool hits = hitsQuery.active() && !hitsQuery.isEmpty();
    for (QTreeView* rows : hitsGrid->findChildren<QTreeView*>())
        rows->setFocusPolicy(hits ? Qt::StrongFocus : Qt::NoFocus);
    if (hits) {
        hitsQuery.first();
        hitsGrid->treeView()->setFocus();
    } else {
        searchBox->setFocus();
    }
    if (!failure.isEmpty()) Dialogs::instance().error(failure);
}

void AdvancedFindWindow::clearHits() {
    // The grid is frozen while the query is closed and reopened with NoHits.
    grid::UpdateGuard frozen(*hitsGrid);
    hitsQuery.close();
    hitsQuery.setSqlLine(pelmo::foods::WhereLine, NoHits);
    hitsQuery.clearParams();
    hitsQuery.open();
}

void AdvancedFindWindow::pickGroup() {
    // Both combos hold the same groups in the same order (prepareToShow), so the index carries
    // over to the owner; hits from the previous group are then dropped.
    owner_->categoryBox()->setCurrentIndex(groupPicker->currentIndex());
    clearHits();
}

// ---- Going to a hit ------------------------------------------------------------------------------

void AdvancedFindWindow::goToFocusedFood() {
    // Without hits nothing happens and the window stays open.
    if (!hitsQuery.active() || hitsQuery.isEmpty()) return;
    const QVariant key = hitsQuery.fieldByName(pelmo::col::Key).value();
    db::Query& foods = data_.canusda;
    // The current hit's Key is looked up in canusda: when found, that row is current and the food
    // grid takes the focus; when not found or canusda is inactive, a message shows. The window
    // closes in both cases.
    if (foods.active() && foods.locate(pelmo::col::Key, key))
        owner_->foodView()->setFocus();
    else
        Dialogs::instance().information(
            QStringLiteral("The search routine could not locate this record in the food Database. "));
    close();
}

bool AdvancedFindWindow::eventFilter(QObject* watched, QEvent* event) {
    // The type first: the grid's tree sends its last events while the grid is being destroyed.
    if (event->type() == QEvent::KeyPress && qobject_cast<QTreeView*>(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter are consumed even with no hits, so the tree never handles them itself;
        // every other event goes on to QDialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (hitsQuery.active() && !hitsQuery.isEmpty())
                pelmo::ui::runGuarded([this] { goToFocusedFood(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Pop-up menu and help ------------------------------------------------------------------------

void AdvancedFindWindow::prepareGridMenu() {
    // Expand and collapse only apply to a grouped grid, so they and their separator show only
    // then.
    const bool grouped = hitsGrid->isGrouped();
    expandAllItem->setVisible(grouped);
    collapseAllItem->setVisible(grouped);
    styleSeparator->setVisible(grouped);
}

void AdvancedFindWindow::resetGrid() {
    // Only explains where the reset is found; the grid is not changed here.
    Dialogs::instance().information(QStringLiteral(
        "In order to reset this Advanced Find grid, you should do this: \r1) Close this Advanced Find "
        "Window.\r2) Close the Food Database Window\r3) From the Main Menu in the Meal Day Window, select "
        "\"Options\". \r4) From that menu, select \"Reset Favs/FoodDB/AdvFind Grids\". \r5) From the "
        "sub-menu, select \"Reset Advanced Find Grid\"."));
}

void AdvancedFindWindow::showHelp() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("Advancedfind"));
}

namespace pelmo::foods {

void showAdvancedFind(DataModule& data, FoodDatabaseWindow& owner) {
    // The one Advanced Find window, made when first used and owned by the Food Database window.
    auto* find = owner.findChild<AdvancedFindWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!find) find = new AdvancedFindWindow(data, &owner);
    pelmo::ui::execAbove(*find, &owner);
    // After the modal run the panel is refreshed, since a search held refresh off and a hit may
    // have made another food current.
    owner.refreshPanel();
}

} // namespace pelmo::foods
