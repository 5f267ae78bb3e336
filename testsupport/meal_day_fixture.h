#pragma once
// A data module on a temporary program folder with one person and one day, a main window that only
// counts what is asked of it, and the scripted dialog service.
#include "common/meal_day_window.h"
#include "common/pick_meal.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "datamodule/window_hooks.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/people.h"
#include "testsupport/quiet_main_window.h"
#include "testsupport/test_program_folder.h"

#include <gtest/gtest.h>
#include <map>

namespace pelmo::test {

class CountingMainWindow : public QuietMainWindow {
public:
    explicit CountingMainWindow(DataModule& data) : data_(data) {}
    int dototals = 0, bulkChanges = 0, regroups = 0; // bulkChanges: begun and not yet ended
    // Counts the rebuilds that would run: the engine is idle while the totals are suppressed.
    void Dototals() override {
        if (data_.SuppressTotals != 1) ++dototals;
    }
    void BulkMealChangeBegins() override { ++bulkChanges; }
    void BulkMealChangeEnds() override { --bulkChanges; }
    void MealRowsRegrouped() override { ++regroups; }

private:
    DataModule& data_;
};

// The main window's person picker, visibility and clock as the dialogs see them.
class RecordingHost : public common::MealDayHost {
public:
    explicit RecordingHost(DataModule& data) : data_(data) {}
    QStringList picked;
    int visibilityChecks = 0, keysShown = 0;
    bool use24Hour = false, showSeconds = false;
    void PickPerson(const QString& name) override {
        picked << name;
        data_.PersonDB.locate("Person", name, db::LocateOption::CaseInsensitive);
    }
    void CheckVisibility() override { ++visibilityChecks; }
    void ShowPersonKey() override { ++keysShown; }
    bool mealTimesIn24Hours() const override { return use24Hour; }
    bool mealTimesShowSeconds() const override { return showSeconds; }

private:
    DataModule& data_;
};

// What a food window's quick recalculation boxes show.
struct FakePanel : common::QuickRecalcPanel {
    double amountValue = 1, base = 1, proteinValue = 0, fatValue = 0, carbsValue = 0;
    QString unitText = QStringLiteral("cup");
    double amount() const override { return amountValue; }
    QString unit() const override { return unitText; }
    double baseAmount() const override { return base; }
    double protein() const override { return proteinValue; }
    double fat() const override { return fatValue; }
    double carbohydrate() const override { return carbsValue; }
};

class MealDayTest : public ::testing::Test {
protected:
    void SetUp() override {
        registration = data.windows.mealDay.add(mainWindow);
        addPerson(QStringLiteral("Ann"));
        addDay(QDate(2024, 3, 5));
        dialogs.clearLog();
    }
    void TearDown() override { registration.reset(); }

    void addPerson(const QString& name) { test::addPerson(data, name); }
    void addDay(const QDate& day) { test::addDay(data, day); }
    // Writes values by column name into the data set's current row (a new one when appending).
    static void writeRow(db::DataSet& ds, const std::map<QString, QVariant>& values, bool append) {
        append ? ds.append() : ds.edit();
        for (const auto& [column, value] : values)
            ds.fieldByName(column).setValue(value);
        ds.post();
    }
    // The current day's meal rows as "meal|hh:mm:ss|food".
    QStringList mealRows() {
        QStringList rows;
        for (data.Meals.first(); !data.Meals.eof(); data.Meals.next())
            rows << data.Meals.fieldByName("Meal").asString() + "|" +
                        data.Meals.fieldByName("Time").asDateTime().time().toString("hh:mm:ss") + "|" +
                        data.Meals.fieldByName("Food").asString();
        return rows;
    }

    ui::ScriptedDialogs& dialogs = ui::ScriptedDialogs::install();
    TestProgramFolder folder;
    DataModule data;
    CountingMainWindow mainWindow{data};
    db::Subscription registration;
    RecordingHost host{data};
};

} // namespace pelmo::test
