#pragma once
// For tests: a main window that takes every call the table events and dialogs make of it and does
// nothing. Tests derive from it and override only the calls they watch.
#include "datamodule/window_hooks.h"

namespace pelmo::test {

class QuietMainWindow : public hooks::MainWindowHooks {
public:
    void Dototals() override {}
    void RefreshMeals() override {}
    QString ConvertToFilename(const QString& text) override { return text; }
    void BulkMealChangeBegins() override {}
    void BulkMealChangeEnds() override {}
    void MealRowsRegrouped() override {}
    void CurrentFoodHasNoMacros() override {}
    void CurrentFoodChanged(const NutrientValue&) override {}
    void PersonHasDays() override {}
    void NoDaysLeft() override {}
    hooks::TrackerWindowHooks* TrackerWindow() const override { return nullptr; }
    hooks::ShoppingListHooks* ShoppingListWindow() const override { return nullptr; }
    hooks::TotalsGraphHooks* TotalsGraph() const override { return nullptr; }
};

} // namespace pelmo::test
