/*
 * Paints and edits the grid's cells. Looks come from an optional style sheet: resolveLooks folds
 * the sheet's elements once into one look per row kind (even, odd, group, footer) and into the
 * selection styles. paletteFor keeps a palette per look and selection state, and initStyleOption
 * applies all of these to each cell, while setStyleSheet drops every such cache so it is rebuilt.
 * paint draws pictures through a PictureCache, skips cells the fixed band covers, and draws
 * single-line text from kept QStaticText layouts. createEditor picks a widget by the column's
 * editor kind, and setEditorData and setModelData move values between that widget and the model's
 * ValueRole and EditRole.
 */
#include "grid_delegate.h"
#include "grid_model.h"
#include "picture_cache.h"
#include "platform/db/dataset.h"
#include "platform/ui/typed_date_time.h"
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDoubleValidator>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOption>
#include <QTimeEdit>
#include <algorithm>

namespace grid {

namespace {

// The date a time editor gives a time stamp that had none.
const QDate ZeroDate(1899, 12, 30);

// Starts from the fixed items, then adds the values of the items field, leaving out any text
// already present. The data set is read only when it is active and its controls are enabled;
// otherwise only the fixed items are offered. Sorting, when asked for, is case-insensitive and
// covers both.
QStringList listItems(const ColumnEditor& editor) {
    QStringList items = editor.items;
    if (db::DataSet* ds = editor.itemsDataSet; ds && ds->active() && !ds->controlsDisabled()) {
        if (const db::Field* f = ds->findField(editor.itemsField)) {
            for (const QVariant& v : ds->columnValues(f->index())) {
                const QString item = v.toString();
                if (!items.contains(item)) items << item;
            }
        }
    }
    if (editor.sortedItems) items.sort(Qt::CaseInsensitive);
    return items;
}

// A date or time editor moves on to the next section by itself once a section is full, so the
// separator typed after it ("2024-12-04") would skip a section: that separator is taken as the
// move already made.
class SeparatorAfterFullSection : public QObject {
public:
    explicit SeparatorAfterFullSection(QDateTimeEdit* editor) : QObject(editor), editor_(editor) {
        editor->installEventFilter(this);
    }

protected:
    // typedInto_ remembers the section the last digit went into. If the editor's current section
    // has changed since then, the move has already been made, and a printable key that is neither
    // letter nor digit, such as '-' or ':', is swallowed. Focus in resets the memory, so the first
    // key of a fresh editing session is never eaten.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) typedInto_ = QDateTimeEdit::NoSection;
        if (event->type() != QEvent::KeyPress) return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        const QChar c = text.size() == 1 ? text.front() : QChar();
        const bool advanced = typedInto_ != QDateTimeEdit::NoSection && editor_->currentSection() != typedInto_;
        // In "2024-12", the 4 fills the year and the editor moves to the month, leaving typedInto_
        // at the year. The '-' then finds the section changed and is dropped, so it does not skip
        // the month. Any non-digit clears the memory, so only a separator straight after digits is
        // eaten.
        typedInto_ = c.isDigit() ? editor_->currentSection() : QDateTimeEdit::NoSection;
        return advanced && c.isPrint() && !c.isLetterOrNumber();
    }

private:
    QDateTimeEdit* editor_;
    QDateTimeEdit::Section typedInto_ = QDateTimeEdit::NoSection;
};

// A drop-down calendar with a "Today" button under the month: a click picks today's date, as a
// click on that day would, and closes the calendar.
class TodayCalendar : public QCalendarWidget {
public:
    explicit TodayCalendar(QWidget* parent) : QCalendarWidget(parent) {
        today_ = new QPushButton(QStringLiteral("Today"), this);
        today_->setObjectName(QStringLiteral("TodayButton"));
        today_->setFocusPolicy(Qt::NoFocus);
        layout()->addWidget(today_);
        connect(today_, &QPushButton::clicked, this, [this] {
            const QDate today = QDate::currentDate();
            setSelectedDate(today);
            emit activated(today);
        });
    }
    // The calendar measures its month alone; the button comes under it.
    QSize sizeHint() const override { return withButton(QCalendarWidget::sizeHint()); }
    QSize minimumSizeHint() const override { return withButton(QCalendarWidget::minimumSizeHint()); }

private:
    // Adds the button's height and the layout's spacing to the calendar's own measure.
    QSize withButton(QSize size) const {
        size.rheight() += today_->sizeHint().height() + layout()->spacing();
        return size;
    }
    QPushButton* today_;
};

} // namespace

