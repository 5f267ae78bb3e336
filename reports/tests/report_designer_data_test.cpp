/*
 * Drives the report designer's data side from end to end: SQL data sets typed by hand or made by
 * the query builder over the data dictionary, their test runs and limits, previews of reports that
 * read them, and the dictionary, group, expression and rename tools that follow a data set. The
 * fixture starts the reporting window, adds three people (two with weights), launches the explorer
 * and opens a new report in the "Mine" folder, so each test begins with an empty design and
 * nothing said. What the program says goes to the scripted dialogs; each takeTexts call gives what
 * was said since the one before. Modal dialogs are driven through onModal, and memory checks are
 * skipped when the measuring helpers give a negative value.
 */
#include "platform/db/table.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/grid_view.h"
#include "platform/report/hooks.h"
#include "platform/report/preview.h"
#include "platform/report/template.h"
#include "platform/report/viewer.h"
#include "platform/ui/guarded.h"
#include "platform/ui/scripted_dialogs.h"
#include "reports/designer/data_page.h"
#include "reports/designer/data_sets.h"
#include "reports/designer/design_canvas.h"
#include "reports/designer/designer_window.h"
#include "reports/designer/dictionary_editor.h"
#include "reports/designer/expression_editor.h"
#include "reports/designer/groups_dialog.h"
#include "reports/designer/property_panel.h"
#include "reports/designer/report_design.h"
#include "reports/report_data_module.h"
#include "reports/report_explorer.h"
#include "reports/report_printing.h"
#include "reports/reporting_window.h"
#include "reports/template_report.h"
#include "reports/template_store.h"
#include "testsupport/peak_memory.h"
#include "testsupport/report_fixture.h"
#include "testsupport/test_program_folder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <gtest/gtest.h>

using namespace pelmo::reports;
using pelmo::test::TestProgramFolder;
using pelmo::ui::ScriptedDialogs;

namespace {

class ReportDesignerDataTest : public pelmo::test::ReportFixture {
protected:
    // The order matters: the window must have started up before folders are added, and the people
    // are added before the explorer is launched.
    void SetUp() override {
        ReportFixture::SetUp();
        ASSERT_TRUE(window.startUp());
        // This folder's id is not kept; only "Mine" is used as the place new reports go.
        window.templates().addFolder("Production Reports", -1);
        mine = window.templates().addFolder("Mine", -1);
        // Ann has two weights (150 on March 1, 148.5 on March 8), Bob one (181 on March 2), Cy
        // none. The row counts below come from these: an outer join of people to weights gives 2 +
        // 1 + 1 = 4 rows, Cy's with empty weight fields.
        pelmo::test::addPersonWithWeights(dm, "Ann Walker",
                                          {{QDate(2026, 3, 1), 150.0}, {QDate(2026, 3, 8), 148.5}});
        pelmo::test::addPersonWithWeights(dm, "Bob Stone", {{QDate(2026, 3, 2), 181.0}});
        pelmo::test::addPersonWithWeights(dm, "Cy Nobody", {});
        window.show();
        window.findChild<QPushButton*>("btnLaunch")->click();
        explorer = window.findChild<ReportExplorerWindow*>();
        ASSERT_NE(explorer, nullptr);
        designer = &explorer->designer();
        // The chooser always answers "Mine", so saving never stops to ask for a folder.
        designer->setFolderChooser([this](const QString&) { return std::optional<int>(mine); });
        designer->newReport(mine);
        // Starting the designer and a new report must say nothing; otherwise every later takeTexts
        // check in the tests would see these texts first.
        const QStringList said = dialogs->takeTexts();
        ASSERT_TRUE(said.isEmpty()) << said.join('|').toStdString();
    }

    ReportDesign& design() { return designer->design(); }

    // People and their weights in the dictionary, joined on the person's key; the weight's date
    // cannot be searched on.
    DataDictionary peopleAndWeights() {
        // The Date field carries extra flags that the searchable dictionary below lacks; the
        // builder tests rely on this one refusing a condition on Weights.Day.
        DataDictionary d;
        d.tables = {{"Person", "People"}, {"Weights", "Weights"}};
        d.fields = {{"Person", "Key", "Key", "AutoInc"},
                    {"Person", "Person", "Name", "String"},
                    {"Weights", "PersonKey", "Person Key", "Integer"},
                    {"Weights", "Date", "Day", "Date", true, false, true},
                    {"Weights", "ActualWeight", "Weight", "Float"}};
        // The only join: Person.Key to Weights.PersonKey, left outer, so people without weights
        // still come through.
        d.joins = {{"Person", "Weights", "Left Outer", {"Key"}, {"PersonKey"}, {"="}}};
        // Written to the database and read back, so the tests work with the dictionary as stored
        // rather than as built here.
        writeDictionary(window.explorer(), dm.euDatabase, d);
        return DataDictionary::read(window.explorer());
    }

    // Every table file's bytes, by name.
    std::map<QString, QByteArray> tableFiles() {
        // Each file is kept as its SHA-256 digest, so comparing two maps finds any change of bytes
        // as well as any file added or gone.
        std::map<QString, QByteArray> files;
        for (const QFileInfo& info : QDir(folder.dataPath()).entryInfoList({"*.adt"}, QDir::Files)) {
            QFile f(info.filePath());
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            files[info.fileName()] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
        }
        return files;
    }

    // Runs `act` on the modal dialog of type T that `open` shows, then closes it if still open.
    template <typename T> void onModal(const std::function<void(T&)>& act, const std::function<void()>& open) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog) return;
            seen = true;
            act(*dialog);
            if (dialog->isVisible()) dialog->reject();
        });
        open();
        EXPECT_TRUE(seen);
    }

    // People and their weights, the weight's date searchable.
    DataDictionary peopleAndDatedWeights() {
        DataDictionary d;
        d.tables = {{"Person", "People"}, {"Weights", "Weights"}};
        // Same as peopleAndWeights except that Date carries no extra flags, so conditions on the
        // weight's date are allowed.
        d.fields = {{"Person", "Key", "Key", "AutoInc"},
                    {"Person", "Person", "Name", "String"},
                    {"Weights", "PersonKey", "Person Key", "Integer"},
                    {"Weights", "Date", "Day", "Date"},
                    {"Weights", "ActualWeight", "Weight", "Float"}};
        d.joins = {{"Person", "Weights", "Left Outer", {"Key"}, {"PersonKey"}, {"="}}};
        writeDictionary(window.explorer(), dm.euDatabase, d);
        return DataDictionary::read(window.explorer());
    }

    // The rows of a condition or sort table as shown: each cell widget's text.
    static QStringList cells(QTableWidget* rows) {
        // Cells holding another kind of widget, or none, are left out of the row text.
        QStringList shown;
        for (int r = 0; r < rows->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < rows->columnCount(); ++c) {
                QWidget* w = rows->cellWidget(r, c);
                if (auto* box = qobject_cast<QComboBox*>(w))
                    row << box->currentText();
                else if (auto* edit = qobject_cast<QLineEdit*>(w))
                    row << edit->text();
                else if (auto* check = qobject_cast<QCheckBox*>(w))
                    row << (check->isChecked() ? "[x]" : "[ ]");
            }
            shown << row.join(" | ");
        }
        return shown;
    }

    // Declared before the pointers below, so the window exists before SetUp looks up the explorer
    // and designer inside it.
    ReportingWindow window{dm};
    ReportExplorerWindow* explorer = nullptr;
    DesignerWindow* designer = nullptr;
    int mine = 0;
};

// Each statement tries to change data or reach past one SELECT; every way of running it must
// refuse it with the same message, and at the end the table files must be unchanged, byte for
// byte.
TEST_F(ReportDesignerDataTest, HostileStatementsAreRefusedAsOneSelectAndNoTableFileChanges) {
    struct Case {
        const char* what;
        const char* sql;
    };
    const Case cases[] = {
        {"an update", "UPDATE Person SET Person = 'x'"},
        {"two statements", "SELECT Person FROM Person; DELETE FROM Person"},
        {"two statements, the second after a comment", "SELECT Person FROM Person /* ; */; DROP TABLE Person"},
        {"attach", "ATTACH DATABASE 'elsewhere.adt' AS other"},
        {"pragma", "PRAGMA writable_schema = 1"},
        {"with ... delete", "WITH gone AS (SELECT Key FROM Person) DELETE FROM Person WHERE Key IN (SELECT Key FROM gone)"},
        {"insert from a select", "INSERT INTO Person (Person) SELECT Person FROM Person"},
    };
    // Digests of every table file before any attempt, compared with those after all cases.
    const auto before = tableFiles();
    ASSERT_FALSE(before.empty());
    DataPage& page = designer->dataPage();
    for (const Case& c : cases) {
        const report::SqlDataSetDef set{"Hostile", QString::fromLatin1(c.sql), {}};
        // The edit box refuses it, the test run refuses it, and a template carrying it does not run.
        SqlEditDialog edit({}, {}, designer);
        edit.setName("Hostile");
        edit.setSql(set.sql);
        edit.accept();
        // accept() keeps the dialog open when the statement is refused, so its result stays
        // Rejected.
        EXPECT_EQ(edit.result(), QDialog::Rejected) << c.what;
        EXPECT_EQ(dialogs->takeTexts(), QStringList{OnlyOneSelectMessage}) << c.what;

        EXPECT_EQ(testRun(folder.dataPath(), set, {}).error, OnlyOneSelectMessage) << c.what;
        page.putDataSet(-1, set);
        page.testDataSet(0);
        EXPECT_EQ(dialogs->takeTexts(), QStringList{OnlyOneSelectMessage}) << c.what;
        // Undoing the put removes this case's data set, so on the next pass the new set is again
        // at index 0 for testDataSet.
        design().undoStack().undo();

        report::ReportDef def = ReportDesign::blankReport();
        def.name = "Hostile";
        def.sqlDataSets.push_back(set);
        def.body.pipeline = "Hostile";
        // As a command runs it: the refusal said once.
        pelmo::ui::runGuarded([&] { previewTemplate(dm, report::writeTemplate(def), "Hostile", report::Hooks{}); });
        EXPECT_EQ(dialogs->takeTexts().size(), 1) << c.what;
    }
    EXPECT_EQ(tableFiles(), before);
    // Three people came from the fixture; none of the statements added or removed one.
    EXPECT_EQ(dm.Person_Tbl.recordCount(), 3);
}

