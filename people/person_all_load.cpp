/*
 * Rebuilds one person from a person-all file. The first section is loaded into the shared
 * in-memory table and inserted as a new PersonDB row under the chosen name. Each later section is
 * then read into that table, or into a local one for the older exercise and Vitalog layouts, and
 * copied row by row into its target with the new person's key and name. loadDays records each new
 * day's AutoIncKey by date, and loadMeals looks every meal's date up there, so the days section
 * has to come before the meals it feeds. A refused row throws LoadStop with its table's message,
 * except on a locked table, whose db::Error is rethrown so that error surfaces instead.
 */
#include "people/person_all_load.h"

#include "common/data_file_dialog.h"
#include "datamodule/bulk_meal_change.h"
#include "datamodule/datamodule.h"
#include "datamodule/files/person_all_file.h"
#include "people/person_ops.h"
#include "platform/db/error.h"
#include "platform/db/row_write.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/dialogs.h"
#include "schema/columns.h"

#include <QHash>

namespace pelmo::people {

namespace {

using files::PeopleAllSection::Days;
using files::PeopleAllSection::Meals;
using files::TPeopleAllHead;
using ui::Dialogs;

// The sections after the person's that copy every column: the target, the column that takes the
// new person's key and the one that takes the name, the message of a refused row.
struct CopiedSection {
    qint32 id;
    // A pointer to member, so one static list serves any DataModule; loadCopied applies it to
    // data_.
    db::Table DataModule::*table;
    QLatin1String keyColumn;
    // Kept per entry because the column names differ: BloodGlucose keeps its name in PersonName,
    // and Vitalog keeps its key in MasterKey.
    QLatin1String nameColumn;
    const char* failure;
};
// copiedSection searches this list by section id. An id that is neither here nor among run's
// explicit cases is skipped.
const CopiedSection CopiedSections[] = {
    {files::PeopleAllSection::Weights, &DataModule::Weights, col::PersonKey, col::Person,
     "Could not post to the weights table while inserting."},
    {files::PeopleAllSection::Ketosis, &DataModule::Ketosis, col::PersonKey, col::Person,
     "Could not post to the ketosis table while inserting."},
    {files::PeopleAllSection::Measurements, &DataModule::Measurements, col::PersonKey, col::Person,
     "Could not post to the measurements table while inserting."},
    {files::PeopleAllSection::BloodPress, &DataModule::BloodPress, col::PersonKey, col::Person,
     "Could not post to the bloodpress table while inserting."},
    {files::PeopleAllSection::Cholesterol, &DataModule::Cholesterol, col::PersonKey, col::Person,
     "Could not post to the Cholesterol table while inserting."},
    {files::PeopleAllSection::Exercise, &DataModule::Exercise, col::PersonKey, col::Person,
     "Could not post to the Exercise table while inserting."},
    {files::PeopleAllSection::BloodGlucose, &DataModule::BloodGlucose, col::PersonKey, col::PersonName,
     "Could not post to the BloodGlucose table while inserting."},
    {files::PeopleAllSection::Medications, &DataModule::Medications, col::PersonKey, col::Person,
     "Could not post to the Medications table while inserting."},
    {files::PeopleAllSection::Vitalog, &DataModule::Vitalog, col::MasterKey, col::Person,
     "Could not post to the Vitalog table while inserting."},
    {files::PeopleAllSection::Favorites, &DataModule::Favorites, col::PersonKey, col::Person,
     "Could not post to the Favorites table while inserting."},
    {files::PeopleAllSection::Pictures, &DataModule::Pictures, col::PersonKey, col::Person,
     "Could not post to the Pictures table while inserting."},
};

// The older layouts' own columns.
std::vector<db::FieldDef> olderExerciseColumns() {
    using db::FieldType;
    // loadOlderExercise passes no target table to loadImage, so these definitions are the layout
    // the older exercise section is read into.
    return {{"Autoinc", FieldType::AutoInc},           {"PersonKey", FieldType::Integer},
            {"Date", FieldType::Date},                 {"Time", FieldType::DateTime},
            {"Person", FieldType::String, 30},         {"Exercise", FieldType::String, 50},
            {"DurationInMinutes", FieldType::Integer}, {"Exertion_Factor", FieldType::Float},
            {"Distance_Or_Weight", FieldType::String, 30}, {"Sets", FieldType::Integer},
            {"Reps", FieldType::Integer},              {"Heart_Rate", FieldType::Integer},
            {"Calories_Burned", FieldType::String, 50}, {"Notes", FieldType::String, 80},
            {"filetype", FieldType::String, 20}};
}
std::vector<db::FieldDef> olderVitalogColumns() {
    using db::FieldType;
    // Read the same way as the older exercise layout. loadOlderVitalog merges Date and this Time
    // into the target's single Time column.
    return {{"Key", FieldType::AutoInc},          {"MasterKey", FieldType::Integer},
            {"Date", FieldType::Date},            {"Time", FieldType::DateTime}, // time of day only
            {"Activity_Type", FieldType::String, 30}, {"Field_Name", FieldType::String, 30},
            {"Number", FieldType::Float},         {"Notes", FieldType::String, 60},
            {"filetype", FieldType::String, 20},  {"Person", FieldType::String, 30}};
}

// Pairs of a target column and the loaded column of the same name, the key columns left out.
using ColumnPairs = std::vector<std::pair<db::Field*, const db::Field*>>;
// Columns are paired by name through findField, so a column the file lacks keeps the insert's
// value. AutoInc columns are skipped so the target assigns its own keys, and the names in except
// are compared ignoring case.
ColumnPairs matchingColumns(db::DataSet& target, const db::DataSet& loaded, const QStringList& except = {}) {
    ColumnPairs pairs;
    for (int i = 0; i < target.fieldCount(); ++i) {
        db::Field& field = target.field(i);
        if (field.def().type == db::FieldType::AutoInc || except.contains(field.name(), Qt::CaseInsensitive))
            continue;
        if (const db::Field* from = loaded.findField(field.name())) pairs.emplace_back(&field, from);
    }
    return pairs;
}

// Null loaded values are not copied, so the target column keeps what insert() gave it instead of
// being set to null.
void copyPresent(const ColumnPairs& pairs) {
    for (const auto& [to, from] : pairs)
        if (!from->isNull()) to->setValue(from->value());
}

// Holds the state the sections share: key_ is set once the person is inserted, and days_ is filled
// by loadDays and read by loadMeals. One Loader serves one file.
class Loader {
public:
    Loader(DataModule& data, memdata::MemTable& dxMemAll, files::PersonAllFileReader& file,
           const QString& name, const QString& headPerson)
        : data_(data), dxMemAll_(dxMemAll), file_(file), name_(name), headPerson_(headPerson) {}

