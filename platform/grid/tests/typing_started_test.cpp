// A date, time or date-and-time cell takes a text typed over its whole value the same way whichever
// way its editing starts: the text is read whole in the editor's forms, or refused and the cell keeps
// its value. Also the date-and-time editor's range, in zones where Qt's local one would move a value.
#include "platform/db/datasource.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/grouped_model.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/clock_change.h"
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

using namespace grid;

namespace {

enum class Kind { Date, Time, DateTime };
const char* const columnOf[] = {"Day", "Time", "Stamp"};

// How the editing of the cell starts before the text is typed.
enum class Start {
    Key,         // the first key typed on the selected cell opens its editor
    F2,          // F2 opens it, then the text is typed
    DoubleClick, // a double-click on the cell opens it (a grid that edits in place on one)
    ClickCtrlA,  // a click into the open editor picks a section, then Ctrl+A selects the whole text
    Paste,       // the text pasted into the editor just opened
};
const char* const startNames[] = {"a key on the cell", "F2", "a double-click",
                                  "a click into the editor, Ctrl+A", "a paste"};

const QDate OldDay(2023, 7, 9);
const QTime OldTime(8, 15, 30);

// A grid of one row: a date, a time of day (a time column's editor) and a date with a time.
struct Grid {
    std::unique_ptr<memdata::MemTable> table = std::make_unique<memdata::MemTable>(QStringLiteral("Days"));
    std::unique_ptr<db::DataSource> source;
    GridView view;

    explicit Grid(const QDateTime& stamp = QDateTime(OldDay, OldTime, Qt::UTC)) {
        table->setFieldDefs({{"Day", db::FieldType::Date},
                             {"Time", db::FieldType::DateTime},
                             {"Stamp", db::FieldType::DateTime}});
        table->open();
        table->append();
        table->setValue("Day", OldDay);
        table->setValue("Time", QDateTime(OldDay, OldTime, Qt::UTC));
        table->setValue("Stamp", stamp);
        table->post();
        table->first();
        source = std::make_unique<db::DataSource>(table.get());
        view.setDataSource(source.get());
        view.column(QStringLiteral("Time")).editor.kind = EditorKind::Time;
        view.columnChanged(QStringLiteral("Time"));
        // A double-click edits the cell in place, as in the meal grid.
        QObject::connect(&view, &GridView::cellDoubleClicked, &view, [] {});
        view.setDoubleClickEditsInPlace(true);
        view.resize(700, 300);
        view.show();
        view.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
    }
    ~Grid() {
        view.finishEditing();
        if (table->editing()) table->cancel();
    }

    QTreeView* tree() const { return view.treeView(); }
    QModelIndex cell(Kind kind) const {
        return view.rows()->indexOfRow(0, view.columnIndex(QLatin1String(columnOf[int(kind)])));
    }
    QDateTimeEdit* editor(Kind kind) const {
        return qobject_cast<QDateTimeEdit*>(tree()->indexWidget(cell(kind)));
    }

    void select(Kind kind) {
        tree()->setFocus();
        tree()->setCurrentIndex(cell(kind));
    }
    void type(const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QCoreApplication::processEvents(); // the delegate commits and closes a moment later
    }
    // The cell's value, as the row holds it: the time column's own part alone.
    QString stored(Kind kind) const {
        const QVariant v = table->value(QLatin1String(columnOf[int(kind)]));
        switch (kind) {
        case Kind::Date:
            return v.toDate().toString(Qt::ISODate);
        case Kind::Time:
            return v.toDateTime().time().toString(Qt::ISODate);
        case Kind::DateTime:
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss t"));
        }
        return {};
    }

    // Starts the editing of the cell in `start`'s way and types or pastes `text` over its value.
    void typeOver(Kind kind, Start start, const QString& text) {
        select(kind);
        switch (start) {
        case Start::Key:
            type(text);
            return;
        case Start::F2:
            key(Qt::Key_F2);
            type(text);
            return;
        case Start::DoubleClick:
            QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {},
                               tree()->visualRect(cell(kind)).center());
            QTest::qWait(QApplication::doubleClickInterval() + 100); // a pending click's edit comes due
            ASSERT_NE(editor(kind), nullptr) << "the double-click opens the editor";
            type(text);
            return;
        case Start::ClickCtrlA: {
            key(Qt::Key_F2);
            QDateTimeEdit* box = editor(kind);
            ASSERT_NE(box, nullptr);
            QLineEdit* edit = box->findChild<QLineEdit*>();
            QTest::mouseClick(edit, Qt::LeftButton, {},
                              QPoint(edit->fontMetrics().horizontalAdvance(u'0'), edit->height() / 2));
            ASSERT_NE(edit->selectedText(), edit->text()) << "the click picks a section";
            key(Qt::Key_A, Qt::ControlModifier);
            type(text);
            return;
        }
        case Start::Paste:
            key(Qt::Key_F2);
            QApplication::clipboard()->setText(text);
            key(Qt::Key_V, Qt::ControlModifier);
            return;
        }
    }
};

} // namespace

