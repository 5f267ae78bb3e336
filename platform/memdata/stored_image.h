#pragma once
#include "platform/db/stored_row.h"
#include <QByteArray>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace db {
class DataSet;
class Field;
class Query;
class SqlDataSet;
} // namespace db

namespace memdata {

// Table images written straight from storage: the bytes that copying the rows into a MemTable and
// saving its image gives, without a copy of the rows or a QVariant for each value. Throws
// db::Error as reading the rows or writing the image does.

// Every row of a stored table's view, in view order, one column per field; an edit in progress is
// posted first. A valid value in `fixed` (by field index) stands for that field in every row, as
// the field would hold it. A closed table gives no image (a null array).
QByteArray viewImage(db::SqlDataSet& table, const std::vector<QVariant>& fixed = {});

// The rows of a read-only query, which runs once and keeps none of them (it need not be open), one
// column per field; `eachRow`, when given, sees every row after it is written.
QByteArray queryImage(db::Query& query, const db::RowVisitor& eachRow = {});

// The image of rows a data set stands on, one after the other, as the data set holds them (an
// edit in progress as edited), one column per field: the bytes that copying them into a MemTable
// of the same columns would give, except that AutoInc columns keep the rows' own numbers where a
// MemTable would number its rows anew. A value `wanted` refuses is written as null.
class RowImage {
public:
    explicit RowImage(const db::DataSet& source);
    ~RowImage();
    RowImage(const RowImage&) = delete;
    RowImage& operator=(const RowImage&) = delete;

    void addCurrentRow(const std::function<bool(const db::Field&)>& wanted = {});
    const QByteArray& bytes() const { return bytes_; }

private:
    const db::DataSet& source_;
    QByteArray bytes_;
    std::unique_ptr<class ImageWriter> writer_;
    std::vector<QVariant> values_;
};

} // namespace memdata
