/*
 * Parts shared by the food-list windows: a tool main window whose central widget the subclass
 * fills. The subclass builds it through newGradientHeader, buildPanel, buildSplitter and
 * buildCharts, then calls layOut, which wraps it all in a PartsScroller. The quick-recalc widgets
 * are kept both as members and in a FoodPanel, which recalculateAtAmount fills from the current
 * row's nutrients. followRows ties a data source's signals to one refresh, and the other helpers
 * settle edits, restore an amount or ask the recipe window through the data module's hooks.
 */
#include "common/food_list_window.h"

#include "common/pending_edit.h"
#include "common/pick_meal.h"
#include "common/quick_recalc.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "datamodule/window_hooks.h"
#include "platform/chart/chart_view.h"
#include "platform/db/datasource.h"
#include "platform/db/error.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gradient_dialog.h"
#include "platform/ui/gradient_panel.h"
#include "platform/ui/guarded.h"
#include "platform/ui/mnemonics.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

namespace pelmo::common {

using pelmo::ui::Dialogs;

namespace {

// The parts of `window`, scrolled when the window is smaller than they need (a small screen). It asks
// for the room its parts would like. Before the window first shows without a size of its own, it
// gives the window the size its parts need unscrolled (and no less than Qt's usual first size), which
// the window's placement then fits to the screen.
class PartsScroller : public QScrollArea {
public:
    // Filters the window's own events to catch its Polish event, which Qt sends before the first
    // show.
    explicit PartsScroller(QMainWindow* window) : QScrollArea(window), window_(window) {
        setObjectName(QStringLiteral("PartsScroller"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        window->installEventFilter(this);
    }
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QScrollArea::sizeHint(); }
    QSize minimumSizeHint() const override {
        // whole_ is true only during eventFilter's measuring pass, when the minimum is the parts'
        // own. Otherwise the scroll area's small minimum lets the window shrink below the parts
        // and scroll.
        return whole_ && widget() ? widget()->minimumSizeHint() : QScrollArea::minimumSizeHint();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Runs only for the window, only at Polish, only while nothing has resized the window yet
        // (WA_Resized unset) and only when it has a layout. An earlier explicit resize therefore
        // keeps its size.
        if (watched == window_ && event->type() == QEvent::Polish && !window_->testAttribute(Qt::WA_Resized) &&
            window_->layout()) {
            const auto measure = [this](bool whole) {
                whole_ = whole;
                updateGeometry();
                window_->layout()->invalidate();
            };
            // Measures twice. With whole_ true, the layout's total minimum is what the parts need
            // unscrolled. whole_ then goes back to false so the scroller again allows shrinking.
            measure(true);
            const QSize parts = window_->layout()->totalMinimumSize();
            measure(false);
            QSize usual = window_->sizeHint();
            if (const QScreen* shown = window_->screen())
                usual = usual.boundedTo(shown->availableGeometry().size() * 2 / 3);
            window_->resize(usual.expandedTo(parts));
        }
        // The event always continues to the base filter; it is never consumed here.
        return QScrollArea::eventFilter(watched, event);
    }

private:
    QMainWindow* window_;
    bool whole_ = false;
};

} // namespace

FoodListWindow::FoodListWindow(DataModule& data, QWidget* parent, const QString& objectName,
                               const QString& caption)
    // A tool window of its parent, the main window: the window manager keeps it above the program's
    // own windows, and a window of another program (a report preview, a browser) still comes to the
    // front over it.
    : QMainWindow(parent, Qt::Tool), listData_(data) {
    setObjectName(objectName);
    setWindowTitle(caption);
    // Its own keys (Alt+X, its Exit) are not the main window's while it is active.
    pelmo::ui::keepOwnShortcutsFirst(this);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);
}

FoodListWindow::~FoodListWindow() = default;

void FoodListWindow::setPickMeal(PickMealDialog* dialog) {
    pickMeal_ = dialog;
}

PickMealDialog* FoodListWindow::pickMeal() const {
    return pickMeal_;
}

pelmo::ui::GradientPanel* FoodListWindow::newGradientHeader(QWidget* parent) {
    gradientHeader = new pelmo::ui::GradientPanel(parent);
    gradientHeader->setObjectName(QStringLiteral("EsGradient1"));
    gradientHeader->setFromColor(QColor(0, 128, 128)); // teal
    gradientHeader->setToColor(QColor(0, 255, 255));   // aqua
    connect(gradientHeader, &pelmo::ui::GradientPanel::doubleClicked, this,
            pelmo::ui::guarded(this, &FoodListWindow::editHeaderGradient));
    return gradientHeader;
}

void FoodListWindow::setDefaultServices(FoodListServices& services) {
    // Only services the caller left empty get defaults: no pies in grams, quitting the
    // application, and showing a dialog modally above this window.
    if (!services.piesInGrams) services.piesInGrams = [] { return false; };
    if (!services.endProgram) services.endProgram = [] { QCoreApplication::quit(); };
    if (!services.showModal)
        services.showModal = [this](QDialog& dialog) { return pelmo::ui::execAbove(dialog, this); };
}

void FoodListWindow::fontsOnDoubleClick(std::initializer_list<QLabel*> labels) {
    // Each label is captured by value, so each double-click opens the font dialog for its own
    // label. A cancelled font dialog leaves the font unchanged.
    for (QLabel* label : labels)
        onDoubleClicked(label, [this, label] { chooseLabelFont(label); });
}

void FoodListWindow::editHeaderGradient() {
    ui::SetGradient(gradientHeader, this);
}

void FoodListWindow::chooseLabelFont(QLabel* label) {
    if (const auto font = Dialogs::instance().font(label->font())) label->setFont(*font);
}

void FoodListWindow::buildPanel(const PanelDesign& design) {
    // Must run before layOut and before any recalculation, which use recalcPanel and panel_.
    QuickRecalcPanelParts parts = buildQuickRecalcPanel(this, design.panel);
    recalcPanel = parts.panel;
    amountEdit = parts.amount;
    unitEdit = parts.unit;
    proteinLabel = parts.protein;
    fatLabel = parts.fat;
    carbsLabel = parts.carbs;
    gramsLabel = parts.grams;
    calories = parts.calories;
    metric = parts.metric;
    recalc = parts.recalc;
    macroPie = parts.pie;
    connect(metric, &QCheckBox::clicked, this, pelmo::ui::guarded(design.metricClicked));

    addToMealButton =
        pelmo::ui::newButton(recalcPanel, QStringLiteral("cxButton1"), QStringLiteral("&Add to Meal"));
    addToRecipeButton =
        pelmo::ui::newButton(recalcPanel, QStringLiteral("cxButton2"), QStringLiteral("A&dd to Recipe"));
    addToFoodsButton = pelmo::ui::newButton(recalcPanel, QStringLiteral("cxButton3"),
                                            QString::fromLatin1(design.addToFoodsCaption));
    addToSearchReplaceButton = pelmo::ui::newButton(recalcPanel, QStringLiteral("cxButton5"),
                                                    QString::fromLatin1(design.searchReplaceCaption));
    // Pairs each add button with its command, so the four are added to the panel's button row and
    // connected in this order.
    const std::pair<QPushButton*, const std::function<void()>*> buttons[] = {
        {addToMealButton, &design.addToMeal},
        {addToRecipeButton, &design.addToRecipe},
        {addToFoodsButton, &design.addToFoods},
        {addToSearchReplaceButton, &design.addToSearchReplace}};
    for (const auto& [button, command] : buttons) {
        parts.buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, pelmo::ui::guarded(this, *command));
    }

