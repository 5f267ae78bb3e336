/*
 * Tests the goals tab of the people window and the ratio selector dialog: one editor per goal
 * column on its group's page, the macro pies and water label, calories recomputed from macros as
 * they are typed, preset and Zone splits of the calorie goal, the checks on the selector's total,
 * the conditions before the selector opens, and pages, fonts and gradient kept between openings.
 * The fixture adds people with goals, opens the window on the goals tab and renders a chart series
 * as "label=value/colour" lines. pickRatio queues a zero-delay timer before clicking the button so
 * the body runs inside the selector's modal loop.
 */
#include "people/goal_ops.h"
#include "people/pages/goals_page.h"
#include "people/people_window.h"
#include "people/ratio_selector.h"
#include "people/tests/people_fixture.h"
#include "platform/chart/chart_view.h"
#include "platform/db/error.h"
#include "platform/ui/gradient_panel.h"
#include "platform/ui/mnemonics.h"
#include "platform/ui/nullable_spin_box.h"
#include "testsupport/child.h"
#include "testsupport/quiet_main_window.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace pelmo::people;
using pelmo::Nutrient;

namespace {

using pelmo::test::child;

using Values = std::initializer_list<std::pair<const char*, QVariant>>;

class GoalsTest : public pelmo::people::test::PeopleWindowFixture {
protected:
    void addPerson(const QString& name, Values goals) {
        PeopleFixture::addPerson(name);
        dm->PersonDB.edit();
        for (const auto& [column, value] : goals)
            dm->PersonDB.setValue(QString::fromLatin1(column), value);
        dm->PersonDB.post();
    }
    std::unique_ptr<PeopleWindow> openWindow() {
        auto form = std::make_unique<PeopleWindow>(*dm, PeopleWindowHost{});
        form->show();
        child<QTabWidget>(*form, "cxPageControl1")->setCurrentWidget(child<QWidget>(*form, "cxTabSheet8"));
        return form;
    }
    double number(const char* column) { return dm->PersonDB.fieldByName(column).asFloat(); }
    // Each point turns into label, y value and colour, so one comparison checks all three.
    static QStringList slices(const chart::Series& s) {
        QStringList out;
        for (int i = 0; i < s.count(); ++i)
            out << s.points()[size_t(i)].label + "=" + QString::number(*s.points()[size_t(i)].y) + "/" +
                       s.pointColour(i).name();
        return out;
    }

