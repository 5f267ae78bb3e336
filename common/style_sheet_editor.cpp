/*
 * Builds the modal editor for a grid style sheet and its two entry points. The dialog works on its
 * own copy, edited_. The Editor tab changes one part (colour, font or bitmap) at a time across the
 * selected elements, the Predefined tab replaces every style at once, and the file buttons save or
 * load it. Each change is handed to a StylePreview, which draws sample rows with the same grid or
 * card view the windows use. assignable_ runs parallel to the element list and holds what checking
 * a box gives back. EditGridStyleSheet copies the edited styles back only when the dialog is
 * accepted.
 */
#include "common/style_sheet_editor.h"

#include "platform/db/datasource.h"
#include "platform/grid/card_view.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_view.h"
#include "platform/imaging/jpeg.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/typed_date_time.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

using pelmo::ui::Dialogs;
using pelmo::ui::ProgramFolder;

namespace pelmo::common {

// A small sample grid of the sheet's kind, drawn by the same views the windows use.
class StylePreview : public QWidget {
public:
    // rows_ is declared before source_, so the in-memory table already exists when the data source
    // is given its address.
    StylePreview(grid::ViewKind kind, QWidget* parent) : QWidget(parent), source_(&rows_) {
        setObjectName(QStringLiteral("pnlPreview"));
        setMinimumSize(350, 250);
        rows_.setFieldDefs({{QStringLiteral("Food"), db::FieldType::String, 30},
                            {QStringLiteral("Amount"), db::FieldType::Float},
                            {QStringLiteral("Unit"), db::FieldType::String, 10},
                            {QStringLiteral("Calories"), db::FieldType::Float}});
        rows_.open();
        const struct {
            const char* food;
            double amount;
            const char* unit;
            double calories;
        } samples[] = {{"Apple", 1, "each", 95},     {"Bread", 2, "slice", 160}, {"Cheddar", 30, "g", 121},
                       {"Milk", 1, "cup", 103},      {"Oatmeal", 0.5, "cup", 150}, {"Salad", 1, "bowl", 35}};
        // Each sample is appended and posted as one row, which gives the footer's Calories sum a
        // value to show (95 + 160 + 121 + 103 + 150 + 35 = 664).
        for (const auto& s : samples) {
            rows_.append();
            rows_.setValue(QStringLiteral("Food"), QString::fromLatin1(s.food));
            rows_.setValue(QStringLiteral("Amount"), s.amount);
            rows_.setValue(QStringLiteral("Unit"), QString::fromLatin1(s.unit));
            rows_.setValue(QStringLiteral("Calories"), s.calories);
            rows_.post();
        }
        // first() then moveBy(2) leaves the cursor on the third sample, Cheddar.
        rows_.first();
        rows_.moveBy(2); // a selected row to show the selection's style

        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The card kind gets a CardView and returns early, so grid_ stays null; every other kind
        // gets a GridView and card_ stays null, which is why setSheet checks both.
        if (kind == grid::ViewKind::Card) {
            card_ = new grid::CardView(this);
            std::vector<grid::GridColumn> columns;
            for (const char* name : {"Food", "Amount", "Unit", "Calories"})
                columns.push_back(grid::GridColumn::forField(rows_.fieldByName(QString::fromLatin1(name))));
            card_->setColumns(columns);
            card_->setCaptionColumn(QStringLiteral("Food"));
            card_->setCardWidth(160);
            card_->setDataSource(&source_);
            card_->setEnabled(false); // shows, never edits
            layout->addWidget(card_);
            return;
        }
        grid_ = new grid::GridView(kind, this);
        std::vector<grid::GridColumn> columns;
        for (const char* name : {"Food", "Amount", "Unit", "Calories"}) {
            grid::GridColumn column = grid::GridColumn::forField(rows_.fieldByName(QString::fromLatin1(name)));
            // Food is 90 wide and alone in band 0; the three other columns are 60 wide in band 1,
            // and the Banded kind gives those two bands their captions.
            column.width = column.name == QLatin1String("Food") ? 90 : 60;
            column.band = column.name == QLatin1String("Food") ? 0 : 1;
            columns.push_back(column);
        }
        grid_->setColumns(columns);
        if (kind == grid::ViewKind::Banded) grid_->setBands({{QStringLiteral("Food")}, {QStringLiteral("Amount")}});
        grid_->setDataSource(&source_);
        grid_->setReadOnly(true);
        grid_->setGroupByBoxVisible(true);
        grid_->setFooterVisible(true);
        // A Sum on Calories puts a total in the footer that the footer is made visible for.
        grid_->setFooterSummaries({{QStringLiteral("Calories"), grid::SummaryKind::Sum, {}}});
        // With no focus the preview takes no keyboard input away from the editor's controls.
        grid_->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(grid_);
    }

