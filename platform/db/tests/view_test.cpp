// A table keeps its view in step with its own posts instead of reading the view again: after
// every post the view must be what a fresh read of it gives, and the posted row current.
#include "fixture.h"
#include "platform/db/query.h"
#include "platform/db/sqlite_file.h"
#include <algorithm>
#include <cstring>
#include <functional>
#include <sqlite3.h>

using namespace db;

namespace {

// Counts the statements on a handle that read a view's rows in view order (the view itself, or
// the order keys of its rows), while counting.
class ViewReads {
public:
    explicit ViewReads(sqlite3* db) : db_(db) { sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &ViewReads::seen, this); }
    ~ViewReads() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    int count = 0;
    bool counting = true;

private:
    static int seen(unsigned, void* self, void* statement, void*) {
        auto* reads = static_cast<ViewReads*>(self);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (reads->counting && sql && std::strncmp(sql, "SELECT rowid", 12) == 0 && std::strstr(sql, "ORDER BY"))
            ++reads->count;
        return 0;
    }
    sqlite3* db_;
};

// One post: a new row, or new values for the row an earlier step posted. Another data set may
// add a row of its own first.
struct Step {
    int edit; // -1: insert; else the step whose row is edited
    int person;
    int day;
    const char* note; // nullptr: no note
    bool otherWritesFirst = false;
};

struct Case {
    const char* what;
    std::function<void(Table&)> shape; // applied to the open table
    std::vector<Step> steps;
    int viewReads; // statements of the table reading its view again over all the steps
};

std::unique_ptr<Table> dayTable(Connection& connection, const std::function<void(Table&)>& shape) {
    auto t = std::make_unique<Table>(connection, QStringLiteral("Days"));
    t->setTableName(QStringLiteral("personday"));
    t->open();
    shape(*t);
    return t;
}

void byIndex(Table& t, const char* index) { t.setIndexName(QString::fromLatin1(index)); }

} // namespace

TEST_F(DbFixture, APostedRowTakesItsPlaceInTheViewWithoutReadingTheViewAgain) {
    const Case cases[] = {
        {"notes in order, equal notes by row, no note first",
         [](Table& t) { byIndex(t, "NOTE"); },
         {{-1, 1, 1, "m"}, {-1, 1, 2, "a"}, {-1, 1, 3, "z"}, {-1, 1, 4, "m"}, {-1, 1, 5, nullptr},
          {-1, 1, 6, "Z"}, {-1, 1, 7, "é"}, {0, 1, 1, "b"}, {2, 1, 3, nullptr}, {3, 1, 4, "m"}},
         1},
        {"a range: rows outside stay out, an edit moves a row in or out",
         [](Table& t) {
             byIndex(t, "PERSONKEY_DAY");
             t.setRange({2});
         },
         {{-1, 2, 5, "in"}, {-1, 1, 1, "before"}, {-1, 2, 1, "first"}, {-1, 3, 1, "after"}, {-1, 2, 9, "last"},
          {2, 2, 7, "moved"}, {0, 3, 5, "left"}},
         1},
        {"a descending range over two people",
         [](Table& t) {
             byIndex(t, "PERSONKEY_DAY_DESC");
             t.setRange({2}, {1});
         },
         {{-1, 1, 5, "a"}, {-1, 2, 5, "b"}, {-1, 3, 1, "out"}, {-1, 1, 9, "c"}, {-1, 2, 1, "d"}, {-1, 0, 1, "out"},
          {1, 1, 6, "e"}},
         1},
        {"a filter and a filter function",
         [](Table& t) {
             byIndex(t, "NOTE");
             t.setFilter(Filter::where("Note", Condition::Op::Greater, {"c"}));
             t.setFilterFunction([](DataSet& ds) { return ds.value("Day").toDate().day() % 2 == 1; });
             t.setFiltered(true);
         },
         {{-1, 1, 1, "d"}, {-1, 1, 3, "a"}, {-1, 1, 2, "x"}, {-1, 1, 5, "k"}, {-1, 1, 7, "e"}, {4, 1, 8, "e"},
          {3, 1, 9, "b"}, {0, 1, 11, "z"}},
         1},
        {"another data set adds rows meanwhile: the view is read again",
         [](Table& t) {
             byIndex(t, "PERSONKEY_DAY");
             t.setRange({1});
         },
         {{-1, 1, 5, "a"}, {-1, 1, 3, "b", true}, {-1, 1, 9, "c"}, {-1, 1, 1, "d", true}},
         4},
    };

    Connection fresh; // reads the view anew, apart from the handle under test
    fresh.setPath(dir.path());
    fresh.connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Query wipe(connection);
        wipe.setSql({"DELETE FROM PersonDay"});
        wipe.execSql();
        for (int person : {1, 2, 3}) addDay(person, QDate(2024, 1, 21), person == 3 ? "n" : "k");
        auto t = dayTable(connection, c.shape);
        std::vector<DataSet::Bookmark> rows;
        ViewReads reads(connection.file("personday")->db());
        int others = 0;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            SCOPED_TRACE(i);
            if (s.otherWritesFirst) {
                reads.counting = false;
                addDay(s.person, QDate(2024, 2, ++others), "other");
                reads.counting = true;
            }
            if (s.edit < 0) {
                t->append();
            } else {
                ASSERT_TRUE(t->gotoBookmark(rows[size_t(s.edit)]));
                t->edit();
            }
            const int before = t->currentPosition();
            t->setValue("PersonKey", s.person);
            t->setValue("Day", QDate(2024, 1, s.day));
            t->setValue("Note", s.note ? QVariant(QString::fromUtf8(s.note)) : QVariant());
            t->post();
            if (s.edit >= 0) {
                EXPECT_EQ(t->bookmark(), rows[size_t(s.edit)]);
            }
            rows.push_back(t->bookmark());
            EXPECT_EQ(t->value("Day").toDate(), QDate(2024, 1, s.day)) << "the posted row is current";

            const std::vector<DataSet::Bookmark> expected = dayTable(fresh, c.shape)->viewBookmarks();
            EXPECT_EQ(t->viewBookmarks(), expected);
            const auto at = std::find(expected.begin(), expected.end(), t->bookmark());
            const int count = int(expected.size());
            const int place = at != expected.end() ? int(at - expected.begin())
                              : count == 0         ? -1
                                                   : std::clamp(before, 0, count - 1);
            EXPECT_EQ(t->currentPosition(), place);
        }
        EXPECT_EQ(reads.count, c.viewReads);

        // Moving on from the last post goes where it goes in the view read anew.
        const auto t2 = dayTable(fresh, c.shape);
        if (t->currentPosition() >= 0 && t->currentPosition() + 1 < t2->recordCount()) {
            const int next = t->currentPosition() + 1;
            t->next();
            t2->setRecNo(next + 1);
            EXPECT_EQ(t->bookmark(), t2->bookmark());
        }
    }
}
