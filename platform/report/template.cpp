/*
 * Converts report templates between JSON text and ReportDef, and checks a template that has been
 * read against the data and hooks the program offers. Reader walks the JSON from the top down:
 * report, page, data sets, body, groups, bands, components and nested sub-report bodies. As it
 * goes it keeps a dotted path and the current component's name, so each refusal it throws as
 * TemplateError says where it happened. Limits on lengths, counts and nesting bound what a damaged
 * file can make it build. checkTemplate then works on the finished ReportDef in order: page room,
 * band heights, unique names, and finally expressions, fields and hooks through Catalog and Hooks.
 * pipelinesRead lists the pipelines a template reads, and writeTemplate writes the shape Reader
 * reads, using the same name tables in the other direction.
 */
#include "template.h"

#include "expression.h"
#include "hooks.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <functional>

namespace report {

namespace {

// The root's "format" must equal this exactly, case included; report() refuses anything else, and
// writeTemplate always writes it.
const QString kFormat = QStringLiteral("corvanne-report");

// Limits a sound template stays far inside; past them a template is taken for damaged.
constexpr double kMaxLength = 2000; // mm: everything is under 2 m
// Text limits count QString characters (UTF-16 units), since text() measures with QString::size.
constexpr int kMaxTextLength = 32768;
// Bounds the picture of data text, system variable, calculated field and variable components.
constexpr int kMaxPictureLength = 255;
constexpr int kMaxSqlLength = 16000;
// Per data set; the data sets themselves are bounded by the next limit, per template.
constexpr int kMaxSqlParams = 64;
constexpr int kMaxSqlDataSets = 16;
constexpr int kMaxGroups = 32;
// Seven band kinds plus one header and one footer for each possible group: 7 + 2 * 32 = 71 bands
// per body at most.
constexpr int kMaxBands = 7 + 2 * kMaxGroups;
// Counted across the report body and every sub-report body together by Reader::components_, not
// per band.
constexpr int kMaxComponents = 20000; // in the whole template
constexpr int kMaxChartPoints = 1000;
// A font size must be above 0 and under this; a pen width may be 0 but stays under kMaxPenWidth.
constexpr double kMaxFontSize = 500;
constexpr double kMaxPenWidth = 50;

// Pairs a JSON spelling with its enum value; each table below serves both reading (through choice)
// and writing (through nameOf), so changing a spelling there changes both directions at once.
template <typename E> struct Named {
    const char* name;
    E value;
};

// Spellings are matched exactly, so "A4" is refused where "a4" is read.
const Named<PaperSize> kPapers[] = {
    {"letter", PaperSize::Letter}, {"a4", PaperSize::A4}, {"legal", PaperSize::Legal}, {"custom", PaperSize::Custom}};
const Named<Orientation> kOrientations[] = {{"portrait", Orientation::Portrait}, {"landscape", Orientation::Landscape}};
const Named<NoData> kNoData[] = {{"blankPage", NoData::BlankPage}, {"noPage", NoData::NoPage}};
const Named<BandKind> kBandKinds[] = {{"title", BandKind::Title},         {"pageHeader", BandKind::PageHeader},
                                      {"groupHeader", BandKind::GroupHeader}, {"detail", BandKind::Detail},
                                      {"groupFooter", BandKind::GroupFooter}, {"summary", BandKind::Summary},
                                      {"pageFooter", BandKind::PageFooter}};
const Named<ComponentKind> kComponentKinds[] = {
    {"label", ComponentKind::Label},       {"dataText", ComponentKind::DataText},
    {"memo", ComponentKind::Memo},         {"dataMemo", ComponentKind::DataMemo},
    {"image", ComponentKind::Image},       {"dataImage", ComponentKind::DataImage},
    {"shape", ComponentKind::Shape},       {"line", ComponentKind::Line},
    {"systemVariable", ComponentKind::SystemVariable}, {"calcField", ComponentKind::CalcField},
    {"variable", ComponentKind::Variable}, {"subReport", ComponentKind::SubReport},
    {"chart", ComponentKind::Chart}};
const Named<HAlign> kHAligns[] = {{"left", HAlign::Left}, {"center", HAlign::Center}, {"right", HAlign::Right}};
const Named<VAlign> kVAligns[] = {{"top", VAlign::Top}, {"center", VAlign::Center}, {"bottom", VAlign::Bottom}};
const Named<ShapeKind> kShapes[] = {
    {"rectangle", ShapeKind::Rectangle}, {"roundedRectangle", ShapeKind::RoundedRectangle}, {"ellipse", ShapeKind::Ellipse}};
const Named<SystemVariableKind> kSystemVariables[] = {
    {"printDate", SystemVariableKind::PrintDate},   {"printTime", SystemVariableKind::PrintTime},
    {"printDateTime", SystemVariableKind::PrintDateTime}, {"pageNumber", SystemVariableKind::PageNumber},
    {"pageCount", SystemVariableKind::PageCount},   {"pageNOfM", SystemVariableKind::PageNOfM}};
const Named<CalcKind> kCalcKinds[] = {
    {"sum", CalcKind::Sum}, {"count", CalcKind::Count}, {"avg", CalcKind::Avg}, {"min", CalcKind::Min}, {"max", CalcKind::Max}};
const Named<ChartKind> kChartKinds[] = {{"pie", ChartKind::Pie}, {"bar", ChartKind::Bar}};

// Linear search of the table; a value that is absent from it gives empty text.
template <typename E, size_t N> QString nameOf(const Named<E> (&table)[N], E value) {
    for (const auto& n : table)
        if (n.value == value) return QLatin1String(n.name);
    return {};
}

// For kOrientations this yields "portrait", "landscape" with the quotes, for the "one of ... is
// expected" refusal.
template <typename E, size_t N> QString choices(const Named<E> (&table)[N]) {
    QStringList names;
    for (const auto& n : table) names << QStringLiteral("\"%1\"").arg(QLatin1String(n.name));
    return names.join(QStringLiteral(", "));
}

// ---- Reading ----

// Reads with a path to where it is, so that a fault names its place: "body.bands[2].height".
class Reader {
public:
    // templateName only labels refusals in TemplateError; the template's own "name" key is read
    // separately into ReportDef.
    explicit Reader(QString templateName) : templateName_(std::move(templateName)) {}

    // With a list for them, faults of names are gathered there rather than refused.
    void gatherNameFaults(QStringList* faults) { nameFaults_ = faults; }

    // Every refusal goes through here and throws, so a read need not return after calling it; the
    // path and component name are taken at the moment of the throw.
    [[noreturn]] void fail(const QString& what) const { throw TemplateError(templateName_, where(what)); }

    // The fault with its place, and the component it is in by name where it has one by then.
    QString where(const QString& what) const {
        // For example "a number is expected, at body.bands[2].height (Total)"; before any step has
        // been taken the path is empty and the fault stands alone.
        QString said = path_.isEmpty() ? what : QStringLiteral("%1, at %2").arg(what, path_);
        if (!component_.isEmpty()) said += QStringLiteral(" (%1)").arg(component_);
        return said;
    }