TEST_F(ReportDesignerDataTest, TheBuilderJoinsPeopleToTheirWeightsThroughTheDictionaryAndBindsItsValues) {
    const DataDictionary dictionary = peopleAndWeights();
    // Tables get the aliases T1, T2 in the order chosen; the condition's value is not written into
    // the SQL but bound as :p1.
    QueryBuilderDialog builder(dictionary, {"Person_DB"});
    builder.setName("Heavy");
    builder.chooseTables({"Person", "Weights"});
    builder.chooseColumns({{"Person", "Person"}, {"Weights", "Date"}, {"Weights", "ActualWeight"}});
    // addSort's true means descending, as the DESC in the statement shows.
    builder.addCondition({"Weights", "ActualWeight"}, QueryOperator::Greater, "149");
    builder.addSort({"Weights", "ActualWeight"}, true);
    const std::optional<report::SqlDataSetDef> set = builder.dataSet();
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(set->sql, "SELECT \"T1\".\"Person\" AS \"Person\", \"T2\".\"Date\" AS \"Date\", \"T2\".\"ActualWeight\" AS "
                        "\"ActualWeight\"\nFROM \"Person\" AS \"T1\" LEFT OUTER JOIN \"Weights\" AS \"T2\" ON "
                        "\"T1\".\"Key\" = \"T2\".\"PersonKey\"\nWHERE \"T2\".\"ActualWeight\" > :p1\nORDER BY "
                        "\"T2\".\"ActualWeight\" DESC");
    ASSERT_EQ(set->params.size(), 1u);
    // The text "149" is read as a number because ActualWeight is a Float field, so the bound value
    // is 149.0.
    EXPECT_EQ(set->params[0].value, QVariant(149.0));

    const TestRun run = testRun(folder.dataPath(), *set, {});
    EXPECT_TRUE(run.error.isEmpty()) << run.error.toStdString();
    EXPECT_EQ(run.columns, (QStringList{"Person", "Date", "ActualWeight"}));
    // Above 149 only Bob's 181 and Ann's 150 remain (Ann's 148.5 drops out); sorted by weight
    // descending, Bob comes first.
    ASSERT_EQ(run.rows.size(), 2u);
    EXPECT_EQ(run.rows[0][0].toString(), "Bob Stone");
    EXPECT_EQ(run.rows[0][2].toDouble(), 181.0);
    EXPECT_EQ(run.rows[1][0].toString(), "Ann Walker");
    EXPECT_EQ(run.rows[1][1].toDate(), QDate(2026, 3, 1));

    // Without a condition the outer join keeps the person without weights.
    QueryDesign all;
    all.tables = {"Person", "Weights"};
    all.columns = {{"Person", "Person"}, {"Weights", "ActualWeight"}};
    all.sorts = {{{"Person", "Person"}, false}};
    // With no condition, the left outer join gives Ann's two rows, Bob's one and Cy's single row
    // with empty weight fields: 4.
    EXPECT_EQ(testRun(folder.dataPath(), buildSelect("All", all, dictionary), {}).rows.size(), 4u);

    // What the dictionary does not offer is refused, in words.
    struct Refused {
        const char* what;
        QueryDesign design;
        const char* message;
    };
    // The QueryDesign aggregates list tables, columns, conditions, sorts and joins in that order.
    // Each design asks for something the dictionary does not offer, and each is refused with a
    // message naming it. A column name holding SQL text is refused as an unknown field and never
    // reaches the statement.
    const Refused refused[] = {
        {"no table", {}, "Choose a table first."},
        {"a table the dictionary lacks",
         {{"Glucose"}, {}, {}, {}, {}},
         "The table \"Glucose\" is not in the data dictionary."},
        {"a field not searchable",
         {{"Person", "Weights"}, {}, {{{"Weights", "Date"}, QueryOperator::IsNull, {}}}, {}, {}},
         "The field \"Weights.Day\" cannot be searched."},
        {"a field of no chosen table",
         {{"Person"}, {{"Weights", "ActualWeight"}}, {}, {}, {}},
         "The field \"Weights.ActualWeight\" is not a field of the chosen tables in the data dictionary."},
        {"a column the dictionary lacks",
         {{"Person"}, {{"Person", "\"; DROP TABLE Person; --"}}, {}, {}, {}},
         "The field \"Person.\"; DROP TABLE Person; --\" is not a field of the chosen tables in the data "
         "dictionary."},
        {"a join the dictionary lacks",
         {{"Person", "Weights"},
          {},
          {},
          {},
          std::vector<DictionaryJoin>{{"Person", "Weights", "Inner", {"Key"}, {"Date"}, {"="}}}},
         "The join of \"Person\" and \"Weights\" is not a join of the data dictionary between two chosen "
         "tables."},
        {"a dictionary join of a table not chosen",
         {{"Person"}, {}, {}, {}, dictionary.joins},
         "The join of \"Person\" and \"Weights\" is not a join of the data dictionary between two chosen "
         "tables."},
    };
    for (const Refused& r : refused) {
        try {
            // Reached past this call only if buildSelect returned instead of throwing.
            buildSelect("X", r.design, dictionary);
            ADD_FAILURE() << r.what;
        } catch (const QueryBuildError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(r.message)) << r.what;
        }
    }

    // Kept in the report, it is a pipeline of the report: its fields are listed, and it prints.
    designer->dataPage().putDataSet(-1, *set);
    design().setMainPipeline("Heavy");
    // The first detail band in print order, where the field is dropped.
    const int detail = [&] {
        for (int band : design().printOrder())
            if (design().body().bands[size_t(band)].kind == report::BandKind::Detail) return band;
        return -1;
    }();
    design().dropField("Heavy", "Person", "Person", detail, {0, 0}, false);
    auto* fields = designer->findChild<QTreeWidget*>("FieldList");
    const QList<QTreeWidgetItem*> found = fields->findItems("Heavy", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    // The field list shows the data set's columns in the order of the SELECT, so its third entry
    // is ActualWeight.
    ASSERT_EQ(found[0]->childCount(), 3);
    EXPECT_EQ(found[0]->child(2)->text(0), "ActualWeight");
    // The answer is queued before saveAs, which asks for the report's name.
    dialogs->answerInput("Heavy People");
    ASSERT_TRUE(designer->saveAs());
    const QByteArray stored = explorer->commands().templateBytes(*designer->itemId());
    // The stored template gives back the same data set, statement and bound value included.
    EXPECT_EQ(report::readTemplate(stored, "Heavy People").sqlDataSets[0], *set);
    previewTemplate(dm, stored, "Heavy People", report::Hooks{});
    ASSERT_EQ(viewer->shown().size(), 1);
    const QString page = viewer->shown()[0].dump.join('\n');
    EXPECT_TRUE(page.contains("Bob Stone") && page.contains("Ann Walker")) << page.toStdString();
}

