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

TDataModule2& MainWindow::dataModule() {
    Q_ASSERT(DataModule2);
    return *DataModule2;
}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    pelmo::common::MealDayMainWindow = this;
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
    for (QWidget* bar : {Panel7, Panel3}) {
        bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        layout->addWidget(bar);
    }
    layout->addWidget(Panel1, 1);
    layout->addStretch(0);
    createMenus();
    createPopupMenus();
    createFormStorage();
    setUpSettings();
    pelmo::app::connectMealDayCommands(*this);

    const pelmo::mealday::MacroCharts macroCharts{
        &currentFoodPie->chart(),  &currentMealPie->chart(),  &dayPie->chart(), &goalsPie->chart(),
        &currentFoodBars->chart(), &currentMealBars->chart(), &dayBars->chart()};
    pelmo::mealday::setUpMacroCharts(macroCharts);
    totalsShown_ = dataModule().dayTotals.show(macroCharts, static_cast<pelmo::mealday::TotalsHost&>(*this));

    // From here on the table events reach this window (the totals stay idle until the show).
    hooksRegistration_ = dataModule().windows.mealDay.add(*this);
    FormCreate();
}

MainWindow::~MainWindow() {
    hooksRegistration_.reset();
    totalsShown_.reset();
    if (pelmo::common::MealDayMainWindow == this) pelmo::common::MealDayMainWindow = nullptr;
}

// ---- Creation, show, activation ----

void MainWindow::FormCreate() {
    // Help pages are found by topic under the program folder's "help" (HelpRouter).
    resetCustomizationsAtExit_ = false;
    dataModule().SuppressTotals = 1;

    // The picker lists every person by name; the walk leaves PersonDB on its last row and the show
    // chooses the person.
    {
        db::Table& people = dataModule().PersonDB;
        const db::ControlsGuard quiet(people);
        QStringList names;
        for (people.first(); !people.eof(); people.next())
            names << people.fieldByName(pelmo::col::Person).asString();
        cxComboBox1->clear();
        cxComboBox1->addItems(names);
    }

    // The stored settings are applied just before the show handler runs; a file that cannot be read
    // says "Error while loading ini file section: Form1" there and the design's settings stay.
    FormStorage1->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146main.ini")));
    FormStorage1->setActive(true);
    FormStorage2->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146colors.ini")));
    FormStorage2->setActive(true);

    grid::loadGridFiles(*FrameMealTotals1->view(), TotalsGridFrame::files());
    grid::loadGridFiles(*FrameMeals1->view(), MealGridFrame::files());
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { FormShow(); });
}

void MainWindow::FormShow() {
    TDataModule2& m = dataModule();
    FavoritesShown = false;
    FoodDBShown = false;
    m.copyBuffer.forget();
    m.TotalsGraphOpen = 0;
    saveTotalsLayout_ = true;
    saveMealsLayout_ = true;

    setWindowTitle(QStringLiteral("Corvanne 14.6"));

    // The last person of the previous run, or the first one when that person is gone.
    db::Table& people = m.PersonDB;
    if (!Label1->text().isEmpty() && !people.locate(pelmo::col::Key, Label1->text().toInt())) people.first();
    if (!people.isEmpty()) cxComboBox1->setCurrentText(people.fieldByName(pelmo::col::Person).asString());

    CheckVisibility();
    applyTimeFormat(false);
    m.SuppressTotals = 0;

    grid::GridView* meals = FrameMeals1->view();
    meals->setMultiSelect(MultiSelectMode2->isChecked());
    if (StayexpandedwhenGrouped1->isChecked()) meals->expandAll();

    applyLookAndFeelChecks();

    if (people.isEmpty())
        pelmo::ui::Dialogs::instance().information(
            "There are no people in the people database. Before you can create new days \rto add "
            "meals/foods to, you must have at least one person in the people database.\rAfter you add "
            "that person or yourself to the people database, you will be able to \rcreate new days and "
            "add foods to those days. ");
    else if (!m.PersonDay.isEmpty())
        Dototals();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void MainWindow::FormActivate() {
    // Two-digit years are read in the hundred years that begin 50 years back: the one window the
    // program's date parsing (ui::Formats::fullYear) uses, so there is nothing to switch here.
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Panel6 && event->type() == QEvent::Resize)
        Panel6Resize();
    else if (watched == Image2 && event->type() == QEvent::MouseButtonDblClick)
        Image2DblClick();
    else if (watched == cxComboBox1 && event->type() == QEvent::FocusOut)
        pelmo::ui::runGuarded([this] { cxComboBox1Exit(); });
    return QMainWindow::eventFilter(watched, event);
}

