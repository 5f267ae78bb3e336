#include "foods/food_database_window.h"

#include "platform/ui/gradient_dialog.h"
#include "common/hints.h"
#include "common/meal_day_window.h"
#include "platform/ui/menu_table.h"
#include "common/pick_meal.h"
#include "common/report_starter.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "datamodule/macro_charts.h"
#include "datamodule/nutrient_charts.h"
#include "datamodule/window_hooks.h"
#include "common/add_food.h"
#include "foods/measure_handoff.h"
#include "common/quick_recalc.h"
#include "foods/select_person_favorites.h"
#include "platform/chart/chart_view.h"
#include "platform/db/error.h"
#include "platform/grid/filter_text.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/navigator.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gradient_panel.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"
#include "schema/schema.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

using pelmo::ui::Dialogs;
using pelmo::ui::newLabel;
using pelmo::ui::ProgramFolder;

namespace {

const QString IniFileName = QStringLiteral("pm146fooddb.ini");
const QString OldIniFileName = QStringLiteral("pm146fooddatabase.ini");
const QString LayoutFileName = QStringLiteral("FoodDBView146.ini");
const QString StyleFileName = QStringLiteral("styles/FoodDBStyle.ini");
const QString FilterFolder = QStringLiteral("filters/FoodDBFilters");

// The report commands: caption and the word sent (empty: the reporting program's own window).
struct ReportItem {
    const char* caption;
    const char* word;
    bool withKey;
};
constexpr ReportItem ReportItems[] = {
    {"&Reporting Module", "", false},
    {"&Print Current Food - all nutrients", "Food_DB_Cur_Food_All_Nuts", true},
    {"&Food Database Report by Food Pro/Fat/Carbs/Atkins", "FoodDB_by_food", false},
    {"Food Database Sorted by Food Group Pro/Fat/Carbs/Atkins", "FoodDB_by_food_group", false},
    {"Food Database &Sorted by Food (32 Nutrients)", "FoodDB_by_food_some_nuts", false},
    {"Food Database Sorted &by Food Group (32 Nutrients)", "FoodDB_by_food_group_some_nuts", false},
    {"Food Database All Nutrients (big Report)", "Food_DB_All", false},
    {"Food DB Potential Renal Acid Load", "Food_DB_PRAL", false},
};

// The grid's bands: the food's identity stays at the left, then one band per nutrient group.
const char* const BandCaptions[] = {"Non-Scrolling Area", "Basic",       "Vitamins",       "Minerals",
                                    "Amino Acids",        "Fatty Acids", "Other Nutrients"};

int bandOf(const QString& column) {
    const auto nutrient = pelmo::findNutrient(column);
    if (!nutrient) return 0;
    return 1 + int(pelmo::nutrientInfo(*nutrient).group);
}

db::Query& canusda() {
    return DataModule2->canusda;
}

// The category combo refills its list each time the list opens.
class CategoryCombo : public QComboBox {
public:
    CategoryCombo(QWidget* parent, std::function<void()> initPopup)
        : QComboBox(parent), initPopup_(std::move(initPopup)) {}
    void showPopup() override {
        initPopup_();
        QComboBox::showPopup();
    }

private:
    std::function<void()> initPopup_;
};

} // namespace

FoodDatabaseWindow::FoodDatabaseWindow(QWidget* parent)
    : FoodListWindow(parent, QStringLiteral("Form3"), QStringLiteral("Food Database")) {
    buildHeader();
    buildPanel({{"Label8", "CheckBox1", "American Measures", "Quick Change Amount"},
                "Add to Fa&vorites",
                "Add to Search and Replace",
                [] { return DataModule2->FoodDBBaseAmount; },
                [this] { cxCheckBox1Click(); },
                [this] { Edit2PropertiesChange(); },
                [this] { Edit2Exit(); },
                [this] { cxButton1Click(); },
                [this] { cxButton2Click(); },
                [this] { Addtocurrentpersonsfavorites21Click(); },
                [this] { cxButton5Click(); }});
    buildGrid();
    buildCharts();
    layOut(Panel1);
    buildMenus();
    setServices({});

    // The food table's moves and changes reach the panel, the pie and the food's name label. The
    // data module's own after-post event runs the scroll handler too.
    foodScroll_ =
        DataModule2->canusda.on.afterScroll.subscribe([this](db::DataSet&) { canusdaAfterScroll(); });
    followRows(DataModule2->canusda_DS, [this] {
        canusda_DSDataChange();
        refreshFoodLabel();
    });

    FormCreate();
}

