/*
 * Tests for the JPEG and bitmap readers declared in jpeg.h. Pictures come from two builders:
 * `gradient` for `encodeJpeg` round trips, and `libjpegStream` for greyscale, progressive and CMYK
 * streams that the encoder does not make. Several tests patch the size fields of a frame header in
 * place, so that a few hundred bytes claim a huge picture. Memory is measured with `getrusage` and
 * `peakMemory`, and the readers must refuse such a picture before they allocate for it. The last
 * tests cover thumbnail scales and bitmap files that must be refused.
 */
#include "platform/imaging/jpeg.h"
#include "testsupport/peak_memory.h"
#include "testsupport/sanitizers.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <jpeglib.h>

using namespace imaging;

namespace {

// Red runs 0 to 255 across, green 0 to 255 down, and blue stays 96. The max(1, …) keeps a
// one-pixel side from dividing by zero: with width 1, x is only 0, giving 0 * 255 / 1 = 0. With
// width 64, x = 32 gives 8160 / 63 = 129.
QImage gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1), 96));
    return image;
}

// The largest difference of any channel of any pixel.
int largestDifference(const QImage& a, const QImage& b) {
    // Walks a's size and reads b at the same coordinates, so b must be at least as large as a.
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            worst = std::max({worst, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                              std::abs(p.blue() - q.blue())});
        }
    return worst;
}

// Picks the component count and colour space in `libjpegStream`: 1 for Greyscale, 4 for either
// CMYK kind, 3 for Progressive.
enum class Stream { Greyscale, Progressive, AdobeCmyk, ProgressiveCmyk };

