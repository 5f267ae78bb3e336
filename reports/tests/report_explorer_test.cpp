/*
 * Tests of the report explorer, driven the way a user drives it: from the reporting window,
 * through the explorer's actions, key and drop events, and straight through its command object.
 * The fixture installs scripted dialogs and a scripted viewer before the reporting window starts
 * up. It then adds a "Production Reports" folder holding two small templates, so every test begins
 * with one production folder and no dialog text recorded. A test queues the answers to the dialogs
 * before the command that asks, then reads back the texts shown with takeTexts. For a refusal, the
 * tests compare a snapshot of the folder and item tables taken before and after the command, and
 * the two must be equal.
 */
#include "reports/report_explorer.h"

#include "platform/db/error.h"
#include "platform/report/hooks.h"
#include "platform/report/template.h"
#include "platform/report/viewer.h"
#include "platform/ui/scripted_dialogs.h"
#include "reports/designer/designer_window.h"
#include "reports/report_data_module.h"
#include "reports/reporting_window.h"
#include "reports/template_store.h"
#include "testsupport/peak_memory.h"
#include "testsupport/report_fixture.h"
#include "testsupport/test_program_folder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

using pelmo::reports::ExplorerCommands;
using pelmo::reports::ReportDataModule;
using pelmo::reports::ReportExplorerWindow;
using pelmo::reports::ReportingWindow;
using pelmo::reports::TemplateStore;
using pelmo::test::TestProgramFolder;
using pelmo::ui::ScriptedDialogs;

namespace {

// The question expected whenever a change adds to, removes from or renames inside the production
// folder. It is compared as a whole string, so any change to the explorer's wording must be made
// here too.
const QString ProductionQuestion =
    "The folder \"Production Reports\" holds the reports the main program prints. Do you want to change it?";
// Also the refusal for a name of blanks only, as the rule cases below expect.
const QString BadLength = "A name must be 1 to 60 characters long.";

// A report that lists the people by name under a title that tells which template printed.
QByteArray peopleList(const QString& title) {
    // The definition's name and its title label both carry the title. A preview dump then shows
    // which template printed, and productionLookup, which returns the loaded definition's name,
    // tells whose bytes were read rather than whose row was found.
    report::ReportDef def;
    def.name = title;
    def.body.pipeline = "Person_DB";
    report::Band header;
    header.kind = report::BandKind::Title;
    report::Component label(report::ComponentKind::Label, "Title1");
    label.rect = QRectF(0, 0, 120, 8);
    label.text = title;
    header.components.push_back(label);
    report::Band detail;
    detail.kind = report::BandKind::Detail;
    report::Component person(report::ComponentKind::DataText, "Person1");
    person.rect = QRectF(0, 0, 80, 6);
    person.pipeline = "Person_DB";
    person.field = "Person";
    detail.components.push_back(person);
    def.body.bands = {header, detail};
    return report::writeTemplate(def);
}

// Every row of a table, every column: what "nothing changed" is compared on.
QStringList rows(db::Table& table) {
    // Every column index is asked for, so columnValues returns one vector per column, indexed
    // column first and then row.
    std::vector<int> columns;
    for (int i = 0; i < table.fieldCount(); ++i) columns.push_back(i);
    const auto values = table.columnValues(columns);
    QStringList result;
    // The row count comes from the first column's vector, since every column holds the same rows.
    for (size_t row = 0; row < values[0].size(); ++row) {
        QStringList cells;
        // A null is written "<null>" so that it never compares equal to an empty string.
        for (const auto& column : values) cells << (column[row].isNull() ? "<null>" : column[row].toString());
        // One string per row, its cells joined by '|', so two snapshots compare with a single
        // QStringList equality.
        result << cells.join('|');
    }
    return result;
}

// Members are built in declaration order: the program folder first, then the data module, then the
// reporting window, which takes the data module by reference and so must come after it.
class ReportExplorerTest : public ::testing::Test {
protected:
    // The dialogs and the viewer are installed before startUp so that anything shown during
    // start-up is recorded rather than shown. The folder is added with parent -1, which makes it a
    // top-level folder. The closing asserts check that the data module took it as its production
    // folder and that set-up left no dialog text behind.
    void SetUp() override {
        dialogs = &ScriptedDialogs::install();
        viewer = &report::ScriptedViewer::install();
        ASSERT_TRUE(window.startUp());
        production = store().addFolder("Production Reports", -1);
        weights = store().addTemplate(production, "Weights Production", peopleList("Weights Production"));
        store().addTemplate(production, "Meal List by Day", peopleList("Meal List by Day"));
        window.show();
        ASSERT_EQ(dm.state.ProductionFolderId, production);
        ASSERT_TRUE(dialogs->takeTexts().isEmpty());
    }
    // Clears the viewer instance so that a later test cannot reach this test's scripted viewer.
    void TearDown() override { report::Viewer::setInstance(nullptr); }

    TemplateStore& store() { return window.templates(); }

    // On failure the status text is printed, since a launch that fails reports its reason in the
    // status panel and not in a dialog.
    ReportExplorerWindow& launch() {
        window.findChild<QPushButton*>("btnLaunch")->click();
        auto* explorer = window.findChild<ReportExplorerWindow*>();
        EXPECT_NE(explorer, nullptr) << window.statusText().toStdString();
        return *explorer;
    }

    // The "--" line keeps the folder rows apart from the item rows, so a row that moves from one
    // table to the other still changes the snapshot.
    QStringList snapshot() {
        return rows(window.explorer().tblFolder) + QStringList{"--"} + rows(window.explorer().tblItem);
    }

    // The name of the template the main program's lookup finds under that name.
    QString productionLookup(const QString& name) {
        // Loads through the production folder id held by the data module, the same path the main
        // program's lookup takes. Templates from peopleList name themselves after their title, so
        // the result shows which template's bytes were actually read.
        const report::Hooks hooks;
        return store().load(dm.state.ProductionFolderId, name, dm.pipelines().catalog(), hooks).name;
    }

