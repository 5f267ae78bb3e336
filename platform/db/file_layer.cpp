#include "file_layer.h"
#include <QtGlobal>
#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace db {

namespace {

// A file as the system knows it, whatever name it is opened by.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator<(const FileId& o) const { return device != o.device ? device < o.device : inode < o.inode; }
};

// A file of the layer: the file of the layer below follows it in the same allocation.
struct File {
    sqlite3_file base;
    sqlite3_file* below;
    // Whether the file is a database: its WAL index is then the layer's to fill, and the file is
    // counted among the open ones under `id`.
    bool database;
    // Whether the file is one of SQLite's temporary files, in the folder it keeps them in.
    bool temporary;
    FileId id;
    const char* name;
};

constexpr int kBelowAt = int((sizeof(File) + 15) / 16 * 16);

sqlite3_file* below(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->below;
}

const sqlite3_io_methods* belowMethods(sqlite3_file* f) {
    return below(f)->pMethods;
}

// The databases this process has open through the layer, each with the descriptors of it that
// wait for the last of them to close.
struct OpenFiles {
    struct Entry {
        int open = 0;
        std::vector<int> waiting;
    };
    std::mutex mutex;
    std::map<FileId, Entry> files;
};

OpenFiles& openFiles() {
    static OpenFiles* files = new OpenFiles; // used by connections closed at the program's exit
    return *files;
}

void opened(const FileId& id) {
    OpenFiles& all = openFiles();
    std::lock_guard<std::mutex> hold(all.mutex);
    ++all.files[id].open;
}

void closed(const FileId& id) {
    std::vector<int> waiting;
    {
        OpenFiles& all = openFiles();
        std::lock_guard<std::mutex> hold(all.mutex);
        const auto it = all.files.find(id);
        if (it == all.files.end() || --it->second.open > 0) return;
        waiting = std::move(it->second.waiting);
        all.files.erase(it);
    }
    for (int fd : waiting) ::close(fd);
}

// Makes sure every page of the WAL index mapped at `start` for `size` bytes has its blocks on disk:
// the system faults each page in for writing as a first write would, and says so where that write
// would end the program with SIGBUS. No descriptor of the index is opened: closing one would give
// up SQLite's locks on it. A mapping SQLite made for reading alone is not filled.
int giveBlocks(void volatile* start, sqlite3_int64 size) {
#ifdef MADV_POPULATE_WRITE
    static const long page = ::sysconf(_SC_PAGESIZE);
    const auto from = reinterpret_cast<std::uintptr_t>(start) / std::uintptr_t(page) * std::uintptr_t(page);
    const auto to = reinterpret_cast<std::uintptr_t>(start) + std::uintptr_t(size);
    int rc;
    do
        rc = ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    while (rc != 0 && (errno == EINTR || errno == EAGAIN));
    // EFAULT is the SIGBUS the write would have had; EINVAL a read-only mapping, or a system too
    // old to be asked, where SQLite's own writes are all there is.
    if (rc != 0 && errno == EFAULT) return SQLITE_FULL;
    if (rc != 0 && errno == ENOMEM) return SQLITE_NOMEM;
#else
    Q_UNUSED(start);
    Q_UNUSED(size);
#endif
    return SQLITE_OK;
}

// Whether the disk of `path` has less than `size` bytes left.
bool diskShortOf(const char* path, sqlite3_int64 size) {
    struct statvfs disk {};
    return ::statvfs(path, &disk) == 0 && sqlite3_int64(disk.f_bavail) * sqlite3_int64(disk.f_frsize) < size;
}

int xClose(sqlite3_file* f) {
    const int rc = belowMethods(f)->xClose(below(f));
    const auto* file = reinterpret_cast<File*>(f);
    if (file->database) closed(file->id);
    return rc;
}
int xRead(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
    return belowMethods(f)->xRead(below(f), out, amount, offset);
}
// The last failure of a temporary file on this thread (SQLite works on the caller's), for the call
// that meets it to name the temporary folder.
thread_local int temporaryFailure = SQLITE_OK;

