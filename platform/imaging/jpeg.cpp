#include "platform/imaging/jpeg.h"

#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace imaging {
namespace {

// Real progressive files use about ten scans; a hostile one can repeat tiny scans until the
// decode takes minutes.
constexpr int kMaxScans = 500;

// libjpeg reports through these callbacks; the default manager prints to stderr and ends the
// process. Ours jumps back to the caller of `run`, which frees everything libjpeg held.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool strict = false; // a warning ends the work as an error does
    bool outOfMemory = false;
    char message[JMSG_LENGTH_MAX] = {};
};

ErrorManager& manager(j_common_ptr cinfo) { return *reinterpret_cast<ErrorManager*>(cinfo->err); }

[[noreturn]] void fail(j_common_ptr cinfo, const char* text) {
    ErrorManager& err = manager(cinfo);
    if (text) std::snprintf(err.message, sizeof err.message, "%s", text);
    std::longjmp(err.jump, 1);
}

void errorExit(j_common_ptr cinfo) {
    ErrorManager& err = manager(cinfo);
    // Without a backing store, libjpeg says so when its buffers would pass the memory it may use.
    if (cinfo->err->msg_code == JERR_NO_BACKING_STORE) err.outOfMemory = true;
    cinfo->err->format_message(cinfo, err.message);
    fail(cinfo, nullptr);
}

void emitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return; // trace output
    ErrorManager& err = manager(cinfo);
    if (err.pub.num_warnings++ == 0) cinfo->err->format_message(cinfo, err.message);
    if (err.strict) fail(cinfo, nullptr);
}

void outputMessage(j_common_ptr) {}

void install(ErrorManager& err, jpeg_error_mgr** slot, bool strict) {
    *slot = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.emit_message = emitMessage;
    err.pub.output_message = outputMessage;
    err.strict = strict;
}

void limitScans(j_common_ptr cinfo) {
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        fail(cinfo, "The picture has too many scans");
}

// The bytes of a 24-bit picture as QImage lays out its rows.
qint64 imageBytes(qint64 width, qint64 height) {
    return ((width * 3 + 3) & ~qint64(3)) * height;
}

bool tooLarge(qint64 width, qint64 height) {
    return imageBytes(width, height) > kMaxImageBytes;
}

QString tooLargeText(const jpeg_decompress_struct& cinfo) {
    return QStringLiteral("The picture is too large to show (%1 x %2 pixels)").arg(cinfo.image_width).arg(cinfo.image_height);
}

// Adobe's CMYK files store the inks inverted (255 = no ink); the others store them as they are.
void cmykToRgb(const JSAMPLE* in, uchar* out, int width, bool inverted) {
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
        int c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[0] = uchar(c * k / 255);
        out[1] = uchar(m * k / 255);
        out[2] = uchar(y * k / 255);
    }
}

enum class Stop { AfterHeader, Discard, Image };

// Everything a decode owns lives here, outside the frame that calls setjmp, so a jump back
// skips no destructor and the destructor frees what libjpeg held.
struct Job {
    Job(QByteArrayView bytes, Stop stop, int maxSide, bool strict, unsigned leastDenominator = 1)
        : bytes(bytes), stop(stop), maxSide(maxSide), leastDenominator(leastDenominator) {
        install(err, &cinfo.err, strict);
        progress.progress_monitor = limitScans;
    }
    ~Job() { jpeg_destroy_decompress(&cinfo); }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    const QByteArrayView bytes;
    const Stop stop;
    const int maxSide;
    const unsigned leastDenominator; // the largest scale the decode may take is 1 / this
    jpeg_decompress_struct cinfo{};
    ErrorManager err;
    jpeg_progress_mgr progress{};
    std::vector<JSAMPLE> scratch;
    QImage image;
    QSize size;
    QString refusal; // our own reason to stop, when libjpeg had none
};

