/*
 * Holds the report definition being designed and makes each change through edit, which copies the
 * whole definition, runs the change on the copy and pushes a DefinitionChange onto the undo stack
 * only when the copy differs. Pushing runs redo, which installs the copy through setDef. A body
 * path of sub-report names chooses the body that band and component methods act on: bodyOf walks
 * it in any definition, and setBodyPath trims it to the names that still resolve and emits
 * changed. Placement edits go through place, which clamps rectangles to the band and the printable
 * width; copy and paste carry components as a one-band template.
 */
#include "reports/designer/report_design.h"

#include "platform/report/expression.h"
#include "platform/report/template.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace pelmo::reports {

using report::Band;
using report::BandKind;
using report::Component;
using report::ComponentKind;
using report::ReportDef;

const char* const ComponentsMime = "application/x-pelmo-report-components";

// One step of the undo stack: the report before and after, whole. Reports are small, and a whole
// copy cannot forget a field that a step-by-step inverse would have to put back.
class DefinitionChange : public QUndoCommand {
public:
    // The path is taken when edit builds the step, before the push, so it is the body on show when
    // the change was made.
    DefinitionChange(ReportDesign& design, const QString& text, ReportDef before, ReportDef after)
        : QUndoCommand(text), design_(design), before_(std::move(before)), after_(std::move(after)),
          path_(design.bodyPath()) {}
    // The body the change was made in is shown again, so that what is undone is seen.
    void undo() override { design_.setDef(before_, path_); }
    // The push onto the undo stack calls redo at once, and that first redo is what installs the
    // edited copy as the current definition.
    void redo() override { design_.setDef(after_, path_); }

private:
    // The design outlives its undo stack's steps, so holding a reference here is enough.
    ReportDesign& design_;
    // Both definitions are kept whole, so undo and redo need no knowledge of what the change
    // touched.
    ReportDef before_, after_;
    QStringList path_;
};

namespace {

// Position of a band kind in the printed sequence, from page header down to page footer; 7 is
// reached only for a value outside the listed kinds.
int rank(const Band& band) {
    switch (band.kind) {
    case BandKind::PageHeader: return 0;
    case BandKind::Title: return 1;
    case BandKind::GroupHeader: return 2;
    case BandKind::Detail: return 3;
    case BandKind::GroupFooter: return 4;
    case BandKind::Summary: return 5;
    case BandKind::PageFooter: return 6;
    }
    return 7;
}

// Starting heights in millimetres, the unit the band messages below use: a title is 20, page bands
// 12, every other band 10.
double defaultHeight(BandKind kind) {
    switch (kind) {
    case BandKind::Title: return 20;
    case BandKind::PageHeader:
    case BandKind::PageFooter: return 12;
    default: return 10;
    }
}

// Starting width and height in millimetres; a line is 1 mm tall, and any kind not listed gets 30
// by 5.
QSizeF defaultSize(ComponentKind kind) {
    switch (kind) {
    case ComponentKind::Line: return {40, 1};
    case ComponentKind::Memo:
    case ComponentKind::DataMemo: return {60, 12};
    case ComponentKind::Image:
    case ComponentKind::DataImage: return {25, 25};
    case ComponentKind::Shape: return {25, 10};
    case ComponentKind::SubReport: return {120, 10};
    case ComponentKind::Chart: return {60, 40};
    default: return {30, 5};
    }
}

// Every name in the body, sub-reports included, so that a hook or an expression naming a
// component finds one alone.
void collectNames(const report::ReportBody& body, QSet<QString>& names) {
    // Names go in lower-cased, so two spellings of one name count once and lookups elsewhere must
    // lower-case too.
    for (const Band& band : body.bands)
        for (const Component& c : band.components) {
            names.insert(c.name.toLower());
            if (c.subReport) collectNames(*c.subReport, names);
        }
}

// Keeps a component within the page's printable width: one moved or new goes left as far as it
// needs, one resized past the edge ends at it.
void keepInside(Component& c, const QRectF& before, double width) {
    // Example with a printable width of 180: a 30-wide component moved to left 170 keeps its size
    // and is moved to left 150. One widened to right 220 with its left at 100 keeps its left and
    // is cut to end at 180, provided its left leaves at least MinComponentSide before the edge.
    QRectF r = c.rect;
    // A component already within the width, allowing for rounding, is left alone.
    if (r.right() <= width + 1e-9) return;
    if (r.size() != before.size() && r.left() < width - ReportDesign::MinComponentSide) {
        r.setRight(width);
    } else {
        // Wider than the page: it is narrowed to the full width and starts at the margin.
        r.setWidth(std::min(r.width(), width));
        r.moveLeft(std::max(0.0, width - r.width()));
    }
    c.rect = r;
}

// Page width less both side margins, but never under 10, even when the margins take more than the
// page.
double printableWidthOf(const ReportDef& def) {
    return std::max(10.0, def.page.width() - def.page.margins.left - def.page.margins.right);
}

// Counts up from 1 until a name not taken turns up: with "label1" and "label2" taken and stem
// "Label", the result is "Label3". The set holds finitely many names, so the loop ends.
QString freeName(const QSet<QString>& taken, const QString& stem) {
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n);
        if (!taken.contains(name.toLower())) return name;
    }
}

