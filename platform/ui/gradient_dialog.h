#pragma once
#include "platform/ui/gradient_panel.h"

#include <QDialog>

class QPushButton;
class QRadioButton;

namespace pelmo::ui {
class WindowState;

// What differs between the programs that show the dialog.
struct GradientDialogOptions {
    // The program folder's ini file that keeps the dialog's placement.
    QString iniFile = QStringLiteral("pm146qradientEdit.ini");
};
} // namespace pelmo::ui

// The "Gradient Settings" dialog: changes the colours and the direction of a window's gradient panel,
// showing every change at once in that window. "&Cancel " puts back what the panel had when the dialog
// was shown; "&Save" and any other way of closing keep the changes.
class GradientDialog : public QDialog {
    Q_OBJECT
public:
    using Options = pelmo::ui::GradientDialogOptions;
    explicit GradientDialog(QWidget* parent = nullptr, const Options& options = {});

    // Edits `panel` from now on, in place of the dialog's own strip.
    void setGradient(pelmo::ui::GradientPanel* panel) { gradient = panel; }

    void makeHorizontal();
    void makeVertical();
    void pickFromColor();
    void pickToColor();
    void cancelChanges();
    void saveAndClose();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Private: the tests find them by object name.
    pelmo::ui::GradientPanel* gradient; // the dialog's own strip until setGradient
    QRadioButton* horizontalButton;     // "Horizontal"
    QRadioButton* verticalButton;       // "Vertical"
    QPushButton* fromColorButton;       // "&From Color"
    QPushButton* toColorButton;         // "&To Color"
    QPushButton* cancelButton;          // "&Cancel "
    QPushButton* saveButton;            // "&Save"
    pelmo::ui::WindowState* placement;

    struct Backup {
        QColor fromColor, toColor;
        pelmo::ui::GradientPanel::Direction direction;
    };
    std::optional<Backup> backup_;
};

namespace pelmo::ui {

// The Gradient Settings dialog, modal, on the given panel.
void SetGradient(GradientPanel* gradient, QWidget* parent = nullptr, const GradientDialogOptions& options = {});

} // namespace pelmo::ui
