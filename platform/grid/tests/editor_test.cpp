#include "fixtures.h"
#include "platform/db/datasource.h"
#include "platform/db/error.h"
#include "platform/grid/card_view.h"
#include "platform/grid/field_link.h"
#include "platform/grid/grid_delegate.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/grouped_model.h"
#include "platform/grid/navigator.h"
#include "platform/grid/picture_menu.h"
#include "platform/ui/scripted_dialogs.h"
#include "qt_print.h"
#include "testsupport/clock_change.h"
#include <QApplication>
#include <QBuffer>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace grid;

namespace {

// Meals with a time stamp and a lookup key, and a small list of meal names.
struct EditorFixture {
    memdata::MemTable meals{QStringLiteral("Meals")};
    memdata::MemTable names{QStringLiteral("MealName")};
    db::DataSource source{&meals};
    GridModel model;
    GridDelegate delegate{&model};
    QWidget parent;

    EditorFixture() {
        names.setFieldDefs({{"Key", db::FieldType::Integer}, {"Meal", db::FieldType::String, 20}});
        names.open();
        for (const auto& [key, name] :
             std::vector<std::pair<int, QString>>{{1, "Lunch"}, {2, "Breakfast"}, {3, "Dinner"}}) {
            names.append();
            names.setValue("Key", key);
            names.setValue("Meal", name);
            names.post();
        }
        meals.setFieldDefs({{"Meal", db::FieldType::String, 20},
                            {"MealKey", db::FieldType::Integer},
                            {"Time", db::FieldType::DateTime},
                            {"Amount", db::FieldType::Float}});
        meals.open();
        meals.append();
        meals.setValue("Meal", QStringLiteral("Lunch"));
        meals.setValue("MealKey", 2);
        meals.setValue("Time", QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
        meals.post();
        meals.append();
        meals.post();
        model.setDataSource(&source);
        GridColumn& meal = model.column(model.columnIndex(QStringLiteral("Meal")));
        meal.editor.kind = EditorKind::DropDownList;
        meal.editor.itemsDataSet = &names;
        meal.editor.itemsField = QStringLiteral("Meal");
        meal.editor.sortedItems = true;
        GridColumn& key = model.column(model.columnIndex(QStringLiteral("MealKey")));
        key.editor.kind = EditorKind::Lookup;
        key.editor.lookupDataSet = &names;
        key.editor.lookupKeyField = QStringLiteral("Key");
        key.editor.lookupListField = QStringLiteral("Meal");
        GridColumn& time = model.column(model.columnIndex(QStringLiteral("Time")));
        time.editor.kind = EditorKind::Time;
        for (const char* c : {"Meal", "MealKey", "Time"})
            model.columnChanged(model.columnIndex(QString::fromLatin1(c)));
    }
    QModelIndex cell(int row, const char* column) {
        return model.index(row, model.columnIndex(QString::fromLatin1(column)));
    }
    QWidget* editor(const QModelIndex& index) {
        QWidget* e = delegate.createEditor(&parent, QStyleOptionViewItem(), index);
        if (e) delegate.setEditorData(e, index);
        return e;
    }
};

} // namespace

TEST(GridEditors, AFixedListOffersOnlyItsItemsAndKeepsAValueFromElsewhere) {
    EditorFixture f;
    GridColumn& meal = f.model.column(f.model.columnIndex(QStringLiteral("Meal")));
    meal.editor.fixedItems = true;
    f.model.columnChanged(f.model.columnIndex(QStringLiteral("Meal")));
    auto* list = qobject_cast<QComboBox*>(f.editor(f.cell(0, "Meal")));
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->isEditable());
    EXPECT_EQ(list->currentText(), QStringLiteral("Lunch"));
    list->setCurrentIndex(list->findText(QStringLiteral("Dinner")));
    f.delegate.setModelData(list, &f.model, f.cell(0, "Meal"));
    EXPECT_EQ(f.meals.value("Meal").toString(), QStringLiteral("Dinner"));
    f.meals.post();
    // A value that came from elsewhere selects nothing and stays when nothing is chosen.
    f.meals.first();
    f.meals.edit();
    f.meals.setValue("Meal", QStringLiteral("Brunch"));
    f.meals.post();
    auto* other = qobject_cast<QComboBox*>(f.editor(f.cell(0, "Meal")));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->currentIndex(), -1);
    f.delegate.setModelData(other, &f.model, f.cell(0, "Meal"));
    EXPECT_EQ(f.meals.value("Meal").toString(), QStringLiteral("Brunch"));
}