    void run() {
        // The first section is always taken as the person, whatever its TableID says.
        const TPeopleAllHead first = file_.nextHead();
        loadImage(dxMemAll_, data_.PersonDB, first);
        try {
            insertPersonFrom(data_.PersonDB, dxMemAll_, name_);
        } catch (const db::Error& e) {
            if (e.kind() == db::Error::Kind::Locked) throw; // its own reason: another program writes
            // Any other failure to insert the person becomes a LoadStop naming the person as the
            // file calls them, not the chosen name.
            throw common::LoadStop{QStringLiteral("Could not load ") + headPerson_};
        } catch (const std::exception&) {
            throw common::LoadStop{QStringLiteral("Could not load ") + headPerson_};
        }
        // Read right after the post, while PersonDB still rests on the new row. Every later
        // section stamps this value as the person key.
        key_ = data_.PersonDB.value(col::Key);
        while (!file_.atEnd()) {
            const TPeopleAllHead head = file_.nextHead();
            if (head.TableID == Days) loadDays(head);
            else if (head.TableID == Meals || head.TableID == files::PeopleAllSection::OlderMeals) loadMeals(head);
            else if (head.TableID == files::PeopleAllSection::OlderExercise) loadOlderExercise(head);
            else if (head.TableID == files::PeopleAllSection::OlderVitalog) loadOlderVitalog(head);
            else if (const CopiedSection* copied = copiedSection(head.TableID)) loadCopied(*copied, head);
            else file_.skip(head); // unknown, or a second person
        }
    }
    // Meant for after run, while PersonDB still rests on the inserted person.
    QString newName() const { return data_.PersonDB.value(col::Person).toString(); }

private:
    void loadImage(memdata::MemTable& into, db::DataSet& columns, const TPeopleAllHead& head) {
        file_.loadImage(into, &columns, head);
    }
    static const CopiedSection* copiedSection(qint32 id) {
        for (const CopiedSection& s : CopiedSections)
            if (s.id == id) return &s;
        return nullptr;
    }

