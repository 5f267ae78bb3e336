/*
 * Tests the predefined style sheets and the StyleSheetEditor dialog. The fixture points the
 * program folder at a temporary directory, so the editor's "styles" folder is made there, and
 * installs scripted dialogs that answer colour, font and file dialogs from a queue and log every
 * message. Helpers reach the editor's widgets by object name, select style entries, switch tabs
 * and imitate mouse clicks on the predefined list. Each test then works the widgets and checks
 * editedSheet(), the view's sheet, the files written or the logged texts.
 */
#include "common/style_sheet_editor.h"

#include "platform/grid/grid_view.h"
#include "platform/ui/ini_file.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using grid::Style;
using grid::StyleFont;
using grid::StyleSheet;
using grid::ViewKind;
using pelmo::common::EditGridStyleSheet;
using pelmo::common::predefinedStyleSheet;
using pelmo::common::predefinedStyleSheets;
using pelmo::ui::FileChoice;
using pelmo::ui::ProgramFolder;
using pelmo::ui::ScriptedDialogs;

namespace {

// A fixed 8 by 4 image of one colour saved as BMP into memory, so loading a file and comparing
// with a fresh call give equal bytes.
QByteArray bitmapBytes() {
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// A sheet with a bit of everything: colours, a font with flags, a bitmap, a style with nothing set.
StyleSheet sampleSheet(ViewKind kind) {
    // Content sets colour, text colour and a font with both flags; Header sets a colour and a
    // bitmap only; Selection is a style with nothing set. Footer, Indicator and Preview have no
    // style at all.
    StyleSheet sheet(kind, QStringLiteral("Mine"));
    sheet.setStyle("Content", {0x00F0F0F0, 0x00000080, StyleFont{"DejaVu Serif", 11, true, true}, {}});
    sheet.setStyle("Header", {0x00808000, std::nullopt, std::nullopt, bitmapBytes()});
    sheet.setStyle("Selection", {});
    return sheet;
}

class StyleSheetEditorTest : public ::testing::Test {
protected:
    // The program folder must point at the temporary directory before any editor exists, since
    // save and load make "styles" under it.
    void SetUp() override {
        ProgramFolder::setPath(dir.path());
        dialogs = &ScriptedDialogs::install();
    }
    void TearDown() override { ProgramFolder::setPath({}); }

    // A missing widget is recorded as a non-fatal failure naming it, and the pointer is returned
    // as found.
    template <class T> static T* find(const QWidget& w, const char* name) {
        T* child = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    static QPushButton* button(const QWidget& w, const char* name) { return find<QPushButton>(w, name); }
    static QListWidget* styles(const QWidget& w) { return find<QListWidget>(w, "lbStyles"); }
    // Selects the entries of these elements only.
    static void select(const QWidget& w, const QStringList& elements) {
        QListWidget* list = styles(w);
        list->clearSelection();
        for (const QString& element : elements)
            list->findItems(element, Qt::MatchExactly).first()->setSelected(true);
    }
    // Page 0 holds the style list and its boxes, page 1 the predefined sheets.
    static void showPage(const QWidget& w, int page) { find<QTabWidget>(w, "cxPageControl1")->setCurrentIndex(page); }
    // A click on an entry of the "Predefined" list, as the mouse gives it.
    static void clickPredefined(const QWidget& w, const QString& caption) {
        QListWidget* list = find<QListWidget>(w, "lbPredefined");
        QListWidgetItem* item = list->findItems(caption, Qt::MatchExactly).first();
        list->setCurrentItem(item);
        emit list->itemClicked(item);
    }
    QString stylesPath(const QString& name) const { return dir.filePath("styles/" + name); }
    // A file in the test folder holding these bytes, for the open-file dialog to answer with.
    QString writeFile(const QString& name, const QByteArray& bytes) const {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(bytes);
        return file.fileName();
    }

    QTemporaryDir dir;
    ScriptedDialogs* dialogs = nullptr;
};

// Every kind offers the same 34 captions in this order, and Banded adds one sheet with an empty
// caption at the end (35 in all). Each sheet's Content style sets colour, text colour and font,
// its font is above size 9 exactly when the caption ends in "(large)", and its two colours differ.
TEST(PredefinedStyleSheetsTest, EveryKindOffersTheNamedSheetsInOrderAndEachRoundTripsItsFile) {
    const QStringList names = {"DevExpress", "UserFormat1", "UserFormat2", "UserFormat3", "UserFormat4", "Brick",
                               "Desert", "Eggplant", "Lilac", "Maple", "Marine (high color)", "Plum (high color)",
                               "Pumpkin (large)", "Rainy Day", "Red, White, and Blue (VGA)", "Rose", "Rose (large)",
                               "Slate", "Spruce", "Storm (VGA)", "Teal (VGA)", "Wheat", "Windows Classic",
                               "Windows Classic (large)", "Windows Standard", "Windows Standard (large)",
                               "High Contrast #1", "High Contrast #1 (large)", "High Contrast #2",
                               "High Contrast #2 (large)", "High Contrast Black", "High Contrast Black (large)",
                               "High Contrast White", "High Contrast White (large)"};
    QTemporaryDir dir;
    for (const ViewKind kind : {ViewKind::Table, ViewKind::Banded, ViewKind::Card}) {
        const std::vector<StyleSheet>& sheets = predefinedStyleSheets(kind);
        QStringList captions;
        for (const StyleSheet& sheet : sheets) {
            captions << sheet.caption();
            EXPECT_EQ(sheet.kind(), kind);
            const Style* content = sheet.style("Content");
            ASSERT_TRUE(content && content->color && content->textColor && content->font);
            EXPECT_EQ(content->font->size > 9, sheet.caption().endsWith("(large)")) << sheet.caption().toStdString();
            EXPECT_NE(grid::toQColor(*content->color), grid::toQColor(*content->textColor));
        }
        const QStringList expected = kind == ViewKind::Banded ? names + QStringList{QString()} : names;
        EXPECT_EQ(captions, expected);

        // Every sheet in one file (the pastel sheet under a caption, since a section needs a name).
        std::vector<StyleSheet> saved = sheets;
        for (StyleSheet& sheet : saved)
            if (sheet.caption().isEmpty()) sheet.setCaption("Pastel");
        // The file extension follows the kind, so each kind writes its own file and reads it back
        // with its own kind.
        const QString path = dir.filePath("all." + grid::styleFileExtension(kind));
        grid::saveStyleSheets(path, saved);
        EXPECT_EQ(grid::loadStyleSheets(path, kind), saved);
    }
    EXPECT_EQ(predefinedStyleSheet(ViewKind::Table, "Windows Classic").caption(), "Windows Classic");
    // An unknown caption throws out_of_range rather than giving an empty sheet.
    EXPECT_THROW(predefinedStyleSheet(ViewKind::Table, "Nowhere"), std::out_of_range);
}

// The dialog through EditGridStyleSheet on a view: Cancel after edits changes nothing; OK after a
// predefined sheet gives the view that sheet's styles under its own caption.
TEST_F(StyleSheetEditorTest, OkTakesTheEditedStylesAndCancelLeavesTheViewAsItWas) {
    // EditGridStyleSheet runs a modal dialog and returns only when it closes, so the edits are
    // queued with a zero timer that fires inside the dialog's event loop. Each pass paints Content
    // and Footer red and clicks "Wheat"; the first pass closes with Cancel (cxButton3), the second
    // with OK (bntOK). With OK the view takes Wheat's styles but keeps its caption "Mine".
    for (const bool ok : {false, true}) {
        grid::GridView view(ViewKind::Banded);
        const StyleSheet before = sampleSheet(ViewKind::Banded);
        view.setGridStyleSheet(before);
        QTimer::singleShot(0, [this, ok] {
            auto* editor = qobject_cast<StyleSheetEditor*>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->windowTitle(), "StyleSheet Editor");
            select(*editor, {"Content", "Footer"});
            dialogs->answerColor(QColor(Qt::red));
            button(*editor, "btnColor")->click();
            showPage(*editor, 1);
            clickPredefined(*editor, "Wheat");
            button(*editor, ok ? "bntOK" : "cxButton3")->click();
        });
        EXPECT_EQ(EditGridStyleSheet(view), ok);
        ASSERT_NE(view.gridStyleSheet(), nullptr);
        StyleSheet expected = before;
        if (ok) expected.assignStyles(predefinedStyleSheet(ViewKind::Banded, "Wheat"));
        EXPECT_EQ(*view.gridStyleSheet(), expected) << ok;
        EXPECT_EQ(view.gridStyleSheet()->caption(), "Mine");
    }
    // The red colour answer was used in both passes, so no queued answer is left.
    EXPECT_EQ(dialogs->pendingAnswers(), 0);
}

// With nothing selected, every box and dialog button is disabled. Each box reads Checked when
// every selected style has the value, PartiallyChecked when only some do, and Unchecked when none
// do; an element without a style counts as having none. For Content and Header, both have a
// colour, only Content a font and only Header a bitmap.
TEST_F(StyleSheetEditorTest, BoxesShowTheSelectionAndApplyToEverySelectedStyle) {
    StyleSheetEditor editor(sampleSheet(ViewKind::Table));
    auto* color = find<QCheckBox>(editor, "cbColor");
    auto* font = find<QCheckBox>(editor, "cbFont");
    auto* bitmap = find<QCheckBox>(editor, "cbBitmap");
    EXPECT_TRUE(styles(editor)->selectedItems().isEmpty());
    for (const char* name : {"cbColor", "cbFont", "cbBitmap", "btnColor", "btnFont", "btnBitmap"})
        EXPECT_FALSE(find<QWidget>(editor, name)->isEnabled()) << name;

    const struct {
        QStringList selected;
        Qt::CheckState color, font, bitmap;
    } cases[] = {
        {{"Content"}, Qt::Checked, Qt::Checked, Qt::Unchecked},
        {{"Content", "Header"}, Qt::Checked, Qt::PartiallyChecked, Qt::PartiallyChecked},
        {{"Content", "Selection", "Footer"}, Qt::PartiallyChecked, Qt::PartiallyChecked, Qt::Unchecked},
        {{"Selection", "Footer"}, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked},
    };
    for (const auto& c : cases) {
        select(editor, c.selected);
        EXPECT_EQ(color->checkState(), c.color) << c.selected.join(',').toStdString();
        EXPECT_EQ(font->checkState(), c.font) << c.selected.join(',').toStdString();
        EXPECT_EQ(bitmap->checkState(), c.bitmap) << c.selected.join(',').toStdString();
        EXPECT_TRUE(color->isEnabled());
    }

    // A click on a grey box sets the value everywhere: each style gets back the value it had, a style
    // that never had one the window colour or the list's font.
    select(editor, {"Content", "Header", "Footer"});
    // From the grey state one click checks the box for every selected style; Content gets back its
    // own DejaVu Serif font, and Footer, which had none, gets a font from the list.
    ASSERT_EQ(font->checkState(), Qt::PartiallyChecked);
    font->click();
    EXPECT_EQ(font->checkState(), Qt::Checked);
    const StyleSheet& edited = editor.editedSheet();
    EXPECT_EQ(edited.style("Content")->font, (StyleFont{"DejaVu Serif", 11, true, true}));
    ASSERT_TRUE(edited.style("Footer") && edited.style("Footer")->font);
    font->click(); // and off again
    EXPECT_EQ(font->checkState(), Qt::Unchecked);
    for (const char* element : {"Content", "Header", "Footer"})
        EXPECT_FALSE(edited.style(element)->font) << element;
    // The third click restores Content's font, so a font cleared by the box is kept for the next
    // check.
    font->click();
    EXPECT_EQ(edited.style("Content")->font, (StyleFont{"DejaVu Serif", 11, true, true})) << "remembered";

    // The bitmap box never marks a style without a bitmap; unchecked and checked again, a bitmap returns.
    bitmap->click();
    EXPECT_EQ(bitmap->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(edited.style("Content")->bitmap.isEmpty());
    EXPECT_EQ(edited.style("Header")->bitmap, bitmapBytes());
    bitmap->click();
    EXPECT_TRUE(edited.style("Header")->bitmap.isEmpty());
    bitmap->click();
    EXPECT_EQ(edited.style("Header")->bitmap, bitmapBytes());

    // An element without a style gets one only when a value is set.
    select(editor, {"Indicator"});
    color->click(); // checked: the window colour
    ASSERT_TRUE(edited.style("Indicator"));
    EXPECT_EQ(edited.style("Indicator")->color, grid::ColorValue(0x80000005u));
    // Checking and then unchecking leaves Preview with no colour.
    select(editor, {"Preview"});
    color->click();
    color->click();
    EXPECT_EQ(edited.style("Preview")->color, std::nullopt);
}

// The dialogs are preset from the current item, Content, moved with NoUpdate so the selection of
// Content and Footer stays, and each answer is applied to both selected styles. Content's colour
// 0x00F0F0F0 presets grey F0F0F0 and its text colour 0x00000080 presets QColor(0x80, 0, 0), so the
// lowest byte is red.
TEST_F(StyleSheetEditorTest, DialogButtonsPresetFromTheFocusedStyleAndSetEverySelectedOne) {
    StyleSheetEditor editor(sampleSheet(ViewKind::Table));
    QListWidget* list = styles(editor);
    select(editor, {"Content", "Footer"});
    list->setCurrentItem(list->findItems("Content", Qt::MatchExactly).first(), QItemSelectionModel::NoUpdate);

    dialogs->answerColor(QColor(0x12, 0x34, 0x56));
    button(editor, "btnColor")->click();
    EXPECT_EQ(dialogs->lastColorPreset(), QColor(0xF0, 0xF0, 0xF0));
    const QFont chosen("DejaVu Sans Mono", 13);
    dialogs->answerFontAndColor(pelmo::ui::FontChoice{chosen, QColor(Qt::blue)});
    button(editor, "btnFont")->click();
    EXPECT_EQ(dialogs->lastFontPreset().family(), "DejaVu Serif");
    EXPECT_EQ(dialogs->lastFontColorPreset(), QColor(0x80, 0, 0));

    // The open-file answer carries the file and filter index 1; the filter is given in
    // "description|pattern" form.
    dialogs->answerOpenFile(FileChoice{writeFile("tile.bmp", bitmapBytes()), 1});
    button(editor, "btnBitmap")->click();
    EXPECT_EQ(dialogs->lastFileOptions().filter, "Bitmaps (*.bmp)|*.bmp");
    for (const char* element : {"Content", "Footer"}) {
        const Style* s = editor.editedSheet().style(element);
        ASSERT_TRUE(s) << element;
        EXPECT_EQ(s->color, grid::fromQColor(QColor(0x12, 0x34, 0x56))) << element;
        EXPECT_EQ(s->font, StyleFont::fromQFont(chosen)) << element;
        EXPECT_EQ(s->textColor, grid::fromQColor(Qt::blue)) << element;
        EXPECT_EQ(s->bitmap, bitmapBytes()) << element;
    }
    // An entry with a font is as tall as its text plus 2 pixels.
    EXPECT_EQ(list->visualItemRect(list->findItems("Footer", Qt::MatchExactly).first()).height(),
              QFontMetrics(chosen).height() + 2);

    // A file that is not a bitmap is refused with a message.
    dialogs->answerOpenFile(FileChoice{writeFile("fake.bmp", "not a picture"), 1});
    // A file named .bmp that does not decode as an image is refused with a message, and Content
    // keeps the bitmap it had.
    button(editor, "btnBitmap")->click();
    EXPECT_TRUE(dialogs->texts().last().contains("is not a bitmap")) << dialogs->texts().last().toStdString();
    EXPECT_EQ(editor.editedSheet().style("Content")->bitmap, bitmapBytes());
    EXPECT_EQ(dialogs->pendingAnswers(), 0);
}

// Run once with no entry selected and once with every entry selected. Reset all (cxButton4 on page
// 1) returns to page 0, selects every entry, and clears colour and font of each Card element,
// while each element keeps Brick's text colour and Content keeps the bitmap loaded just before.
TEST_F(StyleSheetEditorTest, ResetAllRemovesEveryColourAndFontButKeepsBitmaps) {
    for (const bool afterSelectingAll : {false, true}) {
        StyleSheetEditor editor(predefinedStyleSheet(ViewKind::Card, "Brick"));
        select(editor, {"Content"});
        dialogs->answerOpenFile(FileChoice{writeFile("tile.bmp", bitmapBytes()), 1});
        button(editor, "btnBitmap")->click();
        if (afterSelectingAll)
            styles(editor)->selectAll(); // the colour box shows checked now
        else
            styles(editor)->clearSelection();
        showPage(editor, 1);
        button(editor, "cxButton4")->click();
        EXPECT_EQ(find<QTabWidget>(editor, "cxPageControl1")->currentIndex(), 0);
        EXPECT_EQ(styles(editor)->selectedItems().size(), styles(editor)->count());
        for (const QString& element : grid::styleElements(ViewKind::Card)) {
            const Style* s = editor.editedSheet().style(element);
            ASSERT_TRUE(s) << element.toStdString();
            EXPECT_FALSE(s->color || s->font) << element.toStdString();
            EXPECT_EQ(s->textColor, predefinedStyleSheet(ViewKind::Card, "Brick").style(element)->textColor);
        }
        EXPECT_EQ(editor.editedSheet().style("Content")->bitmap, bitmapBytes());
    }
}

// The predefined list stays empty until its page is shown; then it holds Banded's 35 sheets with
// the first row current but unselected, and the edited sheet is unchanged.
TEST_F(StyleSheetEditorTest, PredefinedTabFillsWhenShownAndLeavingItRebuildsTheList) {
    StyleSheetEditor editor(sampleSheet(ViewKind::Banded));
    QListWidget* predefined = find<QListWidget>(editor, "lbPredefined");
    EXPECT_EQ(predefined->count(), 0);
    select(editor, {"Content"});
    showPage(editor, 1);
    ASSERT_EQ(predefined->count(), 35);
    EXPECT_EQ(predefined->currentRow(), 0);
    EXPECT_TRUE(predefined->selectedItems().isEmpty());
    EXPECT_EQ(editor.editedSheet().caption(), "Mine") << "focusing the first entry takes nothing";

    // The entry with the empty caption is Banded's last predefined sheet, and a click takes it
    // whole, as it does for "Slate".
    clickPredefined(editor, "");
    EXPECT_EQ(editor.editedSheet(), predefinedStyleSheets(ViewKind::Banded).back());
    clickPredefined(editor, "Slate");
    EXPECT_EQ(editor.editedSheet(), predefinedStyleSheet(ViewKind::Banded, "Slate"));

    // Going back to page 0 rebuilds the style list: one entry per Banded element, none selected,
    // the first current, and the boxes disabled again.
    showPage(editor, 0);
    EXPECT_TRUE(styles(editor)->selectedItems().isEmpty());
    EXPECT_EQ(styles(editor)->currentRow(), 0);
    EXPECT_EQ(styles(editor)->count(), grid::styleElements(ViewKind::Banded).size());
    EXPECT_FALSE(find<QCheckBox>(editor, "cbColor")->isEnabled());
}

// A sheet without caption is offered under the file name "AUserStyle", with the kind's title,
// filter, suffix, overwrite prompt and the "styles" folder, which is made first and reported.
// After the save the sheet is renamed to the chosen file's name, and the file holds one section of
// that name that loads back equal.
TEST_F(StyleSheetEditorTest, SaveWritesOneSectionNamedForTheFileThatReadsBackEqual) {
    StyleSheet unnamed = sampleSheet(ViewKind::Banded);
    unnamed.setCaption({});
    StyleSheetEditor editor(unnamed);
    dialogs->answerSaveFile(FileChoice{stylesPath("Night.bnd"), 1});
    button(editor, "cxButton1")->click();
    const pelmo::ui::FileDialogOptions asked = dialogs->lastFileOptions();
    EXPECT_EQ(asked.fileName, "AUserStyle");
    EXPECT_EQ(asked.title, "Save a Banded Grid Stylesheet to a file: AUserStyle");
    EXPECT_EQ(asked.filter, "Banded Grid (*.bnd)|*.bnd");
    EXPECT_EQ(asked.defaultSuffix, "bnd");
    EXPECT_EQ(QDir(asked.folder), QDir(dir.filePath("styles")));
    EXPECT_TRUE(asked.overwritePrompt);
    EXPECT_EQ(dialogs->texts().first(), QDir::toNativeSeparators(dir.filePath("styles")) + " has been created");

    EXPECT_EQ(editor.editedSheet().caption(), "Night.bnd");
    EXPECT_EQ(pelmo::ui::IniFile(stylesPath("Night.bnd")).sections(), QStringList{"Night.bnd"});
    const std::vector<StyleSheet> read = grid::loadStyleSheets(stylesPath("Night.bnd"), ViewKind::Banded);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.front(), editor.editedSheet());

    // The other kinds' titles and filters; the folder is there now, so nothing more is said.
    const struct {
        ViewKind kind;
        const char *title, *filter;
    } kinds[] = {{ViewKind::Table, "Save a Table Grid Stylesheet to a file: Mine", "Table Grid (*.tab)|*.tab"},
                 {ViewKind::Card, "Save a Card Grid Stylesheet to a file: Mine", "Card Grid (*.crd)|*.crd"}};
    // With "styles" already there, only the save dialogs themselves reach the log; a cancelled
    // save keeps the caption "Mine".
    dialogs->clearLog();
    for (const auto& k : kinds) {
        StyleSheetEditor other(sampleSheet(k.kind));
        dialogs->answerSaveFile(std::nullopt);
        button(other, "cxButton1")->click();
        EXPECT_EQ(dialogs->lastFileOptions().title, k.title);
        EXPECT_EQ(dialogs->lastFileOptions().filter, k.filter);
        EXPECT_EQ(other.editedSheet().caption(), "Mine") << "a cancelled save renames nothing";
    }
    EXPECT_EQ(dialogs->texts().size(), 2); // the two save dialogs
}

// A folder standing at the chosen path makes the save fail with a message and leaves that folder
// as it was.
TEST_F(StyleSheetEditorTest, AFailedSaveKeepsTheOldFileAndSaysSo) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("styles/Old.tab"));        // a folder where the file should go
    StyleSheetEditor editor(sampleSheet(ViewKind::Table));
    dialogs->answerSaveFile(FileChoice{stylesPath("Old.tab"), 1});
    button(editor, "cxButton1")->click();
    EXPECT_EQ(dialogs->texts().last(), "Error: Could not save to table style file");
    EXPECT_TRUE(QFileInfo(stylesPath("Old.tab")).isDir());

