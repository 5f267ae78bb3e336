/*
 * Builds the main window's two banded grids, the meal grid over Meals and the totals grid over
 * dxTotals. Each frame gives itself a zero-margin host widget and fills it with its GridView. It
 * derives the columns from the underlying table's fields and applies one default style sheet kept
 * in its repository vector. The static files() pair names each view's layout and style files.
 */
#include "app/meal_frames.h"

#include "datamodule/datamodule.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/navigator.h"
#include "schema/columns.h"

#include <QSet>
#include <QVBoxLayout>

namespace {

// Gives frame a zero-margin vertical layout holding a new child widget called name, and returns
// that child for the grid to fill.
QWidget* gridHost(QWidget* frame, const QString& name) {
    auto* host = new QWidget(frame);
    host->setObjectName(name);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(host);
    return host;
}

void fill(QWidget* host, QWidget* view) {
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
}

// A style that sets only the background and text colours, used by the default sheets below.
grid::Style colours(QColor background, QColor text) {
    grid::Style s;
    s.color = grid::fromQColor(background);
    s.textColor = grid::fromQColor(text);
    return s;
}

} // namespace

// ---- MealGridFrame ----

MealGridFrame::MealGridFrame(DataModule& data, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrameMeals1"));
    gridHolder = gridHost(this, QStringLiteral("cxGrid2"));
    MealsView = new grid::GridView(grid::ViewKind::Banded, gridHolder);
    MealsView->setObjectName(QStringLiteral("MealsView"));
    fill(gridHolder, MealsView);

    db::Table& meals = data.Meals;
    MealsView->setDataSource(&data.Meals_DS);

    // Who, when and what first (a fixed band), then the food's identity and amount, then its nutrients.
    const QSet<QString> hidden{pelmo::col::Key_Autoinc, pelmo::col::PerDayKey, pelmo::col::Day,
                               pelmo::col::Person};
    // These two lists fix the column order: first, then second, then every other Meals field in
    // table order. The same lists choose each column's band below.
    const QStringList first{pelmo::col::Meal, pelmo::col::Time, pelmo::col::Food};
    const QStringList second{pelmo::col::Amount, pelmo::col::Unit, pelmo::col::Source, pelmo::col::Food_Group,
                             pelmo::col::Food_Code};
    std::vector<grid::GridColumn> columns;
    std::vector<grid::GridColumn> rest;
    // The footer and every group footer share this list: a count of foods plus, added in the loop,
    // a sum for each Float column outside first and second.
    std::vector<grid::SummaryItem> summaries{
        {pelmo::col::Food, grid::SummaryKind::Count, QStringLiteral("0")}};
    for (const QString& name : first + second)
        columns.push_back(grid::GridColumn::forField(meals.fieldByName(name)));
    // Fields already placed are skipped, so each field yields one column. The hidden key, day and
    // person fields land here, in band 2, and are only made invisible below.
    for (int i = 0; i < meals.fieldCount(); ++i) {
        const db::Field& f = meals.field(i);
        if (first.contains(f.name()) || second.contains(f.name())) continue;
        rest.push_back(grid::GridColumn::forField(f));
        // Amount is not among them, so every number left is a nutrient.
        if (f.type() == db::FieldType::Float) summaries.push_back({f.name(), grid::SummaryKind::Sum, {}});
    }
    columns.insert(columns.end(), rest.begin(), rest.end());
    for (grid::GridColumn& c : columns) {
        // Band index follows the lists: Meal, Time and Food go to band 0, the five identity and
        // amount fields to band 1, everything else to band 2, matching the three bands set below.
        c.band = first.contains(c.name) ? 0 : second.contains(c.name) ? 1 : 2;
        if (hidden.contains(c.name)) c.visible = false;
        // Only Meal and Time stay editable. Meal picks from the MealName dataset's Meal values,
        // showing ten rows, and Time gets a time editor. Every other column is read-only.
        if (c.name == pelmo::col::Meal) {
            c.editor.kind = grid::EditorKind::DropDownList;
            c.editor.itemsDataSet = &data.MealName;
            c.editor.itemsField = pelmo::col::Meal;
            c.editor.dropDownRows = 10;
        } else if (c.name == pelmo::col::Time) {
            c.editor.kind = grid::EditorKind::Time;
        } else {
            c.readOnly = true;
        }
    }
    MealsView->setColumns(std::move(columns));
    MealsView->setBands(
        {{QStringLiteral("Meal"), true}, {QStringLiteral("Food")}, {QStringLiteral("Nutrients")}});
    MealsView->setCaseInsensitive(true);
    MealsView->setSort({{pelmo::col::Meal, false}});
    MealsView->setDesignDefaults();
    MealsView->setFooterVisible(true);
    MealsView->setGroupFootersVisible(true);
    MealsView->setFooterSummaries(summaries);
    MealsView->setGroupSummaries(summaries);
    MealsView->setGroupByBoxVisible(true);
    MealsView->setNavigatorVisible(true);
    // The navigator keeps every button except Insert and Edit, and neither it nor the view asks
    // before deleting a row.
    MealsView->navigator()->setButtons(
        grid::Navigator::Buttons(grid::Navigator::AllButtons) &
        ~grid::Navigator::Buttons(grid::Navigator::Insert | grid::Navigator::Edit));
    MealsView->navigator()->setConfirmDelete(false);
    MealsView->setConfirmDelete(false);
    // The meal name and the time edit in place: a double click there edits them, and only a double
    // click elsewhere is the main window's "Change Amount of Food".
    MealsView->setDoubleClickEditsInPlace(true);

    // The repository holds just the default sheet, and that first sheet is what the view shows.
    MealsViewRep = {MealsViewDefault()};
    MealsView->setGridStyleSheet(MealsViewRep.front());
}

