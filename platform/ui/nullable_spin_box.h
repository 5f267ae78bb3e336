#pragma once
#include <QDoubleSpinBox>
#include <optional>

namespace pelmo::ui {

// A spin box that may also hold no number: emptied by the user (or by setNumber), it shows no text
// until a number is typed or stepped in, so that a stored null stays distinct from 0. Whole numbers
// are a spin box with no decimals.
class NullableSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit NullableSpinBox(QWidget* parent = nullptr);

    bool isNull() const { return null_; }
    std::optional<double> number() const;
    void setNumber(std::optional<double> number);

    QValidator::State validate(QString& text, int& pos) const override;
    double valueFromText(const QString& text) const override;
    QString textFromValue(double value) const override;
    void stepBy(int steps) override;
    // As wide as the box with a number in it: an empty box's own hint would hold no digit.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The number or its absence changed, by the user or by code.
    void numberChanged();

private:
    void setNull(bool null);

    bool null_ = false;
    mutable bool sizing_ = false; // the hints measure the range's texts, also while empty
};

} // namespace pelmo::ui
