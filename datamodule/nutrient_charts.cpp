/*
 * Lays the nutrient block out as bar slots over eight chart pages and draws records into a
 * window's charts. chartSlots builds the slot table once: pageOf gives each nutrient its page, and
 * chartSlotLabel and chartSlotColour give its label and colour. Each plot routine first clears the
 * series of every page, then walks the slots and adds either a bar or a null place per nutrient.
 * Record charts go through plotRecord, which catches std::exception and shows the routine's
 * message, while PlotTotalsChart lets errors reach its caller. Every page must already hold its
 * series: one for records and two for totals.
 */
#include "datamodule/nutrient_charts.h"

#include "platform/chart/chart.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace pelmo {

namespace {

// This is the default bar colour. PlotTotalsChart also reads it as a marker: a slot whose colour
// differs from Blue keeps its own colour.
const QColor Blue(0, 0, 255);

ChartPage pageOf(const NutrientInfo& info) {
    switch (info.group) {
    case NutrientGroup::Basic:
        return ChartPage::Basic;
    case NutrientGroup::Vitamins:
        // Vitamins split at Thiamin_mg by block number. Those numbered below it go to part 1, and
        // Thiamin and the rest go to part 2. Fatty acids split the same way at F18D2CN6_g.
        return info.number < nutrientInfo(Nutrient::Thiamin_mg).number ? ChartPage::VitaminsPart1
                                                                       : ChartPage::VitaminsPart2;
    case NutrientGroup::Minerals:
        return ChartPage::Minerals;
    case NutrientGroup::AminoAcids:
        return ChartPage::AminoAcids;
    case NutrientGroup::FattyAcids:
        return info.number < nutrientInfo(Nutrient::F18D2CN6_g).number ? ChartPage::FattyAcidsPart1
                                                                       : ChartPage::FattyAcidsPart2;
    case NutrientGroup::Other:
        return ChartPage::Other;
    }
    // This is reached only for a group value outside the enumerators, which then lands on Other.
    return ChartPage::Other;
}

std::vector<ChartSlot> makeSlots() {
    std::vector<ChartSlot> table;
    // Pages are walked in enum order, so the table is grouped page by page and slotsOf can filter
    // it while keeping each page's order.
    for (int page = 0; page < ChartPageCount; ++page) {
        std::vector<ChartSlot> run;
        for (const NutrientInfo& info : nutrientBlock())
            if (pageOf(info) == ChartPage(page))
                run.push_back({info.id, ChartPage(page), chartSlotLabel(info.id), chartSlotColour(info.id)});
        // Basic is read top-down from Grams_g, so its bars go in from Water_g up.
        if (ChartPage(page) == ChartPage::Basic) std::reverse(run.begin(), run.end());
        table.insert(table.end(), run.begin(), run.end());
    }
    return table;
}

std::vector<ChartSlot> slotsOf(ChartPage page) {
    std::vector<ChartSlot> run;
    for (const ChartSlot& slot : chartSlots())
        if (slot.page == page) run.push_back(slot);
    return run;
}

// A null page throws. Inside plotRecord's loop this is caught and shown as the message, but from
// clearSeries it reaches the caller.
chart::Chart& pageChart(const NutrientChartPages& pages, ChartPage page) {
    chart::Chart* c = pages[size_t(page)];
    if (!c) throw std::invalid_argument("a nutrient chart page has no chart");
    return *c;
}

// A missing value still adds a labelled null place, so each page keeps one place per slot whatever
// the record holds.
void addSlot(chart::Series& series, const QString& label, const std::optional<double>& value,
             const QColor& colour) {
    if (value)
        series.add(*value, label, colour);
    else
        series.addNull(label);
}

void clearSeries(const NutrientChartPages& pages, int count) {
    for (int page = 0; page < ChartPageCount; ++page)
        for (int i = 0; i < count; ++i)
            pageChart(pages, ChartPage(page)).series(i).clear();
}

// The food, favorites and meal charts (recipe false) and the recipe chart (recipe true, which has no
// Glycemic_Index and reads Glycemic_Load like any other column).
bool plotRecord(const NutrientChartPages& pages, const NutrientValue& row, double factor, bool recipe,
                const QString& message) {
    clearSeries(pages, 1); // outside the guarded part: a chart without its series is the caller's fault
    try {
        for (const ChartSlot& slot : chartSlots()) {
            // Recipe charts skip Glycemic_Index entirely, leaving no place for it.
            if (recipe && slot.nutrient == Nutrient::Glycemic_Index) continue;
            std::optional<double> value;
            // For example, Glycemic_Index 55 and Carbohydrates_g 20 with a null load draw a 0 bar.
            // If Glycemic_Index is missing, the slot gets a null place even when a load is stored.
            if (!recipe && slot.nutrient == Nutrient::Glycemic_Load) {
                // A load means something only with both of its inputs; a missing load then reads 0.
                if (row(Nutrient::Glycemic_Index) && row(Nutrient::Carbohydrates_g))
                    value = row(Nutrient::Glycemic_Load).value_or(0);
            } else {
                value = row(slot.nutrient);
            }
            // The factor scales every value, the load included. A per-serving recipe of 4 servings
            // gives 0.25.
            if (value) *value *= factor;
            addSlot(pageChart(pages, slot.page).series(0), slot.label, value, slot.colour);
        }
    } catch (const std::exception&) {
        // Bars added before the failure stay on their pages.
        ui::Dialogs::instance().information(message);
        return false;
    }
    return true;
}

} // namespace

