/*
 * Tests of the report designer, driven through its design model, canvas, property panel and
 * dialogs, with every message and input box answered from a queue of scripted answers that also
 * records each text shown. The fixture starts the reporting window, opens the explorer with its
 * launch button, gives the designer a folder chooser that returns whatever folder the test has
 * set, and opens a new report in the Mine folder. Each test builds or edits a design by commands,
 * then checks the definition, the undo stack and what the dialogs said. Many tests also save
 * through the explorer's commands and read the stored template back, or preview it against golden
 * page dumps. SmallScreen tests run only on an 800 x 600 screen.
 */
#include "reports/designer/designer_window.h"

#include "platform/imaging/jpeg.h"
#include "platform/report/hooks.h"
#include "platform/report/preview.h"
#include "platform/report/template.h"
#include "platform/report/viewer.h"
#include "platform/ui/ini_file.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "reports/designer/chart_points_dialog.h"
#include "reports/designer/data_page.h"
#include "reports/designer/design_canvas.h"
#include "reports/designer/dictionary_editor.h"
#include "reports/designer/expression_editor.h"
#include "reports/designer/groups_dialog.h"
#include "reports/designer/property_panel.h"
#include "reports/designer/report_design.h"
#include "reports/report_data_module.h"
#include "reports/report_explorer.h"
#include "reports/reporting_window.h"
#include "reports/template_report.h"
#include "reports/template_store.h"
#include "testsupport/golden.h"
#include "testsupport/report_fixture.h"
#include "testsupport/screen_reach.h"
#include "testsupport/test_program_folder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using pelmo::reports::AlignEdge;
using pelmo::reports::DesignCanvas;
using pelmo::reports::DesignerWindow;
using pelmo::reports::ExplorerCommands;
using pelmo::reports::GroupsDialog;
using pelmo::reports::PropertyPanel;
using pelmo::reports::ReportDataModule;
using pelmo::reports::ReportDesign;
using pelmo::reports::ReportExplorerWindow;
using pelmo::reports::ReportingWindow;
using pelmo::reports::SameSize;
using pelmo::reports::TemplateStore;
using pelmo::test::TestProgramFolder;
using pelmo::ui::Dialogs;
using pelmo::ui::ScriptedDialogs;
using report::BandKind;
using report::ComponentKind;

namespace {

// Compared word for word with the question the designer asks whenever a save would change a report
// in that folder, so any change to its wording must be made here too.
const QString ProductionQuestion =
    "The folder \"Production Reports\" holds the reports the main program prints. Do you want to change it?";

// Gives the position, in the top body's band list, of the first band of the given kind and group,
// or -1 if there is none. A group of -1 matches only bands outside any group, so a group header or
// footer is found only by passing its group's position. After one group is added, (GroupHeader, 0)
// finds its header, while (GroupHeader) alone gives -1. Sub-report bodies are never searched.
int bandIndex(const report::ReportDef& def, BandKind kind, int group = -1) {
    const auto& bands = def.body.bands;
    for (size_t i = 0; i < bands.size(); ++i)
        if (bands[i].kind == kind && bands[i].group == group) return int(i);
    // A result of -1 lets a test assert that a band is gone, as the footer of a removed group is.
    return -1;
}

// Golden page dumps live beside the tests; PELMO_UPDATE_GOLDEN=1 writes them anew.
void expectGolden(const QStringList& dump, const QString& name) {
    // The lines are joined and given a final newline, so the text matches a golden file whose last
    // line ends in one; the name is looked up under reports/tests/golden.
    const QString text = dump.join(u'\n') + u'\n';
    pelmo::test::expectGoldenText(text, "reports/tests/golden/" + name);
}

// The fixture shared by every designer test and by SmallScreen. It builds on the base report
// fixture, whose dm, dialogs, viewer and folder members the tests use, and it holds the reporting
// window, the explorer that window opens and the designer taken from that explorer.
class ReportDesignerTest : public pelmo::test::ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        // startUp must succeed first, because the folders below are added to the templates of the
        // started window.
        ASSERT_TRUE(window.startUp());
        // The ids of both folders are kept. A save into production asks the production question;
        // mine is the ordinary target.
        production = window.templates().addFolder("Production Reports", -1);
        mine = window.templates().addFolder("Mine", -1);
        // One person with two weight rows, so the weights report prints one group with two detail
        // lines. The golden page and the sub-report preview's check for 148.5 depend on these
        // rows.
        pelmo::test::addPersonWithWeights(dm, "Ann Walker",
                                          {{QDate(2026, 3, 1), 150.0}, {QDate(2026, 3, 8), 148.5}});
        window.show();
        // Clicking the launch button is what opens the explorer, which is then found as a child of
        // the window. The designer is taken from the explorer rather than built here.
        window.findChild<QPushButton*>("btnLaunch")->click();
        explorer = window.findChild<ReportExplorerWindow*>();
        ASSERT_NE(explorer, nullptr);
        designer = &explorer->designer();
        // The chooser ignores the text it is given and returns chosenFolder as it stands at the
        // moment of the call. A test therefore sets chosenFolder before any save, close or program
        // exit that may end up saving.
        designer->setFolderChooser([this](const QString&) { return std::optional<int>(chosenFolder); });
        // Every test starts on a fresh report in Mine, and setup must not have shown any text, so
        // the first takeTexts in a test sees only that test's own dialogs.
        designer->newReport(mine);
        ASSERT_TRUE(dialogs->takeTexts().isEmpty());
    }

    // Asked of the designer on every call, so it always gives the design the designer holds now,
    // including after newReport or openReport.
    ReportDesign& design() { return designer->design(); }

    // The weights of the person, grouped on the person, with a sum of the weights under each group:
    // made by commands, as the menus and the field list make it.
    void buildWeightsReport() {
        // The main pipeline is set first, because the dropped fields, the group's break and the
        // sum all name Weights_DB.
        design().setMainPipeline("Weights_DB");
        design().setBandOn(BandKind::Title, true);
        // The Title band's position is looked up only after the band is turned on. Its label
        // becomes Label1 and is made 80 mm wide by one named change.
        const QString title = design().addComponent(ComponentKind::Label, bandIndex(design().def(), BandKind::Title),
                                                    QPointF(0, 2));
        design().change({title}, "Text", [](report::Component& c) {
            c.text = "Weights by Person";
            c.rect.setWidth(80);
        });
        // The group breaks on the person and takes the name Group1, which the sum's reset group
        // and the band captions rely on. Adding it creates the header and footer for group 0.
        report::Group group;
        group.breakOn = "Weights_DB.Person";
        design().addGroup(group);
        const report::ReportDef& def = design().def();
        // The Person field, dropped without a caption, becomes DBText1 in the group header. The
        // weight, dropped with a caption (last argument true), gives DBText2 and Label2, field
        // first. The caption is placed so that its right edge is 2 mm left of the field.
        design().dropField("Weights_DB", "Person", "Person", bandIndex(def, BandKind::GroupHeader, 0), QPointF(0, 1),
                           false);
        const QStringList dropped = design().dropField("Weights_DB", "ActualWeight", "Weight",
                                                       bandIndex(def, BandKind::Detail), QPointF(10, 1), true);
        EXPECT_EQ(dropped, (QStringList{"DBText2", "Label2"}));
        // The calculated field becomes DBCalc1 in group 0's footer. It sums ActualWeight under the
        // picture 0.## and restarts at each Group1 break.
        const QString sum = design().addComponent(ComponentKind::CalcField,
                                                  bandIndex(design().def(), BandKind::GroupFooter, 0), QPointF(32, 1));
        design().change({sum}, "Sum", [](report::Component& c) {
            c.pipeline = "Weights_DB";
            c.field = "ActualWeight";
            c.calc = report::CalcKind::Sum;
            c.picture = "0.##";
            c.resetGroup = "Group1";
        });
    }

    // Sends one key press straight to the canvas with sendEvent, so it is handled at once and
    // needs neither focus nor a shown window. No release follows.
    void key(int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&designer->canvas(), &press);
    }

    // Built from the fixture's data module when the fixture is made; the pointers below stay null
    // until SetUp fills them.
    ReportingWindow window{dm};
    ReportExplorerWindow* explorer = nullptr;
    DesignerWindow* designer = nullptr;
    // Ids returned by addFolder in SetUp.
    int production = 0, mine = 0;
    // What the folder chooser hands back. Tests set it to production or mine before saving.
    int chosenFolder = 0;
};

// Takes one report through its whole life: built by commands, undone to blank and redone, saved,
// reopened and previewed against its golden page.
TEST_F(ReportDesignerTest, AReportBuiltByCommandsUndoesToEmptyRedoesSavesReloadsAndPrintsItsGoldenPage) {
    // The blank definition is copied before building, so that undoing everything can be compared
    // with it exactly.
    const report::ReportDef blank = design().def();
    buildWeightsReport();
    const report::ReportDef built = design().def();
    const report::Component* sum = design().component("DBCalc1");
    ASSERT_NE(sum, nullptr);
    // The sum sits in group 0's footer, and Label2 is the weight's caption, ending 2 mm before the
    // field begins.
    EXPECT_EQ(design().placement("DBCalc1")->band, bandIndex(built, BandKind::GroupFooter, 0));
    EXPECT_EQ(design().component("Label2")->text, "Weight");
    EXPECT_EQ(design().component("Label2")->rect.right(), design().component("DBText2")->rect.left() - 2);

    // The bands in print order, each named, the group's header and footer nested around the detail.
    QStringList captions;
    // printOrder gives band positions in the order they print, not the order they are stored.
    // Group bands are captioned with their group's name and break.
    for (int band : design().printOrder()) captions << design().bandCaption(band);
    EXPECT_EQ(captions, (QStringList{"Page Header", "Title", "Group Header Group1: Weights_DB.Person", "Detail",
                                     "Group Footer Group1: Weights_DB.Person", "Page Footer"}));

    // Undoing every step must give back exactly the blank definition, and redoing every step
    // exactly the built one. So every build command must go through this stack, and nothing may
    // change the definition outside it.
    QUndoStack& undo = design().undoStack();
    EXPECT_TRUE(design().isModified());
    while (undo.canUndo()) undo.undo();
    EXPECT_EQ(design().def(), blank);
    while (undo.canRedo()) undo.redo();
    EXPECT_EQ(design().def(), built);

    // saveAs asks the chooser for the folder (Mine here) and the name box for the name. Only the
    // name box's prompt is recorded as text.
    chosenFolder = mine;
    dialogs->answerInput("Weights by Person");
    ASSERT_TRUE(designer->saveAs());
    EXPECT_EQ(dialogs->takeTexts(), QStringList{"Report name:"});
    EXPECT_FALSE(design().isModified());
    ExplorerCommands& commands = explorer->commands();
    // After a save the designer holds the explorer item's id. The explorer's stored size must
    // equal the number of bytes in the stored template.
    const int id = *designer->itemId();
    const QByteArray stored = commands.templateBytes(id);
    EXPECT_EQ(commands.report(id)->size, stored.size());
    // The modified stamp must be within one minute of now. The tolerance 1/24/60 is one minute
    // when the stamp is taken as a count of days.
    EXPECT_NEAR(commands.report(id)->modified, TemplateStore::explorerDate(QDateTime::currentDateTime()), 1.0 / 24 / 60);
    // Read back, the stored template equals the built definition, except that its name is now the
    // one typed.
    report::ReportDef expected = built;
    expected.name = "Weights by Person";
    EXPECT_EQ(report::readTemplate(stored, "Weights by Person"), expected);
    // The explorer shows the new report in its folder.
    EXPECT_EQ(explorer->shownFolder(), mine);
    EXPECT_EQ(explorer->selectedReport(), id);

    // A new report is opened first, so openReport has to load the stored report rather than find
    // it already open. The reloaded design must not count as modified.
    designer->newReport(mine);
    ASSERT_TRUE(designer->openReport(id));
    EXPECT_EQ(design().def(), expected);
    EXPECT_FALSE(design().isModified());

    // The stored bytes are previewed with no hooks. The fixture's viewer records each preview it
    // is given: exactly one is expected, of one page, whose dump must match the golden file, with
    // no message along the way.
    const report::Hooks hooks;
    pelmo::reports::previewTemplate(dm, stored, "Weights by Person", hooks);
    ASSERT_EQ(viewer->shown().size(), 1);
    EXPECT_EQ(viewer->shown()[0].pageCount, 1);
    expectGolden(viewer->shown()[0].dump, "designer_weights.txt");
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
}

// Each case starts a new report, so the label is always Label1 at the case's start point. The grid
// is 1 mm and only snap differs between cases. The selection must survive every move.
TEST_F(ReportDesignerTest, AnArrowKeyMovesTheSelectionOneGridStepOntoTheGridOrAQuarterMillimetreWithoutSnap) {
    const int detail = bandIndex(design().def(), BandKind::Detail);
    struct Case {
        const char* what;
        bool snap;
        QPointF from;
        int key;
        QPointF to;
    };
    // With snap on, a key moves one step and then lands on the grid: 40.3 moved left gives 40, and
    // 1.6 moved up gives 1, not 39.3 or 0.6. Without snap a step is a quarter millimetre, so 40.3
    // becomes 40.55. Moving up from a band's top stays at 0.
    const Case cases[] = {
        {"right on the grid", true, {40, 1}, Qt::Key_Right, {41, 1}},
        {"down on the grid", true, {40, 1}, Qt::Key_Down, {40, 2}},
        {"left off the grid lands on it", true, {40.3, 1}, Qt::Key_Left, {40, 1}},
        {"up off the grid lands on it", true, {40, 1.6}, Qt::Key_Up, {40, 1}},
        {"no snap", false, {40.3, 1}, Qt::Key_Right, {40.55, 1}},
        {"stops at the band's top", true, {40, 0}, Qt::Key_Up, {40, 0}},
    };
    for (const Case& c : cases) {
        designer->newReport(mine);
        const QString name = design().addComponent(ComponentKind::Label, detail, c.from);
        designer->canvas().setSnap(c.snap);
        designer->canvas().setGridSize(1);
        designer->canvas().select({name});
        key(c.key);
        EXPECT_EQ(design().placement(name)->rect.topLeft(), c.to) << c.what;
        EXPECT_EQ(designer->canvas().selection(), QStringList{name}) << c.what;
    }
}

// Saving follows the explorer's rules: the production question, a name already in the folder in
// any letter case, and a name length of 1 to 60.
TEST_F(ReportDesignerTest, SavingFollowsTheExplorersNameRulesAndAsksBeforeChangingProductionReports) {
    buildWeightsReport();
    // Lists the name and size of every report in both folders, so an unchanged list shows nothing
    // was written or renamed.
    const auto snapshot = [&] {
        QStringList rows;
        for (const auto& r : explorer->commands().reports(production)) rows << r.name + QString::number(r.size);
        for (const auto& r : explorer->commands().reports(mine)) rows << r.name + QString::number(r.size);
        return rows;
    };

    // No into Production Reports stores nothing and keeps the changes.
    chosenFolder = production;
    // The chooser now returns production, so the save comes to the production question.
    const QStringList before = snapshot();
    // Answers are queued in the order the dialogs appear: the name first, then No to the
    // production question.
    dialogs->answerInput("Weights");
    dialogs->answerNo();
    EXPECT_FALSE(designer->saveAs());
    EXPECT_EQ(dialogs->takeTexts(), (QStringList{"Report name:", ProductionQuestion}));
    EXPECT_EQ(snapshot(), before);
    // After No the design is still modified, so its changes are not lost.
    EXPECT_TRUE(design().isModified());

    // Yes stores the report in production; its id is kept and the texts shown are discarded.
    dialogs->answerInput("Weights");
    dialogs->answerYes();
    ASSERT_TRUE(designer->saveAs());
    const int id = *designer->itemId();
    dialogs->takeTexts();

    // A second report of that name in the folder, or a name too long, is refused.
    designer->newReport(mine);
    // The chooser still returns production. "weights" clashes with the stored "Weights" though
    // only the letter case differs. It is refused before any production question, the name box
    // comes back, and the queued Cancel ends the save.
    design().setMainPipeline("Person_DB");
    // (The name box comes back after each refusal: Cancel there.)
    dialogs->answerInput("weights");
    dialogs->answerInput(std::nullopt);
    EXPECT_FALSE(designer->saveAs());
    EXPECT_EQ(dialogs->takeTexts(),
              (QStringList{"Report name:", "The name \"weights\" is already used in this folder.",
                           "Report name:"}));
    // 61 characters is one over the limit; the second text shown is the refusal. No item id is
    // set, because nothing was saved.
    dialogs->answerInput(QString(61, 'x'));
    dialogs->answerInput(std::nullopt);
    EXPECT_FALSE(designer->saveAs());
    EXPECT_EQ(dialogs->takeTexts().value(1), "A name must be 1 to 60 characters long.");
    EXPECT_FALSE(designer->itemId());

    // Save writes the report it was opened from again, asking again for Production Reports.
    ASSERT_TRUE(designer->openReport(id));
    // The production report is reopened and changed. Save writes it back under the same id and
    // asks the production question again. Production still holds one report, and its stored bytes
    // now carry the summary band.
    design().setBandOn(BandKind::Summary, true);
    dialogs->answerYes();
    ASSERT_TRUE(designer->save());
    EXPECT_EQ(dialogs->takeTexts(), QStringList{ProductionQuestion});
    EXPECT_EQ(explorer->commands().reports(production).size(), 1u);
    const QByteArray stored = explorer->commands().templateBytes(id);
    EXPECT_EQ(explorer->commands().report(id)->size, stored.size());
    EXPECT_TRUE(report::readTemplate(stored, "Weights").body.band(BandKind::Summary));
}