void chooseScale(jpeg_decompress_struct& cinfo, int maxSide, unsigned leastDenominator = 1) {
    for (const unsigned denominator : {8u, 4u, 2u, 1u}) {
        cinfo.scale_num = 1;
        cinfo.scale_denom = denominator;
        jpeg_calc_output_dimensions(&cinfo);
        if (denominator == leastDenominator || int(std::max(cinfo.output_width, cinfo.output_height)) >= maxSide)
            return;
    }
}

void readRows(Job& job) {
    jpeg_decompress_struct& cinfo = job.cinfo;
    const int width = int(cinfo.output_width);
    const int components = cinfo.output_components;
    const bool direct = job.stop == Stop::Image && cinfo.out_color_space == JCS_EXT_RGB;
    constexpr int kBatch = 16;
    const int batch = std::clamp(cinfo.rec_outbuf_height, 1, kBatch);
    if (!direct) job.scratch.resize(size_t(width) * size_t(components) * size_t(batch));
    uchar* const bits = job.stop == Stop::Image ? job.image.bits() : nullptr;
    const qsizetype bytesPerLine = job.image.bytesPerLine();
    JSAMPROW rows[kBatch];
    while (cinfo.output_scanline < cinfo.output_height) {
        const int first = int(cinfo.output_scanline);
        const int wanted = std::min(batch, int(cinfo.output_height) - first);
        for (int i = 0; i < wanted; ++i)
            rows[i] = direct ? bits + (first + i) * bytesPerLine
                             : job.scratch.data() + size_t(i) * size_t(width) * size_t(components);
        const int got = int(jpeg_read_scanlines(&cinfo, rows, JDIMENSION(wanted)));
        if (got <= 0) break;
        if (bits && !direct) {
            for (int i = 0; i < got; ++i)
                cmykToRgb(rows[i], bits + (first + i) * bytesPerLine, width, cinfo.saw_Adobe_marker);
        }
    }
}

// Rows libjpeg never delivered show as the mid-grey it gives missing data.
void keepDecodedRows(Job& job) {
    const int decoded = int(job.cinfo.output_scanline);
    if (job.stop != Stop::Image || job.image.isNull() || decoded == 0) {
        job.image = QImage();
        return;
    }
    for (int y = decoded; y < job.image.height(); ++y)
        std::memset(job.image.scanLine(y), 128, size_t(job.image.bytesPerLine()));
}

bool run(Job& job) {
    if (setjmp(job.err.jump)) {
        keepDecodedRows(job);
        return false;
    }
    jpeg_decompress_struct& cinfo = job.cinfo;
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &job.progress;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(job.bytes.data()), (unsigned long)job.bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    job.size = QSize(int(cinfo.image_width), int(cinfo.image_height));
    if (job.stop == Stop::AfterHeader) return true;
    if (tooLarge(cinfo.image_width, cinfo.image_height)) {
        job.refusal = tooLargeText(cinfo);
        return false;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGB;
    if (job.stop == Stop::Discard) {
        // The entropy decoder, where corrupt data shows, runs at every scale.
        chooseScale(cinfo, 1);
        cinfo.dct_method = JDCT_IFAST;
        cinfo.do_fancy_upsampling = FALSE;
    } else if (job.maxSide > 0 || job.leastDenominator > 1) {
        chooseScale(cinfo, job.maxSide > 0 ? job.maxSide : std::numeric_limits<int>::max(), job.leastDenominator);
    }
    // Progressive and multi-scan pictures keep the coefficients of the whole picture while it
    // decodes, CMYK ones four planes of them: libjpeg's buffers and the picture it fills share
    // the one limit, and a decode that would need more stops at the start.
    jpeg_calc_output_dimensions(&cinfo);
    const qint64 picture = job.stop == Stop::Image ? imageBytes(cinfo.output_width, cinfo.output_height) : 0;
    cinfo.mem->max_memory_to_use = long(std::max<qint64>(kMaxImageBytes - picture, 1));
    jpeg_start_decompress(&cinfo);
    if (job.stop == Stop::Image) {
        job.image = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB888);
        if (job.image.isNull()) {
            job.refusal = QStringLiteral("Not enough memory for the picture");
            return false;
        }
    }
    readRows(job);
    jpeg_finish_decompress(&cinfo);
    return true;
}

