/*
 * Makes a plain Escape in one window undo the typing in the focused box and cancel the tables'
 * pending rows, instead of leaving the key to the window. A handler object, owned by the window,
 * follows focus changes to remember the user-property value of each box entered in that window. It
 * also filters the window's key presses: on Escape it first writes the remembered value back into
 * the box if that box still has focus, then cancels every active table that is editing.
 */
#include "platform/ui/escape_cancels_edit.h"

#include "platform/db/dataset.h"
#include "platform/ui/guarded.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace pelmo::ui {

namespace {

class EscapeCancelsEdit final : public QObject {
public:
    EscapeCancelsEdit(QWidget& window, EditedTables tables)
        : QObject(&window), window_(window), tables_(std::move(tables)) {
        window.installEventFilter(this);
        // The lambda's context is the handler, so the connection ends when the window deletes it;
        // the current focus is read at once because a box may already hold it.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { enter(now); });
        enter(QApplication::focusWidget());
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only presses delivered to the window itself count, so a box or pop-up that handled
        // Escape keeps it; returning true swallows the key so the window never acts on it.
        if (watched != &window_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is masked off; any other modifier, such as Shift+Escape, lets the
        // key through.
        if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        runGuarded(&window_, [this] { cancelEdit(); });
        return true;
    }

private:
    // What the box the user enters holds, to give it back at Escape.
    void enter(QWidget* box) {
        // Cleared first, so a box outside the window or without a writable user property leaves
        // nothing to give back.
        entered_ = nullptr;
        held_ = {};
        if (!box || box->window() != &window_) return;
        const QMetaProperty value = box->metaObject()->userProperty();
        if (!value.isValid() || !value.isWritable()) return;
        entered_ = box;
        held_ = value.read(box);
    }

    void cancelEdit() {
        // The box first: giving a bound box its value back may touch its row, which is cancelled next.
        if (entered_ && entered_ == QApplication::focusWidget()) {
            const QMetaProperty value = entered_->metaObject()->userProperty();
            if (value.read(entered_) != held_) value.write(entered_, held_);
        }
        if (!tables_) return;
        for (db::DataSet* table : tables_())
            if (table && table->active() && table->editing()) table->cancel();
    }

    QWidget& window_;
    EditedTables tables_;
    QPointer<QWidget> entered_;
    QVariant held_;
};

} // namespace

void escapeCancelsEdit(QWidget& window, EditedTables tables) {
    new EscapeCancelsEdit(window, std::move(tables));
}

} // namespace pelmo::ui