TEST(GridEditors, EachKindReadsAndWritesItsColumn) {
    EditorFixture f;
    // Drop-down list: the other data set's values, sorted.
    auto* list = qobject_cast<QComboBox*>(f.editor(f.cell(0, "Meal")));
    ASSERT_TRUE(list);
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    EXPECT_EQ(items, QStringList({"Breakfast", "Dinner", "Lunch"}));
    EXPECT_EQ(list->currentText(), QStringLiteral("Lunch"));
    list->setCurrentText(QStringLiteral("Dinner"));
    f.delegate.setModelData(list, &f.model, f.cell(0, "Meal"));
    EXPECT_EQ(f.meals.value("Meal").toString(), QStringLiteral("Dinner"));

    // Lookup: shows the list's text, stores its key.
    EXPECT_EQ(f.cell(0, "MealKey").data().toString(), QStringLiteral("Breakfast"));
    auto* lookup = qobject_cast<QComboBox*>(f.editor(f.cell(0, "MealKey")));
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup->currentText(), QStringLiteral("Breakfast"));
    lookup->setCurrentIndex(lookup->findText(QStringLiteral("Dinner")));
    f.delegate.setModelData(lookup, &f.model, f.cell(0, "MealKey"));
    EXPECT_EQ(f.meals.value("MealKey").toInt(), 3);
    // A key the list does not hold survives an editor closed without a choice.
    f.meals.first();
    f.meals.edit();
    f.meals.setValue("MealKey", 9);
    f.meals.post();
    auto* orphan = qobject_cast<QComboBox*>(f.editor(f.cell(0, "MealKey")));
    ASSERT_TRUE(orphan);
    EXPECT_EQ(orphan->currentIndex(), -1);
    f.delegate.setModelData(orphan, &f.model, f.cell(0, "MealKey"));
    EXPECT_EQ(f.meals.value("MealKey").toInt(), 9);

    // Time: keeps the stamp's date; a stamp without one gets the zero date.
    for (int row : {0, 1}) {
        auto* time = qobject_cast<QTimeEdit*>(f.editor(f.cell(row, "Time")));
        ASSERT_TRUE(time);
        EXPECT_TRUE(time->wrapping());
        EXPECT_EQ(time->displayFormat(), QStringLiteral("hh:mm AP"));
        time->setTime(QTime(14, 5));
        f.delegate.setModelData(time, &f.model, f.cell(row, "Time"));
        EXPECT_EQ(f.meals.value("Time").toDateTime(),
                  QDateTime(row == 0 ? QDate(2024, 1, 1) : QDate(1899, 12, 30), QTime(14, 5)));
        EXPECT_EQ(f.cell(row, "Time").data().toString(), QStringLiteral("02:05 PM"));
    }

    // Number: the validator refuses text; an empty box stores null.
    auto* number = qobject_cast<QLineEdit*>(f.editor(f.cell(0, "Amount")));
    ASSERT_TRUE(number);
    int pos = 0;
    QString text = QStringLiteral("abc");
    EXPECT_EQ(number->validator()->validate(text, pos), QValidator::Invalid);
    number->setText(QStringLiteral("2.5"));
    f.delegate.setModelData(number, &f.model, f.cell(0, "Amount"));
    EXPECT_EQ(f.meals.value("Amount").toDouble(), 2.5);
    number->setText(QString());
    f.delegate.setModelData(number, &f.model, f.cell(0, "Amount"));
    EXPECT_TRUE(f.meals.fieldByName("Amount").isNull());
    f.meals.post();

    // Read-only columns and views make no editor.
    f.model.column(f.model.columnIndex(QStringLiteral("Amount"))).readOnly = true;
    EXPECT_FALSE(f.model.flags(f.cell(0, "Amount")) & Qt::ItemIsEditable);
    f.model.setReadOnly(true);
    EXPECT_FALSE(f.model.flags(f.cell(0, "Meal")) & Qt::ItemIsEditable);
}

