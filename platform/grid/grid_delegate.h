#pragma once
#include "grid_column.h"
#include "style_sheet.h"
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace grid {

class GridModel;

// Draws a grid's cells in its style sheet and makes each column's editor: text, number, date,
// time, drop-down list, lookup, memo; check boxes toggle in place and pictures are drawn.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridDelegate(GridModel* model, QObject* parent = nullptr);

    void setStyleSheet(const StyleSheet* sheet); // not owned; nullptr: the palette's look
    // The editor a column gets (Default resolved by the field's type).
    EditorKind editorKind(int column) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // Where a column's button (ColumnEditor::button) is drawn in its cell.
    static QRect buttonRect(const QRect& cell);
    bool hasButton(int column) const;

    // The style of a style element, or nullptr; with a bitmap decoded once.
    const Style* style(const QString& element) const;
    QBrush background(const Style& style) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    GridModel* model_;
    const StyleSheet* sheet_ = nullptr;
    mutable QHash<QString, QPixmap> bitmaps_;
};

} // namespace grid
