/*
 * Shows the view's grouping columns as header-styled chips in a strip above the grid, and lets the
 * user change that grouping. Dropping a column header appends that column. A right click on a chip
 * offers to remove it, and any other click flips or adds that column's sort key. No grouping is
 * held here: each paint and click reads view_->grouping() afresh, each change goes back through
 * the view, and chip(i) gives the same rectangle for drawing and for hit-testing.
 */
#include "group_by_box.h"

#include "grid_delegate.h"
#include "grid_model.h"
#include "grid_view.h"
#include "platform/ui/menu_table.h"
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace grid {

GroupByBox::GroupByBox(GridView* view) : QWidget(view), view_(view) {
    setAcceptDrops(true);
    // The height is one line of text plus 14 pixels. chip() leaves 4 pixels above and below, so
    // each chip is the font height plus 6 pixels tall.
    setFixedHeight(fontMetrics().height() + 14);
    setAutoFillBackground(true);
}

void GroupByBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (const Style* s = view_->delegate_->style(QStringLiteral("GroupByBox"))) {
        p.fillRect(rect(), view_->delegate_->background(*s));
        if (s->font) p.setFont(s->font->toQFont());
        if (s->textColor) p.setPen(toQColor(*s->textColor));
    } else {
        p.fillRect(rect(), palette().brush(QPalette::Dark));
        p.setPen(palette().color(QPalette::BrightText));
    }
    const QStringList groups = view_->grouping();
    if (groups.isEmpty()) {
        p.drawText(rect().adjusted(6, 0, 0, 0), Qt::AlignVCenter,
                   QStringLiteral("Drag a column header here to group by that column"));
        return;
    }
    for (int i = 0; i < groups.size(); ++i) {
        QStyleOptionHeader option;
        option.initFrom(this);
        option.rect = chip(i);
        option.text = view_->model()->headerData(view_->columnIndex(groups.at(i)), Qt::Horizontal).toString();
        option.textAlignment = Qt::AlignCenter;
        style()->drawControl(QStyle::CE_Header, &option, &p, this);
    }
}

void GroupByBox::mousePressEvent(QMouseEvent* event) {
    const QStringList groups = view_->grouping();
    for (int i = 0; i < groups.size(); ++i) {
        if (!chip(i).contains(event->pos())) continue;
        if (event->button() == Qt::RightButton) {
            QMenu menu;
            // menu.exec blocks until the menu closes, so the lambda's references to i and groups
            // are still alive when the entry runs.
            pelmo::ui::addEntries(this, &menu,
                                  {pelmo::ui::command({}, QStringLiteral("Remove from grouping"), [&] {
                                      QStringList g = groups;
                                      g.removeAt(i);
                                      view_->setGrouping(g);
                                  })});
            menu.exec(event->globalPosition().toPoint());
        } else {
            // A click on a grouping column turns its order round.
            db::Sort sort = view_->sort();
            bool found = false;
            for (db::SortKey& k : sort)
                if (k.column.compare(groups.at(i), Qt::CaseInsensitive) == 0) {
                    k.descending = !k.descending;
                    found = true;
                }
            if (!found) sort.push_back({groups.at(i), true});
            view_->setSort(sort);
        }
        return;
    }
}

void GroupByBox::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(QString::fromLatin1(ColumnMime))) event->acceptProposedAction();
}

void GroupByBox::dropEvent(QDropEvent* event) {
    const QString column = QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(ColumnMime)));
    const int index = view_->columnIndex(column);
    // A name that matches no column, or a column not marked groupable, leaves the grouping
    // unchanged and the drop unaccepted.
    if (index < 0 || !view_->model()->column(index).groupable) return;
    QStringList groups = view_->grouping();
    // A column already grouped, in any letter case, is not added a second time.
    if (!groups.contains(column, Qt::CaseInsensitive)) groups << column;
    view_->setGrouping(groups);
    event->acceptProposedAction();
}

QRect GroupByBox::chip(int i) const {
    const int w = 110, h = height() - 8;
    // Chips step 69 pixels apart (half the 110 width plus 14), starting at x = 6: chip 0 is at 6,
    // chip 1 at 75 and chip 2 at 144.
    return QRect(6 + i * (w / 2 + 14), 4, w, h);
}

} // namespace grid
