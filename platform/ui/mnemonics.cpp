#include "platform/ui/mnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabBar>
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

} // namespace pelmo::ui
