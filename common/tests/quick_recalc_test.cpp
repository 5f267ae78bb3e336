#include "common/quick_recalc.h"

#include <gtest/gtest.h>
#include <map>

using namespace pelmo::common;
using pelmo::Nutrient;

namespace {

// The rows as "value unit" texts, metric first; an empty row reads "|".
QStringList texts(const MeasureRows& rows) {
    QStringList all;
    for (const MeasureRow& r : rows.metric)
        all << r.value + u'|' + r.unit;
    for (const MeasureRow& r : rows.us)
        all << r.value + u'|' + r.unit;
    return all;
}

TEST(QuickRecalcMeasures, EachUnitClassShowsItsOwnMeasures) {
    struct Case {
        const char* unit;
        double amount;
        const char* rows; // the eight rows, ", " between them
    };
    const Case cases[] = {
        {"cup", 2, "473.18|ml, 0.47|liter, 96|tsp, 32|tbsp, 16|fl oz, 2|cup, 1|pint, 0.5|quart"},
        {"Cups", 0.5, "118.29|ml, 0.12|liter, 24|tsp, 8|tbsp, 4|fl oz, 0.5|cup, 0.25|pint, 0.13|quart"},
        {"cp", 1, "236.59|ml, 0.24|liter, 48|tsp, 16|tbsp, 8|fl oz, 1|cup, 0.5|pint, 0.25|quart"},
        {"liter", 1,
         "1000|ml, 1|liter, 202.88|tsp, 67.63|tbsp, 33.81|fl oz, 4.23|cup, 2.11|pint, 1.06|quart"},
        {"l bottle", 1,
         "1000|ml, 1|liter, 202.88|tsp, 67.63|tbsp, 33.81|fl oz, 4.23|cup, 2.11|pint, 1.06|quart"},
        {"ml", 500,
         "500|ml, 0.5|liter, 101.44|tsp, 33.81|tbsp, 16.91|fl oz, 2.11|cup, 1.06|pint, 0.53|quart"},
        {"fl oz", 8, "236.59|ml, 0.24|liter, 48|tsp, 16|tbsp, 8|fl oz, 1|cup, 0.5|pint, 0.25|quart"},
        {"tsp", 3, "14.79|ml, 0.01|liter, 3|tsp, 1|tbsp, 0.5|fl oz, 0.06|cup, 0.03|pint, 0.02|quart"},
        {"Tablespoon", 2, "29.57|ml, 0.03|liter, 6|tsp, 2|tbsp, 1|fl oz, 0.13|cup, 0.06|pint, 0.03|quart"},
        {"pnt", 1, "473.18|ml, 0.47|liter, 96|tsp, 32|tbsp, 16|fl oz, 2|cup, 1|pint, 0.5|quart"},
        {"quart", 1, "946.35|ml, 0.95|liter, 192|tsp, 64|tbsp, 32|fl oz, 4|cup, 2|pint, 1|quart"},
        // Large amounts show each factor's own digits: 5.9999 teaspoons to the fluid ounce, 4.9289 ml
        // to the teaspoon one way and 4.928922 the other, 7.999 fluid ounces to the cup, and so on.
        {"fl oz", 1000,
         "29573.53|ml, 29.57|liter, 5999.9|tsp, 2000|tbsp, 1000|fl oz, 125|cup, 62.5|pint, 31.25|quart"},
        {"teaspoon", 10000,
         "49289.22|ml, 49.29|liter, 10000|tsp, 3333.44|tbsp, 1666.69|fl oz, 208.33|cup, 104.17|pint, "
         "52.08|quart"},
        {"ml", 1000,
         "1000|ml, 1|liter, 202.89|tsp, 67.63|tbsp, 33.81|fl oz, 4.23|cup, 2.11|pint, 1.06|quart"},
        {"tbs", 64, "946.35|ml, 0.95|liter, 191.99|tsp, 64|tbsp, 32|fl oz, 4|cup, 2|pint, 1|quart"},
        {"cup", 1000,
         "236588.2|ml, 236.59|liter, 47999.9|tsp, 16000|tbsp, 7999|fl oz, 1000|cup, 500|pint, 250|quart"},
        {"pint", 1000,
         "473176.5|ml, 473.18|liter, 95999.99|tsp, 32000|tbsp, 16000|fl oz, 2000|cup, 1000|pint, "
         "500.03|quart"},
        {"quart", 1000,
         "946352.9|ml, 946.35|liter, 191999.9|tsp, 64000|tbsp, 31999.9|fl oz, 4000|cup, 1999|pint, "
         "1000|quart"},
        {"liter", 1000,
         "1000000|ml, 1000|liter, 202884.1|tsp, 67628|tbsp, 33814|fl oz, 4226.75|cup, 2113.37|pint, "
         "1056.69|quart"},
        {"kg", 1000, "1000000|gram, 1000|kg, 35273.9|oz, 2204.6|lb, |, |, |, |"},
        // Weights: grams and kilograms, then ounces and pounds; the other U.S. rows stay empty.
        {"oz", 16, "453.59|gram, 0.45|kg, 16|oz, 1|lb, |, |, |, |"},
        {"Ounce", 1, "28.35|gram, 0.03|kg, 1|oz, 0.06|lb, |, |, |, |"},
        {"grams", 100, "100|gram, 0.1|kg, 3.53|oz, 0.22|lb, |, |, |, |"},
        {"lb", 2, "907.18|gram, 0.91|kg, 32|oz, 2|lb, |, |, |, |"},
        {"kilogram", 1, "1000|gram, 1|kg, 35.27|oz, 2.2|lb, |, |, |, |"},
        // No class: the metric rows keep a blank, the U.S. rows nothing. One letter matches no prefix.
        {"slice", 2, " | ,  | , |, |, |, |, |, |"},
        {"g", 2, " | ,  | , |, |, |, |, |, |"},
        {"", 2, " | ,  | , |, |, |, |, |, |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(texts(measureRows(c.unit, c.amount)).join(", "), c.rows);
    }
}

TEST(QuickRecalcLabels, TheRowIsScaledByTheAmountOverTheBaseAmount) {
    const std::map<Nutrient, double> food = {{Nutrient::Protein_g, 8.25},
                                             {Nutrient::Fat_Total_Lipids_g, 0},
                                             {Nutrient::Carbohydrates_g, 1.005},
                                             {Nutrient::Grams_g, 240}};
    const pelmo::NutrientValue row = [&](Nutrient n) -> std::optional<double> {
        const auto it = food.find(n);
        if (it == food.end()) return std::nullopt; // calories unknown
        return it->second;
    };
    struct Case {
        const char* amount;
        double base;
        MacroLabels labels; // protein, fat, carbs, grams, calories
        const char* firstMetricRow;
    };
    const Case cases[] = {
        {"2", 1, {"16.5", "0", "2.01", "480", "0"}, "473.18|ml"},
        {"1", 2, {"4.13", "0", "0.5", "120", "0"}, "236.59|ml"},
        // A base amount of 0 divides as 1 once there is an amount (the caller's stays 0).
        {"3", 0, {"24.75", "0", "3.02", "720", "0"}, "709.76|ml"},
        // Texts that mean no amount: zeros, no measures.
        {"0.00", 0, {"0", "0", "0", "0", "0"}, " | "},
        {".", 1, {"0", "0", "0", "0", "0"}, " | "},
        {"", 1, {"0", "0", "0", "0", "0"}, " | "},
        // Zero by its number still scales: zeros everywhere, measures included.
        {"0.000", 1, {"0", "0", "0", "0", "0"}, "0|ml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        const QuickRecalc shown = quickRecalc(c.amount, "cup", c.base, row);
        EXPECT_EQ(shown.labels, c.labels)
            << shown.labels.protein.toStdString() << " " << shown.labels.carbs.toStdString();
        EXPECT_EQ(texts(shown.measures).first(), c.firstMetricRow);
    }
}

TEST(QuickRecalcSteps, SpinButtonsNeverGoBelowZero) {
    struct Case {
        const char* amount;
        double step;
        bool up;
        std::optional<QString> result;
    };
    const Case cases[] = {
        {"1", 100, true, "101"},
        {"1.1", 0.1, true, "1.2"},
        {"0.07", 0.01, true, "0.08"},
        {"", 0.01, true, "0.01"}, // no number counts as 0
        {"2", 1, false, "1"},
        {"0.1", 0.1, false, "0"},
        {"0.3", 0.1, false, "0.2"},
        {"0.5", 1, false, std::nullopt},
        {"0", 0.01, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + (c.up ? " up " : " down ") + std::to_string(c.step));
        EXPECT_EQ(spinAmount(c.amount, c.step, c.up), c.result);
    }
}

TEST(QuickRecalcSteps, LeavingAnEmptyAmountBoxRestoresTheFoodsAmount) {
    struct Case {
        const char* text;
        QVariant stored;
        std::optional<QString> restored;
    };
    const Case cases[] = {
        {"", 2.5, "2.500"},       {".", 0.25, "0.250"},
        {"0", 1.0, "1.000"},      {"0.0", 1.0, std::nullopt}, // a number, even zero, is what the user typed
        {"3", 1.0, std::nullopt}, {"", QVariant(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(restoredAmount(c.text, c.stored), c.restored);
    }
}

} // namespace
