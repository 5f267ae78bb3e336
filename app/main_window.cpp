/*
 * Runs the program's main window: a tool bar, a day bar and a body with the meal grid, the totals
 * grid, the macro pies and bars, and the food graph. The constructor builds the widgets, menus and
 * settings, wires the commands, hands the seven macro charts to the day totals and registers the
 * window for table events. showEvent then picks the person, sets visibility from whether people
 * and days exist, and releases the totals engine that setUp held idle. Commands are named actions:
 * code connects handlers through connectCommand, and bound buttons follow each action's state.
 * Most view switches end by rebuilding the day totals with Dototals.
 */
#include "app/main_window.h"

#include "app/main_window_widgets.h"
#include "app/meal_day_commands.h"
#include "app/meal_frames.h"
#include "app/totals_graph.h"
#include "common/links_dialog.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "datamodule/nutrient_charts.h"
#include "datamodule/table_events.h"
#include "platform/chart/chart_view.h"
#include "platform/grid/field_link.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/gradient_dialog.h"
#include "platform/ui/gradient_panel.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/row_write.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>
#include <stdexcept>

using pelmo::ui::GradientPanel;

MainWindow::MainWindow(DataModule& data, QWidget* parent) : QMainWindow(parent), data_(data) {
    setObjectName(QStringLiteral("Form1"));
    // The window starts maximised; this is the place it returns to when restored.
    resize(1024, 720);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Form1Client"));
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(client);

    createToolBar();
    createDayBar();
    createBody();
    // The bars keep their height whatever shows below them; without the body (no people, no days)
    // the empty room goes to the end.
    for (QWidget* bar : {toolBar, dayBar}) {
        bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        layout->addWidget(bar);
    }
    layout->addWidget(bodyPanel, 1);
    layout->addStretch(0);
    createMenus();
    createPopupMenus();
    createFormStorage();
    setUpSettings();
    pelmo::app::connectMealDayCommands(*this);

    // The four pies come first, then the three bar charts. The same set goes to the chart setup
    // and to the totals display, whose handle is kept in totalsShown_.
    const pelmo::mealday::MacroCharts macroCharts{
        &currentFoodPie->chart(),  &currentMealPie->chart(),  &dayPie->chart(), &goalsPie->chart(),
        &currentFoodBars->chart(), &currentMealBars->chart(), &dayBars->chart()};
    pelmo::mealday::setUpMacroCharts(macroCharts);
    totalsShown_ = dataModule().dayTotals.show(macroCharts, static_cast<pelmo::mealday::TotalsHost&>(*this));

    // From here on the table events reach this window (the totals stay idle until the show).
    hooksRegistration_ = dataModule().windows.mealDay.add(*this);
    setUp();
}

MainWindow::~MainWindow() {
    // These are released in the reverse of the order the constructor took them, so table events
    // stop before the totals display is dropped.
    hooksRegistration_.reset();
    totalsShown_.reset();
}

// ---- Creation and show ----
// Activating the window changes nothing: two-digit years are read in the hundred years that begin 50
// years back, the one window the program's date parsing (ui::Formats::fullYear) uses.

void MainWindow::setUp() {
    // Help pages are found by topic under the program folder's "help" (HelpRouter).
    resetCustomizationsAtExit_ = false;
    // SuppressTotals stays at 1 until prepareToShow sets it back to 0.
    dataModule().SuppressTotals = 1;

    // The picker lists every person by name; the walk leaves PersonDB on its last row and the show
    // chooses the person.
    {
        db::Table& people = dataModule().PersonDB;
        // The guard covers only this walk.
        const db::ControlsGuard quiet(people);
        QStringList names;
        for (people.first(); !people.eof(); people.next())
            names << people.fieldByName(pelmo::col::Person).asString();
        personBox->clear();
        personBox->addItems(names);
    }

    // The stored settings are applied just before the show handler runs; a file that cannot be read
    // says "Error while loading ini file section: Form1" there and the design's settings stay.
    windowSettings->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146main.ini")));
    windowSettings->setActive(true);
    colorSettings->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146colors.ini")));
    colorSettings->setActive(true);

    grid::loadGridFiles(*totalsGrid->view(), TotalsGridFrame::files());
    grid::loadGridFiles(*mealGrid->view(), MealGridFrame::files());
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only a show the program asks for runs prepareToShow. A spontaneous one, such as restoring
    // the window, does not.
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { prepareToShow(); });
}

