#pragma once
#include "types.h"
#include <QByteArrayView>
#include <QDate>
#include <QVariant>
#include <functional>
#include <vector>

struct sqlite3_stmt;

namespace db {

// How SQLite stores a value bound to a column: by the column's declared type (its affinity),
// and for the column that is the rowid's own, as the rowid.
struct StoredColumn {
    enum class Affinity : char { Blob, Text, Numeric, Integer, Real };
    static Affinity affinityOf(const QString& declaredType); // SQLite's rules
    Affinity affinity = Affinity::Blob;
    bool rowid = false;
};

// Which column of a table is the rowid's own, fed the table's columns in order: SQLite makes a
// column the rowid only where it is the table's one key column and is declared exactly INTEGER.
class RowidColumnFinder {
public:
    void add(int column, bool key, QStringView declaredType) {
        if (!key) return;
        ++keys_;
        if (declaredType.compare(u"INTEGER", Qt::CaseInsensitive) == 0) integerKey_ = column;
    }
    int column() const { return keys_ == 1 ? integerKey_ : -1; } // -1: none
private:
    int keys_ = 0;
    int integerKey_ = -1;
};

// A real as a column of REAL affinity gives it back: a whole number is stored as an integer and
// read back as a real, so -0 comes back as 0.
inline double storedReal(double v) {
    return v == 0 ? 0.0 : v;
}

// One stored value in the form of a field type, read without a QVariant or a copy: for code that
// turns many rows straight into bytes. It holds what Field::value() would give for the same value
// (see StoredRow::variant). Text and bytes point into SQLite's row and last until the statement
// steps on.
struct StoredValue {
    bool null = true;
    qint64 integer = 0;   // Integer and AutoInc (in int's range), Boolean (0 or 1)
    double real = 0;      // Float
    QByteArrayView bytes; // String and Memo as UTF-8, Blob
    QDate date;           // Date and DateTime (valid whenever the value is not null)
    int msOfDay = 0;      // DateTime
};

// The current row of a statement that is read once, column by column, each in its field's type.
class StoredRow {
public:
    StoredRow(sqlite3_stmt* statement, const std::vector<FieldType>& types)
        : statement_(statement), types_(types) {}

    int columnCount() const { return int(types_.size()); }
    FieldType type(int column) const { return types_[size_t(column)]; }
    StoredValue value(int column) const;
    // The value as a field holds it.
    QVariant variant(int column) const;
    // A Float column's value, NaN for null: for code that reads thousands of numbers a row.
    double real(int column) const;

private:
    sqlite3_stmt* statement_;
    const std::vector<FieldType>& types_;
};

using RowVisitor = std::function<void(const StoredRow&)>;

// Reads one column of a statement's current row in the form of a field type.
StoredValue storedValue(sqlite3_stmt* statement, int column, FieldType type);
// A stored value as a field of that type holds it: null as an invalid QVariant.
QVariant storedVariant(const StoredValue& value, FieldType type);

} // namespace db
