/*
 * Starts other programs of the program folder and checks lock files that mark a program as
 * running. start resolves the path and runs the replaceable launcher, or a detached QProcess start
 * when none is set; a failure is reported through Dialogs, and a success stores the new process id
 * for lastProcessId. InstanceLock keeps a non-blocking exclusive flock on an open descriptor.
 * isHeld probes the same file with a shared non-blocking flock.
 */
#include "platform/ui/starter.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/program_folder.h"

#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pelmo::ui {

namespace {

// Function-local static, built on first use; an empty launcher means the real detached start is
// used.
Starter::Launcher& launcher() {
    static Starter::Launcher current;
    return current;
}

qint64& lastId() {
    static qint64 id = 0;
    return id;
}

bool launchDetached(const QString& program, const QStringList& arguments, const QString& folder, qint64* id) {
    return QProcess::startDetached(program, arguments, folder, id);
}

} // namespace

bool Starter::start(const QString& programName, const QStringList& arguments) {
    const QString program = ProgramFolder::filePath(programName);
    qint64 id = 0;
    // An empty std::function tests false, so setLauncher with an empty one falls back to
    // launchDetached.
    const bool started =
        (launcher() ? launcher() : launchDetached)(program, arguments, ProgramFolder::path(), &id);
    if (!started) {
        Dialogs::instance().error(QStringLiteral("Could not start ") + program);
        return false;
    }
    // Only a successful start changes the id; a failed one leaves the previous id in place.
    lastId() = id;
    return true;
}

void Starter::setLauncher(Launcher replacement) {
    launcher() = std::move(replacement);
}

qint64 Starter::lastProcessId() {
    return lastId();
}

QString Starter::lockPath(const QString& programName) {
    return ProgramFolder::filePath(programName + QLatin1String(".lock"));
}

bool Starter::isRunning(const QString& programName) {
    return InstanceLock::isHeld(lockPath(programName));
}

InstanceLock::InstanceLock(const QString& path) : path_(path) {}

InstanceLock::~InstanceLock() {
    unlock();
}

bool InstanceLock::tryLock() {
    // flock locks belong to each open of the file, so opening it again here would be refused by
    // this object's own lock.
    if (fd_ >= 0) return true;
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // LOCK_NB fails at once while another holder has the lock; the descriptor is closed so it does
    // not leak.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void InstanceLock::unlock() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    // -1 marks the lock as not held, so a second unlock or the destructor does nothing.
    fd_ = -1;
}

bool InstanceLock::isHeld(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false; // no lock file: nobody has ever held it here
    // A shared lock is refused only while someone holds the exclusive one; when it is granted,
    // closing the descriptor drops it at once.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

} // namespace pelmo::ui
