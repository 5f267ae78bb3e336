#include "tracker/report_setup.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/program_folder.h"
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
    edit->setMinimumDate(QDate(100, 1, 1));
    auto* today = new QToolButton(parent);
    today->setObjectName(QString::fromLatin1(name) + QStringLiteral("Today"));
    today->setText(QStringLiteral("Today"));
    today->setFocusPolicy(Qt::NoFocus);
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

ProgressReportSetupDialog::ProgressReportSetupDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormDatePicker"));
    setWindowTitle(QStringLiteral("Progress Report Setup"));

    auto* Label1 = ui::newLabel(this, QStringLiteral("Label1"), QStringLiteral("Pick a Date Range to report on below:"));
    auto* dates = new QGridLayout;
    Label2 = ui::newLabel(this, QStringLiteral("Label2"), QStringLiteral("FROM"));
    Label3 = ui::newLabel(this, QStringLiteral("Label3"), QStringLiteral("TO"));
    // Room for the longest "From: yyyy-mmm-dd, ddd" without the dialog growing as a date is picked.
    for (QLabel* label : {Label2, Label3})
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("From: 0000-May-00, Wed")) + 8);
    dates->addWidget(Label2, 0, 0);
    cxDateEdit1 = dateBox(this, "cxDateEdit1", dates, 0);
    dates->addWidget(Label3, 1, 0);
    cxDateEdit2 = dateBox(this, "cxDateEdit2", dates, 1);
    dates->setColumnStretch(3, 1);

    cxCheckBox1 = checkBox(this, "cxCheckBox1", QStringLiteral("Today and Yesterday"));
    cxCheckBox2 = checkBox(this, "cxCheckBox2", QStringLiteral("Include latest picture"),
                           QStringLiteral("Include the person's latest picture at the start of the progress "
                                          "tracker report. "));
    Label4 = ui::newLabel(this, QStringLiteral("Label4"), QStringLiteral("Picture Size"));
    cxSpinEdit1 = new QSpinBox(this);
    cxSpinEdit1->setObjectName(QStringLiteral("cxSpinEdit1"));
    cxSpinEdit1->setRange(50, 3000);
    cxSpinEdit1->setSingleStep(10);
    cxSpinEdit1->setValue(200);
    cxCheckBox6 = checkBox(this, "cxCheckBox6", QStringLiteral("Do not report on empty Progress Tracker tables"),
                           QStringLiteral("If a progress tracker table is empty, do not report that it is empty on "
                                          "the progress tracker report. "));
    cxCheckBox3 = checkBox(this, "cxCheckBox3", QStringLiteral("Include Full Nutrients Report"));
    cxCheckBox5 = checkBox(this, "cxCheckBox5", QStringLiteral("Omit Nutrients with no goals"));
    auto* picture = new QHBoxLayout;
    picture->addWidget(Label4);
    picture->addWidget(cxSpinEdit1);
    picture->addStretch(1);
    auto* nutrients = new QHBoxLayout;
    nutrients->addSpacing(20);
    nutrients->addWidget(cxCheckBox5);

    auto* cxButton3 = ui::newButton(this, QStringLiteral("cxButton3"), QStringLiteral("&OK"));
    auto* cxButton2 = ui::newButton(this, QStringLiteral("cxButton2"), QStringLiteral("&Cancel"));
    auto* cxButton1 = ui::newButton(this, QStringLiteral("cxButton1"), QStringLiteral("&Help"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(dates);
    layout->addWidget(cxCheckBox1);
    layout->addWidget(cxCheckBox2);
    layout->addLayout(picture);
    layout->addWidget(cxCheckBox6);
    layout->addWidget(cxCheckBox3);
    layout->addLayout(nutrients);
    layout->addStretch(1);
    layout->addLayout(ui::buttonRow({cxButton3, cxButton2, cxButton1}));

    // The picture size shows with the picture option; the omit option with the full nutrients.
    Label4->setVisible(false);
    cxSpinEdit1->setVisible(false);
    cxCheckBox5->setVisible(false);

    connect(cxDateEdit1, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        Label2->setText(QStringLiteral("From: ") + ui::Formats::date(date, QStringLiteral("yyyy-mmm-dd, ddd")));
    });
    connect(cxDateEdit2, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        Label3->setText(QStringLiteral("To: ") + ui::Formats::date(date, QStringLiteral("yyyy-mmm-dd, ddd")));
    });
    connect(cxCheckBox1, &QCheckBox::toggled, this,
            guarded(this, &ProgressReportSetupDialog::cxCheckBox1PropertiesEditValueChanged));
    connect(cxCheckBox2, &QCheckBox::toggled, this,
            guarded(this, &ProgressReportSetupDialog::cxCheckBox2PropertiesEditValueChanged));
    connect(cxCheckBox6, &QCheckBox::toggled, this,
            guarded(this, &ProgressReportSetupDialog::cxCheckBox2PropertiesEditValueChanged));
    connect(cxCheckBox3, &QCheckBox::toggled, this,
            guarded(this, &ProgressReportSetupDialog::cxCheckBox3PropertiesEditValueChanged));
    connect(cxButton3, &QPushButton::clicked, this, guarded(this, &ProgressReportSetupDialog::Button1Click));
    connect(cxButton2, &QPushButton::clicked, this,
            guarded(this, &ProgressReportSetupDialog::cxButton2Click));
    connect(cxButton1, &QPushButton::clicked, this,
            guarded(this, &ProgressReportSetupDialog::cxButton1Click));

    FormPlacement1 = new ui::WindowState(this);
    FormPlacement1->setIniFile(ui::ProgramFolder::filePath(QStringLiteral("pm146PTrackDatPick.ini")));
}

