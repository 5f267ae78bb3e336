// The exports that write one file of every page, split where they are written: what goes before
// the pages, each page, and what goes after them, so that a file of many thousand pages is written
// a page at a time.
#pragma once

#include "document.h"

#include <QByteArray>
#include <QString>

namespace pelmo::ui {
class RtfWriter;
}

namespace report {

QByteArray markupHead(const QString& title, bool xhtml);
QByteArray markupPage(const Page& page, bool xhtml);
QByteArray markupTail();

// The page's texts and pictures into `rtf`, after a page break unless it is the first page, whose
// sheet the document takes.
void writeRichTextPage(pelmo::ui::RtfWriter& rtf, const Page& page, bool first);

} // namespace report
