/*
 * Checks report::Expression by compiling a text against an ExpressionNames resolver and evaluating
 * the result against ExpressionValues. Row plays both parts, so the slot numbers that compiling
 * hands out are the slots that evaluating reads. Most tests are tables of cases: one compares
 * results with expected values, and the others expect an ExpressionError whose position and text
 * name the fault, raised at compile or, where value kinds are only known when run, at evaluate.
 * The last two tests cover quoted names, spelledName with nameFromSpelling, and renamedNames.
 */
#include "platform/report/expression.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Two pipelines' fields and two variables, with fixed values for every row.
class Row : public ExpressionNames, public ExpressionValues {
public:
    // Resolves a name to the slot that field(int) later reads. The pipeline must be Meals and the
    // field one of the listed names, both matched without regard to case, so "meals.protein_g"
    // finds slot 0. Anything else gives -1, which compiling reports as an unknown field.
    int field(const QString& pipeline, const QString& field) const override {
        if (pipeline.compare("Meals", Qt::CaseInsensitive) != 0) return -1;
        // A name's index in this list is its slot: Protein_g is 0, Day is 3 and Zero is 5,
        // matching the cases of field(int) below.
        const QStringList fields{"Protein_g", "Fat_g", "Food", "Day", "Missing", "Zero"};
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].compare(field, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    // Only Total resolves, to slot 0; any other bare name gives -1, which compiling reports as an
    // unknown name, as with "1 + Nobody".
    int component(const QString& name) const override {
        return name.compare("Total", Qt::CaseInsensitive) == 0 ? 0 : -1;
    }
    // Missing (slot 4) yields an invalid QVariant, read as null. Zero (slot 5) falls to the
    // default 0.0 and drives the division-by-zero cases.
    QVariant field(int slot) const override {
        switch (slot) {
        case 0: return 60; // an integer field reads as a number
        case 1: return 20.0;
        case 2: return QString("Oat bran");
        case 3: return QDate(2024, 3, 9);
        case 4: return QVariant();
        default: return 0.0;
        }
    }
    QVariant component(int) const override { return 620.0; }
    // This is one day after Meals.Day, at 14:05 UTC. The cases daysBetween(Meals.Day, today()) = 1
    // and formatDate(now(), 'h:nn ampm') = "2:05 PM" rely on today() and now() reading this time.
    QDateTime printTime() const override { return QDateTime(QDate(2024, 3, 10), QTime(14, 5), Qt::UTC); }
};

// Compiles and evaluates against the same Row, so each slot resolved when compiling is read back
// when evaluating; an ExpressionError from either step reaches the caller.
QVariant run(const QString& text) {
    const Row row;
    return Expression::compile(text, row).evaluate(row);
}

} // namespace

