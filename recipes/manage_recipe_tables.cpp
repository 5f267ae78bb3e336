/*
 * Shows one grid for each entry of a static table of pick lists. Each grid is bound through member
 * pointers to a DataModule table and data source, and shows only that list's own column. Every way
 * of closing passes through done. It first makes each grid finish its cell edit, then settles each
 * table's unsaved changes in list order, and only then lets QDialog close. manageRecipeTables runs
 * the dialog over its owner.
 */
#include "recipes/manage_recipe_tables.h"

#include "platform/ui/menu_table.h"
#include "common/pending_edit.h"
#include "datamodule/datamodule.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/navigator.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/widgets.h"
#include "schema/columns.h"
#include "platform/db/error.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>

using pelmo::ui::Dialogs;
namespace col = pelmo::col;

namespace {

// One list: its heading, member pointers to the DataModule table and data source it edits, the one
// column its grid shows, the grid's object name, and the question asked when that table holds
// unsaved changes.
struct PickList {
    const char* label;
    db::Table DataModule::*table;
    db::DataSource DataModule::*source;
    QLatin1String column;
    const char* grid;
    const char* unsavedQuestion;
};

// The constructor and settlePendingEdits index this array and grids_ with the same i. The order
// here is therefore both the left-to-right order of the grids and the order in which unsaved
// changes are asked about.
const PickList PickLists[] = {
    {"Nationality", &DataModule::Nation, &DataModule::Nation_DS, col::Nationality, "NationView",
     "You have changes in the Nationality Table. Do you wish to save your changes?"},
    {"Category", &DataModule::Category, &DataModule::Category_DS, col::Category, "CategoryView",
     "You have changes in the Category table. Do you wish to save your changes?"},
    {"Key Ingredient", &DataModule::KeyIngred, &DataModule::KeyIngred_DS, col::KeyIngredient, "KeyIngredView",
     "You have changes in the Key Ingredients Table. Do you wish to save your changes?"},
};

} // namespace

RecipeTablesDialog::RecipeTablesDialog(DataModule& data, QWidget* parent) : QDialog(parent), data_(data) {
    setObjectName(QStringLiteral("Form27"));
    setWindowTitle(QStringLiteral("Manage Recipe Tables"));
    resize(720, 420);

    mainMenu = new QMenuBar(this);
    mainMenu->setObjectName(QStringLiteral("MainMenu1"));
    pelmo::ui::addEntries(
        this, mainMenu,
        {pelmo::ui::command(QStringLiteral("Help1"), QStringLiteral("&Help"), [this] { showHelp(); }),
         pelmo::ui::command(QStringLiteral("Exit1"), QStringLiteral("E&xit"), [this] { closeWindow(); })});

    auto* layout = new QGridLayout(this);
    layout->setMenuBar(mainMenu);
    DataModule& m = data_;
    // grids_ has three slots, so this loop reads the first three entries of PickLists.
    for (size_t i = 0; i < grids_.size(); ++i) {
        const PickList& list = PickLists[i];
        db::Table& table = m.*list.table;
        auto* view = new grid::GridView(grid::ViewKind::Table, this);
        view->setObjectName(QLatin1String(list.grid));
        std::vector<grid::GridColumn> columns;
        for (int f = 0; f < table.fieldCount(); ++f) {
            grid::GridColumn column = grid::GridColumn::forField(table.field(f));
            // Every field of the table becomes a grid column, but only the field named by the list
            // stays visible. For example, the Category grid shows only its Category column.
            column.visible = column.fieldName == list.column;
            columns.push_back(column);
        }
        view->setColumns(columns);
        view->setDataSource(&(m.*list.source));
        view->setGroupByBoxVisible(false);
        view->setNavigatorVisible(true);
        view->setConfirmDelete(true);
        // A click on the navigator leaves the user typing in the grid again (Insert and Edit open
        // the row's cell themselves).
        connect(view->navigator(), &grid::Navigator::clicked, view, [view](grid::Navigator::Button which) {
            // Insert and Edit already put the cursor into a cell, so taking focus here would pull
            // it out of that cell.
            if (which == grid::Navigator::Insert || which == grid::Navigator::Edit) return;
            // Only a direct item-view child of the grid is looked for; if there is none, focus
            // stays where it is.
            if (auto* rows = view->findChild<QAbstractItemView*>(QString(), Qt::FindDirectChildrenOnly))
                rows->setFocus();
        });
        connect(view, &grid::GridView::error, this,
                [](const QString& message) { Dialogs::instance().error(message); });
        grids_[i] = view;
        // Each heading goes in row 0 above its grid in row 1. Only row 1 stretches, so extra
        // height goes to the grids.
        layout->addWidget(pelmo::ui::newLabel(this, QStringLiteral("Label%1").arg(i + 1),
                                              QString::fromLatin1(list.label)),
                          0, int(i));
        layout->addWidget(view, 1, int(i));
    }
    layout->setRowStretch(1, 1);
}

void RecipeTablesDialog::showHelp() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("ManageRecipeDefaults"));
}

void RecipeTablesDialog::closeWindow() {
    close();
}

void RecipeTablesDialog::done(int result) {
    // A text typed in a cell that cannot be read keeps the window open, the text in its cell.
    for (grid::GridView* view : grids_)
        if (!view->finishEditing()) return;
    // This is reached only after every grid has accepted its cell text, so settling starts from
    // committed cells.
    pelmo::ui::runGuarded([this] { settlePendingEdits(); });
    QDialog::done(result);
}

void RecipeTablesDialog::settlePendingEdits() {
    for (size_t i = 0; i < grids_.size(); ++i) {
        // settlePendingEdits is public and can be called without going through done, so each grid
        // is checked again here. A cell that will not finish stops everything with db::Abort
        // before that grid's table is settled.
        if (!grids_[i]->finishEditing()) throw db::Abort();
        // A duplicate is refused with the data module's own message; the next list is asked about still.
        pelmo::common::settlePendingEdit(data_.*PickLists[i].table,
                                         QString::fromLatin1(PickLists[i].unsavedQuestion));
    }
}

namespace pelmo::recipes {

// The dialog lives on the stack, so it is destroyed as soon as execAbove returns.
void manageRecipeTables(DataModule& data, QWidget* owner) {
    RecipeTablesDialog window(data, owner);
    pelmo::ui::execAbove(window, owner);
}

} // namespace pelmo::recipes