// A time in an hour the clocks skip or repeat is stored as given by the time editor, and the
// date-and-time editor shows a stored time as it is and writes it back unchanged; a day picked in a
// date box starts at midnight even where the clocks skip it.
TEST(GridEditors, ATimeInAnHourTheClocksChangeIsStoredAsGiven) {
    for (const pelmo::test::ClockChange& c : pelmo::test::clockChanges) {
        SCOPED_TRACE(c);
        const pelmo::test::TimeZoneScope zone(c.zone);
        const QDateTime given(c.day, c.time, Qt::UTC);
        EditorFixture f;
        f.meals.first();
        f.meals.edit();
        f.meals.setValue("Time", QDateTime(c.day, QTime(12, 0), Qt::UTC));
        f.meals.post();
        auto* time = qobject_cast<QTimeEdit*>(f.editor(f.cell(0, "Time")));
        ASSERT_TRUE(time);
        time->setTime(c.time);
        f.delegate.setModelData(time, &f.model, f.cell(0, "Time"));
        EXPECT_EQ(pelmo::test::isoText(f.meals.value("Time").toDateTime()), pelmo::test::isoText(given));
        f.meals.post();

        GridColumn& column = f.model.column(f.model.columnIndex(QStringLiteral("Time")));
        column.editor.kind = EditorKind::Default;
        f.model.columnChanged(f.model.columnIndex(QStringLiteral("Time")));
        auto* both = qobject_cast<QDateTimeEdit*>(f.editor(f.cell(0, "Time")));
        ASSERT_TRUE(both);
        EXPECT_EQ(both->text().toStdString(),
                  given.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString());
        f.delegate.setModelData(both, &f.model, f.cell(0, "Time"));
        EXPECT_EQ(pelmo::test::isoText(f.meals.value("Time").toDateTime()), pelmo::test::isoText(given));
        f.meals.post();

        // A date box over the column keeps the day alone, from its first minute.
        QDateEdit day(&f.parent);
        FieldLink::bind(&day, &f.source, QStringLiteral("Time"));
        day.setDate(c.day.addDays(1));
        day.setDate(c.day);
        EXPECT_EQ(pelmo::test::isoText(f.meals.value("Time").toDateTime()),
                  pelmo::test::isoText(QDateTime(c.day, QTime(0, 0), Qt::UTC)));
    }
}

TEST(GridView, HeaderMenuEntriesKeepTheirPositions) {
    auto table = mealsMemTable();
    db::DataSource source(table.get());
    GridView view;
    view.setDataSource(&source);
    view.setFooterVisible(true);
    QStringList texts, checks;
    QObject::connect(&view, &GridView::headerMenuAboutToShow, [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
            if (a->isCheckable()) checks << a->text() + (a->isChecked() ? " on" : " off");
        }
        // The Footer item's check mark turns the footer off.
        QTimer::singleShot(0, menu, [menu] {
            for (QAction* a : menu->actions())
                if (a->text() == "Footer") a->trigger();
            menu->close();
        });
    });
    QHeaderView* header = view.treeView()->header();
    emit header->customContextMenuRequested(QPoint(header->sectionViewportPosition(1) + 2, 2));
    EXPECT_EQ(texts,
              QStringList({"Sort Ascending", "Sort Descending", "Clear Sorting", "-", "Group By This Field",
                           "Group By Box", "-", "Footer", "Group Footers", "-", "Remove This Column",
                           "Field Chooser", "-", "Best Fit", "Best Fit (all columns)", "-", "Filter Builder..."}));
    EXPECT_EQ(checks, QStringList({"Group By Box " + QString(view.groupByBoxVisible() ? "on" : "off"),
                                   "Footer on", "Group Footers off"}));
    EXPECT_FALSE(view.footerVisible());
}

TEST(CardView, CardsFollowTheCursor) {
    auto table = mealsMemTable();
    db::DataSource source(table.get());
    CardView cards;
    cards.setDataSource(&source);
    cards.setCaptionColumn(QStringLiteral("Food"));
    cards.resize(500, 300);
    cards.show();
    EXPECT_EQ(cards.listView()->model()->rowCount(), 5);
    table->setRecNo(4);
    EXPECT_EQ(cards.listView()->currentIndex().row(), 3);
    cards.listView()->setCurrentIndex(cards.model()->index(1, 0));
    EXPECT_EQ(table->recNo(), 2);
    EXPECT_EQ(cards.currentPosition(), 1);
}

TEST(CardView, APointNamesTheCardRowUnderItAndARightClickMakesItsCardCurrent) {
    auto table = mealsMemTable();
    db::DataSource source(table.get());
    CardView cards;
    cards.setDataSource(&source);
    cards.setCaptionColumn(QStringLiteral("Food"));
    cards.resize(600, 400);
    cards.show();
    QCoreApplication::processEvents();
    QWidget* viewport = cards.listView()->viewport();
    const QRect card = cards.listView()->visualRect(cards.model()->index(2, 0));
    const int line = cards.listView()->fontMetrics().height() + 4;
    // The caption row, then one row per shown column but the caption's: Key, Meal, Protein_g, Day.
    const auto rowPoint = [&](int row) {
        return QPoint(card.center().x(), card.top() + 3 + line * (row + 1) + line / 2);
    };
    const auto at = [&](const QPoint& p) { return cards.columnAt(viewport->mapToGlobal(p)); };
    EXPECT_EQ(at(QPoint(card.center().x(), card.top() + line / 2)), "") << "the caption row";
    EXPECT_EQ(at(rowPoint(1)), "Meal");
    EXPECT_EQ(at(rowPoint(3)), "Day");
    EXPECT_EQ(at(QPoint(card.center().x(), card.bottom() + 3)), "") << "between the cards";

    QSignalSpy menus(&cards, &CardView::contextMenuRequested);
    QTest::mousePress(viewport, Qt::RightButton, {}, rowPoint(1));
    QContextMenuEvent event(QContextMenuEvent::Mouse, rowPoint(1), viewport->mapToGlobal(rowPoint(1)));
    QApplication::sendEvent(viewport, &event);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, rowPoint(1));
    ASSERT_EQ(menus.count(), 1);
    EXPECT_EQ(menus.front().front().toPoint(), viewport->mapToGlobal(rowPoint(1)));
    EXPECT_EQ(table->recNo(), 3) << "the card clicked is current";
}

