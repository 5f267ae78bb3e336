#include "stored_image.h"
#include "platform/db/query.h"
#include "table_image.h"
#include <optional>

namespace memdata {

namespace {

std::vector<ImageColumn> imageColumns(const db::DataSet& source) {
    std::vector<ImageColumn> columns;
    columns.reserve(size_t(source.fieldCount()));
    for (int i = 0; i < source.fieldCount(); ++i)
        columns.push_back(imageColumn(source.field(i).def()));
    return columns;
}

} // namespace

QByteArray viewImage(db::SqlDataSet& table, const std::vector<QVariant>& fixed) {
    if (!table.active()) return {};
    QByteArray out;
    ImageWriter writer(out, imageColumns(table));
    table.streamView([&](const db::StoredRow& row) { writer.writeRow(row, fixed); });
    return out;
}

QByteArray queryImage(db::Query& query, const db::RowVisitor& eachRow) {
    QByteArray out;
    // The fields are there once the statement has run.
    std::optional<ImageWriter> writer;
    query.streamRows([&](const db::StoredRow& row) {
        if (!writer) writer.emplace(out, imageColumns(query));
        writer->writeRow(row);
        if (eachRow) eachRow(row);
    });
    if (!writer) writer.emplace(out, imageColumns(query));
    return out;
}

} // namespace memdata