FoodDatabaseWindow::~FoodDatabaseWindow() = default;

// ---- Building --------------------------------------------------------------------------------------

void FoodDatabaseWindow::buildHeader() {
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* outer = new QVBoxLayout(Panel1);
    outer->setContentsMargins(0, 0, 0, 0);
    EsGradient1 = newGradientHeader(Panel1);
    outer->addWidget(EsGradient1);

    auto* grid = new QGridLayout(EsGradient1);
    Label36 = newLabel(EsGradient1, QStringLiteral("Label36"), QStringLiteral("Food Group Category"));
    cxComboBox1 = new CategoryCombo(EsGradient1, [this] { cxComboBox1PropertiesInitPopup(); });
    cxComboBox1->setObjectName(QStringLiteral("cxComboBox1"));
    cxComboBox1->addItem(QString::fromLatin1(pelmo::foods::AllCategories));
    cxComboBox1->setMinimumContentsLength(30);
    Label11 = newLabel(EsGradient1, QStringLiteral("Label11"), QStringLiteral("Find Box"));
    cxTextEdit1 = new QLineEdit(EsGradient1);
    cxTextEdit1->setObjectName(QStringLiteral("cxTextEdit1"));
    cxButton4 = pelmo::ui::newButton(EsGradient1, QStringLiteral("cxButton4"), QStringLiteral("Adv &Find"));
    grid->addWidget(Label36, 0, 0);
    grid->addWidget(cxComboBox1, 1, 0);
    grid->addWidget(Label11, 0, 1);
    grid->addWidget(cxTextEdit1, 1, 1);
    grid->addWidget(cxButton4, 1, 2);
    grid->setColumnStretch(1, 1);

    connect(cxComboBox1, &QComboBox::currentTextChanged, this, pelmo::ui::guarded([this] {
                if (!refillingCategories_) cxComboBox1PropertiesChange();
            }));
    connect(cxTextEdit1, &QLineEdit::textChanged, this,
            pelmo::ui::guarded(this, &FoodDatabaseWindow::cxTextEdit1PropertiesChange));
    fontsOnDoubleClick({Label36, Label11});
}

