#include "biff4.h"
#include "platform/memdata/ansi.h"
#include <QtEndian>
#include <cmath>

namespace grid {

namespace {

void put16(QByteArray& b, int v) {
    char raw[2];
    qToLittleEndian<quint16>(quint16(v), raw);
    b.append(raw, 2);
}

void put32(QByteArray& b, quint32 v) {
    char raw[4];
    qToLittleEndian<quint32>(v, raw);
    b.append(raw, 4);
}

// Byte string with an 8-bit length (font names, number formats).
void putShortString(QByteArray& b, const QByteArray& s) {
    b.append(char(quint8(s.size())));
    b.append(s);
}

// Cell formats written: 0 the Normal style, 1 a plain cell, 2 a bold cell.
constexpr int XfOfFont[] = {1, 2};

} // namespace

Biff4Writer::Biff4Writer(int rows, int columns) : rows_(rows), columns_(columns) {}

void Biff4Writer::add(quint16 id, const QByteArray& body, QByteArray& to) const {
    put16(to, id);
    put16(to, int(body.size()));
    to.append(body);
}

void Biff4Writer::cellHeader(QByteArray& body, int row, int column, Font font) const {
    put16(body, row);
    put16(body, column);
    put16(body, XfOfFont[font]);
}

void Biff4Writer::setColumnWidth(int column, int pixels) {
    // Widths count 1/256 of the width of a digit of the default font (7 pixels for Arial 10).
    const int units = std::clamp(int(std::lround(pixels / 7.0 * 256)), 256, 255 * 256);
    QByteArray body;
    put16(body, column);
    put16(body, column);
    put16(body, units);
    put16(body, XfOfFont[Normal]);
    put16(body, 0); // options: shown
    put16(body, 0);
    add(COLINFO, body, widths_);
}

void Biff4Writer::text(int row, int column, const QString& text, Font font) {
    QByteArray body;
    cellHeader(body, row, column, font);
    const QByteArray bytes = memdata::toAnsi(text.left(MaxTextLength)); // the code page CODEPAGE names
    put16(body, int(bytes.size()));
    body.append(bytes);
    add(LABEL, body, cells_);
}

void Biff4Writer::number(int row, int column, double value, Font font) {
    QByteArray body;
    cellHeader(body, row, column, font);
    char raw[8];
    qToLittleEndian<double>(value, raw);
    body.append(raw, 8);
    add(NUMBER, body, cells_);
}

void Biff4Writer::logical(int row, int column, bool value, Font font) {
    QByteArray body;
    cellHeader(body, row, column, font);
    body.append(char(value ? 1 : 0));
    body.append(char(0)); // a logical value, not an error code
    add(BOOLERR, body, cells_);
}

QByteArray Biff4Writer::finish() const {
    QByteArray out;
    QByteArray body;

    put16(body, 0);      // version field, unused in BIFF4
    put16(body, 0x0010); // worksheet
    put16(body, 0);
    add(BOF, body, out);

    body.clear();
    put16(body, 1252);
    add(CODEPAGE, body, out);

    for (int bold = 0; bold < 2; ++bold) {
        body.clear();
        put16(body, 200);          // 10 points in twips
        put16(body, bold ? 1 : 0); // option bit 0: bold
        put16(body, 0x7FFF);       // automatic colour
        putShortString(body, "Arial");
        add(FONT, body, out);
    }

    body.clear();
    put16(body, 0);
    putShortString(body, "General");
    add(FORMAT, body, out);

    // XF: font, format, type and parent, alignment, used attributes, background, border.
    auto xf = [&](int font, int typeAndParent, int usedAttributes) {
        body.clear();
        body.append(char(font));
        body.append(char(0));
        put16(body, typeAndParent);
        body.append(char(0));
        body.append(char(usedAttributes));
        put16(body, 0);
        put32(body, 0);
        add(XF, body, out);
    };
    xf(0, 0xFFF5, 0x00); // the Normal style: locked, style XF, no parent
    xf(0, 0x0001, 0x00); // plain cell: locked, parent style 0
    xf(1, 0x0001, 0x08); // bold cell: its own font

    body.clear();
    put16(body, 0x8000);  // built-in style on XF 0
    body.append(char(0)); // Normal
    body.append(char(0xFF));
    add(STYLE, body, out);

    out.append(widths_);

    body.clear();
    put16(body, 0);
    put16(body, rows_);
    put16(body, 0);
    put16(body, columns_);
    put16(body, 0);
    add(DIMENSIONS, body, out);

    out.append(cells_);

    body.clear();
    put16(body, 0x00B6); // grid lines, headers, zeros, default grid colour, outline symbols
    put16(body, 0);
    put16(body, 0);
    put32(body, 0);
    add(WINDOW2, body, out);

    add(EOF_, {}, out);
    return out;
}

} // namespace grid
