#include "reports/date_range_dialog.h"

#include "platform/db/table.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "reports/setup_widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace pelmo::reports {

using ui::Dialogs;

DateRangeDialog::DateRangeDialog(ReportDataModule& dm, ReportKind kind, QWidget* parent)
    : QDialog(parent), dm_(dm), kind_(kind) {
    setObjectName(QStringLiteral("FormDateRange"));
    setWindowTitle(QStringLiteral("Date Range Picker"));

    QLabel* intro =
        ui::newLabel(this, QStringLiteral("Label1"),
                     QStringLiteral("This report has the option to specify date ranges to report on. "));
    intro->setWordWrap(true);
    personCaption_ = ui::newLabel(this, QStringLiteral("cxLabel1"), QStringLiteral("Pick a Person "));
    people_ = new QComboBox(this);
    people_->setObjectName(QStringLiteral("cxComboBox1"));
    personCaption_->setBuddy(people_);
    chooseRange_ = new QRadioButton(QStringLiteral("Let me choose a date range"), this);
    chooseRange_->setObjectName(QStringLiteral("RadioButton1"));
    chooseRange_->setChecked(true);
    allDates_ = new QRadioButton(QStringLiteral("All Dates"), this);
    allDates_->setObjectName(QStringLiteral("RadioButton3"));
    range_ = new RangeGroup(this);
    QPushButton* ok = ui::newButton(this, QStringLiteral("cxButton2"), QStringLiteral("&Ok"));
    QPushButton* cancel = ui::newButton(this, QStringLiteral("cxButton1"), QStringLiteral("&Cancel"));

    auto* person = new QHBoxLayout;
    person->addWidget(personCaption_);
    person->addWidget(people_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(person);
    layout->addWidget(chooseRange_);
    layout->addWidget(allDates_);
    layout->addWidget(range_);
    layout->addStretch(1);
    layout->addLayout(ui::buttonRow({ok, cancel}));

    fillPeople(*people_, dm_);

    connect(people_, &QComboBox::currentIndexChanged, this, ui::guarded([this] { personChanged(); }));
    connect(chooseRange_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ui::runGuarded([this] { chooseRange(); });
    });
    connect(allDates_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ui::runGuarded([this] { allDates(); });
    });
    connect(ok, &QPushButton::clicked, this, ui::guarded([this] { acceptRange(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* placement = new ui::WindowState(this);
    placement->setIniFile(ui::ProgramFolder::filePath(QStringLiteral("prDateRange.ini")));
}

void DateRangeDialog::setPersonCaption(const QString& caption) {
    personCaption_->setText(caption);
}

void DateRangeDialog::presetDates(const DaySpan& days) {
    range_->setRange(days.first, days.last);
}

void DateRangeDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) ui::runGuarded([this] { prepareRange(); });
}

std::optional<int> DateRangeDialog::locatedPerson() {
    const std::optional<int> key = shownPersonKey(*people_);
    if (key && locatePerson(dm_, *key)) return key;
    return std::nullopt;
}

void DateRangeDialog::fillRangeFor(int personKey) {
    if (const std::optional<DaySpan> days = dm_.personDaySpan(*rangedTables(dm_, kind_).front(), personKey)) {
        range_->setRange(days->first, days->last);
        return;
    }
    range_->setLastWeek();
    range_->setEditorsEnabled(false);
}

void DateRangeDialog::prepareRange() {
    range_->setEditorsEnabled(true);
    // Dates the caller preset stay as they are.
    if (range_->from().isValid()) return;
    if (const std::optional<int> key = locatedPerson()) {
        fillRangeFor(*key);
        return;
    }
    Dialogs::instance().information(
        QStringLiteral("Could not locate %1 in the people database.").arg(people_->currentText()));
    range_->setLastWeek();
    range_->setEditorsEnabled(false);
}

void DateRangeDialog::personChanged() {
    range_->setEditorsEnabled(true);
    const std::optional<int> key = locatedPerson();
    if (!key) {
        Dialogs::instance().information(
            QStringLiteral("Could not locate %1 in the people database.").arg(people_->currentText()));
        return;
    }
    // The net calories report keeps the days shown whoever is picked.
    if (kind_ != ReportKind::NetCalories) fillRangeFor(*key);
}

void DateRangeDialog::chooseRange() {
    range_->setEnabled(true);
    range_->setEditorsEnabled(true);
    if (!isMealDayKind(kind_)) return;
    // Back to the person's meal days, or to the last week for a person who has none.
    if (const std::optional<int> key = shownPersonKey(*people_)) fillRangeFor(*key);
}

void DateRangeDialog::allDates() {
    range_->setEnabled(false);
    range_->setEditorsEnabled(false);
}

void DateRangeDialog::acceptRange() {
    const bool ranged = chooseRange_->isChecked();
    if (ranged && !range_->isValidRange()) {
        Dialogs::instance().information(
            QStringLiteral("Error: The \"To\" date is before the start date. Invalid date range."));
        return;
    }
    const std::optional<int> key = locatedPerson();
    if (!key) {
        Dialogs::instance().information(
            QStringLiteral("That person is not in the people database. Try again or cancel.."));
        return;
    }
    dm_.filterToPerson(*key);
    dm_.state.ReportAccepted = true;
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
    dm.state.ReportAccepted = false;
    DateRangeDialog dialog(dm, kind, parent);
    if (!request.personCaption.isEmpty()) dialog.setPersonCaption(request.personCaption);
    if (request.presetDates) dialog.presetDates(*request.presetDates);
    ui::execAbove(dialog, parent);
    return dm.state.ReportAccepted;
}

} // namespace pelmo::reports
