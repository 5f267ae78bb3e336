#include "programs/pelmoreports1/reporting_program.h"

#include "platform/report/viewer.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/test_program_folder.h"
#include "tools/mkdata/report_tables.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using pelmo::reports::ReportingProgram;
using pelmo::ui::Starter;

namespace {

TEST(ReportingProgramTest, TheLockTellsTheMainProgramItRunsAndASecondCopyRunsWithoutIt) {
    pelmo::test::TestProgramFolder folder;
    pelmo::ui::ScriptedDialogs::install();
    EXPECT_FALSE(Starter::isRunning("PelmoReports1"));
    {
        ReportingProgram first;
        EXPECT_TRUE(first.holdsInstanceLock());
        EXPECT_TRUE(Starter::isRunning("PelmoReports1"));
        EXPECT_TRUE(first.window().startedUp());
        {
            ReportingProgram second;
            EXPECT_FALSE(second.holdsInstanceLock());
            EXPECT_TRUE(second.window().startedUp());
        }
        EXPECT_TRUE(Starter::isRunning("PelmoReports1"));
    }
    EXPECT_FALSE(Starter::isRunning("PelmoReports1"));
}

// The main program's word, as its argument list hands it over, prints the shipped report as the
// window shows, and the program ends; without a word the window stays.
TEST(ReportingProgramTest, AReportWordPrintsItsShippedReportAndEndsTheProgram) {
    pelmo::test::TestProgramFolder folder;
    const QDir data(folder.dataPath());
    for (const QString& file : data.entryList({QStringLiteral("rb*.adt")}, QDir::Files))
        ASSERT_TRUE(QFile::remove(data.filePath(file)));
    ASSERT_TRUE(pelmo::mkdata::addReportTables(folder.dataPath()));
    auto& dialogs = pelmo::ui::ScriptedDialogs::install();
    auto& viewer = report::ScriptedViewer::install();
    for (const char* word : {"FoodDB_by_food_group_some_nuts", ""}) {
        SCOPED_TRACE(word);
        int ended = 0;
        const QStringList arguments = *word ? QStringList{word, "1"} : QStringList{};
        ReportingProgram program(arguments, [&] { ++ended; });
        program.window().show();
        EXPECT_EQ(ended, *word ? 1 : 0);
        EXPECT_TRUE(dialogs.takeTexts().isEmpty());
    }
    ASSERT_EQ(viewer.shown().size(), 1);
    // Captioned with the title it prints, not the name of its template.
    EXPECT_EQ(viewer.shown()[0].name, "Food Database by Food Group (32 nutrients)");
    report::Viewer::setInstance(nullptr);
}

} // namespace