// Names renamed: the old name, case folded, to the new one.
using Renames = std::map<QString, QString>;

// Renames the pipelines and components named in the body and the sub-reports inside it.
void renameIn(report::ReportBody& body, const Renames& pipelines, const Renames& components) {
    // Empty texts are left as they are without a call to renamedNames.
    const auto rename = [&](QString& text) {
        if (!text.isEmpty()) text = report::renamedNames(text, pipelines, components);
    };
    // The maps are keyed by case-folded names, so lookups fold the name first.
    if (const auto it = pipelines.find(body.pipeline.toCaseFolded()); it != pipelines.end())
        body.pipeline = it->second;
    for (report::Group& g : body.groups) {
        rename(g.breakOn);
        rename(g.outline);
    }
    for (Band& band : body.bands)
        for (Component& c : band.components) {
            if (const auto it = pipelines.find(c.pipeline.toCaseFolded()); it != pipelines.end())
                c.pipeline = it->second;
            rename(c.expression);
            for (report::ChartPointDef& p : c.points)
                rename(p.expression);
            // Sub-reports nested inside the body get the same renames.
            if (c.subReport) renameIn(*c.subReport, pipelines, components);
        }
}

} // namespace

// A new design starts from the blank report with an empty undo stack.
ReportDesign::ReportDesign(QObject* parent) : QObject(parent) {
    def_ = blankReport();
}

double ReportDesign::printableWidth() const {
    return printableWidthOf(def_);
}

// Page header, detail and page footer, each at its default height; no groups, components or data
// sets.
ReportDef ReportDesign::blankReport() {
    ReportDef def;
    for (BandKind kind : {BandKind::PageHeader, BandKind::Detail, BandKind::PageFooter}) {
        Band band;
        band.kind = kind;
        band.height = defaultHeight(kind);
        def.body.bands.push_back(band);
    }
    return def;
}

// Loading is not an undoable step: the old steps describe another report, so the stack is cleared
// first.
void ReportDesign::reset(const ReportDef& def) {
    undo_.clear();
    ReportDef named = def;
    QSet<QString> taken;
    std::function<void(report::ReportBody&)> nameBody = [&](report::ReportBody& body) {
        for (Band& band : body.bands)
            for (Component& c : band.components) {
                // An empty or repeated name is replaced with a name free of every name in the
                // whole report, so the new name clashes neither with the components already passed
                // nor with those still to come.
                if (c.name.trimmed().isEmpty() || taken.contains(c.name.toLower())) {
                    QSet<QString> all = taken;
                    collectNames(named.body, all);
                    c.name = freeName(all, kindName(c.kind));
                }
                taken.insert(c.name.toLower());
                if (c.subReport) nameBody(*c.subReport);
            }
    };
    // Walks the top body and each sub-report depth first, so the first holder of a name keeps it.
    nameBody(named.body);
    // Shows the top body; setDef also emits changed.
    setDef(named, {});
    // The loaded report counts as unmodified until the next edit.
    undo_.setClean();
}

// The path is checked again against the new definition, since an undo may remove a sub-report that
// the path runs through.
void ReportDesign::setDef(const ReportDef& def, const QStringList& path) {
    def_ = def;
    setBodyPath(path);
}

namespace {

// Looks only at the components of this body, not inside its sub-reports, and ignores sub-report
// components that have no body yet; names match whatever their case.
report::Component* subReportIn(report::ReportBody& body, const QString& name) {
    for (Band& band : body.bands)
        for (Component& c : band.components)
            if (c.kind == ComponentKind::SubReport && c.subReport && c.name.compare(name, Qt::CaseInsensitive) == 0)
                return &c;
    return nullptr;
}

} // namespace

// An empty path gives the report's own body; a name that no longer resolves ends the walk at the
// deepest body reached.
report::ReportBody& ReportDesign::bodyOf(ReportDef& def, const QStringList& path) {
    report::ReportBody* body = &def.body;
    for (const QString& name : path) {
        Component* c = subReportIn(*body, name);
        if (!c) break;
        body = c->subReport.get();
    }
    return *body;
}

const report::ReportBody& ReportDesign::bodyOf(const ReportDef& def, const QStringList& path) {
    return bodyOf(const_cast<ReportDef&>(def), path);
}

// The names are stored as the components spell them, whatever case was asked for, and only as far
// as they resolve.
void ReportDesign::setBodyPath(const QStringList& path) {
    QStringList valid;
    report::ReportBody* body = &def_.body;
    for (const QString& name : path) {
        Component* c = subReportIn(*body, name);
        if (!c) break;
        valid << c->name;
        body = c->subReport.get();
    }
    path_ = valid;
    emit changed();
}

