#include "layout.h"

#include "expression.h"
#include "hooks.h"
#include "pipeline.h"
#include "template.h"

#include "platform/chart/chart.h"
#include "platform/db/dataset.h"
#include "platform/ui/formats.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QHash>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace report {

namespace {

// ---- Text measured at 1200 dpi ----

constexpr double kDpi = kTextDpi;

qint64 pixelsToUm(double px) { return qint64(std::llround(px * 25400.0 / kDpi)); }
double umToPixels(qint64 um) { return double(um) * kDpi / 25400.0; }

QString millimetres(qint64 um) {
    return QString::number(double(std::max<qint64>(0, um)) / 1000.0, 'f', 1);
}

class Measure {
public:
    Measure() : device_(1, 1, QImage::Format_RGB32) {
        const int dotsPerMetre = int(std::lround(kDpi / 0.0254));
        device_.setDotsPerMeterX(dotsPerMetre);
        device_.setDotsPerMeterY(dotsPerMetre);
    }

    QFont font(const FontDef& def) const {
        QFont f(drawnFontFamily(def.family));
        f.setPointSizeF(def.size);
        f.setBold(def.bold);
        f.setItalic(def.italic);
        f.setUnderline(def.underline);
        return f;
    }

    qint64 lineHeight(const FontDef& def) const {
        const QString key = fontKey(def);
        if (const auto it = heights_.constFind(key); it != heights_.constEnd()) return *it;
        const qint64 height = pixelsToUm(QFontMetricsF(font(def), &device_).lineSpacing());
        heights_.insert(key, height);
        return height;
    }

    // The text broken into lines that fit the width, at its own line breaks too. A long report
    // breaks the same few texts (a food's name, a unit) thousands of times: each is broken once.
    QStringList lines(const QString& text, const FontDef& def, qint64 width) const {
        QString key = fontKey(def);
        key += QString::number(width) + u'\x1f' + text;
        if (const auto it = broken_.constFind(key); it != broken_.constEnd()) return *it;
        if (broken_.size() >= kBrokenTexts) broken_.clear();
        return *broken_.insert(key, breakLines(text, def, width));
    }

private:
    static constexpr qsizetype kBrokenTexts = 8192;

    static QString fontKey(const FontDef& def) {
        return def.family + u'\x1f' + QString::number(def.size) + u'\x1f' + QChar(u'0' + def.bold) +
               QChar(u'0' + def.italic) + QChar(u'0' + def.underline) + u'\x1f';
    }

    QStringList breakLines(const QString& text, const FontDef& def, qint64 width) const {
        QString t = text;
        t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
        QStringList out;
        for (const QString& paragraph : t.split(u'\n')) {
            if (paragraph.isEmpty()) {
                out << QString();
                continue;
            }
            QTextLayout layout(paragraph, font(def), &device_);
            // A word wider than the line breaks where the line ends rather than running past it.
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(umToPixels(width));
                out << paragraph.mid(line.textStart(), line.textLength()).trimmed();
            }
            layout.endLayout();
        }
        return out;
    }

    QImage device_;
    mutable QHash<QString, qint64> heights_;
    mutable QHash<QString, QStringList> broken_;
};

// ---- Values as text ----

QString shown(const QVariant& value, const QString& picture) {
    if (!value.isValid() || value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::LongLong:
    case QMetaType::UInt: case QMetaType::ULongLong:
        return picture.isEmpty() ? QString::number(value.toDouble(), 'g', 15) : pelmo::ui::Formats::number(value.toDouble(), picture);
    case QMetaType::QDate:
        return pelmo::ui::Formats::date(value.toDate(), picture.isEmpty() ? QStringLiteral("yyyy-mm-dd") : picture);
    case QMetaType::QDateTime:
        return pelmo::ui::Formats::dateTime(value.toDateTime(),
                                            picture.isEmpty() ? QStringLiteral("yyyy-mm-dd hh:nn") : picture);
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return value.toString();
    }
}

bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isValid() != b.isValid()) return false;
    return !a.isValid() || a == b;
}

// ---- Blocks: what one band (or part of one) puts on the page ----

struct PendingTotal {
    size_t item;
    SystemVariableKind kind;
    QString picture;
};

struct FooterAsOf;

struct Block {
    qint64 height = 0;
    std::vector<DrawItem> items; // y from the block's top, x on the page
    std::vector<PendingTotal> totals;
    std::vector<qint64> cuts; // where a block taller than a page may be split (between lines)
    bool newPageBefore = false, newPageAfter = false;
    bool keepWithNext = false; // a group header: not left at the foot of a page without what follows
    std::vector<OutlineEntry> outline; // y from the block's top
    int opensGroup = -1, closesGroup = -1; // for headers printed again after a page break
    // The page footer as it reads while this block's row is current; null when it reads no row.
    std::shared_ptr<const FooterAsOf> footer;
    const Band* band = nullptr; // what it prints, to name it when it cannot be placed

    // The lowest point its items reach, which may lie below its height.
    qint64 reach() const {
        qint64 r = height;
        for (const DrawItem& item : items) r = std::max(r, item.box.y + item.box.height);
        return r;
    }
    // Takes item `i` of `from` (moved or resized as `item`) with the page total it carries.
    void take(const Block& from, size_t i, DrawItem item) {
        items.push_back(std::move(item));
        for (const PendingTotal& t : from.totals)
            if (t.item == i) totals.push_back({items.size() - 1, t.kind, t.picture});
    }
};

struct FooterAsOf {
    std::optional<Block> block; // nullopt: the footer's hook hid it
};

struct Cancelled {};

class Engine;

// Places blocks on pages, opening pages (with their header and footer) as they fill. Blocks are
// held while a keep is open, and a block kept with the next waits for it: then they go on as one
// when they fit, so an inner keep that fits on a page stays whole inside an outer one that does
// not.
class Pager {
public:
    Pager(Engine& engine, const ReportDef& def);

    void place(Block block);
    void beginKeep() { keeps_.emplace_back(); }
    void endKeep();
    void finish();
    Document& document() { return doc_; }
    void openPage();
    // A header printed again on each page its group goes on to.
    void addReprint(int id, std::function<std::optional<Block>()> header) { reprints_.emplace_back(id, std::move(header)); }

private:
    // A block, or a keep: what goes on together when it fits on a page.
    struct Unit {
        Block block;
        std::vector<Unit> kept;
        bool keep = false;
        qint64 height = 0;
    };