void MainWindow::prepareToShow() {
    DataModule& m = dataModule();
    FavoritesShown = false;
    FoodDBShown = false;
    // Each program-caused show empties the copy buffer and resets the graph flag and the
    // layout-saving switches.
    m.copyBuffer.forget();
    m.TotalsGraphOpen = 0;
    saveTotalsLayout_ = true;
    saveMealsLayout_ = true;

    setWindowTitle(QStringLiteral("Corvanne 14.6"));

    // The last person of the previous run, or the first one when that person is gone.
    db::Table& people = m.PersonDB;
    // The key label holds the last person's key as text. When it is empty, PersonDB stays on the
    // last row setUp's walk left it on. When the key is not found, the first person is taken.
    if (!personKeyLabel->text().isEmpty() && !people.locate(pelmo::col::Key, personKeyLabel->text().toInt()))
        people.first();
    if (!people.isEmpty()) personBox->setCurrentText(people.fieldByName(pelmo::col::Person).asString());

    CheckVisibility();
    applyTimeFormat(false);
    m.SuppressTotals = 0;

    grid::GridView* meals = mealGrid->view();
    meals->setMultiSelect(multiSelectAction->isChecked());
    if (stayExpandedAction->isChecked()) meals->expandAll();

    applyLookAndFeelChecks();

    // With people but no days nothing is computed. With days the totals are built once here.
    if (people.isEmpty())
        pelmo::ui::Dialogs::instance().information(
            "There are no people in the people database. Before you can create new days \rto add "
            "meals/foods to, you must have at least one person in the people database.\rAfter you add "
            "that person or yourself to the people database, you will be able to \rcreate new days and "
            "add foods to those days. ");
    else if (!m.PersonDay.isEmpty())
        Dototals();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The pies are placed by hand, so a resize of their panel lays them out again. Every event is
    // still passed on.
    if (watched == piesPanel && event->type() == QEvent::Resize)
        placePies();
    else if (watched == piesImage && event->type() == QEvent::MouseButtonDblClick)
        hideBottomView();
    else if (watched == personBox && event->type() == QEvent::FocusOut)
        pelmo::ui::runGuarded([this] { personBoxLeft(); });
    return QMainWindow::eventFilter(watched, event);
}

// ---- Commands ----

QAction* MainWindow::action(const QString& name) const {
    return findChild<QAction*>(name);
}

void MainWindow::connectCommand(const QString& name, std::function<void()> handler) {
    QAction* item = action(name);
    // A misspelt command name is a program error and throws instead of being ignored.
    if (!item) throw std::logic_error("The main window has no command " + name.toStdString());
    // The guarded wrapper is what gets stored and connected, so commandHandler returns the same
    // call the menu makes.
    std::function<void()> command = pelmo::ui::guarded(std::move(handler));
    handlers_[name] = command;
    connect(item, &QAction::triggered, this, command);
    item->setEnabled(true);
    // Connecting takes the command off the waiting list, and every button bound to this action is
    // brought up to date at once.
    waiting_.removeAll(name);
    for (const auto& [button, bound] : boundButtons_)
        if (bound == item) followCommand(button, bound);
}

std::function<void()> MainWindow::commandHandler(const QString& name) const {
    if (!action(name)) throw std::logic_error("The main window has no command " + name.toStdString());
    const auto found = handlers_.find(name);
    // An empty function means the action exists but no code has connected it yet.
    return found == handlers_.end() ? std::function<void()>() : found->second;
}

