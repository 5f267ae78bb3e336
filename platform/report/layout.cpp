#include "layout.h"

#include "expression.h"
#include "hooks.h"
#include "pipeline.h"

#include "platform/chart/chart.h"
#include "platform/db/dataset.h"
#include "platform/ui/formats.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <map>

namespace report {

namespace {

// ---- Text measured at 1200 dpi ----

constexpr double kDpi = 1200;

qint64 pixelsToUm(double px) { return qint64(std::llround(px * 25400.0 / kDpi)); }
double umToPixels(qint64 um) { return double(um) * kDpi / 25400.0; }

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

    qint64 lineHeight(const FontDef& def) const { return pixelsToUm(QFontMetricsF(font(def), &device_).lineSpacing()); }

    // The text broken into lines that fit the width, at its own line breaks too.
    QStringList lines(const QString& text, const FontDef& def, qint64 width) const {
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

private:
    QImage device_;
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

struct Block {
    qint64 height = 0;
    std::vector<DrawItem> items; // y from the block's top, x on the page
    std::vector<PendingTotal> totals;
    std::vector<qint64> cuts; // where a block taller than a page may be split (between lines)
    bool newPageBefore = false, newPageAfter = false;
    std::vector<OutlineEntry> outline; // y from the block's top
    int opensGroup = -1, closesGroup = -1; // for headers printed again after a page break
};

struct Cancelled {};

class Engine;

// Places blocks on pages, opening pages (with their header and footer) as they fill.
class Pager {
public:
    Pager(Engine& engine, const ReportDef& def);

    void place(Block block);
    void beginKeep() { ++keepDepth_; }
    void endKeep();
    void finish();
    Document& document() { return doc_; }
    void openPage();
    // A header printed again on each page its group goes on to.
    void addReprint(int id, std::function<std::optional<Block>()> header) { reprints_.emplace_back(id, std::move(header)); }

private:
    void put(Block& block);
    void closePage();
    void newPage() {
        closePage();
        openPage();
    }
    bool hasContent() const { return y_ > contentTop_; }
    void placeNow(Block block);

    Engine& engine_;
    const ReportDef& def_;
    Document doc_;
    bool open_ = false;
    bool breakPending_ = false;
    qint64 y_ = 0, contentTop_ = 0, limit_ = 0;
    int keepDepth_ = 0;
    std::vector<Block> held_;
    std::vector<std::pair<int, std::function<std::optional<Block>()>>> reprints_;
    std::vector<int> openGroups_;
    std::vector<std::pair<size_t, PendingTotal>> totals_; // by page
    bool reprinting_ = false;
};

// The running values of a body's calculated fields.
struct Calc {
    const Component* component = nullptr;
    int slot = -1;
    int resetGroup = -1; // -1: the whole report
    const Expression* expression = nullptr;
    Pipeline* pipeline = nullptr;
    int field = -1;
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

class Engine : public ExpressionNames, public ExpressionValues {
public:
    Engine(const ReportDef& def, Pipelines& pipelines, const Hooks& hooks, const LayoutOptions& options)
        : def_(def), pipelines_(pipelines), hooks_(hooks), options_(options), pager_(*this, def) {
        printTime_ = options.printTime.isValid() ? options.printTime : QDateTime::currentDateTime();
        collectNames(def.body);
        compileBody(def.body);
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
    std::optional<Block> bandBlock(const Band* band, qint64 left, const std::vector<const Component*>& skip = {});
    const Band* pageHeader() const { return def_.body.band(BandKind::PageHeader); }
    const Band* pageFooter() const { return def_.body.band(BandKind::PageFooter); }
    bool pageStarted(int page) { return !options_.progress || options_.progress(page); }

private:
    void collectNames(const ReportBody& body);
    void compileBody(const ReportBody& body);
    const Expression& compiled(const QString& text) {
        auto it = expressions_.find(text);
        if (it == expressions_.end()) it = expressions_.emplace(text, Expression::compile(text, *this)).first;
        return it->second;
    }
    void runBody(const ReportBody& body, qint64 left, int level);
    // Places a band, flowing the sub-reports inside it in their places. `mark` sets what the band's
    // first and last blocks carry (the group they open or close, the outline entry); a band that
    // does not print still carries it, in an empty block.
    using Mark = std::function<void(Block& first, Block& last)>;
    void emitBand(const Band* band, qint64 left, int level, const Mark& mark = {});
    // Adds the component's items; for a stretching memo returns where its last line ends.
    qint64 addComponent(Block& block, const Component& c, qint64 left, qint64 shift, class BandHookContext& context,
                        bool stretching);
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
    int nextGroupId_ = 0;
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
    doc_.pages.push_back(std::move(page));
    open_ = true;
    breakPending_ = false;
    if (!engine_.pageStarted(int(doc_.pages.size()))) throw Cancelled{};
    y_ = micrometres(def_.page.margins.top);
    const Band* footer = engine_.pageFooter();
    limit_ = doc_.pages.back().height - micrometres(def_.page.margins.bottom) -
             (footer && footer->visible ? micrometres(footer->height) : 0);
    if (std::optional<Block> header = engine_.bandBlock(engine_.pageHeader(), micrometres(def_.page.margins.left)))
        put(*header);
    contentTop_ = y_;
    // The headers of the groups that go on onto this page.
    reprinting_ = true;
    for (const auto& [id, header] : reprints_)
        if (std::find(openGroups_.begin(), openGroups_.end(), id) != openGroups_.end())
            if (std::optional<Block> block = header()) put(*block);
    reprinting_ = false;
    contentTop_ = y_;
}

void Pager::closePage() {
    if (!open_) return;
    const Band* footer = engine_.pageFooter();
    if (footer && footer->visible)
        if (std::optional<Block> block = engine_.bandBlock(footer, micrometres(def_.page.margins.left))) {
            y_ = limit_;
            put(*block);
        }
    open_ = false;
}

void Pager::put(Block& block) {
    Page& page = doc_.pages.back();
    const size_t first = page.items.size();
    for (DrawItem item : block.items) {
        item.box.y += y_;
        page.items.push_back(std::move(item));
    }
    for (PendingTotal total : block.totals) {
        total.item += first;
        totals_.emplace_back(doc_.pages.size() - 1, total);
    }
    for (OutlineEntry entry : block.outline) {
        entry.page = int(doc_.pages.size() - 1);
        entry.y += y_;
        doc_.outline.push_back(entry);
    }
    if (!reprinting_) {
        if (block.opensGroup >= 0) openGroups_.push_back(block.opensGroup);
        if (block.closesGroup >= 0) std::erase(openGroups_, block.closesGroup);
    }
    y_ += block.height;
}

void Pager::place(Block block) {
    if (keepDepth_ > 0) {
        held_.push_back(std::move(block));
        return;
    }
    placeNow(std::move(block));
}

void Pager::endKeep() {
    if (--keepDepth_ > 0) return;
    std::vector<Block> held = std::move(held_);
    held_.clear();
    if (held.empty()) return;
    qint64 total = 0;
    for (const Block& b : held) total += b.height;
    if (!open_ || breakPending_ || (held.front().newPageBefore && hasContent())) newPage();
    // Whole on this page, else whole on the next, else split as it comes.
    if (total > limit_ - y_ && hasContent() && total <= limit_ - contentTop_) newPage();
    for (Block& b : held) placeNow(std::move(b));
}

void Pager::placeNow(Block block) {
    if (!open_ || breakPending_ || (block.newPageBefore && hasContent())) newPage();
    if (block.height > limit_ - y_ && hasContent()) newPage();
    // Taller than what is left of an empty page: split between lines, or cut a fixed band at
    // the page end.
    while (block.height > limit_ - y_) {
        const qint64 room = limit_ - y_;
        qint64 cut = 0;
        for (qint64 c : block.cuts)
            if (c > 0 && c <= room) cut = c;
        if (cut == 0) {
            Block part;
            part.height = room;
            for (size_t i = 0; i < block.items.size(); ++i)
                if (block.items[i].box.y < room) {
                    part.items.push_back(block.items[i]);
                    for (const PendingTotal& t : block.totals)
                        if (t.item == i) part.totals.push_back({part.items.size() - 1, t.kind, t.picture});
                }
            part.outline = block.outline;
            put(part);
            if (block.newPageAfter) breakPending_ = true;
            return;
        }
        Block part, rest;
        part.height = cut;
        rest.height = block.height - cut;
        rest.newPageAfter = block.newPageAfter;
        rest.closesGroup = block.closesGroup;
        part.opensGroup = block.opensGroup;
        part.outline = block.outline;
        for (size_t i = 0; i < block.items.size(); ++i) {
            DrawItem item = block.items[i];
            Block& to = item.box.y < cut ? part : rest;
            if (&to == &rest) item.box.y -= cut;
            to.items.push_back(std::move(item));
            for (const PendingTotal& t : block.totals)
                if (t.item == i) to.totals.push_back({to.items.size() - 1, t.kind, t.picture});
        }
        for (qint64 c : block.cuts)
            if (c > cut) rest.cuts.push_back(c - cut);
        put(part);
        newPage();
        block = std::move(rest);
    }
    put(block);
    if (block.newPageAfter) breakPending_ = true;
}

void Pager::finish() {
    closePage();
    // Page numbers and counts, now that every page is known.
    const int count = int(doc_.pages.size());
    for (const auto& [page, total] : totals_) {
        QString text;
        switch (total.kind) {
        case SystemVariableKind::PageNumber: text = QString::number(page + 1); break;
        case SystemVariableKind::PageCount: text = QString::number(count); break;
        default: text = QStringLiteral("Page %1 of %2").arg(page + 1).arg(count); break;
        }
        doc_.pages[page].items[total.item].text = text;
    }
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
    for (const Group& g : body.groups) compiled(g.breakOn);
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
        const QVariant v = compiled(p.expression).evaluate(*this);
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

qint64 Engine::addComponent(Block& block, const Component& c, qint64 left, qint64 shift, BandHookContext& context,
                            bool stretching) {
    if (!c.printHook.isEmpty()) (*hooks_.bandHook(c.printHook))(context);
    const QString key = c.name.toCaseFolded();
    const auto shownBy = context.visibility.find(key);
    if (shownBy != context.visibility.end() ? !shownBy->second : !c.visible) return 0;
    const auto textBy = context.texts.find(key);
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
        values_[size_t(slot)] = c.valueHook.isEmpty() ? compiled(c.expression).evaluate(*this)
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
    return 0;
}

std::optional<Block> Engine::bandBlock(const Band* band, qint64 left, const std::vector<const Component*>& skip) {
    if (!band || !band->visible) return std::nullopt;
    BandHookContext context(*this);
    if (!band->beforePrint.isEmpty()) (*hooks_.bandHook(band->beforePrint))(context);
    if (!context.bandVisible) return std::nullopt;
    Block block;
    block.height = micrometres(band->height);
    block.newPageBefore = band->newPageBefore;
    block.newPageAfter = band->newPageAfter;
    // Components below a stretching memo move down by what it grew.
    std::vector<const Component*> order;
    for (const Component& c : band->components)
        if (std::find(skip.begin(), skip.end(), &c) == skip.end()) order.push_back(&c);
    std::stable_sort(order.begin(), order.end(), [](const Component* a, const Component* b) { return a->rect.y() < b->rect.y(); });
    std::vector<std::pair<qint64, qint64>> grown; // a memo's bottom as designed, and how far it moved
    for (const Component* c : order) {
        qint64 shift = 0;
        for (const auto& [bottom, moved] : grown)
            if (micrometres(c->rect.y()) >= bottom) shift = std::max(shift, moved);
        const qint64 reached = addComponent(block, *c, left, shift, context, band->stretch);
        if (reached > 0) {
            const qint64 bottom = micrometres(c->rect.bottom());
            const qint64 moved = std::max(shift, reached - bottom);
            grown.emplace_back(bottom, moved);
            block.height = std::max(block.height, micrometres(band->height) + moved);
        }
    }
    std::sort(block.cuts.begin(), block.cuts.end());
    return block;
}

void Engine::emitBand(const Band* band, qint64 left, int level, const Mark& mark) {
    std::vector<const Component*> subs;
    if (band)
        for (const Component& c : band->components)
            if (c.kind == ComponentKind::SubReport && c.visible) subs.push_back(&c);
    std::optional<Block> own = bandBlock(band, left, subs);
    if (!own || subs.empty()) {
        if (!own && !mark) return;
        Block block = own ? std::move(*own) : Block();
        if (mark) mark(block, block);
        pager_.place(std::move(block));
        return;
    }
    // The band's own components as one block the height of the band above the first sub-report,
    // then each sub-report's bands in its place, then what lies below them.
    std::sort(subs.begin(), subs.end(), [](const Component* a, const Component* b) { return a->rect.y() < b->rect.y(); });
    if (band->keepTogether) pager_.beginKeep();
    {
        const qint64 top = micrometres(subs.front()->rect.y());
        const qint64 bottom = micrometres(subs.back()->rect.bottom());
        Block above, below;
        above.height = top;
        above.newPageBefore = own->newPageBefore;
        below.height = std::max<qint64>(0, own->height - bottom);
        below.newPageAfter = own->newPageAfter;
        for (size_t i = 0; i < own->items.size(); ++i) {
            DrawItem item = own->items[i];
            Block& to = item.box.y >= bottom ? below : above;
            if (&to == &below) item.box.y -= bottom;
            to.items.push_back(std::move(item));
            for (const PendingTotal& t : own->totals)
                if (t.item == i) to.totals.push_back({to.items.size() - 1, t.kind, t.picture});
        }
        if (mark) mark(above, below);
        pager_.place(std::move(above));
        for (const Component* sub : subs) runBody(*sub->subReport, left + micrometres(sub->rect.x()), level + 1);
        pager_.place(std::move(below));
    }
    if (band->keepTogether) pager_.endKeep();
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
        for (const Group& g : body.groups) k.push_back(compiled(g.breakOn).evaluate(*this));
        return k;
    };
    std::vector<int> ids(size_t(groups), -1);
    auto header = [&](int g, bool first) {
        const Group& group = body.groups[size_t(g)];
        if (group.keepTogether) pager_.beginKeep();
        const Band* band = body.band(BandKind::GroupHeader, g);
        const int id = ids[size_t(g)] = nextGroupId_++;
        const QVariant key = compiled(group.breakOn).evaluate(*this);
        if (group.reprintHeader && band)
            pager_.addReprint(id, [this, band, left] { return bandBlock(band, left); });
        emitBand(band, left, level, [&](Block& firstBlock, Block&) {
            if (group.newPage && !first) firstBlock.newPageBefore = true;
            firstBlock.opensGroup = id;
            firstBlock.outline.push_back({shown(key, {}), level + g, 0, 0});
        });
    };
    auto footer = [&](int g) {
        const int id = ids[size_t(g)];
        emitBand(body.band(BandKind::GroupFooter, g), left, level, [id](Block&, Block& last) { last.closesGroup = id; });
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
        pipeline->first();
        if (!pipeline->eof()) {
            std::vector<QVariant> current = keys();
            for (int g = 0; g < groups; ++g) header(g, true);
            for (;;) {
                for (Calc& calc : calcs) {
                    const QVariant v =
                        calc.expression ? calc.expression->evaluate(*this) : (calc.pipeline ? calc.pipeline->value(calc.field) : QVariant());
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
                emitBand(detail, left, level);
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

std::optional<Document> layout(const ReportDef& def, Pipelines& pipelines, const Hooks& hooks,
                               const LayoutOptions& options) {
    Engine engine(def, pipelines, hooks, options);
    try {
        return engine.run();
    } catch (const Cancelled&) {
        return std::nullopt;
    }
}

} // namespace report
