#include "platform/ui/typed_date_time.h"

#include "platform/ui/scripted_dialogs.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using pelmo::ui::readTypedDateTime;

namespace {

const QDateTime Refused;

QDateTime read(const char* text, const char* format) {
    return readTypedDateTime(QString::fromUtf8(text), QString::fromLatin1(format), 2025).value_or(Refused);
}

QDateTime on(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}
QDateTime at(int h, int min, int s = 0) {
    return on(2000, 1, 1, h, min, s);
}

} // namespace

TEST(TypedDateTime, ReadsTheWholeTextInTheBoxsFormOrAsDigitsAndRefusesTheRest) {
    const struct {
        const char* text;
        const char* format;
        QDateTime expected;
    } cases[] = {
        // As the box shows it, with other separators, one-digit parts, or digits alone.
        {"1990-06-15", "yyyy-MM-dd", on(1990, 6, 15)},
        {"1990/6/5", "yyyy-MM-dd", on(1990, 6, 5)},
        {" 19900615 ", "yyyy-MM-dd", on(1990, 6, 15)},
        {"900615", "yyyy-MM-dd", on(1990, 6, 15)},
        {"85-04-20", "yyyy-MM-dd", on(1985, 4, 20)},
        {"06/15/1990", "MM/dd/yyyy", on(1990, 6, 15)},
        {"06151990", "MM/dd/yyyy", on(1990, 6, 15)},
        // A month by name or by number where the format names it; the day's name is read past.
        {"Sun, 2024-Dec-15", "ddd, yyyy-MMM-dd", on(2024, 12, 15)},
        {"2024 december 15", "ddd, yyyy-MMM-dd", on(2024, 12, 15)},
        {"2024-12-15", "ddd, yyyy-MMM-dd", on(2024, 12, 15)},
        {"20241215", "ddd, yyyy-MMM-dd", on(2024, 12, 15)},
        // Times: the form shown, AM/PM in any case, 24-hour digits.
        {"07:00 PM", "hh:mm AP", at(19, 0)},
        {"7:5 am", "hh:mm AP", at(7, 5)},
        {"12:00 am", "hh:mm AP", at(0, 0)},
        {"1200", "hh:mm AP", at(12, 0)},
        {"715", "hh:mm AP", at(7, 15)},
        {"7", "hh:mm AP", at(7, 0)},
        {"1930", "HH:mm", at(19, 30)},
        {"193045", "HH:mm:ss", at(19, 30, 45)},
        {"19:30", "HH:mm:ss", at(19, 30)},
        // A date with its time, the time's trailing parts left out.
        {"2024-03-04 12:30:15", "yyyy-MM-dd HH:mm:ss", on(2024, 3, 4, 12, 30, 15)},
        {"202403041230", "yyyy-MM-dd HH:mm:ss", on(2024, 3, 4, 12, 30)},
        {"2024-03-04", "yyyy-MM-dd HH:mm", on(2024, 3, 4)},
        // Refused: not a day, a part missing or left over, a word that is no month, a stray length.
        {"1990-13-45", "yyyy-MM-dd", Refused},
        {"1990-02-30", "yyyy-MM-dd", Refused},
        {"1990-06", "yyyy-MM-dd", Refused},
        {"1990-06-15-01", "yyyy-MM-dd", Refused},
        {"1990615", "yyyy-MM-dd", Refused},
        {"199-06-15", "yyyy-MM-dd", Refused},
        {"1990 June 15", "yyyy-MM-dd", Refused},
        {"tomorrow", "yyyy-MM-dd", Refused},
        {"2024-Foo-15", "ddd, yyyy-MMM-dd", Refused},
        {"2500", "hh:mm AP", Refused},
        {"13:00 pm", "hh:mm AP", Refused},
        {"12:60", "HH:mm", Refused},
        {"1234567", "HH:mm:ss", Refused},
        {"", "yyyy-MM-dd", Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " as " + c.format);
        EXPECT_EQ(read(c.text, c.format), c.expected);
    }
}

