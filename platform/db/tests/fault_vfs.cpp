/*
 * Wraps SQLite's default file layer so tests can run out of disk room, fail a chosen write, or
 * watch and pause the steps of a commit. A FaultVfs registers the wrapper as the default layer and
 * puts the saved layer back when it is destroyed. Every file opened meanwhile becomes a File that
 * forwards its calls to the real layer's file, while xWrite, xTruncate, xSync, xFileControl and
 * xDelete first update the counters. All counters, sizes and actions live in one static State,
 * shared by every FaultVfs and guarded by its mutex. Actions are copied out under the lock and
 * called after it is released, so an action may block or call back into FaultVfs without holding
 * the mutex.
 */
#include "fault_vfs.h"
#include <cstring>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>

namespace db::test {

namespace {

// Process-wide settings and counters of the wrapper. The constructor resets every field but room,
// and room is read only while limited is set.
struct State {
    // The layer that was default when the FaultVfs was made; every forwarded call ends there.
    sqlite3_vfs* real = nullptr;
    sqlite3_vfs vfs{};
    std::mutex mutex;
    std::map<std::string, sqlite3_int64> sizes; // what each file takes, by path
    bool limited = false;
    // Bytes the files may still grow by in all, charged by writes and size hints and given back by
    // truncates and deletes.
    long long room = 0;
    // Writes counted since the last atWrite. failAt is the 1-based index of the write that calls
    // action instead of writing; 0 means none.
    long long writes = 0;
    std::vector<std::string> written;
    long long failAt = 0;
    std::function<void(const char*)> action;
    // Steps noted since the last atStep. stepAt is the 1-based index of the step that gets
    // stepAction; 0 matches none unless everyStep is set.
    std::vector<FaultVfs::StepAt> steps;
    long long stepAt = 0;
    std::function<void(FaultVfs::Step, const char*)> stepAction;
    bool stepGoesOn = false; // a write at the step is made once the action returns
    bool everyStep = false;  // the action is called at every step (which goes on)
};

State& state() {
    // A function-local static, so the State is built on first use and the same one serves every
    // FaultVfs and every file callback.
    static State s;
    return s;
}

// Notes a step; the action to call when it is the one asked for. Called with the mutex held.
std::function<void(FaultVfs::Step, const char*)> noteStep(State& s, FaultVfs::Step step, const std::string& path) {
    // The step is noted before the check, so with stepAt 3 the third step since atStep makes the
    // size 3 and gets the action.
    s.steps.push_back({step, path});
    if (s.everyStep) return s.stepAction;
    return s.stepAt > 0 && (long long)s.steps.size() == s.stepAt ? s.stepAction : nullptr;
}

// The object SQLite allocates for each open file, szOsFile bytes long. base comes first so that
// the sqlite3_file pointer SQLite passes back can be cast to File. path is built in place by xOpen
// and destroyed by xClose, because SQLite's raw memory runs no constructor.
struct File {
    sqlite3_file base;
    // Memory from sqlite3_malloc holding the real layer's file; freed in xClose.
    sqlite3_file* real;
    std::string path;
};

sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

// Gives the size of a file that was never opened through the wrapper, for room accounting on
// delete. A file that cannot be stat'ed counts as 0.
sqlite3_int64 sizeOnDisk(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? sqlite3_int64(info.st_size) : 0;
}

int xClose(sqlite3_file* f) {
    auto* file = reinterpret_cast<File*>(f);
    const int rc = file->real->pMethods ? file->real->pMethods->xClose(file->real) : SQLITE_OK;
    sqlite3_free(file->real);
    // An explicit destructor call, paired with the placement new in xOpen.
    file->path.~basic_string();
    return rc;
}

int xRead(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
    return real(f)->pMethods->xRead(real(f), out, amount, offset);
}

int xWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    auto* file = reinterpret_cast<File*>(f);
    State& s = state();
    std::function<void(const char*)> action;
    std::function<void(FaultVfs::Step, const char*)> stepAction, pause;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Every write is counted and its path recorded, even one that then fails or is refused for
        // lack of room.
        ++s.writes;
        s.written.push_back(file->path);
        // failAt is 1-based: after atWrite(3, ...), the third write through here matches.
        if (s.failAt > 0 && s.writes == s.failAt) action = s.action;
        stepAction = noteStep(s, FaultVfs::Step::Write, file->path);
        // A pausing step lets the write go on after the action. A plain step turns into a failing
        // write and replaces any atWrite action chosen above.
        if (stepAction && s.stepGoesOn) {
            pause = stepAction;
        } else if (stepAction) {
            action = [stepAction](const char* p) { stepAction(FaultVfs::Step::Write, p); };
        }
        sqlite3_int64& size = s.sizes[file->path];
        // growth is how far the write extends the file's known size. With a size of 4096, 1024
        // bytes at offset 4096 grow it by 1024, and the same bytes at offset 0 grow it by nothing.
        const sqlite3_int64 growth = std::max<sqlite3_int64>(0, offset + amount - size);
        // A write that is going to fail takes no room and leaves the known size alone, since
        // nothing reaches the disk.
        if (!action) {
            // With room 500 and growth 1024, the write returns SQLITE_FULL before reaching the
            // real file, and room and size stay as they were.
            if (s.limited && growth > s.room) return SQLITE_FULL;
            if (s.limited) s.room -= growth;
            size += growth;
        }
    }
    // The action runs outside the lock. If it returns, the write is reported as failed and the
    // real file is never written.
    if (action) {
        action(file->path.c_str());
        return SQLITE_IOERR_WRITE;
    }
    // The pausing action runs before the real write, so whoever it waits on sees the file without
    // this write.
    if (pause) pause(FaultVfs::Step::Write, file->path.c_str());
    return file->real->pMethods->xWrite(file->real, data, amount, offset);
}

