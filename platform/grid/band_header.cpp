/*
 * Paints each visible band's caption as one header section spanning the shown columns that belong
 * to it, over an optional BandBackground fill. Columns are matched to bands through the view's
 * bandOf and sectionRect, and the view's BandHeader style can set the caption's font, text colour
 * and button colour.
 */
#include "band_header.h"

#include "grid_delegate.h"
#include "grid_header.h"
#include "grid_view.h"
#include <QPainter>
#include <QStyleOptionHeader>

namespace grid {

BandHeader::BandHeader(GridView* view) : QWidget(view), view_(view) {
    setFixedHeight(fontMetrics().height() + 8);
}

void BandHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const std::vector<Band>& bands = view_->bands();
    if (const Style* s = view_->delegate_->style(QStringLiteral("BandBackground")))
        p.fillRect(rect(), view_->delegate_->background(*s));
    for (int b = 0; b < int(bands.size()); ++b) {
        if (!bands[size_t(b)].visible) continue;
        QRect span;
        // The band's rectangle is the union of its shown columns' section rectangles; a band with
        // no shown column is skipped.
        for (int c = 0; c < view_->columnCount(); ++c)
            if (view_->bandOf(c) == b && !view_->header_->isSectionHidden(c))
                span |= view_->sectionRect(c, width());
        if (span.isEmpty()) continue;
        span.setTop(0);
        span.setHeight(height());
        // The caption stays in the shown part of a band that is scrolled partly away.
        if (!view_->fixedColumn(view_->bandFirstColumn(b)))
            span.setLeft(std::max(span.left(), view_->frozenRight()));
        // Clipped to the widget's right edge; a span left with no width, such as one lying wholly
        // left of the frozen columns' right edge, is not drawn.
        span.setRight(std::min(span.right(), width() - 1));
        if (span.width() <= 0) continue;
        QStyleOptionHeader option;
        option.initFrom(this);
        option.rect = span;
        option.text = bands[size_t(b)].caption;
        option.textAlignment = Qt::AlignCenter;
        // Saved and restored per band so a font set from the BandHeader style does not outlive
        // this band's drawing.
        p.save();
        if (const Style* s = view_->delegate_->style(QStringLiteral("BandHeader"))) {
            if (s->font) p.setFont(s->font->toQFont());
            if (s->textColor) option.palette.setColor(QPalette::ButtonText, toQColor(*s->textColor));
            if (s->color) option.palette.setColor(QPalette::Button, toQColor(*s->color));
        }
        style()->drawControl(QStyle::CE_Header, &option, &p, this);
        p.restore();
    }
}

} // namespace grid