    // Asserting that the action is enabled makes a disabled command fail the test instead of
    // silently doing nothing. The ASSERTs return only from this helper, not from the test.
    void trigger(ReportExplorerWindow& explorer, const char* item) {
        auto* action = explorer.findChild<QAction*>(item);
        ASSERT_NE(action, nullptr) << item;
        ASSERT_TRUE(action->isEnabled()) << item;
        action->trigger();
    }

    // The names in column 0, in the order the list shows them.
    QStringList listed(ReportExplorerWindow& explorer) {
        auto* list = explorer.findChild<QTreeWidget*>("ReportList");
        QStringList names;
        for (int i = 0; i < list->topLevelItemCount(); ++i) names << list->topLevelItem(i)->text(0);
        return names;
    }

    TestProgramFolder folder;
    ReportDataModule dm;
    ReportingWindow window{dm};
    ScriptedDialogs* dialogs = nullptr;
    report::ScriptedViewer* viewer = nullptr;
    // Both ids are filled in by SetUp; weights is the "Weights Production" template in the
    // production folder.
    int production = 0;
    int weights = 0;
};

TEST_F(ReportExplorerTest, LaunchOpensTheExplorerWithTheDesignCommandsAndItsHelpMenu) {
    ReportExplorerWindow& explorer = launch();
    EXPECT_TRUE(explorer.isVisible());
    EXPECT_EQ(explorer.windowTitle(), "Report Explorer");
    EXPECT_EQ(window.statusText(), "Explorer Launch Successful.");
    // A folder is shown and its first report selected: both can be designed from.
    for (const char* on : {"NewReport1", "Design1"}) EXPECT_TRUE(explorer.findChild<QAction*>(on)->isEnabled()) << on;
    EXPECT_EQ(explorer.findChild<QAction*>("Rename1")->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(explorer.findChild<QAction*>("Delete1")->shortcut(), QKeySequence(Qt::Key_Delete));
    auto* help = explorer.findChild<QMenu*>("MainMenu2");
    ASSERT_NE(help, nullptr);
    QStringList captions;
    for (QAction* item : help->actions()) captions << item->text();
    EXPECT_EQ(captions, (QStringList{"Read \"Learning Report Builder\" (pdf file)", "Read \"Learn RAP\" Manual (pdf)",
                                     "Report Builder Help"}));

    // The top folder shows first, its reports in name order.
    EXPECT_EQ(explorer.shownFolder(), production);
    EXPECT_EQ(listed(explorer), (QStringList{"Meal List by Day", "Weights Production"}));

    // The menu item opens the same window again; the placement is kept at the close.
    explorer.close();
    // Closing the explorer writes its settings file into the program folder.
    EXPECT_TRUE(QFile::exists(folder.filePath("RBPelmoRep.ini")));
    // Opening the explorer again from the menu must reuse the existing window, not create a second
    // one.
    window.findChild<QAction*>("DesignYourOwnReports1")->trigger();
    EXPECT_TRUE(explorer.isVisible());
    EXPECT_EQ(window.findChildren<ReportExplorerWindow*>().size(), 1);
}

// The window manager may put a new window anywhere, partly off the screen too: the explorer opens
// over the reporting window, pushed back onto the screen where that window is near its edge.
TEST_F(ReportExplorerTest, TheFirstLaunchOpensTheExplorerOverTheReportingWindowAndOnTheScreen) {
    const QRect area = window.screen()->availableGeometry();
    // Puts the reporting window's top left 200 by 150 inside the bottom right corner of the
    // screen, so an explorer placed exactly over it at full size would run past two edges.
    window.move(area.right() - 200, area.bottom() - 150);
    ReportExplorerWindow& explorer = launch();
    EXPECT_TRUE(area.contains(explorer.frameGeometry()))
        << "explorer at " << explorer.frameGeometry().x() << "," << explorer.frameGeometry().y();
    EXPECT_TRUE(explorer.frameGeometry().intersects(window.frameGeometry()));
    // The explorer is 720 by 460, cut down in each dimension separately to the available area when
    // the screen is smaller.
    EXPECT_EQ(explorer.size(), QSize(720, 460).boundedTo(area.size()));
}

// The first launch shows every report's whole name: the name column is as wide as its longest
// name needs, the folders keep their room beside it, and the window stays on the screen.
TEST_F(ReportExplorerTest, TheFirstLaunchShowsTheLongestReportNamesWhole) {
    // A long name in the production folder, and another in a second top-level folder, so the
    // column width is checked for each folder in turn.
    store().addTemplate(production, "Favorites With Pro Carb Fat chart Production",
                        peopleList("Favorites With Pro Carb Fat chart Production"));
    const int other = store().addFolder("Kept aside", -1);
    store().addTemplate(other, "Favorites_by_food_group_32_nuts Production",
                        peopleList("Favorites_by_food_group_32_nuts Production"));
    ReportExplorerWindow& explorer = launch();
    // Lets the pending layout and resize events run before any size is measured.
    QCoreApplication::processEvents();
    const QRect area = window.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(explorer.frameGeometry()));
    EXPECT_GE(explorer.width(), 720);
    // As views, whose measures of their contents trees keep to themselves.
    QAbstractItemView* list = explorer.findChild<QTreeWidget*>("ReportList");
    QAbstractItemView* folders = explorer.findChild<QTreeWidget*>("FolderTree");
    // The header's section 0 is the name column whose width is compared with the list's own
    // measure of its contents.
    QHeaderView* header = static_cast<QTreeWidget*>(list)->header();
    for (const int folder : {production, other}) {
        // Switching folders refills the list, so the column must fit the names of each folder
        // separately.
        explorer.showFolder(folder);
        QCoreApplication::processEvents();
        ASSERT_GT(list->model()->rowCount(), 0);
        // The name column must be at least as wide as its longest entry needs.
        EXPECT_GE(header->sectionSize(0), list->sizeHintForColumn(0)) << "names cut in folder " << folder;
        // The header's total length must fit inside the viewport; otherwise some columns would lie
        // past the list's right edge.
        EXPECT_GE(list->viewport()->width(), header->length()) << "columns past the list's edge";
    }
    // The folder tree also keeps enough room for its longest folder name.
    EXPECT_GE(folders->viewport()->width(), folders->sizeHintForColumn(0)) << "folder names cut";
}

TEST_F(ReportExplorerTest, ALaunchThatCannotOpenTheReportTableSaysWhyInTheStatusPanel) {
    // A second program folder, with the file of its report item table removed.
    TestProgramFolder broken;
    ASSERT_TRUE(QFile::remove(QDir(broken.dataPath()).filePath("rbItem.adt")));
    ReportDataModule otherDm;
    ReportingWindow other(otherDm);
    ASSERT_TRUE(other.startUp());
    other.show();
    // Drains the texts shown so far, so the final check sees only what the launch itself showed.
    dialogs->takeTexts();
    other.findChild<QPushButton*>("btnLaunch")->click();
    EXPECT_TRUE(other.statusText().startsWith("Error: ")) << other.statusText().toStdString();
    EXPECT_TRUE(other.statusText().contains("rbItem", Qt::CaseInsensitive)) << other.statusText().toStdString();
    EXPECT_EQ(other.findChild<ReportExplorerWindow*>(), nullptr);
    // The failure is reported only in the status panel: no dialog is shown.
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
}

TEST_F(ReportExplorerTest, ACopyIsRenamedDeletedAndRestoredWhileTheProductionLookupFindsOnlyTheOriginal) {
    ExplorerCommands& commands = launch().commands();
    // Kept to check that the copy's template bytes equal the original's.
    const QByteArray original = commands.templateBytes(weights);
    const int mine = *commands.newFolder(-1, "Mine");
    const int copy = *commands.copyReport(weights, mine);

    auto copied = commands.report(copy);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->name, "Weights Production");
    EXPECT_EQ(copied->folderId, mine);
    EXPECT_EQ(commands.templateBytes(copy), original);
    EXPECT_EQ(copied->size, original.size());
    // The copy's modified date must be within one 1/(24·60) step of now, in the explorer's date
    // scale.
    const double now = TemplateStore::explorerDate(QDateTime::currentDateTime());
    EXPECT_NEAR(copied->modified, now, 1.0 / 24 / 60);

