#pragma once
#include "dataset.h"
#include "stored_row.h"
#include <chrono>
#include <memory>
#include <optional>
#include <unordered_map>

namespace db {

class Connection;
class SqliteFile;
class Statement;

// A data set over one stored table's rows: the view is the ordered list of rowids that the
// subclass's SELECT yields, and rows are read on demand through cached prepared statements.
class SqlDataSet : public DataSet {
public:
    Connection& connection() const { return connection_; }
    // The table file's version: writes through any data set of this connection, or any other.
    quint64 dataVersion() override;
    std::shared_ptr<void> holdReading() override;

    // Hands each row of the view, in view order, to `visit` as the table file holds it, without
    // a QVariant for each value: for reading many rows once. An edit in progress is posted first,
    // as moving would; the cursor stays where it is. Nothing when closed. `visit` must not read
    // this data set. Throws db::Error when the rows are not a table's (a query that is not live).
    void streamView(const RowVisitor& visit);

    // Inside the connection's open transaction: takes the write lock of the table's file, as the
    // transaction's first write to it would, and reads the rows again. Until the transaction ends
    // no other program changes them, so that a check made on them (a name that is free) still holds
    // for the writes that follow. Throws db::Error (Locked, naming the table) when another program
    // holds the lock past the busy timeout.
    void lockForWriting();

    // A table, index or column name quoted for SQL: the one quoting of the table layer.
    static QString quote(const QString& identifier);

    // A text or blob of one row of the table, by rowid, fetched only when it is at most `maxBytes`
    // long: its length comes from the row's header alone (SQLite's blob handle reads no content to
    // open), so a value too large is judged before any of its bytes are read, and one small enough
    // is read straight into the bytes returned. Nothing when the row is not there. Throws db::Error.
    struct BoundedValue {
        qint64 size = 0;                 // its bytes in the file; 0 for a null
        std::optional<QByteArray> bytes; // nullopt when longer than `maxBytes`
    };
    std::optional<BoundedValue> readBoundedValue(Bookmark rowid, const QString& fieldName, qint64 maxBytes);

protected:
    SqlDataSet(Connection& connection, QString name);
    ~SqlDataSet() override;

    // The SELECT of the rowids in view order, with its bound values; by default that of the
    // view's shape.
    virtual QString viewSql(QVariantList& binds);

    // A view that is one SELECT over the table's own columns: the rows meeting all of `where`,
    // in the order of the `order` fields (all ascending or all descending) and then rowid. A data
    // set whose view has this shape keeps its view in step with its own writes.
    struct ViewShape {
        QStringList where;
        QVariantList binds;
        std::vector<int> order; // field indexes
        bool descending = false;
    };
    virtual std::optional<ViewShape> viewShape() { return std::nullopt; }
    // The SELECT of the given columns over the rows of a view shape, in view order.
    QString shapeSql(const ViewShape& shape, const QString& columns) const;

    // Binds the data set to a table of a file and makes the fields (declared order, or the
    // file's); `table` is the table inside the file.
    void attachTable(std::shared_ptr<SqliteFile> file, const QString& table,
                     const std::vector<FieldDef>& declared);
    void detachTable();
    // Rows read through a file's shared handle without binding to its table (a read-only query):
    // a rollback on that file re-reads them. detachTable ends it.
    void watchFile(SqliteFile* file);
    SqliteFile* file() const { return file_.get(); }
    const QString& baseTable() const { return table_; }
    // The quoted column of a field name (any case) for building SQL; throws for unknown names.
    QString columnSql(const QString& name) const;
    // The structured filter as an SQL condition ("" when not filtered).
    QString filterSql(QVariantList& binds) const;
    // Reads rowids from a SELECT into the view, keeping those the filter function accepts.
    void fillView(const QString& sql, const QVariantList& binds);

    void buildView() override;
    int viewCount() override { return int(view_.size()); }
    Bookmark viewBookmark(int position) override { return view_.at(size_t(position)); }
    int viewPosition(Bookmark bookmark) override;
    void readRow(Bookmark bookmark, std::vector<QVariant>& values) override;
    bool rowExists(Bookmark bookmark) override;
    Bookmark insertRow(std::vector<QVariant>& values) override;
    void updateRow(Bookmark bookmark, std::vector<QVariant>& values) override;
    void deleteRow(Bookmark bookmark) override;
    void controlsDisabledChanged(bool disabled) override;
    void runAsUnit(const std::function<void()>& work) override;
    bool filterInStorage() const override { return true; }
    bool dropFromView(int position) override;
    std::optional<int> placeInView(Bookmark row, int from) override;
    // A view that is a small part of its table reads its own rows by rowid; a larger one reads
    // the table once. Either way every column asked for comes in the same statement.
    void readColumns(const std::vector<int>& fieldIndexes, const std::vector<Bookmark>& rows,
                     std::vector<std::vector<QVariant>>& values) override;
    // A small view checks its own rows; a larger one lets SQLite narrow the table down on the
    // searched columns first. Either way the first match in view order wins.
    int findRow(const std::vector<int>& fieldIndexes, const QVariantList& values, LocateOptions options) override;
    // Whether reading `rows` rows of the table costs more row by row than in one pass over it.
    bool readsWholeTable(size_t rows);
    // Reads the field types a file declares for a table's columns.
    // With `stored`, also how the file stores each column's values.
    static std::vector<FieldDef> columnsOf(SqliteFile& file, const QString& table,
                                           QString* autoIncColumn = nullptr,
                                           std::vector<StoredColumn>* stored = nullptr);
    // The indexes a file holds for a table, under their stored names, with their key columns in
    // order (an expression as an empty name) and whether they have a condition.
    struct StoredIndex {
        IndexDef def;
        bool partial = false;
    };
    static std::vector<StoredIndex> storedIndexes(SqliteFile& file, const QString& table);
    // The rows of the file changed underneath (a rollback): read them again.
    virtual void rereadRows() { reread(); }
    // The data set whose current row this one follows, for the order in which files commit.
    virtual const DataSet* linkedMaster() const { return nullptr; }

