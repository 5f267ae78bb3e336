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

// The page as a white bitmap of `dpi` dots per inch.
QImage pageImage(const Page& page, double dpi);

} // namespace report
