#pragma once
#include <QString>
#include <stdexcept>
#include <vector>

namespace grid {

// What a view keeps of its columns between runs: order, widths, visibility, sort and grouping,
// and the order and visibility of its bands.
struct ColumnLayout {
    QString name;     // the column's name in its view
    int position = 0; // screen order among all columns
    int width = 0;    // pixels
    bool visible = true;
    int sortIndex = -1; // place among the sorted columns; -1 unsorted
    bool descending = false;
    int groupIndex = -1; // place among the grouping columns; -1 not grouped

    bool operator==(const ColumnLayout&) const = default;
};

struct BandLayout {
    int index = 0; // the band's design index
    int position = 0;
    bool visible = true;

    bool operator==(const BandLayout&) const = default;
};

struct GridLayout {
    std::vector<ColumnLayout> columns;
    std::vector<BandLayout> bands;

    bool operator==(const GridLayout&) const = default;
};

class LayoutError : public std::runtime_error {
public:
    explicit LayoutError(const QString& message, bool diskFull = false)
        : std::runtime_error(message.toStdString()), diskFull_(diskFull) {}
    QString message() const { return QString::fromStdString(what()); }
    // The file could not be written for want of room on its disk.
    bool diskFull() const { return diskFull_; }

private:
    bool diskFull_;
};

// The layout file ("MealsView146.ini") of the view named `viewName`: a section "<view>" and one
// section "<view>/<column>" per column, "<view>/Band<n>" per band. Storing replaces the file.
void storeLayout(const QString& path, const QString& viewName, const GridLayout& layout);
// Throws LayoutError when the file cannot be read or is not a layout of that view.
GridLayout restoreLayout(const QString& path, const QString& viewName);

} // namespace grid