void FoodDatabaseWindow::buildGrid() {
    Panel6 = new QWidget(buildSplitter());
    Panel6->setObjectName(QStringLiteral("Panel6"));
    auto* layout = new QVBoxLayout(Panel6);
    layout->setContentsMargins(0, 0, 0, 0);

    FoodDBView = new grid::GridView(grid::ViewKind::Banded, Panel6);
    FoodDBView->setObjectName(QStringLiteral("FoodDBView"));
    layout->addWidget(FoodDBView);

    std::vector<grid::Band> bands;
    for (int i = 0; i < 7; ++i)
        bands.push_back({QString::fromLatin1(BandCaptions[i]), i == 0, true});
    FoodDBView->setBands(bands);

    std::vector<grid::GridColumn> columns;
    for (const db::FieldDef& field : pelmo::schema::component(QStringLiteral("canusda")).fields) {
        grid::GridColumn c;
        c.name = QStringLiteral("FoodDBView") + field.name;
        c.fieldName = field.name;
        c.readOnly = true;
        c.band = bandOf(field.name);
        c.visible = field.name != pelmo::col::Key && field.name != pelmo::col::Food_Group;
        c.groupable = false;
        if (field.name == pelmo::col::Food) {
            c.width = 200;
            c.maxBestFitWidth = 200;
        }
        columns.push_back(c);
    }
    FoodDBView->setColumns(std::move(columns));
    FoodDBView->setReadOnly(true);
    FoodDBView->setGridMode(true);
    FoodDBView->setGroupingAllowed(false);
    FoodDBView->setGroupByBoxVisible(false);
    FoodDBView->setNavigatorVisible(true);
    FoodDBView->navigator()->setButtons(grid::Navigator::First | grid::Navigator::Prior |
                                        grid::Navigator::Next | grid::Navigator::Last |
                                        grid::Navigator::Delete | grid::Navigator::Refresh);
    FoodDBView->navigator()->setConfirmDelete(false);
    QList<db::Condition::Op> operators;
    for (db::Condition::Op op : grid::allOperators())
        if (op != db::Condition::Op::Like && op != db::Condition::Op::NotLike) operators << op;
    FoodDBView->setFilterOperators(operators);
    FoodDBView->setFilterFolder(ProgramFolder::filePath(FilterFolder));
    FoodDBView->beforeFilterDialog = [this] { return FoodDBViewFilterControlDialogShow(); };
    FoodDBView->setGridStyleSheet(
        grid::StyleSheet(grid::ViewKind::Banded, QStringLiteral("FoodDBViewDefault")));
    FoodDBView->setDataSource(&DataModule2->canusda_DS);

    connect(FoodDBView, &grid::GridView::sortingChanged, this,
            pelmo::ui::guarded(this, &FoodDatabaseWindow::FoodDBViewDataControllerSortingChanged));
    connect(FoodDBView, &grid::GridView::filterChanged, this,
            pelmo::ui::guarded(this, &FoodDatabaseWindow::FoodDBViewDataControllerFilterBeforeChange));
    connect(FoodDBView, &grid::GridView::headerMenuAboutToShow, this, [](QMenu* menu) {
        // The grouping and footer entries of the standard header menu do not apply here.
        const QList<QAction*> entries = menu->actions();
        for (int i = 4; i <= 9 && i < entries.size(); ++i)
            entries[i]->setVisible(false);
    });
    connect(FoodDBView, &grid::GridView::contextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(at); });
    connect(FoodDBView, &grid::GridView::cellDoubleClicked, this, [this] {
        if (AddtoMeal1->isEnabled()) AddtoMeal1->trigger();
    });
    connect(FoodDBView, &grid::GridView::error, this,
            [](const QString& message) { Dialogs::instance().error(message); });
}

