/*
 * Turns user text into a file-name-safe string by keeping only blanks, '-', '_', ASCII digits and
 * letters; an empty text is first replaced by "Name" and a timestamp, and when filtering keeps
 * nothing a fallback of "ERROR" and a timestamp is returned unfiltered.
 */
#include "platform/ui/filename.h"

#include "platform/ui/formats.h"

namespace pelmo::ui {

QString ConvertToFilename(const QString& text, const QDateTime& now) {
    const QString source =
        text.isEmpty() ? QStringLiteral("Name") + Formats::dateTime(now, "yyyymmddhhmmss") : text;
    QString result;
    for (const QChar c : source) {
        const char16_t u = c.unicode();
        if (u == u' ' || u == u'-' || u == u'_' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') ||
            (u >= u'a' && u <= u'z'))
            result += c;
    }
    if (result.isEmpty()) return QStringLiteral("ERROR") + Formats::dateTime(now, "yyyymmmdddhhmmss");
    return result;
}

} // namespace pelmo::ui
