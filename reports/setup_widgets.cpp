/*
 * Building blocks of the report setup dialogs. RangeGroup is a pair of date boxes in which a
 * sentinel minimum date stands for "unset" and reads back as an invalid QDate. The people combo is
 * filled from the data module with the current person preselected. SetupDialog lays out an intro,
 * a person row, the caller's body widgets and OK/Cancel. finish must run after the body and any
 * newRange range exist, and ask then resets ReportAccepted, applies the request and runs the
 * dialog modally. A run counts as accepted only through acceptPerson, which locates and filters to
 * the picked person.
 */
#include "reports/setup_widgets.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/guarded.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/typed_date_time.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace pelmo::reports {

namespace {

// The date a box shows while it is unset: below any day a report covers.
const QDate Unset(100, 1, 1);

// The sentinel reads back as an invalid QDate, so callers test isValid instead of comparing with
// Unset.
QDate dateOf(const QDateEdit* box) {
    return box->date() == Unset ? QDate() : box->date();
}

} // namespace

RangeGroup::RangeGroup(QWidget* parent) : QGroupBox(QStringLiteral("Pick a date range "), parent) {
    setObjectName(QStringLiteral("cxGroupBox1"));
    auto* grid = new QGridLayout(this);
    fromBox_ = addDateBox(0, "cxDateEdit1", "cxLabel2", "From date:", "cxLabel4");
    toBox_ = addDateBox(1, "cxDateEdit2", "cxLabel3", "To date:", "cxLabel5");
    grid->setColumnStretch(3, 1);
}

QDateEdit* RangeGroup::addDateBox(int row, const char* name, const char* captionLabel, const char* caption,
                                  const char* dayLabel) {
    auto* grid = static_cast<QGridLayout*>(layout());
    const QString objectName = QString::fromLatin1(name);
    QLabel* captionText = ui::newLabel(this, QString::fromLatin1(captionLabel), QString::fromLatin1(caption));
    auto* box = new QDateEdit(this);
    box->setObjectName(objectName);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // With Unset as the minimum, the special value text " " shows at exactly that date, so an
    // unset box looks blank and no earlier day can be chosen.
    box->setMinimumDate(Unset);
    box->setSpecialValueText(QStringLiteral(" "));
    box->setDate(Unset);
    captionText->setBuddy(box);
    auto* today = new QToolButton(this);
    today->setObjectName(objectName + QStringLiteral("Today"));
    today->setText(QStringLiteral("Today"));
    today->setFocusPolicy(Qt::NoFocus);
    connect(today, &QToolButton::clicked, box, [box] { box->setDate(QDate::currentDate()); });
    QLabel* day = ui::newLabel(this, QString::fromLatin1(dayLabel));
    // Room for the longest day written out, so the dialog does not grow as a date is picked.
    day->setMinimumWidth(day->fontMetrics().horizontalAdvance(QStringLiteral("0000-May-00, Wed")) + 8);
    connect(box, &QDateEdit::dateChanged, day,
            [box, day] { day->setText(ui::Formats::date(dateOf(box), QStringLiteral("yyyy-mmm-dd, ddd"))); });
    grid->addWidget(captionText, row, 0);
    grid->addWidget(box, row, 1);
    grid->addWidget(today, row, 2);
    grid->addWidget(day, row, 3);
    return box;
}

QDate RangeGroup::from() const {
    return dateOf(fromBox_);
}

QDate RangeGroup::to() const {
    return dateOf(toBox_);
}

void RangeGroup::setFrom(const QDate& day) {
    // An invalid day stores the sentinel, so setFrom(QDate()) clears the box.
    fromBox_->setDate(day.isValid() ? day : Unset);
}

void RangeGroup::setTo(const QDate& day) {
    toBox_->setDate(day.isValid() ? day : Unset);
}

void RangeGroup::setRange(const QDate& from, const QDate& to) {
    setFrom(from);
    setTo(to);
}

void RangeGroup::setLastWeek() {
    const QDate today = QDate::currentDate();
    // Covers seven days back through today, which is eight calendar days counted inclusively.
    setRange(today.addDays(-7), today);
}

void RangeGroup::setEditorsEnabled(bool enabled) {
    for (QWidget* editor : {static_cast<QWidget*>(fromBox_), static_cast<QWidget*>(toBox_)}) {
        editor->setEnabled(enabled);
        // Finds the Today button by the name addDateBox gave it (the box's name plus "Today"), so
        // the two names must stay in step.
        findChild<QToolButton*>(editor->objectName() + QStringLiteral("Today"))->setEnabled(enabled);
    }
}

bool RangeGroup::isValidRange() const {
    // Both ends must be set and in order; a range of a single day, with from equal to to, passes.
    return from().isValid() && to().isValid() && from() <= to();
}

void fillPeople(QComboBox& people, ReportDataModule& dm) {
    // The blocker keeps clear, addItem and setCurrentIndex from emitting currentIndexChanged, so
    // refilling never triggers followPickedPerson.
    const QSignalBlocker quiet(people);
    people.clear();
    const std::vector<PersonChoice> choices = peopleToPick(dm);
    for (const PersonChoice& person : choices)
        people.addItem(person.name, person.key);
    // With nobody listed the index is -1, leaving no selection, and shownPersonKey then gives
    // nullopt.
    people.setCurrentIndex(preselectedPerson(choices, dm.state.CurrentPersonKey));
}

