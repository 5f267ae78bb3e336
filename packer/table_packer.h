#pragma once
// "Pack Tables" without the window: the tables of a folder and the pass that packs each of them.
#include "platform/db/connection.h"
#include <QString>
#include <QStringList>
#include <exception>

namespace pelmo::packer {

// The tables of a folder in the order the file system lists them: the regular files whose names
// end in ".adt" in any letter case, hidden ones too, never folders or links. Throws db::Error when
// the folder cannot be read.
QStringList tableFiles(const QString& folder);

// Why a table was not packed, in words for the user: in use, damaged, read-only, or the error itself.
QString whyNotPacked(const std::exception& failure);

// What a pass shows; the window implements it.
class PackView {
public:
    virtual ~PackView();
    virtual void showMessage(const QString& text) = 0;
    virtual void setStatus(const QString& text) = 0;
    // While packing the progress bar shows and "Pack Tables" is disabled; afterwards the reverse.
    virtual void setPacking(bool packing) = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgress(int position) = 0;
    // Lets the window repaint (user input waits).
    virtual void processEvents() = 0;
    // How the click ended: every table of the folder packed, or not (it stopped at a table, the
    // folder could not be listed or connected to), which must not look like success.
    virtual void passEnded(bool complete) = 0;
};

// The connection to the chosen folder and one pass over its tables per "Pack Tables". The
// connection stays until the next pass, which connects again.
class TablePacker {
public:
    // Connects to `folder` and packs every table of it in list order; a table that cannot be packed
    // (another program has it open, it is damaged) stops the pass and stays as it was, those before
    // it stay packed. Returns the number of tables packed.
    int packTables(const QString& folder, PackView& view);

    const db::Connection& connection() const { return connection_; }

private:
    db::Connection connection_;
};

} // namespace pelmo::packer