GridDelegate::GridDelegate(GridModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), pictures_(new PictureCache(model, this)) {}

// Drops everything derived from the sheet: decoded bitmaps, resolved looks, every palette slot and
// the row heights, since the new sheet's fonts may differ.
void GridDelegate::setStyleSheet(const StyleSheet* sheet) {
    sheet_ = sheet;
    bitmaps_.clear();
    looksResolved_ = false;
    for (auto& bySelection : palettes_)
        for (PaletteSlot& slot : bySelection)
            slot.valid = false;
    heights_.clear();
}

void GridDelegate::forgetRowHeights() {
    heights_.clear();
}

const Style* GridDelegate::style(const QString& element) const {
    return sheet_ ? sheet_->style(element) : nullptr;
}

// Each bitmap is decoded once and kept under its data's hash. A bitmap that fails to decode falls
// back to the style's colour, and a style with neither gives an empty brush (NoBrush), which
// callers treat as no background.
QBrush GridDelegate::background(const Style& style) const {
    if (!style.bitmap.isEmpty()) {
        const QString key = QString::number(qHash(style.bitmap));
        auto it = bitmaps_.find(key);
        if (it == bitmaps_.end())
            it = bitmaps_.insert(key, QPixmap::fromImage(QImage::fromData(style.bitmap)));
        if (!it->isNull()) return QBrush(*it);
    }
    if (style.color) return QBrush(toQColor(*style.color));
    return {};
}

EditorKind GridDelegate::editorKind(int column) const {
    return model_->editorKind(column);
}

// Returns true for date and time editors, and for default or text editors on a DateTime field,
// which createEditor gives a QDateTimeEdit. An out-of-range column gives false.
bool GridDelegate::editsDateOrTime(int column) const {
    if (column < 0 || column >= model_->columnCount()) return false;
    switch (editorKind(column)) {
    case EditorKind::Date:
    case EditorKind::Time:
        return true;
    case EditorKind::Text:
    case EditorKind::Default: {
        const db::Field* f = model_->field(column);
        return f && f->type() == db::FieldType::DateTime;
    }
    default:
        return false;
    }
}

// Runs once per sheet, on first use after setStyleSheet. Its results in looks_ and selected_ are
// read by initStyleOption, paletteFor and rowHeight.
void GridDelegate::resolveLooks() const {
    if (looksResolved_) return;
    looksResolved_ = true;
    // Later elements win over earlier ones, as a data row's Content is refined by its ContentEven.
    const auto resolve = [this](std::initializer_list<const char*> elements) {
        Resolved r;
        for (const char* element : elements) {
            const Style* s = style(QString::fromLatin1(element));
            if (!s) continue;
            const QBrush brush = background(*s);
            if (brush.style() != Qt::NoBrush) r.background = brush;
            if (s->textColor) r.text = toQColor(*s->textColor);
            if (s->font) r.font = s->font->toQFont();
        }
        // The metrics are built once here so initStyleOption can copy them into each cell. A look
        // changes the palette only when it sets a text colour; backgrounds and fonts go into the
        // option directly.
        if (r.font) r.metrics.emplace(*r.font);
        r.changesPalette = r.text.has_value();
        return r;
    };
    looks_[Even] = resolve({"Content", "ContentEven"});
    looks_[Odd] = resolve({"Content", "ContentOdd"});
    looks_[Group] = resolve({"Group"});
    looks_[Footer] = resolve({"Footer"});
    const auto selection = [](const Style* s) {
        Selected out;
        if (s && s->color) out.highlight = toQColor(*s->color);
        if (s && s->textColor) out.highlightedText = toQColor(*s->textColor);
        if (s && s->font) out.font = s->font->toQFont();
        return out;
    };
    const Style* active = style(QStringLiteral("Selection"));
    const Style* inactive = style(QStringLiteral("Inactive"));
    selected_[0] = selection(active);
    // With no Inactive element in the sheet, an unfocused selection looks like the active one.
    selected_[1] = selection(inactive ? inactive : active);
}