int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    auto* file = reinterpret_cast<File*>(f);
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        sqlite3_int64& known = s.sizes[file->path];
        // Only shrinking gives room back. A truncate to a larger size changes neither the known
        // size nor room.
        if (size < known) {
            if (s.limited) s.room += known - size;
            known = size;
        }
    }
    return file->real->pMethods->xTruncate(file->real, size);
}

int xSync(sqlite3_file* f, int flags) {
    // The real sync runs first, so the step is noted and its action called once the data is
    // synced. The sync's result is returned whatever the action does.
    const int rc = real(f)->pMethods->xSync(real(f), flags);
    auto* file = reinterpret_cast<File*>(f);
    State& s = state();
    std::function<void(FaultVfs::Step, const char*)> action;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        action = noteStep(s, FaultVfs::Step::Sync, file->path);
    }
    if (action) action(FaultVfs::Step::Sync, file->path.c_str());
    return rc;
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int xLock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int xUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
// A size hint is how room is taken without writing it: the file grows to the size hinted.
int xFileControl(sqlite3_file* f, int op, void* arg) {
    if (op == SQLITE_FCNTL_SIZE_HINT) {
        auto* file = reinterpret_cast<File*>(f);
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        sqlite3_int64& size = s.sizes[file->path];
        const sqlite3_int64 growth = std::max<sqlite3_int64>(0, *static_cast<sqlite3_int64*>(arg) - size);
        // As with a write, a hint past the room fails with SQLITE_FULL and never reaches the real
        // layer.
        if (s.limited && growth > s.room) return SQLITE_FULL;
        if (s.limited) s.room -= growth;
        size += growth;
    }
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); }
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
int xFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return real(f)->pMethods->xFetch(real(f), offset, amount, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) { return real(f)->pMethods->xUnfetch(real(f), offset, page); }

// Version 3 of the io methods, so SQLite may use the shared-memory and memory-map entries. Each
// slot forwards to the real file, except where the functions above do accounting first.
const sqlite3_io_methods methods = {3,          xClose,     xRead,         xWrite,      xTruncate,
                                    xSync,      xFileSize,  xLock,         xUnlock,     xCheckReservedLock,
                                    xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock,
                                    xShmBarrier, xShmUnmap, xFetch,        xUnfetch};

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    State& s = state();
    auto* file = reinterpret_cast<File*>(f);
    // pMethods stays null until the real open succeeds, so SQLite does not call xClose on a File
    // whose open failed.
    file->base.pMethods = nullptr;
    file->real = static_cast<sqlite3_file*>(sqlite3_malloc(s.real->szOsFile));
    if (!file->real) return SQLITE_NOMEM;
    std::memset(file->real, 0, size_t(s.real->szOsFile));
    const int rc = s.real->xOpen(s.real, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        sqlite3_free(file->real);
        return rc;
    }
    // A null name gets an empty path, and no size is read for it.
    new (&file->path) std::string(name ? name : "");
    if (name) {
        sqlite3_int64 size = 0;
        // Recording the existing size means rewriting a file's own bytes needs no room; only
        // growth past that size is charged.
        file->real->pMethods->xFileSize(file->real, &size);
        std::lock_guard<std::mutex> lock(s.mutex);
        s.sizes[file->path] = size;
    }
    file->base.pMethods = &methods;
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    State& s = state();
    std::function<void(FaultVfs::Step, const char*)> action;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // A file known to the wrapper gives back its recorded size. One never opened through the
        // wrapper gives back its size on disk, read before the real delete removes it.
        const auto it = s.sizes.find(name);
        const sqlite3_int64 size = it != s.sizes.end() ? it->second : sizeOnDisk(name);
        if (s.limited) s.room += size;
        if (it != s.sizes.end()) s.sizes.erase(it);
        action = noteStep(s, FaultVfs::Step::Delete, name);
    }
    // Delete is noted and acted on before the file goes, and Deleted after it, whatever the real
    // delete returns.
    if (action) action(FaultVfs::Step::Delete, name);
    const int rc = s.real->xDelete(s.real, name, syncDir);
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        action = noteStep(s, FaultVfs::Step::Deleted, name);
    }
    if (action) action(FaultVfs::Step::Deleted, name);
    return rc;
}

