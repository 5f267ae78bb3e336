// The tracker files over 20,000 Vitalog rows of one person (years of daily items). Saving them
// (the rows read from the table file straight into a table image, written to the file) against a
// plain SELECT of the same rows written with the image writer; loading the file into another
// person (read, checked, every row inserted through the table layer in one transaction) against
// plain SQLite inserting the same rows into a copy of the table file in one transaction.
#include "datamodule/datamodule.h"
#include "platform/memdata/table_image.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "tools/mkdata/data_folder.h"
#include "tracker/tracker_files.h"

#include "bench/widget_bench_main.h"
#include "bench/against_plain.h"
#include "bench/timing.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>

namespace {

using namespace pelmo::bench;

// At seven rows a day this is 2858 days, from 2016-01-01 on.
constexpr int Rows = 20000;
// Position of the Vitalog file among the tracker file kinds.
constexpr int VitalogKind = 8; // in trackerFileKinds()

// Only the Vitalog entry is set, so export and import touch that one file.
std::array<bool, pelmo::tracker::TrackerFileCount> vitalogOnly() {
    std::array<bool, pelmo::tracker::TrackerFileCount> checked{};
    checked[VitalogKind] = true;
    return checked;
}

struct Setup {
    // Holds the data folder, the saved file and the plain copies; all go when the directory is
    // destroyed.
    QTemporaryDir dir;
    // Installed as a member initializer, before the constructor body makes the data module.
    pelmo::ui::ScriptedDialogs& dialogs = pelmo::ui::ScriptedDialogs::install();
    std::unique_ptr<DataModule> data;
    QString file;
    // Person keys; Ann owns the rows, Bob receives the loaded copy.
    qint64 ann = 0, bob = 0;