    // Runs `inside` on the ratio selector once "Pick Ra&tio" opens it; false when it never opened.
    bool pickRatio(PeopleWindow& form, const std::function<void(RatioSelectorDialog&)>& inside) {
        bool opened = false;
        // The timer has the form as its context, so Qt drops it if the form is destroyed first.
        QTimer::singleShot(0, &form, [&] {
            auto* selector = qobject_cast<RatioSelectorDialog*>(QApplication::activeModalWidget());
            if (!selector) return;
            opened = true;
            inside(*selector);
            if (selector->isVisible()) selector->reject();
        });
        child<QPushButton>(form, "cxButton17")->click();
        QApplication::processEvents(); // the timer of a selector that never opened
        return opened;
    }
};

// Every PersonDB column from Protein_g onward must map to a Nutrient with an editor of its own,
// whose parent's name starts with its group's page name. pageOf is indexed by the group's integer
// value, so its order has to follow that of the groups.
TEST_F(GoalsTest, EveryGoalColumnHasOneEditorOnItsGroupsPage) {
    addPerson("Ann", {{"Vit_C_mg", 90.0}});
    std::unique_ptr<PeopleWindow> form = openWindow();
    const char* pageOf[] = {"GoalsBasic", "GoalsVitamins", "GoalsMinerals", "GoalsAminoAcids",
                            "GoalsFattyAcids", "GoalsOther"};
    QSet<QWidget*> seen;
    const int first = dm->PersonDB.fieldByName("Protein_g").index();
    // Protein_g is not the first column; the columns before it are skipped.
    ASSERT_GT(first, 0);
    for (int i = first; i < dm->PersonDB.fieldCount(); ++i) {
        const QString column = dm->PersonDB.field(i).name();
        const std::optional<Nutrient> n = pelmo::findNutrient(column);
        ASSERT_TRUE(n) << column.toStdString();
        QWidget* editor = child<pelmo::people::GoalsPage>(*form, "GoalsPage")->editor(*n);
        ASSERT_TRUE(editor) << column.toStdString();
        EXPECT_FALSE(seen.contains(editor));
        seen.insert(editor);
        QWidget* page = editor->parentWidget();
        EXPECT_TRUE(page->objectName().startsWith(pageOf[int(pelmo::nutrientInfo(*n).group)]))
            << column.toStdString() << " on " << page->objectName().toStdString();
    }
    EXPECT_EQ(seen.size(), 153); // the block without the gram weight and the glycemic index
    // The fatty acids split where the second part begins; the Atkins carbohydrates follow campesterol.
    EXPECT_EQ(child<pelmo::people::GoalsPage>(*form, "GoalsPage")
                  ->editor(Nutrient::F18D2CLA_g)
                  ->parentWidget()
                  ->objectName(),
              "GoalsFattyAcids1");
    EXPECT_EQ(child<pelmo::people::GoalsPage>(*form, "GoalsPage")
                  ->editor(Nutrient::F18D2CN6_g)
                  ->parentWidget()
                  ->objectName(),
              "GoalsFattyAcids2");
    // A page's order is not the order of the names passed in: Calories_kcal comes before
    // Protein_g, and Atkins_Carbs moves after Campesterol_mg.
    const std::vector<GoalPage> pages = goalPages({"Alcohol_Ethyl_g", "Atkins_Carbs", "Caffeine_mg",
                                                    "Campesterol_mg", "Energy_kj", "Calories_kcal", "Protein_g"});
    EXPECT_EQ(pages[0].columns, (std::vector<Nutrient>{Nutrient::Calories_kcal, Nutrient::Protein_g}));
    EXPECT_EQ(pages[6].columns, (std::vector<Nutrient>{Nutrient::Alcohol_Ethyl_g, Nutrient::Caffeine_mg,
                                                       Nutrient::Campesterol_mg, Nutrient::Atkins_Carbs,
                                                       Nutrient::Energy_kj}));
    // Editors show and write their column.
    auto* vitC = qobject_cast<pelmo::ui::NullableSpinBox*>(
        child<pelmo::people::GoalsPage>(*form, "GoalsPage")->editor(Nutrient::Vit_C_mg));
    EXPECT_EQ(vitC->value(), 90);
    // An empty list means mnemonicClashes found no clash on the window.
    EXPECT_EQ(pelmo::ui::mnemonicClashes(form.get()).join('\n').toStdString(), "");
    form->close();
}

// Ann has no fat goal, so both pies stay empty while her 2000 g of water reads as 8.45 cups and
// 2.00 liters. Bob's calorie pie is 4 x 100, 4 x 200 and 9 x 50, with no water label. Typing
// 473.12 updates the label before anything is posted, and the liters lose their leading zero;
// deleting the text empties the label.
TEST_F(GoalsTest, PiesAndTheWaterLabelFollowTheGoals) {
    addPerson("Ann", {{"Protein_g", 100.0}, {"Carbohydrates_g", 200.0}, {"Water_g", 2000.0}});
    addPerson("Bob", {{"Protein_g", 100.0}, {"Carbohydrates_g", 200.0}, {"Fat_Total_Lipids_g", 50.0}});
    gotoPerson("Ann");
    std::unique_ptr<PeopleWindow> form = openWindow();
    chart::Series& grams = child<chart::ChartView>(*form, "Chart2")->chart().series(0);
    chart::Series& kcal = child<chart::ChartView>(*form, "Chart1")->chart().series(0);
    auto* water = child<QLabel>(*form, "Label50");
    EXPECT_EQ(grams.count(), 0) << "a missing fat goal leaves both pies empty";
    EXPECT_EQ(kcal.count(), 0);
    EXPECT_EQ(water->text(), " is about 8.45 cups  or 2.00 liters. ");

    gotoPerson("Bob");
    EXPECT_EQ(slices(grams), (QStringList{"Protein g=100/#ff0000", "Carbohydrates g=200/#008000",
                                          "Fats Total g=50/#ffff00"}));
    EXPECT_EQ(slices(kcal), (QStringList{"Protein g=400/#ff0000", "Carbohydrates g=800/#008000",
                                         "Fats Total g=450/#ffff00"}));
    EXPECT_EQ(grams.marks().style, chart::MarksStyle::Percent);
    EXPECT_EQ(water->text(), "");

    auto* waterText = child<pelmo::ui::NullableSpinBox>(*form, "cxDBCalcEdit19")->findChild<QLineEdit*>();
    QTest::keyClicks(waterText, "473.12");
    EXPECT_EQ(water->text(), " is about 2.00 cups  or .47 liters. ");
    waterText->selectAll();
    QTest::keyClick(waterText, Qt::Key_Delete);
    EXPECT_EQ(water->text(), "");
    // Cancelling drops the water value typed above.
    dm->PersonDB.cancel();
    form->close();
}

// Typing 25 g of carbohydrates opens an edit and sets calories to 4 x 100 + 4 x 25 = 500, counting
// the missing fat as 0; one step of fat adds 9, giving 509. The stored row keeps 1500 because
// nothing is posted.
TEST_F(GoalsTest, AMacroTheUserChangesSetsTheCalorieGoalWithoutPosting) {
    addPerson("Ann", {{"Calories_kcal", 1500.0}, {"Protein_g", 100.0}});
    std::unique_ptr<PeopleWindow> form = openWindow();
    auto* carbs = child<QLineEdit>(*form, "cxDBTextEdit20");
    auto* calories = child<QLineEdit>(*form, "cxDBTextEdit18");
    EXPECT_EQ(calories->text(), "1500.000") << "in the column's display format";
    QTest::keyClicks(carbs, "25");
    EXPECT_TRUE(dm->PersonDB.editing());
    EXPECT_EQ(number("Carbohydrates_g"), 25);
    EXPECT_EQ(number("Calories_kcal"), 500) << "a missing fat goal counts 0";
    EXPECT_EQ(calories->text(), "500.000");
    EXPECT_EQ(carbs->text(), "25") << "what the user types stays as typed";
    child<pelmo::ui::NullableSpinBox>(*form, "cxDBSpinEdit3")->stepUp();
    EXPECT_EQ(number("Fat_Total_Lipids_g"), 1);
    EXPECT_EQ(number("Calories_kcal"), 509);
    EXPECT_EQ(child<chart::ChartView>(*form, "Chart2")->chart().series(0).count(), 3);
    EXPECT_EQ(count("Person", "Calories_kcal = :v", 1500.0), 1) << "nothing is posted";
    dm->PersonDB.cancel();

    // Moving to the goals of another person changes no goal.
    addPerson("Bob", {{"Protein_g", 10.0}});
    // Adding Bob moves to a new record; no edit is open and no calorie goal is computed from his
    // protein alone.
    EXPECT_FALSE(dm->PersonDB.editing());
    EXPECT_EQ(child<QLineEdit>(*form, "cxDBTextEdit19")->text(), "10.000");
    EXPECT_TRUE(dm->PersonDB.fieldByName("Calories_kcal").isNull());

    // A goal computed elsewhere shows rounded, whole in its box, from its start.
    addPerson("Cy", {{"Protein_g", 54.732749999999996}});
    auto* protein = child<QLineEdit>(*form, "cxDBTextEdit19");
    // 54.732749... shows with three decimals, the cursor at its start and the whole text within
    // the box.
    EXPECT_EQ(protein->text(), "54.733");
    EXPECT_EQ(protein->cursorPosition(), 0);
    EXPECT_GE(protein->contentsRect().width(), protein->fontMetrics().horizontalAdvance(protein->text()));
    form->close();
}

// OK splits the calorie goal and posts. 30/40/30 of 2000 gives 600/4 = 150 g protein, 800/4 = 200
// g carbohydrates and 600/9 = 66.67, so 67 g fat. 15/55/30 of 1800 gives 67.5 and 247.5, which
// round to 68 and 248.
TEST_F(GoalsTest, OkSplitsTheCalorieGoalAndThePostRecomputesThePercents) {
    const struct {
        const char* preset;
        double calories;
        double protein, carbs, fat;
    } cases[] = {
        {"30/40/30", 2000, 150, 200, 67}, // 666.67 g of fat
        {"15/55/30", 1800, 68, 248, 60},  // 67.5 and 247.5 go to the even neighbour
        {"&Very Low Carb", 2000, 240, 25, 104},
    };
    addPerson("Ann", {});
    std::unique_ptr<PeopleWindow> form = openWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        dm->PersonDB.edit();
        dm->PersonDB.setValue("Calories_kcal", c.calories);
        dm->PersonDB.post();
        const bool opened = pickRatio(*form, [&](RatioSelectorDialog& selector) {
            for (QPushButton* b : selector.findChildren<QPushButton*>())
                if (b->text() == QLatin1String(c.preset)) b->click();
            EXPECT_EQ(child<QLineEdit>(selector, "cxTextEdit1")->text(), "100");
            child<QPushButton>(selector, "cxButton7")->click();
            EXPECT_FALSE(selector.isVisible());
        });
        EXPECT_TRUE(opened);
        EXPECT_FALSE(dm->PersonDB.editing());
        // Counting in the table shows the protein was posted, not just set.
        EXPECT_EQ(count("Person", "Protein_g = :v", c.protein), 1);
        EXPECT_EQ(number("Carbohydrates_g"), c.carbs);
        EXPECT_EQ(number("Fat_Total_Lipids_g"), c.fat);
        EXPECT_EQ(number("Calories_kcal"), c.calories);
        // The percents come from the stored grams, not from the preset, so they are checked
        // against 4, 4 and 9 kcal per gram.
        const double energy = 4 * c.protein + 4 * c.carbs + 9 * c.fat;
        EXPECT_NEAR(number("PercentProtein"), 400 * c.protein / energy, 1e-9);
        EXPECT_NEAR(number("PercentFat"), 900 * c.fat / energy, 1e-9);
    }
    EXPECT_EQ(dialogs.texts(), QStringList{});

