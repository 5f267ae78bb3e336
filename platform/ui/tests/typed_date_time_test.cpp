#include "platform/ui/typed_date_time.h"

#include "platform/ui/scripted_dialogs.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOptionSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>
#include <thread>
#include <vector>

using pelmo::ui::readTypedDateTime;

void PrintTo(const QDateTime& value, std::ostream* out) {
    *out << value.toString(Qt::ISODate).toStdString();
}
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

const QDateTime Refused;

// The date and time read, as the tests' other values are: in local time.
QDateTime read(const char* text, const char* format) {
    const auto read = readTypedDateTime(QString::fromUtf8(text), QString::fromLatin1(format), 2025);
    return read ? QDateTime(read->date(), read->time()) : Refused;
}

QDateTime on(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}
QDateTime at(int h, int min, int s = 0) {
    return on(2000, 1, 1, h, min, s);
}

struct ReadCase {
    const char* text;
    const char* format;
    QDateTime expected;
};

// Texts of every kind of box: date, time, date and time, with and without seconds.
const ReadCase Readings[] = {
    // As the box shows it, with other separators, one-digit parts, or digits alone.
    {"1990-06-15", "yyyy-MM-dd", on(1990, 6, 15)},
    {"1990/6/5", "yyyy-MM-dd", on(1990, 6, 5)},
    {" 19900615 ", "yyyy-MM-dd", on(1990, 6, 15)},
    {"06/15/1990", "MM/dd/yyyy", on(1990, 6, 15)},
    {"06151990", "MM/dd/yyyy", on(1990, 6, 15)},
    {"061590", "M/d/yy", on(1990, 6, 15)},
    {"06151990", "M/d/yy", on(1990, 6, 15)},
    // A month by name or by number where the format names it; the day's name is read past.
    {"Sun, 2024-Dec-15", "ddd, yyyy-MMM-dd", on(2024, 12, 15)},
    {"2024 december 15", "ddd, yyyy-MMM-dd", on(2024, 12, 15)},
    {"2024-12-15", "ddd, yyyy-MMM-dd", on(2024, 12, 15)},
    {"20241215", "ddd, yyyy-MMM-dd", on(2024, 12, 15)},
    // A year of four digits places the other parts: first, the month and the day follow it; last, the
    // others precede it in the box's order. A month named is read in any date box.
    {"2026-12-10", "d MMM yyyy", on(2026, 12, 10)},
    {"Wed, 2026-Dec-09", "d MMM yyyy", on(2026, 12, 9)},
    {"10/12/2026", "d MMM yyyy", on(2026, 12, 10)},
    {"15 Jun 1993", "yyyy-MM-dd", on(1993, 6, 15)},
    {"15 nov 2026", "yyyy-MM-dd", on(2026, 11, 15)},
    {"1990 June 15", "yyyy-MM-dd", on(1990, 6, 15)},
    {"Wed, 2026-Dec-09", "yyyy-MM-dd", on(2026, 12, 9)},
    {"15 Jun 1993", "ddd, yyyy-MMM-dd", on(1993, 6, 15)},
    {"1990/06/15", "MM/dd/yyyy", on(1990, 6, 15)},
    {"09122026", "d MMM yyyy", on(2026, 12, 9)},
    // Times: the form shown, AM/PM in any case, 24-hour digits.
    {"07:00 PM", "hh:mm AP", at(19, 0)},
    {"7:5 am", "hh:mm AP", at(7, 5)},
    {"12:00 am", "hh:mm AP", at(0, 0)},
    {"1200", "hh:mm AP", at(12, 0)},
    {"715", "hh:mm AP", at(7, 15)},
    {"7", "hh:mm AP", at(7, 0)},
    {"1930", "HH:mm", at(19, 30)},
    {"193045", "HH:mm:ss", at(19, 30, 45)},
    {"19:30", "HH:mm:ss", at(19, 30)},
    // A date with its time, the time's trailing parts left out.
    {"2024-03-04 12:30:15", "yyyy-MM-dd HH:mm:ss", on(2024, 3, 4, 12, 30, 15)},
    {"202403041230", "yyyy-MM-dd HH:mm:ss", on(2024, 3, 4, 12, 30)},
    {"20240304123015", "yyyy-MM-dd HH:mm:ss", on(2024, 3, 4, 12, 30, 15)},
    {"202403041230", "yyyy-MM-dd HH:mm", on(2024, 3, 4, 12, 30)},
    {"2024-03-04", "yyyy-MM-dd HH:mm", on(2024, 3, 4)},
    {"0304241230", "M/d/yy h:mm AP", on(2024, 3, 4, 12, 30)},
    // ISO's date and time joined by a T, in every box.
    {"2024-12-10T14:30", "yyyy-MM-dd HH:mm:ss", on(2024, 12, 10, 14, 30)},
    {"2024-12-10T14:30:15", "yyyy-MM-dd HH:mm:ss", on(2024, 12, 10, 14, 30, 15)},
    {"2024-12-10t14:30", "dd/MM/yyyy HH:mm", on(2024, 12, 10, 14, 30)},
    {"2024-12-10T14:30", "M/d/yy h:mm AP", on(2024, 12, 10, 14, 30)},
    {"2024-12-10T14:30", "yyyy-MM-dd", on(2024, 12, 10)},
    {"2024-12-10T14:30", "ddd, yyyy-MMM-dd", on(2024, 12, 10)},
    {"2024-12-10T14:30", "d MMM yyyy", on(2024, 12, 10)},
    {"2024-12-10T14:30", "hh:mm AP", at(14, 30)},
    {"2024-12-10T14:30", "HH:mm:ss", at(14, 30)},
    {"2024-12-10T25:30", "yyyy-MM-dd HH:mm:ss", Refused},
    {"2024-02-30T14:30", "HH:mm", Refused},
    {"24-12-10T14:30", "yyyy-MM-dd HH:mm:ss", Refused},
    // Where the box shows a year of four digits first, a year of two digits reads three ways
    // (year, day or month first): refused.
    {"13/10/24", "yyyy-MM-dd", Refused},
    {"10/12/24", "yyyy-MM-dd", Refused},
    {"5.3.24", "yyyy-MM-dd", Refused},
    {"85-04-20", "yyyy-MM-dd", Refused},
    {"24-Dec-10", "ddd, yyyy-MMM-dd", Refused},
    {"24-12-10 14:30", "yyyy-MM-dd HH:mm:ss", Refused},
    {"13/10/24", "dd/MM/yyyy", on(2024, 10, 13)},
    // Digits alone only as many as the box's own form has, with or without its seconds.
    {"100324", "yyyy-MM-dd", Refused},
    {"900615", "yyyy-MM-dd", Refused},
    {"2412101415", "yyyy-MM-dd HH:mm:ss", Refused},
    {"20241210", "yyyy-MM-dd HH:mm:ss", Refused},
    {"2024121014", "yyyy-MM-dd HH:mm:ss", Refused},
    {"2024121014301", "yyyy-MM-dd HH:mm:ss", Refused},
    {"20241210143015", "yyyy-MM-dd HH:mm", Refused},
    {"202412101430150", "yyyy-MM-dd HH:mm:ss", Refused},
    {"100324", "dd/MM/yyyy", Refused},
    {"1003241430", "dd/MM/yyyy HH:mm", Refused},
    {"100324", "M/d/yy", on(2024, 10, 3)},
    {"03052024", "M/d/yy h:mm AP", Refused},
    // Twelve digits are the form without seconds and the one with seconds and a year of two digits:
    // read only where one of them is a date and time, or both the same.
    {"241210140509", "yyyy-MM-dd HH:mm:ss", Refused},
    {"200512101430", "yyyy-MM-dd HH:mm:ss", Refused}, // or 2020-05-12 10:14:30
    {"101224140509", "dd/MM/yyyy HH:mm:ss", Refused},
    {"101220241405", "dd/MM/yyyy HH:mm:ss", on(2024, 12, 10, 14, 5)},
    {"101224140509", "dd/MM/yy HH:mm:ss", Refused},
    {"311299235959", "dd/MM/yy HH:mm:ss", on(1999, 12, 31, 23, 59, 59)},
    {"3112992359", "dd/MM/yy HH:mm:ss", on(1999, 12, 31, 23, 59)},
    // Digits alone are cut in the box's order only.
    {"10122024", "dd/MM/yyyy", on(2024, 12, 10)},
    {"10122024", "MM/dd/yyyy", on(2024, 10, 12)},
    {"10122024", "yyyy-MM-dd", Refused},
    {"20241210", "yyyy-MM-dd", on(2024, 12, 10)},
    {"20241210", "dd/MM/yyyy", Refused},
    {"20241210", "M/d/yy", Refused},
    // Digits a year first would read as another day: two readings.
    {"20011210", "dd/MM/yyyy", Refused},
    {"200112101430", "dd/MM/yyyy HH:mm", Refused},
    // Refused: not a day, a part missing or left over, a word that is no month, a stray length.
    {"1990-13-45", "yyyy-MM-dd", Refused},
    {"1990-02-30", "yyyy-MM-dd", Refused},
    {"1990-06", "yyyy-MM-dd", Refused},
    {"1990-06-15-01", "yyyy-MM-dd", Refused},
    {"1990615", "yyyy-MM-dd", Refused},
    {"199-06-15", "yyyy-MM-dd", Refused},
    {"20261209", "d MMM yyyy", Refused},
    {"12-1990-06", "yyyy-MM-dd", Refused},
    {"tomorrow", "yyyy-MM-dd", Refused},
    {"2024-Foo-15", "ddd, yyyy-MMM-dd", Refused},
    {"2500", "hh:mm AP", Refused},
    {"13:00 pm", "hh:mm AP", Refused},
    {"12:60", "HH:mm", Refused},
    {"1234567", "HH:mm:ss", Refused},
    {"", "yyyy-MM-dd", Refused},
};

} // namespace

