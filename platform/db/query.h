#pragma once
#include "sql_dataset.h"
#include "stored_row.h"
#include <QStringList>
#include <optional>

namespace db {

// An SQL statement as text lines that code may replace before reopening. Values reach it only
// as named parameters (":name"). A live query over one table is editable through that table's
// rows; other queries hold their result rows in memory and are read-only. The table files the
// statement names are attached for it (at most ten).
class Query : public SqlDataSet {
public:
    Query(Connection& connection, QString componentName = {});
    ~Query() override;

    QStringList& sql() { return sql_; }
    void setSql(const QStringList& lines) { sql_ = lines; }
    void setSqlLine(int line, const QString& text);
    void setParam(const QString& name, const QVariant& value);
    void clearParams() { params_.clear(); }
    void setLive(bool live) { live_ = live; }
    bool live() const { return live_; }
    void setFieldDefs(std::vector<FieldDef> defs) { declared_ = std::move(defs); }

    // Grid-mode sorting applied over the statement's own order.
    void setSort(const Sort& sort);

    // Runs a statement that returns no rows (update, delete); returns the rows changed.
    int execSql();

    // Runs the read-only statement and hands each result row to `visit` as SQLite holds it,
    // keeping none of them: for reading many rows once, without a QVariant for each value. The
    // fields are made as opening makes them; the cursor, open or not, stays where it is. Throws
    // db::Error as opening does, and for a live query.
    void streamRows(const RowVisitor& visit);

    // The names of the columns the statement gives, from preparing it alone: no row is read, so
    // a statement that is slow to give its first row answers at once. Throws db::Error as opening
    // does (a statement SQLite refuses, a table file that is missing).
    QStringList columnNames();
    // The type each of those columns has whatever rows the statement gives, found as columnNames
    // finds them: the one its declared type settles (a sized text, a date, a date-time, a logical,
    // a real), nullopt where opening takes it from the first row's value.
    std::vector<std::optional<FieldType>> settledColumnTypes();

protected:
    void openStorage() override;
    void closeStorage() override;
    QString viewSql(QVariantList& binds) override;
    void buildView() override;
    int viewCount() override;
    Bookmark viewBookmark(int position) override;
    int viewPosition(Bookmark bookmark) override;
    void readRow(Bookmark bookmark, std::vector<QVariant>& values) override;
    bool rowExists(Bookmark bookmark) override;
    bool canModify() const override { return live_; }
    void rereadRows() override;

private:
    QString statement() const;
    // Runs the read-only statement and keeps its rows (making the fields on first open).
    void readResult(SqliteFile& file);
    // Runs the read-only statement, making the fields when there are none, and hands every row on.
    void runStatement(SqliteFile& file, const std::function<void(Statement&)>& eachRow);
    void bindParams(QVariantList& binds, QString& sql) const;
    std::shared_ptr<SqliteFile> prepareFiles(); // main file + attachments
    // Prepares the statement, no row read, and hands it with its column count to `look`.
    void forPreparedStatement(const std::function<void(sqlite3_stmt*, int)>& look);

    QStringList sql_;
    std::vector<std::pair<QString, QVariant>> params_;
    bool live_ = false;
    Sort sort_;
    std::vector<FieldDef> declared_;
    // Read-only result rows
    std::vector<std::vector<QVariant>> rows_;
    std::shared_ptr<SqliteFile> scratch_; // private handle for multi-table statements
};

} // namespace db
