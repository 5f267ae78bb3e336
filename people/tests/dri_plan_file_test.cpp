/*
 * Tests the saving and loading of DRI plan files through DumpDRI, LoadDRI, loadPlanFiles,
 * savePlanFiles and the planner's Import/Export dialog, on the people window fixture with its
 * scripted dialogs and test folder. The helpers add a plan with nutrient rows, list a plan's rows,
 * gather plan keys by name, count detail rows over every plan, write raw bytes under DRI_Plans and
 * collect the messages shown. The cases cover a round trip (the file keeps the plan's own key,
 * while a load gives new ones), an empty plan, damaged or foreign files refused without change, a
 * failing detail post undoing the whole plan, one file per plan when saving all, and the dialog's
 * selection, save and load paths.
 */
#include "datamodule/files/chest_file.h"
#include "people/dri_plan_file.h"
#include "people/dri_planner.h"
#include "people/tests/people_fixture.h"
#include "platform/db/error.h"
#include "platform/grid/grid_view.h"
#include "platform/memdata/memtable.h"
#include "testsupport/child.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace pelmo::people;
using pelmo::files::DriPlanFileMagic;
using pelmo::files::RecipeFileMagic;
using Kind = pelmo::ui::ScriptedDialogs::Kind;

namespace {

using pelmo::test::child;

// The refusal text; each expectation appends "\r" and the file's native path to it.
const QString NotAPlanFile = "This is not a valid DRI Plan file. Cannot load this file.";

class DRIPlanFileTest : public pelmo::people::test::PeopleWindowFixture {
protected:
    // The memory table that every dump and load in these tests works through; after DumpDRI it is
    // expected to be closed again.
    memdata::MemTable file{"dxMemFile"};

