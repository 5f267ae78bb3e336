#include "platform/db/table.h"
#include "platform/report/hooks.h"
#include "platform/report/template.h"
#include "platform/report/viewer.h"
#include "platform/ui/guarded.h"
#include "platform/ui/scripted_dialogs.h"
#include "reports/designer/data_page.h"
#include "reports/designer/data_sets.h"
#include "reports/designer/designer_window.h"
#include "reports/designer/dictionary_editor.h"
#include "reports/designer/expression_editor.h"
#include "reports/designer/groups_dialog.h"
#include "reports/designer/report_design.h"
#include "reports/report_data_module.h"
#include "reports/report_explorer.h"
#include "reports/reporting_window.h"
#include "reports/template_report.h"
#include "reports/template_store.h"
#include "testsupport/report_fixture.h"
#include "testsupport/test_program_folder.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace pelmo::reports;
using pelmo::test::TestProgramFolder;
using pelmo::ui::ScriptedDialogs;

namespace {

class ReportDesignerDataTest : public pelmo::test::ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        ASSERT_TRUE(window.startUp());
        window.templates().addFolder("Production Reports", -1);
        mine = window.templates().addFolder("Mine", -1);
        pelmo::test::addPersonWithWeights(dm, "Ann Walker",
                                          {{QDate(2026, 3, 1), 150.0}, {QDate(2026, 3, 8), 148.5}});
        pelmo::test::addPersonWithWeights(dm, "Bob Stone", {{QDate(2026, 3, 2), 181.0}});
        pelmo::test::addPersonWithWeights(dm, "Cy Nobody", {});
        window.show();
        window.findChild<QPushButton*>("btnLaunch")->click();
        explorer = window.findChild<ReportExplorerWindow*>();
        ASSERT_NE(explorer, nullptr);
        designer = &explorer->designer();
        designer->setFolderChooser([this](const QString&) { return std::optional<int>(mine); });
        designer->newReport(mine);
        const QStringList said = dialogs->takeTexts();
        ASSERT_TRUE(said.isEmpty()) << said.join('|').toStdString();
    }

    ReportDesign& design() { return designer->design(); }

    // People and their weights in the dictionary, joined on the person's key; the weight's date
    // cannot be searched on.
    DataDictionary peopleAndWeights() {
        DataDictionary d;
        d.tables = {{"Person", "People"}, {"Weights", "Weights"}};
        d.fields = {{"Person", "Key", "Key", "AutoInc"},
                    {"Person", "Person", "Name", "String"},
                    {"Weights", "PersonKey", "Person Key", "Integer"},
                    {"Weights", "Date", "Day", "Date", true, false, true},
                    {"Weights", "ActualWeight", "Weight", "Float"}};
        d.joins = {{"Person", "Weights", "Left Outer", {"Key"}, {"PersonKey"}, {"="}}};
        writeDictionary(window.explorer(), dm.euDatabase, d);
        return DataDictionary::read(window.explorer());
    }

    // Every table file's bytes, by name.
    std::map<QString, QByteArray> tableFiles() {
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

    ReportingWindow window{dm};
    ReportExplorerWindow* explorer = nullptr;
    DesignerWindow* designer = nullptr;
    int mine = 0;
};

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
        EXPECT_EQ(edit.result(), QDialog::Rejected) << c.what;
        EXPECT_EQ(dialogs->takeTexts(), QStringList{OnlyOneSelectMessage}) << c.what;

        EXPECT_EQ(testRun(folder.dataPath(), set, {}).error, OnlyOneSelectMessage) << c.what;
        page.putDataSet(-1, set);
        page.testDataSet(0);
        EXPECT_EQ(dialogs->takeTexts(), QStringList{OnlyOneSelectMessage}) << c.what;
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
    EXPECT_EQ(dm.Person_Tbl.recordCount(), 3);
}

