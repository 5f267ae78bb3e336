/*
 * Shows the current person's meal days in a modal dialog where the person can be switched, day
 * descriptions edited and days deleted. From construction until release() the main window is held:
 * totals suppressed, Meals' controls disabled and the meal-day hooks told that a bulk change has
 * begun. Closing goes through done() to finishClosing(), which settles an unsaved PersonDay edit,
 * stores or deletes the grid files, and then releases the hold. The destructor releases the hold
 * too if nothing else did. ShowPersonDayTable runs the dialog and afterwards tells the hooks that
 * the meal rows were regrouped.
 */
#include "app/person_day_table.h"

#include "common/meal_day_window.h"
#include "common/pending_edit.h"
#include "common/style_sheet_editor.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "datamodule/table_events.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/navigator.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/menu_table.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The layout and style files of PersonDayView. They are loaded at construction, stored at close,
// or deleted after Reset Grid.
const grid::GridFiles PerDayFiles{QStringLiteral("PerDayView146.ini"),
                                  QStringLiteral("styles/PerDayStyle.ini")};

// Only Description is editable, and only Day and Description are shown. No column sorts, groups or
// filters, so the grid cannot reorder the days.
std::vector<grid::GridColumn> personDayColumns(const db::DataSet& days) {
    std::vector<grid::GridColumn> columns;
    for (int i = 0; i < days.fieldCount(); ++i) {
        grid::GridColumn column = grid::GridColumn::forField(days.field(i));
        const QString& name = column.fieldName;
        column.readOnly = name != pelmo::col::Description;
        column.visible = name == pelmo::col::Day || name == pelmo::col::Description;
        column.sortable = column.groupable = column.filterable = false;
        columns.push_back(column);
    }
    return columns;
}

} // namespace

