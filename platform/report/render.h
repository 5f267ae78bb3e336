// Drawing laid-out pages: one function paints a page with a QPainter on any device (screen,
// printer, PDF, bitmap, SVG) at any resolution, and the exports and printing build on it.
#pragma once

#include "document.h"

#include <QImage>
#include <QPageLayout>
#include <QRectF>

class QPainter;

namespace report {

// The page's sheet as the devices want it: its size in portrait, its orientation, no margins.
QPageLayout pageLayout(const Page& page);

// Paints the page into `target` (device pixels of the painter's device), the page's width and
// height scaled to the target's. Fonts keep their point sizes relative to the page, whatever the
// device's resolution. `highlight`, when not empty, is outlined (in page micrometres): a search hit.
void paintPage(const Page& page, QPainter& painter, const QRectF& target, const Box& highlight = {});

// The page as a white bitmap of `dpi` dots per inch.
QImage pageImage(const Page& page, double dpi);

} // namespace report
