#include "platform/ui/typed_date_time.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/guarded.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QTextDocument>
#include <QValidator>
#include <QWindow>
#include <algorithm>
#include <array>
#include <iterator>
#include <utility>
#include <vector>

namespace pelmo::ui {

namespace {

// ---- Reading --------------------------------------------------------------------------------------

enum class Part { Year, Month, Day, Hour, Minute, Second };

// A few things in order, held in place rather than allocated: each reading of a text makes several
// (its numbers, the parts they go to, in two orders), and no box or date has more parts than these.
template <class T> class Few {
public:
    Few() = default;
    Few(std::initializer_list<T> items) {
        for (const T& item : items)
            push_back(item);
    }
    // False when full.
    bool push_back(const T& item) {
        if (size_ == items_.size()) return false;
        items_[size_++] = item;
        return true;
    }
    void erase(const T* at) {
        std::copy(at + 1, end(), items_.begin() + (at - begin()));
        --size_;
    }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T& operator[](size_t i) const { return items_[i]; }
    const T& front() const { return items_[0]; }
    const T& back() const { return items_[size_ - 1]; }
    const T* begin() const { return items_.data(); }
    const T* end() const { return items_.data() + size_; }

private:
    std::array<T, 8> items_{};
    size_t size_ = 0;
};

using Parts = Few<Part>;
using Numbers = Few<QStringView>; // views of the text typed

struct Layout {
    Parts numbers; // the parts in the format's order, the month among them even as a name
    bool date = false, time = false;
    bool twoDigitYear = false; // "yy"
    bool yearFirst = false;    // the date starts with a year of four digits ("yyyy-MM-dd")
};

Layout layoutOf(const QString& format) {
    Layout layout;
    bool dateBegun = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') { // a quoted literal
            const qsizetype end = format.indexOf(u'\'', i + 1);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        qsizetype n = 1;
        while (i + n < format.size() && format[i + n] == c)
            ++n;
        switch (c.unicode()) {
        case u'y':
            layout.numbers.push_back(Part::Year);
            layout.twoDigitYear = n <= 2;
            layout.yearFirst = !dateBegun && n > 2;
            layout.date = dateBegun = true;
            break;
        case u'M':
            layout.numbers.push_back(Part::Month);
            layout.date = dateBegun = true;
            break;
        case u'd':
            if (n <= 2) { // longer is the day's name, read past
                layout.numbers.push_back(Part::Day);
                dateBegun = true;
            }
            layout.date = true;
            break;
        case u'H':
        case u'h':
            layout.numbers.push_back(Part::Hour);
            layout.time = true;
            break;
        case u'm':
            layout.numbers.push_back(Part::Minute);
            break;
        case u's':
            layout.numbers.push_back(Part::Second);
            break;
        default:
            break;
        }
        i += n;
    }
    return layout;
}

// The layout of the last format read: a box reads every text in its one format, and a sweep of texts
// through a few formats reads each many times over.
const Layout& cachedLayoutOf(const QString& format) {
    thread_local QString cachedFormat;
    thread_local Layout cached;
    if (cachedFormat.isNull() || (!format.isSharedWith(cachedFormat) && format != cachedFormat)) {
        cached = layoutOf(format);
        cachedFormat = format;
    }
    return cached;
}

enum class Half { None, Am, Pm };

// The names of the months and the days, long and short, and the texts of the morning and the
// afternoon, in English and in the user's language, for reading words typed: built again only when
// the user's language changes, since every word typed is looked up in all of them.
struct Name {
    QString name;
    QChar first; // case-folded, the first thing a word is compared by
    int number;  // the month (1-12) or day (1-7)
};
struct Names {
    QLocale language;
    std::vector<Name> months, days;
    std::vector<std::pair<QString, Half>> halves;
};

const Names& names() {
    thread_local Names cached{QLocale::c(), {}, {}, {}};
    const QLocale user;
    if (cached.months.empty() || cached.language != user) {
        cached = Names{user, {}, {}, {}};
        // A name that starts one already there for the same month or day ("Jun" after "June") would
        // find no word the other does not.
        const auto add = [](std::vector<Name>& names, const QString& name, int number) {
            if (name.isEmpty()) return;
            for (const Name& known : names)
                if (known.number == number && known.name.startsWith(name, Qt::CaseInsensitive)) return;
            names.push_back({name, name.front().toCaseFolded(), number});
        };
        for (const QLocale& locale : {QLocale::c(), user}) {
            for (QLocale::FormatType form : {QLocale::LongFormat, QLocale::ShortFormat}) {
                for (int month = 1; month <= 12; ++month)
                    add(cached.months, locale.monthName(month, form), month);
                for (int day = 1; day <= 7; ++day)
                    add(cached.days, locale.dayName(day, form), day);
            }
            // Whole: Spanish writes "p. m.", two words that alone are no half of the day.
            cached.halves.emplace_back(locale.amText(), Half::Am);
            cached.halves.emplace_back(locale.pmText(), Half::Pm);
        }
        cached.halves.emplace_back(QStringLiteral("a"), Half::Am);
        cached.halves.emplace_back(QStringLiteral("p"), Half::Pm);
    }
    return cached;
}

constexpr int NamesSeveral = -1;

// The one month or day whose name starts with `word`; 0 for none, NamesSeveral when the word starts
// the names of two (French "jui": juin and juillet), which cannot be taken for either.
int named(QStringView word, const std::vector<Name>& names) {
    int found = 0;
    const QChar first = word.front().toCaseFolded();
    for (const Name& name : names)
        if (name.first == first && name.name.startsWith(word, Qt::CaseInsensitive)) {
            if (found != 0 && found != name.number) return NamesSeveral;
            found = name.number;
        }
    return found;
}

int monthNamed(QStringView word, const Names& names) {
    return word.size() < 3 ? 0 : named(word, names.months);
}

int dayNamed(QStringView word, const Names& names) {
    return word.size() < 2 ? 0 : named(word, names.days);
}

// The length of the start of `text` that spells `name`'s letters, whatever stands between them ("a.m."
// or "a m" for "a. m."), and is not followed by another letter; 0 for none.
qsizetype spelledAt(QStringView text, QStringView name) {
    qsizetype at = 0;
    bool begun = false;
    for (const QChar letter : name) {
        if (!letter.isLetter()) continue;
        if (begun)
            while (at < text.size() && !text[at].isLetterOrNumber())
                ++at;
        if (at >= text.size() || text[at].toCaseFolded() != letter.toCaseFolded()) return 0;
        ++at;
        begun = true;
    }
    return begun && (at == text.size() || !text[at].isLetter()) ? at : 0;
}

// The half of the day whose text, in English or the user's language ("AM", "p. m."), or whose first
// letter alone, starts `text`, and the length it takes.
std::optional<std::pair<Half, qsizetype>> halfAt(QStringView text, const Names& names) {
    for (const auto& [name, half] : names.halves)
        if (const qsizetype length = spelledAt(text, name); length > 0) return std::pair{half, length};
    return std::nullopt;
}

int widthOf(Part part) {
    return part == Part::Year ? 4 : 2;
}

// The parts that must be typed: every part of the date, or the hour of a time alone.
size_t requiredParts(const Parts& parts) {
    size_t required = 0;
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i] == Part::Year || parts[i] == Part::Month || parts[i] == Part::Day) required = i + 1;
    return required == 0 ? std::min<size_t>(1, parts.size()) : required;
}

