/*
 * Turns db::Filter trees into readable text for the filter box, writes them to ini files and reads
 * those files back. A single table pairs each operator with its spelled name, and operatorName,
 * operatorOf and allOperators all walk it, so its order is the order the builder offers. Saving
 * erases every section, then writes the root group under "Filter" and each nested group under its
 * parent's section plus "/index", recursively. Loading follows the same names from "Filter" down,
 * checking counts, operators and typed values, and rethrows any FilterFileError with the file's
 * path in front.
 */
#include "filter_text.h"
#include "platform/ui/ini_file.h"
#include <climits>

namespace grid {

using Op = db::Condition::Op;

namespace {

struct OpName {
    Op op;
    const char* name;
};
// The order here is the order allOperators returns. Every lookup is a linear scan, so the first
// matching entry wins.
const OpName OpNames[] = {{Op::Equal, "="},         {Op::NotEqual, "<>"},
                          {Op::Less, "<"},          {Op::LessEqual, "<="},
                          {Op::Greater, ">"},       {Op::GreaterEqual, ">="},
                          {Op::Like, "LIKE"},       {Op::NotLike, "NOT LIKE"},
                          {Op::Between, "BETWEEN"}, {Op::NotBetween, "NOT BETWEEN"},
                          {Op::In, "IN"},           {Op::NotIn, "NOT IN"},
                          {Op::IsNull, "IS NULL"},  {Op::IsNotNull, "IS NOT NULL"}};

// Names are compared without regard to case, so a hand-edited file saying "like" or "not between"
// still loads. An unknown name gives nullopt, which readGroup reports as a damaged condition.
std::optional<Op> operatorOf(const QString& name) {
    for (const OpName& o : OpNames)
        if (name.compare(QLatin1String(o.name), Qt::CaseInsensitive) == 0) return o.op;
    return std::nullopt;
}

// Gives a value as the filter box shows it. A null shows as NULL, and numbers get up to 15
// significant digits, so the int 3 gives "3". Booleans show as True or False, and dates and time
// stamps are quoted. Any other type becomes quoted text with each quote doubled, so it's becomes
// 'it''s'.
QString valueText(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return QStringLiteral("NULL");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return u'\'' + v.toDate().toString(Qt::ISODate) + u'\'';
    case QMetaType::QDateTime:
        return u'\'' + v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'\'';
    default: {
        QString s = v.toString();
        s.replace(u'\'', QLatin1String("''"));
        return u'\'' + s + u'\'';
    }
    }
}

// A value with its type, so that a loaded filter compares numbers as numbers and dates as dates.
QString encodeValue(const QVariant& v) {
    // Writes a one-letter type tag and a colon before the text: the int 42 gives "i:42" and a null
    // gives "0:". Doubles keep 17 significant digits so they read back as the same double. Any
    // type not listed falls to "s:" with its toString text, so it loads back as a string.
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return QStringLiteral("0:");
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QStringLiteral("i:") + QString::number(v.toLongLong());
    case QMetaType::Double:
        return QStringLiteral("n:") + QString::number(v.toDouble(), 'g', 17);
    case QMetaType::Bool:
        return QStringLiteral("b:") + (v.toBool() ? u'1' : u'0');
    case QMetaType::QDate:
        return QStringLiteral("d:") + v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return QStringLiteral("t:") + v.toDateTime().toString(Qt::ISODateWithMs);
    default:
        return QStringLiteral("s:") + v.toString();
    }
}

