#pragma once
// What the reporting program's tests start from: its data module on a temporary program folder with
// the scripted dialogs and viewer, and the rows written through it: people, their meal days and meal
// rows, and the dated rows of the tracker tables.
#include "platform/report/viewer.h"
#include "platform/ui/scripted_dialogs.h"
#include "reports/report_data_module.h"
#include "testsupport/test_program_folder.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace pelmo::test {

// The tables are opened by the test (openTables) or by the window it starts.
class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dialogs = &ui::ScriptedDialogs::install();
        viewer = &report::ScriptedViewer::install();
    }
    void TearDown() override { report::Viewer::setInstance(nullptr); }

    void openTables() {
        dm.connect(folder.dataPath());
        dm.openTables();
    }

    TestProgramFolder folder;
    reports::ReportDataModule dm;
    ui::ScriptedDialogs* dialogs = nullptr;
    report::ScriptedViewer* viewer = nullptr;
};

using ColumnValues = std::vector<std::pair<QString, QVariant>>;

// A person of this name with the other columns given, posted; the person is the current row. Its key.
inline int addPerson(reports::ReportDataModule& dm, const QString& name, const ColumnValues& values = {}) {
    db::Table& people = dm.Person_Tbl;
    people.append();
    people.setValue(QStringLiteral("Person"), name);
    for (const auto& [column, value] : values)
        people.setValue(column, value);
    people.post();
    return people.fieldByName(QStringLiteral("Key")).asInteger();
}

// A meal day of the person, who becomes the current person. Its key.
inline int addDay(reports::ReportDataModule& dm, int person, const QDate& day,
                  const QString& description = {}) {
    dm.Person_Tbl.locate(QStringLiteral("Key"), person);
    db::Table& days = dm.PersonDays_tbl;
    days.append();
    days.setValue(QStringLiteral("PersonKey"), person);
    days.setValue(QStringLiteral("Person"), dm.Person_Tbl.fieldByName(QStringLiteral("Person")).asString());
    days.setValue(QStringLiteral("Day"), day);
    if (!description.isNull()) days.setValue(QStringLiteral("Description"), description);
    days.post();
    return days.fieldByName(QStringLiteral("AutoIncKey")).asInteger();
}

// One serving of a food in a meal of the day at that time, with the nutrient columns given. Its key.
inline int addMealRow(reports::ReportDataModule& dm, int dayKey, const QString& meal, const QTime& time,
                      const QString& food, const ColumnValues& nutrients = {}) {
    dm.PersonDays_tbl.locate(QStringLiteral("AutoIncKey"), dayKey);
    const QDate day = dm.PersonDays_tbl.fieldByName(QStringLiteral("Day")).value().toDate();
    db::Table& meals = dm.Meals_tbl;
    meals.append();
    meals.setValue(QStringLiteral("PerDayKey"), dayKey);
    meals.setValue(QStringLiteral("Day"), day);
    meals.setValue(QStringLiteral("Meal"), meal);
    meals.setValue(QStringLiteral("Time"), QDateTime(day, time));
    meals.setValue(QStringLiteral("Food"), food);
    meals.setValue(QStringLiteral("Amount"), 1);
    meals.setValue(QStringLiteral("Unit"), QStringLiteral("serving"));
    for (const auto& [column, value] : nutrients)
        meals.setValue(column, value);
    meals.post();
    return meals.fieldByName(QStringLiteral("Key_Autoinc")).asInteger();
}

// One dated row of the person in a table of the person's (a meal day, a weight, a Vitalog item, ...),
// made with the person current; where the table keeps a time, at that time of the day. With the other
// columns given.
inline void addDated(reports::ReportDataModule& dm, db::Table& table, int person, const QDate& day,
                     const ColumnValues& values = {}, const QTime& time = QTime(12, 0)) {
    dm.Person_Tbl.locate(QStringLiteral("Key"), person);
    table.append();
    table.setValue(&table == &dm.Vitalog_tbl ? QStringLiteral("MasterKey") : QStringLiteral("PersonKey"),
                   person);
    table.setValue(&table == &dm.PersonDays_tbl ? QStringLiteral("Day") : QStringLiteral("Date"), day);
    if (table.findField(QStringLiteral("Time"))) table.setValue(QStringLiteral("Time"), QDateTime(day, time));
    for (const auto& [column, value] : values)
        table.setValue(column, value);
    table.post();
}

// A person of this name with a weight on each day given, each row carrying the name too. Its key.
inline int addPersonWithWeights(reports::ReportDataModule& dm, const QString& name,
                                const std::vector<std::pair<QDate, double>>& weights) {
    const int person = addPerson(dm, name);
    for (const auto& [day, weight] : weights)
        addDated(dm, dm.Weights_Tbl, person, day,
                 {{QStringLiteral("Person"), name}, {QStringLiteral("ActualWeight"), weight}});
    return person;
}

} // namespace pelmo::test
