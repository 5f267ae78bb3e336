/*
 * Tests the percent daily value editor, the plan editor, and the food database editor commands
 * that open them. The fixture posts the plan "Label plan" with detail rows that include odd names:
 * "Food", an empty name, a lowercase "carbohydrates_g" and Grams_g. It also adds a null daily
 * value, a zero daily value, the person Ann and the favorite Granola. The first food row and the
 * favorite get the same nutrient values. `open` shows an editor on that plan, `rows` flattens its
 * rows to sorted strings and `typePercent` edits one percentage.
 */
#include "foods/dv_food_editor.h"
#include "foods/dv_plan_editor.h"
#include "foods/food_database_editor.h"

#include "datamodule/datamodule.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/links.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/child.h"
#include "testsupport/test_program_folder.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using pelmo::test::child;
using pelmo::ui::ScriptedDialogs;

namespace {

const QString NoChange =
    "No Amounts have changed. There are no new changes to write to the food you are editing.";
// The \r characters are part of the message and are compared as they stand.
const QString ReallyUpdate = "Performing this function will update the current food in the food editor\r with the "
                             "\"Amounts\" from the Percent Daily Value edits that you have performed.\rDo you "
                             "really want to do this? ";
const QString Updated = "The current food in the food editor has been updated with the new nutrient amounts.";

// Null becomes "-", and any other value is printed with up to 10 significant digits, so 12.0 reads
// "12".
QString text(const QVariant& v) {
    return v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble(), 'g', 10);
}

class DailyValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
        // A plan over a few nutrients, with rows that name nothing of a food among them.
        plans.append();
        plans.setValue("Description", "Label plan");
        plans.post();
        const struct {
            const char* nutrient;
            QVariant dailyValue;
        } details[] = {{"Protein_g", 1000.0},  {"Food", 10.0},       {"Fat_Total_Lipids_g", 1000.0},
                       {"carbohydrates_g", 60.0}, {"Sucrose_g", 100.0}, {"", 5.0},
                       {"Calcium_mg", QVariant()}, {"Iron_mg", 0.0},   {"Grams_g", 100.0}};
        for (const auto& d : details) {
            module.DailyValueDetail.append();
            module.DailyValueDetail.setValue("Nutrient", QString::fromLatin1(d.nutrient));
            module.DailyValueDetail.setValue("DailyValue", d.dailyValue);
            module.DailyValueDetail.post();
        }
        people.append();
        people.setValue("Person", "Ann");
        people.post();
        favs.append();
        favs.setValue("Food", "Granola");
        favs.setValue("Amount", 0.5);
        favs.setValue("Unit", "cup");
        favs.setValue("Grams_g", 55.0);
        favs.post();
        // Both sources hold identical values, so the update test expects the same results for
        // "fooddb" and "favorites".
        for (db::DataSet* food : std::initializer_list<db::DataSet*>{&module.canusda, &favs}) {
            food->first();
            food->edit();
            const std::pair<const char*, QVariant> values[] = {
                {"Grams_g", 55.0},        {"Protein_g", 125.0}, {"Fat_Total_Lipids_g", 135.0},
                {"Carbohydrates_g", 10.0}, {"Sucrose_g", QVariant()}, {"Calcium_mg", 50.0},
                {"Iron_mg", 3.0},          {"Fibre_Total_Diet_g", 4.0}};
            for (const auto& [column, value] : values)
                food->setValue(column, value);
            food->post();
        }
        // Any text logged while posting the set-up data is dropped.
        dialogs.clearLog();
    }
    void TearDown() override { dialogs.clearLog(); }

    // Shows the editor on the test's plan (the data folder has plans of its own).
    void open(DailyValueFoodEditor& editor, const char* source) {
        // sourceName picks which table the editor reads; the tests use "favorites" and "fooddb".
        editor.sourceName = source;
        editor.show();
        auto* plan = child<QComboBox>(editor, "cxComboBox1");
        // The ASSERT stops this helper if the plan is not listed in the combo.
        plan->setCurrentText("Label plan");
        ASSERT_EQ(plan->currentText(), "Label plan");
    }
    // Every row as "Nutrient amount % dailyValue", sorted.
    QStringList rows(DailyValueFoodEditor& editor) {
        QStringList out;
        // Walking the rows moves the table's current record, so typePercent locates its row again
        // afterwards.
        memdata::MemTable& m = editor.dailyValueRows;
        for (m.first(); !m.eof(); m.next())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(m.value("Nutrient").toString(), text(m.value("Amount")), text(m.value("Percentage")),
                            text(m.value("Daily_Value")));
        out.sort();
        return out;
    }
    void typePercent(DailyValueFoodEditor& editor, const QString& nutrient, const QVariant& percent) {
        // Posting a typed percentage recomputes the row's amount, as the cases in the first test
        // show.
        ASSERT_TRUE(editor.dailyValueRows.locate("Nutrient", QVariant(nutrient))) << qPrintable(nutrient);
        editor.dailyValueRows.edit();
        editor.dailyValueRows.setValue("Percentage", percent);
        editor.dailyValueRows.post();
    }

    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule module;
    db::Table& plans = module.DailyValue;
    db::Table& favs = module.Favorites;
    db::Table& people = module.PersonDB;
};