    // A plan with nutrient rows; it becomes the current plan.
    qint64 addPlan(const QString& name, std::initializer_list<std::pair<const char*, double>> rows,
                   const QString& country = "USA") {
        // The plan is posted first and the detail rows are inserted while it is current; planRows
        // later expects each of them to carry this plan's key as MasterKey.
        dm->DRI_Plan.insert();
        dm->DRI_Plan.setValue("Country", country);
        dm->DRI_Plan.setValue("Plan_Name", name);
        dm->DRI_Plan.setValue("Gender", "Female");
        dm->DRI_Plan.setValue("Category", "Adult");
        dm->DRI_Plan.setValue("Medical_Condition", "None");
        dm->DRI_Plan.setValue("From_Age", "19");
        dm->DRI_Plan.setValue("To_Age", "30");
        dm->DRI_Plan.setValue("Notes", "line one\nline two");
        dm->DRI_Plan.post();
        for (const auto& [nutrient, value] : rows) {
            dm->DRI_Plan_Detail.insert();
            dm->DRI_Plan_Detail.setValue("Nutrient", QString::fromLatin1(nutrient));
            dm->DRI_Plan_Detail.setValue("DRI_Value", value);
            dm->DRI_Plan_Detail.post();
        }
        // The key is read after the post, so it is the one the table assigned.
        return dm->DRI_Plan.value("Key").toLongLong();
    }
    // The current plan's nutrient rows as "name=value", with the key they point to.
    QStringList planRows(qint64 key) {
        // Locating the plan moves DRI_Plan, so callers that read plan fields afterwards read this
        // plan's.
        EXPECT_TRUE(dm->DRI_Plan.locate("Key", key));
        QStringList out;
        for (dm->DRI_Plan_Detail.first(); !dm->DRI_Plan_Detail.eof(); dm->DRI_Plan_Detail.next()) {
            EXPECT_EQ(dm->DRI_Plan_Detail.value("MasterKey").toLongLong(), key);
            out << dm->DRI_Plan_Detail.value("Nutrient").toString() + "=" +
                       dm->DRI_Plan_Detail.value("DRI_Value").toString();
        }
        return out;
    }
    // Walks every plan, which leaves DRI_Plan at its end; callers locate again before reading a
    // plan.
    QList<qint64> planKeys(const QString& name) {
        QList<qint64> keys;
        for (dm->DRI_Plan.first(); !dm->DRI_Plan.eof(); dm->DRI_Plan.next())
            if (dm->DRI_Plan.value("Plan_Name").toString() == name) keys << dm->DRI_Plan.value("Key").toLongLong();
        return keys;
    }
    int detailRowsInAll() {
        // Controls are off while DRI_Plan moves, so the walk refreshes no view; the per-plan
        // detail counts are summed.
        dm->DRI_Plan_Detail.disableControls();
        int n = 0;
        for (dm->DRI_Plan.first(); !dm->DRI_Plan.eof(); dm->DRI_Plan.next())
            n += dm->DRI_Plan_Detail.recordCount();
        dm->DRI_Plan_Detail.enableControls();
        return n;
    }
    QString path(const QString& name) { return folder->filePath("DRI_Plans/" + name); }
    // Creates DRI_Plans when needed and truncates any earlier file, so each case starts from
    // exactly `bytes`.
    QString writeBytes(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(folder->filePath("DRI_Plans"));
        QFile out(path(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        return path(name);
    }
    // Only information and error texts are collected; questions and file dialogs are left out.
    QStringList said() {
        QStringList texts;
        for (const auto& shown : dialogs.log())
            if (shown.kind == Kind::Information || shown.kind == Kind::Error) texts << shown.text;
        return texts;
    }
};

TEST_F(DRIPlanFileTest, APlanRoundTripsUnderNewKeysAndLoadsTwiceAsTwoPlans) {
    const qint64 original = addPlan("Athlete", {{"Zinc_mg", 11.0}, {"Vit_C_mg", 90.0}});
    addPlan("Other", {{"Ash_g", 5.0}});
    // DumpDRI writes the current plan, so the original is made current again after "Other" was
    // added.
    ASSERT_TRUE(dm->DRI_Plan.locate("Key", original));
    const QString written = path("athlete.dri");
    QDir().mkpath(folder->filePath("DRI_Plans"));
    ASSERT_TRUE(DumpDRI(*dm, file, written));
    EXPECT_FALSE(file.active());

    // The file as another reader sees it: header, one plan row, the plan's two rows.
    const auto chest = pelmo::files::readChestFile(written, DriPlanFileMagic);
    ASSERT_EQ(chest.status, pelmo::files::ChestFile::Status::Loaded);
    EXPECT_EQ(chest.head.Title, "USA Athlete Female Adult None 19 to 30");
    memdata::MemTable master, detail;
    master.copyStructure(dm->DRI_Plan);
    EXPECT_EQ(master.loadImage(chest.master).rows, 1);
    // With a key other than 1, a match below shows that the file kept the plan's own key.
    EXPECT_NE(original, 1) << "a key the memory table would not give by itself";
    EXPECT_EQ(master.value("Key").toLongLong(), original) << "the plan's own key";
    EXPECT_EQ(master.fieldByName("Notes").asString(), "line one\nline two");
    detail.copyStructure(dm->DRI_Plan_Detail);
    EXPECT_EQ(detail.loadImage(chest.detail).rows, 2);
    for (detail.first(); !detail.eof(); detail.next())
        EXPECT_EQ(detail.value("MasterKey").toLongLong(), original);

    const int before = dm->DRI_Plan.recordCount();
    // The same file loaded twice adds two plans; with the original, that makes three "Athlete"
    // plans with three different keys.
    EXPECT_EQ(loadPlanFiles(*dm, file, {written, written}), 2);
    EXPECT_EQ(dm->DRI_Plan.recordCount(), before + 2);
    const QList<qint64> keys = planKeys("Athlete");
    ASSERT_EQ(keys.size(), 3);
    for (qint64 key : keys) {
        // Vit_C_mg comes before Zinc_mg although it was added second, so the order comes from the
        // detail dataset rather than from the insertion order.
        EXPECT_EQ(planRows(key), (QStringList{"Vit_C_mg=90", "Zinc_mg=11"}));
        EXPECT_EQ(dm->DRI_Plan.value("Notes").toString(), "line one\nline two");
        EXPECT_EQ(dm->DRI_Plan.value("Country").toString(), "USA");
    }
    EXPECT_EQ(QSet<qint64>(keys.begin(), keys.end()).size(), 3);
    EXPECT_TRUE(said().isEmpty()) << said().join("\n").toStdString();
}

TEST_F(DRIPlanFileTest, APlanWithoutNutrientRowsLoadsAsOne) {
    addPlan("Empty", {});
    const QString written = path("empty.dri");
    QDir().mkpath(folder->filePath("DRI_Plans"));
    ASSERT_TRUE(DumpDRI(*dm, file, written));
    ASSERT_TRUE(LoadDRI(*dm, file, written));
    const QList<qint64> keys = planKeys("Empty");
    ASSERT_EQ(keys.size(), 2);
    // The reloaded plan comes last among the keys and has no nutrient rows.
    EXPECT_TRUE(planRows(keys.last()).isEmpty());
}

TEST_F(DRIPlanFileTest, RefusedFilesAddNothingAndNameTheFile) {
    addPlan("Good", {{"Zinc_mg", 11.0}});
    QDir().mkpath(folder->filePath("DRI_Plans"));
    const QString good = path("good.dri");
    ASSERT_TRUE(DumpDRI(*dm, file, good));
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const auto chest = pelmo::files::readChestFile(good, DriPlanFileMagic);

    // Another table's image where the plan row should be: a chest file of the right kind, of nothing of ours.
    memdata::MemTable person;
    person.setFieldDefs({db::FieldDef("Person", db::FieldType::String, 30)});
    const QByteArray personImage = pelmo::test::oneRowImage(person, {{"Person", "Bob"}});
    // A copy of the good file with four bytes at offset 8 set to the largest qint32, in the
    // machine's byte order; it is expected to be refused as damaged.
    QByteArray hugeDetail = bytes;
    const qint32 huge = 0x7FFFFFFF;
    hugeDetail.replace(8, 4, QByteArray(reinterpret_cast<const char*>(&huge), 4));

    struct Case {
        const char* name;
        QByteArray bytes;
        QString message; // "" : the damaged-file message
    };
    // Wrong-kind files (another program's magic, or a plan file holding another table's row) get
    // NotAPlanFile; truncated or altered ones get the damaged-file message.
    const Case cases[] = {
        {"recipe.dri", pelmo::files::chestFileBytes(RecipeFileMagic, "Soup", chest.master, chest.detail),
         NotAPlanFile},
        {"cut.dri", bytes.left(bytes.size() - 10), ""},
        {"header.dri", bytes.left(40), ""},
        {"huge.dri", hugeDetail, ""},
        {"person.dri", pelmo::files::chestFileBytes(DriPlanFileMagic, "Bob", personImage, chest.detail),
         NotAPlanFile},
    };
    const int plans = dm->DRI_Plan.recordCount();
    const int rows = detailRowsInAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clearLog();
        const QString name = writeBytes(c.name, c.bytes);
        // Each refused file must show exactly one message and leave the plan and detail counts as
        // they were.
        EXPECT_FALSE(LoadDRI(*dm, file, name));
        const QString expected = c.message.isEmpty() ? pelmo::files::damagedChestFileMessage(name)
                                                     : c.message + "\r" + QDir::toNativeSeparators(name);
        EXPECT_EQ(said(), QStringList{expected});
        EXPECT_EQ(dm->DRI_Plan.recordCount(), plans);
        EXPECT_EQ(detailRowsInAll(), rows);
    }

    // The next file of the same choice still loads.
    dialogs.clearLog();
    // A refused file does not stop the batch: the good file after it still loads, and the count is
    // 1.
    EXPECT_EQ(loadPlanFiles(*dm, file, {path("recipe.dri"), good}), 1);
    EXPECT_EQ(dm->DRI_Plan.recordCount(), plans + 1);
}

TEST_F(DRIPlanFileTest, AFailingNutrientRowLeavesNoPlan) {
    addPlan("Two", {{"Zinc_mg", 11.0}, {"Vit_C_mg", 90.0}});
    QDir().mkpath(folder->filePath("DRI_Plans"));
    const QString written = path("two.dri");
    ASSERT_TRUE(DumpDRI(*dm, file, written));
    const int plans = dm->DRI_Plan.recordCount();
    const int rows = detailRowsInAll();
    int posts = 0;
    // The second detail post throws, after the plan and the first nutrient row were already
    // posted.
    const db::Subscription failing = dm->DRI_Plan_Detail.on.beforePost.subscribe([&posts](db::DataSet&) {
        if (++posts == 2) throw db::Error("The disk is full");
    });
    EXPECT_FALSE(LoadDRI(*dm, file, written));
    // The expected message names the file and says nothing was imported; the unchanged counts
    // below confirm that the posted plan and first row were undone.
    EXPECT_EQ(said(), QStringList{"There was an error trying to post to the dri detail\r" +
                                  QDir::toNativeSeparators(written) + "\rNothing was imported."});
    EXPECT_EQ(dm->DRI_Plan.recordCount(), plans);
    EXPECT_EQ(detailRowsInAll(), rows);
}

TEST_F(DRIPlanFileTest, AllPlansGoToTheChosenFolderOneFileEach) {
    const QString longName = QString(50, 'L');
    addPlan("Same", {{"Zinc_mg", 1.0}});
    addPlan("Same", {{"Zinc_mg", 2.0}});
    addPlan(longName, {}, "Canada");
    // Only these three plans, so the count says what was written.
    for (dm->DRI_Plan.first(); !dm->DRI_Plan.eof();)
        if (!QStringList{"Same", longName}.contains(dm->DRI_Plan.value("Plan_Name").toString()))
            dm->DRI_Plan.remove();
        else
            dm->DRI_Plan.next();
    // Only the chosen file's folder is used: the listing below expects the three title-named files
    // and no file under the chosen name.
    const QString chosen = folder->filePath("elsewhere/ALL DRI PLans CLICK SAVE NOW.dri");
    QDir().mkpath(folder->filePath("elsewhere"));
    EXPECT_EQ(savePlanFiles(*dm, file, PlanChoice::All, chosen), 3);

    // The 50-letter name makes the title longer than 63 characters, and the file name and the
    // stored title are both cut to the first 63.
    const QString title = ("Canada " + longName + " Female Adult None 19 to 30").left(63);
    EXPECT_EQ(title.size(), 63);
    QStringList names = QDir(folder->filePath("elsewhere")).entryList(QDir::Files, QDir::Name);
    // The two identical titles are told apart by " 2"; the check below shows that the unsuffixed
    // file holds the first plan added (value 1).
    EXPECT_EQ(names, (QStringList{title + ".dri", "USA Same Female Adult None 19 to 30 2.dri", "USA Same Female Adult None 19 to 30.dri"}));
    const auto first = pelmo::files::readChestFile(folder->filePath("elsewhere/USA Same Female Adult None 19 to 30.dri"),
                                                   DriPlanFileMagic);
    memdata::MemTable detail;
    detail.copyStructure(dm->DRI_Plan_Detail);
    detail.loadImage(first.detail);
    EXPECT_EQ(detail.value("DRI_Value").toDouble(), 1.0);
    EXPECT_EQ(pelmo::files::readChestFile(folder->filePath("elsewhere/" + title + ".dri"), DriPlanFileMagic).head.Title,
              title);
}

// The planner's "Import/Export": the selected plans are saved and loaded back.
TEST_F(DRIPlanFileTest, ThePlannerSavesTheSelectedPlansAndLoadsThemBack) {
    const qint64 a = addPlan("Alpha", {{"Zinc_mg", 11.0}});
    const qint64 b = addPlan("Beta", {{"Ash_g", 5.0}});
    // The Import/Export action must be enabled once the planner is shown.
    DriPlannerWindow planner(*dm, AgeLabels{});
    planner.show();
    QApplication::processEvents();
    ASSERT_TRUE(child<QAction>(planner, "ImportExport1")->isEnabled());

    // The zero timer fires inside the modal dialog's own event loop, finds the active modal
    // widget, runs the checks and rejects the dialog if it is still open; the result says whether
    // a DriPlanFileDialog was found at all.
    auto withDialog = [&](const std::function<void(DriPlanFileDialog&)>& inside) {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* io = qobject_cast<DriPlanFileDialog*>(QApplication::activeModalWidget());
            if (!io) return;
            opened = true;
            inside(*io);
            if (io->isVisible()) io->reject();
        });
        child<QAction>(planner, "ImportExport1")->trigger();
        return opened;
    };