TEST(TypedDateTime, ReadsTheWholeTextInTheBoxsFormOrAsDigitsAndRefusesTheRest) {
    for (const auto& c : Readings) {
        SCOPED_TRACE(std::string(c.text) + " as " + c.format);
        EXPECT_EQ(read(c.text, c.format), c.expected);
    }
}

// A digit is read as the digit it is in any script: every text of the table reads the same with its
// digits full-width, Arabic-Indic, or every other one so and the rest ASCII.
TEST(TypedDateTime, DigitsOfEveryScriptAreReadAsTheDigitsTheyAre) {
    const struct {
        const char* script;
        char16_t zero;
        bool everyOther;
    } scripts[] = {
        {"full-width", u'\uFF10', false},
        {"Arabic-Indic", u'\u0660', false},
        {"full-width and ASCII", u'\uFF10', true},
        {"ASCII and Arabic-Indic", u'\u0660', true},
    };
    for (const auto& script : scripts)
        for (const auto& c : Readings) {
            QString text = QString::fromUtf8(c.text);
            int digits = 0;
            for (QChar& character : text)
                if (character >= u'0' && character <= u'9' && (!script.everyOther || digits++ % 2 == 1))
                    character = QChar(char16_t(script.zero + (character.unicode() - u'0')));
            SCOPED_TRACE(std::string(script.script) + ": " + text.toStdString() + " as " + c.format);
            const auto read = readTypedDateTime(text, QString::fromLatin1(c.format), 2025);
            EXPECT_EQ(read ? QDateTime(read->date(), read->time()) : Refused, c.expected);
        }
    // As typed into a box: the time alone, the digits alone, a date with a time, ISO's form.
    const ReadCase typed[] = {
        {"９:４５", "HH:mm", at(9, 45)},
        {"١٠:٣٠", "HH:mm", at(10, 30)},
        {"１０:３０", "hh:mm AP", at(10, 30)},
        {"１０３０", "HH:mm:ss", at(10, 30)},
        {"9:３０", "HH:mm", at(9, 30)},
        {"2024-12-10 １４:３０", "yyyy-MM-dd HH:mm:ss", on(2024, 12, 10, 14, 30)},
        {"٢٠٢٤-١٢-١٠", "dd/MM/yyyy", on(2024, 12, 10)},
        {"2024-12-10T１４:３０", "yyyy-MM-dd HH:mm", on(2024, 12, 10, 14, 30)},
        {"２０２４-１２-１０T14:30:٤٥", "yyyy-MM-dd HH:mm:ss", on(2024, 12, 10, 14, 30, 45)},
        // Digits of no decimal value are no digits.
        {"¹⁰:³⁰", "HH:mm", Refused},
        {"2024-12-10 ①④:30", "yyyy-MM-dd HH:mm", Refused},
        {"𝟏𝟎:𝟑𝟎", "HH:mm", Refused},
    };
    for (const auto& c : typed) {
        SCOPED_TRACE(std::string(c.text) + " as " + c.format);
        EXPECT_EQ(read(c.text, c.format), c.expected);
    }
}

namespace {

// The date boxes' forms by the order of their date's parts, with and without times: the program's own
// and the defaults of a box in the C, British and American languages.
const std::vector<const char*> YearFirst = {"yyyy-MM-dd", "ddd, yyyy-MMM-dd", "yyyy-MM-dd HH:mm:ss",
                                            "yyyy-MM-dd HH:mm"};
const std::vector<const char*> DayFirst = {"d MMM yyyy", "dd/MM/yyyy", "dd/MM/yyyy HH:mm"};
const std::vector<const char*> MonthFirst = {"M/d/yy", "MM/dd/yyyy", "M/d/yy h:mm AP"};

} // namespace

