/*
 * A horizontal header for a grid view that draws sort arrows from the view's sort keys, can wrap
 * captions over several lines, and lets a column be pulled off the header onto the group-by box.
 * With wrapping on, each section is kept at least as wide as its caption's widest word. This is
 * checked again on a resize, a new section count, a header data change, or a style or font change,
 * and a flag stops the resizes it causes from recursing. Laid-out captions are cached by text and
 * width, and the height hint is cached against a key of font, style, captions, sort state and
 * widths.
 */
#include "grid_header.h"

#include "grid_model.h"
#include "grid_view.h"
#include "group_by_box.h"
#include <QDrag>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeaderV2>
#include <QTextLayout>
#include <QTextOption>
#include <QToolTip>
#include <cmath>

namespace grid {

GridHeader::GridHeader(GridView* view) : QHeaderView(Qt::Horizontal, view), view_(view) {
    setSectionsMovable(true);
    setSectionsClickable(true);
    setHighlightSections(false);
    setStretchLastSection(false);
    setSortIndicatorShown(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The context menu goes to the view with the clicked section's logical index, which is -1 off
    // any section.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { view_->showHeaderMenu(mapToGlobal(pos), logicalIndexAt(pos)); });
    // Also while the user drags a column narrower, and as a saved layout is read back.
    connect(this, &QHeaderView::sectionResized, this, [this](int logical) { widenForCaptions(logical, logical); });
    // A new section count checks every section again, e.g. after the model's columns change.
    connect(this, &QHeaderView::sectionCountChanged, this, [this] { widenForCaptions(0, count() - 1); });
}

void GridHeader::setModel(QAbstractItemModel* model) {
    // The old model's header-data connection is dropped first, so that model no longer widens this
    // header.
    if (QAbstractItemModel* old = this->model()) disconnect(old, &QAbstractItemModel::headerDataChanged, this, nullptr);
    QHeaderView::setModel(model);
    if (model)
        connect(model, &QAbstractItemModel::headerDataChanged, this,
                [this](Qt::Orientation, int first, int last) { widenForCaptions(first, last); });
}

// Sort keys match columns by name, ignoring case, and the first match decides; a column with no
// key gets nullopt, meaning no arrow.
std::optional<bool> GridHeader::descendingOf(int logical) const {
    const QString name = view_->model()->column(logical).name;
    for (const db::SortKey& k : view_->sort())
        if (k.column.compare(name, Qt::CaseInsensitive) == 0) return k.descending;
    return std::nullopt;
}

void GridHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logical) const {
    QHeaderView::initStyleOptionForIndex(option, logical);
    const std::optional<bool> descending = descendingOf(logical);
    // Descending maps to SortDown, ascending to SortUp and unsorted to None, replacing whatever
    // the base class set.
    option->sortIndicator = !descending   ? QStyleOptionHeader::None
                            : *descending ? QStyleOptionHeader::SortDown
                                          : QStyleOptionHeader::SortUp;
}

void GridHeader::setWrapCaptions(bool on) {
    if (wrap_ == on) return;
    wrap_ = on;
    // Both caches depend on whether text wraps, so they are dropped before the sections are
    // widened and the layout is asked for the height again.
    captions_.clear();
    sizeKey_.reset();
    widenForCaptions(0, count() - 1);
    updateGeometry();
    viewport()->update();
}

int GridHeader::minimumSizeOf(int logical) const {
    // Without wrapping, or for an index out of range, the header's plain minimum applies.
    if (!wrap_ || !model() || logical < 0 || logical >= count()) return minimumSectionSize();
    // Measured as the caption is laid out, to the fraction of a pixel, with a pixel to spare.
    double widest = 0;
    const QFontMetricsF metrics(font());
    for (const QString& word : captionWords(model()->headerData(logical, orientation()).toString()))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    // The margins and sort arrow beside the caption, as a section of any width has them.
    constexpr int Wide = 1000;
    // The room beside the caption is the width of a 1000-pixel section minus its label rect, e.g.
    // a 984-pixel label leaves 16 pixels for margins and arrow.
    const int beside = Wide - captionRoom(logical, QRect(0, 0, Wide, fontMetrics().height() * 2)).width();
    // The widest word rounded up, plus one spare pixel and that margin, never below the header
    // minimum: a 40.3-pixel word with 16 beside gives 41 + 1 + 16 = 58.
    return std::max(minimumSectionSize(), int(std::ceil(widest)) + 1 + beside);
}

void GridHeader::widenForCaptions(int first, int last) {
    // widening_ stops re-entry: resizeSection emits sectionResized, which calls back into this
    // method.
    if (!wrap_ || !model() || widening_) return;
    // A negative last means the last section; with no sections the loop does nothing.
    if (last < 0) last = count() - 1;
    widening_ = true;
    for (int logical = std::max(0, first); logical <= last && logical < count(); ++logical) {
        if (isSectionHidden(logical)) continue;
        const int least = minimumSizeOf(logical);
        // Sections only grow here; a section that is already wide enough is left as it is.
        if (sectionSize(logical) < least) resizeSection(logical, least);
    }
    widening_ = false;
}

// Returns the lines a caption shows at its section's current width: one elided line without
// wrapping, otherwise the wrapped lines with break marks removed and ends trimmed. No model or a
// bad index gives an empty list.
QStringList GridHeader::captionLines(int logical) const {
    if (!model() || logical < 0 || logical >= count()) return {};
    const QString caption = model()->headerData(logical, orientation()).toString();
    const int width = captionRoom(logical, QRect(0, 0, sectionSize(logical), height())).width();
    if (!wrap_) return {shownCaption(caption, width)};
    // As the caption is laid out for painting (laidCaption).
    QTextLayout layout(shownCaption(caption, width), font());
    layout.setTextOption(wrappedCaptionOption());
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // At least 1 pixel wide, so a collapsed section still lays out.
        line.setLineWidth(std::max(1, width));
        lines << layout.text().mid(line.textStart(), line.textLength()).remove(QChar(0x200B)).trimmed();
    }
    layout.endLayout();
    return lines;
}

