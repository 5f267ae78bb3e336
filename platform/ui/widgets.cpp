#include "platform/ui/widgets.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace pelmo::ui {

namespace {

void invalidateNested(QLayout* layout) {
    layout->invalidate();
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* inner = layout->itemAt(i)->layout()) invalidateNested(inner);
}

} // namespace

QPushButton* newButton(QWidget* parent, const QString& objectName, const QString& caption,
                       const QString& hint) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    if (!hint.isEmpty()) button->setToolTip(hint);
    return button;
}

QLabel* newLabel(QWidget* parent, const QString& objectName, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(objectName);
    return label;
}

void keepLinesWhole(QLabel& label, int most) {
    const QFontMetrics metrics(label.font());
    int widest = 0;
    for (const QString& line : label.text().split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const QScreen* screen = label.screen();
    int room = screen ? screen->availableGeometry().width() * 3 / 4 : widest;
    if (most >= 0) room = std::min(room, most);
    // A pixel or two more than the advance: a line exactly as wide as its label may still wrap.
    label.setMinimumWidth(std::min(widest + 2 * metrics.averageCharWidth(), room));
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    label->setFont(font);
    return label;
}

QLabel* wrappedText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    for (QPushButton* button : buttons)
        row->addWidget(button);
    row->addStretch();
    return row;
}

int execAbove(QDialog& dialog, QWidget* owner) {
    QWidget* const parent = dialog.parentWidget();
    const Qt::WindowFlags flags = dialog.windowFlags();
    const bool moved = owner && owner != parent;
    if (moved) dialog.setParent(owner, flags);
    const QPointer<QDialog> alive(&dialog);
    const int result = dialog.exec();
    if (moved && alive) dialog.setParent(parent, flags);
    return result;
}

void placeOver(QWidget& window, const QWidget* ownerPart) {
    // A dialog opened from a part of a window (the designer's data page) goes over that window: the
    // part has no frame of its own, and its geometry is in the window's coordinates.
    const QWidget* const owner = ownerPart ? ownerPart->window() : nullptr;
    const QScreen* screen = owner ? owner->screen() : window.screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // The window's own frame is not known before it shows: its owner's stands in for it.
    const QSize frame = owner ? owner->frameGeometry().size() - owner->size() : QSize();
    const QSize size = window.size().boundedTo(area.size() - frame);
    QRect placed(QPoint(), size + frame);
    placed.moveCenter(owner ? owner->frameGeometry().center() : area.center());
    placed.moveLeft(std::clamp(placed.left(), area.left(), area.left() + area.width() - placed.width()));
    placed.moveTop(std::clamp(placed.top(), area.top(), area.top() + area.height() - placed.height()));
    window.resize(size);
    window.move(placed.topLeft());
}

InputBlock::InputBlock(std::initializer_list<QWidget*> windows) {
    for (QWidget* window : windows)
        if (window) windows_ << window->window();
    QCoreApplication::instance()->installEventFilter(this);
}

InputBlock::~InputBlock() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool InputBlock::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Close:
        break;
    default:
        return false;
    }
    // The program's own closing of a window goes on; the user's (the title bar's button) waits.
    if (event->type() == QEvent::Close && !event->spontaneous()) return false;
    if (!watched->isWidgetType()) return false;
    QWidget* const window = static_cast<QWidget*>(watched)->window();
    for (const QPointer<QWidget>& blocked : windows_) {
        if (blocked != window) continue;
        // A close waits; an accepted override keeps a key from the window's short cuts.
        if (event->type() == QEvent::Close)
            event->ignore();
        else if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        return true;
    }
    return false;
}

int execBeside(QDialog& dialog, QWidget* owner) {
    QWidget* const parent = dialog.parentWidget();
    const Qt::WindowFlags flags = dialog.windowFlags();
    const bool moved = owner && owner != parent;
    if (moved) dialog.setParent(owner, flags);
    const QPointer<QDialog> alive(&dialog);
    int result = QDialog::Rejected;
    {
        const InputBlock block({owner});
        QEventLoop loop;
        QObject::connect(&dialog, &QDialog::finished, &loop, [&loop, &result](int r) {
            result = r;
            loop.quit();
        });
        QObject::connect(&dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
        dialog.setModal(false);
        dialog.show();
        dialog.raise();
        dialog.activateWindow();
        loop.exec();
    }
    if (moved && alive) dialog.setParent(parent, flags);
    return result;
}

void fitToContents(QWidget* window) {
    // The title bar's text, its buttons and the frame: the caption's width and room for the rest. A
    // minimum, as some dialogs make their layout only as they show (an input box).
    const int titleWidth = window->fontMetrics().horizontalAdvance(window->windowTitle()) + 160;
    window->setMinimumWidth(std::max(window->minimumWidth(), std::min(titleWidth, window->maximumWidth())));
    QLayout* layout = window->layout();
    if (!layout) return;
    layout->activate();
    int width = std::max({window->width(), titleWidth, layout->minimumSize().width()});
    const int needed = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                   : layout->totalSizeHint().height();
    const int height = std::max(window->height(), needed);
    width = std::min(width, window->maximumWidth());
    if (width != window->width() || height != window->height()) window->resize(width, height);
}

void measureAllPages(QWidget* window) {
    // Each widget's size kept by the layout around it, and each layout with the layouts nested in it.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (QLayout* layout = widget->layout()) invalidateNested(layout);
        widget->updateGeometry();
    }
    QLayout* layout = window->layout();
    if (!layout) return;
    invalidateNested(layout);
    layout->activate();
}

} // namespace pelmo::ui
