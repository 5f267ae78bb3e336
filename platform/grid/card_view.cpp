/*
 * Shows a data source's rows as wrapping cards in an icon-mode list, each card drawn wholly by
 * CardDelegate: a caption row from the caption column, then a label and value for each shown
 * column in a reorderable row order, with pictures fetched through a picture cache. The view and
 * the model keep their current rows in step through syncCurrent and the currentChanged handler,
 * with syncing_ stopping either from echoing the other. An event filter on the list's viewport
 * handles the expand button and dragging one card row onto another, which reorders the rows of
 * every card. Collapsed cards are remembered by data position.
 */
#include "card_view.h"
#include "grid_model.h"
#include "navigator.h"
#include "picture_cache.h"
#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <numeric>

namespace grid {

// Draws a whole card for the item of a row (column 0), reading the row's other columns.
class CardDelegate : public QStyledItemDelegate {
public:
    explicit CardDelegate(CardView* view) : QStyledItemDelegate(view), view_(view) {}

    // Adds up the same parts paint draws: a caption line plus 6, then one line per shown column,
    // or the picture height plus 4 for a picture; e.g. a 16-pixel font gives a 20-pixel line, so
    // two text rows make 26 + 40 = 66.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int line = option.fontMetrics.height() + 4;
        int height = line + 6; // caption row and border
        if (view_->collapsed(index.row())) return {view_->cardWidth_, height};
        for (const int c : view_->order()) {
            if (!shown(c)) continue;
            height += isPicture(c) ? view_->pictureHeight_ + 4 : line;
        }
        return {view_->cardWidth_, height};
    }

    // The row layout here must match sizeHint and columnAt: the caption row, then each shown
    // column stacked from two pixels below it in order(), so a change to heights here must be made
    // in all three.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const GridModel& m = *view_->model_;
        const int row = index.row();
        const int line = option.fontMetrics.height() + 4;
        const bool selected = option.state & QStyle::State_Selected;
        QRect card = option.rect.adjusted(1, 1, -1, -1);
        p->save();
        fill(p, card, QStringLiteral("Background"), option.palette.brush(QPalette::Base));
        p->setPen(color(QStringLiteral("CardBorder"), option.palette.color(QPalette::Mid), true));
        p->drawRect(card);

        const QRect caption = captionRow(option.rect, line);
        fill(p, caption, QStringLiteral("CaptionRow"), option.palette.brush(QPalette::Button));
        // Selection is shown only on the caption row, painted over any CaptionRow colour.
        if (selected) p->fillRect(caption, option.palette.brush(QPalette::Highlight));
        p->setFont(font(QStringLiteral("CaptionRow"), option.font));
        p->setPen(selected ? option.palette.color(QPalette::HighlightedText)
                           : color(QStringLiteral("CaptionRow"), option.palette.color(QPalette::ButtonText)));
        // Without a caption column the caption row keeps no title.
        const QString title =
            view_->captionColumn_ >= 0 ? m.displayText(row, view_->captionColumn_) : QString();
        p->drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
        if (view_->expanding_) drawExpandButton(p, expandButton(caption), !view_->collapsed(row));
        // A collapsed card ends after its caption row, matching the height sizeHint gives it.
        if (view_->collapsed(row)) {
            p->restore();
            return;
        }

