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
class TFormGradient : public QDialog {
    Q_OBJECT
public:
    using Options = pelmo::ui::GradientDialogOptions;
    explicit TFormGradient(QWidget* parent = nullptr, const Options& options = {});

    // The gradient being edited: the dialog's own strip until the caller points it at its panel.
    pelmo::ui::GradientPanel* EsGradient1;

    QRadioButton* RadioButton1; // "Horizontal"
    QRadioButton* RadioButton2; // "Vertical"
    QPushButton* cxButton1;     // "&From Color"
    QPushButton* cxButton2;     // "&To Color"
    QPushButton* cxButton3;     // "&Cancel "
    QPushButton* cxButton4;     // "&Save"
    pelmo::ui::WindowState* FormPlacement1;

    void RadioButton1Click();
    void RadioButton2Click();
    void cxButton1Click();
    void cxButton2Click();
    void cxButton3Click();
    void cxButton4Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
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