TEST_F(ReportDesignerTest, CloseAsksYesNoOrCancelAndNoLeavesTheStoredReportAsItWas) {
    chosenFolder = mine;
    design().setMainPipeline("Person_DB");
    dialogs->answerInput("People");
    ASSERT_TRUE(designer->saveAs());
    dialogs->takeTexts();
    const int id = *designer->itemId();
    const QByteArray stored = explorer->commands().templateBytes(id);
    // Shown so that close has a window to close. With nothing changed since the save, closing asks
    // nothing.
    designer->show();

    // Unchanged: no question.
    EXPECT_TRUE(designer->close());
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());

    // Cancel keeps the window and the changes.
    designer->show();
    // Closing after a change asks Yes, No or Cancel. Cancel keeps the window shown and the change
    // in place.
    design().setBandOn(BandKind::Title, true);
    dialogs->answer(Dialogs::Answer::Cancel);
    EXPECT_FALSE(designer->close());
    EXPECT_EQ(dialogs->takeTexts(), QStringList{"Do you want to save the changes to \"People\"?"});
    EXPECT_TRUE(designer->isVisible());
    EXPECT_TRUE(design().isModified());
    EXPECT_TRUE(design().hasBand(BandKind::Title));

    // No closes without saving, so the stored bytes are still those written before the change.
    dialogs->answer(Dialogs::Answer::No);
    EXPECT_TRUE(designer->close());
    EXPECT_EQ(explorer->commands().templateBytes(id), stored);

    // Yes saves; a save the user refuses keeps the window open.
    designer->show();
    // Reopening gives the stored design again. After a change, Yes writes it and the close goes
    // on.
    ASSERT_TRUE(designer->openReport(id));
    design().setBandOn(BandKind::Title, true);
    dialogs->answer(Dialogs::Answer::Yes);
    EXPECT_TRUE(designer->close());
    EXPECT_NE(explorer->commands().templateBytes(id), stored);

    // For a report never saved, Yes leads into Save As. Cancelling its name box means nothing was
    // saved, so the close is refused and the window stays.
    designer->show();
    designer->newReport(mine);
    design().setBandOn(BandKind::Title, true);
    dialogs->answer(Dialogs::Answer::Yes);
    dialogs->answerInput(std::nullopt);
    EXPECT_FALSE(designer->close());
    EXPECT_TRUE(designer->isVisible());
}

TEST_F(ReportDesignerTest, TheReportingProgramClosingAsksForTheDesignersChangesAndCancelKeepsItOpen) {
    // Nothing changed, or the designer not shown: the program closes without a question.
    designer->show();
    // Shown, then hidden: the changes of a hidden designer are not asked about, so the program
    // closes although the design is modified.
    designer->hide();
    design().setBandOn(BandKind::Title, true);
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());

    // The program window was closed above, so it is shown again. With the designer shown, Cancel
    // stops the program from closing and keeps both windows and the change. "New Report" is the
    // name of the unsaved report.
    window.show();
    designer->show();
    dialogs->answer(Dialogs::Answer::Cancel);
    EXPECT_FALSE(window.close());
    EXPECT_EQ(dialogs->takeTexts(), QStringList{"Do you want to save the changes to \"New Report\"?"});
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(designer->isVisible());
    EXPECT_TRUE(design().isModified());

    // Yes saves into the folder chosen, then the program closes.
    chosenFolder = mine;
    // Yes asks for a name and saves into the chosen folder before the program finishes closing.
    dialogs->answer(Dialogs::Answer::Yes);
    dialogs->answerInput("Kept at Exit");
    EXPECT_TRUE(window.close());
    ASSERT_EQ(explorer->commands().reports(mine).size(), 1u);
    EXPECT_EQ(explorer->commands().reports(mine)[0].name, "Kept at Exit");
}

// Saves a report, then drives the explorer's actions, which are found by object name.
TEST_F(ReportDesignerTest, TheExplorerOpensTheDesignerOnANewReportOrTheSelectedOne) {
    chosenFolder = mine;
    design().setMainPipeline("Person_DB");
    dialogs->answerInput("People");
    ASSERT_TRUE(designer->saveAs());
    dialogs->takeTexts();
    const int id = *designer->itemId();

    explorer->showFolder(mine);
    explorer->selectReport(id);
    // Design1 opens the selected report: the window title ends with its name and the design
    // carries its stored pipeline.
    explorer->findChild<QAction*>("Design1")->trigger();
    EXPECT_TRUE(designer->isVisible());
    EXPECT_EQ(designer->windowTitle(), "Corvanne End User Reporting - People");
    EXPECT_EQ(designer->itemId(), id);
    EXPECT_EQ(design().def().body.pipeline, "Person_DB");

    // NewReport1 gives a report with no item id and the blank definition.
    explorer->findChild<QAction*>("NewReport1")->trigger();
    EXPECT_FALSE(designer->itemId());
    EXPECT_EQ(design().def(), ReportDesign::blankReport());

    // The designer's help menu is the report menu's.
    auto* help = designer->findChild<QMenu*>("MainMenu3");
    // MainMenu3 is the help menu. Only its count of three actions is checked, along with the two
    // tab captions.
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->actions().size(), 3);
    auto* tabs = designer->findChild<QTabWidget*>("DesignerTabs");
    EXPECT_EQ(tabs->tabText(0), "Design");
    EXPECT_EQ(tabs->tabText(1), "Preview");
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
}

TEST_F(ReportDesignerTest, ThePreviewTabShowsThePagesOrWhyTheReportCannotRun) {
    buildWeightsReport();
    auto* tabs = designer->findChild<QTabWidget*>("DesignerTabs");
    // Tab 1 is Preview. The report is laid out inside the designer rather than sent to a separate
    // viewer, so the viewer records nothing.
    tabs->setCurrentIndex(1);
    auto* view = designer->findChild<report::PageView*>("PreviewView");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->pageCount(), 1);
    EXPECT_EQ(designer->findChild<QLabel*>("PreviewPageLabel")->text().trimmed(), "Page 1 of 1");
    EXPECT_TRUE(viewer->shown().isEmpty()); // no second preview window
    // The preview bar's actions in order, with separators written as "-". The action with empty
    // text at position 2 carries the page label, between Previous and Next.
    auto* bar = designer->findChild<QToolBar*>("PreviewBar");
    QStringList shown;
    for (QAction* a : bar->actions())
        shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(shown, (QStringList{"First", "Previous", "", "Next", "Last", "-", "Whole Page", "Page Width",
                                  "Zoom In", "Zoom Out"}));
    EXPECT_EQ(bar->widgetForAction(bar->actions()[2]), designer->findChild<QLabel*>("PreviewPageLabel"));

    // Back on the Design tab the field is pointed at a name the pipeline lacks. Showing Preview
    // again then gives a message naming that field instead of a page view, and no dialog.
    tabs->setCurrentIndex(0);
    design().change({"DBText2"}, "Field", [](report::Component& c) { c.field = "NoSuchField"; });
    tabs->setCurrentIndex(1);
    EXPECT_EQ(designer->findChild<report::PageView*>("PreviewView"), nullptr);
    auto* message = designer->findChild<QLabel*>("PreviewMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->text().contains("NoSuchField")) << message->text().toStdString();
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
}

// The palette's tools act as one exclusive set. Pointer comes first and is checked at the start.
// Picking Label unchecks Pointer and sets the canvas tool, and picking Pointer again clears the
// tool.
TEST_F(ReportDesignerTest, ThePalettePicksOneToolAtATimeAndThePointerPicksNone) {
    auto* palette = designer->findChild<QToolBar*>("PaletteBar");
    ASSERT_NE(palette, nullptr);
    const QList<QAction*> tools = palette->actions();
    ASSERT_GT(tools.size(), 2);
    EXPECT_EQ(tools[0]->objectName(), "ToolPointer");
    EXPECT_TRUE(tools[0]->isChecked());
    auto* label = designer->findChild<QAction*>("ToolLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Label");
    label->trigger();
    EXPECT_EQ(designer->canvas().tool(), std::optional(ComponentKind::Label));
    EXPECT_FALSE(tools[0]->isChecked()) << "one tool at a time";
    tools[0]->trigger();
    EXPECT_FALSE(designer->canvas().tool().has_value());
    EXPECT_FALSE(label->isChecked());
}

// Each command must be exactly one undo step, and that one undo must restore the definition
// exactly.
TEST_F(ReportDesignerTest, ClipboardAlignmentAndOrderCommandsEachUndoInOneStep) {
    const int detail = bandIndex(design().def(), BandKind::Detail);
    // a is a label at (10,1); b is a 20 x 3 shape at (50,4).
    const QString a = design().addComponent(ComponentKind::Label, detail, {10, 1});
    const QString b = design().addComponent(ComponentKind::Shape, detail, {50, 4});
    design().change({b}, "Size", [](report::Component& c) { c.rect.setSize({20, 3}); });
    DesignCanvas& canvas = designer->canvas();
    QUndoStack& undo = design().undoStack();

    struct Case {
        const char* what;
        std::function<void()> run;
        std::function<void()> check;
    };
    // The cases run in turn on one design, each undone before the next, so every case starts from
    // the same two components. Align left moves b to a's left of 10. Send to back puts b first in
    // the detail's list. Cut removes a. Copying and pasting both gives Label2 and Shape2, shifted
    // 2 mm right and down, so a's (10,1) becomes (12,3).
    const Case cases[] = {
        {"align left", [&] { design().align({a, b}, AlignEdge::Left); },
         [&] { EXPECT_EQ(design().component(b)->rect.left(), 10); }},
        {"align bottom", [&] { design().align({a, b}, AlignEdge::Bottom); },
         [&] { EXPECT_EQ(design().component(b)->rect.bottom(), design().component(a)->rect.bottom()); }},
        {"same width", [&] { design().sameSize({a, b}, SameSize::Width); },
         [&] { EXPECT_EQ(design().component(b)->rect.width(), design().component(a)->rect.width()); }},
        {"send to back", [&] { design().sendToBack({b}); },
         [&] { EXPECT_EQ(design().def().body.bands[size_t(detail)].components.front().name, b); }},
        {"cut", [&] {
             canvas.select({a});
             designer->cutSelection();
         },
         [&] { EXPECT_EQ(design().component(a), nullptr); }},
        {"copy and paste", [&] {
             canvas.select({a, b});
             designer->copySelection();
             designer->paste();
         },
         [&] {
             EXPECT_EQ(canvas.selection(), (QStringList{"Label2", "Shape2"}));
             EXPECT_EQ(design().component("Label2")->rect.topLeft(), QPointF(12, 3));
         }},
    };
    // The definition and the stack index are taken before each run, so the one-step rule and the
    // exact undo can both be checked.
    for (const Case& c : cases) {
        const report::ReportDef before = design().def();
        const int steps = undo.index();
        c.run();
        c.check();
        EXPECT_EQ(undo.index(), steps + 1) << c.what;
        undo.undo();
        EXPECT_EQ(design().def(), before) << c.what;
    }
}

TEST_F(ReportDesignerTest, GroupsAreReorderedAndRemovedWithTheirBandsAndPageSetupComesFromTheDialog) {
    design().setMainPipeline("Weights_DB");
    // The dialog starts from the design's groups and the break fields it may offer. The design
    // takes the dialog's groups together with from(), so the bands move with the groups they
    // belong to.
    GroupsDialog dialog(design().def().body.groups, {"Weights_DB.Person", "Weights_DB.Date"});
    dialog.addGroup("Weights_DB.Person");
    dialog.addGroup("Weights_DB.Date");
    design().setGroups(dialog.groups(), dialog.from());
    const int outerHeader = bandIndex(design().def(), BandKind::GroupHeader, 0);
    // Label1 goes in the Person group's header, which is the outer group at first.
    design().addComponent(ComponentKind::Label, outerHeader, {0, 0}); // Label1 in the Person header

    GroupsDialog reorder(design().def().body.groups, {});
    // Moving group 0 to position 1 makes Date the outer group. Label1 is now in group 1's header,
    // having moved with its group's bands.
    reorder.moveGroup(0, 1);
    design().setGroups(reorder.groups(), reorder.from());
    EXPECT_EQ(design().def().body.groups[0].breakOn, "Weights_DB.Date");
    EXPECT_EQ(design().placement("Label1")->band, bandIndex(design().def(), BandKind::GroupHeader, 1));

    GroupsDialog remove(design().def().body.groups, {});
    // Removing the second group, which is now Person, removes its header, with Label1 in it, and
    // its footer, leaving one group.
    remove.removeGroup(1);
    design().setGroups(remove.groups(), remove.from());
    EXPECT_EQ(design().def().body.groups.size(), 1u);
    EXPECT_EQ(design().component("Label1"), nullptr);
    EXPECT_EQ(bandIndex(design().def(), BandKind::GroupFooter, 1), -1);

    // A4 landscape with 15 mm side margins: the canvas page is 297 - 15 - 15 = 267 mm wide.
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(15, 12, 15, 12),
                         QPageLayout::Millimeter);
    dialogs->answerPageSetup(a4);
    designer->pageSetup();
    const report::PageDef page = design().def().page;
    EXPECT_EQ(page.paper, report::PaperSize::A4);
    EXPECT_EQ(page.orientation, report::Orientation::Landscape);
    EXPECT_NEAR(page.margins.left, 15, 0.01);
    EXPECT_NEAR(page.margins.top, 12, 0.01);
    EXPECT_NEAR(designer->canvas().pageWidth(), 297 - 30, 0.01);
    // A cancelled page setup changes nothing. A single undo takes back the accepted one entirely,
    // back to the default page.
    dialogs->answerPageSetup(std::nullopt);
    designer->pageSetup();
    EXPECT_EQ(design().def().page, page);
    design().undoStack().undo();
    EXPECT_EQ(design().def().page, report::PageDef{});
}

TEST_F(ReportDesignerTest, APictureMustBeAJpegOfAtMostFourMebibytes) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    // A small red JPEG encoded at quality 90 is the one picture that should be readable.
    const QByteArray jpeg = imaging::encodeJpeg(image, 90);
    // Writes the bytes into the fixture's folder and gives back the path.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        const QString path = QDir(folder.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    const QString refused = "A picture must be a JPEG file of at most 4 MB.";
    // The valid JPEG followed by MaxPictureBytes zero bytes goes over the limit by the JPEG's own
    // size, whatever that size is.
    QByteArray big = jpeg;
    big.append(QByteArray(PropertyPanel::MaxPictureBytes, '\0'));
    // Four refusals: content that starts as a bitmap despite the .jpg name, the first half of a
    // JPEG, too many bytes, and a missing file. Each gives an empty result and the single message;
    // the good picture gives bytes and no message.
    const struct {
        const char* what;
        QString path;
        bool ok;
    } cases[] = {
        {"a JPEG", write("red.jpg", jpeg), true},
        {"a bitmap named .jpg", write("fake.jpg", QByteArray("BM") + QByteArray(60, 'x')), false},
        {"a cut-off JPEG", write("cut.jpg", jpeg.left(jpeg.size() / 2)), false},
        {"over 4 MiB", write("big.jpg", big), false},
        {"missing", QDir(folder.path()).filePath("none.jpg"), false},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = PropertyPanel::readPicture(c.path);
        EXPECT_EQ(!bytes.isEmpty(), c.ok) << c.what;
        EXPECT_EQ(dialogs->takeTexts(), c.ok ? QStringList{} : QStringList{refused}) << c.what;
    }

    // A loaded picture shows on the canvas as it prints, not as an empty frame.
    const QString picture = design().addComponent(ComponentKind::Image, bandIndex(design().def(), BandKind::Detail),
                                                  {0, 0});
    // The Image component gets the JPEG through a change. Its canvas item is then found by the
    // component name stored in data(0).
    design().change({picture}, "Picture", [&](report::Component& x) { x.image = jpeg; });
    QGraphicsItem* item = nullptr;
    for (QGraphicsItem* i : designer->canvas().scene()->items())
        if (i->data(0).toString() == picture) item = i;
    ASSERT_NE(item, nullptr);
    // The item's scene rectangle is rendered into a 64 x 64 white image. A strongly red centre
    // pixel shows the picture is drawn, where an empty frame would leave it white.
    QImage shot(64, 64, QImage::Format_RGB32);
    shot.fill(Qt::white);
    {
        QPainter painter(&shot);
        designer->canvas().scene()->render(&painter, QRectF(0, 0, 64, 64), item->sceneBoundingRect());
    }
    const QColor centre = shot.pixelColor(32, 32);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 80);
}

