/*
 * Tests for the food database editor and the favorites food editor, driven through their widgets,
 * with results checked in the data module's tables. Each fixture installs scripted dialogs, so
 * message boxes are answered from a queued Yes or No and their texts are logged. Tests set or edit
 * the current record directly, read the page control's per-column editors, type keys, click the
 * navigator and close the window. Closing is how each test checks the save question and whether
 * the edit was posted or cancelled.
 */
#include "foods/food_database_editor.h"
#include "foods/food_editor_pages.h"

#include "datamodule/datamodule.h"
#include "platform/grid/navigator.h"
#include "platform/ui/scripted_dialogs.h"
#include "schema/schema.h"
#include "testsupport/child.h"
#include "testsupport/people.h"
#include "testsupport/test_program_folder.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using pelmo::test::child;
using pelmo::ui::ScriptedDialogs;

namespace {

// Compared whole against the dialog log, so any change to the editor's close question must be
// matched here word for word.
const QString CloseQuestion =
    "The canusda Food Database table has changes that are uncomitted. Do you want to save those changes?";

// Line edits give their text, combos their current text and spin boxes their formatted text. Any
// other widget gives "?", so an editor of an unexpected kind fails the comparison instead of
// passing as empty.
QString shown(QWidget* editor) {
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) return combo->currentText();
    if (auto* box = qobject_cast<QAbstractSpinBox*>(editor)) return box->text();
    return "?";
}

class FoodDatabaseEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests compare the whole dialog log, so the fixture stops at once if texts are already
        // logged when it starts.
        ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
        editor = std::make_unique<FoodDatabaseEditor>(module);
        editor->show();
    }

    QWidget* field(const QString& column) {
        return child<pelmo::foods::FoodEditorPages>(*editor, "cxPageControl1")->editor(column);
    }
    void type(const QString& column, const QString& text) {
        QWidget* target = field(column);
        // Keys for an editable combo go to its line edit, where the typed text is actually
        // entered.
        if (auto* combo = qobject_cast<QComboBox*>(target)) target = combo->lineEdit();
        QTest::keyClick(target, Qt::Key_End); // a box focused by the dialog has its text selected
        QTest::keyClicks(target, text);
    }

    // Members are built in declaration order, so the dialogs, the test folder and the module exist
    // before SetUp makes the editor. The editor is declared last and so destroyed first, never
    // outliving the module it was built on.
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule module;
    db::Query& foods = module.canusda;
    std::unique_ptr<FoodDatabaseEditor> editor;
};

TEST_F(FoodDatabaseEditorTest, EveryColumnButKeyHasOneEditorShowingItsValue) {
    foods.first();
    foods.edit();
    // Each value tests one display case. Vit_K_mcg 0.0004 shows "0.000", which is still within the
    // 0.0005 tolerance, and the null Sucrose_g must show an empty box.
    foods.setValue("Food_Code", 1234);
    foods.setValue("Fat_Total_Lipids_g", 5.125);
    foods.setValue("Glycemic_Index", 55.0);
    foods.setValue("Vit_K_mcg", 0.0004);
    foods.setValue("Sucrose_g", QVariant());
    foods.post();

    int editors = 0;
    for (const db::FieldDef& def : pelmo::schema::component("canusda").fields) {
        SCOPED_TRACE(qPrintable(def.name));
        const QList<QWidget*> named = editor->findChildren<QWidget*>(def.name);
        // The key column is the only one with no editor; every other column must have exactly one
        // widget named after it.
        if (def.name == "Key") {
            EXPECT_TRUE(named.isEmpty());
            continue;
        }
        ASSERT_EQ(named.size(), 1);
        EXPECT_EQ(named[0], field(def.name));
        ++editors;
        const db::Field& value = foods.fieldByName(def.name);
        const QString text = shown(named[0]);
        if (value.isNull())
            EXPECT_EQ(text, "");
        else if (def.type == db::FieldType::Float)
            EXPECT_NEAR(text.toDouble(), value.asFloat(), 0.0005) << qPrintable(text); // "#.000"
        else
            EXPECT_EQ(text, value.asString());
    }
    // 161 editors, one for each schema column except Key.
    EXPECT_EQ(editors, 161);
    EXPECT_EQ(child<QLabel>(*editor, "cxDBLabel1")->text(), foods.fieldByName("Food").asString());

    struct Caption {
        const char* column;
        const char* caption;
    };
    for (const Caption& c : {Caption{"Food", "Food Name"}, Caption{"Fat_Total_Lipids_g", "Total Fats g"},
                             Caption{"Fibre_Total_Diet_g", "Fibre Total Diet g"}}) {
        auto* label = editor->findChild<QLabel*>(QString("Label_") + c.column);
        ASSERT_TRUE(label) << c.column;
        EXPECT_EQ(label->text(), c.caption);
    }
    // Computed columns are shown read-only, with a tooltip.
    for (const char* derived : {"Atkins_Carbs", "Glycemic_Load", "Pot_Renal_Acid_Load"}) {
        auto* edit = qobject_cast<QLineEdit*>(field(derived));
        ASSERT_TRUE(edit) << derived;
        EXPECT_TRUE(edit->isReadOnly()) << derived;
        EXPECT_FALSE(edit->toolTip().isEmpty()) << derived;
    }
    EXPECT_FALSE(field("Glycemic_Index")->property("readOnly").toBool());
    EXPECT_TRUE(qobject_cast<QComboBox*>(field("Unit"))->findText("quart ") >= 0);
    EXPECT_EQ(editor->focusWidget(), field("Food"));
}

