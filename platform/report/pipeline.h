// Pipelines: the rows a report walks, by name. A pipeline walks the real cursor of its data set
// (a stored table, a query, an in-memory table), so tables linked to it as details follow it
// row by row, as they do on screen.
#pragma once

#include "expression.h"

#include "platform/db/types.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class Connection;
class DataSet;
class Query;
} // namespace db

namespace report {

class Catalog;
struct ReportDef;
struct SqlDataSetDef;

class Pipeline {
public:
    Pipeline(QString name, db::DataSet& data);

    const QString& name() const { return name_; }
    db::DataSet& dataSet() const { return data_; }
    QStringList fieldNames() const;
    // What each field's values are, in the order of fieldNames(): what the field's type settles for
    // a table or an in-memory table, Unknown for a statement's column unless told.
    std::vector<ValueKind> fieldKinds() const;
    // Those of a statement's columns, as its declared types settle them.
    void setFieldKinds(std::vector<ValueKind> kinds) { kinds_ = std::move(kinds); }
    // -1 when the data set has no field of that name (ignoring case).
    int fieldIndex(const QString& field) const;
    // The current row's value; null when the pipeline has no current row.
    QVariant value(int fieldIndex) const;

    void first();
    void next();
    bool eof() const;
    bool isEmpty() const;

private:
    QString name_;
    db::DataSet& data_;
    std::optional<std::vector<ValueKind>> kinds_;
};

// What the values of a field of this type are.
ValueKind valueKindOf(db::FieldType type);
// What the values of a statement's column are, by the type its declared type settles.
std::vector<ValueKind> valueKindsOf(const std::vector<std::optional<db::FieldType>>& settled);

// The pipelines of one report run: the program's data sets, by the names templates use, and the
// statements a template brings, run read-only.
class Pipelines {
public:
    // What keeps a window's view from redrawing while a walk moves its table: made when a walk
    // begins, dropped when it ends.
    using Freeze = std::function<std::shared_ptr<void>()>;

    Pipelines();
    ~Pipelines();
    Pipelines(const Pipelines&) = delete;
    Pipelines& operator=(const Pipelines&) = delete;

    // Masters before their details: a walk puts the cursors back in this order, so a detail's
    // row is looked for in what its master's row shows again.
    void add(const QString& name, db::DataSet& data);
    // Opens the template's statements over a read-only connection (db::Connection::setReadOnly),
    // each as the pipeline of its name. Throws db::Error as opening a query does.
    void addSqlDataSets(const ReportDef& def, db::Connection& readOnly);
    // One of them: what addSqlDataSets does for each, so that a caller can tell which one failed.
    void addSqlDataSet(const SqlDataSetDef& dataSet, db::Connection& readOnly);
    void addFreeze(Freeze freeze) { freezes_.push_back(std::move(freeze)); }

    Pipeline* find(const QString& name);
    const std::vector<std::unique_ptr<Pipeline>>& all() const { return pipelines_; }
    // The names and fields a template is checked against.
    Catalog catalog() const;

    // Held while a report walks the pipelines: the views are frozen (not the data sets' controls,
    // so details still follow their masters), and at the end every cursor goes back to the row
    // it stood on, also when the walk stops on an error or a Cancel.
    class Walk {
    public:
        explicit Walk(Pipelines& pipelines);
        ~Walk();
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

    private:
        Pipelines& pipelines_;
        std::vector<std::shared_ptr<void>> frozen_;
        std::vector<std::shared_ptr<void>> reads_;
        std::vector<qint64> bookmarks_;
    };

private:
    std::vector<std::unique_ptr<Pipeline>> pipelines_;
    std::vector<std::unique_ptr<db::Query>> queries_;
    std::vector<Freeze> freezes_;
};

} // namespace report