    connect(amountEdit, &QLineEdit::textChanged, this, pelmo::ui::guarded(design.amountEdited));
    // amountLeft is copied into the lambda, so it outlives `design`.
    onFocusOut(amountEdit, [left = design.amountLeft] { pelmo::ui::runGuarded(left); });
    connectSpinButtons(recalc, amountEdit);

    rowNameLabel = new QLabel(this);
    rowNameLabel->setObjectName(QStringLiteral("cxDBLabel1"));
    rowNameLabel->setWordWrap(true);

    // FoodPanel gets the same widgets plus the pie chart's first series, along with the design's
    // base amount.
    panel_ = std::make_unique<FoodPanel>(FoodPanelWidgets{amountEdit, unitEdit, metric, proteinLabel,
                                                          gramsLabel, calories, fatLabel, carbsLabel,
                                                          &macroPie->chart().series(0)},
                                         design.baseAmount);
}

QSplitter* FoodListWindow::buildSplitter() {
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("cxSplitter1"));
    return splitter;
}

void FoodListWindow::buildCharts() {
    chartPanel = buildNutrientChartPanel(splitter, chartPages, &chartTabs);
    splitter->addWidget(chartPanel);
    // The widget at index 0 gets 3 parts of extra width and the chart panel 2, so of 500 extra
    // pixels about 300 go to index 0.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
}