// Reverses encodeValue: the first character picks the type and the text after the colon is the
// value. Integers that fit in int come back as int and larger ones as long long, so "i:5" gives an
// int and "i:5000000000" gives a long long. A text that fails to parse throws with `where`, the
// section, in front. That covers a text shorter than two characters, one without the colon, an
// unknown tag, and a number or date that does not parse.
QVariant decodeValue(const QString& text, const QString& where) {
    const QString body = text.mid(2);
    // ok starts true only for a tag followed by a colon, and each case below may clear it.
    bool ok = text.size() >= 2 && text.at(1) == u':';
    QVariant v;
    if (ok) {
        switch (text.at(0).unicode()) {
        case '0':
            v = QVariant();
            break;
        case 'i': {
            const qlonglong n = body.toLongLong(&ok);
            v = n >= INT_MIN && n <= INT_MAX ? QVariant(int(n)) : QVariant(n);
            break;
        }
        case 'n':
            v = body.toDouble(&ok);
            break;
        case 'b':
            v = body == QLatin1String("1");
            break;
        case 'd':
            v = QDate::fromString(body, Qt::ISODate);
            ok = v.toDate().isValid();
            break;
        case 't':
            v = QDateTime::fromString(body, Qt::ISODateWithMs);
            ok = v.toDateTime().isValid();
            break;
        case 's':
            v = body;
            break;
        default:
            ok = false;
        }
    }
    if (!ok) throw FilterFileError(QStringLiteral("%1: \"%2\" is not a filter value").arg(where, text));
    return v;
}

// Writes one group's join, negation and counts, then each condition under keys prefixed
// "ConditionN.". It then recurses for nested groups into sections named after this one, so group 1
// of "Filter/0" goes to "Filter/0/1". readGroup loops over these counts, so they must match the
// keys written.
void writeGroup(pelmo::ui::IniFile& ini, const QString& section, const db::Filter& f) {
    ini.writeString(section, QStringLiteral("Join"),
                    f.join == db::Filter::Join::And ? QStringLiteral("AND") : QStringLiteral("OR"));
    ini.writeBool(section, QStringLiteral("Not"), f.negate);
    ini.writeInteger(section, QStringLiteral("Conditions"), int(f.conditions.size()));
    ini.writeInteger(section, QStringLiteral("Groups"), int(f.groups.size()));
    for (size_t i = 0; i < f.conditions.size(); ++i) {
        const db::Condition& c = f.conditions[i];
        const QString k = QStringLiteral("Condition%1.").arg(i);
        ini.writeString(section, k + QStringLiteral("Column"), c.column);
        ini.writeString(section, k + QStringLiteral("Operator"), operatorName(c.op));
        ini.writeBool(section, k + QStringLiteral("CaseInsensitive"), c.caseInsensitive);
        ini.writeInteger(section, k + QStringLiteral("Values"), int(c.values.size()));
        for (int v = 0; v < c.values.size(); ++v)
            ini.writeString(section, k + QStringLiteral("Value%1").arg(v), encodeValue(c.values.at(v)));
    }
    for (size_t g = 0; g < f.groups.size(); ++g)
        writeGroup(ini, section + u'/' + QString::number(g), f.groups[g]);
}

// A missing key reads as "0", so an absent count means none. A non-number, a negative count or a
// count above 10000 throws, which bounds the loops in readGroup.
int readCount(const pelmo::ui::IniFile& ini, const QString& section, const QString& key) {
    const auto n = pelmo::ui::IniFile::toInteger(ini.readString(section, key, QStringLiteral("0")));
    if (!n || *n < 0 || *n > 10000)
        throw FilterFileError(QStringLiteral("[%1] %2 is not a count").arg(section, key));
    return *n;
}

// Builds the group stored at `section`, following the layout writeGroup writes; any join other
// than OR, in any case, means AND. depth is 0 at the root, and anything nested more than 32 levels
// deep throws, so counts describing a long chain cannot recurse without bound.
db::Filter readGroup(const pelmo::ui::IniFile& ini, const QString& section, int depth) {
    if (!ini.sectionExists(section))
        throw FilterFileError(QStringLiteral("The filter has no section %1").arg(section));
    if (depth > 32) throw FilterFileError(QStringLiteral("The filter is nested too deeply"));
    db::Filter f;
    f.join =
        ini.readString(section, QStringLiteral("Join")).compare(QLatin1String("OR"), Qt::CaseInsensitive) == 0
            ? db::Filter::Join::Or
            : db::Filter::Join::And;
    f.negate = ini.readBool(section, QStringLiteral("Not"));
    const int conditions = readCount(ini, section, QStringLiteral("Conditions"));
    for (int i = 0; i < conditions; ++i) {
        const QString k = QStringLiteral("Condition%1.").arg(i);
        db::Condition c;
        c.column = ini.readString(section, k + QStringLiteral("Column"));
        const auto op = operatorOf(ini.readString(section, k + QStringLiteral("Operator")));
        // A condition needs a non-empty column and a known operator. The number of values is not
        // checked against the operator here.
        if (c.column.isEmpty() || !op)
            throw FilterFileError(QStringLiteral("[%1] condition %2 is damaged").arg(section).arg(i));
        c.op = *op;
        c.caseInsensitive = ini.readBool(section, k + QStringLiteral("CaseInsensitive"));
        const int values = readCount(ini, section, k + QStringLiteral("Values"));
        for (int v = 0; v < values; ++v)
            c.values << decodeValue(ini.readString(section, k + QStringLiteral("Value%1").arg(v)), section);
        f.conditions.push_back(c);
    }
    const int groups = readCount(ini, section, QStringLiteral("Groups"));
    for (int g = 0; g < groups; ++g)
        f.groups.push_back(readGroup(ini, section + u'/' + QString::number(g), depth + 1));
    return f;
}