bool MainWindow::PiesAndBarsInGrams() const {
    return gramsAction->isChecked();
}

QStringList MainWindow::disabledCommands() const {
    return waiting_;
}

void MainWindow::bindButton(QPushButton* button, const QString& actionName) {
    QAction* item = action(actionName);
    // The button triggers the action, so a click and the menu item run the same handler. The pair
    // is recorded so connectCommand can update the button later.
    connect(button, &QPushButton::clicked, item, &QAction::trigger);
    boundButtons_.emplace_back(button, item);
    connect(item, &QAction::changed, button, [this, button, item] { followCommand(button, item); });
    followCommand(button, item);
}

void MainWindow::followCommand(QPushButton* button, const QAction* item) const {
    // A hidden menu item reports itself disabled, yet its button may stay: "&New Day" makes the
    // first day of a person whose day menus are hidden. While hidden, the command counts as
    // enabled once its code has connected it.
    button->setEnabled(item->isVisible() ? item->isEnabled() : !waiting_.contains(item->objectName()));
}

// ---- Visibility and pending edits ----

bool MainWindow::shown(const QWidget* widget) {
    // isHidden is true only for a widget that was hidden itself, so this reports true for a part
    // inside a hidden parent, where isVisible would not.
    return !widget->isHidden();
}

void MainWindow::CheckVisibility() {
    DataModule& m = dataModule();
    const auto menu = [this](const char* name) { return menuItem(name); };
    const auto item = [this](const char* name) { return action(QString::fromLatin1(name)); };

    // Example: with people but no days, the body, Createanewday1, Totals2 and Reports1 end hidden,
    // while the person box and the new-day button stay.
    const bool people = !m.PersonDB.isEmpty();
    for (QWidget* w : {bodyPanel, static_cast<QWidget*>(personBox), static_cast<QWidget*>(newDayButton),
                       static_cast<QWidget*>(favoritesButton), static_cast<QWidget*>(trackerButton),
                       static_cast<QWidget*>(photosButton)})
        w->setVisible(people);
    for (QAction* a : {item("FavoriteFoodsDatabase1"), item("PhotoAlbum1"), item("WeightTracker1"),
                       item("Createanewday1"), menu("Totals2"), menu("Reports1")})
        a->setVisible(people);

    // The days come second: where both touch a part, the days decide.
    const bool days = !m.PersonDay.isEmpty();
    for (QWidget* w : {bodyPanel, static_cast<QWidget*>(pickDayButton),
                       static_cast<QWidget*>(oldestDayButton), static_cast<QWidget*>(dayBeforeButton),
                       static_cast<QWidget*>(dayAfterButton), static_cast<QWidget*>(newestDayButton)})
        w->setVisible(days);
    for (QAction* a : {menu("Totals2"), menu("View1"), item("ImportExport1"), menu("Reports1"),
                       item("Createanewday1"), item("DeleteThisDay1"), item("PersonDayTable1")})
        a->setVisible(days);
    // The meal chart is redrawn only when there is a day to draw.
    if (days) plotMealChart();
}

void MainWindow::CheckMealsState() {
    db::Table& meals = dataModule().Meals;
    meals.collectEdits(); // a time still in its cell editor is part of the pending edit
    if (!meals.editing()) return;
    // Yes writes the row with abortFails set; no discards the edit.
    if (pelmo::ui::Dialogs::instance().yesNo(QStringLiteral(
            "The Meals table has changes that are uncomitted. Do you want to save those changes?")))
        pelmo::ui::writeRowOrSay(meals, {}, {.abortFails = true}); // the post-error event says why it failed
    else
        meals.cancel();
}

QAction* MainWindow::menuItem(const char* menuName) const {
    // menuName must be an existing menu's object name.
    return findChild<QMenu*>(QString::fromLatin1(menuName))->menuAction();
}

