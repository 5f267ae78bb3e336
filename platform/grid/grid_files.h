#pragma once
#include "export.h"
#include <QString>

namespace grid {

class GridView;

// The files a grid keeps in the program folder between runs: its column layout ("MealsView146.ini")
// and its style sheet ("styles/MealsStyle.ini"). Names are relative to the program folder.
struct GridFiles {
    QString layout;
    QString styleSheet;
};

// At a window's creation: the style sheet (when its file exists; the file's first sheet of the
// view's kind becomes the view's), then the layout (when its file exists). A file that cannot be
// read shows "Error while loading ini file: " + its name and the view keeps its defaults.
// False when a file could not be loaded.
bool loadGridFiles(GridView& view, const GridFiles& files);

// At a window's close: the layout, then (when the view has a style sheet) the style sheet, making
// the folder "styles" when it is missing. A folder that cannot be made shows "Cannot create " +
// its path and nothing more is stored (false); a file that cannot be written shows its error.
// Where the disk is full, either failure says only that the settings could not be saved, once for
// every file of the same close (ui::sayDiskFull).
bool storeGridFiles(const GridView& view, const GridFiles& files);

// What a close says of a settings file at `path` it could not write: the error's message, or once
// that the disk is full.
void sayNotStored(const QString& message, const QString& path, bool diskFull);

// "Reset Grid": both files are deleted when present, so the next start has the design's defaults.
void deleteGridFiles(const GridFiles& files);

// Makes a folder of the program folder when it is missing; false (after "Cannot create " + path)
// when it cannot be made. `name` may hold sub-folders ("filters/FoodDBFilters").
bool ensureProgramSubfolder(const QString& name);
// The same for a folder of settings files at a window's close ("styles"): a full disk is said as
// storeGridFiles says it.
bool ensureSettingsSubfolder(const QString& name);

// The grid export command: makes `folder` of the program folder when missing, asks for the file
// (the export filter, the proposed name and title, overwrite prompt), writes the chosen format
// (only the selected rows when `selectedOnly` and the view is in multi-select mode), then asks
// whether to open the file and opens it on Yes. Returns the file written, or "" when cancelled
// or failed (failures shown through the dialog service).
struct ExportCommand {
    QString fileName; // proposed, e.g. "MealsGrid"
    QString title;    // e.g. "Save Meals Grid to a file"
    QString folder;   // under the program folder, e.g. "MealsGrid"; "" the program folder
    bool selectedOnly = true;
};
QString saveGridToFile(const GridView& view, const ExportCommand& command);

} // namespace grid
