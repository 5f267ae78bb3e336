/*
 * Tests the nutrient bar charts. The slot table gives each nutrient a page, a label and a colour,
 * and the Plot routines fill one horizontal-bar series per page by calling a nutrient-reading
 * function. The fixture builds one chart per page, points a NutrientChartPages at them and
 * installs scripted dialogs, so any message a routine shows can be read back from a log. Row
 * answers as a record does: it returns a distinct value per nutrient, returns explicit nulls, or
 * throws at a chosen nutrient. TotalsChart adds a goals series to each chart for the
 * totals-against-goals plot.
 */
#include "datamodule/nutrient_charts.h"

#include "platform/chart/chart.h"
#include "platform/ui/scripted_dialogs.h"

#include <QGuiApplication>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

using namespace pelmo;

namespace {

// The pages as the bars are added, written out independently of the nutrient block.
const std::vector<std::vector<const char*>> ExpectedPages = {
    {"Water_g", "Theobromine_g", "Sugars_Total_g", "Stachyose_g", "Raffinose_g", "Mannitol_g", "Maltose_g",
     "Lactose_g", "Glucose_g", "Galactose_g", "Fructose_g", "Fibre_Total_Diet_g", "Cholesterol_mg",
     "Calories_kcal", "Ash_g", "Fat_Total_Lipids_g", "Carbohydrates_g", "Protein_g", "Grams_g"},
    {"Alpha_Carotene_mcg", "Beta_Carotene_mcg", "Beta_Cryptoxanthin_mcg", "Betaine_mg", "Choline_mg",
     "Folate_Total_mcg", "Folate_Dfe_mcg", "Folate_Food_mcg", "Folic_Acid_mcg", "Lycopene_mcg",
     "Lutein_Zeaxanthin_mcg", "Niacin_mg", "Niacin_Total_Eq_ne", "Pantothenic_Acid_mg", "Retinol_mcg",
     "Riboflavin_mg"},
    {"Thiamin_mg", "Toc_Beta_mg", "Toc_Delta_mg", "Toc_Gam_mg", "Vit_A_iu", "Vit_A_rae_mcg", "Vit_B6_mg",
     "Vit_B12_mcg", "Vit_C_mg", "Vit_D_mcg", "Vit_D_iu", "Vit_E_Alpha_Toc_mg", "Vit_K_mcg"},
    {"Calcium_mg", "Copper_mg", "Fluoride_mcg", "Iron_mg", "Magnesium_mg", "Manganese_mg", "Phosphorus_mg",
     "Potassium_mg", "Selenium_mcg", "Sodium_mg", "Zinc_mg"},
    {"Alanine_g", "Arginine_g", "Aspartic_Acid_g", "Cystine_g", "Glutamic_Acid_g", "Glycine_g", "Histidine_g",
     "Hydroxyproline_g", "Isoleucine_g", "Leucine_g", "Lysine_g", "Methionine_g", "Phenylalanine_g",
     "Proline_g", "Serine_g", "Threonine_g", "Tryptophan_g", "Tyrosine_g", "Valine_g"},
    {"FA_Mono_Total_g",
     "FA_Poly_Total_g",
     "FA_Sat_Total_g",
     "FA_Tran_Mon_Tot_g",
     "FA_Tran_Poly_Tot_g",
     "FA_Trans_Total_g",
     "F4D0_g",
     "F6D0_g",
     "F8D0_g",
     "F10D0_g",
     "F12D0_g",
     "F12D1_g",
     "F13D0_g",
     "F14D0_g",
     "F14D1_g",
     "F15D0_g",
     "F15D1_g",
     "F16D0_g",
     "F16D1_g",
     "F16D1C_g",
     "F16D1T_g",
     "F17D0_g",
     "F17D1_g",
     "F18D0_g",
     "F18D1_g",
     "F18D1C_g",
     "F18D1T_g",
     "F18D2_g",
     "F18D2i_g",
     "F18D2CLA_g"},
    {"F18D2CN6_g", "F18D2T_g", "F18D2TT_g", "F18D3_g",    "F18D3CN3_g", "F18D3CN6_g", "F18D3i_g",  "F18D4_g",
     "F20D0_g",    "F20D1_g",  "F20D2_g",   "F20D2CN6_g", "F20D3_g",    "F20D3N3_g",  "F20D3N6_g", "F20D4_g",
     "F20D4N6_g",  "F20D5_g",  "F21D5_g",   "F22D0_g",    "F22D1_g",    "F22D1C_g",   "F22D1T_g",  "F22D2_g",
     "F22D3_g",    "F22D4_g",  "F22D5_g",   "F22D6_g",    "F24D0_g",    "F24D1_g",    "F24D1C_g"},
    {"Alcohol_Ethyl_g", "Aspartame_mg", "Atkins_Carbs", "Caffeine_mg", "Campesterol_mg", "Energy_kj",
     "Glycemic_Index", "Glycemic_Load", "Other_Sugars_g", "Phytosterols_mg", "Pot_Renal_Acid_Load",
     "Stigmasterol_mg", "Sitosterol_Beta_mg", "Sorbitol_g", "Starch_g", "Sucrose_g"},
};

// Blue is the bar colour of every slot except fat, carbs and protein, which get yellow, green and
// red.
const QColor Blue(0, 0, 255), Red(255, 0, 0), Green(0, 128, 0), Yellow(255, 255, 0);

// Looks a nutrient up by its column name. An unknown name throws logic_error, so a misspelt entry
// in ExpectedPages stops the test and names the entry, rather than comparing against no slot.
Nutrient byName(const char* name) {
    const auto n = findNutrient(QString::fromLatin1(name));
    if (!n) throw std::logic_error(name);
    return *n;
}

// A record: every nutrient has a distinct value (its block number) unless it is listed as null.
struct Row {
    // An entry overrides the default value. An entry holding nullopt makes the nutrient read as
    // null, which is not the same as having no entry.
    std::map<Nutrient, std::optional<double>> values;
    std::optional<Nutrient> failAt; // reading it throws, as an unreadable column would