// Two joins connect people and weights (by key, left outer; by name, inner); meals join only the
// days, and days join the person.
TEST_F(ReportDesignerDataTest, TheBuilderListsTheJoinsBetweenTheTickedTablesAndUsesThoseTicked) {
    // People with their weights (by key, or by name) and their days, whose meals join the day only.
    DataDictionary d;
    d.tables = {{"Person", "People"}, {"Weights", "Weights"}, {"PersonDay", "Days"}, {"meals", "Meals"}};
    d.fields = {{"Person", "Key", "Key", "AutoInc"},
                {"Person", "Person", "Name", "String"},
                {"Weights", "PersonKey", "Person Key", "Integer"},
                {"Weights", "Person", "Person", "String"},
                {"Weights", "ActualWeight", "Weight", "Float"},
                {"PersonDay", "AutoIncKey", "Day Key", "AutoInc"},
                {"PersonDay", "PersonKey", "Person Key", "Integer"},
                {"meals", "PerDayKey", "Day Key", "Integer"},
                {"meals", "Food", "Food", "String"}};
    d.joins = {{"Person", "Weights", "Left Outer", {"Key"}, {"PersonKey"}, {"="}},
               {"Person", "Weights", "Inner", {"Person"}, {"Person"}, {"="}},
               {"PersonDay", "meals", "Left Outer", {"AutoIncKey"}, {"PerDayKey"}, {"="}},
               {"Person", "PersonDay", "Left Outer", {"Key"}, {"PersonKey"}, {"="}}};
    writeDictionary(window.explorer(), dm.euDatabase, d);
    const DataDictionary dictionary = DataDictionary::read(window.explorer());

    QueryBuilderDialog builder(dictionary, {});
    auto* list = builder.findChild<QTableWidget*>("JoinTable");
    ASSERT_NE(list, nullptr);
    const auto shown = [&] {
        QStringList rows;
        for (int r = 0; r < list->rowCount(); ++r)
            rows << QString("%1 %2 | %3 | %4")
                        .arg(list->item(r, 0)->checkState() == Qt::Checked ? "[x]" : "[ ]",
                             list->item(r, 0)->text(), list->item(r, 1)->text(), list->item(r, 2)->text());
        return rows;
    };
    // Ticking two tables ticks every dictionary join between them; because one is inner, both rows
    // show Inner and the statement uses a plain JOIN with both conditions joined by AND.
    builder.chooseTables({"Person", "Weights"});
    // Both in use: their conditions together, and the inner one makes the join inner, as the list says.
    EXPECT_EQ(shown(), (QStringList{"[x] People - Weights | Inner | People.Key = Weights.Person Key",
                                    "[x] People - Weights | Inner | People.Name = Weights.Person"}));
    EXPECT_FALSE(list->item(0, 1)->toolTip().isEmpty());
    EXPECT_TRUE(
        builder.preview().endsWith("FROM \"Person\" AS \"T1\" JOIN \"Weights\" AS \"T2\" ON \"T1\".\"Key\" = "
                                   "\"T2\".\"PersonKey\" AND \"T1\".\"Person\" = \"T2\".\"Person\""))
        << builder.preview().toStdString();

    // The name's join unticked (in the list, by the user), the outer join keeps the person without weights.
    list->item(1, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(list->item(0, 1)->text(), "Left Outer");
    ASSERT_TRUE(builder.dataSet().has_value());
    EXPECT_TRUE(builder.preview().endsWith(
        "LEFT OUTER JOIN \"Weights\" AS \"T2\" ON \"T1\".\"Key\" = \"T2\".\"PersonKey\""))
        << builder.preview().toStdString();
    EXPECT_EQ(testRun(folder.dataPath(), *builder.dataSet(), {}).rows.size(), 4u);

    // None in use: nothing links the weights, and the builder says so.
    builder.useJoin("Weights", "Person", false);
    const QString unlinked = "No join in use links \"Weights\" to the other chosen tables.";
    EXPECT_EQ(builder.preview(), unlinked);
    EXPECT_FALSE(builder.dataSet().has_value());
    EXPECT_EQ(dialogs->takeTexts(), QStringList{unlinked});
    builder.useJoin("Person", "Weights", true);

    // Meals ticked before the days they hang from: the days come in first, through the person.
    // The joins listed follow the tables, and one left out stays out.
    builder.chooseTables({"Person", "meals", "PersonDay", "Weights"});
    EXPECT_EQ(shown(), (QStringList{"[x] People - Weights | Inner | People.Key = Weights.Person Key",
                                    "[x] People - Weights | Inner | People.Name = Weights.Person",
                                    "[x] Days - Meals | Left Outer | Days.Day Key = Meals.Day Key",
                                    "[x] People - Days | Left Outer | People.Key = Days.Person Key"}));
    // The key join off and on again, then the name join off; removing the weights and ticking them
    // again must not bring the name join back.
    builder.useJoin("Person", "Weights", false);
    builder.useJoin("Person", "Weights", true);
    list->item(1, 0)->setCheckState(Qt::Unchecked);
    builder.chooseTables({"Person", "meals", "PersonDay"});
    builder.chooseTables({"Person", "meals", "PersonDay", "Weights"});
    EXPECT_EQ(list->item(1, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list->item(0, 0)->checkState(), Qt::Checked);
    builder.chooseColumns({{"Person", "Person"}, {"meals", "Food"}});
    const std::optional<report::SqlDataSetDef> chain = builder.dataSet();
    ASSERT_TRUE(chain.has_value());
    // The weights come last, as T4, with only the key join in use.
    EXPECT_TRUE(chain->sql.contains(
        "FROM \"Person\" AS \"T1\" LEFT OUTER JOIN \"PersonDay\" AS \"T3\" ON \"T1\".\"Key\" = "
        "\"T3\".\"PersonKey\" LEFT OUTER JOIN \"meals\" AS \"T2\" ON \"T3\".\"AutoIncKey\" = "
        "\"T2\".\"PerDayKey\" LEFT OUTER JOIN \"Weights\" AS \"T4\" ON"))
        << chain->sql.toStdString();
    const TestRun run = testRun(folder.dataPath(), *chain, {});
    EXPECT_TRUE(run.error.isEmpty()) << run.error.toStdString();
    EXPECT_EQ(run.rows.size(), 4u); // Ann's two weights, Bob's one, Cy without any; nobody has a day
}

// The defaults are 200 rows and 10 s. The self-join of the food table yields more than 200 rows,
// so the run keeps the first 200 and marks that there were more.
TEST_F(ReportDesignerDataTest, ATestRunKeepsTheFirstRowsAndALargeCrossJoinStopsAtCancelOrTheTimeLimit) {
    EXPECT_EQ(TestRunLimits{}.rows, 200);
    EXPECT_EQ(TestRunLimits{}.timeLimitMs, 10000);
    const TestRun many = testRun(folder.dataPath(), {"Foods", "SELECT a.Food FROM canusda a, canusda b", {}}, {});
    EXPECT_TRUE(many.error.isEmpty()) << many.error.toStdString();
    EXPECT_EQ(many.rows.size(), 200u);
    EXPECT_TRUE(many.more);

    // Six copies of the food table cross-joined: far too many rows to count in the time the test
    // allows, so only a cancel or the limit ends it.
    const report::SqlDataSetDef huge{
        "Huge", "SELECT count(*) FROM canusda a, canusda b, canusda c, canusda d, canusda e, canusda f", {}};
    QElapsedTimer clock;
    clock.start();
    TestRunLimits cancelAfter;
    // The cancel callback starts answering true after 200 ms; the run must notice it and return
    // well within 5 s.
    cancelAfter.cancelled = [&] { return clock.elapsed() > 200; };
    const TestRun cancelled = testRun(folder.dataPath(), huge, cancelAfter);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.error, "The test was cancelled.");
    EXPECT_LT(clock.elapsed(), 5000);

    clock.restart();
    TestRunLimits shortLimit;
    // A 300 ms limit; the message gives it in seconds, as 0.3.
    shortLimit.timeLimitMs = 300;
    const TestRun timedOut = testRun(folder.dataPath(), huge, shortLimit);
    EXPECT_TRUE(timedOut.cancelled);
    EXPECT_EQ(timedOut.error, "The test was stopped: the statement ran longer than 0.3 seconds.");
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_LT(clock.elapsed(), 5000);

    // Kept in the report, its field is listed at once: the statement is prepared, not run.
    clock.restart();
    // Adding the data set must list its single column within 2 s, which the six-way join could not
    // do if it were run.
    designer->dataPage().putDataSet(-1, huge);
    EXPECT_LT(clock.elapsed(), 2000);
    const QList<QTreeWidgetItem*> listed =
        designer->findChild<QTreeWidget*>("FieldList")->findItems("Huge", Qt::MatchExactly);
    ASSERT_EQ(listed.size(), 1);
    ASSERT_EQ(listed[0]->childCount(), 1);
    EXPECT_EQ(listed[0]->child(0)->text(0), "count(*)");

    // A SQLite error is said with its message.
    const TestRun wrong = testRun(folder.dataPath(), {"Wrong", "SELECT Nonsense FROM Person", {}}, {});
    EXPECT_TRUE(wrong.error.contains("no such column: Nonsense")) << wrong.error.toStdString();
}

TEST_F(ReportDesignerDataTest, ADateConditionIsReadAsTheProgramShowsDatesOrRefusedWithAMessage) {
    // Dates are read in the form the program shows them (year, month name or its first three
    // letters in any case, day), with an optional weekday that must match the date. An unknown
    // month name, an impossible day, another layout, a time, or an empty text give no date.
    const std::pair<const char*, QDate> dates[] = {
        {"2024-Mar-02", QDate(2024, 3, 2)},
        {"2024-mar-2", QDate(2024, 3, 2)},
        {" Sat, 2024-Mar-02 ", QDate(2024, 3, 2)},
        {"saturday 2024-MAR-02", QDate(2024, 3, 2)},
        {"2024-March-02", QDate(2024, 3, 2)},
        {"2024-03-02", QDate(2024, 3, 2)},
        {"Mon, 2024-Mar-02", {}}, // the day of the week says otherwise
        {"2024-Mrz-02", {}},
        {"2024-Feb-30", {}},
        {"02/03/2024", {}},
        {"2024-Mar-02 10:00", {}},
        {"", {}},
    };
    for (const auto& [text, date] : dates)
        EXPECT_EQ(readTypedDate(QString::fromLatin1(text)).value_or(QDate()), date) << text;
    // A date is written back in the short form: year, three-letter month, two-digit day.
    EXPECT_EQ(typedValue(QDate(2024, 3, 2)), "2024-Mar-02");

    // Typed as the program shows it, the day finds the weights from that day on: Bob's of March 2
    // and Ann's of March 8, not Ann's of March 1.
    QueryBuilderDialog builder(peopleAndDatedWeights(), {});
    builder.chooseTables({"Person", "Weights"});
    builder.chooseColumns({{"Person", "Person"}, {"Weights", "Date"}});
    // The typed date is bound as a QDate, so the comparison is on dates, not on text.
    builder.addCondition({"Weights", "Date"}, QueryOperator::GreaterOrEqual, "2026-Mar-02");
    // false sorts ascending, so Bob's March 2 comes before Ann's March 8.
    builder.addSort({"Weights", "Date"}, false);
    const std::optional<report::SqlDataSetDef> set = builder.dataSet();
    ASSERT_TRUE(set.has_value());
    ASSERT_EQ(set->params.size(), 1u);
    EXPECT_EQ(set->params[0].value, QVariant(QDate(2026, 3, 2)));
    const TestRun run = testRun(folder.dataPath(), *set, {});
    ASSERT_TRUE(run.error.isEmpty()) << run.error.toStdString();
    ASSERT_EQ(run.rows.size(), 2u);
    EXPECT_EQ(run.rows[0][0].toString(), "Bob Stone");
    EXPECT_EQ(run.rows[1][1].toDate(), QDate(2026, 3, 8));

    // A text that is no date is refused, with the form to type, rather than matching nothing.
    auto* conditions = builder.findChild<QTableWidget*>("ConditionTable");
    // Column 2 of the condition row holds the value's line edit.
    static_cast<QLineEdit*>(conditions->cellWidget(0, 2))->setText("2026-Mrz-02");
    const QString refusal = "\"2026-Mrz-02\" is not a date, as the field Date needs: type it as 2024-Mar-02.";
    EXPECT_EQ(builder.preview(), refusal);
    EXPECT_FALSE(builder.dataSet().has_value());
    // The refusal reaches the user once, however many of the calls above met it.
    EXPECT_EQ(dialogs->takeTexts(), QStringList{refusal});
}

TEST_F(ReportDesignerDataTest, ADateGivenForAFieldOfDatesAndTimesTakesTheWholeDayAsPlainSqlOverItsDayDoes) {
    // Meals of three days, at breakfast and at noon.
    const int person = pelmo::test::addPerson(dm, "Dee Meals");
    // Three days, each with a meal at 08:00 and one at 12:30, so each day has two rows.
    for (int d = 1; d <= 3; ++d) {
        const int day = pelmo::test::addDay(dm, person, QDate(2024, 3, d));
        pelmo::test::addMealRow(dm, day, "Breakfast", QTime(8, 0), "Oats");
        pelmo::test::addMealRow(dm, day, "Lunch", QTime(12, 30), "Soup");
    }
    DataDictionary d;
    d.tables = {{"meals", "Meals"}};
    d.fields = {{"meals", "Time", "Time", "DateTime"}, {"meals", "Food", "Food", "String"}};
    writeDictionary(window.explorer(), dm.euDatabase, d);
    const DataDictionary dictionary = DataDictionary::read(window.explorer());

    const auto count = [&](const report::SqlDataSetDef& set) {
        const TestRun run = testRun(folder.dataPath(), set, {});
        EXPECT_TRUE(run.error.isEmpty()) << run.error.toStdString();
        return run.rows.size();
    };
    const std::pair<QueryOperator, const char*> cases[] = {
        {QueryOperator::LessOrEqual, "<="},    {QueryOperator::Equal, "="},   {QueryOperator::Less, "<"},
        {QueryOperator::GreaterOrEqual, ">="}, {QueryOperator::Greater, ">"}, {QueryOperator::NotEqual, "<>"},
        {QueryOperator::Like, "LIKE"},
    };
    // Against March 2: <= takes days 1 and 2 (4 rows), = takes day 2 (2), < day 1 (2), >= days 2
    // and 3 (4), > day 3 (2), <> days 1 and 3 (4), and LIKE day 2 (2). Each count must also match
    // plain SQL over date(Time).
    const std::size_t expected[] = {4, 2, 2, 4, 2, 4, 2};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& [op, sql] = cases[i];
        QueryBuilderDialog builder(dictionary, {});
        builder.chooseTables({"meals"});
        builder.addCondition({"meals", "Time"}, op, "2024-Mar-02");
        const std::optional<report::SqlDataSetDef> set = builder.dataSet();
        ASSERT_TRUE(set.has_value()) << sql;
        const report::SqlDataSetDef plain{
            "Plain", QString("SELECT Food FROM meals WHERE date(Time) %1 '2024-03-02'").arg(sql), {}};
        EXPECT_EQ(count(*set), count(plain)) << sql;
        EXPECT_EQ(count(*set), expected[i]) << sql;
        // Stored and opened again, the builder knows its statement.
        const report::ReportDef back = report::readTemplate(report::writeTemplate([&] {
            report::ReportDef def;
            def.sqlDataSets = {*set};
            return def;
        }()), "Back");
        EXPECT_TRUE(builtDesign(back.sqlDataSets[0], dictionary).has_value()) << sql;
    }
}