    // Applies the sheet to whichever of the two views the constructor made.
    void setSheet(const grid::StyleSheet& sheet) {
        if (grid_) grid_->setGridStyleSheet(sheet);
        if (card_) card_->setGridStyleSheet(sheet);
    }

private:
    memdata::MemTable rows_;
    db::DataSource source_;
    grid::GridView* grid_ = nullptr;
    grid::CardView* card_ = nullptr;
};

namespace {

// A three-state box whose click goes to checked or unchecked only: grey shows a mixed selection.
// A box that stays grey after its click checked it (a bitmap cannot go on a style without one)
// unchecks on the next click, or it could never be cleared for that selection.
class StateBox : public QCheckBox {
public:
    // Tristate lets updateBoxes show grey; nextCheckState below keeps a click from ever choosing
    // grey.
    StateBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) { setTristate(true); }
    // Called on every selection change, so the first click on a grey box after a new selection
    // checks it rather than unchecking it.
    void selectionChanged() { justChecked_ = false; }

protected:
    // A checked box always unchecks, and an unchecked box checks. A grey box checks and sets
    // justChecked_. If updateBoxes then turns it grey again because some selected elements have no
    // bitmap to give back, the next click sees grey with justChecked_ set and unchecks.
    void nextCheckState() override {
        const bool uncheck = checkState() == Qt::Checked || (checkState() == Qt::PartiallyChecked && justChecked_);
        justChecked_ = !uncheck;
        setCheckState(uncheck ? Qt::Unchecked : Qt::Checked);
    }

private:
    bool justChecked_ = false;
};

// Draws each entry of the style list in its own style; a style with a font makes its entry as tall
// as that font's text plus 2 pixels.
class StyleListDelegate : public QStyledItemDelegate {
public:
    StyleListDelegate(const grid::StyleSheet& sheet, QObject* parent)
        : QStyledItemDelegate(parent), sheet_(sheet) {}

    // Works on a copy of the option, so the font and palette changes below touch only this entry.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const grid::Style* style = sheet_.style(index.data().toString());
        const bool selected = opt.state & QStyle::State_Selected;
        if (style) {
            if (style->font) opt.font = style->font->toQFont();
            // The font applies even on a selected entry; the fill and the text colour apply only
            // to unselected ones, so a selected entry keeps the view's selection colours.
            if (!selected) {
                // A bitmap takes precedence over a colour. It is tiled across the entry as a
                // brush; bytes that do not decode to an image draw nothing.
                if (!style->bitmap.isEmpty()) {
                    const QImage picture = QImage::fromData(style->bitmap);
                    if (!picture.isNull()) painter->fillRect(opt.rect, QBrush(QPixmap::fromImage(picture)));
                } else if (style->color) {
                    painter->fillRect(opt.rect, grid::toQColor(*style->color));
                }
                if (style->textColor) opt.palette.setColor(QPalette::Text, grid::toQColor(*style->textColor));
            }
        }
        // The background brush is cleared after the fill, so drawing the item does not paint over
        // the style's colour or bitmap.
        opt.backgroundBrush = Qt::NoBrush;
        const QWidget* widget = opt.widget;
        // This draws straight through the style with the adjusted option. The base paint would run
        // initStyleOption on it again.
        QStyle* qstyle = widget ? widget->style() : QApplication::style();
        qstyle->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }

    // Only a style with a font changes the height. For example, a font whose metrics give 16 makes
    // the entry 18 tall; any other entry keeps the base height.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (const grid::Style* style = sheet_.style(index.data().toString()); style && style->font)
            size.setHeight(QFontMetrics(style->font->toQFont()).height() + 2);
        return size;
    }

private:
    // A reference to the editor's edited_, so each repaint reads the latest styles without the
    // delegate being told.
    const grid::StyleSheet& sheet_;
};

// What each kind's file commands say and use.
struct KindFiles {
    QString saveTitle;    // + the caption
    QString loadTitle;
    QString filter;
    QString saveFailure;
};