    Setup() {
        pelmo::mkdata::buildDataFolder(dir.filePath("data"), {pelmo::mkdata::defaultReferenceFolder(), true});
        // Set before the data module is made, so it finds the new data folder.
        pelmo::ui::ProgramFolder::setPath(dir.path());
        data = std::make_unique<DataModule>();
        for (const char* name : {"Ann", "Bob"}) {
            data->PersonDB.append();
            data->PersonDB.setValue("Person", name);
            data->PersonDB.post();
            (QLatin1String(name) == QLatin1String("Ann") ? ann : bob) = data->PersonDB.value("Key").toLongLong();
        }
        // Ann's items: seven a day for eight years, written by plain SQLite before the views read them.
        sqlite3* db = nullptr;
        sqlite3_open_v2(tableFile().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        // Activity type, notes, file type and person are the same literal text in every row.
        sqlite3_prepare_v2(db,
                           "INSERT INTO \"Vitalog\" (MasterKey, Date, Time, Activity_Type, Field_Name, Number, Notes, "
                           "filetype, Person) VALUES (?, ?, ?, 'Mood', ?, ?, 'a note of some length', 'vitalog116', "
                           "'Ann')",
                           -1, &st, nullptr);
        const QDate first(2016, 1, 1);
        for (int i = 0; i < Rows; ++i) {
            // i / 7 picks the day; i % 7 picks both the hour, 07 to 13, and the item name.
            const QDate day = first.addDays(i / 7);
            const QByteArray date = day.toString(Qt::ISODate).toUtf8();
            const QByteArray time = (day.toString(Qt::ISODate) + QStringLiteral(" %1:00:00.000").arg(7 + i % 7, 2, 10,
                                                                                                       QLatin1Char('0')))
                                        .toUtf8();
            const QByteArray field = QStringLiteral("Item %1").arg(i % 7).toUtf8();
            sqlite3_bind_int64(st, 1, ann);
            sqlite3_bind_text(st, 2, date.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, time.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 4, field.constData(), -1, SQLITE_TRANSIENT);
            // Numbers cycle 0 to 9.
            sqlite3_bind_double(st, 5, i % 10);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        // Re-read so the module's Vitalog view sees the rows written behind it.
        data->Vitalog.refresh();
        // Ann is the current person, so saving writes her rows.
        data->PersonDB.locate("Person", "Ann");
        file = dir.filePath("ann.bin");
        // Saved once here so the file exists before any load round.
        save();
    }
    ~Setup() {
        // The module goes before the program folder path is cleared.
        data.reset();
        pelmo::ui::ProgramFolder::setPath({});
    }
    QString tableFile() const { return dir.filePath("data/Vitalog.adt"); }

    // The dialog answers are queued before export runs: the file choice, then "yes" to the replace
    // question asked only when the file already exists.
    void save() {
        dialogs.answerSaveFile(pelmo::ui::FileChoice{file, 1});
        if (QFile::exists(file)) dialogs.answerYes(); // the last run's file is replaced
        QString folder;
        pelmo::tracker::exportTrackerFiles(*data, vitalogOnly(), folder);
        // Stops the whole run unless the saved count, 20000, was reported.
        if (!dialogs.texts().join("").contains("20000 records were saved.")) qFatal("the Vitalog file was not saved");
        // Cleared so the next check sees only the next run's texts.
        dialogs.clearLog();
    }
    void load() {
        // Bob is made current so the loaded rows go to him.
        data->PersonDB.locate("Person", "Bob");
        dialogs.answerOpenFile(pelmo::ui::FileChoice{file, 1});
        dialogs.answerYes();
        // A load that stops early would time nothing worth comparing.
        if (!pelmo::tracker::importTrackerFiles(*data, vitalogOnly())) qFatal("the Vitalog file did not load");
        dialogs.clearLog();
        // Ann is current again for the next save round.
        data->PersonDB.locate("Person", "Ann");
    }
    // Bob's rows go again, outside the timing.
    void dropBob() {
        // Deletes Bob's rows straight from the table file, then refreshes the module's view.
        sqlite3* db = nullptr;
        sqlite3_open_v2(tableFile().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, QStringLiteral("DELETE FROM \"Vitalog\" WHERE MasterKey = %1").arg(bob).toUtf8().constData(),
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        data->Vitalog.refresh();
    }

    // Ann's rows selected newest first, every column read into the image writer, the image written.
    double plainSelect() {
        // Timing covers opening the file as well as reading and writing.
        const auto start = Clock::now();
        sqlite3* db = nullptr;
        sqlite3_open_v2(tableFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           QStringLiteral("SELECT * FROM \"Vitalog\" WHERE MasterKey = %1 ORDER BY MasterKey DESC, "
                                          "Date DESC, Time DESC, Field_Name DESC")
                               .arg(ann)
                               .toUtf8()
                               .constData(),
                           -1, &st, nullptr);
        // One image column per field definition; SELECT * columns are read by the same index, so
        // both must be in the same order.
        std::vector<memdata::ImageColumn> columns;
        for (const db::FieldDef& def : data->Vitalog.fieldDefs())
            columns.push_back(memdata::imageColumn(def));
        QByteArray image;
        memdata::ImageWriter writer(image, columns);
        std::vector<QVariant> row(columns.size());
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < int(columns.size()); ++c) {
                // Null stays an empty value; Date and DateTime columns are parsed from text by
                // their image code; other text keeps its byte length; integers are 64-bit;
                // anything else is read as a double.
                const int type = sqlite3_column_type(st, c);
                if (type == SQLITE_NULL)
                    row[size_t(c)] = QVariant();
                else if (columns[size_t(c)].code == memdata::ImageCode::Date)
                    row[size_t(c)] = QDate::fromString(
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))), Qt::ISODate);
                else if (columns[size_t(c)].code == memdata::ImageCode::DateTime)
                    row[size_t(c)] = QDateTime::fromString(
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))),
                        QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
                else if (type == SQLITE_TEXT)
                    row[size_t(c)] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                       sqlite3_column_bytes(st, c));
                else if (type == SQLITE_INTEGER)
                    row[size_t(c)] = sqlite3_column_int64(st, c);
                else
                    row[size_t(c)] = sqlite3_column_double(st, c);
            }
            writer.writeRow(row);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        // The image goes to its own file, away from the tracker's saved file.
        QFile out(dir.filePath("plain.bin"));
        out.open(QIODevice::WriteOnly);
        out.write(image);
        out.close();
        return seconds(start);
    }

    // The same rows inserted by plain SQLite into a copy of the table file in one transaction.
    double plainInsert() {
        // The copy is made again each round, outside the timing, so every insert starts from the
        // same table.
        const QString copy = dir.filePath("plain.adt");
        QFile::remove(copy);
        QFile::copy(tableFile(), copy);
        const auto start = Clock::now();
        sqlite3* db = nullptr;
        sqlite3_open_v2(copy.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // WAL journal and NORMAL sync are set on the copy, then one transaction holds the read and
        // every insert.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* read = nullptr;
        sqlite3_prepare_v2(db,
                           QStringLiteral("SELECT Date, Time, Activity_Type, Field_Name, Number, Notes FROM "
                                          "\"Vitalog\" WHERE MasterKey = %1")
                               .arg(ann)
                               .toUtf8()
                               .constData(),
                           -1, &read, nullptr);
        // All of Ann's rows are read into memory first, every column as text, then inserted.
        std::vector<std::array<QByteArray, 6>> rows;
        while (sqlite3_step(read) == SQLITE_ROW) {
            std::array<QByteArray, 6> row;
            for (int c = 0; c < 6; ++c)
                row[size_t(c)] = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(read, c)),
                                            sqlite3_column_bytes(read, c));
            rows.push_back(row);
        }
        sqlite3_finalize(read);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO \"Vitalog\" (MasterKey, Date, Time, Activity_Type, Field_Name, Number, Notes, "
                           "filetype, Person) VALUES (?, ?, ?, ?, ?, ?, ?, 'vitalog116', 'Bob')",
                           -1, &st, nullptr);
        // Each row gets Bob's key, and the six text columns keep their exact byte lengths.
        for (const auto& row : rows) {
            sqlite3_bind_int64(st, 1, bob);
            for (int c = 0; c < 6; ++c)
                sqlite3_bind_text(st, c + 2, row[size_t(c)].constData(), int(row[size_t(c)].size()), SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return seconds(start);
    }
};

Setup& setup() {
    return sharedSetup<Setup>();
}

// 2.0 is this benchmark's ratio limit against the plain side.
void BM_SaveVitalogFile20000(benchmark::State& state) {
    Setup& s = setup();
    timeAgainstPlain(state, 2.0, [&] { s.save(); }, [&] { return s.plainSelect(); });
}

// The plain side first deletes Bob's rows from the last load, then inserts its own copy.
void BM_LoadVitalogFile20000(benchmark::State& state) {
    Setup& s = setup();
    timeAgainstPlain(state, 3.0, [&] { s.load(); }, [&] {
        s.dropBob();
        return s.plainInsert();
    });
}

} // namespace

// Three rounds each, in milliseconds.
BENCHMARK(BM_SaveVitalogFile20000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadVitalogFile20000)->Unit(benchmark::kMillisecond)->Iterations(3);