TEST_F(ReportDesignerDataTest, TheTestGridShowsDatesAndTimesAsTheProgramsGridsShowThem) {
    const int person = pelmo::test::addPerson(dm, "Dee Meals");
    pelmo::test::addMealRow(dm, pelmo::test::addDay(dm, person, QDate(2026, 6, 1)), "Breakfast", QTime(7, 30),
                            "Oats");
    DataPage& page = designer->dataPage();
    // The data set's columns are a date and time, a date, and a text, so each display form can be
    // checked.
    page.putDataSet(-1, {"Times", "SELECT Time, Day, Food FROM meals", {}});
    // The rows come up once the running box has gone: looked for by the dialog's name.
    bool seen = false;
    // Polled every 10 ms because the grid's dialog opens only after the running box has closed;
    // matching on the object name skips the running box.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != "TestRunDialog") return;
        poll.stop();
        seen = true;
        if (auto* grid = dialog->findChild<grid::GridView*>("TestGrid")) {
            const auto shown = [grid](const char* column) {
                return grid->model()->displayText(0, grid->model()->columnIndex(column));
            };
            // The date and time shows to the second, the date alone as year-month-day.
            EXPECT_EQ(shown("Time"), "2026-06-01 07:30:00");
            EXPECT_EQ(shown("Day"), "2026-06-01");
            EXPECT_EQ(shown("Food"), "Oats");
        } else {
            ADD_FAILURE() << "no TestGrid";
        }
        // Rejecting the dialog ends testDataSet, which is waiting in its modal loop.
        dialog->reject();
    });
    poll.start(10);
    page.testDataSet(0);
    EXPECT_TRUE(seen);
}

TEST_F(ReportDesignerDataTest, EditSqlShowsTheBoundValuesBesideTheStatementAndKeepsOnlyThoseItUses) {
    QueryBuilderDialog builder(peopleAndDatedWeights(), {});
    builder.setName("Recent");
    builder.chooseTables({"Person", "Weights"});
    builder.chooseColumns({{"Person", "Person"}, {"Weights", "ActualWeight"}});
    builder.addCondition({"Weights", "Date"}, QueryOperator::GreaterOrEqual, "2026-Mar-02");
    builder.addCondition({"Weights", "ActualWeight"}, QueryOperator::Greater, "149");
    const std::optional<report::SqlDataSetDef> set = builder.dataSet();
    ASSERT_TRUE(set.has_value());
    // Bound names follow the conditions in order: the date becomes :p1 and the weight :p2.
    ASSERT_TRUE(set->sql.endsWith("WHERE \"T2\".\"Date\" >= :p1 AND \"T2\".\"ActualWeight\" > :p2"))
        << set->sql.toStdString();

    const auto shown = [](SqlEditDialog& edit) {
        auto* values = edit.findChild<QTableWidget*>("ParamTable");
        QStringList rows;
        for (int r = 0; r < values->rowCount(); ++r)
            rows << values->item(r, 0)->text() + " = " + values->item(r, 1)->text();
        return rows;
    };
    {
        SqlEditDialog edit(*set, {});
        // The date is shown in the typed form, and the number without decimals.
        EXPECT_EQ(shown(edit), (QStringList{"p1 = 2026-Mar-02", "p2 = 149"}));
        // Untouched, the values stay as they were; changed, each is read as the kind it replaces.
        EXPECT_EQ(edit.dataSet(), *set);
        // A weekday form and a comma decimal are accepted; each is read as the kind of value it
        // replaces, a date and a number.
        edit.setValue("p1", "Sun, 2026-Mar-08");
        edit.setValue("p2", "148,0");
        const report::SqlDataSetDef changed = edit.dataSet();
        ASSERT_EQ(changed.params.size(), 2u);
        EXPECT_EQ(changed.params[0].value, QVariant(QDate(2026, 3, 8)));
        EXPECT_EQ(changed.params[1].value, QVariant(148.0));
        const TestRun run = testRun(folder.dataPath(), changed, {});
        // On or after March 8 and over 148, only Ann's 148.5 is left.
        ASSERT_EQ(run.rows.size(), 1u); // Ann's 148.5 of March 8
        EXPECT_EQ(run.rows[0][0].toString(), "Ann Walker");

        edit.setValue("p2", "heavy");
        edit.accept();
        // A value that cannot be read as a number keeps the dialog open and says which name it was
        // meant for.
        EXPECT_EQ(edit.result(), QDialog::Rejected);
        EXPECT_EQ(dialogs->takeTexts(), QStringList{"The value of :p2 is a number: \"heavy\" is not one."});
    }

    // Kept in the report, a statement rewritten without a value drops it; a name it comes to use
    // is listed to be typed.
    designer->dataPage().putDataSet(-1, *set);
    onModal<SqlEditDialog>(
        [&](SqlEditDialog& edit) {
            auto* sql = edit.findChild<QPlainTextEdit*>("SqlEdit");
            QString text = sql->toPlainText();
            // The :p2 condition is replaced by one on a new name, :Nobody; the value table then
            // drops p2 and lists Nobody with an empty value.
            text.replace(" AND \"T2\".\"ActualWeight\" > :p2", " AND \"T1\".\"Person\" <> :Nobody");
            sql->setPlainText(text);
            EXPECT_EQ(shown(edit), (QStringList{"p1 = 2026-Mar-02", "Nobody = "}));
            edit.setValue("Nobody", "Bob Stone");
            edit.accept();
        },
        [&] { designer->dataPage().editSql(0); });
    ASSERT_EQ(design().def().sqlDataSets.size(), 1u);
    const report::SqlDataSetDef kept = design().def().sqlDataSets[0];
    ASSERT_EQ(kept.params.size(), 2u);
    EXPECT_EQ(kept.params[0], set->params[0]);
    EXPECT_EQ(kept.params[1].name, "Nobody");
    EXPECT_EQ(kept.params[1].value, QVariant(QString("Bob Stone")));
    // On or after March 2 and not Bob: only Ann's weight of March 8.
    EXPECT_EQ(testRun(folder.dataPath(), kept, {}).rows.size(), 1u); // Ann's of March 8

    // Saved, the template holds the values its statement uses, and no other.
    dialogs->answerInput("Recent Weights");
    ASSERT_TRUE(designer->saveAs());
    const report::ReportDef stored =
        report::readTemplate(explorer->commands().templateBytes(*designer->itemId()), "Recent Weights");
    ASSERT_EQ(stored.sqlDataSets[0].params.size(), 2u);
    EXPECT_EQ(stored.sqlDataSets[0].params[1].name, "Nobody");
    // Names inside quoted text are skipped, including after a doubled quote, and :x and :X count
    // as one name, so only x and y remain.
    EXPECT_EQ(statementParamNames("SELECT ':p9' AS a, :x, :X, :y FROM Person WHERE Person = 'a'':b'"),
              (QStringList{"x", "y"}));
}

