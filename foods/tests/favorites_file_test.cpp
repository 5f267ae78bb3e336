/*
 * Saves a person's favorites, or everyone's, to an image file through FavoritesFileDialog, and
 * loads such a file with loadFavoritesFile into a chosen person. Before each call the fixture
 * queues the file dialog's answer and, when wanted, the yes/no reply. Afterwards it reads
 * Favorites across all persons and the logged messages. Loaded rows get new keys and the target
 * person's key. Damaged files and a failing post leave the table as it was.
 */
#include "foods/favorites_file.h"

#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "datamodule/table_events.h"
#include "platform/db/error.h"
#include "platform/memdata/memtable.h"
#include "platform/memdata/table_image.h"
#include "platform/ui/scripted_dialogs.h"
#include "schema/schema.h"
#include "testsupport/child.h"
#include "testsupport/test_program_folder.h"

#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

using pelmo::ui::ScriptedDialogs;

namespace {

class FavoritesFileTest : public ::testing::Test {
protected:
    // addFavorite sets no person column, so each row goes to the person located just before it. At
    // the end the first person is located and the table is ranged to that person, as in the main
    // window.
    void SetUp() override {
        for (const char* name : {"Ann", "Bob", "Cy"}) {
            people.append();
            people.setValue("Person", name);
            people.post();
        }
        // Added out of food order: the file is in person and food order.
        addFavorite("Bob", "Cheese", 28);
        addFavorite("Ann", "Milk", 244);
        addFavorite("Ann", "Apple", 120);
        people.locate("Person", "Ann");
        favs.setRange({"Ann"});
    }
    void TearDown() override { dialogs.clearLog(); }

