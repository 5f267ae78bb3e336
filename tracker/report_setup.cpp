/*
 * Shows the date range and options of the progress report and writes them into the caller's
 * ProgressReportOptions. presetRange fills the two dates before the dialog is shown. The first
 * non-spontaneous show then runs checkStartDate, which replaces a start still at the minimum date
 * with six days before today. OK stores `from` and `to` only when the end is not before the start.
 * Every way of closing runs through done, which copies the check box and spin values into the
 * options even on Cancel, while cancelReport alone sets `cancelled`.
 */
#include "tracker/report_setup.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/typed_date_time.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "tracker/progress_report.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace pelmo::tracker {

using ui::Dialogs;
using ui::guarded;

namespace {

// A date box with its "Today" button.
QDateEdit* dateBox(QWidget* parent, const char* name, QGridLayout* grid, int row) {
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // presetRange uses this minimum as the sign of an empty start, and checkStartDate treats any
    // start at or below it as having none.
    edit->setMinimumDate(QDate(100, 1, 1));
    auto* today = new QToolButton(parent);
    today->setObjectName(QString::fromLatin1(name) + QStringLiteral("Today"));
    today->setText(QStringLiteral("Today"));
    // With no focus the button cannot be reached by Tab and does not take focus from the date box
    // when clicked.
    today->setFocusPolicy(Qt::NoFocus);
    // Setting the date emits dateChanged, so the FROM or TO label is rewritten just as if the date
    // had been picked.
    QObject::connect(today, &QToolButton::clicked, edit, [edit] { edit->setDate(QDate::currentDate()); });
    grid->addWidget(edit, row, 1);
    grid->addWidget(today, row, 2);
    return edit;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, const QString& hint = {}) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(hint);
    return box;
}

} // namespace

ProgressReportSetupDialog::ProgressReportSetupDialog(ProgressReportOptions& options, QWidget* parent)
    : QDialog(parent), options_(options) {
    setObjectName(QStringLiteral("FormDatePicker"));
    setWindowTitle(QStringLiteral("Progress Report Setup"));

    auto* introLabel =
        ui::newLabel(this, QStringLiteral("Label1"), QStringLiteral("Pick a Date Range to report on below:"));
    auto* dates = new QGridLayout;
    fromLabel = ui::newLabel(this, QStringLiteral("Label2"), QStringLiteral("FROM"));
    toLabel = ui::newLabel(this, QStringLiteral("Label3"), QStringLiteral("TO"));
    // Room for the longest "From: yyyy-mmm-dd, ddd" without the dialog growing as a date is picked.
    for (QLabel* label : {fromLabel, toLabel})
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("From: 0000-May-00, Wed")) + 8);
    dates->addWidget(fromLabel, 0, 0);
    startDate = dateBox(this, "cxDateEdit1", dates, 0);
    dates->addWidget(toLabel, 1, 0);
    endDate = dateBox(this, "cxDateEdit2", dates, 1);
    // The stretch column takes all extra width, so the labels, date boxes and Today buttons stay
    // at their own sizes on the left.
    dates->setColumnStretch(3, 1);

    todayAndYesterdayCheck = checkBox(this, "cxCheckBox1", QStringLiteral("Today and Yesterday"));
    latestPictureCheck =
        checkBox(this, "cxCheckBox2", QStringLiteral("Include latest picture"),
                 QStringLiteral("Include the person's latest picture at the start of the progress "
                                "tracker report. "));
    pictureSizeLabel = ui::newLabel(this, QStringLiteral("Label4"), QStringLiteral("Picture Size"));
    pictureSizeSpin = new QSpinBox(this);
    pictureSizeSpin->setObjectName(QStringLiteral("cxSpinEdit1"));
    // The value is read back only while the spin box is shown; otherwise the options keep their
    // earlier picture size.
    pictureSizeSpin->setRange(50, 3000);
    pictureSizeSpin->setSingleStep(10);
    pictureSizeSpin->setValue(200);
    skipEmptyTablesCheck =
        checkBox(this, "cxCheckBox6", QStringLiteral("Do not report on empty Progress Tracker tables"),
                 QStringLiteral("If a progress tracker table is empty, do not report that it is empty on "
                                "the progress tracker report. "));
    fullNutrientsCheck = checkBox(this, "cxCheckBox3", QStringLiteral("Include Full Nutrients Report"));
    omitNoGoalNutrientsCheck = checkBox(this, "cxCheckBox5", QStringLiteral("Omit Nutrients with no goals"));
    auto* picture = new QHBoxLayout;
    picture->addWidget(pictureSizeLabel);
    picture->addWidget(pictureSizeSpin);
    picture->addStretch(1);
    auto* nutrients = new QHBoxLayout;
    nutrients->addSpacing(20);
    nutrients->addWidget(omitNoGoalNutrientsCheck);

    auto* okButton = ui::newButton(this, QStringLiteral("cxButton3"), QStringLiteral("&OK"));
    auto* cancelButton = ui::newButton(this, QStringLiteral("cxButton2"), QStringLiteral("&Cancel"));
    pelmo::ui::markAsCancel(*cancelButton);
    auto* helpButton = ui::newButton(this, QStringLiteral("cxButton1"), QStringLiteral("&Help"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(introLabel);
    layout->addLayout(dates);
    layout->addWidget(todayAndYesterdayCheck);
    layout->addWidget(latestPictureCheck);
    layout->addLayout(picture);
    layout->addWidget(skipEmptyTablesCheck);
    layout->addWidget(fullNutrientsCheck);
    layout->addLayout(nutrients);
    layout->addStretch(1);
    layout->addLayout(ui::buttonRow({okButton, cancelButton, helpButton}));

    // The picture size shows with the picture option; the omit option with the full nutrients.
    pictureSizeLabel->setVisible(false);
    pictureSizeSpin->setVisible(false);
    omitNoGoalNutrientsCheck->setVisible(false);

    // Until the first change the labels read "FROM" and "TO"; presetRange's setDate calls normally
    // supply that first change.
    connect(startDate, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        fromLabel->setText(QStringLiteral("From: ") +
                           ui::Formats::date(date, QStringLiteral("yyyy-mmm-dd, ddd")));
    });
    connect(endDate, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        toLabel->setText(QStringLiteral("To: ") +
                         ui::Formats::date(date, QStringLiteral("yyyy-mmm-dd, ddd")));
    });
    connect(todayAndYesterdayCheck, &QCheckBox::toggled, this,
            guarded(this, &ProgressReportSetupDialog::pickTodayAndYesterday));
    connect(latestPictureCheck, &QCheckBox::toggled, this,
            guarded(this, &ProgressReportSetupDialog::showPictureSize));
    connect(skipEmptyTablesCheck, &QCheckBox::toggled, this,
            guarded(this, &ProgressReportSetupDialog::showPictureSize));
    connect(fullNutrientsCheck, &QCheckBox::toggled, this,
            guarded(this, &ProgressReportSetupDialog::showOmitNoGoalNutrients));
    // OK goes through acceptRange rather than accept, so a reversed range keeps the dialog open.
    connect(okButton, &QPushButton::clicked, this, guarded(this, &ProgressReportSetupDialog::acceptRange));
    connect(cancelButton, &QPushButton::clicked, this,
            guarded(this, &ProgressReportSetupDialog::cancelReport));
    connect(helpButton, &QPushButton::clicked, this, guarded(this, &ProgressReportSetupDialog::showHelp));

    placement = new ui::WindowState(this);
    // The dialog's window state is kept in this ini file in the program folder.
    placement->setIniFile(ui::ProgramFolder::filePath(QStringLiteral("pm146PTrackDatPick.ini")));
}