// Digits alone cut into `parts`, each way that gives a run of their length: where there is a date,
// the box's own form as digits, with or without its seconds, every part at full width and the year of
// four digits (or of two where the box shows two): a run of another length would be cut where the user
// did not mean it ("2412101415" is not 2412-10-14 15:00). The same form with a year of two digits is
// cut too where the box shows four, not to be taken but as the other reading of the same digits it is
// to a user ("241210140509", 2024-12-10 14:05:09, is also the length of "yyyyMMddHHmm"). A time alone
// is also read as "715" (7:15) or "7" (7:00).
struct Cut {
    Numbers numbers;
    bool taken = true; // false: a year of two digits where the box shows four
};
using Cuts = Few<Cut>;

Cuts cutDigits(QStringView digits, const Parts& parts, bool timeOnly, bool twoDigitYear) {
    const int length = int(digits.size());
    const auto cutBy = [&digits](const Few<int>& widths) {
        Numbers cut;
        int at = 0;
        for (int width : widths) {
            cut.push_back(digits.mid(at, width));
            at += width;
        }
        return cut;
    };
    Cuts cuts;
    if (timeOnly) {
        static const Few<int> byLength[] = {{}, {1}, {2}, {1, 2}, {2, 2}, {1, 2, 2}, {2, 2, 2}};
        if (length > 0 && length <= 6 && byLength[length].size() <= parts.size())
            cuts.push_back({cutBy(byLength[length]), true});
        return cuts;
    }
    const bool secondsLast = !parts.empty() && parts.back() == Part::Second;
    const bool year = std::find(parts.begin(), parts.end(), Part::Year) != parts.end();
    for (int yearWidth : {4, 2}) {
        if (yearWidth == 2 && !year) continue;
        for (size_t count : {parts.size(), parts.size() - 1}) {
            if (count < parts.size() && !secondsLast) continue;
            int total = 0;
            Few<int> widths;
            for (size_t i = 0; i < count; ++i) {
                widths.push_back(parts[i] == Part::Year ? yearWidth : widthOf(parts[i]));
                total += widths.back();
            }
            if (total == length) cuts.push_back({cutBy(widths), yearWidth == 4 || twoDigitYear});
        }
    }
    return cuts;
}

// The box's section a part goes to, and how it is written as digits alone (the seconds are left out).
struct PartForm {
    QDateTimeEdit::Section section;
    QLatin1String digits;
};

PartForm formOf(Part part) {
    switch (part) {
    case Part::Year:
        return {QDateTimeEdit::YearSection, QLatin1String("yyyy")};
    case Part::Month:
        return {QDateTimeEdit::MonthSection, QLatin1String("MM")};
    case Part::Day:
        return {QDateTimeEdit::DaySection, QLatin1String("dd")};
    case Part::Hour:
        return {QDateTimeEdit::HourSection, QLatin1String("HH")};
    case Part::Minute:
        return {QDateTimeEdit::MinuteSection, QLatin1String("mm")};
    case Part::Second:
        return {QDateTimeEdit::SecondSection, QLatin1String()};
    }
    return {QDateTimeEdit::NoSection, QLatin1String()};
}

// A text read whole, the box's section its last part went to, and whether it gave a time of day.
struct Reading {
    QDateTime value;
    QDateTimeEdit::Section last = QDateTimeEdit::NoSection;
    bool timeTyped = false;
};

// What was typed: its numbers in the order written, and what its words name.
struct Typed {
    Numbers numbers;
    int month = 0;         // named
    qsizetype monthAt = 0; // how many numbers stand before the month's name
    int weekday = 0;       // named
    Half half = Half::None;
    QDateTimeEdit::Section lastWord = QDateTimeEdit::NoSection;
    bool endsInWord = false;
};

// Cuts the text into numbers and words; nullopt for a word that names nothing the box shows, names
// two months or two days, or names a second month. A word that starts the name of a month and that of
// a day ("mar": mars, mardi) is taken for the day where the bit of `asDays` for it (its order among such
// words) is set; `eitherWords` counts those cut.
std::optional<Typed> cutTyped(const QString& whole, const Layout& layout, unsigned asDays, int& eitherWords) {
    Typed typed;
    const Names& known = names();
    const QStringView text(whole);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const QChar c = text[i];
        qsizetype n = 1;
        if (c.isDigit()) {
            while (i + n < size && text[i + n].isDigit())
                ++n;
            if (!typed.numbers.push_back(text.mid(i, n))) return std::nullopt;
            typed.endsInWord = false;
        } else if (c.isLetter()) {
            const auto half =
                layout.time && typed.half == Half::None ? halfAt(text.mid(i), known) : std::nullopt;
            if (half) {
                typed.half = half->first;
                typed.lastWord = QDateTimeEdit::AmPmSection;
                typed.endsInWord = true;
                i += half->second;
                continue;
            }
            while (i + n < size && text[i + n].isLetter())
                ++n;
            const QStringView word = text.mid(i, n);
            typed.endsInWord = true;
            int month = layout.date ? monthNamed(word, known) : 0;
            int day = layout.date ? dayNamed(word, known) : 0;
            if (month > 0 && day > 0) {
                const bool asDay = eitherWords < 32 && (asDays >> eitherWords & 1u) != 0;
                ++eitherWords;
                (asDay ? month : day) = 0;
            }
            if (month != 0) {
                if (month == NamesSeveral || typed.month != 0) return std::nullopt;
                typed.month = month;
                typed.monthAt = qsizetype(typed.numbers.size());
                typed.lastWord = QDateTimeEdit::MonthSection;
            } else if (day > 0 && typed.weekday == 0) {
                typed.weekday = day;
                typed.lastWord = QDateTimeEdit::DaySection;
            } else {
                return std::nullopt;
            }
        } else if (!c.isSpace() && !c.isPunct() && !c.isSymbol()) {
            return std::nullopt;
        }
        i += n;
    }
    return typed;
}