// Each kind gets its own titles, filter and failure text; a kind not listed gets empty strings.
KindFiles kindFiles(grid::ViewKind kind) {
    switch (kind) {
    case grid::ViewKind::Table:
        return {QStringLiteral("Save a Table Grid Stylesheet to a file: "),
                QStringLiteral("Load a table Style Sheet from a file"), QStringLiteral("Table Grid (*.tab)|*.tab"),
                QStringLiteral("Error: Could not save to table style file")};
    case grid::ViewKind::Banded:
        return {QStringLiteral("Save a Banded Grid Stylesheet to a file: "),
                QStringLiteral("Load a Banded Grid Stylesheet from a file: "),
                QStringLiteral("Banded Grid (*.bnd)|*.bnd"),
                QStringLiteral("Error: Could not save to banded style file")};
    case grid::ViewKind::Card:
        return {QStringLiteral("Save a Card Grid Stylesheet to a file: "),
                QStringLiteral("Load a Card Grid Stylesheet from a file"), QStringLiteral("Card Grid (*.crd)|*.crd"),
                QStringLiteral("Error: Could not save to Card style file")};
    }
    return {};
}

// The folder "styles", made when missing with `createdText` after its path; false when it cannot be
// made (after "Cannot create " + its path).
bool ensureStylesFolder(const QString& createdText) {
    // The folder lies under the program's folder; when it already exists the call returns true and
    // shows no message.
    const QString folder = ProgramFolder::filePath(QStringLiteral("styles"));
    if (QFileInfo(folder).isDir()) return true;
    if (!grid::ensureProgramSubfolder(QStringLiteral("styles"))) return false;
    // The message is shown only when the folder was just made, with the path in the platform's
    // separators.
    Dialogs::instance().information(QDir::toNativeSeparators(folder) + createdText);
    return true;
}

// A colour not set anywhere yet starts as the window colour, a font as the list's.
constexpr grid::ColorValue windowColor = grid::ColorValue(0x80000005u);

} // namespace

} // namespace pelmo::common

using pelmo::common::StylePreview;

StyleSheetEditor::StyleSheetEditor(const grid::StyleSheet& sheet, QWidget* parent)
    : QDialog(parent), edited_(sheet.kind(), sheet.caption()) {
    // Kind and caption come from the constructor; assignStyles then copies the styles, so the
    // caller's sheet is only read.
    edited_.assignStyles(sheet);
    setObjectName(QStringLiteral("cxStyleSheetEditor"));
    setWindowTitle(QStringLiteral("StyleSheet Editor"));

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("cxPageControl1"));
    auto* editorPage = new QWidget;
    editorPage->setObjectName(QStringLiteral("cxTabSheet1"));
    auto* predefinedPage = new QWidget;
    predefinedPage->setObjectName(QStringLiteral("cxTabSheet2"));
    pages->addTab(editorPage, QStringLiteral("Editor"));
    pages->addTab(predefinedPage, QStringLiteral("Predefined"));
    buildEditorTab(editorPage);
    buildPredefinedTab(predefinedPage);

    // The preview is made for the sheet's kind, so a card sheet previews on a card view and the
    // others on a grid view.
    pnlPreview = new StylePreview(edited_.kind(), this);

    using pelmo::ui::newButton;
    bntOK = newButton(this, "bntOK", "&OK",
                      "Set the current grid to the same colors and fonts that are in the Preview.");
    cancelButton = newButton(this, "cxButton3", "&Cancel", "Do not do anything. Just close this window.");
    pelmo::ui::markAsCancel(*cancelButton);
    resetAllButton = newButton(this, "cxButton4", "&Reset All", "Resets all Color and Font styles to none.");
    saveFileButton =
        newButton(this, "cxButton1", "&Save to File", "Save the current stylesheet in the Preview to a file");
    loadFileButton = newButton(this, "cxButton2", "&Load From File", "Load a StyleSheet from a file. ");

    auto* top = new QHBoxLayout;
    top->addWidget(pages);
    top->addWidget(pnlPreview, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveFileButton);
    buttons->addWidget(loadFileButton);
    buttons->addWidget(resetAllButton);
    buttons->addStretch();
    buttons->addWidget(bntOK);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    // Connected only after both tabs are added and built. addTab already changes the current page,
    // and pageChanged would otherwise reach rebuildStyleList before lbStyles existed.
    connect(pages, &QTabWidget::currentChanged, this, &StyleSheetEditor::pageChanged);
    connect(bntOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(resetAllButton, &QPushButton::clicked, this, &StyleSheetEditor::resetAllStyles);
    connect(saveFileButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &StyleSheetEditor::saveStyleFile));
    connect(loadFileButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &StyleSheetEditor::loadStyleFile));

    // Fills the element list and assignable_ before the dialog is shown; the preview then shows
    // the sheet as it came in.
    rebuildStyleList();
    pnlPreview->setSheet(edited_);
    adjustSize();
}