    std::vector<Bookmark> view_;

private:
    friend class Connection;
    // One stored value as SQLite holds it, compared as SQLite's ORDER BY compares under BINARY.
    struct OrderValue {
        int type = 0; // SQLITE_NULL etc.
        qint64 integer = 0;
        double real = 0;
        QByteArray bytes;
    };
    using OrderKey = std::vector<OrderValue>;
    static int compareOrderValues(const OrderValue& a, const OrderValue& b);
    static void readOrderValue(Statement& st, int column, OrderValue& value);
    bool readViewKeys(const ViewShape& shape);
    bool binaryOrder(const ViewShape& shape);
    // Runs one write and notes whether the view still holds for every row but the one written.
    template <typename Write> void writeOne(Write write);

    Connection& connection_;
    std::shared_ptr<SqliteFile> file_;
    QString table_;
    std::vector<QString> columns_;     // quoted column of each field
    int autoIncField_ = -1;
    bool batching_ = false;
    // Per stored column in the table's order, the field bound to it and how it stores it: a row
    // inserted inside a transaction notes the hash of what it stored (UndoLog::noteInserted).
    // Empty when some column is not bound (it takes its default).
    std::vector<std::pair<int, StoredColumn>> storedForm_;
    QByteArray tableName_;
    void noteInserted(Bookmark rowid, const std::vector<QVariant>& values);
    Statement* selectRow_ = nullptr;
    Statement* insert_ = nullptr;
    Statement* update_ = nullptr;
    Statement* delete_ = nullptr;
    // Per field, its bit among the fields some index of the table holds (-1: none), when every
    // index names plain columns. An update leaves out those the edit did not change, so SQLite
    // leaves their indexes alone; the statements by the bits left out.
    std::vector<signed char> indexBit_;
    std::unordered_map<quint32, Statement*> updatesLeaving_;
    Statement& updateLeaving(quint32 bits);
    // Whether an update that leaves out the indexed fields of `leftOut` writes the field.
    bool updateSets(int field, quint32 leftOut) const;
    std::unordered_map<Bookmark, int> positions_; // built on first lookup
    // Rows read lately, kept while the file stays as it was read (its version): the grid, its
    // footer and the totals of one day read the same few rows.
    static constexpr size_t KeptRows = 64;
    std::unordered_map<Bookmark, std::vector<QVariant>> kept_;
    quint64 keptVersion_ = 0;
    // A walk through a longer view reads its next rows in batches, each under one read of the file
    // (see readAhead).
    bool readAhead(Bookmark bookmark, std::vector<QVariant>& values);
    bool readShortView(Bookmark bookmark, std::vector<QVariant>& values);
    void dropReadAhead();
    static constexpr size_t AheadRows = 64;
    static constexpr std::chrono::milliseconds AheadFresh{20};
    struct Ahead {
        int from = -1; // view position of the first row
        std::vector<Bookmark> rows;
        std::vector<std::vector<QVariant>> values;
        size_t width = 0;    // values per row
        quint64 version = 0; // the handle's own version when read
        std::chrono::steady_clock::time_point readAt;
    } ahead_;
    int aheadNext_ = -1; // the view position a walk reads next
    std::vector<QString> names_;                  // stored column name of each field
    std::optional<ViewShape> shape_;              // of the view as last read
    Statement* placeRow_ = nullptr;               // a row's order key when it belongs in that view
    std::vector<signed char> binary_;             // per field: ordered by BINARY collation (-1: not asked yet)
    // The file's version when the view was last in step with it, and whether the last write of
    // this data set was the only change since then.
    quint64 viewVersion_ = 0;
    bool viewFollows_ = false;
    // The order keys of the view's rows, read on the first write that keeps the view.
    std::unordered_map<Bookmark, OrderKey> keys_;
    bool keysRead_ = false;
};

} // namespace db
