/*
 * Loads a picture or an instructions text into the current recipe header, saves and prints the
 * instructions memo, and wires these into the chest's commands and menus. A picture is accepted by
 * file extension: bitmaps are re-encoded as JPEG at quality 100, and JPEG files are kept only when
 * jpegFile accepts their bytes. The picture or text is then written to the header row through
 * ui::writeRowOrSay. Printing builds tab-indented lines with recipePrintLines and hands them to
 * common::printLines. Each ...FromFile helper asks for a path through Dialogs and does nothing
 * when the dialog is cancelled.
 */
#include "recipes/recipe_picture_text.h"

#include "common/text_files.h"
#include "datamodule/datamodule.h"
#include "platform/db/error.h"
#include "platform/grid/db_image.h"
#include "platform/imaging/jpeg.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/guarded.h"
#include "platform/ui/menu_table.h"
#include "platform/ui/row_write.h"
#include "recipes/recipe_chest.h"
#include "schema/columns.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>

using pelmo::ui::Dialogs;

namespace pelmo::recipes {

namespace {

// Field names used with setValue on the Recipe row.
const QString Instructions = QStringLiteral("Instructions");
const QString FoodPicture = QStringLiteral("FoodPicture");

// A JPEG file's bytes, when the file holds a JPEG that decodes whole at a size the program can show.
std::optional<QByteArray> jpegFile(const QString& path) {
    QFile file(path);
    // Gives nullopt for a file that will not open, is larger than kMaxImageBytes, or fails isJpeg.
    // The size check comes before readAll, so an oversized file is never read.
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // A picture can be no larger than its decoded pixels; a bigger file is no picture to keep.
    if (file.size() > imaging::kMaxImageBytes) return std::nullopt;
    QByteArray bytes = file.readAll();
    if (!imaging::isJpeg(bytes)) return std::nullopt;
    return bytes;
}

// The memo's lines as the printer gets them; an empty memo has none.
QStringList memoLines(const QPlainTextEdit& memo) {
    const QString text = memo.toPlainText();
    // Splitting on '\n' keeps a trailing empty line, so "a\n" gives ["a", ""], while "" gives no
    // lines at all.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

} // namespace

bool loadRecipePicture(DataModule& data, const QString& path) {
    db::Table& header = data.Recipe;
    // Refuses when the table is closed, or has no rows and no insert in progress. A new unposted
    // row still counts as a recipe.
    if (!header.active() || (header.isEmpty() && !header.editing())) {
        Dialogs::instance().information(
            QStringLiteral("There is no recipe to add a picture to. Create a recipe first and then try again."));
        return false;
    }
    if (!header.editing()) header.edit();
    // The suffix is upper-cased with a dot, so "pic.Bmp" gives ".BMP" and "photo.jpeg" gives
    // ".JPEG". A name without a suffix gives ".", which falls to the error below.
    const QString extension = QLatin1Char('.') + QFileInfo(path).suffix().toUpper();
    bool stored = false;
    if (extension == QLatin1String(".BMP") || extension == QLatin1String(".JPG") ||
        extension == QLatin1String(".JPEG")) {
        QByteArray picture;
        if (extension == QLatin1String(".BMP")) {
            const imaging::Picture bitmap = imaging::readBitmapFile(path);
            if (!bitmap.ok()) {
                // The row stays in edit until the chest's pending edits are settled.
                Dialogs::instance().error(QStringLiteral("Could not load the bmp file"));
                // This return, like the one at 365, skips the afterScroll call at the end.
                return false;
            }
            picture = imaging::encodeJpeg(bitmap.image, 100);
        } else {
            // Only a picture that shows is stored: bytes under a JPEG's name may be anything.
            const std::optional<QByteArray> jpeg = jpegFile(path);
            if (!jpeg) {
                Dialogs::instance().error(QStringLiteral("Could not load the jpg file"));
                return false;
            }
            picture = *jpeg;
        }
        // stored is true only when the row was written. Any other outcome has already been shown
        // to the user.
        stored = ui::writeRowOrSay(header, [&] { header.setValue(FoodPicture, picture); },
                                   {.text = QStringLiteral("Could not load the picture"),
                                    .abortFails = true}) == db::RowOutcome::Written;
    } else {
        // An unknown extension leaves stored false but still reaches the afterScroll call below.
        Dialogs::instance().error(QStringLiteral("Could not recognize the file extension on ") + path);
    }
    // The charts follow the recipe as a move onto it would draw them.
    if (header.on.afterScroll) header.on.afterScroll(header);
    return stored;
}

void loadRecipePictureFromFile(RecipeChestWindow& chest) {
    ui::FileDialogOptions options;
    options.title = QStringLiteral("Load a picture into the Recipe Chest");
    options.filter = QStringLiteral("Bitmaps, jpeg, jpg (*.bmp, *.jpg, *.jpeg)|*.bmp;*.jpg; *.jpeg|JPEG Image File "
                                    "(*.jpeg)|*.jpeg|JPG Image File (*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp");
    const std::optional<ui::FileChoice> choice = Dialogs::instance().openFile(options);
    if (choice) loadRecipePicture(chest.data(), choice->path);
}

bool loadRecipeText(DataModule& data, const QString& path) {
    db::Table& header = data.Recipe;
    try {
        const std::optional<QStringList> lines = common::readTextLines(path);
        // An unreadable file becomes a db::Error carrying the path.
        if (!lines) throw db::Error(path);
        // The row is refreshed before edit, so the edit starts from the stored values.
        header.refresh();
        header.edit();
        // An empty file stores null. Otherwise the lines are rejoined with '\n', so ["a", "b"]
        // gives "a\nb".
        header.setValue(Instructions, lines->isEmpty() ? QVariant() : QVariant(lines->join(QLatin1Char('\n'))));
    } catch (const std::exception&) {
        // Any edit begun above is cancelled, so a failed load does not leave the header in edit.
        if (header.active() && header.editing()) header.cancel();
        Dialogs::instance().error(QStringLiteral("Cannot load this file. You can only load Text (*.txt) files"));
        return false;
    }
    const ui::RowFailure failure{
        .text = QStringLiteral("Could not save the text from the file to the Instructions"),
        .abortFails = true};
    // No setter is passed, because Instructions was already set above. This call only writes the
    // row.
    return ui::writeRowOrSay(header, {}, failure) == db::RowOutcome::Written;
}

void loadRecipeTextFromFile(RecipeChestWindow& chest) {
    chest.showIngredientsTab();
    ui::FileDialogOptions options;
    options.filter = QStringLiteral("text files|*.txt");
    options.defaultSuffix = QStringLiteral("txt");
    const std::optional<ui::FileChoice> choice = Dialogs::instance().openFile(options);
    if (choice) loadRecipeText(chest.data(), choice->path);
}

void saveRecipeTextToFile(RecipeChestWindow& chest) {
    chest.showIngredientsTab();
    ui::FileDialogOptions options;
    options.title = QStringLiteral("Save Recipe text to a file");
    options.filter = QStringLiteral("Text file (*.txt)|*.txt");
    options.defaultSuffix = QStringLiteral("txt");
    options.overwritePrompt = true;
    const std::optional<ui::FileChoice> choice = Dialogs::instance().saveFile(options);
    if (!choice) return;
    // An empty returned text means the write succeeded. Anything else is the message shown.
    const QString why = common::writeTextFile(choice->path, chest.instructionsMemo()->toPlainText());
    if (!why.isEmpty()) Dialogs::instance().error(why);
}

QStringList recipePrintLines(DataModule& data, const QStringList& instructions, bool withIngredients) {
    const QString blank = QStringLiteral(" ");
    // Four leading lines holding a single space, not empty strings.
    QStringList lines{blank, blank, blank, blank};
    db::Table& header = data.Recipe;
    const bool any = header.active() && !header.isEmpty();
    if (withIngredients) {
        // With no header row, the name line is just a tab.
        lines << QLatin1Char('\t') + (any ? header.value(col::Recipe_Name).toString() : QString()) << blank;
    }
    for (const QString& line : instructions)
        lines << QLatin1Char('\t') + line;
    // Text only: for instructions ["Mix"], the result is four " " lines followed by "\tMix".
    if (!withIngredients) return lines;
    lines << blank << QStringLiteral("\tIngredients ") << blank;
    db::Table& det = data.RecipeDet;
    // With RecipeDet closed, the "Ingredients" heading is still printed, but no rows follow it.
    if (!det.active()) return lines;
    {
        db::ControlsGuard still(det);
        const QString amountFormat = QStringLiteral("#####0.##");
        for (det.first(); !det.eof(); det.next()) {
            // Each row prints as amount, unit, food and notes, each separated by one space. Empty
            // fields still leave their spaces.
            lines << QLatin1Char('\t') + ui::Formats::number(det.fieldByName(col::Amount).asFloat(), amountFormat) +
                         blank + det.fieldByName(col::Unit).asString() + blank +
                         det.fieldByName(col::Food).asString() + blank + det.fieldByName(col::Notes).asString();
        }
        // The detail cursor is put back on the first row before the guard releases.
        det.first();
    }
    return lines;
}

void printRecipe(RecipeChestWindow& chest, bool withIngredients) {
    QPrinter printer;
    // A cancelled printer setup prints nothing.
    if (!Dialogs::instance().printerSetup(printer)) return;
    const QPlainTextEdit& memo = *chest.instructionsMemo();
    // The memo's font is handed to printLines along with the lines. A non-empty result is an error
    // message to show.
    if (const QString why = common::printLines(
            printer, recipePrintLines(chest.data(), memoLines(memo), withIngredients), memo.font());
        !why.isEmpty())
        Dialogs::instance().error(why);
}

void connectPictureAndText(RecipeChestWindow& chest) {
    chest.connectCommand(QStringLiteral("Loadtextfromfile1"), [&chest] { loadRecipeTextFromFile(chest); });
    chest.connectCommand(QStringLiteral("Savetexttofile1"), [&chest] { saveRecipeTextToFile(chest); });
    chest.connectCommand(QStringLiteral("LoadPicturefromfile1"), [&chest] {
        chest.showIngredientsTab();
        loadRecipePictureFromFile(chest);
    });
    // Both tab pictures get the same Load entry, named from each picture's object name plus
    // "Load".
    for (grid::DBImage* picture : {chest.recipesTabPicture(), chest.ingredientsTabPicture()}) {
        ui::addEntries(&chest, picture->menu(),
                       {ui::separator(),
                        ui::command(picture->objectName() + QStringLiteral("Load"), QStringLiteral("Load..."),
                                    [&chest] { loadRecipePictureFromFile(chest); })});
    }

    QPlainTextEdit* memo = chest.instructionsMemo();
    // The menu is parented to the chest, which owns it.
    auto* menu = new QMenu(&chest);
    menu->setObjectName(QStringLiteral("PopupMenuMemo"));
    using ui::command;
    using ui::separator;
    // The memo answers the clipboard keys itself; the menu only names them.
    ui::addEntries(
        &chest, menu,
        {
            command(QStringLiteral("SelectAll2"), QStringLiteral("Select All"),
                    [memo] { memo->selectAll(); }),
            ui::withMenuShortcut(command(QStringLiteral("CopytoClipBoard1"),
                                         QStringLiteral("Copy to ClipBoard"), [memo] { memo->copy(); }),
                                 QKeySequence::Copy),
            ui::withMenuShortcut(command(QStringLiteral("CuttoClipBoard1"),
                                         QStringLiteral("Cut to ClipBoard"), [memo] { memo->cut(); }),
                                 QKeySequence::Cut),
            ui::withMenuShortcut(command(QStringLiteral("PastefromClipBoard1"),
                                         QStringLiteral("Paste from ClipBoard"), [memo] { memo->paste(); }),
                                 QKeySequence::Paste),
            command(QStringLiteral("Undo1"), QStringLiteral("Undo"), [memo] { memo->undo(); }),
            separator(),
            command(QStringLiteral("Loadtextfromfile2"), QStringLiteral("Load text from file"),
                    [&chest] { loadRecipeTextFromFile(chest); }),
            command(QStringLiteral("Savetexttofile2"), QStringLiteral("Save text to file"),
                    [&chest] { saveRecipeTextToFile(chest); }),
            separator(),
            command(QStringLiteral("Font1"), QStringLiteral("Font"),
                    [memo] {
                        // No font is returned when the dialog is cancelled, and then the memo
                        // keeps its font.
                        if (const std::optional<QFont> font = Dialogs::instance().font(memo->font()))
                            memo->setFont(*font);
                    }),
            command(QStringLiteral("Printtextonly1"), QStringLiteral("Print text only"),
                    [&chest] { printRecipe(chest, false); }),
            command(QStringLiteral("Printtextandingredients1"), QStringLiteral("Print text and ingredients"),
                    [&chest] { printRecipe(chest, true); }),
        });
    // The memo then emits customContextMenuRequested instead of showing its own menu.
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request's point is local to the memo, so it is mapped to global coordinates for popup.
    QObject::connect(memo, &QWidget::customContextMenuRequested, menu,
                     [menu, memo](const QPoint& at) { menu->popup(memo->mapToGlobal(at)); });
}

} // namespace pelmo::recipes