    // A read checks the failing nutrient first, then an explicit entry, and otherwise returns the
    // nutrient's own number from nutrientInfo. This gives every slot a distinct value that a test
    // can find again, such as 155 for Sucrose_g and 146 for Glycemic_Index in the checks below.
    std::optional<double> operator()(Nutrient n) const {
        if (failAt && n == *failAt) throw std::runtime_error("unreadable");
        auto it = values.find(n);
        return it != values.end() ? it->second : std::optional<double>(nutrientInfo(n).number);
    }
    // null and set return the row, so calls can be chained, as in row.null(a).set(b, 0).
    Row& null(Nutrient n) {
        values[n] = std::nullopt;
        return *this;
    }
    Row& set(Nutrient n, double v) {
        values[n] = v;
        return *this;
    }
};

class NutrientCharts : public ::testing::Test {
protected:
    // Each page's chart gets a series named HorizBarSeries1, HorizBarSeries2 and so on. pages
    // holds a pointer to each chart, so the charts stay in this array for the fixture's whole life
    // and are never moved.
    NutrientCharts() {
        for (int i = 0; i < ChartPageCount; ++i) {
            setUpNutrientChart(charts[size_t(i)], QStringLiteral("HorizBarSeries%1").arg(i + 1));
            pages[size_t(i)] = &charts[size_t(i)];
        }
    }
    // Resets the global dialog instance that the dialogs member set up. Without this, code running
    // after the fixture is destroyed would still reach its scripted dialogs.
    ~NutrientCharts() override { ui::Dialogs::setInstance(nullptr); }

    // Index 0 is the series that setUpNutrientChart made; TotalsChart adds the goals series at
    // index 1.
    const chart::Series& series(int page, int index = 0) const { return charts[size_t(page)].series(index); }
    // Finds a nutrient's point by its slot label, searching every page of the given series, so
    // tests need not know which page holds the nutrient. A slot with no point throws logic_error
    // instead of returning anything.
    const chart::Point& point(Nutrient n, int index = 0) const { // the point of a nutrient's slot
        for (int page = 0; page < ChartPageCount; ++page) {
            const auto& pts = series(page, index).points();
            for (const chart::Point& p : pts)
                if (p.label == chartSlotLabel(n)) return p;
        }
        throw std::logic_error("no slot for " + nutrientName(n).toStdString());
    }
    // Sums one series' points over all pages. When every slot is drawn, the total is
    // NutrientCount.
    int totalPoints(int index = 0) const {
        int n = 0;
        for (int page = 0; page < ChartPageCount; ++page)
            n += series(page, index).count();
        return n;
    }

