#pragma once
#include <QWidget>

class QToolButton;

namespace pelmo::ui {

// A pair of small arrow buttons, up over down, that only tell which half was pressed: the window
// decides what a step does. It takes the focus like a button; while it has it, the Up and Down keys
// press the halves.
class SpinButton : public QWidget {
    Q_OBJECT
public:
    explicit SpinButton(QWidget* parent = nullptr);

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }
    // The hint of both halves.
    void setHint(const QString& hint);

signals:
    void upClicked();
    void downClicked();
    // The focus came (true) or went (false).
    void focusChanged(bool focused);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QToolButton* up_;
    QToolButton* down_;
};

} // namespace pelmo::ui
