/*
 * Implements the number and date pictures declared in the header. A number passes through four
 * helpers: splitSections cuts the picture at unquoted semicolons, parsePicture reads a section's
 * prefix, suffix and digit counts, roundDecimal gives the value's rounded decimal digits as text,
 * and formatWith pads, groups and trims them. Dates and times go through one scanner,
 * formatDateTime, which reads the picture token by token, with ampmLength and twelveHour looking
 * ahead for am/pm marks. The two helpers at the end handle whole-number rounding and two-digit
 * years.
 */
#include "platform/ui/formats.h"

#include <charconv>
#include <cmath>
#include <string>

namespace pelmo::ui {

namespace {

// --- numbers -------------------------------------------------------------------------------------

QStringList splitSections(const QString& picture) {
    // Starts with one empty section so sections[0] exists even for an empty picture; quote
    // characters are kept, only the semicolons between sections are dropped, and a semicolon
    // inside quotes stays in its section.
    QStringList sections{QString()};
    QChar quote;
    for (QChar c : picture) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections << QString();
            continue;
        }
        sections.last() += c;
    }
    return sections;
}

// Copies text with its quoted parts unquoted.
QString literal(const QString& text) {
    QString out;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

// What parsePicture reads from one section: the text around the digit area and the digit counts
// inside it.
struct NumberPicture {
    QString prefix, suffix;
    int minInt = 0; // integer digits always shown
    // minDec is the position of the last '0' after the point and maxDec the count of all
    // placeholders after it; "0.0#" gives 1 and 2, so one decimal is always shown and a second
    // only when it is not zero.
    int minDec = 0, maxDec = 0;
    bool thousands = false;
};

// For "$#,##0.00" the digit area runs from index 1 to 8, giving prefix "$", an empty suffix,
// thousands set, minInt 1, minDec 2 and maxDec 2.
NumberPicture parsePicture(const QString& section) {
    NumberPicture p;
    // The digit area runs from the first placeholder or point to the last placeholder, point or comma;
    // quoted text never belongs to it.
    qsizetype first = -1, last = -1;
    QChar quote;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#' || c == u'.' || c == u',') {
            // A comma cannot start the area, but once it has started every placeholder, point or
            // comma extends it.
            if (first < 0 && c != u',') first = i;
            if (first >= 0) last = i;
        }
    }
    // With no placeholder or point the whole section, unquoted, becomes the prefix, and formatWith
    // writes only the rounded integer digits after it.
    if (first < 0) {
        p.prefix = literal(section);
        return p;
    }
    p.prefix = literal(section.left(first));
    p.suffix = literal(section.mid(last + 1));
    bool afterPoint = false;
    bool seenZero = false;
    int decimals = 0;
    for (qsizetype i = first; i <= last; ++i) {
        const QChar c = section[i];
        if (c == u'.') {
            afterPoint = true;
        } else if (c == u',') {
            // A comma after the point is ignored.
            if (!afterPoint) p.thousands = true;
        } else if (c == u'0' || c == u'#') {
            if (afterPoint) {
                ++decimals;
                if (c == u'0') p.minDec = decimals;
            } else {
                // Integer placeholders count toward minInt from the first '0' on, so "#0#" gives 2
                // and "##0" gives 1.
                seenZero = seenZero || c == u'0';
                if (seenZero) ++p.minInt;
            }
        }
    }
    p.maxDec = decimals;
    return p;
}

// The value's decimal digits, rounded to `decimals` places (halves away from zero) on its 15 significant
// digits: integer digits without leading zeros and exactly `decimals` fraction digits.
struct Rounded {
    std::string integer;
    std::string fraction;
    // Set when no nonzero digit survives rounding; Formats::number uses it to drop the sign and to
    // pick the zero section.
    bool zero = true;
};

Rounded roundDecimal(double value, int decimals) {
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    const std::string text(buf, res.ptr);
    const auto e = text.find('e');
    // Drops the point and raises the exponent by one so the digits read as a fraction: for 2.675,
    // digits "267500000000000" and exponent 1.
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    int exponent = std::stoi(text.substr(e + 1)) + 1; // value = 0.digits x 10^exponent
    // Zero gets no digits and exponent 0, so it yields an empty integer part and an all-zero
    // fraction.
    if (value == 0.0) {
        digits.clear();
        exponent = 0;
    }
    // keep counts the leading digits before the rounding place: for 2.675 to 2 decimals it is 1 +
    // 2 = 3, and digits[3] = '5' rounds "267" up to "268".
    const int keep = exponent + decimals;
    // The value is below a tenth of the last place kept, so it rounds to zero.
    if (keep < 0) {
        digits.clear();
    } else if (keep < int(digits.size())) {
        const bool up = digits[keep] >= '5';
        digits.resize(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                digits.insert(digits.begin(), '1');
                ++exponent;
            }
        }
    }
    Rounded r;
    // Positions outside the digit string read as '0', which supplies trailing integer zeros,
    // leading fraction zeros (0.05 gives fraction "05") and zeros after the last significant
    // digit.
    auto digitAt = [&](int pos) { return pos >= 0 && pos < int(digits.size()) ? digits[pos] : '0'; };
    for (int i = 0; i < exponent; ++i)
        r.integer += digitAt(i);
    for (int i = 0; i < decimals; ++i)
        r.fraction += digitAt(exponent + i);
    // Leading zeros are stripped, so a value below one has an empty integer part; formatWith
    // restores only the zeros that minInt asks for.
    r.integer.erase(0, r.integer.find_first_not_of('0') == std::string::npos
                           ? r.integer.size()
                           : r.integer.find_first_not_of('0'));
    r.zero = r.integer.empty() && r.fraction.find_first_not_of('0') == std::string::npos;
    return r;
}

