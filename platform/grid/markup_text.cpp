/*
 * Escapes text for XML and HTML by walking its code points. Markup characters become references,
 * CR, LF and tab become the caller's chosen strings, and any code point outside the ranges XML 1.0
 * allows becomes U+FFFD.
 */
#include "markup_text.h"

#include <QList>

namespace grid {

QString markupEscaped(const QString& text, const MarkupSpacing& spacing) {
    QString out;
    out.reserve(text.size() + 8);
    const QList<uint> codes = text.toUcs4();
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const uint c = codes[i];
        switch (c) {
        case '&':
            out += QLatin1String("&amp;");
            continue;
        case '<':
            out += QLatin1String("&lt;");
            continue;
        case '>':
            out += QLatin1String("&gt;");
            continue;
        case '"':
            out += QLatin1String("&quot;");
            continue;
        case '\'':
            out += QLatin1String("&#39;");
            continue;
        case '\r':
            // With crLfIsOneBreak, "a\r\nb" writes a, then only the lineFeed text, then b; a CR
            // not followed by LF still writes carriageReturn.
            if (!(spacing.crLfIsOneBreak && i + 1 < codes.size() && codes[i + 1] == '\n'))
                out += spacing.carriageReturn;
            continue;
        case '\n':
            out += spacing.lineFeed;
            continue;
        case '\t':
            out += spacing.tab;
            continue;
        default:
            break;
        }
        // Other control characters below 0x20, and U+FFFE and U+FFFF, fall outside these ranges
        // and are replaced.
        const bool allowed =
            (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
        const char32_t ch = allowed ? char32_t(c) : char32_t(0xFFFD);
        out += QString::fromUcs4(&ch, 1);
    }
    return out;
}

} // namespace grid