TEST_F(ReportDesignerTest, ThePropertyPanelEditsTheSelectionThroughTheDialogsOneUndoStepEach) {
    const int detail = bandIndex(design().def(), BandKind::Detail);
    const QString a = design().addComponent(ComponentKind::Label, detail, {0, 0});
    const QString b = design().addComponent(ComponentKind::Label, detail, {40, 0});
    designer->canvas().select({a, b});
    auto* panel = designer->findChild<PropertyPanel*>("PropertyPanel");
    ASSERT_NE(panel, nullptr);
    // The panel rebuilds its form when the selection or a value changes, and the old form is
    // deleted later. Deferred deletes are therefore flushed before each lookup, so findChild finds
    // no widget that is about to go.
    const auto child = [&](const char* name) {
        // The newest form: the old one goes once the edit that replaced it is over.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return panel->findChild<QWidget*>(name);
    };
    QUndoStack& undo = design().undoStack();
    const int steps = undo.count();

    QFont font("Liberation Sans", 14);
    font.setBold(true);
    // Font, colour and text each apply to both selected labels, and each is one undo step: three
    // in all.
    dialogs->answerFont(font);
    static_cast<QPushButton*>(child("FontButton"))->click();
    dialogs->answerColor(QColor(Qt::red));
    static_cast<QPushButton*>(child("TextColourButton"))->click();
    auto* text = static_cast<QLineEdit*>(child("TextEdit"));
    text->setText("Weight");
    // setText does not emit editingFinished, so the signal is emitted by hand; it is what the
    // panel responds to here.
    emit text->editingFinished();
    for (const QString& name : {a, b}) {
        EXPECT_EQ(design().component(name)->font.size, 14) << name.toStdString();
        EXPECT_TRUE(design().component(name)->font.bold);
        EXPECT_EQ(design().component(name)->textColour, QColor(Qt::red));
        EXPECT_EQ(design().component(name)->text, "Weight");
    }
    EXPECT_EQ(undo.count(), steps + 3);

    // A name another component has is refused and changes nothing.
    dialogs->takeTexts();
    // Giving b the name of a is refused with one message: b keeps its name and no undo step is
    // added.
    designer->canvas().select({b});
    auto* name = static_cast<QLineEdit*>(child("NameEdit"));
    name->setText(a);
    emit name->editingFinished();
    EXPECT_EQ(dialogs->takeTexts().size(), 1);
    EXPECT_NE(design().component(b), nullptr);
    EXPECT_EQ(undo.count(), steps + 3);

    // A variable's hook is picked from the registered ones.
    const QString variable = design().addComponent(ComponentKind::Variable, detail, {0, 6});
    // A variable's hook box lists the registered value hooks after an empty choice. The explorer's
    // designer has none registered, so the box holds a single item.
    designer->canvas().select({variable});
    auto* hooks = static_cast<QComboBox*>(child("HookBox"));
    ASSERT_NE(hooks, nullptr);
    EXPECT_EQ(hooks->count(), 1); // the explorer registers none: only the empty choice
    while (undo.canUndo()) undo.undo();
    // Undoing everything gives back the blank report.
    EXPECT_EQ(design().def(), ReportDesign::blankReport());
}

TEST_F(ReportDesignerTest, TheGridSnapAndLastFolderAreKeptInTheDesignersIniFile) {
    designer->show();
    designer->canvas().setGridSize(2.5);
    // Triggering SnapToGrid1 turns snap off, so snap starts on. Closing writes the grid and snap
    // to RBPelmoRep.ini in the fixture's folder.
    designer->findChild<QAction*>("SnapToGrid1")->trigger();
    EXPECT_FALSE(designer->canvas().snap());
    designer->close();
    ASSERT_TRUE(QFile::exists(folder.filePath("RBPelmoRep.ini")));

    report::Hooks hooks;
    // A second designer on the same explorer reads that file: snap off, grid 2.5, and the menu
    // action unchecked.
    DesignerWindow again(dm, window.explorer(), hooks);
    again.show();
    EXPECT_FALSE(again.canvas().snap());
    EXPECT_EQ(again.canvas().gridSize(), 2.5);
    EXPECT_FALSE(again.findChild<QAction*>("SnapToGrid1")->isChecked());
    again.close();

    // A placement kept on a larger screen opens wholly on this one.
    const QRect area = again.screen()->availableGeometry();
    pelmo::ui::IniFile ini(folder.filePath("RBPelmoRep.ini"));
    ini.writeInteger("ppDesigner1", "Left", area.left() + area.width() / 4);
    ini.writeInteger("ppDesigner1", "Top", area.top() + area.height() / 5);
    ini.writeInteger("ppDesigner1", "Width", area.width() * 11 / 8);
    ini.writeInteger("ppDesigner1", "Height", area.height());
    ASSERT_TRUE(ini.save());
    DesignerWindow fitted(dm, window.explorer(), hooks);
    // The fitted frame must begin inside the area and end above its bottom. Its width may pass the
    // area only as far as its minimum width needs.
    fitted.show();
    // As far as its least width lets it: on a screen of 800 pixels it is wider than the screen.
    const QRect frame = fitted.frameGeometry();
    EXPECT_GE(frame.left(), area.left());
    EXPECT_GE(frame.top(), area.top());
    EXPECT_LE(frame.bottom(), area.bottom());
    // frame.width() minus fitted.width() is the window decoration, added to the minimum client
    // width so that frame widths are compared with frame widths.
    EXPECT_LE(frame.width(), std::max(area.width(), fitted.minimumSizeHint().width() + frame.width() - fitted.width()));
    EXPECT_LE(fitted.minimumSizeHint().width(), 1000); // it fits a screen of 1024
}

} // namespace

namespace {

TEST_F(ReportDesignerTest, TheFieldListShowsTheDictionarysCaptionsAndTheHookBoxTheRegisteredHooks) {
    // tblField is the data dictionary table. A row giving Weights.ActualWeight the alias "Weight
    // (lb)" is posted before the designer is built.
    db::Table& dictionary = window.explorer().tblField;
    if (!dictionary.active()) dictionary.open();
    dictionary.append();
    dictionary.setValue("TableName", "Weights");
    dictionary.setValue("FieldName", "ActualWeight");
    dictionary.setValue("FieldAlias", "Weight (lb)");
    dictionary.post();

    // Two value hooks, registered with BodyMassIndex first.
    report::Hooks hooks;
    hooks.addValueHook("BodyMassIndex", [](const report::HookContext&) { return QVariant(); });
    hooks.addValueHook("Age", [](const report::HookContext&) { return QVariant(); });
    // A designer of its own, built after the dictionary row and with these hooks, so its field
    // list and hook box show both.
    DesignerWindow own(dm, window.explorer(), hooks);
    auto* fields = own.findChild<QTreeWidget*>("FieldList");
    ASSERT_NE(fields, nullptr);
    QMap<QString, QString> weights; // field -> caption
    // Each field under the Weights_DB node keeps its field name as the tooltip. Its shown text is
    // the dictionary's alias where there is one, and otherwise the field name.
    for (int i = 0; i < fields->topLevelItemCount(); ++i)
        if (fields->topLevelItem(i)->text(0) == "Weights_DB")
            for (int j = 0; j < fields->topLevelItem(i)->childCount(); ++j)
                weights[fields->topLevelItem(i)->child(j)->toolTip(0)] = fields->topLevelItem(i)->child(j)->text(0);
    EXPECT_EQ(weights.value("ActualWeight"), "Weight (lb)");
    EXPECT_EQ(weights.value("GoalWeight"), "GoalWeight");

    own.newReport(mine);
    const QString variable = own.design().addComponent(ComponentKind::Variable,
                                                       bandIndex(own.design().def(), BandKind::Detail), {0, 0});
    own.canvas().select({variable});
    // Deferred deletes are flushed so the HookBox found belongs to the variable's new form.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* box = own.findChild<QComboBox*>("HookBox");
    ASSERT_NE(box, nullptr);
    QStringList offered;
    for (int i = 0; i < box->count(); ++i) offered << box->itemText(i);
    // The hooks are offered sorted, after the empty choice, though BodyMassIndex was registered
    // first.
    EXPECT_EQ(offered, (QStringList{"", "Age", "BodyMassIndex"}));
    // Both the index and activated are needed: activated is the signal a user's choice sends, and
    // setting the index alone does not emit it.
    box->setCurrentIndex(2);
    emit box->activated(2);
    EXPECT_EQ(own.design().component(variable)->valueHook, "BodyMassIndex");
}

} // namespace

namespace {

TEST_F(ReportDesignerTest, ADraggedComponentLandsInTheBandUnderItAndABandBarSetsItsHeight) {
    DesignCanvas& canvas = designer->canvas();
    const int detail = bandIndex(design().def(), BandKind::Detail);
    const int footer = bandIndex(design().def(), BandKind::PageFooter);
    // Label1 at (10,2) in the detail. Its size is 30 x 5, as the rectangles below show.
    const QString name = design().addComponent(ComponentKind::Label, detail, {10, 2});
    QGraphicsItem* item = nullptr;
    for (QGraphicsItem* i : canvas.scene()->items())
        if (i->data(0).toString() == name) item = i;
    ASSERT_NE(item, nullptr);

    // Dropped 3 mm into the page footer's strip, 20 mm further right.
    item->setPos(30, canvas.bandTop(footer) + 3);
    // The item was moved in scene millimetres to x 30, 3 mm below the footer band's top.
    // commitDrag finds the band under it and stores the band-relative (30,3) with the size kept,
    // as one "Move" step.
    canvas.commitDrag("Move");
    EXPECT_EQ(design().placement(name)->band, footer);
    EXPECT_EQ(design().placement(name)->rect, QRectF(30, 3, 30, 5));
    // Undoing the move puts the label back in the detail at (10,2).
    design().undoStack().undo();
    EXPECT_EQ(design().placement(name)->band, detail);
    EXPECT_EQ(design().placement(name)->rect, QRectF(10, 2, 30, 5));

    // The band's height is stored, and the bands below it move down by that height plus one bar,
    // so footer top minus detail top is 25.5 + BarHeight.
    canvas.commitBandHeight(detail, 25.5);
    EXPECT_EQ(design().def().body.bands[size_t(detail)].height, 25.5);
    EXPECT_NEAR(canvas.bandTop(footer) - canvas.bandTop(detail), 25.5 + DesignCanvas::BarHeight, 1e-9);
    // A negative height is raised to MinBandHeight rather than refused.
    canvas.commitBandHeight(detail, -4);
    EXPECT_EQ(design().def().body.bands[size_t(detail)].height, ReportDesign::MinBandHeight);
}

} // namespace

namespace {

TEST_F(ReportDesignerTest, ASubReportsBandsAreEditedOnTheirOwnCanvasUndoneThereAndPrintUnderEachRow) {
    design().setMainPipeline("Person_DB");
    const int detail = bandIndex(design().def(), BandKind::Detail);
    design().dropField("Person_DB", "Person", "Person", detail, {0, 0}, false);
    const QString sub = design().addComponent(ComponentKind::SubReport, detail, {0, 6});
    design().setBandHeight(detail, 12);
    const report::ReportDef outer = design().def();

    // A double click goes into the sub-report: its pipeline, groups and bands are the ones edited.
    designer->canvas().openSubReport(sub);
    // openSubReport moves editing into the sub-report: bodyPath holds its name, and the page
    // header command is off there.
    EXPECT_EQ(design().bodyPath(), QStringList{sub});
    EXPECT_FALSE(designer->findChild<QAction*>("PageHeader1")->isEnabled());
    // These set the sub-report's pipeline and summary, not the report's own.
    design().setMainPipeline("Weights_DB");
    design().setBandOn(BandKind::Summary, true);
    // The sub-report's detail is found through its own body's print order, because bandIndex reads
    // only the top body.
    int subDetail = -1;
    for (int band : design().printOrder())
        if (design().body().bands[size_t(band)].kind == BandKind::Detail) subDetail = band;
    const QStringList dropped = design().dropField("Weights_DB", "ActualWeight", "Weight", subDetail, {10, 0}, false);
    // DBText1 is the report's Person field, so the sub-report's field becomes DBText2: numbering
    // spans the whole report.
    EXPECT_EQ(dropped, QStringList{"DBText2"}); // names are unique across the whole report
    // The sub-report is the detail's second component, after the Person field. Its body carries
    // the pipeline, the summary and one detail component, while the report's own pipeline stays
    // Person_DB.
    const report::Component* inside = design().def().body.bands[size_t(detail)].components[1].subReport.get()
                                          ? &design().def().body.bands[size_t(detail)].components[1]
                                          : nullptr;
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->subReport->pipeline, "Weights_DB");
    ASSERT_NE(inside->subReport->band(BandKind::Summary), nullptr);
    EXPECT_EQ(inside->subReport->band(BandKind::Detail)->components.size(), 1u);
    EXPECT_EQ(design().def().body.pipeline, "Person_DB");

    // The body box offers the report and the sub-report; the report's own body is shown again there.
    auto* bodies = designer->findChild<QComboBox*>("BodyBox");
    // BodyBox lists the report and the sub-report, each with its pipeline. Choosing item 0 returns
    // to the report's own body, and the page header command comes back.
    ASSERT_NE(bodies, nullptr);
    ASSERT_EQ(bodies->count(), 2);
    EXPECT_EQ(bodies->itemText(0), "Report (Person_DB)");
    EXPECT_EQ(bodies->itemText(1), "Report / SubReport1 (Weights_DB)");
    EXPECT_EQ(bodies->currentIndex(), 1);
    emit bodies->activated(0);
    EXPECT_TRUE(design().bodyPath().isEmpty());
    EXPECT_TRUE(designer->findChild<QAction*>("PageHeader1")->isEnabled());

    // Undo shows the body its step was made in.
    const report::ReportDef built = design().def();
    // The last step was the field drop inside the sub-report, so undoing it also opens the
    // sub-report again. The loop after it steps back only while the index is above 0, so it cannot
    // run past the start.
    design().undoStack().undo();
    EXPECT_EQ(design().bodyPath(), QStringList{sub});
    EXPECT_EQ(design().body().band(BandKind::Detail)->components.size(), 0u);
    while (design().undoStack().index() > 0 && design().def() != outer) design().undoStack().undo();
    EXPECT_EQ(design().def(), outer);
    // Undoing the sub-report itself leaves nothing to edit in: the report's own body shows.
    while (design().undoStack().canUndo()) design().undoStack().undo();
    // Undoing the sub-report's creation leaves no body at bodyPath, so editing returns to the
    // report's own body. Redoing every step rebuilds the built definition.
    EXPECT_TRUE(design().bodyPath().isEmpty());
    while (design().undoStack().canRedo()) design().undoStack().redo();
    EXPECT_EQ(design().def(), built);

    // Each person's weights print under the person.
    designer->findChild<QTabWidget*>("DesignerTabs")->setCurrentIndex(1);
    // The Preview tab is left showing while saving. The preview of the stored bytes must list the
    // fixture's person and the 148.5 weight row.
    chosenFolder = mine;
    dialogs->answerInput("People and Weights");
    ASSERT_TRUE(designer->saveAs());
    pelmo::reports::previewTemplate(dm, explorer->commands().templateBytes(*designer->itemId()), "People and Weights",
                                    report::Hooks{});
    ASSERT_EQ(viewer->shown().size(), 1);
    const QString page = viewer->shown()[0].dump.join('\n');
    EXPECT_TRUE(page.contains("Ann Walker")) << page.toStdString();
    EXPECT_TRUE(page.contains("148.5")) << page.toStdString();
}