// Pads the integer to minInt and inserts commas every three digits from the right ("1234567" gives
// "1,234,567"). It drops trailing fraction zeros beyond minDec and writes the point only when a
// fraction digit remains.
QString formatWith(const NumberPicture& p, const Rounded& r, bool negative) {
    std::string integer = r.integer;
    if (int(integer.size()) < p.minInt) integer.insert(0, p.minInt - integer.size(), '0');
    if (p.thousands)
        for (int i = int(integer.size()) - 3; i > 0; i -= 3)
            integer.insert(i, 1, ',');
    std::string fraction = r.fraction;
    while (int(fraction.size()) > p.minDec && fraction.back() == '0')
        fraction.pop_back();
    QString body = QString::fromStdString(integer);
    if (!fraction.empty()) body += u'.' + QString::fromStdString(fraction);
    // The minus sign goes before the prefix, so "$0.00" shows -5 as "-$5.00".
    return (negative ? QStringLiteral("-") : QString()) + p.prefix + body + p.suffix;
}

// --- dates ---------------------------------------------------------------------------------------

const char* const shortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const longMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
// Weekday tables start at Monday to match QDate::dayOfWeek, which runs from 1 for Monday to 7 for
// Sunday.
const char* const shortDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const longDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// The length of the am/pm mark at `pos` ("ampm", "am/pm", "a/p" in any case), 0 when there is none.
int ampmLength(const QString& picture, qsizetype pos) {
    const QStringView rest = QStringView(picture).mid(pos);
    if (rest.startsWith(u"am/pm", Qt::CaseInsensitive)) return 5;
    if (rest.startsWith(u"ampm", Qt::CaseInsensitive)) return 4;
    if (rest.startsWith(u"a/p", Qt::CaseInsensitive)) return 3;
    return 0;
}

// Whether an hour at `pos` is on the 12-hour clock: an am/pm mark follows before the next hour.
bool twelveHour(const QString& picture, qsizetype pos) {
    // Scans forward from the end of an hour run, skipping quoted text; a later hour token ends the
    // search, so each hour takes the 12-hour clock only from a mark before the next hour.
    QChar quote;
    for (qsizetype i = pos + 1; i < picture.size(); ++i) {
        const QChar c = picture[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'h' || c == u'H') {
            return false;
        } else if (ampmLength(picture, i) > 0) {
            return true;
        }
    }
    return false;
}

QString pad(int value, int width) {
    return QString::number(value).rightJustified(width, u'0');
}