// Styles the even content rows, the footer, the group rows and the band headers, the headers with
// white text; every other part keeps the grid's own look.
grid::StyleSheet MealGridFrame::MealsViewDefault() {
    grid::StyleSheet sheet(grid::ViewKind::Banded, QStringLiteral("MealsViewDefault"));
    sheet.setStyle(QStringLiteral("ContentEven"), colours(QColor(0xF2, 0xFB, 0xFB), Qt::black));
    sheet.setStyle(QStringLiteral("Footer"), colours(QColor(0xD8, 0xF0, 0xF0), Qt::black));
    sheet.setStyle(QStringLiteral("Group"), colours(QColor(0xE4, 0xF4, 0xF4), Qt::black));
    sheet.setStyle(QStringLiteral("BandHeader"), colours(QColor(0x00, 0x80, 0x80), Qt::white));
    return sheet;
}

grid::GridFiles MealGridFrame::files() {
    return {QStringLiteral("MealsView146.ini"), QStringLiteral("styles/MealsStyle.ini")};
}

// ---- TotalsGridFrame ----

TotalsGridFrame::TotalsGridFrame(DataModule& data, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrameMealTotals1"));
    gridHolder = gridHost(this, QStringLiteral("cxGrid1"));
    TotalsView = new grid::GridView(grid::ViewKind::Banded, gridHolder);
    TotalsView->setObjectName(QStringLiteral("TotalsView"));
    fill(gridHolder, TotalsView);
    TotalsView->setDataSource(&data.DxTotals_DS);

    std::vector<grid::GridColumn> columns;
    const memdata::MemTable& totals = data.dxTotals;
    // Every dxTotals field becomes a column. The Meal field, matched without case, goes to band 0
    // under the caption TOTALS:, and all the others go to band 1.
    for (int i = 0; i < totals.fieldCount(); ++i) {
        grid::GridColumn c = grid::GridColumn::forField(totals.field(i));
        if (c.name.compare(pelmo::col::Meal, Qt::CaseInsensitive) == 0) {
            c.caption = QStringLiteral("TOTALS:");
            c.band = 0;
        } else {
            c.band = 1;
        }
        // The record id and sort key stay in the view but hidden. No column sorts, groups or
        // filters, so the grid never reorders the rows.
        if (c.name == memdata::MemTable::RecIdName || c.name == pelmo::col::sortKey) c.visible = false;
        c.sortable = c.groupable = c.filterable = false;
        columns.push_back(std::move(c));
    }
    // The meal's name is the first column the grid shows.
    std::stable_partition(columns.begin(), columns.end(), [](const grid::GridColumn& c) {
        // Moves the hidden columns and Meal to the front, each group keeping its order. For
        // example, RecId, Meal, Calories, sortKey, Protein become RecId, Meal, sortKey, Calories,
        // Protein, so Meal shows before Calories and Protein.
        return !c.visible || c.name.compare(pelmo::col::Meal, Qt::CaseInsensitive) == 0;
    });
    TotalsView->setColumns(std::move(columns));
    // Two untitled bands with their headers hidden; the first, flagged like the meal grid's Meal
    // band, holds the Meal column.
    TotalsView->setBands({{QString(), true}, {QString()}});
    TotalsView->setBandHeadersVisible(false);
    // Grid mode, read-only, and no sorting, grouping, filtering, footer or navigator: the totals
    // are only shown here.
    TotalsView->setGridMode(true);
    TotalsView->setReadOnly(true);
    TotalsView->setSortingAllowed(false);
    TotalsView->setGroupingAllowed(false);
    TotalsView->setFilteringAllowed(false);
    TotalsView->setGroupByBoxVisible(false);
    TotalsView->setFooterVisible(false);
    TotalsView->setNavigatorVisible(false);

    TotalsRep = {TotalsViewDefault()};
    TotalsView->setGridStyleSheet(TotalsRep.front());
}

grid::StyleSheet TotalsGridFrame::TotalsViewDefault() {
    grid::StyleSheet sheet(grid::ViewKind::Banded, QStringLiteral("TotalsViewDefault"));
    sheet.setStyle(QStringLiteral("Content"), colours(QColor(0xFF, 0xFF, 0xF0), Qt::black));
    sheet.setStyle(QStringLiteral("Header"), colours(QColor(0x00, 0x80, 0x80), Qt::white));
    sheet.setStyle(QStringLiteral("Selection"), colours(QColor(0x40, 0xC0, 0xC0), Qt::black));
    return sheet;
}

grid::GridFiles TotalsGridFrame::files() {
    return {QStringLiteral("TotalsView146.ini"), QStringLiteral("styles/TotalsStyle.ini")};
}