    void add(Unit unit);
    void placeUnits(std::vector<Unit>& units);
    void placeKeep(Unit& keep);
    // The least that must go on a page with units[i]: a block kept with the next with what
    // follows it; a keep whole (`whole`, when it fits on a page), else its own lead.
    qint64 lead(const std::vector<Unit>& units, size_t i, bool whole) const;
    static const Block* firstBlock(const Unit& unit);
    void prepare(const Block& first);
    void put(Block& block);
    void closePage();
    // Drops the page open, which holds nothing of the report's own: what it carries goes to the
    // foot of the page before it.
    void dropPage();
    void newPage() {
        closePage();
        openPage();
    }
    bool hasContent() const { return y_ > contentTop_; }
    // The pages laid out so far, those handed to the spool with them.
    int pageCount() const { return sent_ + int(doc_.pages.size()); }
    // Hands the pages held, every one closed, to the spool when there is one.
    void sendPages();
    qint64 room() const { return limit_ - y_; }
    qint64 capacity() const { return limit_ - contentTop_; }
    void placeNow(Block block);
    // The room a page footer takes, as it prints: `footer` as of a row, else as it read when the
    // page opened.
    qint64 footerReach(const FooterAsOf* footer) const;
    // Sets the page's room for `block`: above the page footer as it prints when the page ends on
    // it. A page footer that leaves nothing below the page header is refused.
    void roomFor(const Block& block);
    [[noreturn]] void refusePageBand(const Band& band, qint64 height, qint64 room) const;

    Engine& engine_;
    const ReportDef& def_;
    Document doc_;
    int sent_ = 0; // the pages handed to the spool
    bool open_ = false;
    bool breakPending_ = false;
    qint64 y_ = 0, contentTop_ = 0, limit_ = 0;
    qint64 bottom_ = 0;    // the bottom margin's top
    qint64 headerEnd_ = 0; // below the page header
    // The page footer as it read when the page opened: what it prints when no row is placed on
    // the page, and all it prints when it reads no row.
    std::optional<Block> openingFooter_;
    std::vector<std::vector<Unit>> keeps_; // the keeps open, innermost last
    std::vector<Unit> waiting_;            // blocks kept with what has not come yet
    bool glued_ = false;                   // the last block placed was kept with the next
    std::shared_ptr<const FooterAsOf> footer_; // as of the last row placed on the page
    std::vector<std::pair<int, std::function<std::optional<Block>()>>> reprints_;
    std::vector<int> openGroups_;
    std::vector<std::pair<size_t, PendingTotal>> totals_; // by page
    bool reprinting_ = false;
    // Whether the page open shows anything besides its header, footer and the group headers
    // printed again at its top: blank room alone does not count.
    bool drawn_ = false;
};

// The running values of a body's calculated fields.
struct Calc {
    const Component* component = nullptr;
    int slot = -1;
    int resetGroup = -1; // -1: the whole report
    const Expression* expression = nullptr;
    Pipeline* pipeline = nullptr;
    int field = -1;
    // Reads variables or calculated fields: takes the row's value once the row's band (its
    // sub-reports included) has worked them out.
    bool afterRow = false;
    double sum = 0, min = 0, max = 0;
    int count = 0, values = 0;

    void reset() {
        sum = min = max = 0;
        count = values = 0;
    }
    QVariant value() const {
        switch (component->calc) {
        case CalcKind::Count: return double(count);
        case CalcKind::Sum: return values ? QVariant(sum) : QVariant();
        case CalcKind::Avg: return values ? QVariant(sum / values) : QVariant();
        case CalcKind::Min: return values ? QVariant(min) : QVariant();
        case CalcKind::Max: return values ? QVariant(max) : QVariant();
        }
        return {};
    }
};

class BandHookContext;

class Engine : public ExpressionNames, public ExpressionValues {
public:
    Engine(const ReportDef& def, Pipelines& pipelines, const Hooks& hooks, const LayoutOptions& options)
        : def_(def), pipelines_(pipelines), hooks_(hooks), options_(options), pager_(*this, def) {
        printTime_ = options.printTime.isValid() ? options.printTime : QDateTime::currentDateTime();
        collectNames(def.body);
        compileBody(def.body);
        footerReadsRows_ = readsRows(pageFooter());
    }

    Document run();

    // ---- ExpressionNames ----
    int field(const QString& pipeline, const QString& field) const override {
        Pipeline* p = pipelines_.find(pipeline);
        const int index = p ? p->fieldIndex(field) : -1;
        if (index < 0) return -1;
        for (size_t i = 0; i < fields_.size(); ++i)
            if (fields_[i].first == p && fields_[i].second == index) return int(i);
        fields_.emplace_back(p, index);
        return int(fields_.size() - 1);
    }
    int component(const QString& name) const override {
        const auto it = componentSlots_.find(name.toCaseFolded());
        return it == componentSlots_.end() ? -1 : it->second;
    }
    // ---- ExpressionValues ----
    QVariant field(int slot) const override { return fields_[size_t(slot)].first->value(fields_[size_t(slot)].second); }
    QVariant component(int slot) const override { return values_[size_t(slot)]; }
    QDateTime printTime() const override { return printTime_; }

    QVariant fieldValue(const QString& pipeline, const QString& field) const {
        Pipeline* p = pipelines_.find(pipeline);
        const int index = p ? p->fieldIndex(field) : -1;
        return index < 0 ? QVariant() : p->value(index);
    }
    QVariant componentValue(const QString& name) const {
        const int slot = component(name);
        return slot < 0 ? QVariant() : values_[size_t(slot)];
    }