    std::array<chart::Chart, ChartPageCount> charts;
    NutrientChartPages pages{};
    // Built before any plot runs, so every message a routine shows goes into this object's log.
    ui::ScriptedDialogs& dialogs = ui::ScriptedDialogs::install();
};

} // namespace

// Walks ExpectedPages and the slot table in step, so the table's order and the page of each entry
// must match the lists exactly. The record charts use this same order for each bar's x position.
TEST_F(NutrientCharts, SlotTableOrderLabelsAndColours) {
    const auto& table = chartSlots();
    ASSERT_EQ(table.size(), size_t(NutrientCount));
    size_t at = 0;
    for (int page = 0; page < ChartPageCount; ++page)
        for (const char* name : ExpectedPages[size_t(page)]) {
            ASSERT_LT(at, table.size());
            EXPECT_EQ(nutrientName(table[at].nutrient), QString::fromLatin1(name)) << at;
            EXPECT_EQ(int(table[at].page), page) << name;
            ++at;
        }

    // Most labels just turn underscores into spaces, but some differ from the column name.
    // Aspartame_mg shows as Aspartame cnf mg and Lutein_Zeaxanthin_mcg is shortened, so labels
    // must come from chartSlotLabel and cannot be built from the name.
    const struct {
        const char* column;
        const char* label;
        QColor colour;
    } cases[] = {
        {"Fat_Total_Lipids_g", "Fat Total Lipids g", Yellow},
        {"Carbohydrates_g", "Carbohydrates g", Green},
        {"Protein_g", "Protein g", Red},
        {"Grams_g", "Grams g", Blue},
        {"Vit_B12_mcg", "Vit B12 mcg", Blue},
        {"Niacin_Total_Eq_ne", "Niacin Total Eq ne", Blue},
        {"F18D2CN6_g", "F18D2CN6 g", Blue},
        {"Pot_Renal_Acid_Load", "Pot Renal Acid Load", Blue},
        {"Aspartame_mg", "Aspartame cnf mg", Blue},
        {"Campesterol_mg", "Campesterol usda mg", Blue},
        {"Lutein_Zeaxanthin_mcg", "Lutein Zeax mcg", Blue},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chartSlotLabel(byName(c.column)), QString::fromLatin1(c.label));
        EXPECT_EQ(chartSlotColour(byName(c.column)), c.colour) << c.column;
    }
    // Exactly three slots in the table have a colour other than blue: the fat, carbs and protein
    // slots listed above.
    int notBlue = 0;
    for (const ChartSlot& slot : table)
        notBlue += slot.colour != Blue;
    EXPECT_EQ(notBlue, 3);
}

// The food, favorites and meal routines must all give the same result. Each fills every page with
// one point per slot in table order and drops whatever a page held before. A null value keeps a
// labelled empty point, and a zero is drawn as a real bar.
TEST_F(NutrientCharts, RecordChartsDrawEverySlotAndKeepNullSlotsLabelled) {
    const struct {
        const char* routine;
        bool (*plot)(const NutrientChartPages&, const NutrientValue&);
    } routines[] = {{"food", PlotFoodChart}, {"favorites", PlotFavoritesChart}, {"meal", PlotMealChart}};
    for (const auto& r : routines) {
        SCOPED_TRACE(r.routine);
        // A stray bar on the first page; the total of NutrientCount afterwards shows that each
        // plot replaces the page's content.
        charts[0].series(0).add(99, QStringLiteral("left from before"));
        Row row;
        row.null(Nutrient::Ash_g).set(Nutrient::Water_g, 0).set(Nutrient::Protein_g, 12.5);
        ASSERT_TRUE(r.plot(pages, row));

        EXPECT_EQ(totalPoints(), NutrientCount); // the old bar is gone
        for (int page = 0; page < ChartPageCount; ++page) {
            const auto& pts = series(page).points();
            ASSERT_EQ(pts.size(), ExpectedPages[size_t(page)].size());
            for (size_t i = 0; i < pts.size(); ++i) {
                const Nutrient n = byName(ExpectedPages[size_t(page)][i]);
                EXPECT_EQ(pts[i].label, chartSlotLabel(n));
                EXPECT_EQ(pts[i].x, double(i)); // the order of the table, bottom-up
                // Colours are compared only on drawn bars, not on empty null slots.
                if (!pts[i].isNull()) {
                    EXPECT_EQ(pts[i].colour, chartSlotColour(n)) << i;
                }
            }
        }
        EXPECT_TRUE(point(Nutrient::Ash_g).isNull());
        EXPECT_EQ(point(Nutrient::Water_g).y, 0.0); // a zero is a bar, not an empty slot
        EXPECT_EQ(point(Nutrient::Protein_g).y, 12.5);
        EXPECT_EQ(point(Nutrient::Sucrose_g).y, 155.0); // the value as stored, in its own unit
        EXPECT_EQ(point(Nutrient::Glycemic_Index).y, 146.0);
    }
    // None of the three routines shows a dialog when every read succeeds.
    EXPECT_TRUE(dialogs.log().isEmpty());
}

