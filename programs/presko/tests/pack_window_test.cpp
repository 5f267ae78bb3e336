/*
 * Tests the packing window through its widgets, found by object name, with ui::ScriptedDialogs
 * installed so that messages are collected as text. Each test gets a fresh test program folder and
 * an already shown window, which has therefore selected that folder's data subfolder. The cases
 * cover the first view, moving through folders and drives, a full pack watched through
 * db::setPackedCopyHook, the button's colour after complete and stopped passes, and the About and
 * Exit commands.
 */
#include "platform/db/connection.h"
#include "platform/db/pack.h"
#include "platform/db/table.h"
#include "platform/ui/scripted_dialogs.h"
#include "programs/presko/pack_window.h"
#include "testsupport/test_program_folder.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStorageInfo>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using pelmo::presko::PackWindow;
using pelmo::ui::ScriptedDialogs;

namespace {

class PackWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Dialogs are scripted before the show, which selects the data folder and fills the lists.
        dialogs = &ScriptedDialogs::install();
        form.show();
    }

    // Records a failure naming the object when no child has that name, and returns whatever
    // findChild gave.
    template <class T> T* widget(const char* name) {
        T* w = form.findChild<T*>(name);
        EXPECT_TRUE(w) << name;
        return w;
    }
    QStringList files() {
        QStringList out;
        auto* list = widget<QListWidget>("FileListBox1");
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    // Walks every item of the tree and returns the first whose stored path equals the given one,
    // or null.
    QTreeWidgetItem* folderItem(const QString& path) {
        auto* tree = widget<QTreeWidget>("DirectoryListBox1");
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == path) return *it;
        return nullptr;
    }

    // Members are built in declaration order, so the program folder exists before the window and
    // outlives it at teardown.
    pelmo::test::TestProgramFolder folder;
    ScriptedDialogs* dialogs = nullptr;
    PackWindow form;
};

TEST_F(PackWindowTest, ShownItSelectsTheDataFolderBesideTheProgramWithItsTables) {
    EXPECT_EQ(form.windowTitle(), "ADS Table Pack and Index Repair");
    EXPECT_EQ(form.directory(), folder.dataPath());
    EXPECT_EQ(widget<QLabel>("Label5")->text(), QDir::toNativeSeparators(folder.dataPath()));
    EXPECT_TRUE(widget<QLabel>("Label5")->font().bold());
    EXPECT_EQ(widget<QLabel>("Label4")->text(), "_____");
    // The \r\n line ends of the instructions reach the label as \n.
    EXPECT_TRUE(widget<QLabel>("Label1")->text().startsWith(
        "To Pack and Re-Index the database, click on the \"Pack Tables\" button.\nIf the status says"));
    // The folder is named as the folder tree shows it, without a path separator of another system.
    EXPECT_TRUE(
        widget<QLabel>("Label1")->text().contains("the subfolder called \"data\" in the Directory box"));
    EXPECT_FALSE(widget<QProgressBar>("Gauge1")->isVisible());
    QStringList tables = QDir(folder.dataPath()).entryList({"*.adt"}, QDir::Files);
    tables.sort(Qt::CaseInsensitive);
    // More than 20 tables, so the list being compared is not trivially short.
    ASSERT_GT(tables.size(), 20);
    EXPECT_EQ(files(), tables);
    // The drive shown is the volume that holds the folder, and the tree leads down to it.
    auto* drives = widget<QComboBox>("DriveComboBox1");
    EXPECT_EQ(drives->currentData().toString(), QStorageInfo(folder.dataPath()).rootPath());
    ASSERT_TRUE(folderItem(folder.path()));
    EXPECT_EQ(widget<QTreeWidget>("DirectoryListBox1")->currentItem(), folderItem(folder.dataPath()));
}

TEST_F(PackWindowTest, DoubleClickingAFolderOrChoosingADriveSelectsIt) {
    auto* tree = widget<QTreeWidget>("DirectoryListBox1");
    // Emitting itemDoubleClicked runs openFolder as a real double click would.
    emit tree->itemDoubleClicked(folderItem(folder.path()), 0);
    EXPECT_EQ(form.directory(), folder.path());
    EXPECT_EQ(widget<QLabel>("Label5")->text(), QDir::toNativeSeparators(folder.path()));
    // The program folder itself holds no tables, and its data subfolder is now listed beneath it.
    EXPECT_TRUE(files().isEmpty());
    ASSERT_TRUE(folderItem(folder.dataPath()));
    emit tree->itemDoubleClicked(folderItem(folder.dataPath()), 0);
    EXPECT_EQ(form.directory(), folder.dataPath());
    EXPECT_FALSE(files().isEmpty());

    auto* drives = widget<QComboBox>("DriveComboBox1");
    ASSERT_GT(drives->count(), 0);
    const QString root = drives->itemData(0).toString();
    emit drives->activated(0);
    // The folder in force is the cleaned root, while the tree's top item keeps the root as the
    // drive box stores it.
    EXPECT_EQ(form.directory(), QDir::cleanPath(root));
    EXPECT_EQ(tree->topLevelItem(0)->data(0, Qt::UserRole).toString(), root);
}

