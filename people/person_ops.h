#pragma once
#include "common/person_edit.h"
#include "nutrition/body_formulas.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

class DataModule;

namespace db {
class DataSet;
class Table;
}

// The person commands of the People Database window, apart from the window so that they run on the
// data module alone. Every message and question goes through the dialog service.
namespace pelmo::people {

// The width of every Person column.
inline constexpr int PersonNameSize = 30;

// A typed name as it will be stored: only blanks, '-', '_', digits and ASCII letters, at most
// PersonNameSize of them; an entry with none of them becomes "ERROR" + the time stamp.
QString personNameFromEntry(const QString& entry, const QDateTime& now = QDateTime::currentDateTime());

// The age the people window shows is the one the reports print.
using nutrition::PersonAge;
using nutrition::personAge;

// The refusal for a name that other windows use as a list entry ("All Favorites" of the favorites
// window, "Combined List" and "All Lists" of the shopping list), in any letter case; empty when the
// name is free.
QString reservedNameMessage(const QString& name);

// Whether some person's name equals `name` without regard to letter case. The current row and the
// table's controls are restored afterwards.
bool alreadythere(db::DataSet& personDB, const QString& name);

// How a file's person name that is reserved or taken is made free again.
enum class ImportStamp {
    // The people file: the name cut so that it and "yyyymmddhhmmampm" fit in PersonNameSize.
    PeopleFile,
    // The person-all file: the name + "yymmddhhmmss"; a name longer than 17 characters keeps its
    // first 17, then a blank and the stamp (30 characters in all).
    PersonAllFile,
};

// The name under which a person read from a file is added. The file's name passes the typed-name
// rules; one that is reserved or already taken (ignoring case) gets the time stamp of `stamp`.
// `notice` says what happened to a changed name. When even the stamped name is taken, `name` is
// empty and `notice` is the refusal.
struct ImportedName {
    QString name;
    QString notice;
};
ImportedName importedPersonName(db::DataSet& personDB, const QString& loaded,
                                const QDateTime& now = QDateTime::currentDateTime(),
                                ImportStamp stamp = ImportStamp::PeopleFile);

// The first step of an import's transaction: takes the people table's write lock (db::Error,
// Locked, while another program writes to it) and reads the people again, so that no other program
// adds a person between this check and the import's own insert. Stops the load (common::LoadStop)
// when `chosen`, what importedPersonName gave before the load, is no longer what it gives now: the
// name was taken meanwhile.
void checkNameStillFree(db::Table& personDB, const QString& loaded, const ImportedName& chosen, const QDateTime& now,
                        ImportStamp stamp = ImportStamp::PeopleFile);
// What a load that failed on another program's lock says first.
QString dataInUse(const QString& loaded);

// Keeps the day shown across a load that adds a person or takes them back: a person added, and
// rolled back or refused, moves the people and so puts their days back on the newest, and the main
// window with them. When the load ends with the person current before it, that person's day is
// current again; a person added and kept stays current, as the load leaves them.
class DayShownKept {
public:
    explicit DayShownKept(DataModule& data);
    ~DayShownKept();
    DayShownKept(const DayShownKept&) = delete;
    DayShownKept& operator=(const DayShownKept&) = delete;

private:
    DataModule& data_;
    QVariant person_; // the key of the person current before
    qint64 day_;      // the bookmark of their day
};

// Inserts and posts a PersonDB row: every column after the key that `loaded`'s current row holds
// (matched by name, nulls left out), then `name`. A refused post is cancelled and rethrown.
void insertPersonFrom(db::DataSet& personDB, const db::DataSet& loaded, const QString& name);

// The add-or-rename procedure after the mode is chosen ("new" while a person is being added, "edit"
// while the current person is given a new name: the wording of the name dialog and whether PersonDB
// is inserted into or edited): question, name box, name rules, the post and, for a rename, the new
// name in every table. True when a name was stored. A rename is one
// transaction: when a table refuses, nothing keeps the new name (the person included) and that
// table's message is shown; a failing commit throws db::Error.
bool ChangeName(DataModule& dm, const QString& mode);

// Writes PersonDB.Person (just posted) into every row of the current person in every table. The
// shopping-list rows that carry `oldName` but no person key (rows added while the Shopping List
// window was closed) are renamed too. Stops at the first table that refuses and returns its
// message (empty when every table took the name); the caller's transaction undoes the rest.
QString renamePersonRows(DataModule& dm, const QString& oldName);

// The "&Delete" command: with a person, one confirmation, then the person's rows in every table
// and the person. True when the person was deleted.
bool deleteCurrentPerson(DataModule& dm);

// Deletes the current person's rows in every table, then the person, as one transaction: an error
// (db::Error reaches the caller) leaves every row where it was.
void deletePersonRows(DataModule& dm);

} // namespace pelmo::people