QString formatDateTime(const QDate& d, const QTime& t, const QString& picture) {
    // An invalid date has no month or weekday to name: a damaged value shows as nothing rather
    // than as a made-up date.
    if (!d.isValid() || !t.isValid()) return {};
    QString out;
    QChar last; // the last letter token, upper case: "m" right after an hour is minutes
    qsizetype i = 0;
    while (i < picture.size()) {
        const QChar c = picture[i];
        // A quote copies everything up to its matching quote; an unclosed quote copies the rest of
        // the picture.
        if (c == u'"' || c == u'\'') {
            const qsizetype end = picture.indexOf(c, i + 1);
            out += picture.mid(i + 1, (end < 0 ? picture.size() : end) - i - 1);
            i = end < 0 ? picture.size() : end + 1;
            continue;
        }
        if (c == u'/' || c == u':') {
            out += c;
            ++i;
            continue;
        }
        const QChar token = c.toUpper();
        // An 'a' that starts no am/pm mark is copied as itself and consumes one character; "am/pm"
        // and "a/p" copy the half that fits the hour in the picture's own case, so "AM/PM" gives
        // "PM" at 15:00.
        if (token == u'A') {
            const int len = ampmLength(picture, i);
            if (len == 4)
                out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            else if (len == 5)
                out += picture.mid(t.hour() < 12 ? i : i + 3, 2);
            else if (len == 3)
                out += picture.mid(t.hour() < 12 ? i : i + 2, 1);
            else
                out += c;
            i += std::max(len, 1);
            last = token;
            continue;
        }
        // A run of the same letter in either case forms one token: "yyyy" is one token of count 4
        // and "Yy" one of count 2.
        qsizetype count = 1;
        while (i + count < picture.size() && picture[i + count].toUpper() == token)
            ++count;
        switch (token.unicode()) {
        case u'Y':
            // Any run of three or more y's shows four digits.
            out += count <= 2 ? pad(d.year() % 100, 2) : pad(d.year(), 4);
            break;
        case u'M':
            // last holds the previous letter token, so an 'm' run reads as minutes only when an
            // hour run is the nearest letter before it.
            if (last == u'H')
                out += pad(t.minute(), count >= 2 ? 2 : 1);
            else if (count <= 2)
                out += pad(d.month(), int(count));
            else
                out += QLatin1String((count == 3 ? shortMonths : longMonths)[d.month() - 1]);
            break;
        case u'D':
            if (count <= 2)
                out += pad(d.day(), int(count));
            else
                out += QLatin1String((count == 3 ? shortDays : longDays)[d.dayOfWeek() - 1]);
            break;
        case u'H': {
            int hour = t.hour();
            // The 12-hour clock maps 0 to 12 and 13 to 1; the look-ahead starts at the run's last
            // letter.
            if (twelveHour(picture, i + count - 1)) hour = hour % 12 == 0 ? 12 : hour % 12;
            out += pad(hour, count >= 2 ? 2 : 1);
            break;
        }
        case u'N':
            out += pad(t.minute(), count >= 2 ? 2 : 1);
            break;
        case u'S':
            out += pad(t.second(), count >= 2 ? 2 : 1);
            break;
        case u'Z':
            // Milliseconds are padded to three digits only for "zzz" or longer; a single z shows
            // them unpadded.
            out += pad(t.msec(), count >= 3 ? 3 : 1);
            break;
        default:
            // Other characters, unknown letters included, are copied as their whole run.
            out += picture.mid(i, count);
            break;
        }
        // Only letters update last; separators, digits and blanks between an hour and an 'm' keep
        // it reading as minutes, so "hh:mm" shows minutes.
        if (c.isLetter()) last = token;
        i += count;
    }
    return out;
}

} // namespace

QString Formats::number(double value, const QString& picture) {
    // NaN and infinities format as an empty string.
    if (!std::isfinite(value)) return {};
    const QStringList sections = splitSections(picture);
    const NumberPicture positive = parsePicture(sections[0]);
    // The positive section's decimals decide both the digits shown and whether the value counts as
    // zero.
    const Rounded rounded = roundDecimal(value, positive.maxDec);
    // A third section, when present and not empty, replaces any value that rounds to zero,
    // whatever its sign: "0.0;(0.0);nil" shows 0.04 as "nil".
    if (rounded.zero && sections.size() >= 3 && !sections[2].isEmpty()) {
        const NumberPicture zero = parsePicture(sections[2]);
        return formatWith(zero, roundDecimal(0.0, zero.maxDec), false);
    }
    // A non-empty second section formats the magnitude with its own digits and no added sign; an
    // empty one, as in "0;;-", falls back to the first section with a minus.
    if (value < 0 && !rounded.zero && sections.size() >= 2 && !sections[1].isEmpty()) {
        const NumberPicture negative = parsePicture(sections[1]);
        return formatWith(negative, roundDecimal(value, negative.maxDec), false);
    }
    return formatWith(positive, rounded, value < 0 && !rounded.zero);
}

QString Formats::dateTime(const QDateTime& value, const QString& picture) {
    return formatDateTime(value.date(), value.time(), picture);
}

QString Formats::date(const QDate& value, const QString& picture) {
    // Dates format at midnight, so time tokens show zeros.
    return formatDateTime(value, QTime(0, 0), picture);
}

QString Formats::time(const QTime& value, const QString& picture) {
    // Times are paired with a fixed valid date so the validity check passes; date tokens in a time
    // picture show that date.
    return formatDateTime(QDate(1899, 12, 30), value, picture);
}

double Formats::roundHalfEven(double value) {
    // std::nearbyint rounds in the current floating-point rounding mode, which by default is to
    // nearest with halves to even.
    return std::nearbyint(value);
}

int Formats::fullYear(int twoDigitYear, int currentYear) {
    // The span starts twoDigitYearWindow years back: with the current year 2000 it starts at 1950,
    // so 50 gives 1950 while 49 gives 1949 and, being before the start, becomes 2049.
    const int start = currentYear - twoDigitYearWindow;
    int year = start - start % 100 + twoDigitYear % 100;
    if (year < start) year += 100;
    return year;
}

} // namespace pelmo::ui