    // A band as a block, after its band hook; nullopt when it does not print.
    std::optional<Block> bandBlock(const Band* band, qint64 left);
    const Band* pageHeader() const { return def_.body.band(BandKind::PageHeader); }
    const Band* pageFooter() const { return def_.body.band(BandKind::PageFooter); }
    // The page footer as it would print now, for a page that ends on the row now current; null
    // when what it shows depends on no row.
    std::shared_ptr<const FooterAsOf> footerAsOfNow() {
        if (!footerReadsRows_) return nullptr;
        auto footer = std::make_shared<FooterAsOf>();
        footer->block = bandBlock(pageFooter(), micrometres(def_.page.margins.left));
        return footer;
    }
    bool pageStarted(int page) { return !options_.progress || options_.progress(page); }
    PageSpool* spool() const { return options_.spool; }

private:
    void collectNames(const ReportBody& body);
    void compileBody(const ReportBody& body);
    // Whether the expression reads variables or calculated fields.
    bool readsComponents(const QString& text) const;
    // Whether what the band prints may change from row to row.
    static bool readsRows(const Band* band);
    const Expression& compiled(const QString& text) {
        auto it = expressions_.find(text);
        if (it == expressions_.end()) it = expressions_.emplace(text, Expression::compile(text, *this)).first;
        return it->second;
    }
    // The value of `owner`'s expression (a component's, a group's) on this row; a value of the wrong
    // kind met here is said with whose expression met it.
    QVariant evaluated(const QString& text, const QString& owner) {
        return evaluated(compiled(text), text, owner);
    }
    QVariant evaluated(const Expression& expression, const QString& text, const QString& owner) const {
        try {
            return expression.evaluate(*this);
        } catch (const ExpressionError& e) {
            throw TemplateError(def_.name, QStringLiteral("the expression \"%1\" is wrong: %2, at %3")
                                               .arg(text.left(80), e.text(), owner));
        }
    }
    void runBody(const ReportBody& body, qint64 left, int level);
    // Places a band, flowing the sub-reports inside it in their places: what lies above a
    // sub-report is worked out and placed before it runs, what lies below after. `mark` sets what
    // the band's first and last blocks carry (the group they open or close, the outline entry); a
    // band that does not print still carries it, in an empty block.
    using Mark = std::function<void(Block& block, bool first, bool last)>;
    void emitBand(const Band* band, qint64 left, int level, const Mark& mark = {});
    // Runs the band's hook; false when the band does not print.
    bool bandPrints(const Band* band, BandHookContext& context);
    // The components of a band between `from` and `from + height`, as a block of that height
    // (more when a memo in it stretches).
    Block partBlock(const Band& band, std::vector<const Component*> components, qint64 left, qint64 from,
                    qint64 height, BandHookContext& context);
    // Runs the component's print hook; whether it shows.
    bool shows(const Component& c, BandHookContext& context);
    // Adds the component's items; for a stretching memo returns where its last line ends.
    std::optional<qint64> addComponent(Block& block, const Component& c, qint64 left, qint64 shift,
                                       BandHookContext& context, bool stretching);
    void addRow(std::vector<Calc>& calcs, bool afterRow);
    DrawItem textItem(const Component& c, qint64 left, qint64 shift, const QString& text, const QVariant& raw = {});
    std::shared_ptr<chart::Chart> chartFor(const Component& c);

    const ReportDef& def_;
    Pipelines& pipelines_;
    const Hooks& hooks_;
    const LayoutOptions& options_;
    Measure measure_;
    Pager pager_;
    QDateTime printTime_;
    mutable std::vector<std::pair<Pipeline*, int>> fields_;
    std::map<QString, int> componentSlots_;
    std::vector<QVariant> values_;
    std::map<QString, Expression> expressions_;
    std::map<const ReportBody*, std::vector<Calc>> calcs_;
    // The data sets whose rows a body around the one running now is walking.
    std::set<const db::DataSet*> walking_;
    int nextGroupId_ = 0;
    bool footerReadsRows_ = false;
};

class BandHookContext : public BandContext {
public:
    explicit BandHookContext(const Engine& engine) : engine_(engine) {}
    QVariant fieldValue(const QString& pipeline, const QString& field) const override {
        return engine_.fieldValue(pipeline, field);
    }
    QVariant componentValue(const QString& component) const override { return engine_.componentValue(component); }
    void setBandVisible(bool visible) override { bandVisible = visible; }
    void setVisible(const QString& component, bool visible) override { visibility[component.toCaseFolded()] = visible; }
    void setText(const QString& component, const QString& text) override { texts[component.toCaseFolded()] = text; }

    bool bandVisible = true;
    std::map<QString, bool> visibility;
    std::map<QString, QString> texts;

private:
    const Engine& engine_;
};

// ---- Pager ----

Pager::Pager(Engine& engine, const ReportDef& def) : engine_(engine), def_(def) {}

void Pager::openPage() {
    Page page;
    page.width = micrometres(def_.page.width());
    page.height = micrometres(def_.page.height());
    page.orientation = def_.page.orientation;
    // A page mostly holds about what the one before it did: room made once, not moved up to it.
    if (!doc_.pages.empty()) page.items.reserve(doc_.pages.back().items.size());
    // The pages before it are done but for their page counts, which the spool fills in later.
    sendPages();
    doc_.pages.push_back(std::move(page));
    open_ = true;
    breakPending_ = false;
    footer_.reset();
    if (!engine_.pageStarted(pageCount())) throw Cancelled{};
    y_ = micrometres(def_.page.margins.top);
    bottom_ = doc_.pages.back().height - micrometres(def_.page.margins.bottom);
    const qint64 left = micrometres(def_.page.margins.left);
    const Band* footer = engine_.pageFooter();
    openingFooter_.reset();
    if (footer && footer->visible) openingFooter_ = engine_.bandBlock(footer, left);
    // The page header and footer as they print, stretched: together they must leave the page
    // some room, or one of them would print past the bottom margin. The one that stretched past
    // its design is named.
    std::optional<Block> header = engine_.bandBlock(engine_.pageHeader(), left);
    const qint64 headerHeight = header ? header->reach() : 0;
    const qint64 footerHeight = footerReach(nullptr);
    if (headerHeight + footerHeight > bottom_ - y_) {
        if (!header || (footerHeight > 0 && footerHeight > micrometres(footer->height)))
            refusePageBand(*footer, footerHeight, bottom_ - y_ - headerHeight);
        refusePageBand(*header->band, headerHeight, bottom_ - y_ - footerHeight);
    }
    limit_ = bottom_ - footerHeight;
    if (header) put(*header);
    headerEnd_ = y_;
    contentTop_ = y_;
    // The headers of the groups that go on onto this page.
    reprinting_ = true;
    for (const auto& [id, header] : reprints_)
        if (std::find(openGroups_.begin(), openGroups_.end(), id) != openGroups_.end())
            if (std::optional<Block> block = header()) put(*block);
    reprinting_ = false;
    contentTop_ = y_;
    drawn_ = false;
}

void Pager::closePage() {
    if (!open_) return;
    const Band* footer = engine_.pageFooter();
    if (footer && footer->visible) {
        std::optional<Block> block = footer_ ? footer_->block : std::move(openingFooter_);
        if (block) {
            y_ = bottom_ - block->reach();
            put(*block);
        }
    }
    openingFooter_.reset();
    open_ = false;
}