namespace {

// A box in a dialog with an OK button, as the program's dialogs have them; the application object of
// the tests reads typing as the programs do.
class TypedBoxTest : public ::testing::Test {
protected:
    template <class Box> Box* addBox(const QString& format) {
        auto* box = new Box(&dialog);
        box->setDisplayFormat(format);
        dialog.layout()->addWidget(box);
        return box;
    }
    void SetUp() override {
        dialog.setLayout(new QVBoxLayout);
        ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setDefault(true);
        dialog.layout()->addWidget(ok);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        other = new QLineEdit(&dialog);
        dialog.layout()->addWidget(other);
    }
    // Shown and active, so that moving the focus leaves a box.
    void showDialog() {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    // Clicks the box, selects all of it and types `text` over it.
    static void typeOver(QAbstractSpinBox* box, const QString& text) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }

    pelmo::ui::ScriptedDialogs& dialogs = pelmo::ui::ScriptedDialogs::install();
    QDialog dialog;
    QPushButton* ok = nullptr;
    QLineEdit* other = nullptr;
};

} // namespace

TEST_F(TypedBoxTest, ADateTypedOverTheWholeBoxIsTakenWholeOnReturnOrLeaving) {
    auto* birth = addBox<QDateEdit>(QStringLiteral("yyyy-MM-dd"));
    showDialog();
    const struct {
        const char* typed;
        bool byReturn;
        QDate expected;
    } cases[] = {{"1990-06-15", true, QDate(1990, 6, 15)},
                 {"19900615", false, QDate(1990, 6, 15)},
                 {"2025-12-16", false, QDate(2025, 12, 16)},
                 {"1985-4-20", true, QDate(1985, 4, 20)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        showDialog(); // again after a Return accepted it
        birth->setDate(QDate(1985, 4, 20));
        typeOver(birth, QString::fromLatin1(c.typed));
        if (c.byReturn)
            QTest::keyClick(birth, Qt::Key_Return);
        else
            other->setFocus();
        EXPECT_EQ(birth->date(), c.expected);
        EXPECT_EQ(birth->text(), c.expected.toString(QStringLiteral("yyyy-MM-dd")));
    }
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted); // Return went on to the dialog's OK
}

TEST_F(TypedBoxTest, WhatCannotBeReadIsRefusedWithAWordAndTheBoxKeepsItsValue) {
    auto* birth = addBox<QDateEdit>(QStringLiteral("yyyy-MM-dd"));
    showDialog();
    for (const char* typed : {"1990-13-45", "1990-06"}) {
        SCOPED_TRACE(typed);
        dialogs.clearLog();
        birth->setDate(QDate(1985, 4, 20));
        typeOver(birth, QString::fromLatin1(typed));
        QTest::keyClick(birth, Qt::Key_Return);
        EXPECT_EQ(birth->date(), QDate(1985, 4, 20));
        EXPECT_EQ(birth->text(), "1985-04-20");
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_EQ(dialogs.texts()[0], QStringLiteral("\"") + typed +
                                          "\" cannot be read as a date.\rType it as the box shows it "
                                          "(1985-04-20) or as digits (19850420).");
    }
    EXPECT_TRUE(dialog.isVisible()); // a refused Return does not accept the dialog
    // Escape while typing gives the box its value back and says nothing.
    dialogs.clearLog();
    typeOver(birth, QStringLiteral("2001"));
    QTest::keyClick(birth, Qt::Key_Escape);
    EXPECT_EQ(birth->text(), "1985-04-20");
    other->setFocus();
    EXPECT_EQ(birth->date(), QDate(1985, 4, 20));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(TypedBoxTest, ATimeTypedAsDigitsOrAsShownIsTakenWhole) {
    auto* time = addBox<QTimeEdit>(QStringLiteral("hh:mm AP"));
    showDialog();
    for (const auto& [typed, expected] :
         {std::pair{"1200", QTime(12, 0)}, std::pair{"07:30 pm", QTime(19, 30)},
          std::pair{"645", QTime(6, 45)}}) {
        SCOPED_TRACE(typed);
        time->setTime(QTime(7, 0));
        typeOver(time, QString::fromLatin1(typed));
        QTest::keyClick(time, Qt::Key_Return);
        EXPECT_EQ(time->time(), expected);
    }
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}