TEST_F(ReportDesignerDataTest, TheBuilderReopensOnADataSetItMadeAndRefusesOneChangedByHand) {
    const DataDictionary dictionary = peopleAndDatedWeights();
    QueryBuilderDialog builder(dictionary, {});
    builder.setName("Recent");
    builder.chooseTables({"Person", "Weights"});
    builder.chooseColumns({{"Weights", "ActualWeight"}, {"Person", "Person"}});
    builder.addCondition({"Weights", "Date"}, QueryOperator::GreaterOrEqual, "2026-Mar-02");
    builder.addCondition({"Weights", "ActualWeight"}, QueryOperator::IsNotNull, {});
    builder.addSort({"Person", "Person"}, true);
    // The builder's statement for two conditions, one of them with no value, and a descending
    // sort.
    const std::optional<report::SqlDataSetDef> set = builder.dataSet();
    ASSERT_TRUE(set.has_value());

    // Also as a stored template gives it back, its date kept as the tables keep dates.
    report::ReportDef def = ReportDesign::blankReport();
    def.sqlDataSets.push_back(*set);
    const report::SqlDataSetDef stored = report::readTemplate(report::writeTemplate(def), "x").sqlDataSets[0];
    // The stored template keeps the date as text in the tables' form, not as a date value.
    ASSERT_EQ(stored.params[0].value, QVariant(QString("2026-03-02")));
    designer->dataPage().putDataSet(-1, stored);
    onModal<QueryBuilderDialog>(
        [&](QueryBuilderDialog& again) {
            EXPECT_EQ(again.findChild<QLineEdit*>("DataSetNameEdit")->text(), "Recent");
            EXPECT_EQ(again.preview(), set->sql);
            EXPECT_EQ(cells(again.findChild<QTableWidget*>("ConditionTable")),
                      (QStringList{"Weights.Day | >= | 2026-Mar-02", "Weights.Weight | is not null | "}));
            EXPECT_EQ(cells(again.findChild<QTableWidget*>("SortTable")), QStringList{"People.Name | [x]"});
            static_cast<QLineEdit*>(again.findChild<QTableWidget*>("ConditionTable")->cellWidget(0, 2))
                ->setText("2026-Mar-03");
            again.accept();
        },
        [&] { designer->dataPage().editInBuilder(0); });
    ASSERT_EQ(design().def().sqlDataSets.size(), 1u);
    EXPECT_EQ(design().def().sqlDataSets[0].name, "Recent");
    EXPECT_EQ(design().def().sqlDataSets[0].sql, set->sql);
    // The statement is unchanged; only the bound date moves to March 3, again as a date value.
    EXPECT_EQ(design().def().sqlDataSets[0].params[0].value, QVariant(QDate(2026, 3, 3)));

    // Every field (none ticked), and a join left out: both come back as they were.
    QueryDesign all;
    all.tables = {"Weights", "Person"};
    all.joins = std::vector<DictionaryJoin>{dictionary.joins[0]};
    // No columns ticked and one join chosen; reading back must keep the empty column list and the
    // tables in their order.
    const report::SqlDataSetDef every = buildSelect("Every", all, dictionary);
    const std::optional<QueryDesign> read = builtDesign(every, dictionary);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->columns.empty());
    EXPECT_EQ(read->tables, all.tables);

    // Changed by hand, or written by hand, it is not the builder's: Edit SQL is where it changes.
    for (const QString& sql : {set->sql + " LIMIT 1", QString("SELECT Person FROM Person"),
                               QString(set->sql).replace("\"T1\".\"Key\" = \"T2\".\"PersonKey\"",
                                                         "\"T1\".\"Key\" = \"T2\".\"PersonKey\" OR 1 = 1")}) {
        EXPECT_FALSE(builtDesign({"Recent", sql, set->params}, dictionary).has_value()) << sql.toStdString();
        // The data set is replaced in one undoable step named "Edit Data Set"; opening it in the
        // builder is refused with the message.
        design().setDataSets({{"Recent", sql, set->params}}, "Edit Data Set");
        designer->dataPage().editInBuilder(0);
        EXPECT_EQ(dialogs->takeTexts(),
                  QStringList{
                      "The statement of \"Recent\" was not made by the query builder, or was changed since: "
                      "change it with Edit SQL."});
    }
}

TEST_F(ReportDesignerDataTest, PreviewReadsASlowDataSetUnderAProgressBoxWhoseCancelAnswersAtOnce) {
    // Endless, and the report prints over it.
    const report::SqlDataSetDef slow{
        "Slow", "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM r) SELECT count(*) AS n FROM r, Person", {}};
    designer->dataPage().putDataSet(-1, slow);
    design().setMainPipeline("Slow");
    QElapsedTimer clock;
    clock.start();
    qint64 clicked = -1;
    QString said;
    // After 300 ms the preview's progress box should be visible; its label is read and its Cancel
    // clicked, with the time of the click kept.
    QTimer::singleShot(300, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "ReportProgress" && top->isVisible()) {
                said = top->findChild<QLabel*>("PageLabel")->text();
                clicked = clock.elapsed();
                top->findChild<QAbstractButton*>("CancelButton")->click();
            }
    });
    designer->showPreview();
    ASSERT_GE(clicked, 0) << "no progress box was shown";
    EXPECT_EQ(said, "Reading \"Slow\"...");
    // The preview must return within a second of the click.
    EXPECT_LT(clock.elapsed() - clicked, 1000);
    auto* message = designer->findChild<QLabel*>("PreviewMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), "The preview was cancelled.");
    // A cancel is shown in the preview's message, not said in a dialog.
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());

    // The time limit stops it too, and the message names it; so does the explorer's preview.
    const int limit = dm.readOnlySql.timeLimit();
    // The data module's limit is lowered to 300 ms for this part and restored afterwards, so later
    // parts run with the old limit.
    dm.readOnlySql.setTimeLimit(300);
    clock.restart();
    designer->showPreview();
    const QString stopped = "The data set \"Slow\" was stopped: it ran longer than 0.3 seconds.";
    EXPECT_EQ(designer->findChild<QLabel*>("PreviewMessage")->text(), stopped);
    EXPECT_LT(clock.elapsed(), 3000);
    report::ReportDef def = design().def();
    // The explorer's preview, run as a command, says the same message in a dialog.
    pelmo::ui::runGuarded(
        [&] { previewTemplate(dm, report::writeTemplate(def), "Slow Report", report::Hooks{}); });
    EXPECT_EQ(dialogs->takeTexts(), QStringList{stopped});
    dm.readOnlySql.setTimeLimit(limit);

    // A quick one still previews; the endless one beside it, which nothing reads, is not run.
    design().setDataSets({{"Quick", "SELECT Person FROM Person", {}}, slow}, "Edit Data Set");
    design().setMainPipeline("Quick");
    clock.restart();
    clicked = -1;
    QTimer watch; // gone with the test, should the preview end before it fires
    watch.setSingleShot(true);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "ReportProgress" && top->isVisible()) {
                clicked = clock.elapsed();
                top->findChild<QAbstractButton*>("CancelButton")->click();
            }
    });
    watch.start(300);
    designer->showPreview();
    // If the unused set had run, the progress box would still be up when the timer fired and
    // clicked would be set.
    EXPECT_EQ(clicked, -1) << "the unused data set was run";
    EXPECT_NE(designer->findChild<report::PageView*>("PreviewView"), nullptr);
}

TEST_F(ReportDesignerDataTest, ADataSetOverItsMemoryIsStoppedWithItsNameAndAPreviewsPagesGoWithItsTab) {
    const int person = pelmo::test::addPerson(dm, "Dee Eater");
    const int day = pelmo::test::addDay(dm, person, QDate(2026, 3, 3));
    // Forty meal rows on one day: a self-join gives 40 × 40 = 1,600 rows, a triple join 64,000.
    for (int i = 0; i < 40; ++i)
        pelmo::test::addMealRow(dm, day, "Lunch", QTime(12, 0), QStringLiteral("Food %1").arg(i));
    // What the reporting program allows a data set's rows, as much as an archive may take.
    const qint64 allowed = dm.readOnlySql.rowMemoryLimit();
    // 512 << 20 is 512 MB.
    EXPECT_EQ(allowed, qint64(512) << 20);
    auto* tabs = designer->findChild<QTabWidget*>("DesignerTabs");
    const int preview = tabs->indexOf(designer->findChild<QWidget*>("PreviewPage"));
    const int detail = [&] {
        for (int band : design().printOrder())
            if (design().body().bands[size_t(band)].kind == report::BandKind::Detail) return band;
        return -1;
    }();

    // Two meal tables joined print their 1,600 rows; the pages go when the preview's tab is left.
    designer->dataPage().putDataSet(-1, {"Pairs", "SELECT a.Food FROM meals a, meals b", {}});
    design().setMainPipeline("Pairs");
    design().dropField("Pairs", "Food", "Food", detail, {0, 0}, false);
    // A first preview makes what stays for every later one (fonts, the progress box's kind).
    tabs->setCurrentIndex(preview);
    tabs->setCurrentIndex(0);
    const qint64 before = pelmo::test::heldMemory();
    tabs->setCurrentIndex(preview);
    ASSERT_NE(designer->findChild<report::PageView*>("PreviewView"), nullptr);
    const qint64 shown = pelmo::test::heldMemory();
    tabs->setCurrentIndex(0);
    EXPECT_EQ(designer->findChild<report::PageView*>("PreviewView"), nullptr);
    const qint64 after = pelmo::test::heldMemory();
    if (before >= 0) {
        // The shown pages must hold more than 256 KB, and leaving the tab must give back at least
        // three quarters of that.
        EXPECT_GT(shown - before, 256 << 10);
        EXPECT_LT(after - before, (shown - before) / 4)
            << "held while shown: " << shown - before << ", after: " << after - before;
    }

    // Three of them would keep 64,000 rows, more than the 2 MB allowed here: the statement is
    // stopped as it passes them, with a message that names it, and the preview holds no more than
    // what is allowed and a little.
    const qint64 limit = 2 << 20;
    dm.readOnlySql.setRowMemoryLimit(limit);
    designer->dataPage().putDataSet(-1, {"Cross", "SELECT a.Food FROM meals a, meals b, meals c", {}});
    design().setMainPipeline("Cross");
    const qint64 peak = pelmo::test::peakMemory([&] { designer->showPreview(); });
    // The usual limit is put back at once, before the checks, so that a failing check does not
    // leave the lower limit set.
    dm.readOnlySql.setRowMemoryLimit(allowed);
    EXPECT_EQ(designer->findChild<report::PageView*>("PreviewView"), nullptr);
    auto* message = designer->findChild<QLabel*>("PreviewMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), "The data set \"Cross\" was stopped: it would take more than 2 MB of memory.");
    if (peak >= 0) {
        // The peak may pass the limit by at most 1 MB.
        EXPECT_LT(peak, limit + (1 << 20));
    }
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
}

