/*
 * Checks that drawMacros replaces a pie series' points with exactly three slices, protein, carbs
 * and fat in that order, either in grams or in kilocalories. Each slice must carry the label and
 * colour that its case asks for. Every row of the case table goes through the same
 * draw-and-compare loop. It also checks that the label and title helpers build the expected
 * strings.
 */
#include "datamodule/macro_charts.h"

#include "platform/chart/chart.h"

#include <gtest/gtest.h>

using namespace pelmo;

// The kcal expectations are the grams times 4, 4 and 9: 10 g protein gives 40, 20 g carbs gives 80
// and 5 g fat gives 45. The goal-bar row gives 400, 1000 and 540, and every slice is lime instead
// of red, green and yellow. A null gram value draws as 0.
TEST(MacroCharts, ThreePointsInGramsOrKilocalories) {
    const QColor red(255, 0, 0), green(0, 128, 0), yellow(255, 255, 0), lime(0, 255, 0);
    const struct {
        const char* what;
        Macros grams;
        MacroUnit unit;
        MacroLabels labels;
        bool goals;
        double protein, carbs, fat;
        QColor colours[3];
    } cases[] = {
        {"kcal",
         {10, 20, 5},
         MacroUnit::Kilocalories,
         macroLabels(),
         false,
         40,
         80,
         45,
         {red, green, yellow}},
        {"grams", {10, 20, 5}, MacroUnit::Grams, macroLabels(), false, 10, 20, 5, {red, green, yellow}},
        {"nulls read 0",
         {std::nullopt, 20, std::nullopt},
         MacroUnit::Kilocalories,
         macroLabels(),
         false,
         0,
         80,
         0,
         {red, green, yellow}},
        {"goal bars",
         {100, 250, 60},
         MacroUnit::Kilocalories,
         macroLabels(QStringLiteral("Fats")),
         true,
         400,
         1000,
         540,
         {lime, lime, lime}},
        {"panel pie",
         {10, 20, 5},
         MacroUnit::Grams,
         energySplitLabels(MacroUnit::Grams),
         false,
         10,
         20,
         5,
         {red, green, yellow}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        chart::Series series(chart::SeriesKind::Pie);
        // This is a leftover point. The count of 3 checked below shows that drawMacros replaces
        // the old content rather than adding to it.
        series.add(1, QStringLiteral("old"));
        drawMacros(series, c.grams, c.unit, c.labels, c.goals);
        ASSERT_EQ(series.count(), 3);
        const auto& p = series.points();
        EXPECT_EQ(p[0].y, c.protein);
        EXPECT_EQ(p[1].y, c.carbs);
        EXPECT_EQ(p[2].y, c.fat);
        EXPECT_EQ(p[0].label, c.labels.protein);
        EXPECT_EQ(p[1].label, c.labels.carbs);
        EXPECT_EQ(p[2].label, c.labels.fat);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(p[size_t(i)].colour, c.colours[i]) << i;
    }
}

// The kcal split labels shorten protein to Prot and put the unit after each name. Titles add the
// unit abbreviation after a single space.
TEST(MacroCharts, LabelsAndTitles) {
    EXPECT_EQ(macroLabels().fat, QStringLiteral("Fat"));
    EXPECT_EQ(macroLabels(QStringLiteral("Fats")).fat, QStringLiteral("Fats"));
    const MacroLabels kcal = energySplitLabels(MacroUnit::Kilocalories);
    EXPECT_EQ(
        QStringList({kcal.protein, kcal.carbs, kcal.fat}),
        QStringList({QStringLiteral("Prot kcal"), QStringLiteral("Carbs kcal"), QStringLiteral("Fat kcal")}));
    EXPECT_EQ(macroTitle(QStringLiteral("2 Lunch"), MacroUnit::Grams), QStringLiteral("2 Lunch g"));
    EXPECT_EQ(macroTitle(QStringLiteral("Day Totals"), MacroUnit::Kilocalories),
              QStringLiteral("Day Totals kcal"));
}
