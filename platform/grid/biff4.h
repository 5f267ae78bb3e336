#pragma once
#include <QByteArray>
#include <QString>

namespace grid {

// A small writer of Excel 4.0 worksheets (BIFF4): one sheet, a normal and a bold font, text,
// number and logical cells, column widths. Text is stored in Windows-1252; a character
// outside it becomes '?'; a text longer than a cell holds is cut at 255 characters.
class Biff4Writer {
public:
    static constexpr int MaxRows = 16384;
    static constexpr int MaxColumns = 256;
    static constexpr int MaxTextLength = 255;
    enum Font { Normal = 0, Bold = 1 };

    // `rows` and `columns` give the used area for the DIMENSIONS record.
    Biff4Writer(int rows, int columns);

    void setColumnWidth(int column, int pixels);
    void text(int row, int column, const QString& text, Font font = Normal);
    void number(int row, int column, double value, Font font = Normal);
    void logical(int row, int column, bool value, Font font = Normal);
    // The finished file (header records, column widths, dimensions, cells, EOF).
    QByteArray finish() const;

    // Record identifiers (also read back by the tests).
    enum Record : quint16 {
        BOF = 0x0409,
        EOF_ = 0x000A,
        CODEPAGE = 0x0042,
        FONT = 0x0231,
        FORMAT = 0x041E,
        XF = 0x0443,
        STYLE = 0x0293,
        COLINFO = 0x007D,
        DIMENSIONS = 0x0200,
        NUMBER = 0x0203,
        LABEL = 0x0204,
        BOOLERR = 0x0205,
        WINDOW2 = 0x023E,
    };

private:
    void cellHeader(QByteArray& body, int row, int column, Font font) const;
    void add(quint16 id, const QByteArray& body, QByteArray& to) const;

    int rows_, columns_;
    QByteArray widths_;
    QByteArray cells_;
};

} // namespace grid
