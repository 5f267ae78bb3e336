/*
 * Gives page sizes in millimetres and keeps a report's band heights within its page. The page
 * header and footer are measured against the printable height, and the tallest other band is found
 * through nested sub-reports. fitBandsToPage clamps bands that are too tall and shrinks the page
 * bands in proportion. Components are deep-copied and compared along with the sub-report body they
 * own, and bands are looked up by kind and group.
 */
#include "report_def.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace report {

namespace {

// Sizes are portrait, in millimetres; Custom takes the page's own width and height as they stand.
QSizeF portraitSize(const PageDef& page) {
    switch (page.paper) {
    case PaperSize::Letter: return {215.9, 279.4};
    case PaperSize::A4: return {210, 297};
    case PaperSize::Legal: return {215.9, 355.6};
    case PaperSize::Custom: return {page.customWidth, page.customHeight};
    }
    // A paper value outside the cases gives an empty size, so width and height come out as 0.
    return {};
}

} // namespace

// Landscape swaps the sides: A4 landscape is 297 wide and 210 tall.
double PageDef::width() const {
    const QSizeF s = portraitSize(*this);
    return orientation == Orientation::Portrait ? s.width() : s.height();
}

double PageDef::height() const {
    const QSizeF s = portraitSize(*this);
    return orientation == Orientation::Portrait ? s.height() : s.width();
}

// With 20 mm margins top and bottom, A4 portrait gives 297 - 40 = 257; margins larger than the
// page make it negative.
double PageDef::printableHeight() const {
    return height() - margins.top - margins.bottom;
}

namespace {

// Clamps every band, at any depth of sub-reports, to `height`; bands already shorter are left as
// they are.
void keepBandsWithin(ReportBody& body, double height) {
    for (Band& band : body.bands) {
        band.height = std::min(band.height, height);
        for (Component& c : band.components)
            if (c.subReport) keepBandsWithin(*c.subReport, height);
    }
}

// Only the first page header and first page footer that band() finds are counted.
double pageBandsHeight(const ReportBody& body) {
    double height = 0;
    for (BandKind kind : {BandKind::PageHeader, BandKind::PageFooter})
        if (const Band* band = body.band(kind)) height += band->height;
    return height;
}

// The tallest band of the body and its sub-reports; of a report's own (`report`), its page header and
// footer aside.
double tallestBand(const ReportBody& body, bool report) {
    // Sub-report bands count whatever their kind, since they are measured with report false.
    double tallest = 0;
    for (const Band& band : body.bands) {
        if (!report || (band.kind != BandKind::PageHeader && band.kind != BandKind::PageFooter))
            tallest = std::max(tallest, band.height);
        for (const Component& c : band.components)
            if (c.subReport) tallest = std::max(tallest, tallestBand(*c.subReport, false));
    }
    return tallest;
}

} // namespace

// What the page header and footer may take together: the printable height less kMinBandHeight, so
// that one other band still fits; never below 0.
double pageBandsRoom(const PageDef& page) {
    return std::max(0.0, page.printableHeight() - kMinBandHeight);
}

bool pageBandsLeaveNoRoom(const ReportDef& def) {
    // The 1e-9 keeps heights that equal the room after floating arithmetic from counting as over
    // it.
    return pageBandsHeight(def.body) > pageBandsRoom(def.page) + 1e-9;
}

// Printable 257, tallest other band 60, footer 20: the header may be at most 257 - 60 - 20 = 177.
double pageBandLimit(const ReportDef& def, BandKind kind) {
    const BandKind other = kind == BandKind::PageHeader ? BandKind::PageFooter : BandKind::PageHeader;
    const Band* band = def.body.band(other);
    const double rest = std::max(kMinBandHeight, tallestOtherBand(def));
    return std::max(0.0, def.page.printableHeight() - rest - (band ? band->height : 0));
}

double tallestOtherBand(const ReportDef& def) {
    return tallestBand(def.body, true);
}

double bandRoom(const ReportDef& def) {
    return std::max(0.0, def.page.printableHeight() - pageBandsHeight(def.body));
}

// The tallest other band counts as at least kMinBandHeight, even when every band is shorter or
// there is none.
bool bandsFitPage(const ReportDef& def) {
    return pageBandsHeight(def.body) + std::max(kMinBandHeight, tallestOtherBand(def)) <=
           def.page.printableHeight() + 1e-9;
}

