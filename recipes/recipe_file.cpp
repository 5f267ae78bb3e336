/*
 * Moves recipes between the chest's tables and recipe chest files, one header and its ingredient
 * rows per file. DumpRecipe hands the current Recipe row and the rows RecipeDet shows to
 * common::dumpMasterAndDetails, whose write callback stores both blocks under the recipe's name.
 * LoadRecipe reads and checks a whole file into dxMemFile, then common::loadMasterAndDetails adds
 * the header and the buffered ingredients together. saveRecipeFiles and loadRecipeFiles run these
 * once per file through the shared item-file helpers. RecipeFileDialog plugs the recipe table, the
 * grid's selection and those two functions into ItemFileDialog, and connectRecipeFiles opens it
 * from the chest.
 */
#include "recipes/recipe_file.h"

#include "common/master_detail_load.h"
#include "datamodule/datamodule.h"
#include "datamodule/files/chest_file.h"
#include "datamodule/files/recipe_file.h"
#include "datamodule/recipe_totals.h"
#include "platform/db/error.h"
#include "platform/grid/grid_view.h"
#include "platform/memdata/closed_at_end.h"
#include "platform/memdata/memtable.h"
#include "platform/memdata/stored_image.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filename.h"
#include "recipes/chest_hold.h"
#include "recipes/recipe_chest.h"
#include "schema/columns.h"

#include <QDir>
#include <QFileInfo>

