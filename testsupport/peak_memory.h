#pragma once
// The most memory a piece of work holds at once beyond what was held when it began: what the tests
// of the readers of hostile files hold each reader to.
//
// Under AddressSanitizer the heap is counted at every allocation and release through the
// sanitizer's hooks, so the freed memory it holds back and its shadow memory do not blur the
// measure. Without it, the process's peak resident size is reset before the work and read after it.
#include "testsupport/sanitizers.h"

#include <QtGlobal>
#include <atomic>
#include <cstddef>
#include <functional>

#ifdef PELMO_ADDRESS_SANITIZER
extern "C" {
// Declared by the sanitizer's own allocator_interface.h, which GCC does not install.
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                              void (*freeHook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}
#else
#include <QFile>
#include <QRegularExpression>
#endif

namespace pelmo::test {

namespace peakdetail {

#ifdef PELMO_ADDRESS_SANITIZER
inline std::atomic<qint64> held{0};
inline std::atomic<qint64> peak{0};

inline void allocated(const volatile void* p, size_t) {
    // The size as the release will count it.
    const qint64 size = qint64(__sanitizer_get_allocated_size(p));
    const qint64 now = held.fetch_add(size) + size;
    qint64 top = peak.load();
    while (now > top && !peak.compare_exchange_weak(top, now)) {
    }
}
inline void released(const volatile void* p) {
    if (p) held.fetch_sub(qint64(__sanitizer_get_allocated_size(p)));
}
#else
// A "Vm...:" line of /proc/self/status, in bytes; -1 when it cannot be read.
inline qint64 statusBytes(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QRegularExpression line(QStringLiteral("^%1:\\s*(\\d+) kB").arg(QLatin1String(key)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() << 10 : -1;
}
#endif

} // namespace peakdetail

#ifdef PELMO_ADDRESS_SANITIZER
namespace peakdetail {
// The hooks count from their first use on.
inline bool hooked() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(allocated, released) != 0;
    return installed;
}
} // namespace peakdetail
#endif

// The heap held now, in bytes, as counted since the first measure; -1 when this system cannot tell
// it apart from what the allocator keeps back (the test should then skip its measure). What a
// piece of work still holds after it is the difference of two of these.
inline qint64 heldMemory() {
#ifdef PELMO_ADDRESS_SANITIZER
    return peakdetail::hooked() ? peakdetail::held.load() : -1;
#else
    return -1;
#endif
}

// The peak in bytes of the memory `work` held beyond what was held before it; -1 when this system
// cannot tell (the test should then skip its measure).
inline qint64 peakMemory(const std::function<void()>& work) {
#ifdef PELMO_ADDRESS_SANITIZER
    if (!peakdetail::hooked()) return -1;
    const qint64 before = peakdetail::held.load();
    peakdetail::peak.store(before);
    work();
    return peakdetail::peak.load() - before;
#else
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    const qint64 before = peakdetail::statusBytes("VmRSS");
    // "5" sets the peak resident size back to the current one.
    if (before < 0 || !reset.open(QIODevice::WriteOnly) || reset.write("5") != 1) return -1;
    reset.close();
    work();
    const qint64 top = peakdetail::statusBytes("VmHWM");
    return top < 0 ? -1 : top - before;
#endif
}

} // namespace pelmo::test