// A text is read only as the box's order, digits in it, a year of four digits first or a month named
// with a day and a year of four digits say; one another reader would take for another date is refused.
TEST(TypedDateTime, ReadsADateOnlyWhereItsReadingIsUnique) {
    const QDateTime tenDec = on(2024, 12, 10);
    const struct {
        const char* text;
        QDateTime yearFirst, dayFirst, monthFirst;
    } cases[] = {
        // A month and a year with no day.
        {"Jun 2012", Refused, Refused, Refused},
        {"Dec 2026", Refused, Refused, Refused},
        {"Mar 1995", Refused, Refused, Refused},
        {"December 2026", Refused, Refused, Refused},
        // The year last: day and month as the box orders them, none where the box puts the year first.
        {"10/12/2024", Refused, tenDec, on(2024, 10, 12)},
        {"13/10/2024", Refused, on(2024, 10, 13), Refused},
        // A month's name between two-digit numbers: the box's order where the year comes last.
        {"10 Dec 24", Refused, tenDec, Refused},
        {"Dec 10 26", Refused, Refused, on(2026, 12, 10)},
        {"Dec 10, 24", Refused, Refused, tenDec},
        // Digits in the box's order, the year of two digits: not where the box shows four first.
        {"10-12-24", Refused, tenDec, on(2024, 10, 12)},
        {"13/10/24", Refused, on(2024, 10, 13), Refused},
        {"5.3.24", Refused, on(2024, 3, 5), on(2024, 5, 3)},
        // A day's name must be the date's.
        {"Mon, 2024-Dec-10", Refused, Refused, Refused},
        {"Tue, 2024-Dec-10", tenDec, tenDec, tenDec},
        {"Wednesday 10 December 2024", Refused, Refused, Refused},
        {"Tuesday 10 December 2024", tenDec, tenDec, tenDec},
        // Read in every box: the year of four digits first, a month named with a day and such a year.
        {"2024-12-10", tenDec, tenDec, tenDec},
        {"2024/12/10", tenDec, tenDec, tenDec},
        {"2024 Dec 10", tenDec, tenDec, tenDec},
        {"10 Dec 2024", tenDec, tenDec, tenDec},
        {"Dec 10, 2024", tenDec, tenDec, tenDec},
        {"december 10 2024", tenDec, tenDec, tenDec},
        // Neither a whole date nor one way to read it.
        {"10 Dec Nov 2024", Refused, Refused, Refused},
        {"2024-12", Refused, Refused, Refused},
    };
    for (const auto& c : cases)
        for (const auto& [forms, expected] :
             {std::pair{YearFirst, c.yearFirst}, std::pair{DayFirst, c.dayFirst},
              std::pair{MonthFirst, c.monthFirst}})
            for (const char* format : forms) {
                SCOPED_TRACE(std::string(c.text) + " as " + format);
                EXPECT_EQ(read(c.text, format), expected);
            }
}

TEST(TypedDateTime, AMonthIsNamedInEnglishOrTheUsersLanguageByLettersThatStartOnlyItsName) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const struct {
        const char* text;
        QDateTime expected;
    } cases[] = {
        {"10 jui 2024", Refused}, // juin or juillet
        {"10 juin 2024", on(2024, 6, 10)},
        {"10 juil. 2024", on(2024, 7, 10)},
        {"10 juillet 2024", on(2024, 7, 10)},
        {"10 Jun 2024", on(2024, 6, 10)},
        {"10 jul 2024", on(2024, 7, 10)},
        {"10 Dec 2024", on(2024, 12, 10)},
        {"mardi 10 décembre 2024", on(2024, 12, 10)},
        {"lundi 10 décembre 2024", Refused},
    };
    for (const auto& c : cases)
        for (const char* format : {"yyyy-MM-dd", "dd/MM/yyyy"}) {
            SCOPED_TRACE(std::string(c.text) + " as " + format);
            EXPECT_EQ(read(c.text, format), c.expected);
        }
    QLocale::setDefault(before);
}

// French, Spanish and Italian name Tuesday by the letters that start March ("mar."): where a month is
// named besides, or the day's name stands where the box shows it, the word is the day's.
TEST(TypedDateTime, TheHeadersFormIsReadAsFrenchSpanishAndItalianWriteIt) {
    const QLocale before;
    const QDateTime tenDec = on(2024, 12, 10), twelveMar = on(2024, 3, 12);
    const struct {
        QLocale::Language language;
        const char* text;
        QDateTime expected;
    } cases[] = {
        {QLocale::French, "mar., 2024-déc.-10", tenDec},
        {QLocale::French, "mar., 2024-mars-12", twelveMar},
        {QLocale::French, "mer., 2024-déc.-10", Refused},
        {QLocale::French, "mar., 2024-déc.-11", Refused},
        {QLocale::French, "10 mar. 2024", on(2024, 3, 10)},
        {QLocale::French, "mar. 2024", Refused},
        {QLocale::Spanish, "mar, 2024-dic-10", tenDec},
        {QLocale::Spanish, "mar, 2024-mar-12", twelveMar},
        {QLocale::Spanish, "lun, 2024-dic-10", Refused},
        {QLocale::Spanish, "mar, 2024-mar-13", Refused},
        {QLocale::Spanish, "Tue, 2024-Dec-10", tenDec},
        {QLocale::Italian, "mar, 2024-dic-10", tenDec},
        {QLocale::Italian, "mar, 2024-mar-12", twelveMar},
        {QLocale::Italian, "mer, 2024-dic-10", Refused},
        {QLocale::Italian, "mar 12 2024", twelveMar},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(QLocale(c.language));
        for (const char* format : {"ddd, yyyy-MMM-dd", "yyyy-MM-dd", "dd/MM/yyyy", "M/d/yy h:mm AP"}) {
            SCOPED_TRACE(QLocale().name().toStdString() + ": " + c.text + " as " + format);
            EXPECT_EQ(read(c.text, format), c.expected);
        }
    }
    QLocale::setDefault(before);
}

// A box's own text, as the box writes it with the user's language, is read as the box's value: in
// English, French, Spanish ("7:05 P. M.") and Italian, every form, every day of a leap year.
TEST(TypedDateTime, ABoxsOwnTextInTheUsersLanguageIsReadAsItsValue) {
    const QLocale before;
    std::vector<const char*> formats = {"hh:mm AP", "HH:mm:ss", "h:mm AP"};
    for (const auto* forms : {&YearFirst, &DayFirst, &MonthFirst})
        formats.insert(formats.end(), forms->begin(), forms->end());
    long texts = 0;
    for (QLocale::Language language :
         {QLocale::English, QLocale::French, QLocale::Spanish, QLocale::Italian}) {
        QLocale::setDefault(QLocale(language));
        for (const char* format : formats) {
            QDateTimeEdit box;
            box.setDisplayFormat(QString::fromLatin1(format));
            const bool date = box.displayedSections() & QDateTimeEdit::DateSections_Mask;
            const bool time = box.displayedSections() & QDateTimeEdit::TimeSections_Mask;
            const bool seconds = box.displayedSections() & QDateTimeEdit::SecondSection;
            for (QDate day(2024, 1, 1); day.year() == 2024; day = day.addDays(1)) {
                // A time of day in every hour of the clock, morning and afternoon.
                const QDateTime value(day,
                                      QTime(day.dayOfYear() % 24, day.dayOfYear() % 60, seconds ? 30 : 0));
                box.setDateTime(value);
                SCOPED_TRACE(QLocale().name().toStdString() + ": " + box.text().toStdString() + " as " +
                             format);
                const auto read = readTypedDateTime(box.text(), box.displayFormat(), 2025);
                ++texts;
                ASSERT_TRUE(read);
                EXPECT_EQ(read->date(), date ? day : QDate(2000, 1, 1));
                EXPECT_EQ(read->time(), time ? value.time() : QTime(0, 0));
            }
        }
    }
    QLocale::setDefault(before);
    EXPECT_EQ(texts, 4 * 13 * 366);
}