// Only a sub-report component in the body on show can be opened; any other name, or another kind,
// gives false.
bool ReportDesign::openSubReport(const QString& name) {
    const Component* c = component(name);
    if (!c || c->kind != ComponentKind::SubReport) return false;
    if (!c->subReport) {
        // A sub-report read without a body gets its detail band, so that it has somewhere to put things.
        edit(QStringLiteral("SubReport"), [&](ReportDef& def) {
            Component& x = *subReportIn(bodyOf(def, path_), name);
            x.subReport = std::make_unique<report::ReportBody>();
            Band detail;
            detail.kind = BandKind::Detail;
            x.subReport->bands.push_back(detail);
        });
    }
    // The component is looked up again because the edit above replaced the definition.
    setBodyPath(path_ + QStringList{component(name)->name});
    return true;
}

// Depth first from the top body, whose path is empty: each sub-report follows its parent, taken in
// band print order and then in component order.
std::vector<QStringList> ReportDesign::bodyPaths() const {
    std::vector<QStringList> paths;
    std::function<void(const report::ReportBody&, const QStringList&)> walk = [&](const report::ReportBody& body,
                                                                                 const QStringList& path) {
        paths.push_back(path);
        for (int index : printOrder(body))
            for (const Component& c : body.bands[size_t(index)].components)
                if (c.kind == ComponentKind::SubReport && c.subReport) walk(*c.subReport, path + QStringList{c.name});
    };
    walk(def_.body, {});
    return paths;
}

// A change that throws leaves the current definition and the undo stack untouched, because only
// the copy had been altered; a change that alters nothing pushes no step.
void ReportDesign::edit(const QString& text, const std::function<void(ReportDef&)>& change) {
    ReportDef after = def_;
    change(after);
    if (after == def_) return;
    undo_.push(new DefinitionChange(*this, text, def_, std::move(after)));
}

std::vector<int> ReportDesign::printOrder() const {
    return printOrder(body());
}

// Band indices in print order, sorted stably so bands that tie keep their stored order.
std::vector<int> ReportDesign::printOrder(const report::ReportBody& body) {
    const auto& bands = body.bands;
    std::vector<int> order(bands.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Band& x = bands[size_t(a)];
        const Band& y = bands[size_t(b)];
        // With groups 0 and 1, the result runs header 0, header 1, detail, footer 1, footer 0.
        if (rank(x) != rank(y)) return rank(x) < rank(y);
        // Headers nest from the outer group in, footers close from the inner group out.
        if (x.kind == BandKind::GroupHeader) return x.group < y.group;
        if (x.kind == BandKind::GroupFooter) return x.group > y.group;
        return false;
    });
    return order;
}

// The index is into the body on show and must be in range, since at() throws otherwise.
QString ReportDesign::bandCaption(int index) const {
    const Band& band = body().bands.at(size_t(index));
    const auto groupCaption = [&](const char* kind) {
        // The group by its name, as the Groups dialog and the Reset group box name it.
        if (band.group < 0 || size_t(band.group) >= body().groups.size()) return QString::fromLatin1(kind);
        const report::Group& group = body().groups[size_t(band.group)];
        // For example "Group Header Group1: Customer.Id", built from the group's name and its
        // break expression.
        return QStringLiteral("%1 %2: %3").arg(QLatin1String(kind), group.name, group.breakOn);
    };
    switch (band.kind) {
    case BandKind::Title: return QStringLiteral("Title");
    case BandKind::PageHeader: return QStringLiteral("Page Header");
    case BandKind::GroupHeader: return groupCaption("Group Header");
    case BandKind::Detail: return QStringLiteral("Detail");
    case BandKind::GroupFooter: return groupCaption("Group Footer");
    case BandKind::Summary: return QStringLiteral("Summary");
    case BandKind::PageFooter: return QStringLiteral("Page Footer");
    }
    return {};
}

bool ReportDesign::hasBand(BandKind kind) const {
    return body().band(kind) != nullptr;
}

namespace {

// The most a band may be: for the report's page header or footer what the other and the tallest
// band between them leave of the page's printable height, for any other band what the two leave.
double bandLimit(const ReportDef& def, const report::ReportBody& body, BandKind kind) {
    // Only the report's own page header and footer get a page-band limit; the page bands of a
    // sub-report share the general room.
    if (&body == &def.body && (kind == BandKind::PageHeader || kind == BandKind::PageFooter))
        return report::pageBandLimit(def, kind);
    return report::bandRoom(def);
}

QString mm(double height) {
    return QString::number(height, 'f', 2);
}

// A new band of `kind` in `body`, as tall as such a band starts, or as the page leaves it; a page
// without room for the least band refuses it rather than making another band lower.
Band newBand(const ReportDef& def, const report::ReportBody& body, BandKind kind) {
    // The limit is computed before the band is added, against the bands that are there already.
    const double limit = bandLimit(def, body, kind);
    if (limit < ReportDesign::MinBandHeight - 1e-9)
        throw std::runtime_error(
            QStringLiteral("The %1 cannot be added: the page has %2 mm left for it beside the other bands, "
                           "and a band is at least %3 mm high. Make the page header, the page footer or the "
                           "tallest band lower first.")
                .arg(report::bandKindWords(kind), mm(limit), mm(ReportDesign::MinBandHeight))
                .toStdString());
    Band band;
    band.kind = kind;
    // A default height of 10 where the page leaves 6 gives a band 6 high; the limit can only fall
    // below MinBandHeight within the tolerance, and then MinBandHeight is used.
    band.height = std::max(ReportDesign::MinBandHeight, std::min(defaultHeight(kind), limit));
    return band;
}


} // namespace