TEST(Expression, EvaluatesTheCasesOfTheTable) {
    struct Case {
        const char* text;
        QVariant expected; // invalid: null
    };
    // Worked examples: "Meals.Protein_g * 4 + Meals.Fat_g * 9" is 60 x 4 + 20 x 9 = 420, and "7
    // mod 3 + 10 / 4" is 1 + 2.5 = 3.5, so / does not truncate. copy takes a 1-based start and a
    // length, so copy('Oat bran', 5, 3) is "bra" and a start past the end gives empty text. With a
    // null operand, both = and <> give false.
    const Case cases[] = {
        // Precedence and arithmetic
        {"1 + 2 * 3", 7.0},
        {"(1 + 2) * 3", 9.0},
        {"-2 * -3", 6.0},
        {"7 mod 3 + 10 / 4", 3.5},
        {"1 + 2 = 3 and not 2 > 3", true},
        {"false or 1 < 2 and 2 < 1", false},
        {"Meals.Protein_g * 4 + Meals.Fat_g * 9", 420.0},
        {"Total / 2", 310.0},
        {"meals.protein_g", 60.0},
        // Null and division by zero give null, never NaN
        {"Meals.Missing + 1", QVariant()},
        {"Meals.Missing * 0", QVariant()},
        {"1 / 0", QVariant()},
        {"5 mod Meals.Zero", QVariant()},
        {"Meals.Protein_g / Meals.Zero * 100", QVariant()},
        {"-Meals.Missing", QVariant()},
        {"Meals.Missing = null", false},
        {"Meals.Missing <> 1", false},
        {"not (Meals.Missing = 1)", true},
        {"isnull(Meals.Missing)", true},
        {"coalesce(Meals.Missing, null, 4)", 4.0},
        {"if(Meals.Missing > 1, 'big', 'small')", QString("small")},
        {"min(3, Meals.Missing, 2)", 2.0},
        {"max(Meals.Missing)", QVariant()},
        // Text
        {"'it''s ' + upper(Meals.Food)", QString("it's OAT BRAN")},
        {"copy(Meals.Food, 5, 3)", QString("bra")},
        {"copy('abc', 3, 10)", QString("c")},
        {"copy('abc', 4, 1)", QString("")},
        {"length(trim('  ab  ')) + length('')", 2.0},
        {"lower('ABC') = 'abc'", true},
        {"'a' < 'b'", true},
        // Numbers
        {"abs(-2.5) + trunc(-1.7)", 1.5},
        {"round(2.5) + round(-2.5)", 0.0},
        {"round(2.675, 2)", 2.68},
        {"round(1234, -2)", 1200.0},
        {"format(1234.5, '#,0.00')", QString("1,234.50")},
        {"format(38.709677, '0.00 %')", QString("38.71 %")},
        {"format(Meals.Missing, '0.00')", QVariant()},
        // Dates
        {"year(Meals.Day) * 10000 + month(Meals.Day) * 100 + day(Meals.Day)", 20240309.0},
        {"daysBetween(Meals.Day, today())", 1.0},
        {"daysBetween(today(), Meals.Day)", -1.0},
        {"Meals.Day < now()", true},
        {"formatDate(Meals.Day, 'ddd, yyyy-mmm-dd')", QString("Sat, 2024-Mar-09")},
        {"formatDate(now(), 'h:nn ampm')", QString("2:05 PM")},
        // Keywords ignore case
        {"TRUE AND Not FALSE", true},
        {"IF(1 = 1, NULL, 2)", QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QVariant got = run(c.text);
        if (!c.expected.isValid()) {
            EXPECT_FALSE(got.isValid()) << got.toString().toStdString();
        } else if (c.expected.typeId() == QMetaType::Double) {
            ASSERT_EQ(got.typeId(), QMetaType::Double) << got.toString().toStdString();
            EXPECT_NEAR(got.toDouble(), c.expected.toDouble(), 1e-9);
        } else {
            EXPECT_EQ(got, c.expected) << got.toString().toStdString();
        }
    }
}

// Each text must be refused at compile with an ExpressionError whose 1-based position and text
// name the fault.
TEST(Expression, FaultsNameTheirPosition) {
    struct Case {
        QString text;
        int position;
        const char* says;
    };
    // A position may lie one past the end: "1 +" has 3 characters and fails at 4, and "(1 + 2"
    // fails at 7. Nesting stops at 64 for parentheses and unary minus alike: 64 compile, and the
    // 65th is refused at its own place. An empty text marks a case that must compile, and position
    // 0 leaves the position unchecked.
    const Case cases[] = {
        {"", 1, "empty"},
        {"1 +", 4, "ends too soon"},
        {"(1 + 2", 7, "\")\" expected"},
        {"2 * Meals.Nope", 5, "Unknown field Meals.Nope"},
        {"Other.Protein_g", 1, "Unknown field"},
        {"1 + Nobody", 5, "Unknown name Nobody"},
        {"frobnicate(1)", 1, "Unknown function"},
        {"round(1, 2, 3)", 1, "takes 1 to 2 arguments, not 3"},
        {"'open", 1, "no closing quote"},
        {"1 # 2", 3, "Unexpected \"#\""},
        {"1 2", 3, "Unexpected \"2\""},
        {"1 + and", 5, "Unexpected \"and\""},
        {QString(Expression::kMaxLength + 1, u'1'), Expression::kMaxLength + 1, "longer than 4000"},
        {QString(64, u'(') + "1" + QString(64, u')'), 1, ""},
        {QString(65, u'(') + "1" + QString(65, u')'), 65, "deeper than 64"},
        {QString(65, u'-') + "1", 65, "deeper than 64"},
        {"1" + QString(" + 1").repeated(300), 0, "more than 256 operators"},
    };
    const Row row;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString());
        if (QString(c.says).isEmpty()) {
            EXPECT_NO_THROW(Expression::compile(c.text, row));
            continue;
        }
        try {
            Expression::compile(c.text, row);
            ADD_FAILURE() << "compiled";
        } catch (const ExpressionError& e) {
            // Position 0 skips the exact place, but the text must still name whatever position the
            // error reports.
            if (c.position > 0) {
                EXPECT_EQ(e.position(), c.position) << e.text().toStdString();
            }
            EXPECT_TRUE(e.text().contains(c.says)) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QStringLiteral("at position %1").arg(e.position())));
        }
    }
}