void FoodDatabaseWindow::buildMenus() {
    using pelmo::ui::checkItem;
    using pelmo::ui::command;
    using pelmo::ui::separator;
    using pelmo::ui::subMenu;
    auto run = [this](void (FoodDatabaseWindow::*handler)()) {
        return [this, handler] { (this->*handler)(); };
    };
    auto advancedFind = [this] {
        if (services_.advancedFind) services_.advancedFind();
    };

    std::vector<pelmo::ui::MenuEntry> reports;
    for (const ReportItem& item : ReportItems)
        reports.push_back(command({}, QString::fromLatin1(item.caption), [this, item] {
            QStringList arguments;
            if (*item.word) arguments << QString::fromLatin1(item.word);
            if (item.withKey)
                arguments << QString::number(canusda().fieldByName(pelmo::col::Key).asInteger());
            startReport(arguments);
        }));

    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    pelmo::ui::addEntries(
        this, bar,
        {subMenu(
             "Addthisfoodto1", "Add this f&ood to",
             {command("AddtoMeal1", "&Add to Meal", run(&FoodDatabaseWindow::cxButton1Click), &AddtoMeal1),
              command("Addtocurrentpersonsfavorites2", "A&dd to current person's favorites",
                      run(&FoodDatabaseWindow::Addtocurrentpersonsfavorites21Click),
                      &Addtocurrentpersonsfavorites2),
              command("AddtoSelectedpersonsfavorites1", "Add to &Selected person's favorites",
                      run(&FoodDatabaseWindow::AddtoSelectedpersonsfavorites1Click),
                      &AddtoSelectedpersonsfavorites1),
              command("AddtoCurrentpersonsShoppingList1", "Add to current person's sh&opping list",
                      run(&FoodDatabaseWindow::AddtoCurrentpersonsShoppingList1Click),
                      &AddtoCurrentpersonsShoppingList1),
              command("AddtoCombinedListshoppinglist1", "Add to \"Combined &List\" shopping list",
                      run(&FoodDatabaseWindow::AddtoCombinedListshoppinglist1Click),
                      &AddtoCombinedListshoppinglist1),
              command("AddtocurrentRecipe2", "Add to &current Recipe",
                      run(&FoodDatabaseWindow::AddtocurrentRecipe1Click), &AddtocurrentRecipe2),
              command("Addthisfoodtoarecipe1", "Add to selected &Recipe",
                      run(&FoodDatabaseWindow::Addthisfoodtoarecipe1Click), &Addthisfoodtoarecipe1),
              separator(), command({}, "E&xit", [this] { close(); })}),
         command(
             "NeworEditFood1", "&New or Edit Food ",
             [this] {
                 CheckFoodDBState();
                 if (services_.editFood) services_.editFood();
             },
             &NewOrEditFood1),
         subMenu({}, "Vie&w",
                 {checkItem("Graph1", "&Graphs", run(&FoodDatabaseWindow::Graph1Click), false, &Graph1),
                  checkItem("HidePies1", "&Show  Spin Recalc and Pie",
                            run(&FoodDatabaseWindow::HidePies1Click), true, &HidePies1)}),
         subMenu({}, "&Tools",
                 {command("AdvancedFind1", "&Advanced Find", advancedFind, &AdvancedFind1),
                  // The main window's hint switch connects it.
                  command("HideHints1", "&Hide Hints", {}, &HideHints1),
                  command("ResetDisplayDefaults1", "Reset &Display Defaults",
                          run(&FoodDatabaseWindow::ResetDisplayDefaults1Click), &ResetDisplayDefaults1)}),
         subMenu({}, "&Reports", std::move(reports)),
         command({}, "&Help", run(&FoodDatabaseWindow::Help1Click)),
         command({}, "E&xit", [this] { close(); })});
    pelmo::common::registerHideHintsItem(HideHints1);
    connect(cxButton4, &QPushButton::clicked, this, pelmo::ui::guarded(advancedFind));

    // The grid's pop-up menu.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    pelmo::ui::addEntries(
        this, PopupMenu1,
        {command("AddtoMeal2", "&Add to Meal", run(&FoodDatabaseWindow::cxButton1Click), &AddtoMeal2),
         command("ConvertMeasureUSorCanadian1", "&Convert Measure(U.S. or Canadian)",
                 run(&FoodDatabaseWindow::ConvertMeasureUSorCanadian1Click), &ConvertMeasureUSorCanadian1),
         command(
             "EditthisFood1", "&Edit this Food", [this] { NewOrEditFood1->trigger(); }, &EditthisFood1),
         // "&Add to Meal" has the A.
         command("Addtocurrentpersonsfavorites1", "Add to current person's &favorites",
                 run(&FoodDatabaseWindow::Addtocurrentpersonsfavorites21Click),
                 &Addtocurrentpersonsfavorites1),
         command("AddtoSelectedpersonsfavorites2", "Add to &Selected person's favorites",
                 run(&FoodDatabaseWindow::AddtoSelectedpersonsfavorites1Click),
                 &AddtoSelectedpersonsfavorites2),
         command("AddtoCurrentpersonsShoppingList2", "Add to Current person's S&hopping List",
                 run(&FoodDatabaseWindow::AddtoCurrentpersonsShoppingList1Click),
                 &AddtoCurrentpersonsShoppingList2),
         command("AddtoCombinedListShoppingList2", "Add to \"Combined &List\" Shopping List",
                 run(&FoodDatabaseWindow::AddtoCombinedListshoppinglist1Click),
                 &AddtoCombinedListShoppingList2),
         command("AddtocurrentRecipe1", "Add &to current Recipe",
                 run(&FoodDatabaseWindow::AddtocurrentRecipe1Click), &AddtocurrentRecipe1),
         command("Addthisfoodtoarecipe2", "Add to selected &Recipe",
                 run(&FoodDatabaseWindow::Addthisfoodtoarecipe1Click), &Addthisfoodtoarecipe2),
         command("Deletethisfood1", "&Delete this food", run(&FoodDatabaseWindow::Deletethisfood1Click),
                 &Deletethisfood1),
         command(
             "StyleEditor1", "Style Editor",
             [this] {
                 if (services_.editGridStyleSheet) services_.editGridStyleSheet(FoodDBView);
             },
             &StyleEditor1),
         command("ResetGrid1", "Reset Grid", run(&FoodDatabaseWindow::ResetGrid1Click), &ResetGrid1),
         separator(), pelmo::ui::existingItem(FoodDBView->filterBuilderAction())});
}

