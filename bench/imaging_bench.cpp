// A thumbnail decode of a 12-megapixel camera-like JPEG (maxSide 160, as the photo album's grid
// asks for) against libjpeg's own 1/8-scaled decode of the same bytes, reported as a ratio: the
// entropy decoding runs at any scale, so that decode is the floor. The ratio to a full decode is
// kept beside it.
#include "bench/camera_picture.h"
#include "platform/imaging/jpeg.h"
#include "bench/timing.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

using namespace pelmo::bench;

// libjpeg's own decode at 1/8 scale with its defaults, each row read into one buffer: what any
// program pays for the same thumbnail. Returns the pixels' sum so the work is kept.
unsigned plainEighthDecode(const QByteArray& bytes) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()), (unsigned long)bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    cinfo.scale_num = 1;
    cinfo.scale_denom = 8;
    jpeg_start_decompress(&cinfo);
    std::vector<JSAMPLE> pixels(size_t(cinfo.output_width) * cinfo.output_components * cinfo.output_height);
    const size_t stride = size_t(cinfo.output_width) * size_t(cinfo.output_components);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    unsigned sum = 0;
    for (size_t i = 0; i < pixels.size(); i += 97) sum += pixels[i];
    return sum;
}

void BM_ThumbnailOf12MegapixelJpeg(benchmark::State& state) {
    static const QByteArray bytes = cameraPicture();
    double thumbnail = 0, plain = 0, full = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        const imaging::Picture small = imaging::decodeJpeg(bytes, 160);
        thumbnail += seconds(start);
        state.PauseTiming();
        start = Clock::now();
        benchmark::DoNotOptimize(plainEighthDecode(bytes));
        plain += seconds(start);
        start = Clock::now();
        const imaging::Picture whole = imaging::decodeJpeg(bytes);
        full += seconds(start);
        if (!small.ok() || !whole.ok()) state.SkipWithError("the picture did not decode");
        state.ResumeTiming();
    }
    state.counters["file_mb"] = double(bytes.size()) / (1024 * 1024);
    state.counters["plain_eighth_ms"] = plain * 1000 / double(state.iterations());
    state.counters["full_ms"] = full * 1000 / double(state.iterations());
    state.counters["ratio_to_full"] = thumbnail / full;
    state.counters["ratio"] = thumbnail / plain;
    state.counters["limit"] = 1.2;
}

} // namespace

BENCHMARK(BM_ThumbnailOf12MegapixelJpeg)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_MAIN();
