/*
 * Runs the data upgrades that bring favorites, recipe ingredients and meal-day foods back in line
 * with the food table, one tab for each, and batches each run's log into that tab's memo. The
 * constructor builds the three tabs from TabDesign records, routes each tab's two run buttons to
 * handlers that all end in startRun, and hands the panel colours to a WindowState. startRun asks
 * for confirmation, disables the run controls and drives a DataUpgrade whose log, poll and error
 * callbacks go through an UpgradeRunView. running_, cancelRequested_ and closeAfterRun_ are shared
 * by startRun, the Cancel buttons and done(), so closing during a run only asks the run to stop,
 * and the window closes once startRun resumes.
 */
#include "maintenance/data_upgrade_window.h"

#include "common/main_window_host.h"
#include "datamodule/datamodule.h"
#include "datamodule/table_events.h"
#include "platform/grid/field_link.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/menu_table.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using pelmo::maintenance::DataUpgrade;
using pelmo::maintenance::UpgradeOptions;
using pelmo::maintenance::UpgradeRun;
using pelmo::ui::Dialogs;
using pelmo::ui::guarded;

namespace pelmo::maintenance {

namespace {

// A header panel: its colour is the user's, chosen by a double click.
class Panel : public QFrame {
public:
    // The background is filled from the palette, which is how the colour set by setPanelColor
    // becomes visible on the panel.
    Panel(QWidget* parent, std::function<void()> doubleClicked) : QFrame(parent), doubleClicked_(std::move(doubleClicked)) {
        setAutoFillBackground(true);
        setFrameShape(QFrame::StyledPanel);
    }

protected:
    // The event is accepted so it goes no further up to the page, and then the callback given at
    // construction runs; buildTab passes one that opens the colour dialog for this panel's tab.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        event->accept();
        doubleClicked_();
    }

private:
    std::function<void()> doubleClicked_;
};

} // namespace

// The timer starts here, so the first poll shows nothing until a full interval has passed since
// the view was made: with the default 100 ms, a poll at 40 ms returns at once.
UpgradeRunView::UpgradeRunView(QPlainTextEdit& memo, std::chrono::milliseconds interval)
    : memo_(memo), interval_(interval), sinceBatch_(std::make_unique<QElapsedTimer>()) {
    sinceBatch_->start();
}

UpgradeRunView::~UpgradeRunView() = default;

void UpgradeRunView::log(const QString& line) {
    waiting_ << line;
}

void UpgradeRunView::poll() {
    // elapsed() is in milliseconds and is compared with the interval's count: with 100 ms, a poll
    // at 99 ms returns and one at 100 ms shows the batch.
    if (sinceBatch_->elapsed() < interval_.count()) return;
    flush();
    // Pending events run here. This is where a Cancel click reaches cancelRun, a close reaches
    // done() and the memo repaints while a run is in progress.
    QApplication::processEvents();
    sinceBatch_->restart();
}

void UpgradeRunView::flush() {
    // An empty list returns early, so a flush with nothing waiting adds no blank line.
    if (waiting_.isEmpty()) return;
    // The waiting lines go in as one append joined by newlines: log("a"), log("b") and then a
    // flush append "a\nb" once, one memo update for the whole batch.
    memo_.appendPlainText(waiting_.join(u'\n'));
    waiting_.clear();
}

// Each time the command fires, a fresh window is built on the stack, shown over the main window
// and destroyed when the lambda returns. services is captured by value, so every window starts
// from the same copy.
void connectUpgradeWindow(common::MainWindowHost& mainWindow, UpgradeServices services) {
    mainWindow.connectCommand(QStringLiteral("UpgradeOldDatatoLatest1"), [&mainWindow, services] {
        mainWindow.CheckMealsState();
        DataUpgradeWindow form(mainWindow.dataModule(), services, mainWindow.hostWidget());
        ui::execAbove(form, mainWindow.hostWidget());
    });
}

} // namespace pelmo::maintenance

// The three tabs as they differ.
struct DataUpgradeWindow::TabDesign {
    TabIndex index;
    const char* tabCaption;
    const char* panel;
    const char* panelHint;
    QColor color;
    const char* descriptionRun;
    const char* descriptionCaption;
    const char* codeGroup;
    const char* codeRun;
    const char* codeCaption;
    const char* codeHint;
    const char* rename;
    const char* renameHint;
    const char* onlyFailures;
    const char* cancel;
    const char* record;
    const char* recordCaption;
    const char* dataSource;
    std::vector<const char*> fields;
    const char* memo;
};

