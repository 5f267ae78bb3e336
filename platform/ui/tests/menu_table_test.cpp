/*
 * Tests addEntries, which builds menus, pop-ups and tool bars from a table of MenuEntry values
 * made by command, checkItem, separator, subMenu, widgetItem and existingItem, with the modifiers
 * withHint, withShortcut and withMenuShortcut. Most makers can hand back the QAction or QMenu they
 * create through a pointer, and object names given in the table let findChild reach the items too.
 * The tests check order and nesting, handler calls, where each kind of shortcut is attached, and
 * that an exception from a handler becomes a message through ScriptedDialogs while db::Abort stays
 * silent.
 */
#include "platform/ui/menu_table.h"
#include "platform/ui/tool_bar_table.h"

#include "platform/db/error.h"
#include "platform/ui/scripted_dialogs.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QToolBar>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace pelmo::ui;

namespace {

TEST(MenuTableTest, TheTableBuildsTheMenusInItsOrderAndKeepsWhatTheWindowReads) {
    QMainWindow window;
    QAction *check = nullptr, *gap = nullptr, *inner = nullptr;
    QMenu* sub = nullptr;
    QStringList ran;
    // The table gives View (a check item, a separator and a nested More menu) followed by a
    // command with no object name, so the menu bar must show them in that order.
    addEntries(&window, window.menuBar(),
               {subMenu("View1", "&View",
                        {checkItem(
                             "Graphs1", "&Graphs", [&] { ran << QString::number(check->isChecked()); }, false,
                             &check),
                         separator(&gap),
                         subMenu("More1", "&More",
                                 {command(
                                     "Inner1", "&Inner", [&] { ran << "inner"; }, &inner)},
                                 &sub)}),
                command({}, "E&xit", [&] { ran << "exit"; })});

    QStringList shown;
    for (QAction* a : window.menuBar()->actions())
        shown << a->text();
    EXPECT_EQ(shown, (QStringList{"&View", "E&xit"}));
    auto* view = window.findChild<QMenu*>("View1");
    ASSERT_TRUE(view);
    ASSERT_EQ(view->actions().size(), 3);
    EXPECT_EQ(view->actions()[0], check);
    EXPECT_TRUE(gap->isSeparator() && view->actions()[1] == gap);
    EXPECT_EQ(view->actions()[2]->menu(), sub);
    EXPECT_EQ(window.findChild<QAction*>("Inner1"), inner);

    check->trigger(); // the handler sees the new check mark
    inner->trigger();
    window.menuBar()->actions()[1]->trigger();
    // "1" is the check state after one trigger from the unchecked start.
    EXPECT_EQ(ran, (QStringList{"1", "inner", "exit"}));
}

TEST(MenuTableTest, EveryCommandPassesTheBoundaryAndAShortcutWorksWithItsMenuClosed) {
    auto& dialogs = pelmo::ui::ScriptedDialogs::install();
    dialogs.clearLog();
    QMainWindow window;
    QAction *failing = nullptr, *aborting = nullptr, *deleting = nullptr;
    MenuEntry withShortcut = command(
        "DeleteSelected1", "Delete Selected", [] {}, &deleting);
    // The shortcut field can be set on an entry after it is made.
    withShortcut.shortcut = QKeySequence(Qt::CTRL | Qt::Key_D);
    QMenu popup(&window);
    addEntries(&window, &popup,
               {command(
                    "Fails1", "Fails", [] { throw std::runtime_error("no such table"); }, &failing),
                command(
                    "Aborts1", "Aborts", [] { throw db::Abort(); }, &aborting),
                withShortcut});

    failing->trigger();
    aborting->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{"no such table"}) << "an abort stays silent";
    // A command with a shortcut is also added to the window with WindowShortcut context, so its
    // key works while its menu is closed.
    EXPECT_TRUE(window.actions().contains(deleting));
    EXPECT_EQ(deleting->shortcutContext(), Qt::WindowShortcut);
    EXPECT_EQ(deleting->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
    // Cleared so the next test starts with an empty log.
    dialogs.clearLog();
}

TEST(MenuTableTest, AGridsShortcutWorksOnlyWithTheGridAndAHintAndASeparatorCarryOver) {
    QMainWindow window;
    QWidget grid(&window);
    QAction *copy = nullptr, *gap = nullptr, *paste = nullptr;
    QMenu popup(&window);
    addEntries(
        &window, &popup,
        {withHint(withShortcut(command("CopyRows1", "Copy Rows", {}, &copy), QKeySequence("Ctrl+R"), &grid),
                  "Copy the selected rows"),
         separator("N1"), withMenuShortcut(command("Paste1", "Paste", {}, &paste), QKeySequence("Ctrl+V"))});
    EXPECT_EQ(paste->shortcut(), QKeySequence("Ctrl+V"));
    // withMenuShortcut only shows the key in the menu, adding the action to neither the window nor
    // the grid.
    EXPECT_FALSE(window.actions().contains(paste)) << "the editor keeps its own Ctrl+V";
    EXPECT_FALSE(grid.actions().contains(paste));
    // A separator given a name can be found by that name.
    gap = window.findChild<QAction*>("N1");
    ASSERT_TRUE(gap);
    EXPECT_TRUE(gap->isSeparator());
    EXPECT_TRUE(grid.actions().contains(copy));
    EXPECT_FALSE(window.actions().contains(copy));
    EXPECT_EQ(copy->shortcutContext(), Qt::WidgetWithChildrenShortcut);
    EXPECT_EQ(copy->toolTip(), "Copy the selected rows");
    EXPECT_EQ(copy->statusTip(), "Copy the selected rows");
}

// A tool bar takes the same entries: tool buttons, separators, the menu bar's own items and a box
// shown where it stands; a failing command is said, and a sub-menu has no place there.
TEST(MenuTableTest, AToolBarIsWrittenAsATableToo) {
    auto& dialogs = pelmo::ui::ScriptedDialogs::install();
    dialogs.clearLog();
    QMainWindow window;
    QAction* shared = nullptr;
    // The Print action made on the menu bar is placed on the tool bar below through existingItem,
    // so it is the same action, not a copy.
    addEntries(&window, window.menuBar(), {command("Print1", "&Print", {}, &shared)});
    auto* bar = window.addToolBar("Tools");
    auto* box = new QSpinBox(bar);
    box->setObjectName("pageBox");
    QAction* first = nullptr;
    QStringList ran;
    addEntries(&window, bar,
               {withHint(command(
                             "firstPage", "|<", [&] { ran << "first"; }, &first),
                         "First page"),
                widgetItem(box), separator(), existingItem(shared),
                command("fails", "Fails", [] { throw std::runtime_error("no printer"); })});

    QStringList shown;
    for (QAction* a : bar->actions())
        shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // The spin box's item has no text; widgetForAction confirms it is the box.
    EXPECT_EQ(shown, (QStringList{"|<", "", "-", "&Print", "Fails"}));
    EXPECT_EQ(bar->widgetForAction(bar->actions()[1]), box);
    EXPECT_EQ(first->toolTip(), "First page");
    EXPECT_EQ(window.findChild<QAction*>("firstPage"), first);
    first->trigger();
    window.findChild<QAction*>("fails")->trigger();
    EXPECT_EQ(ran, QStringList{"first"});
    // The failing command's text is shown as a message, just as in menus.
    EXPECT_EQ(dialogs.texts(), QStringList{"no printer"});
    // A sub-menu has no place on a tool bar, so addEntries throws std::logic_error.
    EXPECT_THROW(addEntries(&window, bar, {subMenu("More1", "&More", {})}), std::logic_error);
    // Cleared so later tests start with an empty log.
    dialogs.clearLog();
}

} // namespace
