/*
 * Tests the built-in reports' calculations and printing. The first tests call the pure functions
 * (the energy split, the pies, the goal sections and the personal calculations) and compare them
 * with figures worked out by hand. The fixture tests fill the report data module with people, meal
 * days, weights and measurements, print through the fixture's scripted viewer, and compare the
 * shown texts with SQL sums over the same rows, with golden dumps and with expected strings. Modal
 * dialogs and the progress window are driven from zero-delay timers, which fire once the blocking
 * call has started its event loop.
 */
#include "platform/db/query.h"
#include "platform/db/stored_row.h"
#include "platform/grid/grid_view.h"
#include "platform/report/template.h"
#include "platform/report/viewer.h"
#include "platform/ui/formats.h"
#include "platform/ui/scripted_dialogs.h"
#include "reports/builtin_calcs.h"
#include "reports/builtin_reports.h"
#include "reports/report_data_module.h"
#include "reports/report_printing.h"
#include "reports/report_setup.h"
#include "reports/reporting_window.h"
#include "reports/template_report.h"
#include "testsupport/birthday_morning.h"
#include "testsupport/clock_change.h"
#include "testsupport/golden.h"
#include "testsupport/report_fixture.h"
#include "testsupport/test_program_folder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace pelmo;
using namespace pelmo::reports;
using pelmo::test::TestProgramFolder;
using pelmo::ui::Formats;