TEST_F(ReportDesignerDataTest, WhatAPreviewHeldIsGivenBackWhenItCloses) {
    const int person = pelmo::test::addPerson(dm, "Dee Eater");
    const int day = pelmo::test::addDay(dm, person, QDate(2026, 3, 3));
    for (int i = 0; i < 40; ++i)
        pelmo::test::addMealRow(dm, day, "Lunch", QTime(12, 0), QStringLiteral("Food %1").arg(i));
    auto* tabs = designer->findChild<QTabWidget*>("DesignerTabs");
    const int preview = tabs->indexOf(designer->findChild<QWidget*>("PreviewPage"));
    const int detail = [&] {
        for (int band : design().printOrder())
            if (design().body().bands[size_t(band)].kind == report::BandKind::Detail) return band;
        return -1;
    }();
    designer->dataPage().putDataSet(-1, {"Pairs", "SELECT a.Food FROM meals a, meals b", {}});
    design().setMainPipeline("Pairs");
    design().dropField("Pairs", "Food", "Food", detail, {0, 0}, false);
    // The template is taken now, before the designer closes, for the explorer's preview at the
    // end.
    const QByteArray json = report::writeTemplate(design().def());
    designer->show();
    tabs->setCurrentIndex(preview);
    tabs->setCurrentIndex(0);

    // The designer closed on its Preview tab keeps its window for the next report, not the pages.
    const qint64 before = pelmo::test::heldMemory();
    tabs->setCurrentIndex(preview);
    ASSERT_NE(designer->findChild<report::PageView*>("PreviewView"), nullptr);
    const qint64 shown = pelmo::test::heldMemory();
    // The close asks to save the new report; No lets it close without saving.
    dialogs->answer(pelmo::ui::Dialogs::Answer::No);
    EXPECT_TRUE(designer->close());
    EXPECT_EQ(dialogs->takeTexts(), QStringList{"Do you want to save the changes to \"New Report\"?"});
    EXPECT_EQ(designer->findChild<report::PageView*>("PreviewView"), nullptr);
    const qint64 after = pelmo::test::heldMemory();
    if (before >= 0) {
        EXPECT_GT(shown - before, 256 << 10);
        // Same measure as for leaving the tab: the pages held while shown must be more than 256
        // KB, and closing must give back at least three quarters.
        EXPECT_LT(after - before, (shown - before) / 4)
            << "held while shown: " << shown - before << ", after: " << after - before;
    }

    // The explorer's preview gives its room back to the system once its window has closed.
    struct Watching : report::Viewer {
        int givenBackWhileShown = -1;
        void show(const report::Document&, const report::ViewOptions&) override {
            givenBackWhileShown = freedMemoryGivenBack();
        }
    };
    auto* watching = new Watching;
    report::Viewer::setInstance(watching);
    pelmo::ui::runGuarded([&] {
        previewTemplate(dm, json, "Pairs Report", report::Hooks{});
    });
    ASSERT_GE(watching->givenBackWhileShown, 0) << "nothing was shown";
    // The amount must grow once the explorer's preview window has closed.
    EXPECT_GT(freedMemoryGivenBack(), watching->givenBackWhileShown);
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
}

TEST_F(ReportDesignerDataTest, AValueOverTheMemoryAllowedIsStoppedBeforeItIsCopied) {
    // One value alone, as SQLite makes it, is counted before it is copied: a text of 3 MB whose
    // copy would pass the limit, one of 10 MB SQLite itself would build past it, a picture's 5 MB;
    // a smaller one is kept and previews. What SQLite builds on the way counts too, each value
    // within the longest allowed but together past the limit: a blob and the text made of it, a
    // text printed into a growing buffer, builders nested round a value that ends as a number,
    // two columns of a row. Each held to the limit and a little.
    const qint64 allowed = dm.readOnlySql.rowMemoryLimit();
    // 8 << 20 is 8 MB. hex doubles a blob's size: 1.5 MB becomes a 3 MB text, 5 MB becomes 10 MB,
    // 3.5 MB becomes 7 MB beside its blob (10.5 MB together), and two 2.5 MB blobs make two 5 MB
    // columns. printf makes 7 MB of text; the nested hex grows 1.5 MB to 3 MB and then 6 MB. Only
    // 20,000 characters, and a 1 MB text measured by length, stay within.
    const qint64 limit = 8 << 20;
    const int detail = [&] {
        for (int band : design().printOrder())
            if (design().body().bands[size_t(band)].kind == report::BandKind::Detail) return band;
        return -1;
    }();
    struct Case {
        QString name, sql;
        bool stopped;
    };
    const Case cases[] = {
        {"Copied", "SELECT hex(zeroblob(1500000)) AS Value FROM Person LIMIT 1", true},
        {"Built", "SELECT hex(zeroblob(5000000)) AS Value FROM Person LIMIT 1", true},
        {"Picture", "SELECT randomblob(5000000) AS Value FROM Person LIMIT 1", true},
        {"Kept", "SELECT printf('%.*c', 20000, 'x') AS Value FROM Person LIMIT 1", false},
        {"Built together", "SELECT hex(zeroblob(3500000)) AS Value FROM Person LIMIT 1", true},
        {"Printed", "SELECT printf('%.*c', 7000000, 'x') AS Value FROM Person LIMIT 1", true},
        {"Nested", "SELECT length(hex(hex(zeroblob(1500000)))) AS Value FROM Person LIMIT 1", true},
        {"Columns",
         "SELECT hex(zeroblob(2500000)) AS Value, hex(zeroblob(2500000)) AS Other FROM Person LIMIT 1", true},
        {"Built within", "SELECT length(hex(zeroblob(500000))) AS Value FROM Person LIMIT 1", false},
    };
    // The preview first runs the case that is kept (index 3), so it succeeds and the peaks
    // measured after leave out what a first preview builds once.
    designer->dataPage().putDataSet(-1, {"Big", cases[3].sql, {}});
    design().setMainPipeline("Big");
    design().dropField("Big", "Value", "Value", detail, {0, 0}, false);
    // A first preview makes what stays for every later one (fonts, the progress box's kind).
    designer->showPreview();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        design().setDataSets({{"Big", c.sql, {}}}, "Edit Data Set");
        // The lower limit is set only around each preview and the usual one put back right after.
        dm.readOnlySql.setRowMemoryLimit(limit);
        const qint64 peak = pelmo::test::peakMemory([&] { designer->showPreview(); });
        dm.readOnlySql.setRowMemoryLimit(allowed);
        auto* message = designer->findChild<QLabel*>("PreviewMessage");
        if (c.stopped) {
            EXPECT_EQ(designer->findChild<report::PageView*>("PreviewView"), nullptr);
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->text(),
                      "The data set \"Big\" was stopped: it would take more than 8 MB of memory.");
            if (peak >= 0) {
                EXPECT_LT(peak, limit + (1 << 20));
            }
        } else {
            EXPECT_NE(designer->findChild<report::PageView*>("PreviewView"), nullptr)
                << (message ? message->text().toStdString() : "");
        }
        EXPECT_TRUE(dialogs->takeTexts().isEmpty());
    }
}

TEST_F(ReportDesignerDataTest, RowsUnderTheirCountPreviewWithinTheLimitAndTheirPagesAreNotAllHeld) {
    // 60,000 rows count some 9 MB of the 16 MB allowed here; their pages, held whole, would take
    // more than the limit beside them. Laid out into a temporary archive, the preview shows them
    // all within the limit.
    const qint64 allowed = dm.readOnlySql.rowMemoryLimit();
    const qint64 limit = 16 << 20;
    const int detail = [&] {
        for (int band : design().printOrder())
            if (design().body().bands[size_t(band)].kind == report::BandKind::Detail) return band;
        return -1;
    }();
    // 60,000 numbers, one row each, from a single Person row.
    designer->dataPage().putDataSet(
        -1, {"Counted",
             "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 60000) "
             "SELECT n AS Value FROM r, (SELECT 1 FROM Person LIMIT 1)",
             {}});
    design().setMainPipeline("Counted");
    design().dropField("Counted", "Value", "Value", detail, {0, 0}, false);
    dm.readOnlySql.setRowMemoryLimit(limit);
    const qint64 peak = pelmo::test::peakMemory([&] { designer->showPreview(); });
    dm.readOnlySql.setRowMemoryLimit(allowed);
    auto* view = designer->findChild<report::PageView*>("PreviewView");
    ASSERT_NE(view, nullptr);
    // More than 500 pages must be there, though the pages are not all held at once.
    EXPECT_GT(view->pageCount(), 500);
    if (peak >= 0) {
        EXPECT_LT(peak, limit);
    }
    // The last page is read as it is turned to, as laid out.
    view->setCurrentPage(view->pageCount());
    EXPECT_EQ(view->currentPage(), view->pageCount());
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
}

TEST_F(ReportDesignerDataTest,
       AFieldUsedAsWhatItIsNotIsRefusedWhereTypedAndAtSaveAndPreviewSaysWhereAFaultCameFrom) {
    // Meals' Food is a text and Amount a number, as the table declares them; Name is a text only
    // running the statement tells.
    designer->dataPage().putDataSet(-1,
                                    {"MealRows", "SELECT \"Food\", \"Amount\", \"Day\" FROM \"meals\"", {}});
    designer->dataPage().putDataSet(-1, {"Named", "SELECT \"Person\" || '' AS \"Name\" FROM \"Person\"", {}});
    design().setMainPipeline("Named");
    // Steps through the bands until the detail band.
    int detail = 0;
    while (design().body().bands[size_t(detail)].kind != report::BandKind::Detail)
        ++detail;
    const QString calc = design().addComponent(report::ComponentKind::CalcField, detail, {0, 0});
    // The calculated field's expression is a length, so it counts as a number in the later round()
    // case.
    design().change({calc}, "Expression", [](report::Component& c) { c.expression = "length(Named.Name)"; });
    const QString variable = design().addComponent(report::ComponentKind::Variable, detail, {40, 0});
    designer->canvas().select({variable});
    // Changing the selection rebuilds the property panel and deletes its old widgets later;
    // flushing those deletes before looking up the edit box means box points at the live one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* box = designer->findChild<PropertyPanel*>("PropertyPanel")->findChild<QLineEdit*>("ExpressionEdit");
    // Each typing is followed by the same flush and lookup, because the panel may be rebuilt again
    // after the edit is applied.
    const auto type = [&](const QString& text) {
        box->setText(text);
        emit box->editingFinished();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        box = designer->findChild<PropertyPanel*>("PropertyPanel")->findChild<QLineEdit*>("ExpressionEdit");
        return dialogs->takeTexts();
    };
    // Each position points at the faulty part: the operator after the field, or the function's
    // name. In "MealRows.Food * 2", the operator is the 15th character.
    const std::pair<QString, QString> refused[] = {
        {"MealRows.Food * 2", "A number is needed here at position 15"},
        {"round(" + calc + ", 20)", "round takes 0 to 15 decimals at position 1"},
        {"upper(MealRows.Amount)", "A text is needed here at position 1"},
        {"MealRows.Day + 1", "A number is needed here at position 14"},
        {"if(MealRows.Food = 1, 0, 1)", "These values cannot be compared at position 18"},
    };
    for (const auto& [text, fault] : refused) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(type(text),
                  QStringList{QStringLiteral("The expression \"%1\" is wrong: %2.").arg(text, fault)});
        // A refused expression is not stored; the variable keeps its empty expression.
        EXPECT_EQ(design().component(variable)->expression, "");
    }
    // Named.Name is accepted because its kind is known only from running the statement.
    for (const QString& text : {QString("round(" + calc + " * 4.2, 1)"), QString("MealRows.Food + ' (meal)'"),
                                QString("Named.Name * 2")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(type(text).isEmpty());
        EXPECT_EQ(design().component(variable)->expression, text);
    }

    // Stored before the box checked, Save refuses it, naming the component.
    design().change({variable}, "Expression",
                    [](report::Component& c) { c.expression = "MealRows.Food * 2"; });
    EXPECT_FALSE(designer->saveAs());
    QStringList said = dialogs->takeTexts();
    ASSERT_EQ(said.size(), 1);
    // The message names the component's name in parentheses along with the fault.
    EXPECT_TRUE(said[0].contains("(" + variable + ")")) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains("A number is needed here at position 15")) << said[0].toStdString();

    // What only printing finds, the preview says with the component or the data set it came from.
    design().change({variable}, "Expression", [](report::Component& c) { c.expression = "Named.Name * 2"; });
    designer->showPreview();
    QString shown = designer->findChild<QLabel*>("PreviewMessage")->text();
    // Only printing finds that Name is a text; the preview message gives the fault and the
    // component it came from.
    EXPECT_TRUE(
        shown.contains("\"Named.Name * 2\" is wrong: A number is needed here at position 12, at " + variable))
        << shown.toStdString();
    designer->dataPage().putDataSet(
        -1, {"Overflow", "SELECT abs(-9223372036854775808) AS x FROM \"Person\"", {}});
    design().setMainPipeline("Overflow");
    design().change({variable}, "Expression", [](report::Component& c) { c.expression = "Overflow.x"; });
    designer->showPreview();
    shown = designer->findChild<QLabel*>("PreviewMessage")->text();
    EXPECT_TRUE(shown.startsWith("The data set \"Overflow\" cannot be read: ")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("integer overflow")) << shown.toStdString();
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
}

