#pragma once
// For tests of windows that add to meals: a main window that shows the day totals, so that the data
// module runs the real totals engine into its charts, and whose person picker makes the picked person
// current. Everything else it is asked is quiet.
#include "common/meal_day_window.h"
#include "testsupport/quiet_main_window.h"

#include <QStringList>
#include <memory>

class DataModule;

namespace pelmo::test {

class TotallingMainWindow : public QuietMainWindow, public common::MealDayHost {
public:
    explicit TotallingMainWindow(DataModule& data);
    ~TotallingMainWindow() override;

    QStringList picked;

    void PickPerson(const QString& name) override;
    void CheckVisibility() override {}
    void ShowPersonKey() override {}
    bool mealTimesIn24Hours() const override { return true; }
    bool mealTimesShowSeconds() const override { return false; }

private:
    struct Totals;
    DataModule& data_;
    std::unique_ptr<Totals> totals_;
};

} // namespace pelmo::test