namespace {

// Two decimals with thousands separators, and a minus sign for negatives; for example, 2000 prints
// as 2,000.00, as the goals lines below expect.
const char Number[] = "#,0.00;-#,0.00";
// A fixed print time passed to printBuiltinReport, so the pages, and with them the golden dump,
// come out the same on every run.
const QDateTime PrintTime(QDate(2026, 3, 6), QTime(14, 5));

// A missing percent prints as empty text, which is how the cases write a split that cannot be
// made.
QString percentText(const std::optional<double>& percent) {
    return percent ? Formats::number(*percent, QStringLiteral("0.00 %")) : QString();
}

// The lines of a page dump that draw charts, each as "label=value ...".
QStringList chartsOf(const QStringList& dump) {
    QStringList charts;
    for (const QString& line : dump)
        if (line.startsWith(QLatin1String("chart "))) charts << line.section(u' ', 6);
    return charts;
}

// Golden page dumps live beside the tests; PELMO_UPDATE_GOLDEN=1 writes them anew.
void expectGolden(const QStringList& dump, const QString& name) {
    // A newline follows the last line too, so the golden file ends in one.
    const QString text = dump.join(u'\n') + u'\n';
    pelmo::test::expectGoldenText(text, "reports/tests/golden/" + name);
}

// Protein and carbohydrate count 4 kcal a gram and fat 9. In the first case, 60 g, 20 g and 50 g
// give 240, 180 and 200 kcal, 620 in all, so protein is 240 / 620 = 38.71 %.
TEST(BuiltinReportCalculations, TheEnergySplitIsFourNineFourKilocaloriesAndEachsShareOfTheirSum) {
    const struct {
        double protein, fat, carbs;
        double proteinKcal, fatKcal, carbsKcal;
        const char *proteinPct, *fatPct, *carbsPct;
    } cases[] = {
        {60, 20, 50, 240, 180, 200, "38.71 %", "29.03 %", "32.26 %"},
        {0, 10, 0, 0, 90, 0, "0.00 %", "100.00 %", "0.00 %"},
        // Nothing to split: blank, never NaN.
        {0, 0, 0, 0, 0, 0, "", "", ""},
    };
    for (const auto& c : cases) {
        // All cases run inside one test, so the trace names the failing case by its grams.
        SCOPED_TRACE(::testing::Message() << c.protein << '/' << c.fat << '/' << c.carbs);
        EXPECT_DOUBLE_EQ(macroEnergy(Macro::Protein, c.protein), c.proteinKcal);
        EXPECT_DOUBLE_EQ(macroEnergy(Macro::Fat, c.fat), c.fatKcal);
        EXPECT_DOUBLE_EQ(macroEnergy(Macro::Carbs, c.carbs), c.carbsKcal);
        EXPECT_EQ(percentText(energyPercent(Macro::Protein, c.protein, c.fat, c.carbs)), c.proteinPct);
        EXPECT_EQ(percentText(energyPercent(Macro::Fat, c.protein, c.fat, c.carbs)), c.fatPct);
        EXPECT_EQ(percentText(energyPercent(Macro::Carbs, c.protein, c.fat, c.carbs)), c.carbsPct);
    }
}

// The slices are compared in order, so the order of labels and colours is part of what is tested.
// The goal energy pie turns grams into kcal: 250 g carbohydrate x 4 = 1000, 100 g protein x 4 =
// 400 and 70 g fat x 9 = 630.
TEST(BuiltinReportCalculations, PiesNameTheirSlicesAndColoursInTheirOrder) {
    const QColor red(255, 0, 0), green(0, 128, 0), yellow(255, 255, 0);
    const struct {
        const char* what;
        Pie pie;
        Pie expected;
    } cases[] = {
        {"energy", energyPie(60, 20, 50), {{{"Prot Cal", red, 240}, {"Carbs Cal", green, 200}, {"Fats Cal", yellow, 180}}}},
        {"goal grams", goalGramsPie(100, 70, 250), {{{"Carbs g", green, 250}, {"Protein g", red, 100}, {"Fats g", yellow, 70}}}},
        {"goal energy",
         goalEnergyPie(100, 70, 250),
         {{{"Carbs %", green, 1000}, {"Protein %", red, 400}, {"Fats %", yellow, 630}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(c.pie[i].label, c.expected[i].label);
            EXPECT_EQ(c.pie[i].colour, c.expected[i].colour);
            EXPECT_DOUBLE_EQ(c.pie[i].value, c.expected[i].value);
        }
    }
}

// Adds the four top goals to the six sections' columns and compares them with the nutrient block,
// less Grams_g and Glycemic_Index.
TEST(BuiltinReportCalculations, TheGoalSectionsListEveryGoalColumnOfTheBlockOnce) {
    const std::vector<GoalSection> sections = goalSections();
    QStringList listed{"Protein_g", "Carbohydrates_g", "Fat_Total_Lipids_g", "Calories_kcal"}; // at the top
    for (const GoalSection& s : sections) listed << s.columns;
    QStringList goals; // the person row's goal columns: the block from Protein_g on, without Glycemic_Index
    for (const NutrientInfo& n : nutrientBlock())
        if (n.id != Nutrient::Grams_g && n.id != Nutrient::Glycemic_Index) goals << QString::fromLatin1(n.name);
    // Equal sets of equal size mean that no goal column is missing and none is listed twice.
    EXPECT_EQ(listed.size(), goals.size());
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()), QSet<QString>(goals.begin(), goals.end()));

    ASSERT_EQ(sections.size(), 6u);
    EXPECT_EQ(sections[0].columns, QStringList({"Ash_g", "Cholesterol_mg", "Fibre_Total_Diet_g", "Fructose_g",
                                                "Galactose_g", "Glucose_g", "Lactose_g", "Maltose_g", "Mannitol_g",
                                                "Raffinose_g", "Stachyose_g", "Sugars_Total_g", "Water_g"}));
    EXPECT_EQ(sections[4].columns,
              QStringList({"Alcohol_Ethyl_g", "Aspartame_mg", "Atkins_Carbs", "Caffeine_mg", "Campesterol_mg",
                           "Energy_kj", "Glycemic_Load", "Other_Sugars_g", "Phytosterols_mg", "Pot_Renal_Acid_Load",
                           "Stigmasterol_mg", "Sitosterol_Beta_mg", "Sorbitol_g", "Starch_g", "Sucrose_g",
                           "Theobromine_g"}));
    // For the other sections only the first and last columns are pinned.
    const struct {
        size_t section;
        const char *first, *last;
    } ranges[] = {{1, "Calcium_mg", "Zinc_mg"},
                  {2, "Alanine_g", "Valine_g"},
                  {3, "FA_Mono_Total_g", "F24D1C_g"},
                  {5, "Alpha_Carotene_mcg", "Vit_K_mcg"}};
    for (const auto& r : ranges) {
        EXPECT_EQ(sections[r.section].columns.front(), r.first);
        EXPECT_EQ(sections[r.section].columns.back(), r.last);
    }
}

// Expected figures are worked out by hand from the published formulas, not from the code.
TEST(BuiltinReportCalculations, PersonalCalculationsFollowTheNewestRowsAndThePersonsUnits) {
    // Fixed, so the ages and everything worked out from them do not move with the real clock.
    const QDateTime today(QDate(2026, 3, 6), QTime(14, 5));
    const QDate born30y4m = today.date().addDays(-(10958 + 122 + 4)), born45y3m = today.date().addDays(-16536);
    // Minutes at each activity level. The missing sixth counts as nothing, so 480 + 60 + 120 + 30
    // = 690 minutes make the 11.5 hours that every case expects.
    const std::array<QVariant, 6> minutes{480, 60, 120, 30, 0, QVariant()};
    const PersonFacts metricMan{"Male", "Metric", born30y4m.startOfDay(), 3, minutes};
    // The case figures follow from these: the waist to hip ratio 0.8947 is 85 / 95, and the BMI
    // 24.6914 is 80 kg over 1.8 m squared.
    const MeasurementFacts metricBody{180, 95, 90, 38, 28, 17, 85};
    struct Fat {
        std::optional<double> percent, mass;
    };
    const std::optional<double> none;
    // For men, Harris-Benedict is 66.473 + 13.7516 x weight + 5.0033 x height - 6.755 x years. For
    // 80 kg, 180 cm and 30 years that is 66.473 + 1100.128 + 900.594 - 202.65 = 1864.545; with 176
    // taken as kilograms it is 3184.6986. At activity level 3 the daily need is 1864.545 x 1.55 =
    // 2890.0447.
    const struct {
        const char* what;
        PersonFacts person;
        std::optional<WeightFacts> weight;
        std::optional<MeasurementFacts> body;
        const char* age;
        std::optional<double> totalEnergy, sleepingEnergy, bmi, harrisBenedict, mifflin;
        std::array<Fat, 3> fats; // Navy, Army, YMCA
        std::optional<double> waistToHip, harrisDaily, mifflinDaily;
        const char *activity, *unit, *note1, *note2;
    } cases[] = {
        {"metric man of 80 kg and 180 cm", metricMan, WeightFacts{80, "kgs"}, metricBody, "30 yrs 4 mths",
         1144, 576, 24.6914, 1864.545, 1780, {{{19.9271, 15.9417}, {23.2370, 18.5896}, {19.3715, 15.4972}}},
         0.8947, 2890.0447, 2759, "moderately active (moderate exercise/sports 3-5 days/week)", " kgs", "", ""},
        // The row says pounds: only the activity energies convert; the rest takes 176 as kilograms.
        {"weight row in pounds", metricMan, WeightFacts{176, "Pounds"}, metricBody, "30 yrs 4 mths",
         1141.613, 574.7981, 54.3210, 3184.6986, 2740, {{{19.9271, 35.0717}, {23.2370, 40.8972}, {4.3325, 7.6252}}},
         0.8947, 4936.2828, 4247, "moderately active (moderate exercise/sports 3-5 days/week)", " kgs", "", ""},
        {"english pregnant woman",
         PersonFacts{"Pregnant", "English", born45y3m.startOfDay(), 5, minutes}, WeightFacts{150, "lbs"},
         MeasurementFacts{65, 40, 34, 13, 9.5, 6, 30}, "45 yrs 3 mths", 2145, 1080, 24.9586, 1400.7519,
         1326.2705, {{{31.0879, 46.6319}, {31.3118, 46.9677}, {34.6933, 52.04}}}, 0.75, 2661.4287, 2519.914,
         "extra active (very hard exercise/sports and physical job)", " lbs",
         "*Note: An additional 300 calories per day should be added for Pregnancy",
         "*Note: If you are pregnant, most of the calculations such as BMI, BMR, Body Fat etc, are invalid. "},
        // Abdomen not above the neck: no logarithm of it; the rest prints.
        {"abdomen at the neck", PersonFacts{"Male", "Metric", born30y4m.startOfDay(), 1, minutes},
         WeightFacts{80, "kgs"}, MeasurementFacts{180, 95, 38, 38, 28, 17, 85}, "30 yrs 4 mths", 1144, 576,
         24.6914, 1864.545, 1780, {{{none, none}, {none, none}, {-28.8009, -23.0407}}}, 0.8947, 2237.454, 2136,
         "sedentary (little or no exercise)", " kgs", "", ""},
        // Anyone not "Male" takes the other formulas; an activity level between two blanks the needs.
        {"breastfeeding at activity level 2.5",
         PersonFacts{"Breastfeeding", "Metric", born30y4m.startOfDay(), 2.5, minutes}, WeightFacts{80, "kgs"},
         metricBody, "30 yrs 4 mths", 1144, 576, 24.6914, 1612.8275, 1614,
         {{{26.0481, 20.8385}, {20.8044, 16.6435}, {31.6526, 25.3221}}}, 0.8947, none, none, "", " kgs",
         "*Note: An additional 500 calories per day should be added for for Breastfeeding", ""},
    };
    // The result and the expected value must be both present or both missing; when both are there,
    // they may differ by at most 0.0005.
    const auto near = [](const std::optional<double>& actual, const std::optional<double>& expected) {
        EXPECT_EQ(actual.has_value(), expected.has_value());
        if (actual && expected) {
            EXPECT_NEAR(*actual, *expected, 0.0005);
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PersonalResults r = personalCalcs(c.person, c.weight, c.body, today);
        EXPECT_EQ(r.ageText, c.age);
        EXPECT_DOUBLE_EQ(r.totalHours, 11.5);
        EXPECT_TRUE(r.detailVisible);
        EXPECT_TRUE(r.errors.isEmpty());
        near(r.totalEnergy, c.totalEnergy);
        near(r.activityEnergy[0], c.sleepingEnergy);
        near(r.bmi, c.bmi);
        near(r.harrisBenedict, c.harrisBenedict);
        // The hourly figure is the daily Harris-Benedict value over 24; every case here expects a
        // daily value, so the dereference holds.
        near(r.harrisBenedictHourly, *c.harrisBenedict / 24);
        near(r.mifflinStJeor, c.mifflin);
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            near(r.bodyFat[i].fatPercent, c.fats[i].percent);
            near(r.bodyFat[i].fatMass, c.fats[i].mass);
            // Lean percent is checked only where a fat percent is expected, as 100 minus that
            // percent.
            if (c.fats[i].percent) near(r.bodyFat[i].leanPercent, 100 - *c.fats[i].percent);
        }
        near(r.waistToHip, c.waistToHip);
        near(r.harrisBenedictDaily, c.harrisDaily);
        near(r.mifflinStJeorDaily, c.mifflinDaily);
        EXPECT_EQ(r.activityText, c.activity);
        EXPECT_EQ(r.massUnit, c.unit);
        EXPECT_EQ(r.note1, c.note1);
        EXPECT_EQ(r.note2, c.note2);
    }

    // Missing data hides the details and says so.
    const struct {
        const char* what;
        PersonFacts person;
        std::optional<WeightFacts> weight;
        std::optional<MeasurementFacts> body;
        const char* age;
    } missing[] = {
        {"no measurements", metricMan, WeightFacts{80, "kgs"}, std::nullopt, "30 yrs 4 mths"},
        {"newest weight without a number", metricMan, WeightFacts{QVariant(), "kgs"}, metricBody,
         "30 yrs 4 mths"},
        {"newest measurements without a wrist", metricMan, WeightFacts{80, "kgs"},
         MeasurementFacts{180, 95, 90, 38, 28, 0, 85}, "30 yrs 4 mths"},
        {"no birth date", PersonFacts{"Male", "Metric", QVariant(), 3, minutes}, WeightFacts{80, "kgs"},
         metricBody, ""},
    };
    // Each case lacks one fact the results need: the measurements, a weight value, a non-zero
    // wrist or a birth date. The hours still print, and the age is blank only when there is no
    // birth date.
    for (const auto& c : missing) {
        SCOPED_TRACE(c.what);
        const PersonalResults r = personalCalcs(c.person, c.weight, c.body, today);
        EXPECT_EQ(r.ageText, c.age);
        EXPECT_DOUBLE_EQ(r.totalHours, 11.5);
        EXPECT_FALSE(r.detailVisible);
        EXPECT_EQ(r.errors.value(0), "ERROR: Some of the personal data is missing or invalid (zero?).");
        // Three error lines; only the first is checked word for word.
        EXPECT_EQ(r.errors.size(), 3);
        EXPECT_FALSE(r.bmi);
        EXPECT_FALSE(r.totalEnergy);
    }
}

// One person's meal days: the report's numbers are checked against sums SQL makes of the same rows.
class BuiltinReportsTest : public pelmo::test::ReportFixture {
protected:
    // The tables are opened after the fixture's own setup and before any test adds rows.
    void SetUp() override {
        ReportFixture::SetUp();
        openTables();
    }

