/*
 * Converts grid style sheets to and from ini files and turns their stored colours and fonts into
 * Qt values. Each sheet is a section named by its caption, and each element that has a style is a
 * key whose value is "colour,text colour" optionally followed by "font name,size,[flags]". A
 * style's bitmap is written as hex text split over numbered keys. A StyleSheet holds one optional
 * Style per element, at that element's position in styleElements(kind). readStyleSheets and
 * writeStyleSheets work on an open IniFile; loadStyleSheets and saveStyleSheets add file handling
 * and turn failures into StyleSheetError.
 */
#include "style_sheet.h"
#include "platform/ui/ini_file.h"
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>

namespace grid {

namespace {

constexpr quint32 SystemColorFlag = 0x80000000u;

// System colour indexes as the style files use them, and the palette role that plays each part here.
QPalette::ColorRole systemRole(int index) {
    // Any index not listed falls back to Window.
    switch (index) {
    case 4:
        return QPalette::Window; // menu
    case 5:
        return QPalette::Base; // window background
    case 7:
        return QPalette::WindowText; // menu text
    case 8:
        return QPalette::Text; // window text
    case 13:
        return QPalette::Highlight;
    case 14:
        return QPalette::HighlightedText;
    case 15:
        return QPalette::Button; // button face
    case 16:
        return QPalette::Mid; // button shadow
    case 17:
        return QPalette::PlaceholderText; // grey text
    case 18:
        return QPalette::ButtonText;
    case 20:
        return QPalette::Light; // button highlight
    case 21:
        return QPalette::Shadow;
    case 22:
        return QPalette::Midlight;
    case 23:
        return QPalette::ToolTipText;
    case 24:
        return QPalette::ToolTipBase;
    default:
        return QPalette::Window;
    }
}

const QString Default = QStringLiteral("default");
// Bitmap hex is written in pieces of at most this many characters: 5000 characters go into pieces
// 0, 1 and 2 of 2047, 2047 and 906. A piece may split a byte's two digits; reading joins the
// pieces before decoding.
constexpr int BitmapPiece = 2047;

QString colorText(const std::optional<ColorValue>& c) {
    // An unset colour is written as the "default" word, which parseColor reads back as unset.
    return c ? QString::number(*c) : Default;
}

std::optional<ColorValue> parseColor(const QString& text, const QString& where) {
    const QString t = text.trimmed();
    // Trimmed and compared case-insensitively.
    if (t.compare(Default, Qt::CaseInsensitive) == 0) return std::nullopt;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    // Signed and unsigned 32-bit spellings are both accepted: "-2147483643" and "2147483653" both
    // give 0x80000005.
    if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<quint32>::max())
        throw StyleSheetError(QStringLiteral("%1: \"%2\" is not a colour").arg(where, text));
    return ColorValue(quint32(v)); // unsigned spellings of system colours read as the same value
}

QString fontText(const StyleFont& f) {
    QString flags;
    if (f.bold) flags += u'B';
    if (f.italic) flags += u'I';
    if (f.underline) flags += u'U';
    if (f.strikeOut) flags += u'S';
    // Flags come in B, I, U, S order, so a bold italic 9-point Arial reads "Arial,9,[BI]", and no
    // flags give "[]".
    return QStringLiteral("%1,%2,[%3]").arg(f.name).arg(f.size).arg(flags);
}

Style parseStyle(const QString& value, const QString& where) {
    const QStringList parts = value.split(u',');
    // Two parts are colours only; three or four cannot be a font, which needs a name, a size and
    // flags after the colours.
    if (parts.size() != 2 && parts.size() < 5)
        throw StyleSheetError(QStringLiteral("%1: \"%2\" is not a style").arg(where, value));
    Style style;
    style.color = parseColor(parts.at(0), where);
    style.textColor = parseColor(parts.at(1), where);
    if (parts.size() >= 5) {
        StyleFont font;
        // The name may itself hold commas: it is everything between the colours and the size.
        font.name = parts.mid(2, parts.size() - 4).join(u',');
        bool ok = false;
        font.size = parts.at(parts.size() - 2).trimmed().toInt(&ok);
        const QString flags = parts.last().trimmed();
        // The flags must be square brackets around only B, I, U and S, in any order and count.
        static const QRegularExpression flagForm(QStringLiteral("^\\[[BIUS]*\\]$"));
        if (!ok || !flagForm.match(flags).hasMatch())
            throw StyleSheetError(QStringLiteral("%1: \"%2\" is not a font").arg(where, value));
        font.bold = flags.contains(u'B');
        font.italic = flags.contains(u'I');
        font.underline = flags.contains(u'U');
        font.strikeOut = flags.contains(u'S');
        style.font = font;
    }
    return style;
}

} // namespace

