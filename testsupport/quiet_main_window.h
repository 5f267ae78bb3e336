#pragma once
// For tests: a main window that hears every outcome the table events and dialogs tell a meal-day
// window and does nothing. Tests derive from it and override only what they watch; each time it is
// told that the day totals changed arrives at Dototals.
#include "datamodule/window_hooks.h"

namespace pelmo::test {

class QuietMainWindow : public hooks::MealDayHooks {
public:
    virtual void Dototals() {}
    void TotalsRebuilt() override { Dototals(); }
};

} // namespace pelmo::test