    int addPerson(const QString& name, double calories, double protein, double fat, double carbs,
                  test::ColumnValues more = {}) {
        // Besides the four given goals, every person gets goals of fibre 30, ash 1.5 and zinc 11,
        // which the goals report tests look for; extra columns are added after these.
        test::ColumnValues values{{"Calories_kcal", calories}, {"Protein_g", protein},
                                  {"Fat_Total_Lipids_g", fat}, {"Carbohydrates_g", carbs},
                                  {"Fibre_Total_Diet_g", 30}, {"Ash_g", 1.5}, {"Zinc_mg", 11}};
        values.insert(values.end(), more.begin(), more.end());
        return test::addPerson(dm, name, values);
    }

    int addDay(int person, const QDate& day, const QString& description) {
        return test::addDay(dm, person, day, description);
    }

    void addFood(int dayKey, const QString& meal, const QTime& time, const QString& food, double calories,
                 double protein, double fat, double carbs, double fibre = 0) {
        test::addMealRow(dm, dayKey, meal, time, food,
                         {{"Calories_kcal", calories}, {"Protein_g", protein}, {"Fat_Total_Lipids_g", fat},
                          {"Carbohydrates_g", carbs}, {"Fibre_Total_Diet_g", fibre}});
    }

    void addWeight(int person, const QDate& day, double weight, const QString& measure) {
        test::addDated(dm, dm.Weights_Tbl, person, day, {{"ActualWeight", weight}, {"Measure", measure}});
    }