qint64 Pager::footerReach(const FooterAsOf* footer) const {
    if (footer) return footer->block ? footer->block->reach() : 0;
    return openingFooter_ ? openingFooter_->reach() : 0;
}

void Pager::roomFor(const Block& block) {
    const FooterAsOf* footer = block.footer ? block.footer.get() : footer_.get();
    const qint64 height = footerReach(footer);
    if (height > bottom_ - headerEnd_) refusePageBand(*engine_.pageFooter(), height, bottom_ - headerEnd_);
    limit_ = bottom_ - height;
}

void Pager::refusePageBand(const Band& band, qint64 height, qint64 room) const {
    throw TemplateError(
        def_.name, QStringLiteral("a %1 of %2 mm does not fit in the %3 mm a page has for it %4: it "
                                  "would print cut")
                       .arg(bandKindWords(band.kind), millimetres(height), millimetres(room),
                            band.kind == BandKind::PageHeader ? QStringLiteral("above its page footer")
                                                              : QStringLiteral("below its page header")));
}

void Pager::sendPages() {
    PageSpool* spool = engine_.spool();
    if (!spool) return;
    for (Page& page : doc_.pages) spool->add(std::move(page));
    sent_ += int(doc_.pages.size());
    doc_.pages.clear();
}

void Pager::dropPage() {
    const size_t dropped = size_t(pageCount()) - 1;
    std::erase_if(totals_, [dropped](const auto& total) { return total.first == dropped; });
    for (OutlineEntry& entry : doc_.outline)
        if (entry.page == int(dropped)) {
            entry.page = int(dropped) - 1;
            entry.y = limit_;
        }
    doc_.pages.pop_back();
    open_ = false;
}

void Pager::put(Block& block) {
    // A text with nothing in it (an empty label, a null field's) shows no more than blank room;
    // one that a page number fills in later does.
    for (size_t i = 0; i < block.items.size() && !drawn_; ++i) {
        const DrawItem& item = block.items[i];
        drawn_ = item.kind != ItemKind::Text || item.back.isValid() || !item.text.trimmed().isEmpty() ||
                 std::any_of(block.totals.begin(), block.totals.end(),
                             [i](const PendingTotal& total) { return total.item == i; });
    }
    Page& page = doc_.pages.back();
    const size_t first = page.items.size();
    // A block is placed once: its items move onto the page.
    for (DrawItem& item : block.items) {
        item.box.y += y_;
        page.items.push_back(std::move(item));
    }
    for (PendingTotal total : block.totals) {
        total.item += first;
        totals_.emplace_back(size_t(pageCount()) - 1, total);
    }
    for (OutlineEntry entry : block.outline) {
        entry.page = pageCount() - 1;
        entry.y += y_;
        doc_.outline.push_back(entry);
    }
    if (!reprinting_) {
        if (block.opensGroup >= 0) openGroups_.push_back(block.opensGroup);
        if (block.closesGroup >= 0) std::erase(openGroups_, block.closesGroup);
    }
    if (block.footer) footer_ = block.footer;
    y_ += block.height;
}

void Pager::place(Block block) {
    if (!block.footer) block.footer = engine_.footerAsOfNow();
    // Nothing held and nothing to wait for: the way most rows go.
    if (keeps_.empty() && waiting_.empty() && !block.keepWithNext) {
        placeNow(std::move(block));
        return;
    }
    Unit unit;
    unit.height = block.height;
    unit.block = std::move(block);
    add(std::move(unit));
}

void Pager::add(Unit unit) {
    if (!keeps_.empty()) {
        keeps_.back().push_back(std::move(unit));
        return;
    }
    const bool waits = !unit.keep && unit.block.keepWithNext;
    waiting_.push_back(std::move(unit));
    if (waits) return;
    std::vector<Unit> units = std::move(waiting_);
    waiting_.clear();
    placeUnits(units);
}

void Pager::endKeep() {
    std::vector<Unit> kept = std::move(keeps_.back());
    keeps_.pop_back();
    if (kept.empty()) return;
    Unit unit;
    unit.keep = true;
    for (const Unit& u : kept) unit.height += u.height;
    unit.kept = std::move(kept);
    add(std::move(unit));
}

const Block* Pager::firstBlock(const Unit& unit) {
    if (!unit.keep) return &unit.block;
    return unit.kept.empty() ? nullptr : firstBlock(unit.kept.front());
}

qint64 Pager::lead(const std::vector<Unit>& units, size_t i, bool whole) const {
    const Unit& unit = units[i];
    if (unit.keep) return whole && unit.height <= capacity() ? unit.height : lead(unit.kept, 0, false);
    if (unit.block.keepWithNext && i + 1 < units.size()) return unit.block.height + lead(units, i + 1, whole);
    return unit.block.height;
}

void Pager::prepare(const Block& first) {
    if (!open_ || breakPending_ || (first.newPageBefore && hasContent())) newPage();
}

void Pager::placeUnits(std::vector<Unit>& units) {
    for (size_t i = 0; i < units.size(); ++i) {
        Unit& unit = units[i];
        if (unit.keep) {
            placeKeep(unit);
            continue;
        }
        const bool glues = unit.block.keepWithNext && i + 1 < units.size();
        if (glues) {
            prepare(unit.block);
            qint64 need = lead(units, i, true);
            if (need > capacity()) need = lead(units, i, false);
            if (need > room() && hasContent() && need <= capacity()) newPage();
        }
        placeNow(std::move(unit.block));
        glued_ = glues;
    }
}

void Pager::placeKeep(Unit& keep) {
    const Block* first = firstBlock(keep);
    if (!first) return;
    prepare(*first);
    // Whole on this page, else whole on the next, else its parts as they come. A keep that a
    // header before it is kept with stays with that header: together they did not fit on a page.
    if (!glued_ && keep.height > room() && hasContent() && keep.height <= capacity()) newPage();
    placeUnits(keep.kept);
}