TEST_F(DailyValuesTest, PercentagesFromAmountsAndAmountsFromTypedPercentages) {
    // Halves round to even: 12.5 gives 12 and 13.5 gives 14. A daily value of zero or none gives
    // no result.
    EXPECT_EQ(pelmo::foods::percentOfDailyValue(12.5, 100), 12.0);
    EXPECT_EQ(pelmo::foods::percentOfDailyValue(13.5, 100), 14.0);
    EXPECT_EQ(pelmo::foods::percentOfDailyValue(0.0, 100), 0.0);
    EXPECT_FALSE(pelmo::foods::percentOfDailyValue(5.0, 0.0));
    EXPECT_FALSE(pelmo::foods::percentOfDailyValue(5.0, std::nullopt));

    DailyValueFoodEditor editor(module);
    open(editor, "favorites");
    EXPECT_EQ(child<QLabel>(editor, "DBText1")->text(), "Granola");
    // For favorites Image2 shows; for the food table Image1 shows instead.
    EXPECT_TRUE(child<QLabel>(editor, "Image2")->isVisibleTo(&editor));
    EXPECT_FALSE(child<QLabel>(editor, "Image1")->isVisibleTo(&editor));
    // Rows naming the food's name, nothing, or the gram weight are left out.
    EXPECT_EQ(rows(editor), QStringList({"Calcium_mg 50 - -", "Carbohydrates_g 10 17 60",
                                         "Fat_Total_Lipids_g 135 14 1000", "Iron_mg 3 - 0",
                                         "Protein_g 125 12 1000", "Sucrose_g - - 100"}));
    EXPECT_EQ(editor.amountsEdited, 0);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    // Building the rows leaves the plan detail table back on its first record.
    EXPECT_EQ(module.DailyValueDetail.recNo(), 1);

    const struct {
        const char* nutrient;
        QVariant percent;
        const char* row;
    } cases[] = {
        {"Carbohydrates_g", 50.0, "Carbohydrates_g 30 50 60"},
        {"Carbohydrates_g", 0.0, "Carbohydrates_g 0 0 60"},
        {"Carbohydrates_g", QVariant(), "Carbohydrates_g - - 60"},
        {"Calcium_mg", 20.0, "Calcium_mg 50 - -"}, // no daily value: the amount stays, the % goes
        {"Iron_mg", 10.0, "Iron_mg 3 10 0"},       // a daily value of 0: nothing computed
        {"Sucrose_g", 5.0, "Sucrose_g 5 5 100"},   // a nutrient the food lacks gets an amount
    };
    for (const auto& c : cases) {
        typePercent(editor, c.nutrient, c.percent);
        EXPECT_TRUE(rows(editor).contains(QString::fromLatin1(c.row)))
            << c.row << " in " << rows(editor).join(", ").toStdString();
    }
    // After six edits the count reads 1, not 6.
    EXPECT_EQ(editor.amountsEdited, 1);

    // Choosing the plan again rebuilds the rows from the stored food.
    editor.showPickedPlan();
    EXPECT_TRUE(rows(editor).contains("Sucrose_g - - 100"));
    EXPECT_EQ(editor.amountsEdited, 0);
}

