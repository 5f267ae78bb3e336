#pragma once
// A small file system of its own for tests of a full disk, mounted in a mount namespace of this
// process so that nothing outside sees it; where the machine does not allow that, the test skips.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace pelmo::test {

class SmallDisk {
public:
    enum class Kind {
        Memory,      // tmpfs
        SmallBlocks, // ext4 with 1 KiB blocks (as mkfs makes volumes under 512 MB) and no blocks kept for
                     // root
        LargeBlocks, // the same with 4 KiB blocks, as mkfs makes larger volumes
    };
    // Every kind: a full disk is told apart differently on each (ext4 refuses a write far larger than
    // its room whole, tmpfs takes part of it).
    static constexpr Kind EveryKind[] = {Kind::Memory, Kind::SmallBlocks, Kind::LargeBlocks};
    // Runs `use(disk, kind)` on a disk of `size` of every kind this machine can mount; how many it
    // could (a test with none skips).
    template <class Use>
    static int onEveryKind(const char* size, Use&& use) {
        int mounted = 0;
        for (const Kind kind : EveryKind) {
            SmallDisk disk(size, kind);
            if (!disk.mounted()) continue;
            ++mounted;
            use(disk, kind);
        }
        return mounted;
    }

    // Mounts a disk of `size` ("2m") on a temporary folder, or on the existing folder `at`.
    explicit SmallDisk(const char* size, Kind kind = Kind::Memory, const QString& at = QString()) {
        if (!privateMounts(why_)) return;
        if (!dir_.isValid() || !image_.isValid()) {
            why_ = "no temporary folder";
            return;
        }
        path_ = at.isEmpty() ? dir_.path() : at;
        const QByteArray target = QFile::encodeName(path_);
        if (kind == Kind::Memory) {
            const QByteArray options = QByteArray("size=") + size;
            if (::mount("tmpfs", target.constData(), "tmpfs", 0, options.constData()) != 0) {
                why_ = std::string("mount: ") + std::strerror(errno);
                return;
            }
        } else {
            const QString image = image_.filePath(QStringLiteral("disk.img"));
            if (QProcess::execute(QStringLiteral("truncate"),
                                  {QStringLiteral("-s"), QString::fromLatin1(size), image}) != 0 ||
                QProcess::execute(
                    QStringLiteral("mkfs.ext4"),
                    {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-b"),
                     kind == Kind::LargeBlocks ? QStringLiteral("4096") : QStringLiteral("1024"),
                     QStringLiteral("-m"), QStringLiteral("0"), image}) != 0) {
                why_ = "cannot make an ext4 image (mkfs.ext4)";
                return;
            }
            QProcess mount;
            mount.start(QStringLiteral("mount"),
                        {QStringLiteral("-o"), QStringLiteral("loop"), image, path_});
            if (!mount.waitForFinished(60000) || mount.exitStatus() != QProcess::NormalExit ||
                mount.exitCode() != 0) {
                why_ = "cannot mount an ext4 image: " + mount.readAllStandardError().trimmed().toStdString();
                return;
            }
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    QString path() const { return path_; }

    // The bytes the disk has free.
    qint64 freeBytes() const {
        struct statvfs info {};
        if (::statvfs(QFile::encodeName(path_).constData(), &info) != 0) return -1;
        return qint64(info.f_bavail) * qint64(info.f_frsize);
    }

    // Takes all the free space but `leave` bytes (within a block or so), in a file of its own. What
    // the file system keeps of the filler (its extents on ext4) takes room too, so it is written on
    // until no more than `leave` is free, or the disk takes no more.
    bool fill(qint64 leave) {
        if (freeBytes() < 0) return false;
        QFile filler(QDir(path_).filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return false;
        const QByteArray block(4096, 'f');
        for (qint64 free = freeBytes(); free > leave; free = freeBytes()) {
            const qint64 piece = std::min<qint64>(block.size(), free - leave);
            if (filler.write(block.constData(), piece) != piece) break;
        }
        filler.close();
        return true;
    }
    // Gives back what fill() took.
    void unfill() { QFile::remove(QDir(path_).filePath(QStringLiteral("filler"))); }

private:
    static bool privateMounts(std::string& why) {
        static std::string failure = [] {
            if (::unshare(CLONE_NEWNS) != 0) {
                // Without the right to mount: a user namespace gives it where the kernel allows one.
                const uid_t uid = ::getuid();
                const gid_t gid = ::getgid();
                if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                    return std::string("unshare: ") + std::strerror(errno);
                auto write = [](const char* file, const QByteArray& text) {
                    QFile f(QString::fromLatin1(file));
                    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
                };
                write("/proc/self/setgroups", "deny");
                if (!write("/proc/self/uid_map",
                           QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1") ||
                    !write("/proc/self/gid_map",
                           QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1"))
                    return std::string("cannot map the user into its namespace");
            }
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return std::string("private mounts: ") + std::strerror(errno);
            return std::string();
        }();
        why = failure;
        return failure.empty();
    }

    QTemporaryDir dir_;
    QTemporaryDir image_;
    QString path_;
    bool mounted_ = false;
    std::string why_;
};

} // namespace pelmo::test
