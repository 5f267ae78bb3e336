#pragma once
#include <QColor>
#include <QWidget>
#include <optional>

namespace pelmo::ui {

// A header panel painted with a two-colour gradient, from left to right (horizontal) or from top to
// bottom (vertical). Windows let the user change it by a double-click; its three values are kept in the
// window's settings file under the keys "<objectName>.FromColor", ".ToColor" and ".Direction".
// Texts that stand on the gradient itself (labels, check and radio boxes, group box titles, none with
// a background of its own) are written in black or white, whichever reads on the colour behind them.
class GradientPanel : public QWidget {
    Q_OBJECT
public:
    enum class Direction { Horizontal, Vertical };

    explicit GradientPanel(QWidget* parent = nullptr);

    QColor fromColor() const { return from_; }
    void setFromColor(const QColor& color);
    QColor toColor() const { return to_; }
    void setToColor(const QColor& color);
    Direction direction() const { return direction_; }
    void setDirection(Direction direction);

    // The gradient's colour at a point of the panel, and the text colour that reads on it.
    QColor colorAt(const QPointF& point) const;
    static QColor textColorOn(const QColor& background);

    static QString directionName(Direction direction);
    static std::optional<Direction> directionFromName(const QString& name);

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void keepTextsReadable();

    QColor from_{QColorConstants::Svg::navy};
    QColor to_{Qt::white};
    Direction direction_ = Direction::Horizontal;
};

} // namespace pelmo::ui