QRect GridHeader::captionRoom(int logical, const QRect& rect) const {
    QStyleOptionHeaderV2 option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logical);
    option.rect = rect;
    // The label rect is inset by 2 pixels on each side, the same inset paintSection uses, so
    // measuring and drawing agree.
    return style()->subElementRect(QStyle::SE_HeaderLabel, &option, this).adjusted(2, 0, -2, 0);
}

namespace {

// Whether a caption's line may break before its letter at `i`, between the words of a name
// written as one: after an underscore ("Lower_Abdomen"), or at a capital between small letters
// ("ActualWeight"), never inside an abbreviation ("BMI", "pH").
bool wordStartsAt(const QString& caption, qsizetype i) {
    // There is no break at either end, at a space or right after one, since spaces already allow a
    // break.
    if (i <= 0 || i >= caption.size() || caption[i].isSpace() || caption[i - 1].isSpace()) return false;
    // After an underscore a break is allowed unless another underscore follows, so runs of
    // underscores stay together.
    if (caption[i - 1] == u'_') return caption[i] != u'_';
    // A capital needs a small letter both before and after it, so "ActualWeight" breaks before W,
    // but "BMI" and the H of "pH" do not.
    return i + 1 < caption.size() && caption[i].isUpper() && caption[i - 1].isLower() && caption[i + 1].isLower();
}

} // namespace

QString withWordBreaks(const QString& caption) {
    // Captions are often column names written as one word: where a word starts, the line may
    // break (an invisible zero-width space), so that such a caption breaks between its words
    // rather than inside one.
    QString out;
    out.reserve(caption.size() + 4);
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (wordStartsAt(caption, i)) out += QChar(0x200B);
        out += caption[i];
    }
    return out;
}

// Splits at spaces and at the same word starts, dropping the spaces, so "ActualWeight kg" gives
// "Actual", "Weight" and "kg"; minimumSizeOf measures these pieces.
QStringList captionWords(const QString& caption) {
    QStringList words;
    QString word;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i].isSpace() || wordStartsAt(caption, i)) {
            if (!word.isEmpty()) words << word;
            word.clear();
        }
        if (!caption[i].isSpace()) word += caption[i];
    }
    if (!word.isEmpty()) words << word;
    return words;
}

QString GridHeader::shownCaption(const QString& caption, int width) const {
    // Wrapping inserts break marks and leaves the line breaking to the layout; otherwise the
    // caption is elided with an ellipsis to the width.
    return wrap_ ? withWordBreaks(caption) : fontMetrics().elidedText(caption, Qt::ElideRight, width);
}

QTextOption GridHeader::wrappedCaptionOption() {
    // A word longer than its column breaks inside it rather than being cut.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

const QStaticText& GridHeader::laidCaption(const QString& caption, int width) const {
    // A caption is laid out once for its width and font, and drawn from there at every paint.
    if (captionsFont_ != font()) {
        captions_.clear();
        captionsFont_ = font();
    }
    const std::pair<QString, int> key{caption, width};
    auto laid = captions_.find(key);
    if (laid == captions_.end()) {
        // At 1024 entries the whole cache is dropped rather than evicting one entry, which bounds
        // its size.
        if (captions_.size() >= 1024) captions_.clear();
        QStaticText text(shownCaption(caption, width));
        text.setTextFormat(Qt::PlainText);
        if (wrap_) {
            text.setTextOption(wrappedCaptionOption());
            // Only wrapped text gets a width; unwrapped text is already one elided line.
            text.setTextWidth(std::max(1, width));
        }
        text.prepare(QTransform(), font());
        laid = captions_.insert(key, text);
    }
    // The reference stays valid only until the cache is next cleared or inserted into.
    return *laid;
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const {
    if (!rect.isValid()) return;
    QStyleOptionHeaderV2 option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logical);
    option.rect = rect;
    const QString caption = option.text;
    // The text is cleared so the style draws only the frame, background and sort arrow; the
    // caption is then drawn from the cache.
    option.text.clear();
    painter->save(); // the style leaves its own clipping behind
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
    const QRect room = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this).adjusted(2, 0, -2, 0);
    const QStaticText& laid = laidCaption(caption, room.width());
    const QSize size(int(laid.size().width()), int(laid.size().height()));
    painter->save();
    painter->setPen(option.palette.color(QPalette::ButtonText));
    painter->setFont(font());
    // Clipping to the room keeps a caption taller than the header from spilling over its
    // neighbours.
    painter->setClipRect(room, Qt::IntersectClip);
    painter->drawStaticText(
        QStyle::alignedRect(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter, size, room).topLeft(), laid);
    painter->restore();
}