namespace {

// How a box is to read a day spelled so: as the day written, as that day or not at all (a text another
// reader would take for another day), or not at all (no day is written).
enum class Expect { TheDay, TheDayOrNothing, Nothing };

struct Spelling {
    QString picture; // QDateTime::toString's, the names in English
    Expect expect;
    bool twoDigitYear = false; // spelled only for the years the two-digit window holds
    bool everyWeek = false;    // spelled one day a week: refused by its length, whatever the day
};

// The names a day is spelled with: those of a language, long and short.
struct DayNames {
    QStringList months, shortMonths, days, shortDays;

    static DayNames of(const QLocale& language) {
        DayNames names;
        for (int month = 1; month <= 12; ++month) {
            names.months << language.monthName(month, QLocale::LongFormat);
            names.shortMonths << language.monthName(month, QLocale::ShortFormat);
        }
        for (int day = 1; day <= 7; ++day) {
            names.days << language.dayName(day, QLocale::LongFormat);
            names.shortDays << language.dayName(day, QLocale::ShortFormat);
        }
        return names;
    }
};

// A day at midnight written in a picture of QDateTime::toString (the letters of a date and a time
// of day, AP) with the names of `names`, with less work than it: the sweep spells millions.
QString spell(const QDate& day, const QString& picture, const DayNames& names) {
    QString text;
    text.reserve(40);
    const auto number = [&text](int value, int width) {
        char digits[8];
        int length = 0;
        do {
            digits[length++] = char('0' + value % 10);
            value /= 10;
        } while (value > 0);
        while (length < width)
            digits[length++] = '0';
        while (length > 0)
            text += QLatin1Char(digits[--length]);
    };
    for (qsizetype i = 0; i < picture.size();) {
        const QChar c = picture[i];
        if (c == u'\'') { // a quoted literal
            const qsizetype end = picture.indexOf(u'\'', i + 1);
            text += picture.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        qsizetype n = 1;
        while (i + n < picture.size() && picture[i + n] == c)
            ++n;
        switch (c.unicode()) {
        case u'y':
            number(n >= 4 ? day.year() : day.year() % 100, n >= 4 ? 4 : 2);
            break;
        case u'M':
            if (n >= 3)
                text += (n >= 4 ? names.months : names.shortMonths)[day.month() - 1];
            else
                number(day.month(), int(n));
            break;
        case u'd':
            if (n >= 3)
                text += (n >= 4 ? names.days : names.shortDays)[day.dayOfWeek() - 1];
            else
                number(day.day(), int(n));
            break;
        case u'H':
        case u'm':
        case u's':
            number(0, int(n));
            break;
        case u'h':
            number(12, int(n));
            break;
        case u'A':
            text += QLatin1String("AM");
            n = 2; // "AP"
            break;
        default:
            for (qsizetype k = 0; k < n; ++k)
                text += c;
            break;
        }
        i += n;
    }
    return text;
}

struct SweptForm {
    const char* format;
    std::vector<Spelling> spellings; // besides those of every form
};

// The lengths of the digits alone a box of `format` reads: each number it shows at full width, the
// year as `yearWidth` digits, with or without the seconds.
std::vector<qsizetype> digitLengths(const QString& format, int yearWidth) {
    qsizetype length = 0;
    bool seconds = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        qsizetype n = 1;
        while (i + n < format.size() && format[i + n] == c)
            ++n;
        if (c == u'y')
            length += yearWidth;
        else if (c == u'M' || (c == u'd' && n <= 2) || c == u'H' || c == u'h' || c == u'm')
            length += 2;
        else if (c == u's')
            seconds = true;
        i += n;
    }
    return seconds ? std::vector<qsizetype>{length, length + 2} : std::vector<qsizetype>{length};
}

// The date's parts of `format` as digits in its order, the year of four digits ("yyyyMMdd").
QString digitOrder(const QString& format) {
    QString order;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        qsizetype n = 1;
        while (i + n < format.size() && format[i + n] == c)
            ++n;
        if (c == u'y')
            order += QLatin1String("yyyy");
        else if (c == u'M')
            order += QLatin1String("MM");
        else if (c == u'd' && n <= 2)
            order += QLatin1String("dd");
        i += n;
    }
    return order;
}

// Runs of digits of every length from 6 to 14 for a box of `format`: the date in the box's order with a year
// of four digits, then none to all of the digits of its time of day (8 to 14 digits); with a year of two
// digits, alone or with its hour's first digit (6 and 7), and as a box that shows two takes it; with a year
// of four digits first as long as the box's own form. The box reads the run whose length and year are its own
// form's and refuses the others; a run as long as its form with the other year's width too is read or refused
// by what that reading gives. Where the box shows seconds and a year of four digits, the whole form with a
// year of two digits and a time of day (at 14:05:09) is as long as its own form without seconds, which would
// read it as another day. A year of one width followed by time's digits to the length of the box's own form
// with the other ("ddMMyyHH" in a "dd/MM/yyyy" box, "MMddyyyyHH" in a "M/d/yy h:mm AP" one) is that form to
// any reader, and is left out.
std::vector<Spelling> digitRuns(const QString& format) {
    using enum Expect;
    const QString order = digitOrder(format);
    const bool twoDigitYear = !format.contains(QLatin1String("yyyy"));
    const bool yearFirst = order.startsWith(u'y') && !twoDigitYear;
    const bool showsSeconds = format.contains(u's');
    const std::vector<qsizetype> fourDigits = digitLengths(format, 4), twoDigits = digitLengths(format, 2);
    const auto within = [](const std::vector<qsizetype>& lengths, qsizetype length) {
        return std::find(lengths.begin(), lengths.end(), length) != lengths.end();
    };
    std::vector<Spelling> runs;
    for (const char* time : {"", "H", "HH", "HHm", "HHmm", "HHmms", "HHmmss"}) {
        const QString own = order + QLatin1String(time);
        if (within(fourDigits, own.size()))
            runs.push_back({own, within(twoDigits, own.size()) ? TheDayOrNothing : TheDay});
        else if (!twoDigitYear || !within(twoDigits, own.size()))
            runs.push_back({own, Nothing, false, true});
        QString shortYear = own;
        shortYear.replace(QLatin1String("yyyy"), QLatin1String("yy"));
        if (twoDigitYear && within(twoDigits, shortYear.size()))
            runs.push_back({shortYear, TheDay, true});
        else if (shortYear.size() <= 7 && (yearFirst || !within(fourDigits, shortYear.size())))
            runs.push_back({shortYear, Nothing, false, true});
        if (!yearFirst && within(fourDigits, own.size()))
            runs.push_back({QLatin1String("yyyyMMdd") + QLatin1String(time), Nothing});
        if (showsSeconds && !twoDigitYear && QLatin1String(time) == QLatin1String("HHmmss"))
            runs.push_back({QString(order).replace(QLatin1String("yyyy"), QLatin1String("yy")) +
                                QLatin1String("'140509'"),
                            Nothing, true});
    }
    return runs;
}

const QLocale::Language HeaderLanguages[] = {QLocale::French, QLocale::Spanish, QLocale::Italian};

} // namespace