namespace pelmo::recipes {

namespace {

// The kind handed to the dialog as .kind: a name, two filter texts and the suffix "pmr".
const common::DataFileKind RecipeFile{QStringLiteral("Recipes"), QStringLiteral("Recipe Chest File (*.pmr)|*.pmr"),
                                      QStringLiteral("Recipe Chest Files (*.pmr)|*.pmr"), QStringLiteral("pmr")};

// The Name field of the recipe's current row as text. It names the file's stored recipe and the
// saved file, and gives the dialog's current title.
QString recipeName(const db::DataSet& recipes) {
    return recipes.fieldByName(col::Recipe_Name).asString();
}

} // namespace

// Dumps whatever row the Recipe cursor is on and whatever rows RecipeDet shows at the time of the
// call. A caller must therefore range RecipeDet to that recipe first, as saveRecipeFiles does. The
// result is dumpMasterAndDetails' result.
bool DumpRecipe(DataModule& dm, memdata::MemTable& dxMemFile, const QString& fileName) {
    db::DataSet& recipes = dm.Recipe;
    return common::dumpMasterAndDetails(
        dxMemFile, fileName,
        {.master = recipes,
         // The recipe's row with its own key: a key written into the memory table's row before
         // its post would be replaced by the table's number, where a loaded image keeps it.
         .copyMaster =
             [&] {
                 // addCurrentRow takes only the row under the cursor, so the image and dxMemFile
                 // hold exactly one header.
                 memdata::RowImage row(recipes);
                 row.addCurrentRow();
                 dxMemFile.loadImage(row.bytes());
             },
         .detail = dm.RecipeDet,
         .masterNotSaved = QStringLiteral("Could not save the master recipe header to MasterStream"),
         .detailNotSaved = QStringLiteral("Could not save the recipe detail records to ") +
                           QDir::toNativeSeparators(QFileInfo(fileName).absolutePath() + QStringLiteral("/pmrpart2.pmr")),
         .write =
             [&](const QByteArray& master, const QByteArray& detail) {
                 // The stored name is read from the Recipe row at write time. RecipeFileMagic
                 // marks the file as a recipe file for the reader.
                 files::writeChestFile(fileName, files::RecipeFileMagic, recipeName(recipes), master, detail);
             }});
}

bool LoadRecipe(DataModule& dm, memdata::MemTable& dxMemFile, const QString& fileName) {
    db::Table& recipes = dm.Recipe;
    db::Table& ingredients = dm.RecipeDet;
    // Lives until either return below, so the refusal path and the load path both end with it over
    // the one dxMemFile.
    const memdata::ClosedAtEnd emptied(dxMemFile);

    // The file is read and checked whole before anything is added.
    files::RecipeFileContents contents;
    try {
        // The header values land in contents, and the ingredient rows land in dxMemFile, which
        // later feeds .details. A db::Error shows its message and refuses before any table row has
        // changed. Other exceptions are not caught here.
        contents = files::readRecipeFile(fileName, recipes, ingredients, dxMemFile);
    } catch (const db::Error& e) {
        ui::Dialogs::instance().error(e.message());
        return false;
    }

    // The header and its ingredients go in together or not at all.
    return common::loadMasterAndDetails(
        dm.connection, fileName,
        {.master = recipes,
         .fillMaster =
             [&] {
                 // fillRow copies the file's header first, so the two setValue calls below
                 // override what it copied.
                 common::fillRow(recipes, contents.header);
                 // A new recipe starts with one serving; the file's empty servings stay empty.
                 if (contents.servingsEmpty) recipes.setValue(col::Servings, QVariant());
                 // The name comes from the file's name on disk, not from the name DumpRecipe
                 // stored in it. A renamed file therefore loads under its new name.
                 recipes.setValue(col::Recipe_Name, files::recipeNameOfFile(fileName));
             },
         .detail = ingredients,
         .details = dxMemFile,
         // An ingredient's empty Food or Notes stays null, as in an ingredient added in the chest.
         .skipEmptyValues = true,
         .masterNotPosted = QStringLiteral("Could not post the master recipe record to the database."),
         .detailNotPosted = QStringLiteral("There was an error trying to post to the recipe detail"),
         .notLoaded = QStringLiteral("ERROR: Could not load the master recipe record.")});
}

// Returns saveItemFiles' result for the chosen set. The guards below keep both tables' controls
// held for the whole save.
int saveRecipeFiles(DataModule& dm, memdata::MemTable& dxMemFile, RecipeChoice choice, const QString& path,
                    const QVariantList& selectedKeys) {
    db::Table& recipes = dm.Recipe;
    db::Table& ingredients = dm.RecipeDet;
    // The ingredients are ranged to each recipe written; the link ranges them again afterwards.
    const db::ControlsGuard recipesStill(recipes);
    const db::ControlsGuard ingredientsStill(ingredients);
    return common::saveItemFiles(
        {.items = recipes,
         .writeCurrent =
             [&](const QString& fileName) {
                 // Ranges RecipeDet to the current recipe's Key before DumpRecipe reads it.
                 // Without this, the dump would carry whatever ingredients were shown last.
                 ingredients.setRange({recipes.value(col::Key)});
                 return DumpRecipe(dm, dxMemFile, fileName);
             },
         .fileNameOfCurrent =
             [&] { return ui::ConvertToFilename(recipeName(recipes)) + QStringLiteral(".pmr"); },
         .notFound = QStringLiteral("ERROR: Could not locate that Recipe. Recipe not dumped to file."),
         .allKeys =
             [&] {
                 // Walks Recipe from first to eof, so the keys come in table order and the cursor
                 // is left at the end.
                 QVariantList keys;
                 for (recipes.first(); !recipes.eof(); recipes.next())
                     keys << recipes.value(col::Key);
                 return keys;
             }},
        choice, path, selectedKeys);
}

int loadRecipeFiles(DataModule& dm, memdata::MemTable& dxMemFile, const QStringList& paths) {
    // Each header brings its own totals: the ingredients' posts leave them alone.
    const events::RecipeTotalsHold totals(dm, events::RecipeTotalsHold::Release::ClearOnly);
    // Each path goes through LoadRecipe with the same dxMemFile, one after another, while totals
    // is held.
    return common::loadItemFiles(paths, [&](const QString& path) { return LoadRecipe(dm, dxMemFile, path); });
}

void connectRecipeFiles(RecipeChestWindow& chest) {
    chest.connectCommand(QStringLiteral("ImportExport1"), [&chest] {
        // Pending edits are settled before the dialog reads the current recipe or the selection.
        chest.CheckState();
        // The dialog is a local, so it lives exactly until showModal returns.
        RecipeFileDialog dialog(chest.data(), chest, &chest);
        chest.showModal(dialog);
    });
}

} // namespace pelmo::recipes

// ---- The dialog ----