int temporaryFailed(sqlite3_file* f, int rc) {
    if (rc != SQLITE_OK && reinterpret_cast<File*>(f)->temporary) temporaryFailure = rc;
    return rc;
}

int xWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    return temporaryFailed(f, belowMethods(f)->xWrite(below(f), data, amount, offset));
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return temporaryFailed(f, belowMethods(f)->xTruncate(below(f), size));
}
int xSync(sqlite3_file* f, int flags) {
    return belowMethods(f)->xSync(below(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return belowMethods(f)->xFileSize(below(f), size);
}
int xLock(sqlite3_file* f, int level) {
    return belowMethods(f)->xLock(below(f), level);
}
int xUnlock(sqlite3_file* f, int level) {
    return belowMethods(f)->xUnlock(below(f), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return belowMethods(f)->xCheckReservedLock(below(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    return belowMethods(f)->xFileControl(below(f), op, arg);
}
int xSectorSize(sqlite3_file* f) {
    return belowMethods(f)->xSectorSize(below(f));
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return belowMethods(f)->xDeviceCharacteristics(below(f));
}
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    const sqlite3_io_methods* methods = belowMethods(f);
    if (methods->iVersion < 2 || !methods->xShmMap) return SQLITE_IOERR;
    const int rc = methods->xShmMap(below(f), region, size, extend, out);
    const auto* file = reinterpret_cast<File*>(f);
    if (!file->database) return rc;
    // SQLite's own layer says only that the index could not grow; a full disk is said as one.
    if (rc == SQLITE_IOERR_SHMSIZE) return diskShortOf(file->name, size) ? SQLITE_FULL : rc;
    if (rc != SQLITE_OK || !*out) return rc;
    const int given = giveBlocks(*out, size);
    // SQLite keeps what this call hands back even when it fails: nothing, so that the page is
    // asked for (and its blocks) again.
    if (given != SQLITE_OK) *out = nullptr;
    return given;
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return belowMethods(f)->xShmLock(below(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
    belowMethods(f)->xShmBarrier(below(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    return belowMethods(f)->xShmUnmap(below(f), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    const sqlite3_io_methods* methods = belowMethods(f);
    if (methods->iVersion < 3 || !methods->xFetch) {
        *out = nullptr;
        return SQLITE_OK;
    }
    return methods->xFetch(below(f), offset, amount, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
    const sqlite3_io_methods* methods = belowMethods(f);
    if (methods->iVersion < 3 || !methods->xUnfetch) return SQLITE_OK;
    return methods->xUnfetch(below(f), offset, page);
}

const sqlite3_io_methods methods = {3,
                                    xClose,
                                    xRead,
                                    xWrite,
                                    xTruncate,
                                    xSync,
                                    xFileSize,
                                    xLock,
                                    xUnlock,
                                    xCheckReservedLock,
                                    xFileControl,
                                    xSectorSize,
                                    xDeviceCharacteristics,
                                    xShmMap,
                                    xShmLock,
                                    xShmBarrier,
                                    xShmUnmap,
                                    xFetch,
                                    xUnfetch};

sqlite3_vfs* belowLayer(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

int xOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<File*>(f);
    file->base.pMethods = nullptr;
    file->below = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kBelowAt);
    file->below->pMethods = nullptr;
    file->database = false;
    // SQLite names none of its temporary files: the layer below makes them in its temporary folder.
    file->temporary = name == nullptr;
    file->name = name;
    sqlite3_vfs* under = belowLayer(vfs);
    const int rc = under->xOpen(under, name, file->below, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (file->temporary) temporaryFailure = rc;
        if (file->below->pMethods) file->below->pMethods->xClose(file->below);
        return rc;
    }
    // SQLite keeps the name it opens a database with for the file's life.
    struct stat info {};
    if ((flags & SQLITE_OPEN_MAIN_DB) && name && ::stat(name, &info) == 0) {
        file->database = true;
        file->id = FileId{info.st_dev, info.st_ino};
        opened(file->id);
    }
    file->base.pMethods = &methods;
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    return belowLayer(vfs)->xDelete(belowLayer(vfs), name, syncDir);
}
int xAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return belowLayer(vfs)->xAccess(belowLayer(vfs), name, flags, out);
}
int xFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return belowLayer(vfs)->xFullPathname(belowLayer(vfs), name, size, out);
}
void* xDlOpen(sqlite3_vfs* vfs, const char* name) {
    return belowLayer(vfs)->xDlOpen(belowLayer(vfs), name);
}
void xDlError(sqlite3_vfs* vfs, int size, char* out) {
    belowLayer(vfs)->xDlError(belowLayer(vfs), size, out);
}
void (*xDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
    return belowLayer(vfs)->xDlSym(belowLayer(vfs), handle, symbol);
}
void xDlClose(sqlite3_vfs* vfs, void* handle) {
    belowLayer(vfs)->xDlClose(belowLayer(vfs), handle);
}
int xRandomness(sqlite3_vfs* vfs, int size, char* out) {
    return belowLayer(vfs)->xRandomness(belowLayer(vfs), size, out);
}
int xSleep(sqlite3_vfs* vfs, int micro) {
    return belowLayer(vfs)->xSleep(belowLayer(vfs), micro);
}
int xCurrentTime(sqlite3_vfs* vfs, double* out) {
    return belowLayer(vfs)->xCurrentTime(belowLayer(vfs), out);
}
int xGetLastError(sqlite3_vfs* vfs, int size, char* out) {
    return belowLayer(vfs)->xGetLastError(belowLayer(vfs), size, out);
}
int xCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    sqlite3_vfs* under = belowLayer(vfs);
    if (under->iVersion >= 2 && under->xCurrentTimeInt64) return under->xCurrentTimeInt64(under, out);
    double now = 0;
    const int rc = under->xCurrentTime(under, &now);
    *out = sqlite3_int64(now * 86400000.0);
    return rc;
}

struct Layer {
    sqlite3_vfs vfs{};
    std::string name;
};

} // namespace

int takeTemporaryFileFailure() {
    return std::exchange(temporaryFailure, SQLITE_OK);
}

const char* tableFileLayer() {
    static std::mutex mutex;
    // One layer over each layer that has been the default (tests put one of theirs in its place
    // for a while); kept for the program's life, as SQLite keeps registered layers.
    static std::map<sqlite3_vfs*, std::unique_ptr<Layer>> layers;
    std::lock_guard<std::mutex> hold(mutex);
    sqlite3_vfs* under = sqlite3_vfs_find(nullptr);
    std::unique_ptr<Layer>& layer = layers[under];
    if (!layer) {
        layer = std::make_unique<Layer>();
        layer->name = "pelmo-tables-" + std::to_string(layers.size());
        sqlite3_vfs& vfs = layer->vfs;
        vfs.iVersion = 2;
        vfs.szOsFile = kBelowAt + under->szOsFile;
        vfs.mxPathname = under->mxPathname;
        vfs.zName = layer->name.c_str();
        vfs.pAppData = under;
        vfs.xOpen = xOpen;
        vfs.xDelete = xDelete;
        vfs.xAccess = xAccess;
        vfs.xFullPathname = xFullPathname;
        vfs.xDlOpen = xDlOpen;
        vfs.xDlError = xDlError;
        vfs.xDlSym = xDlSym;
        vfs.xDlClose = xDlClose;
        vfs.xRandomness = xRandomness;
        vfs.xSleep = xSleep;
        vfs.xCurrentTime = xCurrentTime;
        vfs.xGetLastError = xGetLastError;
        vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
        sqlite3_vfs_register(&vfs, 0);
    }
    return layer->name.c_str();
}

void closeBesideConnections(int fd) noexcept {
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        OpenFiles& all = openFiles();
        std::lock_guard<std::mutex> hold(all.mutex);
        const auto it = all.files.find(FileId{info.st_dev, info.st_ino});
        if (it != all.files.end()) {
            it->second.waiting.push_back(fd);
            return;
        }
    }
    ::close(fd);
}

} // namespace db
