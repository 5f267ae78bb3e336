#include "table_file_lock.h"
#include "error.h"
#include "file_layer.h"
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace db {

namespace {

struct Held {
    int holds = 0;
    bool exclusive = false;
    bool writable = false;
    // The first is the one the lock is on; a later one opened the file for writing, or is an
    // open of the file that was not needed after all, kept for the same reason as the first.
    std::vector<int> descriptors;
};

using FileKey = std::pair<dev_t, ino_t>;

struct Registry {
    std::mutex mutex;
    std::map<FileKey, Held> files;
};

Registry& registry() {
    static Registry* all = new Registry; // holds may end as the program exits
    return *all;
}

FileKey keyOf(const struct stat& info) { return {info.st_dev, info.st_ino}; }

Error lockedError(const QString& path) {
    return Error(QStringLiteral("The table %1 is in use by another program").arg(path), Error::Kind::Locked);
}

int openTableFile(const QString& path, bool writable) {
    const int fd = ::open(path.toUtf8().constData(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno == EACCES || errno == EPERM || errno == EROFS)
        throw Error(QStringLiteral("The table file %1 is read-only").arg(path), Error::Kind::ReadOnly);
    throw Error(QStringLiteral("Cannot open table file %1").arg(path), Error::Kind::NotFound);
}

// A descriptor not needed after all: kept with the holds of its file while there are any (the
// registry's lock is held), else closed beside whatever connection may have the file open.
void letGo(Registry& all, int fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0)
        if (const auto it = all.files.find(keyOf(info)); it != all.files.end()) {
            it->second.descriptors.push_back(fd);
            return;
        }
    closeBesideConnections(fd);
}

} // namespace

TableFileLock::TableFileLock(const QString& path, bool writable, bool exclusive) {
    const QByteArray native = path.toUtf8();
    Registry& all = registry();
    std::lock_guard<std::mutex> hold(all.mutex);
    // The packer puts a new file in the table's place while it holds the old one's lock: a lock
    // taken on the old file after that keeps nobody away from the new one, so it is taken again.
    for (int attempt = 0; attempt <= 8; ++attempt) {
        struct stat named {};
        if (::stat(native.constData(), &named) == 0)
            if (const auto it = all.files.find(keyOf(named)); it != all.files.end()) {
                Held& held = it->second;
                if (exclusive || held.exclusive) throw lockedError(path);
                if (writable && !held.writable) {
                    const int fd = openTableFile(path, true);
                    struct stat opened {};
                    if (::fstat(fd, &opened) != 0 || keyOf(opened) != it->first) {
                        letGo(all, fd);
                        continue;
                    }
                    held.descriptors.push_back(fd);
                    held.writable = true;
                }
                ++held.holds;
                held_ = true;
                device_ = it->first.first;
                inode_ = it->first.second;
                return;
            }
        const int fd = openTableFile(path, writable);
        if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
            letGo(all, fd);
            throw lockedError(path);
        }
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && ::stat(native.constData(), &named) == 0 &&
            keyOf(opened) == keyOf(named) && !all.files.count(keyOf(opened))) {
            all.files[keyOf(opened)] = Held{1, exclusive, writable, {fd}};
            held_ = true;
            device_ = opened.st_dev;
            inode_ = opened.st_ino;
            return;
        }
        letGo(all, fd);
    }
    throw lockedError(path);
}

TableFileLock::~TableFileLock() { release(); }

TableFileLock::TableFileLock(TableFileLock&& other) noexcept
    : held_(std::exchange(other.held_, false)), device_(other.device_), inode_(other.inode_) {}

TableFileLock& TableFileLock::operator=(TableFileLock&& other) noexcept {
    if (this != &other) {
        release();
        held_ = std::exchange(other.held_, false);
        device_ = other.device_;
        inode_ = other.inode_;
    }
    return *this;
}

off_t TableFileLock::size() const {
    if (!held_) return -1;
    Registry& all = registry();
    std::lock_guard<std::mutex> hold(all.mutex);
    const auto it = all.files.find({device_, inode_});
    struct stat info {};
    if (it == all.files.end() || ::fstat(it->second.descriptors.front(), &info) != 0) return -1;
    return info.st_size;
}

void TableFileLock::release() noexcept {
    if (!std::exchange(held_, false)) return;
    std::vector<int> descriptors;
    {
        Registry& all = registry();
        std::lock_guard<std::mutex> hold(all.mutex);
        const auto it = all.files.find({device_, inode_});
        if (it == all.files.end() || --it->second.holds > 0) return;
        descriptors = std::move(it->second.descriptors);
        all.files.erase(it);
    }
    for (int fd : descriptors) closeBesideConnections(fd);
}

} // namespace db