StyleSheetEditor::~StyleSheetEditor() = default;

void StyleSheetEditor::buildEditorTab(QWidget* page) {
    lbStyles = new QListWidget(page);
    lbStyles->setObjectName(QStringLiteral("lbStyles"));
    // Extended selection lets one box or button change many elements at once.
    lbStyles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbStyles->setItemDelegate(new pelmo::common::StyleListDelegate(edited_, lbStyles));
    lbStyles->setMinimumWidth(150);

    auto* parts = new QVBoxLayout;
    const auto addPart = [this, page, parts](QCheckBox*& box, QPushButton*& button, const QString& caption,
                                             const char* boxName, const char* buttonName, Part part) {
        // The boxes are StateBox objects held as QCheckBox pointers; selectionChanged relies on
        // this when it casts them back.
        box = new pelmo::common::StateBox(caption, page);
        box->setObjectName(QString::fromLatin1(boxName));
        button = pelmo::ui::newButton(page, QString::fromLatin1(buttonName), QStringLiteral("..."));
        // The button's width is fixed to four dots plus 16, a little wider than its three-dot
        // caption.
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
        auto* row = new QHBoxLayout;
        row->addWidget(box, 1);
        row->addWidget(button);
        parts->addLayout(row);
        // clicked arrives after nextCheckState, so applyBox gets the state the click chose:
        // Checked or Unchecked.
        connect(box, &QCheckBox::clicked, this, [this, box, part] { applyBox(part, box->checkState()); });
    };
    addPart(cbColor, btnColor, QStringLiteral("&Color"), "cbColor", "btnColor", Part::Color);
    addPart(cbFont, btnFont, QStringLiteral("&Font"), "cbFont", "btnFont", Part::Font);
    addPart(cbBitmap, btnBitmap, QStringLiteral("&Bitmap"), "cbBitmap", "btnBitmap", Part::Bitmap);
    parts->addStretch();

    auto* layout = new QHBoxLayout(page);
    layout->addWidget(lbStyles, 1);
    layout->addLayout(parts);

    connect(lbStyles, &QListWidget::itemSelectionChanged, this, &StyleSheetEditor::selectionChanged);
    connect(btnColor, &QPushButton::clicked, this, &StyleSheetEditor::pickColor);
    connect(btnFont, &QPushButton::clicked, this, &StyleSheetEditor::pickFont);
    connect(btnBitmap, &QPushButton::clicked, this, pelmo::ui::guarded(this, &StyleSheetEditor::pickBitmap));
}

void StyleSheetEditor::buildPredefinedTab(QWidget* page) {
    lbPredefined = new QListWidget(page);
    lbPredefined->setObjectName(QStringLiteral("lbPredefined"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lbPredefined);
    // A click, or moving through the list with the keys, takes the sheet.
    connect(lbPredefined, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { takePredefined(lbPredefined->row(item)); });
    // itemClicked covers a click on the row that is already selected, which changes no selection;
    // this signal covers moves with the keys.
    connect(lbPredefined, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = lbPredefined->selectedItems();
        if (!selected.isEmpty()) takePredefined(lbPredefined->row(selected.first()));
    });
}

// Index 1 is the Predefined page, refilled on each visit. Coming back to the Editor rebuilds the
// list, because a predefined sheet may have replaced every style, and resets assignable_ to the
// styles as they now stand.
void StyleSheetEditor::pageChanged(int index) {
    if (index == 1)
        fillPredefined();
    else
        rebuildStyleList();
}

// ---- Editor ----

void StyleSheetEditor::rebuildStyleList() {
    // assignable_ is rebuilt in the order of the elements, so an element's index in styleElements
    // is its index here; an element with no style starts from an empty Style.
    const QStringList& elements = grid::styleElements(edited_.kind());
    assignable_.clear();
    for (const QString& element : elements)
        assignable_.push_back(edited_.style(element) ? *edited_.style(element) : grid::Style{});
    // Signals are blocked while the list is refilled, so selectionChanged runs once, at the end.
    const QSignalBlocker block(lbStyles);
    lbStyles->clear();
    lbStyles->addItems(elements);
    // The first row gets the focus without being selected; with nothing selected, updateBoxes
    // leaves every box unchecked and disabled.
    lbStyles->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    lbStyles->clearSelection();
    selectionChanged();
}