        int y = caption.bottom() + 2;
        const int labelWidth = captionWidth(card.width(), option.font);
        for (const int c : view_->order()) {
            if (!shown(c)) continue;
            const int h = isPicture(c) ? view_->pictureHeight_ + 4 : line;
            // During a row drag the target row shows a two-pixel bar on the side the dragged row
            // will land: moveRow inserts at the target's index, so a row coming from above lands
            // below the target and one from below lands above it.
            if (row == view_->dropRow_ && c == view_->dropColumn_) {
                // Where the dragged row goes: its place taken from above or from below.
                const bool below = view_->rowIndex(view_->dragColumn_) < view_->rowIndex(c);
                p->fillRect(QRect(card.left() + 2, below ? y + h - 2 : y, card.width() - 4, 2),
                            option.palette.brush(QPalette::Highlight));
            }
            const QRect label(card.left() + 4, y, labelWidth - 4, h);
            const QRect value(card.left() + labelWidth, y, card.width() - labelWidth - 4, h);
            p->setFont(font(QStringLiteral("RowCaption"), option.font));
            p->setPen(color(QStringLiteral("RowCaption"), option.palette.color(QPalette::Text)));
            p->drawText(label, Qt::AlignLeft | Qt::AlignTop,
                        m.headerData(c, Qt::Horizontal).toString() + u':');
            // The value part is filled only from a Content style; an empty brush is never filled,
            // so otherwise the card background shows.
            fill(p, value, QStringLiteral("Content"), QBrush());
            if (isPicture(c)) {
                // Keyed by the row's data position and column, sized to the value part less a
                // small margin and the device pixel ratio; the bytes are handed over as a function
                // rather than read here.
                const QImage image = view_->pictures_->picture(
                    m.dataPosition(row), c, value.size() - QSize(2, 4), p->device()->devicePixelRatioF(),
                    [&m, row, c] { return m.value(row, c).toByteArray(); });
                // A null image draws nothing; the viewport repaints whenever the cache emits
                // ready.
                if (!image.isNull()) p->drawImage(value.topLeft() + QPoint(1, 2), image);
            } else {
                p->setFont(font(QStringLiteral("Content"), option.font));
                p->setPen(color(QStringLiteral("Content"), option.palette.color(QPalette::Text)));
                // Cut to the room in the font it is drawn in.
                p->drawText(
                    value.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignTop,
                    p->fontMetrics().elidedText(m.displayText(row, c), Qt::ElideRight, value.width() - 4));
            }
            y += h;
        }
        p->restore();
    }

    // The column of the card row at `at` in the card of `row` drawn in `rect`; -1 on the caption
    // row and below the rows.
    int columnAt(int row, const QRect& rect, const QFontMetrics& metrics, const QPoint& at) const {
        // Walks the rows with the same heights as paint so a point maps to the row drawn there;
        // callers pass the list's font metrics.
        const int line = metrics.height() + 4;
        if (view_->collapsed(row)) return -1;
        int y = captionRow(rect, line).bottom() + 2;
        for (const int c : view_->order()) {
            if (!shown(c)) continue;
            const int h = isPicture(c) ? view_->pictureHeight_ + 4 : line;
            if (at.y() >= y && at.y() < y + h) return c;
            y += h;
        }
        return -1;
    }

    // The width of the row captions' part of a card: the widest caption's, at most half the card.
    int captionWidth(int cardWidth, const QFont& viewFont) const {
        // Measures every shown column's caption with its colon in the RowCaption font and adds 10;
        // e.g. a widest caption of 80 pixels on a 140-pixel card gives min(90, 70) = 70.
        const QFontMetrics metrics(font(QStringLiteral("RowCaption"), viewFont));
        int widest = 0;
        for (int c = 0; c < view_->model_->columnCount(); ++c)
            if (shown(c))
                widest =
                    std::max(widest, metrics.horizontalAdvance(
                                         view_->model_->headerData(c, Qt::Horizontal).toString() + u':'));
        return std::min(widest + 10, cardWidth / 2);
    }
    // The width of a card whose value part shows `text` whole.
    int widthFor(const QString& text, const QFont& viewFont) const {
        // A huge card width lifts the half-card cap, leaving the widest caption plus 10; the other
        // terms are the card's two-pixel inset and the value part's right margin and text padding.
        const int captions = captionWidth(std::numeric_limits<int>::max() / 2, viewFont);
        return 2 + captions +
               QFontMetrics(font(QStringLiteral("Content"), viewFont)).horizontalAdvance(text) + 4 + 4 +
               2; // and a rounding's room
    }

    // A card's caption row, in the rectangle the card is drawn in.
    static QRect captionRow(const QRect& rect, int line) {
        // The same one-pixel inset as paint's card, then one more pixel inside its border; the row
        // is one line high.
        const QRect card = rect.adjusted(1, 1, -1, -1);
        return {card.left() + 1, card.top() + 1, card.width() - 1, line};
    }
    // The button that collapses and expands a card, at the right of its caption row.
    static QRect expandButton(const QRect& caption) {
        // A square of the caption height less 8, at least 7, centred vertically 4 pixels from the
        // right end; e.g. a 20-pixel caption row gives a 12-pixel square.
        const int side = std::max(7, caption.height() - 8);
        return {caption.right() - side - 4, caption.top() + (caption.height() - side) / 2, side, side};
    }