std::vector<QAction*> MainWindow::dayCommands() const {
    // These are the eight commands that need a day, shown and hidden together by PersonHasDays and
    // NoDaysLeft.
    return {menuItem("Meals1"),
            menuItem("Totals2"),
            menuItem("View1"),
            action(QStringLiteral("ImportExport1")),
            menuItem("Reports1"),
            action(QStringLiteral("Createanewday1")),
            action(QStringLiteral("DeleteThisDay1")),
            action(QStringLiteral("PersonDayTable1"))};
}

void MainWindow::PersonHasDays() {
    pickDayButton->show();
    for (QAction* a : dayCommands())
        a->setVisible(true);
}

void MainWindow::NoDaysLeft() {
    pickDayButton->hide();
    bottomPanel->hide();
    bottomSplitter->hide();
    for (QAction* a : dayCommands())
        a->setVisible(false);
}

// ---- Person and day ----

void MainWindow::FillPersonPicker(const QStringList& names, const QString& current) {
    personBox->clear();
    personBox->addItems(names);
    // With current empty, the box shows its first name, where addItems leaves it, without choosing
    // that person.
    if (!current.isEmpty()) PickPerson(current);
}

void MainWindow::PickPerson(const QString& name) {
    // MatchFixedString compares without case. A name missing from the list refills the list from
    // the data while keeping the text shown.
    if (personBox->findText(name, Qt::MatchFixedString) < 0) {
        const QString shown = personBox->currentText();
        personBox->clear();
        personBox->addItems(pelmo::common::personNames(dataModule()));
        personBox->setCurrentText(shown);
    }
    personBox->setCurrentText(name);
    choosePerson(name);
}

void MainWindow::ShowPersonKey() {
    db::Table& people = dataModule().PersonDB;
    // No key is shown when the table is closed, has no Key field, or holds a null key.
    const db::Field* key = people.active() ? people.findField(pelmo::col::Key) : nullptr;
    personKeyEdit->setText(key && !key->isNull() ? key->asString() : QString());
}

void MainWindow::personChosen() {
    choosePerson(personBox->currentText());
}

void MainWindow::choosePerson(const QString& name) {
    if (name.isEmpty()) return;
    db::Table& people = dataModule().PersonDB;
    if (people.locate(pelmo::col::Person, name, db::LocateOption::CaseInsensitive)) {
        // The box is reset to PersonDB's spelling of the name found.
        personBox->setCurrentText(people.fieldByName(pelmo::col::Person).asString());
        CheckVisibility();
    } else
        pelmo::ui::Dialogs::instance().information("Could not locate " + name + " in the people database.");
}

void MainWindow::personBoxLeft() {
    // Only an emptied box is refilled, with the current person's name.
    if (!personBox->currentText().isEmpty()) return;
    db::Table& people = dataModule().PersonDB;
    if (!people.isEmpty()) personBox->setCurrentText(people.fieldByName(pelmo::col::Person).asString());
}

void MainWindow::moveDay(void (*move)(db::DataSet&)) {
    db::Table& days = dataModule().PersonDay;
    // Every day move does nothing for a person with no days.
    if (days.isEmpty()) return;
    move(days);
}

// The days are listed newest first, so "before" is the next row.
void MainWindow::showOldestDay() {
    moveDay([](db::DataSet& d) { d.last(); });
}
void MainWindow::showDayBefore() {
    moveDay([](db::DataSet& d) {
        // recNo counts from 1, so with three days the oldest is row 3 and "before" stops there.
        // "After" stops at row 1, the newest.
        if (d.recNo() < d.recordCount()) d.next();
    });
}
void MainWindow::showDayAfter() {
    moveDay([](db::DataSet& d) {
        if (d.recNo() > 1) d.prior();
    });
}
void MainWindow::showNewestDay() {
    moveDay([](db::DataSet& d) { d.first(); });
}

// ---- Totals ----

void MainWindow::recomputeTotals() {
    Dototals();
}

void MainWindow::Dototals() {
    dataModule().dayTotals.rebuild();
}

void MainWindow::RefreshMeals() {
    dataModule().dayTotals.refreshMeal();
}