TEST_F(FoodDatabaseEditorTest, ALongUnitShowsFromItsStart) {
    const QString unit = QStringLiteral("cup, quartered or chopped");
    foods.first();
    foods.edit();
    foods.setValue("Unit", unit);
    foods.post();
    // Runs pending events before the box is read, so anything the editor queued on the post has
    // taken effect.
    QCoreApplication::processEvents();
    auto* box = qobject_cast<QComboBox*>(field("Unit"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->currentText(), unit);
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 0) << "the start of the unit shows, not \"d or chopped\"";
}

TEST_F(FoodDatabaseEditorTest, ANewFoodIsCustomAndStoredWithItsGroupInLowerCase) {
    const int before = foods.recordCount();
    // Insert puts the query in edit mode on a new row, whose Source already shows CUSTOM.
    child<grid::Navigator>(*editor, "cxDBNavigator1")->click(grid::Navigator::Insert);
    ASSERT_TRUE(foods.editing());
    EXPECT_EQ(shown(field("Source")), "CUSTOM");

    // 100 characters are typed, but only 76 are stored because of the name box's length limit.
    type("Food", QString(100, 'q'));
    type("Food_Group", "Dairy");
    type("Grams_g", "100");
    type("Carbohydrates_g", "10");
    type("Fibre_Total_Diet_g", "3");
    child<grid::Navigator>(*editor, "cxDBNavigator1")->click(grid::Navigator::Post);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    ASSERT_FALSE(foods.editing());
    EXPECT_EQ(foods.recordCount(), before + 1);

    ASSERT_TRUE(foods.locate("Food", QString(76, 'q'))) << "the name box takes 76 characters";
    EXPECT_EQ(foods.fieldByName("Source").asString(), "CUSTOM");
    EXPECT_EQ(foods.fieldByName("Food_Group").asString(), "dairy");
    // Atkins carbs here are carbohydrates minus fibre: 10 − 3 = 7, shown with three decimals.
    EXPECT_EQ(shown(field("Atkins_Carbs")), "7.000") << "in the column's display format";

    // Refills the group list from the table, which must now include the lower-case group just
    // stored.
    editor->prepareToShow();
    EXPECT_GE(qobject_cast<QComboBox*>(field("Food_Group"))->findText("dairy"), 0);
    EXPECT_EQ(shown(field("Food_Group")), "dairy") << "refilling the list keeps the row's group";
}

