#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace pelmo::ui {

// The number and date pictures used by labels, grids and reports.
//
// Number pictures: "0" a digit always shown, "#" a digit shown only when significant, "." the decimal
// point (shown only with decimals after it), "," anywhere before it groups the integer digits by
// thousands; up to three sections "positive;negative;zero" (a negative section carries its own sign);
// text in quotes and any other character before the first or after the last digit is copied. The value is
// rounded to the picture's decimals, halves away from zero, on its 15 significant digits, so 2.675
// shows "2.68" in "0.00". A value that rounds to zero has no sign.
//
// Date pictures: d dd ddd dddd (day, two-digit day, short and long day name), m mm mmm mmmm (month,
// two-digit, short and long name; right after an hour they are minutes), yy yyyy, h hh (12-hour when
// the picture holds an am/pm mark after it), n nn (minutes), s ss, z zzz, "ampm" (AM or PM), "am/pm",
// "a/p" (in the case written), "/" and ":" the date and time separators; quoted text is copied.
// Names are English. An invalid date or time formats as an empty string.
class Formats {
public:
    static QString number(double value, const QString& picture);
    static QString dateTime(const QDateTime& value, const QString& picture);
    static QString date(const QDate& value, const QString& picture);
    static QString time(const QTime& value, const QString& picture);

    // Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
    static double roundHalfEven(double value);

    // A two-digit year is read as the year of the hundred-year span that begins twoDigitYearWindow
    // years before the current year.
    static constexpr int twoDigitYearWindow = 50;
    static int fullYear(int twoDigitYear, int currentYear);
};

} // namespace pelmo::ui