void ProgressReportSetupDialog::presetRange(const QDate& from, const QDate& to) {
    cxDateEdit1->setDate(from.isValid() ? from : cxDateEdit1->minimumDate());
    cxDateEdit2->setDate(to);
}

void ProgressReportSetupDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) ui::runGuarded([this] { FormShow(); });
}

void ProgressReportSetupDialog::FormShow() {
    cxCheckBox1->setChecked(false);
    if (!cxDateEdit1->date().isValid() || cxDateEdit1->date() <= cxDateEdit1->minimumDate()) {
        Dialogs::instance().information(
            QStringLiteral("There are no weight entries to base the start date on. Defaulting to \"one week ago\" "
                           "for the start date. \rIf you do not like this date range, please change it. "));
        cxDateEdit1->setDate(QDate::currentDate().addDays(-6));
    }
}

void ProgressReportSetupDialog::cxCheckBox1PropertiesEditValueChanged() {
    if (!cxCheckBox1->isChecked()) return;
    const QDate today = QDate::currentDate();
    cxDateEdit1->setDate(today.addDays(-1));
    cxDateEdit2->setDate(today);
}

void ProgressReportSetupDialog::cxCheckBox2PropertiesEditValueChanged() {
    cxSpinEdit1->setVisible(cxCheckBox2->isChecked());
    Label4->setVisible(cxCheckBox2->isChecked());
}

void ProgressReportSetupDialog::cxCheckBox3PropertiesEditValueChanged() {
    cxCheckBox5->setVisible(cxCheckBox3->isChecked());
}

void ProgressReportSetupDialog::Button1Click() {
    if (cxDateEdit2->date() >= cxDateEdit1->date()) {
        ReportFromDate = cxDateEdit1->date();
        ReportToDate = cxDateEdit2->date();
        accept();
        return;
    }
    Dialogs::instance().information(QStringLiteral("The end date cannot be before the start date. Please pick "
                                                   "another end date which occurs after the start date"));
}

void ProgressReportSetupDialog::cxButton2Click() {
    ReportCancelled = 1;
    reject();
}

void ProgressReportSetupDialog::cxButton1Click() {
    ui::HelpRouter::showTopic(QStringLiteral("ProgressReport"));
}

void ProgressReportSetupDialog::done(int result) {
    if (closing_) return;
    closing_ = true;
    ui::runGuarded([this] { FormClose(); });
    QDialog::done(result);
    closing_ = false;
}

void ProgressReportSetupDialog::FormClose() {
    ReportIncludePicture = cxCheckBox2->isChecked() ? 1 : 0;
    ReportSkipEmptyTables = cxCheckBox6->isChecked() ? 1 : 0;
    if (!cxSpinEdit1->isHidden()) ReportPictureSize = cxSpinEdit1->value();
    ReportFullNutrients = cxCheckBox3->isChecked() ? 1 : 0;
    ReportOmitNoGoalNutrients = cxCheckBox5->isChecked() ? 1 : 0;
}

} // namespace pelmo::tracker