// The limit is never reported below MinBandHeight, even where the page leaves less.
double ReportDesign::maxBandHeight(int band) const {
    return std::max(MinBandHeight, bandLimit(def_, body(), body().bands.at(size_t(band)).kind));
}

// Adding a kind already present changes nothing, so no step is pushed; removing drops every band
// of that kind, group bands of all groups included. A newBand refusal escapes the edit and leaves
// the design as it was.
void ReportDesign::setBandOn(BandKind kind, bool on) {
    edit(on ? QStringLiteral("Add Band") : QStringLiteral("Remove Band"), [&](ReportDef& def) {
        report::ReportBody& body = bodyOf(def, path_);
        auto& bands = body.bands;
        if (on && !body.band(kind)) {
            bands.push_back(newBand(def, body, kind));
        } else if (!on) {
            bands.erase(std::remove_if(bands.begin(), bands.end(), [&](const Band& b) { return b.kind == kind; }),
                        bands.end());
        }
    });
}

QString ReportDesign::bandHeightFault(int band, double height) const {
    // No taller than the page's printable height: no page could hold the rest of a taller band.
    // A page header or footer leaves room for the rest of the report with the other. The room is
    // measured in the hundredths the height box shows.
    const Band& b = body().bands.at(size_t(band));
    // The limit is measured in the body on show, with the band's kind.
    const double limit = bandLimit(def_, body(), b.kind);
    // Rounded to hundredths as the box shows it: 12.3456 is judged as 12.35.
    const double wanted = std::round(height * 100) / 100;
    if (wanted <= std::max(MinBandHeight, limit) + 1e-6) return {};
    return QStringLiteral(
               "The %1 cannot be %2 mm high: the page has %3 mm left for it beside the other bands. "
               "Make the page header, the page footer or the tallest band lower first.")
        .arg(report::bandKindWords(b.kind), mm(wanted), mm(std::max(0.0, limit)));
}

// Throws the fault text when the height is refused, before any step is made.
void ReportDesign::setBandHeight(int band, double height) {
    if (const QString fault = bandHeightFault(band, height); !fault.isEmpty())
        throw std::runtime_error(fault.toStdString());
    edit(QStringLiteral("Band Height"), [&](ReportDef& def) {
        report::ReportBody& body = bodyOf(def, path_);
        Band& b = body.bands.at(size_t(band));
        // Clamped again against the copy's limit, so the stored height lies between MinBandHeight
        // and what the page leaves.
        b.height = std::max(MinBandHeight, std::min(std::round(height * 100) / 100, bandLimit(def, body, b.kind)));
    });
}

void ReportDesign::changeBand(int band, const QString& text, const std::function<void(Band&)>& apply) {
    // The band index is into the body on show; an index out of range throws from at() and no step
    // is pushed.
    edit(text, [&](ReportDef& def) { apply(bodyOf(def, path_).bands.at(size_t(band))); });
}

void ReportDesign::setNoData(report::NoData noData) {
    edit(QStringLiteral("No Data"), [&](ReportDef& def) { def.noData = noData; });
}

// The renamed map runs from old pipeline names to new ones; its keys are case-folded here so
// renameIn finds them in any spelling.
void ReportDesign::setDataSets(const std::vector<report::SqlDataSetDef>& dataSets, const QString& text,
                               const std::map<QString, QString>& renamed) {
    edit(text, [&](ReportDef& def) {
        def.sqlDataSets = dataSets;
        Renames pipelines;
        for (const auto& [from, to] : renamed)
            pipelines[from.toCaseFolded()] = to;
        // Only pipeline names change; component names are passed an empty map.
        if (!pipelines.empty()) renameIn(def.body, pipelines, {});
    });
}

void ReportDesign::setMainPipeline(const QString& pipeline) {
    edit(QStringLiteral("Main Pipeline"), [&](ReportDef& def) { bodyOf(def, path_).pipeline = pipeline; });
}

// The page is tried on the copy, so a refusal leaves the current page in place and pushes no step.
void ReportDesign::setPage(const report::PageDef& page) {
    edit(QStringLiteral("Page Setup"), [&](ReportDef& def) {
        def.page = page;
        // A band is not made lower behind the author's back: the page is refused, saying why.
        if (!report::bandsFitPage(def)) {
            const auto height = [&](BandKind kind) {
                const Band* band = def.body.band(kind);
                return band ? band->height : 0.0;
            };
            // The message states the printable height, each page band, the tallest other band
            // (never less than MinBandHeight) and their sum.
            throw std::runtime_error(
                QStringLiteral("The page cannot be used: its printable height is %1 mm, and the page header "
                               "(%2 mm), the page footer (%3 mm) and the tallest other band (%4 mm) need %5 mm. "
                               "Make the bands lower first, or choose a larger page or smaller margins.")
                    .arg(mm(page.printableHeight()), mm(height(BandKind::PageHeader)), mm(height(BandKind::PageFooter)),
                         mm(std::max(MinBandHeight, report::tallestOtherBand(def))),
                         mm(height(BandKind::PageHeader) + height(BandKind::PageFooter) +
                            std::max(MinBandHeight, report::tallestOtherBand(def))))
                    .toStdString());
        }
    });
}

