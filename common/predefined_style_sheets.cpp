/*
 * Builds the predefined style sheets for the grids' table, banded and card views from two fixed
 * tables: a list of colour schemes and a list of the elements a sheet styles. makeSheet combines
 * one scheme with every element, taking each background from the element's role and, for elements
 * that draw text, a readable text colour and the scheme's font. makeSheets collects one kind's
 * sheets in scheme order, and predefinedStyleSheets builds every kind on its first call and hands
 * out references to them. predefinedStyleSheet finds one sheet by its caption.
 */
#include "common/style_sheet_editor.h"

#include <QColor>
#include <array>
#include <stdexcept>

namespace pelmo::common {

namespace {

// One colour scheme: the sheets of every kind are drawn from it, so a scheme looks the same on a
// table, a banded and a card view.
struct Palette {
    // Becomes the sheet's caption, read as Latin-1, and is the key predefinedStyleSheet matches;
    // an empty caption also decides which kinds get the scheme.
    const char* caption;
    QRgb back;      // the empty area and the group-by box
    QRgb content;   // rows
    QRgb alternate; // every other row, row captions
    QRgb header;    // headers, footers, group rows, the inactive selection
    QRgb selection;
    QRgb text;
    // Chooses largeSize over normalSize for every text element of the scheme's sheets.
    bool large; // a larger font for every element with text
};

// The pastel scheme has no caption; only banded views offer it.
constexpr std::array palettes = {
    Palette{"DevExpress", 0xFFFFFF, 0xFFFFFF, 0xEEF3FB, 0xC3D9F5, 0x316AC5, 0x000000, false},
    Palette{"UserFormat1", 0xF0F0E0, 0xFFFFF0, 0xF0F0D8, 0xB0C4DE, 0x4682B4, 0x000000, false},
    Palette{"UserFormat2", 0xE0F0E0, 0xFFFFFF, 0xE8F4E8, 0x8FBC8F, 0x2E8B57, 0x000000, false},
    Palette{"UserFormat3", 0xFFF0F5, 0xFFFFFF, 0xFCE8F0, 0xD8A0C0, 0xA0306A, 0x000000, false},
    Palette{"UserFormat4", 0xE6E6FA, 0xFFFFFF, 0xF0F0FF, 0xA0A0D0, 0x483D8B, 0x000000, false},
    Palette{"Brick", 0xC2BFA5, 0xFFFFFF, 0xEFEDE2, 0xC2BFA5, 0x800000, 0x000000, false},
    Palette{"Desert", 0xD5CCBB, 0xFFFFFF, 0xF2EEE7, 0xD5CCBB, 0x008080, 0x000000, false},
    Palette{"Eggplant", 0x90B0A8, 0xFFFFFF, 0xE3ECEA, 0x90B0A8, 0x800080, 0x000000, false},
    Palette{"Lilac", 0xAEA8D9, 0xFFFFFF, 0xEEEDF8, 0xAEA8D9, 0x5A4EB1, 0x000000, false},
    Palette{"Maple", 0xE0C890, 0xFFFFFF, 0xF8F0DC, 0xE0C890, 0x800000, 0x000000, false},
    Palette{"Marine (high color)", 0x88C0B8, 0xFFFFFF, 0xE4F2F0, 0x88C0B8, 0x004080, 0x000000, false},
    Palette{"Plum (high color)", 0xA89E95, 0xFFFFFF, 0xEEEBE8, 0xA89E95, 0x483048, 0x000000, false},
    Palette{"Pumpkin (large)", 0xE2B26B, 0xFFFFFF, 0xFAF0E0, 0xE2B26B, 0x8B4513, 0x000000, true},
    Palette{"Rainy Day", 0x8399B1, 0xFFFFFF, 0xE6EBF0, 0x8399B1, 0x4F657D, 0x000000, false},
    Palette{"Red, White, and Blue (VGA)", 0xC0C0C0, 0xFFFFFF, 0xFFFFFF, 0x000080, 0xFF0000, 0x000000, false},
    Palette{"Rose", 0xCFAFB7, 0xFFFFFF, 0xF5ECEE, 0xCFAFB7, 0x804050, 0x000000, false},
    Palette{"Rose (large)", 0xCFAFB7, 0xFFFFFF, 0xF5ECEE, 0xCFAFB7, 0x804050, 0x000000, true},
    Palette{"Slate", 0x9DB9C8, 0xFFFFFF, 0xE8F0F4, 0x9DB9C8, 0x3A6E8A, 0x000000, false},
    Palette{"Spruce", 0xA2C8A9, 0xFFFFFF, 0xEAF3EC, 0xA2C8A9, 0x3B6E4A, 0x000000, false},
    Palette{"Storm (VGA)", 0x808080, 0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x800080, 0x000000, false},
    Palette{"Teal (VGA)", 0x008080, 0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x008080, 0x000000, false},
    Palette{"Wheat", 0xE0D4A8, 0xFFFFF0, 0xF5EFD8, 0xD8CC98, 0x808000, 0x000000, false},
    Palette{"Windows Classic", 0x808080, 0xFFFFFF, 0xFFFFFF, 0xD4D0C8, 0x0A246A, 0x000000, false},
    Palette{"Windows Classic (large)", 0x808080, 0xFFFFFF, 0xFFFFFF, 0xD4D0C8, 0x0A246A, 0x000000, true},
    Palette{"Windows Standard", 0x808080, 0xFFFFFF, 0xFFFFFF, 0xC0C0C0, 0x000080, 0x000000, false},
    Palette{"Windows Standard (large)", 0x808080, 0xFFFFFF, 0xFFFFFF, 0xC0C0C0, 0x000080, 0x000000, true},
    Palette{"High Contrast #1", 0x000000, 0x000000, 0x000000, 0x000000, 0x0000FF, 0xFFFF00, false},
    Palette{"High Contrast #1 (large)", 0x000000, 0x000000, 0x000000, 0x000000, 0x0000FF, 0xFFFF00, true},
    Palette{"High Contrast #2", 0x000000, 0x000000, 0x000000, 0x000000, 0x0000FF, 0x00FF00, false},
    Palette{"High Contrast #2 (large)", 0x000000, 0x000000, 0x000000, 0x000000, 0x0000FF, 0x00FF00, true},
    Palette{"High Contrast Black", 0x000000, 0x000000, 0x000000, 0x000000, 0x800080, 0xFFFFFF, false},
    Palette{"High Contrast Black (large)", 0x000000, 0x000000, 0x000000, 0x000000, 0x800080, 0xFFFFFF, true},
    Palette{"High Contrast White", 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000, false},
    Palette{"High Contrast White (large)", 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000, true},
    Palette{"", 0xF4F4FF, 0xFFFFFF, 0xFFF4E8, 0xD8E8FF, 0xF8C8DC, 0x404040, false},
};

// Picks which of a scheme's five background colours an element takes; the text colour is not a
// role but is worked out from that background by textOn.
enum class Role { Back, Content, Alternate, Header, Selection };

// Which colour of the scheme each element takes, and whether it draws text (then it gets the
// scheme's font). An element a kind does not have is skipped by the sheet.
struct ElementLook {
    const char* element;
    Role role;
    bool text;
    // Only read for elements with text set, since only they get a font to carry it.
    bool bold;
};

// Every entry is styled on every sheet, in this order, whatever the view kind.
constexpr std::array looks = {
    ElementLook{"Background", Role::Back, false, false},
    ElementLook{"Content", Role::Content, true, false},
    ElementLook{"ContentEven", Role::Content, true, false},
    ElementLook{"ContentOdd", Role::Alternate, true, false},
    ElementLook{"FilterBox", Role::Header, true, false},
    ElementLook{"Inactive", Role::Header, true, false},
    ElementLook{"IncSearch", Role::Selection, true, false},
    ElementLook{"Selection", Role::Selection, true, false},
    ElementLook{"Footer", Role::Header, true, false},
    ElementLook{"Group", Role::Header, true, true},
    ElementLook{"GroupByBox", Role::Back, true, false},
    ElementLook{"Header", Role::Header, true, false},
    ElementLook{"Indicator", Role::Header, false, false},
    ElementLook{"Preview", Role::Content, true, false},
    ElementLook{"BandBackground", Role::Back, false, false},
    ElementLook{"BandHeader", Role::Header, true, true},
    ElementLook{"CaptionRow", Role::Header, true, true},
    ElementLook{"CardBorder", Role::Header, false, false},
    ElementLook{"RowCaption", Role::Alternate, true, false},
};

// The one font family every text element uses; only the size varies with the scheme.
const QString fontName = QStringLiteral("Liberation Sans");
constexpr int normalSize = 9, largeSize = 12;

// The scheme's text colour where it reads well on `background`, else black or white.
QRgb textOn(QRgb background, QRgb text) {
    const auto lightness = [](QRgb c) { return QColor(c).lightnessF(); };
    // Lightness is HSL lightness from 0 to 1. In High Contrast #1, yellow text (0.5) on a black
    // header (0) differs by 0.5 and is kept; on the blue selection (0.5) it differs by 0, so the
    // background, not above 0.5, gets white.
    if (std::abs(lightness(background) - lightness(text)) > 0.45) return text;
    return lightness(background) > 0.5 ? 0x000000 : 0xFFFFFF;
}

grid::StyleSheet makeSheet(const Palette& palette, grid::ViewKind kind) {
    grid::StyleSheet sheet(kind, QString::fromLatin1(palette.caption));
    for (const ElementLook& look : looks) {
        // Maps the element's role to the scheme's colour. The return after the switch covers a
        // role value outside the enum so the lambda returns on every path.
        const QRgb background = [&] {
            switch (look.role) {
            case Role::Back:
                return palette.back;
            case Role::Content:
                return palette.content;
            case Role::Alternate:
                return palette.alternate;
            case Role::Header:
                return palette.header;
            case Role::Selection:
                return palette.selection;
            }
            return palette.content;
        }();
        grid::Style style;
        style.color = grid::fromQColor(QColor(background));
        // Elements without text get only a background; their text colour and font stay at the
        // Style defaults.
        if (look.text) {
            style.textColor = grid::fromQColor(QColor(textOn(background, palette.text)));
            // The font must be set before its bold flag can be written through it.
            style.font = grid::StyleFont{fontName, palette.large ? largeSize : normalSize};
            style.font->bold = look.bold;
        }
        sheet.setStyle(QString::fromLatin1(look.element), style);
    }
    return sheet;
}

std::vector<grid::StyleSheet> makeSheets(grid::ViewKind kind) {
    std::vector<grid::StyleSheet> sheets;
    for (const Palette& palette : palettes)
        if (*palette.caption || kind == grid::ViewKind::Banded) sheets.push_back(makeSheet(palette, kind));
    return sheets;
}

} // namespace

const std::vector<grid::StyleSheet>& predefinedStyleSheets(grid::ViewKind kind) {
    // All three lists are function-local statics, built once on the first call whatever kind it
    // asks for. The references returned stay valid for the rest of the program.
    static const std::vector<grid::StyleSheet> table = makeSheets(grid::ViewKind::Table);
    static const std::vector<grid::StyleSheet> banded = makeSheets(grid::ViewKind::Banded);
    static const std::vector<grid::StyleSheet> card = makeSheets(grid::ViewKind::Card);
    switch (kind) {
    case grid::ViewKind::Table:
        return table;
    case grid::ViewKind::Banded:
        return banded;
    case grid::ViewKind::Card:
        return card;
    }
    // Reached only for a kind value outside the enum, which gets the table sheets.
    return table;
}

// Returns the first sheet, in scheme order, whose caption equals `caption` exactly, case included.
// An empty caption finds the pastel sheet on banded views only. Any caption with no match throws
// std::out_of_range naming it, so callers must pass a caption from predefinedStyleSheets for the
// same kind.
const grid::StyleSheet& predefinedStyleSheet(grid::ViewKind kind, const QString& caption) {
    for (const grid::StyleSheet& sheet : predefinedStyleSheets(kind))
        if (sheet.caption() == caption) return sheet;
    throw std::out_of_range("no predefined style sheet \"" + caption.toStdString() + '"');
}

} // namespace pelmo::common