void FoodDatabaseWindow::setServices(const FoodDbServices& services) {
    services_ = services;
    if (!services_.mainWindowVisible)
        services_.mainWindowVisible = [] {
            const auto* main = dynamic_cast<const QWidget*>(pelmo::common::MealDayMainWindow);
            return main && main->isVisible();
        };
    setDefaultServices(services_);
    updateCommands();
}

void FoodDatabaseWindow::updateCommands() {
    NewOrEditFood1->setEnabled(bool(services_.editFood));
    EditthisFood1->setEnabled(bool(services_.editFood));
    AdvancedFind1->setEnabled(bool(services_.advancedFind));
    cxButton4->setEnabled(bool(services_.advancedFind));
    ConvertMeasureUSorCanadian1->setEnabled(bool(services_.convertMeasure));
    StyleEditor1->setEnabled(bool(services_.editGridStyleSheet));
    // Pick Meal and Time and the Select Recipe dialog are created after this window.
    AddtoMeal1->setEnabled(pickMeal() != nullptr);
    AddtoMeal2->setEnabled(pickMeal() != nullptr);
    const bool recipes = bool(DataModule2->windows.selectRecipe);
    for (QAction* a :
         {AddtocurrentRecipe1, AddtocurrentRecipe2, Addthisfoodtoarecipe1, Addthisfoodtoarecipe2})
        a->setEnabled(recipes);
    enableAdds(pickMeal() != nullptr, recipes,
               services_.searchAndReplaceOpens && services_.searchAndReplaceOpens());
}

QString FoodDatabaseWindow::iniPath(const QString& name) const {
    return ProgramFolder::filePath(name);
}

// ---- Life cycle ------------------------------------------------------------------------------------

void FoodDatabaseWindow::FormCreate() {
    FormStoragefdb = new pelmo::ui::WindowState(this);
    FormStoragefdb->setLoadMessage(pelmo::ui::WindowState::LoadMessage::Section);
    keepPanelShown(*FormStoragefdb);
    FormStoragefdb->addChecked(HidePies1);
    FormStoragefdb->addGradient(EsGradient1);
    FormStoragefdb->addFont(Label36);
    FormStoragefdb->addFont(Label11);
    FormStoragefdb->setIniFile(iniPath(IniFileName));

    const QString stylePath = iniPath(StyleFileName);
    if (QFile::exists(stylePath)) {
        try {
            const auto sheets = grid::loadStyleSheets(stylePath, grid::ViewKind::Banded);
            if (!sheets.empty()) FoodDBView->setGridStyleSheet(sheets.front());
        } catch (const grid::StyleSheetError& e) {
            Dialogs::instance().error(e.message());
        }
    }
    const QString layoutPath = iniPath(LayoutFileName);
    if (QFile::exists(layoutPath)) {
        try {
            FoodDBView->restoreLayout(layoutPath);
            // The stored sort marks order the query as the grid's sorting would.
            if (!FoodDBView->sort().empty()) FoodDBViewDataControllerSortingChanged(FoodDBView->sort());
        } catch (const grid::LayoutError& e) {
            Dialogs::instance().error(e.message());
        }
    }
}

void FoodDatabaseWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { FormShow(); });
}

void FoodDatabaseWindow::FormShow() {
    updateCommands();
    DataModule2->FoodDBSaveLayout = 1;
    panelRefreshOn_ = true;
    if (DataModule2->MealName.active()) DataModule2->MealName.first();
    canusda_DSDataChange();
    cxTextEdit1->setFocus();
    canusdaAfterScroll();
    cxComboBox1PropertiesInitPopup();
}

void FoodDatabaseWindow::closeEvent(QCloseEvent* event) {
    pelmo::ui::runGuarded([this] { FormClose(); });
    QMainWindow::closeEvent(event);
}

