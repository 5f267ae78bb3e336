/*
 * Keeps every registered "Hide Hints" item in one static list of weak pointers, so that one click
 * sets the shared hint state and re-checks all items that are still alive.
 */
#include "common/hints.h"

#include "platform/ui/guarded.h"
#include "platform/ui/hints.h"

#include <QAction>
#include <QList>
#include <QPointer>
#include <QSignalBlocker>

namespace pelmo::common {

namespace {

QList<QPointer<QAction>>& items() {
    static QList<QPointer<QAction>> registered;
    return registered;
}

} // namespace

void registerHideHintsItem(QAction* item) {
    // Items whose action was destroyed are pruned before each new registration, so the list does
    // not grow with dead pointers.
    items().removeIf([](const QPointer<QAction>& a) { return a.isNull(); });
    item->setCheckable(true);
    item->setChecked(!pelmo::ui::hintsShown());
    items().append(item);
    QObject::connect(item, &QAction::triggered, item, pelmo::ui::guarded(toggleHints));
}

void toggleHints() {
    // The items always agree, so the check before the click is the shared state.
    const bool checkedBefore = !pelmo::ui::hintsShown();
    pelmo::ui::setHintsShown(checkedBefore);
    for (const QPointer<QAction>& item : items())
        if (item) {
            // Blocks the item's signals while its check is set, so the change reaches no toggled
            // listeners.
            const QSignalBlocker block(item.data());
            item->setChecked(!checkedBefore);
        }
}

} // namespace pelmo::common