bool MainWindow::bottomPanelShown() const {
    return shown(bottomPanel);
}

bool MainWindow::piesPanelShown() const {
    return shown(piesPanel);
}

pelmo::MacroUnit MainWindow::macroUnit() const {
    return gramsAction->isChecked() ? pelmo::MacroUnit::Grams : pelmo::MacroUnit::Kilocalories;
}

QString MainWindow::personKeyText() const {
    return personKeyLabel->text();
}

void MainWindow::BulkMealChangeBegins() {
    BeginMealGridsUpdate();
}

void MainWindow::BulkMealChangeEnds() {
    EndMealGridsUpdate();
}

void MainWindow::BeginMealGridsUpdate() {
    // Both grids pause together, and EndMealGridsUpdate releases them in the reverse order.
    mealGrid->view()->beginUpdate();
    totalsGrid->view()->beginUpdate();
}

void MainWindow::EndMealGridsUpdate() {
    totalsGrid->view()->endUpdate();
    mealGrid->view()->endUpdate();
}

void MainWindow::AutoSizeTotalsGrid() {
    memdata::MemTable& totals = dataModule().dxTotals;
    // Nothing is sized without the grid or totals rows, or with auto-fit off.
    if (!totalsGrid || !totals.active() || totals.isEmpty() || !autoFitTotalsAction->isChecked()) return;
    const bool pies = shown(piesPanel);
    // With pies but no totals grid, the bottom panel is just the pies' height.
    if (pies && !shown(totalsPanel)) {
        pelmo::app::setPartSize(bottomPanel, Qt::Horizontal, piesPanel->height());
        return;
    }
    if (!shown(totalsPanel)) return;
    grid::GridView* view = totalsGrid->view();
    QTreeView* tree = view->treeView();
    const int rows = totals.recordCount();
    // The first row's height hint is used, or the font height plus 4 when the grid has no rows
    // yet.
    int rowHeight = tree->model() && tree->model()->rowCount() > 0 ? tree->sizeHintForRow(0) : -1;
    if (rowHeight <= 0) rowHeight = tree->fontMetrics().height() + 4;
    // Everything above the rows: band and column headers.
    const int headerArea = tree->viewport()->mapTo(view, QPoint(0, 0)).y();
    // The height follows from these alone: the same again sizes nothing.
    const std::array<int, 6> inputs{rows,
                                    rowHeight,
                                    headerArea,
                                    pies ? piesPanel->height() : -1,
                                    view->footerVisible() ? tree->fontMetrics().height() : -1,
                                    bottomPanel->maximumHeight()};
    if (autoSizeInputs_ == inputs) return;
    const int rowSeparator = 0;
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The height is rows, headers, the scroll bar and half a row rounded half to even. Example: 5
    // rows of 20, headers of 40 and a 16-pixel scroll bar give 100 + 40 + 16 + 10 = 166. With
    // 21-pixel rows the half row is 10.5, rounded to 10.
    int height = rowHeight * rows + headerArea + rowSeparator * rows + scrollBar +
                 int(pelmo::ui::Formats::roundHalfEven(rowHeight / 2.0));
    if (pies) height += piesPanel->height();
    // The footer adds its font height plus 6; shown pies have already added their panel's height.
    if (view->footerVisible()) height += tree->fontMetrics().height() + 6;
    pelmo::app::setPartSize(bottomPanel, Qt::Horizontal, height);
    autoSizeInputs_ = inputs;
    // The last input is stored as it is after sizing, so the next call compares against the
    // panel's new limit.
    autoSizeInputs_->back() = bottomPanel->maximumHeight();
}

// ---- View switches ----

