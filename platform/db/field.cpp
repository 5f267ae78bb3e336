/*
 * Implements a field's reads and writes of its owning data set's current row. Reads go through the
 * owner's current value (the row, or the edit buffer while editing) and turn null into each type's
 * empty value. Writes first bring the value to the field's storage form, then hand it to the
 * owner's edit buffer. Coercion normalizes text, numbers, dates and booleans, truncates strings to
 * the field's size, and throws a Conversion error for what it cannot convert. Date-times are kept
 * as naive times tagged UTC, so times the clocks skip in local time survive.
 */
#include "field.h"
#include "dataset.h"
#include <cmath>

namespace db {

Field::Field(DataSet& owner, int index, const FieldDef& def) : owner_(owner), index_(index), def_(def) {}

QVariant Field::value() const { return owner_.currentValue(index_); }
bool Field::isNull() const { return !owner_.currentValue(index_).isValid(); }

// Null is an invalid QVariant; each reader below maps it to its type's empty value (0, empty text,
// false, a null date).
double Field::asFloat() const {
    const QVariant& v = owner_.currentValue(index_);
    return v.isValid() ? v.toDouble() : 0.0;
}

int Field::asInteger() const {
    const QVariant& v = owner_.currentValue(index_);
    if (!v.isValid()) return 0;
    // Doubles truncate toward zero here (2.7 gives 2, -2.7 gives -2), while coerce rounds them.
    if (v.typeId() == QMetaType::Double) return int(std::trunc(v.toDouble()));
    return v.toInt();
}

QString Field::asString() const {
    const QVariant& v = owner_.currentValue(index_);
    if (!v.isValid()) return {};
    switch (def_.type) {
    case FieldType::Date: return v.toDate().toString(Qt::ISODate);
    // Date-times print with no zone and no milliseconds.
    case FieldType::DateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Fifteen significant digits, so 0.1 reads back as 0.1 rather than its binary expansion.
    case FieldType::Float: return QString::number(v.toDouble(), 'g', 15);
    default: return v.toString();
    }
}

bool Field::asBoolean() const {
    const QVariant& v = owner_.currentValue(index_);
    return v.isValid() && v.toBool();
}

QDate Field::asDate() const {
    const QVariant& v = owner_.currentValue(index_);
    if (!v.isValid()) return {};
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

QDateTime Field::asDateTime() const {
    const QVariant& v = owner_.currentValue(index_);
    if (!v.isValid()) return {};
    // A date alone becomes its midnight, tagged UTC like every stored date-time.
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
    return v.toDateTime();
}

QByteArray Field::asBytes() const {
    const QVariant& v = owner_.currentValue(index_);
    return v.isValid() ? v.toByteArray() : QByteArray();
}

// This overload always coerces; the rvalue overload below skips coercion for a value already in
// storage form and moves it in.
void Field::setValue(const QVariant& value) { owner_.writeBuffer(index_, coerce(value), *this); }

// Float fields pass the double straight to the owner's number write; other types go through
// coerce, so an Integer field rounds it.
void Field::setNumber(double value) {
    if (def_.type == FieldType::Float)
        owner_.writeNumber(index_, value, *this);
    else
        setValue(QVariant(value));
}

void Field::setValue(QVariant&& value) {
    if (inStorageForm(value))
        owner_.writeBuffer(index_, std::move(value), *this);
    else
        owner_.writeBuffer(index_, coerce(value), *this);
}

// Clearing the owner's cached new-row defaults makes the next new row work them out again with
// this default.
void Field::setDefaultValue(const QVariant& value) {
    def_.defaultValue = value;
    owner_.newRecord_.clear();
}

namespace {

[[noreturn]] void badValue(const QVariant& value, const Field& field) {
    throw Error(QStringLiteral("'%1' is not a valid %2 value for field '%3'")
                    .arg(value.toString(), fieldTypeName(field.type()), field.name()),
                Error::Kind::Conversion);
}

// The tables hold times of day as written, with no zone. A local date-time in the hour the clocks
// skip is invalid but keeps the date and time it was made from, and those are what was given.
QDateTime naive(const QDateTime& dt) {
    // The parts are tested rather than the whole, so a local time in a skipped hour still
    // converts.
    if (!dt.date().isValid() || !dt.time().isValid()) return {};
    return QDateTime(dt.date(), dt.time(), Qt::UTC);
}

// A stored or typed text ("2024-03-10 02:30:00.000", ISO with or without its "T" and seconds) read
// with no zone, as a local reading loses the times the clocks skip; a text naming its offset keeps
// the time of day it names.
QDateTime readNaive(const QString& s) {
    const QDateTime withOffset = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (withOffset.isValid() && withOffset.timeSpec() != Qt::LocalTime) return naive(withOffset);
    const QDate date = QDate::fromString(s.left(10), Qt::ISODate);
    const QChar between = s.size() > 10 ? s.at(10) : QChar();
    // Exactly ten characters is a date alone at midnight; a longer text needs a space or T after
    // the date, else the time is invalid and the whole text is rejected. Example: "2024-03-10
    // 02:30" gives 02:30 on that date, tagged UTC.
    const QTime time = s.size() == 10                       ? QTime(0, 0)
                       : between == u' ' || between == u'T' ? QTime::fromString(s.mid(11), Qt::ISODateWithMs)
                                                            : QTime();
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

bool Field::inStorageForm(const QVariant& value) const {
    // The type is asked once and compared by its interface: every value a load writes passes here.
    const QMetaType t = value.metaType();
    // A null value counts as being in storage form, so a load writes it without coercing.
    if (!t.isValid()) return true;
    switch (def_.type) {
    case FieldType::AutoInc:
    case FieldType::Integer:
        return t == QMetaType::fromType<int>();
    case FieldType::Float:
        return t == QMetaType::fromType<double>();
    case FieldType::String:
        // A string longer than the field's size is not in storage form, so the write goes through
        // coerce, which truncates it.
        return t == QMetaType::fromType<QString>() &&
               (def_.size <= 0 || static_cast<const QString*>(value.constData())->size() <= def_.size);
    case FieldType::Memo:
        return t == QMetaType::fromType<QString>();
    case FieldType::Date:
        return t == QMetaType::fromType<QDate>() && static_cast<const QDate*>(value.constData())->isValid();
    case FieldType::Boolean:
        return t == QMetaType::fromType<bool>();
    case FieldType::Blob:
        return t == QMetaType::fromType<QByteArray>();
    // DateTime values always go through coerce, so each one is re-tagged as a naive UTC time.
    case FieldType::DateTime: return false;
    }
    return false;
}

QVariant Field::coerce(const QVariant& value) const {
    if (!value.isValid()) return {};
    const int t = value.typeId();
    switch (def_.type) {
    case FieldType::AutoInc:
    case FieldType::Integer: {
        if (t == QMetaType::Int) return value;
        if (t == QMetaType::Double) {
            double d = value.toDouble();
            // Values that are not finite or lie outside int range are rejected; the rest round to
            // nearest with halves away from zero (2.5 gives 3, -2.5 gives -3).
            if (!std::isfinite(d) || std::fabs(d) > 2147483647.0) badValue(value, *this);
            return int(std::llround(d));
        }
        if (t == QMetaType::QString) {
            QString s = value.toString().trimmed();
            // Blank text becomes null rather than an error, here and for the other types below.
            if (s.isEmpty()) return {};
            bool ok = false;
            // toInt fails on decimals such as "1.5" and on numbers out of int range, so such text
            // is rejected rather than rounded.
            int i = s.toInt(&ok);
            if (!ok) badValue(value, *this);
            return i;
        }
        bool ok = false;
        // Any other type is read as a 64-bit integer and checked against int range, so a large
        // qint64 fails instead of wrapping.
        qlonglong i = value.toLongLong(&ok);
        if (!ok || i > 2147483647LL || i < -2147483648LL) badValue(value, *this);
        return int(i);
    }
    case FieldType::Float: {
        if (t == QMetaType::Double) return value;
        if (t == QMetaType::QString) {
            QString s = value.toString().trimmed();
            if (s.isEmpty()) return {};
            bool ok = false;
            double d = s.toDouble(&ok);
            if (!ok) badValue(value, *this);
            return d;
        }
        bool ok = false;
        double d = value.toDouble(&ok);
        if (!ok) badValue(value, *this);
        return d;
    }
    case FieldType::String: {
        // Text that fits is returned unchanged; anything else is converted to text and cut to the
        // field's size.
        if (t == QMetaType::QString && (def_.size <= 0 || value.toString().size() <= def_.size)) return value;
        QString s = value.toString();
        if (def_.size > 0 && s.size() > def_.size) s.truncate(def_.size);
        return s;
    }
    case FieldType::Memo:
        // Bytes are read as UTF-8 text.
        if (t == QMetaType::QByteArray) return QString::fromUtf8(value.toByteArray());
        return value.toString();
    case FieldType::Date: {
        // An invalid date becomes null rather than an error.
        if (t == QMetaType::QDate) return value.toDate().isValid() ? value : QVariant();
        if (t == QMetaType::QDateTime) {
            QDate d = value.toDateTime().date();
            return d.isValid() ? QVariant(d) : QVariant();
        }
        if (t == QMetaType::QString) {
            QString s = value.toString().trimmed();
            if (s.isEmpty()) return {};
            QDate d = QDate::fromString(s.left(10), Qt::ISODate);
            if (!d.isValid()) badValue(value, *this);
            return d;
        }
        // Any other type is a Conversion error; badValue never returns, so control never falls
        // into the next case.
        badValue(value, *this);
    }
    case FieldType::DateTime: {
        if (t == QMetaType::QDateTime) {
            const QDateTime dt = naive(value.toDateTime());
            return dt.isValid() ? QVariant(dt) : QVariant();
        }
        if (t == QMetaType::QDate) {
            QDate d = value.toDate();
            return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0), Qt::UTC)) : QVariant();
        }
        // A time of day alone is placed on the fixed date 1899-12-30.
        if (t == QMetaType::QTime) return QDateTime(QDate(1899, 12, 30), value.toTime(), Qt::UTC);
        if (t == QMetaType::QString) {
            QString s = value.toString().trimmed();
            if (s.isEmpty()) return {};
            const QDateTime dt = readNaive(s);
            if (!dt.isValid()) badValue(value, *this);
            return dt;
        }
        badValue(value, *this);
    }
    case FieldType::Boolean:
        if (t == QMetaType::QString) {
            QString s = value.toString().trimmed().toLower();
            // Text is trimmed and lowered first, so " YES " and "True" match; the listed words are
            // the only ones accepted.
            if (s == u"true" || s == u"t" || s == u"1" || s == u"yes") return true;
            if (s == u"false" || s == u"f" || s == u"0" || s == u"no") return false;
            if (s.isEmpty()) return {};
            badValue(value, *this);
        }
        // Non-text values use QVariant's own bool conversion, so a number is true when it is
        // nonzero.
        return value.toBool();
    case FieldType::Blob:
        // Text becomes its UTF-8 bytes.
        if (t == QMetaType::QString) return value.toString().toUtf8();
        return value.toByteArray();
    }
    return value;
}

} // namespace db
