#pragma once
// A date or time typed over the whole of its box (all of it selected, then typed) is read whole when
// the user presses Return or Tab or leaves the box: in the form the box shows ("1990-06-15",
// "07:00 PM"), with other separators or one-digit parts ("1990/6/15", "7:5 pm"), or as digits alone
// in the box's order ("19900615", "1200", "715"). A year of four digits first, and a month named with
// a day and a year of four digits, are read in any date box ("2026-12-10" and "15 Jun 1993" in a
// "d MMM yyyy" box or a "yyyy-MM-dd" one). A text another reader could take for another date is
// refused: a month and a year with no day, "10/12/2024" or "10 Dec 24" where the box shows the year
// first, a day's name that is not the date's, a month's first letters that start two months. Qt's own
// editing takes such typing one section at a time and keeps the old value of every section the typing
// did not reach; here a text that cannot be read is refused with a message and the box keeps the value
// it had. Before the box steps a section (Up, Down, its arrows) or opens its calendar the text is read
// first, and the box steps the last part typed. Every other end of the typing reads the text too: the
// focus leaving the box for whatever reason (another widget, another window, a pop-up not the box's
// own), a press outside the box, a shortcut, the box's window closing, deactivated, hidden or
// minimised, the box hidden (a grid closing its editor). Where no question can be asked (the window is
// no longer the one in use, a pop-up is over it, the box is hidden) a text that cannot be read stays in
// the box, as a plain box keeps what it shows, and is refused once the user is back in the window or
// reaches a command. A press that does nothing (on a disabled control, on the empty part of a window
// or of a panel that takes no press, whatever its class, on a menu bar's title, a right-click) and the
// showing of a menu neither read nor refuse; a command chosen from a menu, by mouse or by keys, reads
// the text first, as its shortcut does, and a text refused stops it before it runs. Only Escape and a
// Cancel (a button of the Cancel role, also a dialog's close where the dialog has one) give the text up
// unread. Everything else, typing into one section among them, is left to Qt. A paste over the whole
// text is read as typing over it is.
#include <QDateTime>
#include <QEvent>
#include <QString>
#include <optional>

class QAbstractButton;
class QCoreApplication;
class QDateTimeEdit;
class QWidget;

namespace pelmo::ui {

// What a box of this display format (QDateTimeEdit's pattern) reads from `text`; nullopt when the
// text is not a whole date, time or both of that format, or reads as more than one. Two-digit years
// are read in the window of Formats::fullYear around `currentYear`, but not where the format shows a
// year of four digits first; digits alone only as many as the format's own (with or without its
// seconds), and not where the same digits with a year of two digits read as another value
// ("241210140509" in a "yyyy-MM-dd HH:mm:ss" box); ISO's "2024-12-10T14:30" in every format. A digit
// is read as the digit it is in any script ("１０:３０", "١٠:٣٠"). A time without AM or PM is read
// on the 24-hour clock. Only the parts the format shows are meaningful: the others are the first day (2000-01-01) or
// midnight, also a time of day not typed (a box keeps its own then).
// The value is in no zone (Qt::UTC), so that no time of day typed is moved by a zone's clock change.
std::optional<QDateTime> readTypedDateTime(const QString& text, const QString& displayFormat,
                                           int currentYear);

// Makes every date and time box of the application read whole typing as above; the application
// object calls it once.
void readTypedDatesWhole(QCoreApplication& application);

// The event a box is sent as the user starts typing over its whole text: a box bound to a row puts
// the row in edit then, as a bound box's first key does, though the text is read only later.
QEvent::Type wholeTypingStarted();

// Reads a text typed over the whole of a box within `within` (or `within` itself) into the box's
// value now, as leaving the box does: false when the text is refused (the user is told and the box
// keeps its value), true otherwise, also when nothing is being typed there. Whatever settles a row
// or a window from its boxes (a post, a grid's open cell) asks this first. While a menu is about to
// show nothing is asked: a text that cannot be read stays typed, for the command chosen, and this is
// false.
bool readTypedText(QWidget& within);

// Makes a box hold times in no zone (Qt::UTC), as a column of times written as they were typed does,
// with the range it had on the clock: a box's range is that of the time it stores, where Qt's would
// move its local-time bounds by the zone's offset and so move a value at either end.
void storeTimesWithoutZone(QDateTimeEdit& box);

// What a Cancel leaves as it was: its window (a dialog's Cancel, for which the dialog's close stands
// too) or the row being edited (a navigator's).
enum class Cancels { Window, Row };

// Gives a button outside a QDialogButtonBox the role of a Cancel (for its window, QDialogButtonBox's
// RejectRole), whatever its caption says: a press on it gives a text being typed up unread, as Escape
// does.
void markAsCancel(QAbstractButton& button, Cancels what = Cancels::Window);

} // namespace pelmo::ui
