#include "platform/ui/mnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QShortcutEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <map>
#include <vector>

namespace pelmo::ui {

namespace {

// Where a widget sits among the pages of stacked widgets (tab widgets hold one too).
using PagePath = std::vector<std::pair<const QStackedWidget*, int>>;

PagePath pagesOf(const QWidget* widget, const QWidget* window) {
    PagePath path;
    for (const QWidget* w = widget; w && w != window; w = w->parentWidget())
        if (const auto* stack = qobject_cast<const QStackedWidget*>(w->parentWidget()))
            path.emplace_back(stack, stack->indexOf(const_cast<QWidget*>(w)));
    return path;
}

// Two widgets on different pages of one stacked widget never show together.
bool apart(const PagePath& a, const PagePath& b) {
    for (const auto& [stack, page] : a)
        for (const auto& [otherStack, otherPage] : b)
            if (stack == otherStack && page != otherPage) return true;
    return false;
}

struct Caption {
    QString text;
    QString owner; // the object name of the widget or action
    PagePath pages;
};

void add(std::map<QString, std::vector<Caption>>& byKey, const QString& text, const QObject* owner,
         PagePath pages = {}) {
    const QKeySequence key = QKeySequence::mnemonic(text);
    if (key.isEmpty()) return;
    byKey[key.toString(QKeySequence::PortableText)].push_back({text, owner->objectName(), std::move(pages)});
}

void report(const std::map<QString, std::vector<Caption>>& byKey, QStringList& clashes) {
    for (const auto& [key, captions] : byKey) {
        bool clash = false;
        for (size_t i = 0; i < captions.size() && !clash; ++i)
            for (size_t j = i + 1; j < captions.size() && !clash; ++j)
                clash = !apart(captions[i].pages, captions[j].pages);
        if (!clash) continue;
        QStringList parts;
        for (const Caption& c : captions)
            parts << QStringLiteral("\"%1\" (%2)").arg(c.text, c.owner);
        clashes << key + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
    }
}

} // namespace

QStringList mnemonicClashes(const QWidget* window) {
    QStringList clashes;
    std::map<QString, std::vector<Caption>> windowKeys;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window) continue; // another window's, or a menu
        const PagePath pages = pagesOf(w, window);
        if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            add(windowKeys, button->text(), button, pages);
        } else if (const auto* tabs = qobject_cast<const QTabBar*>(w)) {
            const QObject* owner = tabs->parentWidget() ? static_cast<const QObject*>(tabs->parentWidget()) : tabs;
            for (int i = 0; i < tabs->count(); ++i)
                add(windowKeys, tabs->tabText(i), owner, pages);
        } else if (const auto* label = qobject_cast<const QLabel*>(w); label && label->buddy()) {
            add(windowKeys, label->text(), label, pages);
        } else if (const auto* bar = qobject_cast<const QMenuBar*>(w)) {
            for (const QAction* item : bar->actions())
                if (!item->isSeparator()) add(windowKeys, item->text(), item, pages);
        }
    }
    report(windowKeys, clashes);

    // Within a menu its items' letters are pressed without Alt, one menu at a time.
    for (const QMenu* menu : window->findChildren<QMenu*>()) {
        const QWidget* parent = menu->parentWidget();
        if (!parent || parent->window() != window) continue;
        std::map<QString, std::vector<Caption>> menuKeys;
        for (const QAction* item : menu->actions())
            if (!item->isSeparator()) add(menuKeys, item->text(), item);
        QStringList inMenu;
        report(menuKeys, inMenu);
        for (const QString& clash : inMenu)
            clashes << QStringLiteral("menu %1, %2").arg(menu->objectName(), clash);
    }
    return clashes;
}

namespace {

// The window a short cut's owner acts in: a menu's is the window it opens from.
QWidget* windowOf(QObject* owner) {
    QWidget* widget = qobject_cast<QWidget*>(owner);
    if (auto* action = qobject_cast<QAction*>(owner)) {
        for (QObject* user : action->associatedObjects())
            if ((widget = qobject_cast<QWidget*>(user))) break;
    } else if (auto* shortcut = qobject_cast<QShortcut*>(owner)) {
        widget = qobject_cast<QWidget*>(shortcut->parent());
    }
    while (qobject_cast<QMenu*>(widget))
        widget = widget->parentWidget();
    return widget ? widget->window() : nullptr;
}

// Does what `window`'s own holder of `key` does, as the holder does it for its short cut; false when
// the window has none. A holder that is disabled does nothing, as it would alone.
bool runOwnShortcut(QWidget* window, const QKeySequence& key) {
    const auto shown = [window](const QWidget* w) { return w->window() == window && w->isVisible(); };
    const auto mnemonic = [&key](const QString& text) { return QKeySequence::mnemonic(text) == key; };
    for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
        if (!shown(bar)) continue;
        for (QAction* item : bar->actions()) {
            if (item->isSeparator() || !item->isVisible() || !mnemonic(item->text())) continue;
            if (item->isEnabled()) {
                if (item->menu())
                    bar->setActiveAction(item);
                else
                    item->trigger();
            }
            return true;
        }
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!shown(button) || button->shortcut() != key) continue;
        if (button->isEnabled()) {
            if (button->focusPolicy() != Qt::NoFocus) button->setFocus(Qt::ShortcutFocusReason);
            button->animateClick();
        }
        return true;
    }
    for (QTabBar* tabs : window->findChildren<QTabBar*>()) {
        if (!shown(tabs)) continue;
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i) || !mnemonic(tabs->tabText(i))) continue;
            if (tabs->isEnabled() && tabs->isTabEnabled(i)) tabs->setCurrentIndex(i);
            return true;
        }
    }
    for (QLabel* label : window->findChildren<QLabel*>()) {
        QWidget* buddy = label->buddy();
        if (!buddy || !shown(label) || !mnemonic(label->text())) continue;
        if (buddy->isEnabled() && buddy->focusPolicy() != Qt::NoFocus) buddy->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    for (QAction* action : window->findChildren<QAction*>()) {
        if (!action->shortcuts().contains(key) || action->shortcutContext() == Qt::WidgetShortcut ||
            windowOf(action) != window)
            continue;
        if (action->isEnabled()) action->trigger();
        return true;
    }
    return false;
}

class OwnShortcutsFirst : public QObject {
public:
    explicit OwnShortcutsFirst(QWidget* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && watched == window_) {
            // The application's filters see an event last installed first: one installed since (the
            // Recipe Chest's input block over the main window) would take the owner's holder of a shared
            // key before this one saw it, and the first press would do nothing. Installed again, this
            // one is first; once this event has passed every filter, as installing tidies the list.
            QTimer::singleShot(0, this, [this] { qApp->installEventFilter(this); });
            return false;
        }
        if (event->type() != QEvent::Shortcut || QApplication::activeWindow() != window_) return false;
        const auto* shortcut = static_cast<const QShortcutEvent*>(event);
        const QWidget* at = windowOf(watched);
        const QWidget* owner = window_->parentWidget() ? window_->parentWidget()->window() : nullptr;
        // The owner's holder of a key, or the window's own that Qt calls ambiguous because the owner
        // has the key too: the window's own does it.
        if (at == window_ ? !shortcut->isAmbiguous() : at != owner) return false;
        return runOwnShortcut(window_, shortcut->key());
    }

private:
    QWidget* window_;
};

} // namespace

void keepOwnShortcutsFirst(QWidget* toolWindow) {
    qApp->installEventFilter(new OwnShortcutsFirst(toolWindow));
}

} // namespace pelmo::ui
