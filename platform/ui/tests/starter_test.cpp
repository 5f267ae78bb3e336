/*
 * Tests the starter with its real launching replaced by a stub that records each program, argument
 * list and working folder, reports process id 4242, and succeeds or fails by `launches`. SetUp
 * points the program folder at a temporary directory and installs scripted dialogs before any
 * start. TearDown clears the stub and the folder again. The tests check how a start builds its
 * path and reports failure, and that running is judged by an instance lock.
 */
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/starter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pelmo::ui;

namespace {

struct Start {
    QString program;
    QStringList arguments;
    QString folder;
};

class StarterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProgramFolder::setPath(dir.path());
        dialogs = &ScriptedDialogs::install();
        Starter::setLauncher(
            [this](const QString& program, const QStringList& arguments, const QString& folder, qint64* id) {
                starts.append({program, arguments, folder});
                *id = 4242;
                // Returning `launches` lets a test flip it to false to reach the failure path.
                return launches;
            });
    }
    void TearDown() override {
        // An empty launcher and path undo SetUp so no later test sees this stub.
        Starter::setLauncher({});
        ProgramFolder::setPath({});
    }
    QTemporaryDir dir;
    ScriptedDialogs* dialogs = nullptr;
    QList<Start> starts;
    bool launches = true;
};

TEST_F(StarterTest, StartsAProgramOfTheProgramFolderWithArgumentsNotAShellLine) {
    ASSERT_TRUE(Starter::start("PelmoReports1", {"meal_list_by_day", "3", "17"}));
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0].program, dir.path() + "/PelmoReports1");
    EXPECT_EQ(starts[0].arguments, QStringList({"meal_list_by_day", "3", "17"}));
    EXPECT_EQ(starts[0].folder, dir.path());
    EXPECT_EQ(Starter::lastProcessId(), 4242);

    launches = false;
    EXPECT_FALSE(Starter::start("PelmoReports1", {}));
    // A failed launch shows exactly one text, naming the full program path.
    EXPECT_EQ(dialogs->texts(), QStringList{"Could not start " + dir.path() + "/PelmoReports1"});
}

TEST_F(StarterTest, ARunningProgramIsToldByItsLock) {
    EXPECT_FALSE(Starter::isRunning("PelmoReports1")); // no lock file yet
    {
        InstanceLock lock(Starter::lockPath("PelmoReports1"));
        ASSERT_TRUE(lock.tryLock());
        EXPECT_TRUE(Starter::isRunning("PelmoReports1"));
        InstanceLock second(Starter::lockPath("PelmoReports1"));
        EXPECT_FALSE(second.tryLock()); // a second copy of the program cannot take it
    }
    EXPECT_FALSE(Starter::isRunning("PelmoReports1")); // released with its holder
}

} // namespace
