// The report's output devices: Qt's own for the printer, PDF, bitmaps and SVG, and our writers of
// HTML, XHTML, RTF and Excel, which read the same pages the preview shows. Each writes to a
// temporary file that takes the chosen name only when complete, so a failed export leaves no
// half-written file and an older file of that name stays as it was; the exports of a file per page
// give their files their names only when every page is written. A failure on a disk that ran out of
// room says that the disk is full. Each reads its pages one at a time from a PageSource, so that an
// archive read a page at a time prints and exports in the memory of a few pages; the Document forms
// read a document held whole.
#pragma once

#include "document.h"
#include "viewer.h"

#include <QString>
#include <QStringList>

class QPrinter;

namespace report {

// What the preview's Export menu offers.
enum class ExportFormat { Pdf, Html, Xhtml, Rtf, Excel, Jpeg, Bmp, Svg };

// What printing, an export and the preview say of a report with no pages (one with no rows that
// is set to print no page): nothing is printed or written.
QString nothingToPrint();

// The files of a one-file-per-page export: "name.jpg", "name_2.jpg", ...
QStringList pageFileNames(const QString& path, int pageCount);

// Each returns an empty string when every file was written, otherwise why not; `files` receives
// the files written, the first page's first. PDF pages carry the report's name as their title. The
// pages of JPEG, BMP and SVG go to files beside their names, which they take together: a page that
// fails leaves every file of those names as it was.
QString writePdf(const PageSource& pages, const QString& path, const QString& title);
QString writePdf(const Document& document, const QString& path, const QString& title);
// Bitmaps at 150 dots per inch; `format` is "JPEG", "BMP" or "PNG".
QString writeImages(const PageSource& pages, const QString& path, const char* format,
                    QStringList* files = nullptr);
QString writeImages(const Document& document, const QString& path, const char* format, QStringList* files = nullptr);
QString writeSvg(const PageSource& pages, const QString& path, const QString& title,
                 QStringList* files = nullptr);
QString writeSvg(const Document& document, const QString& path, const QString& title, QStringList* files = nullptr);

// One HTML file (or well-formed XHTML 1.0) of every page: items placed in millimetres with their
// fonts and colours, pictures as data: addresses, charts as inline SVG.
QByteArray markupDocument(const Document& document, const QString& title, bool xhtml);
QString writeMarkup(const PageSource& pages, const QString& path, const QString& title, bool xhtml);
QString writeMarkup(const Document& document, const QString& path, const QString& title, bool xhtml);

// One Rich Text document: each page's texts and pictures (charts as JPEG pictures) top to bottom,
// the items of a line left to right at tab stops where they stand, pages parted by page breaks.
// The file is written a page at a time beside it and put together when its fonts and colours are
// known, as they head it.
QByteArray richTextDocument(const Document& document);
QString writeRichText(const PageSource& pages, const QString& path);
QString writeRichText(const Document& document, const QString& path);

// One Excel 4.0 sheet of the whole report: texts in rows by their baselines and in columns by
// their left edges (edges within a millimetre share a column), numbers as numbers. Empty, with
// `error` set, when the report does not fit a sheet; then no file is written. The pages are read
// twice: first for the columns of all of them and the rows they fill, then for their cells. The
// sheet is held whole, but a sheet holds a bounded number of cells.
QByteArray spreadsheetDocument(const PageSource& pages, QString* error);
QByteArray spreadsheetDocument(const Document& document, QString* error);
QString writeSpreadsheet(const PageSource& pages, const QString& path);
QString writeSpreadsheet(const Document& document, const QString& path);

// Asks for the file (Dialogs::saveFile), writes it and opens the (first) file with the desktop's
// program. False when cancelled, or when there is nothing to print or writing failed (after saying
// why).
bool exportDocument(const PageSource& pages, const QString& reportName, ExportFormat format);
bool exportDocument(const Document& document, const QString& reportName, ExportFormat format);

// A place on one page (0-based): what the preview's search found.
struct PageMark {
    int page = -1;
    Box box;
};

// Prints the pages in the printer's range, as many copies as it asks for and cannot make itself;
// the preview draws through it too, outlining `mark`. An empty string when printed, otherwise why
// printing stopped: pages that are no longer those the source began with are not printed. A file
// printed to is written as the exports' files are, whole or not at all (pelmo::ui::printChecked).
QString printDocument(const PageSource& pages, QPrinter& printer, const PageMark& mark = {});
QString printDocument(const Document& document, QPrinter& printer, const PageMark& mark = {});

// Printer set-up (Dialogs::printerSetup: printer, range, copies, or a file), then printing.
// False when cancelled, when there is nothing to print or when printing stopped (after saying why).
bool printWithSetup(const PageSource& pages, const QString& reportName);
bool printWithSetup(const Document& document, const QString& reportName);

} // namespace report
