/*
 * Tests GridModel, the flat model over a db::DataSource, and GroupedModel, which sorts, filters,
 * groups and summarizes that model's rows. forEachDataSet runs most checks twice, once over the
 * stored table and once over the memory table, so both kinds of data set must behave alike. The
 * tests drive the data set both directly and through the models, then check rows, the current row,
 * resets and summaries. QAbstractItemModelTester watches the models' signals during edits, and
 * CountingTable counts reads so a test can see when GroupedModel reads the data again.
 */
#include "fixtures.h"
#include "platform/db/datasource.h"
#include "platform/grid/grouped_model.h"
#include "qt_print.h"
#include <QAbstractItemModelTester>
#include <gtest/gtest.h>
#include <map>

using namespace grid;

namespace {

// Runs a check over the meal rows as a stored table and as a memory table.
void forEachDataSet(const std::function<void(db::DataSet&)>& check) {
    {
        // SCOPED_TRACE labels any failure with the kind of data set in use.
        SCOPED_TRACE("table");
        MealsTable meals;
        check(*meals.table);
    }
    {
        SCOPED_TRACE("memory table");
        auto mem = mealsMemTable();
        check(*mem);
    }
}

// Lists each visible row in model order. A data row gives its Food text; a group or footer row
// gives its own display text, such as "Meal : Lunch". The Food column is looked up in the source
// model and used as the column index into the grouped model.
QStringList foods(const GroupedModel& m) {
    QStringList out;
    const int food = m.source()->columnIndex(QStringLiteral("Food"));
    m.forEachRow([&](const QModelIndex& row) {
        out << (m.rowKind(row) == RowKind::Data ? m.index(row.row(), food, row.parent()).data().toString()
                                                : row.data().toString());
    });
    return out;
}

} // namespace

