#include "testsupport/meal_day_fixture.h"

#include "app/change_amount_of_food.h"
#include "app/recalibrate_meal.h"
#include "platform/ui/spin_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <cmath>
#include <functional>

using pelmo::app::recalibrateMeal;
using pelmo::ui::SpinButton;

namespace {

const QString ZeroSaveMessage = QStringLiteral("The value cannot be zero or less than zero. No update performed.");

// Columns scaled with the amount in the fixture rows, the food's own index (never scaled) and a
// column left empty (stays empty).
const std::map<QString, double> Scaled = {{"Grams_g", 100},   {"Protein_g", 10},       {"Carbohydrates_g", 20},
                                          {"Fibre_Total_Diet_g", 4}, {"Calcium_mg", 10}, {"Magnesium_mg", 10},
                                          {"Phosphorus_mg", 100}, {"Potassium_mg", 100}};

class ChangeAmountTest : public pelmo::test::MealDayTest {
public: // the cases' steps drive the dialog through these

    // A food of the current day with the fixture's nutrients at `amount`; `overrides` replace them.
    void addFood(const QString& meal, const QString& food, const QVariant& amount,
                 std::map<QString, QVariant> overrides = {}, int minute = 0) {
        std::map<QString, QVariant> row = {
            {"Meal", meal},
            {"Time", QDateTime(QDate(2024, 3, 5), QTime(8, minute), Qt::UTC)},
            {"Food", food},
            {"Unit", "cup"},
            {"Amount", amount},
            {"Glycemic_Index", 50.0},
            {"Water_g", QVariant()},
        };
        for (const auto& [column, value] : Scaled)
            row[column] = value;
        for (const auto& [column, value] : overrides)
            row[column] = value;
        writeRow(data.Meals, row, true);
    }
    double value(const char* column) { return data.Meals.fieldByName(column).asFloat(); }
    bool locateFood(const QString& food) { return data.Meals.locate("Food", food); }
    // Every scaled column at `factor` times the fixture's value, the index as it was, empty stays empty
    // and the derived load recomputed from the scaled carbohydrate.
    void expectScaled(double factor) {
        for (const auto& [column, base] : Scaled)
            EXPECT_NEAR(data.Meals.fieldByName(column).asFloat(), base * factor, 1e-9 * base * factor)
                << column.toStdString();
        EXPECT_EQ(value("Glycemic_Index"), 50.0);
        EXPECT_TRUE(data.Meals.fieldByName("Water_g").isNull());
        EXPECT_NEAR(value("Glycemic_Load"), (20 - 4) * factor * 50 / 100, 1e-9 * factor);
    }

