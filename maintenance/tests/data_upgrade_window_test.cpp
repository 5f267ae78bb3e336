/*
 * Tests the window that brings stored food rows up to date from a food table, with a fixture that
 * adds person Ann, one canusda food and two Favorites rows differing only in Amount.
 * ScriptedDialogs supplies the answers to each question and records each message shown. Runs are
 * started by clicking the window's buttons. Cancelling or closing mid-run is simulated from an
 * afterPost subscription on Favorites, so it fires while the run is in progress. Results are read
 * back from the Memo1 report and the Favorites rows.
 */
#include "maintenance/data_upgrade_window.h"

#include "datamodule/datamodule.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/child.h"
#include "testsupport/people.h"
#include "testsupport/test_program_folder.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using pelmo::test::child;
using pelmo::ui::ScriptedDialogs;

namespace {

class DataUpgradeWindowTest : public ::testing::Test {
protected:
    // The canusda food carries 10 g protein per 100 g. Each favorite holds 50 g with 1 g protein,
    // so an upgraded row should hold 5 g.
    void SetUp() override {
        pelmo::test::addPerson(data, "Ann");
        data.canusda.append();
        data.canusda.setValue("Food", "Oats");
        data.canusda.setValue("Source", "USDA 28");
        data.canusda.setValue("Grams_g", 100);
        data.canusda.setValue("Protein_g", 10);
        data.canusda.post();
        for (double amount : {1, 2}) {
            data.Favorites.append();
            data.Favorites.setValue("Food", "Oats");
            data.Favorites.setValue("Source", "USDA 28");
            data.Favorites.setValue("Grams_g", 50);
            data.Favorites.setValue("Protein_g", 1);
            data.Favorites.setValue("Amount", amount);
            data.Favorites.post();
        }
    }
    // Splits the report into lines so tests can compare its tail line by line.
    QStringList memo() const { return child<QPlainTextEdit>(form, "Memo1")->toPlainText().split('\n'); }
    // Amounts 1 and 2 are unique, so locating by Amount selects exactly one of the two fixture
    // rows.
    double protein(double amount) {
        data.Favorites.locate("Amount", amount);
        return data.Favorites.value("Protein_g").toDouble();
    }