// Keeps one palette per look and selection state, valid while the base palette stays the same. The
// key mixes the base's cache key with its current colour group in the top bits, so one palette
// seen under two groups gets two keys. For an inactive selection, the highlight colours are also
// copied into the Inactive group, which the style reads when the view lacks focus.
const QPalette& GridDelegate::paletteFor(const QPalette& base, Look look, Selection selection) const {
    PaletteSlot& slot = palettes_[size_t(look)][size_t(selection)];
    const qint64 key = base.cacheKey() ^ (qint64(base.currentColorGroup()) << 60);
    if (slot.valid && slot.baseKey == key) return slot.palette;
    QPalette p = base;
    if (const std::optional<QColor>& text = looks_[size_t(look)].text) p.setColor(QPalette::Text, *text);
    if (selection != NotSelected) {
        const Selected& s = selected_[selection == SelectedActive ? 0 : 1];
        if (s.highlight) p.setColor(QPalette::Highlight, *s.highlight);
        if (s.highlightedText) p.setColor(QPalette::HighlightedText, *s.highlightedText);
        if (selection == SelectedInactive) {
            p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Highlight));
            p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::HighlightedText));
        }
    }
    slot.palette = p;
    slot.baseKey = key;
    slot.valid = true;
    return slot.palette;
}

void GridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!sheet_) return;
    resolveLooks();
    // Group rows and group footers take their own looks; data rows alternate by position, position
    // 0 being Even.
    const RowKind kind = RowKind(index.data(RowKindRole).toInt());
    const Look look = kind == RowKind::Group         ? Group
                      : kind == RowKind::GroupFooter ? Footer
                      : index.data(PositionRole).toInt() % 2 == 0 ? Even
                                                                   : Odd;
    const Resolved& r = looks_[size_t(look)];
    if (r.background.style() != Qt::NoBrush) option->backgroundBrush = r.background;
    if (r.font) {
        option->font = *r.font;
        option->fontMetrics = *r.metrics;
    }
    const bool selected = option->state & QStyle::State_Selected;
    const Selection selection = !selected                                ? NotSelected
                                : option->state & QStyle::State_Active ? SelectedActive
                                                                        : SelectedInactive;
    // The palette is replaced only when the look sets a text colour or the cell is selected, and
    // the option's current colour group is kept.
    if (r.changesPalette || selection != NotSelected) {
        const QPalette::ColorGroup group = option->palette.currentColorGroup();
        option->palette = paletteFor(option->palette, look, selection);
        option->palette.setCurrentColorGroup(group);
    }
    // A selection font set by the sheet overrides the look's font on selected cells.
    if (selection != NotSelected)
        if (const std::optional<QFont>& font = selected_[selection == SelectedActive ? 0 : 1].font)
            option->font = *font;
}

// While widths are measured, the default hint is used. Otherwise only the height matters: the
// fixed data row height when one is set, else the height rowHeight keeps for the column.
QSize GridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (measuringWidths_ > 0 || !index.isValid()) return QStyledItemDelegate::sizeHint(option, index);
    return QSize(0, dataRowHeight_ > 0 ? dataRowHeight_ : rowHeight(option, index));
}

