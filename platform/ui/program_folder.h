#pragma once
#include <QString>

namespace pelmo::ui {

// The folder that holds the programs, their ini files and the folders "data", "styles", "help" and the
// export folders. It is the folder of the running executable unless a test points it elsewhere.
class ProgramFolder {
public:
    // Absolute path without a trailing separator.
    static QString path();
    // path() + "/" + name; name may hold sub-folders ("styles/TotalsStyle.ini").
    static QString filePath(const QString& name);
    // For tests: use this folder instead of the executable's. An empty path restores the default.
    static void setPath(const QString& folder);
};

} // namespace pelmo::ui