TEST_F(ReportDesignerDataTest, TheBuilderJoinsPeopleToTheirWeightsThroughTheDictionaryAndBindsItsValues) {
    const DataDictionary dictionary = peopleAndWeights();
    QueryBuilderDialog builder(dictionary, {"Person_DB"});
    builder.setName("Heavy");
    builder.chooseTables({"Person", "Weights"});
    builder.chooseColumns({{"Person", "Person"}, {"Weights", "Date"}, {"Weights", "ActualWeight"}});
    builder.addCondition({"Weights", "ActualWeight"}, QueryOperator::Greater, "149");
    builder.addSort({"Weights", "ActualWeight"}, true);
    const std::optional<report::SqlDataSetDef> set = builder.dataSet();
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(set->sql, "SELECT \"T1\".\"Person\" AS \"Person\", \"T2\".\"Date\" AS \"Date\", \"T2\".\"ActualWeight\" AS "
                        "\"ActualWeight\"\nFROM \"Person\" AS \"T1\" LEFT OUTER JOIN \"Weights\" AS \"T2\" ON "
                        "\"T1\".\"Key\" = \"T2\".\"PersonKey\"\nWHERE \"T2\".\"ActualWeight\" > :p1\nORDER BY "
                        "\"T2\".\"ActualWeight\" DESC");
    ASSERT_EQ(set->params.size(), 1u);
    EXPECT_EQ(set->params[0].value, QVariant(149.0));

    const TestRun run = testRun(folder.dataPath(), *set, {});
    EXPECT_TRUE(run.error.isEmpty()) << run.error.toStdString();
    EXPECT_EQ(run.columns, (QStringList{"Person", "Date", "ActualWeight"}));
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
    EXPECT_EQ(testRun(folder.dataPath(), buildSelect("All", all, dictionary), {}).rows.size(), 4u);

    // What the dictionary does not offer is refused, in words.
    struct Refused {
        const char* what;
        QueryDesign design;
        const char* message;
    };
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
            buildSelect("X", r.design, dictionary);
            ADD_FAILURE() << r.what;
        } catch (const QueryBuildError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(r.message)) << r.what;
        }
    }

    // Kept in the report, it is a pipeline of the report: its fields are listed, and it prints.
    designer->dataPage().putDataSet(-1, *set);
    design().setMainPipeline("Heavy");
    const int detail = [&] {
        for (int band : design().printOrder())
            if (design().body().bands[size_t(band)].kind == report::BandKind::Detail) return band;
        return -1;
    }();
    design().dropField("Heavy", "Person", "Person", detail, {0, 0}, false);
    auto* fields = designer->findChild<QTreeWidget*>("FieldList");
    const QList<QTreeWidgetItem*> found = fields->findItems("Heavy", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    ASSERT_EQ(found[0]->childCount(), 3);
    EXPECT_EQ(found[0]->child(2)->text(0), "ActualWeight");
    dialogs->answerInput("Heavy People");
    ASSERT_TRUE(designer->saveAs());
    const QByteArray stored = explorer->commands().templateBytes(*designer->itemId());
    EXPECT_EQ(report::readTemplate(stored, "Heavy People").sqlDataSets[0], *set);
    previewTemplate(dm, stored, "Heavy People", report::Hooks{});
    ASSERT_EQ(viewer->shown().size(), 1);
    const QString page = viewer->shown()[0].dump.join('\n');
    EXPECT_TRUE(page.contains("Bob Stone") && page.contains("Ann Walker")) << page.toStdString();
}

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
    builder.chooseTables({"Person", "Weights"});
    EXPECT_EQ(shown(), (QStringList{"[x] People - Weights | Left Outer | People.Key = Weights.Person Key",
                                    "[x] People - Weights | Inner | People.Name = Weights.Person"}));
    // Both in use: their conditions together, and the inner one makes the join inner.
    EXPECT_TRUE(
        builder.preview().endsWith("FROM \"Person\" AS \"T1\" JOIN \"Weights\" AS \"T2\" ON \"T1\".\"Key\" = "
                                   "\"T2\".\"PersonKey\" AND \"T1\".\"Person\" = \"T2\".\"Person\""))
        << builder.preview().toStdString();

    // The name's join unticked (in the list, by the user), the outer join keeps the person without weights.
    list->item(1, 0)->setCheckState(Qt::Unchecked);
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
    EXPECT_EQ(shown(), (QStringList{"[x] People - Weights | Left Outer | People.Key = Weights.Person Key",
                                    "[x] People - Weights | Inner | People.Name = Weights.Person",
                                    "[x] Days - Meals | Left Outer | Days.Day Key = Meals.Day Key",
                                    "[x] People - Days | Left Outer | People.Key = Days.Person Key"}));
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
    EXPECT_TRUE(chain->sql.contains(
        "FROM \"Person\" AS \"T1\" LEFT OUTER JOIN \"PersonDay\" AS \"T3\" ON \"T1\".\"Key\" = "
        "\"T3\".\"PersonKey\" LEFT OUTER JOIN \"meals\" AS \"T2\" ON \"T3\".\"AutoIncKey\" = "
        "\"T2\".\"PerDayKey\" LEFT OUTER JOIN \"Weights\" AS \"T4\" ON"))
        << chain->sql.toStdString();
    const TestRun run = testRun(folder.dataPath(), *chain, {});
    EXPECT_TRUE(run.error.isEmpty()) << run.error.toStdString();
    EXPECT_EQ(run.rows.size(), 4u); // Ann's two weights, Bob's one, Cy without any; nobody has a day
}

