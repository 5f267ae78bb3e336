/*
 * Paints a large RGB picture from slow sine waves in red and blue plus seeded random grain in
 * every channel, then encodes it as JPEG at quality 92. The same seed gives the same pixels.
 */
#include "bench/camera_picture.h"
#include "platform/imaging/jpeg.h"

#include <QImage>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

QByteArray cameraPicture(int seed) {
    constexpr int kWidth = 4000, kHeight = 3000;
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    QRandomGenerator random{quint32(seed)};
    for (int y = 0; y < kHeight; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            const double shape = std::sin(x / 310.0) * std::cos(y / 170.0) + std::sin((x + y) / 90.0) * 0.4;
            // bounded(48) gives 0 to 47, so the grain runs from -24 to 23. Blue takes only half of
            // it. Where shape is 1, red is 218 and blue 40 before grain, because the two move in
            // opposite directions.
            const int grain = int(random.bounded(48)) - 24;
            row[3 * x] = uchar(std::clamp(int(128 + 90 * shape) + grain, 0, 255));
            row[3 * x + 1] = uchar(std::clamp(int(110 + 70 * std::sin(y / 230.0)) + grain, 0, 255));
            row[3 * x + 2] = uchar(std::clamp(int(100 - 60 * shape) + grain / 2, 0, 255));
        }
    }
    return imaging::encodeJpeg(image, 92);
}