std::vector<QString> StyleSheetEditor::selectedElements() const {
    // Gives the selected elements in list order; an empty selection gives an empty vector.
    std::vector<QString> result;
    for (int row = 0; row < lbStyles->count(); ++row)
        if (lbStyles->item(row)->isSelected()) result.push_back(lbStyles->item(row)->text());
    return result;
}

// The current item can be unselected, and the pick methods use it only to preset their dialogs;
// with no current item the result is empty.
QString StyleSheetEditor::focusedElement() const {
    const QListWidgetItem* item = lbStyles->currentItem();
    return item ? item->text() : QString();
}

void StyleSheetEditor::selectionChanged() {
    for (QCheckBox* box : {cbColor, cbFont, cbBitmap}) static_cast<pelmo::common::StateBox*>(box)->selectionChanged();
    updateBoxes();
}

void StyleSheetEditor::updateBoxes() {
    const std::vector<QString> selected = selectedElements();
    // Counts the selected elements whose style has the part. None gives Unchecked, all give
    // Checked, and some give grey: three selected with two coloured show a grey Color box. An
    // empty selection also gives Unchecked.
    const auto state = [&](auto has) {
        int set = 0;
        for (const QString& element : selected) {
            const grid::Style* s = edited_.style(element);
            if (s && has(*s)) ++set;
        }
        return set == 0 ? Qt::Unchecked : set == int(selected.size()) ? Qt::Checked : Qt::PartiallyChecked;
    };
    cbColor->setCheckState(state([](const grid::Style& s) { return s.color.has_value(); }));
    cbFont->setCheckState(state([](const grid::Style& s) { return s.font.has_value(); }));
    cbBitmap->setCheckState(state([](const grid::Style& s) { return !s.bitmap.isEmpty(); }));
    // The boxes and their buttons can be used only while something is selected.
    for (QWidget* w : std::initializer_list<QWidget*>{cbColor, cbFont, cbBitmap, btnColor, btnFont, btnBitmap})
        w->setEnabled(!selected.empty());
}

// Only Checked assigns; any other state removes. Each selected element's value comes from
// assignable_, found by the element's index in styleElements.
void StyleSheetEditor::applyBox(Part part, Qt::CheckState state) {
    const QStringList& elements = grid::styleElements(edited_.kind());
    const bool assign = state == Qt::Checked;
    for (const QString& element : selectedElements()) {
        const grid::Style& remembered = assignable_[size_t(elements.indexOf(element))];
        const grid::Style* current = edited_.style(element);
        if (!current && !assign) continue; // nothing to remove
        // A bitmap can be given back only if the element had one or was given one; elements
        // without one are left as they are, which can leave the box grey.
        if (assign && part == Part::Bitmap && remembered.bitmap.isEmpty()) continue;
        // An element with no style starts from an empty one, so only the chosen part is set.
        grid::Style style = current ? *current : grid::Style{};
        switch (part) {
        case Part::Color:
            style.color = assign ? std::optional(remembered.color.value_or(pelmo::common::windowColor)) : std::nullopt;
            break;
        case Part::Font:
            style.font = assign ? std::optional(remembered.font.value_or(grid::StyleFont::fromQFont(lbStyles->font())))
                                : std::nullopt;
            break;
        case Part::Bitmap:
            style.bitmap = assign ? remembered.bitmap : QByteArray();
            break;
        }
        edited_.setStyle(element, style);
    }
    // Only a font change alters entry heights, so only it needs the list laid out again.
    stylesChanged(part == Part::Font);
}

void StyleSheetEditor::stylesChanged(bool fontsChanged) {
    // doItemsLayout asks the delegate's sizeHint again, so the entries take their new font height.
    if (fontsChanged) lbStyles->doItemsLayout();
    // Repaints the entries, which the delegate draws from edited_ directly.
    lbStyles->viewport()->update();
    updateBoxes();
    pnlPreview->setSheet(edited_);
}

