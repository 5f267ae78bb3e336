/*
 * Tests the helpers that turn a food's stored amount, unit and gram weight into display text, and
 * that pick what a measure conversion starts from. `panelAmount` has two modes. The stored mode
 * rounds the amount and leaves the unit alone. The metric mode takes weights from the gram weight,
 * takes volumes in millilitres from the amount, and shows anything else as stored. `fullPrecision`
 * and `readAmount` are checked as a pair under a German default locale, so numbers must be written
 * and read with a point whatever the locale says. `convertHandOff` is checked to classify each
 * unit as standard, as taken from the gram weight, or as refused.
 */
#include "common/food_panel.h"
#include "foods/measure_handoff.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>

using namespace pelmo::common;
using namespace pelmo::foods;

namespace {

TEST(FoodPanelAmount, StoredOrMetricDisplay) {
    struct Case {
        QVariant amount;
        QVariant unit;
        QVariant grams;
        bool metric;
        QString shownAmount, shownUnit;
    };
    // A null QVariant plays the part of an empty database field; a null amount shows "0" and a
    // null unit shows "".
    const QVariant null;
    const std::vector<Case> cases = {
        // As stored: every decimal up to three, unit untouched.
        {1.333, "Slice", 30.0, false, "1.333", "Slice"},
        {0.083, "cup", 20.0, false, "0.083", "cup"},
        {0.0834, "cup", 20.0, false, "0.083", "cup"},
        {2.5, "cup", 20.0, false, "2.5", "cup"},
        {null, null, null, false, "0", ""},
        // Weights: the gram weight, in kilograms only above 1000 g.
        {1.0, "oz", 28.35, true, "28.35", "grams"},
        {1.0, "oz", 1500.0, true, "1.5", "kg"},
        {2.2, "lb", 1000.0, true, "1000", "grams"},
        {1.0, "Ounce", 28.349523125, true, "28.349523125", "grams"},
        {1.0, "pound", 453.59237, true, "453.59237", "grams"},
        {1.0, "kilogram", 1000.0001, true, "1.0000001", "kg"},
        {3.0, "gram", 3.0, true, "3", "grams"},
        {1.0, "oz", null, true, "0", "grams"},
        // Volumes in millilitres.
        {0.5, "Cup", 120.0, true, "118.29", "ml"},
        {1.0, "cp", 240.0, true, "236.59", "ml"},
        {1.0, "tsp", 5.0, true, "4.93", "ml"},
        {1.0, "teaspoon", 5.0, true, "4.93", "ml"},
        {1.0, "Tbsp", 15.0, true, "14.79", "ml"},
        {1.0, "tablespoon", 15.0, true, "14.79", "ml"},
        {2.0, "fl oz", 60.0, true, "59.15", "ml"},
        // Anything else as stored, the amount in full precision.
        {1.333, "slice", 30.0, true, "1.333", "slice"},
        {100.0, "g", 100.0, true, "100", "g"},
        {0.125, "pint", 236.0, true, "0.125", "pint"},
        {null, null, 10.0, true, "0", ""},
    };
    for (const Case& c : cases) {
        // Labels each case with its unit and mode, so a failure points at one entry of the table.
        SCOPED_TRACE(qPrintable(c.unit.toString() + (c.metric ? " metric" : " stored")));
        const PanelAmount shown = panelAmount(c.amount, c.unit, c.grams, c.metric);
        EXPECT_EQ(shown.amount, c.shownAmount);
        EXPECT_EQ(shown.unit, c.shownUnit);
    }
}

TEST(FoodPanelAmount, NumbersAreWrittenAndReadWithAPointInAnyLocale) {
    // Keeps the default locale so it can be put back at the end. The checks use EXPECT, not
    // ASSERT, so a failure does not skip the restore.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        double value;
        QString text;
    };
    // 0.1 + 0.2 must come back as "0.3", and 123456789.123456789 as "123456789.123457", so output
    // is cut to 15 significant digits. Both 1e-7 and 1e16 are written out in full, with no
    // exponent.
    for (const Case& c : std::vector<Case>{{0.1 + 0.2, "0.3"},
                                           {118.29411, "118.29411"},
                                           {1e-7, "0.0000001"},
                                           {123456789.123456789, "123456789.123457"},
                                           {1e16, "10000000000000000"},
                                           {-2.5, "-2.5"},
                                           {0, "0"}}) {
        EXPECT_EQ(fullPrecision(c.value), c.text);
        // The tolerance is relative to the value, so the round trip of 0 must be exact.
        EXPECT_NEAR(readAmount(fullPrecision(c.value)), c.value, 1e-14 * std::fabs(c.value))
            << qPrintable(c.text);
    }
    // `labelText` rounds to two decimals, and a null value reads as "0".
    EXPECT_EQ(labelText(1234.567), "1234.57");
    EXPECT_EQ(labelText(QVariant()), "0");
    // Text that is empty, a lone point, a comma decimal or letters reads as 0, even though the
    // German locale uses the comma.
    for (const char* notANumber : {"", ".", "1,5", "abc"})
        EXPECT_EQ(readAmount(notANumber), 0) << notANumber;
    // A point with no digits on one side still parses.
    EXPECT_EQ(readAmount("1."), 1);
    EXPECT_EQ(readAmount(".5"), 0.5);
    QLocale::setDefault(saved);
}

// Known volume spellings stay as given, including "pnt", "qrt" and "l (liter)". Any other unit
// hands on the gram weight as the amount, with the unit "grams". A gram weight that is zero or
// null refuses the hand-off and leaves both texts empty.
TEST(ConvertMeasureHandOff, StandardUnitsGramWeightOrRefusal) {
    using Kind = ConvertHandOff::Kind;
    struct Case {
        QVariant amount, unit, grams;
        Kind kind;
        QString amountText, unitText;
    };
    const QVariant null;
    const std::vector<Case> cases = {
        {2.0, "pnt", 946.0, Kind::Standard, "2", "pnt"},
        {0.5, "Cup", 120.0, Kind::Standard, "0.5", "Cup"},
        {1.0, "l (liter)", 1000.0, Kind::Standard, "1", "l (liter)"},
        {1.0, "qrt", 946.0, Kind::Standard, "1", "qrt"},
        {1.0, "slice", 28.5, Kind::FromGrams, "28.5", "grams"},
        {1.0, "large", 50.0, Kind::FromGrams, "50", "grams"},
        {1.0, "l", 1000.0, Kind::FromGrams, "1000", "grams"}, // "l" needs its blank
        {1.0, "cup", 0.0, Kind::NoGramWeight, "", ""},
        {1.0, "cup", null, Kind::NoGramWeight, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.unit.toString()));
        const ConvertHandOff h = convertHandOff(c.amount, c.unit, c.grams);
        EXPECT_EQ(h.kind, c.kind);
        EXPECT_EQ(h.amount, c.amountText);
        EXPECT_EQ(h.unit, c.unitText);
    }
}

} // namespace