const QString RootSection = QStringLiteral("Filter");

} // namespace

// Scans the same table; an operator missing from it gives an empty string.
QString operatorName(Op op) {
    for (const OpName& o : OpNames)
        if (o.op == op) return QString::fromLatin1(o.name);
    return {};
}

QList<Op> allOperators() {
    QList<Op> out;
    for (const OpName& o : OpNames)
        out << o.op;
    return out;
}

// Each condition becomes "(caption op values)" and each nested group its own text in parentheses.
// They are joined by AND or OR and wrapped in NOT (...) when negated. Without a caption function
// the column name is used. BETWEEN takes the first two values and IN lists them all. A missing
// value reads as a null variant and so shows as NULL, e.g. a BETWEEN holding only 5 gives "(Amount
// BETWEEN 5 AND NULL)".
QString filterText(const db::Filter& filter, const std::function<QString(const QString&)>& caption) {
    QStringList parts;
    for (const db::Condition& c : filter.conditions) {
        QString text = (caption ? caption(c.column) : c.column) + u' ' + operatorName(c.op);
        switch (c.op) {
        case Op::IsNull:
        case Op::IsNotNull:
            break;
        case Op::Between:
        case Op::NotBetween:
            text +=
                u' ' + valueText(c.values.value(0)) + QStringLiteral(" AND ") + valueText(c.values.value(1));
            break;
        case Op::In:
        case Op::NotIn: {
            QStringList values;
            for (const QVariant& v : c.values)
                values << valueText(v);
            text += QStringLiteral(" (") + values.join(QStringLiteral(", ")) + u')';
            break;
        }
        default:
            text += u' ' + valueText(c.values.value(0));
            break;
        }
        parts << u'(' + text + u')';
    }
    for (const db::Filter& g : filter.groups)
        parts << u'(' + filterText(g, caption) + u')';
    QString out =
        parts.join(filter.join == db::Filter::Join::And ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
    return filter.negate ? QStringLiteral("NOT (") + out + u')' : out;
}

// Every section the file already holds is erased first, so no group left from a larger filter
// survives next to the new tree. A failed save throws with the path and the IniFile's error.
void saveFilterFile(const QString& path, const db::Filter& filter) {
    pelmo::ui::IniFile ini(path);
    for (const QString& s : ini.sections())
        ini.eraseSection(s);
    writeGroup(ini, RootSection, filter);
    if (!ini.save())
        throw FilterFileError(QStringLiteral("Could not write %1: %2").arg(path, ini.errorString()));
}

// A file that cannot be read throws at once. Errors from inside the tree are caught and rethrown
// with the path in front, so the message names both the file and the section.
db::Filter loadFilterFile(const QString& path) {
    pelmo::ui::IniFile ini(path);
    if (!ini.isValid())
        throw FilterFileError(QStringLiteral("Could not read %1: %2").arg(path, ini.errorString()));
    try {
        return readGroup(ini, RootSection, 0);
    } catch (const FilterFileError& e) {
        throw FilterFileError(path + QStringLiteral(": ") + e.message());
    }
}

} // namespace grid