// A card collapses to its caption row and expands again by the button on it, and a card row
// dragged by its caption takes the place of the row it is dropped on, in every card.
TEST(CardView, CardsCollapseByTheirButtonAndRowsMoveByTheirCaption) {
    auto table = mealsMemTable();
    db::DataSource source(table.get());
    CardView cards;
    cards.setDataSource(&source);
    cards.setCaptionColumn(QStringLiteral("Food"));
    cards.setCardExpanding(true);
    cards.setRowMoving(true);
    cards.resize(600, 400);
    cards.show();
    QCoreApplication::processEvents();
    QListView* list = cards.listView();
    QWidget* viewport = list->viewport();
    const int line = list->fontMetrics().height() + 4;
    const auto card = [&](int row) { return list->visualRect(cards.model()->index(row, 0)); };
    const int fullHeight = card(1).height();
    const QRect second = card(1);
    const QPoint button(second.right() - 2 - line / 2 + 4, second.top() + 2 + line / 2);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, button);
    EXPECT_FALSE(cards.cardExpanded(1));
    EXPECT_EQ(card(1).height(), line + 6) << "the caption row alone";
    EXPECT_EQ(card(0).height(), fullHeight);
    EXPECT_EQ(cards.columnAt(viewport->mapToGlobal(second.center())), "");
    QTest::mouseClick(viewport, Qt::LeftButton, {}, button);
    EXPECT_TRUE(cards.cardExpanded(1));
    EXPECT_EQ(card(1).height(), fullHeight);

    const QStringList rows{"Key", "Meal", "Protein_g", "Day"};
    ASSERT_EQ(cards.rowOrder(), rows);
    const auto drag = [&](int from, int to) {
        const QRect first = card(0);
        const auto rowPoint = [&](int row) {
            return QPoint(first.left() + 10, first.top() + 3 + line * (row + 1) + line / 2);
        };
        QTest::mousePress(viewport, Qt::LeftButton, {}, rowPoint(from));
        for (const QPoint& p : {rowPoint(from) + QPoint(0, line / 2), rowPoint(to)}) {
            QMouseEvent move(QEvent::MouseMove, p, viewport->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                             {});
            QApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowPoint(to));
    };
    const struct {
        int from, to;
        QStringList order;
    } moves[] = {
        {3, 1, {"Key", "Day", "Meal", "Protein_g"}}, // up: the rows between move down
        {0, 2, {"Day", "Meal", "Key", "Protein_g"}}, // down: the rows between move up
        {1, 1, {"Day", "Meal", "Key", "Protein_g"}}, // onto itself
    };
    for (const auto& m : moves) {
        drag(m.from, m.to);
        EXPECT_EQ(cards.rowOrder(), m.order);
    }
    EXPECT_EQ(cards.columnAt(
                  viewport->mapToGlobal(QPoint(card(3).center().x(), card(3).top() + 3 + line + line / 2))),
              "Day")
        << "every card";
    cards.setRowMoving(false);
    drag(0, 3);
    EXPECT_EQ(cards.rowOrder(), moves[2].order);
}