const std::vector<ChartSlot>& chartSlots() {
    // The table is built on the first call and kept for the program's life.
    static const std::vector<ChartSlot> table = makeSlots();
    return table;
}

QString chartSlotLabel(Nutrient nutrient) {
    switch (nutrient) {
    case Nutrient::Aspartame_mg:
        return QStringLiteral("Aspartame cnf mg");
    case Nutrient::Campesterol_mg:
        return QStringLiteral("Campesterol usda mg");
    case Nutrient::Lutein_Zeaxanthin_mcg:
        return QStringLiteral("Lutein Zeax mcg");
    default:
        // Each underscore in the nutrient's name becomes a space.
        return nutrientName(nutrient).replace(QLatin1Char('_'), QLatin1Char(' '));
    }
}

QColor chartSlotColour(Nutrient nutrient) {
    switch (nutrient) {
    case Nutrient::Fat_Total_Lipids_g:
        // Only these three macros get their own colour, and every other slot is Blue, which
        // PlotTotalsChart reads as having no colour of its own.
        return QColor(255, 255, 0);
    case Nutrient::Carbohydrates_g:
        return QColor(0, 128, 0);
    case Nutrient::Protein_g:
        return QColor(255, 0, 0);
    default:
        return Blue;
    }
}

void setUpNutrientChart(chart::Chart& chart, const QString& seriesName) {
    chart::Title title = chart.title();
    title.visible = false;
    chart.setTitle(title);
    chart::Legend legend = chart.legend();
    legend.visible = false;
    chart.setLegend(legend);
    // Existing series are removed first, so the chart ends with exactly the one series added here.
    chart.clearSeries();
    chart::Series& series = chart.addSeries(chart::SeriesKind::HorizBar, seriesName);
    series.setColour(Blue);
    series.setMarksVisible(true);
    series.setShowInLegend(false);
}

bool PlotFoodChart(const NutrientChartPages& pages, const NutrientValue& row) {
    return plotRecord(pages, row, 1, false, QStringLiteral("There was an error trying to load the chart"));
}

bool PlotFavoritesChart(const NutrientChartPages& pages, const NutrientValue& row) {
    return plotRecord(pages, row, 1, false,
                      QStringLiteral("There was an error trying to load the Favorites chart"));
}

bool PlotMealChart(const NutrientChartPages& pages, const NutrientValue& row) {
    return plotRecord(pages, row, 1, false,
                      QStringLiteral("There was an error trying to load the Meals chart"));
}

bool PlotRecipeChart(const NutrientChartPages& pages, const NutrientValue& recipe,
                     std::optional<double> servings, bool oneServing) {
    // Zero servings have no per-serving share: treated like servings never entered, not divided by.
    if (!servings || (oneServing && *servings == 0)) {
        clearSeries(pages, 1);
        ui::Dialogs::instance().information(QStringLiteral(
            "ERROR: There is no Number of Servings for this recipe entered. \rIf you would like to "
            "graph the current recipe, you must enter the  \rnumber of servings into the "
            "\"Servings\" field for the current recipe first. \rClearing chart now.."));
        return false;
    }
    // For example, 4 servings with oneServing give 0.25, and otherwise the factor is 1.
    const double factor = oneServing ? 1.0 / *servings : 1.0;
    return plotRecord(pages, recipe, factor, true,
                      QStringLiteral("There was an error trying to load the recipe chart"));
}

void PlotTotalsChart(const NutrientChartPages& pages, const NutrientValue& totals, const NutrientValue& goals,
                     const QString& title) {
    // Both the totals and goals series are cleared, so each page needs a series at index 1 as well
    // as index 0.
    clearSeries(pages, 2);
    for (int p = 0; p < ChartPageCount; ++p) {
        const ChartPage page = ChartPage(p);
        chart::Chart& chart = pageChart(pages, page);
        chart::Series& totalsSeries = chart.series(0);
        chart::Series& goalsSeries = chart.series(1);
        // The page's slots are copied once and walked twice, first for totals and then for goals.
        const std::vector<ChartSlot> table = slotsOf(page);
        // Bars take their series' colour as it is now, so a colour chosen in the chart's design
        // carries over; only the three macro bars of the totals keep their own.
        for (const ChartSlot& slot : table) {
            if (slot.nutrient == Nutrient::Glycemic_Index) continue;
            // Only the fat, carbs and protein slots differ from Blue.
            const bool ownColour = slot.colour != Blue;
            addSlot(totalsSeries, slot.label, totals(slot.nutrient),
                    ownColour ? slot.colour : totalsSeries.colour());
        }
        for (const ChartSlot& slot : table) {
            // Goals also skip Grams_g, so on the Basic page the goals series has one place fewer
            // than the totals.
            if (slot.nutrient == Nutrient::Glycemic_Index || slot.nutrient == Nutrient::Grams_g) continue;
            addSlot(goalsSeries, slot.label, goals(slot.nutrient), goalsSeries.colour());
        }
    }
    // Titles are set only after every page is drawn, so a throw before this leaves the old titles.
    for (int p = 0; p < ChartPageCount; ++p)
        pageChart(pages, ChartPage(p)).setTitleText(title);
}

QString totalsChartTitle(const QString& person, const QDate& day, const QString& meal) {
    // An invalid day gives an empty date, leaving two adjacent spaces between person and meal.
    const QString date =
        day.isValid() ? ui::Formats::date(day, QStringLiteral("ddd yyyy-mmm-dd")) : QString();
    return person + QLatin1Char(' ') + date + QLatin1Char(' ') + meal;
}

} // namespace pelmo