namespace {

// "\r\n" in the texts is one line break.
QString lines(const char* text) {
    // Texts are read as Latin-1, and each CRLF pair becomes one LF, so "a\r\nb" becomes "a\nb".
    return QString::fromLatin1(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

RecipeFileDialog::RecipeFileDialog(DataModule& dm, RecipeChestWindow& chest, QWidget* parent)
    : ItemFileDialog(
          parent,
          {.objectName = QStringLiteral("FormRecIE"),
           .caption = QStringLiteral("Import/Export Recipe"),
           .iniFile = QStringLiteral("pm146RecipeIO.ini"),
           .helpTopic = QStringLiteral("ImportExportRecipe"),
           .size = {520, 480},
           .exportPage =
               {.tab = QStringLiteral("&Export Recipe To File"),
                .heading = QStringLiteral("Save Recipes To Files"),
                .text =
                    lines("You can save one or more recipes to a file.\r\nTo save multiple recipes at once, "
                          "multi-select\r\nthem on the Recipe Header Grid first.\r\nTo multi-select, use "
                          "SHIFT-MOUSECLICK or\r\nCTRL-MOUSECLICK.\r\n** NOTE:\r\nThis file's extension is "
                          "*.pmr and it is not a text file that you open or edit. It is for import/export "
                          "only.")},
           .importPage =
               {.tab = QStringLiteral("&Import Recipe From File"),
                .heading = QStringLiteral("Load Recipes from files"),
                .text = lines(
                    "This is where you can load recipes into the Recipe Chest.\r\n\r\nYou can only "
                    "import *.pmr files (Corvanne Recipes).\r\n\r\nTo load several Recipes at once, "
                    "multi-select them in the Open Dialog.\r\nTo multi-Select, use SHIFT-MOUSECLICK or "
                    "CTRL-MOUSECLICK in the Load Dialog window (where you can see the files).\r\n\r\nAll "
                    "recipes are appended. Duplicates are imported too.")}},
          {.kind = pelmo::recipes::RecipeFile,
           .choices = {QStringLiteral("Current Recipe"), QStringLiteral("Selected Recipes"),
                       QStringLiteral("All Recipes"), QStringLiteral("You have selected these recipes:"),
                       QStringLiteral("You have selected All Recipes")},
           .saveTitle = QStringLiteral("Save Recipe to a file."),
           .openTitle = QStringLiteral("Load a Recipe Chest File."),
           .noneSelected =
               QStringLiteral("There are no Recipes selected. You must select at least one recipe in the "
                              "Recipe Grid in order to use this option."),
           .selectedFileName = QStringLiteral("Selected Recipes CLICK SAVE NOW"),
           .allFileName = QStringLiteral("ALL Recipes CLICK SAVE NOW"),
           .counted = QStringLiteral("Recipe(s)")}),
      dm_(dm), chest_(chest) {
    // Called in the body rather than from the base constructor, so the overrides below run with
    // dm_ and chest_ already bound.
    showCurrentAndSelected();
}

RecipeFileDialog::~RecipeFileDialog() = default;

db::DataSet& RecipeFileDialog::items() const {
    return dm_.Recipe;
}

QString RecipeFileDialog::currentTitle() const {
    return pelmo::recipes::recipeName(dm_.Recipe);
}

// Unlike saveRecipeFiles' name, this one has no ".pmr" added.
QString RecipeFileDialog::currentFileName() const {
    return pelmo::ui::ConvertToFilename(currentTitle());
}

QVariantList RecipeFileDialog::selectedKeys() const {
    grid::GridView& view = *chest_.recipeView();
    QVariantList keys;
    // Without multi-select in the grid, the list stays empty, even if a row is highlighted.
    if (!view.multiSelect()) return keys;
    db::Table& recipes = dm_.Recipe;
    // The column index is looked up once. Each selected grid position is then read straight from
    // the table as that row's Key.
    const int keyIndex = recipes.fieldByName(pelmo::col::Key).index();
    for (int position : view.selectedPositions())
        keys << recipes.valueAt(position, keyIndex);
    return keys;
}

void RecipeFileDialog::holdStill(const std::function<void()>& work) {
    // The chest stays held only while work runs, and is released when still leaves scope.
    const pelmo::recipes::ChestHold still(chest_);
    work();
}

int RecipeFileDialog::saveFiles(pelmo::common::ExportChoice choice, const QString& path,
                                const QVariantList& keys) {
    return pelmo::recipes::saveRecipeFiles(dm_, buffer(), choice, path, keys);
}

void RecipeFileDialog::loadFiles(const QStringList& paths) {
    // The count of loaded recipes is dropped here.
    pelmo::recipes::loadRecipeFiles(dm_, buffer(), paths);
}
