#pragma once
#include <QString>

class QDialog;
class QPushButton;
class QWidget;

namespace pelmo::ui {

// A push button named for its component, with its caption and hint. It is never a dialog's default
// button, so Enter in an edit box does not press it.
QPushButton* newButton(QWidget* parent, const QString& objectName, const QString& caption,
                       const QString& hint = {});

// Shows a dialog modally as `owner`'s: a window that stays on top would cover a dialog that
// belongs to another window, and the program would look frozen. The dialog's own parent returns
// when it closes. Returns QDialog::exec's result.
int execAbove(QDialog& dialog, QWidget* owner);

} // namespace pelmo::ui
