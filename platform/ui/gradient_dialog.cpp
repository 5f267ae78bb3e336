/*
 * A dialog that edits a gradient panel's two colours and direction in place and keeps a snapshot
 * to undo them. The constructor builds the preview panel, the direction radios and four buttons,
 * and wires each button through guarded. showEvent copies the panel's colours and direction into
 * backup_ and checks the matching radio. The radios and colour buttons change the panel at once,
 * so Save only accepts, while Cancel writes the snapshot back before rejecting; SetGradient passes
 * a panel to setGradient and runs the dialog modally.
 */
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

GradientDialog::GradientDialog(QWidget* parent, const Options& options)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FormGradient"));
    setWindowTitle(QStringLiteral("Gradient Settings"));

    // These defaults are what showEvent snapshots unless the panel is changed before the dialog is
    // shown.
    gradient = new GradientPanel(this);
    gradient->setObjectName(QStringLiteral("EsGradient1"));
    gradient->setFromColor(QColorConstants::Svg::navy);
    gradient->setToColor(Qt::white);
    gradient->setDirection(GradientPanel::Direction::Vertical);
    gradient->setMinimumHeight(24);

    auto* panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setToolTip(QStringLiteral("Make the gradient go from left to right or top to bottom"));
    horizontalButton = new QRadioButton(QStringLiteral("Horizontal"), panel);
    horizontalButton->setObjectName(QStringLiteral("RadioButton1"));
    verticalButton = new QRadioButton(QStringLiteral("Vertical"), panel);
    verticalButton->setObjectName(QStringLiteral("RadioButton2"));
    auto* radios = new QHBoxLayout(panel);
    radios->addWidget(horizontalButton);
    radios->addWidget(verticalButton);

    fromColorButton =
        pelmo::ui::newButton(this, "cxButton1", "&From Color", "Set the beginning color of the gradient");
    toColorButton =
        pelmo::ui::newButton(this, "cxButton2", "&To Color", "Set the ending color of the gradient");
    cancelButton = pelmo::ui::newButton(this, "cxButton3", "&Cancel ", "Cancel the current changes");
    saveButton = pelmo::ui::newButton(this, "cxButton4", "&Save");

    auto* colours = new QHBoxLayout;
    colours->addWidget(fromColorButton);
    colours->addWidget(toColorButton);
    auto* closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(cancelButton);
    closing->addWidget(saveButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gradient);
    layout->addWidget(panel);
    layout->addLayout(colours);
    layout->addLayout(closing);

    // Only the radio that turns on acts, so one switch makes one direction change rather than one
    // per button.
    connect(horizontalButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on) makeHorizontal();
    });
    connect(verticalButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on) makeVertical();
    });
    connect(fromColorButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &GradientDialog::pickFromColor));
    connect(toColorButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &GradientDialog::pickToColor));
    connect(cancelButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &GradientDialog::cancelChanges));
    connect(saveButton, &QPushButton::clicked, this, pelmo::ui::guarded(this, &GradientDialog::saveAndClose));

    // The WindowState is parented to the dialog and is given the path that ProgramFolder::filePath
    // returns for options.iniFile.
    placement = new pelmo::ui::WindowState(this);
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(options.iniFile));
}

void GradientDialog::showEvent(QShowEvent* event) {
    // The snapshot is retaken at each showing, so Cancel undoes only the changes made since the
    // dialog appeared.
    backup_ = Backup{gradient->fromColor(), gradient->toColor(), gradient->direction()};
    // Checking a radio fires toggled, which sets the panel to the direction it already has.
    if (gradient->direction() == GradientPanel::Direction::Vertical)
        verticalButton->setChecked(true);
    else
        horizontalButton->setChecked(true);
    QDialog::showEvent(event);
}

void GradientDialog::makeHorizontal() {
    gradient->setDirection(GradientPanel::Direction::Horizontal);
}

void GradientDialog::makeVertical() {
    gradient->setDirection(GradientPanel::Direction::Vertical);
}

void GradientDialog::pickFromColor() {
    // When the colour dialog gives no colour, the panel keeps its own.
    if (const auto color = pelmo::ui::Dialogs::instance().color(gradient->fromColor()))
        gradient->setFromColor(*color);
}

void GradientDialog::pickToColor() {
    if (const auto color = pelmo::ui::Dialogs::instance().color(gradient->toColor()))
        gradient->setToColor(*color);
}

void GradientDialog::cancelChanges() {
    // backup_ is set only in showEvent, so cancelling a dialog that was never shown only rejects.
    if (backup_) {
        gradient->setToColor(backup_->toColor);
        gradient->setFromColor(backup_->fromColor);
        gradient->setDirection(backup_->direction);
    }
    reject();
}

void GradientDialog::saveAndClose() {
    // The panel already holds the chosen colours and direction, so accepting is all Save does.
    accept();
}

namespace pelmo::ui {

void SetGradient(GradientPanel* gradient, QWidget* parent, const GradientDialogOptions& options) {
    // The dialog lives on the stack for the length of exec, which blocks until the dialog is
    // closed; its result is not used.
    GradientDialog dialog(parent, options);
    dialog.setGradient(gradient);
    dialog.exec();
}

} // namespace pelmo::ui
