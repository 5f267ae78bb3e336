/*
 * Tests IniFile, the reader and writer of sectioned key=value settings files. Values of each type
 * are written, saved and read back through a fresh object. Hand-written files are read with
 * comments, padding and lines without "=", and section and key names ignore letter case.
 * Unreadable paths and failed saves must be reported, and a save onto a full disk must leave the
 * earlier file whole. Further tests cover hostile names that could forge lines or sections, tens
 * of thousands of sections, and the size limit MaxFileBytes. Stored content is checked by opening
 * the file again after save().
 */
#include "platform/ui/ini_file.h"
#include "testsupport/small_disk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using pelmo::ui::IniFile;

namespace {

void writeText(const QString& path, const QByteArray& text) {
    QFile f(path);
    // A failing ASSERT here returns from this helper only; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST(IniFileTest, ValuesSurviveSaveAndReload) {
    QTemporaryDir dir;
    const QString path = dir.filePath("pm146test.ini");
    {
        IniFile ini(path);
        EXPECT_TRUE(ini.isValid()); // a missing file is an empty one
        // The quote and the "=" inside the value must come back whole.
        ini.writeString("Main", "Name", "O'Brien = x");
        // Blanks and padding in written values survive, while padding around a hand-written line
        // is dropped, as " Width = 640 " below shows.
        ini.writeString("Main", "Blank", " ");
        ini.writeString("Main", "Padded", "  two  ");
        // Each CR LF pair in a value is read back as one space, so a value can never start a new
        // line.
        ini.writeString("Main", "Broken", "line one\r\nline two");
        ini.writeInteger("Main", "Height", -120);
        // 0.1 + 0.2 is not 0.3 in binary, and reading back the exact same double shows floats are
        // stored with enough digits to round-trip.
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
    // Sections are listed in the order they were first written.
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
    // A value that is not a number gives the caller's default, 7.
    EXPECT_EQ(ini.readInteger("Form", "Left", 7), 7);
    EXPECT_EQ(ini.readFloat("Form", "Missing", 1.5), 1.5);
    // Flag=2 reads as true.
    EXPECT_TRUE(ini.readBool("Form", "Flag"));
    EXPECT_TRUE(ini.sectionExists("empty"));
    // The line without "=" is dropped, not kept as a key.
    EXPECT_FALSE(ini.valueExists("Form", "garbage line"));

    // "FORM" erases the section "Form", and deleting a missing key leaves "Empty" in place.
    ini.eraseSection("FORM");
    ini.deleteKey("Empty", "Nothing");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(IniFile(path).sections(), QStringList({"Empty"}));
}

TEST(IniFileTest, UnreadableFileAndFailedSaveAreReported) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    // A path naming a folder gives an invalid object rather than an empty one.
    EXPECT_FALSE(IniFile(dir.filePath("sub")).isValid()); // exists, but cannot be read as a file

    IniFile ini(dir.filePath("missing/folder.ini"));
    ini.writeString("A", "k", "v");
    // The parent folder does not exist, so the save fails and leaves an error text.
    EXPECT_FALSE(ini.save());
    EXPECT_FALSE(ini.errorString().isEmpty());
}

// A settings file larger than the room left is not written part-way over the earlier one: the save
// fails as a full disk, on a memory disk (which takes what fits) and on ext4 (which refuses a write
// far larger than its room whole); a failure of another kind on a full disk is not called one.
TEST(IniFileTest, ASaveOnAFullDiskKeepsTheEarlierFileAndSaysTheDiskIsFull) {
    using pelmo::test::SmallDisk;
    // The lambda runs once on each kind of small disk the machine offers; the count returned is
    // zero when there are none, and then the test is skipped.
    const int disks = SmallDisk::onEveryKind("8m", [&](SmallDisk& disk, SmallDisk::Kind kind) {
        SCOPED_TRACE(int(kind));
        const QString path = QDir(disk.path()).filePath("pm146test.ini");
        const QByteArray earlier = "[Main]\nName=earlier\n";
        writeText(path, earlier);
        IniFile ini(path);
        // The 4000 values of 100 characters come to over 400 000 bytes, meant to exceed the room
        // left once the disk is filled.
        for (int i = 0; i < 4000; ++i)
            ini.writeString("Main", QStringLiteral("Key%1").arg(i), QString(100, QLatin1Char('x')));
        ASSERT_TRUE(disk.fill(200 * 1024));
        EXPECT_FALSE(ini.save());
        EXPECT_TRUE(ini.diskFull()) << ini.errorString().toStdString();
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), earlier);
        // Only the filler and the ini file are left, so the failed save leaves no other file
        // behind.
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files).join(u' '), "filler pm146test.ini");

        IniFile nowhere(QDir(disk.path()).filePath("missing/folder.ini"));
        nowhere.writeString("A", "k", "v");
        // The disk is filled again, so the missing folder is the cause of this failure, and it
        // must not be reported as a full disk.
        ASSERT_TRUE(disk.fill(0));
        EXPECT_FALSE(nowhere.save());
        EXPECT_FALSE(nowhere.diskFull()) << nowhere.errorString().toStdString();
        disk.unfill();
    });
    if (disks == 0) GTEST_SKIP() << "no small disk on this machine";
}

