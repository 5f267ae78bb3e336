#pragma once
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "platform/db/query.h"
#include "platform/ui/scripted_dialogs.h"
#include "qt_print.h"
#include "testsupport/test_program_folder.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <utility>

namespace pelmo::tracker::test {

using Values = std::initializer_list<std::pair<const char*, QVariant>>;

// A program folder with a small data folder, the data module over it and scripted dialogs, and a man
// whose body data give the worked example of the calculation: 45 years, metric, 82 kg and 178 cm on
// 2024-03-01, activity level 2 and a full day of minutes.
class TrackerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        clearProgramEndRequest();
        folder = std::make_unique<pelmo::test::TestProgramFolder>();
        dm = std::make_unique<DataModule>();
        ASSERT_TRUE(dialogs.log().isEmpty()) << dialogs.texts().join("\n").toStdString();
    }
    void TearDown() override {
        dm.reset();
        folder.reset();
        clearProgramEndRequest();
    }

    // A fresh data folder for the next case of a table.
    void restart() {
        TearDown();
        dialogs.clearLog();
        SetUp();
    }

    static void add(db::DataSet& ds, Values values) {
        ds.insert();
        for (const auto& [column, value] : values)
            ds.setValue(QString::fromLatin1(column), value);
        ds.post();
    }
    static void change(db::DataSet& ds, Values values) {
        ds.edit();
        for (const auto& [column, value] : values)
            ds.setValue(QString::fromLatin1(column), value);
        ds.post();
    }

    void addWorkedExamplePerson(const char* measure = "Metric") {
        add(dm->PersonDB, {{"Person", "Sam"},
                           {"Sex", "Male"},
                           {"Preferred_Measure", measure},
                           {"BirthDate", QDateTime::currentDateTime().addDays(-16619)}, // 45.5 years
                           {"Activity-Level", 2.0},
                           {"Sleeping", 480.0},
                           {"level1", 960}});
    }
    void addWeight(const QDate& date, double weight) {
        add(dm->Weights, {{"Date", date}, {"ActualWeight", weight}});
    }
    void addMeasurements(const QDate& date) {
        add(dm->Measurements, {{"Date", date},
                               {"Height", 178.0},
                               {"Lower_Abdomen", 90.0},
                               {"Neck", 38.0},
                               {"Waist", 85.0},
                               {"Buttocks", 95.0},
                               {"Right_Wrist", 17.0},
                               {"Right_Forearm", 28.0}});
    }
    void addWorkedExample() {
        addWorkedExamplePerson();
        addWeight(QDate(2024, 3, 1), 82);
        addMeasurements(QDate(2024, 3, 1));
    }

    // Rows of a table that match a condition, counted in the table file itself.
    int count(const QString& table, const QString& where = "1 = 1") {
        db::Query query(dm->connection, "Check");
        query.setSql({"select count(*) as n from " + table + " where " + where});
        query.open();
        return query.value("n").toInt();
    }

    pelmo::ui::ScriptedDialogs& dialogs = pelmo::ui::ScriptedDialogs::install();
    std::unique_ptr<pelmo::test::TestProgramFolder> folder;
    std::unique_ptr<DataModule> dm;
};

} // namespace pelmo::tracker::test