namespace {

// Shapes and lines (a frame, a rule beside a memo) run on across a split; everything else that
// a split would cross goes on whole with the rest.
bool runsAcross(const DrawItem& item) {
    return item.kind == ItemKind::Shape || item.kind == ItemKind::Line;
}

// Where a block may be split to fit `room`: the lowest line end within it that leaves the rest
// something to show (a line of another size, a picture or a chart that runs across it goes on
// with the rest), and how far the rest moves up: to that line end or to the top of the first
// item running across it.
std::optional<std::pair<qint64, qint64>> splitPoint(const Block& block, qint64 room) {
    for (auto cut = block.cuts.rbegin(); cut != block.cuts.rend(); ++cut) {
        if (*cut <= 0 || *cut > room) continue;
        qint64 rise = *cut;
        for (const DrawItem& item : block.items)
            if (!runsAcross(item) && item.box.y < *cut && item.box.y + item.box.height > *cut)
                rise = std::min(rise, item.box.y);
        if (rise > 0) return std::pair{*cut, rise};
    }
    return std::nullopt;
}

} // namespace

void Pager::placeNow(Block block) {
    prepare(block);
    roomFor(block);
    if (block.reach() > room() && hasContent()) {
        newPage();
        roomFor(block);
    }
    // Taller than what is left of an empty page: split between lines. What cannot be split there
    // is not printed cut: the page has less room than the design gave it (a page header that
    // stretched, the group headers printed again above it).
    const auto refuse = [&](qint64 height) {
        throw TemplateError(def_.name,
                            QStringLiteral("a %1 of %2 mm does not fit in the %3 mm a page has for it below its "
                                           "page header and the group headers printed again on it: it would "
                                           "print cut")
                                .arg(block.band ? bandKindWords(block.band->kind) : QStringLiteral("band"), millimetres(height),
                                     millimetres(room())));
    };
    while (block.height > room()) {
        const std::optional<std::pair<qint64, qint64>> split = splitPoint(block, room());
        if (!split) refuse(block.height);
        const auto [cut, rise] = *split;
        Block part, rest;
        part.height = cut;
        rest.height = block.height - rise;
        part.footer = rest.footer = block.footer;
        part.band = rest.band = block.band;
        rest.newPageAfter = block.newPageAfter;
        rest.closesGroup = block.closesGroup;
        part.opensGroup = block.opensGroup;
        part.outline = block.outline;
        for (size_t i = 0; i < block.items.size(); ++i) {
            DrawItem item = block.items[i];
            const qint64 bottom = item.box.y + item.box.height;
            if (runsAcross(item) && item.box.y < cut && bottom > cut) {
                DrawItem below = item;
                item.box.height = cut - item.box.y;
                part.take(block, i, std::move(item));
                below.box.y = cut - rise;
                below.box.height = bottom - cut;
                rest.take(block, i, std::move(below));
            } else if (bottom <= cut) {
                part.take(block, i, std::move(item));
            } else {
                item.box.y -= rise;
                rest.take(block, i, std::move(item));
            }
        }
        for (qint64 c : block.cuts)
            if (c > cut) rest.cuts.push_back(c - rise);
        put(part);
        newPage();
        block = std::move(rest);
        roomFor(block);
    }
    // Nor are items reaching below their band.
    if (block.reach() > room()) refuse(block.reach());
    put(block);
    if (block.newPageAfter) breakPending_ = true;
    glued_ = false;
}

void Pager::finish() {
    while (!keeps_.empty()) endKeep();
    if (!waiting_.empty()) {
        std::vector<Unit> units = std::move(waiting_);
        waiting_.clear();
        placeUnits(units);
    }
    // A report never ends with a page of blank room (what a band below a sub-report that ran over
    // many pages leaves, say): the last page is one that shows something of it, unless it has
    // only the one.
    if (open_ && !drawn_ && pageCount() > 1) dropPage();
    else closePage();
    // Page numbers and counts, now that every page is known.
    const int count = pageCount();
    for (const auto& [page, total] : totals_) {
        QString text;
        switch (total.kind) {
        case SystemVariableKind::PageNumber: text = QString::number(page + 1); break;
        case SystemVariableKind::PageCount: text = QString::number(count); break;
        default: text = QStringLiteral("Page %1 of %2").arg(page + 1).arg(count); break;
        }
        if (int(page) < sent_) engine_.spool()->fill(int(page), total.item, text);
        else doc_.pages[page - size_t(sent_)].items[total.item].text = text;
    }
    sendPages();
}

// ---- Engine ----

void Engine::collectNames(const ReportBody& body) {
    for (const Band& band : body.bands)
        for (const Component& c : band.components) {
            if (c.kind == ComponentKind::Variable || c.kind == ComponentKind::CalcField) {
                componentSlots_[c.name.toCaseFolded()] = int(values_.size());
                values_.emplace_back();
            }
            if (c.subReport) collectNames(*c.subReport);
        }
}

void Engine::compileBody(const ReportBody& body) {
    for (const Group& g : body.groups) {
        compiled(g.breakOn);
        if (!g.outline.isEmpty()) compiled(g.outline);
    }
    std::vector<Calc>& calcs = calcs_[&body];
    for (const Band& band : body.bands)
        for (const Component& c : band.components) {
            if (c.kind == ComponentKind::CalcField) {
                Calc calc;
                calc.component = &c;
                calc.slot = component(c.name);
                for (size_t g = 0; g < body.groups.size(); ++g)
                    if (body.groups[g].name.compare(c.resetGroup, Qt::CaseInsensitive) == 0 && !c.resetGroup.isEmpty())
                        calc.resetGroup = int(g);
                if (c.field.isEmpty()) {
                    calc.expression = &compiled(c.expression);
                    calc.afterRow = readsComponents(c.expression);
                } else {
                    calc.pipeline = pipelines_.find(c.pipeline);
                    calc.field = calc.pipeline ? calc.pipeline->fieldIndex(c.field) : -1;
                }
                calcs.push_back(calc);
            }
            if (c.kind == ComponentKind::Variable && c.valueHook.isEmpty()) compiled(c.expression);
            for (const ChartPointDef& p : c.points) compiled(p.expression);
            if (c.subReport) compileBody(*c.subReport);
        }
}

bool Engine::readsComponents(const QString& text) const {
    class Reader : public ExpressionNames {
    public:
        explicit Reader(const Engine& engine) : engine_(engine) {}
        int field(const QString& pipeline, const QString& field) const override { return engine_.field(pipeline, field); }
        int component(const QString& name) const override {
            const int slot = engine_.component(name);
            reads = reads || slot >= 0;
            return slot;
        }
        mutable bool reads = false;

    private:
        const Engine& engine_;
    };
    const Reader reader(*this);
    Expression::compile(text, reader);
    return reader.reads;
}