    // The sums of a day's meal rows (of one meal, when named), as SQL makes them from the file,
    // in the report's picture: calories, protein, fat, carbohydrate, fibre.
    QStringList sqlSums(int dayKey, const QString& meal = {}) {
        // Reads the meals table by its stored name, filtered to the day and, when a meal is named,
        // to that meal. Each sum is formatted with Number, so it compares directly with the
        // printed text.
        db::Query sums(dm.euDatabase, "Sums");
        sums.setSql({QStringLiteral("select sum(Calories_kcal), sum(Protein_g), sum(Fat_Total_Lipids_g), "
                                    "sum(Carbohydrates_g), sum(Fibre_Total_Diet_g) from \"%1\"")
                         .arg(db::Connection::tableNameOf(dm.Meals_tbl.tableName())),
                     meal.isEmpty() ? QStringLiteral("where PerDayKey = :day")
                                    : QStringLiteral("where PerDayKey = :day and Meal = :meal")});
        QList<db::FieldDef> fields;
        for (const char* name : {"Calories", "Protein", "Fat", "Carbs", "Fibre"})
            fields << db::FieldDef(name, db::FieldType::Float);
        sums.setFieldDefs({fields.begin(), fields.end()});
        sums.setParam("day", dayKey);
        if (!meal.isEmpty()) sums.setParam("meal", meal);
        QStringList texts;
        sums.streamRows([&](const db::StoredRow& row) {
            // The query gives one row, whose five sums are formatted in query order, calories
            // first and fibre last.
            for (int i = 0; i < 5; ++i) texts << Formats::number(row.variant(i).toDouble(), Number);
        });
        return texts;
    }

    // Ann's first day: a breakfast of 60 g protein, 20 g fat and 50 g carbohydrate, and a snack
    // without any.
    void addAnnsFirstDay() {
        // The breakfast rows add up to 625.5 kcal with 60 g protein, 20 g fat and 50 g
        // carbohydrate, the inputs of the 240/180/200 kcal split that the tests expect.
        ann = addPerson("Ann Walker", 2000, 100, 70, 250);
        day1 = addDay(ann, QDate(2026, 3, 2), "Workday");
        addFood(day1, "Breakfast", QTime(8, 0), "Oatmeal", 310.5, 20, 8, 40, 6);
        addFood(day1, "Breakfast", QTime(8, 0), "Scrambled eggs", 315, 40, 12, 10, 0);
        addFood(day1, "Snack", QTime(15, 30), "Black coffee", 2, 0, 0, 0, 0);
    }

    const report::ScriptedViewer::Shown& lastShown() {
        static const report::ScriptedViewer::Shown none;
        // Gives an empty entry when nothing was shown, so a test that printed nothing fails on
        // empty fields instead of reading an empty list.
        return viewer->shown().isEmpty() ? none : viewer->shown().back();
    }

