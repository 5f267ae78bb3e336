/*
 * Compiles the text of a report expression into a tree of Nodes and evaluates that tree against
 * one row's values. Parser reads tokens and descends through the levels or, and, not, comparison,
 * sum, product, unary and primary. Through ExpressionNames it turns pipeline.field and component
 * names into slots, and it caps both nesting and tree depth. compile then runs KindChecker, which
 * refuses known kind mismatches and works out every constant part once, so errors that can be
 * found before running are raised at compile time. evaluate walks the tree with Evaluator, which
 * reads slots from ExpressionValues. In Evaluator, null passes through most operations, and a
 * wrong kind throws ExpressionError with a 1-based position. Helpers rename names inside
 * expression text and quote names so that the reader takes them back unchanged.
 */
#include "expression.h"

#include "platform/ui/formats.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace report {

// The same "message at position N" text is built twice: once as the std::string that what()
// returns and once as a QString. For example: "Unknown name x at position 3".
ExpressionError::ExpressionError(int position, const QString& message)
    : std::runtime_error(QStringLiteral("%1 at position %2").arg(message).arg(position).toStdString()),
      position_(position), text_(QStringLiteral("%1 at position %2").arg(message).arg(position)) {}

namespace {

// Constant, Field and Component are leaves. Every other op takes its operands from Node::args in
// order.
enum class Op {
    Constant, Field, Component,
    Negate, Not, And, Or,
    Add, Subtract, Multiply, Divide, Mod,
    Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual,
    If, IsNull, Coalesce, Abs, Round, Trunc, Min, Max, Upper, Lower, Trim, Length, Copy,
    Today, Now, Year, Month, Day, DaysBetween, Format, FormatDate,
};

struct Function {
    const char* name;
    Op op;
    int minArgs, maxArgs; // maxArgs -1: any number
};

// parseCall finds a function here by case-insensitive name and checks the argument count against
// minArgs and maxArgs. Because of that check, Evaluator and KindChecker read args[0] up to
// args[maxArgs-1] without checking the size again.
const Function kFunctions[] = {
    {"if", Op::If, 3, 3},           {"isnull", Op::IsNull, 1, 1},     {"coalesce", Op::Coalesce, 1, -1},
    {"abs", Op::Abs, 1, 1},         {"round", Op::Round, 1, 2},       {"trunc", Op::Trunc, 1, 1},
    {"min", Op::Min, 1, -1},        {"max", Op::Max, 1, -1},          {"upper", Op::Upper, 1, 1},
    {"lower", Op::Lower, 1, 1},     {"trim", Op::Trim, 1, 1},         {"length", Op::Length, 1, 1},
    {"copy", Op::Copy, 3, 3},       {"today", Op::Today, 0, 0},       {"now", Op::Now, 0, 0},
    {"year", Op::Year, 1, 1},       {"month", Op::Month, 1, 1},       {"day", Op::Day, 1, 1},
    {"daysbetween", Op::DaysBetween, 2, 2}, {"format", Op::Format, 2, 2}, {"formatdate", Op::FormatDate, 2, 2},
};

// The words the reader takes as its own wherever they stand unquoted, functions aside.
const char* const kKeywords[] = {"true", "false", "null", "and", "or", "not", "mod"};

// Whether the reader takes `word`, unquoted, as one of its own words: it is never a name there.
bool isKeyword(const QString& word) {
    // Keywords are matched without regard to case, so "AND" and "Null" are keywords too.
    return std::any_of(std::begin(kKeywords), std::end(kKeywords), [&](const char* k) {
        return word.compare(QLatin1String(k), Qt::CaseInsensitive) == 0;
    });
}

} // namespace

QStringList Expression::functionNames() {
    QStringList names;
    for (const Function& f : kFunctions) names << QString::fromLatin1(f.name);
    return names;
}

// position is the 1-based character where the node's operator or first token begins, and it is
// what errors report. depth is set by make.
struct Expression::Node {
    Op op = Op::Constant;
    int position = 1;
    QVariant value; // Constant
    int slot = -1;  // Field, Component
    ValueKind kind = ValueKind::Unknown; // Field: what its values are
    int depth = 1;  // of the tree below and with this node
    std::vector<std::unique_ptr<Node>> args;
};