// The number a run of digits writes, each read as the digit it is in whatever script it is written
// (full-width "１０", Arabic-Indic "١٠"); nullopt for anything else, so that no run is read as 0 for
// not converting.
std::optional<int> numberOf(QStringView digits) {
    if (digits.isEmpty() || digits.size() > 9) return std::nullopt;
    int number = 0;
    for (const QChar digit : digits) {
        const int value = digit.digitValue();
        if (!digit.isDigit() || value < 0 || value > 9) return std::nullopt;
        number = number * 10 + value;
    }
    return number;
}

// The numbers given to the parts one for one, with what the words name: nullopt when a part is missing
// or left over, a number is too long for its part (or the year not of four digits where
// `fourDigitYear`), the date or time does not exist, or the day named is not the date's.
std::optional<Reading> assign(const Typed& typed, const Numbers& numbers, const Parts& parts, int currentYear,
                              bool fourDigitYear) {
    if (size_t(numbers.size()) < requiredParts(parts) || size_t(numbers.size()) > parts.size())
        return std::nullopt;
    int year = 2000, month = typed.month == 0 ? 1 : typed.month, day = 1, hour = 0, minute = 0, second = 0;
    bool timeTyped = typed.half != Half::None;
    for (size_t i = 0; i < numbers.size(); ++i) {
        const QStringView digits = numbers[i];
        const Part part = parts[i];
        if (digits.size() > (part == Part::Year ? 4 : 2) ||
            (part == Part::Year && (digits.size() == 3 || (fourDigitYear && digits.size() != 4))))
            return std::nullopt;
        const auto number = numberOf(digits);
        if (!number) return std::nullopt;
        const int value = *number;
        switch (part) {
        case Part::Year:
            year = digits.size() <= 2 ? Formats::fullYear(value, currentYear) : value;
            break;
        case Part::Month:
            month = value;
            break;
        case Part::Day:
            day = value;
            break;
        case Part::Hour:
            hour = value;
            timeTyped = true;
            break;
        case Part::Minute:
            minute = value;
            break;
        case Part::Second:
            second = value;
            break;
        }
    }
    if (typed.half != Half::None) {
        if (hour < 1 || hour > 12) return std::nullopt;
        hour = hour % 12 + (typed.half == Half::Pm ? 12 : 0);
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    if (typed.weekday != 0 && date.dayOfWeek() != typed.weekday) return std::nullopt;
    const QDateTimeEdit::Section last =
        typed.endsInWord || numbers.empty() ? typed.lastWord : formOf(parts[numbers.size() - 1]).section;
    // In no zone: one would move a time in the hour its clocks skip.
    return Reading{QDateTime(date, time, Qt::UTC), last, timeTyped};
}

// Digits alone read in `parts` every way cutDigits cuts them: nullopt where no cut the box takes gives
// a date and time, or where two cuts give different ones, a cut the box does not take among them.
std::optional<Reading> readDigits(const Typed& typed, const Cuts& cuts, const Parts& parts, int currentYear) {
    std::optional<Reading> taken, other;
    for (const Cut& cut : cuts) {
        auto reading = assign(typed, cut.numbers, parts, currentYear, false);
        if (!reading) continue;
        for (const std::optional<Reading>* seen : {&taken, &other})
            if (*seen && (*seen)->value != reading->value) return std::nullopt;
        (cut.taken ? taken : other) = std::move(reading);
    }
    return taken;
}

// The text read in the box's order: the numbers stand where the box shows its parts, one number alone
// is cut into them, and a month named stands where the box shows the month. A box that shows a year
// of four digits first takes its year so: a year of two digits first reads three ways ("13/10/24":
// year, day or month first).
std::optional<Reading> readInBoxOrder(const Typed& typed, const Layout& layout, int currentYear) {
    Parts parts = layout.numbers;
    Numbers numbers = typed.numbers;
    if (typed.month != 0) {
        const auto month = std::find(parts.begin(), parts.end(), Part::Month);
        if (month == parts.end() || month - parts.begin() != typed.monthAt) return std::nullopt;
        parts.erase(month);
    } else if (numbers.size() == 1 && parts.size() > 1) {
        return readDigits(typed, cutDigits(numbers.front(), parts, !layout.date, layout.twoDigitYear), parts,
                          currentYear);
    }
    return assign(typed, numbers, parts, currentYear, layout.yearFirst);
}

// The text read with its date's parts placed by how they are written, whatever the box's order: a year
// of four digits first, then the month and the day ("2026-12-10"), or a month named with a day and a
// year of four digits ("15 Jun 1993", "Jun 15, 1993"). The time's parts follow in the box's order.
std::optional<Reading> readAsWritten(const Typed& typed, const Layout& layout, int currentYear) {
    for (Part part : {Part::Year, Part::Month, Part::Day})
        if (std::find(layout.numbers.begin(), layout.numbers.end(), part) == layout.numbers.end())
            return std::nullopt;
    const Numbers& numbers = typed.numbers;
    if (numbers.size() < 2) return std::nullopt;
    const auto written = [](QStringView digits) { return digits.size() == 4; };
    Parts parts;
    if (typed.month == 0 && written(numbers[0]))
        parts = {Part::Year, Part::Month, Part::Day};
    else if (typed.month != 0 && written(numbers[0]) != written(numbers[1]))
        parts = {written(numbers[0]) ? Part::Year : Part::Day, written(numbers[0]) ? Part::Day : Part::Year};
    else
        return std::nullopt;
    for (Part part : layout.numbers)
        if (part == Part::Hour || part == Part::Minute || part == Part::Second) parts.push_back(part);
    return assign(typed, numbers, parts, currentYear, false);
}

// Digits alone read with a year of four digits first ("20011210"), then the box's time, as a box that
// shows its year so reads them: where the box's order reads them as another day ("20-01-1210"), the
// digits read two ways.
std::optional<Reading> readAsYearFirstDigits(const Typed& typed, const Layout& layout, int currentYear) {
    if (!layout.date || layout.yearFirst || typed.numbers.size() != 1 || typed.month != 0 ||
        typed.weekday != 0 || typed.half != Half::None)
        return std::nullopt;
    Parts parts = {Part::Year, Part::Month, Part::Day};
    for (Part part : layout.numbers)
        if (part == Part::Hour || part == Part::Minute || part == Part::Second) parts.push_back(part);
    // A year of two digits first is no year written first: only the box's order reads one.
    Cuts cuts = cutDigits(typed.numbers.front(), parts, false, false);
    for (const Cut* cut = cuts.begin(); cut != cuts.end();)
        if (cut->taken)
            ++cut;
        else
            cuts.erase(cut);
    return readDigits(typed, cuts, parts, currentYear);
}

// ISO's date and time joined by a T ("2024-12-10T14:30", "2024-12-10T14:30:15"): one reading in every
// box, which takes the parts it shows.
std::optional<Reading> readIso(const QString& text, const Layout& layout) {
    static const QRegularExpression iso(
        QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})[Tt](\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*$"),
        QRegularExpression::UseUnicodePropertiesOption); // every script's digits, as the other forms
    const QRegularExpressionMatch match = iso.match(text);
    if (!match.hasMatch()) return std::nullopt;
    std::array<int, 7> part{};
    const bool seconds = match.hasCaptured(6);
    for (int n = 1; n <= (seconds ? 6 : 5); ++n) {
        const auto number = numberOf(match.capturedView(n));
        if (!number) return std::nullopt;
        part[size_t(n)] = *number;
    }
    const QDate date(part[1], part[2], part[3]);
    const QTime time(part[4], part[5], part[6]);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    const bool showsSeconds =
        std::find(layout.numbers.begin(), layout.numbers.end(), Part::Second) != layout.numbers.end();
    const QDateTimeEdit::Section last = !layout.time              ? QDateTimeEdit::DaySection
                                        : seconds && showsSeconds ? QDateTimeEdit::SecondSection
                                                                  : QDateTimeEdit::MinuteSection;
    return Reading{
        QDateTime(layout.date ? date : QDate(2000, 1, 1), layout.time ? time : QTime(0, 0), Qt::UTC), last,
        layout.time};
}

