/*
 * Tests the measure converter from its parts up to its dialog. `convertMeasures` gives twelve
 * measures. Volumes come from the amount and its unit, and weights come from the gram weight.
 * `convertibleAmount` and `updateRefusal` decide which input is accepted. `convertSource` finds
 * each source's table and grams field, and `writeConvertedMeasure` writes the new amount and unit
 * back. `ConvertMeasuresDialog` shows the measures as radio buttons, copies a choice into two
 * edits, and writes it on its update button. Messages go to the scripted dialogs, so the tests can
 * read them.
 */
#include "foods/convert_measures_dialog.h"
#include "foods/measure_converter.h"

#include "testsupport/meal_day_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace pelmo::foods;

namespace {

// The captions of the measures offered, ", " between them.
QString offered(const ConvertMeasures& measures) {
    // Hidden measures are left out, so a weight unit lists only the four weights.
    QStringList shown;
    for (const ConvertMeasure& m : measures)
        if (m.visible) shown << m.caption();
    return shown.join(", ");
}

// The weights of 480 g, each rounded to two decimals, in the order the converter lists them.
const char* const Weights480 = "480 grams, 0.48 kilograms, 16.93 ounces, 1.06 pounds";

// Two cups give 473.18 ml and 96 teaspoons. One "pnt" equals two cups, and 8 fl oz equals one cup.
// Captions drop trailing zeros ("1 pints", "0.5 quarts") and always use the plural. Weight units
// and unknown units list only the weights, from the gram weight: 3 oz of a 480 g food shows 480
// grams. A gram weight of 0 shows all zeros.
TEST(ConvertMeasures, VolumesFromTheAmountWeightsFromTheGramWeight) {
    const struct {
        const char* amount;
        const char* unit;
        double grams;
        QString shown;
    } cases[] = {
        {"2", "cup", 480,
         QString("473.18 mililiters, 0.47 liters, 96 teaspoons, 32 tablespoons, 16 fluid ounces, 2 cups, "
                 "1 pints, 0.5 quarts, ") +
             Weights480},
        {"1", "liter", 480,
         QString("1000 mililiters, 1 liters, 202.88 teaspoons, 67.63 tablespoons, 33.81 fluid ounces, "
                 "4.23 cups, 2.11 pints, 1.06 quarts, ") +
             Weights480},
        {"1", "pnt", 480,
         QString("473.18 mililiters, 0.47 liters, 96 teaspoons, 32 tablespoons, 16 fluid ounces, 2 cups, "
                 "1 pints, 0.5 quarts, ") +
             Weights480},
        {"8", "fl oz", 480,
         QString("236.59 mililiters, 0.24 liters, 48 teaspoons, 16 tablespoons, 8 fluid ounces, 1 cups, "
                 "0.5 pints, 0.25 quarts, ") +
             Weights480},
        {"250", "milligram", 480,
         QString("250 mililiters, 0.25 liters, 50.72 teaspoons, 16.91 tablespoons, 8.45 fluid ounces, "
                 "1.06 cups, 0.53 pints, 0.26 quarts, ") +
             Weights480},
        // Weight units and units of no class: the weights only, from the gram weight, not the amount.
        {"3", "oz", 480, Weights480},
        {"3", "ounce", 480, Weights480},
        {"3", "mg", 480, Weights480},
        {"2", "lb", 480, Weights480},
        {"1", "slice", 30, "30 grams, 0.03 kilograms, 1.06 ounces, 0.07 pounds"},
        {"1", "slice", 0, "0 grams, 0 kilograms, 0 ounces, 0 pounds"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(offered(convertMeasures(c.amount, c.unit, c.grams)), c.shown) << c.amount << " " << c.unit;
}

// Measures 0 to 7 are the volumes and 8 to 11 the weights, in caption order. `amountText` keeps
// two decimals and drops the leading zero below one, giving ".47" and "96.00". `unit` holds the
// short name that gets written back.
TEST(ConvertMeasures, AChoiceShowsTwoDecimalsAndItsUnitName) {
    const ConvertMeasures measures = convertMeasures("2", "cup", 480);
    const struct {
        size_t index;
        const char* amount;
        const char* unit;
    } cases[] = {{0, "473.18", "ml"}, {1, ".47", "liter"}, {2, "96.00", "teaspoon"}, {3, "32.00", "tablespoon"},
                 {4, "16.00", "fl oz"}, {7, ".50", "quart"},  {9, ".48", "kg"},        {11, "1.06", "lb"}};
    for (const auto& c : cases) {
        EXPECT_EQ(measures[c.index].amountText(), c.amount) << c.index;
        EXPECT_STREQ(measures[c.index].unit, c.unit) << c.index;
    }
}

TEST(ConvertMeasures, OnlyAnAmountAboveZeroConvertsAndOnlyAChosenNonZeroValueUpdates) {
    // Refused: empty or blank text, zero in any spelling, negative numbers, non-numbers and "inf".
    // A leading point, as in ".25", is accepted.
    for (const char* amount : {"", " ", "0", "0.", ".", ".0", "0.0", "0.00", "-2", "abc", "inf"})
        EXPECT_FALSE(convertibleAmount(amount)) << amount;
    for (const char* amount : {"2", "0.5", ".25", "1000"})
        EXPECT_TRUE(convertibleAmount(amount)) << amount;

    // An empty amount is always refused, so the optional can be dereferenced. Its text is then
    // reused as the expected reply for a blank unit.
    const QString select = *updateRefusal("", "cup");
    EXPECT_TRUE(select.startsWith("You must select a new measure"));
    EXPECT_EQ(updateRefusal("2.00", " "), select);
    for (const char* zero : {"0", "0.0", ".00", ".0"})
        EXPECT_EQ(updateRefusal(zero, "cup"), "The amount is zero. No update performed.") << zero;
    EXPECT_EQ(updateRefusal(".01", "cup"), std::nullopt);
}

class ConvertWriteBackTest : public pelmo::test::MealDayTest {
protected:
    // A row of the source's table holding 2 cups of 480 g and 300 kcal.
    void addRow(const QString& source) {
        // Each source names its own table and its own grams field, so the gram weight is set
        // through `gramsField`.
        const auto s = convertSource(data, source);
        ASSERT_TRUE(s);
        std::map<QString, QVariant> values = {{"Food", "Soup"}, {"Amount", 2.0}, {"Unit", "cup"}};
        values[s->gramsField] = 480.0;
        // The shopping list gets no calories, but it does need a person. The recipe source needs a
        // "Stew" recipe row written before its ingredient row.
        if (source != "shoplist") values["Calories_kcal"] = 300.0;
        if (source == "recipe") writeRow(data.Recipe, {{"Recipe_Name", "Stew"}}, true);
        if (source == "shoplist") values["Person"] = "Ann";
        writeRow(*s->table, values, true);
        if (source == "fooddb" || source == "favorites") {
            // A second row, so that the step away and back has somewhere to go.
            values["Food"] = "Tea";
            writeRow(*s->table, values, true);
        }
    }
};

// Each write must leave the table browsing on the same food, with 96 teaspoons written. The grams
// and calories must be unchanged, and no message may be shown for any of the five sources.
TEST_F(ConvertWriteBackTest, EverySourceGetsTheAmountAndUnitAndKeepsItsNutrientsAndGrams) {
    for (const char* name : {"main", "fooddb", "favorites", "recipe", "shoplist"}) {
        SCOPED_TRACE(name);
        addRow(name);
        const ConvertSource source = *convertSource(data, name);
        // The food database table is refreshed before `locate`, because the rows were just written
        // through the same table.
        if (QString(name) == "fooddb") source.table->refresh();
        source.table->locate("Food", "Soup");
        EXPECT_DOUBLE_EQ(sourceGrams(source), 480);
        ASSERT_TRUE(writeConvertedMeasure(source, "96.00", "teaspoon"));
        EXPECT_EQ(source.table->state(), db::DataSet::State::Browse);
        EXPECT_EQ(source.table->value("Food"), "Soup");
        EXPECT_DOUBLE_EQ(source.table->value("Amount").toDouble(), 96);
        EXPECT_EQ(source.table->value("Unit"), "teaspoon");
        EXPECT_DOUBLE_EQ(source.table->value(source.gramsField).toDouble(), 480);
        if (QString(name) != "shoplist") {
            EXPECT_DOUBLE_EQ(source.table->value("Calories_kcal").toDouble(), 300);
        }
    }
    EXPECT_EQ(dialogs.texts(), QStringList());
}

class ConvertDialogTest : public ConvertWriteBackTest {
protected:
    QRadioButton* radio(const char* name) { return dialog.findChild<QRadioButton*>(name); }
    QString text(const char* name) { return dialog.findChild<QLineEdit*>(name)->text(); }
    void click(const char* name) { dialog.findChild<QPushButton*>(name)->click(); }

    // Built after the base fixture, so `data` already exists when the dialog takes it.
    ConvertMeasuresDialog dialog{data};
};

TEST_F(ConvertDialogTest, ChoosingTeaspoonsOfTwoCupsWritesNinetySixTeaspoons) {
    addRow("main");
    // "DBText1" shows the current food and "Label9" its gram weight to three decimals.
    // "RadioButton5" is the teaspoon measure.
    ASSERT_TRUE(dialog.prepareToShow("main", "2", "cup"));
    EXPECT_EQ(dialog.findChild<QLabel*>("DBText1")->text(), "Soup");
    EXPECT_EQ(dialog.findChild<QLabel*>("Label9")->text(), "480.000");
    EXPECT_FALSE(radio("RadioButton1")->isHidden());
    EXPECT_EQ(radio("RadioButton5")->text(), "96 teaspoons");

    // Pressing update before any choice must give the "select a new measure" message.
    click("cxButton2");
    EXPECT_TRUE(dialogs.texts().value(0).startsWith("You must select a new measure"));
    radio("RadioButton5")->click();
    EXPECT_EQ(text("Edit3"), "96.00");
    EXPECT_EQ(text("Edit4"), "teaspoon");
    click("cxButton2");
    EXPECT_DOUBLE_EQ(data.Meals.value("Amount").toDouble(), 96);
    EXPECT_EQ(data.Meals.value("Unit"), "teaspoon");
    EXPECT_DOUBLE_EQ(data.Meals.value("Grams_g").toDouble(), 480);

    // A weight unit shows no volumes; the choices of the last showing are gone.
    ASSERT_TRUE(dialog.prepareToShow("main", "480", "grams"));
    EXPECT_TRUE(radio("RadioButton1")->isHidden());
    EXPECT_FALSE(radio("RadioButton3")->isChecked());
    EXPECT_EQ(text("Edit3"), "");
}

TEST_F(ConvertDialogTest, AnAmountNotAboveZeroOrAValueShownAsZeroIsRefused) {
    addRow("main");
    // Both "0" and "." make `prepareToShow` return false with a single message.
    for (const char* amount : {"0", "."}) {
        dialogs.clearLog();
        EXPECT_FALSE(dialog.prepareToShow("main", amount, "cup")) << amount;
        EXPECT_EQ(dialogs.texts(), QStringList{"Amount has to be greater than zero"});
    }
    // 0.001 cup in quarts shows ".00".
    ASSERT_TRUE(dialog.prepareToShow("main", "0.001", "cup"));
    dialogs.clearLog();
    // "RadioButton10" is the quart measure: 0.001 cup rounds to ".00" quarts. The update is
    // refused and the stored unit stays "cup".
    radio("RadioButton10")->click();
    EXPECT_EQ(text("Edit3"), ".00");
    click("cxButton2");
    EXPECT_EQ(dialogs.texts(), QStringList{"The amount is zero. No update performed."});
    EXPECT_EQ(data.Meals.value("Unit"), "cup");
}

TEST_F(ConvertDialogTest, APendingEditIsSavedOnYesAndTheDialogCloses) {
    addRow("main");
    data.Meals.edit();
    data.Meals.setValue("Meal", "Lunch");
    // On Yes, the pending edit is posted and the dialog declines to open, asking to be reopened.
    // On No, it opens with the meals table still in Edit.
    dialogs.answerYes();
    EXPECT_FALSE(dialog.prepareToShow("main", "2", "cup"));
    EXPECT_EQ(dialogs.texts(), (QStringList{"You have changes that are not saved in the meals grid.\rYou must "
                                            "save or cancel your changes before you can perform a measures "
                                            "conversion\rDo you want to save your changes?",
                                            "Changes have been saved. You must now open this window again."}));
    EXPECT_EQ(data.Meals.state(), db::DataSet::State::Browse);
    EXPECT_EQ(data.Meals.value("Meal"), "Lunch");

    // No: the conversion goes on with the edit still open.
    data.Meals.edit();
    dialogs.answerNo();
    EXPECT_TRUE(dialog.prepareToShow("main", "2", "cup"));
    EXPECT_EQ(data.Meals.state(), db::DataSet::State::Edit);
}

} // namespace