bool Engine::readsRows(const Band* band) {
    if (!band || !band->visible) return false;
    if (!band->beforePrint.isEmpty()) return true;
    for (const Component& c : band->components) {
        if (!c.printHook.isEmpty()) return true;
        switch (c.kind) {
        case ComponentKind::DataText: case ComponentKind::DataMemo: case ComponentKind::DataImage:
        case ComponentKind::CalcField: case ComponentKind::Variable: case ComponentKind::Chart:
            return true;
        default: break;
        }
    }
    return false;
}

DrawItem Engine::textItem(const Component& c, qint64 left, qint64 shift, const QString& text, const QVariant& raw) {
    DrawItem item;
    item.kind = ItemKind::Text;
    item.box = {left + micrometres(c.rect.x()), shift + micrometres(c.rect.y()), micrometres(c.rect.width()),
                micrometres(c.rect.height())};
    item.text = text;
    item.font = c.font;
    item.colour = c.textColour;
    item.back = c.backColour;
    item.hAlign = c.hAlign;
    item.vAlign = c.vAlign;
    item.wrap = c.wordWrap;
    item.raw = raw;
    return item;
}

namespace {

// Colours for series and points that bring none, distinct from one another.
const QColor kChartColours[] = {QColor(255, 0, 0),   QColor(0, 128, 0),   QColor(255, 255, 0), QColor(0, 0, 255),
                                QColor(255, 0, 255), QColor(0, 128, 128), QColor(255, 128, 0), QColor(128, 0, 128),
                                QColor(0, 255, 0),   QColor(128, 0, 0),   QColor(0, 0, 128),   QColor(128, 128, 0),
                                QColor(0, 255, 255), QColor(128, 128, 128)};

// The first of the chart colours not in `used`, taken into it; they go round again when all are.
QColor freeColour(std::vector<QColor>& used) {
    for (const QColor& c : kChartColours)
        if (std::find(used.begin(), used.end(), c) == used.end()) {
            used.push_back(c);
            return c;
        }
    const QColor again = kChartColours[used.size() % std::size(kChartColours)];
    used.push_back(again);
    return again;
}

// Each point of a chart made from points, and each series a hook adds, told apart by colour:
// a point without a colour of its own takes one no other point has, a series that repeats an
// earlier one's colour one no series has. A series with nothing to show or name (the one a hook
// left as it found it) goes, and a legend that would name nothing is not drawn.
void distinguish(chart::Chart& chart) {
    for (int i = chart.seriesCount() - 1; i >= 0 && chart.seriesCount() > 1; --i)
        if (chart.series(i).count() == 0 && chart.series(i).legendText().isEmpty()) chart.removeSeries(i);
    std::vector<QColor> used;
    for (int i = 0; i < chart.seriesCount(); ++i) used.push_back(chart.series(i).colour());
    for (int i = 1; i < chart.seriesCount(); ++i) {
        chart::Series& s = chart.series(i);
        for (int j = 0; j < i; ++j)
            if (chart.series(j).colour() == s.colour()) {
                s.setColour(freeColour(used));
                break;
            }
    }
    bool named = false;
    for (int i = 0; i < chart.seriesCount(); ++i) named = named || !chart.series(i).legendText().isEmpty();
    const bool pie = chart.seriesCount() > 0 && chart.series(0).kind() == chart::SeriesKind::Pie;
    if (!pie && !named) {
        chart::Legend legend = chart.legend();
        legend.visible = false;
        chart.setLegend(legend);
    }
}

} // namespace

std::shared_ptr<chart::Chart> Engine::chartFor(const Component& c) {
    auto made = std::make_shared<chart::Chart>();
    if (!c.chartTitle.isEmpty()) made->setTitleText(c.chartTitle);
    chart::Series& series = made->addSeries(c.chart == ChartKind::Pie ? chart::SeriesKind::Pie : chart::SeriesKind::Bar);
    std::vector<QColor> used;
    for (const ChartPointDef& p : c.points)
        if (p.colour.isValid()) used.push_back(p.colour);
    for (const ChartPointDef& p : c.points) {
        const QVariant v = evaluated(p.expression, QStringLiteral("%1, point \"%2\"").arg(c.name, p.label));
        const QColor colour = p.colour.isValid() ? p.colour : freeColour(used);
        if (v.isValid()) series.add(v.toDouble(), p.label, colour);
        else series.addNull(p.label);
    }
    if (!c.chartHook.isEmpty()) {
        BandHookContext context(*this);
        (*hooks_.chartHook(c.chartHook))(*made, context);
    }
    distinguish(*made);
    return made;
}

bool Engine::shows(const Component& c, BandHookContext& context) {
    if (!c.printHook.isEmpty()) (*hooks_.bandHook(c.printHook))(context);
    if (context.visibility.empty()) return c.visible;
    const auto it = context.visibility.find(c.name.toCaseFolded());
    return it != context.visibility.end() ? it->second : c.visible;
}