// A text is read only where its reading is unique: read in the box's order and as written, taking each
// word that names a month and a day for either, it gives one value or none.
std::optional<Reading> readWhole(const QString& text, const QString& displayFormat, int currentYear) {
    const Layout& layout = cachedLayoutOf(displayFormat);
    for (qsizetype i = 1; i + 1 < text.size(); ++i)
        if (text[i].toCaseFolded() == u't' && text[i - 1].isDigit() && text[i + 1].isDigit())
            return readIso(text, layout);
    std::optional<Reading> found;
    const auto differs = [&found](const std::optional<Reading>& reading) {
        if (!reading) return false;
        if (!found) found = reading;
        return found->value != reading->value;
    };
    // Each word that names a month and a day taken for either; two such words at most (a day's name
    // and a month's: "mar., 2024-mar.-12").
    int eitherWords = 0;
    for (unsigned asDays = 0; asDays < (1u << std::min(eitherWords, 2)); ++asDays) {
        int cut = 0;
        const auto typed = cutTyped(text, layout, asDays, cut);
        eitherWords = std::max(eitherWords, cut);
        if (!typed) continue;
        if (differs(readInBoxOrder(*typed, layout, currentYear)) ||
            differs(readAsWritten(*typed, layout, currentYear)) ||
            (found && differs(readAsYearFirstDigits(*typed, layout, currentYear))))
            return std::nullopt;
    }
    return found;
}

} // namespace

std::optional<QDateTime> readTypedDateTime(const QString& text, const QString& displayFormat,
                                           int currentYear) {
    const auto reading = readWhole(text, displayFormat, currentYear);
    if (!reading) return std::nullopt;
    return reading->value;
}