void FoodDatabaseWindow::FormClose() {
    CheckFoodDBState();
    if (DataModule2->FoodDBSaveLayout == 1) {
        try {
            FoodDBView->storeLayout(iniPath(LayoutFileName));
        } catch (const grid::LayoutError& e) {
            Dialogs::instance().error(e.message());
        }
        if (const grid::StyleSheet* sheet = FoodDBView->gridStyleSheet()) {
            if (!grid::ensureProgramSubfolder(QStringLiteral("styles"))) return;
            const QString path = iniPath(StyleFileName);
            QFile::remove(path);
            try {
                grid::saveStyleSheets(path, {*sheet});
            } catch (const grid::StyleSheetError& e) {
                Dialogs::instance().error(e.message());
            }
        }
    }
    emit closed();
}

// ---- The panel -------------------------------------------------------------------------------------

void FoodDatabaseWindow::canusdaAfterScroll() {
    if (!panelRefreshOn_ || !services_.mainWindowVisible()) return;
    db::Query& foods = canusda();
    if (!foods.active()) return;
    DataModule2->FoodDBBaseAmount = foods.fieldByName(pelmo::col::Amount).asFloat();
    DataModule2->FoodDBBaseAmount = panel().refresh(foods);
    plotFoodChart();
}

void FoodDatabaseWindow::plotFoodChart() {
    if (chartsShown()) pelmo::PlotFoodChart(chartPages, pelmo::common::rowNutrients(canusda()));
}

void FoodDatabaseWindow::canusda_DSDataChange() {
    if (!canusda().active()) return;
    panel().drawPie(canusda(),
                    services_.piesInGrams() ? pelmo::MacroUnit::Grams : pelmo::MacroUnit::Kilocalories);
}

void FoodDatabaseWindow::cxCheckBox1Click() {
    canusdaAfterScroll();
}

void FoodDatabaseWindow::refreshFoodLabel() {
    showRowName(canusda().active() ? canusda().fieldByName(pelmo::col::Food).asString() : QString());
}

// ---- Pending edits ---------------------------------------------------------------------------------

void FoodDatabaseWindow::CheckFoodDBState() {
    settleRowEdit(canusda(),
                  QStringLiteral("The Foods Database has changes that are uncomitted. Do you want to "
                                 "save those changes?"));
}

// ---- Group, filter and sort through the query -----------------------------------------------------

void FoodDatabaseWindow::reopen(const pelmo::foods::FoodDbChoice& next, const QString& failure, bool withSql,
                                bool busy) {
    std::optional<pelmo::ui::BusyCursor> hourglass;
    if (busy) hourglass.emplace();
    db::Query& foods = canusda();
    QString message;
    {
        grid::UpdateGuard frozen(*FoodDBView);
        db::ControlsGuard controls(foods);
        try {
            // A choice that cannot be written leaves the query and the last good choice alone.
            pelmo::foods::applyChoice(foods, next);
            choice_ = next;
            foods.close();
            foods.open();
        } catch (const db::Error&) {
            message = withSql ? failure + foods.sql().join(u'\r') : failure;
        }
    }
    // Shown once the grid and the query run again, so that the box does not wait on a frozen grid.
    if (!message.isEmpty()) Dialogs::instance().error(message);
}

void FoodDatabaseWindow::cxComboBox1PropertiesChange() {
    pelmo::foods::FoodDbChoice next = choice_;
    next.category = cxComboBox1->currentText();
    reopen(next, QStringLiteral("could not prepare that query\r"), true, true);
}

void FoodDatabaseWindow::FoodDBViewDataControllerFilterBeforeChange(const db::Filter& filter, bool active) {
    pelmo::foods::FoodDbChoice next = choice_;
    next.filter = withFieldNames(filter);
    next.filterActive = active;
    reopen(next, QStringLiteral("Could not prepare this query "), true, false);
}

