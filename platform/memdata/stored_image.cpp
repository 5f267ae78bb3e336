/*
 * Builds table images from a data set's fields or straight from stored rows, each through an
 * ImageWriter whose descriptors come from the source's field definitions. RowImage keeps one
 * writer and one reusable value vector across rows, while viewImage and queryImage stream rows
 * into a local writer and return its bytes.
 */
#include "stored_image.h"
#include "platform/db/field.h"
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

RowImage::RowImage(const db::DataSet& source)
    : source_(source), writer_(std::make_unique<ImageWriter>(bytes_, imageColumns(source))) {}

RowImage::~RowImage() = default;

void RowImage::addCurrentRow(const std::function<bool(const db::Field&)>& wanted) {
    // Every slot starts null, so a field that `wanted` refuses is written as null. With no
    // `wanted` given, every field is kept.
    values_.assign(size_t(source_.fieldCount()), QVariant());
    for (int i = 0; i < source_.fieldCount(); ++i) {
        const db::Field& field = source_.field(i);
        if (!wanted || wanted(field)) values_[size_t(i)] = field.value();
    }
    writer_->writeRow(values_);
}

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
        // The writer is built on the first row because the query's fields exist only once it has
        // run.
        if (!writer) writer.emplace(out, imageColumns(query));
        writer->writeRow(row);
        if (eachRow) eachRow(row);
    });
    // A query that yields no rows still gets the header and descriptors.
    if (!writer) writer.emplace(out, imageColumns(query));
    return out;
}

} // namespace memdata
