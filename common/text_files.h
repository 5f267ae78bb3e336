#pragma once
// What the program's memos do with text files and the printer: read a file's lines, write a file
// whole, print lines.
#include <QStringList>
#include <optional>

class QFont;
class QPrinter;

namespace pelmo::common {

// A text file's lines: UTF-8 when the bytes are UTF-8, otherwise the Windows code page. None when
// the file cannot be read.
std::optional<QStringList> readTextLines(const QString& path);

// A memo's text as a file: UTF-8, its lines each ended; written whole or not at all
// (pelmo::ui::writeChecked). Empty when written, otherwise why not.
QString writeTextFile(const QString& path, const QString& text);

// Lines on the printer in one font, tabs expanded, as many pages as they need; a printer set to print
// to a file writes it whole or not at all (pelmo::ui::printChecked). Empty when printed, otherwise why
// not.
QString printLines(QPrinter& printer, const QStringList& lines, const QFont& font);

} // namespace pelmo::common
