#pragma once
#include "platform/memdata/memtable.h"

namespace memdata {

// Closes a memory table used as a buffer when it goes, however the work with it ends: a file's
// rows are not kept in memory after their read or write.
class ClosedAtEnd {
public:
    explicit ClosedAtEnd(MemTable& table) : table_(table) {}
    ~ClosedAtEnd() { table_.close(); }
    ClosedAtEnd(const ClosedAtEnd&) = delete;
    ClosedAtEnd& operator=(const ClosedAtEnd&) = delete;

private:
    MemTable& table_;
};

} // namespace memdata
