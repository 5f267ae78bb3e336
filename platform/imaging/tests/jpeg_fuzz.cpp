// libFuzzer entry: the JPEG readers must take any bytes without crashing, ending the process or
// allocating more than the size limit allows.
#include "platform/imaging/jpeg.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    imaging::jpegSize(bytes);
    imaging::isJpeg(bytes);
    imaging::decodeJpeg(bytes);
    imaging::decodeJpeg(bytes, 160);
    return 0;
}
