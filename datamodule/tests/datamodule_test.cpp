/*
 * Checks how DataModule opens its components from the program folder's data folder, and that each
 * kind of start failure shows one fitting message and requests the program's end. The failures
 * covered are a missing or unwritable data folder, a commit cut off across two table files while
 * another program holds one, a nearly full disk, an oversized login ini, a missing table file, and
 * a table held, locked or damaged. ScriptedDialogs records every message, and SetUp and TearDown
 * clear the global end request around each test. Later tests check field lookup by object name,
 * how meals and days are ordered and linked, and the sort-key order of the totals rows.
 */
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "platform/db/sqlite_file.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/ui/ini_file.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "schema/nutrients.h"
#include "schema/schema.h"
#include "testsupport/held_table.h"
#include "testsupport/people.h"
#include "testsupport/small_disk.h"
#include "testsupport/test_program_folder.h"
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using pelmo::test::TestProgramFolder;

namespace {

// The components in the order they are opened, with the name their failure message gives.
const std::vector<std::pair<QString, QString>> Opens = {
    {"PersonDB", "PersonDB"},
    {"PersonDay", "PersonDay"},
    {"Meals", "Meals"},
    {"canusda", "Canusda"},
    {"Favorites", "Favorites"},
    {"Pictures", "Pictures"},
    {"Exercise", "Exercise"},
    {"MealName", "mealname"},
    {"Recipe", "recipe"},
    {"RecipeDet", "RecipeDet"},
    {"DRI_Plan", "DRI_Plan"},
    {"DRI_Plan_Detail", "DRI_Plan_Detail"},
    {"BloodGlucose", "BloodGlucose"},
    {"Ex_Names", "ex_names"},
    {"Nation", "Nation"},
    {"Category", "Category"},
    {"KeyIngred", "KeyIngred"},
    {"Weights", "Weights"},
    {"Measurements", "Measurements"},
    {"Cholesterol", "Cholesterol"},
    {"BloodPress", "BloodPress"},
    {"Ketosis", "Ketosis"},
    {"Medications", "Medications"},
    {"Med_Names", "Med_Names"},
    {"VLGDefaults", "VLGDefaults"},
    {"Vitalog", "Vitalog"},
    {"QuickChart", "QuickChart"},
    {"ShopList", "ShopList"},
    {"FGroup_Lookup", "FGroup_Lookup"},
    {"FavFGroup_lookup", "FavFGroup_Lookup"},
    {"DailyValue", "DailyValue"},
    {"DailyValueDetail", "DailyValueDet"},
};

// The full per-component open failure text. Expected lists are built from it in Opens order.
QString openMessage(const QString& name) {
    return "Error: Cannot open " + name + ". Please contact The Quorvel Software Company";
}

class DataModuleTest : public ::testing::Test {
protected:
    // The end request is process-wide, so it is cleared on both sides of each test.
    void SetUp() override { pelmo::clearProgramEndRequest(); }
    void TearDown() override { pelmo::clearProgramEndRequest(); }

    pelmo::ui::ScriptedDialogs& dialogs = pelmo::ui::ScriptedDialogs::install();
};

} // namespace

TEST_F(DataModuleTest, WithoutDataFolderOneMessageNamesTheFolderThenTheProgramEnds) {
    // With no data folder at all, only the folder message may appear; no component opens, and the
    // folder must not be created.
    TestProgramFolder folder(TestProgramFolder::Data::None);
    DataModule module;
    const QStringList expected = {
        "Cannot open the connection. \rDid you move or delete the /data subdirectory?\rPlease "
        "contact The Quorvel Software Company and include this: \rConnection path is " +
        folder.path() + "/data"};
    EXPECT_EQ(dialogs.texts(), expected) << "the tables of a missing folder are not named one by one";
    for (const auto& [component, name] : Opens)
        EXPECT_FALSE(module.component(component).active()) << component.toStdString();
    EXPECT_TRUE(pelmo::programEndRequested());
    EXPECT_FALSE(QDir(folder.dataPath()).exists()) << "opening must not create the data folder";

    // Every later message is a modal box running its own event loop: the end request must not
    // close it before the user has read it.
    QCoreApplication::processEvents();
    // After pending events are delivered, a new loop must still end with its own exit code, 7. Any
    // other result means the end request closed it first.
    QEventLoop box;
    QTimer::singleShot(0, &box, [&box] { box.exit(7); });
    EXPECT_EQ(box.exec(), 7);
}

