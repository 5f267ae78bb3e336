#include "file_layer.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/falloc.h>
#include <map>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace db {

namespace {

// A file of the layer: the file of the layer below follows it in the same allocation.
struct File {
    sqlite3_file base;
    sqlite3_file* below;
    // The database's name, for its WAL index's; null for a file that is not a database. SQLite
    // keeps the name it opens a database with for the file's life.
    const char* database;
};

constexpr int kBelowAt = int((sizeof(File) + 15) / 16 * 16);

sqlite3_file* below(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->below;
}

const sqlite3_io_methods* belowMethods(sqlite3_file* f) {
    return below(f)->pMethods;
}

// Gives the WAL index of `database` blocks on disk up to `end` (`mode` as fallocate takes it). The
// system's own call alone: an emulation that writes zeros could overwrite what another program
// has just put in a page.
int giveBlocks(const char* database, sqlite3_int64 end, int mode = 0) {
    const std::string index = std::string(database) + "-shm";
    const int fd = ::open(index.c_str(), O_RDWR | O_CLOEXEC);
    // A WAL index this program may only read, it does not fill either.
    if (fd < 0) return SQLITE_OK;
    int rc;
    do
        rc = ::fallocate(fd, mode, 0, off_t(end));
    while (rc != 0 && errno == EINTR);
    const int error = rc == 0 ? 0 : errno;
    ::close(fd);
    return error == ENOSPC || error == EDQUOT ? SQLITE_FULL : SQLITE_OK;
}

int xClose(sqlite3_file* f) {
    return belowMethods(f)->xClose(below(f));
}
int xRead(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
    return belowMethods(f)->xRead(below(f), out, amount, offset);
}
int xWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    return belowMethods(f)->xWrite(below(f), data, amount, offset);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return belowMethods(f)->xTruncate(below(f), size);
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
    const char* database = reinterpret_cast<File*>(f)->database;
    if (!database) return rc;
    const sqlite3_int64 end = (sqlite3_int64(region) + 1) * size;
    // SQLite's own layer says only that the index could not grow; a full disk is said as one.
    if (rc == SQLITE_IOERR_SHMSIZE)
        return giveBlocks(database, end, FALLOC_FL_KEEP_SIZE) == SQLITE_FULL ? SQLITE_FULL : rc;
    if (rc != SQLITE_OK || !*out) return rc;
    const int given = giveBlocks(database, end);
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
    file->database = (flags & SQLITE_OPEN_MAIN_DB) && name ? name : nullptr;
    sqlite3_vfs* under = belowLayer(vfs);
    const int rc = under->xOpen(under, name, file->below, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (file->below->pMethods) file->below->pMethods->xClose(file->below);
        return rc;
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

} // namespace db
