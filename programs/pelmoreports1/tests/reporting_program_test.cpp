#include "programs/pelmoreports1/reporting_program.h"

#include "platform/ui/scripted_dialogs.h"
#include "testsupport/test_program_folder.h"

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

} // namespace
