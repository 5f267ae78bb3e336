// The report model: a page, a body of bands over a main pipeline, groups, and the components the
// bands hold. Plain values, copied freely; the template codec (template.h) stores it and the layout
// prints it. Lengths are millimetres throughout.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace report {

enum class PaperSize { Letter, A4, Legal, Custom };
enum class Orientation { Portrait, Landscape };

struct Margins {
    double left = 10, top = 10, right = 10, bottom = 10;
    bool operator==(const Margins&) const = default;
};

struct PageDef {
    PaperSize paper = PaperSize::Letter;
    Orientation orientation = Orientation::Portrait;
    double customWidth = 0, customHeight = 0; // for PaperSize::Custom, as in portrait
    Margins margins;

    // The sheet as it lies, orientation applied.
    double width() const;
    double height() const;
    // The height between the top and bottom margins: no band is taller than that.
    double printableHeight() const;
    bool operator==(const PageDef&) const = default;
};

enum class BandKind { Title, PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

enum class ComponentKind {
    Label,          // fixed text
    DataText,       // a field's value through a picture
    Memo,           // fixed text that wraps
    DataMemo,       // a field's text that wraps
    Image,          // JPEG bytes kept in the template
    DataImage,      // JPEG bytes of a blob field
    Shape,
    Line,
    SystemVariable, // print date or time, page number, page count
    CalcField,      // sum, count, avg, min, max over the rows
    Variable,       // an expression or a value hook, computed as it prints
    SubReport,      // a body of its own over its own pipeline
    Chart,          // a pie or bar chart
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };
enum class ShapeKind { Rectangle, RoundedRectangle, Ellipse };
enum class SystemVariableKind { PrintDate, PrintTime, PrintDateTime, PageNumber, PageCount, PageNOfM };
enum class CalcKind { Sum, Count, Avg, Min, Max };
enum class ChartKind { Pie, Bar };

struct FontDef {
    QString family = QStringLiteral("Arial");
    double size = 10; // points
    bool bold = false, italic = false, underline = false;
    bool operator==(const FontDef&) const = default;
};

struct ChartPointDef {
    QString label;
    QString expression;
    QColor colour; // invalid: the chart's own colours
    bool operator==(const ChartPointDef&) const = default;
};

struct ReportBody;

// One component. The fields after `printHook` belong to the kinds their comments name; the others
// keep their defaults.
struct Component {
    Component();
    explicit Component(ComponentKind kind, QString name = {});
    Component(const Component& other);
    Component& operator=(const Component& other);
    Component(Component&&) noexcept;
    Component& operator=(Component&&) noexcept;
    ~Component();

    ComponentKind kind = ComponentKind::Label;
    QString name;
    QRectF rect; // inside its band, mm
    FontDef font;
    QColor textColour = Qt::black;
    QColor backColour; // invalid: transparent
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool visible = true;
    QString printHook; // a band hook run as the component is placed

    QString text;                   // Label, Memo
    QString pipeline, field;        // DataText, DataMemo, DataImage; CalcField over a field
    QString picture;                // DataText, SystemVariable, CalcField, Variable
    bool wordWrap = false;          // Memo, DataMemo (always wrap when stretching)
    bool stretch = false;           // Memo, DataMemo: the height grows with the text
    QByteArray image;               // Image: JPEG bytes
    ShapeKind shape = ShapeKind::Rectangle;
    QColor penColour = Qt::black;   // Shape, Line; invalid: no outline
    double penWidth = 0.25;         // Shape, Line, mm
    QColor brushColour;             // Shape; invalid: not filled
    bool vertical = false;          // Line: down the rectangle's left edge, else along its top
    SystemVariableKind systemVariable = SystemVariableKind::PrintDate;
    CalcKind calc = CalcKind::Sum;
    QString expression;             // CalcField (in place of a field), Variable
    QString resetGroup;             // CalcField: the group whose break starts it again; empty: the report
    QString valueHook;              // Variable: computed by this hook in place of an expression
    std::unique_ptr<ReportBody> subReport; // SubReport
    ChartKind chart = ChartKind::Pie; // Chart
    QString chartTitle;
    std::vector<ChartPointDef> points; // Chart, or
    QString chartHook;                 // Chart: filled by this hook