QColor toQColor(ColorValue value, const QPalette& palette) {
    const quint32 v = quint32(value);
    // A top byte equal to the flag marks a system colour whose low byte picks the palette role:
    // 0x80000005 is Base.
    if ((v & 0xFF000000u) == SystemColorFlag) return palette.color(systemRole(int(v & 0xFF)));
    if (v & 0xFF000000u) return {}; // "none" and other special values: nothing to paint
    // Red is the low byte: 0x0000FF is pure red and 0xFF0000 pure blue.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QColor toQColor(ColorValue value) {
    // Without a GUI application instance the default palette resolves system colours.
    return toQColor(value, qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                               ? QGuiApplication::palette()
                               : QPalette());
}

ColorValue fromQColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    // Alpha is dropped and the top byte stays 0, so the result is always a plain colour.
    return ColorValue(quint32(rgb.red()) | (quint32(rgb.green()) << 8) | (quint32(rgb.blue()) << 16));
}

QFont StyleFont::toQFont() const {
    QFont f(name);
    // A size of 0 or less leaves the font at its default size.
    if (size > 0) f.setPointSize(size);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeOut);
    return f;
}

StyleFont StyleFont::fromQFont(const QFont& font) {
    // A font sized in pixels reports a point size of -1, which is stored as 8.
    return {font.family(),    font.pointSize() > 0 ? font.pointSize() : 8,
            font.bold(),      font.italic(),
            font.underline(), font.strikeOut()};
}

const QStringList& styleElements(ViewKind kind) {
    // An element's position in these lists is where a sheet stores its style; banded appends two
    // elements to the table list, so the shared elements keep the same indexes.
    static const QStringList table = {
        QStringLiteral("Background"), QStringLiteral("Content"),    QStringLiteral("ContentEven"),
        QStringLiteral("ContentOdd"), QStringLiteral("FilterBox"),  QStringLiteral("Inactive"),
        QStringLiteral("IncSearch"),  QStringLiteral("Selection"),  QStringLiteral("Footer"),
        QStringLiteral("Group"),      QStringLiteral("GroupByBox"), QStringLiteral("Header"),
        QStringLiteral("Indicator"),  QStringLiteral("Preview")};
    static const QStringList banded =
        table + QStringList{QStringLiteral("BandBackground"), QStringLiteral("BandHeader")};
    static const QStringList card = {
        QStringLiteral("Background"), QStringLiteral("Content"),   QStringLiteral("ContentEven"),
        QStringLiteral("ContentOdd"), QStringLiteral("FilterBox"), QStringLiteral("Inactive"),
        QStringLiteral("IncSearch"),  QStringLiteral("Selection"), QStringLiteral("CaptionRow"),
        QStringLiteral("CardBorder"), QStringLiteral("RowCaption")};
    switch (kind) {
    case ViewKind::Table:
        return table;
    case ViewKind::Banded:
        return banded;
    case ViewKind::Card:
        return card;
    }
    // Reached only for a value outside the enum.
    return table;
}

QString styleFileExtension(ViewKind kind) {
    switch (kind) {
    case ViewKind::Table:
        return QStringLiteral("tab");
    case ViewKind::Banded:
        return QStringLiteral("bnd");
    case ViewKind::Card:
        return QStringLiteral("crd");
    }
    return {};
}

StyleSheet::StyleSheet(ViewKind kind, QString caption)
    : kind_(kind), caption_(std::move(caption)), styles_(size_t(styleElements(kind).size())) {}

