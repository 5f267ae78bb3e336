/*
 * Turns an ExportSource's columns and rows into the bytes of one of four formats: Excel 4.0
 * through Biff4Writer, XML, HTML and separated text. exportBytes picks the writer by format. Each
 * writer reads columns() once and walks the rows with forEachRow; a group row becomes one caption
 * line, while data, group footer and footer rows become one cell per column. exportToFile writes
 * the bytes and throws ExportError with the reason the write gives. The other helpers supply the
 * dialog's filter, the file extension and the question asked once the file is saved.
 */
#include "export.h"
#include "markup_text.h"
#include "platform/ui/checked_file.h"
#include "biff4.h"
#include <cmath>

namespace grid {

// Description and pattern pairs separated by '|', for Excel, XML, HTML and text in turn.
QString exportFileFilter() {
    return QStringLiteral("Excel 4.0 Spreadsheet (*.xls)|*.xls|XML (*.xml)|*.xml|HTML (*.html)|*.html|"
                          "Text File (*.txt)|*.txt");
}

QString exportExtension(ExportFormat format) {
    switch (format) {
    case ExportFormat::Excel:
        return QStringLiteral("xls");
    case ExportFormat::Xml:
        return QStringLiteral("xml");
    case ExportFormat::Html:
        return QStringLiteral("html");
    case ExportFormat::Text:
        return QStringLiteral("txt");
    }
    // A value that names no enumerator gives an empty extension.
    return {};
}

QString exportOpenQuestion(ExportFormat format) {
    switch (format) {
    case ExportFormat::Excel:
        return QStringLiteral("Do you want to open this file using Excel?");
    case ExportFormat::Xml:
    case ExportFormat::Html:
        return QStringLiteral("Do you want to open this file using your current browser?");
    case ExportFormat::Text:
        return QStringLiteral("Do you want to open this file using your word processor?");
    }
    // A value that names no enumerator gives no question.
    return {};
}

std::optional<ExportFormat> exportFormatOfFilterIndex(int index) {
    // The index is taken as the enum's own value with no table between them, so anything below
    // Excel's value or above Text's has no format.
    if (index < int(ExportFormat::Excel) || index > int(ExportFormat::Text)) return std::nullopt;
    return ExportFormat(index);
}

namespace {

// A row may carry fewer texts than there are columns; the missing cells read as empty.
QString cellText(const ExportRow& row, int column) {
    return column < row.texts.size() ? row.texts.at(column) : QString();
}

// ---- Excel 4.0 ----

QByteArray excel(const ExportSource& source) {
    const std::vector<ExportColumn> columns = source.columns();
    // Starts at 1 for the caption row. A first pass counts the rows so the limits are checked
    // before anything is written, e.g. 3 data rows and 1 group row give 5.
    int rowCount = 1;
    source.forEachRow([&](const ExportRow&) { ++rowCount; });
    if (rowCount > Biff4Writer::MaxRows)
        throw ExportError(excelTooManyRows(rowCount - 1, Biff4Writer::MaxRows - 1));
    if (int(columns.size()) > Biff4Writer::MaxColumns)
        throw ExportError(excelTooManyColumns(int(columns.size())));

    // Row 0 holds the bold captions, and each column takes its width from the grid.
    Biff4Writer xls(rowCount, int(columns.size()));
    for (int c = 0; c < int(columns.size()); ++c) {
        xls.setColumnWidth(c, columns[size_t(c)].width);
        xls.text(0, c, columns[size_t(c)].caption, Biff4Writer::Bold);
    }
    int r = 1;
    source.forEachRow([&](const ExportRow& row) {
        // A group row writes only its text, bold, in the first cell, and takes a sheet row of its
        // own.
        if (row.kind == ExportRow::Kind::Group) {
            xls.text(r++, 0, row.text, Biff4Writer::Bold);
            return;
        }
        // Footers and group footers are bold; data rows are not.
        const auto font = row.kind == ExportRow::Kind::Data ? Biff4Writer::Normal : Biff4Writer::Bold;
        for (int c = 0; c < int(columns.size()); ++c) {
            const QVariant value = c < row.values.size() ? row.values.at(c) : QVariant();
            const QString text = cellText(row, c);
            // A data row's bool becomes a logical cell, then a finite number (isNumber) a number
            // cell, then non-empty text a text cell. An empty cell writes nothing, and a bool in a
            // footer row falls through to its text.
            if (row.kind == ExportRow::Kind::Data && value.typeId() == QMetaType::Bool)
                xls.logical(r, c, value.toBool(), font);
            else if (isNumber(value))
                xls.number(r, c, value.toDouble(), font);
            else if (!text.isEmpty())
                xls.text(r, c, text, font);
        }
        // Every non-group row moves on one sheet row too, so the rows match the count taken above.
        ++r;
    });
    return xls.finish();
}

// ---- XML and HTML ----

const MarkupSpacing XmlSpacing{QLatin1String("&#13;"), QLatin1String("&#10;"), QLatin1String("&#9;")};
const MarkupSpacing HtmlSpacing{QLatin1String(""), QLatin1String("<br>"), QLatin1String(" ")};

QString markupEscape(const QString& text, bool html) {
    return markupEscaped(text, html ? HtmlSpacing : XmlSpacing);
}

// The element name in XML and the row's class in HTML.
QString rowKindName(ExportRow::Kind kind) {
    switch (kind) {
    case ExportRow::Kind::Data:
        return QStringLiteral("row");
    case ExportRow::Kind::Group:
        return QStringLiteral("group");
    case ExportRow::Kind::GroupFooter:
        return QStringLiteral("groupfooter");
    case ExportRow::Kind::Footer:
        return QStringLiteral("footer");
    }
    return {};
}

QByteArray xml(const ExportSource& source) {
    const std::vector<ExportColumn> columns = source.columns();
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    out += QStringLiteral("<grid title=\"%1\">\n").arg(markupEscape(source.title(), false));
    out += QLatin1String("  <columns>\n");
    for (const ExportColumn& c : columns)
        out += QStringLiteral("    <column width=\"%1\">%2</column>\n")
                   .arg(c.width)
                   .arg(markupEscape(c.caption, false));
    out += QLatin1String("  </columns>\n");
    source.forEachRow([&](const ExportRow& row) {
        const QString tag = rowKindName(row.kind);
        // Group rows keep their level and text; other rows get one <cell> per column.
        if (row.kind == ExportRow::Kind::Group) {
            out += QStringLiteral("  <group level=\"%1\">%2</group>\n")
                       .arg(row.level)
                       .arg(markupEscape(row.text, false));
            return;
        }
        // e.g. a footer at level 0 over two columns becomes <footer
        // level="0"><cell>…</cell><cell>…</cell></footer>.
        out += QStringLiteral("  <%1 level=\"%2\">").arg(tag).arg(row.level);
        for (int c = 0; c < int(columns.size()); ++c)
            out += QStringLiteral("<cell>%1</cell>").arg(markupEscape(cellText(row, c), false));
        out += QStringLiteral("</%1>\n").arg(tag);
    });
    out += QLatin1String("</grid>\n");
    return out.toUtf8();
}

QByteArray html(const ExportSource& source) {
    const std::vector<ExportColumn> columns = source.columns();
    const QString title = markupEscape(source.title(), true);
    QString out =
        QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n")
            .arg(title);
    out +=
        QLatin1String("<style>\ntable { border-collapse: collapse; }\n"
                      "th, td { border: 1px solid #a0a0a0; padding: 2px 4px; }\n"
                      "th, tr.group td, tr.groupfooter td, tr.footer td { font-weight: bold; }\n"
                      "td.number { text-align: right; }\n</style>\n</head>\n<body>\n<table>\n<thead>\n<tr>");
    for (const ExportColumn& c : columns)
        out += QStringLiteral("<th>%1</th>").arg(markupEscape(c.caption, true));
    out += QLatin1String("</tr>\n</thead>\n<tbody>\n");
    source.forEachRow([&](const ExportRow& row) {
        if (row.kind == ExportRow::Kind::Group) {
            // The group cell spans every column, and at least one so that colspan stays valid with
            // no columns.
            out += QStringLiteral("<tr class=\"group\"><td colspan=\"%1\">%2</td></tr>\n")
                       .arg(std::max<size_t>(1, columns.size()))
                       .arg(markupEscape(row.text, true));
            return;
        }
        // Data rows get a bare <tr>; the other kinds take their name as class, which the style
        // above makes bold.
        out += row.kind == ExportRow::Kind::Data
                   ? QStringLiteral("<tr>")
                   : QStringLiteral("<tr class=\"%1\">").arg(rowKindName(row.kind));
        for (int c = 0; c < int(columns.size()); ++c)
            out += (columns[size_t(c)].alignRight ? QLatin1String("<td class=\"number\">")
                                                  : QLatin1String("<td>")) +
                   markupEscape(cellText(row, c), true) + QLatin1String("</td>");
        out += QLatin1String("</tr>\n");
    });
    out += QLatin1String("</tbody>\n</table>\n</body>\n</html>\n");
    return out.toUtf8();
}

// ---- Text ----

// A cell that holds the separator, a quote or a line break is quoted, its quotes doubled, so
// that every line stays one row and the columns can be split again.
QString textCell(const QString& text) {
    if (!text.contains(TextSeparator) && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    // e.g. 5" disk becomes "5"" disk", so a reader that splits on the separator and undoes the
    // quotes gets the text back.
    QString quoted = text;
    quoted.replace(u'"', QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

QByteArray text(const ExportSource& source) {
    const std::vector<ExportColumn> columns = source.columns();
    QString out;
    // Each line ends with a bare line feed: first the captions, then one line per row, a group row
    // as a single cell.
    auto line = [&](const QStringList& cells) {
        QStringList escaped;
        for (const QString& cell : cells)
            escaped << textCell(cell);
        out += escaped.join(TextSeparator) + u'\n';
    };
    QStringList captions;
    for (const ExportColumn& c : columns)
        captions << c.caption;
    line(captions);
    source.forEachRow([&](const ExportRow& row) {
        if (row.kind == ExportRow::Kind::Group) {
            line({row.text});
            return;
        }
        QStringList cells;
        for (int c = 0; c < int(columns.size()); ++c)
            cells << cellText(row, c);
        line(cells);
    });
    return out.toUtf8();
}

} // namespace

// The writers throw ExportError on their own limits, e.g. too many rows or columns for Excel.
QByteArray exportBytes(ExportFormat format, const ExportSource& source) {
    switch (format) {
    case ExportFormat::Excel:
        return excel(source);
    case ExportFormat::Xml:
        return xml(source);
    case ExportFormat::Html:
        return html(source);
    case ExportFormat::Text:
        return text(source);
    }
    // Reached only with a value that names no enumerator.
    throw ExportError(QStringLiteral("Unknown export format"));
}

void exportToFile(ExportFormat format, const ExportSource& source, const QString& path) {
    const QByteArray bytes = exportBytes(format, source);
    // writeChecked gives an empty text when the write succeeds and otherwise the reason, which
    // becomes the error's message.
    const QString why = pelmo::ui::writeChecked(path, bytes);
    if (!why.isEmpty()) throw ExportError(why);
}

// Both counts leave out the caption row, as excel passes them.
QString excelTooManyRows(int rows, int most) {
    return QStringLiteral("The grid has %1 rows, but an Excel 4.0 sheet holds at most %2. "
                          "Export it as XML, HTML or text instead.")
        .arg(rows)
        .arg(most);
}

QString excelTooManyColumns(int columns) {
    return QStringLiteral("The grid has %1 columns, but an Excel 4.0 sheet holds at most %2.")
        .arg(columns)
        .arg(Biff4Writer::MaxColumns);
}

// Integers of every width count as numbers. Doubles and floats count only when finite, so NaN and
// infinities fall through to text. Bools, strings and null values are never numbers.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(value.toDouble());
    default:
        return false;
    }
}

} // namespace grid
