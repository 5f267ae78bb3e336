/*
 * Tests the shared two-tab data file dialog through Saves, a small subclass that counts its export
 * and import commands and adds labels to the export page. The fixture points the program folder at
 * a temporary directory and installs scripted dialogs. Message boxes and file choosers then record
 * their texts and take queued answers instead of waiting for a user. The tests press buttons by
 * object name, read the export page's layout order and toggle the export tab. They also drive the
 * free functions askSaveFile and askOpenFile with queued answers and check the options the chooser
 * received.
 */
#include "common/data_file_dialog.h"

#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/child.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using pelmo::common::DataFileDialog;
using pelmo::common::DataFileKind;
using pelmo::ui::ProgramFolder;
using pelmo::ui::ScriptedDialogs;

namespace {

// Fills every field of the dialog's settings; the help topic is unknown to the help lookup, so
// each help button produces a message the scripted dialogs record.
class Saves : public DataFileDialog {
public:
    explicit Saves(QWidget* parent = nullptr)
        : DataFileDialog(parent, {.objectName = "FormSaves",
                                  .caption = "Saves",
                                  .iniFile = "pm146Saves.ini",
                                  .helpTopic = "NoSuchTopic",
                                  .size = {400, 300},
                                  .exportPage = {.tab = "&Export", .heading = "Save", .text = "Saving"},
                                  .importPage = {.tab = "&Import", .heading = "Load", .text = "Loading"}}) {
        // Two labels go onto the export page and one below its explanation; the layout test
        // expects heading, first, second, text, below, so addToExportPage inserts before the text
        // and addBelowExportText after it.
        addToExportPage(new QLabel("first", exportPage()));
        addToExportPage(new QLabel("second", exportPage()));
        addBelowExportText(new QLabel("below", exportPage()));
    }
    using DataFileDialog::offerExportPage;
    // Counters raised by the overrides, showing how often a button reached exportFile or
    // importFile.
    int saves = 0, loads = 0;

private:
    void exportFile() override { ++saves; }
    void importFile() override { ++loads; }
};

class DataFileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets an empty program folder, so the folder askSaveFile creates lands inside
        // the temporary directory.
        ProgramFolder::setPath(dir.path());
        dialogs = &ScriptedDialogs::install();
    }
    // Clears the program folder path so no later test uses this directory, which is removed with
    // dir.
    void TearDown() override { ProgramFolder::setPath({}); }
    QPushButton* button(QWidget& dialog, const char* name) { return pelmo::test::child<QPushButton>(dialog, name); }

    QTemporaryDir dir;
    ScriptedDialogs* dialogs = nullptr;
};

// Buttons 1 and 4 are expected to run export and import, 2 and 5 to show help on each page, and 3
// and 6 to close.
TEST_F(DataFileDialogTest, ButtonsRunTheirCommandsAndBothHelpsShowTheTopic) {
    Saves dialog;
    dialog.show();
    button(dialog, "cxButton1")->click();
    button(dialog, "cxButton4")->click();
    button(dialog, "cxButton2")->click();
    button(dialog, "cxButton5")->click();
    EXPECT_EQ(dialog.saves, 1);
    EXPECT_EQ(dialog.loads, 1);
    // Both help buttons give the same missing-topic message, so the log holds it twice.
    EXPECT_EQ(dialogs->texts(), QStringList(2, "There is no help page for the topic NoSuchTopic."));
    // The dialog is shown again before each close button, since the previous one hid it.
    for (const char* close : {"cxButton3", "cxButton6"}) {
        dialog.show();
        button(dialog, close)->click();
        EXPECT_FALSE(dialog.isVisible()) << close;
    }
}

