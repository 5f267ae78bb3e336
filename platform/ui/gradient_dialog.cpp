#include "platform/ui/gradient_dialog.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using pelmo::ui::GradientPanel;

TFormGradient::TFormGradient(QWidget* parent, const Options& options)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FormGradient"));
    setWindowTitle(QStringLiteral("Gradient Settings"));

    EsGradient1 = new GradientPanel(this);
    EsGradient1->setObjectName(QStringLiteral("EsGradient1"));
    EsGradient1->setFromColor(QColorConstants::Svg::navy);
    EsGradient1->setToColor(Qt::white);
    EsGradient1->setDirection(GradientPanel::Direction::Vertical);
    EsGradient1->setMinimumHeight(24);

    auto* panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setToolTip(QStringLiteral("Make the gradient go from left to right or top to bottom"));
    RadioButton1 = new QRadioButton(QStringLiteral("Horizontal"), panel);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("Vertical"), panel);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    auto* radios = new QHBoxLayout(panel);
    radios->addWidget(RadioButton1);
    radios->addWidget(RadioButton2);

    cxButton1 =
        pelmo::ui::newButton(this, "cxButton1", "&From Color", "Set the beginning color of the gradient");
    cxButton2 = pelmo::ui::newButton(this, "cxButton2", "&To Color", "Set the ending color of the gradient");
    cxButton3 = pelmo::ui::newButton(this, "cxButton3", "&Cancel ", "Cancel the current changes");
    cxButton4 = pelmo::ui::newButton(this, "cxButton4", "&Save");

    auto* colours = new QHBoxLayout;
    colours->addWidget(cxButton1);
    colours->addWidget(cxButton2);
    auto* closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(cxButton3);
    closing->addWidget(cxButton4);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(EsGradient1);
    layout->addWidget(panel);
    layout->addLayout(colours);
    layout->addLayout(closing);

    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on) RadioButton1Click();
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on) RadioButton2Click();
    });
    connect(cxButton1, &QPushButton::clicked, this, pelmo::ui::guarded(this, &TFormGradient::cxButton1Click));
    connect(cxButton2, &QPushButton::clicked, this, pelmo::ui::guarded(this, &TFormGradient::cxButton2Click));
    connect(cxButton3, &QPushButton::clicked, this, pelmo::ui::guarded(this, &TFormGradient::cxButton3Click));
    connect(cxButton4, &QPushButton::clicked, this, pelmo::ui::guarded(this, &TFormGradient::cxButton4Click));

    FormPlacement1 = new pelmo::ui::WindowState(this);
    FormPlacement1->setIniFile(pelmo::ui::ProgramFolder::filePath(options.iniFile));
}

void TFormGradient::showEvent(QShowEvent* event) {
    backup_ = Backup{EsGradient1->fromColor(), EsGradient1->toColor(), EsGradient1->direction()};
    if (EsGradient1->direction() == GradientPanel::Direction::Vertical)
        RadioButton2->setChecked(true);
    else
        RadioButton1->setChecked(true);
    QDialog::showEvent(event);
}

void TFormGradient::RadioButton1Click() {
    EsGradient1->setDirection(GradientPanel::Direction::Horizontal);
}

void TFormGradient::RadioButton2Click() {
    EsGradient1->setDirection(GradientPanel::Direction::Vertical);
}

void TFormGradient::cxButton1Click() {
    if (const auto color = pelmo::ui::Dialogs::instance().color(EsGradient1->fromColor()))
        EsGradient1->setFromColor(*color);
}

void TFormGradient::cxButton2Click() {
    if (const auto color = pelmo::ui::Dialogs::instance().color(EsGradient1->toColor()))
        EsGradient1->setToColor(*color);
}

void TFormGradient::cxButton3Click() {
    if (backup_) {
        EsGradient1->setToColor(backup_->toColor);
        EsGradient1->setFromColor(backup_->fromColor);
        EsGradient1->setDirection(backup_->direction);
    }
    reject();
}

void TFormGradient::cxButton4Click() {
    accept();
}

namespace pelmo::ui {

void SetGradient(GradientPanel* gradient, QWidget* parent, const GradientDialogOptions& options) {
    TFormGradient dialog(parent, options);
    dialog.EsGradient1 = gradient;
    dialog.exec();
}

} // namespace pelmo::ui