    bool operator==(const Component& other) const;
};

struct Band {
    BandKind kind = BandKind::Detail;
    int group = -1; // GroupHeader, GroupFooter: the group's index in its body
    double height = 10;
    bool visible = true;
    bool stretch = false;
    bool keepTogether = false;
    bool newPageBefore = false, newPageAfter = false;
    QString beforePrint; // band hook
    std::vector<Component> components;

    bool operator==(const Band&) const = default;
};

struct Group {
    QString name;
    QString breakOn; // an expression: "Pipeline.Field" for a field
    bool keepTogether = false;
    bool newPage = false;
    bool reprintHeader = false; // the header again on the page that goes on after a break
    QString outline; // an expression: what the preview's outline shows for it; its break value when empty
    bool operator==(const Group&) const = default;
};

// Bands over one pipeline: the report's own and each sub-report's.
struct ReportBody {
    QString pipeline; // the report's own body may have none: its detail prints once
    std::vector<Group> groups;
    std::vector<Band> bands; // at most one of each kind; one header and footer per group

    const Band* band(BandKind kind, int group = -1) const;
    Band* band(BandKind kind, int group = -1);
    bool operator==(const ReportBody&) const = default;
};

// A value bound to ":name" in a data set's statement.
struct SqlParam {
    QString name;
    QVariant value; // null, a number, a text or a truth value
    bool operator==(const SqlParam&) const = default;
};

// A statement of the template itself, run read-only; its rows are the pipeline of that name.
struct SqlDataSetDef {
    QString name;
    QString sql;
    std::vector<SqlParam> params;
    bool operator==(const SqlDataSetDef&) const = default;
};

enum class NoData { BlankPage, NoPage };

struct ReportDef {
    QString name;
    PageDef page;
    NoData noData = NoData::BlankPage;
    std::vector<SqlDataSetDef> sqlDataSets;
    ReportBody body;
    bool operator==(const ReportDef&) const = default;
};

// The least height of a band (mm), and so the least of the page's printable height that the page
// header and footer leave to the rest of the report: with less, no other band fits on any page.
constexpr double kMinBandHeight = 2;

// Whether a band of the report, or of one of its sub-reports, is taller than the page's printable
// height, or the report's page header and footer together leave less than kMinBandHeight of it.
// fitBandsToPage makes each such band that height, and takes the page header and footer down in
// proportion until they leave it.
bool bandsOverPage(const ReportDef& def);
void fitBandsToPage(ReportDef& def);
// What the page header and footer may take together: all of the printable height but kMinBandHeight.
double pageBandsRoom(const PageDef& page);
// Whether the report's page header and footer together leave less than kMinBandHeight of the page's
// printable height.
bool pageBandsLeaveNoRoom(const ReportDef& def);
// The most the report's page header or footer may be with the other, and the tallest band that
// prints between them, as they are.
double pageBandLimit(const ReportDef& def, BandKind kind);
// The tallest band of the report and its sub-reports but the report's page header and footer: every
// such band prints on a page between those two.
double tallestOtherBand(const ReportDef& def);
// The most any other band, of the report or a sub-report, may be: what the report's page header and
// footer leave of the page's printable height. A taller one would print cut by the page.
double bandRoom(const ReportDef& def);
// Whether every band fits on a page beside the report's page header and footer: the two leave at
// least kMinBandHeight of the printable height, and no less than the tallest other band.
bool bandsFitPage(const ReportDef& def);

// What a band of `kind` is called in messages: "title band", "page header", "detail band", ...
QString bandKindWords(BandKind kind);

// The family a template's font is drawn with: the common Windows fonts by their metric twins.
QString drawnFontFamily(const QString& family);

} // namespace report
