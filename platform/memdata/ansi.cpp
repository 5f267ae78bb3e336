/*
 * Converts between UTF-16 text and a one-byte-per-character encoding in which bytes 0x80..0x9F
 * take their character from kHigh and every other byte is its own code point. encodeUnit reverses
 * that for one UTF-16 unit by a linear search of kHigh. fromAnsi gives exactly one QChar per byte.
 */
#include "ansi.h"
#include <array>

namespace memdata {

namespace {

// Bytes 0x80..0x9F; every other byte is the Latin-1 code point of the same value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98
};

char encodeUnit(char16_t c) {
    // Units 0x80..0x9F fall through to the table search, so they come out unchanged only where
    // kHigh holds them at their own offset.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return char(c);
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c) return char(0x80 + i);
    return '?';
}

} // namespace

QByteArray toAnsi(QStringView text, bool& whole) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.append('?');
            // Only ever cleared here; the caller sets it true beforehand, as the one-argument
            // overload does.
            whole = false;
            ++i;
            continue;
        }
        const char b = encodeUnit(c.unicode());
        // A '?' already in the text is no loss; only a '?' made for another character clears
        // `whole`.
        if (b == '?' && c != u'?') whole = false;
        out.append(b);
    }
    return out;
}

QByteArray toAnsi(QStringView text) {
    bool whole = true;
    return toAnsi(text, whole);
}

QString fromAnsi(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *dst++ = QChar(u >= 0x80 && u < 0xA0 ? kHigh[u - 0x80] : char16_t(u));
    }
    return out;
}

} // namespace memdata