// Each way the editing of a date, time or date-and-time cell starts gives the same result for the same
// text: a text in the editor's form and one in another form that reads one way are stored as they read,
// and one that cannot be read is refused with the cell keeping its value. Qt's box took the key that
// opened the editor, and what followed, a section at a time ("21 Feb 2024" was stored as 2120-02-04),
// and dropped a pasted text not in its form without a word.
TEST(TypingStarted, EveryWayAnEditStartsReadsTheWholeTextOrRefusesIt) {
    auto& dialogs = pelmo::ui::ScriptedDialogs::install();
    const struct {
        Kind kind;
        const char* text;
        const char* stored; // empty: refused
    } rows[] = {
        {Kind::Date, "2024-02-21", "2024-02-21"},
        {Kind::Date, "21 Feb 2024", "2024-02-21"},
        {Kind::Date, "10/12/2024", ""}, // day or month first
        {Kind::Time, "09:45 PM", "21:45:00"},
        {Kind::Time, "21:45", "21:45:00"},
        {Kind::Time, "99:99", ""},
        {Kind::DateTime, "2024-02-21 14:05:09", "2024-02-21 14:05:09 UTC"},
        {Kind::DateTime, "21 Feb 2024 14:05", "2024-02-21 14:05:00 UTC"},
        {Kind::DateTime, "2024-02-21 25:00", ""},
    };
    for (const auto& row : rows)
        for (const Start start :
             {Start::Key, Start::F2, Start::DoubleClick, Start::ClickCtrlA, Start::Paste}) {
            const QString text = QString::fromLatin1(row.text);
            SCOPED_TRACE(std::string(startNames[int(start)]) + ", \"" + row.text + "\"");
            Grid grid;
            const QString old = grid.stored(row.kind);
            dialogs.clearLog();
            grid.typeOver(row.kind, start, text);
            if (!grid.editor(row.kind)) {
                ADD_FAILURE() << "no editor open";
                continue;
            }
            grid.key(Qt::Key_Return);
            const QStringList said = dialogs.takeTexts();
            if (*row.stored) {
                EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
                EXPECT_EQ(grid.editor(row.kind), nullptr) << "Return takes the text and closes the editor";
                EXPECT_EQ(grid.stored(row.kind), QLatin1String(row.stored));
            } else {
                EXPECT_EQ(said.size(), 1) << said.join(u'|').toStdString();
                EXPECT_TRUE(said.value(0).startsWith(u'"' + text + u'"')) << said.value(0).toStdString();
                EXPECT_EQ(grid.stored(row.kind), old);
                grid.key(Qt::Key_Escape);
            }
        }
}

// The date-and-time editor holds times in no zone, and so does its range: its ends are taken and
// stored as they are in any zone, where Qt's local range moved them by the zone's offset (9999-12-31
// 23:59:59 became 22:59:59 in Paris) and a value there with it. A value outside the range is refused.
TEST(TypingStarted, TheDateAndTimeEditorsRangeIsInTheTimeItStores) {
    auto& dialogs = pelmo::ui::ScriptedDialogs::install();
    const struct {
        const char* text;
        const char* stored; // empty: refused
    } rows[] = {
        {"9999-12-31 23:59:59", "9999-12-31 23:59:59 UTC"},
        {"1752-09-14 00:00:00", "1752-09-14 00:00:00 UTC"},
        {"1752-09-13 23:59:59", ""},
    };
    for (const char* zone : {"Europe/Paris", "Pacific/Auckland", "America/New_York"}) {
        const pelmo::test::TimeZoneScope inZone(zone);
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(zone) + " \"" + row.text + "\"");
            Grid grid;
            const QString old = grid.stored(Kind::DateTime);
            dialogs.clearLog();
            grid.typeOver(Kind::DateTime, Start::F2, QString::fromLatin1(row.text));
            grid.key(Qt::Key_Return);
            const QStringList said = dialogs.takeTexts();
            if (*row.stored) {
                EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
                EXPECT_EQ(grid.stored(Kind::DateTime), QLatin1String(row.stored));
            } else {
                EXPECT_EQ(said.size(), 1) << said.join(u'|').toStdString();
                EXPECT_EQ(grid.stored(Kind::DateTime), old);
                grid.key(Qt::Key_Escape);
            }
        }
        // A value stored at either end is opened and taken back as it is.
        for (const QDateTime& end : {QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC),
                                     QDateTime(QDate(1752, 9, 14), QTime(0, 0), Qt::UTC)}) {
            SCOPED_TRACE(std::string(zone) + " stored " + pelmo::test::isoText(end));
            Grid grid(end);
            grid.select(Kind::DateTime);
            grid.key(Qt::Key_F2);
            grid.key(Qt::Key_Return);
            EXPECT_EQ(grid.table->value("Stamp").toDateTime(), end);
        }
    }
}
