/*
 * Gives tests a main window that hosts the day totals: a private Totals object sets up seven
 * charts, subscribes them to the data module's day totals, and answers the host's questions with
 * fixed settings and the current person's key. Picking a person records the name and locates that
 * person in the person table.
 */
#include "testsupport/totalling_main_window.h"

#include "datamodule/datamodule.h"
#include "datamodule/totals_engine.h"
#include "platform/chart/chart.h"

namespace pelmo::test {

// The totals' host: both chart panels shown, energy in kilocalories, the current person's key.
struct TotallingMainWindow::Totals : mealday::TotalsHost {
    explicit Totals(DataModule& data) : data(data) {
        // The charts go in the order MacroCharts takes them, not in their numbering.
        const mealday::MacroCharts charts{&c7, &c1, &c2, &c4, &c6, &c3, &c5};
        mealday::setUpMacroCharts(charts);
        shown = data.dayTotals.show(charts, *this);
    }
    bool bottomPanelShown() const override { return true; }
    bool piesPanelShown() const override { return true; }
    MacroUnit macroUnit() const override { return MacroUnit::Kilocalories; }
    QString personKeyText() const override { return data.PersonDB.fieldByName("Key").asString(); }

    DataModule& data;
    chart::Chart c1, c2, c3, c4, c5, c6, c7;
    db::Subscription shown; // ends before the charts
};

TotallingMainWindow::TotallingMainWindow(DataModule& data)
    : data_(data), totals_(std::make_unique<Totals>(data)) {}

TotallingMainWindow::~TotallingMainWindow() = default;

void TotallingMainWindow::PickPerson(const QString& name) {
    // picked keeps every name in call order, duplicates included, for tests to check.
    picked << name;
    data_.PersonDB.locate("Person", name, db::LocateOption::CaseInsensitive);
}

} // namespace pelmo::test