TEST_F(PackWindowTest, PackTablesPacksEveryTableOfTheFolderWithTheButtonDisabledMeanwhile) {
    const int count = files().size();
    QStringList seen;
    // The hook runs once per table as its packed copy is made, so it sees the window mid-pass: the
    // status is recorded, the button is disabled, and the bar is shown with a maximum of the table
    // count less one.
    db::setPackedCopyHook([&](const QString&) {
        seen << widget<QLabel>("Label4")->text();
        EXPECT_FALSE(widget<QPushButton>("cxButton1")->isEnabled());
        EXPECT_TRUE(widget<QProgressBar>("Gauge1")->isVisible());
        EXPECT_EQ(widget<QProgressBar>("Gauge1")->maximum(), count - 1);
    });
    widget<QPushButton>("cxButton1")->click();
    db::setPackedCopyHook({});

    EXPECT_EQ(seen.size(), count);
    EXPECT_TRUE(seen.contains("Packing Person.adt")) << seen.join(", ").toStdString();
    EXPECT_EQ(dialogs->texts(), QStringList({QStringLiteral("Packing and re-indexing of %1 files has completed").arg(count)}));
    EXPECT_EQ(widget<QLabel>("Label4")->text(), "Complete");
    EXPECT_TRUE(widget<QPushButton>("cxButton1")->isEnabled());
    EXPECT_FALSE(widget<QProgressBar>("Gauge1")->isVisible());
    // After the pass the bar is hidden and back at zero.
    EXPECT_EQ(widget<QProgressBar>("Gauge1")->value(), 0);
}

// The face of "Pack Tables" as it is drawn, under the mouse or not: where the text leaves it bare.
QColor buttonFace(QPushButton& button, bool underMouse) {
    // Moving to the button's centre hovers it and moving to (1, 1) of the window leaves it;
    // processEvents lets the hover state settle before the grab.
    QTest::mouseMove(underMouse ? static_cast<QWidget*>(&button) : button.window(),
                     underMouse ? button.rect().center() : QPoint(1, 1));
    QCoreApplication::processEvents();
    const QImage face = button.grab().toImage();
    // x 5 at mid-height lies inside the 1-pixel border and 4-pixel corner, and left of the text,
    // which the 14-pixel padding keeps away.
    return face.pixelColor(5, face.height() / 2);
}

// After a click that packed every table the button is the design's, yellow and lime under the
// mouse; after one that stopped at a table in use it never shows that lime, nor any green.
TEST_F(PackWindowTest, AfterAPassThatStoppedTheButtonDoesNotLookLikeSuccess) {
    auto* button = widget<QPushButton>("cxButton1");
    button->click();
    ASSERT_EQ(widget<QLabel>("Label4")->text(), "Complete");
    const QColor worked = buttonFace(*button, true);
    // Qt::green is pure green, the colour the style sheet names lime.
    EXPECT_EQ(worked, QColor(Qt::green)) << worked.name().toStdString(); // lime
    EXPECT_EQ(buttonFace(*button, false), QColor(Qt::yellow));

    // A second connection holds the Person table open, so the pass cannot pack it and ends with
    // Stopped.
    db::Connection other(folder.dataPath());
    other.connect();
    db::Table held(other);
    held.setTableName("Person");
    held.open();
    button->click();
    ASSERT_EQ(widget<QLabel>("Label4")->text(), "Stopped");
    for (bool underMouse : {true, false}) {
        SCOPED_TRACE(underMouse ? "under the mouse" : "away from it");
        const QColor stopped = buttonFace(*button, underMouse);
        EXPECT_NE(stopped, worked);
        // More red than green rules out lime and any other green, under the mouse or not.
        EXPECT_GT(stopped.red(), stopped.green()) << stopped.name().toStdString();
    }

    held.close();
    // With the table released the next pass completes, and the hover face is lime again.
    button->click();
    ASSERT_EQ(widget<QLabel>("Label4")->text(), "Complete");
    EXPECT_EQ(buttonFace(*button, true), worked);
}

TEST_F(PackWindowTest, AboutTellsWhatTheProgramDoesAndExitClosesTheWindow) {
    form.findChild<QAction*>("About1")->trigger();
    ASSERT_EQ(dialogs->texts().size(), 1);
    EXPECT_TRUE(dialogs->texts()[0].startsWith("This program packs and re-indexes all tables in the database."));
    form.findChild<QAction*>("Exit1")->trigger();
    EXPECT_FALSE(form.isVisible());
}

} // namespace
