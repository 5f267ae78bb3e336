// The one chart renderer: a chart drawn with a QPainter into a rectangle, for the screen, the
// printer and bitmaps alike. Sizes are in logical pixels of 96 per inch; printing scales them.
#pragma once

#include <QImage>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <vector>

class QPainter;
class QPrinter;

namespace chart {

class Chart;

struct LegendItem {
    int series = -1; // index in the chart
    int point = -1;  // for pie legends, which list points; -1 otherwise
    QRectF box;      // the whole item
    QRectF checkBox; // empty when the legend has no check boxes
};

// Where things ended up, for hit tests and zooming.
struct Layout {
    QRectF plot;
    bool cartesian = false;
    double hMin = 0, hMax = 1, vMin = 0, vMax = 1; // axis values at the plot's edges
    std::vector<LegendItem> legend;
    std::vector<QRectF> marks; // the callouts of a pie's slices

    QPointF toValues(const QPointF& pixel) const; // (horizontal value, vertical value)
};

Layout render(const Chart& chart, QPainter& painter, const QRectF& area);

QImage renderImage(const Chart& chart, const QSize& size);

// Draws each run of points as QPainter::drawPolyline draws it with the painter's pen (square ends,
// bevelled joins), in time proportional to the points however the runs cross. With `covered`, the
// radius round each point that a marker drawn over it covers: joins no larger are left to the marker.
void drawPolylines(QPainter& painter, const std::vector<QPolygonF>& runs, double covered = 0);

// Writes the chart as an image file; the format follows the suffix (".bmp", ".png", ...).
bool saveImage(const Chart& chart, const QSize& size, const QString& path, QString* error = nullptr);

// Draws the chart on a printer page inside the chart's print margins; a printer set to print to a
// file writes it whole or not at all (pelmo::ui::printChecked). Empty when printed, otherwise why not.
QString printChart(const Chart& chart, QPrinter& printer);
void renderPage(const Chart& chart, QPainter& painter, const QRectF& page, double devicePixelsPerInch);

} // namespace chart
