/*
 * Builds an RTF document in memory. Paragraph, text, tab, break and picture calls append control
 * words to body_, while each text run registers its font and colour in tables that head() writes
 * later, so every \f and \cf index in the body matches the header. finish() joins head, body and
 * tail in one go. takeBody() lets a caller stream the body in pieces and ask for the head only
 * after the last piece, once every font and colour is known.
 */
#include "rtf_writer.h"

#include <utility>

namespace pelmo::ui {

namespace {

// The characters Windows-1252 puts at 0x80 to 0x9F; 0 where it has none.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Returns the Windows-1252 byte for c, or -1. Characters from 0xA0 to 0xFF keep their own code,
// and others are looked up in kHigh. escaped calls this only for c >= 0x80, so the zero entries in
// kHigh never match.
int windows1252(char16_t c) {
    if (c >= 0xA0 && c <= 0xFF) return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c) return 0x80 + i;
    return -1;
}

QByteArray number(qint64 n) {
    return QByteArray::number(n);
}

// Maps an alignment to its RTF paragraph word. An enum value outside the three cases yields an
// empty word, which leaves the default alignment.
QByteArray alignWord(RtfWriter::Align align) {
    switch (align) {
    case RtfWriter::Align::Left:
        return "\\ql";
    case RtfWriter::Align::Center:
        return "\\qc";
    case RtfWriter::Align::Right:
        return "\\qr";
    }
    return {};
}

} // namespace

QByteArray RtfWriter::escaped(const QString& text) {
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A CR directly followed by LF is skipped, so a Windows line end becomes one \line rather
        // than two.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') continue;
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
        } else if (c == u'\n' || c == u'\r') {
            out += "\\line ";
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (c < 0x20) {
            continue;
        } else if (c < 0x80) {
            out += char(c);
        } else if (const int ansi = windows1252(c); ansi >= 0) {
            out += "\\'" + QByteArray::number(ansi, 16).rightJustified(2, '0');
        } else {
            out += "\\u" + number(qint16(c)) + '?';
        }
    }
    return out;
}

// Fonts get indices in order of first use. The same family reuses its index, and head() writes the
// table in this same order.
int RtfWriter::fontIndex(const QString& family) {
    qsizetype at = fonts_.indexOf(family);
    if (at < 0) {
        fonts_ << family;
        at = fonts_.size() - 1;
    }
    return int(at);
}

int RtfWriter::colourIndex(const QColor& colour) {
    const QColor rgb = colour.isValid() ? colour.toRgb() : QColor(Qt::black);
    // Rebuilding the colour from its red, green and blue drops alpha, so colours that differ only
    // in alpha share one table entry. An invalid colour counts as black.
    const QColor plain(rgb.red(), rgb.green(), rgb.blue());
    qsizetype at = colours_.indexOf(plain);
    if (at < 0) {
        colours_ << plain;
        at = colours_.size() - 1;
    }
    // Example: the first colour used gets \cf1, because head() writes an empty first entry.
    return int(at) + 1; // entry 0 is the reader's own colour
}

void RtfWriter::setPaper(QSize size, int margin) {
    paper_ = "\\paperw" + number(size.width()) + "\\paperh" + number(size.height()) + "\\margl" +
             number(margin) + "\\margr" + number(margin) + "\\margt" + number(margin) + "\\margb" +
             number(margin) + '\n';
}

void RtfWriter::beginParagraph(Align align, const QList<TabStop>& tabs) {
    // \pard resets the paragraph's properties, so alignment and tabs from the previous paragraph
    // do not carry over.
    body_ += "\\pard" + alignWord(align);
    for (const TabStop& t : tabs) {
        if (t.align == Align::Center)
            body_ += "\\tqc";
        else if (t.align == Align::Right)
            body_ += "\\tqr";
        // Left stops need no alignment word, because \tx alone sets a left tab.
        body_ += "\\tx" + number(t.position);
    }
    // The space ends the last control word, so the text that follows is not read as part of it.
    body_ += ' ';
}

void RtfWriter::text(const QString& text, const Format& format) {
    // \fs counts half-points: a size of 10 gives \fs20, and 10.25 rounds 20.5 up to \fs21. The
    // braces confine these formats to this run.
    body_ += "{\\f" + number(fontIndex(format.family)) + "\\fs" + number(qRound(format.size * 2));
    if (format.bold) body_ += "\\b";
    if (format.italic) body_ += "\\i";
    if (format.underline) body_ += "\\ul";
    body_ += "\\cf" + number(colourIndex(format.colour)) + ' ' + escaped(text) + '}';
}

void RtfWriter::tab() {
    body_ += "\\tab ";
}

void RtfWriter::endParagraph() {
    body_ += "\\par\n";
}

void RtfWriter::pageBreak() {
    body_ += "\\page\n";
}

void RtfWriter::picture(const QByteArray& jpeg, QSize pixels, QSize shown) {
    body_ += "{\\pict\\jpegblip\\picw" + number(pixels.width()) + "\\pich" + number(pixels.height()) +
             "\\picwgoal" + number(shown.width()) + "\\pichgoal" + number(shown.height()) + '\n';
    const QByteArray hex = jpeg.toHex();
    // The hex digits go out in lines of 128, that is 64 bytes of JPEG per line.
    for (qsizetype at = 0; at < hex.size(); at += 128)
        body_ += hex.mid(at, 128) + '\n';
    body_ += '}';
}

QByteArray RtfWriter::finish() const {
    return head() + body_ + tail();
}

QByteArray RtfWriter::takeBody() {
    // body_ is left empty, so the next take returns only what was written after this one. fonts_
    // and colours_ are kept, so head() still covers every piece.
    return std::exchange(body_, QByteArray());
}

QByteArray RtfWriter::head() const {
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\n{\\fonttbl";
    for (qsizetype i = 0; i < fonts_.size(); ++i)
        out += "{\\f" + number(i) + "\\fnil " + escaped(fonts_[i]) + ";}";
    // With no text written, the table still defines \f0, which \deff0 names as the default font.
    if (fonts_.isEmpty()) out += "{\\f0\\fnil Arial;}";
    out += "}\n{\\colortbl;";
    for (const QColor& c : colours_)
        out += "\\red" + number(c.red()) + "\\green" + number(c.green()) + "\\blue" + number(c.blue()) + ';';
    // paper_ stays empty until setPaper is called, and then the reader's default page applies.
    return out + "}\n" + paper_;
}

} // namespace pelmo::ui
