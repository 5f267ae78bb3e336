#pragma once
// A test over a temporary program folder with a small data folder: the data module over it, the
// scripted dialogs, and rows added to its tables and counted in their files.
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "platform/db/query.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/rows.h"
#include "testsupport/test_program_folder.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace pelmo::test {

class DataFolderFixture : public ::testing::Test {
protected:
    // A program end asked for by a test must not reach the next one.
    void SetUp() override {
        clearProgramEndRequest();
        folder = std::make_unique<TestProgramFolder>();
        dm = std::make_unique<DataModule>();
        ASSERT_TRUE(dialogs.log().isEmpty()) << dialogs.texts().join("\n").toStdString();
    }
    void TearDown() override {
        dm.reset();
        folder.reset();
        clearProgramEndRequest();
    }

    // A new row of `ds` with these values, posted; it stays current.
    static void add(db::DataSet& ds, Values values) {
        ds.insert();
        setAndPost(ds, values);
    }
    // The row being inserted or edited gets these values and is posted.
    static void setAndPost(db::DataSet& ds, Values values) {
        for (const auto& [column, value] : values)
            ds.setValue(QString::fromLatin1(column), value);
        ds.post();
    }

    // Rows of a table that match a condition, counted in the table file itself (no range applies);
    // ":v" in the condition stands for `value`.
    int count(const QString& table, const QString& where = QStringLiteral("1 = 1"),
              const QVariant& value = {}) {
        db::Query query(dm->connection, "Check");
        query.setSql({"select count(*) as n from " + table + " where " + where});
        query.setParam("v", value);
        query.open();
        return query.value("n").toInt();
    }

    ui::ScriptedDialogs& dialogs = ui::ScriptedDialogs::install();
    std::unique_ptr<TestProgramFolder> folder;
    std::unique_ptr<DataModule> dm;
};

} // namespace pelmo::test
