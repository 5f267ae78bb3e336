#include "platform/ui/widgets.h"

#include <QDialog>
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
