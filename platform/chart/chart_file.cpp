#include "platform/chart/chart_file.h"

#include "platform/chart/chart.h"

#include <QFile>
#include <QSaveFile>
#include <array>
#include <map>
#include <stdexcept>

namespace chart {

namespace {

const QByteArray kMagic = "Pelmo chart definition";

template <typename E, size_t N> using Names = std::array<std::pair<E, const char*>, N>;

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

class Writer {
public:
    void section(const char* name) { text_ += QByteArray("[") + name + "]\n"; }
    void put(const char* key, const QString& v) { text_ += QByteArray(key) + '=' + escape(v) + '\n'; }
    void put(const char* key, const char* v) { put(key, QString::fromLatin1(v)); }
    void put(const char* key, bool v) { put(key, v ? "true" : "false"); }
    void put(const char* key, int v) { put(key, QString::number(v)); }
    void put(const char* key, double v) { put(key, QString::number(v, 'g', 17)); }
    void put(const char* key, const QColor& v) {
        put(key, v.isValid() ? v.name(QColor::HexArgb) : QStringLiteral("none"));
    }
    void put(const char* key, const QFont& v) { put(key, v.toString()); }
    template <typename E, size_t N> void put(const char* key, E v, const Names<E, N>& names) {
        for (const auto& [e, name] : names)
            if (e == v) put(key, name);
    }
    QByteArray text() const { return text_; }

private:
    QByteArray text_;
};

struct BadValue : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One section's keys. A key that is missing keeps the setting's default, so older files still
// read; a key that is present must hold a valid value.
class Reader {
public:
    explicit Reader(std::map<QByteArray, QByteArray> values, int line)
        : values_(std::move(values)), line_(line) {}