// Every day of 1900-2099 spelled in every way a box reads it, and in the ways another reader could take
// for another day, through every form of box: none is read as another day, and every one of the first
// is read. Then the header's form as French, Spanish and Italian write it, through every form of box
// with that language the user's.
TEST(TypedDateTime, NoDaySpelledInAnyFormIsReadAsAnotherDay) {
    using enum Expect;
    const std::vector<Spelling> everyForm = {
        {"yyyy-MM-dd", TheDay},         {"ddd, yyyy-MMM-dd", TheDay}, {"d MMM yyyy", TheDay},
        {"dddd, MMMM d, yyyy", TheDay}, {"MMM yyyy", Nothing},
    };
    // A year of two digits reads three ways: where the box shows a year of four digits first, its year
    // is typed so.
    const std::vector<Spelling> yearFirst = {
        {"yy/M/d", Nothing, true},    {"d/M/yy", Nothing, true},    {"M/d/yy", Nothing, true},
        {"dd MMM yy", Nothing, true}, {"MMM dd yy", Nothing, true}, {"d/M/yyyy", Nothing},
        {"M/d/yyyy", Nothing},
    };
    const std::vector<Spelling> dayFirst = {
        {"d.M.yy", TheDay, true},
        {"dd MMM yy", TheDay, true},
        {"MMM dd yy", TheDayOrNothing, true},
    };
    const std::vector<Spelling> monthFirst = {
        {"MMM d, yy", TheDay, true},
        {"dd MMM yy", TheDayOrNothing, true},
    };
    std::vector<SweptForm> forms;
    for (const char* format : YearFirst)
        forms.push_back({format, yearFirst});
    for (const char* format : DayFirst)
        forms.push_back({format, dayFirst});
    for (const char* format : MonthFirst)
        forms.push_back({format, monthFirst});
    for (SweptForm& form : forms) {
        const QString format = QString::fromLatin1(form.format);
        form.spellings.push_back({format, TheDay, !format.contains(QLatin1String("yyyy"))});
        form.spellings.insert(form.spellings.end(), everyForm.begin(), everyForm.end());
        const std::vector<Spelling> runs = digitRuns(format);
        form.spellings.insert(form.spellings.end(), runs.begin(), runs.end());
    }
    // In another language: the header's form, and the same with the next day's name, through the header's
    // box and a box of each other order.
    const QString header = QStringLiteral("ddd, yyyy-MMM-dd");
    std::vector<SweptForm> headerForms;
    for (const char* format : {"ddd, yyyy-MMM-dd", "dd/MM/yyyy HH:mm", "M/d/yy"})
        headerForms.push_back({format, {{header, TheDay}}});

    struct Tally {
        long texts = 0, misread = 0, unread = 0;
        QStringList examples;
    };
    const int currentYear = 2025, windowStart = currentYear - 50;
    // Every form's texts over 1900-2099 with the names of `names`, `language` the user's.
    const auto sweepAll = [&](const std::vector<SweptForm>& swept, const QLocale& language, Tally& all) {
        const DayNames names = DayNames::of(language);
        // Each picture is spelled once a day it is read, for every form that reads it.
        QStringList pictures, formats;
        std::vector<bool> weekly; // spelled one day a week only
        std::vector<std::vector<std::pair<qsizetype, const Spelling*>>> spelledFor(swept.size());
        for (size_t f = 0; f < swept.size(); ++f) {
            formats << QString::fromLatin1(swept[f].format);
            for (const Spelling& spelling : swept[f].spellings) {
                if (!pictures.contains(spelling.picture)) {
                    pictures << spelling.picture;
                    weekly.push_back(true);
                }
                const qsizetype p = pictures.indexOf(spelling.picture);
                weekly[size_t(p)] = weekly[size_t(p)] && spelling.everyWeek;
                spelledFor[f].emplace_back(p, &spelling);
            }
        }
        for (int year = 1900; year < 2100; year += 7) // the sweep's spelling is Qt's
            for (const QString& picture : pictures) {
                const QDate day(year, year % 12 + 1, year % 28 + 1);
                EXPECT_EQ(spell(day, picture, names),
                          language.toString(QDateTime(day, QTime(0, 0)), picture));
            }

        const QLocale before;
        QLocale::setDefault(language); // before the workers start: each reads it once
        const auto sweep = [&](int fromYear, int toYear, Tally& tally) {
            QStringList spelled(pictures.size());
            const auto note = [&tally](const QString& example) {
                if (tally.examples.size() < 10) tally.examples << example;
            };
            for (QDate day(fromYear, 1, 1); day.year() < toYear; day = day.addDays(1)) {
                const bool sampleDay = day.dayOfWeek() == 3; // the weekly texts are read on Wednesdays
                for (qsizetype p = 0; p < pictures.size(); ++p)
                    if (sampleDay || !weekly[size_t(p)]) spelled[p] = spell(day, pictures[p], names);
                // A day's name that is not the date's.
                const QString otherName = spell(day.addDays(1), QStringLiteral("ddd, "), names) +
                                          spell(day, QStringLiteral("yyyy-MMM-dd"), names);
                const bool inWindow = day.year() >= windowStart && day.year() < windowStart + 100;
                for (size_t f = 0; f < swept.size(); ++f) {
                    const QString& format = formats[qsizetype(f)];
                    for (const auto& [p, spelling] : spelledFor[f]) {
                        if ((spelling->twoDigitYear && !inWindow) || (spelling->everyWeek && !sampleDay))
                            continue;
                        const auto read = readTypedDateTime(spelled[p], format, currentYear);
                        ++tally.texts;
                        const bool wrong = read && (read->date() != day || read->time() != QTime(0, 0) ||
                                                    spelling->expect == Nothing);
                        const bool missed = !read && spelling->expect == TheDay;
                        tally.misread += wrong;
                        tally.unread += missed;
                        if (wrong || missed)
                            note(spelled[p] + " as " + format + " -> " +
                                 (read ? read->toString(Qt::ISODate) : QStringLiteral("refused")));
                    }
                    ++tally.texts;
                    if (readTypedDateTime(otherName, format, currentYear)) {
                        ++tally.misread;
                        note(otherName + " as " + format);
                    }
                }
            }
        };
        // Fifty years a worker: millions of texts take a while under the sanitizers.
        std::vector<Tally> tallies(4);
        std::vector<std::thread> workers;
        for (size_t w = 0; w < tallies.size(); ++w)
            workers.emplace_back(sweep, 1900 + 50 * int(w), 1950 + 50 * int(w), std::ref(tallies[w]));
        for (std::thread& worker : workers)
            worker.join();
        QLocale::setDefault(before);
        for (const Tally& tally : tallies) {
            all.texts += tally.texts;
            all.misread += tally.misread;
            all.unread += tally.unread;
            all.examples += tally.examples;
        }
    };
    Tally english, others;
    sweepAll(forms, QLocale::c(), english);
    for (QLocale::Language language : HeaderLanguages)
        sweepAll(headerForms, QLocale(language), others);
    std::cout << "[ sweep    ] " << english.texts << " texts in English, " << others.texts
              << " in French, Spanish and Italian: " << english.misread + others.misread
              << " read as another date, " << english.unread + others.unread << " refused\n";
    EXPECT_GT(english.texts, 8'000'000);
    EXPECT_GT(others.texts, 1'000'000);
    for (const Tally* tally : {&english, &others}) {
        EXPECT_EQ(tally->misread, 0);
        EXPECT_EQ(tally->unread, 0);
        EXPECT_TRUE(tally->examples.isEmpty()) << tally->examples.join(u'\n').toStdString();
    }
}

