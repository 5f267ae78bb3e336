// The change-amount dialogs of an ingredient, a shopping-list row and the replacement row: one design,
// each over its own table's current row, tested without the windows that open them.
#include "common/change_amount_of_replacement.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "platform/db/subscription.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/spin_button.h"
#include "recipes/change_amount_of_ingredient.h"
#include "recipes/change_amount_of_list_row.h"
#include "recipes/recipe_chest.h"
#include "testsupport/child.h"
#include "testsupport/test_program_folder.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using pelmo::common::ChangeAmountDialog;
using pelmo::test::child;
using pelmo::ui::ScriptedDialogs;

namespace {

const QString ZeroSaveMessage = QStringLiteral("The value cannot be zero or less than zero. No update performed.");
const QString NoAmountMessage =
    QStringLiteral("There is no Amount to edit. Cannot change the Amount without first having an Amount.");

enum class Member { Ingredient, ListRow, Replacement };

// What each member's row holds besides its amount, and what a change does to it.
struct MemberCase {
    Member member;
    const char* name;
    std::map<QString, double> scaled; // follow the amount
    std::map<QString, double> kept;   // stay as they are
    QString downStepOfButton3;
};

const QString Smaller = QStringLiteral("Amount cannot be zero or less than zero. Subtract a smaller amount!");
const MemberCase Members[] = {
    {Member::Ingredient,
     "ingredient",
     {{"Grams_g", 100}, {"Protein_g", 10}, {"Calcium_mg", 50}},
     {{"Glycemic_Index", 40}},
     Smaller},
    {Member::ListRow,
     "shopping-list row",
     {{"Grams", 244}},
     {},
     QStringLiteral("Amount cannot be zero or less than zero. Please subtract a smaller amount.")},
    {Member::Replacement,
     "replacement row",
     {{"Grams_g", 100}, {"Protein_g", 10}, {"Calcium_mg", 50}},
     {{"Glycemic_Index", 40}, {"Pot_Renal_Acid_Load", 3}},
     Smaller},
};

class ChangeAmountDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        data.Recipe.insert();
        data.Recipe.setValue("Recipe_Name", "Soup");
        data.Recipe.setValue("Servings", 2.0);
        data.Recipe.post();
    }
    void TearDown() override {
        EXPECT_EQ(dialogs.pendingAnswers(), 0);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
        dialogs.clearLog();
    }

    db::DataSet& rows(Member member) {
        switch (member) {
        case Member::Ingredient: return data.RecipeDet;
        case Member::ListRow: return data.ShopList;
        case Member::Replacement: return data.dxSandR;
        }
        throw std::logic_error("member");
    }
    // The member's row, current, at `amount` with the case's values.
    void addRow(const MemberCase& c, const QVariant& amount) {
        db::DataSet& row = rows(c.member);
        if (c.member == Member::Replacement) {
            // The one replacement row, as its fillers make it.
            row.close();
            row.open();
        }
        row.insert();
        if (c.member == Member::ListRow) row.setValue("Person", "Ann");
        row.setValue("Food", "Milk");
        row.setValue("Unit", "cup");
        row.setValue("Amount", amount);
        for (const auto& [column, value] : c.scaled)
            row.setValue(column, value);
        for (const auto& [column, value] : c.kept)
            row.setValue(column, value);
        row.post();
    }
    std::unique_ptr<ChangeAmountDialog> open(Member member) {
        std::unique_ptr<ChangeAmountDialog> form;
        switch (member) {
        case Member::Ingredient:
            form = std::make_unique<ChangeIngredientAmountDialog>(data, chest.recipeDetView());
            break;
        case Member::ListRow:
            form = std::make_unique<ChangeListRowAmountDialog>(data);
            break;
        case Member::Replacement:
            form = std::make_unique<ChangeReplacementAmountDialog>(data);
            break;
        }
        form->show();
        return form;
    }
    double value(const MemberCase& c, const QString& column) { return rows(c.member).value(column).toDouble(); }
    void expectScaled(const MemberCase& c, double factor) {
        for (const auto& [column, base] : c.scaled)
            EXPECT_NEAR(value(c, column), base * factor, 1e-9 * base * factor) << column.toStdString();
        for (const auto& [column, base] : c.kept)
            EXPECT_DOUBLE_EQ(value(c, column), base) << column.toStdString();
    }
    static void type(QWidget& form, const QString& text) {
        child<QDoubleSpinBox>(form, "cxSpinEdit1")->findChild<QLineEdit*>()->setText(text);
    }
    static double editor(QWidget& form) { return child<QDoubleSpinBox>(form, "cxSpinEdit1")->value(); }
    static void click(QWidget& form, const char* button) { child<QPushButton>(form, button)->click(); }
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule data;
    RecipeChestWindow chest{data}; // hears the ingredients change and runs the recipe's totals
};