namespace {

// A child process adds a person and a day of theirs in one transaction and dies as the day's file
// commits: the person's file has committed, the day's has not, and the journal says so.
void cutOffBetweenTwoTables(const QString& data) {
    // The child does the cut-off transaction and dies; the parent only waits and checks how it
    // died.
    const pid_t child = ::fork();
    if (child == 0) {
        db::Connection c(data);
        c.connect();
        db::Table person(c, "P");
        person.setTableName("Person");
        person.open();
        db::Table day(c, "D");
        day.setTableName("PersonDay");
        day.open();
        db::Transaction work(c);
        person.append();
        person.setValue("Person", "Cut off");
        person.post();
        day.append();
        day.setValue("Person", "Cut off");
        day.post();
        // The commit hook on the PersonDay table's own file kills the process as that file
        // commits. This leaves the Person file committed and PersonDay not.
        sqlite3_commit_hook(c.file("PersonDay")->db(), [](void*) { return ::raise(SIGKILL); }, nullptr);
        work.commit();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Only a death by signal proves the hook fired mid-commit rather than the transaction failing
    // or finishing.
    ASSERT_TRUE(WIFSIGNALED(status));
}

// Reads Person.adt directly with SQLite, bypassing DataModule. It returns -1 when the count query
// yields no row.
int peopleNamed(const QString& data, const char* name) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QDir(data).filePath("Person.adt").toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM Person WHERE Person = ?", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
    const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

} // namespace

// The program died in a commit across tables, and another program is writing to one of them when
// it starts again: the start says what it takes back and what it waits for, and asks whether to
// wait on. Declined, it ends the program with the reason alone; the next start finishes the undo.
TEST_F(DataModuleTest, AStartThatMustTakeBackACutOffCommitSaysWhatItWaitsFor) {
    TestProgramFolder folder;
    ASSERT_NO_FATAL_FAILURE(cutOffBetweenTwoTables(folder.dataPath()));
    // The cut-off row is in the person file before the start that must take it back.
    ASSERT_EQ(peopleNamed(folder.dataPath(), "Cut off"), 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QDir(folder.dataPath()).filePath("Person.adt").toUtf8().constData(), &other,
                              SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // BEGIN IMMEDIATE holds a write lock on Person.adt, so the undo at start must wait.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Two scripted answers: OK to wait on once, then Cancel. The expected result is two wait
    // prompts and one closing message, three texts in all.
    dialogs.answerOk();
    dialogs.answerCancel();
    {
        DataModule module;
        EXPECT_TRUE(pelmo::programEndRequested());
        EXPECT_FALSE(module.PersonDB.active()) << "no table opens over a half-undone commit";
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    const QStringList said = dialogs.texts();
    ASSERT_EQ(said.size(), 3) << said.join("\n").toStdString();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(said[i].startsWith("Changes that were cut off before every table had saved them are being taken "
                                       "back from Person.\rThe table Person is in use by another program"))
            << said[i].toStdString();
        EXPECT_TRUE(said[i].endsWith("OK waits on; Cancel ends the program, and the changes are taken back when it "
                                     "next starts."))
            << said[i].toStdString();
    }
    // The closing message gives the undo as the reason and not the missing-folder text.
    EXPECT_TRUE(said[2].contains("could not be taken back yet")) << said[2].toStdString();
    EXPECT_FALSE(said[2].contains("Did you move")) << said[2].toStdString();

    // With the lock released, a fresh start must finish the undo silently and remove the cut-off
    // row.
    pelmo::clearProgramEndRequest();
    dialogs.clearLog();
    DataModule again;
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("\n").toStdString();
    EXPECT_FALSE(pelmo::programEndRequested());
    EXPECT_EQ(peopleNamed(folder.dataPath(), "Cut off"), 0);
}

TEST_F(DataModuleTest, ADataFolderThatCannotBeWrittenIsSaidOnceThenTheProgramEnds) {
    TestProgramFolder folder;
    const QString data = folder.dataPath();
    const QFile::Permissions before = QFile::permissions(data);
    ASSERT_TRUE(QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    // Restores the folder's permissions when the test leaves, including by a failed assertion or a
    // skip.
    struct Restore {
        QString path;
        QFile::Permissions permissions;
        ~Restore() { QFile::setPermissions(path, permissions); }
    } restore{data, before};
    // A user who can still write to the folder, such as root, cannot show this failure.
    if (QFileInfo(data).isWritable()) GTEST_SKIP() << "this user writes to any folder (run it as another user)";

    DataModule module;
    EXPECT_EQ(dialogs.texts(),
              QStringList{"The data folder " + data +
                          " cannot be written.\rThe program keeps everything you enter in that folder. Give "
                          "your user the right to write to it, then start the program again."});
    EXPECT_TRUE(pelmo::programEndRequested());
    for (const auto& [component, name] : Opens)
        EXPECT_FALSE(module.component(component).active()) << component.toStdString();
}

// A start on a disk with little room left, ext4 with 1 KiB blocks (as mkfs makes volumes under
// 512 MB), where a table's log index could get pages without blocks behind them and end the start
// with SIGBUS, and each table said only that it could not be opened. However little room is left,
// the program starts silently, or says once that the disk of its data folder is full and ends.
TEST_F(DataModuleTest, AStartOnANearlyFullDiskSaysOnceThatTheDiskIsFull) {
    // The data folder is created empty, so the small disk can be mounted on it before the table
    // files are copied in.
    TestProgramFolder folder(TestProgramFolder::Data::None);
    const QString data = folder.dataPath();
    ASSERT_TRUE(QDir().mkpath(data));
    pelmo::test::SmallDisk disk("16m", pelmo::test::SmallDisk::Kind::SmallBlocks, data);
    if (!disk.mounted()) {
        GTEST_SKIP() << "no small ext4 disk on this machine (" << disk.why() << ")";
    }
    const QDir from(TestProgramFolder::smallDataTemplate());
    for (const QString& name : from.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(from.filePath(name), QDir(data).filePath(name))) << name.toStdString();
    const QString full =
        "The disk of the data folder " + data +
        " is full.\rThe program needs some room on it to open its tables. Make room on that disk, "
        "then start the program again.";
    int started = 0, said = 0;
    // Bytes of room left on the disk: 0, 6 KiB, 40 KiB, 200 KiB, 1 MiB and 2 MiB. The last value,
    // -1, means the disk is not filled at all.
    for (const qint64 leave : {qint64(0), qint64(6) << 10, qint64(40) << 10, qint64(200) << 10,
                               qint64(1) << 20, qint64(2) << 20, qint64(-1)}) {
        SCOPED_TRACE(leave);
        // Each round starts from an unfilled disk, then fills it down to the room it leaves.
        disk.unfill();
        if (leave >= 0) {
            ASSERT_TRUE(disk.fill(leave));
        }
        dialogs.clearLog();
        pelmo::clearProgramEndRequest();
        {
            DataModule module;
            // Each start has exactly two allowed outcomes: silent with PersonDB open, or the
            // single disk-full message with no table open.
            if (dialogs.texts().isEmpty()) {
                ++started;
                EXPECT_FALSE(pelmo::programEndRequested());
                EXPECT_TRUE(module.PersonDB.active());
            } else {
                ++said;
                EXPECT_EQ(dialogs.texts(), QStringList{full});
                EXPECT_TRUE(pelmo::programEndRequested());
                EXPECT_FALSE(module.PersonDB.active());
            }
        }
    }
    // At least three fill levels must produce the message, and at least one start must succeed.
    EXPECT_GE(said, 3);
    EXPECT_GE(started, 1) << "with the disk's room all free the program starts";
}

TEST_F(DataModuleTest, ShippedFolderOpensEveryComponentSilently) {
    TestProgramFolder folder;
    DataModule module;
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("\n").toStdString();
    EXPECT_FALSE(pelmo::programEndRequested());
    EXPECT_EQ(module.TotalsGraphOpen, 0);
    EXPECT_EQ(module.connection.path(), folder.path() + "/data");
    for (const pelmo::schema::Component& c : pelmo::schema::components()) {
        db::DataSet& ds = module.component(c.name);
        const bool memory = c.kind == pelmo::schema::Kind::MemTable;
        // In-memory tables stay closed, and they count one extra leading field for the record
        // number.
        EXPECT_EQ(ds.active(), !memory) << c.name.toStdString() << ": in-memory tables stay closed";
        // In-memory tables carry their record number first.
        ASSERT_EQ(ds.fieldCount(), int(c.fields.size()) + (memory ? 1 : 0)) << c.name.toStdString();
        EXPECT_EQ(module.findDataSource(c.dataSource)->dataSet(), &ds) << c.dataSource.toStdString();
    }
    // These counts and the MealName position come from the shipped sample data.
    EXPECT_EQ(module.canusda.recordCount(), 50);
    EXPECT_EQ(module.DRI_Plan.recordCount(), 12);
    EXPECT_EQ(module.MealName.fieldByName("Meal").asString(), "1 Breakfast") << "opened on MEAL";
}

TEST_F(DataModuleTest, ALoginFileTooLargeToReadIsSaidAndTheProgramGoesOn) {
    TestProgramFolder folder;
    const QString path = QDir(folder.dataPath()).filePath("connection.ini");
    {
        QFile ini(path);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[AdsConnection1]\nUsername=adssys\n");
        // One byte over IniFile::MaxFileBytes; the message starts with the native path, and the
        // start goes on.
        ASSERT_TRUE(ini.resize(pelmo::ui::IniFile::MaxFileBytes + 1));
    }
    DataModule module;
    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join("\n").toStdString();
    EXPECT_TRUE(dialogs.texts().first().startsWith("Error while loading ini file: " + QDir::toNativeSeparators(path) + "\r"))
        << dialogs.texts().first().toStdString();
    EXPECT_FALSE(pelmo::programEndRequested());
    EXPECT_TRUE(module.PersonDB.active());
}

TEST_F(DataModuleTest, FieldObjectsByTheirNamesAndByColumnName) {
    TestProgramFolder folder;
    DataModule module;
    struct Case {
        const char* objectName;
        db::DataSet* dataSet;
        int position;
    };
    const Case cases[] = {
        {"canusdaGrams_g", &module.canusda, 7},
        {"FavoritesGrams_g", &module.Favorites, 9},
        {"MealsGrams_g", &module.Meals, 12},
        {"RecipeDetGrams_g", &module.RecipeDet, 10},
        {"RecipeGrams_g", &module.Recipe, 17},
        {"RecipeGlycemic_Load", &module.Recipe, 162},
        {"PersonDBGrams_g", &module.PersonDB, 2},
        {"PersonDBProtein_g", &module.PersonDB, 33},
        {"PersonDBGlycemic_Load", &module.PersonDB, 177},
        {"PersonDBSucrose_g", &module.PersonDB, 185},
        {"PersonDBKey", &module.PersonDB, 0},
        {"MealsTime", &module.Meals, 4},
        {"PersonDBProvinceState", &module.PersonDB, 6},
        {"PersonDBActivityLevel", &module.PersonDB, 18},
        {"KetosismgdL", &module.Ketosis, 4},
        {"DailyValueDetailNutrient", &module.DailyValueDetail, 2},
        {"FavFGroup_lookupFood_Group", &module.FavFGroup_lookup, 0},
        {"dxTotalsProtein_Percent", &module.dxTotals, 8},
        {"dxTotalsFA_Sat_total_g", &module.dxTotals, 87},
        {"dxSandRGrams_g", &module.dxSandR, 8},
        {"dxSandRAtkins_Carbs", &module.dxSandR, 150},
    };
    // Object names join the component name and the field name. Lookup ignores case both through
    // the module and through the dataset's findField.
    for (const Case& c : cases) {
        db::Field& f = module.field(c.objectName);
        EXPECT_EQ(&f.dataSet(), c.dataSet) << c.objectName;
        EXPECT_EQ(f.index(), c.position) << c.objectName;
        EXPECT_EQ(&module.field(QString(c.objectName).toUpper()), &f) << c.objectName;
        EXPECT_EQ(c.dataSet->findField(f.name().toLower()), &f) << c.objectName;
    }
    // findField returns nullptr for an unknown name, while field throws db::Error.
    EXPECT_EQ(module.findField("MealsNoSuchColumn"), nullptr);
    EXPECT_THROW(module.field("NoSuchField"), db::Error);

    // The walks from Grams_g meet no Glycemic_Index in Recipe and in the person goals.
    for (db::DataSet* ds :
         {static_cast<db::DataSet*>(&module.Recipe), static_cast<db::DataSet*>(&module.PersonDB)}) {
        // In both datasets, the field after Energy_kj is Glycemic_Load, with no Glycemic_Index
        // between them.
        const int energy = ds->fieldByName("Energy_kj").index();
        EXPECT_EQ(ds->field(energy + 1).name(), "Glycemic_Load");
        EXPECT_EQ(ds->findField("Glycemic_Index"), nullptr);
    }
    // Looked up in upper case, the label still comes from the stored spelling, with underscores
    // shown as spaces.
    EXPECT_EQ(module.dxTotals.fieldByName("FA_SAT_TOTAL_G").displayLabel(), "FA Sat total g");
    EXPECT_EQ(module.dxTotals.fieldByName("Protein_Percent").displayLabel(), "Protein %");
    EXPECT_EQ(module.canusda.field(7).displayLabel(), "Grams g");
    EXPECT_EQ(module.canusda.field(7).displayFormat(), "#.000");
}

// Each table file is bound to its components: without it, exactly their messages show.
TEST_F(DataModuleTest, AMissingTableFileNamesOnlyItsComponents) {
    // The food group lists read the food table, one of them also the favorites.
    const QHash<QString, QStringList> readers = {
        {"canusda", {"canusda", "FGroup_Lookup", "FavFGroup_lookup"}},
        {"favorites", {"Favorites", "FavFGroup_lookup"}},
    };
    // For each component that owns a table file, the file is moved out of the data folder, a start
    // is made, and the file is moved back.
    TestProgramFolder folder;
    const QDir data(folder.dataPath());
    for (const pelmo::schema::Component& c : pelmo::schema::components()) {
        if (!c.ownsTable()) continue;
        QString file = c.tableName;
        // The file name is the table name with ".adt" appended unless it already ends so, in any
        // case.
        if (!file.endsWith(".adt", Qt::CaseInsensitive)) file += ".adt";
        ASSERT_TRUE(QFile::rename(data.filePath(file), folder.filePath(file))) << file.toStdString();
        dialogs.clearLog();
        pelmo::clearProgramEndRequest();

        auto module = std::make_unique<DataModule>();
        // Components that share a file fail together. For example, removing the food table fails
        // three components, and each of their messages appears in Opens order.
        const QStringList failing = readers.value(c.tableName, {c.name});
        QStringList expected;
        for (const auto& [component, name] : Opens) {
            if (failing.contains(component)) expected << openMessage(name);
            EXPECT_EQ(module->component(component).active(), !failing.contains(component))
                << file.toStdString() << " " << component.toStdString();
        }
        EXPECT_EQ(dialogs.texts(), expected) << file.toStdString();
        EXPECT_TRUE(pelmo::programEndRequested()) << file.toStdString();
        // The module is destroyed before the file goes back, so it no longer has the folder's
        // files open.
        module.reset();
        ASSERT_TRUE(QFile::rename(folder.filePath(file), data.filePath(file)));
    }
}

// Another program saving to a table holds it only while it writes, and reading needs no lock of its;
// but a program writing a table's log into the file as it closes it keeps readers out, and one that
// stops there keeps them out for good. A start that meets it says once, plainly, that another
// program is saving, and opens no table after it (each would wait as long again).
TEST_F(DataModuleTest, ATableAnotherProgramHoldsPastTheWaitIsSaidOnceAsASaveGoingOn) {
    TestProgramFolder folder;
    // A component opened before Meals in Opens is open; a later one, such as canusda, is not,
    // since nothing opens after the held table.
    const pelmo::test::TableHeldByAnotherProgram other(QDir(folder.dataPath()).filePath("meals.adt"));
    ASSERT_TRUE(other.held());
    DataModule module;
    EXPECT_EQ(dialogs.texts(),
              QStringList{"Error: Cannot open Meals. Another program is saving to the data folder.\rStart this "
                          "program again when it has finished."});
    EXPECT_TRUE(pelmo::programEndRequested());
    EXPECT_TRUE(module.PersonDay.active());
    EXPECT_FALSE(module.canusda.active());
}

// Presko packing the food table, or a food table that is damaged, is said once by what it is,
// not once for each component that reads the file.
TEST_F(DataModuleTest, AFoodTableInUseOrDamagedIsSaidOnceByWhatItIs) {
    {
        TestProgramFolder folder;
        const QByteArray file = QDir(folder.dataPath()).filePath("canusda.adt").toUtf8();
        const int packer = ::open(file.constData(), O_RDWR);
        ASSERT_GE(packer, 0);
        // An exclusive non-blocking flock on the food table file. The message names a packer, and
        // components opened earlier, such as PersonDB, stay open.
        ASSERT_EQ(::flock(packer, LOCK_EX | LOCK_NB), 0);
        auto module = std::make_unique<DataModule>();
        EXPECT_EQ(dialogs.texts(),
                  QStringList{"Error: Cannot open Canusda. The table is in use by another program: the table packer "
                              "(Presko) may be packing it.\rStart this program again when the packing has finished."});
        EXPECT_TRUE(pelmo::programEndRequested());
        EXPECT_TRUE(module->PersonDB.active());
        // The module is released before the lock holder's descriptor is closed.
        module.reset();
        ::close(packer);
    }
    dialogs.clearLog();
    pelmo::clearProgramEndRequest();
    {
        TestProgramFolder folder;
        const QString path = QDir(folder.dataPath()).filePath("canusda.adt");
        {
            // Every page after the first (which declares the table) is overwritten.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            const qint64 size = file.size();
            // The file must exceed two 4096-byte pages so that overwriting from offset 4096
            // damages real table pages.
            ASSERT_GT(size, 8192);
            ASSERT_TRUE(file.seek(4096));
            file.write(QByteArray(int(size - 4096), '\x5a'));
        }
        DataModule module;
        ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join("\n").toStdString();
        // One message, naming the damaged file by its full path.
        EXPECT_TRUE(dialogs.texts()[0].contains(" The table file " + path + " is damaged.\rPlease contact"))
            << dialogs.texts()[0].toStdString();
        EXPECT_TRUE(pelmo::programEndRequested());
    }
}

TEST_F(DataModuleTest, ADaysMealsComeByMealTimeAndFoodNewestDayFirst) {
    TestProgramFolder folder;
    DataModule module;
    auto addDay = [&](const QDate& day) {
        module.PersonDay.append();
        module.PersonDay.fieldByName("Day").setValue(day);
        module.PersonDay.post();
    };
    auto addMeal = [&](const QString& meal, const QTime& time, const QString& food) {
        module.Meals.append();
        module.Meals.fieldByName("Day").setValue(module.PersonDay.fieldByName("Day").value());
        module.Meals.fieldByName("Meal").setValue(meal);
        module.Meals.fieldByName("Time").setValue(
            QDateTime(module.PersonDay.fieldByName("Day").asDate(), time, Qt::UTC));
        module.Meals.fieldByName("Food").setValue(food);
        module.Meals.post();
    };
    pelmo::test::addPerson(module, "Zoe");
    pelmo::test::addPerson(module, "Adam");
    // People come in name order, so first() lands on the person added second; the days below go to
    // that person.
    module.PersonDB.first();
    EXPECT_EQ(module.PersonDB.fieldByName("Person").asString(), "Adam") << "people by name";
    addDay(QDate(2008, 3, 4));
    addMeal("2 Lunch", QTime(12, 0), "pear");
    addDay(QDate(2008, 3, 5));
    addMeal("2 Lunch", QTime(12, 30), "apple");
    addMeal("1 Breakfast", QTime(8, 0), "toast");
    addMeal("2 Lunch", QTime(12, 0), "soup");
    addMeal("2 Lunch", QTime(12, 0), "bread");
    addDay(QDate(2008, 3, 3));

    QStringList days;
    for (module.PersonDay.first(); !module.PersonDay.eof(); module.PersonDay.next())
        days << module.PersonDay.fieldByName("Day").asDate().toString(Qt::ISODate);
    EXPECT_EQ(days, QStringList({"2008-03-05", "2008-03-04", "2008-03-03"}));

    module.PersonDay.first();
    QStringList foods;
    for (module.Meals.first(); !module.Meals.eof(); module.Meals.next()) {
        EXPECT_EQ(module.Meals.fieldByName("PerDayKey").asInteger(),
                  module.PersonDay.fieldByName("AutoIncKey").asInteger());
        foods << module.Meals.fieldByName("Food").asString();
    }
    // Within a day, meals sort by meal name, then by time, then by food. For example, breakfast
    // comes first, then the two 12:00 lunch foods alphabetically, then the 12:30 one.
    EXPECT_EQ(foods, QStringList({"toast", "bread", "soup", "apple"}));

    // Days run newest first, so next() moves to the older day, which has one meal.
    module.PersonDay.next();
    EXPECT_EQ(module.Meals.recordCount(), 1);
    EXPECT_EQ(module.Meals.fieldByName("Food").asString(), "pear");
    module.PersonDB.last();
    // The other person, reached by last(), got no days and so no meals.
    EXPECT_TRUE(module.PersonDay.isEmpty()) << "Zoe has no days";
    EXPECT_TRUE(module.Meals.isEmpty());
}

TEST_F(DataModuleTest, TotalsRowsKeepTheirSortKeyOrder) {
    TestProgramFolder folder;
    DataModule module;
    // dxTotals is opened explicitly here, since the module leaves in-memory tables closed.
    module.dxTotals.open();
    for (int key : {999999, 2, 888888, 0}) {
        module.dxTotals.append();
        module.dxTotals.fieldByName("sortKey").setValue(key);
        module.dxTotals.post();
        EXPECT_EQ(module.dxTotals.fieldByName("Grams_g").value(), QVariant(0.0)) << "a new row's gram weight";
    }
    QList<int> keys;
    for (module.dxTotals.first(); !module.dxTotals.eof(); module.dxTotals.next())
        keys << module.dxTotals.fieldByName("sortKey").asInteger();
    // Rows appended in the key order 999999, 2, 888888, 0 are read back in ascending key order.
    EXPECT_EQ(keys, QList<int>({0, 2, 888888, 999999}));
}