namespace {

// A box in a dialog with an OK button, as the program's dialogs have them; the application object of
// the tests reads typing as the programs do.
class TypedBoxTest : public ::testing::Test {
protected:
    template <class Box> Box* addBox(const QString& format) {
        auto* box = new Box(&dialog);
        box->setDisplayFormat(format);
        dialog.layout()->addWidget(box);
        return box;
    }
    void SetUp() override {
        dialog.setLayout(new QVBoxLayout);
        ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setDefault(true);
        dialog.layout()->addWidget(ok);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        other = new QLineEdit(&dialog);
        dialog.layout()->addWidget(other);
    }
    // Shown and active, so that moving the focus leaves a box.
    void showDialog() {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    // Clicks the box, selects all of it and types `text` over it, letters beyond ASCII ("déc.") too.
    static void typeOver(QAbstractSpinBox* box, const QString& text) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text)
            if (c.unicode() < 0x80)
                QTest::keyClick(box, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key(c.toUpper().unicode()), QString(c), {});
    }

    pelmo::ui::ScriptedDialogs& dialogs = pelmo::ui::ScriptedDialogs::install();
    QDialog dialog;
    QPushButton* ok = nullptr;
    QLineEdit* other = nullptr;
};

} // namespace

TEST_F(TypedBoxTest, ADateTypedOverTheWholeBoxIsTakenWholeOnReturnOrLeaving) {
    auto* birth = addBox<QDateEdit>(QStringLiteral("yyyy-MM-dd"));
    showDialog();
    const struct {
        const char* typed;
        bool byReturn;
        QDate expected;
    } cases[] = {{"1990-06-15", true, QDate(1990, 6, 15)},
                 {"19900615", false, QDate(1990, 6, 15)},
                 {"2025-12-16", false, QDate(2025, 12, 16)},
                 {"1985-4-20", true, QDate(1985, 4, 20)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        showDialog(); // again after a Return accepted it
        birth->setDate(QDate(1985, 4, 20));
        typeOver(birth, QString::fromLatin1(c.typed));
        if (c.byReturn)
            QTest::keyClick(birth, Qt::Key_Return);
        else
            other->setFocus();
        EXPECT_EQ(birth->date(), c.expected);
        EXPECT_EQ(birth->text(), c.expected.toString(QStringLiteral("yyyy-MM-dd")));
    }
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted); // Return went on to the dialog's OK
}