// The ratio divides by the stored amount (0.333), not by what its label shows (".33").
TEST_F(ChangeAmountDialogsTest, SaveScalesTheRowsColumnsByTheNewAmountOverTheStoredOne) {
    for (const MemberCase& c : Members) {
        SCOPED_TRACE(c.name);
        addRow(c, 0.333);
        auto form = open(c.member);
        type(*form, "0.66");
        click(*form, "cxButton3");
        EXPECT_FALSE(rows(c.member).editing());
        EXPECT_DOUBLE_EQ(value(c, "Amount"), 0.66);
        expectScaled(c, 0.66 / 0.333);
        EXPECT_DOUBLE_EQ(form->lastSavedAmount(), 0.66);
        form->close();
        dialogs.takeTexts(); // the list row's question at closing: nothing left unsaved, so none
    }
}

TEST_F(ChangeAmountDialogsTest, AmountsAtOrBelowZeroAreRefusedAndNothingIsWritten) {
    for (const MemberCase& c : Members) {
        SCOPED_TRACE(c.name);
        addRow(c, 0.5);
        auto form = open(c.member);
        // A down step to 0 or below: that button's own words.
        child<pelmo::ui::SpinButton>(*form, "SpinButton3")->downButton()->click();
        EXPECT_EQ(dialogs.takeTexts(), QStringList{c.downStepOfButton3});
        EXPECT_DOUBLE_EQ(editor(*form), 0.5);

        // Typed below 0 with Auto Save on: 0, which is refused, and the last saved amount returns.
        child<QCheckBox>(*form, "cxCheckBox1")->setChecked(true);
        type(*form, "-3");
        EXPECT_EQ(dialogs.takeTexts(), QStringList{ZeroSaveMessage});
        EXPECT_DOUBLE_EQ(editor(*form), 0.5);
        EXPECT_DOUBLE_EQ(value(c, "Amount"), 0.5);
        expectScaled(c, 1);

        // Text that is no number yet is left alone.
        type(*form, ".");
        EXPECT_DOUBLE_EQ(value(c, "Amount"), 0.5);
        child<QCheckBox>(*form, "cxCheckBox1")->setChecked(false);
        form->close();
        EXPECT_TRUE(dialogs.takeTexts().isEmpty());
    }
}

// A stored amount of 0 or none gives no ratio: the row is not written.
TEST_F(ChangeAmountDialogsTest, ARowWithoutAnAmountIsNotScaled) {
    for (const MemberCase& c : Members) {
        for (const QVariant& amount : {QVariant(0.0), QVariant()}) {
            SCOPED_TRACE(std::string(c.name) + (amount.isValid() ? " at 0" : " without amount"));
            addRow(c, amount);
            auto form = open(c.member);
            type(*form, "2");
            click(*form, "cxButton3");
            EXPECT_EQ(dialogs.takeTexts(), QStringList{NoAmountMessage});
            EXPECT_FALSE(rows(c.member).editing());
            EXPECT_EQ(rows(c.member).value("Amount"), amount.isValid() ? QVariant(0.0) : QVariant());
            expectScaled(c, 1);
            if (c.member == Member::ListRow) dialogs.answerNo(); // 2 and 0 differ as whole numbers
            form->close();
            dialogs.takeTexts();
        }
    }
}

TEST_F(ChangeAmountDialogsTest, AStoredAutoSaveComesBackWithoutSaving) {
    for (const MemberCase& c : Members) {
        SCOPED_TRACE(c.name);
        addRow(c, 2.0);
        {
            auto form = open(c.member);
            child<QCheckBox>(*form, "cxCheckBox1")->setChecked(true);
            form->close();
        }
        int posts = 0;
        const db::Subscription counting = rows(c.member).on.afterPost.subscribe([&](db::DataSet&) { ++posts; });
        auto form = open(c.member);
        EXPECT_TRUE(child<QCheckBox>(*form, "cxCheckBox1")->isChecked());
        EXPECT_FALSE(child<QPushButton>(*form, "cxButton3")->isVisible());
        EXPECT_FALSE(child<QPushButton>(*form, "cxButton2")->isVisible());
        EXPECT_EQ(posts, 0);
        // Each accepted change is saved at once.
        child<pelmo::ui::SpinButton>(*form, "SpinButton3")->upButton()->click();
        EXPECT_EQ(posts, 1);
        EXPECT_DOUBLE_EQ(value(c, "Amount"), 3);
        expectScaled(c, 1.5);
        child<QCheckBox>(*form, "cxCheckBox1")->setChecked(false);
        form->close();
    }
}