    // Members are built in declaration order, so the dialogs, the program folder, the data and the
    // counter all exist before the form that uses them is constructed.
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule data;
    int allFoodsShown = 0;
    // The single service callback counts how often the window asks to show all foods.
    DataUpgradeWindow form{data, {[this] { ++allFoodsShown; }}};
};

// While idle, each run's start buttons and options are enabled and its cancel button (cxButton3,
// cxButton6, cxButton9) is hidden.
TEST_F(DataUpgradeWindowTest, IdleEveryRunIsOfferedAndNoCancel) {
    for (const char* name : {"cxButton1", "cxButton2", "cxCheckBox1", "CheckBox1", "cxButton4", "cxButton5",
                             "cxCheckBox2", "CheckBox2", "cxButton7", "cxButton8", "cxCheckBox3", "CheckBox3"})
        EXPECT_TRUE(child<QWidget>(form, name)->isEnabled()) << name;
    for (const char* name : {"cxButton3", "cxButton6", "cxButton9"})
        EXPECT_TRUE(child<QWidget>(form, name)->isHidden()) << name;
    EXPECT_EQ(child<QWidget>(form, "Panel1")->palette().color(QPalette::Window), QColor(255, 238, 187));
    EXPECT_EQ(child<QWidget>(form, "GroupBox2")->palette().color(QPalette::Window), QColor(192, 220, 192));
}

// A No to the confirmation stops before any row is touched. cxButton1 then shows only the
// question, while cxButton5 adds "Cancelled...".
TEST_F(DataUpgradeWindowTest, NoToTheQuestionChangesNothing) {
    dialogs.answerNo();
    child<QPushButton>(form, "cxButton1")->click();
    EXPECT_EQ(dialogs.texts().size(), 1) << "the question only";
    dialogs.answerNo();
    child<QPushButton>(form, "cxButton5")->click();
    EXPECT_EQ(dialogs.texts().last(), "Cancelled...") << "a recipe run says so";
    EXPECT_EQ(allFoodsShown, 0);
    EXPECT_TRUE(child<QPlainTextEdit>(form, "Memo1")->toPlainText().isEmpty());
    EXPECT_DOUBLE_EQ(protein(1), 1);
}

TEST_F(DataUpgradeWindowTest, CancelDuringTheFirstRowEndsTheRunWithItsReport) {
    // Clicking cancel right after the first row is posted leaves that row updated (protein 5) and
    // the second untouched (protein 1). The report counts 0 processed and 1 updated.
    const db::Subscription clickCancel = data.Favorites.on.afterPost.subscribe(
        [this](db::DataSet&) { child<QPushButton>(form, "cxButton3")->click(); });
    dialogs.answerYes();
    child<QPushButton>(form, "cxButton1")->click();

    EXPECT_EQ(allFoodsShown, 1);
    EXPECT_EQ(dialogs.texts().last(), "Done. ");
    EXPECT_EQ(memo().mid(memo().size() - 5),
              QStringList({" ****  UPDATE INCOMPLETE! JOB WAS CANCELLED ****", " ",
                           "Total number of Favorites records processed: 0",
                           "Total number of Favorites records updated: 1", "*** END OF REPORT ***"}));
    EXPECT_DOUBLE_EQ(protein(1), 5);
    EXPECT_DOUBLE_EQ(protein(2), 1);
    EXPECT_TRUE(child<QWidget>(form, "cxButton3")->isHidden());
    EXPECT_TRUE(child<QWidget>(form, "cxButton1")->isEnabled());
}

TEST_F(DataUpgradeWindowTest, ClosingDuringARunCancelsItAndClosesOnceItEnded) {
    form.show();
    const db::Subscription closeWindow =
        data.Favorites.on.afterPost.subscribe([this](db::DataSet&) { form.close(); });
    // With CheckBox1 checked, the report is expected to leave out successful rows.
    child<QCheckBox>(form, "CheckBox1")->setChecked(true);
    dialogs.answerYes();
    child<QPushButton>(form, "cxButton2")->click();

    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(dialogs.texts().last(), "Done. ");
    EXPECT_TRUE(memo().contains(" ****  UPDATE INCOMPLETE! JOB WAS CANCELLED ****"));
    EXPECT_FALSE(memo().contains("UPDATED FROM FOOD DB: Ann USDA 28 Oats")) << "only failures";
    EXPECT_DOUBLE_EQ(protein(2), 1);
}

// UpgradeRunView buffers logged lines. poll writes them only once the interval has passed, while
// flush writes them at once, each line as its own block.
TEST(UpgradeRunView, LinesWaitForTheIntervalOrAFlushAndGoInTogether) {
    QPlainTextEdit memo;
    {
        pelmo::maintenance::UpgradeRunView slow(memo, std::chrono::hours(1));
        slow.log("one");
        slow.log("two");
        slow.poll();
        EXPECT_TRUE(memo.toPlainText().isEmpty()) << "the interval has not passed";
        slow.flush();
        EXPECT_EQ(memo.toPlainText(), "one\ntwo");
        EXPECT_EQ(memo.blockCount(), 2);
    }
    // A zero interval lets the first poll write straight away, appending after the earlier lines.
    pelmo::maintenance::UpgradeRunView quick(memo, std::chrono::milliseconds(0));
    quick.log("three");
    quick.poll();
    EXPECT_EQ(memo.toPlainText(), "one\ntwo\nthree");
}

// The scripted colour is applied to Panel3 and to both of its group boxes.
TEST_F(DataUpgradeWindowTest, APanelTakesTheColourChosenByADoubleClickWithItsGroupBoxes) {
    dialogs.answerColor(QColor(10, 20, 30));
    form.pickRecipesColor();
    for (const char* name : {"Panel3", "GroupBox3", "GroupBox6"})
        EXPECT_EQ(child<QWidget>(form, name)->palette().color(QPalette::Window), QColor(10, 20, 30)) << name;
}

} // namespace