TEST_F(ReportDesignerDataTest, AStatementCannotReadACodeAddressThroughFts3Tokenizer) {
    // Both spellings of the tokenizer function and load_extension must fail with a not-authorized
    // error and give no rows.
    for (const char* sql :
         {"SELECT fts3_tokenizer('simple') FROM Person", "SELECT hex(FTS3_TOKENIZER('porter')) FROM Person",
          "SELECT load_extension('x') FROM Person"}) {
        const TestRun run = testRun(folder.dataPath(), {"Tokenizer", QString::fromLatin1(sql), {}}, {});
        EXPECT_TRUE(run.rows.empty()) << sql;
        EXPECT_TRUE(run.error.contains("not authorized")) << sql << ": " << run.error.toStdString();
    }
}

TEST_F(ReportDesignerDataTest, TheBuildersFieldBoxesAndTheFieldListShowWholeNames) {
    DataDictionary d = peopleAndDatedWeights();
    QueryBuilderDialog builder(d, {});
    builder.chooseTables({"Person", "Weights"});
    builder.addCondition({"Person", "Person"}, QueryOperator::IsNotNull, {});
    builder.addCondition({"Weights", "PersonKey"}, QueryOperator::Equal, "1");
    builder.addSort({"Weights", "PersonKey"}, false);
    builder.show();
    QApplication::processEvents();
    for (const char* name : {"ConditionTable", "SortTable"}) {
        auto* rows = builder.findChild<QTableWidget*>(name);
        // The last column is skipped; every other cell's box must be as wide as its size hint, and
        // so must its column.
        for (int r = 0; r < rows->rowCount(); ++r)
            for (int c = 0; c + 1 < rows->columnCount(); ++c) {
                QWidget* box = rows->cellWidget(r, c);
                EXPECT_GE(box->width(), box->sizeHint().width()) << name << " row " << r << " column " << c;
                EXPECT_GE(rows->columnWidth(c), box->sizeHint().width())
                    << name << " row " << r << " column " << c;
            }
    }

    // The field list opens wide enough for every pipeline's name, with no placement kept: names that
    // begin alike are told apart without scrolling.
    designer->show();
    auto* fields = designer->findChild<QTreeWidget*>("FieldList");
    QApplication::processEvents();
    // Each top-level name must fit in the viewport from where its item begins.
    for (int i = 0; i < fields->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = fields->topLevelItem(i);
        EXPECT_LE(fields->visualItemRect(top).left() + fields->fontMetrics().horizontalAdvance(top->text(0)),
                  fields->viewport()->width())
            << top->text(0).toStdString();
    }

    // Its longest caption widens it further (and scrolls) rather than being cut.
    fields->expandAll();
    QApplication::processEvents();
    int widest = 0;
    for (QTreeWidgetItemIterator it(fields); *it; ++it)
        widest = std::max(widest, fields->visualItemRect(*it).left() +
                                      fields->fontMetrics().horizontalAdvance((*it)->text(0)));
    // Once every item is shown, the column must be at least as wide as the widest caption with its
    // indent.
    EXPECT_GE(fields->header()->sectionSize(0), widest);
}

TEST_F(ReportDesignerDataTest, DataSetNamesAreLettersDigitsAndUnderscoreAndUniqueAmongThePipelines) {
    const QStringList taken{"Person_DB", "Heavy"};
    // A name must start with a letter, hold only letters, digits and underscore, and differ from
    // every taken name regardless of case.
    const std::pair<const char*, bool> cases[] = {
        {"My_Set2", true}, {"", false},         {"2Sets", false},    {"two words", false},
        {"a-b", false},    {"person_db", false}, {"HEAVY", false},    {"x\"y", false},
    };
    for (const auto& [name, ok] : cases)
        EXPECT_EQ(dataSetNameFault(QString::fromLatin1(name), taken).isEmpty(), ok) << name;
    // Leading comments, a trailing semicolon, a semicolon inside quotes and a function named
    // replace are accepted. A WITH that ends in REPLACE, two statements, VALUES, empty text and an
    // unclosed comment are refused.
    const std::pair<const char*, bool> statements[] = {
        {"SELECT 1 FROM Person", true},
        {"  -- the people\n select Person from Person;  ", true},
        {"WITH p AS (SELECT Person FROM Person) SELECT * FROM p", true},
        {"SELECT ';' FROM Person", true},
        {"SELECT replace(Person, 'a', 'b') FROM Person", true},
        {"WITH p AS (SELECT 1) REPLACE INTO Person (Person) SELECT 'x'", false},
        {"SELECT 1 FROM Person; SELECT 2 FROM Person", false},
        {"VALUES (1)", false},
        {"", false},
        {"/* unclosed", false},
    };
    for (const auto& [sql, ok] : statements) EXPECT_EQ(looksLikeOneSelect(QString::fromLatin1(sql)), ok) << sql;
}

TEST_F(ReportDesignerDataTest, TheDictionaryEditorStoresAtOnceRefusesWhatTheSchemaLacksAndTheFieldListFollows) {
    peopleAndWeights();
    const auto stored = [&] { return readDictionaryRows(window.explorer()); };
    const DataDictionary before = stored();

    // A table the schema does not have is refused and nothing is stored.
    {
        DictionaryEditor editor(window.explorer(), dm.euDatabase);
        // Grid 0 holds the tables and grid 1 the fields; the table name is put in column 0 of the
        // first row.
        editor.grid(0)->item(0, 0)->setText("Nonsense");
        editor.grid(0)->item(1, 1)->setText("Changed");
        EXPECT_FALSE(editor.store());
        EXPECT_EQ(dialogs->takeTexts(), QStringList{"The table \"Nonsense\" is not in the database."});
        editor.grid(0)->item(0, 0)->setText("Person");
        editor.grid(1)->item(1, 1)->setText("Nickname");
        EXPECT_FALSE(editor.store());
        EXPECT_EQ(dialogs->takeTexts(), QStringList{"The field \"Nickname\" is not in the table \"Person\"."});
        // Neither refused store wrote anything: the dictionary rows are as before.
        EXPECT_EQ(stored(), before);
    }

    // Adding what the schema has adds rows and keeps every row there was, as it was.
    {
        DictionaryEditor editor(window.explorer(), dm.euDatabase);
        editor.addMissing();
        const DataDictionary grown = editor.rows();
        EXPECT_GT(grown.fields.size(), before.fields.size());
        // The rows there were stay first and unchanged; new ones come after them.
        for (size_t i = 0; i < before.fields.size(); ++i) EXPECT_EQ(grown.fields[i], before.fields[i]);
        EXPECT_EQ(grown.joins, before.joins);
        EXPECT_TRUE(std::any_of(grown.tables.begin(), grown.tables.end(),
                                [](const DictionaryTable& t) { return t.name == "Glucose"; }));
        // Whatever the editor said is cleared so it does not reach a later check.
        dialogs->takeTexts();
    }

    // An alias changed in the editor shows in the designer's field list when it is stored.
    onModal<DictionaryEditor>(
        [&](DictionaryEditor& editor) {
            QTableWidget* fields = editor.grid(1);
            for (int r = 0; r < fields->rowCount(); ++r)
                if (fields->item(r, 1)->text() == "ActualWeight") fields->item(r, 2)->setText("Body Weight");
            editor.accept();
        },
        [&] { designer->editDictionary(); });
    EXPECT_EQ(DataDictionary::read(window.explorer()).field("Weights", "ActualWeight")->alias, "Body Weight");
    auto* list = designer->findChild<QTreeWidget*>("FieldList");
    QStringList captions;
    // The field list shows the alias as the item's text and keeps the field's name in its tooltip.
    for (QTreeWidgetItem* top : list->findItems("Weights_DB", Qt::MatchExactly))
        for (int i = 0; i < top->childCount(); ++i)
            if (top->child(i)->toolTip(0) == "ActualWeight") captions << top->child(i)->text(0);
    EXPECT_EQ(captions, QStringList{"Body Weight"});
}

