/*
 * Turns tables of MenuEntry values into QActions on menus, menu bars and tool bars. The factory
 * functions build entries, and the with* helpers take an entry by value and return a changed copy,
 * so they wrap a factory call. addEntries walks each list in order. Commands become new actions
 * through newItem, sub-menus recurse through newMenu back into addEntries, and separators and
 * existing actions are added as they are. Every command is connected through guarded(window, ...)
 * with the window as context.
 */
#include "platform/ui/menu_table.h"

#include "platform/ui/guarded.h"
#include "platform/ui/tool_bar_table.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>
#include <QWidgetAction>
#include <stdexcept>

namespace pelmo::ui {

MenuEntry command(const QString& name, const QString& caption, std::function<void()> command,
                  QAction** item) {
    MenuEntry entry;
    entry.name = name;
    entry.caption = caption;
    entry.command = std::move(command);
    entry.item = item;
    return entry;
}

MenuEntry checkItem(const QString& name, const QString& caption, std::function<void()> command, bool checked,
                    QAction** item) {
    // Qualified because the parameter named command hides the function of that name.
    MenuEntry entry = pelmo::ui::command(name, caption, std::move(command), item);
    entry.checkable = true;
    entry.checked = checked;
    return entry;
}

MenuEntry separator(QAction** item) {
    MenuEntry entry;
    entry.kind = MenuEntry::Kind::Separator;
    entry.item = item;
    return entry;
}

MenuEntry separator(const QString& name) {
    MenuEntry entry = separator();
    entry.name = name;
    return entry;
}

MenuEntry subMenu(const QString& name, const QString& caption, std::vector<MenuEntry> entries, QMenu** menu) {
    MenuEntry entry;
    entry.kind = MenuEntry::Kind::SubMenu;
    entry.name = name;
    entry.caption = caption;
    entry.entries = std::move(entries);
    entry.menu = menu;
    return entry;
}

MenuEntry existingItem(QAction* item) {
    MenuEntry entry;
    entry.kind = MenuEntry::Kind::Existing;
    entry.existing = item;
    return entry;
}

MenuEntry widgetItem(QWidget* widget) {
    // The QWidgetAction takes the widget's parent as its own, so it is owned by the same object as
    // the widget.
    auto* holder = new QWidgetAction(widget->parent());
    holder->setDefaultWidget(widget);
    return existingItem(holder);
}

MenuEntry withShortcut(MenuEntry entry, const QKeySequence& keys, QWidget* scope) {
    entry.shortcut = keys;
    entry.shortcutScope = scope;
    return entry;
}

MenuEntry withMenuShortcut(MenuEntry entry, const QKeySequence& keys) {
    entry.shortcut = keys;
    entry.shortcutInMenu = true;
    return entry;
}

MenuEntry withHint(MenuEntry entry, const QString& hint) {
    entry.hint = hint;
    return entry;
}

namespace {

QAction* newItem(QWidget* window, QObject* parent, const MenuEntry& entry) {
    // Parented to the menu or bar it is added to, so it is deleted with it.
    auto* action = new QAction(entry.caption, parent);
    if (!entry.name.isEmpty()) action->setObjectName(entry.name);
    if (entry.checkable) {
        action->setCheckable(true);
        action->setChecked(entry.checked);
    }
    if (!entry.hint.isEmpty()) {
        action->setToolTip(entry.hint);
        action->setStatusTip(entry.hint);
    }
    // An in-menu shortcut is set on the action alone. The action lives only in the menu, so the
    // key works only while that menu is open.
    if (!entry.shortcut.isEmpty() && entry.shortcutInMenu) {
        action->setShortcut(entry.shortcut);
    } else if (!entry.shortcut.isEmpty()) {
        action->setShortcut(entry.shortcut);
        QWidget* scope = entry.shortcutScope ? entry.shortcutScope : window;
        action->setShortcutContext(entry.shortcutScope ? Qt::WidgetWithChildrenShortcut : Qt::WindowShortcut);
        // Adding the action to the scope makes its shortcut work while the menu is closed.
        // WidgetWithChildrenShortcut limits it to focus inside the scope, and without a scope it
        // works anywhere in the window.
        scope->addAction(action);
    }
    if (entry.command)
        QObject::connect(action, &QAction::triggered, window, pelmo::ui::guarded(window, entry.command));
    return action;
}

QMenu* newMenu(QWidget* window, QMenu* menu, const MenuEntry& entry) {
    if (!entry.name.isEmpty()) menu->setObjectName(entry.name);
    addEntries(window, menu, entry.entries);
    // The caller's pointer is set only after the sub-menu's own entries were added.
    if (entry.menu) *entry.menu = menu;
    return menu;
}

// QMenu and QMenuBar take the same calls.
template <class Menu> void addTo(QWidget* window, Menu* menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& entry : entries) {
        QAction* action = nullptr;
        switch (entry.kind) {
        case MenuEntry::Kind::Command:
            action = newItem(window, menu, entry);
            menu->addAction(action);
            break;
        case MenuEntry::Kind::Separator:
            action = menu->addSeparator();
            if (!entry.name.isEmpty()) action->setObjectName(entry.name);
            break;
        case MenuEntry::Kind::SubMenu:
            // addMenu makes the QMenu, owned by the menu or bar, with the caption. Its action
            // stays null, so a sub-menu reports itself through entry.menu and not entry.item.
            newMenu(window, menu->addMenu(entry.caption), entry);
            break;
        case MenuEntry::Kind::Existing:
            menu->addAction(entry.existing);
            break;
        }
        // Only commands and separators write back. An existing item already belongs to the caller.
        if (action && entry.item) *entry.item = action;
    }
}

} // namespace

void addEntries(QWidget* window, QMenu* menu, const std::vector<MenuEntry>& entries) {
    addTo(window, menu, entries);
}

void addEntries(QWidget* window, QMenuBar* bar, const std::vector<MenuEntry>& entries) {
    addTo(window, bar, entries);
}

void addEntries(QWidget* window, QToolBar* bar, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& entry : entries) {
        QAction* action = nullptr;
        switch (entry.kind) {
        case MenuEntry::Kind::Command:
            action = newItem(window, bar, entry);
            bar->addAction(action);
            break;
        case MenuEntry::Kind::Separator:
            action = bar->addSeparator();
            if (!entry.name.isEmpty()) action->setObjectName(entry.name);
            break;
        case MenuEntry::Kind::SubMenu:
            // Throws at the first sub-menu, and entries added before it stay on the bar.
            throw std::logic_error("a tool bar holds no sub-menu: " + entry.caption.toStdString());
        case MenuEntry::Kind::Existing:
            bar->addAction(entry.existing);
            break;
        }
        if (action && entry.item) *entry.item = action;
    }
}

} // namespace pelmo::ui
