/*
 * Drives a shown GridView over the meal rows of a memory table and checks what a user sees or what
 * the table holds: selection order, deletion, the current row, stored layouts, grid mode, export,
 * sorting, tips, footer sums, the navigator, bands, row heights, footer redraws, button cells,
 * double clicks, the filter builder and caption wrapping. ViewFixture builds the table, its data
 * source and the view, then shows the view. Most tests send Qt test mouse and key events, run
 * processEvents so queued work settles, and read results back through the table, the view's row
 * model or signal spies. Tests that ask the user something install the scripted dialog service to
 * answer.
 */
#include "fixtures.h"
#include "platform/db/datasource.h"
#include "platform/grid/column_fit.h"
#include "platform/grid/grid_delegate.h"
#include "platform/grid/grid_header.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/grouped_model.h"
#include "platform/grid/navigator.h"
#include "platform/ui/scripted_dialogs.h"
#include "qt_print.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>
#include <set>

using namespace grid;

namespace {

// A shown view over the meal rows in a memory table.
struct ViewFixture {
    // Declared before source and view, so the table is built first and destroyed last; the data
    // source and the view are destroyed while the table they point at still exists.
    std::unique_ptr<memdata::MemTable> table = mealsMemTable();
    db::DataSource source{table.get()};
    GridView view;

    // The kind defaults to a plain table; the band tests pass ViewKind::Banded. Showing the view
    // and processing events before any test runs gives rows real rectangles to click and measure.
    explicit ViewFixture(ViewKind kind = ViewKind::Table) : view(kind) {
        view.setObjectName(QStringLiteral("MealsView"));
        view.setDataSource(&source);
        view.resize(800, 400);
        view.show();
        QCoreApplication::processEvents();
    }

    // position is a 0-based data set row. indexOfRow maps it to the view's model, which may be
    // sorted or grouped, so the point lands on that row wherever it is shown. The point is the
    // centre of its Food cell, in viewport coordinates.
    QPoint rowPoint(int position) {
        QTreeView* tree = view.treeView();
        const QModelIndex index = view.rows()->indexOfRow(position, view.columnIndex(QStringLiteral("Food")));
        return tree->visualRect(index).center();
    }
    // A left click on the row's Food cell; with multi-select on, Ctrl adds the row to the
    // selection or removes it.
    void click(int position, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(view.treeView()->viewport(), Qt::LeftButton, mods, rowPoint(position));
    }
    // Reads the Food values in data set order through valueAt, not in the order shown, so the
    // result shows which rows survive a deletion whatever the view's sort.
    QStringList foods() {
        QStringList out;
        for (int p = 0; p < table->recordCount(); ++p)
            out << table->valueAt(p, table->fieldByName("Food").index()).toString();
        return out;
    }
};

} // namespace

TEST(GridView, MultiSelectKeepsTheOrderOfSelection) {
    ViewFixture f;
    f.view.setMultiSelect(true);
    // Positions are 0-based data set rows, and they are reported in the order they were clicked:
    // 3, then 0, then 4.
    f.click(3);
    f.click(0, Qt::ControlModifier);
    f.click(4, Qt::ControlModifier);
    EXPECT_EQ(f.view.selectedPositions(), (std::vector<int>{3, 0, 4}));
    f.click(0, Qt::ControlModifier); // deselected
    EXPECT_EQ(f.view.selectedPositions(), (std::vector<int>{3, 4}));
    f.click(1, Qt::ControlModifier);
    EXPECT_EQ(f.view.selectedPositions(), (std::vector<int>{3, 4, 1}));
    // recNo is 1-based, so the last click, on position 1, gives recNo 2.
    EXPECT_EQ(f.table->recNo(), 2); // the last click made its row current

    // Sorted and grouped, positions still name data set rows.
    f.view.setGrouping({QStringLiteral("Meal")});
    // Opening every group gives each grouped row a rectangle that rowPoint can click.
    f.view.expandAll();
    f.click(4);
    f.click(1, Qt::ControlModifier);
    EXPECT_EQ(f.view.selectedPositions(), (std::vector<int>{4, 1}));

    // After Select All the order of the selection is the order shown (here: grouped by meal,
    // Breakfast, Dinner, Lunch), the rows selected before included.
    f.view.selectAll();
    // Positions 1 and 3 are the breakfast rows, 4 is dinner, and 0 and 2 are lunch. Earlier
    // selection order gives way to the shown order.
    EXPECT_EQ(f.view.selectedPositions(), (std::vector<int>{1, 3, 4, 0, 2}));
    f.click(2, Qt::ControlModifier); // deselected, and selected again: last
    f.click(2, Qt::ControlModifier);
    // Position 2 was already last, so taking it out and putting it back leaves the order as it
    // was.
    EXPECT_EQ(f.view.selectedPositions(), (std::vector<int>{1, 3, 4, 0, 2}));
    f.click(3, Qt::ControlModifier);
    f.click(3, Qt::ControlModifier);
    // Position 3 was second; selecting it again after deselecting it moves it to the end.
    EXPECT_EQ(f.view.selectedPositions(), (std::vector<int>{1, 4, 0, 2, 3}));

    // Without multi-select the selection is the current row.
    f.view.setMultiSelect(false);
    // recNo is 1-based and positions are 0-based, hence the minus one.
    EXPECT_EQ(f.view.selectedPositions(), (std::vector<int>{f.table->recNo() - 1}));
}

TEST(GridView, DeleteSelectedAsksThroughTheDialogService) {
    ViewFixture f;
    // From here on the view's confirmation question goes through this service, which hands out the
    // answers queued on it and logs the texts asked.
    auto& dialogs = pelmo::ui::ScriptedDialogs::install();
    f.view.setMultiSelect(true);
    f.click(4);
    f.click(1, Qt::ControlModifier);

    dialogs.answerCancel();
    // A cancelled question deletes nothing, and deleteSelected returns the count it deleted, here
    // 0, so all five rows remain.
    EXPECT_EQ(f.view.deleteSelected(), 0);
    EXPECT_EQ(f.table->recordCount(), 5);

    dialogs.answerOk();
    // Positions 4 and 1 (Fish and Egg) are deleted, leaving Rice, beans and Apple in data set
    // order.
    EXPECT_EQ(f.view.deleteSelected(), 2);
    EXPECT_EQ(f.foods(), QStringList({"Rice", "beans", "Apple"}));
    // One question per call, asked both when it was cancelled and when it was accepted.
    EXPECT_EQ(dialogs.texts(), QStringList({"Delete all selected records?", "Delete all selected records?"}));

    f.view.setConfirmDelete(false);
    f.view.setMultiSelect(false);
    f.table->first();
    // With confirmation off and multi-select off, the current row (first: Rice) is deleted without
    // a question.
    EXPECT_EQ(f.view.deleteSelected(), 1);
    EXPECT_EQ(f.foods(), QStringList({"beans", "Apple"}));
    // No queued answer is left over, so the last deletion asked nothing.
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    // Clears the dialog service installed at the top of the test.
    pelmo::ui::Dialogs::setInstance(nullptr);
}