// groups is the new list; from[i] is the old index of new group i, or -1 for a new group. Example:
// old A, B, C with groups [C, A] and from [2, 0]: C's bands take index 0, A's take 1, B's bands
// go, and components resetting on B are moved to A.
void ReportDesign::setGroups(const std::vector<report::Group>& groups, const std::vector<int>& from) {
    edit(QStringLiteral("Groups"), [&](ReportDef& def) {
        std::map<int, int> newIndex; // old group index -> new
        // Old indices missing from newIndex are the groups removed.
        for (size_t i = 0; i < from.size() && i < groups.size(); ++i)
            if (from[i] >= 0) newIndex[from[i]] = int(i);
        auto& bands = bodyOf(def, path_).bands;
        std::vector<Band> kept;
        for (Band& band : bands) {
            if (band.kind == BandKind::GroupHeader || band.kind == BandKind::GroupFooter) {
                const auto it = newIndex.find(band.group);
                // Header and footer bands of a removed group are dropped, components and all.
                if (it == newIndex.end()) continue;
                band.group = it->second;
            }
            kept.push_back(std::move(band));
        }
        bands = std::move(kept);
        // A group renamed is renamed wherever the body names it: the calculated fields that reset on it.
        std::map<QString, QString> renamed; // folded old name -> new name
        // Still the old groups: the new list is stored only at the end, so this step has to stay
        // before that assignment.
        const std::vector<report::Group>& before = bodyOf(def, path_).groups;
        for (size_t i = 0; i < from.size() && i < groups.size(); ++i)
            if (from[i] >= 0 && size_t(from[i]) < before.size() && before[size_t(from[i])].name != groups[i].name)
                renamed[before[size_t(from[i])].name.toCaseFolded()] = groups[i].name;
        // One removed gives them the group it lay in, whose breaks its own held.
        for (int g = 0; g < int(before.size()); ++g) {
            if (newIndex.count(g)) continue;
            // The nearest kept group before the removed one; when there is none, the reset group
            // becomes empty.
            int outer = g - 1;
            while (outer >= 0 && !newIndex.count(outer))
                --outer;
            renamed[before[size_t(g)].name.toCaseFolded()] =
                outer < 0 ? QString() : groups[size_t(newIndex[outer])].name;
        }
        for (Band& band : bands)
            for (Component& c : band.components)
                if (const auto it = renamed.find(c.resetGroup.toCaseFolded()); !c.resetGroup.isEmpty() && it != renamed.end())
                    c.resetGroup = it->second;
        // Each new group gets a header and a footer; if the page has no room for one, newBand
        // throws and the whole groups edit is refused.
        for (size_t i = 0; i < groups.size(); ++i) {
            if (i < from.size() && from[i] >= 0) continue;
            for (BandKind kind : {BandKind::GroupHeader, BandKind::GroupFooter}) {
                // Measured against the copy with the bands already pushed, so each new band sees
                // those added before it.
                Band band = newBand(def, bodyOf(def, path_), kind);
                band.group = int(i);
                bands.push_back(band);
            }
        }
        bodyOf(def, path_).groups = groups;
    });
}

// Names of the components in the header and footer bands of one group, in the body on show.
QStringList ReportDesign::groupComponents(int group) const {
    QStringList names;
    for (const Band& band : body().bands)
        if ((band.kind == BandKind::GroupHeader || band.kind == BandKind::GroupFooter) && band.group == group)
            for (const Component& c : band.components)
                names << c.name;
    return names;
}

// Existing groups keep their indices and the new one is added last.
void ReportDesign::addGroup(const report::Group& group) {
    std::vector<report::Group> groups = body().groups;
    std::vector<int> from;
    for (size_t i = 0; i < groups.size(); ++i) from.push_back(int(i));
    report::Group named = group;
    // An unnamed group gets the first of Group1, Group2, and so on that no group in the body
    // already has, in any case.
    for (int n = 1; named.name.isEmpty(); ++n) {
        const QString name = QStringLiteral("Group%1").arg(n);
        if (std::none_of(groups.begin(), groups.end(),
                         [&](const report::Group& g) { return g.name.compare(name, Qt::CaseInsensitive) == 0; }))
            named.name = name;
    }
    groups.push_back(named);
    from.push_back(-1);
    setGroups(groups, from);
}

// Searches only the body on show in the given definition, and returns the band and component
// indices of the first name matching in any case.
std::optional<std::pair<int, int>> ReportDesign::find(const ReportDef& def, const QString& name) const {
    const auto& bands = bodyOf(def, path_).bands;
    for (size_t b = 0; b < bands.size(); ++b)
        for (size_t c = 0; c < bands[b].components.size(); ++c)
            if (bands[b].components[c].name.compare(name, Qt::CaseInsensitive) == 0) return std::pair{int(b), int(c)};
    return std::nullopt;
}

