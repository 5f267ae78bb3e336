#include "platform/ui/typed_date_time.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/guarded.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QValidator>
#include <QWindow>
#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace pelmo::ui {

namespace {

// ---- Reading --------------------------------------------------------------------------------------

enum class Part { Year, Month, Day, Hour, Minute, Second };

struct Layout {
    std::vector<Part> numbers; // the parts in the format's order, the month among them even as a name
    bool date = false, time = false;
};

Layout layoutOf(const QString& format) {
    Layout layout;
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
            layout.date = true;
            break;
        case u'M':
            layout.numbers.push_back(Part::Month);
            layout.date = true;
            break;
        case u'd':
            if (n <= 2) layout.numbers.push_back(Part::Day); // longer is the day's name, read past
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

// The month a word names (a month's name or its first three letters or more, in English or the
// user's language), 0 for none.
int monthNamed(const QString& word) {
    if (word.size() < 3) return 0;
    for (const QLocale& locale : {QLocale::c(), QLocale()})
        for (int month = 1; month <= 12; ++month)
            for (QLocale::FormatType form : {QLocale::LongFormat, QLocale::ShortFormat}) {
                const QString name = locale.monthName(month, form);
                if (name.startsWith(word, Qt::CaseInsensitive) ||
                    (form == QLocale::ShortFormat && word.compare(name, Qt::CaseInsensitive) == 0))
                    return month;
            }
    return 0;
}

bool namesADay(const QString& word) {
    if (word.size() < 2) return false;
    for (const QLocale& locale : {QLocale::c(), QLocale()})
        for (int day = 1; day <= 7; ++day)
            if (locale.dayName(day, QLocale::LongFormat).startsWith(word, Qt::CaseInsensitive)) return true;
    return false;
}

enum class Half { None, Am, Pm };

std::optional<Half> halfNamed(const QString& word) {
    for (const QLocale& locale : {QLocale::c(), QLocale()}) {
        if (word.compare(locale.amText(), Qt::CaseInsensitive) == 0) return Half::Am;
        if (word.compare(locale.pmText(), Qt::CaseInsensitive) == 0) return Half::Pm;
    }
    if (word.compare(QLatin1String("a"), Qt::CaseInsensitive) == 0) return Half::Am;
    if (word.compare(QLatin1String("p"), Qt::CaseInsensitive) == 0) return Half::Pm;
    return std::nullopt;
}

int widthOf(Part part) {
    return part == Part::Year ? 4 : 2;
}

// The parts that must be typed: every part of the date, or the hour of a time alone.
size_t requiredParts(const std::vector<Part>& parts) {
    size_t required = 0;
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i] == Part::Year || parts[i] == Part::Month || parts[i] == Part::Day) required = i + 1;
    return required == 0 ? std::min<size_t>(1, parts.size()) : required;
}

// Digits alone, cut into the parts in the format's order: full widths or a two-digit year, the
// time's trailing parts may be left out; a time alone also as "715" (7:15) or "7" (7:00).
std::optional<QStringList> cutDigits(const QString& digits, const std::vector<Part>& parts, bool timeOnly) {
    const int length = int(digits.size());
    std::vector<int> widths;
    if (timeOnly) {
        static const std::vector<int> byLength[] = {{}, {1}, {2}, {1, 2}, {2, 2}, {1, 2, 2}, {2, 2, 2}};
        if (length <= 6) widths = byLength[length];
    } else {
        // The full year first: "202403041230" is a day at 12:30, not the year 2020 with more parts.
        for (int yearWidth : {4, 2})
            for (size_t count = parts.size(); count >= requiredParts(parts) && count > 0 && widths.empty();
                 --count) {
                int total = 0;
                std::vector<int> tried;
                for (size_t i = 0; i < count; ++i) {
                    tried.push_back(parts[i] == Part::Year ? yearWidth : widthOf(parts[i]));
                    total += tried.back();
                }
                if (total == length) widths = tried;
            }
    }
    if (widths.empty() || widths.size() > parts.size()) return std::nullopt;
    QStringList cut;
    int at = 0;
    for (int width : widths) {
        cut << digits.mid(at, width);
        at += width;
    }
    return cut;
}

