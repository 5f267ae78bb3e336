/*
 * An editable combo box whose rows come from a caller-given source function. setSource installs
 * that function and a model with one column per heading, and refresh rebuilds the rows while
 * keeping the typed text. showPopup refreshes before the list drops down, so the list is read at
 * each opening. currentKey maps the box's text back to the key stored on the matching row. The
 * chosen signal fires when a row is activated, or when the box is left after new typing.
 */
#include "tracker/pages/library_picker.h"

#include "platform/ui/guarded.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

namespace pelmo::tracker {

namespace {
// Role on each row's first-column item that holds the library key; currentKey reads it back
// through itemData.
constexpr int KeyRole = Qt::UserRole + 1;
}

LibraryPicker::LibraryPicker(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::textActivated, this, &LibraryPicker::chosen);
    // Leaving the box chooses only what the user typed since.
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // Only user typing sets isModified. Clearing it means a second editingFinished with no new
        // typing emits nothing.
        if (!lineEdit()->isModified()) return;
        lineEdit()->setModified(false);
        emit chosen();
    });
}

void LibraryPicker::setSource(Source source, const QStringList& headings) {
    source_ = std::move(source);
    // Always at least one column, so a source set without headings still has column 0 to show the
    // text and hold the key.
    auto* items = new QStandardItemModel(0, std::max<int>(1, int(headings.size())), this);
    items->setHorizontalHeaderLabels(headings);
    setModel(items);
    if (headings.size() > 1) {
        auto* grid = new QTableView(this);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->verticalHeader()->hide();
        grid->setShowGrid(false);
        grid->setMinimumWidth(360);
        setView(grid);
    }
    refresh();
}

void LibraryPicker::refresh() {
    if (!source_) return;
    const std::vector<Item> rows = source_(); // read whole before the list changes
    auto* items = static_cast<QStandardItemModel*>(model());
    const QString text = currentText();
    {
        // Blocks this box's signals, so clearing and refilling the rows does not report index or
        // text changes to listeners.
        const QSignalBlocker quiet(this);
        items->removeRows(0, items->rowCount());
        for (const Item& item : rows) {
            QList<QStandardItem*> row;
            for (int column = 0; column < items->columnCount(); ++column)
                row << new QStandardItem(column < item.texts.size() ? item.texts[column] : QString());
            row.front()->setData(item.key, KeyRole);
            items->appendRow(row);
        }
        // The match is exact and case-sensitive. Text the list lacks gives index -1, and
        // setEditText then puts the typed text back.
        setCurrentIndex(findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
        setEditText(text);
    }
    if (auto* grid = qobject_cast<QTableView*>(view())) grid->resizeColumnsToContents();
}

QVariant LibraryPicker::currentKey() const {
    const QString text = currentText();
    int index = currentIndex();
    // The current index is trusted only while its text is still the box's. For example, after
    // picking "Aspirin" and typing "Aspirin 2", the lookup searches for "Aspirin 2" and returns a
    // null QVariant if no row matches.
    if (index < 0 || itemText(index) != text) index = findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    return index < 0 ? QVariant() : itemData(index, KeyRole);
}

void LibraryPicker::showPopup() {
    // A library that cannot be read is said; the list then drops down with what it held.
    ui::runGuarded([this] { refresh(); });
    QComboBox::showPopup();
}

} // namespace pelmo::tracker
