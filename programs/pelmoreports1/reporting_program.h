// What the reporting program holds from its start to its end: the lock that tells the main program
// it runs, its data module and its window, made and started in that order.
#pragma once

#include "platform/ui/starter.h"
#include "reports/report_data_module.h"
#include "reports/reporting_window.h"

namespace pelmo::reports {

class ReportingProgram {
public:
    ReportingProgram();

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