TEST(IniFileTest, AnyNameReadsBackAndNoneMakesALineOfItsOwn) {
    // The names hold line breaks, brackets, "=", ";", outer blanks, a percent sign, a tab,
    // non-ASCII letters, an ideographic space and a NUL; each is used both as a section name and
    // as a key name.
    const QStringList names = {"\n[Evil]\n", "a=b",    "[Evil]",    ";comment", " padded ", "100%25 %",
                               "tab\there",   "\r\n", "D\u00fcr\u00fcm", "]",        "x\u3000", QString(1, QChar(0))};
    QTemporaryDir dir;
    const QString path = dir.filePath("hostile.ini");
    {
        IniFile ini(path);
        for (const QString& name : names) {
            ini.writeString(name, "Key", "in " + name);
            ini.writeString("Keys", name, "of " + name);
        }
        ASSERT_TRUE(ini.save());
    }
    const IniFile ini(path);
    QStringList sections = names;
    // "Keys" comes second because the first name's section is written before "Keys" is first
    // written.
    sections.insert(1, "Keys");
    EXPECT_EQ(ini.sections(), sections);
    EXPECT_EQ(ini.keys("Keys"), names);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // Names come back unchanged, but line breaks inside values flatten to spaces, as in the
        // first test.
        QString flat = name;
        flat.replace("\r\n", " ").replace('\n', ' ').replace('\r', ' ');
        EXPECT_EQ(ini.readString(name, "Key"), "in " + flat);
        EXPECT_EQ(ini.readString("Keys", name), "of " + flat);
    }
}

TEST(IniFileTest, ManySectionsParseAndEraseInOnePass) {
    constexpr int kSections = 50'000;
    QByteArray text;
    // Each section holds Position, Width and a lower-case "position" that repeats the first key.
    for (int i = 0; i < kSections; ++i)
        text += "[View/Column" + QByteArray::number(i) + "]\nPosition=" + QByteArray::number(i) +
                "\nWidth=64\nposition=" + QByteArray::number(-i) + "\n";
    QTemporaryDir dir;
    const QString path = dir.filePath("MealsView146.ini");
    writeText(path, text);

    IniFile ini(path);
    ASSERT_TRUE(ini.isValid());
    const QStringList sections = ini.sections();
    ASSERT_EQ(sections.size(), kSections);
    // The later duplicate's value wins, and keys() lists the key once, under its first spelling.
    EXPECT_EQ(ini.readInteger("view/column49999", "POSITION"), -49'999); // the last of a key wins
    EXPECT_EQ(ini.keys(sections[7]), QStringList({"Position", "Width"}));
    for (const QString& section : sections)
        ini.eraseSection(section);
    // After every section is erased, a write creates its section anew.
    ini.writeString("View/Column7", "Width", "1");

    // A section of many keys, shrinking key by key: every key left is still found.
    QStringList left;
    for (int k = 0; k < 20; ++k) {
        ini.writeInteger("Big", QStringLiteral("Key%1").arg(k), k);
        left << QStringLiteral("Key%1").arg(k);
    }
    // Keys are deleted from both ends and the middle, and after each deletion every remaining key
    // is read back by its upper-case name, e.g. "KEY12" gives "Key12".mid(3) = 12.
    for (const int k : {3, 19, 0, 11, 7, 15, 1, 2, 4, 5, 6, 8, 9}) {
        ini.deleteKey("BIG", QStringLiteral("key%1").arg(k));
        left.removeOne(QStringLiteral("Key%1").arg(k));
        ASSERT_EQ(ini.keys("Big"), left);
        for (const QString& key : left)
            ASSERT_EQ(ini.readInteger("Big", key.toUpper(), -1), key.mid(3).toInt()) << key.toStdString();
        ASSERT_FALSE(ini.valueExists("Big", QStringLiteral("Key%1").arg(k)));
    }
    ASSERT_TRUE(ini.save());
    const IniFile saved(path);
    // The erased sections are gone and the sections written later keep their order.
    EXPECT_EQ(saved.sections(), QStringList({"View/Column7", "Big"}));
    EXPECT_EQ(saved.keys("Big"), left);
}

TEST(IniFileTest, FileBeyondTheBoundIsRefusedUnread) {
    QTemporaryDir dir;
    const QString path = dir.filePath("connection.ini");
    QByteArray text = "[AdsConnection1]\nUsername=adssys\n";
    // Newlines pad the file to exactly MaxFileBytes + 1 bytes, so it is refused without reading
    // any part of it.
    text += QByteArray(IniFile::MaxFileBytes + 1 - text.size(), '\n');
    writeText(path, text);
    const IniFile ini(path);
    EXPECT_FALSE(ini.isValid());
    EXPECT_FALSE(ini.errorString().isEmpty());
    EXPECT_FALSE(ini.sectionExists("AdsConnection1"));

    // With one byte less the file is exactly MaxFileBytes long and is read.
    text.chop(1);
    writeText(path, text);
    EXPECT_EQ(IniFile(path).readString("AdsConnection1", "Username"), "adssys");
}

} // namespace
