/*
 * Draws the footer strip of a GridView, taking its background, font and text colour from the
 * sheet's Footer style, or from the palette's button colours when the style sets none. Each
 * visible column with non-empty footer text gets a framed box under its header section, with the
 * text right-aligned. It reads the view's delegate, header and rows directly and keeps no state of
 * its own.
 */
#include "footer_bar.h"

#include "grid_delegate.h"
#include "grid_header.h"
#include "grid_view.h"
#include "grouped_model.h"
#include <QPaintEvent>
#include <QPainter>

namespace grid {

FooterBar::FooterBar(GridView* view) : QWidget(view), view_(view) {
    // The height is one line of the font plus 8 pixels for the frame and margins.
    setFixedHeight(fontMetrics().height() + 8);
    setAutoFillBackground(true);
}

void FooterBar::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const Style* style = view_->delegate_->style(QStringLiteral("Footer"));
    p.fillRect(rect(), style && style->color ? view_->delegate_->background(*style)
                                             : palette().brush(QPalette::Button));
    if (style && style->font) p.setFont(style->font->toQFont());
    p.setPen(style && style->textColor ? toQColor(*style->textColor) : palette().color(QPalette::ButtonText));
    // Only the columns in sight are summed up and drawn: a wide grid has most of its
    // footer scrolled away.
    const QRect shown = event->rect() & rect();
    const int frozenRight = view_->frozenRight();
    for (int c = 0; c < view_->columnCount(); ++c) {
        if (view_->header_->isSectionHidden(c)) continue;
        const QRect section = view_->sectionRect(c, width());
        const bool fixed = view_->fixedColumn(c);
        // A scrolling column's visible part starts no further left than the frozen columns' right
        // edge. Its own edges are widened by 2 for the frame, and a column whose visible span is
        // empty is skipped.
        const int left =
            std::max(section.left() - 2, fixed ? shown.left() : std::max(shown.left(), frozenRight));
        if (left > std::min(section.right() + 2, shown.right())) continue;
        QRect r = section.adjusted(3, 1, -3, -1);
        r.setTop(2);
        r.setBottom(height() - 3);
        const QString text = view_->rows()->footerText(c);
        if (text.isEmpty()) continue;
        p.save();
        // Scrolling columns are clipped at frozenRight so their boxes never paint over the frozen
        // columns on their left.
        if (!fixed) p.setClipRect(QRect(frozenRight, 0, width(), height()));
        p.drawRect(r.adjusted(-1, -1, 0, 0));
        p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, text);
        p.restore();
    }
}

} // namespace grid