// The picture menu offers what the current row allows: paste only into a row, the rest only
// where there is a picture; a pasted picture is stored encoded, at once.
TEST(PictureMenu, OffersWhatTheRowAllowsAndStoresAPastedPictureAtOnce) {
    memdata::MemTable pictures(QStringLiteral("Pictures"));
    pictures.setFieldDefs({{"Picture", db::FieldType::Blob}});
    pictures.open();
    db::DataSource source(&pictures);
    PictureCodec png;
    png.decode = [](const QByteArray& bytes, int) { return QImage::fromData(bytes); };
    png.encode = [](const QImage& image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    PictureMenu menu(&source, QStringLiteral("Picture"), png);
    QImage green(6, 4, QImage::Format_RGB32);
    green.fill(Qt::green);
    QApplication::clipboard()->setImage(green);
    const auto offered = [&] {
        emit menu.aboutToShow();
        std::string out;
        for (const char* name :
             {"PictureCut", "PictureCopy", "PicturePaste", "PictureDelete", "PictureSaveAs"})
            out += menu.findChild<QAction*>(QString::fromLatin1(name))->isEnabled() ? '1' : '0';
        return out;
    };
    EXPECT_EQ(offered(), "00000") << "no row";
    pictures.append();
    pictures.post();
    EXPECT_EQ(offered(), "00100") << "a row without a picture";
    menu.findChild<QAction*>(QStringLiteral("PicturePaste"))->trigger();
    EXPECT_FALSE(pictures.editing());
    EXPECT_EQ(QImage::fromData(pictures.fieldByName("Picture").asBytes()).size(), QSize(6, 4));
    EXPECT_EQ(offered(), "11111");

    // A post that fails leaves the stored picture and the row's edit cancelled, said once.
    auto& dialogs = pelmo::ui::ScriptedDialogs::install();
    const db::Subscription refuse =
        pictures.on.beforePost.subscribe([](db::DataSet&) { throw db::Error(QStringLiteral("The disk is full")); });
    menu.findChild<QAction*>(QStringLiteral("PictureDelete"))->trigger();
    EXPECT_FALSE(pictures.editing());
    EXPECT_EQ(QImage::fromData(pictures.fieldByName("Picture").asBytes()).size(), QSize(6, 4));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("The disk is full")});
    pelmo::ui::Dialogs::setInstance(nullptr);
}

// A date column asked for it has a "Today" button under its calendar's month, whole, which
// picks today's date and closes the calendar; other date columns have none.
TEST(GridEditors, ATodayButtonUnderTheCalendarPicksToday) {
    auto table = mealsMemTable();
    db::DataSource source(table.get());
    GridModel model;
    GridDelegate delegate(&model);
    model.setDataSource(&source);
    QWidget parent;
    const QModelIndex day = model.index(0, model.columnIndex(QStringLiteral("Day")));
    const auto editor = [&] {
        auto* e = qobject_cast<QDateEdit*>(delegate.createEditor(&parent, QStyleOptionViewItem(), day));
        if (e) delegate.setEditorData(e, day);
        return e;
    };
    QDateEdit* plain = editor();
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->calendarWidget()->findChild<QPushButton*>(QStringLiteral("TodayButton")));

    model.column(model.columnIndex(QStringLiteral("Day"))).editor.todayButton = true;
    QDateEdit* edit = editor();
    ASSERT_TRUE(edit);
    ASSERT_EQ(edit->date(), QDate(2024, 1, 2));
    QCalendarWidget* calendar = edit->calendarWidget();
    auto* today = calendar->findChild<QPushButton*>(QStringLiteral("TodayButton"));
    ASSERT_TRUE(today);
    EXPECT_EQ(today->text(), "Today");
    calendar->resize(calendar->sizeHint());
    calendar->show();
    QCoreApplication::processEvents();
    EXPECT_LE(today->geometry().bottom(), calendar->height() - 1);
    EXPECT_GE(today->height(), today->sizeHint().height()) << "not squeezed by the month";
    QTest::mouseClick(today, Qt::LeftButton);
    EXPECT_EQ(edit->date(), QDate::currentDate());
}