    // Runs `read` with `step` added to the path ("page", "[3]").
    template <typename F> auto at(const QString& step, F read) {
        const QString saved = path_;
        // An index step joins without a dot: "body.bands" and "[2]" give "body.bands[2]", and
        // "height" then gives "body.bands[2].height".
        path_ = step.startsWith(u'[') || path_.isEmpty() ? path_ + step : path_ + u'.' + step;
        // The path is restored in a destructor, so it shrinks back whether read returns or throws,
        // and the next sibling read starts from the same path.
        struct Restore {
            QString& path;
            QString saved;
            ~Restore() { path = saved; }
        } restore{path_, saved};
        // Passes on whatever read returns, so at can wrap a value-returning read as well as a bare
        // check.
        return read();
    }

    // A missing key gives an empty object, so every later read from it falls back to its default;
    // a present value that is not an object is refused at the key.
    QJsonObject object(const QJsonObject& o, const QString& key) {
        const QJsonValue v = o.value(key);
        if (v.isUndefined()) return {};
        if (!v.isObject()) at(key, [&] { fail(QStringLiteral("an object is expected")); });
        return v.toObject();
    }

    // A missing key gives an empty list; the count is checked before any entry is read, e.g. 17
    // data sets against kMaxSqlDataSets of 16 are refused at once.
    QJsonArray array(const QJsonObject& o, const QString& key, int maxCount) {
        const QJsonValue v = o.value(key);
        if (v.isUndefined()) return {};
        if (!v.isArray()) at(key, [&] { fail(QStringLiteral("a list is expected")); });
        const QJsonArray a = v.toArray();
        if (a.size() > maxCount) at(key, [&] { fail(QStringLiteral("more than %1 entries").arg(maxCount)); });
        return a;
    }

    // An entry that is not an object is refused; callers then read their keys from the returned
    // object.
    QJsonObject element(const QJsonArray& a, int i) {
        if (!a.at(i).isObject()) at(QStringLiteral("[%1]").arg(i), [&] { fail(QStringLiteral("an object is expected")); });
        return a.at(i).toObject();
    }

    // A missing key returns the fallback without checks; a present value must be a string no
    // longer than maxLength, e.g. a 256-character picture against kMaxPictureLength of 255 is
    // refused.
    QString text(const QJsonObject& o, const QString& key, int maxLength, const QString& fallback = {}) {
        const QJsonValue v = o.value(key);
        if (v.isUndefined()) return fallback;
        return at(key, [&] {
            if (!v.isString()) fail(QStringLiteral("a text is expected"));
            const QString s = v.toString();
            if (s.size() > maxLength) fail(QStringLiteral("the text is longer than %1 characters").arg(maxLength));
            return s;
        });
    }

    // An empty or missing name is returned unchecked, so each caller decides whether a name is
    // required.
    QString name(const QJsonObject& o, const QString& key) {
        const QString s = text(o, key, kMaxTextLength);
        if (s.isEmpty()) return s;
        // When faults are being gathered, a bad name is recorded with its place and still
        // returned, so reading goes on and the template can be mended; otherwise it is refused
        // like any other fault.
        if (const QString fault = nameFault(s); !fault.isEmpty())
            at(key, [&] {
                if (!nameFaults_) fail(fault);
                *nameFaults_ << where(fault);
            });
        return s;
    }

    // A pipeline's field: a plain name, or any column's name in double quotes, as expressions
    // spell it ("Activity-Level", "mg/dL").
    QString field(const QJsonObject& o, const QString& key) {
        // The spelling may be longer than a bare name, up to 2 * kMaxNameLength + 2; the name
        // nameFromSpelling reduces it to is then held to kMaxNameLength itself.
        const QString s = text(o, key, 2 * kMaxNameLength + 2);
        if (s.isEmpty()) return s;
        // An empty result can only mean the spelling is not a field name, since empty text has
        // already returned above.
        const QString field = nameFromSpelling(s);
        if (field.isEmpty())
            at(key, [&] { fail(QStringLiteral("\"%1\" is not a field name (letters, digits and _, or a name in double quotes)").arg(s)); });
        if (field.size() > kMaxNameLength)
            at(key, [&] { fail(QStringLiteral("the name is longer than %1 characters").arg(kMaxNameLength)); });
        return field;
    }

    // A missing key gives the fallback; anything other than a JSON boolean is refused.
    bool flag(const QJsonObject& o, const QString& key, bool fallback = false) {
        const QJsonValue v = o.value(key);
        if (v.isUndefined()) return fallback;
        if (!v.isBool()) at(key, [&] { fail(QStringLiteral("true or false is expected")); });
        return v.toBool();
    }

    double number(const QJsonObject& o, const QString& key, double fallback, double minimum, double maximum,
                  bool aboveMinimum = false) {
        const QJsonValue v = o.value(key);
        if (v.isUndefined()) return fallback;
        return at(key, [&] {
            if (!v.isDouble()) fail(QStringLiteral("a number is expected"));
            const double d = v.toDouble();
            // The minimum is exclusive when aboveMinimum is set, and the maximum is always
            // exclusive. With minimum 0 and maximum 2000, 0 passes only without aboveMinimum,
            // 1999.5 passes and 2000 fails. The tests are negated so that a NaN fails them too.
            const bool low = aboveMinimum ? !(d > minimum) : !(d >= minimum);
            if (!std::isfinite(d) || low || !(d < maximum))
                fail(aboveMinimum ? QStringLiteral("%1 must be above %2 and under %3").arg(key).arg(minimum).arg(maximum)
                                  : QStringLiteral("%1 must be from %2 to under %3").arg(key).arg(minimum).arg(maximum));
            return d;
        });
    }

    // A length in mm: above zero and under 2 m.
    double size(const QJsonObject& o, const QString& key, double fallback) {
        // A fallback is returned without the range check, so a caller can pass 0 to stand for a
        // missing length, as page() does.
        return number(o, key, fallback, 0, kMaxLength, true);
    }

    template <typename E, size_t N> E choice(const QJsonObject& o, const QString& key, const Named<E> (&table)[N], E fallback) {
        const QJsonValue v = o.value(key);
        if (v.isUndefined()) return fallback;
        // The string must match a table spelling exactly; a non-string or an unknown spelling is
        // refused with the list of choices.
        return at(key, [&] {
            if (v.isString())
                for (const auto& n : table)
                    if (v.toString() == QLatin1String(n.name)) return n.value;
            fail(QStringLiteral("one of %1 is expected").arg(choices(table)));
            // fail never returns; this line only gives the lambda a value of type E on every path.
            return fallback;
        });
    }

