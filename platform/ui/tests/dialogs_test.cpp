#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ini_file.h"
#include "platform/ui/scripted_dialogs.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pelmo::ui;

namespace {

TEST(ScriptedDialogsTest, AnswersInOrderAndLogsEveryText) {
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    dialogs.answerYes();
    dialogs.answerInput(std::nullopt);
    dialogs.answerSaveFile(FileChoice{"/tmp/x.xml", 2});
    dialogs.answerNo();

    Dialogs& d = Dialogs::instance();
    d.information("Cancelled...");
    EXPECT_TRUE(d.yesNo("Save?"));
    EXPECT_EQ(d.inputBox("Title", "Enter new name below (30 char max):", "x"), std::nullopt);
    const auto file =
        d.saveFile({"Save Favorites Grid to a file", "/tmp", "Favorites", "A|*.xls|B|*.xml", 1, "xls", true});
    ASSERT_TRUE(file);
    EXPECT_EQ(file->filterIndex, 2);
    EXPECT_EQ(dialogs.lastFileOptions().fileName, "Favorites");
    EXPECT_FALSE(d.yesNo("Again?"));
    d.error("Line one\rLine two");

    EXPECT_EQ(dialogs.texts(),
              QStringList({"Cancelled...", "Save?", "Enter new name below (30 char max):",
                           "Save Favorites Grid to a file", "Again?", "Line one\rLine two"}));
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
}

TEST(ScriptedDialogsTest, UnansweredOrMismatchedQuestionFailsLoudly) {
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    EXPECT_THROW(Dialogs::instance().yesNo("Nobody answers this"), UnscriptedDialog);

    dialogs.answerOk();
    EXPECT_THROW(Dialogs::instance().yesNo("Yes/No, but OK/Cancel was scripted"), UnscriptedDialog);

    // Also when the question is asked from a button's handler.
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, [] { Dialogs::instance().yesNo("From a click"); });
    dialogs.answerCancel();
    EXPECT_THROW(button.click(), UnscriptedDialog);
}

TEST(DialogsTest, TextsAndFilters) {
    EXPECT_EQ(Dialogs::displayText("a\rb\r\nc\nd"), "a\nb\nc\nd");
    EXPECT_EQ(Dialogs::nameFilters(
                  "Excel 4.0 Spreadsheet (*.xls)|*.xls|XML (*.xml)|*.xml|Pictures|*.jpg;*.jpeg|Broken"),
              QStringList({"Excel 4.0 Spreadsheet (*.xls)", "XML (*.xml)", "Pictures (*.jpg *.jpeg)"}));
}

TEST(DialogsTest, CustomColoursAreKeptInTheirIniFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(Dialogs::customColorsFile);
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    dialogs.setCustomColors({QColor("#102030"), QColor("#a0b0c0")});
    {
        IniFile ini(path);
        dialogs.storeCustomColors(ini);
        ASSERT_TRUE(ini.save());
    }
    ScriptedDialogs& fresh = ScriptedDialogs::install();
    ASSERT_TRUE(fresh.restoreCustomColors(IniFile(path)));
    EXPECT_EQ(fresh.customColors().value(1), QColor("#a0b0c0"));
    EXPECT_EQ(fresh.customColors().value(15), QColor(Qt::white));

    IniFile damaged(path);
    damaged.writeString("ColorDialog1", "ColorP", "#00ff00");
    damaged.writeString("ColorDialog1", "ColorA", "not a colour");
    EXPECT_FALSE(fresh.restoreCustomColors(damaged));
    EXPECT_EQ(fresh.customColors().value(15), QColor(Qt::white)); // nothing taken from a damaged file
}

TEST(BusyCursorTest, GuardsNestAndRestoreAlsoOnError) {
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    try {
        BusyCursor outer;
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            BusyCursor inner(BusyCursor::Shape::HandPoint);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
        }
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw std::runtime_error("work failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