    // The selector starts from the stored split, rounded.
    pickRatio(*form, [](RatioSelectorDialog& selector) {
        // After the last case, 960, 100 and 936 kcal of 1996 round to 48, 5 and 47.
        EXPECT_EQ(child<QSpinBox>(selector, "cxSpinEdit1")->value(), 48);
        EXPECT_EQ(child<QSpinBox>(selector, "cxSpinEdit2")->value(), 5);
        EXPECT_EQ(child<QSpinBox>(selector, "cxSpinEdit3")->value(), 47);
    });
    form->close();
}

// A total of 99 turns navy, and OK only shows a message, keeps the selector open and opens no
// edit. Protein stops at 0 below with no upper bound, and carbohydrates stop at 100.
TEST_F(GoalsTest, ATotalOtherThan100KeepsTheSelectorOpen) {
    addPerson("Ann", {{"Calories_kcal", 2000.0}, {"Protein_g", 150.0}, {"Carbohydrates_g", 200.0},
                      {"Fat_Total_Lipids_g", 67.0}});
    RatioSelectorDialog selector(dm->PersonDB);
    selector.show();
    auto* protein = child<QSpinBox>(selector, "cxSpinEdit1");
    auto* carbs = child<QSpinBox>(selector, "cxSpinEdit2");
    auto* fat = child<QSpinBox>(selector, "cxSpinEdit3");
    auto* total = child<QLineEdit>(selector, "cxTextEdit1");
    fat->setValue(29);
    EXPECT_EQ(total->text(), "99");
    EXPECT_TRUE(total->styleSheet().contains("navy"));
    child<QPushButton>(selector, "cxButton7")->click();
    EXPECT_EQ(dialogs.texts(),
              QStringList{"Your total must equal 100. Please adjust some portions or pick a valid ratio."});
    EXPECT_TRUE(selector.isVisible());
    EXPECT_FALSE(dm->PersonDB.editing());
    protein->setValue(-5);
    EXPECT_EQ(protein->value(), 0);
    carbs->setValue(130);
    EXPECT_EQ(carbs->value(), 100);
    protein->setValue(1);
    EXPECT_EQ(total->text(), "130");
    protein->setValue(140);
    carbs->setValue(0);
    fat->setValue(0);
    EXPECT_EQ(total->text(), "140") << "protein has no upper bound";
    child<QPushButton>(selector, "cxButton1")->click();
    // After cxButton1 the total turns lime with black text.
    EXPECT_TRUE(total->styleSheet().contains("lime; color: black"));
    selector.reject();
}