    template <class T> T* child(QWidget& form, const char* name) {
        T* widget = form.findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void up(QWidget& form, const char* button) { child<SpinButton>(form, button)->upButton()->click(); }
    void down(QWidget& form, const char* button) { child<SpinButton>(form, button)->downButton()->click(); }
    void type(QWidget& form, const QString& text) { child<QDoubleSpinBox>(form, "cxSpinEdit1")->findChild<QLineEdit*>()->setText(text); }
    double editor(QWidget& form) { return child<QDoubleSpinBox>(form, "cxSpinEdit1")->value(); }
    void click(QWidget& form, const char* button) { child<QPushButton>(form, button)->click(); }
};

// The whole road of a change: steps or typing, then Save; each column follows by new amount over the
// stored amount (not over its two-decimal display).
TEST_F(ChangeAmountTest, SaveScalesTheRowByTheNewAmountOverTheStoredOne) {
    struct Case {
        const char* name;
        double start;
        QString shown; // the current amount as the group box shows it
        std::function<void(ChangeAmountTest&, ChangeFoodAmountDialog&)> change;
        double amount;
        QStringList messages;
    };
    const Case cases[] = {
        {"two steps of 100",
         1,
         "1.00",
         [](ChangeAmountTest& t, ChangeFoodAmountDialog& f) {
             t.up(f, "SpinButton1");
             t.up(f, "SpinButton1");
         },
         201,
         {}},
        {"a third shown as .33",
         0.333,
         ".33",
         [](ChangeAmountTest& t, ChangeFoodAmountDialog& f) { t.type(f, "0.666"); },
         0.666,
         {}},
        {"tenths and hundredths add exactly; 10 less is refused",
         2,
         "2.00",
         [](ChangeAmountTest& t, ChangeFoodAmountDialog& f) {
             for (int i = 0; i < 3; ++i)
                 t.up(f, "SpinButton4");
             t.down(f, "SpinButton5");
             t.up(f, "SpinButton3");
             t.down(f, "SpinButton2");
         },
         3.29,
         {"Amount cannot be zero or less than zero. Please subtract a smaller amount."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addFood("1 Breakfast", c.name, c.start);
        dialogs.clearLog();
        ChangeFoodAmountDialog form(data);
        form.show();
        // A dialog of its window, above it only: never above other programs' windows.
        EXPECT_FALSE(form.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(form.windowType(), Qt::Dialog);
        EXPECT_EQ(child<QLabel>(form, "cxDBLabel1")->text(), c.shown);
        c.change(*this, form);
        EXPECT_DOUBLE_EQ(editor(form), c.amount);
        click(form, "cxButton3");
        EXPECT_EQ(dialogs.texts(), c.messages);
        EXPECT_FALSE(data.Meals.editing());
        EXPECT_DOUBLE_EQ(value("Amount"), c.amount);
        EXPECT_DOUBLE_EQ(form.lastSavedAmount(), c.amount);
        expectScaled(c.amount / c.start);
        click(form, "cxButton4"); // unchanged since the save: closes without a question
        EXPECT_FALSE(form.isVisible());
    }
}

// What the dialog refuses leaves the stored row as it was.
TEST_F(ChangeAmountTest, RefusalsLeaveTheRowAsItWas) {
    struct Case {
        const char* name;
        QVariant start;
        std::map<QString, QVariant> overrides;
        std::function<void(ChangeAmountTest&, ChangeFoodAmountDialog&)> change;
        QStringList messages;
        double editorAfter;
    };
    const auto stepThenSave = [](const char* button) {
        return [button](ChangeAmountTest& t, ChangeFoodAmountDialog& f) {
            t.up(f, button);
            t.click(f, "cxButton3");
        };
    };
    const QString noAmount = QStringLiteral("The current amount is zero or empty. No update performed.");
    const int protein = data.Meals.fieldByName("Protein_g").index();
    const Case cases[] = {
        {"the fifth step of 1 down from 5",
         5.0,
         {},
         [](ChangeAmountTest& t, ChangeFoodAmountDialog& f) {
             for (int i = 0; i < 5; ++i)
                 t.down(f, "SpinButton3");
         },
         {"Amount cannot be zero or less than zero. Please subtract a smaller amount."},
         1},
        {"a hundredth below its own step",
         0.01,
         {},
         [](ChangeAmountTest& t, ChangeFoodAmountDialog& f) { t.down(f, "SpinButton5"); },
         {"Amount cannot be zero or less than zero. Subtract a smaller amount!"},
         0.01},
        {"a typed -3 is 0, and 0 is not saved",
         5.0,
         {},
         [](ChangeAmountTest& t, ChangeFoodAmountDialog& f) {
             t.type(f, "-3");
             EXPECT_EQ(t.editor(f), 0);
             t.click(f, "cxButton3");
         },
         {ZeroSaveMessage},
         5},
        {"a stored amount of 0", 0.0, {}, stepThenSave("SpinButton3"), {noAmount}, 1},
        {"no stored amount", QVariant(), {}, stepThenSave("SpinButton3"), {noAmount}, 1},
        {"a column that overflows",
         1.0,
         {{"Protein_g", 1e308}},
         stepThenSave("SpinButton1"),
         {QStringLiteral("ERROR: i is %1 meals is Protein_g").arg(protein)},
         101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addFood("1 Breakfast", c.name, c.start, c.overrides);
        std::vector<QVariant> before;
        for (int i = 0; i < data.Meals.fieldCount(); ++i)
            before.push_back(data.Meals.field(i).value());
        dialogs.clearLog();
        ChangeFoodAmountDialog form(data);
        form.show();
        c.change(*this, form);
        EXPECT_EQ(dialogs.texts(), c.messages);
        EXPECT_DOUBLE_EQ(editor(form), c.editorAfter);
        // A new amount still unsaved is asked about at the close; No drops the pending edit.
        const bool asks = c.editorAfter != c.start.toDouble();
        if (asks) dialogs.answerNo();
        form.close();
        EXPECT_EQ(dialogs.pendingAnswers(), 0);
        EXPECT_FALSE(data.Meals.editing());
        for (int i = 0; i < data.Meals.fieldCount(); ++i)
            EXPECT_EQ(data.Meals.field(i).value(), before[size_t(i)]) << data.Meals.field(i).name().toStdString();
    }
}

// Auto Save posts every accepted change at once and comes back ticked, with the save buttons hidden,
// without saving anything as the dialog opens.
TEST_F(ChangeAmountTest, AutoSavePostsEachStepAndReturnsTickedWithoutSaving) {
    addFood("1 Breakfast", "Oats", 2.0);
    {
        ChangeFoodAmountDialog form(data);
        form.show();
        child<QCheckBox>(form, "cxCheckBox1")->click();
        EXPECT_TRUE(child<QPushButton>(form, "cxButton3")->isHidden());
        EXPECT_TRUE(child<QPushButton>(form, "cxButton2")->isHidden());
        up(form, "SpinButton3");
        EXPECT_FALSE(data.Meals.editing());
        EXPECT_EQ(value("Amount"), 3.0);
        up(form, "SpinButton4");
        EXPECT_EQ(value("Amount"), 3.1);
        expectScaled(3.1 / 2);
        form.close(); // nothing asked with Auto Save
    }
    const int rebuilds = mainWindow.dototals;
    ChangeFoodAmountDialog form(data);
    form.show();
    EXPECT_TRUE(child<QCheckBox>(form, "cxCheckBox1")->isChecked());
    EXPECT_TRUE(child<QPushButton>(form, "cxButton3")->isHidden());
    EXPECT_TRUE(child<QPushButton>(form, "cxButton2")->isHidden());
    EXPECT_EQ(mainWindow.dototals, rebuilds) << "opening saved";
    EXPECT_FALSE(data.Meals.editing());
    // A refused 0 puts the last saved amount back, and that is no change to save.
    type(form, "0");
    EXPECT_EQ(dialogs.texts(), QStringList{ZeroSaveMessage});
    EXPECT_DOUBLE_EQ(editor(form), 3.1);
    EXPECT_EQ(value("Amount"), 3.1);
}

// The title bar shows the whole caption: its text in the bold title font, beside the window's icon,
// its buttons and frame, fits the width the dialog opens at.
TEST_F(ChangeAmountTest, TheWholeCaptionFitsTheWindow) {
    addFood("1 Breakfast", "Oats", 2.0);
    ChangeFoodAmountDialog form(data);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Change Amount of Current Food"));
    QFont titleFont = form.font();
    titleFont.setBold(true);
    const int captionWidth = QFontMetrics(titleFont).horizontalAdvance(form.windowTitle());
    EXPECT_GE(form.minimumWidth(), captionWidth + 120) << form.width();
    EXPECT_GE(form.width(), form.minimumWidth());
    form.close();
}

// Closed without Auto Save, any unsaved new amount is asked about, however the window closes; the
// same amount closes silently and leaves the row alone.
TEST_F(ChangeAmountTest, ClosingAsksAboutAnUnsavedAmount) {
    struct Case {
        const char* name;
        QString typed;
        std::function<void(ChangeFoodAmountDialog&)> close;
        std::optional<bool> answer; // none: no question
        double amount;
    };
    const Case cases[] = {
        {"2.3 and Exit, Yes", "2.3",
         [](ChangeFoodAmountDialog& f) { f.findChild<QPushButton*>("cxButton4")->click(); }, true, 2.3},
        {"3 and the close box, No", "3", [](ChangeFoodAmountDialog& f) { f.close(); }, false, 2},
        {"2.01 and Escape, No", "2.01", [](ChangeFoodAmountDialog& f) { f.reject(); }, false, 2},
        {"unchanged", "2", [](ChangeFoodAmountDialog& f) { f.close(); }, std::nullopt, 2},
        {"Enter saves and closes", "2.5",
         [](ChangeFoodAmountDialog& f) {
             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QApplication::sendEvent(f.findChild<QDoubleSpinBox*>("cxSpinEdit1"), &enter);
         },
         std::nullopt, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addFood("1 Breakfast", c.name, 2.0);
        dialogs.clearLog();
        ChangeFoodAmountDialog form(data);
        form.show();
        type(form, c.typed);
        if (c.answer) *c.answer ? dialogs.answerYes() : dialogs.answerNo();
        c.close(form);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(dialogs.pendingAnswers(), 0);
        EXPECT_EQ(dialogs.texts(),
                  c.answer ? QStringList{"Do you want to save this new amount to the current food?"} : QStringList{});
        EXPECT_FALSE(data.Meals.editing());
        EXPECT_DOUBLE_EQ(value("Amount"), c.amount);
        expectScaled(c.amount / 2);
    }
}

class RecalibrateMealTest : public ChangeAmountTest {
protected:
    void SetUp() override {
        ChangeAmountTest::SetUp();
        addFood("1 Breakfast", "Toast", 1.0);
        addFood("2 Lunch", "Apple", 1.0, {}, 1);
        addFood("2 Lunch", "Bread", 2.0, {}, 2);
        addFood("2 Lunch", "Cheese", 3.0, {}, 3);
        locateFood("Bread");
        dialogs.clearLog();
    }
    // The day's foods as "food amount", in row order.
    QStringList amounts() {
        QStringList rows;
        db::BookmarkGuard back(data.Meals);
        for (data.Meals.first(); !data.Meals.eof(); data.Meals.next())
            rows << data.Meals.fieldByName("Food").asString() + " " + QString::number(value("Amount"));
        return rows;
    }
    void expectReleased() {
        EXPECT_EQ(data.SuppressTotals, 0);
        EXPECT_EQ(mainWindow.bulkChanges, 0);
        EXPECT_FALSE(data.Meals.controlsDisabled());
    }
};

// A press scales the chosen meal's rows (nutrients, amounts, derived columns) and no other, rebuilds
// the totals once, and leaves the meal's first row current; a decrease is no inverse of an increase.
TEST_F(RecalibrateMealTest, APressScalesEveryFoodOfTheMealOnly) {
    const int rebuilds = mainWindow.dototals;
    EXPECT_EQ(recalibrateMeal(data, "2 Lunch", 1.1), 3);
    EXPECT_EQ(amounts(), (QStringList{"Toast 1", "Apple 1.1", "Bread 2.2", "Cheese 3.3"}));
    EXPECT_EQ(data.Meals.fieldByName("Food").asString(), "Apple");
    EXPECT_EQ(mainWindow.dototals, rebuilds + 1);
    expectReleased();
    for (const char* food : {"Apple", "Bread", "Cheese"}) {
        locateFood(food);
        expectScaled(1.1);
    }
    locateFood("Toast");
    expectScaled(1);

    EXPECT_EQ(recalibrateMeal(data, "2 Lunch", 0.9), 3);
    EXPECT_EQ(amounts(), (QStringList{"Toast 1", "Apple 0.99", "Bread 1.98", "Cheese 2.97"}));
    EXPECT_EQ(dialogs.texts(), QStringList{});

    EXPECT_EQ(recalibrateMeal(data, "2 lunch", 1.1), -1) << "meal names are matched exactly";
    EXPECT_EQ(dialogs.texts(), QStringList{"There is no meal by that name on this day"});
    EXPECT_EQ(amounts(), (QStringList{"Toast 1", "Apple 0.99", "Bread 1.98", "Cheese 2.97"}));
    expectReleased();
}

// A row that cannot be scaled is reported and kept as it was, never posted half-scaled; the walk
// goes on with the next.
TEST_F(RecalibrateMealTest, AFailingRowIsCancelledAndTheNextScaled) {
    locateFood("Apple");
    writeRow(data.Meals, {{"Calcium_mg", 1.7e308}}, false); // x 1.1 overflows
    const int calcium = data.Meals.fieldByName("Calcium_mg").index();
    EXPECT_EQ(recalibrateMeal(data, "2 Lunch", 1.1), 2);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("ERROR: i is %1 meals is Calcium_mg").arg(calcium)});
    EXPECT_EQ(amounts(), (QStringList{"Toast 1", "Apple 1", "Bread 2.2", "Cheese 3.3"}));
    locateFood("Apple");
    EXPECT_EQ(value("Protein_g"), 10.0);
    expectReleased();
}

// The window lists each meal of the day once with the current food's meal chosen; "Recalibrate"
// waits for a press and then applies that press's factor once more.
TEST_F(RecalibrateMealTest, TheWindowPressesOnTheChosenMeal) {
    addFood("1 Breakfast", "Egg", 1.0, {}, 30);
    locateFood("Bread");
    RecalibrateMealDialog form(data);
    form.show();
    auto* meals = child<QComboBox>(form, "ComboBox1");
    QStringList listed;
    for (int i = 0; i < meals->count(); ++i)
        listed << meals->itemText(i);
    EXPECT_EQ(listed, (QStringList{"1 Breakfast", "2 Lunch"}));
    EXPECT_EQ(meals->currentText(), "2 Lunch");
    EXPECT_EQ(data.Meals.fieldByName("Food").asString(), "Bread") << "the current food stays current";

    auto* recalibrate = child<QPushButton>(form, "Button1");
    EXPECT_FALSE(recalibrate->isEnabled());
    up(form, "SpinButton2");
    EXPECT_EQ(form.factor(), 1.01);
    EXPECT_TRUE(recalibrate->isEnabled());
    recalibrate->click();
    meals->setCurrentText("1 Breakfast");
    down(form, "SpinButton1");
    EXPECT_EQ(amounts(), (QStringList{"Toast 0.9", "Egg 0.9", "Apple 1.0201", "Bread 2.0402", "Cheese 3.0603"}));
    EXPECT_EQ(data.Meals.fieldByName("Food").asString(), "Toast");
    EXPECT_EQ(dialogs.texts(), QStringList{});
}

} // namespace