    void addFavorite(const QString& person, const QString& food, double grams) {
        people.locate("Person", person);
        favs.append();
        favs.setValue("Food", food);
        favs.setValue("Unit", "cup");
        favs.setValue("Amount", 1.0);
        favs.setValue("Grams_g", grams);
        favs.setValue("Glycemic_Index", 40.0);
        favs.post();
    }
    // Saves through the dialog's "&Save" for `person` (the window's choice) into `name`.
    QString save(const QString& person, const QString& name) {
        // The answer is queued before the button click because the save dialog consumes it during
        // the click.
        const QString path = folder.path() + "/Favorites/" + name;
        dialogs.answerSaveFile(pelmo::ui::FileChoice{path, 1});
        FavoritesFileDialog dialog(data, person);
        pelmo::test::child<QPushButton>(dialog, "cxButton1")->click();
        return path;
    }
    // Loads through "&Load" into `person`, answering the question with `yes`.
    bool load(const QString& person, const QString& path, std::optional<bool> yes = true) {
        // With std::nullopt no yes/no reply is queued; this is used for files that must be refused
        // before the question.
        dialogs.answerOpenFile(pelmo::ui::FileChoice{path, 1});
        if (yes) *yes ? dialogs.answerYes() : dialogs.answerNo();
        return pelmo::foods::loadFavoritesFile(data, buffer, person);
    }
    QStringList rows() {
        QStringList out;
        // Cancelling the range lists every person's rows and leaves favs unranged for the caller.
        favs.cancelRange();
        for (favs.first(); !favs.eof(); favs.next())
            out << favs.value("Person").toString() + "/" + favs.value("Food").toString() + "/" +
                       favs.value("PersonKey").toString() + "/" + favs.value("Key").toString();
        return out;
    }
    // What the boxes said, without the file dialogs' titles.
    QStringList messages() {
        QStringList out;
        for (const auto& shown : dialogs.log())
            if (shown.kind != ScriptedDialogs::Kind::OpenFile && shown.kind != ScriptedDialogs::Kind::SaveFile)
                out << shown.text;
        return out;
    }
    // Every call writes to the same path, replacing the previous bytes.
    QString writeFile(const QByteArray& bytes) {
        const QString path = folder.path() + "/other.bin";
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule data;
    db::Table& favs = data.Favorites;
    db::Table& people = data.PersonDB;
    // This is the memory table loadFavoritesFile reads into; the tests expect it inactive once a
    // load ends.
    memdata::MemTable buffer{"dxMemFav"};
};

// The file is one image of the Favorites columns in table order, one row per favorite in person and
// food order, as a reader of our own decodes it.
TEST_F(FavoritesFileTest, SaveWritesThePersonsFavoritesAsOneTableImage) {
    // Only the first person's two rows are written, Apple before Milk, although Milk was added
    // first.
    const QString path = save("Ann", "ann.bin");
    const auto options = dialogs.lastFileOptions();
    EXPECT_EQ(options.title, "Saving Ann's Favorite Foods Database to a file");
    EXPECT_TRUE(options.fileName.startsWith("Ann Favorites ")) << options.fileName.toStdString();
    EXPECT_EQ(options.filter, "Favorites File (*.bin)|*.bin");
    EXPECT_EQ(messages(), QStringList{"Ann's Favorites Food Database  has been saved to " + path});

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    memdata::ImageReader reader(bytes);
    ASSERT_TRUE(reader.readHead());
    QStringList names;
    for (const memdata::ImageColumn& c : reader.columns())
        names << c.name;
    QStringList expected;
    for (const db::FieldDef& def : pelmo::schema::component("Favorites").fields)
        expected << def.name;
    EXPECT_EQ(names, expected);
    std::vector<QVariant> values;
    QStringList foods;
    // Columns 2 and 5 in schema order hold the person and the food, as the expected strings show.
    while (reader.readRow(values))
        foods << values[2].toString() + "/" + values[5].toString();
    EXPECT_FALSE(reader.damaged());
    EXPECT_EQ(foods, (QStringList{"Ann/Apple", "Ann/Milk"}));
}

// Loaded rows become the person's own new favorites, the writer's stay as they are, and a second load
// adds them again.
TEST_F(FavoritesFileTest, LoadAddsTheFileAsNewFavoritesOfTheChosenPerson) {
    const QString path = save("Ann", "ann.bin");
    const QStringList before = rows();
    dialogs.clearLog();
    // The lower-case name is matched to the second person's row, while the messages repeat it as
    // typed.
    EXPECT_TRUE(load("bob", path));
    EXPECT_EQ(messages(), (QStringList{"Do you want to load this file of Ann's Favorites into bob's Favorites "
                                            "Food Database?",
                                            "Finished loading Ann's Favorites into bob's Favorites Database."}));
    EXPECT_EQ(people.value("Person").toString(), "Ann") << "the main window's person comes back";
    EXPECT_EQ(data.SuppressTotals, 0);
    EXPECT_FALSE(buffer.active());
    const QStringList after = rows();
    // Every row that existed before is unchanged, including the writer's.
    for (const QString& row : before)
        EXPECT_TRUE(after.contains(row)) << row.toStdString();
    ASSERT_TRUE(people.locate("Person", "Bob"));
    const QString bobKey = people.value("Key").toString();
    favs.setRange({"Bob"});
    QStringList bobs;
    for (favs.first(); !favs.eof(); favs.next()) {
        bobs << favs.value("Food").toString();
        EXPECT_EQ(favs.value("PersonKey").toString(), bobKey);
        EXPECT_EQ(favs.value("Glycemic_Index").toDouble(), 40);
    }
    // The second person's own Cheese plus the two loaded rows, in food order, each with that
    // person's key and the file's index of 40.
    EXPECT_EQ(bobs, (QStringList{"Apple", "Cheese", "Milk"}));
    // 3 rows before plus 2 loaded gives 5.
    EXPECT_EQ(rows().size(), 5) << "new keys: nothing replaced";

    dialogs.clearLog();
    // Answering No returns false. Loading again with Yes adds the same two rows once more (5 + 2 =
    // 7), because nothing is merged.
    EXPECT_FALSE(load("Bob", path, false));
    EXPECT_EQ(messages().last(), "Cancelling now..");
    EXPECT_TRUE(load("Bob", path));
    EXPECT_EQ(rows().size(), 7);

    // Under a caller's hold the totals stay idle until that hold ends.
    {
        // Inside the outer guard the counter is still 1 after the load, so the load restores the
        // count it found.
        const pelmo::events::SuppressTotalsGuard outer(data);
        EXPECT_TRUE(load("Cy", path));
        EXPECT_EQ(data.SuppressTotals, 1);
    }
    EXPECT_EQ(data.SuppressTotals, 0);
}

// "All Favorites" writes everyone's rows under that name with their own person keys; it can be loaded
// into a person, never into "All Favorites".
TEST_F(FavoritesFileTest, AllFavoritesFileHoldsEveryoneAndLoadsIntoAPerson) {
    // Saving under "All Favorites" writes the three rows of all people.
    favs.cancelRange();
    const QString path = save("All Favorites", "all.bin");
    EXPECT_EQ(dialogs.lastFileOptions().title, "Saving All Favorites to a file");
    EXPECT_EQ(messages(), QStringList{"All Favorites have been saved to " + path});
    // The buffer takes the Favorites structure so that it can read the file back.
    buffer.copyStructure(favs);
    buffer.loadImageFile(path);
    QStringList written;
    for (buffer.first(); !buffer.eof(); buffer.next())
        written << buffer.value("Person").toString() + "/" + buffer.value("Food").toString() + "/" +
                       buffer.value("PersonKey").toString();
    people.locate("Person", "Ann");
    const QString ann = people.value("Key").toString();
    people.locate("Person", "Bob");
    const QString bob = people.value("Key").toString();
    // The Person column is written as "All Favorites", but each PersonKey keeps its owner's key.
    EXPECT_EQ(written, (QStringList{"All Favorites/Apple/" + ann, "All Favorites/Milk/" + ann,
                                    "All Favorites/Cheese/" + bob}));

    dialogs.clearLog();
    // The refusal is the only logged entry, so no file dialog was opened.
    EXPECT_FALSE(pelmo::foods::loadFavoritesFile(data, buffer, "All Favorites"));
    ASSERT_EQ(dialogs.log().size(), 1) << "refused before any file dialog";
    EXPECT_TRUE(messages()[0].startsWith("The \"All Favorites\" choice"));

    dialogs.clearLog();
    // The third person receives all three rows of the file.
    EXPECT_TRUE(load("Cy", path));
    EXPECT_EQ(messages()[0], "Do you want to load this file of All Favorites's Favorites into Cy's Favorites "
                                  "Food Database?");
    favs.setRange({"Cy"});
    EXPECT_EQ(favs.recordCount(), 3);
}

// Whatever is wrong with a file, nothing of it is added.
TEST_F(FavoritesFileTest, DamagedFilesAndAFailingRowAddNothing) {
    const QString good = save("Ann", "ann.bin");
    QFile file(good);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    const QString refusal = "ERROR: Cannot load that Favorite Foods file into the mem table.\rThis may not be a "
                            "valid Favorites file. Please select another file to load";
    QByteArray otherColumns;
    {
        // Each writer is gone, at the end of its block or its full expression, before its bytes
        // are placed in the cases.
        memdata::ImageWriter writer(otherColumns, {{"Recipe_Name", memdata::ImageCode::String, 40}});
        writer.writeRow({QVariant("Soup")});
    }
    QByteArray noRows;
    memdata::ImageWriter(noRows, {{"PersonKey", memdata::ImageCode::Integer, 4}, {"Food", memdata::ImageCode::String, 80}});
    // A day file: foods in meals, no person's key.
    QByteArray day;
    {
        memdata::ImageWriter writer(day, {{"Meal", memdata::ImageCode::String, 20},
                                          {"Food", memdata::ImageCode::String, 80}});
        writer.writeRow({QVariant("Lunch"), QVariant("Soup")});
    }
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    const Case cases[] = {
        {"junk", QByteArray("<html>not a favorites file</html>"), refusal},
        {"cut in the last row", bytes.left(bytes.size() - 20), refusal},
        {"cut in the descriptors", bytes.left(40), refusal},
        {"no Favorites column", otherColumns, refusal},
        {"a day file", day, refusal},
        {"no rows", noRows, "There are no records in this Favorites File to load"},
    };
    const QStringList before = rows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clearLog();
        // No reply is queued because every case stops before the load question; each shows one
        // message and adds nothing.
        EXPECT_FALSE(load("Bob", writeFile(c.bytes), std::nullopt));
        EXPECT_EQ(messages(), QStringList{c.message});
        EXPECT_EQ(rows(), before);
    }

    // The second row's post fails: the first is taken back.
    db::Subscription failing = favs.on.beforePost.subscribe([](db::DataSet& row) {
        if (row.value("Food").toString() == "Milk") throw db::Error("disk full");
    });
    dialogs.clearLog();
    EXPECT_FALSE(load("Bob", good));
    EXPECT_EQ(messages().last(), "Could not load Ann");
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(people.value("Person").toString(), "Ann");
}

} // namespace