TEST(GridModel, StaysConsistentThroughEditsInsertsDeletesAndMoves) {
    forEachDataSet([](db::DataSet& ds) {
        db::DataSource source(&ds);
        GridModel flat;
        flat.setDataSource(&source);
        // The grouped model has groups, a sum and group footers, so the tester also checks its
        // tree of group rows while the flat model changes.
        GroupedModel grouped(&flat);
        grouped.setGrouping({QStringLiteral("Meal")});
        grouped.setGroupSummaries({{QStringLiteral("Protein_g"), SummaryKind::Sum, {}}});
        grouped.setGroupFooters(true);
        // Warning mode reports breaches of the model contract as warnings instead of aborting the
        // test.
        QAbstractItemModelTester flatTester(&flat, QAbstractItemModelTester::FailureReportingMode::Warning);
        QAbstractItemModelTester groupedTester(&grouped,
                                               QAbstractItemModelTester::FailureReportingMode::Warning);

        ASSERT_EQ(flat.rowCount(), 5);
        ASSERT_EQ(flat.columnCount(), ds.fieldCount()); // one column per field
        const int meal = flat.columnIndex(QStringLiteral("Meal")),
                  food = flat.columnIndex(QStringLiteral("Food"));
        const int protein = flat.columnIndex(QStringLiteral("Protein_g")),
                  day = flat.columnIndex(QStringLiteral("Day"));
        EXPECT_EQ(flat.headerData(food, Qt::Horizontal).toString(), QStringLiteral("Food"));
        EXPECT_EQ(flat.index(1, food).data().toString(), QStringLiteral("Egg"));
        EXPECT_EQ(flat.index(1, protein).data(ValueRole).toDouble(), 6.25);
        // Dates display in ISO form; row 1 is the fixture's Egg row.
        EXPECT_EQ(flat.index(1, day).data().toString(), QStringLiteral("2024-01-01"));
        // A null protein displays as an empty string.
        EXPECT_EQ(flat.index(2, protein).data().toString(), QString()); // null

        // Editing through the model writes the field and leaves the row in edit until it is left.
        ASSERT_TRUE(flat.setData(flat.index(3, food), QStringLiteral("Pear")));
        // setData starts an edit on the data set itself and moves the cursor to the edited row.
        EXPECT_EQ(ds.state(), db::DataSet::State::Edit);
        EXPECT_EQ(flat.currentRow(), 3);
        EXPECT_EQ(flat.index(3, food).data().toString(), QStringLiteral("Pear"));
        ASSERT_TRUE(flat.setCurrentRow(0)); // leaving the row posts it
        EXPECT_EQ(ds.state(), db::DataSet::State::Browse);
        // recNo counts from 1 while model rows count from 0, so row 0 is record 1.
        EXPECT_EQ(ds.recNo(), 1);
        EXPECT_EQ(flat.index(3, food).data().toString(), QStringLiteral("Pear"));

        // The row being inserted shows last until it is posted.
        ds.append();
        // An appended row that is not yet posted already counts as a model row.
        EXPECT_EQ(flat.rowCount(), 6);
        // insertRow gives the position of the row being inserted, and -1 when no row is being
        // inserted.
        EXPECT_EQ(flat.insertRow(), 5);
        EXPECT_EQ(flat.currentRow(), 5);
        ASSERT_TRUE(flat.setData(flat.index(5, meal), QStringLiteral("Snack")));
        ASSERT_TRUE(flat.setData(flat.index(5, food), QStringLiteral("Nuts")));
        ds.post();
        EXPECT_EQ(flat.rowCount(), 6);
        EXPECT_EQ(flat.insertRow(), -1);
        // The grouped model picks up the posted row.
        EXPECT_TRUE(foods(grouped).contains(QStringLiteral("Nuts")));

        ds.first();
        // Deleting the first record brings both models back to five rows.
        ds.remove();
        EXPECT_EQ(flat.rowCount(), 5);
        EXPECT_EQ(grouped.rowsInOrder().size(), 5u);

        // A value the field cannot take is refused with the table's message.
        int errors = 0;
        QObject::connect(&flat, &GridModel::editError, [&](const QString&) { ++errors; });
        // Protein_g is a Float field, so the text "lots" is refused: setData returns false and
        // editError fires once with the message.
        EXPECT_FALSE(flat.setData(flat.index(0, protein), QStringLiteral("lots")));
        EXPECT_EQ(errors, 1);
        // Cancel, so no edit begun at row 0 is left open when the check ends.
        ds.cancel();
    });
}

TEST(GridModel, CurrentRowFollowsTheCursorBothWays) {
    forEachDataSet([](db::DataSet& ds) {
        db::DataSource source(&ds);
        GridModel model;
        model.setDataSource(&source);
        std::vector<int> told;
        QObject::connect(&model, &GridModel::currentRowChanged, [&](int row) { told.push_back(row); });
        ds.setRecNo(4);
        // Moving the cursor to record 4 makes the model's current row 3. Moving the model to row 1
        // puts the cursor on record 2. currentRowChanged fires for both directions, in that order.
        EXPECT_EQ(model.currentRow(), 3);
        ASSERT_TRUE(model.setCurrentRow(1));
        EXPECT_EQ(ds.recNo(), 2);
        EXPECT_EQ(told, (std::vector<int>{3, 1}));
    });
}

TEST(GridModel, FrozenWhileControlsAreDisabled) {
    forEachDataSet([](db::DataSet& ds) {
        db::DataSource source(&ds);
        GridModel model;
        model.setDataSource(&source);
        const int food = model.columnIndex(QStringLiteral("Food"));
        const QString shown = model.index(0, food).data().toString(); // read once, as painting does
        int resets = 0;
        QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
        {
            // While the guard lives, the model keeps showing what it read before. Its row count
            // and cell text stay the same and no reset fires, even though one row is edited and
            // another appended.
            db::ControlsGuard frozen(ds);
            ds.first();
            ds.edit();
            ds.setValue("Food", QStringLiteral("Changed"));
            ds.post();
            ds.append();
            ds.setValue("Food", QStringLiteral("Extra"));
            ds.post();
            EXPECT_EQ(model.rowCount(), 5);
            EXPECT_EQ(model.index(0, food).data().toString(), shown);
            EXPECT_EQ(resets, 0);
        }
        // Leaving the guard's scope fires a single reset. After it, the model shows six rows and
        // the edited text.
        EXPECT_EQ(resets, 1);
        EXPECT_EQ(model.rowCount(), 6);
        EXPECT_EQ(model.index(0, food).data().toString(), QStringLiteral("Changed"));
    });
}