namespace {

using Node = Expression::Node;

enum class Tok { End, Number, Text, Name, LParen, RParen, Comma, Dot, Plus, Minus, Star, Slash, Eq, Ne, Lt, Le, Gt, Ge };

struct Token {
    Tok kind = Tok::End;
    int position = 1; // 1-based
    QString text;
    double number = 0;
    bool quoted = false; // a Name spelled "in quotes": never a keyword or a function
};

// Reads the quoted text that starts at `from` (on its opening quote), a doubled quote standing for
// one; returns where it ends (past its closing quote), -1 when it has none.
qsizetype readQuoted(const QString& text, qsizetype from, QChar quote, QString* value) {
    // A doubled quote inside stands for one quote; for example, 'it''s' gives it's. Reaching the
    // end of the text before a lone closing quote returns -1.
    for (qsizetype i = from + 1; i < text.size(); ++i) {
        if (text[i] != quote) {
            *value += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == quote) {
            *value += quote;
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

// This caps the depth of the whole tree, which Deeper does not count. For example, 1+1+…+1 with
// 300 pluses nests left to depth 301 and is refused.
constexpr int kMaxTreeDepth = 256;

class Parser {
public:
    // The constructor already reads the first token, so a bad first character throws from here.
    Parser(const QString& text, const ExpressionNames& names) : text_(text), names_(names) { advance(); }

    // Every token of the text, each with where it ends (past its last character); throws as parsing
    // would on a text that cannot be read.
    std::vector<std::pair<Token, qsizetype>> readTokens() {
        std::vector<std::pair<Token, qsizetype>> tokens;
        // advance leaves at_ just past the token it read, because whitespace is skipped only
        // before a token. So at_ paired with tok_ is that token's end.
        for (; tok_.kind != Tok::End; advance())
            tokens.emplace_back(tok_, at_);
        return tokens;
    }

    std::unique_ptr<Node> parseAll() {
        // A text that is empty or holds only spaces has End as its first token.
        if (tok_.kind == Tok::End) fail(tok_.position, QStringLiteral("The expression is empty"));
        auto root = parseOr();
        // Tokens left over after a whole expression are refused. For example, "1 2" fails with
        // Unexpected "2" at position 3.
        if (tok_.kind != Tok::End) fail(tok_.position, QStringLiteral("Unexpected \"%1\"").arg(tok_.text));
        return root;
    }

private:
    [[noreturn]] static void fail(int position, const QString& message) { throw ExpressionError(position, message); }

    void advance() {
        while (at_ < text_.size() && text_[at_].isSpace()) ++at_;
        tok_ = Token();
        tok_.position = int(at_) + 1;
        if (at_ >= text_.size()) return;
        const QChar c = text_[at_];
        // A number is digits with an optional fraction that needs a digit after the dot. "3."
        // reads as Number 3 followed by Dot, and ".5" as Dot followed by Number 5. There is no
        // sign or exponent, since minus is a prefix operator.
        if (c.isDigit()) {
            qsizetype end = at_;
            while (end < text_.size() && text_[end].isDigit()) ++end;
            if (end + 1 < text_.size() && text_[end] == u'.' && text_[end + 1].isDigit()) {
                ++end;
                while (end < text_.size() && text_[end].isDigit()) ++end;
            }
            tok_.kind = Tok::Number;
            tok_.text = text_.mid(at_, end - at_);
            tok_.number = tok_.text.toDouble();
            at_ = end;
            return;
        }
        if (c == u'\'' || c == u'"') {
            QString value;
            const qsizetype end = readQuoted(text_, at_, c, &value);
            if (end < 0)
                fail(tok_.position, c == u'"' ? QStringLiteral("The name has no closing quote")
                                              : QStringLiteral("The text has no closing quote"));
            // An empty quoted name is refused, while an empty text '' is allowed.
            if (c == u'"' && value.isEmpty()) fail(tok_.position, QStringLiteral("The quoted name is empty"));
            tok_.kind = c == u'"' ? Tok::Name : Tok::Text;
            tok_.quoted = c == u'"';
            tok_.text = value;
            at_ = end;
            return;
        }
        // isLetter also accepts letters outside ASCII. Those names are read here but are not plain
        // to isPlainName, so spelledName quotes them.
        if (c.isLetter() || c == u'_') {
            qsizetype end = at_;
            while (end < text_.size() && (text_[end].isLetterOrNumber() || text_[end] == u'_')) ++end;
            tok_.kind = Tok::Name;
            tok_.text = text_.mid(at_, end - at_);
            at_ = end;
            return;
        }
        // The two-character symbols are listed first, so "<=" is read as one Le token and not as
        // "<" followed by "=".
        const QString two = text_.mid(at_, 2);
        struct Sym {
            const char* text;
            Tok kind;
        };
        static const Sym symbols[] = {{"<>", Tok::Ne}, {"<=", Tok::Le}, {">=", Tok::Ge}, {"(", Tok::LParen},
                                      {")", Tok::RParen}, {",", Tok::Comma}, {".", Tok::Dot}, {"+", Tok::Plus},
                                      {"-", Tok::Minus}, {"*", Tok::Star}, {"/", Tok::Slash}, {"=", Tok::Eq},
                                      {"<", Tok::Lt}, {">", Tok::Gt}};
        for (const Sym& s : symbols) {
            const QLatin1String sym(s.text);
            if (QStringView(text_).mid(at_).startsWith(sym)) {
                tok_.kind = s.kind;
                tok_.text = sym;
                at_ += sym.size();
                return;
            }
        }
        // Any other character, for example "#", ends reading with an error.
        fail(tok_.position, QStringLiteral("Unexpected \"%1\"").arg(c));
    }

    bool isWord(const char* word) const {
        return tok_.kind == Tok::Name && !tok_.quoted && tok_.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    // Each level of parentheses, call or prefix operator goes one deeper.
    struct Deeper {
        Parser& p;
        // Only parentheses, calls and prefix operators recurse through the parser itself; a run of
        // binary operators loops instead, and make bounds how deep that makes the tree.
        Deeper(Parser& parser, int position) : p(parser) {
            if (++p.depth_ > Expression::kMaxNesting)
                fail(position, QStringLiteral("The expression is nested deeper than %1 levels").arg(Expression::kMaxNesting));
        }
        ~Deeper() { --p.depth_; }
    };

    // depth is 1 for a leaf and one more than the deepest argument otherwise. So a+b has depth 2,
    // and (a+b)*c has depth 3.
    static std::unique_ptr<Node> make(Op op, int position, std::vector<std::unique_ptr<Node>> args = {}) {
        auto n = std::make_unique<Node>();
        n->op = op;
        n->position = position;
        n->args = std::move(args);
        for (const auto& arg : n->args) n->depth = std::max(n->depth, arg->depth + 1);
        // A long run of operators nests without parentheses; evaluating it walks that deep.
        if (n->depth > kMaxTreeDepth)
            fail(position, QStringLiteral("The expression chains more than %1 operators").arg(kMaxTreeDepth));
        return n;
    }

    static std::unique_ptr<Node> binary(Op op, int position, std::unique_ptr<Node> a, std::unique_ptr<Node> b) {
        std::vector<std::unique_ptr<Node>> args;
        args.push_back(std::move(a));
        args.push_back(std::move(b));
        return make(op, position, std::move(args));
    }

    // Each level loops, so operators on the same level group to the left: a or b or c is (a or b)
    // or c.
    std::unique_ptr<Node> parseOr() {
        auto left = parseAnd();
        while (isWord("or")) {
            const int pos = tok_.position;
            advance();
            left = binary(Op::Or, pos, std::move(left), parseAnd());
        }
        return left;
    }

    std::unique_ptr<Node> parseAnd() {
        auto left = parseNot();
        while (isWord("and")) {
            const int pos = tok_.position;
            advance();
            left = binary(Op::And, pos, std::move(left), parseNot());
        }
        return left;
    }

    // not recurses into itself, so "not not x" is allowed, and not binds looser than comparisons:
    // not a = b is not (a = b).
    std::unique_ptr<Node> parseNot() {
        if (isWord("not")) {
            const int pos = tok_.position;
            const Deeper deeper(*this, pos);
            advance();
            std::vector<std::unique_ptr<Node>> args;
            args.push_back(parseNot());
            return make(Op::Not, pos, std::move(args));
        }
        return parseComparison();
    }

    // At most one comparison is read. In a < b < c, the second "<" is left over and parseAll
    // refuses it.
    std::unique_ptr<Node> parseComparison() {
        auto left = parseSum();
        Op op;
        switch (tok_.kind) {
        case Tok::Eq: op = Op::Equal; break;
        case Tok::Ne: op = Op::NotEqual; break;
        case Tok::Lt: op = Op::Less; break;
        case Tok::Le: op = Op::LessEqual; break;
        case Tok::Gt: op = Op::Greater; break;
        case Tok::Ge: op = Op::GreaterEqual; break;
        default: return left;
        }
        const int pos = tok_.position;
        advance();
        return binary(op, pos, std::move(left), parseSum());
    }

    std::unique_ptr<Node> parseSum() {
        auto left = parseProduct();
        while (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus) {
            const Op op = tok_.kind == Tok::Plus ? Op::Add : Op::Subtract;
            const int pos = tok_.position;
            advance();
            left = binary(op, pos, std::move(left), parseProduct());
        }
        return left;
    }

    // mod is a word but shares this level with * and /. So a * b mod c is (a * b) mod c.
    std::unique_ptr<Node> parseProduct() {
        auto left = parseUnary();
        for (;;) {
            Op op;
            if (tok_.kind == Tok::Star) op = Op::Multiply;
            else if (tok_.kind == Tok::Slash) op = Op::Divide;
            else if (isWord("mod")) op = Op::Mod;
            else return left;
            const int pos = tok_.position;
            advance();
            left = binary(op, pos, std::move(left), parseUnary());
        }
    }

    // Unary plus builds no node. Unary binds tighter than *, so -2*3 is (-2)*3, and --x negates
    // twice.
    std::unique_ptr<Node> parseUnary() {
        if (tok_.kind == Tok::Minus || tok_.kind == Tok::Plus) {
            const bool negate = tok_.kind == Tok::Minus;
            const int pos = tok_.position;
            const Deeper deeper(*this, pos);
            advance();
            auto operand = parseUnary();
            if (!negate) return operand;
            std::vector<std::unique_ptr<Node>> args;
            args.push_back(std::move(operand));
            return make(Op::Negate, pos, std::move(args));
        }
        return parsePrimary();
    }

    std::unique_ptr<Node> constant(int pos, QVariant value) {
        auto n = make(Op::Constant, pos);
        n->value = std::move(value);
        return n;
    }

    std::unique_ptr<Node> parsePrimary() {
        const Token t = tok_;
        switch (t.kind) {
        case Tok::Number: advance(); return constant(t.position, t.number);
        case Tok::Text: advance(); return constant(t.position, t.text);
        case Tok::LParen: {
            const Deeper deeper(*this, t.position);
            advance();
            auto inner = parseOr();
            if (tok_.kind != Tok::RParen) fail(tok_.position, QStringLiteral("\")\" expected"));
            advance();
            return inner;
        }
        case Tok::Name: break;
        case Tok::End: fail(t.position, QStringLiteral("The expression ends too soon"));
        default: fail(t.position, QStringLiteral("Unexpected \"%1\"").arg(t.text));
        }
        // The keywords are checked before any name lookup. true, false and null become constants,
        // while and, or, not and mod in this place are refused. Quoted names never match here,
        // because isWord skips quoted tokens.
        if (isWord("true")) return advance(), constant(t.position, true);
        if (isWord("false")) return advance(), constant(t.position, false);
        if (isWord("null")) return advance(), constant(t.position, QVariant());
        for (const char* reserved : kKeywords)
            if (isWord(reserved)) fail(t.position, QStringLiteral("Unexpected \"%1\"").arg(t.text));
        // The token after the name decides what the name is: "(" makes it a call, "." a pipeline's
        // field, and anything else a component.
        advance();
        if (tok_.kind == Tok::LParen) {
            // A quoted name is never a function, so "if"(…) is refused at its parenthesis.
            if (t.quoted) fail(tok_.position, QStringLiteral("Unexpected \"(\""));
            return parseCall(t);
        }
        if (tok_.kind == Tok::Dot) {
            advance();
            if (tok_.kind != Tok::Name) fail(tok_.position, QStringLiteral("A field name is expected after \"%1.\"").arg(t.text));
            const Token fieldName = tok_;
            advance();
            // A negative slot means that the names do not know the field. The field's kind is kept
            // for KindChecker.
            const int slot = names_.field(t.text, fieldName.text);
            if (slot < 0) fail(t.position, QStringLiteral("Unknown field %1.%2").arg(t.text, fieldName.text));
            auto n = make(Op::Field, t.position);
            n->slot = slot;
            n->kind = names_.fieldKind(t.text, fieldName.text);
            return n;
        }
        const int slot = names_.component(t.text);
        if (slot < 0) fail(t.position, QStringLiteral("Unknown name %1").arg(t.text));
        auto n = make(Op::Component, t.position);
        n->slot = slot;
        return n;
    }

    // An unknown function is reported at its name before its arguments are read.
    std::unique_ptr<Node> parseCall(const Token& name) {
        const Function* function = nullptr;
        for (const Function& f : kFunctions)
            if (name.text.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0) function = &f;
        if (!function) fail(name.position, QStringLiteral("Unknown function %1").arg(name.text));
        const Deeper deeper(*this, name.position);
        advance(); // (
        std::vector<std::unique_ptr<Node>> args;
        if (tok_.kind != Tok::RParen) {
            for (;;) {
                args.push_back(parseOr());
                if (tok_.kind != Tok::Comma) break;
                advance();
            }
        }
        if (tok_.kind != Tok::RParen) fail(tok_.position, QStringLiteral("\")\" or \",\" expected"));
        advance();
        const int count = int(args.size());
        // For example, round(1,2,3) gives "round takes 1 to 2 arguments, not 3", coalesce() gives
        // "coalesce takes 1 or more arguments, not 0", and if(a,b) gives "if takes 3 arguments,
        // not 2".
        if (count < function->minArgs || (function->maxArgs >= 0 && count > function->maxArgs))
            fail(name.position, QStringLiteral("%1 takes %2 arguments, not %3")
                                    .arg(name.text)
                                    .arg(function->minArgs == function->maxArgs
                                             ? QString::number(function->minArgs)
                                             : function->maxArgs < 0 ? QStringLiteral("%1 or more").arg(function->minArgs)
                                                                     : QStringLiteral("%1 to %2").arg(function->minArgs).arg(function->maxArgs))
                                    .arg(count));
        return make(function->op, name.position, std::move(args));
    }

    // Only a reference is kept, so the text must outlive the Parser. compile and renamedNames pass
    // text that stays alive for the whole parse.
    const QString& text_;
    const ExpressionNames& names_;
    qsizetype at_ = 0;
    Token tok_;
    int depth_ = 0;
};

} // namespace

// Only tokens are read here, so no name is looked up and NoNames is enough. A text that cannot be
// tokenized comes back unchanged. Keys of both maps are matched against the case-folded spelling
// of the name. A name followed by "." is looked up among pipelines and anything else among
// components; function names are never renamed.
QString renamedNames(const QString& text, const std::map<QString, QString>& pipelines,
                     const std::map<QString, QString>& components) {
    struct NoNames final : ExpressionNames {
        int field(const QString&, const QString&) const override { return -1; }
        int component(const QString&) const override { return -1; }
    };
    std::vector<std::pair<Token, qsizetype>> tokens;
    try {
        tokens = Parser(text, NoNames()).readTokens();
    } catch (const ExpressionError&) {
        return text;
    }
    const auto next = [&](size_t i) { return i + 1 < tokens.size() ? tokens[i + 1].first.kind : Tok::End; };
    std::vector<std::pair<size_t, QString>> renamed; // the token, its new spelling
    for (size_t i = 0; i < tokens.size(); ++i) {
        // A keyword unquoted is the reader's word, whatever a thing was once named: only "null"
        // in quotes names a component called null.
        const Token& token = tokens[i].first;
        // A name followed by "(" is a function call and is skipped.
        if (token.kind != Tok::Name || next(i) == Tok::LParen || (!token.quoted && isKeyword(token.text)))
            continue;
        const bool pipeline = next(i) == Tok::Dot;
        const std::map<QString, QString>& names = pipeline ? pipelines : components;
        if (const auto it = names.find(tokens[i].first.text.toCaseFolded()); it != names.end())
            renamed.emplace_back(i, spelledName(it->second));
        // Skipping two tokens passes the dot and the field name, so the field name is never
        // renamed as if it were a component.
        if (pipeline) i += 2; // the field's name is no component's
    }
    QString result = text;
    // Replacements are made from the last token back to the first, so each change leaves the
    // offsets of the tokens before it valid.
    for (auto it = renamed.rbegin(); it != renamed.rend(); ++it) {
        const auto& [token, end] = tokens[it->first];
        // For a quoted name, the token starts at its opening quote and ends past its closing
        // quote, so the quotes are replaced together with the name.
        result.replace(token.position - 1, end - (token.position - 1), it->second);
    }
    return result;
}

// Plain means ASCII letters, digits and underscore, not starting with a digit. Such a name can be
// written without quotes.
bool isPlainName(const QString& name) {
    if (name.isEmpty() || name[0].isDigit()) return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    });
}

// For example, Order "A" is spelled "Order ""A""", and null is spelled "null", so the reader takes
// it as a name and not as the keyword.
QString spelledName(const QString& name) {
    // A keyword unquoted would be read as the keyword.
    if (isPlainName(name) && !isKeyword(name)) return name;
    return u'"' + QString(name).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

// This takes a plain name, or exactly one quoted name with nothing after it. For example, "a"b
// gives an empty string, because readQuoted stops before b.
QString nameFromSpelling(const QString& spelling) {
    if (isPlainName(spelling)) return spelling;
    if (!spelling.startsWith(u'"')) return {};
    QString name;
    return readQuoted(spelling, 0, u'"', &name) == spelling.size() ? name : QString();
}

// True for the keywords and every function name, compared without regard to case.
bool isExpressionWord(const QString& name) {
    const auto is = [&](const char* word) { return name.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; };
    return isKeyword(name) || std::any_of(std::begin(kFunctions), std::end(kFunctions),
                                          [&](const Function& f) { return is(f.name); });
}

namespace {

// ---- Evaluation ----

enum class Kind { Null, Number, Text, Bool, Date, DateTime, Other };

// An invalid or null QVariant is Null. All integer types and float count as Number. Any other
// type, such as QTime, is Other, which every operation that needs a kind refuses.
Kind kindOf(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return Kind::Null;
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::Long:
        return Kind::Number;
    case QMetaType::QString: return Kind::Text;
    case QMetaType::Bool: return Kind::Bool;
    case QMetaType::QDate: return Kind::Date;
    case QMetaType::QDateTime: return Kind::DateTime;
    default: return Kind::Other;
    }
}

// Whole numbers of fields read as the numbers they are; one kind of number keeps the rules short.
QVariant normal(const QVariant& v) {
    // For example, an int 7 becomes the double 7.0, so that arithmetic and compare only deal with
    // doubles. Constants from the parser are already doubles.
    return kindOf(v) == Kind::Number && v.typeId() != QMetaType::Double ? QVariant(v.toDouble()) : v;
}

// A result that is not finite becomes null. For example, 1e308 * 10 gives null and not infinity.
QVariant number(double value) {
    if (!std::isfinite(value)) return {};
    return value;
}

class Evaluator {
public:
    explicit Evaluator(const ExpressionValues& values) : values_(values) {}

    // This recurses once per tree level, and kMaxTreeDepth bounds how deep that goes.
    QVariant eval(const Node& n) const {
        switch (n.op) {
        case Op::Constant: return n.value;
        case Op::Field: return normal(values_.field(n.slot));
        case Op::Component: return normal(values_.component(n.slot));
        case Op::Negate: {
            const QVariant a = eval(*n.args[0]);
            if (kindOf(a) == Kind::Null) return {};
            return number(-toNumber(a, n));
        }
        // truth takes null as false, so not null is true.
        case Op::Not: return !truth(eval(*n.args[0]), n);
        // The C++ && and || stop early, so when the left side decides, the right side is not
        // evaluated and cannot throw. For example, false and (1 = 'a') is false.
        case Op::And: return truth(eval(*n.args[0]), n) && truth(eval(*n.args[1]), n);
        case Op::Or: return truth(eval(*n.args[0]), n) || truth(eval(*n.args[1]), n);
        case Op::Add: {
            const QVariant a = eval(*n.args[0]), b = eval(*n.args[1]);
            // A null on either side gives null. Two texts are joined. A text with a number throws
            // "A number is needed here".
            if (kindOf(a) == Kind::Null || kindOf(b) == Kind::Null) return {};
            if (kindOf(a) == Kind::Text && kindOf(b) == Kind::Text) return a.toString() + b.toString();
            return number(toNumber(a, n) + toNumber(b, n));
        }
        case Op::Subtract: case Op::Multiply: case Op::Divide: case Op::Mod: {
            const QVariant a = eval(*n.args[0]), b = eval(*n.args[1]);
            if (kindOf(a) == Kind::Null || kindOf(b) == Kind::Null) return {};
            const double x = toNumber(a, n), y = toNumber(b, n);
            if (n.op == Op::Subtract) return number(x - y);
            if (n.op == Op::Multiply) return number(x * y);
            // Dividing or taking mod by zero gives null instead of an infinite or NaN result.
            if (y == 0) return {};
            return number(n.op == Op::Divide ? x / y : std::fmod(x, y));
        }
        case Op::Equal: case Op::NotEqual: case Op::Less: case Op::LessEqual: case Op::Greater:
        case Op::GreaterEqual: {
            const QVariant a = eval(*n.args[0]), b = eval(*n.args[1]);
            // Any comparison with a null is false, including null = null and null <> 1.
            if (kindOf(a) == Kind::Null || kindOf(b) == Kind::Null) return false;
            const int c = compare(a, b, n);
            switch (n.op) {
            case Op::Equal: return c == 0;
            case Op::NotEqual: return c != 0;
            case Op::Less: return c < 0;
            case Op::LessEqual: return c <= 0;
            case Op::Greater: return c > 0;
            default: return c >= 0;
            }
        }
        // Only the chosen branch is evaluated. A null condition chooses the else branch.
        case Op::If: return truth(eval(*n.args[0]), n) ? eval(*n.args[1]) : eval(*n.args[2]);
        case Op::IsNull: return kindOf(eval(*n.args[0])) == Kind::Null;
        // The arguments are evaluated from left to right, and evaluation stops at the first one
        // that is not null.
        case Op::Coalesce:
            for (const auto& arg : n.args) {
                QVariant v = eval(*arg);
                if (kindOf(v) != Kind::Null) return v;
            }
            return {};
        case Op::Abs: return numeric(n, [](double x) { return std::fabs(x); });
        case Op::Trunc: return numeric(n, [](double x) { return std::trunc(x); });
        // The decimals argument is evaluated and range-checked before the value is tested for
        // null. For example, round(1234, -2) divides by the step 100 to get 12.34, rounds that to
        // 12, and gives 1200.
        case Op::Round: {
            const QVariant a = eval(*n.args[0]);
            double decimals = 0;
            if (n.args.size() > 1) {
                const QVariant d = eval(*n.args[1]);
                if (kindOf(d) == Kind::Null) return {};
                decimals = std::trunc(toNumber(d, n));
                if (decimals < -15 || decimals > 15) throw ExpressionError(n.position, QStringLiteral("round takes 0 to 15 decimals"));
            }
            if (kindOf(a) == Kind::Null) return {};
            // On 15 significant digits first, as the pictures round: 2.675 is 2.68, not 2.67.
            auto on15 = [](double v) { return QString::number(v, 'g', 15).toDouble(); };
            const double x = toNumber(a, n);
            if (decimals < 0) {
                const double step = std::pow(10.0, -decimals);
                return number(std::round(on15(x / step)) * step);
            }
            const double scale = std::pow(10.0, decimals);
            return number(std::round(on15(x * scale)) / scale);
        }
        // Nulls are skipped, and if every argument is null the result is null. On a tie the first
        // value is kept. Two non-null values of different kinds throw in compare.
        case Op::Min: case Op::Max: {
            QVariant best;
            for (const auto& arg : n.args) {
                QVariant v = eval(*arg);
                if (kindOf(v) == Kind::Null) continue;
                if (kindOf(best) == Kind::Null) {
                    best = v;
                    continue;
                }
                const int c = compare(v, best, n);
                if (n.op == Op::Min ? c < 0 : c > 0) best = v;
            }
            return best;
        }
        case Op::Upper: return textual(n, [](const QString& s) { return QVariant(s.toUpper()); });
        case Op::Lower: return textual(n, [](const QString& s) { return QVariant(s.toLower()); });
        case Op::Trim: return textual(n, [](const QString& s) { return QVariant(s.trimmed()); });
        // The length counts UTF-16 code units, as QString::size does.
        case Op::Length: return textual(n, [](const QString& s) { return QVariant(double(s.size())); });
        // The start is 1-based and never below 1, and the count is never below 0. For example,
        // copy('abcdef', 0, 3) gives "abc" and copy('abc', 5, 1) gives "". Limiting the count to
        // the text's size keeps a huge count within qsizetype before mid is called.
        case Op::Copy: {
            const QVariant s = eval(*n.args[0]), from = eval(*n.args[1]), count = eval(*n.args[2]);
            if (kindOf(s) == Kind::Null || kindOf(from) == Kind::Null || kindOf(count) == Kind::Null) return {};
            const QString text = toText(s, n);
            const double start = std::max(1.0, std::trunc(toNumber(from, n)));
            const double length = std::max(0.0, std::trunc(toNumber(count, n)));
            if (start > double(text.size())) return QString();
            return text.mid(qsizetype(start) - 1, qsizetype(std::min(length, double(text.size()))));
        }
        // Both take the print time from the values, so every use within one run of values gives
        // the same moment.
        case Op::Today: return values_.printTime().date();
        case Op::Now: return values_.printTime();
        case Op::Year: case Op::Month: case Op::Day: {
            const QVariant a = eval(*n.args[0]);
            if (kindOf(a) == Kind::Null) return {};
            const QDate d = toDate(a, n);
            return double(n.op == Op::Year ? d.year() : n.op == Op::Month ? d.month() : d.day());
        }
        case Op::DaysBetween: {
            const QVariant a = eval(*n.args[0]), b = eval(*n.args[1]);
            if (kindOf(a) == Kind::Null || kindOf(b) == Kind::Null) return {};
            // The result is positive when the second date is later: daysBetween(d1, d2) is d2
            // minus d1 in days.
            return double(toDate(a, n).daysTo(toDate(b, n)));
        }
        case Op::Format: {
            const QVariant a = eval(*n.args[0]), picture = eval(*n.args[1]);
            if (kindOf(a) == Kind::Null) return {};
            // The picture must be a text; a null picture throws, because toText refuses null.
            return pelmo::ui::Formats::number(toNumber(a, n), toText(picture, n));
        }
        case Op::FormatDate: {
            const QVariant a = eval(*n.args[0]), picture = eval(*n.args[1]);
            if (kindOf(a) == Kind::Null) return {};
            const QString p = toText(picture, n);
            if (kindOf(a) == Kind::Date) return pelmo::ui::Formats::date(a.toDate(), p);
            if (kindOf(a) == Kind::DateTime) return pelmo::ui::Formats::dateTime(a.toDateTime(), p);
            throw ExpressionError(n.position, QStringLiteral("formatDate needs a date"));
        }
        }
        return {};
    }

private:
    template <typename F> QVariant numeric(const Node& n, F f) const {
        const QVariant a = eval(*n.args[0]);
        if (kindOf(a) == Kind::Null) return {};
        return number(f(toNumber(a, n)));
    }

    template <typename F> QVariant textual(const Node& n, F f) const {
        const QVariant a = eval(*n.args[0]);
        if (kindOf(a) == Kind::Null) return {};
        return f(toText(a, n));
    }

    // None of these converts between kinds. Anything other than the wanted kind throws at the
    // node's position.
    static double toNumber(const QVariant& v, const Node& n) {
        if (kindOf(v) != Kind::Number) throw ExpressionError(n.position, QStringLiteral("A number is needed here"));
        return v.toDouble();
    }

    static QString toText(const QVariant& v, const Node& n) {
        if (kindOf(v) != Kind::Text) throw ExpressionError(n.position, QStringLiteral("A text is needed here"));
        return v.toString();
    }

    static QDate toDate(const QVariant& v, const Node& n) {
        if (kindOf(v) == Kind::Date) return v.toDate();
        if (kindOf(v) == Kind::DateTime) return v.toDateTime().date();
        throw ExpressionError(n.position, QStringLiteral("A date is needed here"));
    }

    static bool truth(const QVariant& v, const Node& n) {
        const Kind k = kindOf(v);
        if (k == Kind::Null) return false;
        if (k != Kind::Bool) throw ExpressionError(n.position, QStringLiteral("true or false is needed here"));
        return v.toBool();
    }

    // Texts compare by QString::compare, which respects case. false sorts before true. A Date
    // counts as midnight UTC of its day. A date-time counts by its own date and time of day, as
    // Julian day × 86400000 + milliseconds of the day. For example, a date and a date-time at
    // 00:00 of the same day compare equal.
    static int compare(const QVariant& a, const QVariant& b, const Node& n) {
        const Kind ka = kindOf(a), kb = kindOf(b);
        if (ka == Kind::Number && kb == Kind::Number) {
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        if (ka == Kind::Text && kb == Kind::Text) return a.toString().compare(b.toString());
        if (ka == Kind::Bool && kb == Kind::Bool) return int(a.toBool()) - int(b.toBool());
        const bool da = ka == Kind::Date || ka == Kind::DateTime, db = kb == Kind::Date || kb == Kind::DateTime;
        if (da && db) {
            const QDateTime x = ka == Kind::Date ? a.toDate().startOfDay(Qt::UTC) : a.toDateTime();
            const QDateTime y = kb == Kind::Date ? b.toDate().startOfDay(Qt::UTC) : b.toDateTime();
            const qint64 xs = x.date().toJulianDay() * 86400000LL + x.time().msecsSinceStartOfDay();
            const qint64 ys = y.date().toJulianDay() * 86400000LL + y.time().msecsSinceStartOfDay();
            return xs < ys ? -1 : xs > ys ? 1 : 0;
        }
        throw ExpressionError(n.position, QStringLiteral("These values cannot be compared"));
    }

    const ExpressionValues& values_;
};

// ---- Checking kinds ----

// What running would refuse whatever the rows hold: a value of the wrong kind where the kinds are
// known, and a part made of constants alone that cannot be worked out. The messages are those
// running gives, at the same positions.
class KindChecker {
public:
    // `inConstant`: the node lies in a part of constants worked out already.
    ValueKind check(const Node& n, bool inConstant = false) const {
        // A part made only of constants is evaluated once here, so a failure such as round(1, 20)
        // or 1 + 'a' is raised at compile time. Its subtrees are then checked with inConstant set,
        // so they are not evaluated again.
        const bool workedOut = !inConstant && constant(n);
        if (workedOut) Evaluator(none_).eval(n);
        std::vector<ValueKind> a;
        for (const auto& arg : n.args)
            a.push_back(check(*arg, inConstant || workedOut));
        switch (n.op) {
        case Op::Constant:
            return valueKind(n.value);
        case Op::Field:
            return n.kind;
        case Op::Component:
            return ValueKind::Unknown;
        case Op::Negate:
        case Op::Abs:
        case Op::Trunc:
            return need(n, a, ValueKind::Number);
        case Op::Not:
        case Op::And:
        case Op::Or:
            return need(n, a, ValueKind::Logical);
        case Op::Add:
            // If both sides are known to be text, the result is text.
            if (a[0] == ValueKind::Text && a[1] == ValueKind::Text) return ValueKind::Text;
            // A text joins only a text; anything else adds as numbers.
            for (size_t i = 0; i < 2; ++i)
                if (a[i] == ValueKind::Logical || a[i] == ValueKind::Date ||
                    (a[i] == ValueKind::Text && a[1 - i] == ValueKind::Number))
                    fail(n, QStringLiteral("A number is needed here"));
            // Text with Unknown may join or may throw, so the result is Unknown. Number with
            // Unknown adds as numbers.
            return a[0] == ValueKind::Text || a[1] == ValueKind::Text       ? ValueKind::Unknown
                   : a[0] == ValueKind::Number || a[1] == ValueKind::Number ? ValueKind::Number
                                                                            : ValueKind::Unknown;
        case Op::Subtract:
        case Op::Multiply:
        case Op::Divide:
        case Op::Mod:
            return need(n, a, ValueKind::Number);
        case Op::Equal:
        case Op::NotEqual:
        case Op::Less:
        case Op::LessEqual:
        case Op::Greater:
        case Op::GreaterEqual:
            // Only the check matters here: two different known kinds cannot be compared. A
            // comparison always gives a logical value.
            common(n, a, true);
            return ValueKind::Logical;
        case Op::If:
            need(n, {a[0]}, ValueKind::Logical);
            // If both branches share a kind, that is the result; otherwise it is Unknown.
            return common(n, {a[1], a[2]}, false);
        case Op::IsNull:
            return ValueKind::Logical;
        case Op::Coalesce:
            return common(n, a, false);
        case Op::Round:
            need(n, a, ValueKind::Number);
            // A constant decimals argument is checked here for the range that running would
            // enforce. Decimals that are not constant are left for running to check.
            if (n.args.size() > 1 && constant(*n.args[1])) {
                const QVariant d = Evaluator(none_).eval(*n.args[1]);
                // A null decimals argument counts as 0, which passes; running gives null there.
                const double decimals = d.isValid() ? std::trunc(d.toDouble()) : 0;
                if (decimals < -15 || decimals > 15) fail(n, QStringLiteral("round takes 0 to 15 decimals"));
            }
            return ValueKind::Number;
        case Op::Min:
        case Op::Max:
            return common(n, a, true);
        case Op::Upper:
        case Op::Lower:
        case Op::Trim:
            return need(n, a, ValueKind::Text);
        case Op::Length:
            need(n, a, ValueKind::Text);
            return ValueKind::Number;
        case Op::Copy:
            need(n, {a[0]}, ValueKind::Text);
            need(n, {a[1], a[2]}, ValueKind::Number);
            return ValueKind::Text;
        case Op::Today:
        case Op::Now:
            return ValueKind::Date;
        case Op::Year:
        case Op::Month:
        case Op::Day:
        case Op::DaysBetween:
            need(n, a, ValueKind::Date);
            return ValueKind::Number;
        case Op::Format:
            need(n, {a[0]}, ValueKind::Number);
            need(n, {a[1]}, ValueKind::Text);
            return ValueKind::Text;
        case Op::FormatDate:
            // An Unknown kind passes, because running only finds out then whether the value is a
            // date.
            if (a[0] != ValueKind::Unknown && a[0] != ValueKind::Date)
                fail(n, QStringLiteral("formatDate needs a date"));
            need(n, {a[1]}, ValueKind::Text);
            return ValueKind::Text;
        }
        return ValueKind::Unknown;
    }

private:
    // Reads nothing: a part of constants alone asks for no value.
    class NoValues : public ExpressionValues {
    public:
        QVariant field(int) const override { return {}; }
        QVariant component(int) const override { return {}; }
    };

    [[noreturn]] static void fail(const Node& n, const QString& message) {
        throw ExpressionError(n.position, message);
    }

    static ValueKind valueKind(const QVariant& v) {
        switch (kindOf(v)) {
        case Kind::Number:
            return ValueKind::Number;
        case Kind::Text:
            return ValueKind::Text;
        case Kind::Bool:
            return ValueKind::Logical;
        case Kind::Date:
        case Kind::DateTime:
            return ValueKind::Date;
        default:
            return ValueKind::Unknown;
        }
    }

    // Whether the node's value is the same on every row and at every time.
    static bool constant(const Node& n) {
        // Fields and components change from row to row, and Today and Now change over time. This
        // is also why the NoValues reader is never asked for a print time.
        if (n.op == Op::Field || n.op == Op::Component || n.op == Op::Today || n.op == Op::Now) return false;
        return std::all_of(n.args.begin(), n.args.end(), [](const auto& arg) { return constant(*arg); });
    }

    // Every argument of a known kind is of `wanted`, as running asks of them.
    static ValueKind need(const Node& n, const std::vector<ValueKind>& args, ValueKind wanted) {
        // An argument of Unknown kind always passes. Only a known kind that differs from the
        // wanted one fails, with the message that running would give.
        static const std::map<ValueKind, QString> messages{
            {ValueKind::Number, QStringLiteral("A number is needed here")},
            {ValueKind::Text, QStringLiteral("A text is needed here")},
            {ValueKind::Date, QStringLiteral("A date is needed here")},
            {ValueKind::Logical, QStringLiteral("true or false is needed here")}};
        for (ValueKind k : args)
            if (k != ValueKind::Unknown && k != wanted) fail(n, messages.at(wanted));
        return wanted;
    }

    // The kind the arguments share, Unknown when they do not; `compared` when running compares
    // them, so that two known kinds that differ cannot be.
    static ValueKind common(const Node& n, const std::vector<ValueKind>& args, bool compared) {
        // For example, (Number, Number) gives Number and (Number, Unknown) gives Unknown. (Number,
        // Text) fails when the values are compared and gives Unknown otherwise.
        ValueKind shared = ValueKind::Unknown;
        bool mixed = false;
        for (ValueKind k : args) {
            if (k == ValueKind::Unknown) {
                mixed = true;
                continue;
            }
            if (shared != ValueKind::Unknown && shared != k) {
                if (compared) fail(n, QStringLiteral("These values cannot be compared"));
                return ValueKind::Unknown;
            }
            shared = k;
        }
        return mixed ? ValueKind::Unknown : shared;
    }

    NoValues none_;
};

} // namespace

Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

// The length is checked before parsing, and that error is reported one past the limit. A throw
// from parsing or kind checking leaves no Expression behind.
Expression Expression::compile(const QString& text, const ExpressionNames& names) {
    if (text.size() > kMaxLength)
        throw ExpressionError(kMaxLength + 1, QStringLiteral("The expression is longer than %1 characters").arg(kMaxLength));
    Expression e;
    e.root_ = Parser(text, names).parseAll();
    KindChecker().check(*e.root_);
    return e;
}

QVariant Expression::evaluate(const ExpressionValues& values) const {
    // An Expression that was never compiled has no root and gives null.
    if (!root_) return {};
    return Evaluator(values).eval(*root_);
}

} // namespace report
