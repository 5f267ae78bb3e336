#include "people/dri_plan_file.h"
#include "people/person_all_file.h"
#include "people/tests/people_fixture.h"
#include "platform/db/tests/fault_vfs.h"
#include "platform/memdata/memtable.h"

#include <QDir>
#include <QFile>
#include <iostream>

using namespace pelmo::people;
using Kind = pelmo::ui::ScriptedDialogs::Kind;

namespace {

// A disk that fills up at every level an import can reach, from no room at all to enough. Each
// attempt either imports everything or leaves every table as it was and says that nothing was
// imported; the next attempt runs on what the last one left, as a user trying again would.
class ImportDiskFullTest : public pelmo::people::test::PeopleFixture {
protected:
    // Made before the fixture opens the data module, so that every table file goes through it.
    db::test::FaultVfs faults;

    QList<int> everyCount() {
        QList<int> counts{count("Person", "1 = :v", 1), count("DRI_Plan", "1 = :v", 1),
                          count("DRI_Plan_Detail", "1 = :v", 1)};
        for (const auto& t : pelmo::people::test::PersonTables)
            counts << count(t.table, "1 = :v", 1);
        return counts;
    }
    QString errors() {
        QStringList texts;
        for (const auto& shown : dialogs.log())
            if (shown.kind == Kind::Error) texts << shown.text;
        return texts.join('\n');
    }

    struct Sweep {
        int attempts = 0;
        int partial = 0; // attempts that failed and left some rows behind
        int silent = 0;  // attempts that failed without saying that nothing was imported
        int unclear = 0; // attempts whose message gives SQLite's "not an error" for the reason
        int full = 0;    // attempts that said the disk is full
    };
    // Runs `import` with `step` bytes more room each time until it succeeds. The step is no
    // multiple of a page, so the levels fall anywhere in a write.
    Sweep sweep(const std::function<bool()>& import, long long step) {
        Sweep s;
        for (long long room = 0;; room += step) {
            SCOPED_TRACE(room);
            const QList<int> before = everyCount();
            dialogs.clearLog();
            faults.leaveRoom(room);
            const bool imported = import();
            faults.unlimited();
            ++s.attempts;
            if (imported) break;
            if (everyCount() != before) ++s.partial;
            if (!errors().contains("Nothing was imported.")) ++s.silent;
            if (errors().contains("not an error")) ++s.unclear;
            if (errors().contains("disk is full")) ++s.full;
            EXPECT_FALSE(dm->connection.hasUnfinishedCommit());
            if (s.attempts > 400) {
                ADD_FAILURE() << "never imported";
                break;
            }
        }
        return s;
    }
};

} // namespace

TEST_F(ImportDiskFullTest, APersonAllImportIsWholeOrNothingAtEveryFillLevel) {
    addPerson("Ann");
    addRowsForCurrentPerson(5);
    // Enough meals that the import takes pages of its own in most tables.
    for (int i = 0; i < 60; ++i) {
        dm->Meals.insert();
        dm->Meals.setValue("Day", QDate(2024, 3, 5));
        dm->Meals.setValue("Meal", "Lunch");
        dm->Meals.setValue("Person", "Ann");
        dm->Meals.setValue("Food", QStringLiteral("Food number %1 with a longer name").arg(i));
        dm->Meals.setValue("Grams_g", 100.0 + i);
        dm->Meals.post();
    }
    const QString path = folder->filePath("People_Exports_All/ann.p09");
    QDir().mkpath(QFileInfo(path).absolutePath());
    dialogs.answerYes();
    dialogs.answerSaveFile(pelmo::ui::FileChoice{path, 1});
    ASSERT_EQ(savePersonAllFile(*dm, false), path);
    memdata::MemTable dxMemAll("dxMemAll");
    // Each import is a minute later, so that each takes a name of its own.
    QDateTime now(QDate(2024, 3, 5), QTime(14, 7));
    const auto import = [&] {
        dialogs.answerOpenFile(pelmo::ui::FileChoice{path, 1});
        dialogs.answerYes();
        now = now.addSecs(60);
        const bool loaded = loadPersonAllFile(*dm, dxMemAll, now) == LoadOutcome::Loaded;
        EXPECT_EQ(dialogs.pendingAnswers(), 0);
        return loaded;
    };
    const QList<int> before = everyCount();
    const Sweep s = sweep(import, 20000);
    const QList<int> once = everyCount();
    // The success added one whole person: the same as a second import on a roomy disk adds.
    ASSERT_TRUE(import());
    const QList<int> twice = everyCount();
    for (qsizetype i = 0; i < before.size(); ++i) EXPECT_EQ(twice[i] - once[i], once[i] - before[i]) << i;
    EXPECT_EQ(s.partial, 0);
    EXPECT_EQ(s.silent, 0);
    EXPECT_EQ(s.unclear, 0);
    EXPECT_GT(s.full, 0);
    EXPECT_GT(s.attempts, 10);
    std::cout << "person-all: " << s.attempts - 1 << " fill levels failed, " << s.partial << " left a partial person, "
              << s.silent << " did not say nothing was imported, " << s.full << " said the disk is full\n";
}

TEST_F(ImportDiskFullTest, ADriPlanImportIsWholeOrNothingAtEveryFillLevel) {
    dm->DRI_Plan.insert();
    dm->DRI_Plan.setValue("Country", "USA");
    dm->DRI_Plan.setValue("Plan_Name", "Big");
    dm->DRI_Plan.post();
    for (int i = 0; i < 200; ++i) {
        dm->DRI_Plan_Detail.insert();
        dm->DRI_Plan_Detail.setValue("Nutrient", QStringLiteral("Nutrient_%1").arg(i));
        dm->DRI_Plan_Detail.setValue("DRI_Value", 1.5 * i);
        dm->DRI_Plan_Detail.post();
    }
    const QString path = folder->filePath("big.dri");
    memdata::MemTable file("dxMemFile");
    ASSERT_TRUE(DumpDRI(*dm, file, path));
    const auto import = [&] { return LoadDRI(*dm, file, path); };
    const QList<int> before = everyCount();
    const Sweep s = sweep(import, 2500);
    const QList<int> once = everyCount();
    EXPECT_EQ(once[1], before[1] + 1);
    EXPECT_EQ(once[2], before[2] + 200);
    EXPECT_EQ(s.partial, 0);
    EXPECT_EQ(s.silent, 0);
    EXPECT_EQ(s.unclear, 0);
    EXPECT_GT(s.attempts, 10);
    std::cout << "DRI plan: " << s.attempts - 1 << " fill levels failed, " << s.partial << " left a plan without all its rows, "
              << s.silent << " did not say nothing was imported\n";
}