// A bulk change that reads the rows without changing them (a walk under disabled controls, as the
// day totals do) ends without a reset or a changed row; the current row follows the cursor.
TEST(GridModel, ABulkChangeThatChangesNoRowAnnouncesNothing) {
    forEachDataSet([](db::DataSet& ds) {
        db::DataSource source(&ds);
        GridModel model;
        model.setDataSource(&source);
        int resets = 0, changed = 0;
        QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changed; });
        {
            db::ControlsGuard still(ds);
            // Walking every row to read Food, then parking the cursor on record 3, changes no
            // data. So leaving the guard fires neither a reset nor dataChanged, and only the
            // current row follows, to model row 2.
            for (ds.first(); !ds.eof(); ds.next())
                ds.fieldByName("Food").asString();
            ds.setRecNo(3);
        }
        EXPECT_EQ(resets, 0);
        EXPECT_EQ(changed, 0);
        EXPECT_EQ(model.currentRow(), 2);
        {
            db::ControlsGuard still(ds);
            // An edit under the guard does change a row, so this time leaving the guard resets the
            // model once.
            ds.edit();
            ds.setValue("Food", QStringLiteral("Changed"));
            ds.post();
        }
        EXPECT_EQ(resets, 1);
        EXPECT_EQ(model.index(2, model.columnIndex(QStringLiteral("Food"))).data().toString(),
                  QStringLiteral("Changed"));
    });
}

TEST(GroupedModel, SortsFiltersAndGroupsInMemoryButNotInGridMode) {
    forEachDataSet([](db::DataSet& ds) {
        db::DataSource source(&ds);
        GridModel flat;
        flat.setDataSource(&source);
        GroupedModel m(&flat);
        // The data set's own order, used as the unsorted baseline.
        const QStringList stored = {"Rice", "Egg", "beans", "Apple", "Fish"};
        EXPECT_EQ(foods(m), stored);

        // false sorts ascending. Compared case-sensitively, the upper-case names come before
        // "beans"; the case-insensitive sort then puts "beans" second.
        m.setSort({{QStringLiteral("Food"), false}});
        EXPECT_EQ(foods(m), QStringList({"Apple", "Egg", "Fish", "Rice", "beans"}));
        m.setCaseInsensitive(true);
        EXPECT_EQ(foods(m), QStringList({"Apple", "beans", "Egg", "Fish", "Rice"}));

        // Between 1 and 10 keeps Rice (4.5) and Egg (6.25). Apple (0.5), Fish (20) and the null of
        // beans drop out. The case-insensitive ascending Food sort still applies.
        m.setFilter(db::Filter::where(QStringLiteral("Protein_g"), db::Condition::Op::Between, {1, 10}));
        EXPECT_EQ(foods(m), QStringList({"Egg", "Rice"}));
        // An empty filter turns filtering off.
        m.setFilter({});

        // Meal with true sorts descending, so the groups come Lunch, Dinner, Breakfast, and within
        // each group Food ascends case-insensitively. Each group's header row comes before its
        // rows.
        m.setSort({{QStringLiteral("Meal"), true}, {QStringLiteral("Food"), false}});
        m.setGrouping({QStringLiteral("Meal")});
        EXPECT_EQ(foods(m), QStringList({"Meal : Lunch", "beans", "Rice", "Meal : Dinner", "Fish",
                                         "Meal : Breakfast", "Apple", "Egg"}));

        // Grid mode keeps the data set's order: sorting and filtering belong to its query.
        m.setGridMode(true);
        m.setFilter(
            db::Filter::where(QStringLiteral("Food"), db::Condition::Op::Equal, {QStringLiteral("Egg")}));
        EXPECT_EQ(foods(m), stored);
    });
}