std::optional<qint64> Engine::addComponent(Block& block, const Component& c, qint64 left, qint64 shift,
                                           BandHookContext& context, bool stretching) {
    if (!shows(c, context)) return std::nullopt;
    const auto textBy = context.texts.empty() ? context.texts.end() : context.texts.find(c.name.toCaseFolded());
    auto text = [&](const QString& own) { return textBy != context.texts.end() ? textBy->second : own; };
    const Box box{left + micrometres(c.rect.x()), shift + micrometres(c.rect.y()), micrometres(c.rect.width()),
                  micrometres(c.rect.height())};
    switch (c.kind) {
    case ComponentKind::Label: block.items.push_back(textItem(c, left, shift, text(c.text))); break;
    case ComponentKind::DataText: {
        const QVariant v = fieldValue(c.pipeline, c.field);
        block.items.push_back(textItem(c, left, shift, text(shown(v, c.picture)), v));
        break;
    }
    case ComponentKind::Memo:
    case ComponentKind::DataMemo: {
        const QString own = c.kind == ComponentKind::Memo ? c.text : fieldValue(c.pipeline, c.field).toString();
        const QString t = text(own);
        // In a band of fixed height a memo keeps its own height too.
        if (!c.stretch || !stretching) {
            DrawItem item = textItem(c, left, shift, t);
            item.wrap = c.wordWrap;
            block.items.push_back(item);
            break;
        }
        // A stretching memo: a line each, so that the band can be split between them.
        const qint64 line = measure_.lineHeight(c.font);
        const QStringList lines = measure_.lines(t, c.font, box.width);
        for (int i = 0; i < lines.size(); ++i) {
            DrawItem item = textItem(c, left, shift, lines[i]);
            item.box.y = box.y + i * line;
            item.box.height = line;
            item.wrap = false;
            block.items.push_back(item);
            block.cuts.push_back(item.box.y + line);
        }
        return box.y + qint64(lines.size()) * line;
    }
    case ComponentKind::Image:
    case ComponentKind::DataImage: {
        DrawItem item;
        item.kind = ItemKind::Image;
        item.box = box;
        item.jpeg = c.kind == ComponentKind::Image ? c.image : fieldValue(c.pipeline, c.field).toByteArray();
        if (!item.jpeg.isEmpty()) block.items.push_back(item);
        break;
    }
    case ComponentKind::Shape:
    case ComponentKind::Line: {
        DrawItem item;
        item.kind = c.kind == ComponentKind::Shape ? ItemKind::Shape : ItemKind::Line;
        item.box = box;
        item.shape = c.shape;
        item.pen = c.penColour;
        item.penWidth = micrometres(c.penWidth);
        item.brush = c.brushColour;
        item.vertical = c.vertical;
        block.items.push_back(item);
        break;
    }
    case ComponentKind::SystemVariable: {
        QString t;
        switch (c.systemVariable) {
        case SystemVariableKind::PrintDate:
            t = pelmo::ui::Formats::date(printTime_.date(), c.picture.isEmpty() ? QStringLiteral("mmmm d, yyyy") : c.picture);
            break;
        case SystemVariableKind::PrintTime:
            t = pelmo::ui::Formats::time(printTime_.time(), c.picture.isEmpty() ? QStringLiteral("h:nn AM/PM") : c.picture);
            break;
        case SystemVariableKind::PrintDateTime:
            t = pelmo::ui::Formats::dateTime(printTime_, c.picture.isEmpty() ? QStringLiteral("mmmm d, yyyy h:nn AM/PM") : c.picture);
            break;
        default:
            block.totals.push_back({block.items.size(), c.systemVariable, c.picture});
            break;
        }
        block.items.push_back(textItem(c, left, shift, text(t)));
        break;
    }
    case ComponentKind::CalcField: {
        const QVariant v = values_[size_t(component(c.name))];
        block.items.push_back(textItem(c, left, shift, text(shown(v, c.picture)), v));
        break;
    }
    case ComponentKind::Variable: {
        const int slot = component(c.name);
        values_[size_t(slot)] = c.valueHook.isEmpty() ? evaluated(c.expression, c.name)
                                                      : (*hooks_.valueHook(c.valueHook))(context);
        block.items.push_back(textItem(c, left, shift, text(shown(values_[size_t(slot)], c.picture)), values_[size_t(slot)]));
        break;
    }
    case ComponentKind::Chart: {
        DrawItem item;
        item.kind = ItemKind::Chart;
        item.box = box;
        item.chart = chartFor(c);
        block.items.push_back(item);
        break;
    }
    case ComponentKind::SubReport: break; // flowed by emitBand
    }
    return std::nullopt;
}

bool Engine::bandPrints(const Band* band, BandHookContext& context) {
    if (!band || !band->visible) return false;
    if (!band->beforePrint.isEmpty()) (*hooks_.bandHook(band->beforePrint))(context);
    return context.bandVisible;
}

Block Engine::partBlock(const Band& band, std::vector<const Component*> components, qint64 left, qint64 from,
                        qint64 height, BandHookContext& context) {
    Block block;
    block.height = height;
    block.band = &band;
    // Components below a stretching memo move down by what it grew.
    std::stable_sort(components.begin(), components.end(),
                     [](const Component* a, const Component* b) { return a->rect.y() < b->rect.y(); });
    std::vector<std::pair<qint64, qint64>> grown; // a memo's bottom as designed, and how far it moved
    for (const Component* c : components) {
        qint64 moved = 0;
        for (const auto& [bottom, by] : grown)
            if (micrometres(c->rect.y()) >= bottom) moved = std::max(moved, by);
        if (const std::optional<qint64> reached = addComponent(block, *c, left, moved - from, context, band.stretch)) {
            const qint64 bottom = micrometres(c->rect.bottom());
            const qint64 by = std::max(moved, *reached + from - bottom);
            grown.emplace_back(bottom, by);
            block.height = std::max(block.height, height + by);
        }
    }
    std::sort(block.cuts.begin(), block.cuts.end());
    return block;
}

std::optional<Block> Engine::bandBlock(const Band* band, qint64 left) {
    BandHookContext context(*this);
    if (!bandPrints(band, context)) return std::nullopt;
    std::vector<const Component*> all;
    for (const Component& c : band->components) all.push_back(&c);
    Block block = partBlock(*band, std::move(all), left, 0, micrometres(band->height), context);
    block.newPageBefore = band->newPageBefore;
    block.newPageAfter = band->newPageAfter;
    return block;
}

void Engine::emitBand(const Band* band, qint64 left, int level, const Mark& mark) {
    BandHookContext context(*this);
    if (!bandPrints(band, context)) {
        if (!mark) return;
        Block block;
        mark(block, true, true);
        pager_.place(std::move(block));
        return;
    }
    // The band in parts: above the first sub-report, between each and the next, below the last;
    // a component belongs to the part above the first sub-report that ends below its top. A
    // sub-report that does not show takes no room.
    std::vector<const Component*> subs;
    for (const Component& c : band->components)
        if (c.kind == ComponentKind::SubReport) subs.push_back(&c);
    std::sort(subs.begin(), subs.end(), [](const Component* a, const Component* b) { return a->rect.y() < b->rect.y(); });
    std::vector<std::vector<const Component*>> parts(subs.size() + 1);
    for (const Component& c : band->components) {
        if (c.kind == ComponentKind::SubReport) continue;
        size_t part = 0;
        while (part < subs.size() && micrometres(c.rect.y()) >= micrometres(subs[part]->rect.bottom())) ++part;
        if (parts[part].empty()) parts[part].reserve(band->components.size());
        parts[part].push_back(&c);
    }
    if (band->keepTogether && !subs.empty()) pager_.beginKeep();
    for (size_t i = 0; i <= subs.size(); ++i) {
        const qint64 from = i == 0 ? 0 : micrometres(subs[i - 1]->rect.bottom());
        const qint64 to = i < subs.size() ? micrometres(subs[i]->rect.y()) : micrometres(band->height);
        Block block = partBlock(*band, std::move(parts[i]), left, from, std::max<qint64>(0, to - from), context);
        const bool first = i == 0, last = i == subs.size();
        if (first) block.newPageBefore = band->newPageBefore;
        if (last) block.newPageAfter = band->newPageAfter;
        if (mark && (first || last)) mark(block, first, last);
        pager_.place(std::move(block));
        if (!last && shows(*subs[i], context))
            runBody(*subs[i]->subReport, left + micrometres(subs[i]->rect.x()), level + 1);
    }
    if (band->keepTogether && !subs.empty()) pager_.endKeep();
}