TEST(GridView, CurrentRowFollowsTheDataSetAndTheUser) {
    ViewFixture f;
    f.table->setRecNo(3);
    // setRecNo(3) is 1-based, so the view's current index maps to source row 2.
    EXPECT_EQ(f.view.rows()->sourceRow(f.view.treeView()->currentIndex()), 2);
    f.click(4);
    // Clicking position 4 moves the table to recNo 5, 1-based.
    EXPECT_EQ(f.table->recNo(), 5);
    EXPECT_EQ(f.view.currentPosition(), 4);
}

TEST(GridView, LayoutRoundTripAndReset) {
    QTemporaryDir dir;
    // The file lives in the temporary directory and goes when the directory object is destroyed at
    // the end of the test.
    const QString path = dir.filePath(QStringLiteral("MealsView146.ini"));
    GridLayout stored;
    {
        ViewFixture f;
        f.view.setDesignDefaults();
        f.view.setColumnWidth(QStringLiteral("Food"), 222);
        f.view.setColumnVisible(QStringLiteral("Day"), false);
        // Moves the Food section from its visual place to visual place 0.
        f.view.treeView()->header()->moveSection(
            f.view.treeView()->header()->visualIndex(f.view.columnIndex(QStringLiteral("Food"))), 0);
        f.view.setSort({{QStringLiteral("Protein_g"), true}});
        f.view.setGrouping({QStringLiteral("Meal")});
        // The layout captured in memory is the one the restored view must match exactly.
        stored = f.view.columnLayout();
        f.view.storeLayout(path);
    }
    ViewFixture g;
    g.view.setDesignDefaults();
    // The design layout is captured before the restore so that resetLayout can be checked against
    // it.
    const GridLayout design = g.view.columnLayout();
    g.view.restoreLayout(path);
    EXPECT_EQ(g.view.columnLayout(), stored);
    EXPECT_EQ(g.view.visibleColumns().first(), QStringLiteral("Food"));
    EXPECT_EQ(g.view.columnWidth(QStringLiteral("Food")), 222);
    EXPECT_FALSE(g.view.columnVisible(QStringLiteral("Day")));
    EXPECT_EQ(g.view.grouping(), QStringList{QStringLiteral("Meal")});

    g.view.resetLayout();
    EXPECT_EQ(g.view.columnLayout(), design);

    // A layout restored before the data set opens waits for its columns; in grid mode the restored
    // order reaches the owner for its query.
    {
        // A table stored in the database, unlike the memory one, has no fields until it opens, so
        // the layout cannot be applied yet. This local shadows the outer layout of the same name
        // until the block ends.
        MealsTable stored; // a stored table has no fields before its first open
        auto closed = std::make_unique<db::Table>(stored.connection, QStringLiteral("late"));
        closed->setTableName(QStringLiteral("meals"));
        db::DataSource lateSource(closed.get());
        GridView late;
        late.setObjectName(QStringLiteral("MealsView"));
        late.setDataSource(&lateSource);
        // In grid mode the view does not sort its rows; the restored sort is sent out through
        // sortingChanged for the owner to put in its query.
        late.setGridMode(true);
        QSignalSpy sorted(&late, &GridView::sortingChanged);
        late.restoreLayout(path);
        // No signal is sent while the table is closed and its columns are unknown.
        EXPECT_EQ(sorted.size(), 0);
        // Opening the table brings its columns, and the waiting layout is applied then: width,
        // order and the sort signal, once.
        closed->open();
        EXPECT_EQ(late.columnWidth(QStringLiteral("Food")), 222);
        EXPECT_EQ(late.visibleColumns().first(), QStringLiteral("Food"));
        ASSERT_EQ(sorted.size(), 1);
        EXPECT_EQ(sorted.at(0).at(0).value<db::Sort>().at(0).column, QStringLiteral("Protein_g"));
        EXPECT_TRUE(late.grouping().isEmpty()); // grid mode does not group
    }

    // A file of another view is refused and changes nothing.
    storeLayout(path, QStringLiteral("OtherView"), stored);
    // The restore throws and leaves the design layout in place.
    EXPECT_THROW(g.view.restoreLayout(path), LayoutError);
    EXPECT_EQ(g.view.columnLayout(), design);
}

TEST(GridView, GridModeHandsSortingAndFilteringToTheOwner) {
    ViewFixture f;
    f.view.setGridMode(true);
    QSignalSpy sorted(&f.view, &GridView::sortingChanged);
    QSignalSpy filtered(&f.view, &GridView::filterChanged);
    const int food = f.view.columnIndex(QStringLiteral("Food"));
    // Emits the header's sectionClicked signal directly instead of clicking with the mouse.
    f.view.treeView()->header()->sectionClicked(food);
    ASSERT_EQ(sorted.size(), 1);
    const db::Sort sort = sorted.at(0).at(0).value<db::Sort>();
    ASSERT_EQ(sort.size(), 1u);
    EXPECT_EQ(sort[0].column, QStringLiteral("Food"));
    EXPECT_FALSE(sort[0].descending);
    f.view.treeView()->header()->sectionClicked(food); // again: descending
    EXPECT_TRUE(sorted.at(1).at(0).value<db::Sort>()[0].descending);
    // The sort only reached the owner; the view's rows keep their data set order 0 to 4.
    EXPECT_EQ(f.view.rows()->rowsInOrder(), (std::vector<int>{0, 1, 2, 3, 4})); // rows untouched

    // The filter is handed to the owner through filterChanged, and all 5 rows stay shown.
    f.view.setFilter(
        db::Filter::where(QStringLiteral("Food"), db::Condition::Op::Equal, {QStringLiteral("Egg")}));
    EXPECT_EQ(filtered.size(), 1);
    EXPECT_EQ(f.view.rows()->rowsInOrder().size(), 5u);
    f.view.setGrouping({QStringLiteral("Meal")}); // grid mode does not group
    EXPECT_TRUE(f.view.grouping().isEmpty());
}