// The Zone button refuses a protein goal of 0.5 g with one message and stays open. With 100 g it
// sets 43 g fat and 129 g carbohydrates, keeps 2000 kcal and posts, which makes the protein
// percent 400 of 400 + 516 + 387 = 1303.
TEST_F(GoalsTest, TheZoneSetsFatAndCarbohydratesFromTheProtein) {
    addPerson("Ann", {{"Calories_kcal", 2000.0}, {"Protein_g", 0.5}});
    {
        RatioSelectorDialog selector(dm->PersonDB);
        selector.show();
        child<QPushButton>(selector, "cxButton6")->click();
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.texts()[0].startsWith("Before you can calculate the Zone ratio"));
        EXPECT_TRUE(selector.isVisible());
        selector.reject();
    }
    dialogs.clearLog();
    dm->PersonDB.edit();
    dm->PersonDB.setValue("Protein_g", 100.0);
    dm->PersonDB.post();
    RatioSelectorDialog selector(dm->PersonDB);
    selector.show();
    child<QPushButton>(selector, "cxButton6")->click();
    EXPECT_FALSE(selector.isVisible());
    EXPECT_EQ(count("Person", "Fat_Total_Lipids_g = :v", 43.0), 1);
    EXPECT_EQ(number("Carbohydrates_g"), 129);
    EXPECT_EQ(number("Calories_kcal"), 2000);
    // The Zone's 30/30/40 give way to the split of the grams as every post recomputes it.
    EXPECT_NEAR(number("PercentProtein"), 40000.0 / 1303, 1e-9);
    EXPECT_EQ(dialogs.texts(), QStringList{});
}