// The name comes back as the component spells it, which may differ in case from the one asked for.
std::optional<Placement> ReportDesign::placement(const QString& name) const {
    const auto at = find(def_, name);
    if (!at) return std::nullopt;
    const Component& c = body().bands[size_t(at->first)].components[size_t(at->second)];
    return Placement{c.name, at->first, c.rect};
}

// The pointer is into the current definition and is good only until the next change replaces it.
const Component* ReportDesign::component(const QString& name) const {
    const auto at = find(def_, name);
    return at ? &body().bands[size_t(at->first)].components[size_t(at->second)] : nullptr;
}

// Every component name in the whole report, sub-reports included, less the first one that matches
// own in any case.
QStringList ReportDesign::namesBeside(const QString& own) const {
    QStringList names;
    std::function<void(const report::ReportBody&)> collect = [&](const report::ReportBody& body) {
        for (const Band& band : body.bands)
            for (const Component& c : band.components) {
                names << c.name;
                if (c.subReport) collect(*c.subReport);
            }
    };
    collect(def_.body);
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(own, Qt::CaseInsensitive) == 0) {
            names.removeAt(i);
            break;
        }
    return names;
}

// Stems for new names; a kind not listed gives "Component".
QString ReportDesign::kindName(ComponentKind kind) {
    switch (kind) {
    case ComponentKind::Label: return QStringLiteral("Label");
    case ComponentKind::DataText: return QStringLiteral("DBText");
    case ComponentKind::Memo: return QStringLiteral("Memo");
    case ComponentKind::DataMemo: return QStringLiteral("DBMemo");
    case ComponentKind::Image: return QStringLiteral("Image");
    case ComponentKind::DataImage: return QStringLiteral("DBImage");
    case ComponentKind::Shape: return QStringLiteral("Shape");
    case ComponentKind::Line: return QStringLiteral("Line");
    case ComponentKind::SystemVariable: return QStringLiteral("SystemVariable");
    case ComponentKind::CalcField: return QStringLiteral("DBCalc");
    case ComponentKind::Variable: return QStringLiteral("Variable");
    case ComponentKind::SubReport: return QStringLiteral("SubReport");
    case ComponentKind::Chart: return QStringLiteral("Chart");
    }
    return QStringLiteral("Component");
}

// Free across the whole report, sub-reports included, to keep names unique everywhere.
QString ReportDesign::uniqueName(ComponentKind kind) const {
    QSet<QString> taken;
    collectNames(def_.body, taken);
    return freeName(taken, kindName(kind));
}

// Labels and memos start out showing their own name; a sub-report starts with a body holding one
// detail band. The band index must be valid: at() throws inside the edit, and no step is pushed.
QString ReportDesign::addComponent(ComponentKind kind, int band, QPointF at) {
    Component c(kind, uniqueName(kind));
    c.rect = QRectF(at, defaultSize(kind));
    switch (kind) {
    case ComponentKind::Label: c.text = c.name; break;
    case ComponentKind::Memo: c.text = c.name; c.wordWrap = true; break;
    case ComponentKind::DataMemo: c.wordWrap = true; break;
    case ComponentKind::SubReport: c.subReport = std::make_unique<report::ReportBody>(); break;
    default: break;
    }
    // The rectangle is passed as the size before, so an overhanging new component is moved left,
    // not cut short.
    keepInside(c, c.rect, printableWidth());
    if (kind == ComponentKind::SubReport) {
        Band detail;
        detail.kind = BandKind::Detail;
        c.subReport->bands.push_back(detail);
    }
    const QString name = c.name;
    edit(QStringLiteral("Add %1").arg(kindName(kind)),
         [&](ReportDef& def) { bodyOf(def, path_).bands.at(size_t(band)).components.push_back(c); });
    return name;
}

QStringList ReportDesign::dropField(const QString& pipeline, const QString& field, const QString& caption, int band,
                                    QPointF at, bool withCaption) {
    // Both names come from the current definition; the two kinds have different stems, so the
    // value and its caption cannot be given the same name.
    Component text(ComponentKind::DataText, uniqueName(ComponentKind::DataText));
    text.pipeline = pipeline;
    text.field = field;
    text.rect = QRectF(at, defaultSize(ComponentKind::DataText));
    QStringList names{text.name};
    std::vector<Component> added{text};
    if (withCaption) {
        Component label(ComponentKind::Label, uniqueName(ComponentKind::Label));
        label.text = caption.isEmpty() ? field : caption;
        const double width = defaultSize(ComponentKind::Label).width();
        // Left of the value, or the value moves right to make room at the band's edge.
        double left = at.x() - width - 2;
        if (left < 0) {
            added[0].rect.moveLeft(width + 2);
            left = 0;
        }
        label.rect = QRectF(QPointF(left, at.y()), defaultSize(ComponentKind::Label));
        names << label.name;
        added.push_back(label);
    }
    for (Component& c : added)
        keepInside(c, c.rect, printableWidth());
    edit(QStringLiteral("Add Field"), [&](ReportDef& def) {
        auto& components = bodyOf(def, path_).bands.at(size_t(band)).components;
        components.insert(components.end(), added.begin(), added.end());
    });
    return names;
}