    // The copy is changed, as a designer would change it: the main program must not see it.
    db::Table& items = window.explorer().tblItem;
    ASSERT_TRUE(items.locate("ItemId", copy));
    items.edit();
    items.setValue("Template", peopleList("My own weights"));
    items.setValue("Modified", 1.0);
    items.post();
    // The copy lives in "Mine" and the lookup searches only the production folder, so it still
    // finds the original's own definition.
    EXPECT_EQ(productionLookup("Weights Production"), "Weights Production");

    EXPECT_TRUE(commands.renameReport(copy, "My Weights"));
    // Renaming moves the modified date forward from the 1.0 written above to now.
    EXPECT_NEAR(commands.report(copy)->modified, now, 1.0 / 24 / 60);
    EXPECT_EQ(productionLookup("Weights Production"), "Weights Production");

    // Deleting only marks the report with a deleted date: it stays readable through report(), but
    // no longer appears in its folder's list.
    EXPECT_TRUE(commands.deleteReport(copy));
    ASSERT_TRUE(commands.report(copy)->deleted);
    EXPECT_NEAR(*commands.report(copy)->deleted, now, 1.0 / 24 / 60);
    EXPECT_TRUE(commands.reports(mine).empty());
    EXPECT_EQ(productionLookup("Weights Production"), "Weights Production");

    // The folder still exists, so the restore must put the report back without calling the folder
    // chooser.
    EXPECT_TRUE(commands.restoreReport(copy, [](const QString&) -> std::optional<int> {
        ADD_FAILURE() << "asked for a folder that still exists";
        return std::nullopt;
    }));
    EXPECT_FALSE(commands.report(copy)->deleted);
    EXPECT_EQ(commands.report(copy)->folderId, mine);
    EXPECT_EQ(productionLookup("Weights Production"), "Weights Production");
    EXPECT_EQ(commands.reports(production).size(), 2u);
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
}

TEST_F(ReportExplorerTest, AChangeInProductionReportsAnsweredNoChangesNeitherTable) {
    ExplorerCommands& commands = launch().commands();
    const int mine = *commands.newFolder(-1, "Mine");
    const int lunch = store().addTemplate(mine, "Lunch", peopleList("Lunch"));

    // Each case touches the production folder in a different way: taking a report out of it by
    // renaming, deleting or moving it, or bringing one in by moving or copying.
    const std::pair<const char*, std::function<bool()>> cases[] = {
        {"rename", [&] { return commands.renameReport(weights, "Weights"); }},
        {"delete", [&] { return commands.deleteReport(weights); }},
        {"move out", [&] { return commands.moveReport(weights, mine); }},
        {"move in", [&] { return commands.moveReport(lunch, production); }},
        {"copy in", [&] { return commands.copyReport(lunch, production).has_value(); }},
    };
    for (const auto& [what, change] : cases) {
        const QStringList before = snapshot();
        // The No is queued before each change, so each case meets exactly one question and gets
        // exactly one answer.
        dialogs->answerNo();
        EXPECT_FALSE(change()) << what;
        EXPECT_EQ(dialogs->takeTexts(), QStringList{ProductionQuestion}) << what;
        EXPECT_EQ(snapshot(), before) << what;
    }

    // The folder itself is refused without a question.
    const QStringList before = snapshot();
    // The production folder itself is never renamed or deleted; the explorer shows this message
    // instead of asking the question.
    const QString kept = "The folder \"Production Reports\" cannot be renamed or deleted.";
    EXPECT_FALSE(commands.renameFolder(production, "Old Reports"));
    EXPECT_FALSE(commands.deleteFolder(production));
    EXPECT_EQ(dialogs->takeTexts(), (QStringList{kept, kept}));
    EXPECT_EQ(snapshot(), before);

    // Yes goes ahead.
    dialogs->answerYes();
    // With Yes queued, the same rename that was refused above now goes through.
    EXPECT_TRUE(commands.renameReport(weights, "Weights"));
    EXPECT_EQ(commands.report(weights)->name, "Weights");
}