DataUpgradeWindow::DataUpgradeWindow(DataModule& data, pelmo::maintenance::UpgradeServices services,
                                     QWidget* parent)
    : QDialog(parent), data_(data), services_(std::move(services)) {
    setObjectName(QStringLiteral("FormUpgrade"));
    setWindowTitle(QStringLiteral("Data Upgrade Window"));
    setSizeGripEnabled(true);
    resize(900, 640);

    auto* layout = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MainMenu1"));
    pelmo::ui::addEntries(
        this, menu,
        {
            pelmo::ui::command(QStringLiteral("Help1"), QStringLiteral("&Help"), [this] { showHelp(); }),
            pelmo::ui::command(QStringLiteral("Exit1"), QStringLiteral("E&xit"), [this] { closeWindow(); }),
        });
    layout->setMenuBar(menu);

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("cxPageControl1"));
    layout->addWidget(pages);

    // TabDesign has no field for this hint, so it is set on every tab's description button once
    // all three tabs exist.
    const char* describedHint =
        "This option will update missing food codes and food groups if it finds the food based on the food "
        "description. ";
    // buildTab appends pages in call order, so the tabs show as Favorites, Recipes, Meal-Days,
    // while each Tab is stored in tabs_ at its TabIndex.
    buildTab({FavoritesTab, "Upgrade &Favorites", "Panel1", "Double click to change color", QColor(255, 238, 187),
              "cxButton1", "Upgrade Favorites using Food Descriptions", "GroupBox4", "cxButton2",
              "Upgrade Favorites Using Food Codes", "This option will update the Favorites Food Database using Food Codes only. ",
              "cxCheckBox1", "This option will update the Favorites' Food Name with the one in the  Food Database. ",
              "CheckBox1", "cxButton3", "GroupBox1", "Favorites Record", "Favorites_DS",
              {"Person", "Source", "Food", "Amount", "Unit"}, "Memo1"});
    buildTab({RecipesTab, "Upgrade &Recipes", "Panel3", "Double click to change color", QColor(240, 202, 166),
              "cxButton4", "Upgrade Recipes using Food Descriptions", "GroupBox6", "cxButton5",
              "Upgrade Recipes Using Food Codes", "This option will update the Recipes' Ingredients using Food Codes only. ",
              "cxCheckBox2", nullptr, "CheckBox2", "cxButton6", "GroupBox3", "Recipe Food", "RecipeDet_DS",
              {"Recipe_Name", "Source", "Food", "Amount", "Unit"}, "Memo3"});
    buildTab({MealDaysTab, "Upgrade &Meal-Days", "Panel2", "Double Click to change color", QColor(192, 220, 192),
              "cxButton7", "Upgrade Meal Days using Food Descriptions", "GroupBox5", "cxButton8",
              "Upgrade Meal Days Using Food Codes", "This option will update the Meal Days' Foods using Food Codes only. ",
              "cxCheckBox3", nullptr, "CheckBox3", "cxButton9", "GroupBox2", "Meal-Day Food", "Meals_DS",
              {"Day", "Person", "Source", "Food", "Amount", "Unit"}, "Memo2"});
    for (Tab& tab : tabs_)
        tab.descriptionRun->setToolTip(QString::fromLatin1(describedHint));

    // For each tab, element 0 handles the description button and element 1 the food-code button.
    const std::pair<TabIndex, std::array<void (DataUpgradeWindow::*)(), 2>> runs[] = {
        {FavoritesTab,
         {&DataUpgradeWindow::upgradeFavoritesByDescription, &DataUpgradeWindow::upgradeFavoritesByCode}},
        {RecipesTab,
         {&DataUpgradeWindow::upgradeIngredientsByDescription, &DataUpgradeWindow::upgradeIngredientsByCode}},
        {MealDaysTab,
         {&DataUpgradeWindow::upgradeMealDaysByDescription, &DataUpgradeWindow::upgradeMealDaysByCode}}};
    for (const auto& [index, handlers] : runs) {
        connect(tabs_[index].descriptionRun, &QPushButton::clicked, this, guarded(this, handlers[0]));
        connect(tabs_[index].codeRun, &QPushButton::clicked, this, guarded(this, handlers[1]));
    }
    // Every tab's Cancel goes to the same cancelRun, which only sets the shared flag.
    for (Tab& tab : tabs_)
        connect(tab.cancel, &QPushButton::clicked, this, guarded(this, &DataUpgradeWindow::cancelRun));
    enablebuttons();

    // This comes last because the colour getters and setters it registers read tab.panel,
    // tab.record and tab.codeGroup, which buildTab has just created.
    setUpPlacement();
}

