/*
 * Builds the date range picker for a report kind: two radio buttons choose between a typed range
 * and all dates, and a range group shows the days of the person in view. SetupDialog drives the
 * overridden prepareRange, followPickedPerson and acceptSetup. On OK, acceptSetup checks the
 * range, accepts the person, stores the dates in the module's state and turns the date filter on
 * or off for each table the kind ranges over.
 */
#include "reports/date_range_dialog.h"

#include "platform/db/table.h"
#include "platform/ui/guarded.h"

#include <QRadioButton>

namespace pelmo::reports {

DateRangeDialog::DateRangeDialog(ReportDataModule& dm, ReportKind kind, QWidget* parent)
    : SetupDialog(dm, QStringLiteral("FormDateRange"), QStringLiteral("Date Range Picker"), parent), kind_(kind) {
    chooseRange_ = new QRadioButton(QStringLiteral("Let me choose a date range"), this);
    chooseRange_->setObjectName(QStringLiteral("RadioButton1"));
    // chooseRange_ is checked before the toggled connections below exist, so its handler does not
    // run during construction.
    chooseRange_->setChecked(true);
    allDates_ = new QRadioButton(QStringLiteral("All Dates"), this);
    allDates_->setObjectName(QStringLiteral("RadioButton3"));
    range_ = newRange();
    finish({chooseRange_, allDates_, range_}, QStringLiteral("prDateRange.ini"));

    // Each handler acts only on the button being turned on. Switching buttons also emits
    // toggled(false) for the other, which is ignored.
    connect(chooseRange_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ui::runGuarded([this] { chooseRange(); });
    });
    connect(allDates_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ui::runGuarded([this] { allDates(); });
    });
}

// Only the first of the kind's ranged tables gives the person's day span. When it has one, the
// editors are left as they were; when it has none, the range falls back to the last week with the
// editors disabled.
void DateRangeDialog::fillRangeFor(int personKey) {
    if (const std::optional<DaySpan> days = dm_.personDaySpan(*rangedTables(dm_, kind_).front(), personKey)) {
        range_->setRange(days->first, days->last);
        return;
    }
    range_->setLastWeek();
    range_->setEditorsEnabled(false);
}

void DateRangeDialog::prepareRange() {
    // When openRangeFor returns false, the editors stay disabled until a person is followed or Let
    // me choose is picked.
    if (!openRangeFor([this](int personKey) { fillRangeFor(personKey); })) range_->setEditorsEnabled(false);
}

void DateRangeDialog::followPickedPerson() {
    // The editors are enabled first, so fillRangeFor can disable them again for a person with no
    // days.
    range_->setEditorsEnabled(true);
    const std::optional<int> key = locatedPerson();
    if (!key) {
        sayNotLocated();
        return;
    }
    // The net calories report keeps the days shown whoever is picked.
    if (kind_ != ReportKind::NetCalories) fillRangeFor(*key);
}

void DateRangeDialog::chooseRange() {
    range_->setEnabled(true);
    range_->setEditorsEnabled(true);
    // For kinds other than meal-day ones, re-enabling is all that happens and the dates already
    // shown stay.
    if (!isMealDayKind(kind_)) return;
    // Back to the person's meal days, or to the last week for a person who has none.
    if (const std::optional<int> key = shownPerson()) fillRangeFor(*key);
}

void DateRangeDialog::allDates() {
    range_->setEnabled(false);
    range_->setEditorsEnabled(false);
}

void DateRangeDialog::acceptSetup() {
    const bool ranged = chooseRange_->isChecked();
    // The range is checked before the person, so an invalid range stops OK before acceptPerson
    // runs.
    if (ranged && !range_->isValidRange()) {
        sayInvalidRange();
        return;
    }
    if (!acceptPerson()) return;
    // With All Dates, RangeFromDate and RangeToDate keep their earlier values; only the filters
    // are turned off and each table refreshed.
    if (ranged) {
        dm_.state.RangeFromDate = range_->from();
        dm_.state.RangeToDate = range_->to();
    }
    for (db::Table* table : rangedTables(dm_, kind_)) {
        dm_.setDateFilterOn(*table, ranged);
        if (!ranged) table->refresh();
    }
    accept();
}

bool askDateRange(ReportDataModule& dm, ReportKind kind, const SetupRequest& request, QWidget* parent) {
    DateRangeDialog dialog(dm, kind, parent);
    return dialog.ask(request, parent);
}

} // namespace pelmo::reports