void StyleSheetEditor::pickColor() {
    const grid::Style* focused = edited_.style(focusedElement());
    // The dialog opens on the focused element's colour, or white. The choice goes to every
    // selected element, and those need not include the focused one.
    const QColor preset = focused && focused->color ? grid::toQColor(*focused->color) : QColor(Qt::white);
    const std::optional<QColor> chosen = Dialogs::instance().color(preset);
    if (!chosen) return;
    const QStringList& elements = grid::styleElements(edited_.kind());
    for (const QString& element : selectedElements()) {
        grid::Style style = edited_.style(element) ? *edited_.style(element) : grid::Style{};
        style.color = grid::fromQColor(*chosen);
        // The choice is remembered, so unchecking and then checking Color brings it back.
        assignable_[size_t(elements.indexOf(element))].color = style.color;
        edited_.setStyle(element, style);
    }
    stylesChanged(false);
}

void StyleSheetEditor::pickFont() {
    const grid::Style* focused = edited_.style(focusedElement());
    // Font and text colour are preset from the focused element, or else from the style list.
    const QFont font = focused && focused->font ? focused->font->toQFont() : lbStyles->font();
    const QColor color = focused && focused->textColor ? grid::toQColor(*focused->textColor)
                                                       : lbStyles->palette().color(QPalette::Text);
    const std::optional<pelmo::ui::FontChoice> chosen = Dialogs::instance().fontAndColor(font, color);
    if (!chosen) return;
    const QStringList& elements = grid::styleElements(edited_.kind());
    for (const QString& element : selectedElements()) {
        grid::Style style = edited_.style(element) ? *edited_.style(element) : grid::Style{};
        style.font = grid::StyleFont::fromQFont(chosen->font);
        style.textColor = grid::fromQColor(chosen->color);
        // Both font and text colour are set, but only the font is remembered; unchecking Font
        // clears the font alone, so the text colour stays in the style.
        assignable_[size_t(elements.indexOf(element))].font = style.font;
        edited_.setStyle(element, style);
    }
    stylesChanged(true);
}

void StyleSheetEditor::pickBitmap() {
    pelmo::ui::FileDialogOptions options;
    options.filter = QStringLiteral("Bitmaps (*.bmp)|*.bmp");
    const std::optional<pelmo::ui::FileChoice> choice = Dialogs::instance().openFile(options);
    if (!choice) return;
    // The file is first read as a picture to check that it is a bitmap. The bytes stored are the
    // file's own, read below, and the list delegate decodes them with QImage::fromData.
    const imaging::Picture picture = imaging::readBitmapFile(choice->path);
    QFile file(choice->path);
    if (!picture.ok() || !file.open(QIODevice::ReadOnly)) {
        // The picture's own error is preferred; when it has none, the file's error string is
        // shown.
        Dialogs::instance().error(QDir::toNativeSeparators(choice->path) + QStringLiteral(" is not a bitmap: ") +
                                  (picture.error.isEmpty() ? file.errorString() : picture.error));
        return;
    }
    const QByteArray bitmap = file.readAll();
    const QStringList& elements = grid::styleElements(edited_.kind());
    for (const QString& element : selectedElements()) {
        grid::Style style = edited_.style(element) ? *edited_.style(element) : grid::Style{};
        style.bitmap = bitmap;
        assignable_[size_t(elements.indexOf(element))].bitmap = bitmap;
        edited_.setStyle(element, style);
    }
    stylesChanged(false);
}

// ---- Predefined ----