TEST(GroupedModel, FooterAndGroupFooterSummaries) {
    auto mem = mealsMemTable();
    db::DataSource source(mem.get());
    GridModel flat;
    flat.setDataSource(&source);
    GroupedModel m(&flat);
    const int food = flat.columnIndex(QStringLiteral("Food"));
    const int protein = flat.columnIndex(QStringLiteral("Protein_g"));
    // Two summaries on one column share its footer, joined by a space. Sum with format 0.00 gives
    // 31.25 (4.5 + 6.25 + 0.5 + 20). Average over the four non-null values gives 7.8125, shown as
    // "avg 7.8".
    m.setFooterSummaries({{QStringLiteral("Food"), SummaryKind::Count, {}},
                          {QStringLiteral("Protein_g"), SummaryKind::Sum, QStringLiteral("0.00")},
                          {QStringLiteral("Protein_g"), SummaryKind::Average, QStringLiteral("'avg '0.0")}});
    m.setGroupSummaries({{QStringLiteral("Protein_g"), SummaryKind::Max, QStringLiteral("0.00")},
                         {QStringLiteral("Food"), SummaryKind::Min, {}}});
    m.setGroupFooters(true);
    // No sort is set, yet the groups come out Breakfast, Dinner, Lunch, in ascending Meal order.
    m.setGrouping({QStringLiteral("Meal")});

    EXPECT_EQ(m.footerText(food), QStringLiteral("5"));
    EXPECT_EQ(m.footerText(protein), QStringLiteral("31.25 avg 7.8"));           // the null is not counted
    EXPECT_EQ(m.footerText(flat.columnIndex(QStringLiteral("Day"))), QString()); // no summary

    struct Expected {
        QString group, minFood, maxProtein;
    };
    // Lunch's minimum Food is "Rice", not "beans", because the comparison is case-sensitive and
    // "R" comes before "b". Its maximum protein is 4.50, since the null row is skipped.
    const Expected expected[] = {
        {QStringLiteral("Meal : Breakfast"), QStringLiteral("Apple"), QStringLiteral("6.25")},
        {QStringLiteral("Meal : Dinner"), QStringLiteral("Fish"), QStringLiteral("20.00")},
        {QStringLiteral("Meal : Lunch"), QStringLiteral("Rice"), QStringLiteral("4.50")}};
    ASSERT_EQ(m.rowCount(), 3);
    for (int g = 0; g < 3; ++g) {
        const QModelIndex group = m.index(g, 0);
        EXPECT_EQ(group.data().toString(), expected[g].group);
        const int last = m.rowCount(group) - 1;
        // The group footer is the last child row of each group.
        const QModelIndex footer = m.index(last, 0, group);
        EXPECT_EQ(m.rowKind(footer), RowKind::GroupFooter);
        EXPECT_EQ(m.index(last, food, group).data().toString(), expected[g].minFood) << g;
        EXPECT_EQ(m.index(last, protein, group).data().toString(), expected[g].maxProtein) << g;
    }

    // An edit reaches the summaries.
    mem->setRecNo(5); // Fish
    mem->edit();
    mem->setValue("Protein_g", 30.0);
    mem->post();
    EXPECT_EQ(m.footerText(protein), QStringLiteral("41.25 avg 10.3"));
}