TEST_F(TypedBoxTest, WhatCannotBeReadIsRefusedWithAWordAndTheBoxKeepsItsValue) {
    auto* birth = addBox<QDateEdit>(QStringLiteral("yyyy-MM-dd"));
    showDialog();
    for (const char* typed : {"1990-13-45", "1990-06", "13/10/24", "100324", "2412101415"}) {
        SCOPED_TRACE(typed);
        dialogs.clearLog();
        birth->setDate(QDate(1985, 4, 20));
        typeOver(birth, QString::fromLatin1(typed));
        QTest::keyClick(birth, Qt::Key_Return);
        EXPECT_EQ(birth->date(), QDate(1985, 4, 20));
        EXPECT_EQ(birth->text(), "1985-04-20");
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_EQ(dialogs.texts()[0],
                  QStringLiteral("\"") + typed +
                      "\" cannot be read as a date.\rType it as the box shows it (1985-04-20), as "
                      "digits (19850420) or with the month named (20 Apr 1985).");
    }
    EXPECT_TRUE(dialog.isVisible()); // a refused Return does not accept the dialog
    // Escape while typing gives the box its value back and says nothing.
    dialogs.clearLog();
    typeOver(birth, QStringLiteral("2001"));
    QTest::keyClick(birth, Qt::Key_Escape);
    EXPECT_EQ(birth->text(), "1985-04-20");
    other->setFocus();
    EXPECT_EQ(birth->date(), QDate(1985, 4, 20));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// The forms a refusal offers are the forms the box reads, each written with the box's value, in the
// user's language too; the box's own text is read, never refused and offered back.
TEST_F(TypedBoxTest, ARefusalShowsEveryFormTheBoxReadsWrittenWithItsValue) {
    const QLocale before;
    showDialog();
    // 2026-12-01 is a Tuesday: "mar." in French, "mar" in Spanish and Italian, which start March.
    const QDateTime value(QDate(2026, 12, 1), QTime(7, 5));
    const QRegularExpression form(QStringLiteral("\\(([^)]*)\\)"));
    for (QLocale::Language language :
         {QLocale::English, QLocale::French, QLocale::Spanish, QLocale::Italian}) {
        QLocale::setDefault(QLocale(language));
        dialog.setLocale(QLocale(language));                               // the boxes write with it
        std::vector<std::pair<std::unique_ptr<QDateTimeEdit>, int>> boxes; // and the forms it offers
        for (const auto& [forms, offered] :
             {std::pair{YearFirst, std::vector{3, 2, 3, 3}}, std::pair{DayFirst, std::vector{3, 4, 4}},
              std::pair{MonthFirst, std::vector{4, 4, 4}}})
            for (size_t i = 0; i < forms.size(); ++i)
                boxes.emplace_back(addBox<QDateTimeEdit>(QString::fromLatin1(forms[i])), offered[i]);
        for (const auto& [box, offered] : boxes) {
            SCOPED_TRACE(QLocale().name().toStdString() + ": " + box->displayFormat().toStdString());
            box->show();
            box->setDateTime(value);
            const QDateTime shown(box->date(), box->displayedSections() & QDateTimeEdit::TimeSections_Mask
                                                   ? box->time()
                                                   : QTime(0, 0));
            dialogs.clearLog();
            const QString own = box->text();
            typeOver(box.get(), own);
            QTest::keyClick(box.get(), Qt::Key_Tab);
            EXPECT_EQ(box->dateTime(), value);
            EXPECT_EQ(dialogs.texts(), QStringList()) << own.toStdString();
            typeOver(box.get(), QStringLiteral("Jun 2012"));
            QTest::keyClick(box.get(), Qt::Key_Tab);
            EXPECT_EQ(box->dateTime(), value);
            ASSERT_EQ(dialogs.texts().size(), 1);
            const QString said = dialogs.texts()[0];
            EXPECT_TRUE(said.startsWith("\"Jun 2012\" cannot be read as a date")) << said.toStdString();
            int forms = 0;
            for (const QRegularExpressionMatch& match : form.globalMatch(said)) {
                ++forms;
                SCOPED_TRACE(match.captured(1).toStdString());
                const auto read = readTypedDateTime(match.captured(1), box->displayFormat(), 2025);
                ASSERT_TRUE(read);
                EXPECT_EQ(QDateTime(read->date(), read->time()), shown);
            }
            EXPECT_EQ(forms, offered) << said.toStdString();
        }
    }
    QLocale::setDefault(before);
    dialog.unsetLocale();
}

// A date typed alone into a box of a date and a time of day (a grid's cell) changes the date only.
TEST_F(TypedBoxTest, ADateTypedAloneIntoADateAndTimeBoxKeepsItsTimeOfDay) {
    auto* cell = addBox<QDateTimeEdit>(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    cell->setTimeSpec(Qt::UTC); // as the grid's
    showDialog();
    const QDateTime before(QDate(2024, 2, 14), QTime(14, 30, 15), Qt::UTC);
    const struct {
        const char* typed;
        QDateTime expected;
    } cases[] = {
        {"2024-12-10", QDateTime(QDate(2024, 12, 10), QTime(14, 30, 15), Qt::UTC)},
        {"10 Dec 2024", QDateTime(QDate(2024, 12, 10), QTime(14, 30, 15), Qt::UTC)},
        {"2024-12-10 9:05", QDateTime(QDate(2024, 12, 10), QTime(9, 5), Qt::UTC)},
        {"2024-12-10T09:05", QDateTime(QDate(2024, 12, 10), QTime(9, 5), Qt::UTC)},
        {"2024-12-10 0", QDateTime(QDate(2024, 12, 10), QTime(0, 0), Qt::UTC)},
        {"20241210", before}, // digits alone: as many as the box's own form has
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.clearLog();
        cell->setDateTime(before);
        typeOver(cell, QString::fromLatin1(c.typed));
        QTest::keyClick(cell, Qt::Key_Tab);
        EXPECT_EQ(cell->dateTime(), c.expected);
        EXPECT_EQ(dialogs.texts().size(), c.expected == before ? 1 : 0);
    }
}

// A value outside a box's range is refused, never moved to the range's nearer end: the time of day
// counts where the box shows one, also the box's own where a date is typed alone.
TEST_F(TypedBoxTest, AValueOutsideTheBoxsRangeIsRefusedNotMoved) {
    auto* stamp = addBox<QDateTimeEdit>(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    stamp->setTimeSpec(Qt::UTC);
    stamp->setDateTimeRange(QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC),
                            QDateTime(QDate(2024, 12, 31), QTime(12, 0), Qt::UTC));
    auto* time = addBox<QTimeEdit>(QStringLiteral("HH:mm"));
    time->setTimeRange(QTime(8, 0), QTime(17, 0));
    showDialog();
    const QDateTime before(QDate(2024, 6, 1), QTime(9, 0), Qt::UTC);
    const struct {
        QDateTimeEdit* box;
        const char* typed;
        QDateTime expected; // `before` where refused
    } cases[] = {
        {stamp, "2024-01-01 08:00", before},
        {stamp, "2024-12-31 12:00:01", before},
        {stamp, "2024-01-01", before}, // at the box's 09:00
        {stamp, "2024-01-01 12:00", QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC)},
        {stamp, "2024-12-31", QDateTime(QDate(2024, 12, 31), QTime(9, 0), Qt::UTC)},
        {time, "07:59", before},
        {time, "17:00", QDateTime(before.date(), QTime(17, 0), Qt::UTC)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.clearLog();
        if (c.box == stamp)
            stamp->setDateTime(before);
        else
            time->setTime(before.time()); // a time box keeps its one day
        const QDateTime old = c.box->dateTime();
        typeOver(c.box, QString::fromLatin1(c.typed));
        QTest::keyClick(c.box, Qt::Key_Tab);
        if (c.expected == before) {
            EXPECT_EQ(c.box->dateTime(), old);
            EXPECT_EQ(dialogs.texts().size(), 1);
        } else {
            EXPECT_EQ(c.box->time(), c.expected.time());
            if (c.box == stamp) EXPECT_EQ(c.box->dateTime(), c.expected);
            EXPECT_TRUE(dialogs.texts().isEmpty());
        }
    }
}

TEST_F(TypedBoxTest, ATimeTypedAsDigitsOrAsShownIsTakenWhole) {
    auto* time = addBox<QTimeEdit>(QStringLiteral("hh:mm AP"));
    showDialog();
    for (const auto& [typed, expected] :
         {std::pair{"1200", QTime(12, 0)}, std::pair{"07:30 pm", QTime(19, 30)},
          std::pair{"645", QTime(6, 45)}, std::pair{"９:４５", QTime(9, 45)},
          std::pair{"١٠:٣٠", QTime(10, 30)}}) {
        SCOPED_TRACE(typed);
        time->setTime(QTime(7, 0));
        typeOver(time, QString::fromUtf8(typed));
        QTest::keyClick(time, Qt::Key_Return);
        EXPECT_EQ(time->time(), expected);
    }
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

namespace {

// Where a box and its dialog ended.
struct Outcome {
    QDateTime value;
    bool open = false;
    QStringList said;
};

// The application's reading of whole typing set aside while a plain Qt box is tried.
class WithoutWholeTyping {
public:
    WithoutWholeTyping() { qApp->removeEventFilter(filter_); }
    ~WithoutWholeTyping() { qApp->installEventFilter(filter_); }
    WithoutWholeTyping(const WithoutWholeTyping&) = delete;
    WithoutWholeTyping& operator=(const WithoutWholeTyping&) = delete;

private:
    QObject* filter_ =
        qApp->findChild<QObject*>(QStringLiteral("WholeDateTyping"), Qt::FindDirectChildrenOnly);
};

// Clicks the calendar's cell of `day` in the month it shows.
void clickDay(QCalendarWidget& calendar, int day) {
    auto* view = calendar.findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(view, nullptr);
    const QAbstractItemModel& cells = *view->model();
    bool inMonth = false; // the cells before the month's first day belong to the month before
    for (int row = 1; row < cells.rowCount(); ++row)
        for (int column = 0; column < cells.columnCount(); ++column) {
            const int shown = cells.index(row, column).data().toInt();
            inMonth = inMonth || shown == 1;
            if (inMonth && shown == day) {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                  view->visualRect(cells.index(row, column)).center());
                return;
            }
        }
    FAIL() << "no day " << day << " in the calendar";
}

void clickUpArrow(QAbstractSpinBox& box) {
    QStyleOptionSpinBox arrows;
    arrows.initFrom(&box);
    arrows.subControls = QStyle::SC_All;
    arrows.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QRect up = box.style()->subControlRect(QStyle::CC_SpinBox, &arrows, QStyle::SC_SpinBoxUp, &box);
    QTest::mouseClick(&box, Qt::LeftButton, {}, up.center());
}

// Does `steps` to a box of `format` holding `start`, in a dialog with OK, Cancel and another box. The
// steps, split by "|": "^A" selects all, "<Key>" presses a key (Tab, Return, Escape, Up, Down,
// Backspace; Alt+O and Alt+C the buttons' Alt keys), "[calendar]" clicks the calendar's button,
// "[pick N]" day N in the calendar, "[end]" the end of the text, "[up]" the up arrow, "[Cancel]" the Cancel button, "[close]" closes the window; any
// other text is typed.
Outcome tryBox(const QString& format, const QDateTime& start, const char* steps,
               pelmo::ui::ScriptedDialogs& dialogs) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    const bool timeOnly = !format.contains(u'y');
    QDateTimeEdit* box =
        timeOnly ? static_cast<QDateTimeEdit*>(new QTimeEdit(&dialog)) : new QDateEdit(&dialog);
    box->setDisplayFormat(format);
    box->setCalendarPopup(!timeOnly);
    box->setDateTime(start);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    for (QWidget* widget : std::initializer_list<QWidget*>{box, buttons, new QLineEdit(&dialog)})
        layout->addWidget(widget);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.show();
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    box->setFocus();
    auto* edit = box->findChild<QLineEdit*>();
    const std::map<QString, Qt::Key> keys = {
        {"<Tab>", Qt::Key_Tab}, {"<Return>", Qt::Key_Return}, {"<Escape>", Qt::Key_Escape},
        {"<Up>", Qt::Key_Up},   {"<Down>", Qt::Key_Down},     {"<Backspace>", Qt::Key_Backspace}};
    for (const QString& step : QString::fromUtf8(steps).split(u'|')) {
        if (step == "^A") {
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        } else if (keys.count(step)) {
            QTest::keyClick(box, keys.at(step));
        } else if (step == "[calendar]") {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 5, box->height() / 2));
        } else if (step.startsWith("[pick ")) {
            EXPECT_TRUE(box->calendarWidget()->isVisible());
            clickDay(*box->calendarWidget(), step.mid(6).chopped(1).toInt());
        } else if (step == "[end]") {
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 3, edit->height() / 2));
        } else if (step == "[up]") {
            clickUpArrow(*box);
        } else if (step == "<Alt+O>" || step == "<Alt+C>") {
            QTest::keyClick(box, step == "<Alt+O>" ? Qt::Key_O : Qt::Key_C, Qt::AltModifier);
        } else if (step == "[Cancel]") {
            QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        } else if (step == "[close]") {
            dialog.close();
        } else {
            QTest::keyClicks(box, step);
        }
    }
    return {box->dateTime(), dialog.isVisible(), dialogs.takeTexts()};
}