TEST(GridView, ExportsShownColumnsExpandedGroupsAndSelectedRows) {
    ViewFixture f;
    // Hiding these three columns leaves Meal, Food and Protein_g, the three columns of the
    // exported lines.
    f.view.setColumnVisible(QStringLiteral("RecId"), false);
    f.view.setColumnVisible(QStringLiteral("Key"), false);
    f.view.setColumnVisible(QStringLiteral("Day"), false);
    f.view.setGrouping({QStringLiteral("Meal")});
    f.view.setFooterSummaries({{QStringLiteral("Protein_g"), SummaryKind::Sum, QStringLiteral("0.00")}});
    f.view.setFooterVisible(true);
    // Text export writes a line of captions, a "Meal : X" line before each group and one line per
    // row, with values joined by "|". The footer line carries only the Protein_g sum: 6.25 + 0.5 +
    // 20 + 4.5 = 31.25, with the null protein of beans written as empty and adding nothing. The
    // sum is written as a plain number, not with the "0.00" picture.
    const QByteArray all = exportBytes(ExportFormat::Text, *f.view.exportSource());
    EXPECT_EQ(QString::fromUtf8(all).toStdString(), "Meal|Food|Protein_g\n"
                                                    "Meal : Breakfast\n"
                                                    "Breakfast|Egg|6.25\n"
                                                    "Breakfast|Apple|0.5\n"
                                                    "Meal : Dinner\n"
                                                    "Dinner|Fish|20\n"
                                                    "Meal : Lunch\n"
                                                    "Lunch|Rice|4.5\n"
                                                    "Lunch|beans|\n"
                                                    "||31.25\n");

    f.view.setMultiSelect(true);
    f.view.expandAll();
    f.click(4);
    f.click(1, Qt::ControlModifier);
    // exportSource(true) exports only the selected rows, positions 4 (Fish) and 1 (Egg). The Lunch
    // group, which has no selected row, and the footer line are left out.
    const QByteArray some = exportBytes(ExportFormat::Text, *f.view.exportSource(true));
    EXPECT_EQ(QString::fromUtf8(some).toStdString(), "Meal|Food|Protein_g\n"
                                                     "Meal : Breakfast\n"
                                                     "Breakfast|Egg|6.25\n"
                                                     "Meal : Dinner\n"
                                                     "Dinner|Fish|20\n");
}