// Each case must fail twice with the same text: once when evaluated against Row, whose fields have
// no declared kind, and once when compiled against KnownKinds, which declares them.
TEST(Expression, ValuesOfTheWrongKindFailAtTheirOperator) {
    // Where the kinds are known (constants, fields whose data set settles them) compiling finds the
    // fault; where they are not, running does; at the same place, in the same words.
    class KnownKinds : public Row {
    public:
        // Declares the kinds that compiling may check. Missing and Zero stay Unknown, so faults on
        // them show only when run.
        ValueKind fieldKind(const QString&, const QString& field) const override {
            const QStringList numbers{"Protein_g", "Fat_g"};
            if (numbers.contains(field, Qt::CaseInsensitive)) return ValueKind::Number;
            if (field.compare("Food", Qt::CaseInsensitive) == 0) return ValueKind::Text;
            if (field.compare("Day", Qt::CaseInsensitive) == 0) return ValueKind::Date;
            return ValueKind::Unknown;
        }
    };
    struct Case {
        const char* text;
        int position;
        const char* says;
    };
    // An operator's fault sits at the operator: the '*' of "Meals.Food * 2" is the 12th character
    // and the '=' of "Meals.Day = 'a'" the 11th. A fault in a function's arguments sits at the
    // first character of the function name.
    const Case cases[] = {
        {"1 + Meals.Food", 3, "A number is needed here"},
        {"Meals.Food * 2", 12, "A number is needed here"},
        {"upper(3)", 1, "A text is needed here"},
        {"upper(Meals.Fat_g)", 1, "A text is needed here"},
        {"1 = 'a'", 3, "These values cannot be compared"},
        {"Meals.Day = 'a'", 11, "These values cannot be compared"},
        {"max(Meals.Food, Meals.Fat_g)", 1, "These values cannot be compared"},
        {"1 and true", 3, "true or false is needed here"},
        {"if(Meals.Food, 1, 2)", 1, "true or false is needed here"},
        {"year('2024')", 1, "A date is needed here"},
        {"daysBetween(Meals.Day, Meals.Food)", 1, "A date is needed here"},
        {"formatDate(Meals.Protein_g, 'yyyy')", 1, "formatDate needs a date"},
        {"round(Meals.Fat_g, 20)", 1, "round takes 0 to 15 decimals"},
        {"round(Meals.Fat_g, -(8 * 2))", 1, "round takes 0 to 15 decimals"},
    };
    const Row unknown;
    const KnownKinds known;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The whole message must match exactly, as "<says> at position <n>", in both paths.
        const QString says = QStringLiteral("%1 at position %2").arg(c.says).arg(c.position);
        try {
            Expression::compile(c.text, unknown).evaluate(unknown);
            ADD_FAILURE() << "evaluated";
        } catch (const ExpressionError& error) {
            EXPECT_EQ(error.text(), says);
        }
        try {
            Expression::compile(c.text, known);
            ADD_FAILURE() << "compiled";
        } catch (const ExpressionError& error) {
            EXPECT_EQ(error.text(), says);
        }
    }
    // What may hold either kind, or holds the one needed, compiles.
    for (const char* text :
         {"Meals.Food + ' bran'", "if(isnull(Meals.Missing), 0, Meals.Protein_g) * 2",
          "round(Meals.Fat_g * 4.2, 15)", "Total * Meals.Fat_g", "Meals.Missing + 1",
          "coalesce(Meals.Food, Total) + 1", "year(Meals.Day) > 2000 and Meals.Food <> ''"}) {
        // Each of these must compile with the kinds known, because every operand is either of
        // unsettled kind, such as Missing or Total, or already of the kind needed.
        SCOPED_TRACE(text);
        EXPECT_NO_THROW(Expression::compile(text, known));
    }
}