// The unsaved-changes question comes before the calorie check, and a calorie goal of 0 counts as
// none. A Yes whose post fails stops the command and leaves no edit, so the calorie goal stays
// null.
TEST_F(GoalsTest, PickRatioNeedsACalorieGoalAndSettlesAPendingEditFirst) {
    addPerson("Ann", {});
    std::unique_ptr<PeopleWindow> form = openWindow();
    const QString noCalories = "You must enter the desired calories before you can change the ratio.\rEither go "
                               "through the steps and determine how many calories you need\rand set your "
                               "calories amount, or enter your desired calories per day\rinto the \"Calories "
                               "kcal\" field on the Nutritional Goals window.\rAfter you enter the amount of "
                               "calories, click on the  \"Enter Default\" \rbutton first. Then try the \"Pick "
                               "Ratio\" button again.";
    const QString question = "You have unsaved changes to the Person table. Do you want to save these changes "
                             "before applying defaults?";
    EXPECT_FALSE(pickRatio(*form, [](RatioSelectorDialog&) {}));
    EXPECT_EQ(dialogs.texts(), QStringList{noCalories});

    // No leaves the edit pending and goes on: a calorie goal of 0 only says so.
    dialogs.clearLog();
    dm->PersonDB.edit();
    dm->PersonDB.setValue("Calories_kcal", 0.0);
    dialogs.answerNo();
    EXPECT_FALSE(pickRatio(*form, [](RatioSelectorDialog&) {}));
    EXPECT_EQ(dialogs.texts(), (QStringList{question, noCalories}));
    EXPECT_TRUE(dm->PersonDB.editing());

    // With a calorie goal, No opens the selector over the pending edit.
    dialogs.clearLog();
    dm->PersonDB.setValue("Calories_kcal", 2000.0);
    dialogs.answerNo();
    EXPECT_TRUE(pickRatio(*form, [this](RatioSelectorDialog&) { EXPECT_TRUE(dm->PersonDB.editing()); }));
    dm->PersonDB.cancel();

    // A failing Yes stops the command.
    dialogs.clearLog();
    dm->PersonDB.edit();
    dm->PersonDB.setValue("Calories_kcal", 2000.0);
    std::optional<db::Subscription> failing =
        dm->PersonDB.on.beforePost.subscribe([](db::DataSet&) { throw db::Error("The disk is full"); });
    dialogs.answerYes();
    EXPECT_FALSE(pickRatio(*form, [](RatioSelectorDialog&) {}));
    // Resetting the optional removes the failing handler before any later post.
    failing.reset();
    EXPECT_EQ(dialogs.texts(), (QStringList{question, "Could not save the changes to the PersonDB table!"}));
    EXPECT_FALSE(dm->PersonDB.editing());
    EXPECT_TRUE(dm->PersonDB.fieldByName("Calories_kcal").isNull());
    form->close();
}

