/*
 * Tests filter files and the filter builder dialog. A round trip through saveFilterFile and
 * loadFilterFile must keep every condition, value type and nested group, filterText must render
 * the filter as SQL-like text, and damaged files must throw FilterFileError. The builder tests
 * check that value boxes are wide enough, that only the operators handed to the builder are
 * offered, that values take their column's type, that saving and opening go through the dialog
 * service, and that bad values and NUL characters are refused.
 */
#include "fixtures.h"
#include "platform/db/datasource.h"
#include "platform/db/error.h"
#include "platform/grid/filter_builder.h"
#include "platform/grid/filter_text.h"
#include "platform/grid/grid_model.h"
#include "platform/ui/scripted_dialogs.h"
#include "qt_print.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace grid;
using Op = db::Condition::Op;

namespace {
// Compares join, negation, conditions and groups in order, recursing into groups; each value must
// match in type as well as in value, so an int 10 read back as a double 10.0 counts as a
// difference.
bool sameFilter(const db::Filter& a, const db::Filter& b) {
    if (a.join != b.join || a.negate != b.negate || a.conditions.size() != b.conditions.size() ||
        a.groups.size() != b.groups.size())
        return false;
    for (size_t i = 0; i < a.conditions.size(); ++i) {
        const db::Condition &x = a.conditions[i], &y = b.conditions[i];
        if (x.column != y.column || x.op != y.op || x.caseInsensitive != y.caseInsensitive ||
            x.values.size() != y.values.size())
            return false;
        for (int v = 0; v < x.values.size(); ++v)
            if (x.values[v].typeId() != y.values[v].typeId() || x.values[v] != y.values[v]) return false;
    }
    for (size_t g = 0; g < a.groups.size(); ++g)
        if (!sameFilter(a.groups[g], b.groups[g])) return false;
    return true;
}
} // namespace

TEST(FilterFile, RoundTripKeepsValueTypesAndGroups) {
    // The values mix a double and an int, a string holding a pipe, a comma, quotes and =, a date,
    // an operator without values, and a negated Or group whose value has edge spaces.
    db::Filter f = db::Filter::where(QStringLiteral("Protein_g"), Op::Between, {1.5, 10});
    f.add(QStringLiteral("Food"), Op::In, {QStringLiteral("Egg"), QStringLiteral("a|b, 'c'=d")}, true);
    f.add(QStringLiteral("Day"), Op::GreaterEqual, {QDate(2024, 1, 2)});
    f.add(QStringLiteral("Meal"), Op::IsNull);
    db::Filter inner = db::Filter::where(QStringLiteral("Food"), Op::Like, {QStringLiteral(" spaced% ")});
    inner.join = db::Filter::Join::Or;
    inner.negate = true;
    f.groups.push_back(inner);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("high protein.flt"));
    saveFilterFile(path, f);
    EXPECT_TRUE(sameFilter(loadFilterFile(path), f));
    // Single quotes inside strings are doubled, dates are written as ISO text, and the negated
    // group becomes NOT around its own parenthesised conditions.
    EXPECT_EQ(filterText(f),
              QStringLiteral("(Protein_g BETWEEN 1.5 AND 10) AND (Food IN ('Egg', 'a|b, ''c''=d')) AND "
                             "(Day >= '2024-01-02') AND (Meal IS NULL) AND (NOT ((Food LIKE ' spaced% ')))"));

    // Each text breaks the file differently: a wrong section, an unknown operator, a value that
    // cannot be read, and a group count with no group behind it.
    const char* damaged[] = {
        "[Other]\nJoin=AND\n", "[Filter]\nConditions=1\nCondition0.Column=Food\nCondition0.Operator=NEAR\n",
        "[Filter]\nConditions=1\nCondition0.Column=Food\nCondition0.Operator==\nCondition0.Values=1\n"
        "Condition0.Value0=n:many\n",
        "[Filter]\nGroups=1\n"};
    for (const char* text : damaged) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        EXPECT_THROW(loadFilterFile(path), FilterFileError) << text;
    }
}

TEST(FilterBuilder, TheValueBoxesHaveRoomBesideTheColumnAndOperator) {
    auto table = mealsMemTable();
    db::DataSource source(table.get());
    GridModel model;
    model.setDataSource(&source);
    QTemporaryDir dir;
    FilterBuilder builder(model, {Op::Equal, Op::Between}, dir.path());
    builder.setFilter(db::Filter::where(QStringLiteral("Protein_g"), Op::Between, {1, 7.5}));
    builder.show();
    // Posted events are flushed so the layout has run before widths are read; each value box must
    // fit ten digits.
    QCoreApplication::sendPostedEvents();
    for (const char* name : {"value1", "secondValue1"}) {
        const auto* value = builder.findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_TRUE(value);
        EXPECT_GE(value->width(), value->fontMetrics().horizontalAdvance(QStringLiteral("0000000000"))) << name;
    }
}