QString failure(const Job& job) {
    if (!job.refusal.isEmpty()) return job.refusal;
    if (job.err.outOfMemory) return tooLargeText(job.cinfo);
    const QString text = QString::fromLatin1(job.err.message);
    return text.isEmpty() ? QStringLiteral("The picture could not be read") : text;
}

// Compressed bytes grow in a buffer this code owns, so an error part-way frees it exactly once.
struct Destination {
    jpeg_destination_mgr pub{};
    unsigned char* buffer = nullptr;
    size_t capacity = 0;
};

Destination& destination(j_compress_ptr cinfo) { return *reinterpret_cast<Destination*>(cinfo->dest); }

void grow(j_compress_ptr cinfo) {
    Destination& d = destination(cinfo);
    const size_t used = d.capacity - d.pub.free_in_buffer;
    const size_t capacity = std::max<size_t>(d.capacity * 2, 64 * 1024);
    auto* grown = static_cast<unsigned char*>(std::realloc(d.buffer, capacity));
    if (!grown) fail(reinterpret_cast<j_common_ptr>(cinfo), "Not enough memory for the picture");
    d.buffer = grown;
    d.capacity = capacity;
    d.pub.next_output_byte = d.buffer + used;
    d.pub.free_in_buffer = capacity - used;
}

// libjpeg asks for room only once the buffer is full, so it must start with some.
void initDestination(j_compress_ptr cinfo) { grow(cinfo); }

boolean growDestination(j_compress_ptr cinfo) {
    // Called when the whole buffer is used, whatever free_in_buffer says.
    destination(cinfo).pub.free_in_buffer = 0;
    grow(cinfo);
    return TRUE;
}

void termDestination(j_compress_ptr) {}

struct EncodeJob {
    EncodeJob() {
        install(err, &cinfo.err, false);
        dest.pub.init_destination = initDestination;
        dest.pub.empty_output_buffer = growDestination;
        dest.pub.term_destination = termDestination;
    }
    ~EncodeJob() {
        jpeg_destroy_compress(&cinfo);
        std::free(dest.buffer);
    }
    EncodeJob(const EncodeJob&) = delete;
    EncodeJob& operator=(const EncodeJob&) = delete;

    jpeg_compress_struct cinfo{};
    ErrorManager err;
    Destination dest;
};

