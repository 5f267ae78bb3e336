#pragma once
#include "platform/db/stored_row.h"
#include <QByteArray>
#include <QVariant>
#include <vector>

namespace db {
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

} // namespace memdata
