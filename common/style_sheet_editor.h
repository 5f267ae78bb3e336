// StyleSheetEditor, "StyleSheet Editor": edits a copy of a grid's style sheet (one style at a
// time or a predefined sheet), previews it on a sample grid, and saves it to or loads it from the
// folder "styles". EditGridStyleSheet is how every grid window's "Style Editor" opens it.
#pragma once
#include "platform/grid/style_sheet.h"

#include <QDialog>
#include <memory>
#include <vector>

class QCheckBox;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace grid {
class GridView;
}

namespace pelmo::common {

// Opens the editor modally on `sheet`. True when it was closed with "&OK"; only then `sheet` takes
// every style of the edited sheet (an element the edited sheet has no style for loses its own) and
// keeps its caption.
bool EditGridStyleSheet(grid::StyleSheet& sheet, QWidget* parent = nullptr);
// The same on a view's sheet (an empty sheet of its kind when it has none); on "&OK" the view
// takes the result and redraws.
bool EditGridStyleSheet(grid::GridView& view);

// The built-in sheets of a kind, in the order the editor offers them: the same named sheets for
// every kind, and for banded views one more without a caption.
const std::vector<grid::StyleSheet>& predefinedStyleSheets(grid::ViewKind kind);
// One of them by caption (exact); std::out_of_range for a name that is not built in.
const grid::StyleSheet& predefinedStyleSheet(grid::ViewKind kind, const QString& caption);

class StylePreview;

} // namespace pelmo::common

class StyleSheetEditor : public QDialog {
    Q_OBJECT
public:
    // Edits a copy of `sheet` (same kind, caption and styles); the given sheet is not touched.
    explicit StyleSheetEditor(const grid::StyleSheet& sheet, QWidget* parent = nullptr);
    ~StyleSheetEditor() override;

    const grid::StyleSheet& editedSheet() const { return edited_; }

private:
    enum class Part { Color, Font, Bitmap };

    void buildEditorTab(QWidget* page);
    void buildPredefinedTab(QWidget* page);
    void pageChanged(int index);

    // The "Editor" tab.
    void rebuildStyleList();
    std::vector<QString> selectedElements() const;
    QString focusedElement() const;
    void selectionChanged();
    void updateBoxes();
    void applyBox(Part part, Qt::CheckState state);
    void stylesChanged(bool fontsChanged);
    void pickColor();
    void pickFont();
    void pickBitmap();

    // The "Predefined" tab.
    void fillPredefined();
    void takePredefined(int row);

    void resetAllStyles(); // "&Reset All"
    void saveStyleFile();  // "&Save to File"
    void loadStyleFile();  // "&Load From File"

    grid::StyleSheet edited_;
    // What checking a box gives each element back: the values its style had or was last given.
    std::vector<grid::Style> assignable_;
    std::vector<grid::StyleSheet> InOutRep; // the sheets of the last file loaded

    QTabWidget* pages;
    QListWidget* lbStyles;
    QCheckBox* cbColor;
    QCheckBox* cbFont;
    QCheckBox* cbBitmap;
    QPushButton* btnColor;
    QPushButton* btnFont;
    QPushButton* btnBitmap;
    QListWidget* lbPredefined;
    pelmo::common::StylePreview* pnlPreview;
    QPushButton* bntOK;
    QPushButton* cancelButton;
    QPushButton* resetAllButton;
    QPushButton* saveFileButton;
    QPushButton* loadFileButton;
};
