/*
 * Shows the MealName table for editing in a modal dialog, with only its Meal column visible and a
 * navigator whose buttons carry meal-name tooltips. While the window exists, a beforePost handler
 * refuses any name that mealNameRefusal rejects. Because that handler leaves with the window,
 * done() settles an edit still open before the dialog closes. ShowMealNames runs the window on its
 * own stack frame and lets only one run at a time.
 */
#include "app/meals_table.h"

#include "common/pick_meal.h"
#include "datamodule/datamodule.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/navigator.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/row_write.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

MealsTableWindow::MealsTableWindow(DataModule& data, QWidget* parent) : QDialog(parent), data_(data) {
    setObjectName(QStringLiteral("Form17"));
    setWindowTitle(QStringLiteral("Meals Table"));

    db::DataSet& names = data_.MealName;
    MealNameView = new grid::GridView(grid::ViewKind::Table, this);
    MealNameView->setObjectName(QStringLiteral("MealNameView"));
    std::vector<grid::GridColumn> columns;
    for (int i = 0; i < names.fieldCount(); ++i) {
        grid::GridColumn column = grid::GridColumn::forField(names.field(i));
        // Every field gets a column, but only Meal is visible.
        column.visible = column.fieldName == pelmo::col::Meal;
        columns.push_back(column);
    }
    MealNameView->setColumns(columns);
    MealNameView->setDataSource(&data_.MealName_DS);
    MealNameView->setGroupByBoxVisible(false);
    MealNameView->setNavigatorVisible(true);
    MealNameView->setConfirmDelete(false);
    grid::Navigator* navigator = MealNameView->navigator();
    const std::pair<grid::Navigator::Button, const char*> hints[] = {
        {grid::Navigator::First, "First Meal Name"},   {grid::Navigator::Prior, "Prior Meal Name"},
        {grid::Navigator::Next, "Next Meal Name"},     {grid::Navigator::Last, "Last Meal Name"},
        {grid::Navigator::Insert, "Insert Meal Name"}, {grid::Navigator::Delete, "Delete Meal Name"},
        {grid::Navigator::Edit, "Edit Meal Name"},     {grid::Navigator::Post, "Post Meal Name (Save)"},
        {grid::Navigator::Cancel, "Cancel edit"},      {grid::Navigator::Refresh, "Refresh data"},
    };
    // Each button in the table gets its tooltip text, looked up through the navigator.
    for (const auto& [button, hint] : hints)
        navigator->button(button)->setToolTip(QLatin1String(hint));

    closeButton = pelmo::ui::newButton(this, "Button2", QStringLiteral("&Close"));
    helpButton = pelmo::ui::newButton(this, "BitBtn11", QStringLiteral("&Help"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(helpButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MealNameView, 1);
    layout->addLayout(buttons);

    connect(closeButton, &QPushButton::clicked, this, pelmo::ui::guarded(this, &MealsTableWindow::closeTable));
    connect(helpButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &MealsTableWindow::showHelp));
    // Grid errors reach the user as an error dialog.
    connect(MealNameView, &grid::GridView::error, this,
            [](const QString& message) { pelmo::ui::Dialogs::instance().error(message); });

    // A meal of a totals row's name would be summed into that row, so such names are refused here.
    mealNameCheck_ = names.on.beforePost.subscribe([](db::DataSet& ds) {
        // An empty refusal accepts the name. Otherwise the refusal is shown and db::Abort is
        // thrown, which stops this post.
        const QString refusal = pelmo::common::mealNameRefusal(ds.fieldByName(pelmo::col::Meal).asString());
        if (!refusal.isEmpty()) {
            pelmo::ui::Dialogs::instance().information(refusal);
            throw db::Abort();
        }
    });

    // Window placement is kept in pm146mealTable.ini in the program folder.
    placement = new pelmo::ui::WindowState(this);
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146mealTable.ini")));
}

MealsTableWindow::~MealsTableWindow() = default;

void MealsTableWindow::done(int result) {
    // The check above leaves with the window, so a name still being edited is settled now.
    // One that cannot be read keeps the window open, the text in its cell.
    if (!MealNameView->finishEditing()) return;
    db::DataSet& names = data_.MealName;
    // The write's result is not checked, so the dialog closes whether or not the row could be
    // written.
    if (names.editing()) pelmo::ui::writeRowOrSay(names, {}, {.withReason = true, .abortFails = true});
    QDialog::done(result);
}

void MealsTableWindow::closeTable() {
    // close() ends in done(), so closing by the button settles an open edit the same way as any
    // other close.
    close();
}

void MealsTableWindow::showHelp() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("MealNames"));
}

namespace pelmo::app {

void ShowMealNames(DataModule& data, QWidget* parent) {
    // The static flag makes a call made while the table is open return at once; Reset clears it on
    // every way out, an exception from exec included.
    static bool open = false;
    if (open) return;
    open = true;
    struct Reset {
        ~Reset() { open = false; }
    } reset;
    // The window lives on this stack frame, so its beforePost subscription ends when exec returns.
    MealsTableWindow window(data, parent);
    window.exec();
}

} // namespace pelmo::app
