/*
 * Draws a vertical pair of auto-repeating arrow buttons that act as one focusable control. Clicks
 * and the Up and Down keys all end in upClicked or downClicked, and focusChanged reports when the
 * pair gains or loses focus. The buttons themselves never take focus, so a click first moves focus
 * to the SpinButton before the click signal goes out.
 */
#include "platform/ui/spin_button.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace pelmo::ui {

SpinButton::SpinButton(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    auto half = [this](const char* name, Qt::ArrowType arrow) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setArrowType(arrow);
        button->setAutoRepeat(true);
        // The pair takes the focus as one, so that its label shows which step is chosen.
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        return button;
    };
    up_ = half("upButton", Qt::UpArrow);
    down_ = half("downButton", Qt::DownArrow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up_);
    layout->addWidget(down_);
    setFixedWidth(22);
    setMinimumHeight(30);
    connect(up_, &QToolButton::clicked, this, [this] {
        // Focus is set before the signal, so a listener reacting to upClicked already sees the
        // pair as focused.
        setFocus(Qt::MouseFocusReason);
        emit upClicked();
    });
    connect(down_, &QToolButton::clicked, this, [this] {
        setFocus(Qt::MouseFocusReason);
        emit downClicked();
    });
}

// The buttons fill the widget with no margins, so a hover lands on them. Each button therefore
// needs the tool tip too.
void SpinButton::setHint(const QString& hint) {
    setToolTip(hint);
    up_->setToolTip(hint);
    down_->setToolTip(hint);
}

// Up and Down are handled and accepted here. Every other key falls through to QWidget's default
// handling and returns before the accept.
void SpinButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up) {
        emit upClicked();
    } else if (event->key() == Qt::Key_Down) {
        emit downClicked();
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void SpinButton::focusInEvent(QFocusEvent* event) {
    // The base handler runs first, so listeners of focusChanged see the widget already focused.
    // focusOutEvent keeps the same order.
    QWidget::focusInEvent(event);
    emit focusChanged(true);
}

void SpinButton::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    emit focusChanged(false);
}

} // namespace pelmo::ui