namespace {

// ---- The boxes --------------------------------------------------------------------------------------

bool showsDate(const QDateTimeEdit& box) {
    return box.displayedSections() & QDateTimeEdit::DateSections_Mask;
}
bool showsTime(const QDateTimeEdit& box) {
    return box.displayedSections() & QDateTimeEdit::TimeSections_Mask;
}

// Whether the box takes `value` as it is: a value outside the box's range, which the box would move to
// its nearer end, is refused instead. Only the parts the box shows are compared.
bool holds(const QDateTimeEdit& box, const QDateTime& value) {
    if (showsDate(box) && showsTime(box))
        return value.isValid() && value >= box.minimumDateTime() && value <= box.maximumDateTime();
    if (showsDate(box)) return value.date() >= box.minimumDate() && value.date() <= box.maximumDate();
    return value.time() >= box.minimumTime() && value.time() <= box.maximumTime();
}

// Puts the box's text back from its value.
void showValue(QDateTimeEdit& box) {
    if (showsDate(box))
        box.setDateTime(box.dateTime());
    else
        box.setTime(box.time());
}

// The box's value as digits alone in the order the box reads them, the time to the minute.
QString digitsOf(const QDateTimeEdit& box) {
    QString form;
    for (Part part : layoutOf(box.displayFormat()).numbers)
        form += formOf(part).digits;
    return QDateTime(box.date(), box.time()).toString(form);
}

// The forms a box reads, written with its value: as it shows it, as digits, and for a date the forms
// read in any date box that its own form is not (the year first, the month named). Each is offered only
// where it reads back as the box's value, so that no refusal offers a text it would refuse.
QString refusal(QDateTimeEdit& box, const QString& typed) {
    const QString what = showsDate(box) && showsTime(box) ? QStringLiteral("a date and time")
                         : showsDate(box)                 ? QStringLiteral("a date")
                                                          : QStringLiteral("a time");
    const Layout layout = layoutOf(box.displayFormat());
    const auto readsBack = [&box](const QString& form) {
        const auto read = readWhole(form, box.displayFormat(), QDate::currentDate().year());
        const QTime time = box.time();
        return read && (!showsDate(box) || read->value.date() == box.date()) &&
               (!showsTime(box) ||
                read->value.time() == QTime(time.hour(), time.minute(), read->value.time().second()));
    };
    QStringList forms;
    const auto offer = [&](const char* how, const QString& form) {
        if (readsBack(form)) forms << QLatin1String(how) + u'(' + form + u')';
    };
    offer("as the box shows it ", box.text());
    offer("as digits ", digitsOf(box));
    const bool wholeDate = std::count_if(layout.numbers.begin(), layout.numbers.end(), [](Part part) {
                               return part == Part::Year || part == Part::Month || part == Part::Day;
                           }) == 3;
    if (wholeDate) {
        const QString time = showsTime(box) ? QStringLiteral(" HH:mm") : QString();
        const QDateTime value(box.date(), box.time());
        if (!layout.yearFirst)
            offer("with the year first ", QLocale::c().toString(value, QStringLiteral("yyyy-MM-dd") + time));
        if (!box.displayFormat().contains(QLatin1String("MMM")))
            offer("with the month named ", QLocale::c().toString(value, QStringLiteral("d MMM yyyy") + time));
    }
    QString said =
        QStringLiteral("\"") + typed.trimmed() + QStringLiteral("\" cannot be read as ") + what + u'.';
    if (forms.isEmpty()) return said;
    const QString last = forms.takeLast();
    return said + QStringLiteral("\rType it ") + forms.join(QStringLiteral(", ")) +
           (forms.isEmpty() ? QString() : QStringLiteral(" or ")) + last + u'.';
}

// The property that gives a button outside a QDialogButtonBox the Cancel's role (markAsCancel): what it
// leaves as it was.
const char* const CancelsProperty = "cancels";

// What a button leaves as it was when it is a Cancel, known by its role (in a QDialogButtonBox, or
// given by markAsCancel) whatever its caption; nullopt for any other button.
std::optional<Cancels> cancelled(const QWidget* widget) {
    auto* button = qobject_cast<const QAbstractButton*>(widget);
    if (!button) return std::nullopt;
    if (auto* buttons = qobject_cast<const QDialogButtonBox*>(button->parentWidget()))
        return buttons->buttonRole(const_cast<QAbstractButton*>(button)) == QDialogButtonBox::RejectRole
                   ? std::optional(Cancels::Window)
                   : std::nullopt;
    const QVariant what = button->property(CancelsProperty);
    return what.isValid() ? std::optional(Cancels(what.toInt())) : std::nullopt;
}

// A button that leaves its window or its row as it was (Cancel): what was typed is given up there,
// not read. A disabled one does nothing.
bool discardsTyping(QWidget* widget) {
    return widget && widget->isEnabled() && cancelled(widget).has_value();
}

// A window whose close stands for its Cancel: a dialog with a Cancel button of the window, which a
// dialog's close presses in effect.
bool closesAsCancel(QWidget& window) {
    if (!qobject_cast<QDialog*>(&window)) return false;
    const QList<QAbstractButton*> buttons = window.findChildren<QAbstractButton*>();
    return std::any_of(buttons.begin(), buttons.end(), [&window](QAbstractButton* button) {
        return button->window() == &window && cancelled(button) == Cancels::Window;
    });
}

// The widget a mouse press is for. The window system gives a press to the window first, before any
// widget has it and before the focus moves: there it is the widget under the mouse.
QWidget* pressedWidget(QObject* watched, const QMouseEvent& press) {
    if (auto* widget = qobject_cast<QWidget*>(watched)) return widget;
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window) return nullptr;
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    const auto top = std::find_if(windows.begin(), windows.end(),
                                  [window](QWidget* widget) { return widget->windowHandle() == window; });
    if (top == windows.end()) return nullptr;
    QWidget* under = (*top)->childAt(press.position().toPoint());
    return under ? under : *top;
}

// Whether `object` is the box or one of its parts (its text, its calendar).
bool partOf(const QObject& box, const QObject* object) {
    for (; object; object = object->parent())
        if (object == &box) return true;
    return false;
}

// The class a widget is among Qt's: its own, or for a widget of the program's own class (a panel it
// paints, a strip) the nearest of its bases that is Qt's. `own` tells which.
const QMetaObject& qtClassOf(const QWidget& widget, bool& own) {
    const QMetaObject* kind = widget.metaObject();
    own = false;
    for (;;) {
        const QLatin1String name(kind->className());
        const bool qt =
            name.size() > 1 && name[0] == u'Q' && QChar(name[1]).isUpper() && !name.contains(u':');
        if (qt || !kind->superClass()) return *kind;
        own = true;
        kind = kind->superClass();
    }
}

// Whether a widget of the program's own class, built on `qtClass`, has a command of its own for a
// press: it tells of one by a signal of its own (for a single press, other than a double-click's).
bool ownClassActsOn(const QWidget& pressed, const QMetaObject& qtClass, bool doubleClick) {
    for (const QMetaObject* kind = pressed.metaObject(); kind && kind != &qtClass; kind = kind->superClass())
        for (int i = kind->methodOffset(); i < kind->methodCount(); ++i) {
            const QMetaMethod method = kind->method(i);
            if (method.methodType() == QMetaMethod::Signal &&
                (doubleClick || !method.name().startsWith("doubleClicked")))
                return true;
        }
    return false;
}

// A press that does nothing where it lands, as a plain box's value stays what it shows through it: on
// a disabled control, on the empty part of a window or a panel (one that takes no press: a container
// of Qt's, or a panel of the program's own built on one that takes no focus and has no command of its
// own for the press, whatever it paints), on
// a menu bar's title, which only shows its menu, or a right-click, which opens a menu or nothing. A
// menu shown is a pop-up taking the focus, which ends the typing as any pop-up does; its showing asks
// nothing, and the command chosen from it reads the text first.
bool pressDoesNothing(const QWidget& pressed, const QMouseEvent& press, const QPoint& at) {
    if (!pressed.isEnabled() || press.button() == Qt::RightButton) return true;
    if (pressed.isWindow()) return pressed.windowType() != Qt::Popup;
    if (const auto* bar = qobject_cast<const QMenuBar*>(&pressed)) {
        const QAction* item = bar->actionAt(at);
        return !item || item->menu() || !item->isEnabled(); // an item of the bar itself is a command
    }
    static const QLatin1String plain[] = {
        QLatin1String("QWidget"),    QLatin1String("QFrame"),         QLatin1String("QGroupBox"),
        QLatin1String("QSplitter"),  QLatin1String("QStackedWidget"), QLatin1String("QTabWidget"),
        QLatin1String("QStatusBar"), QLatin1String("QScrollArea"),    QLatin1String("QLabel")};
    bool own = false;
    const QMetaObject& qtClass = qtClassOf(pressed, own);
    const QLatin1String kind(qtClass.className());
    if (std::find(std::begin(plain), std::end(plain), kind) == std::end(plain)) return false;
    // A panel of the program's own that takes the focus by a click is one the user works in.
    if (own && ((pressed.focusPolicy() & Qt::ClickFocus) ||
                ownClassActsOn(pressed, qtClass, press.type() == QEvent::MouseButtonDblClick)))
        return false;
    // A plain widget that is the view port of a list or a text is the list's own.
    const QWidget* parent = pressed.parentWidget();
    if (kind == QLatin1String("QWidget") && parent && parent->inherits("QAbstractScrollArea") &&
        !parent->inherits("QScrollArea"))
        return false;
    if (const auto* group = qobject_cast<const QGroupBox*>(&pressed); group && group->isCheckable())
        return false;
    // Every label takes a click on a link by default, but only one that shows a link has one to take.
    if (const auto* label = qobject_cast<const QLabel*>(&pressed)) {
        const Qt::TextInteractionFlags takes = label->textInteractionFlags();
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if ((takes & Qt::TextSelectableByMouse) ||
            ((takes & Qt::LinksAccessibleByMouse) && rich &&
             label->text().contains(QLatin1String("href"), Qt::CaseInsensitive)))
            return false;
    }
    return true;
}

