// Rich Text documents of our own making, written piece by piece: paragraphs with their alignment
// and tab stops, runs of formatted text, page breaks and JPEG pictures. Word processors open them.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace pelmo::ui {

class RtfWriter {
public:
    enum class Align { Left, Center, Right };

    struct Format {
        QString family = QStringLiteral("Arial");
        double size = 10; // points
        bool bold = false, italic = false, underline = false;
        QColor colour = Qt::black;
    };

    // Where text after a tab stands, in twips from the left margin, and which of its edges stands there.
    struct TabStop {
        int position = 0;
        Align align = Align::Left;
    };

    // The sheet and its margins, in twips.
    void setPaper(QSize size, int margin);

    void beginParagraph(Align align = Align::Left, const QList<TabStop>& tabs = {});
    // Line breaks in `text` stay line breaks; tabs go to the next tab stop.
    void text(const QString& text, const Format& format);
    void tab();
    void endParagraph();
    void pageBreak();
    // A JPEG picture of `pixels`, shown at `shown` twips.
    void picture(const QByteArray& jpeg, QSize pixels, QSize shown);

    // The whole document: header, font and colour tables, then what was written.
    QByteArray finish() const;

    // A document too long to hold is written out in pieces: what was written since the last take,
    // given up by the writer; then, when every piece is taken, the head that goes before them all
    // (it names the fonts and colours the pieces use) and the tail after them.
    QByteArray takeBody();
    QByteArray head() const;
    static QByteArray tail() { return "}\n"; }

    // Text as RTF writes it: "\", "{" and "}" escaped, Windows-1252 characters above ASCII as
    // \'hh and every other character as \uN? (N its UTF-16 unit, signed).
    static QByteArray escaped(const QString& text);

private:
    int fontIndex(const QString& family);
    int colourIndex(const QColor& colour);

    QStringList fonts_;
    QList<QColor> colours_;
    QByteArray paper_;
    QByteArray body_;
};

} // namespace pelmo::ui