// Heights are kept per view, and a view's entry is reset when its style or font changes. Within a
// view each column's height is worked out once, with -1 marking one not yet known, so cells in the
// same column reuse it.
int GridDelegate::rowHeight(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    auto kept = std::find_if(heights_.begin(), heights_.end(),
                             [&](const Heights& h) { return h.view == option.widget; });
    if (kept == heights_.end()) {
        heights_.push_back({option.widget, style, option.font, {}});
        kept = heights_.end() - 1;
    } else if (kept->style != style || kept->font != option.font) {
        *kept = {option.widget, style, option.font, {}};
    }
    const size_t column = size_t(index.column());
    if (column >= kept->byColumn.size()) kept->byColumn.resize(column + 1, -1);
    int& height = kept->byColumn[column];
    if (height >= 0) return height;

    QStyleOptionViewItem opt = option;
    QStyledItemDelegate::initStyleOption(&opt, index);
    // One line of text stands for whatever the rows hold, so the height is the same for every row.
    if (!(opt.features & QStyleOptionViewItem::HasCheckIndicator)) {
        opt.features |= QStyleOptionViewItem::HasDisplay;
        opt.text = QStringLiteral("Mg");
    }
    // The height is the tallest over the cell's font and every font the sheet gives a look or a
    // selection. A row therefore keeps its height when it is selected or moves between even and
    // odd.
    std::vector<QFont> fonts{opt.font};
    if (sheet_) {
        resolveLooks();
        for (const Resolved& r : looks_)
            if (r.font) fonts.push_back(*r.font);
        for (const Selected& s : selected_)
            if (s.font) fonts.push_back(*s.font);
    }
    height = 0;
    for (const QFont& font : fonts) {
        opt.font = font;
        opt.fontMetrics = QFontMetrics(font);
        height = std::max(height, style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), opt.widget).height());
    }
    return height;
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    // Picture cells of data rows draw only their background, with the text cleared and no index
    // given. They then draw the cached image, scaled for the device's pixel ratio, centred in the
    // cell. The bytes are fetched through the lambda only if the cache needs them.
    if (RowKind(index.data(RowKindRole).toInt()) == RowKind::Data &&
        editorKind(index.column()) == EditorKind::Picture) {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        QStyledItemDelegate::paint(painter, opt, QModelIndex());
        const QImage image =
            pictures_->picture(index.data(PositionRole).toInt(), index.column(), option.rect.size(),
                               painter->device()->devicePixelRatioF(),
                               [&index] { return index.data(ValueRole).toByteArray(); });
        if (image.isNull()) return; // no picture, or not decoded yet
        const QRect target = QStyle::alignedRect(option.direction, Qt::AlignCenter,
                                                 image.deviceIndependentSize().toSize(), option.rect);
        painter->drawImage(target, image);
        return;
    }
    // covered_ holds one flag per column of coveredView_ alone; other views, and columns past its
    // end, draw normally.
    if (option.widget && option.widget == coveredView_ && size_t(index.column()) < covered_.size() &&
        covered_[size_t(index.column())])
        return; // the fixed band draws this cell over it
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Backgrounds first (the style's bitmap or colour), then the item without its own background.
    if (opt.backgroundBrush.style() != Qt::NoBrush && !(opt.state & QStyle::State_Selected))
        painter->fillRect(opt.rect, opt.backgroundBrush);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    opt.backgroundBrush = Qt::NoBrush;
    // Only data rows get the button. The text area ends where the button begins, so the text never
    // runs under it.
    const bool button = hasButton(index.column()) && RowKind(index.data(RowKindRole).toInt()) == RowKind::Data;
    if (button) opt.rect.setRight(buttonRect(option.rect).left() - 1);
    QPoint at;
    // The fast path is taken only when the cell shows text and nothing else (no icon, check box or
    // decoration); any other cell is left to the style.
    const QStaticText* text = opt.features == QStyleOptionViewItem::HasDisplay ? plainText(opt, style, at) : nullptr;
    if (!text) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    } else {
        // The style draws the cell without its text where it has a selection or focus to draw
        // (its background is drawn above); the text is drawn from its kept layout where the style
        // would put it.
        if (opt.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
            QStyleOptionViewItem bare = opt;
            bare.text.clear();
            style->drawControl(QStyle::CE_ItemViewItem, &bare, painter, widget);
        }
        // The pen follows the state: Disabled when not enabled, Inactive when the view lacks
        // focus, and the highlighted text colour on a selected cell.
        QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active)) group = QPalette::Inactive;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                   : QPalette::Text));
        painter->drawStaticText(at, *text);
        painter->restore();
    }
    if (!button) return;
    QStyleOptionButton push;
    push.rect = buttonRect(option.rect);
    push.text = QStringLiteral("...");
    push.state = QStyle::State_Enabled | QStyle::State_Raised;
    push.palette = option.palette;
    push.fontMetrics = option.fontMetrics;
    style->drawControl(QStyle::CE_PushButton, &push, painter, widget);
}