    // One new row of the target, filled and posted; a refusal ends the load.
    template <typename Fill> void addRow(db::DataSet& target, const char* failure, Fill fill) {
        try {
            // writeRow covers both insert and the fill, so a throw from either reaches the catch
            // below.
            db::writeRow(target, [&] {
                target.insert();
                fill();
            });
        } catch (const std::exception& e) {
            // A table another program is writing to says so, rather than that the row was refused.
            if (const auto* error = dynamic_cast<const db::Error*>(&e); error && error->kind() == db::Error::Kind::Locked)
                throw *error;
            // Any other failure, including one thrown by the fill, becomes the section's fixed
            // message; the cause's own text is dropped.
            throw common::LoadStop{QString::fromLatin1(failure)};
        }
    }

    void loadCopied(const CopiedSection& section, const TPeopleAllHead& head) {
        // Every copied section reuses dxMemAll_ and overwrites the previous section's rows, so the
        // pairs are rebuilt after each loadImage.
        db::Table& target = data_.*section.table;
        loadImage(dxMemAll_, target, head);
        const ColumnPairs pairs = matchingColumns(target, dxMemAll_);
        db::Field& key = target.fieldByName(section.keyColumn);
        db::Field& name = target.fieldByName(section.nameColumn);
        {
            // The guard covers only the insert loop; the target is moved to its first row once the
            // guard is gone.
            const db::ControlsGuard still(target);
            for (dxMemAll_.first(); !dxMemAll_.eof(); dxMemAll_.next())
                addRow(target, section.failure, [&] {
                    copyPresent(pairs);
                    // Name and key are set after copyPresent, so the file's own person columns
                    // never survive into the new rows.
                    name.setValue(name_);
                    key.setValue(key_);
                });
        }
        target.first();
    }

    void loadDays(const TPeopleAllHead& head) {
        db::Table& days = data_.PersonDay;
        loadImage(dxMemAll_, days, head);
        const db::Field* day = dxMemAll_.findField(col::Day);
        const db::Field* description = dxMemAll_.findField(col::Description);
        {
            const db::ControlsGuard still(days);
            for (dxMemAll_.first(); !dxMemAll_.eof(); dxMemAll_.next()) {
                addRow(days, "Could not post to the personday table while inserting.", [&] {
                    // Only Day, Description, Person and PersonKey are written to a new day; no
                    // other column of the loaded day is copied.
                    days.setValue(col::Day, day->value());
                    if (!description->isNull()) days.setValue(col::Description, description->value());
                    days.setValue(col::Person, name_);
                    days.setValue(col::PersonKey, key_);
                });
                // Read back after the post, so the stored key is the one the database gave the new
                // row.
                const QDate date = days.value(col::Day).toDate();
                // If the file holds two days with the same date, the first one's key is kept, and
                // every meal of that date is attached to that first day.
                if (!days_.contains(date)) days_.insert(date, days.value(col::AutoIncKey));
            }
        }
        days.first();
    }

    void loadMeals(const TPeopleAllHead& head) {
        db::Table& meals = data_.Meals;
        loadImage(dxMemAll_, meals, head);
        const ColumnPairs pairs = matchingColumns(meals, dxMemAll_);
        // Meals are matched to days by date rather than by the file's day keys, because the new
        // days have new AutoIncKeys.
        const db::Field* loadedDay = dxMemAll_.findField(col::Day);
        {
            // Thousands of foods recompute no day and redraw no grid on the way; the load ends on
            // the new person's first day, which rebuilds the totals.
            const mealday::BulkMealChange change(data_, {data_.PersonDay, meals},
                                                 mealday::BulkMealChange::Totals::LeftToCaller);
            for (dxMemAll_.first(); !dxMemAll_.eof(); dxMemAll_.next()) {
                const QDate date = loadedDay->value().toDate();
                const auto day = days_.constFind(date);
                if (day == days_.cend()) continue; // no such day of the new person: the food is left out
                addRow(meals, "Could not post to the meals table while inserting.", [&] {
                    copyPresent(pairs);
                    // Day and PerDayKey are set after copyPresent, so the file's day key is
                    // replaced by the new day's AutoIncKey.
                    meals.setValue(col::Day, date);
                    meals.setValue(col::Person, name_);
                    meals.setValue(col::PerDayKey, *day);
                });
            }
            data_.PersonDay.first();
        }
        meals.first();
    }