TEST_F(ReportDesignerDataTest, ATestRunKeepsTheFirstRowsAndALargeCrossJoinStopsAtCancelOrTheTimeLimit) {
    EXPECT_EQ(TestRunLimits{}.rows, 200);
    EXPECT_EQ(TestRunLimits{}.timeLimitMs, 10000);
    const TestRun many = testRun(folder.dataPath(), {"Foods", "SELECT a.Food FROM canusda a, canusda b", {}}, {});
    EXPECT_TRUE(many.error.isEmpty()) << many.error.toStdString();
    EXPECT_EQ(many.rows.size(), 200u);
    EXPECT_TRUE(many.more);

    const report::SqlDataSetDef huge{
        "Huge", "SELECT count(*) FROM canusda a, canusda b, canusda c, canusda d, canusda e, canusda f", {}};
    QElapsedTimer clock;
    clock.start();
    TestRunLimits cancelAfter;
    cancelAfter.cancelled = [&] { return clock.elapsed() > 200; };
    const TestRun cancelled = testRun(folder.dataPath(), huge, cancelAfter);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.error, "The test was cancelled.");
    EXPECT_LT(clock.elapsed(), 5000);

    clock.restart();
    TestRunLimits shortLimit;
    shortLimit.timeLimitMs = 300;
    const TestRun timedOut = testRun(folder.dataPath(), huge, shortLimit);
    EXPECT_TRUE(timedOut.cancelled);
    EXPECT_EQ(timedOut.error, "The test was stopped: the statement ran longer than 0.3 seconds.");
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_LT(clock.elapsed(), 5000);

    // Kept in the report, its field is listed at once: the statement is prepared, not run.
    clock.restart();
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

TEST_F(ReportDesignerDataTest, DataSetNamesAreLettersDigitsAndUnderscoreAndUniqueAmongThePipelines) {
    const QStringList taken{"Person_DB", "Heavy"};
    const std::pair<const char*, bool> cases[] = {
        {"My_Set2", true}, {"", false},         {"2Sets", false},    {"two words", false},
        {"a-b", false},    {"person_db", false}, {"HEAVY", false},    {"x\"y", false},
    };
    for (const auto& [name, ok] : cases)
        EXPECT_EQ(dataSetNameFault(QString::fromLatin1(name), taken).isEmpty(), ok) << name;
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
        editor.grid(0)->item(0, 0)->setText("Nonsense");
        editor.grid(0)->item(1, 1)->setText("Changed");
        EXPECT_FALSE(editor.store());
        EXPECT_EQ(dialogs->takeTexts(), QStringList{"The table \"Nonsense\" is not in the database."});
        editor.grid(0)->item(0, 0)->setText("Person");
        editor.grid(1)->item(1, 1)->setText("Nickname");
        EXPECT_FALSE(editor.store());
        EXPECT_EQ(dialogs->takeTexts(), QStringList{"The field \"Nickname\" is not in the table \"Person\"."});
        EXPECT_EQ(stored(), before);
    }

    // Adding what the schema has adds rows and keeps every row there was, as it was.
    {
        DictionaryEditor editor(window.explorer(), dm.euDatabase);
        editor.addMissing();
        const DataDictionary grown = editor.rows();
        EXPECT_GT(grown.fields.size(), before.fields.size());
        for (size_t i = 0; i < before.fields.size(); ++i) EXPECT_EQ(grown.fields[i], before.fields[i]);
        EXPECT_EQ(grown.joins, before.joins);
        EXPECT_TRUE(std::any_of(grown.tables.begin(), grown.tables.end(),
                                [](const DictionaryTable& t) { return t.name == "Glucose"; }));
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
                    editor.setText("upper(Heavy.Person)\n");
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

TEST_F(ReportDesignerDataTest, TheExpressionCheckWorksOutTheCurrentRowOrMarksAnUnknownFieldsPosition) {
    dm.Person_Tbl.first(); // Ann Walker, whose first weight is 150
    const QString text = "Weights_DB.ActualWeight * 2 + Weights_DB.Nonsense";
    onModal<ExpressionEditor>(
        [&](ExpressionEditor& editor) {
            const QString said = editor.check();
            const int at = int(text.indexOf("Weights_DB.Nonsense")) + 1;
            EXPECT_TRUE(said.startsWith("Error: ")) << said.toStdString();
            EXPECT_TRUE(said.endsWith(QString("at position %1").arg(at))) << said.toStdString();
            auto* edit = editor.findChild<QPlainTextEdit*>("ExpressionText");
            EXPECT_EQ(edit->textCursor().selectionStart(), at - 1);
            EXPECT_FALSE(edit->textCursor().selectedText().isEmpty());

            editor.setText("Weights_DB.ActualWeight * 2");
            EXPECT_EQ(editor.check(), "Value: 300");
            editor.accept();
        },
        [&] { EXPECT_EQ(designer->editExpression(text), std::optional<QString>("Weights_DB.ActualWeight * 2")); });
}

} // namespace