TEST_F(ReportExplorerTest, ANameThatBreaksTheRulesOrANonEmptyFolderIsRefusedWithItsMessage) {
    ExplorerCommands& commands = launch().commands();
    const int mine = *commands.newFolder(-1, "Mine");
    const int inner = *commands.newFolder(mine, "Inner");
    const int lunch = store().addTemplate(inner, "Lunch", peopleList("Lunch"));
    const int dinner = store().addTemplate(inner, "Dinner", peopleList("Dinner"));
    // Sixty characters is the longest name allowed; each over-length case adds one more character.
    const QString longest(60, 'x');

    // Names are compared regardless of case, both for reports and for folders. A second folder
    // whose name differs from "Production Reports" only in case is refused with its own message.
    const struct {
        const char* what;
        std::function<bool()> change;
        QString message;
    } cases[] = {
        {"report name in another case", [&] { return commands.renameReport(dinner, "LUNCH"); },
         "The name \"LUNCH\" is already used in this folder."},
        {"folder name in another case", [&] { return commands.newFolder(-1, "mINE").has_value(); },
         "The name \"mINE\" is already used in this folder."},
        {"61 characters", [&] { return commands.renameReport(dinner, longest + "x"); }, BadLength},
        {"61 characters for a folder", [&] { return commands.renameFolder(inner, longest + "x"); }, BadLength},
        {"blanks only", [&] { return commands.newFolder(mine, "   ").has_value(); }, BadLength},
        {"a folder holding a report", [&] { return commands.deleteFolder(inner); }, "The folder is not empty."},
        {"a folder holding a folder", [&] { return commands.deleteFolder(mine); }, "The folder is not empty."},
        {"a second production folder", [&] { return commands.newFolder(mine, "production reports").has_value(); },
         "There is already a folder \"Production Reports\"; another would hide its reports."},
        {"copy onto a name taken", [&] { return commands.copyReport(lunch, inner).has_value(); },
         "The name \"Lunch\" is already used in this folder."},
    };
    // Every refusal shows exactly its own message and leaves both tables as they were.
    for (const auto& c : cases) {
        const QStringList before = snapshot();
        EXPECT_FALSE(c.change()) << c.what;
        EXPECT_EQ(dialogs->takeTexts(), QStringList{c.message}) << c.what;
        EXPECT_EQ(snapshot(), before) << c.what;
    }

    // Sixty characters are a name; the same name in another folder is another report.
    EXPECT_TRUE(commands.renameReport(dinner, longest));
    EXPECT_EQ(commands.report(dinner)->name, longest);
    // Copying into a different folder is allowed, because the name only has to be unique within
    // its folder.
    EXPECT_TRUE(commands.copyReport(lunch, mine).has_value());
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
}

TEST_F(ReportExplorerTest, RestoringAReportWhoseFolderWasDeletedAsksForAFolder) {
    ReportExplorerWindow& explorer = launch();
    ExplorerCommands& commands = explorer.commands();
    const int mine = *commands.newFolder(-1, "Mine");
    const int other = *commands.newFolder(-1, "Other");
    const int lunch = store().addTemplate(mine, "Lunch", peopleList("Lunch"));
    ASSERT_TRUE(commands.deleteReport(lunch));
    // A report in the Recycle Bin does not hold its folder.
    ASSERT_TRUE(commands.deleteFolder(mine));

    QStringList asked;
    std::optional<int> answer;
    // Records each prompt and returns whatever answer is set at the time. That starts as nullopt,
    // which works as a cancel.
    explorer.setFolderChooser([&](const QString& prompt) {
        asked << prompt;
        return answer;
    });
    // Called after changes made through the store and the commands, before the tree and the list
    // are used.
    explorer.open();
    explorer.showFolder(ReportExplorerWindow::RecycleBin);
    EXPECT_EQ(listed(explorer), QStringList{"Lunch"});
    explorer.selectReport(lunch);

    const QStringList before = snapshot();
    // With no folder chosen, the restore stops after asking, and nothing changes.
    trigger(explorer, "Restore1");
    EXPECT_EQ(asked, QStringList{"The folder of \"Lunch\" no longer exists. Restore it to:"});
    EXPECT_EQ(snapshot(), before);

    // This time the chooser names "Other". The report is restored there and leaves the Recycle
    // Bin's list.
    answer = other;
    trigger(explorer, "Restore1");
    EXPECT_EQ(asked.size(), 2);
    EXPECT_FALSE(commands.report(lunch)->deleted);
    EXPECT_EQ(commands.report(lunch)->folderId, other);
    EXPECT_TRUE(listed(explorer).isEmpty());
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
}

