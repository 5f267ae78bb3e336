// The report as one Excel sheet: its texts put in rows by their baselines and in columns by their
// left edges, page after page, so that the figures a report shows can be worked with.
#include "output.h"

#include "platform/grid/biff4.h"
#include "platform/grid/export.h"

#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <map>
#include <set>

namespace report {

namespace {

// Edges and baselines this close belong to one column or row.
constexpr qint64 kMergeUm = 1000;

// Where the first line of the text stands, as the renderer places it in its box.
qint64 baseline(const DrawItem& item) {
    static QImage points = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(2835); // 72 dpi: a pixel is a point
        image.setDotsPerMeterY(2835);
        return image;
    }();
    QFont font(drawnFontFamily(item.font.family));
    font.setPointSizeF(std::max(0.01, item.font.size));
    font.setBold(item.font.bold);
    font.setItalic(item.font.italic);
    const QFontMetricsF metrics(font, &points);
    const auto um = [](double pt) { return qint64(std::llround(pt * 25400.0 / 72.0)); };
    const qint64 ascent = um(metrics.ascent()), descent = um(metrics.descent());
    switch (item.vAlign) {
    case VAlign::Top:
        return item.box.y + ascent;
    case VAlign::Bottom:
        return item.box.y + item.box.height - descent;
    case VAlign::Center:
        return item.box.y + (item.box.height - ascent - descent) / 2 + ascent;
    }
    return item.box.y;
}

// Values sorted, each mapped to the index of its group; a group takes values up to kMergeUm past
// its first.
std::map<qint64, int> groups(std::vector<qint64> values, int first = 0) {
    std::sort(values.begin(), values.end());
    std::map<qint64, int> index;
    int group = first - 1;
    qint64 start = 0;
    for (qint64 v : values) {
        if (group < first || v - start > kMergeUm) {
            ++group;
            start = v;
        }
        index[v] = group;
    }
    return index;
}

struct Cell {
    int row = 0, column = 0;
    const DrawItem* item = nullptr;
    qint64 baseline = 0;
};

// The texts of the page that take a cell, each with its row (counted on from `firstRow`) and its
// column (none when `columns` is null: only the rows are counted); `rowCount` is set past the last
// row they fill.
std::vector<Cell> pageCells(const Page& page, const std::map<qint64, int>* columns, int firstRow,
                            int& rowCount) {
    std::vector<Cell> cells;
    std::vector<qint64> baselines;
    for (const DrawItem& item : page.items) {
        if (item.kind != ItemKind::Text || (item.text.isEmpty() && !grid::isNumber(item.raw))) continue;
        const qint64 b = baseline(item);
        cells.push_back({0, columns ? columns->at(item.box.x) : 0, &item, b});
        baselines.push_back(b);
    }
    const std::map<qint64, int> rows = groups(baselines, firstRow);
    for (Cell& cell : cells)
        cell.row = rows.at(cell.baseline);
    rowCount = rows.empty() ? firstRow : rows.rbegin()->second + 1;
    return cells;
}

} // namespace

QByteArray spreadsheetDocument(const PageSource& pages, QString* error) {
    // First the columns, which every page shares, and the rows the pages fill one after another.
    std::set<qint64> edges;
    int rowCount = 0;
    for (int p = 0; p < pages.pageCount(); ++p) {
        const std::shared_ptr<const Page> page = pages.page(p);
        for (const DrawItem& item : page->items)
            if (item.kind == ItemKind::Text) edges.insert(item.box.x);
        pageCells(*page, nullptr, rowCount, rowCount);
    }
    const std::map<qint64, int> columns = groups(std::vector<qint64>(edges.begin(), edges.end()));
    const int columnCount = columns.empty() ? 0 : columns.rbegin()->second + 1;

    // The report's own words: these come from its Export menu, whose other document formats take
    // a report of any length.
    if (rowCount > grid::Biff4Writer::MaxRows) {
        if (error)
            *error = QStringLiteral("This report fills %1 rows of a sheet, but an Excel sheet holds at most %2 rows. "
                                    "Export it as PDF, HTML, XHTML or RTF instead: they hold a report of any length.")
                         .arg(rowCount)
                         .arg(grid::Biff4Writer::MaxRows);
        return {};
    }
    if (columnCount > grid::Biff4Writer::MaxColumns) {
        if (error)
            *error = QStringLiteral("This report places its texts in %1 columns of a sheet, but an Excel sheet holds at "
                                    "most %2 columns. Export it as PDF, HTML, XHTML or RTF instead.")
                         .arg(columnCount)
                         .arg(grid::Biff4Writer::MaxColumns);
        return {};
    }

    // Texts that fall in one cell are read left to right, joined by a space. A page's rows follow
    // those of the pages before it, so the cells go to the sheet in order a page at a time.
    grid::Biff4Writer xls(rowCount, columnCount);
    rowCount = 0;
    for (int p = 0; p < pages.pageCount(); ++p) {
        const std::shared_ptr<const Page> page = pages.page(p);
        std::vector<Cell> cells = pageCells(*page, &columns, rowCount, rowCount);
        std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
            return std::tie(a.row, a.column, a.item->box.x) < std::tie(b.row, b.column, b.item->box.x);
        });
        for (size_t i = 0; i < cells.size();) {
            size_t end = i + 1;
            while (end < cells.size() && cells[end].row == cells[i].row &&
                   cells[end].column == cells[i].column)
                ++end;
            const DrawItem& item = *cells[i].item;
            const auto font = item.font.bold ? grid::Biff4Writer::Bold : grid::Biff4Writer::Normal;
            if (end == i + 1 && grid::isNumber(item.raw)) {
                xls.number(cells[i].row, cells[i].column, item.raw.toDouble(), font);
            } else {
                QStringList texts;
                for (size_t j = i; j < end; ++j)
                    texts << cells[j].item->text;
                xls.text(cells[i].row, cells[i].column, texts.join(u' '), font);
            }
            i = end;
        }
    }
    return xls.finish();
}

QByteArray spreadsheetDocument(const Document& document, QString* error) {
    return spreadsheetDocument(DocumentPages(document), error);
}

} // namespace report