PersonDayTableWindow::PersonDayTableWindow(DataModule& data, pelmo::common::MealDayHost& mainWindow,
                                           QWidget* parent)
    : QDialog(parent), data_(data), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("Form19"));
    setWindowTitle(QStringLiteral("Person/Day Table"));

    // Held from here to the close: the user moves between people and days without the main window
    // recomputing anything until the table closes.
    data_.SuppressTotals = 1;
    data_.Meals.disableControls();
    data_.windows.mealDay.tell([](pelmo::hooks::MealDayHooks& w) { w.BulkMealChangeBegins(); });
    // held_ is set after the hold is in place, and release() checks it, so the hold is undone at
    // most once.
    held_ = true;

    QLabel* doubleClickHint = pelmo::ui::newLabel(
        this, "Label1",
        QStringLiteral("Double Click on a record to go to that person/day in the main grid."));
    QLabel* windowPurpose = pelmo::ui::newLabel(
        this, "Label4", QStringLiteral("This window shows all meal days entered for the current person."));
    QLabel* personCaption = pelmo::ui::newLabel(this, "Label2", QStringLiteral("Current Person is:"));
    QLabel* personHint = pelmo::ui::newLabel(this, "Label3", QStringLiteral("Pick a Person here."));

    personBox = new QComboBox(this);
    personBox->setObjectName(QStringLiteral("cxComboBox1"));
    personCaption->setBuddy(personBox);

    PersonDayView = new grid::GridView(grid::ViewKind::Table, this);
    PersonDayView->setObjectName(QStringLiteral("PersonDayView"));
    db::DataSet& days = data_.PersonDay;
    PersonDayView->setColumns(personDayColumns(days));
    PersonDayView->setDataSource(&data_.PersonDay_DS);
    PersonDayView->setSortingAllowed(false);
    PersonDayView->setGroupingAllowed(false);
    PersonDayView->setFilteringAllowed(false);
    PersonDayView->setGroupByBoxVisible(false);
    // Multi-select lets Delete Selected Rows remove several days at once; the footer counts the
    // days listed.
    PersonDayView->setMultiSelect(true);
    PersonDayView->setFooterSummaries({{pelmo::col::Day, grid::SummaryKind::Count, {}}});
    PersonDayView->setFooterVisible(true);
    PersonDayView->setNavigatorVisible(true);
    using B = grid::Navigator;
    // No Insert or Edit button: days are not created here, only described, deleted and moved
    // between.
    PersonDayView->navigator()->setButtons(B::First | B::Prior | B::Next | B::Last | B::Delete | B::Post |
                                           B::Cancel | B::Refresh);
    // The view starts on an empty sheet named PerDayStyle; the saved files are loaded only after
    // every other setting.
    PersonDayView->setGridStyleSheet(grid::StyleSheet(grid::ViewKind::Table, QStringLiteral("PerDayStyle")));

    using namespace pelmo::ui;
    // Turns a member function into a callable bound to this window, for the popup menu's commands.
    const auto own = [this](void (PersonDayTableWindow::*handler)()) {
        return [this, handler] { (this->*handler)(); };
    };
    popupMenu = new QMenu(this);
    popupMenu->setObjectName(QStringLiteral("PopupMenu1"));
    popupMenu->setToolTipsVisible(true);
    addEntries(
        this, popupMenu,
        {
            withHint(command(QStringLiteral("DeleteSelectedRows1"), QStringLiteral("Delete Selected Rows"),
                             own(&PersonDayTableWindow::deleteSelectedRows)),
                     QStringLiteral("Use SHIFT-DOWNARROW or CTRL-MOUSECLICK to select multiple rows.")),
            command(QStringLiteral("StyleEditor1"), QStringLiteral("Style Editor"),
                    own(&PersonDayTableWindow::editStyleSheet)),
            command(QStringLiteral("ResetGrid1"), QStringLiteral("Reset Grid"),
                    own(&PersonDayTableWindow::resetGrid)),
        });

    goToButton = pelmo::ui::newButton(
        this, "cxButton2", QStringLiteral("&Go To"),
        QStringLiteral("Close this window and Go To the selected day in the grid below."));
    helpButton = pelmo::ui::newButton(this, "cxButton1", QStringLiteral("&Help"));

    auto* person = new QHBoxLayout;
    person->addWidget(personCaption);
    person->addWidget(personBox, 1);
    person->addWidget(personHint);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(goToButton);
    buttons->addStretch();
    buttons->addWidget(helpButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(windowPurpose);
    layout->addWidget(doubleClickHint);
    layout->addLayout(person);
    layout->addWidget(PersonDayView, 1);
    layout->addLayout(buttons);

    // Choosing a person in the box hands that name straight to the main window's PickPerson.
    connect(personBox, &QComboBox::activated, this,
            pelmo::ui::guarded(this, &PersonDayTableWindow::personChosen));
    connect(PersonDayView, &grid::GridView::cellDoubleClicked, this,
            pelmo::ui::guarded(this, &PersonDayTableWindow::goToDoubleClickedDay));
    connect(PersonDayView, &grid::GridView::contextMenuRequested, popupMenu,
            [this](const QPoint& at) { popupMenu->popup(at); });
    connect(PersonDayView, &grid::GridView::error, this,
            [](const QString& message) { pelmo::ui::Dialogs::instance().error(message); });
    connect(goToButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &PersonDayTableWindow::goToChosenDay));
    connect(helpButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &PersonDayTableWindow::showHelp));

    placement = new pelmo::ui::WindowState(this);
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146perday.ini")));
    // Loaded last, after the columns, options and default sheet are set above.
    grid::loadGridFiles(*PersonDayView, PerDayFiles);
}

PersonDayTableWindow::~PersonDayTableWindow() {
    // Destructors must not throw, so a failure in release() is swallowed here. The call does
    // anything only when the window is destroyed without finishClosing() having released the hold.
    try {
        release();
    } catch (const std::exception&) {
    }
}

void PersonDayTableWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show the program asks for, such as the one from exec(), prepares the window. A
    // spontaneous show from the window system does not refill the person box.
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { prepareToShow(); });
}