TEST_F(ReportExplorerTest, PreviewRunsOverThePersonFilterAndADamagedReportSaysWhyAndStaysListed) {
    // Two people are added, and the check box leaves only Bob in the filter, so the preview must
    // list Bob and not Ann.
    for (const char* name : {"Ann Walker", "Bob Stone"})
        pelmo::test::addPerson(dm, QString::fromLatin1(name));
    window.findChild<QCheckBox*>("CheckBox1")->click(); // Bob only
    ReportExplorerWindow& explorer = launch();
    explorer.showFolder(production);
    explorer.selectReport(weights);
    trigger(explorer, "PrintPreview1");
    ASSERT_EQ(viewer->shown().size(), 1);
    // The lines of the first page shown by the scripted viewer, joined so that a name can be
    // searched for anywhere in them.
    const QString page = viewer->shown()[0].dump.join('\n');
    EXPECT_TRUE(page.contains("Bob Stone"));
    EXPECT_FALSE(page.contains("Ann Walker"));
    EXPECT_EQ(viewer->shown()[0].name, "Weights Production");

    // Enter on a report previews it too.
    auto* list = explorer.findChild<QTreeWidget*>("ReportList");
    // The event is sent straight to the list widget, so it needs neither real keyboard focus nor a
    // visible window.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(list, &enter);
    EXPECT_EQ(viewer->shown().size(), 2);

    const int mine = *explorer.commands().newFolder(-1, "Mine");
    // A template cut off in the middle of its text, which cannot be read as a definition.
    const int broken = store().addTemplate(mine, "Broken", "{\"version\": 1, \"body\": ");
    explorer.open();
    explorer.showFolder(mine);
    explorer.selectReport(broken);
    trigger(explorer, "PrintPreview1");
    const QStringList said = dialogs->takeTexts();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith("The report template \"Broken\" cannot be used: ")) << said[0].toStdString();
    // The viewer's count stays at 2: the damaged template shows only the message, and the report
    // stays in the list.
    EXPECT_EQ(viewer->shown().size(), 2);
    EXPECT_EQ(listed(explorer), QStringList{"Broken"});
}

// A template too large to be read is refused on the length the file gives, before its bytes are
// fetched: the refusal costs nothing like the template's size, whether it is stored as a blob (as
// the program stores it) or as text, and whether the explorer, the designer or the main program's
// lookup asks for it.
TEST_F(ReportExplorerTest, ATemplateTooLargeIsRefusedOnItsLengthBeforeItsBytesAreRead) {
    ReportExplorerWindow& explorer = launch();
    const int mine = *explorer.commands().newFolder(-1, "Mine");
    struct Case {
        const char* name;
        const char* value; // SQL making what is stored, of ?2 bytes
    };
    // For the text case, hex turns ?2/2+1 zero bytes into twice as many characters, and substr
    // cuts that to exactly ?2. For example, ?2 = 10 gives zeroblob(6), then 12 hex characters, cut
    // to 10.
    const Case cases[] = {{"Big Blob", "zeroblob(?2)"},
                          {"Big Text", "substr(hex(zeroblob(?2 / 2 + 1)), 1, ?2)"}};
    // Opens the table file with a connection of its own, outside the program, so the oversized
    // value is written without passing through the program's checks.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QDir(folder.dataPath()).filePath("rbItem.adt").toUtf8().constData(), &other,
                              SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    std::vector<int> ids;
    for (const Case& c : cases) {
        // Each row is first added as a normal template, then its Template column is overwritten in
        // place.
        ids.push_back(store().addTemplate(mine, c.name, peopleList(c.name)));
        sqlite3_stmt* update = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(other,
                                     QString("update rbItem set Template = %1 where ItemId = ?1")
                                         .arg(c.value)
                                         .toUtf8()
                                         .constData(),
                                     -1, &update, nullptr),
                  SQLITE_OK);
        sqlite3_bind_int(update, 1, ids.back());
        // The smallest length over the limit: one byte more than kMaxTemplateBytes.
        sqlite3_bind_int64(update, 2, report::kMaxTemplateBytes + 1);
        EXPECT_EQ(sqlite3_step(update), SQLITE_DONE) << sqlite3_errmsg(other);
        sqlite3_finalize(update);
    }
    // The connection is closed before the explorer reads the rows again.
    sqlite3_close(other);
    explorer.open();
    explorer.showFolder(mine);

    const report::Hooks hooks;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string refusal =
            QString("The report template \"%1\" cannot be used: it is larger than 16 MiB")
                .arg(cases[i].name)
                .toStdString();
        // Asked through the explorer's commands and through the store's load, which is the path
        // the main program's lookup takes. Both must throw the same refusal.
        const std::vector<std::function<void()>> asks = {
            [&] { explorer.commands().templateBytes(ids[i]); },
            [&] { store().load(mine, cases[i].name, dm.pipelines().catalog(), hooks); },
        };
        for (const auto& ask : asks) {
            std::string said;
            // The memory peak is measured around the whole call, refusal included. The exception
            // is caught inside the call so that the measurement still finishes.
            const qint64 peak = pelmo::test::peakMemory([&] {
                try {
                    ask();
                } catch (const report::TemplateError& e) {
                    said = e.message().toStdString();
                }
            });
            EXPECT_EQ(said, refusal);
            // A negative peak is left unchecked. The refusal text is checked in every case.
            if (peak >= 0) {
                // Staying under a quarter of the limit shows that the template's bytes were never
                // fetched in full.
                EXPECT_LT(peak, report::kMaxTemplateBytes / 4);
            }
        }
        // Previewing it from the explorer says the same, and nothing is shown.
        explorer.selectReport(ids[i]);
        trigger(explorer, "PrintPreview1");
        EXPECT_EQ(dialogs->takeTexts(), QStringList{QString::fromStdString(refusal)});
        // Nothing has been shown in this test yet, so the list being empty means that neither
        // preview showed anything.
        EXPECT_TRUE(viewer->shown().empty());
    }
    // Neither is a copy of it, nor is it once renamed or moved, and SQLite would read it whole to
    // write any of those: each is refused on its length. Delete offers to delete it for good, as
    // the Recycle Bin would have to rewrite it too.
    ExplorerCommands& commands = explorer.commands();
    const int elsewhere = *commands.newFolder(-1, "Other");
    const int big = ids[0];
    // done is the result each step must return; only the final delete, answered Yes, returns true.
    struct Step {
        const char* name;
        std::function<bool()> run;
        bool done;
    };
    const Step steps[] = {
        {"copy", [&] { return commands.copyReport(big, elsewhere).has_value(); }, false},
        {"rename", [&] { return commands.renameReport(big, "Renamed Blob"); }, false},
        {"move", [&] { return commands.moveReport(big, elsewhere); }, false},
        {"delete, answered No", [&] {
             dialogs->answerNo();
             return commands.deleteReport(big);
         }, false},
        {"delete", [&] {
             dialogs->answerYes();
             return commands.deleteReport(big);
         }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        bool done = false;
        // Each step is measured the same way as the reads above: the refusal must not read the
        // template's bytes in full.
        const qint64 peak = pelmo::test::peakMemory([&] { done = step.run(); });
        if (peak >= 0) {
            EXPECT_LT(peak, report::kMaxTemplateBytes / 4);
        }
        EXPECT_EQ(done, step.done);
    }
    const QString deleteQuestion = "The report template \"Big Blob\" is larger than 16 MiB: it cannot be used, nor put "
                                   "in the Recycle Bin. Do you want to delete it permanently?";
    // Copy, rename and move are refused without a question. Both deletes show the same question,
    // one for each answer.
    EXPECT_EQ(dialogs->takeTexts(),
              QStringList({"The report template \"Big Blob\" cannot be copied: it is larger than 16 MiB",
                           "The report template \"Big Blob\" cannot be renamed: it is larger than 16 MiB",
                           "The report template \"Big Blob\" cannot be moved: it is larger than 16 MiB",
                           deleteQuestion, deleteQuestion}));
    EXPECT_TRUE(commands.reports(elsewhere).empty());
    // The Yes removes the row completely, not into the Recycle Bin.
    EXPECT_FALSE(commands.report(big));
    EXPECT_TRUE(commands.recycledReports().empty());
    // A template within the limit is read as before.
    EXPECT_EQ(productionLookup("Weights Production"), "Weights Production");
}

