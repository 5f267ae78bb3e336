// libFuzzer entry: the image reader must take any bytes without crashing, reading past the end
// or allocating more than the input could describe.
#include "platform/db/error.h"
#include "platform/memdata/table_image.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    memdata::ImageReader reader(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    try {
        if (!reader.readHead()) return 0;
    } catch (const db::Error&) {
        return 0;
    }
    std::vector<QVariant> values;
    while (reader.readRow(values)) {
    }
    return 0;
}
