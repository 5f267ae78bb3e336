/*
 * Text as lines: readTextLines decodes, normalizes and splits a file, writeTextFile adds back the
 * final line end it drops, and printLines pages lines down the printer; output and its errors go
 * through ui::writeChecked and ui::paintPrinted.
 */
#include "common/text_files.h"

#include "platform/memdata/ansi.h"
#include "platform/ui/checked_file.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QStringDecoder>

namespace pelmo::common {

std::optional<QStringList> readTextLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError()) text = memdata::fromAnsi(bytes);
    // CRLF is replaced first, so one pair gives one break, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The last line end is dropped, so "a\nb\n" gives two lines, not a third empty one.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    // An empty file gives no lines rather than split's single empty one.
    if (text.isEmpty()) return QStringList();
    return text.split(QLatin1Char('\n'));
}

QString writeTextFile(const QString& path, const QString& text) {
    QByteArray bytes = text.toUtf8();
    if (!bytes.isEmpty()) bytes.append('\n');
    return ui::writeChecked(path, bytes);
}

QString printLines(QPrinter& printer, const QStringList& lines, const QFont& font) {
    return ui::paintPrinted(printer, [&](QPainter& painter, QPagedPaintDevice& device) {
        painter.setFont(QFont(font, painter.device()));
        const QRect page = painter.viewport();
        const int height = painter.fontMetrics().lineSpacing();
        int y = 0;
        for (const QString& line : lines) {
            // The check y > 0 keeps the first line of a page from starting another, so a page
            // shorter than one line still gets that line instead of a blank page.
            if (y + height > page.height() && y > 0) {
                device.newPage();
                y = 0;
            }
            painter.drawText(QRect(0, y, page.width(), height), Qt::TextExpandTabs | Qt::TextSingleLine, line);
            y += height;
        }
        return QString();
    });
}

} // namespace pelmo::common