TEST_F(ReportExplorerTest, DroppingAReportMovesItCopiesItWithCtrlOrPutsItInTheRecycleBin) {
    ReportExplorerWindow& explorer = launch();
    ExplorerCommands& commands = explorer.commands();
    const int mine = *commands.newFolder(-1, "Mine");
    const int other = *commands.newFolder(-1, "Other");
    const int lunch = store().addTemplate(mine, "Lunch", peopleList("Lunch"));
    explorer.open();
    auto* tree = explorer.findChild<QTreeWidget*>("FolderTree");

    // Looks for the tree item whose user data holds the folder id; the last match is kept. The
    // data is sent under the explorer's own MIME type, holding the item id as digits, and the drop
    // happens at the centre of that item's rectangle.
    const auto dropOn = [&](int itemId, int folderId, Qt::DropAction action) {
        QTreeWidgetItem* target = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toInt() == folderId) target = *it;
        ASSERT_NE(target, nullptr);
        QMimeData data;
        data.setData("application/x-pelmo-report-item", QByteArray::number(itemId));
        const QPoint at = tree->visualItemRect(target).center();
        // Qt hands a drop only to the widget that took the drag as it entered.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The action chosen for the drop decides the outcome: a move changes the report's folder,
        // and a copy adds a new report.
        drop.setDropAction(action);
        QApplication::sendEvent(tree->viewport(), &drop);
    };

    dropOn(lunch, other, Qt::MoveAction);
    EXPECT_EQ(commands.report(lunch)->folderId, other);
    // After a copy, the original stays in "Other" and the new report appears in "Mine" under the
    // same name.
    dropOn(lunch, mine, Qt::CopyAction);
    EXPECT_EQ(commands.report(lunch)->folderId, other);
    ASSERT_EQ(commands.reports(mine).size(), 1u);
    EXPECT_EQ(commands.reports(mine)[0].name, "Lunch");
    // The Recycle Bin's id works as a drop target: dropping there deletes the report, which keeps
    // a deleted date.
    dropOn(lunch, ReportExplorerWindow::RecycleBin, Qt::MoveAction);
    EXPECT_TRUE(commands.report(lunch)->deleted);

    // Dropped on "Production Reports", the question comes first.
    const int copy = commands.reports(mine)[0].id;
    dialogs->answerNo();
    const QStringList before = snapshot();
    dropOn(copy, production, Qt::MoveAction);
    EXPECT_EQ(dialogs->takeTexts(), QStringList{ProductionQuestion});
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ReportExplorerTest, TheRecycleBinEmptiesOnlyAfterYesAndTakesOnlyTheReportsInIt) {
    ExplorerCommands& commands = launch().commands();
    const int mine = *commands.newFolder(-1, "Mine");
    const int lunch = store().addTemplate(mine, "Lunch", peopleList("Lunch"));
    const int dinner = store().addTemplate(mine, "Dinner", peopleList("Dinner"));
    const int kept = store().addTemplate(mine, "Breakfast", peopleList("Breakfast"));
    ASSERT_TRUE(commands.deleteReport(lunch));
    ASSERT_TRUE(commands.deleteReport(dinner));
    const QString question = "Do you want to delete every report in the Recycle Bin permanently?";

    const QStringList before = snapshot();
    // Each command that asks gets its own queued No. Both refuse, and neither table changes.
    dialogs->answerNo();
    EXPECT_FALSE(commands.emptyRecycleBin());
    dialogs->answerNo();
    EXPECT_FALSE(commands.deletePermanently(lunch));
    EXPECT_EQ(dialogs->takeTexts(), (QStringList{question, "Do you want to delete the report \"Lunch\" permanently?"}));
    EXPECT_EQ(snapshot(), before);

    // A single Yes covers the one question that emptyRecycleBin asks.
    dialogs->answerYes();
    EXPECT_TRUE(commands.emptyRecycleBin());
    EXPECT_TRUE(commands.recycledReports().empty());
    EXPECT_FALSE(commands.report(lunch) || commands.report(dinner));
    // Only the recycled rows are removed: the report still in "Mine" and both production reports
    // remain.
    EXPECT_TRUE(commands.report(kept).has_value());
    EXPECT_EQ(commands.reports(production).size(), 2u);
    // Nothing left: nothing is asked.
    EXPECT_FALSE(commands.emptyRecycleBin());
    // Only the question from the Yes above has been recorded: with an empty bin, the second call
    // asks nothing.
    EXPECT_EQ(dialogs->takeTexts(), QStringList{question});
}