void Engine::addRow(std::vector<Calc>& calcs, bool afterRow) {
    for (Calc& calc : calcs) {
        if (calc.afterRow != afterRow) continue;
        const QVariant v = calc.expression
                               ? evaluated(*calc.expression, calc.component->expression, calc.component->name)
                               : (calc.pipeline ? calc.pipeline->value(calc.field) : QVariant());
        ++calc.count;
        if (v.isValid() && !v.isNull() && v.canConvert<double>() && v.typeId() != QMetaType::QString) {
            const double d = v.toDouble();
            if (calc.values == 0) calc.min = calc.max = d;
            calc.min = std::min(calc.min, d);
            calc.max = std::max(calc.max, d);
            calc.sum += d;
            ++calc.values;
        }
        values_[size_t(calc.slot)] = calc.value();
    }
}

void Engine::runBody(const ReportBody& body, qint64 left, int level) {
    std::vector<Calc>& calcs = calcs_[&body];
    for (Calc& calc : calcs) {
        calc.reset();
        values_[size_t(calc.slot)] = calc.value();
    }
    Pipeline* pipeline = body.pipeline.isEmpty() ? nullptr : pipelines_.find(body.pipeline);
    const bool top = &body == &def_.body;
    const int groups = int(body.groups.size());
    auto keys = [&] {
        std::vector<QVariant> k;
        for (const Group& g : body.groups)
            k.push_back(evaluated(g.breakOn, QStringLiteral("group ") + g.name));
        return k;
    };
    std::vector<int> ids(size_t(groups), -1);
    auto header = [&](int g, bool first) {
        const Group& group = body.groups[size_t(g)];
        if (group.keepTogether) pager_.beginKeep();
        const Band* band = body.band(BandKind::GroupHeader, g);
        const int id = ids[size_t(g)] = nextGroupId_++;
        const QVariant key = evaluated(group.breakOn, QStringLiteral("group ") + group.name);
        if (group.reprintHeader && band)
            pager_.addReprint(id, [this, band, left] { return bandBlock(band, left); });
        emitBand(band, left, level, [&](Block& block, bool firstPart, bool lastPart) {
            if (firstPart) {
                if (group.newPage && !first) block.newPageBefore = true;
                block.opensGroup = id;
                const QVariant named = group.outline.isEmpty()
                                           ? key
                                           : evaluated(group.outline, QStringLiteral("group ") + group.name);
                block.outline.push_back({shown(named, {}), level + g, 0, 0});
            }
            // Never alone at the foot of a page: it goes on with what follows it.
            if (lastPart) block.keepWithNext = true;
        });
    };
    auto footer = [&](int g) {
        const int id = ids[size_t(g)];
        emitBand(body.band(BandKind::GroupFooter, g), left, level, [id](Block& block, bool, bool last) {
            if (last) block.closesGroup = id;
        });
        for (Calc& calc : calcs)
            if (calc.resetGroup >= g) {
                calc.reset();
                values_[size_t(calc.slot)] = calc.value();
            }
        if (body.groups[size_t(g)].keepTogether) pager_.endKeep();
    };
    if (top) {
        if (pipeline && pipeline->isEmpty()) {
            if (def_.noData == NoData::BlankPage) {
                pager_.openPage();
                emitBand(body.band(BandKind::Title), left, level);
            }
            return;
        }
        pager_.openPage();
        emitBand(body.band(BandKind::Title), left, level);
    } else {
        emitBand(body.band(BandKind::Title), left, level);
    }
    const Band* detail = body.band(BandKind::Detail);
    if (!pipeline) {
        emitBand(detail, left, level);
    } else {
        // A sub-report over rows a body around it is walking prints the row that body stands on:
        // walking them itself would leave that body's cursor past the rows it has still to print.
        const bool shared = walking_.count(&pipeline->dataSet()) > 0;
        if (!shared) pipeline->first();
        if (shared ? !pipeline->isEmpty() : !pipeline->eof()) {
            if (!shared) walking_.insert(&pipeline->dataSet());
            std::vector<QVariant> current = keys();
            for (int g = 0; g < groups; ++g) header(g, true);
            for (;;) {
                addRow(calcs, false);
                emitBand(detail, left, level);
                addRow(calcs, true);
                if (shared) break;
                pipeline->next();
                if (pipeline->eof()) break;
                const std::vector<QVariant> next = keys();
                int broken = groups;
                for (int g = 0; g < groups; ++g)
                    if (!sameValue(next[size_t(g)], current[size_t(g)])) {
                        broken = g;
                        break;
                    }
                if (broken < groups) {
                    // The footers print on the group's last row.
                    pipeline->dataSet().prior();
                    for (int g = groups - 1; g >= broken; --g) footer(g);
                    pipeline->next();
                    for (int g = broken; g < groups; ++g) header(g, false);
                }
                current = next;
            }
            for (int g = groups - 1; g >= 0; --g) footer(g);
            if (!shared) walking_.erase(&pipeline->dataSet());
        }
    }
    emitBand(body.band(BandKind::Summary), left, level);
}

Document Engine::run() {
    const Pipelines::Walk walk(pipelines_);
    runBody(def_.body, micrometres(def_.page.margins.left), 0);
    pager_.finish();
    return std::move(pager_.document());
}

} // namespace

PageSpool::~PageSpool() = default;

std::optional<Document> layout(const ReportDef& def, Pipelines& pipelines, const Hooks& hooks,
                               const LayoutOptions& options) {
    // A band stored taller than the page's printable height (a page made smaller since, a template
    // written elsewhere) is laid out at that height: the room below it would take pages of its own
    // after every row. A page header and footer that leave no room between them are made smaller
    // for the same reason: no other band would fit on any page.
    std::optional<ReportDef> fitted;
    if (bandsOverPage(def)) {
        fitted = def;
        fitBandsToPage(*fitted);
    }
    Engine engine(fitted ? *fitted : def, pipelines, hooks, options);
    try {
        return engine.run();
    } catch (const Cancelled&) {
        return std::nullopt;
    }
}

} // namespace report
