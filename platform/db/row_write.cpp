#include "platform/db/row_write.h"

#include "platform/db/dataset.h"

namespace db {

void cancelQuietly(DataSet& ds) noexcept {
    try {
        if (ds.editing()) ds.cancel();
    } catch (...) {
        // What the caller is told is the failure that led here.
    }
}

void writeRow(DataSet& ds, const std::function<void()>& fill) {
    try {
        if (fill) fill();
        ds.post();
    } catch (...) {
        cancelQuietly(ds);
        throw;
    }
}

} // namespace db
