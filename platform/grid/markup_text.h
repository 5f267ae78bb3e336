#pragma once
// Text inside XML and HTML: the grid's XML and HTML exports and the report's HTML write theirs with it.
#include <QLatin1String>
#include <QString>

namespace grid {

// How a markup text writes the characters that end lines, and the tab.
struct MarkupSpacing {
    QLatin1String carriageReturn, lineFeed, tab;
    bool crLfIsOneBreak = false; // a CR just before an LF writes nothing of its own
};
// Markup characters (& < > " ') become references and characters XML 1.0 does not allow become
// U+FFFD, so that the document stays well formed whatever the text holds.
QString markupEscaped(const QString& text, const MarkupSpacing& spacing);

} // namespace grid
