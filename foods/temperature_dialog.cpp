/*
 * Converts a whole-degree temperature between Celsius and Fahrenheit. convertedTemperature parses
 * the spin box text, converts it to the other scale and formats it with up to two decimals,
 * followed by the other scale's name. The dialog recomputes the result on every spin-box text
 * change and on every scale pick. Each show calls prepareToShow, which resets the dialog to 100
 * Celsius. Picking a scale resets the value to 100 for Celsius or 350 for Fahrenheit. No table is
 * read or written; only the window placement is stored, in its own ini file.
 */
#include "foods/temperature_dialog.h"

#include "platform/ui/formats.h"
#include "platform/ui/guarded.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace pelmo::foods {

std::optional<QString> convertedTemperature(const QString& degrees, bool fromFahrenheit) {
    // These are partial texts a spin box can hold while the user edits. Returning none keeps the
    // last result shown instead of blanking it.
    if (degrees.isEmpty() || degrees == QLatin1String(" ") || degrees == QLatin1String("-")) return std::nullopt;
    bool ok = false;
    const int t = degrees.trimmed().toInt(&ok);
    // Text that is not a whole number also yields none, so the box keeps its previous result.
    if (!ok) return std::nullopt;
    // Both scales meet at -40, so shifting by 40 leaves a plain ratio.
    const double converted = fromFahrenheit ? (t + 40) / 1.8 - 40 : (t + 40) * 1.8 - 40;
    // "0.##" drops trailing zeros: 350 Fahrenheit gives 390 / 1.8 - 40 = 176.666…, shown as
    // "176.67 Celsius", while 100 Celsius shows "212 Fahrenheit".
    return ui::Formats::number(converted, QStringLiteral("0.##")) +
           (fromFahrenheit ? QStringLiteral(" Celsius") : QStringLiteral(" Fahrenheit"));
}

} // namespace pelmo::foods

namespace {
// The item text and every scale comparison share this one constant, so the two cannot drift apart.
const QString Celsius = QStringLiteral("Celsius");
}

TemperatureDialog::TemperatureDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form4temp"));
    setWindowTitle(QStringLiteral("Temperature Conversion"));

    auto* from = new QGroupBox(QStringLiteral("From"), this);
    temperatureSpin = new QSpinBox(from);
    temperatureSpin->setObjectName(QStringLiteral("SpinEdit1"));
    temperatureSpin->setRange(-100, 1000);
    // This start value never shows: prepareToShow sets 100 on every show.
    temperatureSpin->setValue(300);
    scaleBox = new QComboBox(from);
    scaleBox->setObjectName(QStringLiteral("ComboBox1"));
    // Index 0 must be Celsius, because prepareToShow selects index 0 and then sets a Celsius
    // default of 100.
    scaleBox->addItems({Celsius, QStringLiteral("Fahrenheit")}); // sorted
    auto* fromLayout = new QHBoxLayout(from);
    fromLayout->addWidget(temperatureSpin);
    fromLayout->addWidget(scaleBox);

    auto* toLabel = new QLabel(QStringLiteral("To"), this);
    toLabel->setObjectName(QStringLiteral("Label2"));
    convertedEdit = new QLineEdit(this);
    convertedEdit->setObjectName(QStringLiteral("Edit2"));
    convertedEdit->setReadOnly(true);
    toLabel->setBuddy(convertedEdit);
    closeButton = pelmo::ui::newButton(this, "Button1", "&Close");

    auto* to = new QHBoxLayout;
    to->addWidget(toLabel);
    to->addWidget(convertedEdit, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(from);
    layout->addLayout(to);
    layout->addLayout(buttons);

    // textChanged also fires for the programmatic setValue calls. It stays silent when the value
    // does not change, which is why the other paths call convertTemperature themselves.
    connect(temperatureSpin, &QSpinBox::textChanged, this,
            pelmo::ui::guarded(this, &TemperatureDialog::convertTemperature));
    connect(scaleBox, &QComboBox::activated, this, pelmo::ui::guarded(this, &TemperatureDialog::pickScale));
    connect(closeButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &TemperatureDialog::closeDialog));

    placement = new pelmo::ui::WindowState(this);
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146TempConv.ini")));
}

void TemperatureDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    prepareToShow();
}

void TemperatureDialog::prepareToShow() {
    scaleBox->setCurrentIndex(0);
    temperatureSpin->setValue(100);
    temperatureSpin->setFocus();
    // If the spin box already held 100, setValue emitted nothing. After the scale reset to
    // Celsius, the result would then be stale without this call.
    convertTemperature();
    // The stored size may be narrower than the title bar needs to show the caption whole.
    pelmo::ui::fitToContents(this);
}

void TemperatureDialog::pickScale() {
    // When the spin box already holds the new default (say 350 on switching to Fahrenheit again),
    // no textChanged fires. The explicit call still converts on the new scale.
    temperatureSpin->setValue(scaleBox->currentText() == Celsius ? 100 : 350);
    convertTemperature();
}

void TemperatureDialog::convertTemperature() {
    if (const auto shown =
            pelmo::foods::convertedTemperature(temperatureSpin->text(), scaleBox->currentText() != Celsius))
        convertedEdit->setText(*shown);
}

void TemperatureDialog::closeDialog() {
    close();
}