// The chosen inner page and fatty acid sheet, the label fonts and the gradient colour are all
// restored on the next opening.
TEST_F(GoalsTest, PagesFontsAndGradientAreKeptBetweenOpenings) {
    addPerson("Ann", {{"Calories_kcal", 2000.0}});
    {
        std::unique_ptr<PeopleWindow> form = openWindow();
        auto* pages = child<QTabWidget>(*form, "cxPageControl3");
        auto* fattyAcids = child<QTabWidget>(*form, "cxPageControl4");
        pages->setCurrentWidget(fattyAcids);
        fattyAcids->setCurrentIndex(1);
        // The pages are stored as the form closes.
        form->close();
    }
    QFont chosen("Serif", 15);
    {
        RatioSelectorDialog selector(dm->PersonDB);
        selector.show();
        // Label2's words share one font; Label1 keeps its own.
        const QFont before = child<QLabel>(selector, "Label2")->font();
        dialogs.answerFont(chosen);
        // Clicking Label9 offers Label2's font and applies the choice to Labels 2 to 7 and 9, but
        // not to Label1.
        QTest::mouseClick(child<QLabel>(selector, "Label9"), Qt::LeftButton);
        EXPECT_EQ(dialogs.lastFontPreset(), before);
        for (int n : {2, 3, 4, 5, 6, 7, 9})
            EXPECT_EQ(child<QLabel>(selector, ("Label" + std::to_string(n)).c_str())->font(), chosen) << n;
        EXPECT_NE(child<QLabel>(selector, "Label1")->font(), chosen);
        dialogs.answerFont(QFont("Serif", 9));
        // Label10 takes a font of its own, while Label8 keeps Label1's font.
        QTest::mouseClick(child<QLabel>(selector, "Label10"), Qt::LeftButton);
        EXPECT_EQ(child<QLabel>(selector, "Label10")->font(), QFont("Serif", 9));
        EXPECT_EQ(child<QLabel>(selector, "Label8")->font(), child<QLabel>(selector, "Label1")->font());
        child<pelmo::ui::GradientPanel>(selector, "EsGradient1")->setToColor(Qt::red);
        selector.reject();
        dialogs.clearLog();
    }
    std::unique_ptr<PeopleWindow> form = openWindow();
    EXPECT_EQ(child<QTabWidget>(*form, "cxPageControl3")->currentWidget()->objectName(), "cxPageControl4");
    EXPECT_EQ(child<QTabWidget>(*form, "cxPageControl4")->currentWidget()->objectName(), "GoalsFattyAcids2Sheet");
    form->close();
    RatioSelectorDialog selector(dm->PersonDB);
    selector.show();
    EXPECT_EQ(child<QLabel>(selector, "Label5")->font(), chosen);
    EXPECT_EQ(child<QLabel>(selector, "Label10")->font(), QFont("Serif", 9));
    EXPECT_EQ(child<pelmo::ui::GradientPanel>(selector, "EsGradient1")->toColor(), QColor(Qt::red));
    EXPECT_EQ(pelmo::ui::mnemonicClashes(&selector).join('\n').toStdString(), "");
    EXPECT_EQ(dialogs.texts(), QStringList{});
    selector.reject();
}

} // namespace