void MainWindow::applyBottomPanel(ViewSwitch chosen) {
    const bool pies = piesAction->isChecked();
    const bool totals = totalsAction->isChecked();
    // Both switches off hides the whole bottom area, splitter included.
    if (!pies && !totals) {
        for (QWidget* w : {bottomPanel, piesPanel, totalsPanel, static_cast<QWidget*>(bottomSplitter)})
            w->hide();
    } else {
        bottomPanel->show();
        piesPanel->setVisible(pies);
        // With the totals switch off, the totals panel is hidden only when that switch was the one
        // just used. Turning on the pies leaves it as it is.
        if (totals)
            totalsPanel->show();
        else if (chosen == ViewSwitch::TotalsGrid)
            totalsPanel->hide();
        // Pies alone, reached by hiding the totals grid, keep their height: no splitter then.
        bottomSplitter->setVisible(totals || chosen == ViewSwitch::Pies);
    }
    AutoSizeTotalsGrid();
    // Every switch ends with a fresh auto-size and a totals rebuild.
    Dototals();
}

void MainWindow::showPies() {
    applyBottomPanel(ViewSwitch::Pies);
}

void MainWindow::showTotalsGrid() {
    applyBottomPanel(ViewSwitch::TotalsGrid);
}

void MainWindow::showTotalsGraph() {
    // The graph opens with the totals grid switched on, which is turned on first when needed.
    if (!totalsAction->isChecked()) totalsAction->trigger();
    DataModule& m = dataModule();
    m.TotalsGraphOpen = 0;
    // release is declared after graph, so it is destroyed first. The flag is back at 0 before the
    // window is deleted, also when exec throws.
    const auto graph = std::make_unique<TotalsGraphWindow>(m, this);
    // However the window ends, nothing reaches it through the flag afterwards.
    struct Release {
        DataModule& m;
        ~Release() { m.TotalsGraphOpen = 0; }
    } release{m};
    graph->exec();
}

void MainWindow::hideBottomView() {
    // Triggering toggles each action's check mark, as a user's choice would.
    if (shown(piesPanel)) piesAction->trigger();
    if (shown(totalsPanel)) totalsAction->trigger();
}

void MainWindow::toggleGraphs() {
    const bool open = shown(graphPanel);
    graphPanel->setVisible(!open);
    graphSplitter->setVisible(!open);
    graphAction->setChecked(!open);
    // The bar charts show only while the graph panel is closed. The pies are then placed again for
    // the new mix of parts.
    for (QWidget* w : {currentFoodBars, currentMealBars, dayBars})
        w->setVisible(open);
    placePies();
    plotMealChart();
}

void MainWindow::placePies() {
    const int w = piesPanel->width();
    const int h = piesPanel->height();
    int x = 0;
    const auto place = [&x, h](QWidget* part, int width) {
        part->setGeometry(x, 0, width, h);
        x += width;
    };
    // Without bars, the four pies and the picture share the width in fifths. At 1003 pixels each
    // gets 200, and 3 pixels stay empty.
    if (!shown(currentFoodBars)) {
        for (QWidget* part : {static_cast<QWidget*>(currentFoodPie), static_cast<QWidget*>(currentMealPie),
                              static_cast<QWidget*>(dayPie), static_cast<QWidget*>(goalsPie),
                              static_cast<QWidget*>(piesImage)})
            place(part, w / 5);
        return;
    }
    for (QWidget* part : {currentFoodPie, currentMealPie, dayPie, goalsPie})
        place(part, w / 9);
    place(piesImage, w / 8);
    place(currentFoodBars, w / 7);
    place(currentMealBars, w / 7);
    // With bars, each pie gets a ninth, the picture an eighth, the first two bar charts a seventh
    // each, and the day bars the rest. At 1000 pixels that is 4 × 111, 125 and 2 × 142, leaving
    // 147.
    place(dayBars, w - (4 * (w / 9) + w / 8 + 2 * (w / 7)));
}

void MainWindow::autoFitTotalsGrid() {
    // Turning auto-fit on rebuilds the totals; turning it off changes nothing shown.
    if (autoFitTotalsAction->isChecked()) Dototals();
}

void MainWindow::showInCalories() {
    // Both units take the same path. The unit itself is read from the grams action through
    // macroUnit.
    RefreshMeals();
    Dototals();
}

