#include "platform/ui/widgets.h"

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

} // namespace pelmo::ui