namespace {

// The footer (sum of protein, count of foods) and each meal's group footer against the same sums
// taken straight from the data set's view.
void expectSummariesOfTheRows(const GroupedModel& m, db::DataSet& ds) {
    // columnValues returns one vector per requested field, in the order asked: rows[0] holds the
    // meals and rows[1] the proteins, with one entry per row.
    const auto rows = ds.columnValues(
        std::vector<int>{ds.fieldByName("Meal").index(), ds.fieldByName("Protein_g").index()});
    std::map<QString, double> protein;
    double total = 0;
    for (size_t r = 0; r < rows[0].size(); ++r) {
        // A null protein converts to 0 and adds nothing, which matches Sum skipping nulls.
        protein[rows[0][r].toString()] += rows[1][r].toDouble();
        total += rows[1][r].toDouble();
    }
    const auto& footer = m.footerSummaries();
    EXPECT_DOUBLE_EQ(m.summaryValue(footer[0]).toDouble(), total);
    // Food has no nulls, so its Count equals the number of rows.
    EXPECT_EQ(m.summaryValue(footer[1]).toInt(), int(rows[0].size()));
    // There is one top-level group per distinct meal, so the group count must equal the number of
    // meals in the map.
    ASSERT_EQ(size_t(m.rowCount()), protein.size());
    for (int g = 0; g < m.rowCount(); ++g) {
        const QModelIndex group = m.index(g, 0);
        // ValueRole gives the raw meal value rather than the "Meal : ..." header text.
        const QString meal = group.data(ValueRole).toString();
        EXPECT_DOUBLE_EQ(m.summaryValue(m.groupSummaries()[0], group).toDouble(), protein[meal])
            << qPrintable(meal);
        const QModelIndex groupFooter = m.index(m.rowCount(group) - 1, 0, group);
        // A group summary asked for with the group's footer index must equal the one asked for
        // with its header index.
        EXPECT_DOUBLE_EQ(m.summaryValue(m.groupSummaries()[0], groupFooter).toDouble(), protein[meal])
            << qPrintable(meal);
    }
}

// Counts the reads of columns, so a test sees when a grid reads its rows again.
class CountingTable : public db::Table {
public:
    using db::Table::Table;
    // Each counter goes up before the base class read runs.
    int reads = 0;    // column reads
    int rowReads = 0; // rows read whole

protected:
    void readColumns(const std::vector<int>& fields, const std::vector<Bookmark>& rows,
                     std::vector<std::vector<QVariant>>& values) override {
        ++reads;
        db::Table::readColumns(fields, rows, values);
    }
    void readRow(Bookmark bookmark, std::vector<QVariant>& values) override {
        ++rowReads;
        db::Table::readRow(bookmark, values);
    }
};

} // namespace

TEST(GroupedModel, FootersAndGroupFootersFollowEditsInsertsAndDeletes) {
    forEachDataSet([](db::DataSet& ds) {
        db::DataSource source(&ds);
        GridModel flat;
        flat.setDataSource(&source);
        GroupedModel m(&flat);
        m.setFooterSummaries({{QStringLiteral("Protein_g"), SummaryKind::Sum, {}},
                              {QStringLiteral("Food"), SummaryKind::Count, {}}});
        m.setGroupSummaries({{QStringLiteral("Protein_g"), SummaryKind::Sum, {}}});
        m.setGroupFooters(true);
        m.setGrouping({QStringLiteral("Meal")});
        const int protein = flat.columnIndex(QStringLiteral("Protein_g"));

        struct Step {
            const char* what;
            std::function<void()> run;
        };
        // The steps run in order and build on one another; the summaries are checked against the
        // data set after each step.
        const Step steps[] = {
            {"as stored", [] {}},
            {"an edit in the grid", [&] { ASSERT_TRUE(flat.setData(flat.index(4, protein), 30.0)); }},
            {"the edit posted", [&] { ds.post(); }},
            {"an edit cancelled",
             [&] {
                 // A cancelled edit must leave the summaries as they were.
                 ds.setRecNo(1);
                 ds.edit();
                 ds.setValue("Protein_g", 99.0);
                 ds.cancel();
             }},
            {"an insert",
             [&] {
                 // Tea joins Fish in the Dinner group.
                 ds.append();
                 ds.setValue("Meal", QStringLiteral("Dinner"));
                 ds.setValue("Food", QStringLiteral("Tea"));
                 ds.setValue("Protein_g", 1.0);
                 ds.post();
             }},
            {"a delete",
             [&] {
                 // Removes the first record, Rice, which leaves only beans in Lunch.
                 ds.first();
                 ds.remove();
             }},
            {"the last of a meal deleted",
             [&] {
                 // Tea and Fish are Dinner's only rows. Once both are gone, the Dinner group
                 // disappears and the group count must drop to two.
                 ASSERT_TRUE(ds.locate("Food", QStringLiteral("Tea")));
                 ds.remove();
                 ASSERT_TRUE(ds.locate("Food", QStringLiteral("Fish")));
                 ds.remove();
             }},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            step.run();
            expectSummariesOfTheRows(m, ds);
        }
    });
}