// Returns a kept layout for one line of left-to-right text that is not being edited, and sets `at`
// to where it goes. It returns null when the style must draw the text itself: for empty or
// multi-line text, for right-to-left cells, for elision other than on the right, or when the text
// does not fit even cut.
const QStaticText* GridDelegate::plainText(const QStyleOptionViewItem& option, const QStyle* style,
                                           QPoint& at) const {
    const QString& text = option.text;
    if (text.isEmpty() || option.direction != Qt::LeftToRight || (option.state & QStyle::State_Editing))
        return nullptr;
    for (const QChar c : text)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return nullptr;
    // Layouts are kept per font, for up to 8 fonts, dropping the oldest when a ninth arrives. Each
    // font's maps are emptied whole on reaching 4096 entries rather than trimmed.
    auto cache = std::find_if(texts_.begin(), texts_.end(), [&](const TextCache& c) { return c.font == option.font; });
    if (cache == texts_.end()) {
        if (texts_.size() >= 8) texts_.erase(texts_.begin());
        texts_.push_back({option.font, {}, {}});
        cache = texts_.end() - 1;
    }
    auto kept = cache->texts.find(text);
    if (kept == cache->texts.end()) {
        if (cache->texts.size() >= 4096) cache->texts.clear();
        QStaticText laid(text);
        laid.setTextFormat(Qt::PlainText);
        laid.prepare(QTransform(), option.font);
        kept = cache->texts.insert(text, laid);
    }
    const QStaticText* shown = &*kept;
    // Where the style puts one line: inside its margins, aligned as the cell asks.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    const QRect room = option.rect.adjusted(margin, 0, -margin, 0);
    if (shown->size().width() > room.width()) {
        // Too wide: cut as the style cuts it, once for this text and width.
        if (option.textElideMode != Qt::ElideRight || room.width() <= 0) return nullptr;
        // Cut layouts are keyed by text and width, since the same text is cut differently in
        // narrower columns.
        const std::pair<QString, int> key{text, room.width()};
        auto cut = cache->elided.find(key);
        if (cut == cache->elided.end()) {
            if (cache->elided.size() >= 4096) cache->elided.clear();
            QStaticText laid(QFontMetrics(option.font).elidedText(text, Qt::ElideRight, room.width()));
            laid.setTextFormat(Qt::PlainText);
            laid.prepare(QTransform(), option.font);
            cut = cache->elided.insert(key, laid);
        }
        shown = &*cut;
    }
    const QSizeF size = shown->size();
    if (size.width() > room.width()) return nullptr;
    at = QStyle::alignedRect(option.direction, option.displayAlignment,
                             QSize(int(size.width()), int(size.height())), room)
             .topLeft();
    return shown;
}

// Only one view's covered columns are kept; setting them for another view replaces the first
// view's.
void GridDelegate::setCoveredColumns(const QWidget* view, std::vector<bool> covered) {
    coveredView_ = view;
    covered_ = std::move(covered);
}

// The button is a square as tall as the row, at least 18 pixels wide but never wider than the
// cell, flush with the cell's right edge. A cell from x 0 to 99 and 22 high gives a button from x
// 78 to 99.
QRect GridDelegate::buttonRect(const QRect& cell) {
    const int width = std::min(cell.width(), std::max(18, cell.height()));
    return QRect(cell.right() - width + 1, cell.top(), width, cell.height());
}