std::optional<int> shownPersonKey(const QComboBox& people) {
    // Each item's data is the person's key, set by fillPeople.
    if (people.currentIndex() < 0) return std::nullopt;
    return people.currentData().toInt();
}

SetupDialog::SetupDialog(ReportDataModule& dm, const QString& objectName, const QString& title, QWidget* parent)
    : QDialog(parent), dm_(dm) {
    setObjectName(objectName);
    setWindowTitle(title);
    intro_ = ui::newLabel(this, QStringLiteral("Label1"),
                          QStringLiteral("This report has the option to specify date ranges to report on. "));
    intro_->setWordWrap(true);
    personCaption_ = ui::newLabel(this, QStringLiteral("cxLabel1"), QStringLiteral("Pick a Person "));
    people_ = new QComboBox(this);
    people_->setObjectName(QStringLiteral("cxComboBox1"));
    personCaption_->setBuddy(people_);
}

ui::WindowState* SetupDialog::finish(const QList<QWidget*>& body, const QString& iniFile) {
    QPushButton* ok = ui::newButton(this, QStringLiteral("cxButton2"), QStringLiteral("&Ok"));
    QPushButton* cancel = ui::newButton(this, QStringLiteral("cxButton1"), QStringLiteral("&Cancel"));
    pelmo::ui::markAsCancel(*cancel);
    auto* person = new QHBoxLayout;
    person->addWidget(personCaption_);
    person->addWidget(people_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro_);
    layout->addLayout(person);
    for (QWidget* widget : body) layout->addWidget(widget);
    layout->addStretch(1);
    layout->addLayout(ui::buttonRow({ok, cancel}));

    // The people are filled before currentIndexChanged is connected, so the preselection does not
    // start a person change.
    fillPeople(*people_, dm_);
    connect(people_, &QComboBox::currentIndexChanged, this, ui::guarded([this] { followPickedPerson(); }));
    connect(ok, &QPushButton::clicked, this, ui::guarded([this] { acceptSetup(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Parented to the dialog and returned so the caller can add what it wants kept in this ini
    // file in the program folder.
    auto* placement = new ui::WindowState(this);
    placement->setIniFile(ui::ProgramFolder::filePath(iniFile));
    return placement;
}

void SetupDialog::hideIntro() {
    intro_->hide();
}

bool SetupDialog::ask(const SetupRequest& request, QWidget* parent) {
    // Reset before the dialog runs: only acceptPerson sets it true, so Cancel or closing the
    // dialog leaves ask returning false.
    dm_.state.ReportAccepted = false;
    if (!request.personCaption.isEmpty()) personCaption_->setText(request.personCaption);
    // presetDates writes to range_, so a request with dates needs a dialog that made its range
    // through newRange.
    if (request.presetDates) presetDates(*request.presetDates);
    ui::execAbove(*this, parent);
    return dm_.state.ReportAccepted;
}

void SetupDialog::presetDates(const DaySpan& days) {
    range_->setRange(days.first, days.last);
}

RangeGroup* SetupDialog::newRange() {
    range_ = new RangeGroup(this);
    return range_;
}

std::optional<int> SetupDialog::shownPerson() const {
    return shownPersonKey(*people_);
}

void SetupDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows the program itself causes, as exec's showing does, run prepareRange; a
    // spontaneous show from the window system does not.
    if (!event->spontaneous()) ui::runGuarded([this] { prepareRange(); });
}

std::optional<int> SetupDialog::locatedPerson() {
    const std::optional<int> key = shownPersonKey(*people_);
    // A key counts only if one is shown and locate moves Person_Tbl to it; a person dropped from
    // the table gives nullopt.
    if (key && locatePerson(dm_, *key)) return key;
    return std::nullopt;
}

// The editors are enabled first. A from date already set, for example by presetDates, is kept
// untouched. Otherwise the located person's key goes to fill, and if locating fails the user is
// told, the range falls back to the last week, and the result is false.
bool SetupDialog::openRangeFor(const std::function<void(int personKey)>& fill) {
    range_->setEditorsEnabled(true);
    if (range_->from().isValid()) return true;
    if (const std::optional<int> key = locatedPerson()) {
        fill(*key);
        return true;
    }
    sayNotLocated();
    range_->setLastWeek();
    return false;
}

void SetupDialog::sayNotLocated() const {
    ui::Dialogs::instance().information(
        QStringLiteral("Could not locate %1 in the people database.").arg(people_->currentText()));
}

void SetupDialog::sayInvalidRange() const {
    ui::Dialogs::instance().information(
        QStringLiteral("Error: The \"To\" date is before the start date. Invalid date range."));
}

bool SetupDialog::acceptPerson() {
    const std::optional<int> key = locatedPerson();
    if (!key) {
        ui::Dialogs::instance().information(
            QStringLiteral("That person is not in the people database. Try again or cancel.."));
        return false;
    }
    // The person filter is set before the run is marked accepted, so ask returning true always
    // finds Person_Tbl filtered to that person.
    dm_.filterToPerson(*key);
    dm_.state.ReportAccepted = true;
    return true;
}

} // namespace pelmo::reports
