#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace pelmo::ui {

// Starts another program of the program folder, by its absolute path, with an argument list (never a
// command line for a shell) and the program folder as its working folder; it does not wait.
class Starter {
public:
    // What really starts a process; tests replace it to record the starts instead.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments,
                                        const QString& workingFolder, qint64* processId)>;

    // Starts ProgramFolder + programName. A start that fails says "Could not start " + the path.
    static bool start(const QString& programName, const QStringList& arguments);
    // An empty launcher restores the real one.
    static void setLauncher(Launcher launcher);
    // The id of the last process started, 0 before the first start.
    static qint64 lastProcessId();

    // A program that must not run twice holds this lock file of the program folder while it runs.
    static QString lockPath(const QString& programName);
    static bool isRunning(const QString& programName);
};

// An exclusive lock on a file, held from tryLock() until unlock() or destruction, and released by the
// system when the process ends in any way. The file is created when missing.
class InstanceLock {
public:
    explicit InstanceLock(const QString& path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another holder has it (in this process or another).
    bool tryLock();
    void unlock();
    bool isLocked() const { return fd_ >= 0; }

    // Whether someone holds the lock on `path` now.
    static bool isHeld(const QString& path);

private:
    QString path_;
    int fd_ = -1;
};

} // namespace pelmo::ui