private:
    static void drawExpandButton(QPainter* p, const QRect& r, bool expanded) {
        p->setPen(QPen(Qt::black, 1));
        p->fillRect(r, Qt::white);
        p->drawRect(r.adjusted(0, 0, -1, -1));
        const QPoint c = r.center();
        // The horizontal arm is always drawn; the vertical one turns it into a plus on a collapsed
        // card.
        const int arm = r.width() / 2 - 2;
        p->drawLine(c.x() - arm, c.y(), c.x() + arm, c.y());
        if (!expanded) p->drawLine(c.x(), c.y() - arm, c.x(), c.y() + arm);
    }
    bool shown(int column) const {
        // The caption column is shown in the caption row, so it never gets a row of its own;
        // hidden columns are skipped in every walk over the rows.
        return column != view_->captionColumn_ && view_->model_->column(column).visible;
    }
    bool isPicture(int column) const { return view_->model_->editorKind(column) == EditorKind::Picture; }
    const Style* style(const QString& element) const {
        return view_->sheet_ ? view_->sheet_->style(element) : nullptr;
    }
    void fill(QPainter* p, const QRect& r, const QString& element, const QBrush& fallback) const {
        const Style* s = style(element);
        if (s && s->color)
            p->fillRect(r, toQColor(*s->color));
        else if (fallback.style() != Qt::NoBrush)
            p->fillRect(r, fallback);
    }
    QColor color(const QString& element, const QColor& fallback, bool background = false) const {
        const Style* s = style(element);
        // With background set the style's fill colour is taken instead of its text colour, as for
        // the card border.
        const std::optional<ColorValue> c = s ? (background ? s->color : s->textColor) : std::nullopt;
        return c ? toQColor(*c) : fallback;
    }
    QFont font(const QString& element, const QFont& fallback) const {
        const Style* s = style(element);
        return s && s->font ? s->font->toQFont() : fallback;
    }
    CardView* view_;
};

CardView::CardView(QWidget* parent) : QWidget(parent) {
    model_ = new GridModel(this);
    delegate_ = new CardDelegate(this);
    pictures_ = new PictureCache(model_, this);
    list_ = new QListView(this);
    list_->setViewMode(QListView::IconMode);
    list_->setFlow(QListView::LeftToRight);
    list_->setWrapping(true);
    list_->setResizeMode(QListView::Adjust);
    list_->setMovement(QListView::Static);
    list_->setUniformItemSizes(true);
    list_->setSpacing(6);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cards are never edited in place.
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    navigator_ = new Navigator(this);
    navigator_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(list_, 1);
    layout->addWidget(navigator_);

    // A picture the cache makes ready repaints the cards.
    connect(pictures_, &PictureCache::ready, list_->viewport(), qOverload<>(&QWidget::update));
    connect(model_, &GridModel::currentRowChanged, this, &CardView::syncCurrent);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // The caption column is looked up again by its name, as a reset may change the columns.
        if (!captionName_.isEmpty()) captionColumn_ = model_->columnIndex(captionName_);
        // Cards are known by their place: other rows, other places.
        if (model_->rowCount() != rowsSeen_) collapsed_.clear();
        rowsSeen_ = model_->rowCount();
        syncCurrent(model_->currentRow());
    });
    // Moving the list's current card moves the model's current row; if the model refuses, the list
    // is put back on the model's row, and syncing_ keeps syncCurrent from echoing this move back
    // into the list.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (syncing_ || !current.isValid() || current.row() == model_->currentRow()) return;
                syncing_ = true;
                const bool moved = model_->setCurrentRow(current.row());
                syncing_ = false;
                if (!moved) syncCurrent(model_->currentRow());
            });
    // Presses, moves and releases on the viewport reach eventFilter for the expand button and row
    // dragging.
    list_->viewport()->installEventFilter(this);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { emit contextMenuRequested(list_->viewport()->mapToGlobal(at)); });
    connect(list_, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { emit cardDoubleClicked(model_->dataPosition(index.row())); });
}