void PersonDayTableWindow::prepareToShow() {
    // The person names are read with the grid in update mode and PersonDay's controls held; both
    // are released before the box is filled.
    PersonDayView->beginUpdate();
    QStringList people;
    {
        db::ControlsGuard still(data_.PersonDay);
        people = pelmo::common::personNames(data_);
    }
    PersonDayView->endUpdate();
    // The names are sorted without case, and the box then selects PersonDB's current person by
    // matching its text.
    people.sort(Qt::CaseInsensitive);
    personBox->clear();
    personBox->addItems(people);
    personBox->setCurrentText(data_.PersonDB.fieldByName(pelmo::col::Person).asString());
    // Set only once the window has been prepared. The layout is therefore stored on close only for
    // a window that was shown and not reset.
    saveLayout_ = true;
    PersonDayView->setFocus();
}

void PersonDayTableWindow::personChosen() {
    mainWindow_.PickPerson(personBox->currentText());
}

void PersonDayTableWindow::goToDoubleClickedDay() {
    // Both Go To routes only accept the dialog; the main window is brought up to date afterwards
    // by release().
    accept();
}

void PersonDayTableWindow::goToChosenDay() {
    accept();
}

void PersonDayTableWindow::deleteSelectedRows() {
    // Deletes every selected day through the grid, without a question, since the view's
    // confirm-delete is off.
    PersonDayView->deleteSelected();
}

void PersonDayTableWindow::editStyleSheet() {
    pelmo::common::EditGridStyleSheet(*PersonDayView);
}

void PersonDayTableWindow::resetGrid() {
    if (!pelmo::ui::Dialogs::instance().yesNo(QStringLiteral(
            "Performing this function will reset this Window's grid to factory defaults. \rIt will reset the "
            "grid's columns' placements and also the grid's style.\rIn order to do this, this Window must be "
            "closed. When you reopen it, the defaults will be set.\rNote: This does not cause you to lose "
            "any data, it only affects the cosmetic appearance of the grid.\rDo you wish to continue?")))
        return;
    // Cleared so that finishClosing() deletes the grid files instead of storing them; reject()
    // then closes the window.
    saveLayout_ = false;
    reject();
}

void PersonDayTableWindow::showHelp() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("PersonDayTable"));
}

void PersonDayTableWindow::done(int result) {
    // The dialog is closed first; the pending edit, the grid files and the hold are dealt with
    // after it.
    QDialog::done(result);
    finishClosing();
}

void PersonDayTableWindow::finishClosing() {
    // closed_ makes finishClosing() run only once, even if done() is reached again.
    if (closed_) return;
    closed_ = true;
    // Whatever fails here is reported; the main window gets its totals, grids and meals back anyway.
    pelmo::ui::runGuarded([this] {
        try {
            // Offers to save an unsaved PersonDay change and shows the given error if saving
            // fails.
            pelmo::common::settlePendingEdit(
                data_.PersonDay, QStringLiteral("You have unsaved changes. Do you wish to save them now?"),
                QStringLiteral("ERROR Could not save the changes to the PersonDay table."));
        } catch (const db::Abort&) {
            // The row's own check has said why it stopped; the window closes all the same.
        }
        if (saveLayout_)
            grid::storeGridFiles(*PersonDayView, PerDayFiles);
        else
            grid::deleteGridFiles(PerDayFiles);
    });
    // Called outside the guarded block, so the hold is released even after settling or the grid
    // files failed.
    release();
}

void PersonDayTableWindow::release() {
    // Undoes the constructor's hold in one pass. Totals are turned back on, the main window shows
    // its person key and checks visibility, and Meals' controls return. The hooks then hear the
    // bulk change end, and the totals are recomputed last.
    if (!held_) return;
    held_ = false;
    data_.SuppressTotals = 0;
    mainWindow_.ShowPersonKey();
    mainWindow_.CheckVisibility();
    data_.Meals.enableControls();
    data_.windows.mealDay.tell([](pelmo::hooks::MealDayHooks& w) { w.BulkMealChangeEnds(); });
    pelmo::events::Dototals(data_);
}

namespace pelmo::app {

void ShowPersonDayTable(DataModule& data, common::MealDayHost& mainWindow, QWidget* parent) {
    {
        // The inner scope destroys the window, and with it any hold still in place, before the
        // hooks hear that the meal rows were regrouped.
        PersonDayTableWindow window(data, mainWindow, parent);
        window.exec();
    }
    data.windows.mealDay.tell([](hooks::MealDayHooks& w) { w.MealRowsRegrouped(); });
}

} // namespace pelmo::app