    // A programme folder where "styles" cannot be made stops before the dialog.
    QDir(dir.path()).rmdir("styles/Old.tab");
    QDir(dir.path()).rmdir("styles");
    QFile blocker(dir.filePath("styles"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    dialogs->clearLog();
    button(editor, "cxButton1")->click();
    button(editor, "cxButton2")->click();
    const QString cannot = "Cannot create " + QDir::toNativeSeparators(dir.filePath("styles"));
    EXPECT_EQ(dialogs->texts(), (QStringList{cannot, cannot}));
}

// The first load makes "styles" and shows a longer note than Save does, then opens the dialog with
// the table title and filter; even a cancelled load rebuilds the style list and clears the
// selection.
TEST_F(StyleSheetEditorTest, LoadTakesTheFirstSheetOfTheFileOrLeavesTheSheetAsItWas) {
    StyleSheetEditor editor(sampleSheet(ViewKind::Table));
    const StyleSheet before = editor.editedSheet();
    select(editor, {"Content"});

    // No "styles" yet: it is made and explained, then the dialog opens there.
    dialogs->answerOpenFile(std::nullopt);
    button(editor, "cxButton2")->click();
    EXPECT_EQ(dialogs->texts().first(),
              QDir::toNativeSeparators(dir.filePath("styles")) +
                  " has been created.\rYou can use this directory to store and retrieve custom styles...");
    EXPECT_EQ(dialogs->lastFileOptions().title, "Load a table Style Sheet from a file");
    EXPECT_EQ(dialogs->lastFileOptions().filter, "Table Grid (*.tab)|*.tab");
    EXPECT_TRUE(styles(editor)->selectedItems().isEmpty()) << "the list is rebuilt also when cancelled";

    const auto write = [this](const QString& name, const QByteArray& text) {
        QFile f(stylesPath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    const struct {
        const char* file;
        QByteArray text;
        const char* message; // the start of the error shown
    } unusable[] = {
        {"empty.tab", "", "This file holds no style sheet."},
        {"garbage.tab", QByteArray("\x00\x01\xff\xfe garbage\n", 14), "This file holds no style sheet."},
        {"damaged.tab", "[A]\nContent=red,default\n", ""},
    };
    // Each unusable file leaves the sheet as it was and logs exactly two texts, the last being the
    // error; the damaged file's expected start is empty, so any message passes for it.
    for (const auto& u : unusable) {
        dialogs->clearLog();
        dialogs->answerOpenFile(FileChoice{write(u.file, u.text), 1});
        button(editor, "cxButton2")->click();
        EXPECT_EQ(editor.editedSheet(), before) << u.file;
        ASSERT_EQ(dialogs->texts().size(), 2) << u.file;
        EXPECT_TRUE(dialogs->texts().last().startsWith(u.message)) << dialogs->texts().last().toStdString();
    }

    // Of a file with two sheets only the first, Rose, is taken: its styles replace the edited ones
    // and the caption stays "Mine".
    const std::vector<StyleSheet> file = {predefinedStyleSheet(ViewKind::Table, "Rose"),
                                          predefinedStyleSheet(ViewKind::Table, "Spruce")};
    grid::saveStyleSheets(stylesPath("two.tab"), file);
    dialogs->answerOpenFile(FileChoice{stylesPath("two.tab"), 1});
    button(editor, "cxButton2")->click();
    StyleSheet expected = before;
    expected.assignStyles(file.front());
    EXPECT_EQ(editor.editedSheet(), expected);
    EXPECT_EQ(editor.editedSheet().caption(), "Mine");
    EXPECT_EQ(dialogs->pendingAnswers(), 0);
}

} // namespace