TEST_F(DailyValuesTest, UpdateWritesOnlyTheNamedNutrientsIntoEitherFood) {
    for (const char* source : {"fooddb", "favorites"}) {
        SCOPED_TRACE(source);
        // canusda and favs have different types, so canusda is cast to their common base for the
        // conditional.
        db::DataSet& food = QString(source) == "fooddb" ? static_cast<db::DataSet&>(module.canusda) : favs;
        food.first();
        const QVariant name = food.value("Food"), amount = food.value("Amount");
        DailyValueFoodEditor editor(module);
        open(editor, source);
        // Before any edit, the update only reports that nothing has changed.
        child<QPushButton>(editor, "cxButton2")->click();
        EXPECT_EQ(dialogs.texts(), QStringList{NoChange});

        typePercent(editor, "Sucrose_g", 5.0);
        // Protein_g is emptied and Carbohydrates_g is set to 50% of 60, which is 30.
        typePercent(editor, "Protein_g", QVariant());
        typePercent(editor, "Carbohydrates_g", 50.0);
        dialogs.clearLog();
        // Answers are queued before the click that asks the question.
        dialogs.answerNo();
        child<QPushButton>(editor, "cxButton2")->click();
        EXPECT_EQ(dialogs.texts(), QStringList({ReallyUpdate, "Cancelled. No update was performed"}));
        EXPECT_EQ(food.value("Carbohydrates_g").toDouble(), 10.0);

        dialogs.clearLog();
        dialogs.answerYes();
        child<QPushButton>(editor, "cxButton2")->click();
        EXPECT_EQ(dialogs.texts(), QStringList({ReallyUpdate, Updated}));
        EXPECT_FALSE(food.editing());
        EXPECT_EQ(food.value("Sucrose_g").toDouble(), 5.0);
        EXPECT_TRUE(food.value("Protein_g").isNull());
        EXPECT_EQ(food.value("Carbohydrates_g").toDouble(), 30.0);
        EXPECT_EQ(food.value("Fat_Total_Lipids_g").toDouble(), 135.0);
        EXPECT_EQ(food.value("Grams_g").toDouble(), 55.0);
        EXPECT_EQ(food.value("Amount"), amount);
        EXPECT_EQ(food.value("Food"), name);
        // The derived column is recomputed: carbs 30 − fibre 4 = 26.
        EXPECT_NEAR(food.value("Atkins_Carbs").toDouble(), 26.0, 1e-9) << "derived columns follow";
        dialogs.clearLog();
    }
}

TEST_F(DailyValuesTest, TheFoodEditorSettlesItsEditAndNeedsAGramWeight) {
    FoodDatabaseEditor editor(module);
    editor.show();
    EXPECT_TRUE(child<QPushButton>(editor, "cxButton2")->isEnabled());
    EXPECT_TRUE(child<QAction>(editor, "ManageDailyValuesPlans1")->isEnabled());
    db::Query& foods = module.canusda;
    foods.first();
    foods.edit();
    // The edit is left unposted, so the update first asks about the uncommitted change.
    foods.setValue("Grams_g", QVariant());
    dialogs.answerYes();
    child<QPushButton>(editor, "cxButton2")->click();
    EXPECT_FALSE(foods.editing());
    EXPECT_TRUE(foods.fieldByName("Grams_g").isNull()) << "the answer Yes saved the edit";
    // Three messages are logged: the question, a second message not checked here, and the demand
    // for a gram weight.
    ASSERT_EQ(dialogs.texts().size(), 3) << dialogs.texts().join('\n').toStdString();
    EXPECT_TRUE(dialogs.texts()[0].startsWith("The canusda Food Database table has changes that are uncomitted. \r"));
    EXPECT_TRUE(dialogs.texts()[2].startsWith("You must enter the value for grams for this food into the \"Grams_g\""));
    EXPECT_EQ(editor.findChild<DailyValueFoodEditor*>(), nullptr) << "nothing opened";

    // A gram weight of 0 passes; the % editor opens on the food table's row.
    foods.edit();
    // A stored 0 counts as a gram weight, while null does not.
    foods.setValue("Grams_g", 0.0);
    foods.post();
    dialogs.clearLog();
    bool opened = false;
    // The timer fires inside the event loop that runs while the click's window is open. It checks
    // that window and closes it so the click returns.
    QTimer::singleShot(0, [&] {
        auto* dv = editor.findChild<DailyValueFoodEditor*>();
        opened = dv && dv->sourceName == "fooddb" && child<QLabel>(*dv, "Image1")->isVisibleTo(dv);
        if (dv) dv->close();
    });
    child<QPushButton>(editor, "cxButton2")->click();
    EXPECT_TRUE(opened);
}