TEST_F(ReportDesignerTest, ABandsBarSelectsItAndThePanelSetsItsStretchKeepTogetherNewPageAndHook) {
    report::Hooks hooks;
    // One band hook is registered, so the before-print box shows it after the empty choice.
    hooks.addBandHook("HideEmptyRows", [](report::BandContext&) {});
    DesignerWindow own(dm, window.explorer(), hooks);
    own.newReport(mine);
    ReportDesign& d = own.design();
    const int detail = bandIndex(d.def(), BandKind::Detail);
    const int header = bandIndex(d.def(), BandKind::PageHeader);
    auto* panel = own.findChild<PropertyPanel*>("PropertyPanel");
    const auto child = [&](const char* name) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return panel->findChild<QWidget*>(name);
    };

    // Clicking the bar selects the band; selecting a component leaves it.
    own.show();
    DesignCanvas& canvas = own.canvas();
    QGraphicsItem* bar = nullptr;
    // The band's bar is the scene item whose data(1) holds the band's position. A press and a
    // release are sent to the viewport at its centre.
    for (QGraphicsItem* item : canvas.scene()->items())
        if (item->data(1).isValid() && item->data(1).toInt() == detail) bar = item;
    ASSERT_NE(bar, nullptr);
    const QPoint at = canvas.mapFromScene(bar->sceneBoundingRect().center());
    QMouseEvent press(QEvent::MouseButtonPress, at, canvas.viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, canvas.viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas.viewport(), &release);
    // Clicking a bar selects the band, and the panel shows the band form with its caption.
    EXPECT_EQ(canvas.selectedBand(), detail);
    ASSERT_NE(child("BandStretchCheck"), nullptr);
    EXPECT_EQ(static_cast<QLabel*>(child("BandCaption"))->text(), "Detail");

    // Each of the three checks and the hook choice is one undo step, four in all. The band stays
    // selected through the panel's rebuilds.
    const int steps = d.undoStack().count();
    static_cast<QCheckBox*>(child("BandStretchCheck"))->setChecked(true);
    static_cast<QCheckBox*>(child("KeepTogetherCheck"))->setChecked(true);
    static_cast<QCheckBox*>(child("NewPageAfterCheck"))->setChecked(true);
    auto* hook = static_cast<QComboBox*>(child("BeforePrintBox"));
    ASSERT_EQ(hook->count(), 2);
    hook->setCurrentIndex(1);
    emit hook->activated(1);
    const report::Band& band = d.def().body.bands[size_t(detail)];
    EXPECT_TRUE(band.stretch);
    EXPECT_TRUE(band.keepTogether);
    EXPECT_TRUE(band.newPageAfter);
    EXPECT_FALSE(band.newPageBefore);
    EXPECT_EQ(band.beforePrint, "HideEmptyRows");
    EXPECT_EQ(d.undoStack().count(), steps + 4);
    EXPECT_EQ(canvas.selectedBand(), detail); // the band stays selected through its edits

    // A page header prints on every page: it offers no new page.
    canvas.selectBand(header);
    // A page header gets the band form but no new-page choice.
    EXPECT_NE(child("BandStretchCheck"), nullptr);
    EXPECT_EQ(child("NewPageBeforeCheck"), nullptr);

    // Selecting a component clears the band selection, and the panel shows the component form.
    const QString label = d.addComponent(ComponentKind::Label, detail, {0, 0});
    canvas.select({label});
    EXPECT_FALSE(canvas.selectedBand());
    EXPECT_EQ(child("BandStretchCheck"), nullptr);
    EXPECT_NE(child("TextEdit"), nullptr);
}

TEST_F(ReportDesignerTest, TheNoDataChoiceDecidesWhetherAReportWithoutRowsPrintsABlankPage) {
    // Glucose_DB gives this report no rows, which is the case under test.
    design().setMainPipeline("Glucose_DB");
    design().setBandOn(BandKind::Title, true);
    // With nothing selected the panel shows the report's form; its no-data box starts at its first
    // choice, a blank page.
    designer->canvas().select({});
    auto* panel = designer->findChild<PropertyPanel*>("PropertyPanel");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* box = panel->findChild<QComboBox*>("NoDataBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentIndex(), 0);

    // Saves under a new name, previews the stored bytes and counts the pages of any preview shown.
    // When no preview is shown the count is 0.
    const auto pages = [&](const char* name) {
        chosenFolder = mine;
        dialogs->answerInput(QString::fromLatin1(name));
        EXPECT_TRUE(designer->saveAs());
        const qsizetype before = viewer->shown().size();
        pelmo::reports::previewTemplate(dm, explorer->commands().templateBytes(*designer->itemId()), name,
                                        report::Hooks{});
        return viewer->shown().size() > before ? viewer->shown().last().pageCount : 0;
    };
    // A blank page prints one page. NoPage prints none, so no preview appears. The choice is one
    // undo step.
    EXPECT_EQ(pages("Blank"), 1);
    box->setCurrentIndex(1);
    emit box->activated(1);
    EXPECT_EQ(design().def().noData, report::NoData::NoPage);
    EXPECT_EQ(pages("None"), 0);
    design().undoStack().undo();
    EXPECT_EQ(design().def().noData, report::NoData::BlankPage);
}

// ---- found in use ----

TEST_F(ReportDesignerTest, ANameTheTemplateReaderRefusesIsRefusedWhereItIsTypedAndAStoredOneOpensToBeMended) {
    // Names follow the template reader's rule wherever they are typed and at save. A stored name
    // the reader refuses still opens, with its fault shown, so it can be mended.
    const int detail = bandIndex(design().def(), BandKind::Detail);
    const QString label = design().addComponent(ComponentKind::Label, detail, {0, 0});
    auto* panel = designer->findChild<PropertyPanel*>("PropertyPanel");
    const auto child = [&](const char* name) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return panel->findChild<QWidget*>(name);
    };
    designer->canvas().select({label});
    EXPECT_EQ(child("NameFault"), nullptr);

    // One rule, the reader's: a blank, a leading digit or a 65th character is refused at once.
    struct Case {
        QString typed;
        QString said; // empty: taken
    };
    // A name that is taken renames the selected label, so the name before each case is read
    // afresh. A space or a leading digit is refused. 65 characters are refused, quoting the first
    // 64 followed by "...". 64 characters, or an underscore, are taken.
    const Case cases[] = {
        {"My Meal", "The name cannot be used: \"My Meal\" is not a name (letters, digits and _, not starting "
                    "with a digit)."},
        {"1Meal", "The name cannot be used: \"1Meal\" is not a name (letters, digits and _, not starting "
                  "with a digit)."},
        {QString(65, 'm'),
         "The name cannot be used: the name \"" + QString(64, 'm') + "...\" is longer than 64 characters."},
        {QString(64, 'm'), {}},
        {"My_Meal", {}},
    };
    for (const Case& c : cases) {
        const QString before = designer->canvas().selection().value(0);
        auto* name = static_cast<QLineEdit*>(child("NameEdit"));
        name->setText(c.typed);
        emit name->editingFinished();
        // When taken: no message, the component has the new name, and nameFault agrees. When
        // refused: one message, the old name stays on the component and in the box, and nameFault
        // refuses it too.
        if (c.said.isEmpty()) {
            EXPECT_TRUE(dialogs->takeTexts().isEmpty()) << c.typed.toStdString();
            EXPECT_NE(design().component(c.typed), nullptr) << c.typed.toStdString();
            EXPECT_EQ(report::nameFault(c.typed), QString());
        } else {
            EXPECT_EQ(dialogs->takeTexts(), QStringList{c.said});
            EXPECT_NE(design().component(before), nullptr) << c.typed.toStdString();
            EXPECT_EQ(static_cast<QLineEdit*>(child("NameEdit"))->text(), before);
            // The reader refuses the same names.
            EXPECT_FALSE(report::nameFault(c.typed).isEmpty());
        }
    }

    // The groups dialog says so as the name is typed, keeps the old one, and OK refuses a stored one.
    design().setMainPipeline("Weights_DB");
    // In the groups dialog a refused name is reported when its editing finishes, and both the box
    // and the group keep Group1.
    GroupsDialog dialog(design().def().body.groups, {"Weights_DB.Person"});
    dialog.addGroup("Weights_DB.Person");
    auto* groupName = dialog.findChild<QLineEdit*>("NameEdit");
    groupName->setText("By Day");
    emit groupName->editingFinished();
    EXPECT_EQ(
        dialogs->takeTexts(),
        QStringList{"The group's name cannot be used: \"By Day\" is not a name (letters, digits and _, not "
                    "starting with a digit)."});
    EXPECT_EQ(dialog.groups()[0].name, "Group1");
    EXPECT_EQ(groupName->text(), "Group1");
    // A dialog given a stored group with a refused name refuses OK with one message. Once the name
    // is mended, OK is taken.
    report::Group stored;
    stored.name = "By Day";
    stored.breakOn = "Weights_DB.Person";
    GroupsDialog mending({stored}, {"Weights_DB.Person"});
    mending.accept();
    EXPECT_NE(mending.result(), QDialog::Accepted);
    EXPECT_EQ(dialogs->takeTexts().size(), 1);
    auto* mend = mending.findChild<QLineEdit*>("NameEdit");
    mend->setText("ByDay");
    emit mend->editingFinished();
    mending.accept();
    EXPECT_EQ(mending.result(), QDialog::Accepted);
    EXPECT_EQ(mending.groups()[0].name, "ByDay");

    // A report stored with such a name (by an earlier program) opens with the fault named, is not
    // saved so, and once mended is saved and read again.
    report::ReportDef locked = design().def();
    // The definition is changed directly and written as it is, so the explorer stores a template
    // that readTemplate throws on.
    locked.body.bands[size_t(detail)].components[0].name = "My Meal";
    const std::optional<int> id =
        explorer->commands().saveNewReport(mine, "Locked", report::writeTemplate(locked));
    ASSERT_TRUE(id);
    EXPECT_THROW(report::readTemplate(explorer->commands().templateBytes(*id), "Locked"),
                 report::TemplateError);
    // openReport still opens it, naming the fault with its path: band 1 of the body, the detail in
    // this layout, component 0.
    ASSERT_TRUE(designer->openReport(*id));
    const QStringList said = dialogs->takeTexts();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains("\"My Meal\" is not a name")) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains("body.bands[1].components[0].name")) << said[0].toStdString();
    // The component shows a name fault, and a change cannot be saved until it is renamed. After
    // the rename it saves and reads back as MyMeal.
    designer->canvas().select({"My Meal"});
    ASSERT_NE(child("NameFault"), nullptr);
    design().setBandOn(BandKind::Summary, true);
    EXPECT_FALSE(designer->save());
    EXPECT_TRUE(dialogs->takeTexts().value(0).contains("\"My Meal\" is not a name"));
    auto* name = static_cast<QLineEdit*>(child("NameEdit"));
    name->setText("MyMeal");
    emit name->editingFinished();
    EXPECT_EQ(child("NameFault"), nullptr);
    ASSERT_TRUE(designer->save());
    const report::ReportDef back = report::readTemplate(explorer->commands().templateBytes(*id), "Locked");
    EXPECT_EQ(back.body.bands[size_t(detail)].components[0].name, "MyMeal");
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
}

TEST_F(ReportDesignerTest, TheEditCommandsAndTheirKeysActOnTheTabShown) {
    const int detail = bandIndex(design().def(), BandKind::Detail);
    design().addComponent(ComponentKind::Label, detail, {0, 0});
    design().addComponent(ComponentKind::Label, detail, {40, 0});
    // Two data sets, set in one step named "Data Sets".
    design().setDataSets({{"Totals", "SELECT 1 AS One", {}}, {"Others", "SELECT 2 AS Two", {}}}, "Data Sets");
    designer->show();
    auto* tabs = designer->findChild<QTabWidget*>("DesignerTabs");
    const auto item = [&](const char* name) { return designer->findChild<QAction*>(name); };

    // Select All on the Design tab, then on the Data tab Delete asks for the data set selected.
    tabs->setCurrentIndex(0);
    // SelectAll1 on the Design tab selects both labels.
    item("SelectAll1")->trigger();
    EXPECT_EQ(designer->canvas().selection().size(), 2);
    // On the Data tab, Delete acts on the selected data set row (Others, at row 1) and asks first.
    // No keeps both; Yes removes Others. The labels selected on the canvas are untouched.
    tabs->setCurrentWidget(&designer->dataPage());
    designer->dataPage().selectRow(1);
    const report::Band components = design().def().body.bands[size_t(detail)];
    dialogs->answerNo();
    item("Delete1")->trigger();
    EXPECT_EQ(dialogs->takeTexts(), QStringList{"Do you want to delete the data set \"Others\"?"});
    EXPECT_EQ(design().def().sqlDataSets.size(), 2u);
    dialogs->answerYes();
    item("Delete1")->trigger();
    dialogs->takeTexts();
    ASSERT_EQ(design().def().sqlDataSets.size(), 1u);
    EXPECT_EQ(design().def().sqlDataSets[0].name, "Totals");
    EXPECT_EQ(design().def().body.bands[size_t(detail)], components);

    // The canvas's commands do nothing there, and are offered only on the Design tab.
    for (const char* name : {"Cut1", "Copy1", "Paste1", "SelectAll1", "BringToFront1", "SendToBack1"})
        EXPECT_FALSE(item(name)->isEnabled()) << name;
    // On the Data tab the canvas's commands are off and AlignLeft1 changes nothing, while Delete
    // stays on for the data sets.
    item("AlignLeft1")->trigger();
    EXPECT_TRUE(item("Delete1")->isEnabled());
    EXPECT_EQ(design().def().body.bands[size_t(detail)], components);
    // Back on Design, Delete removes the two selected labels and leaves the data sets alone.
    tabs->setCurrentIndex(0);
    EXPECT_TRUE(item("Cut1")->isEnabled());
    item("Delete1")->trigger();
    EXPECT_TRUE(design().def().body.bands[size_t(detail)].components.empty());
    EXPECT_EQ(design().def().sqlDataSets.size(), 1u);
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
}

