#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace db {

enum class FieldType { AutoInc, Integer, Float, String, Date, DateTime, Boolean, Memo, Blob };

QString fieldTypeName(FieldType type);

// What a column is, as a table file or an in-memory table declares it. Presentation
// attributes (label, format, visible, default) belong to the field objects built from it.
struct FieldDef {
    FieldDef() = default;
    FieldDef(QString name, FieldType type, int size = 0) : name(std::move(name)), type(type), size(size) {}

    QString name;
    FieldType type = FieldType::Integer;
    int size = 0; // characters, for String
    QString label;
    QString displayFormat;
    bool visible = true;
    QVariant defaultValue; // applied to new records
};

struct IndexDef {
    IndexDef() = default;
    IndexDef(QString name, QStringList columns, bool unique = false, bool descending = false)
        : name(std::move(name)), columns(std::move(columns)), unique(unique), descending(descending) {}

    QString name;
    QStringList columns;
    bool unique = false;
    bool descending = false; // the whole key is descending
};

// A stored table: its file name (without folder), columns in creation order and indexes.
struct TableDef {
    QString name;
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;
};

} // namespace db