// Case-insensitive; an unknown element gives -1, so style() returns null and setStyle and
// clearStyle do nothing.
int StyleSheet::elementIndex(const QString& element) const {
    const QStringList& names = styleElements(kind_);
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(element, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

const Style* StyleSheet::style(const QString& element) const {
    const int i = elementIndex(element);
    return i >= 0 && styles_[size_t(i)] ? &*styles_[size_t(i)] : nullptr;
}

void StyleSheet::setStyle(const QString& element, const Style& style) {
    const int i = elementIndex(element);
    if (i >= 0) styles_[size_t(i)] = style;
}

void StyleSheet::clearStyle(const QString& element) {
    const int i = elementIndex(element);
    if (i >= 0) styles_[size_t(i)].reset();
}

bool StyleSheet::isEmpty() const {
    return std::none_of(styles_.begin(), styles_.end(), [](const auto& s) { return s.has_value(); });
}

// Copies by element name, so a sheet of another kind gives only the elements both kinds have, and
// the rest are cleared.
void StyleSheet::assignStyles(const StyleSheet& other) {
    for (const QString& element : styleElements(kind_)) {
        if (const Style* s = other.style(element))
            setStyle(element, *s);
        else
            clearStyle(element);
    }
}

void writeStyleSheets(pelmo::ui::IniFile& ini, const std::vector<StyleSheet>& sheets) {
    for (const StyleSheet& sheet : sheets) {
        // The section is erased first, so elements now unset and bitmap pieces beyond the new
        // count do not survive; a later sheet with the same caption replaces an earlier one's
        // section.
        ini.eraseSection(sheet.caption());
        for (const QString& element : styleElements(sheet.kind())) {
            const Style* s = sheet.style(element);
            if (!s) continue;
            QString value = colorText(s->color) + u',' + colorText(s->textColor);
            if (s->font) value += u',' + fontText(*s->font);
            ini.writeString(sheet.caption(), element, value);
            const QString hex = QString::fromLatin1(s->bitmap.toHex().toUpper());
            // An empty bitmap writes no piece keys.
            for (int piece = 0; piece * BitmapPiece < hex.size(); ++piece)
                ini.writeString(sheet.caption(), element + QStringLiteral("Bitmap") + QString::number(piece),
                                hex.mid(piece * BitmapPiece, BitmapPiece));
        }
    }
}

std::vector<StyleSheet> readStyleSheets(const pelmo::ui::IniFile& ini, ViewKind kind) {
    static const QRegularExpression hexForm(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
    std::vector<StyleSheet> sheets;
    // Every section becomes a sheet, even one with none of the kind's elements, which gives an
    // empty sheet.
    for (const QString& section : ini.sections()) {
        StyleSheet sheet(kind, section);
        for (const QString& element : styleElements(kind)) {
            const QString where = QStringLiteral("[%1] %2").arg(section, element);
            const std::optional<QString> value = ini.value(section, element);
            QString hex;
            // Pieces are read from 0 up to the first missing number; any after a gap are not read.
            for (int piece = 0;; ++piece) {
                const auto part =
                    ini.value(section, element + QStringLiteral("Bitmap") + QString::number(piece));
                if (!part) break;
                hex += *part;
            }
            if (!value && hex.isEmpty()) continue;
            // An element that has only bitmap keys gets a default Style with that bitmap.
            Style style = value ? parseStyle(*value, where) : Style{};
            // Empty text matches, which gives an empty bitmap; an odd number of digits or any
            // other character is an error.
            if (!hexForm.match(hex).hasMatch())
                throw StyleSheetError(QStringLiteral("%1: the bitmap is not hexadecimal text").arg(where));
            style.bitmap = QByteArray::fromHex(hex.toLatin1());
            sheet.setStyle(element, style);
        }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

void saveStyleSheets(const QString& path, const std::vector<StyleSheet>& sheets) {
    // Sheets without a style say nothing a file should keep: the file goes, and the view's design
    // sheet is what the next start shows.
    if (std::all_of(sheets.begin(), sheets.end(), [](const StyleSheet& s) { return s.isEmpty(); })) {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            throw StyleSheetError(QStringLiteral("Could not remove the style sheet file %1").arg(path));
        return;
    }
    // The file is replaced as a whole, so a failed write keeps the previous one.
    pelmo::ui::IniFile ini(path);
    // Every section read from the old file is erased, so sheets no longer in the list vanish
    // rather than linger.
    for (const QString& section : ini.sections())
        ini.eraseSection(section);
    writeStyleSheets(ini, sheets);
    if (!ini.save())
        throw StyleSheetError(
            QStringLiteral("Could not write the style sheet file %1: %2").arg(path, ini.errorString()),
            ini.diskFull());
}

std::vector<StyleSheet> loadStyleSheets(const QString& path, ViewKind kind) {
    pelmo::ui::IniFile ini(path);
    if (!ini.isValid())
        throw StyleSheetError(
            QStringLiteral("Could not read the style sheet file %1: %2").arg(path, ini.errorString()));
    try {
        return readStyleSheets(ini, kind);
    } catch (const StyleSheetError& e) {
        // The file's path is put before the entry's message; one bad entry fails the whole load
        // and no sheets are returned.
        throw StyleSheetError(path + QStringLiteral(": ") + e.message());
    }
}

} // namespace grid
