/*
 * Tests the dialog that changes the saved amount of a favorite food. The fixture adds the person
 * Ann and posts one favorite: 2 cups of lentils with set nutrient values. One test saves a new
 * amount and checks the scaled nutrients and the recomputed derived columns. The other checks that
 * refused steps show their own messages, and that closing the dialog asks nothing.
 */
#include "foods/change_amount_of_favorite.h"

#include "datamodule/datamodule.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/spin_button.h"
#include "testsupport/people.h"
#include "testsupport/test_program_folder.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using pelmo::ui::ScriptedDialogs;

namespace {

class ChangeFavoriteAmountTest : public ::testing::Test {
protected:
    void SetUp() override {
        pelmo::test::addPerson(data, "Ann");
        favs.append();
        favs.setValue("Person", "Ann");
        favs.setValue("Food", "Lentils");
        favs.setValue("Unit", "cup");
        favs.setValue("Amount", 2.0);
        // The values are chosen so that scaling by 3/2 stays exact: for example, 400 becomes 600
        // grams and 30 becomes 45 grams of protein.
        const std::pair<const char*, double> values[] = {
            {"Grams_g", 400},       {"Protein_g", 30},   {"Carbohydrates_g", 80}, {"Fibre_Total_Diet_g", 20},
            {"Glycemic_Index", 30}, {"Phosphorus_mg", 100}, {"Potassium_mg", 200}, {"Magnesium_mg", 10},
            {"Calcium_mg", 20}};
        for (const auto& [column, value] : values)
            favs.setValue(column, value);
        favs.post();
    }
    // A missing widget records a test failure, and the helper returns null.
    template <class T> T* child(QWidget& form, const char* name) {
        T* widget = form.findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Reads the favorite table's current record, which is the one posted in SetUp.
    double value(const char* column) { return favs.fieldByName(column).asFloat(); }

    // The dialogs are installed before the data module is built.
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule data;
    db::Table& favs = data.Favorites;
};

// 2 cups saved at 3: every nutrient by 3/2, the food's own index kept, the derived columns worked out
// again from the scaled values.
TEST_F(ChangeFavoriteAmountTest, SaveRescalesTheFavoriteAndItsPostRecomputesTheDerivedColumns) {
    grid::GridView view(grid::ViewKind::Banded);
    ChangeFavoriteAmountDialog form(data, &view);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Change Amount of Food");
    EXPECT_EQ(child<QGroupBox>(form, "cxGroupBox1")->title(), "Current Favorite Food ");
    EXPECT_FALSE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    bool frozenWhilePosting = false;
    // At the moment of the post, records whether the grid is not redrawing and the table's
    // controls are off. The subscription lives in a local for the whole click.
    db::Subscription seen = favs.on.afterPost.subscribe(
        [&](db::DataSet&) { frozenWhilePosting = view.updating() && favs.controlsDisabled(); });
    child<QDoubleSpinBox>(form, "cxSpinEdit1")->setValue(3);
    child<QPushButton>(form, "cxButton3")->click();
    EXPECT_TRUE(frozenWhilePosting);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    EXPECT_FALSE(favs.editing());
    EXPECT_DOUBLE_EQ(value("Amount"), 3);
    EXPECT_DOUBLE_EQ(value("Protein_g"), 45);
    EXPECT_DOUBLE_EQ(value("Grams_g"), 600);
    EXPECT_DOUBLE_EQ(value("Glycemic_Index"), 30);
    // Atkins carbs are 120 − 30 = 90, from carbs 80·1.5 and fibre 20·1.5. The glycemic load is
    // 90·30/100 = 27. The renal acid load uses protein 45, phosphorus 150, potassium 300,
    // magnesium 15 and calcium 30.
    EXPECT_NEAR(value("Atkins_Carbs"), 90, 1e-9);
    EXPECT_NEAR(value("Glycemic_Load"), 90 * 30 / 100.0, 1e-9);
    EXPECT_NEAR(value("Pot_Renal_Acid_Load"), 0.49 * 45 + 0.037 * 150 - 0.021 * 300 - 0.026 * 15 - 0.013 * 30,
                1e-9);
    EXPECT_FALSE(view.updating() || favs.controlsDisabled()) << "both redraw again after the save";
}

// A refused step down says the favorites' own words; closing never asks, and a step left unsaved
// leaves the favorite in edit for the Favorites window to settle.
TEST_F(ChangeFavoriteAmountTest, StepsSayTheirOwnRefusalsAndClosingDoesNotAsk) {
    {
        // A null grid view is passed to the dialog.
        ChangeFavoriteAmountDialog form(data, nullptr);
        form.show();
        child<pelmo::ui::SpinButton>(form, "SpinButton1")->downButton()->click();
        child<pelmo::ui::SpinButton>(form, "SpinButton2")->downButton()->click();
        // The two refusals differ only by the trailing "!" of the second message.
        EXPECT_EQ(dialogs.texts(),
                  (QStringList{"Amount cannot be zero or less than zero. Subtract a smaller amount",
                               "Amount cannot be zero or less than zero. Subtract a smaller amount!"}));
        child<pelmo::ui::SpinButton>(form, "SpinButton4")->upButton()->click();
        // ScriptedDialogs throws on a question that has no scripted answer, so the test also
        // proves that closing asks nothing.
        child<QPushButton>(form, "cxButton4")->click(); // no scripted answer: a question would throw
        EXPECT_FALSE(form.isVisible());
    }
    // Once the dialog is destroyed, the favorite is still in edit, and its Amount still reads 2.
    EXPECT_TRUE(favs.editing());
    EXPECT_DOUBLE_EQ(value("Amount"), 2);
    EXPECT_TRUE(QFile::exists(folder.path() + "/pm146calcfav.ini"));
}

} // namespace
