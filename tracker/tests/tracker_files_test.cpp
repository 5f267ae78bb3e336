/*
 * Tests for saving tracker tables to files and loading them into another person's tables. Export
 * writes one table image per checked kind through the save dialog. Import reads each chosen file,
 * checks its tag against the kind, asks before loading, and adds either every row or none.
 * readIndependently checks the image layout byte by byte, and olderImage builds files in older
 * column layouts. The remaining tests feed cut, random, oversized and mutated files and check that
 * each is refused with a message and leaves the table as it was.
 */
#include "tracker/tracker_files.h"

#include "tracker/tracker_files_dialog.h"
#include <QCheckBox>
#include <QPushButton>

#include "platform/memdata/table_image.h"
#include "platform/ui/program_folder.h"
#include "testsupport/peak_memory.h"
#include "tracker_fixture.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>
#include <cstring>

namespace pelmo::tracker::test {
namespace {

using Checked = std::array<bool, TrackerFileCount>;
// Indices into trackerFileKinds() and into a Checked mask; they must follow the order of that
// list, which the loops over all nine kinds rely on.
constexpr int Weights = 0, Measurements = 2, BloodPress = 3, Exercise = 5, Vitalog = 8;

// Builds a mask with only the given kinds checked; for example, only({0, 3}) checks Weights and
// BloodPress.
Checked only(std::initializer_list<int> kinds) {
    Checked checked{};
    for (int kind : kinds)
        checked[size_t(kind)] = true;
    return checked;
}

class TrackerFilesTest : public TrackerFixture {
protected:
    // Files live in the fixture's folder; choose and saveAs queue the answer that the next open or
    // save dialog gets.
    QString path(const QString& name) { return QDir(folder->path()).filePath(name); }
    void choose(const QString& file) { dialogs.answerOpenFile(ui::FileChoice{path(file), 1}); }
    void saveAs(const QString& file) { dialogs.answerSaveFile(ui::FileChoice{path(file), 1}); }
    void write(const QString& file, const QByteArray& bytes) {
        QFile out(path(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // The table's rows as text, without the columns a load makes its own.
    QStringList rows(db::Table& table) {
        // Names are matched ignoring case, so a column that differs from a listed name only in
        // case is skipped as well.
        static const QStringList own{"PersonKey", "MasterKey", "Person", "PersonName", "Measure", "AutoInc",
                                     "AutoIncKey", "Key"};
        QStringList rows;
        for (table.first(); !table.eof(); table.next()) {
            QStringList values;
            for (int i = 0; i < table.fieldCount(); ++i)
                if (!own.contains(table.field(i).name(), Qt::CaseInsensitive))
                    values << table.field(i).name() + "=" + table.field(i).asString();
            rows << values.join(", ");
        }
        // The cursor goes back to the first row, so that later value() calls read it.
        table.first();
        return rows;
    }
    // The measure defaults to Metric; an English person gets Pounds and in.
    void addPerson(const char* name, const char* measure = "Metric") {
        add(dm->PersonDB, {{"Person", name}, {"Preferred_Measure", measure}});
    }
};

TEST_F(TrackerFilesTest, EveryTableGoesToAnotherPersonWithItsRowsAsTheyWere) {
    addWorkedExamplePerson();
    const QDate day(2024, 3, 5);
    // Times are in UTC, so no local-zone conversion applies.
    const QDateTime at(day, QTime(7, 30), Qt::UTC);
    add(dm->Weights, {{"Date", day}, {"GoalWeight", 75.0}, {"ActualWeight", 80.5}, {"Notes", "morning"}});
    add(dm->Ketosis, {{"Date", day}, {"Time", at}, {"mg/dL", 1.5}});
    add(dm->Measurements, {{"Date", day}, {"Height", 178.0}, {"Waist", 85.0}});
    add(dm->BloodPress, {{"Date", day}, {"Time", at}, {"Systolic", 120.0}, {"Diastolic", 80.0}});
    add(dm->Cholesterol, {{"Date", day}, {"LDL", 3.1}, {"HDL", 1.2}});
    add(dm->Exercise, {{"Date", day}, {"Time", at}, {"Exercise", "Cycling"}, {"METS", 8.0}, {"Calories_Burned", 300.0}});
    add(dm->BloodGlucose, {{"Date", day}, {"Time", at}, {"Reading", 5.4}, {"Measure", "mmol/L"}});
    add(dm->Medications, {{"Date", day}, {"Time", at}, {"Medication", "Aspirin"}, {"Medication_Amount", 81.0}});
    add(dm->Vitalog, {{"Date", day}, {"Time", at}, {"Field_Name", "Energy"}, {"Number", 7.0}});

    const auto& kinds = trackerFileKinds();
    std::vector<QStringList> before;
    // Each kind's rows are recorded before export, and one save answer is queued per kind, in kind
    // order, named by its tag.
    for (const TrackerFileKind& kind : kinds) {
        before.push_back(rows(dm.get()->*kind.table));
        saveAs(QString::fromLatin1(kind.tag) + ".bin");
    }
    QString startFolder;
    exportTrackerFiles(*dm, only({0, 1, 2, 3, 4, 5, 6, 7, 8}), startFolder);
    // All nine save dialogs were used, with no answer left over.
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    EXPECT_TRUE(dialogs.texts().contains("Sam's Blood Pressure table has been saved to " + path("bloodpressure.bin") +
                                         "\r1 records were saved."));
    // The folder of the last save comes back in startFolder, ready for the next dialog.
    EXPECT_EQ(startFolder, folder->path());

    addPerson("Ann", "English");
    dialogs.clearLog();
    // One open answer and one Yes to the load question are queued per kind.
    for (const TrackerFileKind& kind : kinds) {
        choose(QString::fromLatin1(kind.tag) + ".bin");
        dialogs.answerYes();
    }
    EXPECT_TRUE(importTrackerFiles(*dm, only({0, 1, 2, 3, 4, 5, 6, 7, 8})));
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    EXPECT_TRUE(dialogs.texts().contains("Do you want to load Sam's blood pressure file starting with Tue, "
                                         "2024-Mar-05 into 's blood pressure table?"));
    for (size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kinds[i].caption);
        db::Table& table = dm.get()->*kinds[i].table;
        // Apart from the columns a load sets itself, each row comes back unchanged, now belonging
        // to Ann.
        EXPECT_EQ(rows(table), before[i]);
        ASSERT_EQ(table.recordCount(), 1);
        EXPECT_EQ(table.value(table.findField("Person") ? "Person" : "PersonName").toString(), "Ann");
    }
    // The loaded rows take the new person's measure: English gives Pounds and in.
    EXPECT_EQ(dm->Weights.value("Measure").toString(), "Pounds");
    EXPECT_EQ(dm->Measurements.value("Measure").toString(), "in");
    // Each row has a key of its own, not the file's.
    EXPECT_EQ(count("Weights", "AutoInc = 1"), 1);
    EXPECT_EQ(count("Weights"), 2);
}

// Reads a one-row image by the published layout alone: the header, the descriptors and the values.
struct IndependentImage {
    // The name, type code and declared size of each column, in file order; row holds the single
    // row's values, null where the presence byte is zero.
    QStringList names;
    QList<qint16> codes;
    QList<qint32> sizes;
    QVariantList row;
};
// Walks the bytes in order: the three-byte Ver marker, an eight-byte version and a 32-bit column
// count. Each column then has a 32-bit size, a 16-bit type code, a 16-bit name length that counts
// a terminating byte, and the name. All numbers are little-endian.
IndependentImage readIndependently(const QByteArray& bytes) {
    IndependentImage image;
    const char* p = bytes.constData();
    EXPECT_EQ(QByteArray(p, 3), "Ver");
    p += 3;
    double version = 0;
    std::memcpy(&version, p, 8);
    // The version is read raw as a double and must equal 1.91 exactly.
    EXPECT_EQ(version, 1.91);
    p += 8;
    const qint32 columns = qFromLittleEndian<qint32>(p);
    p += 4;
    for (int i = 0; i < columns; ++i) {
        image.sizes << qFromLittleEndian<qint32>(p);
        image.codes << qFromLittleEndian<qint16>(p + 4);
        const qint16 length = qFromLittleEndian<qint16>(p + 6);
        // The name is read without its terminator, hence length - 1; the next column starts 8 +
        // length bytes on.
        image.names << QString::fromLatin1(p + 8, length - 1);
        p += 8 + length;
    }
    for (int i = 0; i < columns; ++i) {
        // Each value starts with a presence byte.
        const bool present = *p++ != 0;
        switch (image.codes[i]) {
        case 1: { // text: a count and the characters
            // A missing text has no count or characters after its presence byte.
            if (!present) {
                image.row << QVariant();
                break;
            }
            const qint32 n = qFromLittleEndian<qint32>(p);
            image.row << QString::fromLatin1(p + 4, n);
            p += 4 + n;
            break;
        }
        case 3:
        case 12:
        case 9: // whole numbers and days since day zero (0001-01-01 is day 1)
            // Fixed-width values take their bytes whether present or not, so p moves on either
            // way.
            image.row << (present ? QVariant(qFromLittleEndian<qint32>(p)) : QVariant());
            p += 4;
            break;
        case 6: {
            double value = 0;
            std::memcpy(&value, p, 8);
            image.row << (present ? QVariant(value) : QVariant());
            p += 8;
            break;
        }
        default:
            ADD_FAILURE() << "unexpected type " << image.codes[i];
        }
    }
    // The reader must stop exactly at the end of the file, with no bytes left over and none
    // missing.
    EXPECT_EQ(p, bytes.constData() + bytes.size());
    return image;
}

TEST_F(TrackerFilesTest, AOneRowWeightsFileHoldsTheTablesColumnsAndTheRow) {
    addWorkedExamplePerson();
    add(dm->Weights, {{"Date", QDate(2024, 3, 5)}, {"GoalWeight", 75.0}, {"ActualWeight", 80.5}, {"Notes", "am"}});
    const IndependentImage image = readIndependently(trackerFileBytes(dm->Weights));
    // Nine columns in table order, each with its type code and declared size: Person 30, Measure
    // 10, Notes 80, filetype 20.
    EXPECT_EQ(image.names, (QStringList{"PersonKey", "Date", "Person", "GoalWeight", "ActualWeight", "AutoInc",
                                        "Measure", "Notes", "filetype"}));
    EXPECT_EQ(image.codes, (QList<qint16>{3, 9, 1, 6, 6, 12, 1, 1, 1}));
    EXPECT_EQ(image.sizes, (QList<qint32>{4, 4, 30, 8, 8, 4, 10, 80, 20}));
    // 2024-03-05 is stored as a day count, AutoInc is 1, Kilograms follows the person's measure,
    // and filetype holds the weights tag.
    EXPECT_EQ(image.row, (QVariantList{dm->PersonDB.value("Key").toInt(), 738'950, "Sam", 75.0, 80.5, 1,
                                       "Kilograms", "am", "weights"}));
}

TEST_F(TrackerFilesTest, AFileIsTakenByItsTagInAnyCaseAndRefusedForAnotherKind) {
    addWorkedExamplePerson();
    add(dm->Weights, {{"Date", QDate(2024, 3, 5)}, {"ActualWeight", 80.0}});
    add(dm->Measurements, {{"Date", QDate(2024, 3, 5)}, {"Height", 178.0}});
    saveAs("w.bin");
    saveAs("m.bin");
    QString start;
    exportTrackerFiles(*dm, only({Weights, Measurements}), start);
    // Another installation wrote the tag in capitals.
    {
        QFile file(path("w.bin"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // Exactly one occurrence is replaced with a word of the same length, so only the tag
        // changes and the file keeps its size.
        ASSERT_EQ(bytes.count("weights"), 1);
        bytes.replace("weights", "Weights");
        file.seek(0);
        file.write(bytes);
    }
    addPerson("Ann", "English");
    dialogs.clearLog();
    choose("m.bin");
    // A measurements file chosen for Weights is refused by its tag; the message names both kinds,
    // and nothing is added.
    EXPECT_FALSE(importTrackerFiles(*dm, only({Weights})));
    EXPECT_EQ(dialogs.texts().last(), "This is not a valid weight file. It is a measurements file. Exiting now...");
    EXPECT_EQ(count("Weights"), 1);

    choose("w.bin");
    dialogs.answerYes();
    // The capitalised tag is accepted, and the row goes to Ann in Pounds.
    EXPECT_TRUE(importTrackerFiles(*dm, only({Weights})));
    EXPECT_EQ(count("Weights", "Person = 'Ann' and Measure = 'Pounds' and ActualWeight = 80"), 1);
}

// An image written in the columns of `defs`, `timeOfDay` holding a time of day alone.
QByteArray olderImage(const std::vector<db::FieldDef>& defs, const std::vector<QVariant>& row,
                      const QString& timeOfDay = {}) {
    // The columns are made from the field definitions, so the header matches what the writer gives
    // each type.
    std::vector<memdata::ImageColumn> columns;
    for (const db::FieldDef& def : defs)
        columns.push_back(memdata::imageColumn(def));
    QByteArray bytes;
    memdata::ImageWriter writer(bytes, columns);
    writer.writeRow(row);
    if (!timeOfDay.isEmpty()) {
        // Written as a whole number of milliseconds, as the time of day is; its code says what it is.
        const QByteArray name = timeOfDay.toLatin1() + '\0';
        // In each descriptor the code sits 4 bytes in and the name 8 bytes in, so the code lies 4
        // bytes before the name that is found. The name is searched for with its terminating byte,
        // so a longer name with the same start does not match.
        const qsizetype at = bytes.indexOf(name);
        qToLittleEndian<qint16>(memdata::ImageCode::Time, bytes.data() + at - 4);
    }
    return bytes;
}

TEST_F(TrackerFilesTest, OlderExerciseAndVitalogFilesAreConverted) {
    using db::FieldType;
    addWorkedExamplePerson();
    const QDate day(2011, 6, 1);
    // An exercise file with Exertion_Factor in place of METS and Calories_Burned as text, here a
    // text that is no number.
    write("ex.bin", olderImage({{"Autoinc", FieldType::AutoInc}, {"PersonKey", FieldType::Integer},
                                {"Date", FieldType::Date}, {"Time", FieldType::DateTime},
                                {"Person", FieldType::String, 30}, {"Exercise", FieldType::String, 50},
                                {"DurationInMinutes", FieldType::Integer}, {"Exertion_Factor", FieldType::Float},
                                {"Calories_Burned", FieldType::String, 50}, {"filetype", FieldType::String, 20}},
                               {7, 99, day, QDateTime(day, QTime(6, 0), Qt::UTC), "Old Sam", "Walking", 30, 0.04,
                                "abc", "exercise"}));
    choose("ex.bin");
    dialogs.answerYes();
    EXPECT_TRUE(importTrackerFiles(*dm, only({Exercise})));
    // The calories that cannot be converted give a message, and the row still loads with
    // Calories_Burned null.
    EXPECT_TRUE(dialogs.texts().contains("Could not convert strToFloat on calories burned."));
    EXPECT_TRUE(dialogs.texts().contains(
        "Do you want to load Old Sam's exercise file starting with Wed, 2011-Jun-01 into Sam's exercise table?"));
    ASSERT_EQ(dm->Exercise.recordCount(), 1);
    // Exertion_Factor 0.04 arrives as METS 5.0.
    EXPECT_DOUBLE_EQ(dm->Exercise.value("METS").toDouble(), 5.0);
    EXPECT_TRUE(dm->Exercise.fieldByName("Calories_Burned").isNull());
    // The converted row gets a filetype of its own, exercise115.
    EXPECT_EQ(dm->Exercise.value("filetype").toString(), "exercise115");

    // A Vitalog file whose Time is a millisecond count, marked with the Time code by olderImage.
    write("vlg.bin", olderImage({{"Key", FieldType::AutoInc}, {"MasterKey", FieldType::Integer},
                                 {"Date", FieldType::Date}, {"Time", FieldType::Integer},
                                 {"Field_Name", FieldType::String, 30}, {"Number", FieldType::Float},
                                 {"filetype", FieldType::String, 20}, {"Person", FieldType::String, 30}},
                                {3, 99, day, QTime(7, 30).msecsSinceStartOfDay(), "Energy", 6.0, "vitalog", "Old Sam"},
                                "Time"));
    choose("vlg.bin");
    dialogs.answerYes();
    EXPECT_TRUE(importTrackerFiles(*dm, only({Vitalog})));
    ASSERT_EQ(dm->Vitalog.recordCount(), 1);
    // The time of day is joined to the row's Date: 07:30 UTC on 1 June 2011.
    EXPECT_EQ(dm->Vitalog.fieldByName("Time").asDateTime(), QDateTime(day, QTime(7, 30), Qt::UTC));
    EXPECT_EQ(dm->Vitalog.value("filetype").toString(), "vitalog116");
    // The row takes the current person's name, not Old Sam.
    EXPECT_EQ(dm->Vitalog.value("Person").toString(), "Sam");
}

TEST_F(TrackerFilesTest, AFileCutShortOrOfRandomBytesIsRefusedWithNothingAdded) {
    addWorkedExamplePerson();
    add(dm->Weights, {{"Date", QDate(2024, 3, 5)}, {"ActualWeight", 80.0}, {"Notes", "a long enough note"}});
    const QByteArray whole = trackerFileBytes(dm->Weights);
    // A file cut five bytes short of its end.
    write("cut.bin", whole.left(whole.size() - 5));
    QByteArray noise(4096, '\0');
    // The generator is seeded, so the random bytes are the same on each run.
    QRandomGenerator rng(7);
    for (char& c : noise)
        c = char(rng.bounded(256));
    // The noise sits behind the right marker, so it passes the first check and must be refused
    // later.
    write("noise.bin", "Ver" + noise);
    for (const char* file : {"cut.bin", "noise.bin"}) {
        SCOPED_TRACE(file);
        dialogs.clearLog();
        choose(file);
        EXPECT_FALSE(importTrackerFiles(*dm, only({Weights})));
        EXPECT_EQ(dialogs.texts().last(), "Could not load the weight table into the mem table.\rThis is not a "
                                          "valid weight file. Please select another file to load");
        // Neither file adds a row; the single weight stays.
        EXPECT_EQ(count("Weights"), 1);
    }
}

TEST_F(TrackerFilesTest, AFileOfMoreRowsThanMemoryCanHoldIsRefusedBeforeTheyAreRead) {
    addWorkedExamplePerson();
    add(dm->Weights, {{"Date", QDate(2024, 3, 5)}, {"ActualWeight", 80.0}});
    // One text column and ten million rows of one byte each (a null value): each row would take
    // some hundred bytes once read.
    QByteArray bytes;
    { memdata::ImageWriter head(bytes, {{"Notes", memdata::ImageCode::String, 80}}); }
    // 10 << 20 gives 10,485,760 rows, the count the message must show. Each appended zero byte is
    // one row: a presence byte saying null, with nothing after it.
    const qsizetype rows = 10 << 20;
    bytes.append(rows, '\0');
    write("huge.bin", bytes);
    choose("huge.bin");
    // peakMemory runs the import and reports its peak use; the import must refuse the file and
    // give the row count in its message.
    const qint64 peak = pelmo::test::peakMemory([&] { EXPECT_FALSE(importTrackerFiles(*dm, only({Weights}))); });
    EXPECT_TRUE(dialogs.texts().last().startsWith(
        "Could not load the weight table into the mem table.\rThis is not a valid weight file. Please select another "
        "file to load\rThe table image is too large to load: its 10485760 rows would take"))
        << dialogs.texts().last().toStdString();
    EXPECT_EQ(count("Weights"), 1);
    // The file itself, a copy of it at most, and nothing for its rows.
    if (peak >= 0) {
        EXPECT_LT(peak, 2 * bytes.size() + (16 << 20));
    }
}

// Damaged files of every layout, made from good ones by a seeded series of mutations, are each
// taken whole or refused with a message, never read past their end or half loaded. Under the
// sanitizers this is the loaders' fuzzing.
TEST_F(TrackerFilesTest, MutatedFilesAreTakenWholeOrRefusedWithAMessage) {
    using db::FieldType;
    addWorkedExamplePerson();
    const QDate day(2024, 3, 5);
    const QDateTime at(day, QTime(7, 30), Qt::UTC);
    add(dm->Weights, {{"Date", day}, {"GoalWeight", 75.0}, {"ActualWeight", 80.5}, {"Notes", "morning"}});
    add(dm->Weights, {{"Date", day.addDays(1)}, {"ActualWeight", 80.1}});
    add(dm->Exercise, {{"Date", day}, {"Time", at}, {"Exercise", "Cycling"}, {"METS", 8.0}, {"Calories_Burned", 300.0}});
    add(dm->BloodGlucose, {{"Date", day}, {"Time", at}, {"Reading", 5.4}, {"Measure", "mmol/L"}});
    add(dm->Vitalog, {{"Date", day}, {"Time", at}, {"Field_Name", "Energy"}, {"Number", 7.0}});
    struct Seed {
        int kind;
        QByteArray bytes;
    };
    // Makes a seed from the current export of one kind.
    const auto bytesOf = [&](int kind) { return trackerFileBytes(dm.get()->*trackerFileKinds()[size_t(kind)].table); };
    // Index 6 in trackerFileKinds, alongside the named constants above.
    constexpr int BloodGlucose = 6;
    // Four current layouts and two older ones, each a valid file to start from.
    const Seed seeds[] = {
        {Weights, bytesOf(Weights)},
        {Exercise, bytesOf(Exercise)},
        {BloodGlucose, bytesOf(BloodGlucose)},
        {Vitalog, bytesOf(Vitalog)},
        {Exercise, olderImage({{"Autoinc", FieldType::AutoInc}, {"Date", FieldType::Date},
                               {"Time", FieldType::DateTime}, {"Person", FieldType::String, 30},
                               {"Exertion_Factor", FieldType::Float}, {"Calories_Burned", FieldType::String, 50},
                               {"filetype", FieldType::String, 20}},
                              {7, day, at, "Old Sam", 0.04, "120", "exercise"})},
        {Vitalog, olderImage({{"Key", FieldType::AutoInc}, {"Date", FieldType::Date}, {"Time", FieldType::Integer},
                              {"Number", FieldType::Float}, {"filetype", FieldType::String, 20},
                              {"Person", FieldType::String, 30}},
                             {3, day, QTime(7, 30).msecsSinceStartOfDay(), 6.0, "vitalog", "Old Sam"}, "Time")},
    };

    // With a fixed seed each run mutates the same way, and the trace gives the mutated bytes in
    // base64 so that a failure can be run again.
    QRandomGenerator rng(20261215);
    const auto mutate = [&](QByteArray bytes) {
        // One to four damage steps, each at a random offset: flip one bit, set one byte from a
        // short list, write a 32-bit boundary value, cut the file there, repeat up to 15 bytes, or
        // delete up to 15 bytes.
        const int steps = 1 + int(rng.bounded(4));
        // The steps stop once the file is empty, since an empty file has no offset to pick.
        for (int step = 0; step < steps && !bytes.isEmpty(); ++step) {
            const qsizetype at = qsizetype(rng.bounded(quint32(bytes.size())));
            switch (rng.bounded(6)) {
            case 0: bytes[at] = char(bytes[at] ^ (1 << rng.bounded(8))); break;
            case 1: bytes[at] = "\x00\x01\x7f\x80\xff"[rng.bounded(5)]; break;
            case 2: { // a count or a length, as damage or a hostile writer leaves it
                const qint32 values[] = {0, -1, 1, 255, 256, 65535, 0x7fffffff, qint32(0x80000000)};
                if (at + 4 <= bytes.size()) qToLittleEndian(values[rng.bounded(8)], bytes.data() + at);
                break;
            }
            case 3: bytes.truncate(at); break;
            case 4: bytes.insert(at, bytes.mid(at, qsizetype(rng.bounded(16)))); break;
            default: bytes.remove(at, qsizetype(rng.bounded(16))); break;
            }
        }
        return bytes;
    };
    // 150 rounds of six seeds give 900 imports.
    constexpr int rounds = 150;
    for (int round = 0; round < rounds; ++round) {
        for (const Seed& seed : seeds) {
            const QByteArray bytes = mutate(seed.bytes);
            SCOPED_TRACE(QString("round %1, %2: %3").arg(round).arg(trackerFileKinds()[size_t(seed.kind)].caption,
                                                                      QString::fromLatin1(bytes.toBase64()))
                             .toStdString());
            db::Table& table = dm.get()->*trackerFileKinds()[size_t(seed.kind)].table;
            const int before = table.recordCount();
            write("mutated.bin", bytes);
            choose("mutated.bin");
            // Both possible questions are answered Yes in advance.
            dialogs.answerYes();
            dialogs.answerYes(); // rows already there go in again
            dialogs.clearLog();
            const bool loaded = importTrackerFiles(*dm, only({seed.kind}));
            // The questions were not asked when the file was refused before them.
            while (dialogs.pendingAnswers() > 0)
                dialogs.yesNo({});
            // Answers that were never asked for are drained, so they cannot leak into the next
            // round.
            ASSERT_EQ(dialogs.pendingAnswers(), 0);
            // Every import, loaded or refused, must say something.
            ASSERT_FALSE(dialogs.texts().isEmpty());
            // A load adds at least one row and a refusal adds none, so no file is half loaded.
            if (loaded)
                ASSERT_GT(table.recordCount(), before);
            else
                ASSERT_EQ(table.recordCount(), before);
        }
    }
}

TEST_F(TrackerFilesTest, ARowThatCannotBePostedTakesTheWholeFileBack) {
    addWorkedExamplePerson();
    add(dm->BloodPress, {{"Date", QDate(2024, 3, 5)}, {"Time", QDateTime(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC)}});
    add(dm->BloodPress, {{"Date", QDate(2024, 3, 6)}, {"Time", QDateTime(QDate(2024, 3, 6), QTime(8, 0), Qt::UTC)}});
    saveAs("bp.bin");
    QString start;
    exportTrackerFiles(*dm, only({BloodPress}), start);
    // Only the older reading is there already: the newer goes in first, then the older clashes.
    dm->BloodPress.last();
    // The last row is the older reading, so rows are kept newest first, and first() is the 6 March
    // reading that is then removed.
    ASSERT_EQ(dm->BloodPress.fieldByName("Date").asDate(), QDate(2024, 3, 5));
    dm->BloodPress.first();
    dm->BloodPress.remove();
    dialogs.clearLog();
    choose("bp.bin");
    dialogs.answerYes();
    // The 6 March row goes in, the 5 March row clashes, and the whole file is taken back, leaving
    // only the remaining reading.
    EXPECT_FALSE(importTrackerFiles(*dm, only({BloodPress})));
    EXPECT_EQ(dialogs.texts().last(), "Could not load 2024-03-05\rNo rows of the Blood Pressure file were loaded.");
    EXPECT_EQ(count("BloodPress"), 1);
}

// The same exercise file loaded twice would double every row: before rows that are there already
// (same date, time and values) go in again, the user is asked, and No adds only the rows that are
// new. Weights refuse a repeated day by their index, with the whole file, and ask nothing.
TEST_F(TrackerFilesTest, RowsAlreadyThereGoInAgainOnlyWhenTheUserSaysSo) {
    addWorkedExamplePerson();
    for (int day : {5, 6})
        add(dm->Exercise, {{"Date", QDate(2024, 3, day)},
                           {"Time", QDateTime(QDate(2024, 3, day), QTime(7, 30), Qt::UTC)},
                           {"Exercise", "Cycling"},
                           {"METS", 8.0},
                           {"DurationInMinutes", 30},
                           {"Calories_Burned", 300.0}});
    // One weight, saved to weights.bin to show that table's different rule.
    addWeight(QDate(2024, 3, 5), 80);
    saveAs("weights.bin");
    saveAs("exercise.bin");
    QString start;
    exportTrackerFiles(*dm, only({Weights, Exercise}), start);
    // The tail of the question, shared by every check below.
    const QString where = ", with the same date, time and values.\r\rDo you want to add them again?\r(No adds only "
                          "the rows that are not there yet.)";
    // One import of exercise.bin: Yes to loading, then again decides the answer to the question
    // about repeated rows.
    const auto load = [&](bool again) {
        dialogs.clearLog();
        choose("exercise.bin");
        dialogs.answerYes();
        if (again)
            dialogs.answerYes();
        else
            dialogs.answerNo();
        EXPECT_TRUE(importTrackerFiles(*dm, only({Exercise})));
        EXPECT_EQ(dialogs.pendingAnswers(), 0);
        return dialogs.texts();
    };

    // Both rows are already there and the answer is No, so nothing is added and the last message
    // says so.
    QStringList said = load(false);
    EXPECT_TRUE(said.contains("All 2 rows of this file are already in Sam's exercise table" + where));
    EXPECT_EQ(said.last(), "Nothing was loaded: every row of the file is already in Sam's exercise table.");
    EXPECT_EQ(count("exercise"), 2);

    // One row changed since the file was saved: the file's row of that day is new.
    dm->Exercise.locate("Date", QDate(2024, 3, 6));
    // At METS 9 the stored 6 March row no longer matches the file's row, so that file row counts
    // as new.
    change(dm->Exercise, {{"METS", 9.0}});
    said = load(false);
    EXPECT_TRUE(said.contains("1 of the 2 rows of this file is already in Sam's exercise table" + where));
    // No adds only the new row: 2 + 1 = 3, and the added row has the file's METS 8.
    EXPECT_EQ(count("exercise"), 3);
    EXPECT_EQ(count("exercise", "METS = 8 and Date = '2024-03-06'"), 1);

    said = load(true);
    EXPECT_TRUE(said.contains("All 2 rows of this file are already in Sam's exercise table" + where));
    // Yes adds both file rows again: 3 + 2 = 5.
    EXPECT_EQ(count("exercise"), 5);

    dialogs.clearLog();
    choose("weights.bin");
    dialogs.answerYes();
    // The weights import asks only the load question and is refused whole, because the day is
    // already there.
    EXPECT_FALSE(importTrackerFiles(*dm, only({Weights})));
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    EXPECT_EQ(dialogs.texts().last(), "Could not load 2024-03-05\rNo rows of the Weights file were loaded.");
    EXPECT_EQ(count("Weights"), 1);
}

TEST_F(TrackerFilesTest, AnExportSkipsAnEmptyTableAndACancelledDialogEndsTheImport) {
    addWorkedExamplePerson();
    add(dm->Exercise, {{"Date", QDate(2024, 3, 5)}, {"Exercise", "Cycling"}});
    add(dm->BloodPress, {{"Date", QDate(2024, 3, 5)}, {"Systolic", 120.0}});
    // The save dialog for Exercise is cancelled; Weights asks nothing because it is empty.
    dialogs.answerSaveFile(std::nullopt);
    QString start = "/elsewhere";
    exportTrackerFiles(*dm, only({Weights, Exercise}), start);
    EXPECT_EQ(dialogs.texts().first(), "There are no records in the Weight table to save. ");
    // With no save made, the ProgTrack folder is not created.
    EXPECT_FALSE(QDir(ui::ProgramFolder::filePath("ProgTrack")).exists());
    // The dialog starts in the folder passed in and offers the person's name and the table caption
    // as the file name.
    EXPECT_EQ(dialogs.lastFileOptions().folder, "/elsewhere");
    EXPECT_EQ(dialogs.lastFileOptions().fileName, "Sam Exercise");
    EXPECT_EQ(dialogs.lastFileOptions().title, "Saving Sam's Exercise table to a file");

    saveAs("bp.bin");
    exportTrackerFiles(*dm, only({BloodPress}), start);
    // A cancelled open dialog ends the whole import at its first kind, so the BloodPress file is
    // never asked for and its row is not added again.
    dialogs.answerOpenFile(std::nullopt);
    EXPECT_FALSE(importTrackerFiles(*dm, only({Weights, BloodPress})));
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    EXPECT_EQ(count("BloodPress"), 1);
}

TEST_F(TrackerFilesTest, TheDialogSavesTheCheckedTablesAndAsksForOneFirst) {
    addWorkedExamplePerson();
    add(dm->Weights, {{"Date", QDate(2024, 3, 5)}, {"ActualWeight", 80.0}});
    TrackerFilesDialog dialog(*dm, {});
    // With no box checked, cxButton1 (save) and cxButton4 (load) each refuse with a message.
    dialog.findChild<QPushButton*>("cxButton1")->click();
    dialog.findChild<QPushButton*>("cxButton4")->click();
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"You must select at least one item to save to file first.\rPick an item by clicking on it.",
                           "You must select at least one item to load.\rPick an item by clicking on it."}));
    dialog.findChild<QCheckBox*>("CheckBox1")->setChecked(true);
    saveAs("w.bin");
    dialog.findChild<QPushButton*>("cxButton1")->click();
    // The save dialog starts in the program's ProgTrack folder.
    EXPECT_EQ(dialogs.lastFileOptions().folder, ui::ProgramFolder::filePath("ProgTrack"));
    EXPECT_TRUE(QFile::exists(path("w.bin")));
    // CheckBox18 is the Vitalog box.
    EXPECT_EQ(dialog.findChild<QCheckBox*>("CheckBox18")->text(), "Vitalog");
}

} // namespace
} // namespace pelmo::tracker::test
