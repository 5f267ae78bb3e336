// Report expressions: compiled once against the names a report knows, evaluated for each row.
//
//   numbers (1, 2.5), 'text' ('it''s'), true, false, null, Pipeline.Field, ComponentName
//   "any name" in double quotes ("a""b" for a"b): Person."Activity-Level", Labs."mg/dL"
//   + - * / mod, = <> < <= > >=, and or not, parentheses, function calls
//   if(c, a, b)  isnull(x)  coalesce(a, b, ...)  abs(x)  round(x [, decimals])  trunc(x)
//   min(a, b, ...)  max(a, b, ...)  upper(s)  lower(s)  trim(s)  length(s)  copy(s, from, count)
//   today()  now()  year(d)  month(d)  day(d)  daysBetween(from, to)  format(x, picture)
//   formatDate(d, picture)
//
// Keywords and function names ignore case. Values are null (an invalid QVariant), numbers (double),
// text, true/false, dates and date-times. Arithmetic with null and division by zero give null,
// never NaN, so a value prints blank; a comparison with null is false, and and/or/not take null
// for false. "+" joins two texts. copy counts from 1 (as the report texts' users know it);
// daysBetween is the whole days from the first date to the second, negative when it lies before;
// round halves away from zero; min and max skip nulls. Pictures are those of ui::Formats.
// Evaluating has no side effects: nothing but the values handed in is read.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <memory>
#include <stdexcept>

namespace report {

// A fault in an expression's text, or a value of the wrong kind met when it runs. The position
// counts characters from 1.
class ExpressionError : public std::runtime_error {
public:
    ExpressionError(int position, const QString& message);
    int position() const { return position_; }
    // "<message> at position <n>"
    const QString& text() const { return text_; }

private:
    int position_;
    QString text_;
};

// What every value of a field is, where its data set settles it (null aside): a field of a text
// type holds only texts. Unknown where the rows decide, and for whatever may hold any kind.
enum class ValueKind { Unknown, Number, Text, Logical, Date };

// The names an expression may use, resolved to slots when it is compiled.
class ExpressionNames {
public:
    virtual ~ExpressionNames() = default;
    // The slot of a pipeline's field, -1 when the pipeline or its field is unknown.
    virtual int field(const QString& pipeline, const QString& field) const = 0;
    // What the values of a field known by field() are; compiling refuses a text field where a
    // number is needed (and the like), as running would on any row that has a value.
    virtual ValueKind fieldKind(const QString& /*pipeline*/, const QString& /*field*/) const {
        return ValueKind::Unknown;
    }
    // The slot of a component whose value expressions may read (variables, calculated fields),
    // -1 when there is none of that name.
    virtual int component(const QString& name) const = 0;
};

// The values of the slots for the row being printed.
class ExpressionValues {
public:
    virtual ~ExpressionValues() = default;
    virtual QVariant field(int slot) const = 0;
    virtual QVariant component(int slot) const = 0;
    // What today() and now() give: the time the report is printed.
    virtual QDateTime printTime() const { return QDateTime::currentDateTime(); }
};

// A plain name: letters, digits and _, not starting with a digit.
bool isPlainName(const QString& name);
// A name as expressions and templates spell it: a plain name as it stands, any other in double
// quotes with a quote inside doubled ("Province/State"), as is a keyword ("null"), which unquoted
// is read as the keyword.
QString spelledName(const QString& name);
// The name a spelling stands for; empty when it is neither a plain name nor a whole quoted one.
QString nameFromSpelling(const QString& spelling);
// Whether expressions read `name`, spelled as it stands, as a word of their own (true, false, null,
// and, or, not, mod, a function's name) in any letter case: a component of that name would be read
// as that word, or refused, wherever an expression names it.
bool isExpressionWord(const QString& name);
// The expression with the pipelines and components it names renamed (from the name case folded to
// the new one), read as compiling reads names: one before "." is a pipeline's, one before "(" a
// function's and left alone, any other a component's; a keyword unquoted (true, false, null, and,
// or, not, mod) is no name and stays, and so do texts in quotes. A text that cannot be read stays
// as it stands.
QString renamedNames(const QString& text, const std::map<QString, QString>& pipelines,
                     const std::map<QString, QString>& components);

class Expression {
public:
    static constexpr int kMaxLength = 4000;
    static constexpr int kMaxNesting = 64;

    Expression();
    ~Expression();
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;

    // Throws ExpressionError naming the position of the first fault: in the text, a value of the
    // wrong kind where the kinds are known (a text constant or field times a number), a part of
    // constants alone that cannot be worked out (round's decimals out of range).
    static Expression compile(const QString& text, const ExpressionNames& names);
    // Throws ExpressionError for a value of the wrong kind (text where a number must be).
    QVariant evaluate(const ExpressionValues& values) const;
    bool isNull() const { return !root_; }
    // The functions an expression may call, by name, in the order the list above gives them.
    static QStringList functionNames();

    struct Node;

private:
    std::unique_ptr<Node> root_;
};

} // namespace report