CardView::~CardView() = default;

void CardView::setDataSource(db::DataSource* source) {
    model_->setDataSource(source);
    navigator_->setDataSource(source);
}

void CardView::setColumns(std::vector<GridColumn> columns) {
    if (columns.empty())
        model_->setColumnsFromFields();
    else
        model_->setColumns(std::move(columns));
}

void CardView::setCaptionColumn(const QString& column) {
    captionName_ = column;
    // An empty name gives no caption column; the name is kept so each model reset resolves it
    // again, and the relayout is needed because the caption column no longer takes a row of its
    // own.
    captionColumn_ = column.isEmpty() ? -1 : model_->columnIndex(column);
    list_->doItemsLayout();
}

void CardView::setCardWidth(int pixels) {
    // At least 60 pixels; like the picture height, the width feeds sizeHint, hence the relayout.
    cardWidth_ = std::max(60, pixels);
    list_->doItemsLayout();
}

void CardView::setPictureHeight(int pixels) {
    pictureHeight_ = std::max(16, pixels);
    list_->doItemsLayout();
}

void CardView::setPictureCodec(PictureCodec codec) {
    pictures_->setCodec(std::move(codec));
    list_->viewport()->update();
}

void CardView::setGridStyleSheet(const std::optional<StyleSheet>& sheet) {
    sheet_ = sheet;
    // A sheet made for another kind of view becomes a Card sheet with the same caption, taking its
    // styles through assignStyles.
    if (sheet_ && sheet_->kind() != ViewKind::Card) {
        StyleSheet converted(ViewKind::Card, sheet_->caption());
        converted.assignStyles(*sheet_);
        sheet_ = converted;
    }
    list_->viewport()->update();
}

void CardView::setNavigatorVisible(bool visible) {
    navigator_->setVisible(visible);
}

// The data position of the current card, or -1 when there is none.
int CardView::currentPosition() const {
    const int row = model_->currentRow();
    return row < 0 ? -1 : model_->dataPosition(row);
}

// The name of the card row under a global point; empty between cards, on a caption row, on a
// collapsed card or below the rows.
QString CardView::columnAt(const QPoint& globalPos) const {
    const QPoint at = list_->viewport()->mapFromGlobal(globalPos);
    const QModelIndex index = list_->indexAt(at);
    if (!index.isValid()) return {};
    const int c = delegate_->columnAt(index.row(), list_->visualRect(index), list_->fontMetrics(), at);
    return c < 0 ? QString() : model_->column(c).name;
}

int CardView::cardWidthFor(const QString& text) const {
    return delegate_->widthFor(text, list_->font());
}

void CardView::setCardExpanding(bool on) {
    expanding_ = on;
    // A collapsed card is lower than the others.
    list_->setUniformItemSizes(!on);
    // Turning expanding off expands every card again.
    if (!on) collapsed_.clear();
    list_->doItemsLayout();
}

void CardView::setCardExpanded(int position, bool expanded) {
    // Ignored unless expanding is on, the position is in range and the state would actually
    // change.
    if (!expanding_ || position < 0 || position >= model_->rowCount() ||
        expanded != collapsed_.contains(position))
        return;
    expanded ? void(collapsed_.remove(position)) : void(collapsed_.insert(position));
    list_->doItemsLayout();
}

bool CardView::cardExpanded(int position) const {
    return !collapsed(position);
}

bool CardView::collapsed(int row) const {
    // Collapsed state is stored by data position, so the view row is mapped through the model
    // first.
    return expanding_ && collapsed_.contains(model_->dataPosition(row));
}

const std::vector<int>& CardView::order() const {
    // Rebuilt as 0, 1, 2 and so on whenever the column count differs, so a change in the number of
    // columns drops every earlier row move.
    if (int(order_.size()) != model_->columnCount()) {
        order_.resize(size_t(model_->columnCount()));
        std::iota(order_.begin(), order_.end(), 0);
    }
    return order_;
}

int CardView::rowIndex(int column) const {
    const std::vector<int>& rows = order();
    // Gives order().size() for a column not in the order.
    return int(std::find(rows.begin(), rows.end(), column) - rows.begin());
}