TEST_F(ReportDesignerTest, TheExpressionEditorsOkChecksAsCheckDoesAndAMessageAboutAComponentNamesIt) {
    buildWeightsReport();
    // The editor is given one pipeline with two fields, and DBCalc1 as the only component name it
    // may use.
    pelmo::reports::PipelineFields pipelines{{"Weights_DB", {"Person", "ActualWeight"}}};
    struct Case {
        QString text;
        bool taken;
    };
    // An unclosed bracket, an unknown field and a trailing operator are refused. The complete
    // forms are taken, and so is an empty expression.
    const Case cases[] = {
        {"Weights_DB.ActualWeight / (3", false},
        {"Weights_DB.NoSuchField", false},
        {"DBCalc1 * 2 +", false},
        {"Weights_DB.ActualWeight / (3)", true},
        {"DBCalc1 * 2", true},
        {"", true}, // no expression: a variable then takes its value from a hook
    };
    for (const Case& c : cases) {
        pelmo::reports::ExpressionEditor editor(c.text, pipelines, {"DBCalc1"}, {}, {});
        // The result is set to Rejected first, so Accepted afterwards can only come from accept
        // taking the text. The check label starts with "Error: " exactly when the text is refused.
        editor.setResult(QDialog::Rejected);
        editor.accept();
        EXPECT_EQ(editor.result() == QDialog::Accepted, c.taken) << c.text.toStdString();
        const QString said = editor.findChild<QLabel*>("CheckResult")->text();
        EXPECT_EQ(said.startsWith("Error: "), !c.taken) << said.toStdString();
    }

    // A broken expression stored in a variable: the preview's message names the variable.
    const QString variable =
        design().addComponent(ComponentKind::Variable, bandIndex(design().def(), BandKind::Detail), {60, 0});
    // The variable becomes Variable1 and is given a broken expression directly. The Preview tab's
    // message then names it in parentheses.
    design().change({variable}, "Expression", [](report::Component& c) { c.expression = "DBCalc1 / (3"; });
    auto* tabs = designer->findChild<QTabWidget*>("DesignerTabs");
    tabs->setCurrentIndex(1);
    auto* message = designer->findChild<QLabel*>("PreviewMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->text().contains("(Variable1)")) << message->text().toStdString();
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
}

TEST_F(ReportDesignerTest, ARefusedSaveAsAsksAgainWithTheFolderAndNameAsTyped) {
    // A third folder, where "Taken" is saved first.
    const int other = window.templates().addFolder("Other", -1);
    design().setMainPipeline("Person_DB");
    chosenFolder = other;
    dialogs->answerInput("Taken");
    ASSERT_TRUE(designer->saveAs());
    designer->newReport(mine);
    design().setMainPipeline("Weights_DB");
    dialogs->takeTexts();

    // The chooser is asked each time with the folder it was last given; the name box with the name.
    QList<int> offered;
    // From here the chooser records the folder the designer offers on each call.
    designer->setFolderChooser([&](const QString&) {
        offered << designer->offeredFolder();
        return std::optional<int>(chosenFolder);
    });
    // The name box's presets are counted first, so only this save's presets are compared.
    const qsizetype presets = dialogs->inputPresets().size();
    // Three names are queued: one too long, then a clash with "Taken" in another letter case, then
    // a free name. Each refusal shows the name box again.
    dialogs->answerInput(QString(61, 'x'));
    dialogs->answerInput("taken");
    dialogs->answerInput("Weights");
    ASSERT_TRUE(designer->saveAs());
    EXPECT_EQ(dialogs->takeTexts(),
              (QStringList{"Report name:", "A name must be 1 to 60 characters long.", "Report name:",
                           "The name \"taken\" is already used in this folder.", "Report name:"}));
    // The box is preset first with the report's name, then each time with the refused text. The
    // chooser is offered Mine, the new report's folder, first, then Other, the folder chosen last.
    EXPECT_EQ(dialogs->inputPresets().mid(presets), (QStringList{"New Report", QString(61, 'x'), "taken"}));
    EXPECT_EQ(offered, (QList<int>{mine, other, other}));
    EXPECT_EQ(explorer->commands().report(*designer->itemId())->name, "Weights");
    EXPECT_EQ(explorer->commands().report(*designer->itemId())->folderId, other);

    // Cancel on the name box after a refusal saves nothing.
    designer->newReport(mine);
    design().setMainPipeline("Person_DB");
    // "Weights" now exists in Other, where the chooser still points, so it is refused. The queued
    // Cancel then ends the save with nothing stored.
    dialogs->answerInput("Weights");
    dialogs->answerInput(std::nullopt);
    EXPECT_FALSE(designer->saveAs());
    EXPECT_FALSE(designer->itemId());
    dialogs->takeTexts();
}

TEST_F(ReportDesignerTest, ShiftClickAddsToTheSelectionAndTakesAwayLikeCtrlClick) {
    const int detail = bandIndex(design().def(), BandKind::Detail);
    const QString a = design().addComponent(ComponentKind::Label, detail, {0, 0});
    const QString b = design().addComponent(ComponentKind::Label, detail, {40, 0});
    const QString c = design().addComponent(ComponentKind::Label, detail, {80, 0});
    designer->show();
    DesignCanvas& canvas = designer->canvas();
    // Finds the component's item and clicks its centre in the viewport with the given modifiers.
    const auto click = [&](const QString& name, Qt::KeyboardModifiers modifiers) {
        QGraphicsItem* item = nullptr;
        for (QGraphicsItem* i : canvas.scene()->items())
            if (i->data(0).toString() == name) item = i;
        ASSERT_NE(item, nullptr);
        const QPoint at = canvas.mapFromScene(item->sceneBoundingRect().center());
        QTest::mouseClick(canvas.viewport(), Qt::LeftButton, modifiers, at);
    };
    // Shift and Ctrl both add an unselected component and take away a selected one. A plain click
    // first makes a the only selection.
    for (Qt::KeyboardModifier add : {Qt::ShiftModifier, Qt::ControlModifier}) {
        click(a, Qt::NoModifier);
        EXPECT_EQ(canvas.selection(), QStringList{a});
        click(b, add);
        click(c, add);
        EXPECT_EQ(canvas.selection(), (QStringList{a, b, c})) << int(add);
        click(b, add);
        EXPECT_EQ(canvas.selection(), (QStringList{a, c})) << int(add);
    }
}

TEST_F(ReportDesignerTest, PasteGoesIntoTheBandSelectedAtItsTopLeftOrWhereABandWasClicked) {
    design().setBandOn(BandKind::Summary, true);
    const int detail = bandIndex(design().def(), BandKind::Detail);
    const int summary = bandIndex(design().def(), BandKind::Summary);
    // a at (20,3) and b at (60,4), copied together.
    const QString a = design().addComponent(ComponentKind::Label, detail, {20, 3});
    const QString b = design().addComponent(ComponentKind::Label, detail, {60, 4});
    designer->show();
    DesignCanvas& canvas = designer->canvas();
    canvas.select({a, b});
    designer->copySelection();

    // The summary's bar clicked: into the summary, the pair's top left at the band's.
    canvas.selectBand(summary);
    // With the summary band selected, the pasted pair's top left goes to the band's top left: a to
    // (0,0), and b keeps its offset of (40,1).
    designer->paste();
    ASSERT_EQ(canvas.selection().size(), 2);
    EXPECT_EQ(design().placement(canvas.selection()[0])->band, summary);
    EXPECT_EQ(design().placement(canvas.selection()[0])->rect.topLeft(), QPointF(0, 0));
    EXPECT_EQ(design().placement(canvas.selection()[1])->rect.topLeft(), QPointF(40, 1));

    // A click on the summary's strip beside its components: there.
    const QPoint at = canvas.mapFromScene(QPointF(100, canvas.bandTop(summary) + 2));
    // A click on empty summary strip clears the selection and records the band and point clicked.
    // Paste then puts the pair's top left there, within 1 mm of (100,2).
    QTest::mouseClick(canvas.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(canvas.selection().isEmpty());
    ASSERT_TRUE(canvas.clickedPlace());
    EXPECT_EQ(canvas.clickedPlace()->first, summary);
    designer->paste();
    ASSERT_EQ(canvas.selection().size(), 2);
    const std::optional<pelmo::reports::Placement> pasted = design().placement(canvas.selection()[0]);
    EXPECT_EQ(pasted->band, summary);
    EXPECT_NEAR(pasted->rect.left(), 100, 1.0);
    EXPECT_NEAR(pasted->rect.top(), 2, 1.0);

    // A component selected: into its band, a little below what it was copied from.
    canvas.select({a});
    // With a selected, paste goes into a's band, 2 mm right and down from where a was copied:
    // (20,3) becomes (22,5).
    designer->paste();
    EXPECT_EQ(design().placement(canvas.selection()[0])->band, detail);
    EXPECT_EQ(design().placement(canvas.selection()[0])->rect.topLeft(), QPointF(22, 5));
}

TEST_F(ReportDesignerTest, APastedSubReportGivesEveryComponentInsideItAFreeNameThatItsExpressionsFollow) {
    design().setMainPipeline("Person_DB");
    const QString sub =
        design().addComponent(ComponentKind::SubReport, bandIndex(design().def(), BandKind::Detail), {0, 0});
    // Inside the sub-report come DBText1, DBCalc1 and Variable1, whose expression names DBCalc1.
    ASSERT_TRUE(design().openSubReport(sub));
    design().setMainPipeline("Weights_DB");
    int subDetail = -1;
    for (int band : design().printOrder())
        if (design().body().bands[size_t(band)].kind == BandKind::Detail) subDetail = band;
    design().dropField("Weights_DB", "ActualWeight", "Weight", subDetail, {0, 0}, false);
    const QString calc = design().addComponent(ComponentKind::CalcField, subDetail, {40, 0});
    design().change({calc}, "Sum", [](report::Component& c) {
        c.pipeline = "Weights_DB";
        c.field = "ActualWeight";
    });
    const QString twice = design().addComponent(ComponentKind::Variable, subDetail, {80, 0});
    design().change({twice}, "Expression", [&](report::Component& c) { c.expression = calc + " * 2"; });
    // Back to the report's own body before the sub-report is copied.
    design().setBodyPath({});

    designer->canvas().select({sub});
    designer->copySelection();
    const int steps = design().undoStack().index();
    // Paste is one step. Every name inside the copy is renumbered because the originals are taken,
    // and Variable2's expression follows DBCalc2.
    designer->paste();
    EXPECT_EQ(design().undoStack().index(), steps + 1);
    ASSERT_EQ(designer->canvas().selection(), QStringList{"SubReport2"});
    ASSERT_TRUE(design().openSubReport("SubReport2"));
    EXPECT_NE(design().component("DBText2"), nullptr);
    EXPECT_NE(design().component("DBCalc2"), nullptr);
    ASSERT_NE(design().component("Variable2"), nullptr);
    EXPECT_EQ(design().component("Variable2")->expression, "DBCalc2 * 2");
    design().setBodyPath({});

    // The pasted report saves with no message, so its names and expressions pass the save's
    // checks.
    chosenFolder = mine;
    dialogs->answerInput("Weights Twice");
    EXPECT_TRUE(designer->saveAs());
    EXPECT_EQ(dialogs->takeTexts(), QStringList{"Report name:"});
}

TEST_F(ReportDesignerTest, ComponentsAreKeptWithinThePrintableWidthOrMarkedPastIt) {
    // Letter, 10 mm margins: 195.9 mm to print on.
    const double width = design().printableWidth();
    // Letter is 215.9 mm wide; less the two 10 mm margins, that leaves 195.9.
    EXPECT_NEAR(width, 215.9 - 20, 1e-6);
    const int detail = bandIndex(design().def(), BandKind::Detail);
    // Placed at 184, the 30 mm label would end at 214, so it is moved left until its right edge
    // meets the printable width: left 165.9, width unchanged.
    const QString a = design().addComponent(ComponentKind::Label, detail, {184, 0}); // 30 mm wide
    EXPECT_NEAR(design().component(a)->rect.right(), width, 1e-6);
    EXPECT_EQ(design().component(a)->rect.width(), 30);

    struct Case {
        const char* what;
        std::function<void()> run;
        QRectF expected;
    };
    // Each case starts a new report, where the new label takes a's name again, at left 100. A 5 mm
    // move from 164.9 stops at 165.9. A drag to 190 stops at 165.9 and keeps its top. A resize to
    // 150 mm at left 100 is cut to 95.9, and a width of 400 is cut the same way.
    const Case cases[] = {
        {"moved by the arrow keys",
         [&] {
             design().change({a}, "Left", [&](report::Component& x) { x.rect.moveLeft(width - 31); });
             design().moveBy({a}, {5, 0});
         },
         {width - 30, 0, 30, 5}},
        {"dragged past the edge",
         [&] {
             design().place({{a, detail, QRectF(190, 2, 30, 5)}}, "Move");
         },
         {width - 30, 2, 30, 5}},
        {"resized past the edge",
         [&] {
             design().place({{a, detail, QRectF(100, 0, 150, 5)}}, "Resize");
         },
         {100, 0, width - 100, 5}},
        {"wider than the page",
         [&] { design().change({a}, "Width", [](report::Component& c) { c.rect.setWidth(400); }); },
         {100, 0, width - 100, 5}},
    };
    for (const Case& c : cases) {
        designer->newReport(mine);
        design().addComponent(ComponentKind::Label, detail, {100, 0});
        design().change({a}, "Left", [](report::Component& x) { x.rect.moveLeft(100); });
        c.run();
        const QRectF r = design().component(a)->rect;
        EXPECT_NEAR(r.left(), c.expected.left(), 1e-6) << c.what;
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-6) << c.what;
        EXPECT_LE(r.right(), width + 1e-6) << c.what;
    }

    // A left typed in the panel past the edge is kept inside; a page made narrower marks what now
    // reaches past it.
    designer->newReport(mine);
    // Typed into LeftBox, 184 is kept inside the edge at 165.9.
    design().addComponent(ComponentKind::Label, detail, {150, 0});
    designer->canvas().select({a});
    auto* panel = designer->findChild<PropertyPanel*>("PropertyPanel");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* left = panel->findChild<QDoubleSpinBox*>("LeftBox");
    left->setValue(184);
    emit left->editingFinished();
    EXPECT_NEAR(design().component(a)->rect.left(), width - 30, 1e-6);
    // At left 150 the label ends at 180, inside 195.9, so it carries no past-edge mark.
    design().change({a}, "Left", [](report::Component& x) { x.rect.moveLeft(150); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(panel->findChild<QLabel*>("PastEdge"), nullptr);
    // A4 portrait with a 40 mm right margin leaves 210 - 10 - 40 = 160 mm, so a label ending at
    // 180 now reaches past the edge. It is marked in the panel and in its canvas item's tooltip.
    report::PageDef page = design().def().page;
    page.paper = report::PaperSize::A4;
    page.orientation = report::Orientation::Portrait;
    page.margins.right = 40;
    design().setPage(page);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(panel->findChild<QLabel*>("PastEdge"), nullptr);
    QGraphicsItem* item = nullptr;
    for (QGraphicsItem* i : designer->canvas().scene()->items())
        if (i->data(0).toString() == a) item = i;
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->toolTip().contains("past the printable width")) << item->toolTip().toStdString();
}

TEST_F(ReportDesignerTest, AWidthTheDesignClampsGoesBackInTheBoxToTheWidthInForce) {
    // A label at the printable width's edge, 120 mm wide: 250 typed is clamped to what it was.
    const double width = design().printableWidth();
    const int detail = bandIndex(design().def(), BandKind::Detail);
    const QString a = design().addComponent(ComponentKind::Label, detail, {0, 0});
    // The label is set to end exactly at the printable width, 120 mm wide.
    design().change({a}, "Place", [&](report::Component& x) { x.rect = QRectF(width - 120, 0, 120, 5); });
    designer->canvas().select({a});
    auto* panel = designer->findChild<PropertyPanel*>("PropertyPanel");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int steps = design().undoStack().count();
    auto* box = panel->findChild<QDoubleSpinBox*>("WidthBox");
    // 250 would end past the edge, so the width stays 120: no undo step is made and the box goes
    // back to 120.
    box->setValue(250);
    emit box->editingFinished();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NEAR(design().component(a)->rect.width(), 120, 1e-6);
    EXPECT_EQ(design().undoStack().count(), steps);
    EXPECT_NEAR(panel->findChild<QDoubleSpinBox*>("WidthBox")->value(), 120, 1e-6);
}

TEST_F(ReportDesignerTest, ABandIsNeverTallerThanThePageLeavesItBesideThePageHeaderAndFooter) {
    const int detail = bandIndex(design().def(), BandKind::Detail);
    // Sums the page header and footer heights. The room is what the printable height leaves beside
    // them for another band.
    const auto pageBands = [&] {
        return design().def().body.band(BandKind::PageHeader)->height + design().def().body.band(BandKind::PageFooter)->height;
    };
    const double room = design().def().page.printableHeight() - pageBands();
    const auto height = [&] { return design().def().body.bands[size_t(detail)].height; };
    // Typed into the band's box, 999 mm stops at the room, and the box shows it.
    designer->canvas().selectBand(detail);
    auto* panel = designer->findChild<PropertyPanel*>("PropertyPanel");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // 999 mm typed into the band box stops at the room, and the box shows that value.
    auto* box = panel->findChild<QDoubleSpinBox*>("BandHeightBox");
    ASSERT_NE(box, nullptr);
    box->setValue(999);
    emit box->editingFinished();
    EXPECT_NEAR(height(), room, 1e-6);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NEAR(panel->findChild<QDoubleSpinBox*>("BandHeightBox")->value(), room, 0.01);
    // Dragged at its bar, as the canvas sets it.
    design().setBandHeight(detail, 20);
    // A bar drag to 999, after 20 is set, stops at the room as well.
    designer->canvas().commitBandHeight(detail, 999);
    EXPECT_NEAR(height(), room, 1e-6);
    // A page turned to landscape, where the band would not fit, is refused in no step; nothing is
    // made lower.
    report::PageDef landscape = design().def().page;
    landscape.orientation = report::Orientation::Landscape;
    // Landscape shrinks the room below the detail's height, so setPage throws and neither the
    // definition nor the undo stack changes. No band is lowered to fit.
    const report::ReportDef before = design().def();
    const int steps = design().undoStack().count();
    EXPECT_THROW(design().setPage(landscape), std::runtime_error);
    EXPECT_EQ(design().def(), before);
    EXPECT_EQ(design().undoStack().count(), steps);
    // Lower, it fits.
    design().setBandHeight(detail, landscape.printableHeight() - pageBands());
    // With the detail first lowered to landscape's room, landscape is taken.
    design().setPage(landscape);
    EXPECT_EQ(design().def().page, landscape);
}

TEST_F(ReportDesignerTest, APageHeaderAndFooterTogetherLeaveRoomOnThePageForTheRestOfTheReport) {
    report::PageDef landscape = design().def().page;
    landscape.paper = report::PaperSize::Letter;
    landscape.orientation = report::Orientation::Landscape;
    design().setPage(landscape);
    // Letter landscape gives 195.9 mm printable: 215.9 less two 10 mm margins.
    const double printable = landscape.printableHeight();
    // What the two may take together: all but the tallest band that prints between them.
    const double room = printable - design().def().body.band(BandKind::Detail)->height;
    const auto height = [&](BandKind kind) { return design().def().body.band(kind)->height; };
    auto* panel = designer->findChild<PropertyPanel*>("PropertyPanel");
    // Selects the band, types into its height box, and reads the value back from the rebuilt form.
    const auto typeHeight = [&](BandKind kind, double mm) {
        designer->canvas().selectBand(bandIndex(design().def(), kind));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* box = panel->findChild<QDoubleSpinBox*>("BandHeightBox");
        box->setValue(mm);
        emit box->editingFinished();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return panel->findChild<QDoubleSpinBox*>("BandHeightBox")->value();
    };

    // 120 mm typed into each: the second one set takes what the first leaves, and its box shows it;
    // dragged at its bar, the same.
    struct Case {
        BandKind first, second;
    };
    // Both orders are run. The second band is set to 12 first. 120 typed in the first band is
    // taken; 120 typed in the second is cut to room - 120, which its box shows. A drag of the
    // second band to 999 also stops where the two fill the room.
    for (const Case& c : {Case{BandKind::PageHeader, BandKind::PageFooter}, Case{BandKind::PageFooter, BandKind::PageHeader}}) {
        SCOPED_TRACE(int(c.first));
        design().setBandHeight(bandIndex(design().def(), c.second), 12);
        EXPECT_NEAR(typeHeight(c.first, 120), 120, 1e-6);
        EXPECT_NEAR(typeHeight(c.second, 120), room - 120, 0.01);
        EXPECT_NEAR(height(c.second), room - 120, 1e-6);
        designer->canvas().commitBandHeight(bandIndex(design().def(), c.second), 999);
        EXPECT_NEAR(height(c.first) + height(c.second), room, 1e-6);
    }
    // A page header turned on takes no more than the footer leaves.
    design().setBandOn(BandKind::PageHeader, false);
    // With the header off and the footer at room - 5, turning the header on gives it 5.
    design().setBandHeight(bandIndex(design().def(), BandKind::PageFooter), room - 5);
    design().setBandOn(BandKind::PageHeader, true);
    EXPECT_NEAR(height(BandKind::PageHeader), 5, 1e-6);
    // A page too small for them is refused, and nothing is made lower.
    design().setPage(landscape);
    // Portrait leaves room for 120 + 120 but landscape does not, so going back throws with no undo
    // step and both heights stay. Undoing the two height steps then lets landscape be set.
    report::PageDef portrait = landscape;
    portrait.orientation = report::Orientation::Portrait;
    design().setPage(portrait);
    design().setBandHeight(bandIndex(design().def(), BandKind::PageFooter), 120);
    design().setBandHeight(bandIndex(design().def(), BandKind::PageHeader), 120);
    ASSERT_NEAR(height(BandKind::PageHeader) + height(BandKind::PageFooter), 240, 1e-6);
    const int steps = design().undoStack().count();
    EXPECT_THROW(design().setPage(landscape), std::runtime_error);
    EXPECT_EQ(design().undoStack().count(), steps);
    EXPECT_NEAR(height(BandKind::PageHeader) + height(BandKind::PageFooter), 240, 1e-6);
    design().undoStack().undo();
    design().undoStack().undo();
    design().setPage(landscape);

    // A stored report whose header and footer leave no room is refused at Save, and its preview says
    // why rather than showing blank pages.
    report::ReportDef stored = design().def();
    // reset takes a definition whose header and footer are 120 each, past landscape's 195.9.
    // saveAs refuses it before asking for a name, with one message, and the Preview tab explains
    // why.
    stored.body.band(BandKind::PageHeader)->height = 120;
    stored.body.band(BandKind::PageFooter)->height = 120;
    design().reset(stored);
    chosenFolder = mine;
    EXPECT_FALSE(designer->saveAs());
    const QStringList said = dialogs->takeTexts();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains("the page header and page footer leave no room on the page")) << said[0].toStdString();
    EXPECT_FALSE(designer->itemId());
    auto* tabs = designer->findChild<QTabWidget*>("DesignerTabs");
    tabs->setCurrentIndex(tabs->indexOf(designer->findChild<QWidget*>("PreviewPage")));
    auto* message = designer->findChild<QLabel*>("PreviewMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->text().contains("leave no room")) << message->text().toStdString();
}

// Reserved words and taken names are refused, with place-specific wording, for components, groups
// and data sets, and nothing is renamed.
TEST_F(ReportDesignerTest,
       AWordOfTheExpressionsOrATakenNameIsRefusedWhereverThingsAreNamedAndNothingIsRenamed) {
    // A sum that a variable, a pie's points and a second variable read, as a report author has it.
    buildWeightsReport();
    const int detail = bandIndex(design().def(), BandKind::Detail);
    const int footer = bandIndex(design().def(), BandKind::GroupFooter, 0);
    // A second sum in the group footer, read by two variables.
    const QString sum = design().addComponent(ComponentKind::CalcField, footer, {60, 1});
    design().change({sum}, "Sum", [](report::Component& c) {
        c.pipeline = "Weights_DB";
        c.field = "ActualWeight";
    });
    const QString kj = design().addComponent(ComponentKind::Variable, footer, {90, 1});
    design().change({kj}, "Expression", [&](report::Component& c) { c.expression = "round(" + sum + " * 4.184, 1)"; });
    const QString grand = design().addComponent(ComponentKind::Variable, footer, {120, 1});
    design().change({grand}, "Expression", [&](report::Component& c) { c.expression = sum + " + 0"; });
    const QString label = design().addComponent(ComponentKind::Label, detail, {60, 1});
    const report::ReportDef before = design().def();
    const int steps = design().undoStack().count();
    auto* panel = designer->findChild<PropertyPanel*>("PropertyPanel");
    const auto nameBox = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return panel->findChild<QLineEdit*>("NameEdit");
    };

    // The words are the reader's own, in any letter case; a name that only begins with one is a name.
    // A name one of the others has, in any letter case, is refused by the same rule: another
    // component's, the other group's, a pipeline's.
    struct Case {
        // Each case holds the text typed as a component, group and data set name, and the three
        // messages expected.
        QString component, group, dataSet;             // typed in each place
        QString componentSaid, groupSaid, dataSetSaid; // what each says
    };
    std::vector<Case> cases;
    // Reserved words in mixed letter cases, plus every function name both as it is and
    // upper-cased. Each is refused in all three places, with the same reason worded for each
    // place.
    QStringList words{"null", "NULL", "true", "False", "and", "or", "Not", "mod"};
    for (const QString& f : report::Expression::functionNames()) words << f << f.toUpper();
    for (const QString& word : words) {
        const QString said = "\"" + word + "\" is a word of the report expressions (as null, true, and, not or a "
                                           "function's name are)";
        cases.push_back({word, word, word, "The name cannot be used: " + said + ".",
                         "The group's name cannot be used: " + said + ".", "The name " + said + "."});
    }
    // The taken-name case: a variable's name in lower case, "byday" against the ByDay group, and
    // "weights_db" against the pipeline. Each clashes only by letter case.
    cases.push_back(
        {grand.toLower(), "byday", "weights_db",
         "The name \"" + grand.toLower() + "\" cannot be used: another component has it, or it is empty.",
         "The name \"byday\" cannot be used: another group has it.",
         "The name \"weights_db\" is already used by another data set or pipeline."});
    // The groups dialog gets Group1 and a second group, ByDay, breaking on Date.
    std::vector<report::Group> twoGroups = design().def().body.groups;
    twoGroups.push_back(report::Group{});
    twoGroups.back().name = "ByDay";
    twoGroups.back().breakOn = "Weights_DB.Date";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component.toStdString());
        // A component of any kind: a calculated field, a variable, a label.
        for (const QString& component : {sum, kj, label}) {
            // For a calculated field, a variable and a label alike, the refusal is said once and
            // the box goes back to the component's own name.
            designer->canvas().select({component});
            QLineEdit* box = nameBox();
            box->setText(c.component);
            emit box->editingFinished();
            EXPECT_EQ(dialogs->takeTexts(), QStringList{c.componentSaid});
            EXPECT_EQ(nameBox()->text(), component);
        }
        // A group, as its name is typed and at OK.
        GroupsDialog groups(twoGroups, {"Weights_DB.Person"});
        // The typed name goes into the first group's row. After the refusal it reverts to Group1,
        // and OK then takes the unchanged groups.
        auto* groupName = groups.findChild<QLineEdit*>("NameEdit");
        groupName->setText(c.group);
        emit groupName->editingFinished();
        EXPECT_EQ(dialogs->takeTexts(), QStringList{c.groupSaid});
        EXPECT_EQ(groupName->text(), "Group1");
        groups.accept();
        EXPECT_EQ(groups.result(), QDialog::Accepted);
        EXPECT_EQ(groups.groups()[0].name, "Group1");
        EXPECT_EQ(groups.groups()[1].name, "ByDay");
        // A data set, made by the builder or written as SQL.
        pelmo::reports::QueryBuilderDialog builder({}, {"Weights_DB"});
        // The query builder gives no data set for the refused name, and the SQL editor refuses OK.
        // Each says the same message, hence two texts.
        builder.findChild<QLineEdit*>("DataSetNameEdit")->setText(c.dataSet);
        EXPECT_FALSE(builder.dataSet());
        pelmo::reports::SqlEditDialog edit({}, {"Weights_DB"}, designer);
        edit.setName(c.dataSet);
        edit.setSql("SELECT Person FROM Person");
        edit.accept();
        EXPECT_NE(edit.result(), QDialog::Accepted);
        EXPECT_EQ(dialogs->takeTexts(), (QStringList{c.dataSetSaid, c.dataSetSaid}));
    }
    // Two groups of one name, as a report may have been stored: OK names one of them to change.
    std::vector<report::Group> sameName = twoGroups;
    // Two groups whose names differ only by case: OK is refused, naming the first.
    sameName[0].name = "BYDAY";
    GroupsDialog stored(sameName, {"Weights_DB.Person"});
    stored.accept();
    EXPECT_NE(stored.result(), QDialog::Accepted);
    EXPECT_EQ(dialogs->takeTexts(), QStringList{"The name \"BYDAY\" cannot be used: another group has it."});
    // None of the refusals changed the design or added a step.
    EXPECT_EQ(design().def(), before);
    EXPECT_EQ(design().undoStack().count(), steps);

    // Names that merely begin with a reserved word are taken. Each rename is undone, so the next
    // starts from the label's own name.
    for (const QString name : {"Nullable", "round_1", "Android", "Days"}) {
        designer->canvas().select({label});
        QLineEdit* box = nameBox();
        box->setText(name);
        emit box->editingFinished();
        EXPECT_TRUE(dialogs->takeTexts().isEmpty()) << name.toStdString();
        ASSERT_NE(design().component(name), nullptr) << name.toStdString();
        design().undoStack().undo();
    }
    EXPECT_EQ(design().def(), before);
}

