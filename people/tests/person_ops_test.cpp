/*
 * Tests the person operations against a fixture database: ChangeName in its "new" and "edit"
 * modes, deleteCurrentPerson, alreadythere and personAge. Each test queues answers in the
 * fixture's scripted dialogs before the call, then checks the logged dialog texts, the Person
 * table's count and current row, and how many rows each table in PersonTables holds for each name.
 * Tests add people in the order that decides who is current, because addRowsForCurrentPerson
 * writes rows for whoever is current. One test holds a write lock on a table's file from a second
 * SQLite connection so that a write fails, then checks that every table and window is unchanged.
 */
#include "people/person_ops.h"
#include "people/tests/people_fixture.h"

#include <QRegularExpression>
#include <functional>
#include <sqlite3.h>

using namespace pelmo::people;
using pelmo::people::test::PersonTable;
using pelmo::people::test::PersonTables;
using pelmo::people::test::RowsPerPerson;

namespace {

class PersonOpsTest : public pelmo::people::test::PeopleFixture {
protected:
    // Returns an empty string when no dialog was shown, so a missing message fails the comparison
    // instead of calling last() on an empty list.
    QString lastText() const { return dialogs.texts().isEmpty() ? QString() : dialogs.texts().last(); }
};

// Compared exactly, so the embedded \r is part of the expected text.
const QString Duplicate =
    "There is already a person with that name in the database. \rPlease try again and make the name unique.";
const QString NoName = "You must enter a name. No update performed";

// Table-driven: an empty stored value means the entry must be refused. The reserved check ignores
// letter case and punctuation ("All Favorites!" is refused), but an added word or digit passes
// ("all favorites 2"). Punctuation is stripped before storing ("O'Brien (Jr.)" becomes "OBrien
// Jr"), and the 36-character entry is cut to its first 30 characters, 10+1+10+1+8.
TEST_F(PersonOpsTest, NewNamesPassTheNameRulesAsTheyWillBeStored) {
    const struct {
        std::optional<QString> entry;
        QString stored;  // empty: refused
        QString refusal; // the message that refuses it
    } cases[] = {
        {"all favorites",
         {},
         "All Favorites is a reserved name. \rPlease try again and choose a different name."},
        {"ALL Favorites",
         {},
         "All Favorites is a reserved name. \rPlease try again and choose a different name."},
        {"All Favorites!",
         {},
         "All Favorites is a reserved name. \rPlease try again and choose a different name."},
        {"combined list",
         {},
         "Combined List is a reserved name. \rPlease try again and choose a different name."},
        {"All LISTS", {}, "All Lists is a reserved name. \rPlease try again and choose a different name."},
        {"all favorites 2", "all favorites 2", {}},
        {"My Combined List", "My Combined List", {}},
        {"O'Brien (Jr.)", "OBrien Jr", {}},
        {"Abcdefghij Abcdefghij Abcdefghij Abc", "Abcdefghij Abcdefghij Abcdefgh", {}},
        {"", {}, NoName},
        {std::nullopt, {}, NoName},
    };
    for (const auto& c : cases) {
        // A nullopt entry stands for a cancelled input box and is labelled so in failure messages.
        const QString label = c.entry.value_or("(cancelled)");
        const int before = dm->PersonDB.recordCount();
        dialogs.clearLog();
        // The first answer goes to the add-a-person question, the second to the name prompt.
        dialogs.answerYes();
        dialogs.answerInput(c.entry);
        EXPECT_EQ(ChangeName(*dm, "new"), !c.stored.isEmpty()) << label.toStdString();
        // Both queued answers must be used, so even refused entries are asked for before the
        // refusal.
        EXPECT_EQ(dialogs.pendingAnswers(), 0) << label.toStdString();
        if (c.stored.isEmpty()) {
            EXPECT_EQ(lastText(), c.refusal) << label.toStdString();
            EXPECT_EQ(dm->PersonDB.recordCount(), before) << label.toStdString();
        } else {
            EXPECT_EQ(dialogs.texts(), (QStringList{"Do you wish to add a new person to the database?",
                                                    "Enter new name below (30 char max):"}));
            EXPECT_EQ(dm->PersonDB.value("Person").toString(), c.stored) << "the new person is current";
            EXPECT_EQ(dm->PersonDB.recordCount(), before + 1) << label.toStdString();
        }
    }
}

// An entry made only of punctuation strips to nothing, yet it is stored under a generated name
// rather than refused.
TEST_F(PersonOpsTest, ANameOfOnlyPunctuationBecomesErrorWithATimeStamp) {
    dialogs.answerYes();
    dialogs.answerInput("'.,()!?");
    ASSERT_TRUE(ChangeName(*dm, "new"));
    // "ERROR" + yyyy mmm ddd hh mm ss, with the names of the month and the day.
    EXPECT_TRUE(QRegularExpression("^ERROR\\d{4}[A-Z][a-z]{2}[A-Z][a-z]{2}\\d{6}$")
                    .match(dm->PersonDB.value("Person").toString())
                    .hasMatch())
        << dm->PersonDB.value("Person").toString().toStdString();
}

// Uniqueness ignores letter case in both modes, and even a rename to one's own name in other
// letters is refused.
TEST_F(PersonOpsTest, NamesAreUniqueWithoutRegardToLetterCase) {
    addPerson("Alice");
    addPerson("Bob");
    const struct {
        const char* mode;
        const char* current;
        const char* entry;
    } cases[] = {
        {"new", "Bob", "aLiCe"},
        {"edit", "Alice", "ALICE"}, // one's own name in other case
        {"edit", "Alice", "bob"},
    };
    for (const auto& c : cases) {
        // Each case starts from its own current person, because the check below expects that row
        // to stay current.
        gotoPerson(c.current);
        dialogs.clearLog();
        dialogs.answerYes();
        dialogs.answerInput(QString::fromLatin1(c.entry));
        EXPECT_FALSE(ChangeName(*dm, c.mode)) << c.entry;
        EXPECT_EQ(lastText(), Duplicate) << c.entry;
        EXPECT_EQ(dm->PersonDB.value("Person").toString(), c.current) << "the current row is kept";
        EXPECT_EQ(dm->PersonDB.recordCount(), 2);
    }
}

// Both people get rows in every table, so a rename that touched Bob's rows would show in his
// counts.
TEST_F(PersonOpsTest, ARenameRewritesTheNameInEveryTableOfThatPersonOnly) {
    addPerson("Bob");
    addRowsForCurrentPerson(1);
    addPerson("Alice");
    addRowsForCurrentPerson(10);
    // The key is kept to prove that the rename changes only the name, not the row's identity.
    const qint64 alice = personKey();

    dialogs.answerYes();
    dialogs.answerInput("Alicia");
    ASSERT_TRUE(ChangeName(*dm, "edit"));
    EXPECT_EQ(lastText(), "The name change has been performed.");
    EXPECT_EQ(dm->PersonDB.value("Person").toString(), "Alicia");
    EXPECT_EQ(personKey(), alice);

    for (size_t i = 0; i < std::size(PersonTables); ++i) {
        const PersonTable& t = PersonTables[i];
        EXPECT_EQ(rowsNamed(t, "Alice"), 0) << t.table;
        EXPECT_EQ(rowsNamed(t, "Alicia"), RowsPerPerson[i]) << t.table;
        EXPECT_EQ(rowsNamed(t, "Bob"), RowsPerPerson[i]) << t.table;
    }
    // The two "Combined List" rows in shoplist belong to no person and must survive the rename.
    EXPECT_EQ(count("shoplist", "Person = :v", "Combined List"), 2);
    // The favorites show the person's new name; the shopping list shows every list again.
    EXPECT_EQ(dm->Favorites.recordCount(), 2);
    EXPECT_EQ(dm->Favorites.value("Person").toString(), "Alicia");
    EXPECT_EQ(dm->ShopList.indexName(), "PERSON_FOOD_AMT_UNT");
    EXPECT_EQ(dm->ShopList.recordCount(), 8);
}

TEST_F(PersonOpsTest, ADeleteRemovesThatPersonsRowsFromEveryTable) {
    addPerson("Bob");
    addRowsForCurrentPerson(1);
    addPerson("Alice");
    addRowsForCurrentPerson(10);
    const qint64 alice = personKey();

    // Answering No returns false, shows "Cancelled..." and deletes nothing.
    dialogs.answerNo();
    EXPECT_FALSE(deleteCurrentPerson(*dm));
    EXPECT_EQ(lastText(), "Cancelled...");
    EXPECT_EQ(dm->PersonDB.recordCount(), 2);

    dialogs.clearLog();
    dialogs.answerYes();
    ASSERT_TRUE(deleteCurrentPerson(*dm));
    // A confirmed delete asks one combined question and shows nothing else.
    ASSERT_EQ(dialogs.log().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().startsWith("Do you want to delete Alice from the database? \r\r"));
    EXPECT_TRUE(
        dialogs.texts().first().endsWith("Do you really want to delete Alice from the database now?"));
    EXPECT_EQ(count("Person", "Key = :v", alice), 0);
    for (size_t i = 0; i < std::size(PersonTables); ++i) {
        const PersonTable& t = PersonTables[i];
        EXPECT_EQ(rowsNamed(t, "Alice"), 0) << t.table;
        // Rows are checked by key as well as by name, so rows still carrying Alice's key would be
        // caught.
        EXPECT_EQ(rowsKeyed(t, alice), 0) << t.table;
        EXPECT_EQ(rowsNamed(t, "Bob"), RowsPerPerson[i]) << t.table;
    }
    EXPECT_EQ(count("shoplist", "Person = :v", "Combined List"), 2);
    // Bob is current now; the favorites show his, the shopping list every list.
    EXPECT_EQ(dm->PersonDB.value("Person").toString(), "Bob");
    EXPECT_EQ(dm->Favorites.recordCount(), 2);
    EXPECT_EQ(dm->ShopList.recordCount(), 5);

    // Deleting the last person empties PersonDB; a further delete then returns false with its own
    // message.
    dialogs.answerYes();
    ASSERT_TRUE(deleteCurrentPerson(*dm));
    EXPECT_TRUE(dm->PersonDB.isEmpty());
    dialogs.clearLog();
    EXPECT_FALSE(deleteCurrentPerson(*dm));
    EXPECT_EQ(dialogs.texts().last(), "There is nothing in the database to delete.");
}

// Each case locks a different table's file, so the operation fails partway and must undo what it
// already wrote.
TEST_F(PersonOpsTest, ARenameOrDeleteThatATableRefusesLeavesEveryTableAsItWas) {
    addPerson("Bob");
    addRowsForCurrentPerson(1);
    addPerson("Alice");
    addRowsForCurrentPerson(10);
    const qint64 alice = personKey();
    // A short busy timeout makes the locked write fail quickly instead of waiting for the other
    // connection.
    dm->connection.setBusyTimeout(50);

    struct Case {
        const char* what;
        const char* lockedTable; // held by another program
        std::function<void()> run;
        QString message;
    };
    const Case cases[] = {
        // The fourth table of the rename, after the days, the meals and the weights.
        {"rename", "Measurements",
         [&] {
             dialogs.answerYes();
             dialogs.answerInput("Alicia");
             EXPECT_FALSE(ChangeName(*dm, "edit"));
         },
         "ERROR: Cannot write new name to measurements table."},
        {"delete", "favorites",
         [&] {
             dialogs.answerYes();
             // The delete reports its failure by throwing db::Error, so this case has no message
             // to check.
             EXPECT_THROW(deleteCurrentPerson(*dm), db::Error);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clearLog();
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(dm->connection.tableFile(c.lockedTable).toUtf8().constData(), &other,
                                  SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        // BEGIN IMMEDIATE takes the file's write lock at once, so writes from dm's connection get
        // a busy error.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        c.run();
        // The lock is released before the checks and before the next case locks its own file.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(lastText(), c.message);
        }

        EXPECT_EQ(dm->PersonDB.value("Person").toString(), "Alice");
        EXPECT_EQ(count("Person", "Key = :v", alice), 1);
        for (size_t i = 0; i < std::size(PersonTables); ++i) {
            const PersonTable& t = PersonTables[i];
            EXPECT_EQ(rowsNamed(t, "Alice"), RowsPerPerson[i]) << t.table;
            EXPECT_EQ(rowsNamed(t, "Alicia"), 0) << t.table;
        }
        // What the windows show is back as well.
        EXPECT_EQ(dm->PersonDay.recordCount(), 2);
        EXPECT_EQ(dm->PersonDay.value("Person").toString(), "Alice");
        EXPECT_EQ(dm->Favorites.recordCount(), 2);
        EXPECT_EQ(dm->Favorites.value("Person").toString(), "Alice");
    }
}

// Dave is neither the first nor the last person added, so a search that moved the cursor would
// show it.
TEST_F(PersonOpsTest, TheUniquenessTestKeepsTheCurrentPerson) {
    for (const char* name : {"Carol", "Alice", "Dave", "Bob"})
        addPerson(name);
    gotoPerson("Dave");
    EXPECT_TRUE(alreadythere(dm->PersonDB, "cAROL"));
    EXPECT_FALSE(alreadythere(dm->PersonDB, "Caro"));
    EXPECT_EQ(dm->PersonDB.value("Person").toString(), "Dave");
}

} // namespace

// A span of 24 years from 2000-02-29 is 8760 days plus 6 leap days, 8766 days, exactly 24 ×
// 365.25, giving 24 years and 0 months. A month needs more than 30 days: 29 and 30 days both give
// 0 months. A birth date after today gives positive counts, as if the span were measured the other
// way.
TEST(PersonAge, YearsOf365AndAQuarterDaysAndTheMonthsBeyond) {
    const struct {
        QDate birth, today;
        int years, months;
    } cases[] = {
        {QDate(1985, 4, 20), QDate(2026, 12, 13), 41, 7},
        {QDate(2000, 2, 29), QDate(2024, 2, 29), 24, 0},
        {QDate(2024, 2, 1), QDate(2024, 3, 1), 0, 0}, // 29 days are not yet a month
        {QDate(2024, 12, 16), QDate(2025, 1, 15), 0, 0},
        {QDate(2024, 1, 1), QDate(2024, 1, 1), 0, 0},
        {QDate(2030, 6, 1), QDate(2026, 12, 13), 3, 5}, // a date ahead counts backwards
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.birth.toString(Qt::ISODate).toStdString());
        // Both dates start at midnight, so only whole days count.
        const pelmo::people::PersonAge age =
            pelmo::people::personAge(c.birth.startOfDay(), c.today.startOfDay());
        EXPECT_EQ(age.years, c.years);
        EXPECT_EQ(age.months, c.months);
    }
}