// ---- Commands ----

QAction* MainWindow::action(const QString& name) const {
    return findChild<QAction*>(name);
}

void MainWindow::connectCommand(const QString& name, std::function<void()> handler) {
    QAction* item = action(name);
    if (!item) throw std::logic_error("The main window has no command " + name.toStdString());
    std::function<void()> command = pelmo::ui::guarded(std::move(handler));
    handlers_[name] = command;
    connect(item, &QAction::triggered, this, command);
    item->setEnabled(true);
    waiting_.removeAll(name);
    for (const auto& [button, bound] : boundButtons_)
        if (bound == item) followCommand(button, bound);
}

std::function<void()> MainWindow::commandHandler(const QString& name) const {
    if (!action(name)) throw std::logic_error("The main window has no command " + name.toStdString());
    const auto found = handlers_.find(name);
    return found == handlers_.end() ? std::function<void()>() : found->second;
}

bool MainWindow::PiesAndBarsInGrams() const {
    return ViewPiesandBarsinGrams1->isChecked();
}

QStringList MainWindow::disabledCommands() const {
    return waiting_;
}

void MainWindow::bindButton(QPushButton* button, const QString& actionName) {
    QAction* item = action(actionName);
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
    return !widget->isHidden();
}

void MainWindow::CheckVisibility() {
    TDataModule2& m = dataModule();
    const auto menu = [this](const char* name) { return menuItem(name); };
    const auto item = [this](const char* name) { return action(QString::fromLatin1(name)); };

    const bool people = !m.PersonDB.isEmpty();
    for (QWidget* w : {Panel1, static_cast<QWidget*>(cxComboBox1), static_cast<QWidget*>(cxButton1),
                       static_cast<QWidget*>(cxButton8), static_cast<QWidget*>(cxButton11),
                       static_cast<QWidget*>(cxButton12)})
        w->setVisible(people);
    for (QAction* a : {item("FavoriteFoodsDatabase1"), item("PhotoAlbum1"), item("WeightTracker1"),
                       item("Createanewday1"), menu("Totals2"), menu("Reports1")})
        a->setVisible(people);

    // The days come second: where both touch a part, the days decide.
    const bool days = !m.PersonDay.isEmpty();
    for (QWidget* w : {Panel1, static_cast<QWidget*>(cxButton2), static_cast<QWidget*>(cxButton3),
                       static_cast<QWidget*>(cxButton4), static_cast<QWidget*>(cxButton5),
                       static_cast<QWidget*>(cxButton6)})
        w->setVisible(days);
    for (QAction* a : {menu("Totals2"), menu("View1"), item("ImportExport1"), menu("Reports1"),
                       item("Createanewday1"), item("DeleteThisDay1"), item("PersonDayTable1")})
        a->setVisible(days);
    if (days) plotMealChart();
}

void MainWindow::CheckMealsState() {
    db::Table& meals = dataModule().Meals;
    if (!meals.editing()) return;
    if (pelmo::ui::Dialogs::instance().yesNo(QStringLiteral(
            "The Meals table has changes that are uncomitted. Do you want to save those changes?")))
        pelmo::ui::writeRowOrSay(meals, {}, {.abortFails = true}); // the post-error event says why it failed
    else
        meals.cancel();
}

QAction* MainWindow::menuItem(const char* menuName) const {
    return findChild<QMenu*>(QString::fromLatin1(menuName))->menuAction();
}

std::vector<QAction*> MainWindow::dayCommands() const {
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
    cxButton2->show();
    for (QAction* a : dayCommands())
        a->setVisible(true);
}

void MainWindow::NoDaysLeft() {
    cxButton2->hide();
    Panel17->hide();
    Splitter3->hide();
    for (QAction* a : dayCommands())
        a->setVisible(false);
}

// ---- Person and day ----