// Asked again while its window is open, a command of the food editor leaves that window the only one;
// once it has closed, the command opens a new one.
TEST_F(DailyValuesTest, EachDailyValueWindowOfTheFoodEditorIsOpenOnceAtATime) {
    FoodDatabaseEditor editor(module);
    editor.show();
    db::Query& foods = module.canusda;
    foods.first();
    foods.edit();
    foods.setValue("Grams_g", 100.0);
    foods.post();
    dialogs.clearLog();
    // The windows of one kind the editor has open.
    const auto openOf = [](const auto& windows) { return QList<QDialog*>(windows.begin(), windows.end()); };
    const struct {
        const char* window;
        std::function<void()> ask;
        std::function<QList<QDialog*>()> open;
    } cases[] = {
        {"% daily value editor", [&] { child<QPushButton>(editor, "cxButton2")->click(); },
         [&] { return openOf(editor.findChildren<DailyValueFoodEditor*>()); }},
        {"plans", [&] { child<QAction>(editor, "ManageDailyValuesPlans1")->trigger(); },
         [&] { return openOf(editor.findChildren<DailyValuePlanEditor*>()); }},
    };
    for (const auto& c : cases) {
        // The second round shows that, once the window has closed, the command opens a new one.
        for (int round = 1; round <= 2; ++round) {
            QList<QDialog*> first, again;
            // While the window is open, the command is asked again; the open windows are recorded
            // before and after, and then all are closed.
            QTimer::singleShot(0, [&] {
                first = c.open();
                c.ask();
                again = c.open();
                for (QDialog* window : again)
                    window->close();
            });
            c.ask();
            EXPECT_EQ(first.size(), 1) << c.window << ", round " << round;
            // Equal lists mean the second ask opened no further window.
            EXPECT_EQ(again, first) << c.window << ", round " << round;
            EXPECT_TRUE(c.open().isEmpty()) << c.window;
        }
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
}

TEST_F(DailyValuesTest, PlanEditorListsNutrientsOpensOnlyWebAddressesAndAsksBeforeClosing) {
    const QStringList names = DailyValuePlanEditor::nutrientNames();
    // The list has 154 names, from Alanine_g to Zinc_mg, and leaves out Grams_g.
    EXPECT_EQ(names.size(), 154);
    EXPECT_EQ(names.first(), "Alanine_g");
    EXPECT_EQ(names.last(), "Zinc_mg");
    EXPECT_FALSE(names.contains("Grams_g"));

    QList<QUrl> opened;
    // The opener only records each address, so nothing is really opened.
    pelmo::ui::setUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    DailyValuePlanEditor window(module);
    window.show();
    EXPECT_EQ(child<QLabel>(window, "cxDBLabel1")->text(), plans.value("Description").toString());
    // An empty address shows a hint, the file address is refused with its own message, and only
    // the https address reaches the opener.
    for (const char* address : {"", "file:///etc/passwd", "https://example.org/dv"}) {
        plans.edit();
        plans.setValue("WebLink", address);
        plans.post();
        window.openPlanWebsite();
    }
    // Passing an empty function removes the recording opener.
    pelmo::ui::setUrlOpener({});
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://example.org/dv")});
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("If you had a website address"));
    EXPECT_EQ(dialogs.texts()[1], "This address cannot be opened: file:///etc/passwd");

    dialogs.clearLog();
    plans.edit();
    plans.setValue("Notes", "changed");
    module.DailyValueDetail.edit();
    module.DailyValueDetail.setValue("Notes", "changed too");
    // The answers go to the questions in order: No for the plan table, which drops its Notes edit,
    // and Yes for the detail table, which saves its Notes edit.
    dialogs.answerNo();
    dialogs.answerYes();
    window.close();
    EXPECT_EQ(dialogs.texts(),
              QStringList({"The Percent Daily Values table has changes that are uncomitted. Do you want to save "
                           "those changes?",
                           "The Percent Daily Values Nutrients table has changes that are uncomitted. Do you want "
                           "to save those changes?"}));
    EXPECT_FALSE(plans.editing());
    EXPECT_TRUE(plans.value("Notes").toString().isEmpty());
    EXPECT_EQ(module.DailyValueDetail.value("Notes").toString(), "changed too");
    // Closing writes the detail grid's layout file.
    EXPECT_TRUE(QFile::exists(folder.filePath("DVDetView146.ini")));

    dialogs.clearLog();
    DailyValuePlanEditor again(module);
    again.show();
    // Answering Yes to the reset closes the window, deletes the detail layout file and keeps the
    // plan grid's layout file.
    dialogs.answerYes();
    again.resetNutrientGrid();
    EXPECT_FALSE(again.isVisible());
    EXPECT_FALSE(QFile::exists(folder.filePath("DVDetView146.ini")));
    EXPECT_TRUE(QFile::exists(folder.filePath("DailyValueView146.ini")));
}

} // namespace
