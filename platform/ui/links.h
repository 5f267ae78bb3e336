#pragma once
#include <QString>
#include <QUrl>
#include <functional>

namespace pelmo::ui {

// Hands addresses and files to the desktop. Texts come from tables, imported files and edit boxes, so
// only these reach it:
// - web addresses with the scheme http or https and a host; a bare "www." address gets "http://";
// - mail addresses as "mailto:" (any letter case) followed by nothing or by one address, no more;
// - files the program wrote (exports, reports), by absolute path, of the document kinds it writes.
// Anything else is refused with "This address cannot be opened: " + the text (files: "This file
// cannot be opened: " + the path) and nothing is started.

// The checked URL for a web or mail text, or an empty QUrl when the text is refused.
QUrl safeUrl(const QString& text);

// Opens a web or mail text. False when refused (after the message) or when the desktop could not open
// it (no message: the caller decides whether that deserves one).
bool openUrl(const QString& text);

// Opens a web address only (http, https, or a bare "www."): for addresses kept in rows that arrive in
// data files, where a mail link has no business. A refusal says "This address cannot be opened: " + the
// text as information and returns false.
bool openWebAddress(const QString& text);

// Opens a file the program wrote, with the desktop's program for its kind. Without such a program the
// file stays where it was saved, and that is said as information.
bool openFile(const QString& path);

// What hands a URL to the desktop; tests replace it to record instead. An empty opener restores the
// real one. The help router uses it too.
using UrlOpener = std::function<bool(const QUrl&)>;
void setUrlOpener(UrlOpener opener);
bool openWithDesktop(const QUrl& url);

} // namespace pelmo::ui
