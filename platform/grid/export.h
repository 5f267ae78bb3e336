#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace grid {

// What an export reads of a view: its visible columns in screen order and its rows as the view
// shows them with every group expanded. Reports and tests build one without a window.
struct ExportColumn {
    QString caption;
    int width = 64;          // pixels
    bool alignRight = false; // numbers
};

struct ExportRow {
    enum class Kind { Data, Group, GroupFooter, Footer };
    Kind kind = Kind::Data;
    int level = 0;       // group depth of the row
    QString text;        // Group rows: "Caption : value"
    QStringList texts;   // one per column as displayed (Data and footers)
    QVariantList values; // the stored values (and footer sums), so that spreadsheets get numbers
};

class ExportSource {
public:
    virtual ~ExportSource() = default;
    virtual std::vector<ExportColumn> columns() const = 0;
    // Calls `row` for every row in screen order.
    virtual void forEachRow(const std::function<void(const ExportRow&)>& row) const = 0;
    virtual QString title() const { return {}; }
};

// A source that holds its rows: for reports and tests.
class ExportTable : public ExportSource {
public:
    std::vector<ExportColumn> columnList;
    std::vector<ExportRow> rows;
    QString caption;

    std::vector<ExportColumn> columns() const override { return columnList; }
    void forEachRow(const std::function<void(const ExportRow&)>& row) const override {
        for (const ExportRow& r : rows)
            row(r);
    }
    QString title() const override { return caption; }
};

// The file types in the order of the save dialog's filter (the filter index is the value).
enum class ExportFormat { Excel = 1, Xml = 2, Html = 3, Text = 4 };

QString exportFileFilter(); // "Excel 4.0 Spreadsheet (*.xls)|*.xls|XML (*.xml)|..."
QString exportExtension(ExportFormat format);
// The question asked after the export, before the file is handed to the desktop.
QString exportOpenQuestion(ExportFormat format);
// The format of a save dialog's filter index; nullopt for one out of range.
std::optional<ExportFormat> exportFormatOfFilterIndex(int index);

class ExportError : public std::runtime_error {
public:
    explicit ExportError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Why rows or columns do not fit an Excel 4.0 sheet: the grid's words, which the report's
// spreadsheet export uses too.
QString excelTooManyRows(int rows, int most);
QString excelTooManyColumns(int columns);
// Whether a stored value goes to a spreadsheet as a number.
bool isNumber(const QVariant& value);

// The file's bytes. Throws ExportError when the rows do not fit the format.
QByteArray exportBytes(ExportFormat format, const ExportSource& source);
// Writes the file as a whole: a failure leaves no file behind (and an older one untouched).
void exportToFile(ExportFormat format, const ExportSource& source, const QString& path);

// The text export's column separator.
inline constexpr char16_t TextSeparator = u'|';

} // namespace grid