int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return state().real->xAccess(state().real, name, flags, out); }
int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return state().real->xFullPathname(state().real, name, size, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return state().real->xDlOpen(state().real, name); }
void xDlError(sqlite3_vfs*, int size, char* out) { state().real->xDlError(state().real, size, out); }
void (*xDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return state().real->xDlSym(state().real, handle, symbol); }
void xDlClose(sqlite3_vfs*, void* handle) { state().real->xDlClose(state().real, handle); }
int xRandomness(sqlite3_vfs*, int size, char* out) { return state().real->xRandomness(state().real, size, out); }
int xSleep(sqlite3_vfs*, int micro) { return state().real->xSleep(state().real, micro); }
int xCurrentTime(sqlite3_vfs*, double* out) { return state().real->xCurrentTime(state().real, out); }
int xGetLastError(sqlite3_vfs*, int size, char* out) { return state().real->xGetLastError(state().real, size, out); }
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return state().real->xCurrentTimeInt64(state().real, out); }

} // namespace

FaultVfs::FaultVfs() {
    State& s = state();
    // The layer that is default now becomes the one every call forwards to.
    s.real = sqlite3_vfs_find(nullptr);
    s.vfs = sqlite3_vfs{};
    s.vfs.iVersion = 2;
    // szOsFile makes SQLite allocate a File for each open. Version 2 lets SQLite use
    // xCurrentTimeInt64.
    s.vfs.szOsFile = int(sizeof(File));
    s.vfs.mxPathname = s.real->mxPathname;
    s.vfs.zName = "pelmo-faults";
    s.vfs.xOpen = xOpen;
    s.vfs.xDelete = xDelete;
    s.vfs.xAccess = xAccess;
    s.vfs.xFullPathname = xFullPathname;
    s.vfs.xDlOpen = xDlOpen;
    s.vfs.xDlError = xDlError;
    s.vfs.xDlSym = xDlSym;
    s.vfs.xDlClose = xDlClose;
    s.vfs.xRandomness = xRandomness;
    s.vfs.xSleep = xSleep;
    s.vfs.xCurrentTime = xCurrentTime;
    s.vfs.xGetLastError = xGetLastError;
    s.vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    // Every setting and counter is reset, so nothing carries over from an earlier FaultVfs.
    s.sizes.clear();
    s.limited = false;
    s.writes = 0;
    s.written.clear();
    s.failAt = 0;
    s.action = {};
    s.steps.clear();
    s.stepAt = 0;
    s.stepAction = {};
    s.stepGoesOn = false;
    s.everyStep = false;
    // The 1 makes the wrapper the default, so connections opened without naming a layer go through
    // it.
    sqlite3_vfs_register(&s.vfs, 1);
}

FaultVfs::~FaultVfs() {
    State& s = state();
    sqlite3_vfs_unregister(&s.vfs);
    // Registering the saved layer with 1 makes it the default again.
    sqlite3_vfs_register(s.real, 1);
}

// Known sizes are kept, so only growth from now on is charged against bytes.
void FaultVfs::leaveRoom(long long bytes) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().limited = true;
    state().room = bytes;
}

void FaultVfs::unlimited() {
    std::lock_guard<std::mutex> lock(state().mutex);
    // room keeps its value but is not read while limited is false.
    state().limited = false;
}

void FaultVfs::atWrite(long long n, std::function<void(const char*)> action) {
    std::lock_guard<std::mutex> lock(state().mutex);
    // Resetting the count makes n count from this call: atWrite(1, ...) fails the very next write.
    state().writes = 0;
    state().written.clear();
    state().failAt = n;
    state().action = std::move(action);
}

long long FaultVfs::writes() const {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().writes;
}

} // namespace db::test

namespace db::test {

std::vector<std::string> FaultVfs::written() const {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().written;
}

} // namespace db::test

namespace db::test {

// An n of 0 never matches in noteStep, so only the log is kept, unless everyStep is set.
void FaultVfs::atStep(long long n, std::function<void(Step, const char* path)> action) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().steps.clear();
    state().stepAt = n;
    state().stepAction = std::move(action);
    state().stepGoesOn = false;
    state().everyStep = false;
}

void FaultVfs::pauseAtStep(long long n, std::function<void(Step, const char* path)> action) {
    // atStep resets everything first; pausing is then switched on under a second lock.
    atStep(n, std::move(action));
    std::lock_guard<std::mutex> lock(state().mutex);
    state().stepGoesOn = true;
}

void FaultVfs::watchSteps(std::function<void(Step, const char* path)> action) {
    // With everyStep set, noteStep returns the action at every step, and stepGoesOn lets each
    // write go on after it.
    atStep(0, std::move(action));
    std::lock_guard<std::mutex> lock(state().mutex);
    state().stepGoesOn = true;
    state().everyStep = true;
}

std::vector<FaultVfs::StepAt> FaultVfs::steps() const {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().steps;
}

} // namespace db::test