// Whether the user can be asked about a box now: it is shown, in the window in use, and no pop-up is
// over that window.
bool canAsk(const QDateTimeEdit& box) {
    return box.isVisible() && box.window()->isActiveWindow() && !QApplication::activePopupWidget();
}

const QLatin1String FilterName("WholeDateTyping");

// A box held while it lives, and a box only while it is one: a box being destroyed still has events
// (its hide) once it is no longer a QDateTimeEdit, and is none here then.
class BoxPointer {
public:
    BoxPointer() = default;
    BoxPointer(QDateTimeEdit* box) : widget_(box) {}
    QDateTimeEdit* data() const { return qobject_cast<QDateTimeEdit*>(widget_.data()); }
    QDateTimeEdit* operator->() const { return data(); }
    QDateTimeEdit& operator*() const { return *data(); }
    explicit operator bool() const { return data() != nullptr; }
    friend bool operator==(const BoxPointer& held, const QObject* object) { return held.data() == object; }
    friend bool operator!=(const BoxPointer& held, const QObject* object) { return held.data() != object; }

private:
    QPointer<QWidget> widget_;
};

// Watches every event of the application for the key presses and focus changes of date and time
// boxes. While the user types over a box's whole text, the box's line edit is a plain one: its
// validator is off and its signals held, so that the box's section logic neither rejects nor
// rearranges a half-typed text.
//
// A plain box's value is what it shows after every key, so whatever the user does next acts on it.
// Here the text is read whenever the typing ends, whichever way: the focus moving on for whatever
// reason (another window, the window manager, a pop-up that is not the box's own), a key that reaches
// a command, a mouse press outside the box (a tool button, a menu bar or a grid takes no focus from
// it), the box's window closing, deactivated, hidden or minimised, the box hidden (a grid closing its
// editor), and a post or move of the row the box is bound to (readTypedText). A text refused stops
// what was asked, as a refused Tab does. Where no question can be asked (the window is no longer the
// one in use, a pop-up is over it, the box is hidden) a text that cannot be read stays in the box, as a
// plain box keeps what it shows, and is refused when the user comes back to it or reaches a command.
// Only Escape and Cancel give the text up unread.
class WholeTyping final : public QObject {
public:
    using QObject::QObject;

    // Reads what is typed in a box within `within`, as leaving it would.
    bool readIn(QWidget& within) {
        if (!typing_ || !partOf(within, typing_.data())) return true;
        // A menu being shown asks nothing: what it offers may follow from a text that reads, but one
        // that cannot be read waits, typed, for the command chosen from the menu, which reads it.
        return settle(*typing_, !menuShowing_).has_value();
    }

private:
    // Reads what was typed and gives it to the box: the section the text's last part went to (none for
    // an emptied box), nullopt when refused (the box keeps its value). With `ask` false nothing is said:
    // a text that cannot be read stays in the box, typed, until it can be refused.
    std::optional<QDateTimeEdit::Section> settle(QDateTimeEdit& box, bool ask = true) {
        if (typing_ != &box) return QDateTimeEdit::NoSection;
        QLineEdit* edit = lineEditOf(box);
        const QString typed = edit->text();
        // The box's own rule for an emptied box holds.
        if (typed.trimmed().isEmpty()) {
            release();
            return QDateTimeEdit::NoSection;
        }
        const auto read = readWhole(typed, box.displayFormat(), QDate::currentDate().year());
        // A date alone typed into a box of both keeps the box's time of day.
        const bool both = showsDate(box) && showsTime(box);
        QDateTime value = read ? read->value : QDateTime();
        if (read && both)
            value = QDateTime(value.date(), read->timeTyped ? value.time() : box.time(),
                              box.dateTime().timeSpec());
        if (!read || !holds(box, value)) {
            if (!ask) {
                kept_ = true;
                return std::nullopt;
            }
            release();
            showValue(box);
            runGuarded(&box, [&] { Dialogs::instance().error(refusal(box, typed)); });
            return std::nullopt;
        }
        release();
        if (both)
            box.setDateTime(value);
        else if (showsDate(box))
            box.setDate(value.date());
        else
            box.setTime(value.time());
        showValue(box); // the same value again still shows as the box writes it
        return read->last;
    }

    // Reads what was typed before the box steps a section (a key, the wheel, its arrows) or opens its
    // calendar. The box then acts at the section the typing reached, as one typed into section by
    // section would: the last part typed.
    bool settleBeforeStep(QDateTimeEdit& box) {
        const auto last = settle(box);
        if (!last) return false;
        if (*last != QDateTimeEdit::NoSection) box.setSelectedSection(*last);
        return true;
    }

    // Gives up the typing unread: the box shows its value again.
    void discard(QDateTimeEdit& box) {
        if (typing_ != &box) return;
        release();
        showValue(box);
    }

    // A mouse press outside the box leaves it: the text is read (given up for Cancel) before the press
    // reaches anything; true when it was refused and the press stops. A press that does nothing there
    // leaves the typing as it is, and one in another window reads it without a question.
    bool refusesPress(QObject* watched, const QMouseEvent& press) {
        QWidget* pressed = pressedWidget(watched, press);
        if (!pressed || partOf(*typing_, pressed)) return false;
        if (pressed->window() == typing_->window() && discardsTyping(pressed)) {
            discard(*typing_);
            return false;
        }
        const QPoint at = qobject_cast<QWindow*>(watched)
                              ? pressed->mapFrom(pressed->window(), press.position().toPoint())
                              : press.position().toPoint();
        if (pressDoesNothing(*pressed, press, at)) {
            quietPress_ = true; // the focus it moves (a right-click into a list) asks nothing either
            if (qobject_cast<QMenuBar*>(pressed)) menuShows();
            // A right-click on the rows of the view whose cell is typed in would move the view to the
            // cell under it, which ends the cell's editing: it only shows the view's menu.
            return watched == pressed && press.button() == Qt::RightButton && editsIn(*pressed);
        }
        if (pressed->window() != typing_->window() || !canAsk(*typing_)) {
            quietPress_ = true;
            settle(*typing_, false);
            return false;
        }
        return !settle(*typing_);
    }

