/*
 * Tests the link helpers openUrl, openWebAddress, openFile and HelpRouter::showTopic. The fixture
 * swaps the system opener for a lambda that records each URL and reports success. It also installs
 * ScriptedDialogs, so refusals show up as recorded texts, and TearDown clears the opener and
 * ProgramFolder. The tests check which addresses and files pass, how an accepted address is
 * rewritten before opening, and what the user is told when nothing can open it.
 */
#include "platform/ui/help_router.h"
#include "platform/ui/links.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pelmo::ui;

namespace {

class LinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialogs = &ScriptedDialogs::install();
        // Reporting success makes every accepted link count as opened; later tests swap in an
        // opener that reports failure.
        setUrlOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override {
        setUrlOpener({});
        ProgramFolder::setPath({});
    }
    ScriptedDialogs* dialogs = nullptr;
    QList<QUrl> opened;
};

TEST_F(LinksTest, OnlyWebAndMailAddressesAreOpened) {
    const struct {
        const char* text;
        const char* opens; // nullptr: refused
    } cases[] = {
        {"https://fdc.nal.usda.gov/", "https://fdc.nal.usda.gov/"},
        {"  http://example.org/a b ", "http://example.org/a%20b"},
        {"www.nutrition.gov", "http://www.nutrition.gov"},
        {"WWW.Nutrition.gov/x", "http://www.nutrition.gov/x"},
        {"Mailto:doc@example.com", "mailto:doc@example.com"},
        {"Mailto:", "mailto:"}, // no address: the mail program opens with an empty "To:"
        {"file:///etc/passwd", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"xterm", nullptr},
        {"javascript:alert(1)", nullptr},
        {"ftp://example.org/", nullptr},
        {"http://", nullptr},
        {"http:/etc/passwd", nullptr},
        {"", nullptr},
        {"mailto:doc@example.com?attach=/etc/passwd", nullptr},
        {"mailto:a@example.com,b@example.com", nullptr},
        {"mailto:doc@example.com&body=x", nullptr},
    };
    for (const auto& c : cases) {
        opened.clear();
        dialogs->clearLog();
        const bool ok = openUrl(QString::fromUtf8(c.text));
        if (c.opens) {
            EXPECT_TRUE(ok) << c.text;
            ASSERT_EQ(opened.size(), 1) << c.text;
            EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded), QString::fromUtf8(c.opens)) << c.text;
            // An accepted address opens without any message.
            EXPECT_TRUE(dialogs->log().isEmpty()) << c.text;
        } else {
            EXPECT_FALSE(ok) << c.text;
            EXPECT_TRUE(opened.isEmpty()) << c.text;
            // A refused one gives exactly one message, quoting the text as it was given,
            // untrimmed.
            EXPECT_EQ(dialogs->texts(),
                      QStringList{"This address cannot be opened: " + QString::fromUtf8(c.text)});
        }
    }
}

TEST_F(LinksTest, RowsFromDataFilesOpenWebAddressesOnly) {
    EXPECT_TRUE(openWebAddress("www.nutrition.gov"));
    // Even a mail address is refused here; only a web address passes.
    EXPECT_FALSE(openWebAddress("Mailto:doc@example.com"));
    EXPECT_FALSE(openWebAddress("file:///etc/passwd"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), "http://www.nutrition.gov");
    EXPECT_EQ(dialogs->texts(), QStringList({"This address cannot be opened: Mailto:doc@example.com",
                                             "This address cannot be opened: file:///etc/passwd"}));
}

TEST_F(LinksTest, OnlyDocumentsTheProgramWritesAreOpenedAsFiles) {
    QTemporaryDir dir;
    const QString exported = dir.filePath("Favorites.xls");
    // A .desktop file and a .txt link pointing at it are made, so openFile must judge the file the
    // link points to, not its name.
    const QString script = dir.filePath("run.desktop");
    const QString disguised = dir.filePath("notes.txt");
    for (const QString& path : {exported, script}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(script, disguised)); // a document name pointing at something else

    EXPECT_TRUE(openFile(exported));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(exported));

    // Refused: the script, the disguised link, a program, a relative name and a missing file; each
    // gets its own message, hence five entries in the log.
    for (const QString& path : {script, disguised, QStringLiteral("/usr/bin/xterm"),
                                QStringLiteral("Favorites.xls"), dir.filePath("missing.txt")})
        EXPECT_FALSE(openFile(path)) << path.toStdString();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(dialogs->log().size(), 5);

    // Without a program for it, the answered question is not left without a word: the file is
    // there, so it is said where, as information rather than as an error.
    setUrlOpener([](const QUrl&) { return false; });
    dialogs->clearLog();
    EXPECT_FALSE(openFile(exported));
    ASSERT_EQ(dialogs->log().size(), 1);
    // The file exists, so the message is information rather than an error, with "\r" splitting its
    // two lines.
    EXPECT_EQ(dialogs->log()[0].kind, ScriptedDialogs::Kind::Information);
    EXPECT_EQ(dialogs->texts()[0],
              "The file was saved as " + QDir::toNativeSeparators(exported) +
                  "\rNo program is set to open files of this kind, so it was not opened.");
}

TEST_F(LinksTest, HelpTopicsOpenTheirPageIgnoringCase) {
    QTemporaryDir dir;
    ProgramFolder::setPath(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkpath("help"));
    // The page's name is all lower case, while the topics asked for below are in mixed case.
    QFile page(dir.filePath("help/addingaperson.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();

    EXPECT_TRUE(HelpRouter::showTopic("AddingAPerson"));
    EXPECT_TRUE(HelpRouter::showTopic("AddingaPerson"));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(page.fileName()));

    EXPECT_FALSE(HelpRouter::showTopic("NoSuchTopic"));
    // A topic trying to leave the help folder gets the same answer as an unknown one.
    EXPECT_FALSE(HelpRouter::showTopic("../addingaperson"));
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(dialogs->texts(), QStringList({"There is no help page for the topic NoSuchTopic.",
                                             "There is no help page for the topic ../addingaperson."}));

    // A desktop without a browser to show the page: said, not silent.
    dialogs->clearLog();
    setUrlOpener([](const QUrl&) { return false; });
    EXPECT_FALSE(HelpRouter::showTopic("AddingaPerson"));
    ASSERT_EQ(dialogs->texts().size(), 1);
    EXPECT_TRUE(dialogs->texts()[0].startsWith("The help page could not be opened: no web browser was found"));
    // The message ends with the page's native path, so the user can still find it.
    EXPECT_TRUE(dialogs->texts()[0].endsWith(QDir::toNativeSeparators(page.fileName())));
}

} // namespace