void StyleSheetEditor::fillPredefined() {
    // Signals are blocked so that refilling takes no sheet. The focus goes to the first row
    // without selecting it, so a click on that row still takes it.
    const QSignalBlocker block(lbPredefined);
    lbPredefined->clear();
    for (const grid::StyleSheet& sheet : pelmo::common::predefinedStyleSheets(edited_.kind()))
        lbPredefined->addItem(sheet.caption());
    lbPredefined->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

void StyleSheetEditor::takePredefined(int row) {
    const std::vector<grid::StyleSheet>& sheets = pelmo::common::predefinedStyleSheets(edited_.kind());
    // row() gives -1 for an item not in the list; rows out of range are ignored.
    if (row < 0 || row >= int(sheets.size())) return;
    // The styles are taken, then the caption, since assignStyles leaves the caption alone. The
    // style list is rebuilt only when the Editor tab is shown again.
    edited_.assignStyles(sheets[size_t(row)]);
    edited_.setCaption(sheets[size_t(row)].caption());
    pnlPreview->setSheet(edited_);
}

// ---- Buttons ----

void StyleSheetEditor::resetAllStyles() {
    // Every colour and font goes, whatever the boxes showed for an earlier selection.
    pages->setCurrentIndex(0);
    // Switching to the Editor tab first rebuilds the list if the Predefined tab was showing.
    // Selecting every entry then resets each StateBox through selectionChanged.
    lbStyles->selectAll();
    // Only colours and fonts are removed; bitmaps and text colours stay.
    applyBox(Part::Color, Qt::Unchecked);
    applyBox(Part::Font, Qt::Unchecked);
}

void StyleSheetEditor::saveStyleFile() {
    // A sheet without a caption is saved under a default name, which the dialog offers as the file
    // name.
    if (edited_.caption().isEmpty()) edited_.setCaption(QStringLiteral("AUserStyle"));
    if (!pelmo::common::ensureStylesFolder(QStringLiteral(" has been created"))) return;
    const pelmo::common::KindFiles files = pelmo::common::kindFiles(edited_.kind());
    pelmo::ui::FileDialogOptions options;
    options.title = files.saveTitle + edited_.caption();
    options.folder = ProgramFolder::filePath(QStringLiteral("styles"));
    options.fileName = edited_.caption();
    options.filter = files.filter;
    options.defaultSuffix = grid::styleFileExtension(edited_.kind());
    options.overwritePrompt = true;
    const std::optional<pelmo::ui::FileChoice> choice = Dialogs::instance().saveFile(options);
    if (!choice) return;
    // The caption becomes the chosen file name, extension included, even if the write below fails.
    edited_.setCaption(QFileInfo(choice->path).fileName());
    // Written beside the old file and then put in its place, so a failed write keeps the old one.
    try {
        // The file holds this one sheet.
        grid::saveStyleSheets(choice->path, {edited_});
    } catch (const grid::StyleSheetError&) {
        Dialogs::instance().error(files.saveFailure);
    }
}

void StyleSheetEditor::loadStyleFile() {
    // When the folder is missing and cannot be made, no dialog opens, but the style list is still
    // rebuilt below.
    if (pelmo::common::ensureStylesFolder(
            QStringLiteral(" has been created.\rYou can use this directory to store and retrieve custom styles..."))) {
        const pelmo::common::KindFiles files = pelmo::common::kindFiles(edited_.kind());
        pelmo::ui::FileDialogOptions options;
        options.title = files.loadTitle;
        options.folder = ProgramFolder::filePath(QStringLiteral("styles"));
        options.filter = files.filter;
        options.defaultSuffix = grid::styleFileExtension(edited_.kind());
        if (const std::optional<pelmo::ui::FileChoice> choice = Dialogs::instance().openFile(options)) {
            // Cleared first, so after a failed load it holds no sheets.
            InOutRep.clear();
            try {
                InOutRep = grid::loadStyleSheets(choice->path, edited_.kind());
                // Only the first sheet's styles are taken; edited_ keeps its caption.
                if (InOutRep.empty())
                    Dialogs::instance().error(QStringLiteral("This file holds no style sheet."));
                else
                    edited_.assignStyles(InOutRep.front());
            } catch (const grid::StyleSheetError& e) {
                Dialogs::instance().error(e.message());
            }
            // The preview is refreshed even after an error, when edited_ is unchanged.
            pnlPreview->setSheet(edited_);
        }
    }
    // Runs after every load attempt, cancelled ones included. It clears the selection and resets
    // assignable_ to the styles now held.
    rebuildStyleList();
}

// ---- Entry points ----

namespace pelmo::common {

bool EditGridStyleSheet(grid::StyleSheet& sheet, QWidget* parent) {
    // Without a parent, the active window is used; exec runs the dialog modally, and the editor is
    // destroyed when the call returns.
    StyleSheetEditor editor(sheet, parent ? parent : QApplication::activeWindow());
    if (editor.exec() != QDialog::Accepted) return false;
    sheet.assignStyles(editor.editedSheet());
    return true;
}

bool EditGridStyleSheet(grid::GridView& view) {
    grid::StyleSheet sheet = view.gridStyleSheet() ? *view.gridStyleSheet() : grid::StyleSheet(view.kind());
    // The dialog is parented to the view's window.
    if (!EditGridStyleSheet(sheet, view.window())) return false;
    view.setGridStyleSheet(sheet);
    return true;
}

} // namespace pelmo::common