void FoodDatabaseWindow::FoodDBViewDataControllerSortingChanged(const db::Sort& sort) {
    pelmo::foods::FoodDbChoice next = choice_;
    next.sort.clear();
    for (const db::SortKey& key : sort) {
        const int index = FoodDBView->columnIndex(key.column);
        next.sort.push_back(
            {index < 0 ? key.column : FoodDBView->column(key.column).fieldName, key.descending});
    }
    reopen(next, QStringLiteral("Could not prepare that query."), false, true);
}

db::Filter FoodDatabaseWindow::withFieldNames(const db::Filter& filter) const {
    db::Filter mapped = filter;
    for (db::Condition& c : mapped.conditions) {
        const int index = FoodDBView->columnIndex(c.column);
        if (index >= 0) c.column = FoodDBView->column(c.column).fieldName;
    }
    for (db::Filter& group : mapped.groups)
        group = withFieldNames(group);
    return mapped;
}

void FoodDatabaseWindow::cxComboBox1PropertiesInitPopup() {
    QStringList items;
    try {
        items = pelmo::foods::readFoodGroups(DataModule2->FGroup_Lookup);
    } catch (const db::Error&) {
        // The list still offers every food.
    }
    items << QString::fromLatin1(pelmo::foods::AllCategories);
    std::sort(items.begin(), items.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });

    const QString current = cxComboBox1->currentText();
    refillingCategories_ = true;
    cxComboBox1->clear();
    cxComboBox1->addItems(items);
    const int index = cxComboBox1->findText(current);
    cxComboBox1->setCurrentIndex(index);
    refillingCategories_ = false;
    // The chosen group is gone from the table: show every food rather than a group that is not there.
    if (index < 0) cxComboBox1->setCurrentText(QString::fromLatin1(pelmo::foods::AllCategories));
}

// ---- Find and commands on the current food -------------------------------------------------------

void FoodDatabaseWindow::cxTextEdit1PropertiesChange() {
    db::Query& foods = canusda();
    if (!foods.active()) return;
    try {
        foods.locate(pelmo::col::Food, pelmo::lowerCaseLetters(cxTextEdit1->text()),
                     db::LocateOption::PartialKey);
    } catch (const db::Error& e) {
        Dialogs::instance().error(e.message());
    }
}

void FoodDatabaseWindow::Deletethisfood1Click() {
    db::Query& foods = canusda();
    if (!foods.active() || foods.isEmpty()) return;
    if (!Dialogs::instance().yesNo(
            QStringLiteral("Do you really want to delete this food from the foods database?\r") +
            foods.fieldByName(pelmo::col::Food).asString())) {
        Dialogs::instance().information(QStringLiteral("Delete cancelled.."));
        return;
    }
    try {
        foods.remove();
    } catch (const db::Error& e) {
        Dialogs::instance().error(e.message());
    }
}

void FoodDatabaseWindow::ConvertMeasureUSorCanadian1Click() {
    if (!services_.convertMeasure) return;
    pelmo::foods::convertCurrentRow(canusda(), pelmo::common::GramWeightError,
                                    [this](const QString& amount, const QString& unit) {
                                        services_.convertMeasure(QStringLiteral("fooddb"), amount, unit);
                                    });
}

void FoodDatabaseWindow::ResetDisplayDefaults1Click() {
    CheckFoodDBState();
    if (!Dialogs::instance().yesNo(QStringLiteral(
            "This choice will reset the gradient, the gradient text, \rThe column headers' color and font "
            "and "
            "the grid font.\rIt also resets the columns' positions and which columns are visible. \r\rDo you "
            "want to reset this window's components back to factory defaults?")))
        return;
    FormStoragefdb->setActive(false);
    // The grid's layout and style sheet are what the question promises to reset as well; they are
    // not stored again when the window closes on the way out.
    DataModule2->FoodDBSaveLayout = 0;
    for (const QString& name : {OldIniFileName, IniFileName, LayoutFileName, StyleFileName})
        QFile::remove(iniPath(name));
    Dialogs::instance().information(
        QStringLiteral("Closing Pelmo now. To see the defaults, please start Pelmo once again...\r "));
    services_.endProgram();
}

void FoodDatabaseWindow::Graph1Click() {
    const bool show = Graph1->isChecked();
    showCharts(show);
    plotFoodChart();
}