// A name that is no plain name is written in double quotes, with a quote inside it written twice;
// the test reads such names, refuses malformed ones and checks the spelling both ways.
TEST(Expression, AQuotedNameSpellsAnyColumn) {
    // Columns whose names are no plain names, as the people and lab tables have them.
    class Columns : public ExpressionNames, public ExpressionValues {
    public:
        const QStringList fields{"Activity-Level", "Province/State", "Postal/Zip", "mg/dL", "mmol/L", "Say \"hi\"", "and"};
        int field(const QString& pipeline, const QString& field) const override {
            // Pipeline and field are matched exactly, case and spaces included, so "mg/dl " is
            // unknown.
            return pipeline == "Person Data" || pipeline == "Person" ? int(fields.indexOf(field)) : -1;
        }
        int component(const QString& name) const override { return name == "Day total" ? 0 : -1; }
        // Slot 3 (mg/dL) reads as the number 180, so Person."mg/dL" / 18 gives 10. Every other
        // slot reads as its name with "!" added.
        QVariant field(int slot) const override { return slot == 3 ? QVariant(180.0) : QVariant(fields[slot] + "!"); }
        QVariant component(int) const override { return 2.0; }
    } columns;
    const std::pair<const char*, QVariant> cases[] = {
        {"Person.\"Activity-Level\"", QString("Activity-Level!")},
        {"Person.\"Province/State\" + ' ' + Person.\"Postal/Zip\"", QString("Province/State! Postal/Zip!")},
        {"Person.\"mg/dL\" / 18", 10.0},
        {"upper(Person.\"mmol/L\")", QString("MMOL/L!")},
        {"\"Person Data\".\"Say \"\"hi\"\"\"", QString("Say \"hi\"!")},
        {"Person.\"and\"", QString("and!")},
        {"\"Day total\" * 3", 6.0},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Expression::compile(text, columns).evaluate(columns), expected);
    }
    // The opening quote of "mg/dL is the 8th character. A quoted "upper" is a name, never a
    // function, so its '(' at 8 is unexpected. An unknown quoted field is reported at its start
    // with the name unquoted, its trailing space kept.
    const std::tuple<const char*, int, const char*> faults[] = {
        {"Person.\"mg/dL", 8, "The name has no closing quote"},
        {"Person.\"\"", 8, "The quoted name is empty"},
        {"\"upper\"('a')", 8, "Unexpected \"(\""},
        {"Person.\"mg/dl \"", 1, "Unknown field Person.mg/dl "},
    };
    for (const auto& [text, position, says] : faults) {
        SCOPED_TRACE(text);
        try {
            Expression::compile(text, columns);
            ADD_FAILURE() << "compiled";
        } catch (const ExpressionError& e) {
            EXPECT_EQ(e.position(), position) << e.text().toStdString();
            EXPECT_TRUE(e.text().startsWith(says)) << e.text().toStdString();
        }
    }
    // Every name has one spelling, and the spelling gives the name back.
    const std::pair<const char*, const char*> spellings[] = {
        {"Protein_g", "Protein_g"}, {"mg/dL", "\"mg/dL\""},
        {"2nd", "\"2nd\""},         {"Say \"hi\"", "\"Say \"\"hi\"\"\""},
        {"Déjà", "\"Déjà\""},       {"null", "\"null\""},
        {"And", "\"And\""},         {"Nullable", "Nullable"},
    };
    // spelledName leaves a plain name bare. It quotes a name that starts with a digit, holds '/'
    // or a quote, holds letters such as those of Déjà, or equals a keyword in any case. Nullable
    // only begins with one and stays bare. nameFromSpelling must give each name back.
    for (const auto& [name, spelled] : spellings) {
        EXPECT_EQ(spelledName(QString::fromUtf8(name)), QString::fromUtf8(spelled));
        EXPECT_EQ(nameFromSpelling(QString::fromUtf8(spelled)), QString::fromUtf8(name));
    }
    // Texts that are no spelling give an empty result: a bare name that is not plain, an unclosed
    // quote, a lone quote inside, an empty quoted name and empty text.
    for (const char* wrong : {"mg/dL", "\"mg/dL", "\"a\"b\"", "\"\"", ""}) EXPECT_EQ(nameFromSpelling(wrong), QString()) << wrong;
}

// A rename changes the tokens that name the thing, as compiling reads them, and nothing else: a
// keyword unquoted is the reader's word whatever a component was once called.
TEST(Expression, ARenameChangesOnlyTheTokensThatNameTheThing) {
    // The keys are old names in lower case. The cases show the lookup ignores case ("NULL", Meals,
    // "And") and that a new plain name is written bare.
    const std::map<QString, QString> pipelines{{"meals", "Food"}};
    const std::map<QString, QString> components{
        {"null", "DBCalc3"}, {"and", "Dbl"}, {"true", "T"},       {"not", "N"},       {"mod", "M"},
        {"or", "O"},         {"false", "F"}, {"abs", "Absolute"}, {"protein_g", "P"}, {"total", "Sum"},
    };
    // An unquoted keyword stays the reader's word even though a component bears its name; quoted,
    // it is a name and gets renamed. abs stays as a function call but is renamed where it is a
    // name. Text in single quotes is never read for names. The field Protein_g keeps its name
    // although a component protein_g is mapped. A text that does not read to its end comes back
    // unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"coalesce(null, 7) + \"null\" + \"NULL\"", "coalesce(null, 7) + DBCalc3 + DBCalc3"},
        {"Total > 0 and Meals.Protein_g > 0 AND \"And\" > 0", "Sum > 0 and Food.Protein_g > 0 AND Dbl > 0"},
        {"not true or false and 7 mod 2 = 1", "not true or false and 7 mod 2 = 1"},
        {"\"not\" + \"mod\" + \"Or\" + \"true\" + \"false\"", "N + M + O + T + F"},
        {"abs(abs) + abs + Protein_g", "abs(Absolute) + Absolute + P"},
        {"'null and total' + \"Meals\".\"Protein_g\"", "'null and total' + Food.\"Protein_g\""},
        {"\"null\" + 'open", "\"null\" + 'open"}, // not read: as it stands
    };
    for (const auto& [text, renamed] : cases)
        EXPECT_EQ(renamedNames(QString::fromUtf8(text), pipelines, components), QString::fromUtf8(renamed))
            << text;
}
