#include "common/food_list_window.h"

#include "common/pending_edit.h"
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
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace pelmo::common {

using pelmo::ui::Dialogs;

FoodListWindow::FoodListWindow(QWidget* parent, const QString& objectName, const QString& caption)
    : QMainWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName(objectName);
    setWindowTitle(caption);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);
}

FoodListWindow::~FoodListWindow() = default;

pelmo::ui::GradientPanel* FoodListWindow::newGradientHeader(QWidget* parent) {
    EsGradient1 = new pelmo::ui::GradientPanel(parent);
    EsGradient1->setObjectName(QStringLiteral("EsGradient1"));
    EsGradient1->setFromColor(QColor(0, 128, 128)); // teal
    EsGradient1->setToColor(QColor(0, 255, 255));   // aqua
    connect(EsGradient1, &pelmo::ui::GradientPanel::doubleClicked, this,
            pelmo::ui::guarded(this, &FoodListWindow::EsGradient1DblClick));
    return EsGradient1;
}

void FoodListWindow::setDefaultServices(FoodListServices& services) {
    if (!services.piesInGrams) services.piesInGrams = [] { return false; };
    if (!services.endProgram) services.endProgram = [] { QCoreApplication::quit(); };
    if (!services.showModal)
        services.showModal = [this](QDialog& dialog) { return pelmo::ui::execAbove(dialog, this); };
}

void FoodListWindow::fontsOnDoubleClick(std::initializer_list<QLabel*> labels) {
    for (QLabel* label : labels)
        onDoubleClick(label, [this, label] { LabelDblClick(label); });
}

void FoodListWindow::EsGradient1DblClick() {
    ui::SetGradient(EsGradient1, this);
}

void FoodListWindow::LabelDblClick(QLabel* label) {
    if (const auto font = Dialogs::instance().font(label->font())) label->setFont(*font);
}

void FoodListWindow::buildPanel(const PanelDesign& design) {
    QuickRecalcPanelParts parts = buildQuickRecalcPanel(this, design.panel);
    Panel2 = parts.panel;
    Edit2 = parts.amount;
    Edit3 = parts.unit;
    Label7 = parts.protein;
    Label9 = parts.fat;
    Label10 = parts.carbs;
    Label2 = parts.grams;
    calories = parts.calories;
    metric = parts.metric;
    recalc = parts.recalc;
    Chart8 = parts.pie;
    connect(metric, &QCheckBox::clicked, this, pelmo::ui::guarded(design.metricClicked));

    cxButton1 = pelmo::ui::newButton(Panel2, QStringLiteral("cxButton1"), QStringLiteral("&Add to Meal"));
    cxButton2 = pelmo::ui::newButton(Panel2, QStringLiteral("cxButton2"), QStringLiteral("A&dd to Recipe"));
    cxButton3 = pelmo::ui::newButton(Panel2, QStringLiteral("cxButton3"),
                                     QString::fromLatin1(design.addToFoodsCaption));
    cxButton5 = pelmo::ui::newButton(Panel2, QStringLiteral("cxButton5"),
                                     QString::fromLatin1(design.searchReplaceCaption));
    const std::pair<QPushButton*, const std::function<void()>*> buttons[] = {
        {cxButton1, &design.addToMeal},
        {cxButton2, &design.addToRecipe},
        {cxButton3, &design.addToFoods},
        {cxButton5, &design.addToSearchReplace}};
    for (const auto& [button, command] : buttons) {
        parts.buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, pelmo::ui::guarded(this, *command));
    }

    connect(Edit2, &QLineEdit::textChanged, this, pelmo::ui::guarded(design.amountChanged));
    onFocusOut(Edit2, [left = design.amountLeft] { pelmo::ui::runGuarded(left); });
    connectSpinButtons(recalc, Edit2);

    cxDBLabel1 = new QLabel(this);
    cxDBLabel1->setObjectName(QStringLiteral("cxDBLabel1"));
    cxDBLabel1->setWordWrap(true);

    panel_ = std::make_unique<FoodPanel>(FoodPanelWidgets{Edit2, Edit3, metric, Label7, Label2, calories,
                                                          Label9, Label10, &Chart8->chart().series(0)},
                                         design.baseAmount);
}

QSplitter* FoodListWindow::buildSplitter() {
    cxSplitter1 = new QSplitter(Qt::Horizontal, this);
    cxSplitter1->setObjectName(QStringLiteral("cxSplitter1"));
    return cxSplitter1;
}

void FoodListWindow::buildCharts() {
    Panel4 = buildNutrientChartPanel(cxSplitter1, chartPages, &cxPageControl1);
    cxSplitter1->addWidget(Panel4);
    cxSplitter1->setStretchFactor(0, 3);
    cxSplitter1->setStretchFactor(1, 2);
}

void FoodListWindow::layOut(QWidget* header) {
    auto* layout = static_cast<QVBoxLayout*>(centralWidget()->layout());
    layout->addWidget(header);
    layout->addWidget(Panel2);
    layout->addWidget(cxDBLabel1);
    layout->addWidget(cxSplitter1, 1);
}

void FoodListWindow::enableAdds(bool toMeal, bool toRecipe, bool toSearchReplace) {
    cxButton1->setEnabled(toMeal);
    cxButton2->setEnabled(toRecipe);
    cxButton5->setEnabled(toSearchReplace);
}

void FoodListWindow::showRowName(const QString& name) {
    cxDBLabel1->setText(name);
}

void FoodListWindow::showPanel(bool show) {
    Panel2->setVisible(show);
}

void FoodListWindow::keepPanelShown(pelmo::ui::WindowState& storage) {
    storage.addVisible(Panel2);
}

bool FoodListWindow::chartsShown() const {
    return !Panel4->isHidden();
}

void FoodListWindow::showCharts(bool show) {
    Panel4->setVisible(show);
}

bool FoodListWindow::metricChecked() const {
    return metric->isChecked();
}

void FoodListWindow::setMetricChecked(bool on) {
    metric->setChecked(on);
}

void FoodListWindow::followRows(db::DataSource& source, std::function<void()> refresh) {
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
    const NutrientValue none = [](Nutrient) { return std::optional<double>(); };
    const QuickRecalc shown =
        quickRecalc(Edit2->text(), Edit3->text(), baseAmount, hasRow(rows) ? rowNutrients(rows) : none);
    showQuickRecalc(panel_->widgets(), recalc, shown);
}

void FoodListWindow::restoreAmount(db::DataSet& rows) {
    if (!hasRow(rows)) return;
    if (const auto restored = restoredAmount(Edit2->text(), rows.fieldByName(col::Amount).value()))
        Edit2->setText(*restored);
}

void FoodListWindow::settleRowEdit(db::DataSet& rows, const QString& question, const QString& failure) {
    settlePendingEdit(rows, question, failure);
}

void FoodListWindow::askRecipe(int source, bool pickRecipe) {
    if (!DataModule2->windows.selectRecipe) return;
    DataModule2->RecipeAddSource = source;
    DataModule2->windows.selectRecipe.tell([pickRecipe](hooks::SelectRecipeHooks& w) {
        if (pickRecipe)
            w.PickRecipeAsked();
        else
            w.AddToCurrentRecipeAsked();
    });
}

} // namespace pelmo::common