TEST_F(ChangeAmountDialogsTest, TheListRowScalesOnlyAGramWeightItHas) {
    const MemberCase& c = Members[1];
    addRow(c, 2.0);
    data.ShopList.edit();
    data.ShopList.setValue("Grams", 0.0);
    data.ShopList.setValue("Notes", "fresh");
    data.ShopList.post();
    const QVariant person = data.ShopList.value("PersonKey");
    auto form = open(c.member);
    type(*form, "3");
    click(*form, "cxButton3");
    EXPECT_DOUBLE_EQ(value(c, "Amount"), 3);
    EXPECT_DOUBLE_EQ(value(c, "Grams"), 0);
    EXPECT_EQ(data.ShopList.value("Notes").toString(), "fresh");
    EXPECT_EQ(data.ShopList.value("PersonKey"), person);
    form->close();
}

// Closing the list row's dialog asks only when the amounts differ as whole numbers (halves to the
// even neighbour): 2 and 2.4 are both 2, 2.5 and 3.5 are 2 and 4.
TEST_F(ChangeAmountDialogsTest, TheListRowAsksAtClosingOnlyForAnotherWholeNumber) {
    struct Case {
        double stored;
        const char* typed;
        std::optional<bool> answer; // none: no question
        double kept;
    };
    const Case cases[] = {{2, "2.4", std::nullopt, 2}, {2.5, "3.5", false, 2.5}, {2.5, "3.5", true, 3.5}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.typed) + (k.answer ? (*k.answer ? " Yes" : " No") : ""));
        addRow(Members[1], k.stored);
        auto form = open(Member::ListRow);
        type(*form, k.typed);
        if (k.answer) *k.answer ? dialogs.answerYes() : dialogs.answerNo();
        click(*form, "cxButton4");
        EXPECT_EQ(dialogs.takeTexts(), k.answer ? QStringList{"Do you want to save this new amount to the current food?"}
                                        : QStringList{});
        EXPECT_DOUBLE_EQ(data.ShopList.value("Amount").toDouble(), k.kept);
        EXPECT_FALSE(data.ShopList.editing());
    }
}

// The recipe's totals wait while the dialog is open and run once as it closes, saved or not.
TEST_F(ChangeAmountDialogsTest, TheRecipeTotalsRunOnceAtClosing) {
    const MemberCase& c = Members[0];
    addRow(c, 1.0);
    EXPECT_DOUBLE_EQ(data.Recipe.value("Protein_g").toDouble(), 10);
    int totals = 0;
    const db::Subscription counting = data.Recipe.on.afterPost.subscribe([&](db::DataSet&) { ++totals; });
    for (int saves : {3, 0}) {
        SCOPED_TRACE(saves);
        totals = 0;
        auto form = open(c.member);
        EXPECT_EQ(data.RecipeTotalsSuspended, 1);
        for (int i = 0; i < saves; ++i) {
            child<pelmo::ui::SpinButton>(*form, "SpinButton3")->upButton()->click();
            click(*form, "cxButton3");
        }
        EXPECT_EQ(totals, 0);
        form->close();
        EXPECT_EQ(totals, 1);
        EXPECT_EQ(data.RecipeTotalsSuspended, 0);
    }
    EXPECT_DOUBLE_EQ(value(c, "Amount"), 4);
    EXPECT_DOUBLE_EQ(data.Recipe.value("Protein_g").toDouble(), 40);
}

// Saving the second of two ingredients changes that one, save after save: the dialog never moves
// the cursor, also as the recipe's controls come back after each save.
TEST_F(ChangeAmountDialogsTest, TheIngredientStaysTheRowChanged) {
    const MemberCase& c = Members[0];
    addRow(c, 1.0);
    data.RecipeDet.insert();
    data.RecipeDet.setValue("Food", "Rice");
    data.RecipeDet.setValue("Amount", 1.0);
    data.RecipeDet.setValue("Protein_g", 2.0);
    data.RecipeDet.post();
    auto form = open(c.member);
    for (int i = 0; i < 2; ++i) {
        child<pelmo::ui::SpinButton>(*form, "SpinButton3")->upButton()->click();
        click(*form, "cxButton3");
        EXPECT_EQ(data.RecipeDet.value("Food").toString(), "Rice");
    }
    form->close();
    ASSERT_TRUE(data.RecipeDet.locate("Food", "Rice"));
    EXPECT_DOUBLE_EQ(data.RecipeDet.value("Protein_g").toDouble(), 6);
    ASSERT_TRUE(data.RecipeDet.locate("Food", "Milk"));
    EXPECT_DOUBLE_EQ(data.RecipeDet.value("Protein_g").toDouble(), 10);
    EXPECT_DOUBLE_EQ(data.Recipe.value("Protein_g").toDouble(), 16);
}

} // namespace
