#include "platform/ui/ini_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using pelmo::ui::IniFile;

namespace {

void writeText(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST(IniFileTest, ValuesSurviveSaveAndReload) {
    QTemporaryDir dir;
    const QString path = dir.filePath("pm146test.ini");
    {
        IniFile ini(path);
        EXPECT_TRUE(ini.isValid()); // a missing file is an empty one
        ini.writeString("Main", "Name", "O'Brien = x");
        ini.writeString("Main", "Blank", " ");
        ini.writeString("Main", "Padded", "  two  ");
        ini.writeString("Main", "Broken", "line one\r\nline two");
        ini.writeInteger("Main", "Height", -120);
        ini.writeFloat("Main", "Amount", 0.1 + 0.2);
        ini.writeBool("Main", "Checked", true);
        ini.writeString("Other", "Key", "v");
        ini.writeString("Night] (VGA", "Key", "w"); // a caption made from a file name
        ASSERT_TRUE(ini.save());
    }
    const IniFile ini(path);
    EXPECT_EQ(ini.readString("main", "name"), "O'Brien = x"); // names ignore letter case
    EXPECT_EQ(ini.readString("Main", "Blank"), " ");
    EXPECT_EQ(ini.readString("Main", "Padded"), "  two  ");
    EXPECT_EQ(ini.readString("Main", "Broken"), "line one line two");
    EXPECT_EQ(ini.readInteger("Main", "Height"), -120);
    EXPECT_EQ(ini.readFloat("Main", "Amount"), 0.1 + 0.2);
    EXPECT_TRUE(ini.readBool("Main", "Checked"));
    EXPECT_EQ(ini.readString("Night] (VGA", "Key"), "w");
    EXPECT_EQ(ini.sections(), QStringList({"Main", "Other", "Night] (VGA"}));
    EXPECT_EQ(ini.keys("Main").size(), 7);
}

TEST(IniFileTest, ReadsHandWrittenFilesAndFallsBackOnWrongTypes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("hand.ini");
    writeText(path,
              "; comment\r\n[Form]\r\n Width = 640 \r\nLeft=abc\r\ngarbage line\r\nFlag=2\r\n[Empty]\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readInteger("Form", "Width", 1), 640);
    EXPECT_EQ(ini.readInteger("Form", "Left", 7), 7);
    EXPECT_EQ(ini.readFloat("Form", "Missing", 1.5), 1.5);
    EXPECT_TRUE(ini.readBool("Form", "Flag"));
    EXPECT_TRUE(ini.sectionExists("empty"));
    EXPECT_FALSE(ini.valueExists("Form", "garbage line"));

    ini.eraseSection("FORM");
    ini.deleteKey("Empty", "Nothing");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(IniFile(path).sections(), QStringList({"Empty"}));
}

TEST(IniFileTest, UnreadableFileAndFailedSaveAreReported) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    EXPECT_FALSE(IniFile(dir.filePath("sub")).isValid()); // exists, but cannot be read as a file

    IniFile ini(dir.filePath("missing/folder.ini"));
    ini.writeString("A", "k", "v");
    EXPECT_FALSE(ini.save());
    EXPECT_FALSE(ini.errorString().isEmpty());
}

} // namespace
