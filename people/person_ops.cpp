/*
 * Keeps a person's name and rows consistent across the DataModule tables. ChangeName adds a
 * person, or renames the current one and then rewrites the name on every row that carries it;
 * deleteCurrentPerson removes the person with all their rows. The remaining helpers choose and
 * check names for imported people. A rename and a delete each run inside one db::Transaction, so a
 * refusal anywhere leaves everything as it was. Tables are frozen with ControlsGuard while they
 * are rewritten, and ranges on PersonDay and Meals are set by hand, since frozen tables do not
 * follow their master. The shopping list and favorites are also reached by name, so their index
 * and range are reset afterwards.
 */
#include "people/person_ops.h"

#include "common/data_file_dialog.h"
#include "datamodule/datamodule.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/inform.h"
#include "platform/ui/filename.h"
#include "platform/ui/formats.h"
#include "platform/ui/row_write.h"
#include "schema/columns.h"

#include <cmath>
#include <exception>

namespace pelmo::people {

namespace {

using pelmo::ui::Dialogs;

// One row: into edit state, the new name, post. A refused post is cancelled.
bool writeName(db::DataSet& ds, const QString& column, const QString& name) {
    // writeRow runs edit and setValue and then posts. Any exception from them becomes false rather
    // than leaving this function.
    try {
        db::writeRow(ds, [&] {
            ds.edit();
            ds.setValue(column, name);
        });
        return true;
    } catch (const std::exception&) {
        return false; // the caller says which table refused the name
    }
}

// Every row the table shows now, from its first; stops at the first refusal.
bool writeNameToRows(db::DataSet& ds, const QString& column, const QString& name) {
    // Because the walk starts with first(), the rows written are whatever range the caller set
    // beforehand.
    for (ds.first(); !ds.eof(); ds.next())
        if (!writeName(ds, column, name)) return false;
    return true;
}

// A table whose rows follow the person through its master link, frozen while it is rewritten.
struct LinkedTable {
    db::Table DataModule::*table;
    QLatin1String column;
    const char* refusal;
};

// The refusal of the table that failed, or nothing.
QString renameLinked(DataModule& dm, const LinkedTable& entry, const QString& name) {
    db::Table& table = dm.*entry.table;
    // The guard lasts until return, so the table is released after the last row or after the first
    // refusal.
    db::ControlsGuard frozen(table);
    return writeNameToRows(table, entry.column, name) ? QString() : QString::fromLatin1(entry.refusal);
}

// The rows of one range, deleted from the first until none is left.
void deleteRange(db::Table& table, const QVariantList& key) {
    // Always removes the first row until the range is empty, so the loop never steps past a
    // removed row.
    db::ControlsGuard frozen(table);
    table.setRange(key);
    while (!table.isEmpty()) {
        table.first();
        table.remove();
    }
}

QString renameDaysAndMeals(DataModule& dm, const QVariant& key, const QString& name) {
    QString refusal;
    {
        db::ControlsGuard days(dm.PersonDay);
        db::ControlsGuard meals(dm.Meals);
        dm.PersonDay.setRange({key});
        // The walk ends after the first meals refusal, and that refusal is returned to the caller.
        for (dm.PersonDay.first(); !dm.PersonDay.eof() && refusal.isEmpty(); dm.PersonDay.next()) {
            if (!writeName(dm.PersonDay, col::Person, name))
                ui::inform("ERROR: cannot post name change to the person day table");
            // While the day table is frozen its meals do not follow it: range them on the day.
            dm.Meals.setRange({dm.PersonDay.value(col::AutoIncKey)});
            if (!writeNameToRows(dm.Meals, col::Person, name))
                refusal = QStringLiteral("ERROR: cannot post name change to the meals table");
            else
                dm.Meals.first();
        }
    }
    // Runs after both guards are released, so the day list moves to its first day with the tables
    // following it again.
    dm.PersonDay.first();
    return refusal;
}

QString renameShoppingList(DataModule& dm, const QVariant& key, const QString& oldName, const QString& name) {
    db::Table& shop = dm.ShopList;
    bool done;
    {
        db::ControlsGuard frozen(shop);
        // The first pass finds the person's rows by key.
        shop.setIndexName(idx::ShopList::PersonKeyFood);
        shop.setRange({key});
        done = writeNameToRows(shop, col::Person, name);
        if (done) {
            // Rows added while the Shopping List window was closed carry the name but no key.
            shop.setIndexName(idx::ShopList::PersonFoodAmountUnit);
            // The second pass goes by the old name. Keyed rows were already renamed in the first
            // pass and no longer carry this name, so only keyless rows are collected.
            shop.setRange({oldName});
            // Bookmarks are gathered first and written after the walk, because renaming a row
            // moves it out of the old-name range being walked.
            std::vector<db::DataSet::Bookmark> keyless;
            for (shop.first(); !shop.eof(); shop.next())
                if (shop.fieldByName(col::PersonKey).isNull()) keyless.push_back(shop.bookmark());
            for (const db::DataSet::Bookmark row : keyless)
                if (shop.gotoBookmark(row) && !writeName(shop, col::Person, name)) {
                    done = false;
                    break;
                }
        }
        // The index and range are reset whether or not the writes succeeded, so every list shows
        // again under PersonFoodAmountUnit.
        shop.setIndexName(idx::ShopList::PersonFoodAmountUnit);
        shop.cancelRange();
    }
    return done ? QString() : QStringLiteral("ERROR: Cannot write new name to shoplist table.");
}

QString renameFavorites(DataModule& dm, const QVariant& key, const QString& name) {
    db::Table& favorites = dm.Favorites;
    bool done;
    {
        db::ControlsGuard frozen(favorites);
        favorites.setIndexName(idx::Favorites::PersonKeyFood);
        favorites.setRange({key});
        done = writeNameToRows(favorites, col::Person, name);
        favorites.setIndexName(idx::Favorites::PersonNameFood);
        // Set even after a refusal; ChangeName then re-ranges on the rolled-back name.
        favorites.setRange({name});
    }
    return done ? QString() : QStringLiteral("ERROR: Cannot write new name to favorites table.");
}

// Renamed after days and meals and before the shopping list; BloodGlucose keeps its name in
// PersonName.
const LinkedTable trackerTables[] = {
    {&DataModule::Weights, col::Person, "ERROR: Cannot write new name to weights table."},
    {&DataModule::Measurements, col::Person, "ERROR: Cannot write new name to measurements table."},
    {&DataModule::Medications, col::Person, "ERROR: Cannot write new name to medications table."},
    {&DataModule::BloodPress, col::Person, "ERROR: Cannot write new name to BloodPress table."},
    {&DataModule::Ketosis, col::Person, "ERROR: Cannot write new name to Ketosis table."},
    {&DataModule::Cholesterol, col::Person, "ERROR: Cannot write new name to Cholesterol table."},
    {&DataModule::BloodGlucose, col::PersonName, "ERROR: Cannot write new name to BloodGlucose table."},
    {&DataModule::Exercise, col::Person, "ERROR: Cannot write new name to Exercise table."},
};
// Renamed last, after favorites.
const LinkedTable albumTables[] = {
    {&DataModule::Vitalog, col::Person, "ERROR: Cannot write new name to Vitalog table."},
    {&DataModule::Pictures, col::Person, "ERROR: Cannot write new name to pictures table."},
};

// reservedNameMessage compares these ignoring case, so "all lists" is refused too.
const char* const ReservedNames[] = {"All Favorites", "Combined List", "All Lists"};

} // namespace

// The entry is converted before it is cut, so the length limit applies to the converted text.
QString personNameFromEntry(const QString& entry, const QDateTime& now) {
    return pelmo::ui::ConvertToFilename(entry, now).left(PersonNameSize);
}

// An empty result means the name is allowed; callers test isEmpty.
QString reservedNameMessage(const QString& name) {
    for (const char* reserved : ReservedNames)
        if (name.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(reserved) +
                   " is a reserved name. \rPlease try again and choose a different name.";
    return {};
}

bool alreadythere(db::DataSet& personDB, const QString& name) {
    // Read aside: a walk of PersonDB would put the main window's day list back on its newest day.
    for (const QVariant& person : personDB.columnValues(personDB.fieldByName(col::Person).index()))
        if (person.toString().compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Returns a free, unreserved base with no message. Otherwise it returns a time-stamped name with a
// message saying why, or an empty name with a refusal when the stamped name is taken as well.
ImportedName importedPersonName(db::DataSet& personDB, const QString& loaded, const QDateTime& now,
                                ImportStamp stamp) {
    const QString base = personNameFromEntry(loaded, now);
    const bool reserved = !reservedNameMessage(base).isEmpty();
    if (!reserved && !alreadythere(personDB, base)) return {base, {}};
    QString stamped;
    QString appending;
    if (stamp == ImportStamp::PeopleFile) {
        const QString time = pelmo::ui::Formats::dateTime(now, QStringLiteral("yyyymmddhhmmampm"));
        // The base is shortened by the stamp's length, so base and stamp together fit
        // PersonNameSize.
        stamped = base.left(PersonNameSize - time.size()) + time;
        appending = QStringLiteral("Appending date/time to the current name now...");
    } else {
        const QString time = now.toString(QStringLiteral("yyMMddHHmmss"));
        constexpr int kept = 17;
        // A 20-character base is cut to 17, then a space and the 12-character stamp are added,
        // giving 30. A 10-character base takes the stamp directly, giving 22.
        stamped = base.size() > kept ? base.left(kept) + u' ' + time : base + time;
        appending = QStringLiteral(" \rThis person's name will have the date/time appended to it.\rYou can "
                                   "rename this person after.\rContinuing with the load now...");
    }
    // Only one stamp is tried; if that name is also taken, the result is an empty name and the
    // refusal.
    if (alreadythere(personDB, stamped))
        return {{}, QStringLiteral("Could not load ") + loaded + QStringLiteral(": the name ") + stamped +
                        QStringLiteral(" is already in the Database too.")};
    return {stamped, reserved ? base + QStringLiteral(" is a reserved name. ") + appending
                              : QStringLiteral("The name ") + base +
                                    QStringLiteral(" is already in the Database. ") + appending};
}

void checkNameStillFree(db::Table& personDB, const QString& loaded, const ImportedName& chosen, const QDateTime& now,
                        ImportStamp stamp) {
    // The table is locked first, then the same choice is made again. If another program added the
    // name meanwhile, the recomputed name differs and the load stops. The caller must pass the
    // same now, or a stamped name would differ by its time alone.
    personDB.lockForWriting();
    if (importedPersonName(personDB, loaded, now, stamp).name != chosen.name)
        throw common::LoadStop{QStringLiteral("Could not load ") + loaded + QStringLiteral(": another program added a person named ") +
                               chosen.name + QStringLiteral(" meanwhile.")};
}

QString dataInUse(const QString& loaded) {
    return QStringLiteral("Could not load ") + loaded +
           QStringLiteral(": the data is in use by another program. Try again when it is done.\r");
}

// Remembers the current person and the day row shown when a change starts.
DayShownKept::DayShownKept(DataModule& data)
    : data_(data), person_(data.PersonDB.value(col::Key)), day_(data.PersonDay.bookmark()) {}

DayShownKept::~DayShownKept() {
    db::DataSet& days = data_.PersonDay;
    try {
        // Returns to the remembered day only if the same person is still current, the day list has
        // moved, it is not editing, and the bookmark still names a row.
        if (day_ == db::DataSet::NoBookmark || data_.PersonDB.value(col::Key) != person_ ||
            days.bookmark() == day_ || days.editing() || !days.bookmarkValid(day_))
            return;
        days.gotoBookmark(day_);
    } catch (...) {
        // Going back is a courtesy; an error here must not replace the one being handled.
    }
}

// Key is skipped so PersonDB assigns the new key, and null loaded values keep the insert's values.
// The name is set last and overrides any Person column the file had.
void insertPersonFrom(db::DataSet& personDB, const db::DataSet& loaded, const QString& name) {
    db::writeRow(personDB, [&] {
        personDB.insert();
        for (int i = 0; i < personDB.fieldCount(); ++i) {
            db::Field& field = personDB.field(i);
            if (field.name().compare(col::Key, Qt::CaseInsensitive) == 0) continue;
            const db::Field* from = loaded.findField(field.name());
            if (from && !from->isNull()) field.setValue(from->value());
        }
        personDB.setValue(col::Person, name);
    });
}

bool ChangeName(DataModule& dm, const QString& mode) {
    Dialogs& dialogs = Dialogs::instance();
    // Any mode other than "new" renames the current person.
    const bool adding = mode == QLatin1String("new");
    if (!dialogs.yesNo(adding ? QStringLiteral("Do you wish to add a new person to the database?")
                              : QStringLiteral("Do you wish to change the current person's name?\rNote: If "
                                               "there are many records, it could take a long time.\rDo not "
                                               "interrupt the process while it is running.")))
        return false;
    const std::optional<QString> entry = dialogs.inputBox(
        adding ? QStringLiteral("New Person Name Entry Box") : QStringLiteral("Person Name Change Box"),
        QStringLiteral("Enter new name below (30 char max):"), QString());
    if (!entry || entry->isEmpty()) {
        ui::inform("You must enter a name. No update performed");
        return false;
    }
    const QString name = personNameFromEntry(*entry);
    if (const QString refusal = reservedNameMessage(name); !refusal.isEmpty()) {
        ui::inform(refusal);
        return false;
    }
    db::Table& person = dm.PersonDB;
    // Checked ignoring case against every row, the current person's too, so renaming "bob" to
    // "Bob" is refused as taken.
    if (alreadythere(person, name)) {
        ui::inform(
            "There is already a person with that name in the database. \rPlease try again and make the name "
            "unique.");
        return false;
    }
    // Read before the edit; the shopping list's keyless rows are found by this old name.
    const QString oldName = adding ? QString() : person.value(col::Person).toString();
    QString refusal;
    {
        // A rename is the person's new name and every row that carries it, or none of it.
        db::Transaction rename(dm.connection);
        const db::RowOutcome named = ui::writeRowOrSay(
            person,
            [&] {
                if (adding) {
                    person.insert();
                    if (person.state() != db::DataSet::State::Insert) ui::inform("Not in insert mode..");
                } else {
                    person.edit();
                }
                person.setValue(col::Person, name);
            },
            ui::RowFailure::notice(
                QStringLiteral("Error: Could not update the new name in the person database")));
        // Returns without commit, so the Transaction keeps nothing of the failed edit.
        if (named != db::RowOutcome::Written) return false;
        if (!adding) {
            pelmo::ui::BusyCursor busy;
            // Runs after the person's post, so renamePersonRows reads the new name from PersonDB.
            refusal = renamePersonRows(dm, oldName);
        }
        if (refusal.isEmpty()) rename.commit();
    }
    // A new person has no rows yet, so adding needs no row renames.
    if (adding) return true;
    if (!refusal.isEmpty()) {
        // Everything is back under the old name, so are the favorites the window shows.
        if (dm.Favorites.indexName() == idx::Favorites::PersonNameFood)
            dm.Favorites.setRange({dm.PersonDB.value(col::Person)});
        ui::inform(refusal);
        return false;
    }
    ui::inform("The name change has been performed.");
    return true;
}

// The tables are renamed in a fixed order, and the first refusal stops the rest. The key and the
// new name come from PersonDB's posted row.
QString renamePersonRows(DataModule& dm, const QString& oldName) {
    const QVariant key = dm.PersonDB.value(col::Key);
    const QString name = dm.PersonDB.value(col::Person).toString();
    QString refusal = renameDaysAndMeals(dm, key, name);
    for (const LinkedTable& entry : trackerTables)
        if (refusal.isEmpty()) refusal = renameLinked(dm, entry, name);
    if (refusal.isEmpty()) refusal = renameShoppingList(dm, key, oldName, name);
    if (refusal.isEmpty()) refusal = renameFavorites(dm, key, name);
    for (const LinkedTable& entry : albumTables)
        if (refusal.isEmpty()) refusal = renameLinked(dm, entry, name);
    return refusal;
}

bool deleteCurrentPerson(DataModule& dm) {
    if (dm.PersonDB.isEmpty()) {
        ui::inform("There is nothing in the database to delete.");
        return false;
    }
    const QString p = dm.PersonDB.value(col::Person).toString();
    const QString question =
        "Do you want to delete " + p + " from the database? \r\rNote: This will completely remove " + p +
        " from the database.\r\rIf you want to save a copy of " + p +
        "'s data\rbefore you delete it all, Cancel out of here and then \rselect \"Import/Export\" and then "
        "\"Export Person - all tables\" \rand save " +
        p +
        " 'ALL' to a file. Later, if you \rdecide that you want to load that data back in, you will be "
        "able to.\r\rDo you really want to delete " +
        p + " from the database now?";
    if (!Dialogs::instance().yesNo(question)) {
        ui::inform("Cancelled...");
        return false;
    }
    deletePersonRows(dm);
    return true;
}

namespace {

// As after a rename, also when the delete fails: every shopping list, and the favorites of the
// person now current.
struct ListsShowTheCurrentPerson {
    DataModule& dm;
    ~ListsShowTheCurrentPerson() {
        try {
            dm.ShopList.cancelRange();
            if (!dm.PersonDB.isEmpty()) dm.Favorites.setRange({dm.PersonDB.value(col::Person)});
        } catch (const std::exception&) {
            // The error that ended the delete is the one to report.
        }
    }
};

} // namespace

void deletePersonRows(DataModule& dm) {
    pelmo::ui::BusyCursor busy;
    // Declared before the transaction, so it is destroyed after the commit or rollback.
    const ListsShowTheCurrentPerson lists{dm}; // after the transaction has ended either way
    // The person goes with every row of theirs, or stays with all of them.
    db::Transaction removal(dm.connection);
    // Taken before anything is deleted; the name is what ranges the shopping list and favorites.
    const QVariantList key{dm.PersonDB.value(col::Key)};
    const QVariantList name{dm.PersonDB.value(col::Person)};
    {
        db::ControlsGuard frozen(dm.PersonDay);
        dm.PersonDay.setRange(key);
        while (!dm.PersonDay.isEmpty()) {
            dm.PersonDay.first();
            // The day's delete event removes its meals from the range set here.
            dm.Meals.setRange({dm.PersonDay.value(col::AutoIncKey)});
            dm.PersonDay.remove();
        }
    }
    // These tracker tables are deleted by person key.
    for (db::Table* table : {&dm.Weights, &dm.Measurements, &dm.BloodPress, &dm.Ketosis, &dm.Cholesterol,
                             &dm.Medications, &dm.Exercise, &dm.BloodGlucose})
        deleteRange(*table, key);
    // Ranged on the name: the lists of the person, also their rows without a person key.
    dm.ShopList.setIndexName(idx::ShopList::PersonFoodAmountUnit);
    deleteRange(dm.ShopList, name);
    dm.Favorites.setIndexName(idx::Favorites::PersonNameFood);
    deleteRange(dm.Favorites, name);
    for (db::Table* table : {&dm.Pictures, &dm.Vitalog})
        deleteRange(*table, key);
    // The person row goes last, after every row that refers to it.
    dm.PersonDB.remove();
    // A throw before this line leaves the delete uncommitted, and the guard then re-ranges the
    // lists on whoever is current.
    removal.commit();
}

} // namespace pelmo::people
