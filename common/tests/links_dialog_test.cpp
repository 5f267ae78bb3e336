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
        for (int i = 0; i < w.ListBox1->count(); ++i)
            result << w.ListBox1->item(i)->text();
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

        w.Edit1->setText(" ");
        w.cxButton1->click(); // a single blank is refused silently
        w.Edit1->setText("www.example.org");
        w.cxButton1->click();
        w.cxButton1->click(); // no check for duplicates
        EXPECT_EQ(w.Edit1->text(), "www.example.org");

        w.ListBox1->clearSelection();
        w.cxButton2->click();
        EXPECT_EQ(
            dialogs->texts(),
            QStringList{"You must select and address to delete by clicking on it before you can delete it."});

        w.ListBox1->setCurrentRow(1);
        w.cxButton2->click();
        edited = WebLinksDialog::starterLinks();
        edited.removeAt(1);
        edited << "www.example.org"
               << "www.example.org";
        EXPECT_EQ(lines(w), edited);
        w.cxButton4->click();
    }
    WebLinksDialog again;
    again.show();
    EXPECT_EQ(lines(again), edited);
}

TEST_F(LinksDialogTest, GoToLinkOpensOnlyWebAddresses) {
    WebLinksDialog w;
    w.show();
    emit w.ListBox1->itemDoubleClicked(w.ListBox1->item(0));
    EXPECT_EQ(w.Edit1->text(), WebLinksDialog::starterLinks()[0]);
    EXPECT_EQ(opened, QStringList{WebLinksDialog::starterLinks()[0]});

    for (const char* text : {"file:///etc/passwd", "/usr/bin/xterm"}) {
        w.Edit1->setText(text);
        w.cxButton3->click();
    }
    w.Edit1->clear();
    w.cxButton3->click();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(dialogs->texts(),
              QStringList({"This address cannot be opened: file:///etc/passwd",
                           "This address cannot be opened: /usr/bin/xterm",
                           "You must select a www address to go to by clicking on it in the listbox"}));
    EXPECT_TRUE(w.isVisible()); // the window stays
}

} // namespace
