#pragma once
// A data file's rows as plain SQLite inserts them: the plain side of a benchmark that loads a file
// through the table layer. The rows are taken as values before any clock starts.
#include "platform/db/dataset.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <sqlite3.h>
#include <vector>

namespace pelmo::bench {

struct PlainRows {
    QByteArray sql;
    std::vector<std::vector<QVariant>> rows;

    // Every row of `source`, for the columns of `columns` but Key that `source` has; the column
    // named `fixedColumn` takes `fixedValue` in every row (the person or the recipe the file goes to).
    PlainRows(const QString& table, const db::DataSet& columns, db::DataSet& source,
              const QString& fixedColumn, const QVariant& fixedValue) {
        QStringList names, marks;
        std::vector<int> at;
        int fixed = -1;
        for (const db::FieldDef& def : columns.fieldDefs()) {
            if (def.name == "Key") continue;
            const db::Field* field = source.findField(def.name);
            if (!field) continue;
            if (def.name == fixedColumn) fixed = int(at.size());
            names << '"' + def.name + '"';
            marks << "?";
            at.push_back(field->index());
        }
        for (source.first(); !source.eof(); source.next()) {
            rows.emplace_back();
            for (int c : at)
                rows.back().push_back(source.field(c).value());
            if (fixed >= 0) rows.back()[size_t(fixed)] = fixedValue;
        }
        sql = ("INSERT INTO \"" + table + "\" (" + names.join(',') + ") VALUES (" + marks.join(',') + ")")
                  .toUtf8();
    }

    // Into `file` in one transaction, as the table layer commits: WAL, synced at checkpoints only.
    void insertInto(const QString& file) const {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; BEGIN", nullptr, nullptr,
                     nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        for (const std::vector<QVariant>& row : rows) {
            for (size_t i = 0; i < row.size(); ++i) {
                const QVariant& v = row[i];
                const int column = int(i) + 1;
                if (!v.isValid() || v.isNull())
                    sqlite3_bind_null(st, column);
                else if (v.typeId() == QMetaType::QString) {
                    const QByteArray text = v.toString().toUtf8();
                    sqlite3_bind_text(st, column, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                } else if (v.typeId() == QMetaType::QByteArray) {
                    const QByteArray bytes = v.toByteArray();
                    sqlite3_bind_blob(st, column, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                } else
                    sqlite3_bind_double(st, column, v.toDouble());
            }
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

} // namespace pelmo::bench
