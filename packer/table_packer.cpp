/*
 * Packs every table file of a data folder through a database connection and reports each step to a
 * PackView. packTables first points the connection at the folder and connects. It then lists the
 * folder with tableFiles and packs the files one by one, stopping at the first failure, which
 * whyNotPacked explains. Each return path ends with passEnded, and the count of files packed is
 * returned.
 */
#include "packer/table_packer.h"
#include "platform/db/damaged_error.h"
#include "platform/db/error.h"
#include "platform/db/pack.h"
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <sys/stat.h>

namespace pelmo::packer {

PackView::~PackView() = default;

// Lists the names of regular files ending in .adt, in any case, using POSIX calls. It throws
// db::Error naming the folder and the errno text when the folder cannot be opened or read.
QStringList tableFiles(const QString& folder) {
    const QByteArray native = QFile::encodeName(folder);
    DIR* dir = ::opendir(native.constData());
    const auto cannotRead = [&] {
        return db::Error(QStringLiteral("Cannot read the folder %1: %2")
                             .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(errno))));
    };
    if (!dir) throw cannotRead();
    QStringList tables;
    for (;;) {
        // readdir returns null both at the end and on error; setting errno to 0 before each call
        // tells the two apart after the loop.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) break;
        const QString name = QFile::decodeName(entry->d_name);
        if (!name.endsWith(QLatin1String(".adt"), Qt::CaseInsensitive)) continue;
        struct stat info {};
        const QByteArray path = native + '/' + entry->d_name;
        // lstat does not follow links, so symbolic links and directories named *.adt are left out,
        // and an entry whose lstat fails is skipped.
        if (::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode)) tables << name;
    }
    // closedir may change errno, so the read error is saved first and restored for cannotRead,
    // which formats strerror(errno).
    const int readError = errno;
    ::closedir(dir);
    errno = readError;
    if (readError != 0) throw cannotRead();
    return tables;
}

// Maps a failure to the reason shown after the table name. A damaged table is checked first, then
// the db::Error kind; any other exception, or a General kind, shows its own message.
QString whyNotPacked(const std::exception& failure) {
    const QString detail = QString::fromUtf8(failure.what());
    if (dynamic_cast<const db::DamagedError*>(&failure)) return QStringLiteral("It is damaged: ") + detail;
    const auto* error = dynamic_cast<const db::Error*>(&failure);
    switch (error ? error->kind() : db::Error::Kind::General) {
    case db::Error::Kind::Locked:
        return QStringLiteral("It is in use: close Pelmo146 and PelmoReports1, then pack again.");
    case db::Error::Kind::ReadOnly:
        return QStringLiteral("It is read-only, or its folder is: ") + detail;
    default:
        return detail;
    }
}

int TablePacker::packTables(const QString& folder, PackView& view) {
    // The connection gets the folder with a trailing slash, while listing and file paths use the
    // folder as given.
    const QString connectPath = folder.endsWith(u'/') ? folder : folder + u'/';
    try {
        // A connection left from an earlier pass is closed before its path changes.
        if (connection_.connected()) connection_.disconnect();
        connection_.setPath(connectPath);
    } catch (const std::exception&) {
        view.setStatus(QStringLiteral("Could not connect"));
        view.passEnded(false);
        return 0;
    }
    try {
        connection_.connect();
    } catch (const std::exception&) {
        view.showMessage(QStringLiteral("Error: Could not connect to ") + QDir::toNativeSeparators(connectPath));
        view.setStatus(
            QStringLiteral("Error: Could not connect. Please select a path where the database files exist. (*.adt)"));
        view.passEnded(false);
        return 0;
    }

    // Counts only files packed without an exception, so a failure on the third of five reports 2.
    int packed = 0;
    bool stopped = false;
    QString listingError;
    // connect can return without throwing and still leave the connection down; that case stops the
    // pass without listing.
    if (!connection_.connected()) {
        view.showMessage(
            QStringLiteral("Could not connect to that path. Please choose a path where the Pelmo...\\data path exists."));
        stopped = true;
    } else {
        view.setStatus(QStringLiteral("Connected"));
        view.setPacking(true);
        QStringList tables;
        try {
            tables = tableFiles(folder);
        } catch (const std::exception& e) {
            listingError = QString::fromUtf8(e.what());
            stopped = true;
        }
        // An empty listing is not a stop: the pass completes with 0 files.
        if (!stopped && tables.isEmpty()) view.showMessage(QStringLiteral("No files were found. Exiting now."));
        // Progress runs over file indices from 0 to count - 1, e.g. 0 to 4 for five files.
        if (!tables.isEmpty()) view.setProgressMaximum(int(tables.size()) - 1);
        for (int i = 0; i < tables.size(); ++i) {
            const QString& name = tables[i];
            try {
                view.setProgress(i);
                view.setStatus(QStringLiteral("Packing ") + name);
                // Lets the view repaint before the pack call blocks.
                view.processEvents();
                db::packTableFile(QDir(folder).filePath(name));
                ++packed;
            } catch (const std::exception& e) {
                // A carriage return separates the table line from the reason.
                view.showMessage(QStringLiteral("Could not pack the ") + name + QStringLiteral(" table") + u'\r' +
                                 whyNotPacked(e));
                stopped = true;
                // The first failure ends the pass, and the remaining files are not packed.
                break;
            }
        }
    }

    view.setProgress(0);
    view.setPacking(false);
    if (stopped) {
        view.setStatus(QStringLiteral("Stopped"));
        view.showMessage(QStringLiteral("Packing and re-indexing stopped after %1 files").arg(packed));
    } else {
        view.setStatus(QStringLiteral("Complete"));
        view.showMessage(QStringLiteral("Packing and re-indexing of %1 files has completed").arg(packed));
    }
    // A listing failure is shown after the summary, which then reads 0 files.
    if (!listingError.isEmpty()) view.showMessage(listingError);
    view.passEnded(!stopped);
    return packed;
}

} // namespace pelmo::packer