const QDateTime Plain; // the row ends as the plain box does

} // namespace

// A change to how every date and time box behaves, tried key for key against the plain Qt box of the
// same format: each sequence ends as the plain box ends, with nothing said, except where the whole text
// was typed over, which is read whole (or refused with a word).
TEST(TypedBoxAgainstThePlainBox, EndsAsThePlainBoxButForTheWholeTextTyped) {
    auto& dialogs = pelmo::ui::ScriptedDialogs::install();
    const QString iso = QStringLiteral("yyyy-MM-dd"), dayFirst = QStringLiteral("d MMM yyyy"),
                  clock = QStringLiteral("hh:mm AP"), header = QStringLiteral("ddd, yyyy-MMM-dd");
    const QDateTime birth = on(1990, 6, 15), newDay = on(2026, 12, 1), seven = at(7, 0);
    const struct {
        const char* what;
        QString format;
        QDateTime start;
        const char* steps;
        QDateTime typed; // Plain: as the plain box
        const char* said = "";
    } rows[] = {
        {"pop-up and pick", iso, birth, "[calendar]|[pick 25]|<Tab>", Plain},
        {"a digit after the pick", iso, birth, "[calendar]|[pick 25]|[end]|5|<Tab>", Plain},
        {"a section typed into", iso, birth, "[end]|<Backspace>|7|<Tab>", Plain},
        {"typed, then pop-up and pick", iso, birth, "^A|2001-02-03|[calendar]|[pick 10]|<Tab>",
         on(2001, 2, 10)},
        {"typed, picked, a digit after", iso, birth, "^A|2001-02-03|[calendar]|[pick 10]|[end]|5|<Tab>",
         on(2001, 2, 10)},
        {"typed unreadable, then the calendar button", iso, birth, "^A|2001-02-30|[calendar]|<Tab>", birth,
         "\"2001-02-30\" cannot be read as a date.\rType it as the box shows it (1990-06-15), as digits "
         "(19900615) or with the month named (15 Jun 1990)."},
        // Read first, then the last part typed is stepped: the section a box typed into section by
        // section would have reached.
        {"typed, Down", iso, birth, "^A|2001-02-03|<Down>", on(2001, 2, 2)},
        {"digits typed, Up", iso, birth, "^A|20010203|<Up>", on(2001, 2, 4)},
        {"the header's form: typed, Down", header, birth, "^A|2024-12-15|<Down>", on(2024, 12, 14)},
        {"a month named", iso, birth, "^A|15 Jun 1993|<Return>", on(1993, 6, 15)},
        {"a month named, a four-digit year", iso, birth, "^A|15 nov 2026|<Tab>", on(2026, 11, 15)},
        {"day-first: pop-up and pick", dayFirst, newDay, "[calendar]|[pick 15]|<Tab>", Plain},
        {"day-first: digits year first", dayFirst, newDay, "^A|20261211|<Tab>", newDay,
         "\"20261211\" cannot be read as a date.\rType it as the box shows it (1 Dec 2026), as digits "
         "(01122026) or with the year first (2026-12-01)."},
        {"day-first: the digits the refusal offers", dayFirst, newDay, "^A|11122026|<Tab>", on(2026, 12, 11)},
        {"day-first: a four-digit year first", dayFirst, newDay, "^A|2026-12-10|<Tab>", on(2026, 12, 10)},
        {"day-first: the header's form", dayFirst, newDay, "^A|Wed, 2026-Dec-09|<Return>", on(2026, 12, 9)},
        {"time: typed, Down", clock, seven, "^A|0930|<Down>", at(9, 29)},
        {"time: typed as shown, the up arrow", clock, seven, "^A|09:30 AM|[up]", at(21, 30)},
        {"time: the up arrow", clock, seven, "[up]|<Tab>", Plain},
        {"time: unreadable, Cancel", clock, seven, "^A|25:99|[Cancel]", seven},
        {"typed, OK by its Alt key", iso, birth, "^A|2001-02-03|<Alt+O>", on(2001, 2, 3)},
        {"time: typed, OK by its Alt key", clock, seven, "^A|0930|<Alt+O>", at(9, 30)},
        {"time: unreadable, Cancel by its Alt key", clock, seven, "^A|25:99|<Alt+C>", seven},
        {"time: unreadable, Escape", clock, seven, "^A|25:99|<Escape>", seven},
        {"time: unreadable, the window closed", clock, seven, "^A|25:99|[close]", seven},
        {"time: unreadable, Tab", clock, seven, "^A|25:99|<Tab>", seven,
         "\"25:99\" cannot be read as a time.\rType it as the box shows it (07:00 AM) or as digits (0700)."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Outcome program = tryBox(row.format, row.start, row.steps, dialogs);
        const Outcome plain = [&] {
            WithoutWholeTyping aside;
            return tryBox(row.format, row.start, row.steps, dialogs);
        }();
        EXPECT_TRUE(plain.said.isEmpty());
        EXPECT_EQ(program.open, plain.open);
        if (row.typed == Plain) {
            EXPECT_EQ(program.value, plain.value);
            EXPECT_TRUE(program.said.isEmpty()) << program.said.join(u'|').toStdString();
        } else {
            EXPECT_EQ(program.value, row.typed);
            EXPECT_EQ(program.said, *row.said ? QStringList{QString::fromUtf8(row.said)} : QStringList());
        }
    }
}