    void get(const char* key, QString& v) const {
        if (auto raw = find(key)) v = unescape(*raw);
    }
    void get(const char* key, bool& v) const {
        if (auto raw = find(key)) {
            if (*raw != "true" && *raw != "false") fail(key);
            v = *raw == "true";
        }
    }
    void get(const char* key, int& v) const {
        if (auto raw = find(key)) {
            bool ok = false;
            v = raw->toInt(&ok);
            if (!ok) fail(key);
        }
    }
    void get(const char* key, double& v) const {
        if (auto raw = find(key)) {
            bool ok = false;
            v = raw->toDouble(&ok);
            if (!ok || !std::isfinite(v)) fail(key);
        }
    }
    void get(const char* key, QColor& v) const {
        if (auto raw = find(key)) {
            if (*raw == "none") {
                v = QColor();
                return;
            }
            const QColor c = QColor::fromString(QString::fromLatin1(*raw));
            if (!c.isValid()) fail(key);
            v = c;
        }
    }
    void get(const char* key, QFont& v) const {
        if (auto raw = find(key))
            if (!v.fromString(unescape(*raw))) fail(key);
    }
    template <typename E, size_t N> void get(const char* key, E& v, const Names<E, N>& names) const {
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
    std::optional<QByteArray> find(const char* key) const {
        auto it = values_.find(QByteArray(key));
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    [[noreturn]] void fail(const char* key) const {
        throw BadValue("the value of \"" + std::string(key) + "\" in the section at line " +
                       std::to_string(line_) + " is not valid");
    }

    std::map<QByteArray, QByteArray> values_;
    int line_;
};

void writeAxis(Writer& w, const char* prefix, const Axis& a) {
    auto key = [&](const char* k) { return std::string(prefix) + "." + k; };
    w.put(key("visible").c_str(), a.visible);
    w.put(key("automatic").c_str(), a.automatic);
    w.put(key("minimum").c_str(), a.minimum);
    w.put(key("maximum").c_str(), a.maximum);
    w.put(key("increment").c_str(), a.increment);
    w.put(key("date_time").c_str(), a.dateTime);
    w.put(key("date_time_format").c_str(), a.dateTimeFormat);
    w.put(key("value_format").c_str(), a.valueFormat);
    w.put(key("labels").c_str(), a.labels, kAxisLabels);
    w.put(key("label_angle").c_str(), a.labelAngle);
    w.put(key("title").c_str(), a.title);
}

void readAxis(const Reader& r, const char* prefix, Axis& a) {
    auto key = [&](const char* k) { return std::string(prefix) + "." + k; };
    r.get(key("visible").c_str(), a.visible);
    r.get(key("automatic").c_str(), a.automatic);
    r.get(key("minimum").c_str(), a.minimum);
    r.get(key("maximum").c_str(), a.maximum);
    r.get(key("increment").c_str(), a.increment);
    r.get(key("date_time").c_str(), a.dateTime);
    r.get(key("date_time_format").c_str(), a.dateTimeFormat);
    r.get(key("value_format").c_str(), a.valueFormat);
    r.get(key("labels").c_str(), a.labels, kAxisLabels);
    r.get(key("label_angle").c_str(), a.labelAngle);
    r.get(key("title").c_str(), a.title);
}

void writeChart(Writer& w, const Chart& c) {
    w.section("chart");
    w.put("name", c.name());
    const Title& t = c.title();
    w.put("title.visible", t.visible);
    w.put("title.lines", int(t.text.size()));
    for (int i = 0; i < t.text.size(); ++i)
        w.put(("title.line." + std::to_string(i)).c_str(), t.text[i]);
    w.put("title.font", t.font);
    w.put("title.colour", t.colour);
    w.put("title.custom_position", t.customPosition);
    w.put("title.x", t.position.x());
    w.put("title.y", t.position.y());
    w.put("legend.visible", c.legend().visible);
    w.put("legend.position", c.legend().position, kLegendPositions);
    w.put("legend.check_boxes", c.legend().checkBoxes);
    writeAxis(w, "left_axis", c.leftAxis());
    writeAxis(w, "bottom_axis", c.bottomAxis());
    w.put("back_colour", c.backColour());
    w.put("back_wall_colour", c.backWallColour());
    w.put("gradient.visible", c.gradient().visible);
    w.put("gradient.start", c.gradient().start);
    w.put("gradient.middle", c.gradient().middle);
    w.put("gradient.end", c.gradient().end);
    w.put("frame.visible", c.frameVisible());
    w.put("zoom_pen.colour", c.zoomPen().colour);
    w.put("zoom_pen.width", c.zoomPen().width);
    w.put("print_margins.left", c.printMargins().left);
    w.put("print_margins.top", c.printMargins().top);
    w.put("print_margins.right", c.printMargins().right);
    w.put("print_margins.bottom", c.printMargins().bottom);
}

void readChart(const Reader& r, Chart& c) {
    QString name;
    r.get("name", name);
    c.setName(name);
    Title t = c.title();
    r.get("title.visible", t.visible);
    int lines = 0;
    r.get("title.lines", lines);
    if (lines < 0 || lines > 1000) throw BadValue("the title has " + std::to_string(lines) + " lines");
    t.text.clear();
    for (int i = 0; i < lines; ++i) {
        QString line;
        r.get(("title.line." + std::to_string(i)).c_str(), line);
        t.text << line;
    }
    r.get("title.font", t.font);
    r.get("title.colour", t.colour);
    r.get("title.custom_position", t.customPosition);
    double x = t.position.x(), y = t.position.y();
    r.get("title.x", x);
    r.get("title.y", y);
    t.position = QPointF(x, y);
    c.setTitle(t);
    Legend lg = c.legend();
    r.get("legend.visible", lg.visible);
    r.get("legend.position", lg.position, kLegendPositions);
    r.get("legend.check_boxes", lg.checkBoxes);
    c.setLegend(lg);
    Axis left = c.leftAxis(), bottom = c.bottomAxis();
    readAxis(r, "left_axis", left);
    readAxis(r, "bottom_axis", bottom);
    c.setLeftAxis(left);
    c.setBottomAxis(bottom);
    QColor back = c.backColour(), wall = c.backWallColour();
    r.get("back_colour", back);
    r.get("back_wall_colour", wall);
    c.setBackColour(back);
    c.setBackWallColour(wall);
    Gradient g = c.gradient();
    r.get("gradient.visible", g.visible);
    r.get("gradient.start", g.start);
    r.get("gradient.middle", g.middle);
    r.get("gradient.end", g.end);
    c.setGradient(g);
    bool frame = c.frameVisible();
    r.get("frame.visible", frame);
    c.setFrameVisible(frame);
    LinePen zoomPen = c.zoomPen();
    r.get("zoom_pen.colour", zoomPen.colour);
    r.get("zoom_pen.width", zoomPen.width);
    c.setZoomPen(zoomPen);
    PrintMargins m = c.printMargins();
    r.get("print_margins.left", m.left);
    r.get("print_margins.top", m.top);
    r.get("print_margins.right", m.right);
    r.get("print_margins.bottom", m.bottom);
    c.setPrintMargins(m);
}

void writeSeries(Writer& w, const Series& s) {
    w.section("series");
    w.put("kind", s.kind(), kKinds);
    w.put("name", s.name());
    w.put("title", s.title());
    w.put("colour", s.colour());
    w.put("active", s.isActive());
    w.put("show_in_legend", s.showInLegend());
    w.put("bar_width_percent", s.barWidthPercent());
    w.put("marks.visible", s.marks().visible);
    w.put("marks.style", s.marks().style, kMarksStyles);
    w.put("marks.value_format", s.marks().valueFormat);
    w.put("marks.percent_format", s.marks().percentFormat);
    w.put("pointer.visible", s.pointer().visible);
    w.put("pointer.style", s.pointer().style, kPointStyles);
    w.put("pointer.horiz_size", s.pointer().horizSize);
    w.put("pointer.vert_size", s.pointer().vertSize);
    w.put("line.colour", s.linePen().colour);
    w.put("line.width", s.linePen().width);
    w.put("line.visible", s.linePen().visible);
    w.put("gauge.minimum", s.gauge().minimum);
    w.put("gauge.maximum", s.gauge().maximum);
    w.put("gauge.total_angle", s.gauge().totalAngle);
    w.put("gauge.rotation", s.gauge().rotation);
    w.put("gauge.hand_distance", s.gauge().handDistance);
    w.put("gauge.centre_circle", s.gauge().centreCircle);
}

Series readSeries(const Reader& r) {
    SeriesKind kind = SeriesKind::Bar;
    r.get("kind", kind, kKinds);
    Series s(kind);
    QString name, title;
    r.get("name", name);
    r.get("title", title);
    s.setName(name);
    s.setTitle(title);
    QColor colour = s.colour();
    r.get("colour", colour);
    s.setColour(colour);
    bool active = s.isActive(), legend = s.showInLegend();
    r.get("active", active);
    r.get("show_in_legend", legend);
    s.setActive(active);
    s.setShowInLegend(legend);
    int width = s.barWidthPercent();
    r.get("bar_width_percent", width);
    s.setBarWidthPercent(width);
    Marks m = s.marks();
    r.get("marks.visible", m.visible);
    r.get("marks.style", m.style, kMarksStyles);
    r.get("marks.value_format", m.valueFormat);
    r.get("marks.percent_format", m.percentFormat);
    s.setMarks(m);
    Pointer p = s.pointer();
    r.get("pointer.visible", p.visible);
    r.get("pointer.style", p.style, kPointStyles);
    r.get("pointer.horiz_size", p.horizSize);
    r.get("pointer.vert_size", p.vertSize);
    s.setPointer(p);
    LinePen pen = s.linePen();
    r.get("line.colour", pen.colour);
    r.get("line.width", pen.width);
    r.get("line.visible", pen.visible);
    s.setLinePen(pen);
    Gauge g = s.gauge();
    r.get("gauge.minimum", g.minimum);
    r.get("gauge.maximum", g.maximum);
    r.get("gauge.total_angle", g.totalAngle);
    r.get("gauge.rotation", g.rotation);
    r.get("gauge.hand_distance", g.handDistance);
    r.get("gauge.centre_circle", g.centreCircle);
    s.setGauge(g);
    return s;
}

} // namespace

QByteArray writeChartDefinition(const Chart& chart) {
    Writer w;
    QByteArray head = kMagic + "\nversion=" + QByteArray::number(kChartFileVersion) + '\n';
    writeChart(w, chart);
    for (int i = 0; i < chart.seriesCount(); ++i)
        writeSeries(w, chart.series(i));
    w.section("end");
    return head + w.text();
}

bool readChartDefinition(const QByteArray& text, Chart& chart, QString* error) {
    auto failed = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& l : lines)
        if (l.endsWith('\r')) l.chop(1);
    if (lines.size() < 2 || lines[0] != kMagic) return failed(QStringLiteral("not a chart definition"));
    bool ok = false;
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
        if (eq <= 0 || sections.empty()) return failed(QStringLiteral("line %1 is damaged").arg(i + 1));
        sections.back().values[l.left(eq)] = l.mid(eq + 1);
    }
    if (!ended) return failed(QStringLiteral("the file ends too early"));
    if (sections.empty() || sections.front().name != "chart")
        return failed(QStringLiteral("the chart section is missing"));
    for (size_t i = 1; i < sections.size(); ++i)
        if (sections[i].name != "series") return failed(QStringLiteral("a second chart section"));

    Chart loaded;
    try {
        readChart(Reader(sections.front().values, sections.front().line), loaded);
        for (size_t i = 1; i < sections.size(); ++i)
            loaded.addSeries(readSeries(Reader(sections[i].values, sections[i].line)));
    } catch (const BadValue& e) {
        return failed(QString::fromStdString(e.what()));
    }
    chart = loaded;
    return true;
}

bool saveChartFile(const Chart& chart, const QString& path, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(writeChartDefinition(chart)) < 0 || !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

bool loadChartFile(Chart& chart, const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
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
