// Tracker files: one person's rows of one tracker table as one table image (every column of the
// table in its order, the person's rows newest first), saved and appended to the current person's
// table. The kind of a file is the `filetype` of its first row. Tests call these without a window.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <functional>

class DataModule;
namespace db {
class Table;
}
namespace grid {
class GridView;
}

namespace pelmo::tracker {

// One tracker table's file, in the order the dialog's boxes and every walk over them take.
struct TrackerFileKind {
    db::Table DataModule::*table;
    int grid;             // in trackerGrids()
    const char* caption;  // "Blood Pressure": the box, the default file name and the saved message
    const char* tag;      // "bloodpressure"
    const char* olderTag; // "exercise", "vitalog", or nullptr
    const char* nothingToSave;
    const char* openTitle;
    const char* word; // "blood pressure", as the import messages name the table
};
inline constexpr int TrackerFileCount = 9;
const std::array<TrackerFileKind, TrackerFileCount>& trackerFileKinds();

// The tracker window's grid view of a table (trackerGrids() index), held while its table is
// copied; none in tests.
using GridViewOf = std::function<grid::GridView*(int grid)>;

// The file of the rows `table` shows (the current person's): its image, written from storage.
QByteArray trackerFileBytes(db::Table& table);

// "&Save": for each checked kind, a save dialog and the file. `folder` is where the next dialog
// starts, the folder of the last file saved (ProgTrack for Weights). A cancelled dialog ends the
// export.
void exportTrackerFiles(DataModule& dm, const std::array<bool, TrackerFileCount>& checked, QString& folder,
                        const GridViewOf& viewOf = {});

// "&Load": for each checked kind, an open dialog, the checks and the question, and the file's rows
// appended to the current person's table, all of them or none. Any failure ends the import there;
// the tables loaded before it keep their rows. False when the import ended early.
bool importTrackerFiles(DataModule& dm, const std::array<bool, TrackerFileCount>& checked,
                        const GridViewOf& viewOf = {});

} // namespace pelmo::tracker