    // Without a selection: the current plan, and "Selected" asks for one.
    EXPECT_TRUE(withDialog([&](DriPlanFileDialog& io) {
        EXPECT_TRUE(child<QRadioButton>(io, "cxRadioButton1")->isChecked());
        EXPECT_FALSE(child<QListWidget>(io, "ListBox1")->isVisible());
        EXPECT_EQ(child<QLabel>(io, "Label5")->text(), "You have selected:");
        child<QRadioButton>(io, "cxRadioButton2")->click();
        // With "Selected" chosen and nothing selected, the save is refused with a message and the
        // dialog stays open.
        child<QPushButton>(io, "cxButton1")->click();
        EXPECT_TRUE(io.isVisible());
        EXPECT_EQ(said().last(), "There are no DRI Plans selected. You must select at least one DRI Plan in order "
                                 "to use this option.");
    }));

    // b is selected before a, yet the list below shows Alpha first, following the grid's order.
    child<grid::GridView>(planner, "DRIPlanView")->setMultiSelect(true);
    child<grid::GridView>(planner, "DRIPlanView")->clearSelection();
    for (qint64 key : {b, a}) {
        ASSERT_TRUE(dm->DRI_Plan.locate("Key", key));
        child<grid::GridView>(planner, "DRIPlanView")
            ->selectPosition(child<grid::GridView>(planner, "DRIPlanView")->currentPosition());
    }
    const QString chosen = path("Selected DRI Plans CLICK SAVE NOW.dri");
    EXPECT_TRUE(withDialog([&](DriPlanFileDialog& io) {
        EXPECT_TRUE(child<QRadioButton>(io, "cxRadioButton2")->isChecked());
        ASSERT_EQ(child<QListWidget>(io, "ListBox1")->count(), 2);
        EXPECT_EQ(child<QListWidget>(io, "ListBox1")->item(0)->text(), "USA Alpha Female Adult None 19 to 30"); // the grid's order
        EXPECT_EQ(child<QLabel>(io, "Label5")->text(), "You have selected these Plans:");
        // The scripted save dialog returns `chosen`; the plan files are written to its folder.
        dialogs.answerSaveFile(pelmo::ui::FileChoice{chosen, 1});
        child<QPushButton>(io, "cxButton1")->click();
        EXPECT_FALSE(io.isVisible());
    }));
    // The save dialog was offered the suggested name without its extension.
    EXPECT_EQ(dialogs.lastFileOptions().fileName, "Selected DRI Plans CLICK SAVE NOW");
    EXPECT_EQ(said().last(), "The saving of 2 DRI Plan(s) to file(s) is now complete.");
    EXPECT_TRUE(QFile::exists(path("USA Alpha Female Adult None 19 to 30.dri")));
    EXPECT_TRUE(QFile::exists(path("USA Beta Female Adult None 19 to 30.dri")));