void FoodDatabaseWindow::HidePies1Click() {
    showPanel(HidePies1->isChecked());
}

bool FoodDatabaseWindow::FoodDBViewFilterControlDialogShow() {
    return grid::ensureProgramSubfolder(QStringLiteral("filters")) && grid::ensureProgramSubfolder(FilterFolder);
}

void FoodDatabaseWindow::ResetGrid1Click() {
    Dialogs::instance().information(QStringLiteral(
        "In order to reset the Food Database grid, you should do this: \r1) Close this Food Database "
        "Window\r2) From the Main Menu in the Meal Day Window, select \"Options\". \r3) From that menu, "
        "select "
        "\"Reset Favs/FoodDB/AdvFind Grids\". \r4) From the sub-menu, select \"Reset Food DB Grid\"."));
}

void FoodDatabaseWindow::Help1Click() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("usda15CNF2001"));
}

void FoodDatabaseWindow::startReport(const QStringList& arguments) {
    CheckFoodDBState();
    pelmo::common::startReport(arguments);
}

// ---- Quick recalculation and adding the current food --------------------------------------------

void FoodDatabaseWindow::Edit2PropertiesChange() {
    if (panelRefreshOn_) recalculateAtAmount(canusda(), DataModule2->FoodDBBaseAmount);
}

void FoodDatabaseWindow::Edit2Exit() {
    restoreAmount(canusda());
}

bool FoodDatabaseWindow::hasFood() {
    return hasRow(canusda());
}

void FoodDatabaseWindow::cxButton1Click() {
    if (!pickMeal() || !hasFood() || !pelmo::common::passesGramWeightTest(canusda())) return;
    pickMeal()->FoodDBPanel = &panel();
    services_.showModal(pickMeal()->forSource(pelmo::common::MealSource::FoodDB));
}

void FoodDatabaseWindow::addToCurrentRecipe() {
    if (hasFood()) askRecipe(0, false);
}

void FoodDatabaseWindow::cxButton2Click() {
    if (hasFood() && pelmo::common::passesGramWeightTest(canusda())) addToCurrentRecipe();
}

void FoodDatabaseWindow::AddtocurrentRecipe1Click() {
    addToCurrentRecipe();
}

void FoodDatabaseWindow::Addthisfoodtoarecipe1Click() {
    if (hasFood()) askRecipe(0, true);
}

void FoodDatabaseWindow::Addtocurrentpersonsfavorites21Click() {
    if (!hasFood() || !pelmo::common::passesGramWeightTest(canusda())) return;
    FavAddTarget = pelmo::common::CurrentPersonTarget;
    AddToFavorites1Click();
}

void FoodDatabaseWindow::AddtoSelectedpersonsfavorites1Click() {
    if (!hasFood()) return;
    FavPersonChosen = 0;
    {
        SelectPersonFavoritesDialog choice(*DataModule2, this);
        services_.showModal(choice);
    }
    if (FavPersonChosen != 1) return;
    FavAddTarget = pelmo::common::ChosenPersonTarget;
    AddToFavorites1Click();
}

void FoodDatabaseWindow::AddToFavorites1Click() {
    pelmo::common::addToFavorites(*DataModule2, canusda(), panel());
}

void FoodDatabaseWindow::AddtoCurrentpersonsShoppingList1Click() {
    if (hasFood())
        pelmo::common::addToShoppingList(*DataModule2, canusda(), panel(),
                                         pelmo::common::ShoppingList::CurrentPerson);
}

void FoodDatabaseWindow::AddtoCombinedListshoppinglist1Click() {
    if (hasFood())
        pelmo::common::addToShoppingList(*DataModule2, canusda(), panel(),
                                         pelmo::common::ShoppingList::Combined);
}

void FoodDatabaseWindow::cxButton5Click() {
    if (!hasFood()) return;
    CheckFoodDBState();
    // A zero base amount is refused and leaves the user here to type an amount.
    const bool refused = panel().baseAmount() == 0;
    pelmo::common::copyToSearchAndReplace(*DataModule2, canusda(), panel());
    // Otherwise back to Search and Replace, where the user came from to pick this food.
    if (!refused && DataModule2->windows.searchReplace) close();
}