DataUpgradeWindow::~DataUpgradeWindow() = default;

void DataUpgradeWindow::buildTab(const TabDesign& d) {
    Tab& tab = tabs_[d.index];
    auto* page = new QWidget(pages);
    pages->addTab(page, QString::fromLatin1(d.tabCaption));
    auto* pageLayout = new QVBoxLayout(page);

    // d is captured by copy because the TabDesign passed in is a temporary that dies when buildTab
    // returns. The inner lambda's &d then refers to that copy, which lives as long as the Panel's
    // callback.
    auto* panel = new pelmo::maintenance::Panel(page, [this, d] {
        pelmo::ui::runGuarded([this, &d] {
            switch (d.index) {
            case FavoritesTab:
                pickFavoritesColor();
                break;
            case RecipesTab:
                pickRecipesColor();
                break;
            case MealDaysTab:
                pickMealDaysColor();
                break;
            }
        });
    });
    tab.panel = panel;
    panel->setObjectName(QString::fromLatin1(d.panel));
    panel->setToolTip(QString::fromLatin1(d.panelHint));
    pageLayout->addWidget(panel);
    auto* panelLayout = new QHBoxLayout(panel);

    auto* runs = new QVBoxLayout;
    panelLayout->addLayout(runs);
    tab.descriptionRun = pelmo::ui::newButton(panel, QString::fromLatin1(d.descriptionRun),
                                              QString::fromLatin1(d.descriptionCaption));
    runs->addWidget(tab.descriptionRun);
    tab.codeGroup = new QGroupBox(QStringLiteral("Food Code Update"), panel);
    tab.codeGroup->setObjectName(QString::fromLatin1(d.codeGroup));
    tab.codeGroup->setAutoFillBackground(true);
    auto* codeLayout = new QVBoxLayout(tab.codeGroup);
    tab.codeRun = pelmo::ui::newButton(tab.codeGroup, QString::fromLatin1(d.codeRun), QString::fromLatin1(d.codeCaption),
                                       QString::fromLatin1(d.codeHint));
    codeLayout->addWidget(tab.codeRun);
    tab.rename = new QCheckBox(QStringLiteral("Change Food Names back to defaults"), tab.codeGroup);
    tab.rename->setObjectName(QString::fromLatin1(d.rename));
    if (d.renameHint) tab.rename->setToolTip(QString::fromLatin1(d.renameHint));
    codeLayout->addWidget(tab.rename);
    runs->addWidget(tab.codeGroup);
    tab.onlyFailures = new QCheckBox(QStringLiteral("Only show records that did not process successfully"), panel);
    tab.onlyFailures->setObjectName(QString::fromLatin1(d.onlyFailures));
    runs->addWidget(tab.onlyFailures);
    tab.cancel = pelmo::ui::newButton(panel, QString::fromLatin1(d.cancel), QStringLiteral("&Cancel"));
    tab.cancel->hide();
    runs->addWidget(tab.cancel, 0, Qt::AlignLeft);
    runs->addStretch();

    tab.record = new QGroupBox(QString::fromLatin1(d.recordCaption), panel);
    tab.record->setObjectName(QString::fromLatin1(d.record));
    tab.record->setAutoFillBackground(true);
    auto* recordLayout = new QFormLayout(tab.record);
    db::DataSource* source = data_.findDataSource(QString::fromLatin1(d.dataSource));
    for (const char* field : d.fields) {
        auto* value = new grid::DBText(source, QString::fromLatin1(field), tab.record);
        // The object name is the record name followed by the field, e.g. "GroupBox1" and "Person"
        // give "GroupBox1Person"; the row label is the field with a colon, "Person:".
        value->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(d.record), QString::fromLatin1(field)));
        value->setMinimumWidth(280);
        value->setTextInteractionFlags(Qt::NoTextInteraction);
        recordLayout->addRow(QString::fromLatin1(field) + u':', value);
    }
    panelLayout->addWidget(tab.record, 1);

    tab.memo = new QPlainTextEdit(page);
    tab.memo->setObjectName(QString::fromLatin1(d.memo));
    tab.memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    tab.memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tab.memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pageLayout->addWidget(tab.memo, 1);

    // Runs last because setPanelColor colours the panel, the record group and the food-code group,
    // all created above.
    setPanelColor(tab, d.color);
}

