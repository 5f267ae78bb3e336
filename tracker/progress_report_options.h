// The progress report's setup: its date range and options, set by the setup dialog and read by the
// sections.
#pragma once

#include <QDate>

namespace pelmo::tracker {

// Kept by whoever runs the report from one report to the next: each run resets the range and the
// switches, while the picture size carries over.
struct ProgressReportOptions {
    QDate from;
    QDate to;
    bool includePicture = false;
    int pictureSize = 200; // pixels high
    bool fullNutrients = false;
    bool skipEmptyTables = false;
    bool omitNoGoalNutrients = false;
    bool cancelled = false; // the setup was cancelled: no report
};

} // namespace pelmo::tracker