    const int plans = dm->DRI_Plan.recordCount();
    EXPECT_TRUE(withDialog([&](DriPlanFileDialog& io) {
        // No files, as from a cancelled open dialog, leaves the load dialog open.
        dialogs.answerOpenFiles(std::nullopt);
        child<QPushButton>(io, "cxButton4")->click();
        EXPECT_TRUE(io.isVisible()); // cancelled: the dialog stays
        // Every file chosen counts, the refused one too.
        dialogs.answerOpenFiles(QStringList{path("USA Beta Female Adult None 19 to 30.dri"),
                                            writeBytes("junk.dri", "not a plan"),
                                            path("USA Alpha Female Adult None 19 to 30.dri")});
        child<QPushButton>(io, "cxButton4")->click();
        EXPECT_FALSE(io.isVisible());
    }));
    EXPECT_EQ(dialogs.lastFileOptions().title, "Load DRI Plan Files.");
    // The message counts all three chosen files, the refused junk file included, while only two
    // plans are added.
    EXPECT_EQ(said().last(), "Loading 3 DRI Plan(s) from file(s) now complete.");
    EXPECT_EQ(dm->DRI_Plan.recordCount(), plans + 2);
    EXPECT_EQ(planKeys("Alpha").size(), 2);
    EXPECT_EQ(planRows(planKeys("Beta").last()), QStringList{"Ash_g=5"});
    planner.close();
}

} // namespace
