#include "reports/vitalog_setup_dialog.h"

#include "platform/ui/check_combo_box.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "reports/setup_widgets.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace pelmo::reports {

using ui::Dialogs;

namespace {

QString couldNotLocate(const QString& name) {
    return QStringLiteral("Could not locate %1 in the people database.").arg(name);
}

} // namespace

VitalogSetupDialog::VitalogSetupDialog(ReportDataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FormVlgPicker"));
    setWindowTitle(QStringLiteral("Vitalog Report Setup"));

    QLabel* intro =
        ui::newLabel(this, QStringLiteral("Label1"),
                     QStringLiteral("This report has the option to specify date ranges to report on. "));
    intro->setWordWrap(true);
    personCaption_ = ui::newLabel(this, QStringLiteral("cxLabel1"), QStringLiteral("Pick a Person "));
    people_ = new QComboBox(this);
    people_->setObjectName(QStringLiteral("cxComboBox1"));
    personCaption_->setBuddy(people_);
    range_ = new RangeGroup(this);

    auto* itemGroup = new QGroupBox(QStringLiteral("Vitalog item selection"), this);
    itemGroup->setObjectName(QStringLiteral("cxGroupBox2"));
    QLabel* itemCaption = ui::newLabel(itemGroup, QStringLiteral("cxLabel6"),
                                       QStringLiteral("Pick your Vitalog items to report on here"));
    items_ = new ui::CheckComboBox(itemGroup);
    items_->setObjectName(QStringLiteral("cxCheckComboBox1"));
    itemCaption->setBuddy(items_);
    QPushButton* selectAll =
        ui::newButton(itemGroup, QStringLiteral("cxButton3"), QStringLiteral("&Select All"));
    QPushButton* unselectAll =
        ui::newButton(itemGroup, QStringLiteral("cxButton4"), QStringLiteral("&Unselect All"));
    auto* itemLayout = new QVBoxLayout(itemGroup);
    itemLayout->addWidget(itemCaption);
    itemLayout->addWidget(items_);
    itemLayout->addLayout(ui::buttonRow({selectAll, unselectAll}));

    auto* grouping = new QGroupBox(QStringLiteral("Report Grouping"), this);
    grouping->setObjectName(QStringLiteral("cxGroupBox3"));
    byDate_ = new QRadioButton(QStringLiteral("Group by date"), grouping);
    byDate_->setObjectName(QStringLiteral("cxRadioButton3"));
    byDate_->setChecked(true);
    auto* byItem = new QRadioButton(QStringLiteral("Group by item"), grouping);
    byItem->setObjectName(QStringLiteral("cxRadioButton4"));
    auto* groupingLayout = new QHBoxLayout(grouping);
    groupingLayout->addWidget(byDate_);
    groupingLayout->addWidget(byItem);
    groupingLayout->addStretch(1);

    QPushButton* ok = ui::newButton(this, QStringLiteral("cxButton2"), QStringLiteral("&Ok"));
    QPushButton* cancel = ui::newButton(this, QStringLiteral("cxButton1"), QStringLiteral("&Cancel"));

    auto* person = new QHBoxLayout;
    person->addWidget(personCaption_);
    person->addWidget(people_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(person);
    layout->addWidget(range_);
    layout->addWidget(itemGroup);
    layout->addWidget(grouping);
    layout->addStretch(1);
    layout->addLayout(ui::buttonRow({ok, cancel}));

    fillPeople(*people_, dm_);
    // The items of the person the list shows, also when that is not the table's first person.
    fillItems(shownPersonKey(*people_));

    connect(people_, &QComboBox::currentIndexChanged, this, ui::guarded([this] { personChanged(); }));
    connect(selectAll, &QPushButton::clicked, this, [this] { items_->setAllChecked(true); });
    connect(unselectAll, &QPushButton::clicked, this, [this] { items_->setAllChecked(false); });
    connect(ok, &QPushButton::clicked, this, ui::guarded([this] { acceptSetup(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* placement = new ui::WindowState(this);
    placement->setIniFile(ui::ProgramFolder::filePath(QStringLiteral("pmvlgpicker.ini")));
}

void VitalogSetupDialog::setPersonCaption(const QString& caption) {
    personCaption_->setText(caption);
}

void VitalogSetupDialog::presetDates(const DaySpan& days) {
    range_->setRange(days.first, days.last);
}

void VitalogSetupDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) ui::runGuarded([this] { prepareRange(); });
}

std::optional<int> VitalogSetupDialog::locatedPerson() {
    const std::optional<int> key = shownPersonKey(*people_);
    if (key && locatePerson(dm_, *key)) return key;
    return std::nullopt;
}

void VitalogSetupDialog::fillItems(std::optional<int> personKey) {
    items_->setItems(personKey ? vitalogItemsOf(dm_, *personKey) : QStringList());
    items_->setAllChecked(true);
}

void VitalogSetupDialog::prepareRange() {
    range_->setEditorsEnabled(true);
    // Dates the caller preset stay as they are.
    if (range_->from().isValid()) return;
    const std::optional<int> key = locatedPerson();
    if (!key) {
        Dialogs::instance().information(couldNotLocate(people_->currentText()));
        range_->setLastWeek();
        return;
    }
    const QDate today = QDate::currentDate();
    if (const std::optional<DaySpan> days = dm_.personDaySpan(dm_.Vitalog_tbl, *key)) {
        range_->setRange(days->first, today);
        return;
    }
    range_->setRange(today, today);
    range_->setEditorsEnabled(false);
}

void VitalogSetupDialog::personChanged() {
    range_->setEditorsEnabled(true);
    const std::optional<int> key = locatedPerson();
    if (!key) {
        Dialogs::instance().information(couldNotLocate(people_->currentText()));
        fillItems(std::nullopt);
        return;
    }
    if (const std::optional<DaySpan> days = dm_.personDaySpan(dm_.Vitalog_tbl, *key)) {
        range_->setFrom(days->first);
    } else {
        const QDate today = QDate::currentDate();
        range_->setRange(today, today);
        range_->setEditorsEnabled(false);
    }
    fillItems(key);
}

void VitalogSetupDialog::acceptSetup() {
    if (!range_->isValidRange()) {
        Dialogs::instance().information(
            QStringLiteral("Error: The \"To\" date is before the start date. Invalid date range."));
        return;
    }
    if (items_->checkedCaptions().isEmpty()) {
        Dialogs::instance().information(
            QStringLiteral("You must pick at least one item to report on from the \"Vitalog item selection\" "
                           "combo box. Please try again."));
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
    dm_.SelectedVlgItems = items_->checkedCaptions();
    dm_.state.RangeFromDate = range_->from();
    dm_.state.RangeToDate = range_->to();
    dm_.setDateFilterOn(dm_.Vitalog_tbl, true);
    dm_.state.VlgGrouping = byDate_->isChecked() ? QStringLiteral("date") : QStringLiteral("item");
    accept();
}

bool askVitalogSetup(ReportDataModule& dm, const SetupRequest& request, QWidget* parent) {
    dm.state.ReportAccepted = false;
    VitalogSetupDialog dialog(dm, parent);
    if (!request.personCaption.isEmpty()) dialog.setPersonCaption(request.personCaption);
    if (request.presetDates) dialog.presetDates(*request.presetDates);
    ui::execAbove(dialog, parent);
    return dm.state.ReportAccepted;
}

} // namespace pelmo::reports
