#pragma once
#include "grid_column.h"
#include "style_sheet.h"
#include <QFontMetrics>
#include <QHash>
#include <QPixmap>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <array>
#include <optional>
#include <vector>

namespace grid {

class GridModel;
class PictureCache;

// Draws a grid's cells in its style sheet and makes each column's editor: text, number, date,
// time, drop-down list, lookup, memo; check boxes toggle in place and pictures are drawn.
//
// Every row of a grid has one height, measured once per layout: a column's cell height is worked
// out from one line of text in the fonts its rows can take, kept, and measured again only after
// the style sheet, the columns or the view's font change; a row that moves or changes its text
// measures nothing. What the style sheet gives a cell (background, palette, font) is resolved once
// per sheet and palette and shared by every cell of that look.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridDelegate(GridModel* model, QObject* parent = nullptr);

    void setStyleSheet(const StyleSheet* sheet); // not owned; nullptr: the palette's look
    // The columns changed: their heights are measured again when next asked for.
    void forgetRowHeights();
    // Every row's height as the user sized it; 0: measured.
    void setDataRowHeight(int height) { dataRowHeight_ = height; }

    // A cell's size. Its height is the column's kept row height; its width is measured only while
    // a WidthMeasure is alive (a best fit), since row layout reads heights alone.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    class WidthMeasure {
    public:
        explicit WidthMeasure(const GridDelegate& delegate) : d_(delegate) { ++d_.measuringWidths_; }
        ~WidthMeasure() { --d_.measuringWidths_; }
        WidthMeasure(const WidthMeasure&) = delete;
        WidthMeasure& operator=(const WidthMeasure&) = delete;

    private:
        const GridDelegate& d_;
    };
    // The editor a column gets (Default resolved by the field's type).
    EditorKind editorKind(int column) const;
    // Whether a column's editor is a date, time or date-and-time box.
    bool editsDateOrTime(int column) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // The columns a view (the rows of a grid) leaves to the fixed band drawn over them: its cells
    // there are not drawn. nullptr: none.
    void setCoveredColumns(const QWidget* view, std::vector<bool> covered);

    // Where a column's button (ColumnEditor::button) is drawn in its cell.
    static QRect buttonRect(const QRect& cell);
    bool hasButton(int column) const;

    // The pictures of the picture columns, decoded once per row and cell size.
    PictureCache* pictures() const { return pictures_; }

    // The style of a style element, or nullptr; with a bitmap decoded once.
    const Style* style(const QString& element) const;
    QBrush background(const Style& style) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    // How a cell looks by its row: a data row (even or odd position), a group row, a group footer.
    enum Look { Even, Odd, Group, Footer, LookCount };
    enum Selection { NotSelected, SelectedActive, SelectedInactive, SelectionCount };
    // What the style sheet gives the cells of one look, resolved from its elements.
    struct Resolved {
        QBrush background;
        std::optional<QColor> text;
        std::optional<QFont> font;
        std::optional<QFontMetrics> metrics;
        bool changesPalette = false;
    };
    struct Selected {
        std::optional<QColor> highlight, highlightedText;
        std::optional<QFont> font;
    };
    void resolveLooks() const;
    int rowHeight(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    GridModel* model_;
    PictureCache* pictures_;
    const StyleSheet* sheet_ = nullptr;
    mutable QHash<QString, QPixmap> bitmaps_;

    mutable bool looksResolved_ = false;
    mutable std::array<Resolved, LookCount> looks_;
    mutable std::array<Selected, 2> selected_; // active, inactive
    // The palette a cell of a look and selection gets from the view's palette `base`.
    struct PaletteSlot {
        qint64 baseKey = 0;
        bool valid = false;
        QPalette palette;
    };
    mutable std::array<std::array<PaletteSlot, SelectionCount>, LookCount> palettes_;
    const QPalette& paletteFor(const QPalette& base, Look look, Selection selection) const;

    // Row heights by column, -1 until measured; one list per view the delegate draws (a grid's
    // rows and its fixed band), each for the style and font it was measured in.
    struct Heights {
        const QWidget* view = nullptr;
        const QStyle* style = nullptr;
        QFont font;
        std::vector<int> byColumn;
    };
    mutable std::vector<Heights> heights_;
    mutable int measuringWidths_ = 0;
    int dataRowHeight_ = 0;

    // A cell's one line of plain text, laid out once per text and font, and where it is drawn;
    // nullptr when the style draws it (several lines, elided, right to left, being edited).
    const QStaticText* plainText(const QStyleOptionViewItem& option, const QStyle* style, QPoint& at) const;
    struct TextCache {
        QFont font;
        QHash<QString, QStaticText> texts;
        QHash<std::pair<QString, int>, QStaticText> elided; // by text and room
    };
    mutable std::vector<TextCache> texts_;

    const QWidget* coveredView_ = nullptr;
    std::vector<bool> covered_;
};

} // namespace grid
