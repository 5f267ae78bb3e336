#pragma once
#include "types.h"
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <concepts>
#include <functional>

namespace db {

class DataSet;

// One column of a data set, bound to the data set's current record. Reading in browse state
// gives the current row's value; writing needs edit or insert state.
// Values: Integer/AutoInc int, Float double, String/Memo QString, Date QDate,
// DateTime QDateTime (naive: Qt::UTC, no time zone), Boolean bool, Blob QByteArray; null is an invalid QVariant.
class Field {
public:
    Field(DataSet& owner, int index, const FieldDef& def);

    const QString& name() const { return def_.name; }
    FieldType type() const { return def_.type; }
    int size() const { return def_.size; }
    int index() const { return index_; }
    DataSet& dataSet() const { return owner_; }
    const FieldDef& def() const { return def_; }

    QString displayLabel() const { return def_.label.isEmpty() ? def_.name : def_.label; }
    void setDisplayLabel(const QString& label) { def_.label = label; }
    const QString& displayFormat() const { return def_.displayFormat; }
    void setDisplayFormat(const QString& format) { def_.displayFormat = format; }
    bool visible() const { return def_.visible; }
    void setVisible(bool visible) { def_.visible = visible; }
    const QVariant& defaultValue() const { return def_.defaultValue; }
    void setDefaultValue(const QVariant& value);

    QVariant value() const;
    bool isNull() const;
    double asFloat() const;     // null reads 0
    int asInteger() const;      // null reads 0
    QString asString() const;   // null reads ""
    bool asBoolean() const;     // null reads false
    QDate asDate() const;       // null reads an invalid date
    QDateTime asDateTime() const;
    QByteArray asBytes() const;

    // Converts to the field's type (String(n) keeps n characters, Date drops the time);
    // throws db::Error when the value cannot be converted or the data set is not editing.
    void setValue(const QVariant& value);
    // The same for a value of no further use: one already in the field's type is moved in as it
    // is, not copied (a load writes hundreds of thousands).
    void setValue(QVariant&& value);
    // The same for a double (only a double: other numbers convert as a QVariant does), which a
    // Float field takes into its row as it is, with no QVariant made and thrown away for it.
    template <typename T>
    requires std::same_as<T, double>
    void setValue(T value) { setNumber(value); }
    void clear() { setValue(QVariant()); }

    // Converts a value to this field's storage form; throws db::Error when it can't.
    QVariant coerce(const QVariant& value) const;
    // Whether a value is in this field's storage form already, so that coerce would give it back as
    // it is: a load of many values converts only those that are not.
    bool inStorageForm(const QVariant& value) const;

private:
    void setNumber(double value);

    DataSet& owner_;
    int index_;
    FieldDef def_;
};

} // namespace db