TEST(GroupedModel, ReadsItsRowsOnceWhileTheyStayTheSame) {
    QTemporaryDir dir;
    db::Connection::createTable(dir.path(), db::TableDef{QStringLiteral("meals"), mealFields(), {}});
    db::Connection connection(dir.path());
    connection.connect();
    // A CountingTable over the same table file, built by hand so its reads can be counted.
    CountingTable table(connection);
    table.setTableName(QStringLiteral("meals"));
    table.open();
    fillMeals(table);
    db::DataSource source(&table);
    GridModel flat;
    flat.setDataSource(&source);
    GroupedModel m(&flat);
    m.setSort({{QStringLiteral("Food"), false}});
    m.setFooterSummaries({{QStringLiteral("Protein_g"), SummaryKind::Sum, {}},
                          {QStringLiteral("Food"), SummaryKind::Count, {}},
                          {QStringLiteral("Day"), SummaryKind::Max, {}}});
    m.setGroupSummaries({{QStringLiteral("Protein_g"), SummaryKind::Max, {}}});
    m.setGroupFooters(true);
    m.setGrouping({QStringLiteral("Meal")});
    const int protein = flat.columnIndex(QStringLiteral("Protein_g"));

    // The summary columns of the footer and the groups are read together: in one read of the
    // columns, or, for a few rows, with each row read whole once (which painting then draws from).
    const auto reads = [&] { return table.reads + table.rowReads; };
    // Reads done so far, including those that loaded the rows for sorting and grouping, form the
    // baseline.
    const int keys = reads();
    m.footerText(protein);
    // The footer total and the first group's value together must take at most one read.
    m.footerText(protein, m.index(0, 0));
    const int summed = reads();
    EXPECT_LE(summed - keys, 1);
    // Rebuilds over the same rows: a refresh, another sort, a table that was not written.
    table.refresh();
    m.setSort({{QStringLiteral("Food"), true}});
    EXPECT_EQ(m.footerText(protein), QStringLiteral("31.25"));
    EXPECT_EQ(reads(), summed);
    // A write to the table, through another data set, is seen at the next rebuild.
    db::Table other(connection);
    other.setTableName(QStringLiteral("meals"));
    other.open();
    other.edit();
    other.setValue("Protein_g", 10.0); // Rice, 4.5 before
    other.post();
    table.refresh();
    EXPECT_EQ(m.footerText(protein), QStringLiteral("36.75"));
    EXPECT_GT(reads(), summed);
}

TEST(Summaries, NullsAndEmptySets) {
    // Five values with two nulls give: Count 3, Sum 3 + 1.5 - 2 = 2.5, Min -2, Max 3 and Average
    // 2.5 / 3. Over a single null, Count and Sum give zero, while Min, Max and Average give a null
    // QVariant.
    const std::vector<QVariant> values = {3, QVariant(), 1.5, QVariant(), -2};
    struct Case {
        SummaryKind kind;
        QVariant all, none;
    };
    const Case cases[] = {{SummaryKind::Count, 3, 0},
                          {SummaryKind::Sum, 2.5, 0.0},
                          {SummaryKind::Min, -2, QVariant()},
                          {SummaryKind::Max, 3, QVariant()},
                          {SummaryKind::Average, 2.5 / 3, QVariant()}};
    for (const Case& c : cases) {
        EXPECT_EQ(computeSummary(c.kind, values), c.all) << int(c.kind);
        EXPECT_EQ(computeSummary(c.kind, {QVariant()}), c.none) << int(c.kind);
    }
}