    void loadOlderExercise(const TPeopleAllHead& head) {
        // A table local to this call, so the shared dxMemAll_ keeps nothing of the older layout.
        memdata::MemTable dxMemOldEX(QStringLiteral("dxMemOldEX"));
        dxMemOldEX.setFieldDefs(olderExerciseColumns());
        file_.loadImage(dxMemOldEX, nullptr, head);
        db::Table& exercise = data_.Exercise;
        const ColumnPairs pairs = matchingColumns(
            exercise, dxMemOldEX, {col::PersonKey, col::Person, col::Calories_Burned, col::filetype});
        const db::Field& factor = dxMemOldEX.fieldByName(QStringLiteral("Exertion_Factor"));
        const db::Field& calories = dxMemOldEX.fieldByName(col::Calories_Burned);
        {
            const db::ControlsGuard still(exercise);
            for (dxMemOldEX.first(); !dxMemOldEX.eof(); dxMemOldEX.next())
                addRow(exercise, "Could not post to the Exercise table while inserting.", [&] {
                    copyPresent(pairs);
                    // A null or zero factor leaves METS as the insert set it. Otherwise the factor
                    // is divided by 0.008: for example, 0.04 gives 5.
                    if (!factor.isNull() && factor.asFloat() != 0)
                        exercise.setValue(col::METS, factor.asFloat() / 0.008);
                    if (!calories.isNull()) {
                        bool ok = false;
                        // Text such as " 250 " becomes 250. Text that is not a number shows the
                        // error, and the row is still posted without calories.
                        const double value = calories.asString().trimmed().toDouble(&ok);
                        if (ok)
                            exercise.setValue(col::Calories_Burned, value);
                        else
                            Dialogs::instance().error(
                                QStringLiteral("Could not convert strToFloat on calories burned."));
                    }
                    exercise.setValue(col::Person, name_);
                    exercise.setValue(col::PersonKey, key_);
                });
        }
        exercise.first();
    }

    void loadOlderVitalog(const TPeopleAllHead& head) {
        Dialogs::instance().information(QStringLiteral("Loading the Vitalog table now... OLD FORMAT"));
        memdata::MemTable dxMemOldVLG(QStringLiteral("dxMemOldVLG"));
        dxMemOldVLG.setFieldDefs(olderVitalogColumns());
        file_.loadImage(dxMemOldVLG, nullptr, head);
        db::Table& vitalog = data_.Vitalog;
        // Time is left out of the pairs because the older Time holds only a time of day; the full
        // value is rebuilt from Date below.
        const ColumnPairs pairs = matchingColumns(vitalog, dxMemOldVLG, {col::Time});
        const db::Field& date = dxMemOldVLG.fieldByName(col::Date);
        const db::Field& time = dxMemOldVLG.fieldByName(col::Time);
        {
            const db::ControlsGuard still(vitalog);
            for (dxMemOldVLG.first(); !dxMemOldVLG.eof(); dxMemOldVLG.next())
                addRow(vitalog, "Could not post to the Vitalog table while inserting.", [&] {
                    copyPresent(pairs);
                    // A row with a Date but no Time gets midnight of that date in UTC. A row
                    // without a Date gets no Time at all.
                    if (!date.isNull())
                        vitalog.setValue(
                            col::Time,
                            QDateTime(date.value().toDate(),
                                      time.isNull() ? QTime(0, 0) : time.value().toDateTime().time(),
                                      Qt::UTC));
                    vitalog.setValue(col::Person, name_);
                    vitalog.setValue(col::MasterKey, key_);
                });
        }
        vitalog.first();
    }

    DataModule& data_;
    memdata::MemTable& dxMemAll_;
    files::PersonAllFileReader& file_;
    const QString name_;
    const QString headPerson_;
    // Empty until run has inserted the person.
    QVariant key_;
    QHash<QDate, QVariant> days_; // the new person's days: AutoIncKey by Day
};

} // namespace

QString addPersonAllFile(DataModule& data, memdata::MemTable& dxMemAll, files::PersonAllFileReader& file,
                         const QString& name, const QString& headPerson) {
    // A fresh Loader per call, so key_ and days_ never carry over from an earlier file.
    Loader loader(data, dxMemAll, file, name, headPerson);
    loader.run();
    return loader.newName();
}

} // namespace pelmo::people
