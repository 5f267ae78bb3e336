/*
 * Checks the Formats picture formatter against tables of value, picture and exact expected text,
 * each checked in a loop that names the failing row. Numbers are tried with "#" and "0" digits,
 * grouping commas, sections split by semicolons and quoted literals. Dates and times are tried
 * with year, month, weekday, hour, minute, second, millisecond and am/pm tokens. Invalid dates and
 * times must give an empty string. Last come the helpers roundHalfEven and fullYear.
 */
#include "platform/ui/formats.h"

#include <gtest/gtest.h>

using pelmo::ui::Formats;

namespace {

// One row: formatting value with picture must give expected.
struct NumberCase {
    double value;
    const char* picture;
    const char* expected;
};

TEST(FormatsTest, NumberPictures) {
    // "#" prints no digit for a zero integer part (0.5 with "#.000" gives ".500") while "0" always
    // prints one. Halves round away from zero on the shown decimal digits: 2.675 gives 2.68 and
    // -0.5 with "0" gives -1. The second picture section is for negatives and the third is for
    // zero. A carry can add a digit, as 999.995 becomes 1000.00.
    const NumberCase cases[] = {
        {1.5, "#.000", "1.500"},
        {0.5, "#.000", ".500"},
        {0, "#.000", ".000"},
        {2.675, "0.00", "2.68"}, // decided on the shown digits, not on the binary value 2.67499...
        {1.005, "0.00", "1.01"},
        {-1.005, "0.00", "-1.01"},
        {-0.001, "0.00", "0.00"}, // rounds to zero: no sign
        {0, "#.##", ""},
        {0.004, "#.##", ""},
        {0.5, "#.##", ".5"},
        {12.3, "0.##", "12.3"},
        {12, "0.##", "12"},
        {0, "0.##", "0"},
        {0.999, "0.##", "1"},
        {5, "#0.00", "5.00"},
        {999.995, "#0.00", "1000.00"},
        {0.125, "#0.000", "0.125"},
        {1234567.891, "#,0.00", "1,234,567.89"},
        {-1234.5, "#,0.00;-#,0.00", "-1,234.50"},
        {-2, "0.00;(0.00)", "(2.00)"},
        {0, "0.00;-0.00;\"nil\"", "nil"},
        {1e6, "#,##0.##", "1,000,000"},
        {0.25, "0.00 %", "0.25 %"},
        {12.345, "#.00%", "12.35%"},
        {2.5, "0", "3"},
        {-0.5, "0", "-1"},
        {37.5, "0 \"kg\"", "38 kg"},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(Formats::number(c.value, QString::fromUtf8(c.picture)), QString::fromUtf8(c.expected))
            << c.value << " in " << c.picture;
}

TEST(FormatsTest, DatePictures) {
    // The 45 milliseconds give "045" for "zzz", and 14 o'clock gives 02 PM in twelve-hour
    // pictures.
    const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 7, 9, 45)); // a Tuesday
    // Half past midnight checks that twelve-hour pictures show 12 AM while "hh" alone shows 00.
    const QDateTime night(QDate(2024, 12, 31), QTime(0, 30, 0));
    const struct {
        QDateTime value;
        const char* picture;
        const char* expected;
    } cases[] = {
        {afternoon, "ddd, yyyy-mmm-dd", "Tue, 2024-Mar-05"},
        {afternoon, "yyyy-mmm-dd", "2024-Mar-05"},
        {afternoon, "yyyy-mmm-dd, ddd", "2024-Mar-05, Tue"},
        {afternoon, "dddd, yyyy-mmm-dd", "Tuesday, 2024-Mar-05"},
        {afternoon, "mmmm d, yyyy", "March 5, 2024"},
        {afternoon, "yyyy_mmm_dd", "2024_Mar_05"},
        {afternoon, "yyyymmdd", "20240305"},
        {afternoon, "hhmmss", "140709"},
        {afternoon, "yyyymmddhhmmss", "20240305140709"}, // "mm" after an hour is minutes
        {afternoon, "yyyymmmdddhhmmss", "2024MarTue140709"},
        {afternoon, "yymmddhhmmss", "240305140709"},
        {afternoon, "yyyymmddhhmmampm", "202403050207PM"},
        {afternoon, "yyyy-mmm-dd-hh-mm-ss", "2024-Mar-05-14-07-09"},
        {afternoon, "hh:mm ampm", "02:07 PM"},
        {afternoon, "h:nn AM/PM", "2:07 PM"},
        {afternoon, "hh:mm am/pm", "02:07 pm"},
        {afternoon, "hh:mm:ss.zzz", "14:07:09.045"},
        {afternoon, "ddd, yyyy-mmm-dd hh:mm ampm", "Tue, 2024-Mar-05 02:07 PM"},
        {afternoon, "'Day' d", "Day 5"},
        {night, "hh:mm ampm", "12:30 AM"},
        {night, "hh:mm", "00:30"},
        {night, "yy/m/d", "24/12/31"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Formats::dateTime(c.value, QString::fromUtf8(c.picture)), QString::fromUtf8(c.expected))
            << c.picture;
}

TEST(FormatsTest, AnInvalidDateOrTimeFormatsAsNothing) {
    // Every picture that names a month or a weekday, and one of numbers alone.
    for (const char* picture : {"ddd, yyyy-mmm-dd", "dddd, mmmm d, yyyy", "yyyy-mm-dd", "hh:mm ampm", "'Day' d"}) {
        const QString p = QString::fromUtf8(picture);
        // Each of date, dateTime and time must give an empty string for a null value, whatever
        // tokens the picture holds.
        EXPECT_EQ(Formats::date(QDate(), p), QString()) << picture;
        EXPECT_EQ(Formats::dateTime(QDateTime(), p), QString()) << picture;
        EXPECT_EQ(Formats::time(QTime(), p), QString()) << picture;
        // Month 13 makes the QDate invalid, so it formats as nothing, like a null date.
        EXPECT_EQ(Formats::date(QDate(2024, 13, 1), p), QString()) << picture;
    }
    // The first day of the calendar is a date like any other.
    EXPECT_EQ(Formats::date(QDate(1, 1, 1), QStringLiteral("ddd, yyyy-mmm-dd")), QStringLiteral("Mon, 0001-Jan-01"));
}

TEST(FormatsTest, RoundHalfEvenAndTwoDigitYears) {
    // Only exact halves go to the even neighbour (2.5 to 2, -3.5 to -4); 2.6 rounds normally to 3.
    const std::pair<double, double> rounding[] = {{0.5, 0},   {1.5, 2}, {2.5, 2},
                                                  {-2.5, -2}, {2.6, 3}, {-3.5, -4}};
    for (const auto& [value, expected] : rounding)
        EXPECT_EQ(Formats::roundHalfEven(value), expected) << value;

    // In 2026 two-digit years run from 1976 to 2075.
    const std::pair<int, int> years[] = {{80, 1980}, {76, 1976}, {75, 2075},
                                         {10, 2010}, {0, 2000},  {99, 1999}};
    // With reference year 2026 the window starts at 2026 - 50 = 1976, so 76 maps to 1976 and 75
    // maps forward to 2075.
    for (const auto& [twoDigits, expected] : years)
        EXPECT_EQ(Formats::fullYear(twoDigits, 2026), expected) << twoDigits;
}

} // namespace