bool runEncode(EncodeJob& job, const QImage& rgb, int quality) {
    if (setjmp(job.err.jump)) return false;
    jpeg_compress_struct& cinfo = job.cinfo;
    jpeg_create_compress(&cinfo);
    cinfo.dest = &job.dest.pub;
    cinfo.image_width = JDIMENSION(rgb.width());
    cinfo.image_height = JDIMENSION(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

} // namespace

Picture decodeJpeg(QByteArrayView bytes, int maxSide) {
    for (unsigned least = 1;; least *= 2) {
        Job job(bytes, Stop::Image, maxSide, false, least);
        const bool done = run(job);
        // libjpeg finds that its buffers would pass the limit as it starts, before it reads any
        // scan: a smaller scale is tried at once, down to an eighth.
        if (!done && job.err.outOfMemory && job.cinfo.output_scanline == 0 && least < 8 &&
            job.cinfo.scale_denom < 8)
            continue;
        Picture picture;
        picture.image = std::move(job.image);
        if (!done || job.err.pub.num_warnings > 0) picture.error = failure(job);
        return picture;
    }
}

QSize jpegSize(QByteArrayView bytes) {
    Job job(bytes, Stop::AfterHeader, 0, false);
    return run(job) ? job.size : QSize();
}

qint64 jpegDecodeBytes(QByteArrayView bytes) {
    Job job(bytes, Stop::AfterHeader, 0, false);
    if (!run(job)) return -1;
    const jpeg_decompress_struct& cinfo = job.cinfo;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // The picture as QImage holds it, and CMYK rows besides as they are turned into RGB.
    qint64 total = imageBytes(cinfo.image_width, cinfo.image_height);
    if (cmyk) total += qint64(cinfo.image_width) * 4 * 16;
    // A progressive picture, or one whose first scan holds fewer than all its components, keeps
    // 64 coefficients of two bytes for every block of every component, each component's blocks
    // rounded up to whole units of its sampling.
    if (cinfo.progressive_mode || cinfo.comps_in_scan < cinfo.num_components) {
        for (int c = 0; c < cinfo.num_components; ++c) {
            const jpeg_component_info& component = cinfo.comp_info[c];
            const auto roundUp = [](qint64 n, qint64 unit) { return unit > 0 ? (n + unit - 1) / unit * unit : n; };
            total += roundUp(component.width_in_blocks, component.h_samp_factor) *
                     roundUp(component.height_in_blocks, component.v_samp_factor) * qint64(sizeof(JBLOCK));
        }
    }
    return total;
}

bool isJpeg(QByteArrayView bytes) {
    Job job(bytes, Stop::Discard, 0, true);
    return run(job) && job.err.pub.num_warnings == 0;
}

QByteArray encodeJpeg(const QImage& image, int quality) {
    if (image.isNull()) return {};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    EncodeJob job;
    if (!runEncode(job, rgb, quality)) return {};
    const size_t used = job.dest.capacity - job.dest.pub.free_in_buffer;
    return QByteArray(reinterpret_cast<const char*>(job.dest.buffer), qsizetype(used));
}

namespace {

// Where a bitmap's pixels end by its header: 0 when the header does not say (compressed pixels
// without their size, or a header the reader refuses anyway).
qint64 bitmapEnd(QByteArrayView head) {
    const auto at = [&head](int offset, int bytes) {
        quint32 value = 0;
        for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | quint8(head[offset + i]);
        return value;
    };
    if (head.size() < 26 || head[0] != 'B' || head[1] != 'M') return 0;
    const qint64 offset = at(10, 4);
    const quint32 infoSize = at(14, 4);
    qint64 width = 0, height = 0, bits = 0;
    quint32 compression = 0, imageSize = 0;
    if (infoSize == 12) {
        width = at(18, 2);
        height = at(20, 2);
        bits = at(24, 2);
    } else if (infoSize >= 40 && head.size() >= 38) {
        width = qint32(at(18, 4));
        height = std::abs(qint64(qint32(at(22, 4))));
        bits = at(28, 2);
        compression = at(30, 4);
        imageSize = at(34, 4);
    } else {
        return 0;
    }
    if (width <= 0 || bits <= 0) return 0;
    switch (compression) {
    case 0: // plain rows, each padded to four bytes
    case 3: // bit fields
    case 6: {
        const qint64 rowBytes = (width * bits + 31) / 32 * 4;
        if (height > (std::numeric_limits<qint64>::max() - offset) / rowBytes) return std::numeric_limits<qint64>::max();
        return offset + rowBytes * height;
    }
    case 1: // run lengths: the header gives their size
    case 2:
        return imageSize > 0 ? offset + imageSize : 0;
    default:
        return 0;
    }
}

} // namespace

Picture readBitmapFile(const QString& path) {
    Picture picture;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        picture.error = file.errorString();
        return picture;
    }
    // The reader fills the rows of a cut file with what it has and calls it whole.
    const qint64 end = bitmapEnd(file.peek(64));
    if (end > file.size()) {
        picture.error = QStringLiteral("The file is cut short: its picture ends at byte %1, the file at byte %2")
                            .arg(end)
                            .arg(file.size());
        return picture;
    }
    QImageReader reader(&file, QByteArrayLiteral("bmp"));
    reader.setAutoDetectImageFormat(false);
    if (!reader.read(&picture.image)) {
        picture.image = QImage();
        picture.error = reader.errorString();
        if (picture.error.isEmpty()) picture.error = QStringLiteral("The bitmap could not be read");
    }
    return picture;
}

} // namespace imaging