    int ann = 0, day1 = 0;
};

TEST_F(BuiltinReportsTest, MealDayCaloriesPrintsEachMealsSplitAndTheDaysAsTheGoldenPageShows) {
    addAnnsFirstDay();
    // Bob's toast falls on the same date as Ann's day; filtering to Ann must keep it out of the
    // pages.
    const int bob = addPerson("Bob Stone", 2500, 120, 80, 300);
    addFood(addDay(bob, QDate(2026, 3, 2), "Not Ann's"), "Breakfast", QTime(7, 0), "Toast", 90, 3, 1, 15);
    dm.filterToPerson(ann);

    ASSERT_TRUE(printBuiltinReport(dm, BuiltinReport::MealDayCalories, nullptr, PrintTime));
    const report::ScriptedViewer::Shown& shown = lastShown();
    EXPECT_EQ(shown.name, "Meal Days with Calories Percents");
    EXPECT_EQ(shown.options.archiveName, "MealChart1_arc");
    EXPECT_EQ(shown.options.zoom, report::Zoom::PageWidth);
    expectGolden(shown.dump, "MealChart1.txt");

    const QString texts = shown.texts().join(u'|');
    // The breakfast's and the day's sums are SQL's; the split is 240/180/200 kcal.
    const QStringList breakfast = sqlSums(day1, "Breakfast"), day = sqlSums(day1);
    // mid(0, 4) keeps calories, protein, fat and carbohydrate and leaves fibre out, as the TOTALS
    // line prints them.
    EXPECT_TRUE(texts.contains("TOTALS:|" + breakfast.mid(0, 4).join(u'|'))) << texts.toStdString();
    EXPECT_TRUE(texts.contains("CALORIES:|240.00|180.00|200.00|PCT(%):|38.71 %|29.03 %|32.26 %"));
    // The snack's zero energy gives zero kcal and a blank percent row, with no division by zero.
    EXPECT_TRUE(texts.contains("Snack|TOTALS:|2.00|0.00|0.00|0.00|CALORIES:|0.00|0.00|0.00|PCT(%):|"));
    EXPECT_FALSE(texts.contains("nan", Qt::CaseInsensitive));
    EXPECT_FALSE(texts.contains("inf", Qt::CaseInsensitive));
    EXPECT_TRUE(texts.contains("TOTALS:|" + day.mid(0, 4).join(u'|')));
    EXPECT_FALSE(texts.contains("Toast"));
    // One chart for each meal and one for the day, in print order: breakfast, snack, then the day,
    // which matches the breakfast because the snack adds nothing.
    EXPECT_EQ(chartsOf(shown.dump), QStringList({"Prot Cal=240 Carbs Cal=200 Fats Cal=180",
                                                 "Prot Cal=0 Carbs Cal=0 Fats Cal=0",
                                                 "Prot Cal=240 Carbs Cal=200 Fats Cal=180"}));
}

TEST_F(BuiltinReportsTest, MealDayTotalsWithWeightsLeavesTheWeightBlankOnADayWithoutOne) {
    addAnnsFirstDay();
    const int day2 = addDay(ann, QDate(2026, 3, 4), "Rest day");
    addFood(day2, "Lunch", QTime(12, 0), "Lentil soup", 230, 18, 1, 40, 16);
    addWeight(ann, QDate(2026, 3, 2), 150.5, "lbs");
    addWeight(ann, QDate(2026, 3, 3), 149, "lbs"); // a day without meals
    dm.filterToPerson(ann);

    ASSERT_TRUE(printBuiltinReport(dm, BuiltinReport::MealDayTotalsWithWeights, nullptr, PrintTime));
    const report::ScriptedViewer::Shown& shown = lastShown();
    EXPECT_EQ(shown.name, "Meal Days Totals With Weights");
    EXPECT_EQ(shown.options.archiveName, "Meal_Days_Totals_Weights_Archive");
    EXPECT_EQ(shown.options.zoom, report::Zoom::PageWidth);
    const QString texts = shown.texts().join(u'|');
    EXPECT_TRUE(texts.contains("Ann Walker|Daily Goals:|2,000.00|100.00|70.00|250.00|30.00")) << texts.toStdString();
    // Reorders SQL's sums into the order of the report's line: calories, fibre, then protein, fat
    // and carbohydrate.
    auto dayLine = [&](int dayKey) {
        const QStringList s = sqlSums(dayKey);
        return QStringList{s[0], s[4], s[1], s[2], s[3]}.join(u'|');
    };
    // March 2 has a weight, which prints with its unit after the sums.
    EXPECT_TRUE(texts.contains("2026-Mar-02, Mon|Workday|" + dayLine(day1) + "|150.50|lbs|"));
    // On March 4 the sums are followed directly by the text beginning with Page, so no weight is
    // printed there.
    EXPECT_TRUE(texts.contains("2026-Mar-04, Wed|Rest day|" + dayLine(day2) + "|Page"));
    // The March 3 weight has no meal day to print on.
    EXPECT_FALSE(texts.contains("149.00"));
}

// The way the report menu prints a ranged built-in report: the date range dialog first, its
// filters gone afterwards.
TEST_F(BuiltinReportsTest, ARangedBuiltinReportPrintsTheChosenMealDaysAndDropsTheFiltersAfterwards) {
    addAnnsFirstDay();
    addDay(ann, QDate(2026, 3, 4), "Rest day");
    addDay(ann, QDate(2026, 3, 9), "Party");
    const int bob = addPerson("Bob Stone", 2500, 120, 80, 300);
    addDay(bob, QDate(2026, 3, 3), "Not Ann's");
    ReportingWindow window(dm);
    // All Dates prints each of Ann's three days. A range of March 3 to 4 leaves only March 4,
    // since March 2 and March 9 lie outside it and the March 3 day is Bob's.
    const struct {
        const char* choice;
        QDate from, to;
        QStringList days;
    } cases[] = {
        {"RadioButton3", {}, {}, {"2026-Mar-02", "2026-Mar-04", "2026-Mar-09"}}, // "All Dates"
        {"RadioButton1", QDate(2026, 3, 3), QDate(2026, 3, 4), {"2026-Mar-04"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        // runRangedBuiltinReport blocks in the modal dialog, so the clicks are queued on a
        // zero-delay timer and run once the dialog's event loop is turning.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QAbstractButton*>(c.choice)->click();
            // Dates are set only for the ranged choice; All Dates leaves the boxes as they are.
            if (c.from.isValid()) {
                dialog->findChild<QDateEdit*>("cxDateEdit1")->setDate(c.from);
                dialog->findChild<QDateEdit*>("cxDateEdit2")->setDate(c.to);
            }
            dialog->findChild<QAbstractButton*>("cxButton2")->click();
        });
        // Counting before and after shows that each pass printed exactly one report.
        const int before = int(viewer->shown().size());
        window.runRangedBuiltinReport(ReportKind::MealDays, BuiltinReport::MealDayCalories);
        ASSERT_EQ(int(viewer->shown().size()), before + 1);
        QStringList days;
        for (const QString& text : lastShown().texts())
            if (text.startsWith("2026-Mar-")) days << text; // each day's header
        EXPECT_EQ(days, c.days);
        // The range's filters must be gone afterwards: both tables are unfiltered and both people
        // are counted again.
        EXPECT_FALSE(dm.Person_Tbl.filtered());
        EXPECT_FALSE(dm.PersonDays_tbl.filtered());
        EXPECT_EQ(dm.Person_Tbl.recordCount(), 2);
    }
    // Neither pass raised a message box.
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
}

TEST_F(BuiltinReportsTest, CancelWhileTheReportIsLaidOutShowsNothing) {
    addAnnsFirstDay();
    dm.filterToPerson(ann);
    // Fires once the progress window is up and clicks its Cancel while the layout runs.
    QTimer::singleShot(0, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "ReportProgress" && top->isVisible())
                top->findChild<QAbstractButton*>("CancelButton")->click();
    });
    // A cancelled layout returns false and shows nothing.
    EXPECT_FALSE(printBuiltinReport(dm, BuiltinReport::MealDayCalories));
    EXPECT_TRUE(viewer->shown().isEmpty());
}