TEST(GridView, AClickOnAColumnHeaderSortsAndTheNextReverses) {
    ViewFixture f;
    QHeaderView* header = f.view.treeView()->header();
    const auto clickHeader = [&](const char* column) {
        const int logical = f.view.columnIndex(QString::fromLatin1(column));
        // The middle of the section, in header viewport coordinates; sectionViewportPosition
        // follows the section wherever it has been moved.
        const QPoint at(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    const auto sortText = [&f] {
        QStringList keys;
        for (const db::SortKey& k : f.view.sort())
            keys << k.column + (k.descending ? " down" : " up");
        return keys.join(", ");
    };
    const auto firstFood = [&f] {
        return f.view.rows()->index(0, f.view.columnIndex(QStringLiteral("Food"))).data().toString();
    };
    // The clicks run in order, each on the sort the previous one left. A click on the sorted
    // column reverses it, and a click on another column replaces the sort with that column rising.
    // The sort compares letter case, so "beans" comes after the capitalised foods and is first
    // when falling. Rising by protein puts the null of beans first.
    const struct {
        const char* column;
        QString sort, first;
    } clicks[] = {
        {"Food", "Food up", "Apple"},
        {"Food", "Food down", "beans"}, // letter case counts unless the view ignores it
        {"Food", "Food up", "Apple"},
        {"Protein_g", "Protein_g up", "beans"}, // the null first
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.column);
        clickHeader(c.column);
        EXPECT_EQ(sortText(), c.sort);
        EXPECT_EQ(firstFood(), c.first);
    }
}

TEST(GridView, AHeaderShowsItsWholeCaptionAsATip) {
    ViewFixture f;
    QHeaderView* header = f.view.treeView()->header();
    const int food = f.view.columnIndex(QStringLiteral("Food"));
    // At 12 pixels the caption cannot be shown whole, so a tip is worth showing.
    f.view.setColumnWidth(QStringLiteral("Food"), 12); // far too narrow for its caption
    const QPoint at(header->sectionViewportPosition(food) + 6, header->height() / 2);
    // A tooltip help event 6 pixels inside the Food section. sendEvent delivers it at once, so the
    // tip text can be read on the next line.
    QHelpEvent help(QEvent::ToolTip, at, header->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(header->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), header->model()->headerData(food, Qt::Horizontal).toString());
    // Hides the tip so it does not carry into later tests.
    QToolTip::hideText();
}

TEST(GridView, FooterSumsExportAsNumbers) {
    ViewFixture f;
    f.view.setGrouping({QStringLiteral("Meal")});
    f.view.setGroupSummaries({{QStringLiteral("Protein_g"), SummaryKind::Sum, {}}});
    f.view.setGroupFootersVisible(true);
    f.view.setFooterVisible(true);
    // Collects the Protein_g value of every group footer row and of the footer row in export
    // order, looked up by the column's place among the visible columns.
    const auto sums = [&f] {
        std::vector<QVariant> out;
        const int protein = int(f.view.visibleColumns().indexOf(QStringLiteral("Protein_g")));
        f.view.exportSource()->forEachRow([&](const ExportRow& r) {
            if (r.kind == ExportRow::Kind::GroupFooter || r.kind == ExportRow::Kind::Footer)
                out.push_back(r.values.value(protein));
        });
        return out;
    };
    // Spreadsheets get the sums as numbers; a picture with words of its own stays text.
    const struct {
        const char* format;
        QVariant footer;
    } cases[] = {{"0.00", 31.25}, {"", 31.25}, {"'Sum = '0.00", QVariant()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        f.view.setFooterSummaries({{QStringLiteral("Protein_g"), SummaryKind::Sum, QString::fromLatin1(c.format)}});
        // Group sums in group order: Breakfast 6.25 + 0.5 = 6.75, Dinner 20, Lunch 4.5 with beans'
        // null; the footer sum is 31.25 or empty.
        EXPECT_EQ(sums(), (std::vector<QVariant>{6.75, 20.0, 4.5, c.footer}));
    }
}

TEST(GridView, ARowInsertedFromTheNavigatorIsTypedIntoAndItsEditorSettles) {
    ViewFixture f;
    QTreeView* tree = f.view.treeView();
    // Insert appends a row, puts the table in editing and opens a line editor on the current cell.
    f.view.navigator()->click(Navigator::Insert);
    ASSERT_TRUE(f.table->editing());
    const QModelIndex cell = tree->currentIndex();
    auto* editor = qobject_cast<QLineEdit*>(tree->indexWidget(cell));
    ASSERT_TRUE(editor) << "typing goes to the new row, not the navigator";
    // The column of the cell that got the editor is read from the model, so the test does not
    // depend on which column gets focus first.
    const QString column = f.view.model()->column(cell.column()).name;
    QTest::keyClicks(editor, QStringLiteral("Pear"));

    // A window settling its data takes what is still in the editor.
    f.view.finishEditing();
    EXPECT_FALSE(tree->indexWidget(cell));
    EXPECT_EQ(f.table->value(column).toString(), QStringLiteral("Pear")) << column.toStdString();

    // Enter in the editor: the shared delegate tells both trees, and only the owner takes it.
    f.view.navigator()->click(Navigator::Edit);
    editor = qobject_cast<QLineEdit*>(tree->indexWidget(tree->currentIndex()));
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("Plum"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits and closes a moment later
    EXPECT_FALSE(tree->indexWidget(tree->currentIndex()));
    EXPECT_EQ(f.table->value(column).toString(), QStringLiteral("Plum"));
}

// The moves that lead nowhere are off: before the first row and after the last, also on a
// table's only row.
TEST(GridView, TheNavigatorOffersOnlyTheMovesThatLeadSomewhere) {
    ViewFixture f;
    Navigator& nav = *f.view.navigator();
    // One character per button, '1' when enabled, in the order First, Prior, Next, Last.
    const auto enabled = [&] {
        std::string out;
        for (const Navigator::Button b :
             {Navigator::First, Navigator::Prior, Navigator::Next, Navigator::Last})
            out += nav.button(b)->isEnabled() ? '1' : '0';
        return out;
    };
    const struct {
        int keep; // rows left in the table
        int recNo;
        const char* firstPriorNextLast;
    } cases[] = {{5, 1, "0011"}, {5, 3, "1111"}, {5, 5, "1100"}, {1, 1, "0000"}, {0, 0, "0000"}};
    for (const auto& c : cases) {
        // Traces keep and recNo as one number, for example 53 for five rows at the last one.
        SCOPED_TRACE(c.keep * 10 + c.recNo);
        while (f.table->recordCount() > c.keep) {
            f.table->last();
            f.table->remove();
        }
        if (c.recNo > 0) f.table->setRecNo(c.recNo);
        EXPECT_EQ(enabled(), c.firstPriorNextLast);
    }
}

TEST(GridView, TheNavigatorPagesAndReturnsToItsBookmark) {
    ViewFixture f;
    Navigator& nav = *f.view.navigator();
    // Only these buttons are shown, so Insert, not asked for, stays hidden.
    nav.setButtons(Navigator::First | Navigator::PriorPage | Navigator::NextPage | Navigator::SetBookmark |
                   Navigator::GotoBookmark);
    // With a page size of 2, NextPage moves from recNo 1 to 3, and PriorPage moves back from 3 to
    // 1.
    nav.setPageSize(2);
    ASSERT_GE(f.table->recordCount(), 4);
    f.table->first();
    // GotoBookmark is off until SetBookmark has marked a row.
    EXPECT_FALSE(nav.button(Navigator::GotoBookmark)->isEnabled()) << "nothing marked yet";
    nav.click(Navigator::NextPage);
    EXPECT_EQ(f.table->recNo(), 3);
    nav.click(Navigator::SetBookmark);
    nav.click(Navigator::PriorPage);
    EXPECT_EQ(f.table->recNo(), 1);
    ASSERT_TRUE(nav.button(Navigator::GotoBookmark)->isEnabled());
    nav.click(Navigator::GotoBookmark);
    EXPECT_EQ(f.table->recNo(), 3);
    // isVisibleTo asks about the button relative to the navigator, which does not depend on
    // whether the window is shown.
    EXPECT_FALSE(nav.button(Navigator::Insert)->isVisibleTo(&nav)) << "only the buttons asked for show";
}

TEST(GridView, BandsKeepTheirColumnsTogetherAndTheFixedBandStays) {
    ViewFixture f(ViewKind::Banded);
    for (const char* name : {"Protein_g", "Day"}) {
        // Moves Protein_g and Day into band 1; the other columns stay in band 0.
        f.view.column(QString::fromLatin1(name)).band = 1;
        f.view.columnChanged(QString::fromLatin1(name));
    }
    // Band 0 (Food) is fixed and band 1 (Nutrients) is not. Fixed columns are shown first.
    f.view.setBands({{QStringLiteral("Food"), true}, {QStringLiteral("Nutrients"), false}});
    QCoreApplication::processEvents();
    const QStringList fixedFirst = {"Key", "Meal", "Food", "Protein_g", "Day"}; // RecId is hidden by design
    EXPECT_EQ(f.view.visibleColumns(), fixedFirst);

    // The fixed band is a second tree over the left edge that shows only the fixed columns.
    QTreeView* fixed = nullptr;
    // The fixed band is the only tree in the view other than the main one.
    for (QTreeView* t : f.view.findChildren<QTreeView*>())
        if (t != f.view.treeView()) fixed = t;
    ASSERT_TRUE(fixed);
    EXPECT_TRUE(fixed->isVisible());
    EXPECT_FALSE(fixed->header()->isSectionHidden(f.view.columnIndex(QStringLiteral("Food"))));
    EXPECT_TRUE(fixed->header()->isSectionHidden(f.view.columnIndex(QStringLiteral("Protein_g"))));

    // A column dragged into another band goes back into its own, at the band's edge nearest the drop;
    // within its band it moves freely.
    QHeaderView* header = f.view.treeView()->header();
    // Day is dropped at visual place 0, inside the fixed band. It goes back into band 1 at the
    // edge nearest the drop, its first place, before Protein_g.
    header->moveSection(header->visualIndex(f.view.columnIndex(QStringLiteral("Day"))), 0);
    EXPECT_EQ(f.view.visibleColumns(), QStringList({"Key", "Meal", "Food", "Day", "Protein_g"}));
    // Within its own band a column may move anywhere, so Day goes back after Protein_g.
    header->moveSection(header->visualIndex(f.view.columnIndex(QStringLiteral("Day"))),
                        header->visualIndex(f.view.columnIndex(QStringLiteral("Protein_g"))));
    EXPECT_EQ(f.view.visibleColumns(), fixedFirst);
    // Meal moves before Key inside band 0, and the move is kept.
    header->moveSection(header->visualIndex(f.view.columnIndex(QStringLiteral("Meal"))),
                        header->visualIndex(f.view.columnIndex(QStringLiteral("Key"))));
    EXPECT_EQ(f.view.visibleColumns(), QStringList({"Meal", "Key", "Food", "Protein_g", "Day"}));

    // Hiding a band hides its columns; the layout keeps it.
    f.view.setBandVisible(1, false);
    EXPECT_EQ(f.view.visibleColumns(), QStringList({"Meal", "Key", "Food"}));
    const GridLayout layout = f.view.columnLayout();
    ASSERT_EQ(layout.bands.size(), 2u);
    EXPECT_FALSE(layout.bands[1].visible);
}

namespace {

// Counts Paint events on one widget. The filter returns false, so painting still goes on.
struct PaintCount : QObject {
    int paints = 0;
    explicit PaintCount(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

} // namespace

namespace {

// Counts how often a cell's size is worked out from its contents.
struct MeasureCount : QProxyStyle {
    int measures = 0;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type == CT_ItemViewItem) ++const_cast<MeasureCount*>(this)->measures;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
};

} // namespace

// Every row has one height, measured once per layout: moving, other rows, a bulk change and a
// longer text measure nothing; a style sheet with a larger font measures again, and a best fit
// still measures the texts.
TEST(GridView, RowHeightsAreMeasuredOncePerLayout) {
    ViewFixture f;
    QTreeView* tree = f.view.treeView();
    // Qt's setStyle does not take ownership of the style, so the tree is made its parent and
    // deletes it.
    auto* style = new MeasureCount;
    style->setParent(tree);
    tree->setStyle(style);
    QCoreApplication::processEvents();
    const int food = f.view.columnIndex(QStringLiteral("Food"));
    // The set of distinct row heights in the Food column; one member means every row has the same
    // height.
    auto heights = [&] {
        std::set<int> out;
        for (int r = 0; r < f.view.rows()->rowCount(); ++r)
            out.insert(tree->visualRect(f.view.rows()->index(r, food)).height());
        return out;
    };
    const std::set<int> before = heights();
    ASSERT_EQ(before.size(), 1u);

    // The count is reset after the first layout, so only the changes that follow are counted.
    style->measures = 0;
    f.table->next();
    // The filter hides the Dinner row, which brings in other rows.
    f.table->setFilterFunction([](db::DataSet& ds) { return ds.fieldByName("Meal").asString() != "Dinner"; });
    f.table->setFiltered(true);
    {
        // Moving while the guard holds the table's controls is the bulk change.
        db::ControlsGuard still(*f.table);
        f.table->last();
    }
    f.table->edit();
    // A text with a line break would make the row taller if rows were measured from their
    // contents.
    f.table->setValue("Food", QStringLiteral("A food with a much longer name\nover two lines"));
    f.table->post();
    // repaint paints at once, so any measuring caused by painting is counted before the checks.
    tree->viewport()->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(style->measures, 0);
    EXPECT_EQ(heights(), before);

    StyleSheet sheet;
    Style large;
    large.font = StyleFont{QStringLiteral("DejaVu Sans"), 24};
    sheet.setStyle(QStringLiteral("Content"), large);
    // The larger content font changes the layout, so rows are measured again; they stay one
    // height, now taller.
    f.view.setGridStyleSheet(sheet);
    tree->viewport()->repaint();
    QCoreApplication::processEvents();
    EXPECT_GT(style->measures, 0);
    ASSERT_EQ(heights().size(), 1u);
    EXPECT_GT(*heights().begin(), *before.begin());

    const int narrow = tree->header()->sectionSize(food);
    // Fitting the column to its contents still measures the texts. With the 24-point font it is at
    // least as wide as the first line of the long Food text.
    tree->resizeColumnToContents(food);
    EXPECT_GT(tree->header()->sectionSize(food), narrow);
    EXPECT_GE(tree->header()->sectionSize(food),
              QFontMetrics(large.font->toQFont()).horizontalAdvance(QStringLiteral("A food with a much longer name")));
}

// With row sizing allowed, a drag at a row's lower edge in the row indicator gives every row the
// dragged height; without it the same drag changes nothing.
TEST(GridView, ARowsLowerEdgeDraggedInTheIndicatorSizesEveryRow) {
    ViewFixture f;
    f.view.setRowIndicatorVisible(true);
    QCoreApplication::processEvents();
    QTreeView* tree = f.view.treeView();
    auto* indicator = f.view.findChild<QWidget*>(QStringLiteral("RowIndicator"));
    ASSERT_NE(indicator, nullptr);
    ASSERT_TRUE(indicator->isVisible());
    const int food = f.view.columnIndex(QStringLiteral("Food"));
    const auto rowRect = [&](int r) { return tree->visualRect(f.view.rows()->index(r, food)); };
    const int before = rowRect(0).height();
    const auto drag = [&](int by) {
        // The y of row 0's last pixel in the indicator's coordinates: the row's bottom left is
        // mapped from the viewport into the indicator's parent, minus the indicator's own y.
        // Adding 1 lands on the edge just below the row.
        const int edge = tree->viewport()->mapTo(indicator->parentWidget(), rowRect(0).bottomLeft()).y() + 1 -
                         indicator->y();
        // A press on the edge and a release 'by' pixels lower, with no move events in between,
        // counts as the drag.
        QTest::mousePress(indicator, Qt::LeftButton, {}, QPoint(6, edge));
        QTest::mouseRelease(indicator, Qt::LeftButton, {}, QPoint(6, edge + by));
        QCoreApplication::processEvents();
    };
    drag(12);
    // Row sizing is off by default, so the drag changes nothing.
    EXPECT_EQ(rowRect(0).height(), before);

    f.view.setRowSizingAllowed(true);
    drag(12);
    // With sizing allowed, a drag of 12 pixels on row 0 sets every row, and the view's data row
    // height, to the old height plus 12.
    EXPECT_EQ(rowRect(0).height(), before + 12);
    EXPECT_EQ(rowRect(1).height(), before + 12);
    EXPECT_EQ(f.view.dataRowHeight(), before + 12);
}

// Other rows in the same columns (the next day of a detail table) redraw the rows and the footer
// with the new sums, and the footer draws the cells that a scroll brings into sight, beside a
// fixed band.
TEST(GridView, OtherRowsAndAScrollRedrawTheRowsAndTheFooterCellsInSight) {
    ViewFixture f(ViewKind::Banded);
    // Only Food stays in the fixed band 0; the other columns go into band 1.
    for (const char* name : {"Key", "Meal", "Protein_g", "Day"})
        f.view.column(QString::fromLatin1(name)).band = 1;
    f.view.setBands({{QStringLiteral("Food"), true}, {QStringLiteral("Rest"), false}});
    f.view.setFooterVisible(true);
    f.view.setFooterSummaries({{QStringLiteral("Protein_g"), SummaryKind::Sum, QStringLiteral("0.00")}});
    QTreeView* tree = f.view.treeView();
    // Food 80 and Meal 200 in a 300-pixel view push Protein_g past the right edge until the view
    // scrolls.
    tree->header()->resizeSection(f.view.columnIndex(QStringLiteral("Food")), 80);
    tree->header()->resizeSection(f.view.columnIndex(QStringLiteral("Meal")), 200);
    f.view.resize(300, 300);
    QCoreApplication::processEvents();
    QWidget* footer = nullptr;
    // The footer is taken to be a visible direct child of the view lying below the tree.
    for (QWidget* w : f.view.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible() && w->y() > tree->geometry().bottom()) footer = w;
    ASSERT_TRUE(footer);
    PaintCount footerPaints(footer), rowPaints(tree->viewport());

    const struct {
        QDate day;
        QStringList foods;
        const char* sum;
    } days[] = {{QDate(2024, 1, 2), {"Rice", "beans"}, "4.50"},
                {QDate(2024, 1, 1), {"Egg", "Apple"}, "6.75"},
                {QDate(2024, 1, 3), {"Fish"}, "20.00"}};
    // Each day filters the table to its own rows. The rows, the footer sum in its "0.00" picture,
    // and painting of both the rows and the footer are checked every time.
    for (const auto& d : days) {
        SCOPED_TRACE(qPrintable(d.day.toString(Qt::ISODate)));
        footerPaints.paints = rowPaints.paints = 0;
        f.table->setFilterFunction([&d](db::DataSet& ds) { return ds.fieldByName("Day").asDate() == d.day; });
        f.table->setFiltered(true);
        QCoreApplication::processEvents();
        QStringList shown;
        for (int r = 0; r < f.view.rows()->rowCount(); ++r)
            shown << f.view.rows()->index(r, f.view.columnIndex(QStringLiteral("Food"))).data().toString();
        EXPECT_EQ(shown, d.foods);
        EXPECT_EQ(f.view.footerText(QStringLiteral("Protein_g")), QLatin1String(d.sum));
        EXPECT_GT(rowPaints.paints, 0);
        EXPECT_GT(footerPaints.paints, 0);
    }

    // The sum's cell has its frame and text where the column stands, once scrolled into sight.
    const int protein = f.view.columnIndex(QStringLiteral("Protein_g"));
    // Counts dark pixels (gray below 96) in the footer image between the Protein_g column's edges,
    // 2 pixels in from each. frameWidth is added because section positions are in viewport
    // coordinates while the footer starts at the tree's edge.
    auto cellDrawn = [&] {
        const int left = tree->frameWidth() + tree->header()->sectionViewportPosition(protein);
        const QImage image = footer->grab().toImage();
        int dark = 0;
        for (int x = std::max(left + 2, 0); x < std::min(left + tree->header()->sectionSize(protein) - 2, image.width()); ++x)
            for (int y = 0; y < image.height(); ++y)
                dark += qGray(image.pixel(x, y)) < 96;
        return dark > 0;
    };
    tree->horizontalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    // At scroll 0, Protein_g begins past the viewport's right edge, out of sight.
    ASSERT_GT(tree->header()->sectionViewportPosition(protein), tree->viewport()->width());
    footerPaints.paints = 0;
    // At the largest scroll the column sits right of the fixed Food band and wholly inside the
    // viewport, where the footer must have painted it.
    tree->horizontalScrollBar()->setValue(tree->horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    const int left = tree->header()->sectionViewportPosition(protein);
    ASSERT_GT(left, tree->header()->sectionSize(f.view.columnIndex(QStringLiteral("Food"))));
    ASSERT_LT(left + tree->header()->sectionSize(protein), tree->viewport()->width());
    EXPECT_GT(footerPaints.paints, 0);
    EXPECT_TRUE(cellDrawn());
}

TEST(GridView, WithoutHeadersTheRowsStartAtTheTopAndAPointNamesTheCellUnderIt) {
    ViewFixture f;
    QTreeView* tree = f.view.treeView();
    // While the header shows, the viewport starts below it, lower than the frame alone.
    ASSERT_GT(tree->viewport()->y(), tree->frameWidth());
    f.view.setHeadersVisible(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.view.headersVisible());
    EXPECT_FALSE(tree->header()->isVisible());
    EXPECT_EQ(tree->viewport()->y(), tree->frameWidth());
    // With the header hidden, the first row begins at the top of the viewport.
    EXPECT_EQ(tree->visualRect(f.view.rows()->indexOfRow(0, 0)).top(), 0);

    // columnAt takes a global point, so viewport points are mapped first.
    const auto at = [&](const QPoint& inViewport) {
        return f.view.columnAt(tree->viewport()->mapToGlobal(inViewport));
    };
    EXPECT_EQ(at(f.rowPoint(2)), "Food");
    const QRect day =
        tree->visualRect(f.view.rows()->indexOfRow(4, f.view.columnIndex(QStringLiteral("Day"))));
    EXPECT_EQ(at(day.center()), "Day");
    // 20 pixels below the last row names no column.
    EXPECT_EQ(at(QPoint(day.center().x(), day.bottom() + 20)), "") << "below the last row";
    EXPECT_EQ(f.view.columnAt(f.view.mapToGlobal(QPoint(-5, -5))), "") << "outside the grid";
}

TEST(GridView, AButtonColumnTellsItsOwnerOfAClickOnTheButtonOnly) {
    ViewFixture f;
    GridColumn& food = f.view.column(QStringLiteral("Food"));
    food.editor.button = true;
    f.view.columnChanged(QStringLiteral("Food"));
    QSignalSpy clicks(&f.view, &GridView::cellButtonClicked);
    // A click on the middle of the cell hits its text, not its button.
    f.click(2); // the cell's text, not its button
    EXPECT_EQ(clicks.count(), 0);
    QTreeView* tree = f.view.treeView();
    const QRect cell = tree->visualRect(f.view.rows()->indexOfRow(3, f.view.columnIndex(QStringLiteral("Food"))));
    // The click inside the button's rectangle reports the 0-based position and the column, makes
    // the row current and opens no editor.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, GridDelegate::buttonRect(cell).center());
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.front(), (QList<QVariant>{3, QStringLiteral("Food")}));
    EXPECT_EQ(f.view.currentPosition(), 3) << "the clicked row becomes current";
    EXPECT_EQ(tree->indexWidget(tree->currentIndex()), nullptr) << "no editor opened";
}

// A double click that the owner takes (a dialog) leaves no cell editor pending behind it; with cells
// that edit in place, a double click on one opens its editor and the owner hears nothing.
TEST(GridView, ADoubleClickEitherOpensTheOwnersCommandOrTheCellsEditorNeverBoth) {
    ViewFixture f;
    // Food is read-only, so a double click there cannot edit in place.
    f.view.column(QStringLiteral("Food")).readOnly = true;
    f.view.columnChanged(QStringLiteral("Food"));
    QTreeView* tree = f.view.treeView();
    QStringList heard;
    QObject::connect(&f.view, &GridView::cellDoubleClicked, [&](int position, const QString& column) {
        heard << QString::number(position) + "/" + column;
    });
    const auto cellPoint = [&](int position, const char* column) {
        return tree->visualRect(f.view.rows()->indexOfRow(position, f.view.columnIndex(QLatin1String(column))))
            .center();
    };
    const auto editing = [&](const char* column) {
        // The wait runs past the double-click interval, so an edit started by the first click of a
        // double click has come due before the check.
        QTest::qWait(QApplication::doubleClickInterval() + 100); // the first click's edit comes due
        return tree->indexWidget(f.view.rows()->indexOfRow(1, f.view.columnIndex(QLatin1String(column)))) != nullptr;
    };
    const struct {
        const char* name;
        bool inPlace;
        const char* column;
        // The cases: without in-place editing, the owner gets the double click and no editor
        // opens; in place on the read-only Food cell, the owner still gets it; in place on an
        // editable cell, an editor opens and the owner hears nothing, whether or not the row was
        // selected.
        bool selectedFirst; // the first click lands on the row already selected: it starts an edit
        bool heard, editorOpens;
    } cases[] = {
        {"owner's command on an editable cell", false, "Meal", true, true, false},
        {"owner's command on a read-only cell", true, "Food", true, true, false},
        {"in place, the row selected", true, "Meal", true, false, true},
        {"in place, another row", true, "Meal", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.view.setDoubleClickEditsInPlace(c.inPlace);
        // Closes any editor left by the previous case before the next one starts.
        f.view.finishEditing();
        heard.clear();
        f.click(c.selectedFirst ? 1 : 3);
        // The wait lets an edit started by a click on an already selected row come due, and
        // finishEditing then closes it, so only the double click can open one.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        f.view.finishEditing();
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, cellPoint(1, c.column));
        EXPECT_EQ(heard, c.heard ? QStringList{QStringLiteral("1/") + c.column} : QStringList{});
        EXPECT_EQ(editing(c.column), c.editorOpens);
    }
}

// With no filter yet (and so no filter box) the builder is reached from the header menu and from the
// action a window puts in its pop-up menu; its conditions filter the rows.
TEST(GridView, TheFilterBuilderIsReachedWithoutAFilterAndFiltersTheRows) {
    ViewFixture f;
    ASSERT_TRUE(f.view.filter().isEmpty());
    QAction* fromHeader = nullptr;
    // The header menu is looked through for the builder entry as it is about to show. A zero-time
    // single shot closes the menu once its event loop runs.
    QObject::connect(&f.view, &GridView::headerMenuAboutToShow, [&](QMenu* menu) {
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String("FilterBuilder1")) fromHeader = a;
        QTimer::singleShot(0, menu, &QMenu::close);
    });
    QHeaderView* header = f.view.treeView()->header();
    // Emitting the header's context menu signal directly opens its menu over section 1.
    emit header->customContextMenuRequested(QPoint(header->sectionViewportPosition(1) + 2, 2));
    ASSERT_TRUE(fromHeader) << "the header menu offers the builder";
    EXPECT_EQ(fromHeader, f.view.filterBuilderAction()) << "the same entry as the pop-up's";
    EXPECT_EQ(fromHeader->text(), "Filter Builder...");

    // "Protein > 1 and Meal = Lunch", as a user builds it.
    QTimer::singleShot(0, [] {
        auto* builder = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!builder) return;
        // Two clicks on addCondition add conditions 1 and 2, whose widgets are named column1,
        // operator1, value1 and so on.
        for (int n = 1; n <= 2; ++n)
            builder->findChild<QPushButton*>("addCondition")->click();
        const auto set = [builder](const QString& name, const QString& text) {
            auto* combo = builder->findChild<QComboBox*>(name);
            combo->setCurrentIndex(combo->findText(text));
        };
        set("column1", "Protein_g");
        set("operator1", ">");
        builder->findChild<QLineEdit*>("value1")->setText("1");
        set("column2", "Meal");
        set("operator2", "=");
        builder->findChild<QLineEdit*>("value2")->setText("Lunch");
        builder->accept();
    });
    f.view.filterBuilderAction()->trigger();
    EXPECT_TRUE(f.view.filterActive());
    // Only Rice is a lunch row with protein over 1; beans has a null protein and is left out.
    EXPECT_EQ(f.view.rows()->rowCount(), 1);
    EXPECT_EQ(f.view.rows()->index(0, f.view.columnIndex(QStringLiteral("Food"))).data().toString(), "Rice");
}

// A caption that is a name written as one word ("ActualWeight") wraps between its words, as the
// header lays it out, not inside one ("ActualWeig" "ht"); a word longer than its column still breaks.
TEST(GridView, WrappedCaptionsBreakBetweenTheWordsOfANameWrittenAsOne) {
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    const auto lines = [&](const QString& caption, int width) {
        // Lays out the caption after withWordBreaks at the given width, breaking at word
        // boundaries or anywhere. Any U+200B (zero-width space) is removed from each line so lines
        // compare with plain words.
        QTextLayout layout(withWordBreaks(caption), font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList out;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            out << layout.text().mid(line.textStart(), line.textLength()).remove(QChar(0x200B));
        }
        layout.endLayout();
        return out;
    };
    // Too narrow for "ActualWeight" on one line, wide enough for "Weight", so it breaks between
    // the two words rather than inside "Weight".
    EXPECT_EQ(lines("ActualWeight", metrics.horizontalAdvance("ActualWei")),
              QStringList({"Actual", "Weight"}));
    EXPECT_EQ(lines("GoalWeight", metrics.horizontalAdvance("GoalWeig")), QStringList({"Goal", "Weight"}));
    // Four pixels more than the whole caption keeps it on one line.
    EXPECT_EQ(lines("GoalWeight", metrics.horizontalAdvance("GoalWeight") + 4), QStringList({"GoalWeight"}));
    EXPECT_EQ(lines("Heart_Rate", metrics.horizontalAdvance("Heart_Ra")), QStringList({"Heart_", "Rate"}));
    EXPECT_EQ(lines("Lower_Abdomen", metrics.horizontalAdvance("Lower_Abdo")), QStringList({"Lower_", "Abdomen"}));
    EXPECT_EQ(lines("Right_Forearm", metrics.horizontalAdvance("Right_Forea")), QStringList({"Right_", "Forearm"}));
    // Abbreviations stay whole.
    for (const char* whole : {"BMI", "pH", "HDL"})
        EXPECT_EQ(withWordBreaks(whole), whole);
}

// The words a caption may break between: at a space, after an underscore, before a capital that
// starts a word; an abbreviation and a run of underscores are one word.
TEST(GridView, CaptionWordsAreSplitWhereACaptionMayBreak) {
    const std::pair<const char*, QStringList> cases[] = {
        {"Lower_Abdomen", {"Lower_", "Abdomen"}},
        {"Right_Bicep", {"Right_", "Bicep"}},
        {"GoalWeight", {"Goal", "Weight"}},
        {"Actual Weight", {"Actual", "Weight"}},
        {"LDL_mg", {"LDL_", "mg"}},
        {"Blood  Pressure_Systolic", {"Blood", "Pressure_", "Systolic"}},
        {"pH", {"pH"}},
        {"BMI", {"BMI"}},
        {"A__B", {"A__", "B"}},
        {"", {}},
    };
    // Two spaces give no empty word, an underscore stays with the word before it, a run of
    // underscores is one word, and an empty caption has no words.
    for (const auto& [caption, words] : cases) EXPECT_EQ(captionWords(caption), words) << caption;
}

// Wrapped captions break only between their words: a column too narrow for its caption's longest
// word is widened to it as the captions start to wrap, when it is given a narrower width (as a
// saved layout or a drag does) and when the columns share the view's width, the others giving
// way; a column's lines are then whole words.
TEST(GridView, AWrappedCaptionsColumnIsNeverNarrowerThanItsLongestWord) {
    ViewFixture f;
    GridView& view = f.view;
    // The static_cast relies on the view's header being a GridHeader, which has captionLines.
    auto* header = static_cast<GridHeader*>(view.treeView()->header());
    const std::pair<const char*, const char*> captions[] = {
        {"Meal", "Lower_Abdomen"}, {"Food", "Right_Forearm of the day"}, {"Protein_g", "ActualWeight"}, {"Day", "Right_Wrist"}};
    for (const auto& [column, caption] : captions) {
        view.column(QString::fromLatin1(column)).caption = QString::fromLatin1(caption);
        view.columnChanged(QString::fromLatin1(column));
        view.setColumnWidth(QString::fromLatin1(column), 30);
    }
    QCoreApplication::processEvents();
    // Joining the words of every line must give the caption's words, so no word is split across
    // lines. When wraps is true, each caption must take at least two lines.
    const auto wordsWhole = [&](const char* when, bool wraps) {
        for (const auto& [column, caption] : captions) {
            const int logical = view.columnIndex(QString::fromLatin1(column));
            const QStringList lines = header->captionLines(logical);
            // Each line is a run of the caption's words, and all of them make the caption.
            QStringList words;
            for (const QString& line : lines) words += captionWords(line);
            EXPECT_EQ(words, captionWords(QString::fromLatin1(caption))) << when << ": " << caption << " in "
                                                                          << lines.join(u'|').toStdString();
            if (wraps) {
                EXPECT_GE(lines.size(), 2) << when << ": " << caption << " wraps";
            }
        }
    };
    // Before wrapping is turned on, a caption at 30 pixels stays on one cut line and the width is
    // left alone.
    EXPECT_EQ(header->captionLines(view.columnIndex(QStringLiteral("Meal"))).size(), 1) << "cut, as before";
    EXPECT_EQ(view.columnWidth(QStringLiteral("Meal")), 30);

    wrapHeaderCaptions(view);
    QCoreApplication::processEvents();
    wordsWhole("wrapped", true);
    // After wrapping, Meal is widened from 30 to fit "Abdomen", the longest word of
    // "Lower_Abdomen".
    const int abdomen = view.columnWidth(QStringLiteral("Meal"));
    EXPECT_GT(abdomen, 30);
    // A narrower width is raised back to the longest word's width.
    view.setColumnWidth(QStringLiteral("Meal"), 20);
    EXPECT_EQ(view.columnWidth(QStringLiteral("Meal")), abdomen) << "no narrower than \"Abdomen\"";
    view.setColumnWidth(QStringLiteral("Meal"), abdomen + 40);
    EXPECT_EQ(view.columnWidth(QStringLiteral("Meal")), abdomen + 40) << "wider is the user's to choose";

    // Sharing a width too small for the captions' words at the proportions the columns have.
    view.setColumnWidth(QStringLiteral("Meal"), 30);
    view.setColumnWidth(QStringLiteral("Food"), 600);
    fitColumnsToWidth(view);
    view.resize(420, 400);
    QCoreApplication::processEvents();
    // Processing events twice lets work posted while the first round runs be handled too.
    QCoreApplication::processEvents();
    wordsWhole("sharing the width", false);
    int shown = 0;
    for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c)) shown += header->sectionSize(c);
    // The shown sections add up exactly to the viewport's width after the columns give way.
    EXPECT_EQ(shown, view.treeView()->viewport()->width()) << "the rows stay filled";
}

