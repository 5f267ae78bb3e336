/*
 * Builds the Vitalog setup dialog on SetupDialog and overrides its hooks prepareRange,
 * followPickedPerson and acceptSetup. The range group, the item combo and the date button are kept
 * as members so those hooks can read and reset them. The item list follows the located person and
 * is refilled fully checked each time. Nothing is written to the data module until every check in
 * acceptSetup has passed.
 */
#include "reports/vitalog_setup_dialog.h"

#include "platform/ui/check_combo_box.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/widgets.h"
#include "reports/setup_widgets.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pelmo::reports {

using ui::Dialogs;

VitalogSetupDialog::VitalogSetupDialog(ReportDataModule& dm, QWidget* parent)
    : SetupDialog(dm, QStringLiteral("FormVlgPicker"), QStringLiteral("Vitalog Report Setup"), parent) {
    range_ = newRange();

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
    // Grouping by date is the default. acceptSetup reads only this button, so any other choice
    // means grouping by item.
    byDate_->setChecked(true);
    auto* byItem = new QRadioButton(QStringLiteral("Group by item"), grouping);
    byItem->setObjectName(QStringLiteral("cxRadioButton4"));
    auto* groupingLayout = new QHBoxLayout(grouping);
    groupingLayout->addWidget(byDate_);
    groupingLayout->addWidget(byItem);
    groupingLayout->addStretch(1);

    finish({range_, itemGroup, grouping}, QStringLiteral("pmvlgpicker.ini"));
    // The items of the person the list shows, also when that is not the table's first person.
    fillItems(shownPerson());
    connect(selectAll, &QPushButton::clicked, this, [this] { items_->setAllChecked(true); });
    connect(unselectAll, &QPushButton::clicked, this, [this] { items_->setAllChecked(false); });
}

void VitalogSetupDialog::fillItems(std::optional<int> personKey) {
    // An absent key gives an empty list, so no stale items of an earlier person remain after a
    // failed lookup.
    items_->setItems(personKey ? vitalogItemsOf(dm_, *personKey) : QStringList());
    items_->setAllChecked(true);
}

void VitalogSetupDialog::prepareRange() {
    // For each person key: with Vitalog days, the range runs from the person's first day to today.
    // Without them, it is pinned to today with the editors disabled.
    openRangeFor([this](int personKey) {
        const QDate today = QDate::currentDate();
        if (const std::optional<DaySpan> days = dm_.personDaySpan(dm_.Vitalog_tbl, personKey)) {
            range_->setRange(days->first, today);
            return;
        }
        range_->setRange(today, today);
        range_->setEditorsEnabled(false);
    });
}

void VitalogSetupDialog::followPickedPerson() {
    // Re-enabled first, because a person without days leaves the editors disabled and the newly
    // picked one may have days.
    range_->setEditorsEnabled(true);
    const std::optional<int> key = locatedPerson();
    if (!key) {
        sayNotLocated();
        fillItems(std::nullopt);
        return;
    }
    if (const std::optional<DaySpan> days = dm_.personDaySpan(dm_.Vitalog_tbl, *key)) {
        // Only the start moves to the person's first day, and the end date already set stays.
        range_->setFrom(days->first);
    } else {
        const QDate today = QDate::currentDate();
        range_->setRange(today, today);
        range_->setEditorsEnabled(false);
    }
    // Refilling checks every item again, so item picks made for the earlier person are dropped.
    fillItems(key);
}

void VitalogSetupDialog::acceptSetup() {
    // Checks run in order: range, then items, then person. Any failure returns with the dialog
    // still open and nothing stored in dm_.
    if (!range_->isValidRange()) {
        sayInvalidRange();
        return;
    }
    if (items_->checkedCaptions().isEmpty()) {
        Dialogs::instance().information(
            QStringLiteral("You must pick at least one item to report on from the \"Vitalog item selection\" "
                           "combo box. Please try again."));
        return;
    }
    if (!acceptPerson()) return;
    dm_.SelectedVlgItems = items_->checkedCaptions();
    dm_.state.RangeFromDate = range_->from();
    dm_.state.RangeToDate = range_->to();
    dm_.setDateFilterOn(dm_.Vitalog_tbl, true);
    // Stored as the text "date" or "item".
    dm_.state.VlgGrouping = byDate_->isChecked() ? QStringLiteral("date") : QStringLiteral("item");
    accept();
}

bool askVitalogSetup(ReportDataModule& dm, const SetupRequest& request, QWidget* parent) {
    // The dialog lives on the stack for this one ask, and ask's result is returned as is.
    VitalogSetupDialog dialog(dm, parent);
    return dialog.ask(request, parent);
}

} // namespace pelmo::reports