// The colours are stored under "PanelN.Color" keys, where N follows the panel object names from
// buildTab: Panel2 is meal days and Panel3 is recipes, which is why the pairs are not in TabIndex
// order.
void DataUpgradeWindow::setUpPlacement() {
    placement = new pelmo::ui::WindowState(this);
    placement->setSection(QStringLiteral("FormUpgrade"));
    const std::pair<const char*, TabIndex> panels[] = {
        {"Panel1.Color", FavoritesTab}, {"Panel2.Color", MealDaysTab}, {"Panel3.Color", RecipesTab}};
    for (const auto& [name, index] : panels) {
        Tab* tab = &tabs_[index];
        // The getter reads the panel's Window colour; the setter recolours all three widgets
        // through setPanelColor, so the panel, the record group and the code group stay one
        // colour.
        placement->addColor(
            QString::fromLatin1(name), [tab] { return tab->panel->palette().color(QPalette::Window); },
            [this, tab](const QColor& color) { setPanelColor(*tab, color); });
    }
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146upgrades.ini")));
    placement->setActive(true);
}

void DataUpgradeWindow::setPanelColor(Tab& tab, const QColor& color) {
    for (QWidget* widget : {static_cast<QWidget*>(tab.panel), static_cast<QWidget*>(tab.record),
                            static_cast<QWidget*>(tab.codeGroup)}) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, color);
        widget->setPalette(palette);
    }
}

void DataUpgradeWindow::pickPanelColor(Tab& tab) {
    // The dialog starts from the panel's current colour; an empty result leaves the colours
    // untouched.
    if (const std::optional<QColor> color = Dialogs::instance().color(tab.panel->palette().color(QPalette::Window)))
        setPanelColor(tab, *color);
}

void DataUpgradeWindow::pickFavoritesColor() {
    pickPanelColor(tabs_[FavoritesTab]);
}

void DataUpgradeWindow::pickMealDaysColor() {
    pickPanelColor(tabs_[MealDaysTab]);
}

void DataUpgradeWindow::pickRecipesColor() {
    pickPanelColor(tabs_[RecipesTab]);
}

void DataUpgradeWindow::showHelp() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("UpgradingData"));
}

void DataUpgradeWindow::closeWindow() {
    close();
}

// The controls of all three tabs are disabled, so no second run can start from another tab. Cancel
// is not in the list and stays usable.
void DataUpgradeWindow::disablebuttons() {
    for (Tab& tab : tabs_)
        for (QWidget* control : std::initializer_list<QWidget*>{tab.descriptionRun, tab.codeRun, tab.rename, tab.onlyFailures})
            control->setEnabled(false);
}

void DataUpgradeWindow::enablebuttons() {
    for (Tab& tab : tabs_)
        for (QWidget* control : std::initializer_list<QWidget*>{tab.descriptionRun, tab.codeRun, tab.rename, tab.onlyFailures})
            control->setEnabled(true);
}

void DataUpgradeWindow::upgradeFavoritesByDescription() {
    startRun(UpgradeRun::FavoritesByDescription, tabs_[FavoritesTab]);
}

void DataUpgradeWindow::upgradeFavoritesByCode() {
    startRun(UpgradeRun::FavoritesByCode, tabs_[FavoritesTab]);
}

void DataUpgradeWindow::upgradeIngredientsByDescription() {
    startRun(UpgradeRun::RecipesByDescription, tabs_[RecipesTab]);
}

void DataUpgradeWindow::upgradeIngredientsByCode() {
    startRun(UpgradeRun::RecipesByCode, tabs_[RecipesTab]);
}

