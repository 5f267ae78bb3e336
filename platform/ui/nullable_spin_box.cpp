#include "platform/ui/nullable_spin_box.h"

#include <QLineEdit>

namespace pelmo::ui {

NullableSpinBox::NullableSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {
    connect(lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { setNull(text.trimmed().isEmpty()); });
    connect(this, &QDoubleSpinBox::valueChanged, this, [this] {
        if (null_ && !lineEdit()->text().trimmed().isEmpty()) setNull(false);
        if (!null_) emit numberChanged();
    });
}

std::optional<double> NullableSpinBox::number() const {
    if (null_) return std::nullopt;
    return value();
}

void NullableSpinBox::setNumber(std::optional<double> number) {
    const bool wasNull = null_;
    null_ = !number;
    const double before = value();
    if (number) {
        setValue(*number);
    } else {
        lineEdit()->clear();
    }
    // setValue tells only a changed value; a box that only gains or loses its number tells it here.
    if (wasNull != null_ && (!number || value() == before)) emit numberChanged();
}

void NullableSpinBox::setNull(bool null) {
    if (null_ == null) return;
    null_ = null;
    emit numberChanged();
}

QValidator::State NullableSpinBox::validate(QString& text, int& pos) const {
    if (text.trimmed().isEmpty()) return QValidator::Acceptable;
    return QDoubleSpinBox::validate(text, pos);
}

double NullableSpinBox::valueFromText(const QString& text) const {
    // An empty box keeps the number it hides, so leaving it changes nothing.
    if (text.trimmed().isEmpty()) return value();
    return QDoubleSpinBox::valueFromText(text);
}

QString NullableSpinBox::textFromValue(double value) const {
    if (null_ && !sizing_) return {};
    return QDoubleSpinBox::textFromValue(value);
}

QSize NullableSpinBox::sizeHint() const {
    sizing_ = true;
    const QSize hint = QDoubleSpinBox::sizeHint();
    sizing_ = false;
    return hint;
}

QSize NullableSpinBox::minimumSizeHint() const {
    sizing_ = true;
    const QSize hint = QDoubleSpinBox::minimumSizeHint();
    sizing_ = false;
    return hint;
}

void NullableSpinBox::stepBy(int steps) {
    if (null_) {
        null_ = false;
        // Stepping an empty box starts from what it shows as its number.
        setValue(value());
        emit numberChanged();
    }
    QDoubleSpinBox::stepBy(steps);
}

} // namespace pelmo::ui