void MainWindow::FillPersonPicker(const QStringList& names, const QString& current) {
    cxComboBox1->clear();
    cxComboBox1->addItems(names);
    if (!current.isEmpty()) PickPerson(current);
}

void MainWindow::PickPerson(const QString& name) {
    if (cxComboBox1->findText(name, Qt::MatchFixedString) < 0) {
        const QString shown = cxComboBox1->currentText();
        cxComboBox1->clear();
        cxComboBox1->addItems(pelmo::common::personNames(dataModule()));
        cxComboBox1->setCurrentText(shown);
    }
    cxComboBox1->setCurrentText(name);
    choosePerson(name);
}

void MainWindow::ShowPersonKey() {
    db::Table& people = dataModule().PersonDB;
    const db::Field* key = people.active() ? people.findField(pelmo::col::Key) : nullptr;
    cxDBTextEdit1->setText(key && !key->isNull() ? key->asString() : QString());
}

void MainWindow::cxComboBox1PropertiesEditValueChanged() {
    choosePerson(cxComboBox1->currentText());
}

void MainWindow::choosePerson(const QString& name) {
    if (name.isEmpty()) return;
    db::Table& people = dataModule().PersonDB;
    if (people.locate(pelmo::col::Person, name, db::LocateOption::CaseInsensitive)) {
        cxComboBox1->setCurrentText(people.fieldByName(pelmo::col::Person).asString());
        CheckVisibility();
    } else
        pelmo::ui::Dialogs::instance().information("Could not locate " + name + " in the people database.");
}

void MainWindow::cxComboBox1Exit() {
    if (!cxComboBox1->currentText().isEmpty()) return;
    db::Table& people = dataModule().PersonDB;
    if (!people.isEmpty()) cxComboBox1->setCurrentText(people.fieldByName(pelmo::col::Person).asString());
}

void MainWindow::moveDay(void (*move)(db::DataSet&)) {
    db::Table& days = dataModule().PersonDay;
    if (days.isEmpty()) return;
    move(days);
}

// The days are listed newest first, so "before" is the next row.
void MainWindow::cxButton3Click() {
    moveDay([](db::DataSet& d) { d.last(); });
}
void MainWindow::cxButton4Click() {
    moveDay([](db::DataSet& d) {
        if (d.recNo() < d.recordCount()) d.next();
    });
}
void MainWindow::cxButton5Click() {
    moveDay([](db::DataSet& d) {
        if (d.recNo() > 1) d.prior();
    });
}
void MainWindow::cxButton6Click() {
    moveDay([](db::DataSet& d) { d.first(); });
}

// ---- Totals ----

void MainWindow::Button5Click() {
    Dototals();
}

void MainWindow::Dototals() {
    dataModule().dayTotals.rebuild();
}

void MainWindow::RefreshMeals() {
    dataModule().dayTotals.refreshMeal();
}

bool MainWindow::bottomPanelShown() const {
    return shown(Panel17);
}

bool MainWindow::piesPanelShown() const {
    return shown(Panel6);
}

pelmo::MacroUnit MainWindow::macroUnit() const {
    return ViewPiesandBarsinGrams1->isChecked() ? pelmo::MacroUnit::Grams : pelmo::MacroUnit::Kilocalories;
}

QString MainWindow::personKeyText() const {
    return Label1->text();
}

void MainWindow::BulkMealChangeBegins() {
    BeginMealGridsUpdate();
}

void MainWindow::BulkMealChangeEnds() {
    EndMealGridsUpdate();
}

void MainWindow::BeginMealGridsUpdate() {
    FrameMeals1->view()->beginUpdate();
    FrameMealTotals1->view()->beginUpdate();
}

void MainWindow::EndMealGridsUpdate() {
    FrameMealTotals1->view()->endUpdate();
    FrameMeals1->view()->endUpdate();
}