QSize GridHeader::sizeHint() const {
    if (!model()) return QHeaderView::sizeHint();
    SizeKey key{font(), style(), {}, {}};
    key.sections.reserve(size_t(count()));
    for (int logical = 0; logical < count(); ++logical) {
        const bool hidden = isSectionHidden(logical);
        const std::optional<bool> descending = hidden ? std::nullopt : descendingOf(logical);
        // Each section's entry holds its caption and sort state (-1 hidden, 0 unsorted, 1
        // ascending, 2 descending), so a changed arrow also invalidates the hint.
        key.sections.push_back(
            {hidden ? QString() : model()->headerData(logical, orientation()).toString(), hidden        ? -1
                                                                                          : !descending ? 0
                                                                                          : *descending ? 2
                                                                                                        : 1});
    }
    // Widths are part of the key only when wrapping, since only then do they change the number of
    // lines.
    if (wrap_)
        for (int logical = 0; logical < count(); ++logical)
            key.widths.push_back(isSectionHidden(logical) ? -1 : sectionSize(logical));
    if (!sizeKey_ || !(*sizeKey_ == key)) {
        sizeHint_ = QHeaderView::sizeHint();
        if (wrap_) {
            // One line is in Qt's height already: the tallest caption's further lines are added.
            int extra = 0;
            for (int logical = 0; logical < count(); ++logical) {
                if (isSectionHidden(logical)) continue;
                const QString caption = model()->headerData(logical, orientation()).toString();
                const QRect room = captionRoom(logical, QRect(0, 0, sectionSize(logical), sizeHint_.height()));
                // A caption laid out in three 15-pixel lines against a 15-pixel font height adds
                // ceil(45) - 15 = 30 pixels.
                extra = std::max(extra, int(std::ceil(laidCaption(caption, room.width()).size().height())) -
                                            fontMetrics().height());
            }
            sizeHint_.rheight() += extra;
        }
        sizeKey_ = std::move(key);
    }
    return sizeHint_;
}

void GridHeader::changeEvent(QEvent* event) {
    QHeaderView::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        // A style or font change alters every measurement, so the cached hint key is dropped and
        // the sections are widened again.
        sizeKey_.reset();
        widenForCaptions(0, count() - 1);
    }
}

bool GridHeader::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // The whole caption is shown as a tooltip; off any section or for an empty caption it is
        // hidden, and the event is consumed either way.
        const auto* help = static_cast<QHelpEvent*>(event);
        const int logical = logicalIndexAt(help->pos());
        const QString caption =
            logical < 0 ? QString() : model()->headerData(logical, orientation()).toString();
        if (caption.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), caption, this);
        return true;
    }
    return QHeaderView::viewportEvent(event);
}

void GridHeader::mousePressEvent(QMouseEvent* event) {
    // Remembers which section was pressed and where, for the drag-to-group test in mouseMoveEvent.
    pressed_ = logicalIndexAt(event->pos());
    pressPos_ = event->pos();
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseMoveEvent(QMouseEvent* event) {
    // Pulled well below or above the header: the column is being dragged to the group-by box.
    if ((event->buttons() & Qt::LeftButton) && pressed_ >= 0 && view_->groupingAllowed_ &&
        std::abs(event->pos().y() - pressPos_.y()) > height()) {
        const int column = pressed_;
        // pressed_ is cleared first so further moves in this gesture start no second drag.
        pressed_ = -1;
        QMouseEvent release(QEvent::MouseButtonRelease, pressPos_, event->globalPosition(), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        // The synthetic release is given at the press position.
        QHeaderView::mouseReleaseEvent(&release); // ends the header's own move
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(ColumnMime), view_->model()->column(column).name.toUtf8());
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        // exec runs until the drag is dropped or cancelled; the base move handler is skipped for
        // this event.
        drag->exec(Qt::MoveAction);
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event) {
    // Every release ends the drag-to-group gesture.
    pressed_ = -1;
    QHeaderView::mouseReleaseEvent(event);
}

} // namespace grid
