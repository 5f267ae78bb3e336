#include "column_fit.h"

#include "grid_header.h"
#include "grid_tree.h"
#include "grid_view.h"
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

namespace grid {

namespace {

class ColumnFitter : public QObject {
public:
    ColumnFitter(GridView& view, GridHeader& header) : QObject(&view), view_(view), header_(header) {
        // The columns fill the rows' width; only words that need more than it bring a scroll bar.
        view.treeView()->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        view.treeView()->viewport()->installEventFilter(this);
        connect(&header, &QHeaderView::sectionResized, this, &ColumnFitter::resized);
        connect(&header, &QHeaderView::sectionCountChanged, this, &ColumnFitter::later);
        fit();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Also when a scroll bar comes or goes, which changes the rows' width and not the view's.
        if (event->type() == QEvent::Resize) fit();
        return QObject::eventFilter(watched, event);
    }

private:
    std::vector<int> shown() const {
        std::vector<int> out;
        for (int v = 0; v < header_.count(); ++v)
            if (!header_.isSectionHidden(header_.logicalIndex(v))) out.push_back(header_.logicalIndex(v));
        return out;
    }

    void fit() {
        if (fitting_) return;
        const int room = view_.treeView()->viewport()->width();
        const std::vector<int> columns = shown();
        int total = 0;
        for (int c : columns) total += header_.sectionSize(c);
        if (room <= 0 || columns.empty() || total <= 0 || total == room) return;
        // Shares in the proportions the columns have, none narrower than its own least (a wrapped
        // caption's longest word): a column held at its least leaves the rest to the others.
        std::vector<int> least(columns.size());
        std::vector<bool> held(columns.size(), false);
        for (size_t i = 0; i < columns.size(); ++i) least[i] = header_.minimumSizeOf(columns[i]);
        std::vector<int> sizes(columns.size());
        for (bool again = true; again;) {
            again = false;
            int free = room, freeTotal = 0;
            for (size_t i = 0; i < columns.size(); ++i)
                if (held[i]) free -= least[i];
                else freeTotal += header_.sectionSize(columns[i]);
            size_t last = columns.size();
            for (size_t i = 0; i < columns.size(); ++i)
                if (!held[i]) last = i;
            int left = free;
            for (size_t i = 0; i < columns.size(); ++i) {
                if (held[i]) {
                    sizes[i] = least[i];
                    continue;
                }
                sizes[i] = i == last || freeTotal <= 0
                               ? left
                               : int(std::lround(double(header_.sectionSize(columns[i])) * free / freeTotal));
                left -= sizes[i];
                if (sizes[i] < least[i]) {
                    held[i] = true;
                    again = true;
                }
            }
        }
        fitting_ = true;
        for (size_t i = 0; i < columns.size(); ++i) header_.resizeSection(columns[i], std::max(sizes[i], least[i]));
        fitting_ = false;
    }

    // The view's own resizes (a layout read back, columns made anew) are fitted once they are all
    // done; a column the user drags gives or takes the difference from its neighbour at once.
    void resized(int logical, int oldSize, int newSize) {
        if (fitting_) return;
        if (!(QApplication::mouseButtons() & Qt::LeftButton)) {
            later();
            return;
        }
        const std::vector<int> columns = shown();
        const auto at = std::find(columns.begin(), columns.end(), logical);
        if (at == columns.end() || columns.size() < 2) return;
        const int neighbour = at + 1 != columns.end() ? *(at + 1) : *(at - 1);
        fitting_ = true;
        header_.resizeSection(neighbour, std::max(header_.minimumSizeOf(neighbour),
                                                  header_.sectionSize(neighbour) - (newSize - oldSize)));
        fitting_ = false;
        fit(); // what the neighbour could not give
    }

    void later() {
        if (pending_) return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            fit();
        });
    }

    GridView& view_;
    GridHeader& header_;
    bool fitting_ = false;
    bool pending_ = false;
};

} // namespace

void fitColumnsToWidth(GridView& view) {
    if (auto* header = dynamic_cast<GridHeader*>(view.treeView()->header())) new ColumnFitter(view, *header);
}

void wrapHeaderCaptions(GridView& view) {
    // The fixed band's header and tree too, so that both headers stay one height.
    const QList<GridTree*> trees = view.findChildren<GridTree*>();
    for (GridHeader* header : view.findChildren<GridHeader*>()) {
        header->setWrapCaptions(true);
        QObject::connect(header, &QHeaderView::sectionResized, &view, [trees] {
            for (GridTree* tree : trees) tree->updateGeometries();
        });
    }
    for (GridTree* tree : trees) tree->updateGeometries();
}

} // namespace grid