// A record's load bar needs both the glycemic index and the carbohydrates. With both present it
// draws the stored load, or 0 when the load itself is null. With either input missing, the slot
// stays empty but keeps its label.
TEST_F(NutrientCharts, GlycemicLoadOfARecordNeedsIndexAndCarbohydrates) {
    const struct {
        std::optional<double> index, carbs, load;
        std::optional<double> expected;
    } cases[] = {
        {55, 20, 8.5, 8.5},
        {55, 20, std::nullopt, 0.0}, // both inputs there, the load missing: a bar of 0
        {std::nullopt, 20, 8.5, std::nullopt},
        {55, std::nullopt, 8.5, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        Row row;
        row.values[Nutrient::Glycemic_Index] = c.index;
        row.values[Nutrient::Carbohydrates_g] = c.carbs;
        row.values[Nutrient::Glycemic_Load] = c.load;
        ASSERT_TRUE(PlotFoodChart(pages, row));
        EXPECT_EQ(point(Nutrient::Glycemic_Load).y, c.expected);
        EXPECT_EQ(point(Nutrient::Glycemic_Load).label, QStringLiteral("Glycemic Load"));
    }
}

// A recipe chart leaves out the Glycemic Index slot, so it has one point fewer than the table and
// the Other page holds 15 points instead of 16. With oneServing the values are divided by the
// servings: with 4 servings, Sucrose_g's 155 becomes 38.75. Without oneServing the values are
// drawn whole.
TEST_F(NutrientCharts, RecipeChartScalesByServingAndHasNoGlycemicIndex) {
    Row recipe;
    recipe.null(Nutrient::Glycemic_Index).null(Nutrient::Carbohydrates_g).set(Nutrient::Glycemic_Load, 12);
    recipe.null(Nutrient::Zinc_mg);
    const struct {
        bool oneServing;
        double factor;
    } cases[] = {{true, 0.25}, {false, 1.0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(PlotRecipeChart(pages, recipe, 4.0, c.oneServing));
        EXPECT_EQ(totalPoints(), NutrientCount - 1);
        EXPECT_EQ(series(int(ChartPage::Other)).count(), 15);
        for (const chart::Point& p : series(int(ChartPage::Other)).points())
            EXPECT_NE(p.label, QStringLiteral("Glycemic Index"));
        EXPECT_EQ(point(Nutrient::Sucrose_g).y, 155 * c.factor);
        EXPECT_EQ(point(Nutrient::Grams_g).y, 1 * c.factor);
        EXPECT_EQ(point(Nutrient::Glycemic_Load).y, 12 * c.factor); // its own value, inputs or not
        EXPECT_TRUE(point(Nutrient::Zinc_mg).isNull());
    }
    EXPECT_TRUE(dialogs.log().isEmpty());
}

// Each case first draws a whole recipe, so a total of 0 afterwards shows that a refused call
// clears every page before returning false. The refusal message is compared character for
// character, carriage returns included.
TEST_F(NutrientCharts, RecipeWithoutServingsClearsTheChartsAndSaysSo) {
    const QString message = QStringLiteral(
        "ERROR: There is no Number of Servings for this recipe entered. \rIf you would like to graph the "
        "current "
        "recipe, you must enter the  \rnumber of servings into the \"Servings\" field for the current recipe "
        "first. \rClearing chart now..");
    const struct {
        std::optional<double> servings;
        bool oneServing;
        bool draws;
    } cases[] = {
        {std::nullopt, false, false},
        {std::nullopt, true, false},
        {0.0, true, false}, // no share of zero servings: as if none were entered
        {0.0, false, true}, // the whole recipe needs no servings
    };
    for (const auto& c : cases) {
        dialogs.clearLog();
        ASSERT_TRUE(PlotRecipeChart(pages, Row(), 2.0, false));
        const bool drawn = PlotRecipeChart(pages, Row(), c.servings, c.oneServing);
        EXPECT_EQ(drawn, c.draws);
        EXPECT_EQ(totalPoints(), c.draws ? NutrientCount - 1 : 0);
        EXPECT_EQ(dialogs.texts(), c.draws ? QStringList() : QStringList{message});
    }
}

// Reading fails at Calcium_mg, and each routine then returns false with its own message. The pages
// before Minerals stay fully drawn, while Minerals and the pages after it hold no points. This
// shows pages are filled in order and a failure does not undo the pages already drawn.
TEST_F(NutrientCharts, AFailedReadStopsWithTheRoutinesMessageAndKeepsWhatWasDrawn) {
    const struct {
        const char* what;
        // Wrapping each routine in std::function lets the recipe case bind its servings arguments,
        // so all four cases take just a record.
        std::function<bool(const NutrientValue&)> plot;
        const char* message;
    } cases[] = {
        {"food", [&](const NutrientValue& r) { return PlotFoodChart(pages, r); },
         "There was an error trying to load the chart"},
        {"favorites", [&](const NutrientValue& r) { return PlotFavoritesChart(pages, r); },
         "There was an error trying to load the Favorites chart"},
        {"meal", [&](const NutrientValue& r) { return PlotMealChart(pages, r); },
         "There was an error trying to load the Meals chart"},
        {"recipe", [&](const NutrientValue& r) { return PlotRecipeChart(pages, r, 1.0, true); },
         "There was an error trying to load the recipe chart"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clearLog();
        Row row;
        row.failAt = Nutrient::Calcium_mg; // the first slot of the Minerals page
        EXPECT_FALSE(c.plot(row));
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromLatin1(c.message)});
        for (int page = 0; page < int(ChartPage::Minerals); ++page)
            EXPECT_EQ(series(page).count(), int(ExpectedPages[size_t(page)].size()));
        for (int page = int(ChartPage::Minerals); page < ChartPageCount; ++page)
            EXPECT_EQ(series(page).count(), 0);
    }
}

// With every value null, the meal chart still returns true and gives each of the NutrientCount
// slots a labelled empty point, so all axis labels show with no bars.
TEST_F(NutrientCharts, AnEmptyTableShowsEveryLabelAndNoBar) {
    const NutrientValue empty = [](Nutrient) { return std::optional<double>(); };
    ASSERT_TRUE(PlotMealChart(pages, empty));
    EXPECT_EQ(totalPoints(), NutrientCount);
    for (int page = 0; page < ChartPageCount; ++page)
        for (const chart::Point& p : series(page).points()) {
            EXPECT_TRUE(p.isNull());
            EXPECT_FALSE(p.label.isEmpty());
        }
}

// Gives each chart's first series a fixed colour and adds a second horizontal-bar series named
// Goals with another colour. PlotTotalsChart draws into these two series.
class TotalsChart : public NutrientCharts {
protected:
    TotalsChart() {
        for (auto& c : charts) {
            c.series(0).setColour(QColor(10, 20, 30));
            chart::Series& goals = c.addSeries(chart::SeriesKind::HorizBar, QStringLiteral("Goals"));
            goals.setColour(QColor(40, 50, 60));
        }
    }
};

// The totals series gets 154 points, one fewer than the table's 155, with the Other page holding
// 15. The goals series gets 153, also leaving out Grams_g, so the Basic page has 19 totals and 18
// goals that line up by label until the extra Grams bar at the end. In the totals series, fat,
// carbs and protein keep their fixed colours while every other bar takes the series colour. Goal
// bars take their series' colour when drawn, so the Minerals page's changed colour reaches
// Zinc_mg's goal bar.
TEST_F(TotalsChart, TotalsAgainstGoalsWithSeriesColoursAndTitles) {
    Row totals;
    totals.null(Nutrient::Vit_C_mg);
    Row goals;
    goals.set(Nutrient::Grams_g, 500).null(Nutrient::Iron_mg);
    charts[3].series(1).setColour(QColor(1, 2, 3)); // as changed in the chart editor
    // The title joins the person's name, the short weekday, the date (as year, short month name
    // and day) and the label with single spaces. Every page's chart gets this title.
    const QString title =
        totalsChartTitle(QStringLiteral("Fred"), QDate(2008, 3, 15), QStringLiteral("DAY TOTALS"));
    EXPECT_EQ(title, QStringLiteral("Fred Sat 2008-Mar-15 DAY TOTALS"));

    PlotTotalsChart(pages, totals, goals, title);
    EXPECT_EQ(totalPoints(0), 154);
    EXPECT_EQ(totalPoints(1), 153);
    const auto& basicTotals = series(0, 0).points();
    const auto& basicGoals = series(0, 1).points();
    ASSERT_EQ(basicTotals.size(), 19u);
    ASSERT_EQ(basicGoals.size(), 18u);
    EXPECT_EQ(basicTotals.back().label, QStringLiteral("Grams g")); // no goal bar for the grams
    for (size_t i = 0; i < basicGoals.size(); ++i)
        EXPECT_EQ(basicGoals[i].label, basicTotals[i].label);
    EXPECT_EQ(series(int(ChartPage::Other), 0).count(), 15);

    for (const auto& [column, colour] :
         std::vector<std::pair<Nutrient, QColor>>{{Nutrient::Fat_Total_Lipids_g, Yellow},
                                                  {Nutrient::Carbohydrates_g, Green},
                                                  {Nutrient::Protein_g, Red},
                                                  {Nutrient::Water_g, QColor(10, 20, 30)},
                                                  {Nutrient::Zinc_mg, QColor(10, 20, 30)}}) {
        EXPECT_EQ(point(column, 0).colour, colour) << nutrientName(column).toStdString();
    }
    EXPECT_EQ(point(Nutrient::Protein_g, 1).colour, QColor(40, 50, 60)); // the goals keep their own colour
    EXPECT_EQ(point(Nutrient::Zinc_mg, 1).colour, QColor(1, 2, 3));
    EXPECT_TRUE(point(Nutrient::Vit_C_mg, 0).isNull());
    // A null total does not affect its goal bar: Vit_C_mg's goal still reads its own number, 44.
    EXPECT_EQ(point(Nutrient::Vit_C_mg, 1).y, 44.0);
    EXPECT_TRUE(point(Nutrient::Iron_mg, 1).isNull());
    EXPECT_EQ(point(Nutrient::Glycemic_Load, 0).y, 147.0); // tested on itself in both series
    for (const auto& c : charts)
        EXPECT_EQ(c.title().text, QStringList{title});
}

// With goals all null, the goals series still gets one empty point for each slot it draws, 153 in
// all.
TEST_F(TotalsChart, APersonWithoutGoalsAndAnUnreadableValue) {
    const NutrientValue none = [](Nutrient) { return std::optional<double>(); };
    PlotTotalsChart(pages, Row(), none, QStringLiteral("t"));
    EXPECT_EQ(totalPoints(1), 153);
    for (int page = 0; page < ChartPageCount; ++page)
        for (const chart::Point& p : series(page, 1).points())
            EXPECT_TRUE(p.isNull());

    // No handler of its own: the error reaches the caller, the pages drawn so far stay.
    Row broken;
    broken.failAt = Nutrient::Calcium_mg;
    EXPECT_THROW(PlotTotalsChart(pages, broken, Row(), QStringLiteral("t")), std::runtime_error);
    // The Basic page's 18 goal bars were drawn before the throw at the first Minerals slot, and
    // they stay. Minerals got no totals bars.
    EXPECT_EQ(series(int(ChartPage::Basic), 1).count(), 18);
    EXPECT_EQ(series(int(ChartPage::Minerals), 0).count(), 0);
    // The error surfaces only as an exception; no dialog is shown.
    EXPECT_TRUE(dialogs.log().isEmpty());
}
