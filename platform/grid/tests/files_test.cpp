/*
 * Tests that a grid view's layout and style sheet are stored to, loaded from and deleted under the
 * program folder, how damaged files and a blocked folder are reported, and how the export command
 * saves a grid through the file dialog. The fixture points ProgramFolder at a temporary folder,
 * installs scripted dialogs that replay queued answers and log the texts they show, and swaps the
 * URL opener for one that only records URLs; TearDown undoes all three. Dialog answers must be
 * queued before the call that consumes them, in the order that call asks.
 */
#include "fixtures.h"
#include "platform/db/datasource.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/links.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "qt_print.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace grid;
using pelmo::ui::ProgramFolder;

namespace {

struct FilesFixture : ::testing::Test {
    QTemporaryDir folder;
    pelmo::ui::ScriptedDialogs* dialogs = nullptr;
    // table is declared before source because members are built in declaration order and source
    // takes table's pointer.
    std::unique_ptr<memdata::MemTable> table = mealsMemTable();
    db::DataSource source{table.get()};
    std::vector<QUrl> opened;

    void SetUp() override {
        ProgramFolder::setPath(folder.path());
        dialogs = &pelmo::ui::ScriptedDialogs::install();
        // Offering to open a written file then only appends its URL to opened, which the export
        // test counts.
        pelmo::ui::setUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        pelmo::ui::setUrlOpener({});
        pelmo::ui::Dialogs::setInstance(nullptr);
        ProgramFolder::setPath({});
    }
    // Every view gets the same object name, so a later view reads what an earlier one stored; the
    // damaged layout below uses that name for its sections.
    std::unique_ptr<GridView> makeView() {
        auto v = std::make_unique<GridView>(ViewKind::Banded);
        v->setObjectName(QStringLiteral("MealsView"));
        v->setDataSource(&source);
        return v;
    }
};

// Both names are relative to the program folder; the style sheet lies in a styles subfolder that
// storing must create.
const GridFiles Files{QStringLiteral("MealsView146.ini"), QStringLiteral("styles/MealsStyle.ini")};

} // namespace

TEST_F(FilesFixture, StoreLoadAndResetTheGridFiles) {
    auto view = makeView();
    StyleSheet sheet(ViewKind::Banded, QStringLiteral("UserFormat4"));
    sheet.setStyle(QStringLiteral("Content"),
                   {0x00FFEEDD, 0, StyleFont{QStringLiteral("Arial"), 9, true}, {}});
    view->setGridStyleSheet(sheet);
    view->setColumnWidth(QStringLiteral("Food"), 300);
    ASSERT_TRUE(storeGridFiles(*view, Files)); // makes "styles"

    auto again = makeView();
    EXPECT_TRUE(loadGridFiles(*again, Files));
    ASSERT_TRUE(again->gridStyleSheet());
    EXPECT_EQ(*again->gridStyleSheet(), sheet);
    EXPECT_EQ(again->columnWidth(QStringLiteral("Food")), 300);

    // Deleting removes both files; a fresh view then loads without a sheet, and no dialog text
    // appears anywhere in the test.
    deleteGridFiles(Files);
    EXPECT_FALSE(QFile::exists(ProgramFolder::filePath(Files.layout)));
    EXPECT_FALSE(QFile::exists(ProgramFolder::filePath(Files.styleSheet)));
    auto fresh = makeView();
    EXPECT_TRUE(loadGridFiles(*fresh, Files)); // missing files are no error
    EXPECT_FALSE(fresh->gridStyleSheet());
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

TEST_F(FilesFixture, DamagedFilesAndBlockedFolders) {
    QFile layout(ProgramFolder::filePath(Files.layout));
    ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
    // Width=wide is not a number, so the load fails, names the full file path in an error, and the
    // view keeps its earlier Food width.
    layout.write("[MealsView]\nVersion=1\n[MealsView/Food]\nWidth=wide\n");
    layout.close();
    auto view = makeView();
    const int width = view->columnWidth(QStringLiteral("Food"));
    EXPECT_FALSE(loadGridFiles(*view, Files));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Error while loading ini file: ") +
                                            ProgramFolder::filePath(Files.layout)});
    EXPECT_EQ(view->columnWidth(QStringLiteral("Food")), width);

    // A file where the folder "styles" should be: the sheet cannot be stored.
    QFile blocker(ProgramFolder::filePath(QStringLiteral("styles")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    view->setGridStyleSheet(StyleSheet(ViewKind::Banded, QStringLiteral("x")));
    // Clearing the log leaves only the store error to compare.
    dialogs->clearLog();
    EXPECT_FALSE(storeGridFiles(*view, Files));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Cannot create ") +
                                            ProgramFolder::filePath(QStringLiteral("styles"))});
}