TEST_F(ReportDesignerDataTest, AGroupBreaksOnAnExpressionWrittenInTheEditorOverTheReportsOwnDataSet) {
    designer->dataPage().putDataSet(
        -1, {"Heavy", "SELECT Person, ActualWeight FROM Weights ORDER BY ActualWeight DESC", {}});
    design().setMainPipeline("Heavy");
    onModal<GroupsDialog>(
        [&](GroupsDialog& groups) {
            // The data set's fields are offered to break on.
            auto* box = groups.findChild<QComboBox*>("BreakOnBox");
            QStringList offered;
            for (int i = 0; i < box->count(); ++i)
                offered << box->itemText(i);
            EXPECT_EQ(offered, (QStringList{"Heavy.Person", "Heavy.ActualWeight"}));
            groups.addGroup("Heavy.Person");
            onModal<ExpressionEditor>(
                [&](ExpressionEditor& editor) {
                    // Above the groups dialog it was opened from, on the group's break, checked on
                    // the data set's first row.
                    EXPECT_EQ(editor.parentWidget(), &groups);
                    EXPECT_EQ(editor.text(), "Heavy.Person");
                    // The trailing newline is not kept in the break expression.
                    editor.setText("upper(Heavy.Person)\n");
                    // The check runs on the data set's first row; sorted by weight descending,
                    // that is Bob's 181.
                    EXPECT_EQ(editor.check(), "Value: 'BOB STONE'");
                    editor.accept();
                },
                [&] { groups.findChild<QPushButton*>("BreakExpressionButton")->click(); });
            EXPECT_EQ(box->currentText(), "upper(Heavy.Person)");
            groups.accept();
        },
        [&] { designer->editGroups(); });
    ASSERT_EQ(design().body().groups.size(), 1u);
    EXPECT_EQ(design().body().groups[0].breakOn, "upper(Heavy.Person)");
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
}

TEST_F(ReportDesignerDataTest, ARemovedGroupIsAskedForFirstAndItsCalculatedFieldsResetOnTheGroupAroundIt) {
    design().setMainPipeline("Weights_DB");
    report::Group byPerson, byDay;
    // Group1 breaks on the person and Group2, inside it, on the date.
    byPerson.breakOn = "Weights_DB.Person";
    byDay.breakOn = "Weights_DB.Date";
    design().addGroup(byPerson);
    design().addGroup(byDay);
    const auto band = [&](report::BandKind kind, int group) {
        const auto& bands = design().body().bands;
        for (size_t i = 0; i < bands.size(); ++i)
            if (bands[i].kind == kind && bands[i].group == group) return int(i);
        return -1;
    };
    const int detail = band(report::BandKind::Detail, -1);
    // The label goes into the inner group's header, so removing that group must ask first.
    const QString label =
        design().addComponent(report::ComponentKind::Label, band(report::BandKind::GroupHeader, 1), {0, 0});
    const auto resetting = [&](const QString& group) {
        const QString calc = design().addComponent(report::ComponentKind::CalcField, detail, {0, 0});
        design().change({calc}, "Sum", [&](report::Component& c) {
            c.pipeline = "Weights_DB";
            c.field = "ActualWeight";
            c.resetGroup = group;
        });
        return calc;
    };
    // One sum resets on the inner group and one on the outer.
    const QString daily = resetting("Group2"), personal = resetting("Group1");
    const report::ReportDef before = design().def();

    // The inner group: asked about what its header holds; No keeps it.
    const QString question = "The header and footer of the group Group2 hold " + label +
                             ": they are deleted with the group. Do you want to remove the group?";
    onModal<GroupsDialog>(
        [&](GroupsDialog& groups) {
            auto* list = groups.findChild<QListWidget*>("GroupList");
            auto* remove = groups.findChild<QPushButton*>("RemoveButton");
            // Row 1 is the inner group; the first click is answered No and must leave both groups.
            list->setCurrentRow(1);
            dialogs->answerNo();
            remove->click();
            EXPECT_EQ(list->count(), 2);
            dialogs->answerYes();
            remove->click();
            EXPECT_EQ(list->count(), 1);
            groups.accept();
        },
        [&] { designer->editGroups(); });
    EXPECT_EQ(dialogs->takeTexts(), (QStringList{question, question}));
    EXPECT_EQ(design().component(label), nullptr);
    // The sum that reset on the removed inner group now resets on the group around it.
    EXPECT_EQ(design().component(daily)->resetGroup, "Group1");
    EXPECT_EQ(design().component(personal)->resetGroup, "Group1");
    dialogs->answerInput("Daily Weights");
    EXPECT_TRUE(designer->saveAs());
    EXPECT_EQ(dialogs->takeTexts(), QStringList{"Report name:"});
    // One undo must bring the whole groups change back, label included.
    design().undoStack().undo();
    EXPECT_EQ(design().def(), before);

    // The outer group, whose bands hold nothing: no question, and what reset on it now runs over
    // the whole report.
    onModal<GroupsDialog>(
        [&](GroupsDialog& groups) {
            groups.removeGroup(0);
            groups.accept();
        },
        [&] { designer->editGroups(); });
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
    // Removing the outer group moves nothing on to it: the sum on Group2 keeps its name, and the
    // one on Group1 now resets over the whole report.
    EXPECT_EQ(design().component(daily)->resetGroup, "Group2");
    EXPECT_EQ(design().component(personal)->resetGroup, "");
    EXPECT_TRUE(designer->save());
}

TEST_F(ReportDesignerDataTest, ARenamedDataSetIsRenamedWhereverTheReportAndItsSubReportsUseItInOneStep) {
    designer->dataPage().putDataSet(
        -1, {"Heavy", "SELECT Person, ActualWeight FROM Weights ORDER BY ActualWeight DESC", {}});
    design().setMainPipeline("Heavy");
    report::Group group;
    group.breakOn = "Heavy.Person";
    design().addGroup(group);
    design().setBandOn(report::BandKind::Summary, true);
    const auto band = [&](report::BandKind kind) {
        const auto& bands = design().body().bands;
        for (size_t i = 0; i < bands.size(); ++i)
            if (bands[i].kind == kind) return int(i);
        return -1;
    };
    design().dropField("Heavy", "Person", "Person", band(report::BandKind::Detail), {0, 0}, false);
    const QString twice =
        design().addComponent(report::ComponentKind::Variable, band(report::BandKind::Detail), {40, 0});
    design().change({twice}, "Expression", [](report::Component& c) {
        // The name is quoted and spaced away from its field; the string 'Heavy.x' is text, not a
        // field.
        c.expression = "\"Heavy\" . ActualWeight * 2 + length('Heavy.x')";
    });
    const QString sub =
        design().addComponent(report::ComponentKind::SubReport, band(report::BandKind::Summary), {0, 0});
    ASSERT_TRUE(design().openSubReport(sub));
    // The subreport's main pipeline is given in lowercase, and the report reads the set under that
    // lowercased name.
    design().setMainPipeline("heavy");
    const QString sum =
        design().addComponent(report::ComponentKind::CalcField, band(report::BandKind::Detail), {0, 0});
    design().change({sum}, "Sum", [](report::Component& c) {
        c.pipeline = "Heavy";
        c.field = "ActualWeight";
    });
    design().setBodyPath({});
    const report::ReportDef before = design().def();
    // pipelinesRead gives names in lowercase, so both spellings count once.
    EXPECT_EQ(report::pipelinesRead(before), QSet<QString>{"heavy"});

    const int steps = design().undoStack().index();
    onModal<SqlEditDialog>(
        [&](SqlEditDialog& edit) {
            edit.setName("Heaviest");
            edit.accept();
        },
        [&] { designer->dataPage().editSql(0); });
    // The rename takes exactly one undo step, however many places it changes.
    EXPECT_EQ(design().undoStack().index(), steps + 1);
    EXPECT_EQ(design().def().sqlDataSets[0].name, "Heaviest");
    EXPECT_EQ(report::pipelinesRead(design().def()), QSet<QString>{"heaviest"});
    EXPECT_EQ(design().body().groups[0].breakOn, "Heaviest.Person");
    // The quoted and spaced name is rewritten; the same name inside a string is left alone.
    EXPECT_EQ(design().component(twice)->expression, "Heaviest . ActualWeight * 2 + length('Heavy.x')");
    dialogs->answerInput("Heaviest People");
    EXPECT_TRUE(designer->saveAs());
    EXPECT_EQ(dialogs->takeTexts(), QStringList{"Report name:"});
    // Undoing that one step must bring back the whole report as before.
    design().undoStack().undo();
    EXPECT_EQ(design().def(), before);
}

TEST_F(ReportDesignerDataTest, ASubReportOverThePipelineItsReportWalksPrintsTheRowItStandsOnForEachRow) {
    design().setMainPipeline("Person_DB");
    const auto detail = [&] {
        for (int band : design().printOrder())
            if (design().body().bands[size_t(band)].kind == report::BandKind::Detail) return band;
        return -1;
    };
    design().dropField("Person_DB", "Person", "Person", detail(), {0, 0}, false);
    // The subreport sits below the field, and the band is made 12 high so it fits.
    const QString sub = design().addComponent(report::ComponentKind::SubReport, detail(), {0, 6});
    design().setBandHeight(detail(), 12);
    ASSERT_TRUE(design().openSubReport(sub));
    design().setMainPipeline("Person_DB");
    design().dropField("Person_DB", "Person", "Person", detail(), {50, 0}, false);
    design().setBodyPath({});

    previewTemplate(dm, report::writeTemplate(design().def()), "People Twice", report::Hooks{});
    ASSERT_EQ(viewer->shown().size(), 1);
    // Each person's name is printed by the report and again by the subreport over the same row.
    EXPECT_EQ(viewer->shown()[0].texts(),
              (QStringList{"Ann Walker", "Ann Walker", "Bob Stone", "Bob Stone", "Cy Nobody", "Cy Nobody"}));
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
}

TEST_F(ReportDesignerDataTest, TheExpressionCheckWorksOutTheCurrentRowOrMarksAnUnknownFieldsPosition) {
    // The current person is Ann, whose first weight is 150.
    dm.Person_Tbl.first(); // Ann Walker, whose first weight is 150
    const QString text = "Weights_DB.ActualWeight * 2 + Weights_DB.Nonsense";
    onModal<ExpressionEditor>(
        [&](ExpressionEditor& editor) {
            const QString said = editor.check();
            // Positions count from 1, the text cursor from 0, so the selection starts one before
            // the position.
            const int at = int(text.indexOf("Weights_DB.Nonsense")) + 1;
            EXPECT_TRUE(said.startsWith("Error: ")) << said.toStdString();
            EXPECT_TRUE(said.endsWith(QString("at position %1").arg(at))) << said.toStdString();
            auto* edit = editor.findChild<QPlainTextEdit*>("ExpressionText");
            EXPECT_EQ(edit->textCursor().selectionStart(), at - 1);
            EXPECT_FALSE(edit->textCursor().selectedText().isEmpty());

            editor.setText("Weights_DB.ActualWeight * 2");
            // 150 × 2 = 300.
            EXPECT_EQ(editor.check(), "Value: 300");
            editor.accept();
        },
        [&] { EXPECT_EQ(designer->editExpression(text), std::optional<QString>("Weights_DB.ActualWeight * 2")); });
}

} // namespace
