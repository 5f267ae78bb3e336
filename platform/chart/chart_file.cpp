/*
 * Turns a chart into a line-based text definition and reads it back. The text starts with a magic
 * line and a version line, followed by [chart], one [series] for each series, and [end]; each
 * section holds key=value lines. Writer and Reader have matching field overloads, and axisFields,
 * chartFields and seriesFields call them on ChartSettings and SeriesSettings, so writing and
 * reading share one list of keys. Reading first splits the whole text into sections and checks
 * their order. It then fills a fresh Chart inside a try block, where a bad value throws BadValue.
 * The caller's chart is assigned only when everything succeeds.
 */
#include "platform/chart/chart_file.h"

#include "platform/chart/chart.h"
#include "platform/ui/checked_file.h"

#include <QFile>
#include <array>
#include <map>
#include <stdexcept>

namespace chart {

namespace {

const QByteArray kMagic = "Pelmo chart definition";

// Pairs each enum value with the word stored in the file; the same table serves writing and
// reading.
template <typename E, size_t N> using Names = std::array<std::pair<E, const char*>, N>;

// These words are the file format: renaming one makes files that hold the old word fail to read.
const Names<SeriesKind, 6> kKinds{{{SeriesKind::Bar, "bar"},
                                   {SeriesKind::HorizBar, "horizontal bar"},
                                   {SeriesKind::Line, "line"},
                                   {SeriesKind::FastLine, "fast line"},
                                   {SeriesKind::Pie, "pie"},
                                   {SeriesKind::Gauge, "gauge"}}};
const Names<PointStyle, 9> kPointStyles{{{PointStyle::Circle, "circle"},
                                         {PointStyle::Square, "square"},
                                         {PointStyle::Triangle, "triangle"},
                                         {PointStyle::DownTriangle, "down triangle"},
                                         {PointStyle::RightTriangle, "right triangle"},
                                         {PointStyle::Diamond, "diamond"},
                                         {PointStyle::Star, "star"},
                                         {PointStyle::Cross, "cross"},
                                         {PointStyle::DiagonalCross, "diagonal cross"}}};
const Names<MarksStyle, 5> kMarksStyles{{{MarksStyle::Value, "value"},
                                         {MarksStyle::Percent, "percent"},
                                         {MarksStyle::Label, "label"},
                                         {MarksStyle::LabelValue, "label value"},
                                         {MarksStyle::LabelPercent, "label percent"}}};
const Names<LegendPosition, 4> kLegendPositions{{{LegendPosition::Right, "right"},
                                                 {LegendPosition::Bottom, "bottom"},
                                                 {LegendPosition::Left, "left"},
                                                 {LegendPosition::Top, "top"}}};
const Names<AxisLabels, 3> kAxisLabels{
    {{AxisLabels::Auto, "auto"}, {AxisLabels::Values, "values"}, {AxisLabels::PointLabels, "point labels"}}};

// Values keep to one line: backslash, line feed and carriage return are escaped.
QByteArray escape(const QString& text) {
    QByteArray out;
    for (char c : text.toUtf8()) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// A backslash followed by anything other than n or r yields that character, so a doubled backslash
// gives one backslash. A lone backslash at the end is kept as it is.
QString unescape(const QByteArray& value) {
    QByteArray out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return QString::fromUtf8(out);
}

// Thrown by the Reader and by readTitleLines; readChartDefinition catches it and turns it into the
// error message.
struct BadValue : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Every setting is listed once, in the field lists below, and visited by the writer or the reader, so
// the two cannot drift apart.
class Writer {
public:
    void section(const char* name) { text_ += QByteArray("[") + name + "]\n"; }
    void field(const std::string& key, const QString& v) {
        text_ += QByteArray::fromStdString(key) + '=' + escape(v) + '\n';
    }
    void field(const std::string& key, const bool& v) {
        field(key, QString::fromLatin1(v ? "true" : "false"));
    }
    void field(const std::string& key, const int& v) { field(key, QString::number(v)); }
    // Seventeen significant digits are enough for a double to read back to exactly the same value.
    void field(const std::string& key, const double& v) { field(key, QString::number(v, 'g', 17)); }
    void field(const std::string& key, const QColor& v) {
        // HexArgb keeps the alpha, as in #80ff0000; an invalid colour is written as "none".
        field(key, v.isValid() ? v.name(QColor::HexArgb) : QStringLiteral("none"));
    }
    void field(const std::string& key, const QFont& v) { field(key, v.toString()); }
    // A value absent from the table writes no line, so reading keeps that setting's default.
    template <typename E, size_t N> void field(const std::string& key, const E& v, const Names<E, N>& names) {
        for (const auto& [e, name] : names)
            if (e == v) field(key, QString::fromLatin1(name));
    }
    QByteArray text() const { return text_; }

private:
    QByteArray text_;
};

// One section's keys. A key that is missing keeps the setting's default, so older files still
// read; a key that is present must hold a valid value.
class Reader {
public:
    // Keeps a reference to the section's map, which must outlive the Reader; both live inside
    // readChartDefinition.
    Reader(const std::map<QByteArray, QByteArray>& values, int line) : values_(values), line_(line) {}

    void field(const std::string& key, QString& v) const {
        if (auto raw = find(key)) v = unescape(*raw);
    }
    void field(const std::string& key, bool& v) const {
        if (auto raw = find(key)) {
            // Only the exact words "true" and "false" are accepted.
            if (*raw != "true" && *raw != "false") fail(key);
            v = *raw == "true";
        }
    }
    void field(const std::string& key, int& v) const {
        if (auto raw = find(key)) {
            bool ok = false;
            // v is assigned before the check, but a failure throws, and the whole loaded chart is
            // then discarded.
            v = raw->toInt(&ok);
            if (!ok) fail(key);
        }
    }
    void field(const std::string& key, double& v) const {
        if (auto raw = find(key)) {
            bool ok = false;
            v = raw->toDouble(&ok);
            // Text that does not parse is rejected, and so is any result that is not finite.
            if (!ok || !std::isfinite(v)) fail(key);
        }
    }
    void field(const std::string& key, QColor& v) const {
        if (auto raw = find(key)) {
            // "none" reads back as an invalid colour; anything else must parse through
            // QColor::fromString, for example "#ff0000".
            const QColor c = *raw == "none" ? QColor() : QColor::fromString(QString::fromLatin1(*raw));
            if (!c.isValid() && *raw != "none") fail(key);
            v = c;
        }
    }
    void field(const std::string& key, QFont& v) const {
        // The font text was escaped like any other string, so it is unescaped before
        // QFont::fromString parses it.
        if (auto raw = find(key))
            if (!v.fromString(unescape(*raw))) fail(key);
    }
    // The stored word must match a table entry exactly, and the first match wins.
    template <typename E, size_t N> void field(const std::string& key, E& v, const Names<E, N>& names) const {
        if (auto raw = find(key)) {
            for (const auto& [e, name] : names)
                if (*raw == name) {
                    v = e;
                    return;
                }
            fail(key);
        }
    }

private:
    // A missing key gives nullopt, and each field overload then leaves the setting unchanged.
    std::optional<QByteArray> find(const std::string& key) const {
        auto it = values_.find(QByteArray::fromStdString(key));
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    [[noreturn]] void fail(const std::string& key) const {
        throw BadValue("the value of \"" + key + "\" in the section at line " + std::to_string(line_) +
                       " is not valid");
    }

    const std::map<QByteArray, QByteArray>& values_;
    int line_;
};

// The chart's settings as plain values, so that one list of fields serves writing and reading.
struct ChartSettings {
    QString name;
    Title title;
    Legend legend;
    Axis leftAxis, bottomAxis;
    QColor backColour, backWallColour;
    Gradient gradient;
    bool frameVisible = true;
    LinePen zoomPen;
    PrintMargins printMargins;

    explicit ChartSettings(const Chart& c)
        : name(c.name()), title(c.title()), legend(c.legend()), leftAxis(c.leftAxis()),
          bottomAxis(c.bottomAxis()), backColour(c.backColour()), backWallColour(c.backWallColour()),
          gradient(c.gradient()), frameVisible(c.frameVisible()), zoomPen(c.zoomPen()),
          printMargins(c.printMargins()) {}

    void applyTo(Chart& c) const {
        c.setName(name);
        c.setTitle(title);
        c.setLegend(legend);
        c.setLeftAxis(leftAxis);
        c.setBottomAxis(bottomAxis);
        c.setBackColour(backColour);
        c.setBackWallColour(backWallColour);
        c.setGradient(gradient);
        c.setFrameVisible(frameVisible);
        c.setZoomPen(zoomPen);
        c.setPrintMargins(printMargins);
    }
};

// Has no default constructor; the reader builds one from Series() to get a default series' values.
struct SeriesSettings {
    SeriesKind kind;
    QString name, title;
    QColor colour;
    bool active, showInLegend;
    int barWidthPercent;
    Marks marks;
    Pointer pointer;
    LinePen linePen;
    Gauge gauge;

    explicit SeriesSettings(const Series& s)
        : kind(s.kind()), name(s.name()), title(s.title()), colour(s.colour()), active(s.isActive()),
          showInLegend(s.showInLegend()), barWidthPercent(s.barWidthPercent()), marks(s.marks()),
          pointer(s.pointer()), linePen(s.linePen()), gauge(s.gauge()) {}

    // Kind and name go to the constructor; everything else is applied through setters.
    Series series() const {
        Series s(kind, name);
        s.setTitle(title);
        s.setColour(colour);
        s.setActive(active);
        s.setShowInLegend(showInLegend);
        s.setBarWidthPercent(barWidthPercent);
        s.setMarks(marks);
        s.setPointer(pointer);
        s.setLinePen(linePen);
        s.setGauge(gauge);
        return s;
    }
};

// The fields of an axis, a chart and a series: const settings for the writer, settings to fill for the
// reader, the same keys in the same order either way.
template <typename IO, typename A> void axisFields(IO& io, const std::string& p, A& a) {
    io.field(p + ".visible", a.visible);
    io.field(p + ".automatic", a.automatic);
    io.field(p + ".minimum", a.minimum);
    io.field(p + ".maximum", a.maximum);
    io.field(p + ".increment", a.increment);
    io.field(p + ".date_time", a.dateTime);
    io.field(p + ".date_time_format", a.dateTimeFormat);
    io.field(p + ".value_format", a.valueFormat);
    io.field(p + ".labels", a.labels, kAxisLabels);
    io.field(p + ".labels_visible", a.labelsVisible);
    io.field(p + ".label_angle", a.labelAngle);
    io.field(p + ".grid", a.grid);
    io.field(p + ".title", a.title);
}

template <typename IO, typename S> void chartFields(IO& io, S& c) {
    io.field("name", c.name);
    io.field("title.visible", c.title.visible);
    io.field("title.font", c.title.font);
    io.field("title.colour", c.title.colour);
    io.field("title.custom_position", c.title.customPosition);
    io.field("legend.visible", c.legend.visible);
    io.field("legend.position", c.legend.position, kLegendPositions);
    io.field("legend.check_boxes", c.legend.checkBoxes);
    axisFields(io, "left_axis", c.leftAxis);
    axisFields(io, "bottom_axis", c.bottomAxis);
    io.field("back_colour", c.backColour);
    io.field("back_wall_colour", c.backWallColour);
    io.field("gradient.visible", c.gradient.visible);
    io.field("gradient.start", c.gradient.start);
    io.field("gradient.middle", c.gradient.middle);
    io.field("gradient.end", c.gradient.end);
    io.field("frame.visible", c.frameVisible);
    io.field("zoom_pen.colour", c.zoomPen.colour);
    io.field("zoom_pen.width", c.zoomPen.width);
    io.field("print_margins.left", c.printMargins.left);
    io.field("print_margins.top", c.printMargins.top);
    io.field("print_margins.right", c.printMargins.right);
    io.field("print_margins.bottom", c.printMargins.bottom);
}

template <typename IO, typename S> void seriesFields(IO& io, S& s) {
    io.field("kind", s.kind, kKinds);
    io.field("name", s.name);
    io.field("title", s.title);
    io.field("colour", s.colour);
    io.field("active", s.active);
    io.field("show_in_legend", s.showInLegend);
    io.field("bar_width_percent", s.barWidthPercent);
    io.field("marks.visible", s.marks.visible);
    io.field("marks.style", s.marks.style, kMarksStyles);
    io.field("marks.value_format", s.marks.valueFormat);
    io.field("marks.percent_format", s.marks.percentFormat);
    io.field("pointer.visible", s.pointer.visible);
    io.field("pointer.style", s.pointer.style, kPointStyles);
    io.field("pointer.horiz_size", s.pointer.horizSize);
    io.field("pointer.vert_size", s.pointer.vertSize);
    io.field("line.colour", s.linePen.colour);
    io.field("line.width", s.linePen.width);
    io.field("line.visible", s.linePen.visible);
    io.field("gauge.minimum", s.gauge.minimum);
    io.field("gauge.maximum", s.gauge.maximum);
    io.field("gauge.total_angle", s.gauge.totalAngle);
    io.field("gauge.rotation", s.gauge.rotation);
    io.field("gauge.hand_distance", s.gauge.handDistance);
    io.field("gauge.centre_circle", s.gauge.centreCircle);
}

// The title's lines and position are not single fields: a count, then one key a line.
void writeTitleLines(Writer& w, const Title& t) {
    // Example: two lines are stored as title.lines=2, title.line.0 and title.line.1.
    w.field("title.lines", int(t.text.size()));
    for (int i = 0; i < t.text.size(); ++i)
        w.field("title.line." + std::to_string(i), t.text[i]);
    w.field("title.x", t.position.x());
    w.field("title.y", t.position.y());
}

void readTitleLines(const Reader& r, Title& t) {
    // A missing count keeps the current number of lines, and each missing line reads as empty.
    int lines = int(t.text.size());
    r.field("title.lines", lines);
    // The count is checked before the loop, so a damaged count cannot drive a huge loop.
    if (lines < 0 || lines > 1000) throw BadValue("the title has " + std::to_string(lines) + " lines");
    QStringList text;
    for (int i = 0; i < lines; ++i) {
        QString line;
        r.field("title.line." + std::to_string(i), line);
        text << line;
    }
    t.text = text;
    double x = t.position.x(), y = t.position.y();
    r.field("title.x", x);
    r.field("title.y", y);
    t.position = QPointF(x, y);
}

} // namespace

QByteArray writeChartDefinition(const Chart& chart) {
    Writer w;
    w.section("chart");
    const ChartSettings settings(chart);
    chartFields(w, settings);
    writeTitleLines(w, settings.title);
    for (int i = 0; i < chart.seriesCount(); ++i) {
        w.section("series");
        const SeriesSettings series(chart.series(i));
        seriesFields(w, series);
    }
    w.section("end");
    // The magic line and the version line come first; the written text ends with "[end]" and a
    // line feed.
    return kMagic + "\nversion=" + QByteArray::number(kChartFileVersion) + '\n' + w.text();
}

bool readChartDefinition(const QByteArray& text, Chart& chart, QString* error) {
    auto failed = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // Splits on line feeds and then drops a trailing carriage return, so files with CRLF line
    // endings read the same.
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& l : lines)
        if (l.endsWith('\r')) l.chop(1);
    if (lines.size() < 2 || lines[0] != kMagic) return failed(QStringLiteral("not a chart definition"));
    bool ok = false;
    // The second line must be "version=" followed by an integer from 1 up to the current version.
    const int version = lines[1].startsWith("version=") ? lines[1].mid(8).toInt(&ok) : 0;
    if (!ok || version < 1) return failed(QStringLiteral("the version line is damaged"));
    if (version > kChartFileVersion)
        return failed(QStringLiteral("written by a newer program (version %1)").arg(version));

    struct Section {
        QByteArray name;
        int line;
        std::map<QByteArray, QByteArray> values;
    };
    std::vector<Section> sections;
    bool ended = false;
    // Line numbers in messages count from 1. Blank lines are skipped everywhere, but any other
    // line after [end] is an error.
    for (int i = 2; i < lines.size(); ++i) {
        const QByteArray& l = lines[i];
        if (l.isEmpty()) continue;
        if (ended) return failed(QStringLiteral("text after the end at line %1").arg(i + 1));
        if (l.startsWith('[') && l.endsWith(']')) {
            const QByteArray name = l.mid(1, l.size() - 2);
            if (name == "end")
                ended = true;
            else if (name == "chart" || name == "series")
                sections.push_back({name, i + 1, {}});
            else
                return failed(QStringLiteral("unknown section at line %1").arg(i + 1));
            continue;
        }
        const qsizetype eq = l.indexOf('=');
        // Rejects a line with no '=', a line starting with '=' (an empty key), and key lines
        // before any section. Only the first '=' splits, so a value may contain more. A repeated
        // key keeps its last value.
        if (eq <= 0 || sections.empty()) return failed(QStringLiteral("line %1 is damaged").arg(i + 1));
        sections.back().values[l.left(eq)] = l.mid(eq + 1);
    }
    if (!ended) return failed(QStringLiteral("the file ends too early"));
    // The first section must be chart, and every later one must be series.
    if (sections.empty() || sections.front().name != "chart")
        return failed(QStringLiteral("the chart section is missing"));
    for (size_t i = 1; i < sections.size(); ++i)
        if (sections[i].name != "series") return failed(QStringLiteral("a second chart section"));

    // Filling a separate chart leaves the caller's chart unchanged on any failure.
    Chart loaded;
    try {
        ChartSettings settings(loaded);
        const Reader chartReader(sections.front().values, sections.front().line);
        chartFields(chartReader, settings);
        // Title lines and position are read into the same title after chartFields has filled it,
        // and before applyTo.
        readTitleLines(chartReader, settings.title);
        settings.applyTo(loaded);
        for (size_t i = 1; i < sections.size(); ++i) {
            SeriesSettings series{Series()};
            const Reader seriesReader(sections[i].values, sections[i].line);
            seriesFields(seriesReader, series);
            loaded.addSeries(series.series());
        }
    } catch (const BadValue& e) {
        return failed(QString::fromStdString(e.what()));
    }
    // The caller's chart receives the loaded chart only after every section has been read.
    chart = loaded;
    return true;
}

bool saveChartFile(const Chart& chart, const QString& path, QString* error) {
    // writeChecked's empty result counts as success. The error text is written back even then, so
    // it becomes empty.
    const QString why = pelmo::ui::writeChecked(path, writeChartDefinition(chart));
    if (error) *error = why;
    return why.isEmpty();
}

bool loadChartFile(Chart& chart, const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A failure to open reports QFile's own error text.
        if (error) *error = file.errorString();
        return false;
    }
    // A design is a few kilobytes; anything far larger is not one of ours.
    if (file.size() > 16 * 1024 * 1024) {
        if (error) *error = QStringLiteral("the file is too large for a chart definition");
        return false;
    }
    return readChartDefinition(file.readAll(), chart, error);
}

} // namespace chart