void MainWindow::showInGrams() {
    RefreshMeals();
    Dototals();
}

// ---- Meal grid ----

void MainWindow::applyTimeFormat(bool editorSeconds) {
    const bool clock24 = hour24Action->isChecked();
    const bool seconds = showSecondsAction->isChecked();
    // For example, a 24-hour clock with seconds gives "HH:mm:ss", and a 12-hour one without them
    // gives "hh:mm ampm".
    const QString format = clock24
                               ? (seconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"))
                               : (seconds ? QStringLiteral("hh:mm:ss ampm") : QStringLiteral("hh:mm ampm"));
    // The field's display format and the grid column are set together, so cells and their text
    // match.
    if (db::Field* time = dataModule().Meals.findField(pelmo::col::Time)) time->setDisplayFormat(format);
    grid::GridView* view = mealGrid->view();
    grid::GridColumn& column = view->column(pelmo::col::Time);
    column.displayFormat = format;
    column.editor.use24Hour = clock24;
    // The editor's seconds setting changes only when seconds are toggled, not when the clock
    // switches.
    if (editorSeconds) column.editor.showSeconds = seconds;
    view->columnChanged(pelmo::col::Time);
}

bool MainWindow::mealTimesIn24Hours() const {
    return mealGrid->view()->column(pelmo::col::Time).editor.use24Hour;
}

bool MainWindow::mealTimesShowSeconds() const {
    // This reads the editor setting, which can differ from the seconds check until toggleSeconds
    // runs.
    return mealGrid->view()->column(pelmo::col::Time).editor.showSeconds;
}

void MainWindow::showAmPmTimes() {
    applyTimeFormat(false);
}

void MainWindow::show24HourTimes() {
    applyTimeFormat(false);
}

void MainWindow::toggleSeconds() {
    applyTimeFormat(true);
}

void MainWindow::toggleMultiSelect() {
    mealGrid->view()->setMultiSelect(multiSelectAction->isChecked());
}

void MainWindow::toggleStayExpanded() {
    expandGroupsWhenStaying();
}

void MainWindow::expandAllRows() {
    mealGrid->view()->expandAll();
}

void MainWindow::collapseAllRows() {
    mealGrid->view()->collapseAll();
}

void MainWindow::MealRowsRegrouped() {
    expandGroupsWhenStaying();
}

void MainWindow::expandGroupsWhenStaying() {
    if (stayExpandedAction->isChecked()) mealGrid->view()->expandAll();
}

// ---- Food graph ----

void MainWindow::CurrentFoodUpdated(const pelmo::NutrientValue& nutrients) {
    // The food graph is drawn only while its panel is shown.
    if (shown(graphPanel)) pelmo::PlotMealChart(mealChartPages(), nutrients);
}

pelmo::NutrientChartPages MainWindow::mealChartPages() {
    return graphCharts;
}

void MainWindow::plotMealChart() {
    pelmo::events::PlotMealChart(dataModule());
}

// ---- Fonts, gradients, help, links, exit ----

void MainWindow::chooseDayFont() {
    // A cancelled font dialog leaves the font unchanged.
    if (const auto font = pelmo::ui::Dialogs::instance().font(dayText->font())) dayText->setFont(*font);
}

void MainWindow::chooseDescriptionFont() {
    if (const auto font = pelmo::ui::Dialogs::instance().font(descriptionText->font()))
        descriptionText->setFont(*font);
}

void MainWindow::SetGradient(GradientPanel* gradient) {
    pelmo::ui::SetGradient(gradient, this);
}

void MainWindow::showHelp() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("Overview"));
}

void MainWindow::showSupport() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("TechnicalSupport"));
}

void MainWindow::showWebLinks() {
    // Any pending meal edit is saved or dropped before the links dialog opens.
    CheckMealsState();
    pelmo::common::ShowWebLinks(this);
}

void MainWindow::exitProgram() {
    close();
}