    // Whether `rows` is the view port of a list or a grid whose cell editor is the box typed in.
    bool editsIn(const QWidget& rows) const {
        const auto* view = qobject_cast<const QAbstractItemView*>(rows.parentWidget());
        return view && view->viewport() == &rows && partOf(rows, typing_.data());
    }

    // The box's window closing (its title bar's close, or a command's) leaves the box as the focus
    // leaving it does, but for a dialog whose close is its Cancel; a refused text keeps the window
    // open. False when the close stops.
    bool letsClose(QEvent& close) {
        if (closesAsCancel(*typing_->window())) {
            discard(*typing_);
            return true;
        }
        if (settle(*typing_)) return true;
        close.ignore();
        return false;
    }

    // The focus leaving the box ends the typing, whatever takes it, but for the box's own pop-up (its
    // calendar, its text's menu). It is read, or given up for a Cancel clicked; where no question can
    // be asked a text that cannot be read stays, and the box is not told the focus left: it would put
    // its value back in its text, and a grid would commit and close its editor.
    bool leavesTyping(QDateTimeEdit& box, QFocusEvent& focus) {
        const Qt::FocusReason reason = focus.reason();
        if (reason == Qt::PopupFocusReason && partOf(box, QApplication::activePopupWidget())) return false;
        if (reason == Qt::MouseFocusReason && discardsTyping(QApplication::focusWidget())) {
            discard(box);
            return false;
        }
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !quietPress_ &&
            canAsk(box)) {
            if (!settle(box) && reason == Qt::MouseFocusReason) refusedPress_ = &box;
            return false;
        }
        if (settle(box, false)) return false;
        static_cast<QObject*>(lineEditOf(box))->event(&focus); // its cursor stops
        return true;
    }

    // A command is about to run on what the window holds (a shortcut, an item chosen from a menu, by
    // the mouse or by keys): the text is read first, as leaving the box reads it, and a text refused
    // stops the command before it shows, asks or does anything. A text that cannot be read is refused
    // in the window: the menus open over it close first, as the command would have closed them.
    bool readsBeforeCommand() {
        if (!typing_ || settle(*typing_, false)) return true;
        for (QWidget* popup = QApplication::activePopupWidget(); popup && qobject_cast<QMenu*>(popup);
             popup = QApplication::activePopupWidget())
            if (!popup->close()) break;
        return settle(*typing_).has_value();
    }

    // A menu is about to show (a context menu, a menu bar's): until it is up, a reading asks nothing
    // (readIn).
    void menuShows() {
        if (std::exchange(menuShowing_, true)) return;
        QMetaObject::invokeMethod(
            this, [this] { menuShowing_ = false; }, Qt::QueuedConnection);
    }

    // The item a release or a key on an open menu chooses, as the menu takes them: the item under the
    // mouse where it was pressed, or dragged onto with the button held, and released; the item marked,
    // at Return or Enter (Space where the style says so); the one item whose mnemonic a letter is.
    // Nullptr for what only moves through the menu, closes it or opens a sub-menu.
    QAction* chosenFrom(QMenu& menu, QEvent& event) const {
        QAction* item = nullptr;
        if (event.type() == QEvent::MouseButtonRelease) {
            const QPoint at = static_cast<QMouseEvent&>(event).position().toPoint();
            if (pressedMenu_ == &menu && menu.rect().contains(at) && menu.actionAt(at) == menu.activeAction())
                item = menu.activeAction();
        } else {
            const auto& key = static_cast<QKeyEvent&>(event);
            switch (key.key()) {
            case Qt::Key_Space:
                if (!menu.style()->styleHint(QStyle::SH_Menu_SpaceActivatesItem, nullptr, &menu))
                    return nullptr;
                [[fallthrough]];
            case Qt::Key_Return:
            case Qt::Key_Enter:
                item = menu.activeAction();
                break;
            default:
                item = mnemonicItem(menu, key);
            }
        }
        return item && item->isEnabled() && !item->isSeparator() && !item->menu() ? item : nullptr;
    }

    static QAction* mnemonicItem(QMenu& menu, const QKeyEvent& key) {
        const Qt::KeyboardModifiers modifiers = key.modifiers();
        if ((modifiers != Qt::NoModifier && modifiers != Qt::AltModifier && modifiers != Qt::ShiftModifier) ||
            key.text().size() != 1)
            return nullptr;
        if (modifiers == Qt::NoModifier &&
            menu.style()->styleHint(QStyle::SH_Menu_KeyboardSearch, nullptr, &menu))
            return nullptr; // the letters search the captions and only mark an item
        const char16_t letter = key.text().front().toUpper().unicode();
        QAction* found = nullptr;
        int items = 0;
        for (QAction* item : menu.actions()) {
            if (!item->isVisible()) continue;
            const QKeySequence mnemonic = QKeySequence::mnemonic(item->text());
            if (!mnemonic.isEmpty() && (mnemonic[0].toCombined() & 0xffff) == letter) {
                found = item;
                ++items;
            }
        }
        return items == 1 ? found : nullptr; // a letter of two items only marks the next
    }

    // The user is back at a box whose text was kept unread (its window in use again, the box shown
    // again or in the focus): the text is read, or refused, once what brought the user back is done.
    void askOnReturn() {
        if (!kept_) return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (typing_ && kept_ && canAsk(*typing_)) settle(*typing_);
            },
            Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        auto* menu = type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::Show ||
                             type == QEvent::MouseButtonRelease || type == QEvent::KeyPress
                         ? qobject_cast<QMenu*>(watched)
                         : nullptr;
        if (menu) {
            // Where the mouse went down on a menu, for the item it chooses as it comes up.
            if (type == QEvent::MouseButtonPress)
                pressedMenu_ = menu->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())
                                   ? menu
                                   : nullptr;
            else if (type == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->buttons() &&
                     menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint()))
                pressedMenu_ = menu;
            else if (type == QEvent::Show && pressedMenu_ == menu)
                pressedMenu_ = nullptr;
            if ((type == QEvent::MouseButtonRelease || type == QEvent::KeyPress) && typing_ &&
                !partOf(*typing_, menu) && chosenFrom(*menu, *event))
                return !readsBeforeCommand();
            if (type == QEvent::MouseButtonRelease) pressedMenu_ = nullptr;
        }
        if (type == QEvent::ContextMenu && typing_ && !partOf(*typing_, watched)) menuShows();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            // A press sent to a widget directly moves the focus before anything else sees it: when
            // that focus change was refused, the press stops here and the focus goes back.
            if (QDateTimeEdit* refused = std::exchange(refusedPress_, BoxPointer()).data()) {
                refused->setFocus(Qt::OtherFocusReason);
                return true;
            }
            if (qobject_cast<QWindow*>(watched)) quietPress_ = false; // a new press, seen first
            if (typing_ && refusesPress(watched, *static_cast<QMouseEvent*>(event))) return true;
        } else if (type == QEvent::MouseButtonRelease || type == QEvent::KeyPress) {
            refusedPress_ = nullptr;
            if (type == QEvent::MouseButtonRelease) quietPress_ = false;
        }
        if (!typing_) {
            if (type != QEvent::KeyPress) return false;
        } else if (watched == typing_->window()) {
            switch (type) {
            case QEvent::Close:
                return !letsClose(*event);
            case QEvent::WindowDeactivate:
                settle(*typing_, false);
                return false;
            case QEvent::WindowActivate:
                askOnReturn();
                return false;
            default:
                break;
            }
        }
        if (type == QEvent::Shortcut && typing_) {
            // A button's Alt key or a menu's shortcut acts on the box's value, as it would on a plain
            // box's, where each key has reached the value already: the text is read first (or given up
            // for Cancel), and a refused text stops the command.
            auto* target = qobject_cast<QWidget*>(watched);
            if (target && discardsTyping(target)) {
                discard(*typing_);
                return false;
            }
            return !readsBeforeCommand();
        }
        if (type != QEvent::KeyPress && (!typing_ || watched != typing_.data())) return false;
        auto* box = qobject_cast<QDateTimeEdit*>(watched);
        if (!box) return false;
        switch (type) {
        case QEvent::Hide:
            // The box or its window hidden or minimised (a grid closing its editor, a page turned): the
            // text is read, with no question about a box no longer seen.
            settle(*box, false);
            return false;
        case QEvent::FocusOut:
            return leavesTyping(*box, *static_cast<QFocusEvent*>(event));
        case QEvent::FocusIn:
            askOnReturn();
            return false;
        case QEvent::Show:
            // Shown again (restored): a text kept unread stays until it is read, which the box would
            // replace with its value as it shows.
            if (!kept_) return false;
            askOnReturn();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            // The box's own parts outside its text: the arrows, the calendar's button, the step menu.
            return !settleBeforeStep(*box);
        case QEvent::KeyPress:
            break;
        default:
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        if (typing_ != box) {
            if (typing_) settle(*typing_);
            if (!startsWholeTyping(*box, *key)) return false;
            hold(*box);
        }
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Taken: the key goes on to the box (Return on to the dialog); refused: it stops here.
            return !settle(*box);
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return !settleBeforeStep(*box);
        case Qt::Key_Escape:
            // Goes on to the box's window, as from a box not typed in (a dialog closes).
            discard(*box);
            return false;
        default:
            static_cast<QObject*>(lineEditOf(*box))->event(event);
            return true;
        }
    }

