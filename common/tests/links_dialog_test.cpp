#include "common/links_dialog.h"

#include "platform/ui/links.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using pelmo::ui::ProgramFolder;
using pelmo::ui::ScriptedDialogs;

namespace {

class LinksDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProgramFolder::setPath(dir.path());
        dialogs = &ScriptedDialogs::install();
        pelmo::ui::setUrlOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
    }
    void TearDown() override {
        pelmo::ui::setUrlOpener({});
        ProgramFolder::setPath({});
    }
    static QStringList lines(const WebLinksDialog& w) {
        QStringList result;
        for (int i = 0; i < w.linkList->count(); ++i)
            result << w.linkList->item(i)->text();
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
        ASSERT_EQ(lines(w), WebLinksDialog::starterLinks());
        ASSERT_EQ(lines(w).size(), 10);

        w.urlEdit->setText(" ");
        w.addButton->click(); // a single blank is refused silently
        w.urlEdit->setText("www.example.org");
        w.addButton->click();
        w.addButton->click(); // no check for duplicates
        EXPECT_EQ(w.urlEdit->text(), "www.example.org");

        w.linkList->clearSelection();
        w.deleteButton->click();
        EXPECT_EQ(
            dialogs->texts(),
            QStringList{"You must select and address to delete by clicking on it before you can delete it."});

        w.linkList->setCurrentRow(1);
        w.deleteButton->click();
        edited = WebLinksDialog::starterLinks();
        edited.removeAt(1);
        edited << "www.example.org"
               << "www.example.org";
        EXPECT_EQ(lines(w), edited);
        w.closeButton->click();
    }
    WebLinksDialog again;
    again.show();
    EXPECT_EQ(lines(again), edited);
}

TEST_F(LinksDialogTest, GoToLinkOpensOnlyWebAddresses) {
    WebLinksDialog w;
    w.show();
    emit w.linkList->itemDoubleClicked(w.linkList->item(0));
    EXPECT_EQ(w.urlEdit->text(), WebLinksDialog::starterLinks()[0]);
    EXPECT_EQ(opened, QStringList{WebLinksDialog::starterLinks()[0]});

    for (const char* text : {"file:///etc/passwd", "/usr/bin/xterm"}) {
        w.urlEdit->setText(text);
        w.goButton->click();
    }
    w.urlEdit->clear();
    w.goButton->click();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(dialogs->texts(),
              QStringList({"This address cannot be opened: file:///etc/passwd",
                           "This address cannot be opened: /usr/bin/xterm",
                           "You must select a www address to go to by clicking on it in the listbox"}));
    EXPECT_TRUE(w.isVisible()); // the window stays
}

} // namespace
