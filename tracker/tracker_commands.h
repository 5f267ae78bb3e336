// The Progress Tracker's rules that draw nothing: its nine grids and their files, the target
// heart-rate zone, the chart pickers' lists, the settling of pending entries and the report
// commands. Tests call them without a window.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

class DataModule;
namespace db {
class DataSet;
class Table;
} // namespace db
namespace grid {
struct GridFiles;
}

namespace pelmo::tracker {

// One reading kind: its tab, its table and its grid with the files it keeps. Listed in grid order
// (BG, BP, Chol, Ex, VLG, Ketosis, Weight, Measure, Med), the order every walk over the grids takes.
struct TrackerGrid {
    const char* tab;        // "cxTabSheet1"
    const char* caption;    // "Blood &Glucose"
    db::Table DataModule::*table;
    const char* source;     // "BloodGlucose_DS"
    const char* grid;       // "cxGrid1"
    const char* view;       // "BGView"
    const char* entryPanel; // "Panel18"; "" for the Measurements tab's frames
    const char* help;       // "" for the frame's own
    const char* styleFile;  // "styles/BGStyle.ini"
    const char* layoutFile; // "BGView146.ini"
    const char* filterFolder;
    const char* styleSheet; // the view's built-in style sheet
    const char* gradient;   // "EsGradient2"
    const char* title;      // "EsLabel1"
    const char* personName; // "DBText1"
};
inline constexpr int TrackerGridCount = 9;
const std::array<TrackerGrid, TrackerGridCount>& trackerGrids();
grid::GridFiles gridFiles(const TrackerGrid& grid);

// The target heart-rate zone: 60 % and 70 % of (220 - age), each to the nearest whole number with
// a half going to the even neighbour.
struct HeartRateZone {
    int low = 0;
    int high = 0;
};
HeartRateZone heartRateZone(int age);

// The items of a chart picker: every value of `column` over the table's rows and the fixed
// entries, sorted and without duplicates, both ignoring case. The table's controls are still during
// the walk, which leaves it on its first row.
QStringList pickerItems(db::DataSet& table, const QString& column, const QStringList& fixed);

// Settles the pending entry of each tracker table (Weights, Cholesterol, Ketosis, BloodPress,
// Measurements, Exercise, BloodGlucose, Medications, Vitalog): a Yes/No question each; Yes posts,
// No cancels. A post that fails is cancelled and reported: by the table's own post-error message
// where it has one, otherwise "ERROR Could not save the entry in the <table> table".
void settleTrackerEdits(DataModule& dm);
// The tables of the tracker's entries, whose pending rows those settle.
std::vector<db::DataSet*> trackerTables(DataModule& dm);

// A command of the "&Reports" menu: the item's name and caption, and the report word (empty: the
// reporting program's own window).
struct TrackerReport {
    const char* name;
    const char* caption;
    const char* word;
};
const std::array<TrackerReport, 12>& trackerReports();
// Starts the report for the person `personKey`; while the reporting program runs only its
// "already running" message is shown. False when nothing was started.
bool startTrackerReport(const TrackerReport& report, qint64 personKey);

} // namespace pelmo::tracker