// Streams the encoder does not make, written with libjpeg directly. `pixel` gives the samples of
// one pixel in the stream's own colour space.
QByteArray libjpegStream(Stream kind, int width, int height, const std::function<void(int, int, JSAMPLE*)>& pixel,
                         bool fullChroma = false) {
    // `jpeg_std_error` handles errors by exiting the process, which a test helper fed only
    // well-formed input can accept.
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // With a null buffer, `jpeg_mem_dest` allocates and grows the output itself with malloc, which
    // is why it is released with std::free once copied.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    const bool cmyk = kind == Stream::AdobeCmyk || kind == Stream::ProgressiveCmyk;
    cinfo.input_components = kind == Stream::Greyscale ? 1 : cmyk ? 4 : 3;
    cinfo.in_color_space = kind == Stream::Greyscale ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    // Must follow `in_color_space`, because the defaults (including the stream's own colour space)
    // are chosen from it. Quality and progression must come after, since this call resets them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (kind == Stream::Progressive || kind == Stream::ProgressiveCmyk) jpeg_simple_progression(&cinfo);
    // Sets every component to 1x1 sampling, so the chroma planes are as large as the luma plane
    // instead of subsampled. The memory test relies on this to make every coefficient plane full
    // size.
    if (fullChroma)
        for (int c = 0; c < cinfo.num_components; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    // One row of width × components samples is reused for every scanline; `pixel` fills the slice
    // starting at x × components.
    std::vector<JSAMPLE> row(size_t(width) * size_t(cinfo.input_components));
    while (cinfo.next_scanline < cinfo.image_height) {
        // `next_scanline` is the row being written, and `jpeg_write_scanlines` advances it by one
        // each pass.
        for (int x = 0; x < width; ++x) pixel(x, int(cinfo.next_scanline), &row[size_t(x * cinfo.input_components)]);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // `QByteArray` copies the bytes here, so the libjpeg buffer can be freed right after.
    const QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

} // namespace

TEST(Jpeg, EncodedPicturesDecodeAtTheirSizeWithinJpegTolerance) {
    // 17 x 9 is not a whole number of 8- or 16-pixel blocks, and 1 x 1 is the smallest picture, so
    // both exercise the edge padding.
    for (const QSize size : {QSize(64, 48), QSize(17, 9), QSize(1, 1)}) {
        SCOPED_TRACE(size.width());
        const QImage original = gradient(size.width(), size.height());
        const QByteArray bytes = encodeJpeg(original);
        EXPECT_EQ(jpegSize(bytes), size);
        EXPECT_TRUE(isJpeg(bytes));
        const Picture decoded = decodeJpeg(bytes);
        ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
        EXPECT_EQ(decoded.image.size(), size);
        EXPECT_EQ(decoded.image.format(), QImage::Format_RGB888);
        EXPECT_LE(largestDifference(decoded.image, original), 16);
    }
    // A lower quality really is lower: fewer bytes.
    EXPECT_LT(encodeJpeg(gradient(64, 48), 50).size(), encodeJpeg(gradient(64, 48)).size());
    EXPECT_TRUE(encodeJpeg(QImage()).isEmpty());
}

TEST(Jpeg, OtherStreamKindsDecodeToRgb) {
    struct Case {
        const char* name;
        Stream kind;
        std::function<void(int, int, JSAMPLE*)> pixel;
        QColor expected; // at (5, 5)
    };
    const Case cases[] = {
        {"greyscale", Stream::Greyscale, [](int, int, JSAMPLE* p) { p[0] = 200; }, QColor(200, 200, 200)},
        {"progressive", Stream::Progressive,
         [](int, int, JSAMPLE* p) {
             p[0] = 220;
             p[1] = 40;
             p[2] = 90;
         },
         QColor(220, 40, 90)},
        // Adobe's inverted inks: full magenta and yellow, no cyan, no black.
        {"Adobe CMYK", Stream::AdobeCmyk,
         [](int, int, JSAMPLE* p) {
             p[0] = 255;
             p[1] = 0;
             p[2] = 0;
             p[3] = 255;
         },
         QColor(255, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each stream is 40 x 30 with the same sample at every pixel, so (5, 5) shows the decoded
        // colour.
        const QByteArray bytes = libjpegStream(c.kind, 40, 30, c.pixel);
        EXPECT_TRUE(isJpeg(bytes));
        const Picture decoded = decodeJpeg(bytes);
        ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
        EXPECT_EQ(decoded.image.size(), QSize(40, 30));
        EXPECT_EQ(decoded.image.format(), QImage::Format_RGB888);
        const QColor got = decoded.image.pixelColor(5, 5);
        EXPECT_NEAR(got.red(), c.expected.red(), 4);
        EXPECT_NEAR(got.green(), c.expected.green(), 4);
        EXPECT_NEAR(got.blue(), c.expected.blue(), 4);
    }
}

TEST(Jpeg, DamagedStreamsGiveAnErrorNeverACrash) {
    // Noise makes the entropy data long enough that half the file is half the rows.
    QImage noisy = gradient(256, 256);
    // A fixed seed makes the noise and the garbage the same on every run.
    QRandomGenerator random(23);
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x)
            noisy.setPixelColor(x, y, QColor::fromRgb(noisy.pixel(x, y) ^ (random.generate() & 0x1f1f1f)));
    const QByteArray valid = encodeJpeg(noisy);

    QByteArray garbage(4096, Qt::Uninitialized);
    // 4096 bytes hold 1024 words of 32 bits.
    random.fillRange(reinterpret_cast<quint32*>(garbage.data()), garbage.size() / 4);
    QByteArray garbageAfterStart = garbage;
    // FF D8 is the JPEG start-of-image marker, so this case gets past the first check and fails
    // later.
    garbageAfterStart[0] = char(0xFF);
    garbageAfterStart[1] = char(0xD8);

    QByteArray huge = valid;
    // FF C0 opens a baseline frame: two marker bytes, a two-byte length and a precision byte, then
    // height at +5 and width at +7, big-endian. 0xFD 0xE8 is 253 × 256 + 232 = 65000, and 65000 ×
    // 65000 × 3 is about 12.7 GB against the 256 MiB limit.
    const qsizetype frame = huge.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(frame, 0);
    for (const qsizetype at : {frame + 5, frame + 7}) { // height, then width: 65,000 each
        huge[at] = char(0xFD);
        huge[at + 1] = char(0xE8);
    }

    struct Case {
        const char* name;
        QByteArray bytes;
        bool keepsRows; // for display, the rows before the damage
    };
    const Case cases[] = {
        {"empty", QByteArray(), false},
        {"first 100 bytes", valid.left(100), false},
        {"random bytes", garbage, false},
        {"random bytes after a start marker", garbageAfterStart, false},
        {"header claiming 65,000 x 65,000 pixels", huge, false},
        {"cut in the middle", valid.left(valid.size() / 2), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(isJpeg(c.bytes));
        // Both the full decode and the thumbnail path must fail the same way.
        for (const int maxSide : {0, 160}) {
            const Picture decoded = decodeJpeg(c.bytes, maxSide);
            EXPECT_FALSE(decoded.ok());
            EXPECT_FALSE(decoded.error.isEmpty());
            // Only the cut stream keeps an image: the rows decoded before the data ran out.
            EXPECT_EQ(decoded.image.isNull(), !c.keepsRows);
        }
    }

    EXPECT_EQ(jpegSize(huge), QSize(65000, 65000));
    EXPECT_TRUE(decodeJpeg(huge).error.contains(QStringLiteral("too large")));
    const Picture half = decodeJpeg(valid.left(valid.size() / 2));
    const QImage whole = decodeJpeg(valid).image;
    EXPECT_EQ(half.image.size(), whole.size());
    // 64 of 256 rows lie well within the first half of the data, so they match the whole decode
    // exactly, while the rest differ.
    EXPECT_EQ(half.image.copy(0, 0, 256, 64), whole.copy(0, 0, 256, 64));
    EXPECT_NE(half.image, whole);
}

// Progressive pictures keep the coefficients of the whole picture while they decode, two bytes a
// sample (with full colour detail three planes of them, CMYK four): a few hundred bytes whose frame
// claims a picture the size limit still allows would cost twice that limit and more.
TEST(Jpeg, WholePictureBuffersStayWithinTheSizeLimit) {
    const auto claiming = [](Stream kind, int side) {
        // Colour streams carry three components, CMYK four.
        const int components = kind == Stream::ProgressiveCmyk ? 4 : 3;
        QByteArray bytes = libjpegStream(
            kind, 16, 16,
            [components](int x, int y, JSAMPLE* p) {
                for (int c = 0; c < components; ++c) p[c] = JSAMPLE((x * 16 + y + c * 50) & 0xFF);
            },
            true);
        // FF C2 is the progressive frame marker. EXPECT is used rather than ASSERT because gtest
        // allows ASSERT only in functions returning void.
        const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC2", 2));
        EXPECT_GT(frame, 0);
        for (const qsizetype at : {frame + 5, frame + 7}) {
            // Worked limits for these cases: 9000 × 9000 × 3 = 243,000,000 pixel bytes fits under
            // 268,435,456, but three full coefficient planes add 9000 × 9000 × 3 × 2 =
            // 486,000,000. For CMYK 8000, pixels take 192,000,000 and coefficients 8000 × 8000 × 4
            // × 2 = 512,000,000.
            bytes[at] = char(side >> 8);
            bytes[at + 1] = char(side & 0xFF);
        }
        return bytes;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        int side;
    };
    const Case cases[] = {
        {"progressive colour, 9000 x 9000", claiming(Stream::Progressive, 9000), 9000},
        {"progressive CMYK, 8000 x 8000", claiming(Stream::ProgressiveCmyk, 8000), 8000},
    };
    // `ru_maxrss` is a high-water mark, taken here in kilobytes (hence the shift by 10). The
    // difference is how far these decodes raised the process peak.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jpegSize(c.bytes), QSize(c.side, c.side));
        EXPECT_FALSE(isJpeg(c.bytes));
        for (const int maxSide : {0, 160}) {
            const Picture decoded = decodeJpeg(c.bytes, maxSide);
            EXPECT_TRUE(decoded.image.isNull());
            EXPECT_TRUE(decoded.error.contains(QStringLiteral("too large"))) << decoded.error.toStdString();
        }
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    if (!kAddressSanitizer) {
        // The growth must stay under a quarter of the limit (64 MiB), far below the hundreds of
        // megabytes a decode that allocated first would reach. The check is skipped when
        // `kAddressSanitizer` is set.
        EXPECT_LT((after.ru_maxrss - before.ru_maxrss) << 10, kMaxImageBytes / 4);
    }

    // A progressive CMYK picture of a real size still decodes.
    const QByteArray small = libjpegStream(Stream::ProgressiveCmyk, 200, 100, [](int, int, JSAMPLE* p) {
        p[0] = p[1] = p[2] = 0;
        p[3] = 200;
    });
    EXPECT_TRUE(isJpeg(small));
    EXPECT_TRUE(decodeJpeg(small).ok());
}

// What a decode takes is told from the header before anything is decoded, so that a budget can be
// held: never less than the decode and its picture take, and not far more.
TEST(Jpeg, TheMemoryADecodeTakesIsToldFromTheHeaderAlone) {
    const auto colours = [](int x, int y, JSAMPLE* p) {
        p[0] = JSAMPLE(x & 0xFF);
        p[1] = JSAMPLE(y & 0xFF);
        p[2] = JSAMPLE((x ^ y) & 0xFF);
    };
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"baseline colour", encodeJpeg(gradient(1200, 900))},
        {"progressive colour", libjpegStream(Stream::Progressive, 1200, 900, colours)},
        {"progressive colour, full chroma", libjpegStream(Stream::Progressive, 1200, 900, colours, true)},
        {"greyscale", libjpegStream(Stream::Greyscale, 1200, 900, [](int x, int, JSAMPLE* p) { p[0] = JSAMPLE(x); })},
        {"progressive CMYK", libjpegStream(Stream::ProgressiveCmyk, 1200, 900, [](int x, int y, JSAMPLE* p) {
             p[0] = JSAMPLE(x);
             p[1] = JSAMPLE(y);
             p[2] = 0;
             p[3] = 40;
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read from the header only, before either decode runs.
        const qint64 told = jpegDecodeBytes(c.bytes);
        // The picture alone, 24 bits a pixel.
        EXPECT_GE(told, qint64(1200 * 3) * 900);
        Picture decoded;
        // Measures the peak while only the lambda runs; `isJpeg` is measured separately because it
        // decodes the whole stream too.
        const qint64 peak = pelmo::test::peakMemory([&] { decoded = decodeJpeg(c.bytes); });
        ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
        bool checked = false;
        const qint64 checkPeak = pelmo::test::peakMemory([&] { checked = isJpeg(c.bytes); });
        EXPECT_TRUE(checked);
        if (peak >= 0 && kAddressSanitizer) {
            // libjpeg's own small tables besides.
            EXPECT_LE(peak, told + (512 << 10));
            EXPECT_LE(checkPeak, told + (512 << 10));
            // The estimate may be at most twice the measured peak, so it cannot be set high enough
            // to pass every budget check trivially.
            EXPECT_LE(told, 2 * peak);
        }
    }
    EXPECT_EQ(jpegDecodeBytes("not a picture"), -1);
}

// Worked cases for 1600 x 1200. With maxSide 160, 1/8 scale gives 200 x 150, and 200 reaches 160.
// With 201, 1/8 falls short and 1/4 gives 400 x 300. With 801, 1/2 gives 800, which falls short,
// so the picture decodes at full size. A 30 x 20 picture never reaches 100, so it stays whole.
TEST(Jpeg, ThumbnailsDecodeAtTheSmallestScaleThatCoversTheSide) {
    struct Case {
        QSize picture;
        int maxSide;
        QSize expected;
    };
    const Case cases[] = {
        {{1600, 1200}, 100, {200, 150}},   {{1600, 1200}, 160, {200, 150}},   {{1600, 1200}, 201, {400, 300}},
        {{1600, 1200}, 800, {800, 600}},   {{1600, 1200}, 801, {1600, 1200}}, {{1600, 1200}, 5000, {1600, 1200}},
        {{1600, 1200}, 0, {1600, 1200}},   {{1200, 1600}, 100, {150, 200}},   {{30, 20}, 100, {30, 20}},
    };
    // Each picture size is encoded once; the reference into the hash is empty only the first time
    // a size appears.
    QHash<QPair<int, int>, QByteArray> streams;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxSide);
        QByteArray& bytes = streams[{c.picture.width(), c.picture.height()}];
        if (bytes.isEmpty()) bytes = encodeJpeg(gradient(c.picture.width(), c.picture.height()));
        const Picture decoded = decodeJpeg(bytes, c.maxSide);
        ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
        EXPECT_EQ(decoded.image.size(), c.expected);
    }
}

TEST(Bitmap, ReadsBitmapsOnly) {
    QTemporaryDir dir;
    const QImage original = gradient(33, 21);
    const QString bitmap = dir.filePath(QStringLiteral("photo.bmp"));
    ASSERT_TRUE(original.save(bitmap, "BMP"));
    const Picture read = readBitmapFile(bitmap);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    // Bitmaps are lossless, so every pixel must match exactly.
    EXPECT_EQ(largestDifference(read.image, original), 0);
    EXPECT_TRUE(isJpeg(encodeJpeg(read.image)));

    const QString renamedPng = dir.filePath(QStringLiteral("renamed.bmp"));
    ASSERT_TRUE(original.save(renamedPng, "PNG"));
    // A bitmap header claiming 65,000 x 65,000 pixels of 24 bits, and nothing after it.
    QByteArray header(54, '\0');
    // Writes `value` little-endian in `bytes` bytes, as the bitmap header stores its fields.
    auto put = [&header](int at, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i) header[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    // A 14-byte file header ("BM", file size, pixel offset) is followed by a 40-byte info header
    // (width, height, one plane, 24 bits). A file size and offset of 54 mean the header ends the
    // file.
    header[0] = 'B';
    header[1] = 'M';
    put(2, 54, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, 65000, 4);
    put(22, 65000, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    const QString huge = dir.filePath(QStringLiteral("huge.bmp"));
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(header);
    file.close();

    // A real bitmap cut after half its rows: the reader alone would fill the rest and call it whole.
    const QString cut = dir.filePath(QStringLiteral("cut.bmp"));
    {
        QFile whole(bitmap);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QFile half(cut);
        ASSERT_TRUE(half.open(QIODevice::WriteOnly));
        // Keeps the first 54 bytes as the header plus half of everything after them.
        half.write(bytes.left(54 + (bytes.size() - 54) / 2));
    }
    // The second call only supplies the message printed on failure.
    EXPECT_TRUE(readBitmapFile(cut).error.contains(QStringLiteral("cut short"))) << readBitmapFile(cut).error.toStdString();

    // A PNG under a bitmap name, a header with no pixels, a cut file and a missing file must each
    // give a null image and an error.
    for (const QString& path : {renamedPng, huge, cut, dir.filePath(QStringLiteral("missing.bmp"))}) {
        SCOPED_TRACE(path.toStdString());
        const Picture refused = readBitmapFile(path);
        EXPECT_TRUE(refused.image.isNull());
        EXPECT_FALSE(refused.error.isEmpty());
    }
}
