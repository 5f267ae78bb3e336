#include "platform/ui/widgets.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace pelmo::ui {

QPushButton* newButton(QWidget* parent, const QString& objectName, const QString& caption,
                       const QString& hint) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    if (!hint.isEmpty()) button->setToolTip(hint);
    return button;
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

} // namespace pelmo::ui