void FoodListWindow::layOut(QWidget* header) {
    // Relies on the QVBoxLayout the constructor put on the central widget. Only the splitter has
    // stretch, so extra height goes to it.
    auto* layout = static_cast<QVBoxLayout*>(centralWidget()->layout());
    layout->addWidget(header);
    layout->addWidget(recalcPanel);
    layout->addWidget(rowNameLabel);
    layout->addWidget(splitter, 1);
    // On a screen smaller than the parts need, the window keeps within it and its parts scroll.
    auto* scroller = new PartsScroller(this);
    // takeCentralWidget detaches the built widget without deleting it, so it can move into the
    // scroller, which then becomes the central widget.
    scroller->setWidget(takeCentralWidget());
    setCentralWidget(scroller);
}

void FoodListWindow::enableAdds(bool toMeal, bool toRecipe, bool toSearchReplace) {
    addToMealButton->setEnabled(toMeal);
    addToRecipeButton->setEnabled(toRecipe);
    addToSearchReplaceButton->setEnabled(toSearchReplace);
}

void FoodListWindow::showRowName(const QString& name) {
    rowNameLabel->setText(name);
}

void FoodListWindow::showPanel(bool show) {
    recalcPanel->setVisible(show);
}

void FoodListWindow::keepPanelShown(pelmo::ui::WindowState& storage) {
    storage.addVisible(recalcPanel);
}

bool FoodListWindow::chartsShown() const {
    // Uses isHidden rather than isVisible, so the answer holds even while the window itself is not
    // shown.
    return !chartPanel->isHidden();
}

void FoodListWindow::showCharts(bool show) {
    chartPanel->setVisible(show);
}

bool FoodListWindow::metricChecked() const {
    return metric->isChecked();
}

void FoodListWindow::setMetricChecked(bool on) {
    metric->setChecked(on);
}

void FoodListWindow::followRows(db::DataSource& source, std::function<void()> refresh) {
    // One guarded refresh serves four signals: scrolling, data, record and active-state changes
    // all redraw.
    const auto guardedRefresh = pelmo::ui::guarded(std::move(refresh));
    connect(&source, &db::DataSource::scrolled, this, guardedRefresh);
    connect(&source, &db::DataSource::dataChanged, this, guardedRefresh);
    connect(&source, &db::DataSource::recordChanged, this, guardedRefresh);
    connect(&source, &db::DataSource::activeChanged, this, guardedRefresh);
}

bool FoodListWindow::hasRow(db::DataSet& rows) {
    return rows.active() && !rows.isEmpty();
}

void FoodListWindow::recalculateAtAmount(db::DataSet& rows, double baseAmount) {
    // Without a row every nutrient lookup returns nothing.
    const NutrientValue none = [](Nutrient) { return std::optional<double>(); };
    const QuickRecalc shown = quickRecalc(amountEdit->text(), unitEdit->text(), baseAmount,
                                          hasRow(rows) ? rowNutrients(rows) : none);
    showQuickRecalc(panel_->widgets(), recalc, shown);
}

void FoodListWindow::restoreAmount(db::DataSet& rows) {
    if (!hasRow(rows)) return;
    // The edit's text is replaced only when restoredAmount gives a value; otherwise the typed
    // amount stays.
    if (const auto restored = restoredAmount(amountEdit->text(), rows.fieldByName(col::Amount).value()))
        amountEdit->setText(*restored);
}

void FoodListWindow::settleRowEdit(db::DataSet& rows, const QString& question, const QString& failure) {
    settlePendingEdit(rows, question, failure);
}

void FoodListWindow::askRecipe(int source, bool pickRecipe) {
    // Does nothing when no recipe-selection window listens. Otherwise RecipeAddSource is set
    // before that window is told. pickRecipe chooses between picking a recipe and adding to the
    // current one.
    if (!listData_.windows.selectRecipe) return;
    listData_.RecipeAddSource = source;
    listData_.windows.selectRecipe.tell([pickRecipe](hooks::SelectRecipeHooks& w) {
        if (pickRecipe)
            w.PickRecipeAsked();
        else
            w.AddToCurrentRecipeAsked();
    });
}

} // namespace pelmo::common