void ProgressReportSetupDialog::presetRange(const QDate& from, const QDate& to) {
    // An invalid `from` becomes the minimum date, which checkStartDate later turns into a week
    // back.
    startDate->setDate(from.isValid() ? from : startDate->minimumDate());
    endDate->setDate(to);
}

void ProgressReportSetupDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window; only
    // the program's own show runs the check, so restoring does not reset the start.
    if (!event->spontaneous()) ui::runGuarded([this] { checkStartDate(); });
}

void ProgressReportSetupDialog::checkStartDate() {
    // Unchecking emits toggled, but pickTodayAndYesterday returns at once for an unchecked box, so
    // the dates are not touched.
    todayAndYesterdayCheck->setChecked(false);
    if (!startDate->date().isValid() || startDate->date() <= startDate->minimumDate()) {
        Dialogs::instance().information(
            QStringLiteral("There are no weight entries to base the start date on. Defaulting to \"one week ago\" "
                           "for the start date. \rIf you do not like this date range, please change it. "));
        // Six days back plus today spans seven days: if today is the 10th, the start becomes the
        // 4th.
        startDate->setDate(QDate::currentDate().addDays(-6));
    }
}

void ProgressReportSetupDialog::pickTodayAndYesterday() {
    // Unchecking leaves the two dates where they are.
    if (!todayAndYesterdayCheck->isChecked()) return;
    const QDate today = QDate::currentDate();
    // If today is the 10th, the range becomes the 9th to the 10th.
    startDate->setDate(today.addDays(-1));
    endDate->setDate(today);
}

void ProgressReportSetupDialog::showPictureSize() {
    pictureSizeSpin->setVisible(latestPictureCheck->isChecked());
    pictureSizeLabel->setVisible(latestPictureCheck->isChecked());
}

void ProgressReportSetupDialog::showOmitNoGoalNutrients() {
    omitNoGoalNutrientsCheck->setVisible(fullNutrientsCheck->isChecked());
}

void ProgressReportSetupDialog::acceptRange() {
    // Equal dates pass, giving a one-day report; otherwise from and to stay unchanged and the
    // dialog remains open after the message.
    if (endDate->date() >= startDate->date()) {
        options_.from = startDate->date();
        options_.to = endDate->date();
        accept();
        return;
    }
    Dialogs::instance().information(QStringLiteral("The end date cannot be before the start date. Please pick "
                                                   "another end date which occurs after the start date"));
}

void ProgressReportSetupDialog::cancelReport() {
    // Only this flag marks a cancel; the options' dates are left as they were.
    options_.cancelled = true;
    reject();
}

void ProgressReportSetupDialog::showHelp() {
    ui::HelpRouter::showTopic(QStringLiteral("ProgressReport"));
}

// accept, reject, Escape and the window's close button all end here.
void ProgressReportSetupDialog::done(int result) {
    // The flag stops a nested call to done while the options are being collected. It is cleared
    // afterwards, so the same dialog can be shown and closed again.
    if (closing_) return;
    closing_ = true;
    ui::runGuarded([this] { collectOptions(); });
    QDialog::done(result);
    closing_ = false;
}

void ProgressReportSetupDialog::collectOptions() {
    options_.includePicture = latestPictureCheck->isChecked();
    options_.skipEmptyTables = skipEmptyTablesCheck->isChecked();
    // isHidden is true after setVisible(false), so the size is taken only while the picture option
    // showed the spin box.
    if (!pictureSizeSpin->isHidden()) options_.pictureSize = pictureSizeSpin->value();
    options_.fullNutrients = fullNutrientsCheck->isChecked();
    // This is read even while the box is hidden, so a tick left from an earlier toggle of the full
    // nutrients option still counts.
    options_.omitNoGoalNutrients = omitNoGoalNutrientsCheck->isChecked();
}

} // namespace pelmo::tracker