// Each placement is looked up again in the copy, so earlier moves in the same call are seen;
// unknown names and band indices out of range are skipped.
void ReportDesign::place(const std::vector<Placement>& placements, const QString& text) {
    edit(text, [&](ReportDef& def) {
        for (const Placement& p : placements) {
            const auto at = find(def, p.name);
            if (!at || p.band < 0 || size_t(p.band) >= bodyOf(def, path_).bands.size()) continue;
            auto& from = bodyOf(def, path_).bands[size_t(at->first)].components;
            Component c = std::move(from[size_t(at->second)]);
            QRectF rect = p.rect.normalized();
            // A line may have no width or height; anything else is at least MinComponentSide each
            // way.
            rect.setWidth(std::max(rect.width(), c.kind == ComponentKind::Line ? 0.0 : MinComponentSide));
            rect.setHeight(std::max(rect.height(), c.kind == ComponentKind::Line ? 0.0 : MinComponentSide));
            // Nothing starts left of the margin or above its band.
            rect.moveTo(std::max(0.0, rect.x()), std::max(0.0, rect.y()));
            const QRectF before = c.rect;
            c.rect = rect;
            // The size it had before decides whether keepInside cuts it short or moves it left.
            keepInside(c, before, printableWidthOf(def));
            if (at->first == p.band) {
                from[size_t(at->second)] = std::move(c);
            } else {
                from.erase(from.begin() + at->second);
                // A component moved to another band is appended, so it lies above that band's
                // other components.
                bodyOf(def, path_).bands[size_t(p.band)].components.push_back(std::move(c));
            }
        }
    });
}

// With no grid, or no movement along an axis, the delta is added as it is; with a grid, only the
// delta's sign is used.
void ReportDesign::moveBy(const QStringList& names, QPointF delta, double grid) {
    std::vector<Placement> moved;
    const auto snap = [grid](double from, double step) {
        if (grid <= 0 || step == 0) return from + step;
        // One grid step in the direction of the move, landing on the grid.
        const double cell = std::round(from / grid);
        const double onGrid = std::abs(from - cell * grid) < 1e-6;
        // Grid 5: from 12 a step right gives ceil(2.4)*5 = 15, from 15 (on the grid) it gives 20;
        // a step left from 12 gives 10.
        if (step > 0) return (onGrid ? cell + 1 : std::ceil(from / grid)) * grid;
        return (onGrid ? cell - 1 : std::floor(from / grid)) * grid;
    };
    for (const QString& name : names)
        if (std::optional<Placement> p = placement(name)) {
            p->rect.moveTo(snap(p->rect.x(), delta.x()), snap(p->rect.y(), delta.y()));
            moved.push_back(*p);
        }
    place(moved, QStringLiteral("Move"));
}

// Runs apply on each named component of the body on show; names not found are skipped, and all
// edits form one undo step.
void ReportDesign::change(const QStringList& names, const QString& text,
                          const std::function<void(Component&)>& apply) {
    edit(text, [&](ReportDef& def) {
        for (const QString& name : names)
            if (const auto at = find(def, name)) {
                Component& c = bodyOf(def, path_).bands[size_t(at->first)].components[size_t(at->second)];
                const QRectF before = c.rect;
                apply(c);
                // The width is checked again only when apply moved or resized the component.
                if (c.rect != before) keepInside(c, before, printableWidthOf(def));
            }
    });
}

// The name is taken as given, without a check; every text that names the old name, across all
// bodies, is made to name the new one.
void ReportDesign::rename(const QString& name, const QString& to) {
    edit(QStringLiteral("Name"), [&](ReportDef& def) {
        const auto at = find(def, name);
        if (!at) return;
        Component& c = bodyOf(def, path_).bands[size_t(at->first)].components[size_t(at->second)];
        const QString old = c.name;
        c.name = to;
        renameIn(def.body, {}, {{old.toCaseFolded(), to}});
    });
}

void ReportDesign::remove(const QStringList& names) {
    edit(QStringLiteral("Delete"), [&](ReportDef& def) {
        // Each name is looked up afresh after the erase before it, so shifted indices do no harm.
        for (const QString& name : names)
            if (const auto at = find(def, name)) {
                auto& components = bodyOf(def, path_).bands[size_t(at->first)].components;
                components.erase(components.begin() + at->second);
            }
    });
}

// Each named component is moved to the end of its band in turn, so the last name ends up on top
// and the names keep their order.
void ReportDesign::bringToFront(const QStringList& names) {
    edit(QStringLiteral("Bring to Front"), [&](ReportDef& def) {
        for (const QString& name : names)
            if (const auto at = find(def, name)) {
                auto& components = bodyOf(def, path_).bands[size_t(at->first)].components;
                Component c = std::move(components[size_t(at->second)]);
                components.erase(components.begin() + at->second);
                components.push_back(std::move(c));
            }
    });
}

void ReportDesign::sendToBack(const QStringList& names) {
    edit(QStringLiteral("Send to Back"), [&](ReportDef& def) {
        // Walking the names backwards leaves the first name at the very back, with the names in
        // their given order.
        for (auto it = names.rbegin(); it != names.rend(); ++it)
            if (const auto at = find(def, *it)) {
                auto& components = bodyOf(def, path_).bands[size_t(at->first)].components;
                Component c = std::move(components[size_t(at->second)]);
                components.erase(components.begin() + at->second);
                components.insert(components.begin(), std::move(c));
            }
    });
}