bool GridDelegate::hasButton(int column) const {
    return column >= 0 && column < model_->columnCount() && model_->column(column).editor.button;
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const GridColumn& c = model_->column(index.column());
    const db::Field* f = model_->field(index.column());
    switch (editorKind(index.column())) {
    case EditorKind::Text:
    case EditorKind::Default:
        if (f && f->type() == db::FieldType::DateTime) {
            auto* e = new QDateTimeEdit(parent);
            // The column holds times as written, with no zone: a local editor would move them by
            // the zone's offset and lose those in the hour the clocks skip.
            pelmo::ui::storeTimesWithoutZone(*e);
            e->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            e->setCalendarPopup(true);
            new SeparatorAfterFullSection(e);
            return e;
        } else {
            auto* e = new QLineEdit(parent);
            // A String field with a size limits the typed text to that size; a size of 0 sets no
            // limit.
            if (f && f->type() == db::FieldType::String && f->size() > 0) e->setMaxLength(f->size());
            return e;
        }
    case EditorKind::Number: {
        auto* e = new QLineEdit(parent);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Integer and auto-increment fields accept only whole numbers. Other fields take decimals
        // in the C locale, so the point is '.' whatever the user's locale, limited to the column's
        // decimals when those are set.
        if (f && (f->type() == db::FieldType::Integer || f->type() == db::FieldType::AutoInc)) {
            e->setValidator(new QIntValidator(e));
        } else {
            auto* v = new QDoubleValidator(e);
            v->setLocale(QLocale::c());
            v->setNotation(QDoubleValidator::StandardNotation);
            if (c.editor.decimals >= 0) v->setDecimals(c.editor.decimals);
            e->setValidator(v);
        }
        return e;
    }
    case EditorKind::Date: {
        auto* e = new QDateEdit(parent);
        e->setFrame(false); // in the cell, as the text editors are: the row's height holds its text
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        if (c.editor.todayButton) e->setCalendarWidget(new TodayCalendar(e));
        new SeparatorAfterFullSection(e);
        return e;
    }
    case EditorKind::Time: {
        auto* e = new QTimeEdit(parent);
        e->setFrame(false); // in the cell, as the text editors are: the row's height holds its text
        e->setWrapping(true);
        const QString seconds = c.editor.showSeconds ? QStringLiteral(":ss") : QString();
        e->setDisplayFormat(c.editor.use24Hour ? QStringLiteral("HH:mm") + seconds
                                               : QStringLiteral("hh:mm") + seconds + QStringLiteral(" AP"));
        new SeparatorAfterFullSection(e);
        return e;
    }
    case EditorKind::DropDownList: {
        auto* e = new QComboBox(parent);
        if (c.editor.fixedItems) {
            // Each item carries itself, so a stored text outside the list selects nothing.
            for (const QString& item : listItems(c.editor))
                e->addItem(item, item);
            e->setMaxVisibleItems(std::max(1, c.editor.dropDownRows));
            return e;
        }
        e->setEditable(true);
        e->addItems(listItems(c.editor));
        e->setMaxVisibleItems(std::max(1, c.editor.dropDownRows));
        if (f && f->type() == db::FieldType::String && f->size() > 0) e->lineEdit()->setMaxLength(f->size());
        return e;
    }
    case EditorKind::Lookup: {
        auto* e = new QComboBox(parent);
        e->setMaxVisibleItems(std::max(1, c.editor.dropDownRows));
        db::DataSet* list = c.editor.lookupDataSet;
        const db::Field* key = list ? list->findField(c.editor.lookupKeyField) : nullptr;
        const db::Field* text = list ? list->findField(c.editor.lookupListField) : nullptr;
        // Items show the list field's text and carry the key as data, paired by row. An inactive
        // data set or a missing field leaves the list empty, and setModelData then leaves the cell
        // as it is.
        if (key && text && list->active()) {
            const auto both = list->columnValues(std::vector<int>{key->index(), text->index()});
            for (size_t p = 0; p < both[0].size(); ++p)
                e->addItem(both[1][p].toString(), both[0][p]);
        }
        return e;
    }
    case EditorKind::Memo:
        return new QPlainTextEdit(parent);
    case EditorKind::CheckBox:
    case EditorKind::Picture:
        return nullptr;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

// QTimeEdit and QDateEdit are QDateTimeEdits, so they are tested before it, and QLineEdit comes
// last. A time editor takes the time part of a time stamp. An empty date starts at today, and an
// empty time stamp at today's midnight in UTC. A non-editable list selects nothing when findData
// gives -1. Doubles get 15 significant digits, so 0.1 shows as "0.1".
void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QVariant v = index.data(ValueRole);
    if (auto* e = qobject_cast<QTimeEdit*>(editor)) {
        e->setTime(v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime());
    } else if (auto* e = qobject_cast<QDateEdit*>(editor)) {
        e->setDate(v.isNull() ? QDate::currentDate() : v.toDate());
    } else if (auto* e = qobject_cast<QDateTimeEdit*>(editor)) {
        e->setDateTime(v.isNull() ? QDateTime(QDate::currentDate(), QTime(0, 0), Qt::UTC) : v.toDateTime());
    } else if (auto* e = qobject_cast<QComboBox*>(editor)) {
        if (e->isEditable()) {
            e->setCurrentText(v.toString());
        } else {
            e->setCurrentIndex(e->findData(v));
        }
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(editor)) {
        e->setPlainText(v.toString());
    } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
        const QVariant text =
            v.typeId() == QMetaType::Double ? QVariant(QString::number(v.toDouble(), 'g', 15)) : v;
        e->setText(text.toString());
    }
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    // A date or time typed over the editor's whole text is its value once read, whatever commits the
    // cell (the focus leaving for another window, the view moving on): read first, and a text refused
    // (the user is told) leaves the cell as it was.
    if (qobject_cast<QDateTimeEdit*>(editor) && !pelmo::ui::readTypedText(*editor)) return;
    QVariant value;
    // A time keeps the date of the time stamp it edits, and a cell without one gets ZeroDate.
    // Typing 09:30 into an empty cell therefore stores 1899-12-30 09:30 UTC.
    if (auto* e = qobject_cast<QTimeEdit*>(editor)) {
        const QVariant old = index.data(ValueRole);
        const QDate date = old.typeId() == QMetaType::QDateTime && old.toDateTime().isValid()
                               ? old.toDateTime().date()
                               : ZeroDate;
        value = QDateTime(date, e->time(), Qt::UTC);
    } else if (auto* e = qobject_cast<QDateEdit*>(editor)) {
        value = e->date();
    } else if (auto* e = qobject_cast<QDateTimeEdit*>(editor)) {
        value = e->dateTime();
    } else if (auto* e = qobject_cast<QComboBox*>(editor)) {
        // A list with nothing chosen (the stored key is not in it) leaves the cell as it is.
        if (!e->isEditable() && e->currentIndex() < 0) return;
        // An editable list stores its typed text; a fixed list or lookup stores the chosen item's
        // data, which for a lookup is the key.
        value = e->isEditable() ? QVariant(e->currentText()) : e->currentData();
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(editor)) {
        value = e->toPlainText();
    } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
        value = e->text();
    } else {
        return;
    }
    model->setData(index, value, Qt::EditRole);
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    if (qobject_cast<QPlainTextEdit*>(editor)) {
        // A memo opens below its cell, as tall as a few lines.
        QRect r = option.rect;
        // The memo is six rows tall, but at least 100 pixels, and at least 240 pixels wide.
        r.setHeight(std::max(r.height() * 6, 100));
        r.setWidth(std::max(r.width(), 240));
        editor->setGeometry(r);
        return;
    }
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    if (qobject_cast<QAbstractSpinBox*>(editor)) {
        // Date and time editors are at least as wide as their text and arrows, within the rows, and
        // exactly as tall as their row.
        QRect r = editor->geometry();
        r.setWidth(std::max(r.width(), editor->sizeHint().width()));
        editor->setMinimumHeight(0);
        r.setHeight(option.rect.height());
        // If widening pushed the editor past the rows' right edge, it is moved back left, but its
        // left edge never goes below 0.
        if (const QWidget* rows = editor->parentWidget(); rows && r.right() > rows->width() - 1)
            r.moveRight(std::max(r.width() - 1, rows->width() - 1));
        editor->setGeometry(r);
    }
}

} // namespace grid