// The side of the explorer ("ReportList" or "FolderTree") given the keyboard, as a Tab gives it.
void giveKeyboardTo(ReportExplorerWindow& explorer, const char* side) {
    // A FocusIn event is sent to the tree directly instead of moving the real focus, so the test
    // does not depend on the window being active.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(explorer.findChild<QTreeWidget*>(side), &in);
}

TEST_F(ReportExplorerTest, DeleteActsOnTheSideThatHasTheKeyboard) {
    ReportExplorerWindow& explorer = launch();
    const int mine = *explorer.commands().newFolder(-1, "Mine");
    const int lunch = store().addTemplate(mine, "Lunch", peopleList("Lunch"));
    explorer.open();
    explorer.showFolder(mine);

    // With the list holding the keyboard, Delete recycles the report and leaves its folder.
    giveKeyboardTo(explorer, "ReportList");
    trigger(explorer, "Delete1");
    EXPECT_TRUE(explorer.commands().report(lunch)->deleted);
    EXPECT_TRUE(explorer.commands().folder(mine).has_value());

    // With the tree holding the keyboard, the same action deletes the folder that is shown. It can
    // be deleted because its only report is now in the Recycle Bin.
    giveKeyboardTo(explorer, "FolderTree");
    trigger(explorer, "Delete1");
    EXPECT_FALSE(explorer.commands().folder(mine).has_value());
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
}

// A data folder without folders shows only the Recycle Bin: New Folder from there makes the first
// folder at the top.
TEST_F(ReportExplorerTest, NewFolderFromTheRecycleBinMakesATopLevelFolder) {
    ReportExplorerWindow& explorer = launch();
    explorer.showFolder(ReportExplorerWindow::RecycleBin);
    // The name is queued before the action that asks for it.
    dialogs->answerInput(QString("Mine"));
    trigger(explorer, "NewFolder1");
    const std::optional<int> mine = store().findFolder("Mine");
    ASSERT_TRUE(mine.has_value());
    ASSERT_TRUE(window.explorer().tblFolder.locate("FolderId", *mine));
    // A ParentId of -1 marks a top-level folder.
    EXPECT_EQ(window.explorer().tblFolder.value("ParentId").toInt(), -1);
}

// The designer is larger than the explorer: it opens over it, pushed back onto the screen, and its
// title names the report it shows.
TEST_F(ReportExplorerTest, TheDesignerOpensOverTheExplorerOnTheScreenAndItsTitleNamesTheReport) {
    const QRect area = window.screen()->availableGeometry();
    // The same placement near the screen's corner as in the explorer's placement test, so the
    // larger designer must be pushed back onto the screen.
    window.move(area.right() - 200, area.bottom() - 150);
    ReportExplorerWindow& explorer = launch();
    explorer.showFolder(production);
    explorer.selectReport(weights);
    trigger(explorer, "Design1");
    pelmo::reports::DesignerWindow& designer = explorer.designer();
    ASSERT_TRUE(designer.isVisible());
    // Its top left on the screen (the test screen is smaller than the designer's least size).
    EXPECT_TRUE(area.contains(designer.frameGeometry().topLeft()))
        << "designer at " << designer.frameGeometry().x() << "," << designer.frameGeometry().y();
    EXPECT_TRUE(designer.frameGeometry().intersects(explorer.frameGeometry()));
    // The title joins the product's caption to the name of the report shown.
    EXPECT_EQ(designer.windowTitle(), "Corvanne End User Reporting - Weights Production");

    explorer.showFolder(production);
    // A new report has not been saved, so it is titled "New Report" until Save As gives it a name.
    trigger(explorer, "NewReport1");
    EXPECT_EQ(designer.windowTitle(), "Corvanne End User Reporting - New Report");
    // Save As gets its folder from this chooser and its name from the queued input, then asks the
    // production question, which the queued Yes answers.
    designer.setFolderChooser([&](const QString&) { return std::optional<int>(production); });
    dialogs->answerInput("Lunch Names");
    dialogs->answerYes(); // the question about "Production Reports"
    ASSERT_TRUE(designer.saveAs());
    EXPECT_EQ(designer.windowTitle(), "Corvanne End User Reporting - Lunch Names");
}