TEST_F(DataFileDialogTest, WhatADialogAddsStandsAroundTheExplanationInOrder) {
    Saves dialog;
    QStringList shown;
    auto* page = pelmo::test::child<QWidget>(dialog, "cxTabSheet1");
    // Walks the export tab's layout item by item, keeping label texts only, so the order of added
    // widgets can be compared.
    for (int i = 0; i < page->layout()->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(page->layout()->itemAt(i)->widget())) shown << label->text();
    EXPECT_EQ(shown, QStringList({"Save", "first", "second", "Saving", "below"}));
}

TEST_F(DataFileDialogTest, WithoutAnythingToSaveOnlyTheImportPageIsOffered) {
    Saves dialog;
    auto* tabs = pelmo::test::child<QTabWidget>(dialog, "cxPageControl1");
    // Hiding the export tab must also switch the current page to the import tab; offering it again
    // makes the export tab current once more.
    dialog.offerExportPage(false);
    EXPECT_FALSE(tabs->isTabVisible(0));
    EXPECT_EQ(tabs->currentWidget()->objectName(), "cxTabSheet2");
    dialog.offerExportPage(true);
    EXPECT_TRUE(tabs->isTabVisible(0));
    EXPECT_EQ(tabs->currentWidget()->objectName(), "cxTabSheet1");
}

TEST_F(DataFileDialogTest, TheSaveDialogMakesTheFolderAndAsksBeforeReplacing) {
    const DataFileKind kind{"Saved", "Saved files (*.sav)|*.sav", "Load saved files (*.sav)|*.sav", "sav"};
    dialogs->answerSaveFile(pelmo::ui::FileChoice{dir.filePath("Saved/a.sav")});
    // askSaveFile is expected to create the kind's folder under the program folder before asking,
    // then return the chosen path unchanged.
    EXPECT_EQ(pelmo::common::askSaveFile(kind, "Saving", "a.sav"), dir.filePath("Saved/a.sav"));
    EXPECT_TRUE(QDir(dir.filePath("Saved")).exists());
    const auto asked = dialogs->lastFileOptions();
    // The chooser gets the kind's folder, the save filter, the suggested name and an overwrite
    // prompt.
    EXPECT_EQ(asked.folder, ProgramFolder::filePath("Saved"));
    EXPECT_EQ(asked.filter, kind.saveFilter);
    EXPECT_EQ(asked.fileName, "a.sav");
    EXPECT_TRUE(asked.overwritePrompt);

    // "a" typed over the "a.sav" there: asked about; No, then Cancel, saves nothing.
    QFile saved(dir.filePath("Saved/a.sav"));
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    saved.close();
    dialogs->clearLog();
    // The chosen name lacks the extension; askSaveFile completes it to a.sav, which now exists,
    // and so asks before replacing it.
    dialogs->answerSaveFile(pelmo::ui::FileChoice{dir.filePath("Saved/a")});
    dialogs->answerNo();
    dialogs->answerSaveFile(std::nullopt);
    EXPECT_EQ(pelmo::common::askSaveFile(kind, "Saving", "a.sav"), std::nullopt);
    // The log holds the chooser caption, the replace question, and the caption again: after No the
    // chooser reopens, and the queued cancel ends it.
    EXPECT_EQ(dialogs->texts(),
              QStringList({"Saving", "a.sav already exists.\rDo you want to replace it?", "Saving"}));
    dialogs->answerSaveFile(pelmo::ui::FileChoice{dir.filePath("Saved/a")});
    dialogs->answerYes();
    // With Yes the completed path a.sav is returned.
    EXPECT_EQ(pelmo::common::askSaveFile(kind, "Saving", "a.sav"), dir.filePath("Saved/a.sav"));

    dialogs->answerOpenFile(std::nullopt);
    // A cancelled open chooser gives nullopt, and it was given the open filter and no overwrite
    // prompt.
    EXPECT_EQ(pelmo::common::askOpenFile(kind, "Loading"), std::nullopt);
    EXPECT_EQ(dialogs->lastFileOptions().filter, kind.openFilter);
    EXPECT_FALSE(dialogs->lastFileOptions().overwritePrompt);
}

} // namespace