void MainWindow::AutoSizeTotalsGrid() {
    memdata::MemTable& totals = dataModule().dxTotals;
    if (!FrameMealTotals1 || !totals.active() || totals.isEmpty() || !AutoFitTotalsGrid1->isChecked()) return;
    const bool pies = shown(Panel6);
    if (pies && !shown(Panel15)) {
        pelmo::app::setPartSize(Panel17, Qt::Horizontal, Panel6->height());
        return;
    }
    if (!shown(Panel15)) return;
    grid::GridView* view = FrameMealTotals1->view();
    QTreeView* tree = view->treeView();
    const int rows = totals.recordCount();
    int rowHeight = tree->model() && tree->model()->rowCount() > 0 ? tree->sizeHintForRow(0) : -1;
    if (rowHeight <= 0) rowHeight = tree->fontMetrics().height() + 4;
    // Everything above the rows: band and column headers.
    const int headerArea = tree->viewport()->mapTo(view, QPoint(0, 0)).y();
    // The height follows from these alone: the same again sizes nothing.
    const std::array<int, 6> inputs{rows, rowHeight, headerArea, pies ? Panel6->height() : -1,
                                    view->footerVisible() ? tree->fontMetrics().height() : -1,
                                    Panel17->maximumHeight()};
    if (autoSizeInputs_ == inputs) return;
    const int rowSeparator = 0;
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int height = rowHeight * rows + headerArea + rowSeparator * rows + scrollBar +
                 int(pelmo::ui::Formats::roundHalfEven(rowHeight / 2.0));
    if (pies) height += Panel6->height();
    if (view->footerVisible()) height += tree->fontMetrics().height() + 6;
    pelmo::app::setPartSize(Panel17, Qt::Horizontal, height);
    autoSizeInputs_ = inputs;
    autoSizeInputs_->back() = Panel17->maximumHeight();
}

// ---- View switches ----

void MainWindow::applyBottomPanel(ViewSwitch chosen) {
    const bool pies = ShowPies1->isChecked();
    const bool totals = Totals1->isChecked();
    if (!pies && !totals) {
        for (QWidget* w : {Panel17, Panel6, Panel15, static_cast<QWidget*>(Splitter3)})
            w->hide();
    } else {
        Panel17->show();
        Panel6->setVisible(pies);
        if (totals)
            Panel15->show();
        else if (chosen == ViewSwitch::TotalsGrid)
            Panel15->hide();
        // Pies alone, reached by hiding the totals grid, keep their height: no splitter then.
        Splitter3->setVisible(totals || chosen == ViewSwitch::Pies);
    }
    AutoSizeTotalsGrid();
    Dototals();
}

void MainWindow::ShowPies1Click() {
    applyBottomPanel(ViewSwitch::Pies);
}

void MainWindow::Totals1Click() {
    applyBottomPanel(ViewSwitch::TotalsGrid);
}

void MainWindow::ShowGraph2Click() {
    if (!Totals1->isChecked()) Totals1->trigger();
    TDataModule2& m = dataModule();
    m.TotalsGraphOpen = 0;
    const auto graph = std::make_unique<TotalsGraphWindow>(m, this);
    // However the window ends, nothing reaches it through the flag afterwards.
    struct Release {
        TDataModule2& m;
        ~Release() { m.TotalsGraphOpen = 0; }
    } release{m};
    graph->exec();
}

void MainWindow::Image2DblClick() {
    if (shown(Panel6)) ShowPies1->trigger();
    if (shown(Panel15)) Totals1->trigger();
}

void MainWindow::ShowGraph1Click() {
    const bool open = shown(Panel2);
    Panel2->setVisible(!open);
    cxSplitter1->setVisible(!open);
    ShowGraph1->setChecked(!open);
    for (QWidget* w : {currentFoodBars, currentMealBars, dayBars})
        w->setVisible(open);
    Panel6Resize();
    plotMealChart();
}

void MainWindow::Panel6Resize() {
    const int w = Panel6->width();
    const int h = Panel6->height();
    int x = 0;
    const auto place = [&x, h](QWidget* part, int width) {
        part->setGeometry(x, 0, width, h);
        x += width;
    };
    if (!shown(currentFoodBars)) {
        for (QWidget* part :
             {static_cast<QWidget*>(currentFoodPie), static_cast<QWidget*>(currentMealPie),
              static_cast<QWidget*>(dayPie), static_cast<QWidget*>(goalsPie), static_cast<QWidget*>(Image2)})
            place(part, w / 5);
        return;
    }
    for (QWidget* part : {currentFoodPie, currentMealPie, dayPie, goalsPie})
        place(part, w / 9);
    place(Image2, w / 8);
    place(currentFoodBars, w / 7);
    place(currentMealBars, w / 7);
    place(dayBars, w - (4 * (w / 9) + w / 8 + 2 * (w / 7)));
}