// A year written with four digits says where the date's parts are, whatever order the box shows them
// in: first, it is followed by the month and the day ("2026-12-10", "Wed, 2026-Dec-09"); last, the
// other parts precede it in the box's order ("15 Jun 1993" in a yyyy-MM-dd box).
void placeWrittenYear(const QStringList& numbers, std::vector<Part>& parts) {
    const auto dateEnd = std::find_if(parts.begin(), parts.end(), [](Part part) {
        return part != Part::Year && part != Part::Month && part != Part::Day;
    });
    const auto dateParts = dateEnd - parts.begin();
    if (dateParts < 2 || numbers.size() < dateParts) return;
    const auto written = [](const QString& digits) { return digits.size() == 4; };
    if (std::count_if(numbers.begin(), numbers.begin() + dateParts, written) != 1) return;
    std::vector<Part> others;
    std::copy_if(parts.begin(), dateEnd, std::back_inserter(others),
                 [](Part part) { return part != Part::Year; });
    std::vector<Part> date;
    if (written(numbers.front())) {
        date.push_back(Part::Year);
        for (Part part : {Part::Month, Part::Day})
            if (std::find(others.begin(), others.end(), part) != others.end()) date.push_back(part);
    } else if (written(numbers[dateParts - 1])) {
        date = others;
        date.push_back(Part::Year);
    } else {
        return;
    }
    std::copy(date.begin(), date.end(), parts.begin());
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

// A text read whole, and the box's section its last part went to.
struct Reading {
    QDateTime value;
    QDateTimeEdit::Section last = QDateTimeEdit::NoSection;
};

std::optional<Reading> readWhole(const QString& text, const QString& displayFormat, int currentYear) {
    const Layout layout = layoutOf(displayFormat);
    QStringList numbers, words;
    bool endsInWord = false;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        qsizetype n = 1;
        if (c.isDigit()) {
            while (i + n < text.size() && text[i + n].isDigit())
                ++n;
            numbers << text.mid(i, n);
            endsInWord = false;
        } else if (c.isLetter()) {
            while (i + n < text.size() && text[i + n].isLetter())
                ++n;
            words << text.mid(i, n);
            endsInWord = true;
        } else if (!c.isSpace() && !c.isPunct() && !c.isSymbol()) {
            return std::nullopt;
        }
        i += n;
    }

    int month = 0;
    Half half = Half::None;
    QDateTimeEdit::Section lastWord = QDateTimeEdit::NoSection;
    for (const QString& word : words) {
        if (const auto named = layout.time ? halfNamed(word) : std::nullopt; named && half == Half::None) {
            half = *named;
            lastWord = QDateTimeEdit::AmPmSection;
        } else if (const int m = layout.date ? monthNamed(word) : 0; m && month == 0) {
            month = m;
            lastWord = QDateTimeEdit::MonthSection;
        } else if (layout.date && namesADay(word)) {
            lastWord = QDateTimeEdit::DaySection;
        } else {
            return std::nullopt;
        }
    }

    // A month named takes no number, whatever the box shows; one typed as a number stands where the
    // format puts it.
    std::vector<Part> parts = layout.numbers;
    if (month != 0) parts.erase(std::find(parts.begin(), parts.end(), Part::Month));
    if (numbers.size() == 1 && parts.size() > 1) {
        const auto cut = cutDigits(numbers.front(), parts, !layout.date);
        if (!cut) return std::nullopt;
        numbers = *cut;
    } else {
        placeWrittenYear(numbers, parts);
    }
    if (size_t(numbers.size()) < requiredParts(parts) || size_t(numbers.size()) > parts.size())
        return std::nullopt;

    int year = 2000, day = 1, hour = 0, minute = 0, second = 0;
    month = month == 0 ? 1 : month;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        const QString& digits = numbers[i];
        if (digits.size() > 4) return std::nullopt;
        const int value = digits.toInt();
        switch (parts[size_t(i)]) {
        case Part::Year:
            if (digits.size() == 3) return std::nullopt;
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
            break;
        case Part::Minute:
            minute = value;
            break;
        case Part::Second:
            second = value;
            break;
        }
        if (parts[size_t(i)] != Part::Year && digits.size() > 2) return std::nullopt;
    }
    if (half != Half::None) {
        if (hour < 1 || hour > 12) return std::nullopt;
        hour = hour % 12 + (half == Half::Pm ? 12 : 0);
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    const QDateTimeEdit::Section last =
        endsInWord || numbers.isEmpty() ? lastWord : formOf(parts[size_t(numbers.size()) - 1]).section;
    return Reading{QDateTime(date, time), last};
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

QString refusal(QDateTimeEdit& box, const QString& typed) {
    const QString what = showsDate(box) && showsTime(box) ? QStringLiteral("a date and time")
                         : showsDate(box)                 ? QStringLiteral("a date")
                                                          : QStringLiteral("a time");
    const QString digits = digitsOf(box);
    return QStringLiteral("\"") + typed.trimmed() + QStringLiteral("\" cannot be read as ") + what +
           QStringLiteral(".\rType it as the box shows it (") + box.text() +
           QStringLiteral(") or as digits (") + digits + QStringLiteral(").");
}

// A button that leaves its window as it was (Cancel): what was typed is given up there, not read.
bool discardsTyping(QWidget* widget) {
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (!button) return false;
    if (auto* buttons = qobject_cast<QDialogButtonBox*>(button->parentWidget()))
        return buttons->buttonRole(button) == QDialogButtonBox::RejectRole;
    return QString(button->text()).remove(u'&').trimmed() == QLatin1String("Cancel");
}

// A window whose close stands for its Cancel: a dialog with a Cancel button, which a dialog's close
// presses in effect.
bool closesAsCancel(QWidget& window) {
    if (!qobject_cast<QDialog*>(&window)) return false;
    const QList<QAbstractButton*> buttons = window.findChildren<QAbstractButton*>();
    return std::any_of(buttons.begin(), buttons.end(), [&window](QAbstractButton* button) {
        return button->window() == &window && discardsTyping(button);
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

const QLatin1String FilterName("WholeDateTyping");

// Watches every event of the application for the key presses and focus changes of date and time
// boxes. While the user types over a box's whole text, the box's line edit is a plain one: its
// validator is off and its signals held, so that the box's section logic neither rejects nor
// rearranges a half-typed text.
//
// A plain box's value is what it shows after every key, so whatever the user does next acts on it.
// Here the text is read whenever the user leaves the box, whichever way: the focus moving on, a key
// that reaches a command, a mouse press anywhere outside the box (a tool button, a menu bar or a grid
// takes no focus from it), the box's window closing, and a post or move of the row the box is
// bound to (readTypedText). A text refused stops what was asked, as a refused Tab does.
class WholeTyping final : public QObject {
public:
    using QObject::QObject;

    // Reads what is typed in a box within `within`, as leaving it would.
    bool readIn(QWidget& within) {
        if (!typing_ || !partOf(within, typing_)) return true;
        return settle(*typing_).has_value();
    }

private:
    // Reads what was typed and gives it to the box: the section the text's last part went to (none for
    // an emptied box), nullopt when refused (the box keeps its value).
    std::optional<QDateTimeEdit::Section> settle(QDateTimeEdit& box) {
        if (typing_ != &box) return QDateTimeEdit::NoSection;
        QLineEdit* edit = lineEditOf(box);
        const QString typed = edit->text();
        release();
        // The box's own rule for an emptied box holds.
        if (typed.trimmed().isEmpty()) return QDateTimeEdit::NoSection;
        const auto read = readWhole(typed, box.displayFormat(), QDate::currentDate().year());
        const bool inRange = read && (!showsDate(box) || (read->value.date() >= box.minimumDate() &&
                                                          read->value.date() <= box.maximumDate()));
        if (!inRange) {
            showValue(box);
            runGuarded(&box, [&] { Dialogs::instance().error(refusal(box, typed)); });
            return std::nullopt;
        }
        const QDateTime value = read->value;
        if (showsDate(box) && showsTime(box))
            box.setDateTime(QDateTime(value.date(), value.time(), box.dateTime().timeSpec()));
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
    // reaches anything; true when it was refused and the press stops.
    bool refusesPress(QObject* watched, const QMouseEvent& press) {
        QWidget* pressed = pressedWidget(watched, press);
        if (!pressed || partOf(*typing_, pressed)) return false;
        if (discardsTyping(pressed)) {
            discard(*typing_);
            return false;
        }
        return !settle(*typing_);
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            // A press sent to a widget directly moves the focus before anything else sees it: when
            // that focus change was refused, the press stops here and the focus goes back.
            if (const QPointer<QDateTimeEdit> refused = std::exchange(refusedPress_, nullptr)) {
                refused->setFocus(Qt::OtherFocusReason);
                return true;
            }
            if (typing_ && refusesPress(watched, *static_cast<QMouseEvent*>(event))) return true;
        } else if (type == QEvent::MouseButtonRelease || type == QEvent::KeyPress) {
            refusedPress_ = nullptr;
        }
        if (type == QEvent::Close && typing_ && watched == typing_->window()) return !letsClose(*event);
        if (type == QEvent::Shortcut && typing_) {
            // A button's Alt key or a menu's shortcut acts on the box's value, as it would on a plain
            // box's, where each key has reached the value already: the text is read first (or given up
            // for Cancel), and a refused text stops the command.
            auto* target = qobject_cast<QWidget*>(watched);
            if (target && discardsTyping(target)) {
                discard(*typing_);
                return false;
            }
            return !settle(*typing_);
        }
        if (type != QEvent::KeyPress && (!typing_ || watched != typing_.data())) return false;
        auto* box = qobject_cast<QDateTimeEdit*>(watched);
        if (!box) return false;
        switch (type) {
        case QEvent::Hide:
            discard(*box);
            return false;
        case QEvent::FocusOut: {
            // A pop-up (a menu) or another window taking the focus for a while leaves the typing where it
            // is; a button that leaves the window unchanged (Cancel) takes it away unread.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return false;
            if (reason == Qt::MouseFocusReason && discardsTyping(QApplication::focusWidget()))
                discard(*box);
            else if (!settle(*box) && reason == Qt::MouseFocusReason)
                refusedPress_ = box;
            return false;
        }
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

    // A character (or an erasing key) pressed while the whole text is selected.
    static bool startsWholeTyping(QDateTimeEdit& box, const QKeyEvent& key) {
        if (box.isReadOnly() ||
            (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        const QLineEdit* edit = lineEditOf(box);
        if (!edit || edit->text().isEmpty() || edit->selectedText() != edit->text()) return false;
        if (key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete) return true;
        const QString text = key.text();
        return !text.isEmpty() && text.front().isPrint();
    }

    void hold(QDateTimeEdit& box) {
        QLineEdit* edit = lineEditOf(box);
        typing_ = &box;
        validator_ = edit->validator();
        edit->setValidator(nullptr);
        edit->blockSignals(true);
    }

    void release() {
        if (!typing_) return;
        QLineEdit* edit = lineEditOf(*typing_);
        edit->blockSignals(false);
        edit->setValidator(validator_);
        typing_ = nullptr;
        validator_ = nullptr;
    }

    QPointer<QDateTimeEdit> typing_;
    QPointer<const QValidator> validator_;
    QPointer<QDateTimeEdit> refusedPress_; // the box a press's focus change was refused for
};

} // namespace

void readTypedDatesWhole(QCoreApplication& application) {
    if (application.findChild<QObject*>(FilterName, Qt::FindDirectChildrenOnly)) return;
    auto* typing = new WholeTyping(&application);
    typing->setObjectName(FilterName);
    application.installEventFilter(typing);
}

bool readTypedText(QWidget& within) {
    QCoreApplication* application = QCoreApplication::instance();
    auto* typing = application ? dynamic_cast<WholeTyping*>(application->findChild<QObject*>(
                                     FilterName, Qt::FindDirectChildrenOnly))
                               : nullptr;
    return !typing || typing->readIn(within);
}

} // namespace pelmo::ui
