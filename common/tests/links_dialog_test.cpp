/*
 * Tests the web links dialog with the program folder in a temporary directory, scripted message
 * boxes and a URL opener that records each address instead of launching a browser. One test edits
 * the list, closes with button 4 and builds a new dialog, expecting the edited list in place of
 * the starter links. The other checks that only web addresses reach the opener, that refused ones
 * are reported, and that the window stays open throughout.
 */
#include "common/links_dialog.h"

#include "platform/ui/links.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/child.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using pelmo::test::child;
using pelmo::ui::ProgramFolder;
using pelmo::ui::ScriptedDialogs;

namespace {

class LinksDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProgramFolder::setPath(dir.path());
        dialogs = &ScriptedDialogs::install();
        // The opener reports success for every address, so each one handed over counts as opened.
        pelmo::ui::setUrlOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
    }
    void TearDown() override {
        // Puts back the default opener so later tests see no recorder.
        pelmo::ui::setUrlOpener({});
        ProgramFolder::setPath({});
    }
    // Reads the list widget's rows, in order, as plain strings.
    static QStringList lines(const WebLinksDialog& w) {
        const auto* list = child<QListWidget>(w, "ListBox1");
        QStringList result;
        for (int i = 0; i < list->count(); ++i)
            result << list->item(i)->text();
        return result;
    }

    QTemporaryDir dir;
    ScriptedDialogs* dialogs = nullptr;
    QStringList opened;
};

TEST_F(LinksDialogTest, EditedListOutlivesTheWindowInsteadOfTheStarterSet) {
    QStringList edited;
    {
        WebLinksDialog w;
        w.show();
        EXPECT_FALSE(w.windowFlags() & Qt::WindowStaysOnTopHint) << "above other programs' windows";
        auto* list = child<QListWidget>(w, "ListBox1");
        auto* edit = child<QLineEdit>(w, "Edit1");
        auto* add = child<QPushButton>(w, "cxButton1");
        auto* remove = child<QPushButton>(w, "cxButton2");
        // A fresh dialog shows the ten starter links before anything is edited.
        ASSERT_EQ(lines(w), WebLinksDialog::starterLinks());
        ASSERT_EQ(lines(w).size(), 10);

        edit->setText(" ");
        add->click(); // a single blank is refused silently
        edit->setText("www.example.org");
        add->click();
        add->click(); // no check for duplicates
        // Adding leaves the text in the edit box, which is why the second click adds the same
        // address again.
        EXPECT_EQ(edit->text(), "www.example.org");

        // With nothing selected, delete only shows the message and removes nothing.
        list->clearSelection();
        remove->click();
        EXPECT_EQ(
            dialogs->texts(),
            QStringList{"You must select and address to delete by clicking on it before you can delete it."});

        // Row 1 is the second starter link; the expected list drops it and ends with the two added
        // addresses.
        list->setCurrentRow(1);
        remove->click();
        edited = WebLinksDialog::starterLinks();
        edited.removeAt(1);
        edited << "www.example.org"
               << "www.example.org";
        EXPECT_EQ(lines(w), edited);
        // Button 4 closes the window; the edited list must survive it, because the next dialog is
        // built after this one is destroyed.
        child<QPushButton>(w, "cxButton4")->click();
    }
    WebLinksDialog again;
    again.show();
    EXPECT_EQ(lines(again), edited);
}

TEST_F(LinksDialogTest, GoToLinkOpensOnlyWebAddresses) {
    WebLinksDialog w;
    w.show();
    auto* list = child<QListWidget>(w, "ListBox1");
    auto* edit = child<QLineEdit>(w, "Edit1");
    auto* goTo = child<QPushButton>(w, "cxButton3");
    // A double-click copies the row into the edit box and opens it, the only address the opener
    // receives.
    emit list->itemDoubleClicked(list->item(0));
    EXPECT_EQ(edit->text(), WebLinksDialog::starterLinks()[0]);
    EXPECT_EQ(opened, QStringList{WebLinksDialog::starterLinks()[0]});

    // A file URL and a bare path are each refused with a message naming them; an empty box then
    // asks for a selection, so opened stays at one.
    for (const char* text : {"file:///etc/passwd", "/usr/bin/xterm"}) {
        edit->setText(text);
        goTo->click();
    }
    edit->clear();
    goTo->click();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(dialogs->texts(),
              QStringList({"This address cannot be opened: file:///etc/passwd",
                           "This address cannot be opened: /usr/bin/xterm",
                           "You must select a www address to go to by clicking on it in the listbox"}));
    EXPECT_TRUE(w.isVisible()); // the window stays
}

} // namespace