void MainWindow::AutoFitTotalsGrid1Click() {
    if (AutoFitTotalsGrid1->isChecked()) Dototals();
}

void MainWindow::ViewPiesandBarsinCalories1Click() {
    RefreshMeals();
    Dototals();
}

void MainWindow::ViewPiesandBarsinGrams1Click() {
    RefreshMeals();
    Dototals();
}

// ---- Meal grid ----

void MainWindow::applyTimeFormat(bool editorSeconds) {
    const bool clock24 = N24Hour1->isChecked();
    const bool seconds = ShowSeconds1->isChecked();
    const QString format = clock24
                               ? (seconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"))
                               : (seconds ? QStringLiteral("hh:mm:ss ampm") : QStringLiteral("hh:mm ampm"));
    if (db::Field* time = dataModule().Meals.findField(pelmo::col::Time)) time->setDisplayFormat(format);
    grid::GridView* view = FrameMeals1->view();
    grid::GridColumn& column = view->column(pelmo::col::Time);
    column.displayFormat = format;
    column.editor.use24Hour = clock24;
    if (editorSeconds) column.editor.showSeconds = seconds;
    view->columnChanged(pelmo::col::Time);
}

bool MainWindow::MealsTime24Hour() const {
    return FrameMeals1->view()->column(pelmo::col::Time).editor.use24Hour;
}

bool MainWindow::MealsTimeShowsSeconds() const {
    return FrameMeals1->view()->column(pelmo::col::Time).editor.showSeconds;
}

void MainWindow::AMPM1Click() {
    applyTimeFormat(false);
}

void MainWindow::N24Hour1Click() {
    applyTimeFormat(false);
}

void MainWindow::ShowSeconds1Click() {
    applyTimeFormat(true);
}

void MainWindow::MultiSelectMode2Click() {
    FrameMeals1->view()->setMultiSelect(MultiSelectMode2->isChecked());
}

void MainWindow::StayexpandedwhenGrouped1Click() {
    expandGroupsWhenStaying();
}

void MainWindow::ExpandAll1Click() {
    FrameMeals1->view()->expandAll();
}

void MainWindow::CollapseAllRows1Click() {
    FrameMeals1->view()->collapseAll();
}

void MainWindow::MealRowsRegrouped() {
    expandGroupsWhenStaying();
}

void MainWindow::expandGroupsWhenStaying() {
    if (StayexpandedwhenGrouped1->isChecked()) FrameMeals1->view()->expandAll();
}

// ---- Food graph ----

void MainWindow::CurrentFoodUpdated(const pelmo::NutrientValue& nutrients) {
    if (shown(Panel2)) pelmo::PlotMealChart(mealChartPages(), nutrients);
}

pelmo::NutrientChartPages MainWindow::mealChartPages() {
    return {&Chart8->chart(),  &Chart9->chart(),  &Chart15->chart(), &Chart10->chart(),
            &Chart11->chart(), &Chart12->chart(), &Chart13->chart(), &Chart14->chart()};
}

void MainWindow::plotMealChart() {
    pelmo::events::PlotMealChart(dataModule());
}

// ---- Fonts, gradients, help, links, exit ----

void MainWindow::DBText3DblClick() {
    if (const auto font = pelmo::ui::Dialogs::instance().font(DBText3->font())) DBText3->setFont(*font);
}

void MainWindow::DBText1DblClick() {
    if (const auto font = pelmo::ui::Dialogs::instance().font(DBText1->font())) DBText1->setFont(*font);
}

void MainWindow::SetGradient(GradientPanel* gradient) {
    pelmo::ui::SetGradient(gradient, this);
}

void MainWindow::Help2Click() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("Overview"));
}

void MainWindow::CustomerSupport1Click() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("TechnicalSupport"));
}

void MainWindow::WebLinks1Click() {
    CheckMealsState();
    pelmo::common::ShowWebLinks(this);
}

void MainWindow::Exit1Click() {
    close();
}
