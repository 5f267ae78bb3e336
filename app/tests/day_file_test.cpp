/*
 * Tests saving the current day's meals to a binary file through scripted file dialogs, and loading
 * such files back into another day. A loaded food keeps its clock time but moves to the loading
 * day, gets a new key, and the dialogs report the outcome. The local decoder reads the written
 * bytes without the program's reader: magic, a little-endian double version, a column table, then
 * rows of per-column presence flags and values. Other tests build files from MemTables or raw
 * bytes to show that older column sets load with empty extra columns. They also show that
 * malformed files, forbidden meals, rows without food and a failing post leave the day unchanged.
 */
#include "testsupport/meal_day_fixture.h"

#include "app/day_file.h"
#include "platform/memdata/memtable.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cstring>
#include <functional>
#include <set>

using namespace pelmo::app;
using namespace pelmo::common;

namespace {

// Seventh is the day the fixture fills with foods; Ninth is the second day that loads are made
// into, so a moved date shows up in every row.
const QDate Seventh(2024, 3, 7);
const QDate Ninth(2024, 3, 9);

// What a day file holds, decoded here without the program's reader.
struct DecodedImage {
    // The first three bytes of the file, taken as they are.
    QByteArray magic;
    // Eight little-endian bytes whose bit pattern is copied into a double, so 1.91 in the file
    // compares equal to 1.91 here.
    double version = 0;
    // Column names in the order of the file's column table.
    QStringList columns;
    // Row records counted until the bytes run out; a record that runs past the end is still
    // counted.
    int rows = 0;
    // True only when the last record stopped exactly at the last byte, so a file cut inside a row
    // gives false.
    bool endsCleanly = false;
};

DecodedImage decode(const QByteArray& bytes) {
    DecodedImage image;
    qsizetype pos = 0;
    // take advances pos by n even when fewer bytes remain, because mid just returns a shorter
    // array; an overrun therefore leaves pos beyond the size, which endsCleanly then reports.
    const auto take = [&](qsizetype n) {
        const QByteArray part = bytes.mid(pos, n);
        pos += n;
        return part;
    };
    const auto i32 = [&] { return qFromLittleEndian<qint32>(take(4).constData()); };
    const auto i16 = [&] { return qFromLittleEndian<qint16>(take(2).constData()); };
    image.magic = take(3);
    // The version goes through an integer and memcpy rather than a pointer cast, so the double is
    // rebuilt from little-endian bytes on any host.
    const quint64 bits = qFromLittleEndian<quint64>(take(8).constData());
    std::memcpy(&image.version, &bits, sizeof bits);
    std::vector<std::pair<qint16, qint32>> layout; // code, size
    // Column table: a 32-bit count, then for each column a 32-bit size, a 16-bit code and a 16-bit
    // name length, followed by the name bytes.
    for (qint32 n = i32(); n > 0; --n) {
        const qint32 size = i32();
        const qint16 code = i16();
        const qint16 nameLength = i16();
        // The stored length counts one trailing byte after the name: a length of 7 keeps six
        // characters, and the next line skips the seventh.
        image.columns << QString::fromLatin1(take(nameLength - 1));
        take(1);
        layout.emplace_back(code, size);
    }
    // Each row holds one presence byte per column in table order; only code 1 columns are
    // variable, carrying a 32-bit length and that many bytes when present and nothing when absent,
    // while every other column takes its fixed size whether present or not.
    while (pos < bytes.size()) {
        for (const auto& [code, size] : layout) {
            const bool present = take(1) == QByteArray(1, '\1');
            if (code == 1) {
                if (present) take(i32());
            } else {
                take(size);
            }
        }
        ++image.rows;
    }
    // Equality rather than a size check on each read: a short or overrunning final row leaves pos
    // past the size.
    image.endsCleanly = pos == bytes.size();
    return image;
}

// Fixture that seeds the Seventh with two foods and gives each test helpers to save, load, read
// the day and read what the dialogs said.
class DayFileTest : public pelmo::test::MealDayTest {
protected:
    void SetUp() override {
        MealDayTest::SetUp();
        addDay(Seventh);
        // Breakfast has seconds and dinner does not, so the round trip has to keep seconds as well
        // as hours and minutes.
        const struct {
            const char* meal;
            QTime time;
            const char* food;
            double protein;
        } foods[] = {{"1 Breakfast", QTime(7, 45, 10), "oatmeal", 5.0}, {"3 Dinner", QTime(18, 5), "fish", 22.0}};
        for (const auto& f : foods)
            writeRow(data.Meals,
                     {{"Meal", f.meal},
                      {"Time", QDateTime(Seventh, f.time, Qt::UTC)},
                      {"Food", f.food},
                      {"Amount", 1.0},
                      {"Unit", "cup"},
                      {"Grams_g", 100.0},
                      {"Protein_g", f.protein},
                      {"Carbohydrates_g", 10.0},
                      {"Fibre_Total_Diet_g", 2.0}},
                     true);
        // The log is cleared so each test sees only the dialogs its own steps cause.
        dialogs.clearLog();
    }
    // The current day's foods as "day|meal|hh:mm:ss|food|protein".
    QStringList foods() {
        // Walks Meals from first to eof and formats each row; QString::number prints 5.0 as "5",
        // which is the form the expected lists use.
        QStringList rows;
        for (data.Meals.first(); !data.Meals.eof(); data.Meals.next())
            rows << QStringList{data.Meals.fieldByName("Time").asDateTime().date().toString(Qt::ISODate),
                                data.Meals.fieldByName("Meal").asString(),
                                data.Meals.fieldByName("Time").asDateTime().time().toString("hh:mm:ss"),
                                data.Meals.fieldByName("Food").asString(),
                                QString::number(data.Meals.fieldByName("Protein_g").asFloat())}
                        .join('|');
        return rows;
    }
    // What the dialogs said, without the file dialogs' titles.
    QStringList said() {
        using Kind = pelmo::ui::ScriptedDialogs::Kind;
        // Open and save dialog entries are dropped, so the result is the message texts in the
        // order they were shown.
        QStringList texts;
        for (const auto& shown : dialogs.log())
            if (shown.kind != Kind::OpenFile && shown.kind != Kind::SaveFile) texts << shown.text;
        return texts;
    }
    // Queues the answer for the save dialog, then saves; saveDayFile returns the chosen path on
    // success, and an empty string when there is no current day.
    QString save(const QString& name) {
        const QString path = folder.filePath("MealDays/" + name);
        dialogs.answerSaveFile(pelmo::ui::FileChoice{path, 1});
        return saveDayFile(data, file);
    }
    // Queues the answer for the open dialog; the returned bool tells whether the file was loaded.
    bool load(const QString& path) {
        dialogs.answerOpenFile(pelmo::ui::FileChoice{path, 1});
        return loadDayFile(data, file);
    }
    // The assertion checks that addDay left PersonDay positioned on the new day, since loads go
    // into the current day.
    void newDay(const QDate& day) {
        addDay(day);
        ASSERT_EQ(data.PersonDay.fieldByName("Day").asDate(), day);
    }
    // The QFile closes when the function returns, so the bytes are on disk before a load opens the
    // path.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    // Working table passed to both saveDayFile and loadDayFile.
    memdata::MemTable file{"dxMemFile"};
};

TEST_F(DayFileTest, ADaySavedOnTheSeventhLoadsIntoTheNinthAtTheSameTimes) {
    // Removing the folder makes the save create it, which the folder check below relies on.
    QDir(folder.filePath("MealDays")).removeRecursively();
    const QString path = save("ann.bin");
    ASSERT_EQ(path, folder.filePath("MealDays/ann.bin"));
    const pelmo::ui::FileDialogOptions asked = dialogs.lastFileOptions();
    // The suggested name combines the person and the day, with the month written as a word.
    EXPECT_EQ(asked.fileName, "Ann_MealDay_2024-Mar-07.bin");
    EXPECT_EQ(QDir(asked.folder).canonicalPath(), QDir(folder.filePath("MealDays")).canonicalPath())
        << "made when missing";
    EXPECT_EQ(asked.filter, "A day's meal file (*.bin)|*.bin");
    EXPECT_TRUE(asked.overwritePrompt);
    EXPECT_EQ(said().last(), "File has been saved to " + path);

    // Keys of the Seventh's rows, so loaded rows can be shown to get fresh keys rather than reuse
    // these.
    std::set<int> sourceKeys;
    for (data.Meals.first(); !data.Meals.eof(); data.Meals.next())
        sourceKeys.insert(data.Meals.fieldByName("Key_Autoinc").asInteger());
    newDay(Ninth);
    const QVariant ninthKey = data.PersonDay.value("AutoIncKey");
    dialogs.clearLog();
    // Reset so that the count after the load shows exactly one totals request.
    mainWindow.dototals = 0;
    EXPECT_TRUE(load(path));
    EXPECT_EQ(said(), QStringList{"Loading the file " + path + " is now complete"});
    // The dates move to the Ninth while the clock times, seconds included, stay as saved.
    EXPECT_EQ(foods(), (QStringList{"2024-03-09|1 Breakfast|07:45:10|oatmeal|5", "2024-03-09|3 Dinner|18:05:00|fish|22"}));
    EXPECT_EQ(mainWindow.dototals, 1);
    for (data.Meals.first(); !data.Meals.eof(); data.Meals.next()) {
        // Every loaded row points at the Ninth's PersonDay key and carries the Ninth as its day.
        EXPECT_EQ(data.Meals.value("PerDayKey"), ninthKey);
        EXPECT_EQ(data.Meals.fieldByName("Day").asDate(), Ninth);
        EXPECT_FALSE(sourceKeys.count(data.Meals.fieldByName("Key_Autoinc").asInteger()));
    }

    // The file as written: the header, every column of Meals in its order, one row per food.
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The written file is read back with the local decoder, so the format is checked apart from
    // the loader.
    const DecodedImage image = decode(written.readAll());
    EXPECT_EQ(image.magic, "Ver");
    EXPECT_EQ(image.version, 1.91);
    QStringList mealsColumns;
    // Meals' field order is the column order the file must carry.
    for (int i = 0; i < data.Meals.fieldCount(); ++i)
        mealsColumns << data.Meals.field(i).name();
    EXPECT_EQ(image.columns, mealsColumns);
    EXPECT_EQ(image.rows, 2);
    EXPECT_TRUE(image.endsCleanly);
}

// The Ninth has no foods, so its file has the full column table but no rows; loading it into the
// Seventh adds nothing and still reports completion.
TEST_F(DayFileTest, AnEmptyDayGivesAFileThatAddsNothing) {
    newDay(Ninth);
    const QString path = save("empty.bin");
    ASSERT_FALSE(path.isEmpty());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const DecodedImage image = decode(written.readAll());
    EXPECT_EQ(image.columns.size(), data.Meals.fieldCount());
    EXPECT_EQ(image.rows, 0);

    // locate moves PersonDay back to the Seventh so the load targets a day that has foods.
    ASSERT_TRUE(data.PersonDay.locate("Day", Seventh));
    const QStringList before = foods();
    dialogs.clearLog();
    EXPECT_TRUE(load(path));
    EXPECT_EQ(said(), QStringList{"Loading the file " + path + " is now complete"});
    EXPECT_EQ(foods(), before);
}

// Loading matches columns by name: a file with six of Meals' columns fills those and leaves every
// other column of the new row null.
TEST_F(DayFileTest, AnOlderFileWithFewerNutrientColumnsLeavesTheRestEmpty) {
    memdata::MemTable older;
    const auto def = [](const char* name, db::FieldType type, int size = 0) {
        db::FieldDef d;
        d.name = name;
        d.type = type;
        d.size = size;
        return d;
    };
    older.setFieldDefs({def("Meal", db::FieldType::String, 20), def("Time", db::FieldType::DateTime),
                        def("Food", db::FieldType::String, 60), def("Amount", db::FieldType::Float),
                        def("Unit", db::FieldType::String, 20), def("Protein_g", db::FieldType::Float)});
    older.open();
    older.append();
    older.setValue("Meal", "2 Lunch");
    older.setValue("Time", QDateTime(Seventh, QTime(12, 0), Qt::UTC));
    older.setValue("Food", "soup");
    older.setValue("Amount", 2.0);
    older.setValue("Unit", "bowl");
    older.setValue("Protein_g", 9.0);
    older.post();
    const QString path = folder.filePath("older.bin");
    older.saveImageFile(path);

    newDay(Ninth);
    EXPECT_TRUE(load(path));
    ASSERT_EQ(foods(), QStringList{"2024-03-09|2 Lunch|12:00:00|soup|9"});
    EXPECT_EQ(data.Meals.fieldByName("Unit").asString(), "bowl");
    for (const char* missing : {"Grams_g", "Fat_Total_Lipids_g", "Calcium_mg", "Source"})
        EXPECT_TRUE(data.Meals.fieldByName(missing).isNull()) << missing;
}

TEST_F(DayFileTest, FilesThatAreNotWholeDaysAreRefusedAndChangeNothing) {
    // A file from a real save, later cut short by 20 bytes to give a truncated case.
    const QString saved = save("good.bin");
    QFile good(saved);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray goodBytes = good.readAll();

    // A day of one food at a meal that is a totals row's name.
    memdata::MemTable goals;
    // Same columns as Meals; the second row uses GOALS as its meal, which the loader must refuse
    // by row number and food name.
    goals.copyStructure(data.Meals);
    goals.open();
    for (const char* meal : {"1 Breakfast", "GOALS"}) {
        goals.append();
        goals.setValue("Meal", meal);
        goals.setValue("Food", "candy");
        goals.post();
    }
    goals.saveImageFile(folder.filePath("goals.bin"));
    // The same table with the second row moved to a normal meal and its food cleared, saved as a
    // second file whose row 2 has no food.
    goals.last();
    goals.edit();
    goals.setValue("Meal", "2 Lunch");
    goals.setValue("Food", QVariant());
    goals.post();
    goals.saveImageFile(folder.filePath("nofood.bin"));
    // A favorites file: foods, but in no meal.
    memdata::MemTable favorites;
    // A favorites table has a Food column but no meal, so the loader must refuse it as not a day.
    favorites.copyStructure(data.Favorites);
    favorites.open();
    favorites.append();
    favorites.setValue("Person", "Ann");
    favorites.setValue("Food", "milk");
    favorites.post();
    favorites.saveImageFile(folder.filePath("favorites.bin"));

    // A valid magic and version, to which the raw cases append handmade column tables and row
    // bytes.
    const QByteArray header = QByteArray("Ver") + QByteArray::fromHex("8FC2F5285C8FFE3F");
    // Structural faults share this message; only the row checks name a 1-based row and, where
    // known, its food.
    const QString notADay = "This is not a valid meal day file. Nothing was loaded.";
    const struct {
        const char* name;
        QString path;
        QString message;
    } cases[] = {
        {"junk", writeFile("junk.bin", "these are not the bytes of a day"), notADay},
        {"empty file", writeFile("empty.bin", ""), notADay},
        {"cut short", writeFile("cut.bin", goodBytes.left(goodBytes.size() - 20)), notADay},
        {"hostile column count", writeFile("count.bin", header + QByteArray::fromHex("FFFFFF7F")), notADay},
        {"hostile text length",
         writeFile("text.bin", header + QByteArray::fromHex("01000000" "1E000000" "0100" "0500" "466F6F64" "00"
                                                            "01" "FFFFFF7F" "6162")),
         notADay},
        {"columns of something else",
         writeFile("key.bin", header + QByteArray::fromHex("01000000" "04000000" "0300" "0400" "4B6579" "00"
                                                           "01" "07000000")),
         notADay},
        {"no food column",
         writeFile("nofoodcolumn.bin", header + QByteArray::fromHex("01000000" "14000000" "0100" "0500" "4D65616C"
                                                                    "00" "01" "03000000" "616263")),
         notADay},
        {"a favorites file", folder.filePath("favorites.bin"), notADay},
        {"a totals row's meal", folder.filePath("goals.bin"),
         "Row 2 of the file (candy) has the meal name \"GOALS\", which cannot hold foods. Nothing was loaded."},
        {"a row without food", folder.filePath("nofood.bin"), "Row 2 of the file has no food. Nothing was loaded."},
    };
    // Taken once; each refused case must leave the day's foods exactly as they were.
    const QStringList before = foods();
    for (const auto& c : cases) {
        // Labels any failure inside the loop with the case name.
        SCOPED_TRACE(c.name);
        dialogs.clearLog();
        EXPECT_FALSE(load(c.path));
        EXPECT_EQ(said(), QStringList{c.message});
        EXPECT_EQ(foods(), before);
    }
}

// Five foods are loaded and the third fails to post, so two rows already posted must be removed
// again and the day's state restored.
TEST_F(DayFileTest, AFoodThatCannotBePostedLeavesTheDayAsItWas) {
    memdata::MemTable five;
    five.copyStructure(data.Meals);
    five.open();
    for (int i = 1; i <= 5; ++i) {
        five.append();
        five.setValue("Meal", "2 Lunch");
        five.setValue("Time", QDateTime(Seventh, QTime(12, i), Qt::UTC));
        five.setValue("Food", QStringLiteral("food %1").arg(i));
        five.post();
    }
    const QString path = folder.filePath("five.bin");
    five.saveImageFile(path);

    const QStringList before = foods();
    // Throws from beforePost only for the third food; the subscription object is kept in failing
    // for the rest of the test.
    const db::Subscription failing = data.Meals.on.beforePost.subscribe([](db::DataSet& ds) {
        if (ds.fieldByName("Food").asString() == "food 3") throw db::Error("disk full");
    });
    // Reset so the single totals request after the failed load can be counted.
    mainWindow.dototals = 0;
    EXPECT_FALSE(load(path));
    EXPECT_EQ(said(), QStringList{"Could not load food 3"});
    EXPECT_EQ(foods(), before) << "the two foods posted before are gone again";
    EXPECT_FALSE(data.Meals.editing());
    EXPECT_EQ(mainWindow.dototals, 1);
    EXPECT_EQ(data.SuppressTotals, 0);
    EXPECT_FALSE(data.Meals.controlsDisabled());
}

// addPerson leaves a person with no current day, so both operations must refuse with one message;
// for save, refusal is an empty path.
TEST_F(DayFileTest, SaveAndLoadNeedADay) {
    addPerson("Cy");
    for (const auto& run : {std::function<bool()>([&] { return !saveDayFile(data, file).isEmpty(); }),
                            std::function<bool()>([&] { return loadDayFile(data, file); })}) {
        // The log is cleared for each operation so each gives exactly one message.
        dialogs.clearLog();
        EXPECT_FALSE(run());
        ASSERT_EQ(said().size(), 1);
        EXPECT_TRUE(said()[0].startsWith("There is no current day."));
    }
}

} // namespace