// The name field keeps 60 characters: a longer name is refused as it is typed, never cut short so
// that a lookup by the whole name would miss it.
TEST_F(ReportExplorerTest, NamesOverSixtyCharactersAreRefusedWhereTheyAreTyped) {
    ReportExplorerWindow& explorer = launch();
    const int mine = *explorer.commands().newFolder(-1, "Mine");
    const int lunch = store().addTemplate(mine, "Lunch", peopleList("Lunch"));
    explorer.open();
    explorer.showFolder(mine);
    // The prefix has 28 characters; leftJustified pads it with 32 'x' to make 60, and the ASSERT
    // guards that length.
    const QString sixty = QString("A name of sixty characters, ").leftJustified(60, 'x');
    ASSERT_EQ(sixty.size(), 60);
    const QString tooLong = sixty + "y";

    const QStringList before = snapshot();
    // The four places where a name is typed. Each case is fed the 61-character name.
    const std::pair<const char*, std::function<void()>> typed[] = {
        {"new folder", [&] { trigger(explorer, "NewFolder1"); }},
        {"folder rename",
         [&] {
             giveKeyboardTo(explorer, "FolderTree");
             trigger(explorer, "Rename1");
         }},
        {"report rename",
         [&] {
             explorer.selectReport(lunch);
             giveKeyboardTo(explorer, "ReportList");
             trigger(explorer, "Rename1");
         }},
        {"designer's Save As",
         [&] {
             pelmo::reports::DesignerWindow& designer = explorer.designer();
             designer.newReport(mine);
             designer.setFolderChooser([&](const QString&) { return std::optional<int>(mine); });
             dialogs->answerInput(std::nullopt); // the name asked again after the refusal
             EXPECT_FALSE(designer.saveAs());
         }},
    };
    for (const auto& [what, type] : typed) {
        // The over-length name is queued again before each case, since each case's dialog uses it
        // up.
        dialogs->answerInput(tooLong);
        type();
        // The name's prompt, then the refusal (Save As then asks for the name again).
        const QStringList said = dialogs->takeTexts();
        // The refusal appears exactly once. An index above 0 means it came after the prompt for
        // the name, not before it.
        EXPECT_EQ(said.count(BadLength), 1) << what;
        EXPECT_GT(said.indexOf(BadLength), 0) << what;
        EXPECT_EQ(snapshot(), before) << what;
        // The shown folder is set back to "Mine" so that each case starts from the same view.
        explorer.showFolder(mine);
    }

    // Sixty characters are kept whole, and found by them.
    explorer.selectReport(lunch);
    giveKeyboardTo(explorer, "ReportList");
    dialogs->answerInput(sixty);
    trigger(explorer, "Rename1");
    EXPECT_EQ(explorer.commands().report(lunch)->name, sixty);
    // A lookup by the full sixty-character name finds the renamed template's bytes.
    EXPECT_FALSE(store().templateBytes(mine, sixty).isEmpty());
    dialogs->answerInput(sixty);
    trigger(explorer, "NewFolder1");
    EXPECT_TRUE(store().findFolder(sixty).has_value());
    // Only the prompts of the two commands that succeeded are recorded; neither one was refused.
    EXPECT_EQ(dialogs->takeTexts(), (QStringList{"Report name:", "Folder name:"}));
}

// "All Folders" heads the tree: New Folder makes a top-level folder from it, and a folder inside
// the folder chosen; it holds no report of its own.
TEST_F(ReportExplorerTest, AllFoldersMakesATopLevelFolderAndAFolderMakesOneInsideIt) {
    ReportExplorerWindow& explorer = launch();
    ExplorerCommands& commands = explorer.commands();
    const int mine = *commands.newFolder(-1, "Mine");
    explorer.open();
    auto* tree = explorer.findChild<QTreeWidget*>("FolderTree");
    // The tree has two top-level items: "All Folders", which holds every real folder, and "Recycle
    // Bin".
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* all = tree->topLevelItem(0);
    EXPECT_EQ(all->text(0), "All Folders");
    // The folders under "All Folders" are in name order, so "Mine" comes before "Production
    // Reports".
    ASSERT_EQ(all->childCount(), 2);
    EXPECT_EQ(all->child(0)->text(0), "Mine");
    EXPECT_EQ(all->child(1)->text(0), "Production Reports");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "Recycle Bin");
    explorer.showFolder(mine);

    dialogs->answerInput("Inner");
    trigger(explorer, "NewFolder1");
    // Returns -100 for a name that is not found, a value distinct from the -1 that marks a
    // top-level folder.
    const auto parentOf = [&](const QString& name) {
        for (const auto& f : commands.folders())
            if (f.name == name) return f.parentId;
        return -100;
    };
    EXPECT_EQ(parentOf("Inner"), mine);

    explorer.showFolder(ReportExplorerWindow::AllFolders);
    EXPECT_EQ(explorer.shownFolder(), ReportExplorerWindow::AllFolders);
    EXPECT_TRUE(listed(explorer).isEmpty());
    // "All Folders" holds no reports, so the report commands are disabled there, but New Folder
    // stays enabled.
    for (const char* item : {"NewReport1", "Rename1", "Delete1"})
        EXPECT_FALSE(explorer.findChild<QAction*>(item)->isEnabled()) << item;
    dialogs->answerInput("Top");
    trigger(explorer, "NewFolder1");
    EXPECT_EQ(parentOf("Top"), -1);
    EXPECT_EQ(dialogs->takeTexts(), (QStringList{"Folder name:", "Folder name:"}));
    // The new folder is shown, among the top-level folders.
    EXPECT_EQ(explorer.shownFolder(), *store().findFolder("Top"));
    // The explorer then shows the new folder, selected directly under "All Folders".
    EXPECT_EQ(tree->currentItem()->parent(), tree->topLevelItem(0));
}

TEST_F(ReportExplorerTest, AWriteThatFailsSaysSoAndChangesNothing) {
    ReportExplorerWindow& explorer = launch();
    const int mine = *explorer.commands().newFolder(-1, "Mine");
    explorer.open();
    explorer.showFolder(production);
    explorer.selectReport(weights);
    // Copy To takes its target folder from this chooser, which always returns "Mine".
    explorer.setFolderChooser([&](const QString&) { return std::optional<int>(mine); });

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QDir(folder.dataPath()).filePath("rbItem.adt").toUtf8().constData(), &other,
                              SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // A second connection takes the file's write lock and holds it, so the explorer's copy cannot
    // write.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // A short busy timeout makes the blocked write give up quickly instead of stalling the test.
    dm.euDatabase.setBusyTimeout(50);
    const QStringList before = snapshot();
    trigger(explorer, "CopyTo1");
    // The lock is released only after the copy has already failed.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    const QStringList said = dialogs->takeTexts();
    ASSERT_EQ(said.size(), 1);
    // A single message, naming the table whose write failed.
    EXPECT_TRUE(said[0].contains("rbItem", Qt::CaseInsensitive)) << said[0].toStdString();
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(explorer.commands().reports(mine).empty());
    // The report list still shows the same two production reports.
    EXPECT_EQ(listed(explorer), (QStringList{"Meal List by Day", "Weights Production"}));
}

} // namespace