QString bandKindWords(BandKind kind) {
    switch (kind) {
    case BandKind::Title: return QStringLiteral("title band");
    case BandKind::PageHeader: return QStringLiteral("page header");
    case BandKind::GroupHeader: return QStringLiteral("group header");
    case BandKind::Detail: return QStringLiteral("detail band");
    case BandKind::GroupFooter: return QStringLiteral("group footer");
    case BandKind::Summary: return QStringLiteral("summary band");
    case BandKind::PageFooter: return QStringLiteral("page footer");
    }
    return QStringLiteral("band");
}

// True when any band, page bands and sub-reports included, is taller than the printable height, or
// when the page bands leave no room.
bool bandsOverPage(const ReportDef& def) {
    return tallestBand(def.body, false) > def.page.printableHeight() || pageBandsLeaveNoRoom(def);
}

// Room 247 with header and footer of 150 each: the scale is 247/300, and each becomes 123.5, so
// their sum is 247.
void fitBandsToPage(ReportDef& def) {
    keepBandsWithin(def.body, def.page.printableHeight());
    if (!pageBandsLeaveNoRoom(def)) return;
    // Rounded down to a hundredth of a millimetre, as the designer shows heights, so that the two
    // stay within the room.
    const double scale = pageBandsRoom(def.page) / pageBandsHeight(def.body);
    for (BandKind kind : {BandKind::PageHeader, BandKind::PageFooter})
        if (Band* band = def.body.band(kind)) band->height = std::floor(band->height * scale * 100) / 100;
}

Component::Component() = default;
Component::Component(ComponentKind kind, QString name) : kind(kind), name(std::move(name)) {}
Component::~Component() = default;
Component::Component(Component&&) noexcept = default;
Component& Component::operator=(Component&&) noexcept = default;

// The sub-report body is copied, so a copy never shares it; a member added to Component must be
// added here and in operator==, or copies lose it.
Component::Component(const Component& other)
    : kind(other.kind), name(other.name), rect(other.rect), font(other.font), textColour(other.textColour),
      backColour(other.backColour), hAlign(other.hAlign), vAlign(other.vAlign), visible(other.visible),
      printHook(other.printHook), text(other.text), pipeline(other.pipeline), field(other.field),
      picture(other.picture), wordWrap(other.wordWrap), stretch(other.stretch), image(other.image),
      shape(other.shape), penColour(other.penColour), penWidth(other.penWidth), brushColour(other.brushColour),
      vertical(other.vertical), systemVariable(other.systemVariable), calc(other.calc),
      expression(other.expression), resetGroup(other.resetGroup), valueHook(other.valueHook),
      subReport(other.subReport ? std::make_unique<ReportBody>(*other.subReport) : nullptr), chart(other.chart),
      chartTitle(other.chartTitle), points(other.points), chartHook(other.chartHook) {}

// Building the whole copy before moving it in leaves *this unchanged if copying throws.
Component& Component::operator=(const Component& other) {
    if (this != &other) {
        Component copy(other);
        *this = std::move(copy);
    }
    return *this;
}

bool Component::operator==(const Component& o) const {
    // Two null sub-reports are equal, one null and one set differ, and two set ones are compared
    // by content.
    const bool sameSub = subReport && o.subReport ? *subReport == *o.subReport : !subReport && !o.subReport;
    return sameSub && kind == o.kind && name == o.name && rect == o.rect && font == o.font &&
           textColour == o.textColour && backColour == o.backColour && hAlign == o.hAlign && vAlign == o.vAlign &&
           visible == o.visible && printHook == o.printHook && text == o.text && pipeline == o.pipeline &&
           field == o.field && picture == o.picture && wordWrap == o.wordWrap && stretch == o.stretch &&
           image == o.image && shape == o.shape && penColour == o.penColour && penWidth == o.penWidth &&
           brushColour == o.brushColour && vertical == o.vertical && systemVariable == o.systemVariable &&
           calc == o.calc && expression == o.expression && resetGroup == o.resetGroup && valueHook == o.valueHook &&
           chart == o.chart && chartTitle == o.chartTitle && points == o.points && chartHook == o.chartHook;
}

// The first band of the kind is returned; a group below 0 matches any group.
const Band* ReportBody::band(BandKind kind, int group) const {
    for (const Band& b : bands)
        if (b.kind == kind && (group < 0 || b.group == group)) return &b;
    return nullptr;
}

// Reuses the const search; the const_cast removes const from a band that belongs to this non-const
// body.
Band* ReportBody::band(BandKind kind, int group) {
    return const_cast<Band*>(std::as_const(*this).band(kind, group));
}

// Arial, Times New Roman and Courier New, in any case, are drawn with the matching Liberation
// family; any other name is passed through.
QString drawnFontFamily(const QString& family) {
    if (family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0) return QStringLiteral("Liberation Sans");
    if (family.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Serif");
    if (family.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Mono");
    return family;
}

} // namespace report
