#pragma once
#include "testsupport/data_folder_fixture.h"
#include "testsupport/qt_print.h"

#include <QDateTime>

namespace pelmo::tracker::test {

using pelmo::test::Values;

// The data folder's fixture with a man whose body data give the worked example of the calculation:
// 45 years, metric, 82 kg and 178 cm on 2024-03-01, activity level 2 and a full day of minutes.
class TrackerFixture : public pelmo::test::DataFolderFixture {
protected:
    // A fresh data folder for the next case of a table.
    void restart() {
        TearDown();
        dialogs.clearLog();
        SetUp();
    }

    static void change(db::DataSet& ds, Values values) {
        ds.edit();
        setAndPost(ds, values);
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
};

} // namespace pelmo::tracker::test
