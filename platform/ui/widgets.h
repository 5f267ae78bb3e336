#pragma once
#include <QString>

class QPushButton;
class QWidget;

namespace pelmo::ui {

// A push button named for its component, with its caption and hint. It is never a dialog's default
// button, so Enter in an edit box does not press it.
QPushButton* newButton(QWidget* parent, const QString& objectName, const QString& caption,
                       const QString& hint = {});

} // namespace pelmo::ui