TEST(FilterBuilder, OffersTheGridsOperatorsAndTypesValuesByColumn) {
    auto table = mealsMemTable();
    db::DataSource source(table.get());
    GridModel model;
    model.setDataSource(&source);
    QTemporaryDir dir;
    // Only these three operators are handed to the builder, and the first row's combo offers
    // exactly them, in this order.
    FilterBuilder builder(model, {Op::Equal, Op::Between, Op::In}, dir.path());

    db::Filter f = db::Filter::where(QStringLiteral("Protein_g"), Op::Between, {1, 7.5});
    f.add(QStringLiteral("Food"), Op::In, {QStringLiteral("Egg"), QStringLiteral("Rice")});
    builder.setFilter(f);
    ASSERT_EQ(builder.conditionCount(), 2);
    QStringList operators;
    const auto* op = builder.findChild<QComboBox*>(QStringLiteral("operator1"));
    ASSERT_TRUE(op);
    for (int i = 0; i < op->count(); ++i)
        operators << op->itemText(i);
    EXPECT_EQ(operators, QStringList({"=", "BETWEEN", "IN"}));

    const db::Filter built = builder.filter();
    ASSERT_EQ(built.conditions.size(), 2u);
    // Protein_g is a Float column, so the int 1 given above comes back as the double 1.0.
    EXPECT_EQ(built.conditions[0].values, QVariantList({1.0, 7.5})); // the column's type: Float
    EXPECT_EQ(built.conditions[0].values[0].typeId(), QMetaType::Double);
    EXPECT_EQ(built.conditions[1].values, QVariantList({QStringLiteral("Egg"), QStringLiteral("Rice")}));

    // Saved to and opened from the grid's filter folder through the dialog service.
    auto& dialogs = pelmo::ui::ScriptedDialogs::install();
    const QString path = dir.filePath(QStringLiteral("mine.flt"));
    // The save answer is queued before saveAs, and the dialog must open in the folder given to the
    // builder.
    dialogs.answerSaveFile(pelmo::ui::FileChoice{path, 1});
    builder.saveAs();
    EXPECT_EQ(dialogs.lastFileOptions().folder, dir.path());
    // Clearing, then opening the saved file, must bring back both conditions unchanged.
    builder.setFilter({});
    dialogs.answerOpenFile(pelmo::ui::FileChoice{path, 1});
    builder.open();
    EXPECT_EQ(builder.conditionCount(), 2);
    EXPECT_TRUE(sameFilter(builder.filter(), built));

    // A value its column cannot take is refused when the builder is closed with OK.
    for (QLineEdit* edit : builder.findChildren<QLineEdit*>())
        if (edit->isVisibleTo(&builder)) {
            edit->setText(QStringLiteral("lots")); // the first row's first value: a Float column
            break;
        }
    // OK with an unreadable value shows an error and leaves the dialog not accepted.
    builder.accept();
    EXPECT_EQ(dialogs.log().last().kind, pelmo::ui::ScriptedDialogs::Kind::Error);
    EXPECT_NE(builder.result(), QDialog::Accepted);

    // So is text with a NUL in it, typed or from a filter file's nested group.
    db::Filter nul = db::Filter::where(QStringLiteral("Food"), Op::Equal, {QStringLiteral("Egg")});
    // The NUL sits only in a nested group, yet accept still refuses and names the column.
    nul.groups.push_back(db::Filter::where(QStringLiteral("Food"), Op::Equal, {QStringLiteral("a") + QChar(0)}));
    builder.setFilter(nul);
    dialogs.clearLog();
    builder.accept();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("The value for Food holds a NUL character, which a filter cannot use.")});
    nul.groups.clear();
    builder.setFilter(nul);
    for (QLineEdit* edit : builder.findChildren<QLineEdit*>())
        if (edit->isVisibleTo(&builder)) {
            // Typed into the first visible value box, the NUL makes filter() itself throw
            // db::Error.
            edit->setText(QStringLiteral("E") + QChar(0) + QStringLiteral("g"));
            break;
        }
    EXPECT_THROW(builder.filter(), db::Error);
    // The dialog service installed in this test is removed so later tests do not use it.
    pelmo::ui::Dialogs::setInstance(nullptr);
}