void DataUpgradeWindow::upgradeMealDaysByDescription() {
    startRun(UpgradeRun::MealDaysByDescription, tabs_[MealDaysTab]);
}

void DataUpgradeWindow::upgradeMealDaysByCode() {
    startRun(UpgradeRun::MealDaysByCode, tabs_[MealDaysTab]);
}

// Only sets the flag; the run sees it at its next poll callback, which returns the flag to
// DataUpgrade.
void DataUpgradeWindow::cancelRun() {
    cancelRequested_ = true;
}

// A second call while running_ is set returns at once. During a run, such calls can only arrive
// through the event processing in UpgradeRunView::poll.
void DataUpgradeWindow::startRun(UpgradeRun run, Tab& tab) {
    if (running_) return;
    // Declining the confirmation ends here. Only the two recipe runs show a message; the others
    // return silently.
    if (!Dialogs::instance().yesNo(DataUpgrade::confirmation(run))) {
        if (run == UpgradeRun::RecipesByDescription || run == UpgradeRun::RecipesByCode)
            Dialogs::instance().information(QStringLiteral("Cancelled..."));
        return;
    }
    if (services_.showAllFoods) services_.showAllFoods();
    tab.memo->clear();

    // Reset before the run, so that a Cancel clicked after an earlier run does not stop this one
    // at its first poll.
    cancelRequested_ = false;
    tab.cancel->show();
    disablebuttons();
    running_ = true;
    // The options are read once, here; the boxes are disabled during the run, so they cannot
    // change halfway through.
    const UpgradeOptions options{tab.rename->isChecked(), tab.onlyFailures->isChecked()};
    // An exception is held rather than let through. The Cancel button, running_ and the controls
    // are then restored first, and the memo still gets its last lines.
    std::exception_ptr error;
    {
        const pelmo::ui::BusyCursor busy;
        pelmo::maintenance::UpgradeRunView view(*tab.memo);
        DataUpgrade upgrade(
            data_, [&view](const QString& line) { view.log(line); },
            [this, &view] {
                // May run pending events, so cancelRun or done() can change cancelRequested_
                // before it is read here.
                view.poll();
                return cancelRequested_;
            },
            [&view](const QString& message) {
                view.flush(); // the log up to the failure stands behind its box
                Dialogs::instance().error(message);
            });
        try {
            upgrade.run(run, options);
        } catch (...) {
            error = std::current_exception();
        }
        // Lines logged after the last batch, including those logged before an exception, reach the
        // memo before the view is destroyed.
        view.flush();
    }
    tab.cancel->hide();
    running_ = false;
    enablebuttons();
    // A run that failed may have left the day's rows as it found them: the main window's totals
    // follow now, not once this window closes.
    const bool mealDays = run == UpgradeRun::MealDaysByDescription || run == UpgradeRun::MealDaysByCode;
    // A run that succeeds leaves the totals to showCurrentDayAgain, which runs when the window
    // closes.
    if (error && mealDays) pelmo::ui::runGuarded([this] { pelmo::events::Dototals(data_); });
    Dialogs::instance().information(QStringLiteral("Done. "));
    // closeAfterRun_ is set by done() during the run; running_ is already false here, so this
    // close goes through.
    if (closeAfterRun_) close();
    // Rethrown last, after the window's state has been restored and, if a close was requested,
    // after the window has closed.
    if (error) std::rethrow_exception(error);
}

void DataUpgradeWindow::done(int result) {
    // A run polls between rows: closing asks it to stop, and the window goes once the run has ended.
    if (running_) {
        cancelRequested_ = true;
        closeAfterRun_ = true;
        return;
    }
    pelmo::ui::runGuarded([this] { showCurrentDayAgain(); });
    QDialog::done(result);
}

// Meals is limited to the current PersonDay's AutoIncKey only when both data sets are active;
// Dototals runs in every case.
void DataUpgradeWindow::showCurrentDayAgain() {
    // A run may have lifted the day restriction of the meal rows: the current day shows again.
    if (data_.Meals.active() && data_.PersonDay.active())
        data_.Meals.setRange({data_.PersonDay.value(pelmo::col::AutoIncKey)});
    pelmo::events::Dototals(data_);
}