TEST_F(ReportDesignerTest, AStoredNameThatWouldBeRefusedIfTypedIsShownToChangeRenamedAloneAndNotPasted) {
    // A component stored under a word of the expressions (an expression names it in quotes), and
    // one whose expression uses both the word and the component.
    struct Case {
        QString stored, renamed, uses, usesRenamed, usesPasted;
    };
    // For null and And: the expression uses the word bare and the component in double quotes. The
    // quoted reference follows a rename or paste, while the bare words, in any letter case, stay.
    const Case cases[] = {
        {"null", "DBCalc3", "coalesce(null, 7) + \"NULL\" + if(isnull(Null), 1, 0)",
         "coalesce(null, 7) + DBCalc3 + if(isnull(Null), 1, 0)",
         "coalesce(null, 7) + Variable1 + if(isnull(Null), 1, 0)"},
        {"And", "Dbl", "Weights_DB.ActualWeight > 0 and \"And\" > 0 AND not false",
         "Weights_DB.ActualWeight > 0 and Dbl > 0 AND not false",
         "Weights_DB.ActualWeight > 0 and Variable1 > 0 AND not false"},
    };
    auto* panel = designer->findChild<PropertyPanel*>("PropertyPanel");
    const auto child = [&](const char* name) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return panel->findChild<QWidget*>(name);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        // The definition is built directly and written as it is, so the stored name never passed
        // the typed-name check.
        report::ReportDef def = ReportDesign::blankReport();
        def.body.pipeline = "Weights_DB";
        const int detail = bandIndex(def, BandKind::Detail);
        report::Component word(ComponentKind::Variable, c.stored);
        word.expression = "Weights_DB.ActualWeight";
        word.rect = QRectF(0, 0, 20, 5);
        report::Component uses(ComponentKind::Variable, "Uses");
        uses.expression = c.uses;
        uses.rect = QRectF(30, 0, 20, 5);
        def.body.bands[size_t(detail)].components.push_back(word);
        def.body.bands[size_t(detail)].components.push_back(uses);
        const std::optional<int> id =
            explorer->commands().saveNewReport(mine, "Stored " + c.stored, report::writeTemplate(def));
        ASSERT_TRUE(id);
        ASSERT_TRUE(designer->openReport(*id));
        // It opens with no message, since the template can still be read and printed.
        EXPECT_TRUE(dialogs->takeTexts().isEmpty()); // it prints as it stands

        // Pasted into a new report, it is given a name as any taken one is, that the pasted follow.
        designer->canvas().select({c.stored, "Uses"});
        // Copied with Uses into a new report, the word-named variable gets a fresh name,
        // Variable1. The pasted expression names it without quotes.
        designer->copySelection();
        designer->newReport(mine);
        designer->paste();
        QStringList pasted = designer->canvas().selection();
        pasted.sort();
        EXPECT_EQ(pasted, (QStringList{"Uses", "Variable1"}));
        EXPECT_EQ(design().component(c.stored), nullptr);
        ASSERT_NE(design().component("Uses"), nullptr);
        EXPECT_EQ(design().component("Uses")->expression, c.usesPasted);

        // Shown as a name to change; renamed, it is renamed where it is named and the word stays.
        ASSERT_TRUE(designer->openReport(*id));
        // Reopened, the component shows the fault text. Renaming it updates Uses and clears the
        // fault, and the report then saves.
        designer->canvas().select({c.stored});
        auto* fault = qobject_cast<QLabel*>(child("NameFault"));
        ASSERT_NE(fault, nullptr);
        EXPECT_EQ(fault->text(), "Change the name: \"" + c.stored +
                                     "\" is a word of the report expressions (as null, true, and, not or a "
                                     "function's name are).");
        auto* name = static_cast<QLineEdit*>(child("NameEdit"));
        name->setText(c.renamed);
        emit name->editingFinished();
        EXPECT_TRUE(dialogs->takeTexts().isEmpty());
        EXPECT_EQ(child("NameFault"), nullptr);
        ASSERT_NE(design().component(c.renamed), nullptr);
        EXPECT_EQ(design().component("Uses")->expression, c.usesRenamed);
        ASSERT_TRUE(designer->save()) << dialogs->takeTexts().join('|').toStdString();
    }
}

TEST_F(ReportDesignerTest, ARefusedGroupNameFollowedByReturnLeavesTheGroupsDialogOpenWithTheNameInForce) {
    report::Group byPerson, byDay;
    byPerson.name = "ByPer";
    byPerson.breakOn = "Weights_DB.Person";
    byDay.name = "byday";
    byDay.breakOn = "Weights_DB.Date";
    // ByPer and byday, parented to the designer and shown so that Return reaches the box.
    GroupsDialog dialog({byPerson, byDay}, {"Weights_DB.Person"}, {}, designer);
    dialog.show();
    auto* name = dialog.findChild<QLineEdit*>("NameEdit");
    name->setFocus();
    name->setText("ByDay");
    // "ByDay" clashes with byday in another letter case. Return after the refusal leaves the
    // dialog open and not accepted, with ByPer back in the box and in the group.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(dialogs->takeTexts(), QStringList{"The name \"ByDay\" cannot be used: another group has it."});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(name->text(), "ByPer");
    EXPECT_EQ(dialog.groups()[0].name, "ByPer");

    // A name that can be used, Return: taken, and OK as ever.
    name->setText("ByPerson");
    // A free name followed by Return is taken, and the same Return accepts and closes the dialog.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.groups()[0].name, "ByPerson");
}

