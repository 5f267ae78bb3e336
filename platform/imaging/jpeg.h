// Pictures: JPEG through libjpeg (checked sizes, reduced-scale thumbnails) and Windows bitmaps.
// Picture bytes come from files and from blobs that imported data fills, so every reader here
// takes hostile input: it answers with an error, never with a crash or an exit.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>

namespace imaging {

// The largest 24-bit pixel buffer a decode may create; a picture whose header asks for more is
// refused before anything is allocated.
inline constexpr qint64 kMaxImageBytes = qint64(256) * 1024 * 1024;

struct Picture {
    // What could be decoded: 24-bit RGB from a JPEG, the file's own format from a bitmap. A
    // stream that breaks off keeps the rows read before the break (for display), with `error`
    // saying why the rest is missing.
    QImage image;
    QString error;
    bool ok() const { return error.isEmpty() && !image.isNull(); }
};

// Greyscale, colour and CMYK, baseline and progressive. With `maxSide` > 0 the picture is
// decoded at the smallest of 1/1, 1/2, 1/4 and 1/8 scale whose longer side still reaches
// `maxSide`, which skips most of the work for thumbnails. A picture whose decode at that scale
// would pass the memory a decode may use (a progressive one keeps its coefficients beside its
// pixels) is decoded at the next smaller scale that fits.
Picture decodeJpeg(QByteArrayView bytes, int maxSide = 0);

// Width and height from the header alone; an invalid size when the header cannot be read.
QSize jpegSize(QByteArrayView bytes);

// The most memory decoding the picture takes, from its header alone: its pixels at full size, and
// for a progressive or multi-scan picture the coefficients of the whole picture that the decode
// keeps until its last scan, whatever the scale (isJpeg takes these too). -1 when the header cannot
// be read. A picture is small in its file and can be very large decoded: what holds a budget counts
// this before it decodes.
qint64 jpegDecodeBytes(QByteArrayView bytes);

// True only when the whole stream decodes without any error or warning (corrupt data, a
// premature end) and the picture is not too large to show.
bool isJpeg(QByteArrayView bytes);

// libjpeg's default settings apart from the quality; empty for a null image.
QByteArray encodeJpeg(const QImage& image, int quality = 100);

// A Windows bitmap file, read as a bitmap whatever its content: other formats renamed ".bmp"
// are refused.
Picture readBitmapFile(const QString& path);

} // namespace imaging