TEST_F(FilesFixture, ExportCommandWritesTheChosenTypeAndOffersToOpenIt) {
    auto view = makeView();
    const ExportCommand command{QStringLiteral("MealsGrid"), QStringLiteral("Save Meals Grid to a file"),
                                QStringLiteral("MealsGrid")};
    const QString folder = ProgramFolder::filePath(QStringLiteral("MealsGrid"));

    // Cancelling returns an empty string; the options the dialog received are then checked.
    dialogs->answerSaveFile(std::nullopt);
    EXPECT_EQ(saveGridToFile(*view, command), QString());
    EXPECT_TRUE(QFileInfo(folder).isDir()); // made before the dialog opens
    const pelmo::ui::FileDialogOptions asked = dialogs->lastFileOptions();
    EXPECT_EQ(asked.folder, folder);
    EXPECT_EQ(asked.fileName, QStringLiteral("MealsGrid"));
    EXPECT_EQ(asked.title, command.title);
    EXPECT_EQ(asked.filter, exportFileFilter());
    EXPECT_TRUE(asked.overwritePrompt);

    struct Case {
        int filterIndex;
        QString typed, written, question;
        bool open;
    };
    // The filter index picks the format: 1 Excel, 2 XML, 3 HTML, 4 text. A typed name keeps its
    // extension only when it already fits, so b becomes b.xml, and d.xls under the text format
    // becomes d.xls.txt. Each format asks its own open question, and answering Yes opens exactly
    // one URL.
    const Case cases[] = {
        {1, "a.xls", "a.xls", "Do you want to open this file using Excel?", true},
        {2, "b", "b.xml", "Do you want to open this file using your current browser?", false},
        {3, "c.html", "c.html", "Do you want to open this file using your current browser?", false},
        {4, "d.xls", "d.xls.txt", "Do you want to open this file using your word processor?", true},
    };
    for (const Case& c : cases) {
        dialogs->clearLog();
        opened.clear();
        // Each round queues the file choice, then the answer to the open question, before the
        // call.
        dialogs->answerSaveFile(pelmo::ui::FileChoice{folder + u'/' + c.typed, c.filterIndex});
        c.open ? dialogs->answerYes() : dialogs->answerNo();
        const QString written = saveGridToFile(*view, command);
        EXPECT_EQ(written, folder + u'/' + c.written);
        EXPECT_TRUE(QFile::exists(written)) << c.written.toStdString();
        EXPECT_EQ(dialogs->texts().last(), c.question);
        EXPECT_EQ(opened.size(), c.open ? 1u : 0u);
    }
}

// Saving again under the offered name, typed without its extension: the earlier export is asked
// about; No writes nothing, Yes replaces it.
TEST_F(FilesFixture, AnExportOverAnEarlierOneAsksFirstAndNoWritesNothing) {
    auto view = makeView();
    const ExportCommand command{QStringLiteral("MealsGrid"), QStringLiteral("Save Meals Grid to a file"),
                                QStringLiteral("MealsGrid")};
    const QString folder = ProgramFolder::filePath(QStringLiteral("MealsGrid"));
    // Each round first writes an earlier file under the exact name the export would produce:
    // MealsGrid.xls for Excel and MealsGrid.txt for text.
    for (const auto& [filterIndex, written] :
         {std::pair{1, "MealsGrid.xls"}, std::pair{4, "MealsGrid.txt"}}) {
        SCOPED_TRACE(written);
        const QString path = folder + u'/' + QLatin1String(written);
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        dialogs->clearLog();
        // Queued answers: the name without extension, No to the replace question, then a cancel
        // for the dialog that opens again; all three must be used, and the earlier bytes stay.
        dialogs->answerSaveFile(pelmo::ui::FileChoice{folder + QStringLiteral("/MealsGrid"), filterIndex});
        dialogs->answerNo();
        dialogs->answerSaveFile(std::nullopt);
        EXPECT_EQ(saveGridToFile(*view, command), QString());
        EXPECT_EQ(dialogs->pendingAnswers(), 0);
        EXPECT_TRUE(dialogs->texts().contains(
            QLatin1String(written) + QStringLiteral(" already exists.\rDo you want to replace it?")));
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlier.readAll(), "earlier");
        earlier.close();

        // Yes replaces the file and No declines opening it, so the command returns the full path
        // and the content changes.
        dialogs->answerSaveFile(pelmo::ui::FileChoice{folder + QStringLiteral("/MealsGrid"), filterIndex});
        dialogs->answerYes();
        dialogs->answerNo(); // not opened
        EXPECT_EQ(saveGridToFile(*view, command), path);
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_NE(earlier.readAll(), "earlier");
    }
}