TEST_F(BuiltinReportsTest, NutritionalGoalsPrintsEveryPersonsGoalsWithTheirPies) {
    addPerson("Ann Walker", 2000, 100, 70, 250);
    addPerson("Bob Stone", 2500, 120, 80, 300);
    ReportingWindow window(dm);
    window.runBuiltinReport(BuiltinReport::NutritionalGoals);
    const report::ScriptedViewer::Shown& shown = lastShown();
    EXPECT_EQ(shown.name, "Nutritional Goals Report");
    EXPECT_EQ(shown.options.archiveName, "Goals_report_Archive");
    EXPECT_EQ(shown.options.zoom, report::Zoom::WholePage);
    const QStringList texts = shown.texts();
    const QString joined = texts.join(u'|');
    EXPECT_TRUE(joined.contains("Ann Walker|Target Calories per day:|2,000.00|Protein g|100.00|Fat Total Lipids g|"
                                "70.00|Carbohydrates g|250.00|BASIC NUTRIENT DAILY GOALS|Ash_g|1.50"))
        << joined.toStdString();
    EXPECT_TRUE(joined.contains("Bob Stone|Target Calories per day:|2,500.00"));
    EXPECT_TRUE(joined.contains("Zinc_mg|11.00"));
    // Each section's goals, named as their columns, under its heading in the order of the sections.
    const char* headings[] = {"BASIC NUTRIENT DAILY GOALS", "MINERALS DAILY GOALS", "AMINO ACIDS DAILY GOALS",
                              "FATTY ACIDS DAILY GOALS", "OTHER NUTRIENTS DAILY GOALS", "VITAMINS DAILY GOALS"};
    const std::vector<GoalSection> sections = goalSections();
    // Walks the flat list of texts from Ann's name. Each heading is searched for from the last
    // position, and every column name after it must be followed by exactly one value.
    qsizetype at = texts.indexOf("Ann Walker");
    for (size_t s = 0; s < sections.size(); ++s) {
        SCOPED_TRACE(headings[s]);
        at = texts.indexOf(headings[s], at);
        ASSERT_GE(at, 0);
        for (const QString& column : sections[s].columns) {
            EXPECT_EQ(texts.value(++at), column);
            ++at; // its value
        }
    }
    // The first two charts are Ann's: goal grams, then goal kcal.
    EXPECT_EQ(chartsOf(shown.dump).mid(0, 2), QStringList({"Carbs g=250 Protein g=100 Fats g=70",
                                                          "Carbs %=1000 Protein %=400 Fats %=630"}));
}