QStringList CardView::rowOrder() const {
    QStringList names;
    for (const int c : order())
        if (c != captionColumn_ && model_->column(c).visible) names << model_->column(c).name;
    return names;
}

// Puts `column` at the index `to` had; e.g. order 0,1,2,3 moving 0 onto 2 erases 0 to give 1,2,3
// and inserts at index 2 to give 1,2,0,3, so the moved row lands below its target.
void CardView::moveRow(const QString& column, const QString& to) {
    const int from = model_->columnIndex(column);
    const int onto = model_->columnIndex(to);
    if (from < 0 || onto < 0 || from == onto) return;
    // Called for its effect: order_ must match the column count before it is edited directly.
    order();
    const int at = rowIndex(onto);
    order_.erase(order_.begin() + rowIndex(from));
    order_.insert(order_.begin() + at, from);
    list_->doItemsLayout();
}

bool CardView::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched != list_->viewport() ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease))
        return QWidget::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    switch (type) {
    case QEvent::MouseButtonPress: {
        if (mouse->button() != Qt::LeftButton) break;
        const QPoint at = mouse->position().toPoint();
        const QModelIndex index = list_->indexAt(at);
        if (!index.isValid()) break;
        const QRect rect = list_->visualRect(index);
        const int line = list_->fontMetrics().height() + 4;
        // A click on the expand button toggles the card and is consumed, so the list does not also
        // act on it.
        if (expanding_ && CardDelegate::expandButton(CardDelegate::captionRow(rect, line)).contains(at)) {
            setCardExpanded(model_->dataPosition(index.row()), collapsed(index.row()));
            return true;
        }
        // A row is picked up by its caption, the left part of the card.
        const int c = delegate_->columnAt(index.row(), rect, list_->fontMetrics(), at);
        // Only when row moving is on and the press is on a card row; otherwise dragColumn_ stays
        // -1 and later moves are ignored.
        dragColumn_ = rowMoving_ && c >= 0 &&
                              at.x() < rect.left() + delegate_->captionWidth(rect.width(), list_->font())
                          ? c
                          : -1;
        // The press is not consumed, so the list still makes the card current.
        pressedAt_ = at;
        break;
    }
    case QEvent::MouseMove: {
        if (dragColumn_ < 0 || !(mouse->buttons() & Qt::LeftButton)) break;
        const QPoint at = mouse->position().toPoint();
        // A drag starts only once the mouse has gone the platform's drag distance from the press.
        if (!draggingRow_ && (at - pressedAt_).manhattanLength() < QApplication::startDragDistance()) break;
        draggingRow_ = true;
        list_->viewport()->setCursor(Qt::SizeVerCursor);
        const QModelIndex index = list_->indexAt(at);
        const int c = index.isValid() ? delegate_->columnAt(index.row(), list_->visualRect(index),
                                                            list_->fontMetrics(), at)
                                      : -1;
        // The target is any other card row under the cursor, in any card; over the dragged row
        // itself or outside the rows there is none and the bar goes.
        dropRow_ = c >= 0 && c != dragColumn_ ? index.row() : -1;
        dropColumn_ = dropRow_ >= 0 ? c : -1;
        list_->viewport()->update();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // A press without a drag only forgets the picked-up row and leaves the release to the
        // list.
        if (!draggingRow_) {
            dragColumn_ = -1;
            break;
        }
        // Released with no target, the order stays as it was.
        if (dropColumn_ >= 0) moveRow(model_->column(dragColumn_).name, model_->column(dropColumn_).name);
        dragColumn_ = dropColumn_ = dropRow_ = -1;
        draggingRow_ = false;
        list_->viewport()->unsetCursor();
        list_->viewport()->update();
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Makes the model's current row the list's current and selected card and scrolls it into view;
// skipped for no row, for the card already current, and while the list's own move is being passed
// to the model.
void CardView::syncCurrent(int row) {
    if (syncing_ || row < 0) return;
    const QModelIndex index = model_->index(row, 0);
    if (index == list_->currentIndex()) return;
    syncing_ = true;
    list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    list_->scrollTo(index);
    syncing_ = false;
}

} // namespace grid
