// What the reporting program holds from its start to its end: the lock that tells the main program
// it runs, its data module and its window, made and started in that order, and the report word it
// was started with, printed once the window shows.
#pragma once

#include "platform/ui/starter.h"

#include <QStringList>
#include <functional>
#include "reports/report_data_module.h"
#include "reports/reporting_window.h"

namespace pelmo::reports {

class ReportingProgram {
public:
    // `arguments` are the program's after its own name: a report word and what it takes, or none.
    // Once a word's report is done, `endProgram` runs (by default it ends the message loop).
    explicit ReportingProgram(const QStringList& arguments = {}, std::function<void()> endProgram = {});

    ReportingWindow& window() { return window_; }
    ReportDataModule& dataModule() { return dm_; }
    // False for a second copy started by hand: it runs all the same.
    bool holdsInstanceLock() const { return lock_.isLocked(); }

private:
    pelmo::ui::InstanceLock lock_;
    ReportDataModule dm_;
    ReportingWindow window_;
};

} // namespace pelmo::reports
