/*
 * A combo box over a standard item model of user-checkable items, whose popup list toggles checks
 * instead of choosing an item. Event filters on the list turn left-button releases and Space into
 * toggles, and they swallow mouse releases so the list stays open. Each check change raises
 * dataChanged, which repaints the box and emits checksChanged. setAllChecked blocks those signals
 * while it changes many items, then emits once. The box paints the joined checked captions in
 * place of the current item's text.
 */
#include "platform/ui/check_combo_box.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStylePainter>

namespace pelmo::ui {

CheckComboBox::CheckComboBox(QWidget* parent) : QComboBox(parent) {
    // setItems casts model() back to QStandardItemModel, so the model must not be replaced by
    // another type.
    setModel(new QStandardItemModel(this));
    // The open list takes the clicks and keys that check items, before the combo closes on them.
    view()->viewport()->installEventFilter(this);
    // The viewport receives the mouse events, the view itself the key events.
    view()->installEventFilter(this);
    connect(model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                // An empty role list means any role may have changed, so it is treated as a check
                // change.
                if (roles.isEmpty() || roles.contains(Qt::CheckStateRole)) {
                    update();
                    emit checksChanged();
                }
            });
}

void CheckComboBox::setItems(const QStringList& captions) {
    auto* items = static_cast<QStandardItemModel*>(model());
    items->clear();
    for (const QString& caption : captions) {
        auto* item = new QStandardItem(caption);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // The explicit Unchecked state makes the check box appear; isChecked reads this role.
        item->setData(Qt::Unchecked, Qt::CheckStateRole);
        items->appendRow(item);
    }
    updateGeometry();
    update();
    emit checksChanged();
}

bool CheckComboBox::isChecked(int index) const {
    return itemData(index, Qt::CheckStateRole).toInt() == Qt::Checked;
}

void CheckComboBox::setChecked(int index, bool checked) {
    // Out-of-range indices and unchanged states do nothing, so no signal fires for a no-op.
    if (index < 0 || index >= count() || isChecked(index) == checked) return;
    setItemData(index, checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void CheckComboBox::setAllChecked(bool checked) {
    bool changed = false;
    {
        // Blocking stops the dataChanged handler from repainting and emitting once per item.
        const QSignalBlocker quiet(model());
        for (int i = 0; i < count(); ++i) {
            if (isChecked(i) == checked) continue;
            setItemData(i, checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
            changed = true;
        }
    }
    if (!changed) return;
    // The open list must be repainted by hand, since its model's signals were blocked.
    view()->viewport()->update();
    update();
    emit checksChanged();
}

QStringList CheckComboBox::checkedCaptions() const {
    QStringList checked;
    for (int i = 0; i < count(); ++i)
        if (isChecked(i)) checked << itemText(i);
    return checked;
}

QString CheckComboBox::text() const {
    const QStringList checked = checkedCaptions();
    // For example, with "A" and "C" checked, the box reads "A, C".
    return checked.isEmpty() ? QString::fromLatin1(NoneSelected) : checked.join(QLatin1String(Delimiter));
}

void CheckComboBox::toggle(const QModelIndex& index) {
    if (!index.isValid()) return;
    setChecked(index.row(), !isChecked(index.row()));
}

bool CheckComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view()->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) toggle(view()->indexAt(mouse->position().toPoint()));
            // Every mouse release on the list is consumed, not just left-button ones, so the combo
            // never closes on a release; a click below the last row gives an invalid index, which
            // toggle ignores.
            return true;
        }
    } else if (watched == view() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space) {
            toggle(view()->currentIndex());
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void CheckComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = text();
    // The icon is cleared so that only the joined text is drawn.
    option.currentIcon = {};
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

QSize CheckComboBox::sizeHint() const {
    // Wide enough for "None selected" even with no items; the joined captions may be cut.
    QSize hint = QComboBox::sizeHint();
    const int none = fontMetrics().horizontalAdvance(QString::fromLatin1(NoneSelected)) + 40;
    hint.setWidth(std::max(hint.width(), none));
    return hint;
}

QSize CheckComboBox::minimumSizeHint() const {
    // Using the full hint as the minimum keeps layouts from shrinking the box below the "None
    // selected" width.
    return sizeHint();
}

} // namespace pelmo::ui