    QColor colour(const QJsonObject& o, const QString& key, const QColor& fallback) {
        const QJsonValue v = o.value(key);
        // A missing key keeps the fallback, which may be a real colour, while JSON null gives an
        // invalid QColor meaning no colour; colourValue writes an invalid colour back as null.
        if (v.isUndefined()) return fallback;
        if (v.isNull()) return QColor();
        return at(key, [&] {
            // Only "#" followed by six or eight hex digits passes, so QColor::fromString never
            // sees a colour name or another form.
            static const QRegularExpression hex(QStringLiteral("^#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
            if (!v.isString() || !hex.match(v.toString()).hasMatch())
                fail(QStringLiteral("a colour \"#rrggbb\" or \"#aarrggbb\", or null, is expected"));
            return QColor::fromString(v.toString());
        });
    }

    PageDef page(const QJsonObject& o) {
        // Starts from PageDef's defaults; every key of the page object is optional.
        PageDef p;
        p.paper = choice(o, QStringLiteral("paper"), kPapers, p.paper);
        p.orientation = choice(o, QStringLiteral("orientation"), kOrientations, p.orientation);
        if (p.paper == PaperSize::Custom) {
            // A missing width or height reads as the fallback 0, which the check just below
            // refuses; a given one must already be above 0.
            p.customWidth = size(o, QStringLiteral("width"), 0);
            p.customHeight = size(o, QStringLiteral("height"), 0);
            if (p.customWidth <= 0 || p.customHeight <= 0) fail(QStringLiteral("a custom page needs its width and height"));
        }
        // Without a margins object each margin keeps its default through number's fallback.
        const QJsonObject m = object(o, QStringLiteral("margins"));
        at(QStringLiteral("margins"), [&] {
            p.margins.left = number(m, QStringLiteral("left"), p.margins.left, 0, kMaxLength);
            p.margins.top = number(m, QStringLiteral("top"), p.margins.top, 0, kMaxLength);
            p.margins.right = number(m, QStringLiteral("right"), p.margins.right, 0, kMaxLength);
            p.margins.bottom = number(m, QStringLiteral("bottom"), p.margins.bottom, 0, kMaxLength);
            // Margins must leave positive room both ways: on a page whose width() is 210, left 100
            // and right 110 sum to 210 and are refused.
            if (p.margins.left + p.margins.right >= p.width() || p.margins.top + p.margins.bottom >= p.height())
                fail(QStringLiteral("the margins leave no room on the page"));
        });
        return p;
    }

    FontDef font(const QJsonObject& o) {
        // The family keeps FontDef's default when missing; a missing bold, italic or underline
        // reads as false, whatever FontDef holds.
        FontDef f;
        f.family = text(o, QStringLiteral("family"), kMaxNameLength, f.family);
        // A family of only whitespace is refused as well.
        if (f.family.trimmed().isEmpty()) at(QStringLiteral("family"), [&] { fail(QStringLiteral("the font has no family")); });
        f.size = number(o, QStringLiteral("size"), f.size, 0, kMaxFontSize, true);
        f.bold = flag(o, QStringLiteral("bold"));
        f.italic = flag(o, QStringLiteral("italic"));
        f.underline = flag(o, QStringLiteral("underline"));
        return f;
    }

    // depth counts sub-report levels: 0 for components of the report's own body, one more for each
    // sub-report around them.
    Component component(const QJsonObject& o, int depth) {
        // components_ is never reset during a read, so this counts every component of the
        // template, sub-reports included.
        if (++components_ > kMaxComponents) fail(QStringLiteral("the template has more than %1 components").arg(kMaxComponents));
        // A missing kind is refused rather than falling back to Label; the fallback below is only
        // the value choice needs.
        if (!o.contains(QStringLiteral("kind"))) fail(QStringLiteral("the component has no kind"));
        Component c(choice(o, QStringLiteral("kind"), kComponentKinds, ComponentKind::Label));
        c.name = name(o, QStringLiteral("name"));
        // Every component needs a name, since checkTemplate requires the names to be unique and
        // refusals identify components by them.
        if (c.name.isEmpty()) fail(QStringLiteral("the component has no name"));
        // A fault further in names the component; a sub-report's own components name themselves.
        struct Restore {
            QString& name;
            QString saved;
            ~Restore() { name = saved; }
        } restore{component_, component_};
        component_ = c.name;
        // left and top may be 0; width and height must be above 0 and default to 10 by 5 mm.
        const double left = number(o, QStringLiteral("left"), 0, 0, kMaxLength);
        const double top = number(o, QStringLiteral("top"), 0, 0, kMaxLength);
        const double width = size(o, QStringLiteral("width"), 10);
        const double height = size(o, QStringLiteral("height"), 5);
        c.rect = QRectF(left, top, width, height);
        // Without a font key the component keeps Component's default font; with one, any key
        // missing inside it falls to FontDef's defaults.
        if (o.contains(QStringLiteral("font"))) c.font = at(QStringLiteral("font"), [&] { return font(object(o, QStringLiteral("font"))); });
        c.textColour = colour(o, QStringLiteral("textColour"), c.textColour);
        c.backColour = colour(o, QStringLiteral("backColour"), c.backColour);
        c.hAlign = choice(o, QStringLiteral("hAlign"), kHAligns, c.hAlign);
        c.vAlign = choice(o, QStringLiteral("vAlign"), kVAligns, c.vAlign);
        c.visible = flag(o, QStringLiteral("visible"), true);
        c.printHook = name(o, QStringLiteral("printHook"));
        // Only the keys of the component's own kind are read; keys of other kinds in the JSON are
        // ignored.
        switch (c.kind) {
        case ComponentKind::Label: c.text = text(o, QStringLiteral("text"), kMaxTextLength); break;
        case ComponentKind::Memo:
            c.text = text(o, QStringLiteral("text"), kMaxTextLength);
            c.wordWrap = flag(o, QStringLiteral("wordWrap"), true);
            c.stretch = flag(o, QStringLiteral("stretch"));
            break;
        case ComponentKind::DataText:
        case ComponentKind::DataMemo:
        case ComponentKind::DataImage:
            c.pipeline = name(o, QStringLiteral("pipeline"));
            c.field = field(o, QStringLiteral("field"));
            // Data components need both a pipeline and a field; checkTemplate later checks that
            // the pipeline and field exist.
            if (c.pipeline.isEmpty() || c.field.isEmpty()) fail(QStringLiteral("the component names no pipeline and field"));
            // Only data text takes a picture, only a data memo takes wrapping, and a data image
            // reads nothing further.
            if (c.kind == ComponentKind::DataText) c.picture = text(o, QStringLiteral("picture"), kMaxPictureLength);
            if (c.kind == ComponentKind::DataMemo) {
                c.wordWrap = flag(o, QStringLiteral("wordWrap"), true);
                c.stretch = flag(o, QStringLiteral("stretch"));
            }
            break;
        case ComponentKind::Image: {
            // The base64 text may be as long as a whole template; with AbortOnBase64DecodingErrors
            // any character outside base64 makes the decode fail, and it is refused.
            const QString data = text(o, QStringLiteral("jpeg"), int(kMaxTemplateBytes));
            const auto decoded = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) at(QStringLiteral("jpeg"), [&] { fail(QStringLiteral("the picture is not base64 text")); });
            c.image = *decoded;
            break;
        }
        case ComponentKind::Shape:
            c.shape = choice(o, QStringLiteral("shape"), kShapes, c.shape);
            c.brushColour = colour(o, QStringLiteral("brushColour"), c.brushColour);
            // A shape also has a pen, so it falls through to the line's keys; vertical is read for
            // lines only.
            [[fallthrough]];
        case ComponentKind::Line:
            c.penColour = colour(o, QStringLiteral("penColour"), c.penColour);
            // A pen width of 0 is allowed, and it must stay under kMaxPenWidth.
            c.penWidth = number(o, QStringLiteral("penWidth"), c.penWidth, 0, kMaxPenWidth);
            if (c.kind == ComponentKind::Line) c.vertical = flag(o, QStringLiteral("vertical"));
            break;
        case ComponentKind::SystemVariable:
            c.systemVariable = choice(o, QStringLiteral("variable"), kSystemVariables, c.systemVariable);
            c.picture = text(o, QStringLiteral("picture"), kMaxPictureLength);
            break;
        case ComponentKind::CalcField:
            c.calc = choice(o, QStringLiteral("calc"), kCalcKinds, c.calc);
            c.pipeline = name(o, QStringLiteral("pipeline"));
            c.field = field(o, QStringLiteral("field"));
            c.expression = text(o, QStringLiteral("expression"), Expression::kMaxLength);
            c.resetGroup = name(o, QStringLiteral("resetGroup"));
            c.picture = text(o, QStringLiteral("picture"), kMaxPictureLength);
            // Exactly one of field and expression, and a pipeline exactly when there is a field.
            // Pipeline and field pass, and an expression alone passes. An expression with a
            // pipeline fails, because the field is empty while the pipeline is not, and a field
            // with an expression fails.
            if (c.field.isEmpty() == c.expression.isEmpty() || c.field.isEmpty() != c.pipeline.isEmpty())
                fail(QStringLiteral("a calculated field needs a pipeline and field, or an expression"));
            break;
        case ComponentKind::Variable:
            c.expression = text(o, QStringLiteral("expression"), Expression::kMaxLength);
            c.valueHook = name(o, QStringLiteral("valueHook"));
            c.picture = text(o, QStringLiteral("picture"), kMaxPictureLength);
            // Exactly one of expression and value hook: both, or neither, is refused.
            if (c.expression.isEmpty() == c.valueHook.isEmpty())
                fail(QStringLiteral("a variable needs an expression or a value hook"));
            break;
        case ComponentKind::SubReport:
            // Bodies may go as deep as kMaxSubReportNesting; a sub-report inside such a body would
            // open one more level and is refused.
            if (depth >= kMaxSubReportNesting)
                fail(QStringLiteral("sub-reports are nested more than %1 deep").arg(kMaxSubReportNesting));
            if (!o.value(QStringLiteral("body")).isObject()) fail(QStringLiteral("the sub-report has no body"));
            // Read through body() with depth + 1, so the nested body's pipeline is required; its
            // faults carry this component's name until its own components set theirs.
            c.subReport = std::make_unique<ReportBody>(
                at(QStringLiteral("body"), [&] { return body(object(o, QStringLiteral("body")), depth + 1); }));
            break;
        case ComponentKind::Chart: {
            c.chart = choice(o, QStringLiteral("chart"), kChartKinds, c.chart);
            c.chartTitle = text(o, QStringLiteral("title"), kMaxTextLength);
            c.chartHook = name(o, QStringLiteral("chartHook"));
            // Each point needs an expression; its label and colour are optional, and a missing
            // colour means none.
            const QJsonArray points = array(o, QStringLiteral("points"), kMaxChartPoints);
            at(QStringLiteral("points"), [&] {
                for (int i = 0; i < points.size(); ++i)
                    at(QStringLiteral("[%1]").arg(i), [&] {
                        const QJsonObject p = element(points, i);
                        ChartPointDef point;
                        point.label = text(p, QStringLiteral("label"), kMaxTextLength);
                        point.expression = text(p, QStringLiteral("expression"), Expression::kMaxLength);
                        point.colour = colour(p, QStringLiteral("colour"), QColor());
                        if (point.expression.isEmpty()) fail(QStringLiteral("the point has no expression"));
                        c.points.push_back(point);
                    });
            });
            // Points and a hook exclude each other; a chart with neither passes here.
            if (!c.points.empty() && !c.chartHook.isEmpty())
                fail(QStringLiteral("a chart takes its points from expressions or from a hook, not both"));
            break;
        }
        }
        return c;
    }

    // groups is the number of groups already read in the same body, so valid group numbers run
    // from 0 to groups - 1.
    Band band(const QJsonObject& o, int groups, int depth) {
        Band b;
        if (!o.contains(QStringLiteral("kind"))) fail(QStringLiteral("the band has no kind"));
        b.kind = choice(o, QStringLiteral("kind"), kBandKinds, b.kind);
        if (b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter) {
            // The fallback -1 marks a missing number. A given one must lie in [0, groups): with 2
            // groups, 1 passes, 2 fails, and 1.5 is in range but fails the whole-number test. With
            // no groups, every number is refused.
            const double group = number(o, QStringLiteral("group"), -1, 0, groups);
            if (group < 0 || group != std::floor(group)) fail(QStringLiteral("a group band needs the number of its group"));
            b.group = int(group);
        }
        // A missing height keeps Band's default; a given one must be above 0 and under 2 m.
        b.height = size(o, QStringLiteral("height"), b.height);
        b.visible = flag(o, QStringLiteral("visible"), true);
        b.stretch = flag(o, QStringLiteral("stretch"));
        b.keepTogether = flag(o, QStringLiteral("keepTogether"));
        b.newPageBefore = flag(o, QStringLiteral("newPageBefore"));
        b.newPageAfter = flag(o, QStringLiteral("newPageAfter"));
        b.beforePrint = name(o, QStringLiteral("beforePrint"));
        // The list is capped per band at kMaxComponents, and component() still enforces the count
        // for the whole template.
        const QJsonArray list = array(o, QStringLiteral("components"), kMaxComponents);
        at(QStringLiteral("components"), [&] {
            for (int i = 0; i < list.size(); ++i)
                b.components.push_back(at(QStringLiteral("[%1]").arg(i), [&] { return component(element(list, i), depth); }));
        });
        return b;
    }

    ReportBody body(const QJsonObject& o, int depth) {
        ReportBody body;
        // Only the report's own body (depth 0) may leave the pipeline empty.
        body.pipeline = name(o, QStringLiteral("pipeline"));
        // The report's own body may have none: its detail prints once.
        if (body.pipeline.isEmpty() && depth > 0) fail(QStringLiteral("the sub-report names no pipeline"));
        // Groups are read before bands, whatever order the keys have in the JSON, so band() knows
        // how many group numbers are valid.
        const QJsonArray groups = array(o, QStringLiteral("groups"), kMaxGroups);
        at(QStringLiteral("groups"), [&] {
            for (int i = 0; i < groups.size(); ++i)
                at(QStringLiteral("[%1]").arg(i), [&] {
                    const QJsonObject g = element(groups, i);
                    Group group;
                    group.name = name(g, QStringLiteral("name"));
                    group.breakOn = text(g, QStringLiteral("breakOn"), Expression::kMaxLength);
                    // A group must have a breakOn expression; its name and outline are optional
                    // here.
                    if (group.breakOn.isEmpty()) fail(QStringLiteral("the group has nothing to break on"));
                    group.outline = text(g, QStringLiteral("outline"), Expression::kMaxLength);
                    group.keepTogether = flag(g, QStringLiteral("keepTogether"));
                    group.newPage = flag(g, QStringLiteral("newPage"));
                    group.reprintHeader = flag(g, QStringLiteral("reprintHeader"));
                    body.groups.push_back(group);
                });
        });
        const QJsonArray bands = array(o, QStringLiteral("bands"), kMaxBands);
        at(QStringLiteral("bands"), [&] {
            for (int i = 0; i < bands.size(); ++i)
                at(QStringLiteral("[%1]").arg(i), [&] {
                    Band b = band(element(bands, i), int(body.groups.size()), depth);
                    // A band of a kind and group that body.band already finds among the bands read
                    // so far is refused.
                    if (body.band(b.kind, b.group)) fail(QStringLiteral("the body has this band twice"));
                    body.bands.push_back(std::move(b));
                });
        });
        return body;
    }

    ReportDef report(const QJsonObject& o) {
        const QJsonValue format = o.value(QStringLiteral("format"));
        // Comparing whole QJsonValues refuses a missing format, a non-text one and any other text
        // alike.
        if (format != QJsonValue(kFormat)) fail(QStringLiteral("it is not a report template"));
        const QJsonValue version = o.value(QStringLiteral("version"));
        // The version must be a whole JSON number of at least 1; 2.5 or the text "2" are refused.
        if (!version.isDouble() || version.toDouble() != std::floor(version.toDouble()) || version.toDouble() < 1)
            fail(QStringLiteral("its version is missing or wrong"));
        // A version above kTemplateVersion is refused outright rather than read in part.
        if (version.toDouble() > kTemplateVersion)
            fail(QStringLiteral("it was written by a newer version of the program (template version %1)").arg(version.toDouble()));
        ReportDef def;
        // The report's name is optional free text and is not held to the rules for names.
        def.name = text(o, QStringLiteral("name"), kMaxTextLength);
        // A missing page object reads as an empty one, giving a default page.
        def.page = at(QStringLiteral("page"), [&] { return page(object(o, QStringLiteral("page"))); });
        def.noData = choice(o, QStringLiteral("noData"), kNoData, def.noData);
        const QJsonArray sql = array(o, QStringLiteral("sqlDataSets"), kMaxSqlDataSets);
        at(QStringLiteral("sqlDataSets"), [&] {
            // Data set names are case-folded, so "Sales" and "SALES" clash.
            QSet<QString> names;
            for (int i = 0; i < sql.size(); ++i)
                at(QStringLiteral("[%1]").arg(i), [&] {
                    const QJsonObject s = element(sql, i);
                    SqlDataSetDef d{name(s, QStringLiteral("name")), text(s, QStringLiteral("sql"), kMaxSqlLength), {}};
                    // A statement of only whitespace counts as none.
                    if (d.name.isEmpty() || d.sql.trimmed().isEmpty()) fail(QStringLiteral("the data set needs a name and a statement"));
                    const QJsonArray params = array(s, QStringLiteral("params"), kMaxSqlParams);
                    at(QStringLiteral("params"), [&] {
                        for (int p = 0; p < params.size(); ++p)
                            at(QStringLiteral("[%1]").arg(p), [&] {
                                const QJsonObject o = element(params, p);
                                const QString n = name(o, QStringLiteral("name"));
                                if (n.isEmpty()) fail(QStringLiteral("a parameter needs a name"));
                                const QJsonValue v = o.value(QStringLiteral("value"));
                                QVariant value;
                                // A number becomes a double, a boolean a bool, and text up to
                                // kMaxTextLength a QString; null or a missing value leaves an
                                // invalid QVariant. Longer text, a list or an object reaches the
                                // last branch and is refused.
                                if (v.isDouble()) value = v.toDouble();
                                else if (v.isBool()) value = v.toBool();
                                else if (v.isString() && v.toString().size() <= kMaxTextLength) value = v.toString();
                                else if (!v.isNull() && !v.isUndefined()) fail(QStringLiteral("a parameter's value must be a number, a text, true, false or null"));
                                d.params.push_back({n, value});
                            });
                    });
                    // The uniqueness check comes after the parameters, so a fault inside them is
                    // reported first.
                    if (names.contains(d.name.toCaseFolded())) fail(QStringLiteral("the name %1 is used twice").arg(d.name));
                    names.insert(d.name.toCaseFolded());
                    def.sqlDataSets.push_back(d);
                });
        });
        if (!o.value(QStringLiteral("body")).isObject()) fail(QStringLiteral("it has no body"));
        // Depth 0 marks the report's own body, the only one whose pipeline may be empty.
        def.body = at(QStringLiteral("body"), [&] { return body(object(o, QStringLiteral("body")), 0); });
        return def;
    }

private:
    // Shown in every TemplateError this reader throws.
    QString templateName_;
    // The dotted place of the value being read, grown and shrunk only by at().
    QString path_;
    // Set by component() once the name is read and restored on leaving it, so a sub-report's
    // components replace it only while they are read.
    QString component_; // the component being read, once its name is
    // Null means name faults throw like any other; set only through gatherNameFaults.
    QStringList* nameFaults_ = nullptr;
    // Never reset, so a Reader reads one template.
    int components_ = 0;
};

// ---- Checking names ----

// Every component of every body, with the path a fault names and the body it lies in.
void forEachComponent(const ReportBody& body, const QString& path,
                      const std::function<void(const Component&, const ReportBody&, const QString&)>& visit) {
    // Visits depth first in band order, each component before the body of its sub-report, e.g.
    // "body.bands[1].components[0] (Orders).body.bands[0].components[2] (Total)".
    for (size_t b = 0; b < body.bands.size(); ++b)
        for (size_t i = 0; i < body.bands[b].components.size(); ++i) {
            const Component& c = body.bands[b].components[i];
            // The place, and the component by name, for a fault to name.
            const QString at =
                QStringLiteral("%1.bands[%2].components[%3] (%4)").arg(path).arg(b).arg(i).arg(c.name);
            // visit receives the body that holds c, not always the report body, so checks such as
            // a reset group look among the right groups.
            visit(c, body, at);
            if (c.subReport) forEachComponent(*c.subReport, at + QStringLiteral(".body"), visit);
        }
}

// Answers an expression compiler's lookups from a Catalog and a set of value names, with 0 for
// found and -1 for not found. It holds references, so both must outlive it, as the locals in
// checkTemplate do.
class CatalogNames : public ExpressionNames {
public:
    CatalogNames(const Catalog& catalog, const QSet<QString>& values) : catalog_(catalog), values_(values) {}
    int field(const QString& pipeline, const QString& field) const override {
        return catalog_.hasField(pipeline, field) ? 0 : -1;
    }
    ValueKind fieldKind(const QString& pipeline, const QString& field) const override {
        return catalog_.fieldKind(pipeline, field);
    }
    // Only Variable and CalcField names, case-folded, count as components an expression may read.
    int component(const QString& name) const override { return values_.contains(name.toCaseFolded()) ? 0 : -1; }

private:
    const Catalog& catalog_;
    const QSet<QString>& values_;
};

} // namespace

// The same message is kept twice, as a std::string for what() and as a QString in message_, e.g.
// The report template "Sales" cannot be used: it has no body.
TemplateError::TemplateError(const QString& templateName, const QString& fault)
    : std::runtime_error(
          QStringLiteral("The report template \"%1\" cannot be used: %2").arg(templateName, fault).toStdString()),
      message_(QStringLiteral("The report template \"%1\" cannot be used: %2").arg(templateName, fault)) {}

// Keyed by the case-folded pipeline name; adding the same name again replaces its fields and
// kinds. Kinds pair with fields by position.
void Catalog::addPipeline(const QString& name, const QStringList& fields,
                          const std::vector<ValueKind>& kinds) {
    pipelines_[name.toCaseFolded()] = fields;
    kinds_[name.toCaseFolded()] = kinds;
}

bool Catalog::hasPipeline(const QString& name) const { return pipelines_.contains(name.toCaseFolded()); }

// Both the pipeline and the field are matched without regard to case.
bool Catalog::hasField(const QString& pipeline, const QString& field) const {
    const auto it = pipelines_.find(pipeline.toCaseFolded());
    return it != pipelines_.end() && it->second.contains(field, Qt::CaseInsensitive);
}

// Kinds match fields by index. A field past the end of kinds, such as the second field when kinds
// holds one entry, gives Unknown, and so does an unknown pipeline or field.
ValueKind Catalog::fieldKind(const QString& pipeline, const QString& field) const {
    const auto it = pipelines_.find(pipeline.toCaseFolded());
    if (it == pipelines_.end()) return ValueKind::Unknown;
    // addPipeline writes both maps under the same key, so at() finds the entry for any pipeline
    // found above.
    const std::vector<ValueKind>& kinds = kinds_.at(it->first);
    for (qsizetype i = 0; i < it->second.size() && size_t(i) < kinds.size(); ++i)
        if (it->second[i].compare(field, Qt::CaseInsensitive) == 0) return kinds[size_t(i)];
    return ValueKind::Unknown;
}

namespace {

// Checks the size, then the JSON syntax, then that the root is an object, before report() walks
// the document; the path is still empty, so these faults name no place.
ReportDef readWith(Reader& reader, const QByteArray& json) {
    if (json.size() > kMaxTemplateBytes) reader.fail(QStringLiteral("it is larger than 16 MiB"));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        reader.fail(QStringLiteral("it is not valid JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset));
    if (!doc.isObject()) reader.fail(QStringLiteral("it is not a report template"));
    return reader.report(doc.object());
}

} // namespace

// The shown name is cut to kMaxNameLength plus "..." so a long damaged name does not flood the
// message; the plain-name test runs first, so a long name with a bad character is reported for the
// character.
QString nameFault(const QString& name) {
    const QString shown =
        name.size() > kMaxNameLength ? name.left(kMaxNameLength) + QStringLiteral("...") : name;
    if (!isPlainName(name))
        return QStringLiteral("\"%1\" is not a name (letters, digits and _, not starting with a digit)")
            .arg(shown);
    if (name.size() > kMaxNameLength)
        return QStringLiteral("the name \"%1\" is longer than %2 characters").arg(shown).arg(kMaxNameLength);
    return {};
}

// Adds to nameFault that the name must not be a word of the expression language; names read from
// templates go only through nameFault.
QString givenNameFault(const QString& name) {
    if (QString fault = nameFault(name); !fault.isEmpty()) return fault;
    if (isExpressionWord(name))
        return QStringLiteral("\"%1\" is a word of the report expressions (as null, true, and, not or a "
                              "function's name are)").arg(name);
    return {};
}

// others are compared without regard to case, matching the case-folded uniqueness checks. *taken
// is true only for such a clash, e.g. "total" against "Total", and false for any other fault or
// for none.
QString givenNameFault(const QString& name, const QStringList& others, const QString& kind, bool* taken) {
    if (taken) *taken = false;
    if (QString fault = givenNameFault(name); !fault.isEmpty()) return fault;
    if (!others.contains(name, Qt::CaseInsensitive)) return {};
    if (taken) *taken = true;
    return QStringLiteral("another %1 has the name \"%2\"").arg(kind, name);
}

// Any fault, a bad name included, throws TemplateError.
ReportDef readTemplate(const QByteArray& json, const QString& templateName) {
    Reader reader(templateName);
    return readWith(reader, json);
}

// Name faults are appended to nameFaults, and the template is returned with those names as they
// stand so they can be mended; every other fault still throws.
ReportDef readTemplateToMend(const QByteArray& json, const QString& templateName, QStringList& nameFaults) {
    Reader reader(templateName);
    reader.gatherNameFaults(&nameFaults);
    return readWith(reader, json);
}

ReportDef readTemplate(QIODevice& device, const QString& templateName) {
    // A device that reports its size refuses a large template at once; reading one byte past the
    // limit lets readWith still see an over-long stream whose size was not known.
    if (device.size() > kMaxTemplateBytes) throw TemplateError(templateName, QStringLiteral("it is larger than 16 MiB"));
    return readTemplate(device.read(kMaxTemplateBytes + 1), templateName);
}

void checkTemplate(const ReportDef& def, const Catalog& catalog, const Hooks& hooks, const QString& templateName) {
    // Each check throws on its first failure, so one call reports a single fault, in the order the
    // checks run below.
    auto fail = [&](const QString& at, const QString& what) {
        throw TemplateError(templateName, QStringLiteral("%1, at %2").arg(what, at));
    };
    // A page header and footer that leave no room between them print nothing else on any page.
    if (pageBandsLeaveNoRoom(def)) {
        // The first page header or page footer among the report body's bands is named as the
        // place.
        const auto& bands = def.body.bands;
        const auto pageBand = std::find_if(bands.begin(), bands.end(), [](const Band& b) {
            return b.kind == BandKind::PageHeader || b.kind == BandKind::PageFooter;
        });
        fail(QStringLiteral("body.bands[%1]").arg(pageBand - bands.begin()),
             QStringLiteral("the page header and page footer leave no room on the page for the rest of the "
                            "report (together they may be at most %1 mm)")
                 .arg(QString::number(pageBandsRoom(def.page), 'f', 1)));
    }
    // Every other band prints between the two; a taller one than they leave is cut by the page.
    const double room = bandRoom(def);
    const std::function<void(const ReportBody&, const QString&, bool)> fitBetween =
        [&](const ReportBody& body, const QString& path, bool report) {
            for (size_t b = 0; b < body.bands.size(); ++b) {
                const Band& band = body.bands[b];
                const QString at = QStringLiteral("%1.bands[%2]").arg(path).arg(b);
                // Only the report body's own page header and footer are exempt; every band of a
                // sub-report's body is measured.
                const bool pageBand = report && (band.kind == BandKind::PageHeader || band.kind == BandKind::PageFooter);
                // The 1e-9 lets a band exactly as tall as the room pass even when rounding leaves
                // room a hair short.
                if (!pageBand && band.height > room + 1e-9)
                    fail(at, QStringLiteral("the band is %1 mm high, taller than the %2 mm the page header and page "
                                            "footer leave on the page: its rows would print cut")
                                 .arg(QString::number(band.height, 'f', 2), QString::number(room, 'f', 2)));
                for (size_t i = 0; i < band.components.size(); ++i)
                    if (const Component& c = band.components[i]; c.subReport)
                        fitBetween(*c.subReport,
                                   QStringLiteral("%1.components[%2] (%3).body").arg(at).arg(i).arg(c.name), false);
            }
        };
    fitBetween(def.body, QStringLiteral("body"), true);
    // Names first: expressions may read any variable or calculated field of the report.
    QSet<QString> names, values;
    // Names are checked across all bodies at once, case-folded. values collects Variable and
    // CalcField names so that an expression anywhere can read any of them, even one placed later
    // in the report.
    forEachComponent(def.body, QStringLiteral("body"), [&](const Component& c, const ReportBody&, const QString& at) {
        if (names.contains(c.name.toCaseFolded())) fail(at, QStringLiteral("the name %1 is used twice").arg(c.name));
        names.insert(c.name.toCaseFolded());
        if (c.kind == ComponentKind::Variable || c.kind == ComponentKind::CalcField) values.insert(c.name.toCaseFolded());
    });
    // Built after the whole name pass, since it reads values by reference.
    const CatalogNames expressionNames(catalog, values);
    auto compile = [&](const QString& at, const QString& text) {
        try {
            // Compiled only to check it; the result is dropped, and any ExpressionError becomes a
            // TemplateError quoting at most 80 characters.
            Expression::compile(text, expressionNames);
        } catch (const ExpressionError& e) {
            fail(at, QStringLiteral("the expression \"%1\" is wrong: %2").arg(text.left(80), e.text()));
        }
    };
    auto needField = [&](const QString& at, const QString& pipeline, const QString& field) {
        // The pipeline is checked first, so a missing pipeline is reported as such rather than as
        // a missing field.
        if (!catalog.hasPipeline(pipeline)) fail(at, QStringLiteral("there is no pipeline %1").arg(pipeline));
        if (!catalog.hasField(pipeline, field)) fail(at, QStringLiteral("the pipeline %1 has no field %2").arg(pipeline, field));
    };
    auto needBandHook = [&](const QString& at, const QString& hook) {
        // An empty hook means none and passes.
        if (!hook.isEmpty() && !hooks.bandHook(hook)) fail(at, QStringLiteral("there is no band hook %1").arg(hook));
    };
    // Covers a body's own pipeline, groups and band hooks; its components come from the pass
    // below, which calls this again for each sub-report body.
    std::function<void(const ReportBody&, const QString&)> checkBody = [&](const ReportBody& body, const QString& path) {
        if (!body.pipeline.isEmpty() && !catalog.hasPipeline(body.pipeline))
            fail(path, QStringLiteral("there is no pipeline %1").arg(body.pipeline));
        for (size_t g = 0; g < body.groups.size(); ++g) {
            compile(QStringLiteral("%1.groups[%2]").arg(path).arg(g), body.groups[g].breakOn);
            if (!body.groups[g].outline.isEmpty())
                compile(QStringLiteral("%1.groups[%2].outline").arg(path).arg(g), body.groups[g].outline);
        }
        for (size_t b = 0; b < body.bands.size(); ++b)
            needBandHook(QStringLiteral("%1.bands[%2]").arg(path).arg(b), body.bands[b].beforePrint);
    };
    // The report body, whose pipeline may be empty.
    checkBody(def.body, QStringLiteral("body"));
    forEachComponent(def.body, QStringLiteral("body"), [&](const Component& c, const ReportBody& body, const QString& at) {
        needBandHook(at, c.printHook);
        switch (c.kind) {
        case ComponentKind::DataText:
        case ComponentKind::DataMemo:
        case ComponentKind::DataImage: needField(at, c.pipeline, c.field); break;
        case ComponentKind::CalcField:
            // Reading left either an expression or a pipeline field, so exactly one of the two
            // checks applies.
            if (c.field.isEmpty()) compile(at, c.expression);
            else needField(at, c.pipeline, c.field);
            // The reset group must be a group of the body that holds the component, matched
            // without regard to case.
            if (!c.resetGroup.isEmpty() &&
                std::none_of(body.groups.begin(), body.groups.end(), [&](const Group& g) {
                    return g.name.compare(c.resetGroup, Qt::CaseInsensitive) == 0;
                }))
                fail(at, QStringLiteral("there is no group %1 to reset at").arg(c.resetGroup));
            break;
        case ComponentKind::Variable:
            if (c.valueHook.isEmpty()) compile(at, c.expression);
            else if (!hooks.valueHook(c.valueHook)) fail(at, QStringLiteral("there is no value hook %1").arg(c.valueHook));
            break;
        case ComponentKind::Chart:
            if (!c.chartHook.isEmpty() && !hooks.chartHook(c.chartHook))
                fail(at, QStringLiteral("there is no chart hook %1").arg(c.chartHook));
            for (size_t p = 0; p < c.points.size(); ++p)
                compile(QStringLiteral("%1.points[%2]").arg(at).arg(p), c.points[p].expression);
            break;
        // Only the sub-report body's own parts; its components are reached by forEachComponent's
        // own recursion.
        case ComponentKind::SubReport: checkBody(*c.subReport, at + QStringLiteral(".body")); break;
        default: break;
        }
    });
}

namespace {

// Takes every name, noting the pipelines whose fields are read.
class PipelineRecorder : public ExpressionNames {
public:
    // Answers found for every field and component so compilation goes as far as it can, recording
    // each field's case-folded pipeline on the way.
    explicit PipelineRecorder(QSet<QString>& read) : read_(read) {}
    int field(const QString& pipeline, const QString&) const override {
        read_.insert(pipeline.toCaseFolded());
        return 0;
    }
    int component(const QString&) const override { return 0; }

private:
    QSet<QString>& read_;
};

} // namespace

// Collects case-folded names of pipelines read by bodies, by components and by the fields
// expressions use. Compile errors are swallowed; what was recorded before an error stays, and
// checkTemplate is what reports the error.
QSet<QString> pipelinesRead(const ReportDef& def) {
    QSet<QString> read;
    const PipelineRecorder recorder(read);
    const auto expression = [&](const QString& text) {
        try {
            Expression::compile(text, recorder);
        } catch (const ExpressionError&) {
        }
    };
    // Does not recurse; forEachComponent below reaches every sub-report body and calls this for
    // each.
    std::function<void(const ReportBody&)> body = [&](const ReportBody& b) {
        if (!b.pipeline.isEmpty()) read.insert(b.pipeline.toCaseFolded());
        for (const Group& g : b.groups) {
            expression(g.breakOn);
            if (!g.outline.isEmpty()) expression(g.outline);
        }
    };
    body(def.body);
    forEachComponent(def.body, QStringLiteral("body"), [&](const Component& c, const ReportBody&, const QString&) {
        if (!c.pipeline.isEmpty()) read.insert(c.pipeline.toCaseFolded());
        // The expression of any component that has one, variable or calculated field; value and
        // chart hooks read nothing here.
        if (!c.expression.isEmpty()) expression(c.expression);
        for (const ChartPointDef& p : c.points) expression(p.expression);
        if (c.subReport) body(*c.subReport);
    });
    return read;
}

// ---- Writing ----

namespace {

// Inverse of colour(): an invalid colour becomes null, an opaque one "#rrggbb", and any other
// alpha "#aarrggbb", each matching the reader's pattern.
QJsonValue colourValue(const QColor& c) {
    if (!c.isValid()) return QJsonValue::Null;
    return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb);
}

// Declared ahead, since componentObject writes sub-report bodies and bodyObject writes components.
QJsonObject bodyObject(const ReportBody& body);

QJsonObject componentObject(const Component& c) {
    // The common keys, the font included, are always written, so a component read back gets
    // exactly this font rather than Component's default.
    QJsonObject o{{"kind", nameOf(kComponentKinds, c.kind)},
                  {"name", c.name},
                  {"left", c.rect.left()},
                  {"top", c.rect.top()},
                  {"width", c.rect.width()},
                  {"height", c.rect.height()},
                  {"font", QJsonObject{{"family", c.font.family},
                                       {"size", c.font.size},
                                       {"bold", c.font.bold},
                                       {"italic", c.font.italic},
                                       {"underline", c.font.underline}}},
                  {"textColour", colourValue(c.textColour)},
                  {"backColour", colourValue(c.backColour)},
                  {"hAlign", nameOf(kHAligns, c.hAlign)},
                  {"vAlign", nameOf(kVAligns, c.vAlign)},
                  {"visible", c.visible}};
    if (!c.printHook.isEmpty()) o["printHook"] = c.printHook;
    // Memo and DataMemo share wordWrap and stretch.
    auto wrap = [&] {
        o["wordWrap"] = c.wordWrap;
        o["stretch"] = c.stretch;
    };
    switch (c.kind) {
    case ComponentKind::Label: o["text"] = c.text; break;
    case ComponentKind::Memo:
        o["text"] = c.text;
        wrap();
        break;
    case ComponentKind::DataText:
    case ComponentKind::DataMemo:
    case ComponentKind::DataImage:
        o["pipeline"] = c.pipeline;
        // Written through spelledName, since field() takes a spelling of the name when reading.
        o["field"] = spelledName(c.field);
        if (c.kind == ComponentKind::DataText) o["picture"] = c.picture;
        if (c.kind == ComponentKind::DataMemo) wrap();
        break;
    // The image bytes go out as base64 text under "jpeg", which the reader decodes.
    case ComponentKind::Image: o["jpeg"] = QString::fromLatin1(c.image.toBase64()); break;
    case ComponentKind::Shape:
        o["shape"] = nameOf(kShapes, c.shape);
        o["brushColour"] = colourValue(c.brushColour);
        [[fallthrough]];
    case ComponentKind::Line:
        o["penColour"] = colourValue(c.penColour);
        o["penWidth"] = c.penWidth;
        if (c.kind == ComponentKind::Line) o["vertical"] = c.vertical;
        break;
    case ComponentKind::SystemVariable:
        o["variable"] = nameOf(kSystemVariables, c.systemVariable);
        o["picture"] = c.picture;
        break;
    case ComponentKind::CalcField:
        o["calc"] = nameOf(kCalcKinds, c.calc);
        // Only the side in use is written, so the reader's rule of one or the other holds when it
        // is read back.
        if (c.field.isEmpty()) o["expression"] = c.expression;
        else {
            o["pipeline"] = c.pipeline;
            o["field"] = spelledName(c.field);
        }
        if (!c.resetGroup.isEmpty()) o["resetGroup"] = c.resetGroup;
        o["picture"] = c.picture;
        break;
    case ComponentKind::Variable:
        if (c.valueHook.isEmpty()) o["expression"] = c.expression;
        else o["valueHook"] = c.valueHook;
        o["picture"] = c.picture;
        break;
    case ComponentKind::SubReport:
        if (c.subReport) o["body"] = bodyObject(*c.subReport);
        break;
    case ComponentKind::Chart: {
        o["chart"] = nameOf(kChartKinds, c.chart);
        o["title"] = c.chartTitle;
        if (!c.chartHook.isEmpty()) o["chartHook"] = c.chartHook;
        QJsonArray points;
        for (const ChartPointDef& p : c.points)
            points.append(QJsonObject{{"label", p.label}, {"expression", p.expression}, {"colour", colourValue(p.colour)}});
        // Points are always written, even as an empty list, which the reader takes as no points,
        // so a chart with a hook reads back.
        o["points"] = points;
        break;
    }
    }
    return o;
}

// The pipeline is always written, even empty; name() reads empty text back without a check.
QJsonObject bodyObject(const ReportBody& body) {
    QJsonArray groups;
    for (const Group& g : body.groups) {
        QJsonObject o{{"name", g.name},
                      {"breakOn", g.breakOn},
                      {"keepTogether", g.keepTogether},
                      {"newPage", g.newPage},
                      {"reprintHeader", g.reprintHeader}};
        // Written only where it is set, so that a template without one stays as it was.
        if (!g.outline.isEmpty()) o.insert(QStringLiteral("outline"), g.outline);
        groups.append(o);
    }
    QJsonArray bands;
    for (const Band& b : body.bands) {
        QJsonObject o{{"kind", nameOf(kBandKinds, b.kind)},
                      {"height", b.height},
                      {"visible", b.visible},
                      {"stretch", b.stretch},
                      {"keepTogether", b.keepTogether},
                      {"newPageBefore", b.newPageBefore},
                      {"newPageAfter", b.newPageAfter}};
        // The group number goes only on group bands, the only ones band() reads it for.
        if (b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter) o["group"] = b.group;
        if (!b.beforePrint.isEmpty()) o["beforePrint"] = b.beforePrint;
        QJsonArray components;
        for (const Component& c : b.components) components.append(componentObject(c));
        o["components"] = components;
        bands.append(o);
    }
    return QJsonObject{{"pipeline", body.pipeline}, {"groups", groups}, {"bands", bands}};
}

} // namespace

QByteArray writeTemplate(const ReportDef& def) {
    QJsonObject page{{"paper", nameOf(kPapers, def.page.paper)},
                     {"orientation", nameOf(kOrientations, def.page.orientation)},
                     {"margins", QJsonObject{{"left", def.page.margins.left},
                                             {"top", def.page.margins.top},
                                             {"right", def.page.margins.right},
                                             {"bottom", def.page.margins.bottom}}}};
    // Width and height are written for custom paper only, the only case page() reads them.
    if (def.page.paper == PaperSize::Custom) {
        page["width"] = def.page.customWidth;
        page["height"] = def.page.customHeight;
    }
    QJsonArray sql;
    for (const SqlDataSetDef& s : def.sqlDataSets) {
        QJsonObject set{{"name", s.name}, {"sql", s.sql}};
        // Parameters are omitted when there are none; array() reads a missing list as empty.
        if (!s.params.empty()) {
            QJsonArray params;
            for (const SqlParam& p : s.params) {
                QJsonValue value;
                if (!p.value.isValid() || p.value.isNull()) value = QJsonValue::Null;
                else if (p.value.typeId() == QMetaType::Bool) value = p.value.toBool();
                else if (p.value.typeId() == QMetaType::QString) value = p.value.toString();
                else if (p.value.canConvert<double>() && p.value.typeId() != QMetaType::QDate &&
                         p.value.typeId() != QMetaType::QDateTime) value = p.value.toDouble();
                else value = p.value.toString(); // dates as their ISO text, as the tables keep them
                // Each value reads back by its JSON type, so a date written as text comes back as
                // a QString, not a date.
                params.append(QJsonObject{{"name", p.name}, {"value", value}});
            }
            set["params"] = params;
        }
        sql.append(set);
    }
    // The root always carries kFormat and the program's own kTemplateVersion, so report() accepts
    // what is written here.
    const QJsonObject root{{"format", kFormat},
                           {"version", kTemplateVersion},
                           {"name", def.name},
                           {"page", page},
                           {"noData", nameOf(kNoData, def.noData)},
                           {"sqlDataSets", sql},
                           {"body", bodyObject(def.body)}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace report