// The first name is the reference and stays where it is; the others move through place, which may
// still clamp them.
void ReportDesign::align(const QStringList& names, AlignEdge edge) {
    if (names.size() < 2) return;
    const std::optional<Placement> first = placement(names.first());
    if (!first) return;
    std::vector<Placement> moved;
    for (const QString& name : names.mid(1))
        if (std::optional<Placement> p = placement(name)) {
            switch (edge) {
            case AlignEdge::Left: p->rect.moveLeft(first->rect.left()); break;
            case AlignEdge::Right: p->rect.moveRight(first->rect.right()); break;
            case AlignEdge::Top: p->rect.moveTop(first->rect.top()); break;
            case AlignEdge::Bottom: p->rect.moveBottom(first->rect.bottom()); break;
            }
            moved.push_back(*p);
        }
    place(moved, QStringLiteral("Align"));
}

// The first name's width or height is given to the rest; their top-left corners stay, and place
// enforces the minimum side.
void ReportDesign::sameSize(const QStringList& names, SameSize size) {
    if (names.size() < 2) return;
    const std::optional<Placement> first = placement(names.first());
    if (!first) return;
    std::vector<Placement> sized;
    for (const QString& name : names.mid(1))
        if (std::optional<Placement> p = placement(name)) {
            if (size == SameSize::Width) p->rect.setWidth(first->rect.width());
            else p->rect.setHeight(first->rect.height());
            sized.push_back(*p);
        }
    place(sized, QStringLiteral("Same Size"));
}

// Components of the body on show, in the order named, written as a report with one band; with none
// found the result is empty.
QByteArray ReportDesign::copy(const QStringList& names) const {
    ReportDef carried;
    Band band;
    for (const QString& name : names)
        if (const Component* c = component(name)) band.components.push_back(*c);
    if (band.components.empty()) return {};
    carried.body.bands.push_back(band);
    return report::writeTemplate(carried);
}

QStringList ReportDesign::paste(const QByteArray& data, int band, std::optional<QPointF> at) {
    ReportDef carried;
    try {
        // Any template error means the bytes cannot be pasted, and nothing is changed.
        carried = report::readTemplate(data, QStringLiteral("Clipboard"));
    } catch (const report::TemplateError&) {
        return {}; // not ours, or damaged: there is nothing to paste
    }
    // Only the first band carried is used, and the target band must exist in the body on show.
    if (carried.body.bands.empty() || band < 0 || size_t(band) >= body().bands.size()) return {};
    QSet<QString> taken;
    collectNames(def_.body, taken);
    std::vector<Component> pasted;
    QStringList names;
    auto& carriedComponents = carried.body.bands.front().components;
    // Put at a place, they keep their places among themselves, their top left corner there.
    QPointF shift;
    if (at && !carriedComponents.empty()) {
        QPointF corner = carriedComponents.front().rect.topLeft();
        for (const Component& c : carriedComponents)
            corner = QPointF(std::min(corner.x(), c.rect.left()), std::min(corner.y(), c.rect.top()));
        // Components at (10, 5) and (20, 3) pasted at (50, 40): the corner is (10, 3), so all move
        // by (40, 37).
        shift = *at - corner;
    }
    // A name taken, or one that would be refused if typed, gets a free one, inside a pasted
    // sub-report as well.
    Renames renamed;
    // Names are judged against every name in the report and those pasted before, all lower-cased;
    // a refused name gets a free one and is recorded so expressions can follow.
    std::function<void(Component&)> giveFreeName = [&](Component& c) {
        const QStringList others(taken.begin(), taken.end());
        if (!report::givenNameFault(c.name, others, QStringLiteral("component")).isEmpty()) {
            const QString free = freeName(taken, kindName(c.kind));
            renamed[c.name.toCaseFolded()] = free;
            c.name = free;
        }
        taken.insert(c.name.toLower());
        if (c.subReport)
            for (Band& inner : c.subReport->bands)
                for (Component& x : inner.components)
                    giveFreeName(x);
    };
    for (Component& c : carriedComponents) {
        const QString before = c.name;
        giveFreeName(c);
        // Renamed copies pasted without a place are offset by 2 mm, so they do not sit exactly on
        // the components they copy.
        if (c.name != before && !at) c.rect.translate(2, 2);
    }
    // Expressions inside the pasted components, sub-reports included, are made to name the renamed
    // components.
    renameIn(carried.body, {}, renamed);
    for (Component& c : carriedComponents) {
        c.rect.translate(shift);
        // The rectangle is passed as the size before, so an overhanging component is moved left,
        // not cut short.
        keepInside(c, c.rect, printableWidth());
        names << c.name;
        pasted.push_back(std::move(c));
    }
    // All pasted components go into the target band, in order, as one undo step.
    edit(QStringLiteral("Paste"), [&](ReportDef& def) {
        auto& components = bodyOf(def, path_).bands[size_t(band)].components;
        for (Component& c : pasted) components.push_back(c);
    });
    return names;
}

} // namespace pelmo::reports
