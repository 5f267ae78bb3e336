#pragma once
// What the main window's settings commands share with the rest of the program: the look and feel of
// every grid and editor, and the removal of the settings files at exit.
#include <QString>
#include <QStringList>
#include <functional>

namespace pelmo::app {

// The look of the frames of every grid and editor, chosen in the main window's "Look and Feel Style"
// menu: Standard keeps the platform's own frames; Flat, Ultra Flat and Office 11 draw plain
// one-pixel frames (light grey, dark grey, blue).
enum class LookAndFeel { Standard, Flat, UltraFlat, Office11 };

// Applies a look to every window, those open now and those opened later.
void setLookAndFeel(LookAndFeel look);
LookAndFeel lookAndFeel();
// "Standard", "Flat", "Ultra Flat", "Office 11".
QString lookAndFeelName(LookAndFeel look);

// Deletes one file; true when it is gone.
using FileRemover = std::function<bool(const QString& path)>;

// "Reset All Customizations" at exit: every "*.ini" and then every "*.tee" file of `folder`, then
// every "*.ini" file of its sub-folder "styles" when there is one. Each listing is walked once, so
// a file that cannot be deleted does not stop the rest; those left are named in one message
// ("These settings files could not be deleted:" and a line per file). Returns the files left.
// `remove` defaults to QFile::remove.
QStringList deleteCustomizationFiles(const QString& folder, const FileRemover& remove = {});

} // namespace pelmo::app