private:
    static QLineEdit* lineEditOf(QDateTimeEdit& box) {
        return box.findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    }

    // A character, an erasing key or a paste pressed while the whole text is selected: a text pasted
    // over the whole is read whole too, where Qt's box would drop one not in its own form.
    static bool startsWholeTyping(QDateTimeEdit& box, const QKeyEvent& key) {
        if (box.isReadOnly()) return false;
        const QLineEdit* edit = lineEditOf(box);
        if (!edit || edit->text().isEmpty() || edit->selectedText() != edit->text()) return false;
        if (key.matches(QKeySequence::Paste)) return true;
        if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        if (key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete) return true;
        const QString text = key.text();
        return !text.isEmpty() && text.front().isPrint();
    }

    void hold(QDateTimeEdit& box) {
        QLineEdit* edit = lineEditOf(box);
        typing_ = &box;
        kept_ = false;
        validator_ = edit->validator();
        edit->setValidator(nullptr);
        edit->blockSignals(true);
        QEvent started(wholeTypingStarted());
        QCoreApplication::sendEvent(&box, &started);
    }

    void release() {
        kept_ = false;
        if (!typing_) return;
        QLineEdit* edit = lineEditOf(*typing_);
        edit->blockSignals(false);
        edit->setValidator(validator_);
        typing_ = nullptr;
        validator_ = nullptr;
    }

    BoxPointer typing_;
    QPointer<const QValidator> validator_;
    // The typing's text could not be read where no question could be asked: it is refused once the
    // user is back.
    bool kept_ = false;
    BoxPointer refusedPress_;     // the box a press's focus change was refused for
    bool quietPress_ = false;     // a press that asks nothing is on its way
    bool menuShowing_ = false;    // a menu is about to show: a reading asks nothing
    QPointer<QMenu> pressedMenu_; // the menu the mouse went down on
};

} // namespace

QEvent::Type wholeTypingStarted() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void readTypedDatesWhole(QCoreApplication& application) {
    if (application.findChild<QObject*>(FilterName, Qt::FindDirectChildrenOnly)) return;
    auto* typing = new WholeTyping(&application);
    typing->setObjectName(FilterName);
    application.installEventFilter(typing);
}

void storeTimesWithoutZone(QDateTimeEdit& box) {
    const QDateTime first = box.minimumDateTime(), last = box.maximumDateTime();
    box.setTimeSpec(Qt::UTC);
    box.setDateTimeRange(QDateTime(first.date(), first.time(), Qt::UTC),
                         QDateTime(last.date(), last.time(), Qt::UTC));
}

void markAsCancel(QAbstractButton& button, Cancels what) {
    button.setProperty(CancelsProperty, int(what));
}

bool readTypedText(QWidget& within) {
    QCoreApplication* application = QCoreApplication::instance();
    auto* typing = application ? dynamic_cast<WholeTyping*>(
                                     application->findChild<QObject*>(FilterName, Qt::FindDirectChildrenOnly))
                               : nullptr;
    return !typing || typing->readIn(within);
}

} // namespace pelmo::ui