TEST(GridView, HeaderAutoHeightWrapsCaptionsAndAutoWidthFillsTheRows) {
    ViewFixture f;
    GridView& view = f.view;
    QHeaderView* header = view.treeView()->header();
    const int oneLine = header->height();
    view.column(QStringLiteral("Food")).caption = QStringLiteral("GoalWeight of the day");
    view.columnChanged(QStringLiteral("Food"));
    view.setColumnWidth(QStringLiteral("Food"), 40);
    QCoreApplication::processEvents();
    // Without wrapping, a caption too wide for 40 pixels leaves the header one line high.
    EXPECT_EQ(header->height(), oneLine) << "cut, as before";

    wrapHeaderCaptions(view);
    QCoreApplication::processEvents();
    const int wrapped = header->height();
    // At least three lines: the one-line height plus two more text lines.
    EXPECT_GE(wrapped, oneLine + 2 * header->fontMetrics().height()) << "three or more lines";
    view.setColumnWidth(QStringLiteral("Food"), 600); // wide enough for one line again
    QCoreApplication::processEvents();
    // At 600 pixels the caption fits on one line again, and the header shrinks back.
    EXPECT_LT(header->height(), wrapped);

    const auto shownWidth = [&] {
        int total = 0;
        for (int c = 0; c < header->count(); ++c)
            if (!header->isSectionHidden(c)) total += header->sectionSize(c);
        return total;
    };
    fitColumnsToWidth(view);
    QCoreApplication::processEvents();
    EXPECT_EQ(shownWidth(), view.treeView()->viewport()->width());
    view.resize(500, 400);
    QCoreApplication::processEvents();
    // After a resize the columns are shared out again and still fill the viewport.
    EXPECT_EQ(shownWidth(), view.treeView()->viewport()->width());
    // A column the user widens takes the room from its neighbour; the rows stay filled.
    const int food = view.columnIndex(QStringLiteral("Food"));
    // The press on the header marks the following section resize as the user's drag, so the
    // neighbour gives up the 30 pixels and the total width does not change.
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(1, 1)); // a drag, as the user's
    header->resizeSection(food, header->sectionSize(food) + 30);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(shownWidth(), view.treeView()->viewport()->width());
}
