// Drawing laid-out pages: one function paints a page with a QPainter on any device (screen,
// printer, PDF, bitmap, SVG) at any resolution, and the exports and printing build on it.
#pragma once

#include "document.h"

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QSet>
#include <QSize>
#include <QString>

class QPainter;

namespace report {

// The page's sheet as the devices want it: its size in portrait, its orientation, no margins.
QPageLayout pageLayout(const Page& page);

// Pictures decoded at the size they are drawn, never larger than their own, and kept while they
// fit in a bound of decoded bytes, the least recently drawn going first: a page drawn again draws
// them without decoding, and a picture drawn again at one size is the same QImage each time, which
// a PDF embeds only once.
class Pictures {
public:
    explicit Pictures(qint64 maxBytes);
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;

    // The JPEG decoded to fit `drawn` device pixels, its proportions kept; null when it cannot be
    // decoded.
    QImage picture(const QByteArray& jpeg, QSize drawn);
    // A picture that stays whatever the bound (up to its own bound of that many bytes again):
    // what a file shows on many pages, while the file is written.
    void pin(const QByteArray& jpeg);
    // Drops every picture, pinned or not, and starts the peak again.
    void clear();

    // Decoded bytes held now, at most so far, and the decodes made.
    qint64 bytes() const { return kept_.totalCost() + pinnedBytes_; }
    qint64 peakBytes() const { return peak_; }
    int decodes() const { return decodes_; }
    // The pictures that could not be decoded so far, and why the last one could not; a picture
    // whose header cannot be read is told here by what draws it.
    int failures() const { return failures_; }
    const QString& lastFailure() const { return lastFailure_; }
    void failed(const QString& why) {
        ++failures_;
        lastFailure_ = why;
    }

    struct Key {
        QByteArray jpeg;
        QSize size;
        bool operator==(const Key&) const = default;
    };

private:
    QCache<Key, QImage> kept_;
    QHash<Key, QImage> pinnedPictures_;
    QSet<QByteArray> pinned_;
    qint64 pinnedBytes_ = 0, peak_ = 0;
    int decodes_ = 0;
    int failures_ = 0;
    QString lastFailure_;
};

size_t qHash(const Pictures::Key& key, size_t seed = 0);

// The pictures of the pages drawn on screen and printed: a bound that a preview of many photos
// stays within.
Pictures& sharedPictures();

// Paints the page into `target` (device pixels of the painter's device), the page's width and
// height scaled to the target's. Fonts keep their point sizes relative to the page, whatever the
// device's resolution, and a text's letters stand where the layout measured them (at kTextDpi), so
// that a line the layout fitted in its box fits it on every device and at every zoom. `highlight`, when not
// empty, is outlined (in page micrometres): a search hit. Pictures come from `pictures`, the shared ones when
// none is given.
void paintPage(const Page& page, QPainter& painter, const QRectF& target, const Box& highlight = {},
               Pictures* pictures = nullptr);

// paintPage, for an output that must hold every picture of the page: why a picture could not be
// drawn into it ("the picture on page 3 could not be drawn: ..."), empty when every one was.
// `pageIndex` is 0-based.
QString paintWholePage(const Page& page, int pageIndex, QPainter& painter, const QRectF& target,
                       Pictures* pictures = nullptr);

// The page as a white bitmap of `dpi` dots per inch.
QImage pageImage(const Page& page, double dpi);

// The resolution of the picture exports (JPEG, bitmap), and what the page's bitmap takes at a
// resolution: a page can be small in its file and very large drawn.
inline constexpr double kPageImageDpi = 150;
qint64 pageImageBytes(const Page& page, double dpi);

// The most memory drawing one page of a report may take (its bitmap, its pictures decoded): an
// export of a page that would take more is refused, as an archive holding one is.
inline constexpr qint64 kPageMemoryBudget = qint64(512) << 20;

// The most time drawing one page may take, in units of about a microsecond of drawing at the
// preview's and the exports' resolutions: a page small in its file can hold what takes minutes to
// draw (a pie of 60,000 slices, twenty thousand font families, progressive pictures of thousands
// of pixels square). An archive page that would take longer is refused as it is read, as one that
// would take more than kPageMemoryBudget is, before anything of it is drawn or decoded.
inline constexpr qint64 kPageDrawingBudget = 2000000;

// What drawing the page into a bitmap of `dpi` takes: the bitmap, and each of its pictures decoded
// at its full size with what its decode keeps beside its pixels, read from its header alone (a
// picture that repeats on the page once).
qint64 pageDrawingBytes(const Page& page, double dpi);

// The page as a bitmap for an export, or a null image with `why` (page numbers 1-based, from the
// 0-based `pageIndex`): the bitmap and the page's pictures decoded would take more than `budget`
// (told before anything is drawn or decoded), or a picture of the page could not be drawn.
QImage pageImage(const Page& page, int pageIndex, double dpi, QString* why, qint64 budget = kPageMemoryBudget);

} // namespace report