TEST_F(FoodDatabaseEditorTest, ClosingWithAChangeAsksFirst) {
    foods.first();
    const QString food = foods.fieldByName("Food").asString();
    // Typing starts an edit of the first food; End keeps its name and appends "zz".
    type("Food", "zz");
    ASSERT_TRUE(foods.editing());
    // The answer is queued before close because the question is asked while close runs. No cancels
    // the edit.
    dialogs.answerNo();
    editor->close();
    EXPECT_EQ(dialogs.texts(), QStringList{CloseQuestion});
    EXPECT_FALSE(foods.editing());
    EXPECT_EQ(foods.fieldByName("Food").asString(), food);

    editor->show();
    type("Food", "zz");
    // Yes posts the edit, so the stored name ends in "zz".
    dialogs.answerYes();
    editor->close();
    EXPECT_FALSE(foods.editing());
    EXPECT_EQ(foods.fieldByName("Food").asString(), food + "zz");

    // The log is cleared so that only the questions asked by the next close are counted.
    dialogs.clearLog();
    editor->show();
    editor->close();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << "nothing to save, nothing asked";
}

} // namespace

namespace {

class FavoritesFoodEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
        // Two people are added so that the insert below can find Bob as the current person.
        for (const char* name : {"Ann", "Bob"}) {
            pelmo::test::addPerson(module, name);
        }
    }
    // Leaves the dialog log empty when each favorites test ends.
    void TearDown() override { dialogs.clearLog(); }

    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule module;
    db::Table& favs = module.Favorites;
};

TEST_F(FavoritesFoodEditorTest, EditsTheFavoritesWithTheirOwnWordingAndRefusesAnEmptyListFirst) {
    // Built inside the test, so the editor is destroyed before the fixture's module.
    FavoriteFoodEditor editor(module);
    editor.show();
    EXPECT_EQ(editor.windowTitle(), "Add or Edit a Food in the Favorites Food Database");
    auto* navigator = child<grid::Navigator>(editor, "cxNavigator1");
    auto* pages = child<pelmo::foods::FoodEditorPages>(editor, "cxPageControl1");
    EXPECT_EQ(child<QLabel>(editor, "Label6")->text(), "Whose Favorites?");
    EXPECT_EQ(pages->foodName()->maxLength(), 255);
    EXPECT_TRUE(editor.windowFlags() & Qt::WindowMinimizeButtonHint);

    // No favorite at all: the favorites' refusal, not the gram weight's.
    ASSERT_TRUE(favs.isEmpty());
    // Clicked while the favorites table is empty, the button yields exactly one message.
    child<QPushButton>(editor, "cxButton2")->click();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("Before you can use the \"Percent Daily Value Editor\", you must have"));

    // A "+" row belongs to the people table's current person.
    ASSERT_TRUE(module.PersonDB.locate("Person", "Bob"));
    navigator->click(grid::Navigator::Insert);
    ASSERT_TRUE(favs.editing());
    EXPECT_EQ(shown(pages->editor("Source")), "CUSTOM");
    QTest::keyClicks(pages->foodName(), "Oat cakes");
    favs.setValue("Food_Group", "My Snacks");
    favs.setValue("Grams_g", 40.0);
    navigator->click(grid::Navigator::Post);
    ASSERT_FALSE(favs.editing());
    // The new favorite takes its Person from the PersonDB row located just before the insert.
    EXPECT_EQ(favs.value("Person").toString(), "Bob");
    EXPECT_EQ(favs.value("Food").toString(), "Oat cakes");
    EXPECT_EQ(child<QLabel>(editor, "cxDBLabel1")->text(), "Bob");
    editor.prepareToShow();
    EXPECT_GE(pages->foodGroup()->findText("my snacks"), 0) << "the favorites' own groups";

    dialogs.clearLog();
    favs.edit();
    favs.setValue("Food", "Rice cakes");
    // No cancels the renamed favorite, so Food goes back to the posted "Oat cakes".
    dialogs.answerNo();
    editor.close();
    EXPECT_EQ(dialogs.texts(), QStringList{"The Favorites Food Database table has changes that are uncomitted. "
                                           "Do you want to save those changes?"});
    EXPECT_EQ(favs.value("Food").toString(), "Oat cakes");
}

} // namespace