TEST_F(ReportDesignerTest, ABandThatCannotFitBesideThePageHeaderAndFooterIsRefusedWhereItIsMadeAndBeforeAPrint) {
    report::PageDef landscape = design().def().page;
    landscape.paper = report::PaperSize::Letter;
    landscape.orientation = report::Orientation::Landscape;
    report::PageDef portrait = landscape;
    portrait.orientation = report::Orientation::Portrait;
    report::PageDef deepMargins = landscape;
    deepMargins.margins.top = deepMargins.margins.bottom = 105;
    // Letter's 215.9 less two 10 mm margins.
    const double printable = landscape.printableHeight(); // 195.9
    const auto index = [&](BandKind kind) { return bandIndex(design().def(), kind); };
    // Gives -1 for a band that is off, matching the cases' -1 for no header.
    const auto height = [&](BandKind kind) {
        const report::Band* band = design().def().body.band(kind);
        return band ? band->height : -1.0;
    };
    auto* panel = designer->findChild<PropertyPanel*>("PropertyPanel");
    // Selects the band and types into its height box.
    const auto typeHeight = [&](BandKind kind, double mm) {
        designer->canvas().selectBand(index(kind));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* box = panel->findChild<QDoubleSpinBox*>("BandHeightBox");
        box->setValue(mm);
        emit box->editingFinished();
    };
    // Answers the page dialog with the page's layout and runs the PageSetup1 action.
    const auto pageSetup = [&](const report::PageDef& page) {
        dialogs->answerPageSetup(DesignerWindow::pageLayout(page));
        designer->findChild<QAction*>("PageSetup1")->trigger();
    };
    const report::ReportDef blank = design().def();

    struct Case {
        const char* what;
        report::PageDef page;
        double header, footer; // header < 0: none
        std::function<void()> make; // what the author does; refused, or kept within the page
        double headerAfter;         // what the header is then
        report::PageDef stored;     // the page of a stored report that does not fit,
        double storedHeader, storedFooter; // with these bands and a 10 mm detail band
        const char* checkSays;
    };
    // Case 1: 96.9 typed for the header stops at 195.9 - 97 - 10 = 88.9, and the detail cannot
    // pass 10. Case 2: 105 mm margins leave 5.9 mm of page. Case 3: a 227 + 20 header and footer
    // cannot turn landscape. Case 4: a 185.9 footer leaves only the detail's 10, so the header
    // stays off. Each stored form leaves the detail 2 mm, 8 mm or no room.
    const Case cases[] = {
        {"a header and footer that leave 2 mm for a 10 mm detail band", landscape, 12, 97,
         [&] {
             typeHeight(BandKind::PageHeader, 96.9);
             designer->canvas().commitBandHeight(index(BandKind::Detail), 40);
             typeHeight(BandKind::Detail, 40);
         },
         printable - 97 - 10, landscape, 96.9, 97, "taller than the 2.00 mm the page header and page footer leave"},
        {"top and bottom margins of 105 mm", landscape, 12, 12, [&] { pageSetup(deepMargins); }, 12, deepMargins, 12,
         12, "leave no room on the page"},
        {"a 227 mm header turned to landscape", portrait, 227, 20, [&] { pageSetup(landscape); }, 227, landscape, 227,
         20, "leave no room on the page"},
        {"a page header turned on beside a footer at its most", landscape, -1, printable - 10,
         [&] { designer->findChild<QAction*>("PageHeader1")->trigger(); }, -1, landscape, 2, printable - 10,
         "taller than the 8.00 mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from the blank definition, with the case's page and bands set
        // directly.
        design().reset(blank);
        design().setPage(c.page);
        design().setBandOn(BandKind::PageHeader, c.header >= 0);
        if (c.header >= 0) design().setBandHeight(index(BandKind::PageHeader), c.header);
        design().setBandHeight(index(BandKind::PageFooter), c.footer);
        ASSERT_NEAR(height(BandKind::PageHeader), c.header, 1e-6);
        ASSERT_NEAR(height(BandKind::PageFooter), c.footer, 1e-6);
        ASSERT_TRUE(dialogs->takeTexts().isEmpty());
        const report::PageDef page = design().def().page;

        // The designer: refused where it is made, said when it is refused, and no band made lower.
        c.make();
        // Only texts containing "cannot be" are kept, because the page setup path records texts of
        // its own.
        const QStringList said = dialogs->takeTexts().filter("cannot be"); // the page set-up logs its own
        EXPECT_EQ(design().def().page, page);
        EXPECT_NEAR(height(BandKind::PageHeader), c.headerAfter, 1e-6);
        EXPECT_NEAR(height(BandKind::PageFooter), c.footer, 1e-6);
        EXPECT_NEAR(height(BandKind::Detail), 10, 1e-6);
        EXPECT_TRUE(report::bandsFitPage(design().def()));
        EXPECT_EQ(designer->findChild<QAction*>("PageHeader1")->isChecked(), c.headerAfter >= 0);
        // Where the header ended as it started, the change was refused outright and one reason was
        // given. Otherwise it was cut to fit without a message, leaving the detail box a maximum
        // of 10.
        if (std::abs(c.headerAfter - c.header) < 1e-6) { // refused outright: the author is told why
            ASSERT_EQ(said.size(), 1);
            EXPECT_TRUE(said[0].startsWith("The page cannot be used") || said[0].startsWith("The page header cannot"))
                << said[0].toStdString();
        } else {
            EXPECT_TRUE(said.isEmpty());
            EXPECT_NEAR(panel->findChild<QDoubleSpinBox*>("BandHeightBox")->maximum(), 10, 1e-6);
        }

        // The same report stored with the bands that do not fit: the check before a print refuses it,
        // Save refuses it, and the preview says why rather than printing cut rows.
        report::ReportDef stored = blank;
        // The stored definition bypasses the designer's checks. checkTemplate must throw a
        // TemplateError naming the fault, Save must refuse with the same words, and the preview
        // must show them.
        stored.page = c.stored;
        stored.body.band(BandKind::PageHeader)->height = c.storedHeader;
        stored.body.band(BandKind::PageFooter)->height = c.storedFooter;
        try {
            report::checkTemplate(stored, report::Catalog(), report::Hooks(), "Cut");
            ADD_FAILURE() << "the check took it";
        } catch (const report::TemplateError& e) {
            EXPECT_TRUE(e.message().contains(c.checkSays)) << e.message().toStdString();
        }
        design().reset(stored);
        chosenFolder = mine;
        EXPECT_FALSE(designer->saveAs());
        const QStringList refused = dialogs->takeTexts();
        ASSERT_EQ(refused.size(), 1);
        EXPECT_TRUE(refused[0].contains(c.checkSays)) << refused[0].toStdString();
        auto* tabs = designer->findChild<QTabWidget*>("DesignerTabs");
        tabs->setCurrentIndex(tabs->indexOf(designer->findChild<QWidget*>("PreviewPage")));
        auto* message = designer->findChild<QLabel*>("PreviewMessage");
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->text().contains(c.checkSays)) << message->text().toStdString();
        // Back to Design, with the texts cleared for the next case.
        tabs->setCurrentIndex(0);
        dialogs->takeTexts();
    }
}

TEST_F(ReportDesignerTest, AHeightTypedPastTheRoomThePageLeavesIsRefusedNamingTheRoomNeverCut) {
    // A stored report whose page header and footer leave 2 mm of a Letter landscape page (195.9 mm)
    // for its 10 mm detail band: the box takes a lower height, but only one the page has room for.
    report::ReportDef stored = design().def();
    // 96.9 + 97 leaves 195.9 - 193.9 = 2 mm for the 10 mm detail.
    stored.page.paper = report::PaperSize::Letter;
    stored.page.orientation = report::Orientation::Landscape;
    stored.body.band(BandKind::PageHeader)->height = 96.9;
    stored.body.band(BandKind::PageFooter)->height = 97;
    stored.body.band(BandKind::Detail)->height = 10;
    ASSERT_NEAR(stored.page.printableHeight(), 195.9, 1e-6);
    designer->show();
    QApplication::setActiveWindow(designer);
    auto* panel = designer->findChild<PropertyPanel*>("PropertyPanel");
    struct Case {
        BandKind band;
        const char* typed;
        double kept;      // the band's height after
        const char* says; // the refusal; empty: taken
    };
    // Detail heights of 5 and 2.01 exceed the 2 mm left. A header of 90 exceeds the 195.9 - 97 -
    // 10 = 88.9 left for it. 2 and 88.9 are taken.
    const Case cases[] = {
        {BandKind::Detail, "5", 10,
         "The detail band cannot be 5.00 mm high: the page has 2.00 mm left for it"},
        {BandKind::Detail, "2.01", 10,
         "The detail band cannot be 2.01 mm high: the page has 2.00 mm left for it"},
        {BandKind::PageHeader, "90", 96.9,
         "The page header cannot be 90.00 mm high: the page has 88.90 mm left for it"},
        {BandKind::Detail, "2", 2, ""},
        {BandKind::PageHeader, "88.9", 88.9, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        design().reset(stored);
        dialogs->takeTexts();
        const int band = bandIndex(design().def(), c.band);
        const int steps = design().undoStack().count();
        designer->canvas().selectBand(band);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* box = panel->findChild<QDoubleSpinBox*>("BandHeightBox");
        ASSERT_NE(box, nullptr);
        // Typed as the author types it, and taken with Return.
        box->setFocus();
        // The box's text is selected, the keys are typed into it, and Return ends the edit as a
        // user would.
        box->selectAll();
        QTest::keyClicks(box, c.typed);
        QTest::keyClick(box, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_NEAR(design().def().body.bands[size_t(band)].height, c.kept, 1e-6);
        const QStringList said = dialogs->takeTexts();
        // A refusal makes no step and leaves the box showing the kept height, and setBandHeight
        // throws for the same value. A height that is taken makes one "Band Height" step.
        if (*c.says) {
            ASSERT_EQ(said.size(), 1);
            EXPECT_TRUE(said[0].startsWith(c.says)) << said[0].toStdString();
            EXPECT_EQ(design().undoStack().count(), steps);
            EXPECT_NEAR(panel->findChild<QDoubleSpinBox*>("BandHeightBox")->value(), c.kept, 1e-6);
            // The rule is the design's own: a height set there is refused the same.
            EXPECT_THROW(design().setBandHeight(band, QString::fromLatin1(c.typed).toDouble()),
                         std::runtime_error);
        } else {
            EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
            EXPECT_EQ(design().undoStack().count(), steps + 1);
            EXPECT_EQ(design().undoStack().undoText(), "Band Height");
        }
    }
}

TEST_F(ReportDesignerTest, ExpressionsAndNamesAreCheckedWhereTypedAndSaveRefusesWhatWouldNotPrint) {
    const int detail = bandIndex(design().def(), BandKind::Detail);
    auto* panel = designer->findChild<PropertyPanel*>("PropertyPanel");
    // Flushes deferred deletes, then finds the line edit. The helper below sets its text and emits
    // editingFinished.
    const auto child = [&](const char* name) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return panel->findChild<QLineEdit*>(name);
    };
    const auto type = [&](const char* box, const QString& text) {
        QLineEdit* edit = child(box);
        edit->setText(text);
        emit edit->editingFinished();
    };
    const QString variable = design().addComponent(ComponentKind::Variable, detail, {0, 0});
    designer->canvas().select({variable});

    // The expression box refuses what the expression editor's OK refuses, and shows what is in force.
    type("ExpressionEdit", "1 + 2");
    // A valid expression is taken. The broken one after it is refused; the old expression stays,
    // and the box shows it again.
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
    type("ExpressionEdit", "DBCalc2 / (3");
    QStringList said = dialogs->takeTexts();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith("The expression \"DBCalc2 / (3\" is wrong: ")) << said[0].toStdString();
    EXPECT_EQ(design().component(variable)->expression, "1 + 2");
    EXPECT_EQ(child("ExpressionEdit")->text(), "1 + 2");

    // A chart's points and a group's break are checked at OK in the same way.
    const auto check = [&](const QString& text) { return designer->expressionFault(text); };
    // expressionFault is the check given to both dialogs below.
    report::ChartPointDef point;
    point.label = "Three";
    point.expression = "(3";
    pelmo::reports::ChartPointsDialog points({point}, {}, check);
    points.accept();
    EXPECT_NE(points.result(), QDialog::Accepted);
    said = dialogs->takeTexts();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith("The expression \"(3\" of the point \"Three\" is wrong: ")) << said[0].toStdString();
    // Column 1 holds the expression. A valid one naming the variable lets OK through.
    points.findChild<QTableWidget*>("PointTable")->item(0, 1)->setText(variable + " * 2");
    points.accept();
    EXPECT_EQ(points.result(), QDialog::Accepted);
    design().setMainPipeline("Weights_DB");
    report::Group group;
    group.name = "ByPerson";
    group.breakOn = "Weights_DB.Nothing";
    // The group breaks on a field the pipeline lacks, so OK is refused with one message.
    GroupsDialog groups({group}, {"Weights_DB.Person"}, {}, nullptr, check);
    groups.accept();
    EXPECT_NE(groups.result(), QDialog::Accepted);
    EXPECT_EQ(dialogs->takeTexts().size(), 1);

    // A sub-report's component may not take a name the main report uses.
    const QString sub = design().addComponent(ComponentKind::SubReport, detail, {40, 0});
    // Inside the sub-report, its label may not take the main variable's name, even in lower case.
    ASSERT_TRUE(design().openSubReport(sub));
    // The label goes in band 0 of the sub-report's body.
    const QString label = design().addComponent(ComponentKind::Label, 0, {0, 0});
    designer->canvas().select({label});
    type("NameEdit", variable.toLower());
    EXPECT_EQ(dialogs->takeTexts(),
              QStringList{"The name \"" + variable.toLower() +
                          "\" cannot be used: another component has it, or it is empty."});
    EXPECT_NE(design().component(label), nullptr);
    // Back to the report, and the sub-report is removed.
    design().setBodyPath({});
    design().remove({sub});

    // What the boxes did not stop (an expression stored before they checked) Save refuses, naming
    // the component; mended, the report saves and prints from the explorer.
    design().change({variable}, "Expression", [](report::Component& c) { c.expression = "(1"; });
    // "(1" is set directly, bypassing the box. saveAs refuses before the name box, with one
    // message naming the component in parentheses. Once mended, the report saves and its stored
    // template lays out without throwing.
    chosenFolder = mine;
    EXPECT_FALSE(designer->saveAs());
    said = dialogs->takeTexts();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains("(" + variable + ")")) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains("is wrong")) << said[0].toStdString();
    design().change({variable}, "Expression", [](report::Component& c) { c.expression = "Weights_DB.ActualWeight"; });
    dialogs->answerInput("Checked");
    ASSERT_TRUE(designer->saveAs()) << dialogs->takeTexts().join('|').toStdString();
    EXPECT_EQ(dialogs->takeTexts(), QStringList{"Report name:"});
    const report::ReportDef stored =
        report::readTemplate(explorer->commands().templateBytes(*designer->itemId()), "Checked");
    EXPECT_NO_THROW(pelmo::reports::layoutOverModule(dm, stored, report::Hooks{}, nullptr));
}

