#pragma once
// Menus written as tables: each entry names its item, gives its caption and the command it runs, so
// that a window's menus read in the order the user sees them and every command passes the command
// boundary (ui::guarded) without the window saying so item by item.
#include <QKeySequence>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace pelmo::ui {

struct MenuEntry {
    enum class Kind { Command, Separator, SubMenu, Existing };
    Kind kind = Kind::Command;
    // The item's object name (a sub-menu's: its QMenu's); empty for an item nobody looks up.
    QString name;
    QString caption;
    // Runs through the command boundary when the item is chosen; empty: the item only shows, and
    // whoever keeps it connects it.
    std::function<void()> command;
    // Where the window keeps the item (or the sub-menu) when it reads or enables it later.
    QAction** item = nullptr;
    QMenu** menu = nullptr;
    bool checkable = false;
    bool checked = false;
    // A shortcut works in the whole window, also while the menu is closed; with a scope, only while
    // that widget or one of its children has the focus (a grid's pop-up commands).
    QKeySequence shortcut;
    QWidget* shortcutScope = nullptr;
    // The shortcut is only shown beside the item and works while its menu is open (an editor's
    // pop-up, whose editor has keys of its own).
    bool shortcutInMenu = false;
    // The item's tool tip (and status tip).
    QString hint;
    std::vector<MenuEntry> entries; // a sub-menu's
    QAction* existing = nullptr;    // an item made elsewhere (a grid's filter builder)
};

// The kinds of entry, as the tables write them.
MenuEntry command(const QString& name, const QString& caption, std::function<void()> command,
                  QAction** item = nullptr);
// A check item; `command` runs after the check mark changed.
MenuEntry checkItem(const QString& name, const QString& caption, std::function<void()> command, bool checked,
                    QAction** item = nullptr);
MenuEntry separator(QAction** item = nullptr);
// A separator the window finds by its object name to show or hide it.
MenuEntry separator(const QString& name);
MenuEntry subMenu(const QString& name, const QString& caption, std::vector<MenuEntry> entries,
                  QMenu** menu = nullptr);
MenuEntry existingItem(QAction* item);
// The entry with a shortcut (see MenuEntry::shortcut) or a hint.
MenuEntry withShortcut(MenuEntry entry, const QKeySequence& keys, QWidget* scope = nullptr);
MenuEntry withMenuShortcut(MenuEntry entry, const QKeySequence& keys);
MenuEntry withHint(MenuEntry entry, const QString& hint);

// Adds the entries to a menu or a menu bar of `window` (a sub-menu becomes a menu of the bar, a
// command an item of the bar itself).
void addEntries(QWidget* window, QMenu* menu, const std::vector<MenuEntry>& entries);
void addEntries(QWidget* window, QMenuBar* bar, const std::vector<MenuEntry>& entries);

} // namespace pelmo::ui
