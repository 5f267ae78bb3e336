#pragma once
#include <QByteArray>
#include <QImage>
#include <functional>

namespace grid {

// How a picture box or a grid's picture cells read the bytes a field holds and what a picture box
// stores for a picture pasted into it: the views know no picture format of their own.
struct PictureCodec {
    // The picture, no larger than needed for `maxSide` pixels on its longer side (0: full size); a
    // null image when the bytes are no picture. Grids call it from worker threads, several at once.
    std::function<QImage(const QByteArray& bytes, int maxSide)> decode;
    std::function<QByteArray(const QImage& image)> encode;
};

} // namespace grid