TEST_F(ReportDesignerTest, WhatIsTypedInAPropertyBoxIsTakenOrRefusedBeforeAWholeReportCommandGoesOn) {
    design().setMainPipeline("Weights_DB");
    const QString variable =
        design().addComponent(ComponentKind::Variable, bandIndex(design().def(), BandKind::Detail), {0, 0});
    design().change({variable}, "Expression",
                    [](report::Component& c) { c.expression = "round(Weights_DB.ActualWeight * 4.184, 1)"; });
    chosenFolder = mine;
    dialogs->answerInput("Typed");
    ASSERT_TRUE(designer->saveAs());
    ASSERT_EQ(dialogs->takeTexts(), QStringList{"Report name:"});
    const int id = *designer->itemId();
    // Reads the expression of the first detail component from the stored template.
    const auto stored = [&] {
        return report::readTemplate(explorer->commands().templateBytes(id), "Typed")
            .body.bands.at(size_t(bandIndex(design().def(), BandKind::Detail)))
            .components.at(0)
            .expression;
    };
    designer->show();
    QApplication::setActiveWindow(designer);
    auto* tabs = designer->findChild<QTabWidget*>("DesignerTabs");
    // Typed into the box, which keeps the focus, as a user types before a command's key.
    QLineEdit* typing = nullptr;
    // Selects the variable, focuses its expression box and types without ending the edit, so the
    // text is still pending when a command arrives. The box is remembered for the key cases.
    const auto type = [&](const QString& text) {
        designer->canvas().select({variable});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* edit =
            designer->findChild<PropertyPanel*>("PropertyPanel")->findChild<QLineEdit*>("ExpressionEdit");
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        typing = edit;
        return edit;
    };

    // Ctrl+S in the box saves what it shows.
    QTest::keyClick(type("round(Weights_DB.ActualWeight * 4.2, 1)"), Qt::Key_S, Qt::ControlModifier);
    // Ctrl+S with text pending saves what the box shows and leaves the design unmodified.
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
    EXPECT_EQ(stored(), "round(Weights_DB.ActualWeight * 4.2, 1)");
    EXPECT_FALSE(design().isModified());

    // Each command on the whole report takes it first, or stops where the box refuses it.
    const QString question = "Do you want to save the changes to \"Typed\"?";
    // Each run reports whether its command went on: Save's result, the name box shown, the Preview
    // tab reached, the close question asked, or the stored bytes changed. Answers are queued only
    // before the first run.
    struct Case {
        const char* command;
        std::function<void()> answer; // what the command is answered with once it goes on
        std::function<bool()> run;    // whether it went on
    };
    const Case cases[] = {
        {"Save", [] {}, [&] { return designer->save(); }},
        {"Save As", [&] { dialogs->answerInput(std::nullopt); },
         [&] {
             designer->saveAs();
             return dialogs->texts().contains("Report name:");
         }},
        {"Preview tab", [] {},
         [&] {
             tabs->setCurrentIndex(tabs->indexOf(designer->findChild<QWidget*>("PreviewPage")));
             const bool shown = tabs->currentIndex() != 0;
             tabs->setCurrentIndex(0);
             return shown;
         }},
        {"Close", [&] { dialogs->answer(Dialogs::Answer::Cancel); },
         [&] {
             designer->close();
             return dialogs->texts().contains(question);
         }},
        {"Program close", [&] { dialogs->answer(Dialogs::Answer::Cancel); },
         [&] {
             window.close();
             return dialogs->texts().contains(question);
         }},
        // The keys, pressed in the box of the designer's window.
        {"Ctrl+S", [] {},
         [&] {
             const QByteArray before = explorer->commands().templateBytes(id);
             QApplication::setActiveWindow(designer);
             typing->setFocus();
             QTest::keyClick(typing, Qt::Key_S, Qt::ControlModifier);
             return explorer->commands().templateBytes(id) != before;
         }},
        {"Ctrl+N", [&] { dialogs->answer(Dialogs::Answer::Cancel); },
         [&] {
             QApplication::setActiveWindow(designer);
             typing->setFocus();
             QTest::keyClick(typing, Qt::Key_N, Qt::ControlModifier);
             return dialogs->texts().contains(question);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Each valid expression differs by n, so the one taken can be told apart.
        const QString expression = QStringLiteral("Weights_DB.ActualWeight * %1").arg(++n);
        type(expression);
        c.answer();
        EXPECT_TRUE(c.run());
        dialogs->takeTexts();
        EXPECT_EQ(design().component(variable)->expression, expression);
        if (c.command == std::string("Save")) {
            EXPECT_EQ(stored(), expression);
        }

        // With a broken expression pending, the command must stop at the refusal: one message, the
        // last expression kept, nothing written, Design still shown, the window still open. No
        // answer is queued for this run.
        const QByteArray before = explorer->commands().templateBytes(id);
        type("Weights_DB.ActualWeight * (2");
        EXPECT_FALSE(c.run());
        const QStringList said = dialogs->takeTexts();
        ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
        EXPECT_TRUE(said[0].startsWith("The expression \"Weights_DB.ActualWeight * (2\" is wrong: "))
            << said[0].toStdString();
        EXPECT_EQ(design().component(variable)->expression, expression);
        EXPECT_EQ(explorer->commands().templateBytes(id), before);
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_TRUE(designer->isVisible());
    }

    // A name typed in its box is taken once, before the command: the command goes on with it, and
    // a name another component has stops it, said once though the message box takes the focus from
    // the box as a real one does.
    dialogs->setBoxesTakeActivation(true);
    // Message boxes now take activation, so the name box loses focus when one appears; even so the
    // refusal must be said only once.
    const QString other =
        design().addComponent(ComponentKind::Label, bandIndex(design().def(), BandKind::Detail), {50, 0});
    QString named = variable;
    // Types into the name box of the component last named. n continues from the first loop, so
    // every name is new.
    const auto typeName = [&](const QString& text) {
        designer->canvas().select({named});
        // The panel's new form shows, as it does once the event loop runs.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* edit = designer->findChild<PropertyPanel*>("PropertyPanel")->findChild<QLineEdit*>("NameEdit");
        // The program's window closing, though cancelled, may leave no window active.
        QApplication::setActiveWindow(designer);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        typing = edit;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const QString name = QStringLiteral("Named%1").arg(++n);
        typeName(name);
        c.answer();
        EXPECT_TRUE(c.run());
        for (const QString& said : dialogs->takeTexts())
            EXPECT_FALSE(said.contains("cannot be used")) << said.toStdString();
        EXPECT_NE(design().component(name), nullptr);
        EXPECT_EQ(design().component(named), nullptr);
        named = name;
        if (c.command == std::string("Save") || c.command == std::string("Ctrl+S")) {
            EXPECT_EQ(report::readTemplate(explorer->commands().templateBytes(id), "Typed")
                          .body.bands.at(size_t(bandIndex(design().def(), BandKind::Detail)))
                          .components.at(0)
                          .name,
                      name);
        }

        // Typing the other label's name must stop the command with one message and leave the last
        // name in place.
        typeName(other);
        EXPECT_FALSE(c.run());
        EXPECT_EQ(dialogs->takeTexts(),
                  QStringList{"The name \"" + other + "\" cannot be used: another component has it, or it is empty."});
        EXPECT_NE(design().component(named), nullptr);
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_TRUE(designer->isVisible());
    }
    // No queued answer is left: every command that went on used its answer, and none that stopped
    // had one to use.
    EXPECT_EQ(dialogs->pendingAnswers(), 0);
}

TEST_F(ReportDesignerTest, ARenamedComponentIsRenamedWhereverTheReportAndItsSubReportsNameItInOneStep) {
    design().setMainPipeline("Weights_DB");
    design().setBandOn(BandKind::Summary, true);
    const auto summary = [&] { return bandIndex(design().def(), BandKind::Summary); };
    const QString total = design().addComponent(ComponentKind::CalcField, summary(), {0, 0});
    design().change({total}, "Sum", [](report::Component& c) {
        c.pipeline = "Weights_DB";
        c.field = "ActualWeight";
    });
    // A variable of the body edited, in its summary or else its detail.
    const auto expressionOf = [&](const QString& text) {
        // A new variable goes in the body's summary where it has one, and otherwise in band 0.
        const int band = design().hasBand(BandKind::Summary) ? summary() : 0;
        const QString made = design().addComponent(ComponentKind::Variable, band, {0, 0});
        design().change({made}, "Expression", [&](report::Component& c) { c.expression = text; });
        return made;
    };
    const QString kj = expressionOf("round(" + total + " * 4.184, 1)");
    const QString chart = design().addComponent(ComponentKind::Chart, summary(), {40, 0});
    // The second point names the sum only inside quotes.
    design().change({chart}, "Chart Points", [&](report::Component& c) {
        c.points = {{"Half", total + " / 2", QColor()}, {"Text", "length('" + total + "')", QColor()}};
    });
    const QString sub = design().addComponent(ComponentKind::SubReport, summary(), {0, 45});
    ASSERT_TRUE(design().openSubReport(sub));
    design().setMainPipeline("Weights_DB");
    const QString inSub = expressionOf(total + " + 1");
    design().setBodyPath({});
    // The report's variable reads the sub-report's variable.
    const QString twice = expressionOf(inSub + " * 2");

    auto* panel = designer->findChild<PropertyPanel*>("PropertyPanel");
    const auto rename = [&](const QString& from, const QString& to) {
        designer->canvas().select({from});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* edit = panel->findChild<QLineEdit*>("NameEdit");
        edit->setText(to);
        emit edit->editingFinished();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const report::ReportDef before = design().def();
    const int steps = design().undoStack().index();

    // Renamed in the report: in its expressions, its chart's points and its sub-report's expressions,
    // but not in a text in quotes.
    rename(total, "Total");
    // One step renames the sum in the variable, in the first chart point and in the sub-report's
    // variable, but not in the quoted text.
    EXPECT_EQ(design().undoStack().index(), steps + 1);
    EXPECT_EQ(design().component(kj)->expression, "round(Total * 4.184, 1)");
    EXPECT_EQ(design().component(chart)->points[0].expression, "Total / 2");
    EXPECT_EQ(design().component(chart)->points[1].expression, "length('" + total + "')");
    // Renamed in a sub-report: in the report around it.
    ASSERT_TRUE(design().openSubReport(sub));
    EXPECT_EQ(design().component(inSub)->expression, "Total + 1");
    // Renamed inside the sub-report, the report's variable around it follows, in one more step.
    rename(inSub, "PlusOne");
    EXPECT_EQ(design().undoStack().index(), steps + 2);
    design().setBodyPath({});
    EXPECT_EQ(design().component(twice)->expression, "PlusOne * 2");
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());

    chosenFolder = mine;
    dialogs->answerInput("Renamed Total");
    EXPECT_TRUE(designer->saveAs());
    EXPECT_EQ(dialogs->takeTexts().join('|').toStdString(), "Report name:");
    // Two undos restore the earlier definition exactly.
    design().undoStack().undo();
    design().undoStack().undo();
    EXPECT_EQ(design().def(), before);
}

TEST_F(ReportDesignerTest, ARenamedGroupIsRenamedInTheCalculatedFieldsThatResetOnIt) {
    buildWeightsReport();
    std::vector<report::Group> groups = design().def().body.groups;
    groups[0].name = "ByPerson";
    // {0} keeps the one group in its place under its new name. DBCalc1's reset group follows the
    // rename, and the panel shows it.
    design().setGroups(groups, {0});
    EXPECT_EQ(design().component("DBCalc1")->resetGroup, "ByPerson");
    designer->canvas().select({"DBCalc1"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* reset = designer->findChild<PropertyPanel*>("PropertyPanel")->findChild<QComboBox*>("ResetGroupBox");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->currentText(), "ByPerson");
    chosenFolder = mine;
    dialogs->answerInput("Renamed Group");
    EXPECT_TRUE(designer->saveAs());
    EXPECT_EQ(dialogs->takeTexts(), QStringList{"Report name:"});
    // One undo gives back Group1.
    design().undoStack().undo();
    EXPECT_EQ(design().component("DBCalc1")->resetGroup, "Group1");
}

TEST(ChartPointsDialogTest, PointsAreAddedColouredMovedAndRemovedAndBlankRowsLeftOut) {
    // Installed for this test, which has no fixture, and removed at its end.
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    report::ChartPointDef protein{"Protein", "Totals.Protein_g * 4", QColor()};
    // The editor callback returns the text with " + 1" added, so an edited expression is easy to
    // spot.
    pelmo::reports::ChartPointsDialog dialog({protein}, [](const QString& text) {
        return std::optional<QString>(text + " + 1");
    });
    dialog.addPoint();
    auto* table = dialog.findChild<QTableWidget*>("PointTable");
    ASSERT_NE(table, nullptr);
    table->item(1, 0)->setText("Fat");
    table->item(1, 1)->setText("Totals.Fat_g * 9");
    dialogs.answerColor(QColor(Qt::yellow));
    dialog.chooseColour(1);
    // Moving row 1 up puts Fat first and Protein second, so editExpression(1) edits Protein's
    // expression.
    dialog.movePoint(1, -1);
    dialog.editExpression(1);
    dialog.addPoint();
    // The third row, with both label and expression empty, is left out of points().
    table->item(2, 0)->setText(""); // a row with neither label nor expression is no point
    std::vector<report::ChartPointDef> expected{{"Fat", "Totals.Fat_g * 9", QColor(Qt::yellow)},
                                                {"Protein", "Totals.Protein_g * 4 + 1", QColor()}};
    EXPECT_EQ(dialog.points(), expected);
    // Fat's colour is cleared and Protein is removed.
    dialog.clearColour(0);
    dialog.removePoint(1);
    expected = {{"Fat", "Totals.Fat_g * 9", QColor()}};
    EXPECT_EQ(dialog.points(), expected);
    pelmo::ui::Dialogs::setInstance(nullptr);
}

} // namespace

namespace {

// Run by a test entry of its own on a screen of 800 x 600 pixels (and skipped on larger ones).
class SmallScreen : public ReportDesignerTest {};

// SmallScreen runs the designer fixture only on an 800 x 600 screen. There the designer's frame
// must lie within the available area. Each value in a calculated field's form must scroll into
// both the screen and the scroller's view. The palette's last tools must show, through the
// toolbar's extension if needed.
TEST_F(SmallScreen, TheDesignerFitsTheScreenWithItsPropertyValuesAndWholePaletteOnIt) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (area.width() > 800 || area.height() > 600) GTEST_SKIP() << "needs a screen of 800 x 600 pixels";
    const auto onScreen = [&](QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    designer->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(area.contains(designer->frameGeometry()))
        << designer->frameGeometry().width() << " x " << designer->frameGeometry().height();

    // The tallest form, a calculated field's: each value is on the screen, scrolled to where needed.
    const QString calc =
        design().addComponent(ComponentKind::CalcField, bandIndex(design().def(), BandKind::Detail), {0, 0});
    designer->canvas().select({calc});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(area.contains(designer->frameGeometry()));
    auto* panel = designer->findChild<PropertyPanel*>("PropertyPanel");
    auto* scroller = designer->findChild<QScrollArea*>("PropertyScroller");
    ASSERT_NE(scroller, nullptr);
    auto* form = panel->findChild<QFormLayout*>();
    ASSERT_NE(form, nullptr);
    QList<QWidget*> values;
    // Walks a layout item, collecting each widget and recursing into nested layouts.
    std::function<void(QLayoutItem*)> take = [&](QLayoutItem* item) {
        if (!item) return;
        if (item->widget()) values << item->widget();
        if (QLayout* inner = item->layout())
            for (int i = 0; i < inner->count(); ++i)
                take(inner->itemAt(i));
    };
    // Only the field and spanning roles are collected, so label widgets are left out.
    for (int row = 0; row < form->rowCount(); ++row)
        for (const auto role : {QFormLayout::FieldRole, QFormLayout::SpanningRole})
            take(form->itemAt(row, role));
    for (QWidget* value : values) {
        scroller->ensureWidgetVisible(value);
        const QRect shown = onScreen(value);
        EXPECT_TRUE(area.contains(shown)) << value->objectName().toStdString();
        EXPECT_TRUE(onScreen(scroller->viewport()).contains(shown)) << value->objectName().toStdString();
    }
    EXPECT_GT(values.size(), 5);

    // The palette's last tools are on the screen, at once or on the row the bar's extension opens.
    auto* palette = designer->findChild<QToolBar*>("PaletteBar");
    ASSERT_NE(palette, nullptr);
    for (const char* name : {"ToolSubReport", "ToolChart"}) {
        QAction* tool = designer->findChild<QAction*>(name);
        ASSERT_NE(tool, nullptr) << name;
        QWidget* button = palette->widgetForAction(tool);
        ASSERT_NE(button, nullptr) << name;
        // qt_toolbar_ext_button is the name Qt gives a toolbar's extension button. Clicking it
        // shows the hidden tools once the animation runs, which is waited for up to 3 seconds.
        if (!button->isVisible())
            if (auto* more = palette->findChild<QToolButton*>("qt_toolbar_ext_button")) more->click();
        // The bar opens out to a second row as the main window animates it.
        EXPECT_TRUE(QTest::qWaitFor([button] { return button->isVisible(); }, 3000)) << name;
        EXPECT_TRUE(area.contains(onScreen(button))) << name;
    }
}

// The Query Builder and Edit SQL, opened from the designer's data page as its buttons open them, and
// the Data Dictionary editor open on the screen with each of their controls in reach, scrolled to
// where needed.
TEST_F(SmallScreen, TheDataSetDialogsFitTheScreenWithEveryControlInReach) {
    // Each dialog shown must lie within the area, and partsOutOfReach must list none of its
    // controls.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (area.width() > 800 || area.height() > 600) GTEST_SKIP() << "needs a screen of 800 x 600 pixels";
    designer->show(); // as the dialogs open from it
    QCoreApplication::processEvents();
    QWidget* page = &designer->dataPage();
    // The builder reads the data dictionary and picks two tables, and the SQL editor gets a query
    // with a parameter, so both forms are filled.
    pelmo::reports::QueryBuilderDialog builder(pelmo::reports::DataDictionary::read(window.explorer()), {}, page);
    builder.chooseTables({"Person", "Weights"});
    pelmo::reports::SqlEditDialog edit(report::SqlDataSetDef{}, {}, page);
    edit.setSql("SELECT Person FROM Person WHERE Key = :p1");
    pelmo::reports::DictionaryEditor dictionary(window.explorer(), dm.euDatabase, designer);
    for (QDialog* dialog : std::initializer_list<QDialog*>{&builder, &edit, &dictionary}) {
        SCOPED_TRACE(dialog->metaObject()->className());
        dialog->show();
        QCoreApplication::processEvents();
        const QRect frame = dialog->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.x() << ", " << frame.y() << " " << frame.width() << " x "
                                          << frame.height();
        EXPECT_EQ(pelmo::test::partsOutOfReach(*dialog, area), QStringList());
        dialog->hide();
    }
}

// A placement kept on a larger screen, partly off this one, is fitted onto it as the reporting window
// and the explorer open again, every control in reach.
TEST_F(SmallScreen, TheReportingWindowAndTheExplorerReopenOnTheScreenFromAPlacementKeptOnALargerOne) {
    // The placements stored put the window at (540,288) at its own size and the explorer at 760 x
    // 480 from (400,300), both reaching past an 800 x 600 area.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (area.width() > 800 || area.height() > 600) GTEST_SKIP() << "needs a screen of 800 x 600 pixels";
    explorer->close();
    window.hide();
    using pelmo::ui::ProgramFolder;
    ASSERT_TRUE(pelmo::test::keepPlacement(ProgramFolder::filePath("pelmoreport2.ini"), "myEndUserSolution",
                                           QRect(540, 288, window.width(), window.height())));
    ASSERT_TRUE(pelmo::test::keepPlacement(ProgramFolder::filePath("RBPelmoRep.ini"), "ppReportExplorer1",
                                           QRect(400, 300, 760, 480)));
    window.show();
    // Opening the explorer from the window's action reopens both windows from those placements.
    window.findChild<QAction*>("DesignYourOwnReports1")->trigger();
    ASSERT_TRUE(explorer->isVisible());
    QCoreApplication::processEvents();
    for (QWidget* shown : std::initializer_list<QWidget*>{&window, explorer}) {
        SCOPED_TRACE(shown->objectName().toStdString());
        const QRect frame = shown->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.x() << ", " << frame.y() << " " << frame.width() << " x "
                                          << frame.height();
        EXPECT_EQ(pelmo::test::partsOutOfReach(*shown, area), QStringList());
    }
}

} // namespace
