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
    if (degrees.isEmpty() || degrees == QLatin1String(" ") || degrees == QLatin1String("-")) return std::nullopt;
    bool ok = false;
    const int t = degrees.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    // Both scales meet at -40, so shifting by 40 leaves a plain ratio.
    const double converted = fromFahrenheit ? (t + 40) / 1.8 - 40 : (t + 40) * 1.8 - 40;
    return ui::Formats::number(converted, QStringLiteral("0.##")) +
           (fromFahrenheit ? QStringLiteral(" Celsius") : QStringLiteral(" Fahrenheit"));
}

} // namespace pelmo::foods

namespace {
const QString Celsius = QStringLiteral("Celsius");
}

TemperatureDialog::TemperatureDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form4temp"));
    setWindowTitle(QStringLiteral("Temperature Conversion"));

    auto* from = new QGroupBox(QStringLiteral("From"), this);
    SpinEdit1 = new QSpinBox(from);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(-100, 1000);
    SpinEdit1->setValue(300);
    ComboBox1 = new QComboBox(from);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({Celsius, QStringLiteral("Fahrenheit")}); // sorted
    auto* fromLayout = new QHBoxLayout(from);
    fromLayout->addWidget(SpinEdit1);
    fromLayout->addWidget(ComboBox1);

    auto* Label2 = new QLabel(QStringLiteral("To"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    Label2->setBuddy(Edit2);
    Button1 = pelmo::ui::newButton(this, "Button1", "&Close");

    auto* to = new QHBoxLayout;
    to->addWidget(Label2);
    to->addWidget(Edit2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(from);
    layout->addLayout(to);
    layout->addLayout(buttons);

    connect(SpinEdit1, &QSpinBox::textChanged, this,
            pelmo::ui::guarded(this, &TemperatureDialog::SpinEdit1Change));
    connect(ComboBox1, &QComboBox::activated, this,
            pelmo::ui::guarded(this, &TemperatureDialog::ComboBox1Change));
    connect(Button1, &QPushButton::clicked, this, pelmo::ui::guarded(this, &TemperatureDialog::Button1Click));

    FormPlacement1 = new pelmo::ui::WindowState(this);
    FormPlacement1->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146TempConv.ini")));
}

void TemperatureDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TemperatureDialog::FormShow() {
    ComboBox1->setCurrentIndex(0);
    SpinEdit1->setValue(100);
    SpinEdit1->setFocus();
    SpinEdit1Change();
    // The stored size may be narrower than the title bar needs to show the caption whole.
    pelmo::ui::fitToContents(this);
}

void TemperatureDialog::ComboBox1Change() {
    SpinEdit1->setValue(ComboBox1->currentText() == Celsius ? 100 : 350);
    SpinEdit1Change();
}

void TemperatureDialog::SpinEdit1Change() {
    if (const auto shown = pelmo::foods::convertedTemperature(SpinEdit1->text(),
                                                              ComboBox1->currentText() != Celsius))
        Edit2->setText(*shown);
}

void TemperatureDialog::Button1Click() {
    close();
}
