// The report as one Rich Text document: each page's texts and pictures in reading order, the
// items of one line placed at their own tab stops, a page break between pages.
#include "output.h"
#include "paged_export.h"

#include "platform/chart/renderer.h"
#include "platform/imaging/jpeg.h"
#include "platform/ui/rtf_writer.h"

#include <algorithm>

namespace report {

namespace {

using pelmo::ui::RtfWriter;

// Items whose tops lie this close share a line.
constexpr qint64 kLineUm = 1000;
// Charts become JPEG pictures rendered at this many dots per inch.
constexpr double kChartDpi = 150;

// Micrometres to twips, 1440 per inch of 25400 µm: 10 mm (10000 µm) gives 566.9, rounded to 567.
int twips(qint64 um) {
    return int(std::llround(double(um) * 1440.0 / 25400.0));
}

RtfWriter::Align align(HAlign a) {
    return a == HAlign::Center  ? RtfWriter::Align::Center
           : a == HAlign::Right ? RtfWriter::Align::Right
                                : RtfWriter::Align::Left;
}

// Where the item's tab stop stands: the edge or middle its text keeps to.
RtfWriter::TabStop tabStop(const DrawItem& item) {
    // Images and charts always take a left stop at their left edge. A centred text with box x
    // 20000 µm and width 40000 µm stands at 40000 µm, 2268 twips.
    const RtfWriter::Align a = item.kind == ItemKind::Text ? align(item.hAlign) : RtfWriter::Align::Left;
    const qint64 x = a == RtfWriter::Align::Center  ? item.box.x + item.box.width / 2
                     : a == RtfWriter::Align::Right ? item.box.x + item.box.width
                                                    : item.box.x;
    return {twips(x), a};
}

// The picture is shown at the item's box size in twips. Kinds not named below, such as shapes and
// lines, write nothing.
void writeItem(RtfWriter& rtf, const DrawItem& item) {
    const QSize shown(twips(item.box.width), twips(item.box.height));
    switch (item.kind) {
    case ItemKind::Text: {
        RtfWriter::Format format;
        format.family = item.font.family;
        format.size = item.font.size;
        format.bold = item.font.bold;
        format.italic = item.font.italic;
        format.underline = item.font.underline;
        format.colour = item.colour;
        rtf.text(item.text, format);
        break;
    }
    case ItemKind::Image: {
        const QSize pixels = imaging::jpegSize(item.jpeg);
        if (pixels.isValid()) rtf.picture(item.jpeg, pixels, shown);
        break;
    }
    case ItemKind::Chart: {
        // A 50.8 mm wide box (50800 µm) gives 300 pixels at 150 dpi. A box too small to round to
        // one pixel makes an empty size and is skipped.
        const QSize pixels(int(std::lround(double(item.box.width) * kChartDpi / 25400.0)),
                           int(std::lround(double(item.box.height) * kChartDpi / 25400.0)));
        if (pixels.isEmpty()) break;
        rtf.picture(imaging::encodeJpeg(chart::renderImage(*item.chart, pixels)), pixels, shown);
        break;
    }
    default:
        break;
    }
}

} // namespace

// Only the first page sets the paper size; every later page opens with a page break instead.
void writeRichTextPage(RtfWriter& rtf, const Page& page, bool first) {
    if (first)
        rtf.setPaper(QSize(twips(page.width), twips(page.height)), 0);
    else
        rtf.pageBreak();
    // Only items with something to write are kept, so an empty one takes no tab stop.
    std::vector<const DrawItem*> items;
    for (const DrawItem& item : page.items) {
        const bool shown = (item.kind == ItemKind::Text && !item.text.isEmpty()) ||
                           (item.kind == ItemKind::Image && !item.jpeg.isEmpty()) ||
                           (item.kind == ItemKind::Chart && item.chart);
        if (shown) items.push_back(&item);
    }
    // The stable sort keeps the page's own order among items with equal tops.
    std::stable_sort(items.begin(), items.end(),
                     [](const DrawItem* a, const DrawItem* b) { return a->box.y < b->box.y; });
    for (size_t i = 0; i < items.size();) {
        size_t end = i + 1;
        // Each line is measured from its first item, not chained. Tops 0, 800 and 1600 µm put the
        // first two on one line and start a new line at 1600.
        while (end < items.size() && items[end]->box.y - items[i]->box.y <= kLineUm)
            ++end;
        // Sorting by x makes the tab stops ascend across the line.
        std::stable_sort(items.begin() + qsizetype(i), items.begin() + qsizetype(end),
                         [](const DrawItem* a, const DrawItem* b) { return a->box.x < b->box.x; });
        QList<RtfWriter::TabStop> tabs;
        for (size_t j = i; j < end; ++j)
            tabs << tabStop(*items[j]);
        rtf.beginParagraph(RtfWriter::Align::Left, tabs);
        for (size_t j = i; j < end; ++j) {
            // The tab moves each item to its own stop, and each line becomes one paragraph.
            rtf.tab();
            writeItem(rtf, *items[j]);
        }
        rtf.endParagraph();
        i = end;
    }
}

QByteArray richTextDocument(const Document& document) {
    RtfWriter rtf;
    for (size_t p = 0; p < document.pages.size(); ++p)
        writeRichTextPage(rtf, document.pages[p], p == 0);
    return rtf.finish();
}

} // namespace report