// Built-in or from the explorer, a report that walks the people leaves the people grid still.
TEST_F(BuiltinReportsTest, ThePeopleGridStandsStillWhileAReportWalksThePeople) {
    addPerson("Ann Walker", 2000, 100, 70, 250);
    addPerson("Bob Stone", 2500, 120, 80, 300);
    ReportingWindow window(dm);
    const auto* people = window.findChild<grid::GridView*>("DBGrid1");
    ASSERT_NE(people, nullptr);
    QList<bool> still;
    report::Hooks hooks;
    // The hook runs once for each detail row and records whether the people grid is updating at
    // that moment.
    hooks.addValueHook("Still", [&](const report::HookContext&) {
        still << people->updating();
        return QVariant();
    });
    // A one-band template over Person_DB whose only component calls the Still hook, so each person
    // walked records one value.
    const QByteArray json = R"({"format": "corvanne-report", "version": 1, "name": "Walk",
        "body": {"pipeline": "Person_DB", "bands": [{"kind": "detail", "components": [
            {"kind": "variable", "name": "Row", "valueHook": "Still"}]}]}})";
    report::ViewOptions walk;
    walk.name = "Walk";
    const struct {
        const char* what;
        std::function<void()> print;
    } cases[] = {
        {"built-in", [&] { printReport(report::readTemplate(json, "Walk"), dm.pipelines(), hooks, walk); }},
        {"template", [&] { previewTemplate(dm, json, "Walk", hooks); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        still.clear();
        c.print();
        // Two people give two rows. The grid must be updating during both rows and back to normal
        // once the print is done.
        EXPECT_EQ(still, QList<bool>({true, true}));
        EXPECT_FALSE(people->updating());
    }
}

// Every caption beside its value, person by person; the age is whole years of 365.25 days and the
// months beyond them of 30.4375 days.
TEST_F(BuiltinReportsTest, PersonalDataPrintsEachPersonsRecordWithTheAge) {
    // 30 years of 365.25 days, 4 months of 30.4375 days and a few days more.
    const QDate birth = QDate::currentDate().addDays(-(10958 + 122 + 4));
    // The birth date is counted back from the real current date, since the printed age is taken
    // against it, so 30 years and 4 months hold on any day the test runs.
    test::addPerson(dm, "Ann Walker",
                    {{"Province/State", "Ontario"}, {"Postal/Zip", "K1A 0B1"}, {"PhoneNumber", "555-0101"},
                     {"DoctorEmail", "dr@example.org"}, {"BirthDate", birth.startOfDay()}, {"Sex", "Female"},
                     {"Occupation", "Baker"}, {"MedicalConditions", "Asthma since childhood.\rMild."}});
    test::addPerson(dm, "Bob Stone"); // no birth date
    ReportingWindow window(dm);
    window.runBuiltinReport(BuiltinReport::PersonalData);
    const report::ScriptedViewer::Shown& shown = lastShown();
    EXPECT_EQ(shown.name, "Personal Data Report");
    EXPECT_EQ(shown.options.archiveName, "Personal_Data_Archive");
    EXPECT_EQ(shown.options.zoom, report::Zoom::WholePage);
    const QString texts = shown.texts().join(u'|');
    // The birth date is expected in the report's own long date format.
    const QString born = Formats::dateTime(birth.startOfDay(), "mmmm d, yyyy");
    EXPECT_TRUE(texts.contains("Person|Ann Walker|Address1||Address2||City||Province/State|Ontario|Country||"
                               "Postal/Zip|K1A 0B1|Phone Number|555-0101|Alternate Phone||Email Address||Doctor||"
                               "Doctor Phone||Doctor Email|dr@example.org|BirthDate|" +
                               born + "|Sex|Female|Occupation:|Baker|BodyFrameType||Age:  Years:|30|Months:|4|"))
        << texts.toStdString();
    // The carriage return in the memo splits it into two printed lines.
    EXPECT_TRUE(texts.contains("Medical Conditions|Asthma since childhood.|Mild.|Person|Bob Stone|"));
    // No birth date: both ages blank.
    EXPECT_TRUE(texts.section("Bob Stone", 1).contains("|BirthDate||Sex|Male|Occupation:||BodyFrameType||Age:  "
                                                       "Years:||Months:||Preferred Measure|English|"))
        << texts.toStdString();
}

// The printed ages turn on the birthday at the same hour of the local clock in every zone, as the
// Progress Tracker and the People window count them: the stored birth date carries no zone.
TEST_F(BuiltinReportsTest, PrintedAgesTurnAtTheSameLocalHourInEveryZone) {
    // One stored birth date, read back as the table holds it, is aged at each moment in each zone.
    test::addPerson(dm, "Ann Walker", {{"BirthDate", test::birthdayBirth.startOfDay()}});
    const QVariant stored = dm.Person_Tbl.fieldByName("BirthDate").value();
    for (const char* zone : test::birthdayZones) {
        // Changes the process time zone until the end of that zone's pass.
        const test::TimeZoneScope inZone(zone);
        for (const test::BirthdayMoment& m : test::birthdayMoments) {
            SCOPED_TRACE(testing::Message() << zone << ' ' << m);
            const std::optional<nutrition::PersonAge> age = ageOf(stored, m.now());
            ASSERT_TRUE(age);
            EXPECT_EQ(age->years, m.years);
            EXPECT_EQ(age->months, m.months);
            const PersonalResults r =
                personalCalcs(PersonFacts{"Male", "Metric", stored, 1, {}}, WeightFacts{80, "kgs"},
                              MeasurementFacts{180, 95, 90, 38, 28, 17, 85}, m.now());
            EXPECT_EQ(r.ageText, QStringLiteral("%1 yrs %2 mths").arg(m.years).arg(m.months));
            // Harris-Benedict's men's formula takes 6.755 kcal a year of age.
            ASSERT_TRUE(r.harrisBenedict);
            // Only the age term changes from one moment to the next, so a birthday counted a
            // moment early or late shifts the result by exactly 6.755.
            EXPECT_NEAR(*r.harrisBenedict, 66.473 + 13.7516 * 80 + 5.0033 * 180 - 6.755 * m.years, 1e-9);
        }
    }
}

// The results stand on each person's newest rows; a person whose newest rows lack a value gets the
// error lines and none of the person before's results.
TEST_F(BuiltinReportsTest, PersonalCalculationsPrintEachPersonsResultsOrTheErrorLines) {
    const QDate born = QDate::currentDate().addDays(-(10958 + 122 + 4)); // 30 years and 4 months ago
    // Every measured person shares the birth date, metric units, activity level 3, 480 sleeping
    // minutes and 60 at level 1, so their blocks differ only in their weights and measurements.
    const auto addMeasured = [&](const QString& name) {
        return addPerson(name, 2000, 100, 70, 250,
                         {{"BirthDate", born.startOfDay()},
                          {"Preferred_Measure", "Metric"},
                          {"Activity-Level", 3},
                          {"Sleeping", 480},
                          {"level1", 60}});
    };
    const auto addMeasurements = [&](int person, const QDate& day, double lowerAbdomen) {
        test::addDated(dm, dm.Measurements_Tbl, person, day,
                         {{"Height", 180}, {"Buttocks", 95}, {"Lower_Abdomen", lowerAbdomen}, {"Neck", 38},
                          {"Right_Forearm", 28}, {"Right_Wrist", 17}, {"Waist", 85}, {"Measure", "cm"}});
    };
    const int ann = addMeasured("Ann Walker");
    // Ann's older 85 kg row must give way to the newest, the 80 kg row of March 1.
    addWeight(ann, QDate(2026, 1, 5), 85, "kgs");
    addWeight(ann, QDate(2026, 3, 1), 80, "kgs");
    addMeasurements(ann, QDate(2026, 3, 1), 90);
    const int bob = addMeasured("Bob Stone");
    addWeight(bob, QDate(2026, 1, 5), 70, "kgs");
    // Bob's newest weight is zero, so he gets the error lines even though an older 70 kg row
    // exists.
    addWeight(bob, QDate(2026, 3, 1), 0, "kgs");
    addMeasurements(bob, QDate(2026, 3, 1), 90);
    const int cy = addMeasured("Cy Moss"); // weighed, never measured
    addWeight(cy, QDate(2026, 3, 1), 60, "kgs");
    const int di = addMeasured("Di Lake"); // abdomen at the neck
    addWeight(di, QDate(2026, 3, 1), 80, "kgs");
    // Di's lower abdomen equals her neck, 38, which blanks the Navy and Army methods.
    addMeasurements(di, QDate(2026, 3, 1), 38);

    ReportingWindow window(dm);
    window.runBuiltinReport(BuiltinReport::PersonalCalculations);
    const report::ScriptedViewer::Shown& shown = lastShown();
    EXPECT_EQ(shown.name, "Personal Calculations Report");
    EXPECT_EQ(shown.options.archiveName, "Personal_Data_Archive");
    const QString texts = shown.texts().join(u'|');
    // A person's block is the text after their Person: caption, up to the next person's caption.
    const auto block = [&](const QString& name) { return texts.section("Person:|" + name, 1).section("Person:|", 0, 0); };
    // The error lines print as the lines of one memo, without the spaces at their ends.
    const QString errors =
        "ERROR: Some of the personal data is missing or invalid (zero?).|It is not possible to "
        "perform these calculations for this person or meal plan.|Please enter Age, Weight and "
        "measurements if this is for a person, and try again.";

    const QString annBlock = block("Ann Walker");
    EXPECT_TRUE(annBlock.startsWith("|Age:|30 yrs 4 mths|Birthdate:|")) << annBlock.toStdString();
    EXPECT_FALSE(annBlock.contains("ERROR"));
    // The levels, then sleeping: 1 h x 80 kg x 1 and 8 h x 80 kg x 0.9; BMI 80 / 1.8²; Harris-Benedict 1864.545 x 1.55.
    EXPECT_TRUE(annBlock.contains("Hrs:|1.00|0.00|0.00|0.00|0.00|8.00|9.00|")) << annBlock.toStdString();
    // The last figure, 656.00, is the total: 80 from level 1 plus 576 from sleeping.
    EXPECT_TRUE(annBlock.contains("|80.00|0.00|0.00|0.00|0.00|576.00|656.00|"));
    EXPECT_TRUE(annBlock.contains("Most Recent Weight as of: |March 1, 2026|is|80.00|kgs|"));
    EXPECT_TRUE(annBlock.contains("BMI:|24.69|"));
    EXPECT_TRUE(annBlock.contains("Harris-Benedict BMR:|1864.55|"));
    EXPECT_TRUE(annBlock.contains("moderately active (moderate exercise/sports 3-5 days/week)|2890.04|"));
    // 85 / 95 = 0.8947 prints without its leading zero, as .89.
    EXPECT_TRUE(annBlock.contains("Waist to Hip Ratio:|.89|"));

    for (const char* name : {"Bob Stone", "Cy Moss"}) {
        SCOPED_TRACE(name);
        const QString b = block(name);
        EXPECT_TRUE(b.contains(errors)) << b.toStdString();
        EXPECT_FALSE(b.contains("BMI:"));
        // None of Ann's figures may carry over into the next person's block.
        EXPECT_FALSE(b.contains("576.00"));
    }
    // No logarithm of a non-positive number: Navy and Army blank, YMCA printed.
    const QString diBlock = block("Di Lake");
    EXPECT_TRUE(diBlock.contains("Navy Method:|||||Army Method:|||||YMCA Method:|-28.80%|")) << diBlock.toStdString();
    // No calculation may print a NaN anywhere in the report.
    EXPECT_FALSE(texts.contains("nan", Qt::CaseInsensitive));
}

} // namespace