TEST(GridEditors, TimeEditorsAreAsWideAsTheirTextWithinTheRows) {
    EditorFixture f;
    f.parent.resize(400, 100);
    QWidget* time = f.editor(f.cell(0, "Time"));
    ASSERT_TRUE(time);
    const struct {
        const char* where;
        QRect cell;
    } cases[] = {{"a narrow cell", QRect(10, 0, 30, 20)}, {"a narrow cell at the right edge", QRect(380, 0, 20, 20)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        QStyleOptionViewItem option;
        option.rect = c.cell;
        f.delegate.updateEditorGeometry(time, option, f.cell(0, "Time"));
        EXPECT_GE(time->width(), time->sizeHint().width());
        EXPECT_LE(time->geometry().right(), f.parent.width() - 1);
        EXPECT_EQ(time->geometry().top(), c.cell.top());
        EXPECT_EQ(time->height(), c.cell.height()) << "no taller than its row";
    }
}

// An editor opened and left as it was writes nothing: the row does not become a pending edit (a
// window would ask later whether to save "changes"). An empty text and null are the same.
TEST(GridEditors, AnEditorLeftUnchangedWritesNothing) {
    EditorFixture f;
    f.meals.first();
    f.meals.edit();
    f.meals.setValue("Amount", 2.5);
    f.meals.post();
    // Row 1 holds nulls, but for its time: a time editor always shows a time.
    for (int row : {0, 1})
        for (const char* column : {"Meal", "MealKey", "Time", "Amount"}) {
            if (row == 1 && QLatin1String(column) == QLatin1String("Time")) continue;
            SCOPED_TRACE(std::to_string(row) + column);
            QWidget* editor = f.editor(f.cell(row, column));
            ASSERT_TRUE(editor);
            f.delegate.setModelData(editor, &f.model, f.cell(row, column));
            EXPECT_FALSE(f.meals.editing());
            delete editor;
        }
    auto* number = qobject_cast<QLineEdit*>(f.editor(f.cell(0, "Amount")));
    number->setText(QStringLiteral("3"));
    f.delegate.setModelData(number, &f.model, f.cell(0, "Amount"));
    EXPECT_TRUE(f.meals.editing()) << "a change is one";
    EXPECT_EQ(f.meals.value("Amount").toDouble(), 3.0);
}

namespace {

// A shown, active view over the meal rows, typed into as a user types: each key goes to whatever
// has the focus.
struct TypingFixture {
    std::unique_ptr<memdata::MemTable> table;
    db::DataSource source{table.get()};
    GridView view;

    explicit TypingFixture(ViewKind kind = ViewKind::Table,
                           std::unique_ptr<memdata::MemTable> rows = mealsMemTable())
        : table(std::move(rows)), view(kind) {
        view.setObjectName(QStringLiteral("MealsView"));
        view.setDataSource(&source);
        view.resize(800, 300);
        view.show();
        view.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
    }
    QTreeView* treeOf(const char* column) {
        const int c = view.columnIndex(QLatin1String(column));
        // The fixed band's tree shows only its own columns, over the rows' tree.
        for (QTreeView* t : view.findChildren<QTreeView*>())
            if (t != view.treeView() && t->isVisible() && !t->header()->isSectionHidden(c)) return t;
        return view.treeView();
    }
    // Makes a cell current in the tree that shows it.
    void select(int position, const char* column) {
        QTreeView* tree = treeOf(column);
        tree->setFocus();
        tree->setCurrentIndex(view.rows()->indexOfRow(position, view.columnIndex(QLatin1String(column))));
    }
    void type(const QString& text) {
        for (QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QCoreApplication::processEvents(); // the delegate commits and closes a moment later
    }
    QVariant stored(int position, const char* column) {
        return table->valueAt(position, table->fieldByName(QLatin1String(column)).index());
    }
    bool editing() {
        for (QTreeView* t : view.findChildren<QTreeView*>())
            if (t->indexWidget(t->currentIndex())) return true;
        return false;
    }
};

} // namespace

// A date typed into a cell that shows its dates in a picture format of its own is stored as typed,
// whether the typing opened the editor or went into one already open, as digits alone or with
// other separators.
TEST(GridEditors, ADateTypedIntoADateCellIsStoredAsTyped) {
    TypingFixture f;
    f.view.column(QStringLiteral("Day")).displayFormat = QStringLiteral("ddd, yyyy-mmm-dd");
    f.view.columnChanged(QStringLiteral("Day"));
    const struct {
        const char* how;
        Qt::Key opener; // Qt::Key_unknown: the first key typed opens the editor
        QString typed;
        QDate date;
        QString shown;
    } cases[] = {
        {"typed at once", Qt::Key_unknown, "2024-12-04", QDate(2024, 12, 4), "Wed, 2024-Dec-04"},
        {"after F2", Qt::Key_F2, "2024-12-04", QDate(2024, 12, 4), "Wed, 2024-Dec-04"},
        {"one-digit month and day", Qt::Key_unknown, "2025-3-7", QDate(2025, 3, 7), "Fri, 2025-Mar-07"},
        {"one-digit month that may go on", Qt::Key_unknown, "2025-1-9", QDate(2025, 1, 9),
         "Thu, 2025-Jan-09"},
        {"digits alone", Qt::Key_unknown, "20241204", QDate(2024, 12, 4), "Wed, 2024-Dec-04"},
        {"another separator", Qt::Key_unknown, "2024/12/4", QDate(2024, 12, 4), "Wed, 2024-Dec-04"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        f.select(1, "Day");
        if (c.opener != Qt::Key_unknown) f.key(c.opener);
        f.type(c.typed);
        f.key(Qt::Key_Return);
        EXPECT_FALSE(f.editing());
        EXPECT_EQ(f.stored(1, "Day").toDate(), c.date);
        EXPECT_EQ(f.view.rows()->indexOfRow(1, f.view.columnIndex(QStringLiteral("Day"))).data().toString(), c.shown);
        f.table->post();
        f.table->edit();
        f.table->setValue("Day", QDate(2024, 1, 1));
        f.table->post();
    }
}

// Tab and Shift+Tab commit the cell and move along the row to the next (previous) editable shown
// column, over read-only ones and across the fixed band; past the row's last one the cell stays.
TEST(GridEditors, TabCommitsTheCellAndMovesAlongTheRow) {
    for (ViewKind kind : {ViewKind::Table, ViewKind::Banded}) {
        SCOPED_TRACE(kind == ViewKind::Table ? "table" : "banded, Meal fixed");
        TypingFixture f(kind);
        if (kind == ViewKind::Banded) {
            for (const char* name : {"Food", "Protein_g", "Day"}) {
                f.view.column(QString::fromLatin1(name)).band = 1;
                f.view.columnChanged(QString::fromLatin1(name));
            }
            f.view.setBands({{QString(), true}, {QString(), false}});
        }
        f.view.column(QStringLiteral("Protein_g")).readOnly = true;
        f.view.columnChanged(QStringLiteral("Protein_g"));
        QCoreApplication::processEvents();

        f.select(0, "Meal");
        f.type(QStringLiteral("Supper"));
        f.key(Qt::Key_Tab);
        EXPECT_EQ(f.stored(0, "Meal").toString(), QStringLiteral("Supper"));
        f.type(QStringLiteral("Soup"));
        f.key(Qt::Key_Tab); // over the read-only Protein_g
        f.type(QStringLiteral("2024-05-06"));
        f.key(Qt::Key_Backtab, Qt::ShiftModifier); // as Shift+Tab arrives
        f.type(QStringLiteral("Stew"));
        f.key(Qt::Key_Backtab, Qt::ShiftModifier);
        f.type(QStringLiteral("Tea"));
        f.key(Qt::Key_Return);
        EXPECT_EQ(f.stored(0, "Meal").toString(), QStringLiteral("Tea"));
        EXPECT_EQ(f.stored(0, "Food").toString(), QStringLiteral("Stew"));
        EXPECT_EQ(f.stored(0, "Day").toDate(), QDate(2024, 5, 6));
        EXPECT_EQ(f.stored(1, "Meal").toString(), QStringLiteral("Breakfast")) << "nothing in the next row";

        f.select(0, "Day");
        f.key(Qt::Key_F2);
        f.key(Qt::Key_Tab);
        EXPECT_FALSE(f.editing());
        EXPECT_EQ(f.view.treeView()->currentIndex().column(), f.view.columnIndex(QStringLiteral("Day")));
        EXPECT_EQ(f.view.rows()->sourceRow(f.view.treeView()->currentIndex()), 0);
        f.table->post();
    }
}

// Deleting the top row leaves no cell current; the next key typed goes to a shown column of the
// row that takes its place, never to the hidden key that ties the row to its owner.
TEST(GridEditors, AKeyTypedAfterTheTopRowIsDeletedNeverEditsAHiddenColumn) {
    auto weights = std::make_unique<memdata::MemTable>(QStringLiteral("Weights"));
    weights->setFieldDefs({{"PersonKey", db::FieldType::Integer},
                           {"ActualWeight", db::FieldType::Float},
                           {"Date", db::FieldType::Date},
                           {"AutoInc", db::FieldType::AutoInc}});
    weights->open();
    for (int day = 1; day <= 3; ++day) {
        weights->append();
        weights->setValue("PersonKey", 1);
        weights->setValue("ActualWeight", 80.0 + day);
        weights->setValue("Date", QDate(2024, 1, day));
        weights->post();
    }
    weights->first();
    TypingFixture f(ViewKind::Table, std::move(weights));
    f.view.setColumnVisible(QStringLiteral("PersonKey"), false);
    f.view.setNavigatorVisible(true);
    f.view.navigator()->setConfirmDelete(false);
    QCoreApplication::processEvents();

    QTreeView* tree = f.view.treeView();
    const QModelIndex top = f.view.rows()->indexOfRow(0, f.view.columnIndex(QStringLiteral("Date")));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(top).center());
    QTest::mouseClick(f.view.navigator()->button(Navigator::Delete), Qt::LeftButton);
    ASSERT_EQ(f.table->recordCount(), 2);
    EXPECT_FALSE(tree->header()->isSectionHidden(tree->currentIndex().column()));
    f.type(QStringLiteral("9"));
    f.key(Qt::Key_Return);
    // Another row clicked settles whatever editor is open.
    const QModelIndex next = f.view.rows()->indexOfRow(1, f.view.columnIndex(QStringLiteral("Date")));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(next).center());
    QCoreApplication::processEvents();
    if (f.table->editing()) f.table->post();

    for (int position = 0; position < 2; ++position)
        EXPECT_EQ(f.stored(position, "PersonKey").toInt(), 1) << position;
    EXPECT_EQ(f.stored(0, "ActualWeight").toDouble(), 9.0) << "typed into the first shown column";
}

// A number cell that posts its row as soon as it is left (a library's amount): Tab takes what was
// typed and goes on to the next column, which takes what is typed next; Escape while typing leaves
// the cell as it was stored.
TEST(GridEditors, ANumberCellThatPostsAtOnceIsLeftByTabAndRestoredByEscape) {
    MealsTable stored;
    db::DataSource source{stored.table.get()};
    GridView view;
    view.setDataSource(&source);
    view.column(QStringLiteral("Protein_g")).editor.postImmediately = true;
    view.columnChanged(QStringLiteral("Protein_g"));
    view.setMultiSelect(true);
    view.setNavigatorVisible(true);
    view.setFooterVisible(true);
    view.setFooterSummaries({{QStringLiteral("Food"), SummaryKind::Count, {}}});
    view.resize(800, 300);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QTreeView* tree = view.treeView();
    const auto cell = [&](int position, const char* column) {
        return view.rows()->indexOfRow(position, view.columnIndex(QLatin1String(column)));
    };
    const auto type = [](const QString& text) {
        for (QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    };
    const auto key = [](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QCoreApplication::processEvents();
    };
    const auto storedAt = [&](int position, const char* column) {
        return stored.table->valueAt(position, stored.table->fieldByName(QLatin1String(column)).index());
    };

    tree->setFocus();
    tree->setCurrentIndex(cell(0, "Protein_g"));
    type(QStringLiteral("500"));
    key(Qt::Key_Tab);
    EXPECT_EQ(tree->currentIndex().column(), view.columnIndex(QStringLiteral("Day")));
    type(QStringLiteral("2024-05-06"));
    key(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(storedAt(0, "Protein_g").toDouble(), 500.0);
    EXPECT_EQ(storedAt(0, "Day").toDate(), QDate(2024, 5, 6)) << "typed into the next column";

    tree->setFocus();
    tree->setCurrentIndex(cell(0, "Protein_g"));
    type(QStringLiteral("11"));
    key(Qt::Key_Escape);
    EXPECT_DOUBLE_EQ(storedAt(0, "Protein_g").toDouble(), 500.0);
    EXPECT_EQ(cell(0, "Protein_g").data().toString(), QStringLiteral("500"));
}

// A column that refuses some values (servings of none or fewer): the value typed is not stored,
// the view says why, and the row is not put into edit for it.
TEST(GridEditors, AValueTheColumnRefusesIsSaidAndNotStored) {
    TypingFixture f;
    f.view.column(QStringLiteral("Protein_g")).editor.refusal = [](const QVariant& value) {
        return value.isNull() || value.toDouble() > 0 ? QString() : QStringLiteral("More than none, please.");
    };
    QStringList said;
    QObject::connect(&f.view, &GridView::error, [&said](const QString& message) { said << message; });
    const QModelIndex protein = f.view.rows()->indexOfRow(0, f.view.columnIndex(QStringLiteral("Protein_g")));
    EXPECT_FALSE(f.view.rows()->setData(protein, QStringLiteral("-2"), Qt::EditRole));
    EXPECT_EQ(said, QStringList{"More than none, please."});
    EXPECT_FALSE(f.table->editing());
    EXPECT_DOUBLE_EQ(f.stored(0, "Protein_g").toDouble(), 4.5);
    EXPECT_TRUE(f.view.rows()->setData(protein, QStringLiteral("3"), Qt::EditRole));
    EXPECT_DOUBLE_EQ(f.table->value("Protein_g").toDouble(), 3.0);
    EXPECT_EQ(said.size(), 1);
}

// The refusal's box belongs to the grid's window even when another window is the active one.
TEST(GridEditors, ARefusalIsSaidOverTheGridsOwnWindow) {
    TypingFixture f;
    f.view.column(QStringLiteral("Protein_g")).editor.refusal = [](const QVariant&) { return QStringLiteral("No."); };
    auto& dialogs = pelmo::ui::ScriptedDialogs::install();
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    const QModelIndex protein = f.view.rows()->indexOfRow(0, f.view.columnIndex(QStringLiteral("Protein_g")));
    EXPECT_FALSE(f.view.rows()->setData(protein, QStringLiteral("-2"), Qt::EditRole));
    ASSERT_EQ(dialogs.log().size(), 1);
    EXPECT_EQ(dialogs.log().front().owner, f.view.window());
}
