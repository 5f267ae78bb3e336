/*
 * Checks saving recipes to recipe chest files and loading them back, through the save and load
 * functions and through the chest's Import/Export dialog. A saved file is a fixed 76-byte header
 * followed by the header table's image and then the ingredients' image; each readable file loads
 * as a new recipe under a new key, named after the file, while unreadable files are refused with a
 * message and the rest still load. said() reads back the messages, and TearDown checks that every
 * test leaves totals unsuspended and both tables' controls enabled.
 */
#include "recipes/recipe_file.h"

#include "datamodule/datamodule.h"
#include "datamodule/files/recipe_file.h"
#include "datamodule/globals.h"
#include "datamodule/window_hooks.h"
#include "platform/db/error.h"
#include "platform/grid/grid_view.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/scripted_dialogs.h"
#include "recipes/recipe_chest.h"
#include "testsupport/child.h"
#include "testsupport/recipes.h"
#include "testsupport/rows.h"
#include "testsupport/test_program_folder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace pelmo::recipes;
using pelmo::ui::ScriptedDialogs;
using Kind = ScriptedDialogs::Kind;

namespace {

// Bytes stored in FoodPicture and compared byte for byte after the round trip.
const QByteArray Picture("\xFF\xD8\xFF\xE0 not really a photo");

class RecipeFileTest : public ::testing::Test {
protected:
    // The Recipes subfolder must exist before any test writes files into it.
    void SetUp() override { QDir().mkpath(folder.filePath("Recipes")); }
    // Every save and load must leave totals unsuspended and the controls of both tables enabled,
    // even after a failure.
    void TearDown() override {
        EXPECT_EQ(data.RecipeTotalsSuspended, 0);
        EXPECT_FALSE(data.Recipe.controlsDisabled());
        EXPECT_FALSE(data.RecipeDet.controlsDisabled());
    }

    // A recipe with texts, a picture and two ingredients; it stays current.
    qint64 addRecipe(const QString& name, const QVariant& servings) {
        pelmo::test::addRecipe(data, name,
                               {{"Servings", servings},
                                {"Author", "Ann"},
                                {"Instructions", "Stir.\nServe hot."},
                                {"FoodPicture", Picture}});
        addIngredient("Beans", 250, 7.5, "soaked");
        addIngredient("Onion", 80, 1.25, "");
        // The header's totals, as the chest keeps them.
        data.Recipe.edit();
        data.Recipe.setValue("Protein_g", 8.75);
        data.Recipe.setValue("Grams_g", 330.0);
        data.Recipe.post();
        return data.Recipe.value("Key").toLongLong();
    }
    void addIngredient(const QString& food, double grams, double protein, const QString& notes) {
        // Amount is grams / 100, so the 250 g of Beans is 2.5 cups.
        pelmo::test::ColumnValues values{{"Source", "USDA 20"},  {"Amount", grams / 100},
                                         {"Unit", "cup"},        {"Grams_g", grams},
                                         {"Protein_g", protein}, {"Glycemic_Index", 30.0}};
        // An empty note is left unset so it stays null, as the checks on null texts expect.
        if (!notes.isEmpty()) values.emplace_back("Notes", notes);
        pelmo::test::addIngredient(data, food, values);
    }
    QString path(const QString& name) { return folder.filePath("Recipes/" + name); }
    // Truncates any earlier file; a failed open shows as a test failure and leaves an empty file.
    QString writeBytes(const QString& name, const QByteArray& bytes) {
        QFile out(path(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        return path(name);
    }
    QByteArray readBytes(const QString& fileName) {
        QFile in(fileName);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        return in.readAll();
    }
    // Names are compared exactly; the walk leaves the cursor at eof, so callers locate a key
    // afterwards.
    QList<qint64> recipeKeys(const QString& name) {
        QList<qint64> keys;
        for (data.Recipe.first(); !data.Recipe.eof(); data.Recipe.next())
            if (data.Recipe.value("Recipe_Name").toString() == name) keys << data.Recipe.value("Key").toLongLong();
        return keys;
    }
    // The recipe's ingredients as "food amount unit grams protein index notes name".
    QStringList ingredients(qint64 key) {
        EXPECT_TRUE(data.Recipe.locate("Key", key));
        QStringList rows;
        for (data.RecipeDet.first(); !data.RecipeDet.eof(); data.RecipeDet.next()) {
            EXPECT_EQ(data.RecipeDet.value("MasterKey").toLongLong(), key);
            QStringList values;
            for (const char* column :
                 {"Food", "Amount", "Unit", "Grams_g", "Protein_g", "Glycemic_Index", "Notes", "Recipe_Name"})
                values << data.RecipeDet.fieldByName(column).asString();
            rows << values.join(' ');
        }
        return rows;
    }
    // With the master link off the count covers every recipe's ingredients; it is turned back on
    // before returning.
    int allIngredients() {
        data.RecipeDet.setMasterLinkEnabled(false);
        const int n = data.RecipeDet.recordCount();
        data.RecipeDet.setMasterLinkEnabled(true);
        return n;
    }
    // Only information and error texts are returned, so questions and file choices drop out; the
    // log is cleared each time.
    QStringList said() {
        QStringList texts;
        for (const auto& shown : dialogs.log())
            if (shown.kind == Kind::Information || shown.kind == Kind::Error) texts << shown.text;
        dialogs.clearLog();
        return texts;
    }

    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule data;
    // The in-memory buffer passed to every save and load.
    memdata::MemTable file{"dxMemFile"};
};

qint32 int32At(const QByteArray& bytes, int offset) {
    // Reads four bytes at the given offset as a little-endian 32-bit integer.
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

TEST_F(RecipeFileTest, ARecipeRoundTripsUnderNewKeysAndATwiceLoadedFileGivesTwoRecipes) {
    addRecipe("Other", 2.0);
    const qint64 original = addRecipe("Bean Stew", 4.0);
    const QStringList before = ingredients(original);
    const double protein = data.Recipe.value("Protein_g").toDouble();
    ASSERT_DOUBLE_EQ(protein, 8.75);
    const QString written = path("Bean Stew.pmr");
    // RecipeChoice::Current writes one file: the current recipe, Bean Stew.
    ASSERT_EQ(saveRecipeFiles(data, file, RecipeChoice::Current, written), 1);

    // The bytes as another reader sees them: the header, then one header row and two ingredient rows.
    const QByteArray bytes = readBytes(written);
    // 76 bytes of header: 4 of magic, two 4-byte image lengths at offsets 4 and 8, and a 64-byte
    // name field at 12.
    ASSERT_GE(bytes.size(), 76);
    EXPECT_EQ(bytes.left(4), QByteArray("\xEE\xAD\xA8\x0A", 4));
    const qint32 masterLength = int32At(bytes, 4), detailLength = int32At(bytes, 8);
    // The two lengths account for every byte after the header.
    EXPECT_EQ(76 + masterLength + detailLength, bytes.size()) << "nothing follows";
    // The name is stored as its byte count, 9, then the 9 characters, padded with 54 zero bytes to
    // fill 64.
    EXPECT_EQ(bytes.mid(12, 64), QByteArray("\x09"
                                            "Bean Stew") +
                                     QByteArray(54, '\0'));
    // Fresh tables with the live tables' structure parse the two images as any reader would.
    memdata::MemTable master, detail;
    master.copyStructure(data.Recipe);
    const auto header = master.loadImage(bytes.mid(76, masterLength));
    EXPECT_EQ(header.columns, data.Recipe.fieldCount());
    EXPECT_EQ(header.rows, 1);
    EXPECT_EQ(master.value("Key").toLongLong(), original) << "the recipe's own key, not the buffer's number";
    detail.copyStructure(data.RecipeDet);
    const auto rows = detail.loadImage(bytes.mid(76 + masterLength, detailLength));
    EXPECT_EQ(rows.columns, data.RecipeDet.fieldCount());
    EXPECT_EQ(rows.rows, 2);

    // Loading the same file twice adds two recipes.
    EXPECT_EQ(loadRecipeFiles(data, file, {written, written}), 2);
    EXPECT_TRUE(said().isEmpty());
    const QList<qint64> keys = recipeKeys("Bean Stew");
    // The original plus the two loaded copies, each under its own key.
    ASSERT_EQ(keys.size(), 3);
    EXPECT_EQ(QSet<qint64>(keys.begin(), keys.end()).size(), 3);
    // The first key found is skipped; each loaded copy has the same ingredient rows, Recipe_Name
    // included, and the same header values.
    for (qint64 key : keys.mid(1)) {
        EXPECT_EQ(ingredients(key), before);
        EXPECT_DOUBLE_EQ(data.Recipe.value("Protein_g").toDouble(), protein);
        EXPECT_DOUBLE_EQ(data.Recipe.value("Servings").toDouble(), 4.0);
        EXPECT_EQ(data.Recipe.value("Author").toString(), "Ann");
        EXPECT_EQ(data.Recipe.value("Instructions").toString(), "Stir.\nServe hot.");
        EXPECT_EQ(data.Recipe.value("FoodPicture").toByteArray(), Picture);
    }
}

// Hears each recompute of the current recipe's totals that an ingredient's post or delete starts.
struct TotalsCounter : pelmo::hooks::RecipeChestHooks {
    // Counts only the begin of each recompute.
    int recomputes = 0;
    void RecipeTotalsBegin() override { ++recomputes; }
};

TEST_F(RecipeFileTest, ALoadLeavesTheTotalsAloneWhileItsIngredientsGoInAndTheHeaderKeepsTheFiles) {
    addRecipe("Bean Stew", 4.0);
    // Twenty more ingredients on top of addRecipe's two make 22.
    for (int i = 0; i < 20; ++i)
        addIngredient(QStringLiteral("Lentils %1").arg(i), 50, 4.5, "");
    // Totals the ingredients do not add up to, as a file from elsewhere may bring them.
    data.Recipe.edit();
    // Totals that do not add up, so a recompute during the load would show.
    data.Recipe.setValue("Protein_g", 99.5);
    data.Recipe.setValue("Grams_g", 12.0);
    data.Recipe.post();
    const QString written = path("Bean Stew.pmr");
    ASSERT_EQ(saveRecipeFiles(data, file, RecipeChoice::Current, written), 1);

    TotalsCounter chest;
    // The subscription is held for the test's scope so the counter hears the whole load.
    const db::Subscription heard = data.windows.recipeChest.add(chest);
    ASSERT_EQ(loadRecipeFiles(data, file, {written}), 1);
    EXPECT_EQ(chest.recomputes, 0) << "no ingredient of the load recomputes its recipe's totals";
    const QList<qint64> keys = recipeKeys("Bean Stew");
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(ingredients(keys[1]).size(), 22);
    // The file's totals are kept as stored, not recomputed.
    EXPECT_DOUBLE_EQ(data.Recipe.value("Protein_g").toDouble(), 99.5);
    EXPECT_DOUBLE_EQ(data.Recipe.value("Grams_g").toDouble(), 12.0);
}

TEST_F(RecipeFileTest, EmptyServingsStayEmptyAndTheFileNamesTheRecipe) {
    addRecipe("Soup", QVariant());
    const QString written = path("Soup.pmr");
    ASSERT_EQ(saveRecipeFiles(data, file, RecipeChoice::Current, written), 1);
    // The same bytes under a file name with an apostrophe; the loaded recipe is named "Bens Soup",
    // the apostrophe dropped.
    const QString renamed = writeBytes("Ben's Soup.pmr", readBytes(written));
    ASSERT_EQ(loadRecipeFiles(data, file, {renamed}), 1);
    const QList<qint64> keys = recipeKeys("Bens Soup");
    ASSERT_EQ(keys.size(), 1) << "named after the file, as every name is made fit for one";
    ASSERT_TRUE(data.Recipe.locate("Key", keys.first()));
    // A null Servings stays null, not zero.
    EXPECT_TRUE(data.Recipe.fieldByName("Servings").isNull());
}

// A recipe without a picture comes back without one, not with a picture of no bytes; one with a
// picture comes back with its bytes.
TEST_F(RecipeFileTest, NoPictureStaysNoneAndAPictureComesBackWhole) {
    // The length is given explicitly so all 22 bytes are kept.
    const QByteArray jpeg("\xff\xd8\xff\xe0 picture bytes \xff\xd9", 22);
    // Runs once with no picture and once with bytes.
    for (const QVariant& picture : {QVariant(), QVariant(jpeg)}) {
        const QString name = picture.isNull() ? "Plain" : "Pictured";
        SCOPED_TRACE(name.toStdString());
        addRecipe(name, 2.0);
        data.Recipe.edit();
        data.Recipe.setValue("FoodPicture", picture);
        data.Recipe.post();
        // The post must keep null as null and the bytes as bytes before the round trip is checked.
        ASSERT_EQ(data.Recipe.fieldByName("FoodPicture").isNull(), picture.isNull());
        const QString written = path(name + ".pmr");
        ASSERT_EQ(saveRecipeFiles(data, file, RecipeChoice::Current, written), 1);
        const QString copy = writeBytes("Copy of " + name + ".pmr", readBytes(written));
        ASSERT_EQ(loadRecipeFiles(data, file, {copy}), 1);
        const QList<qint64> keys = recipeKeys("Copy of " + name);
        ASSERT_EQ(keys.size(), 1);
        ASSERT_TRUE(data.Recipe.locate("Key", keys.first()));
        EXPECT_EQ(data.Recipe.fieldByName("FoodPicture").isNull(), picture.isNull());
        // For the null case left(0) is empty, matching what the null value converts to.
        EXPECT_EQ(data.Recipe.value("FoodPicture").toByteArray(),
                  jpeg.left(picture.isNull() ? 0 : jpeg.size()));
    }
    EXPECT_TRUE(said().isEmpty());
}

// A file made elsewhere may hold empty texts where a recipe made here holds nothing: only values
// that are not empty are copied, so they stay null, in the header and in the ingredients.
TEST_F(RecipeFileTest, EmptyTextsOfAFileStayNullAsInARecipeMadeHere) {
    // A file built by hand: a header image with empty Category and Author texts.
    memdata::MemTable image;
    image.copyStructure(data.Recipe);
    image.open();
    image.append();
    for (const auto& [column, value] : pelmo::test::ColumnValues{{"Recipe_Name", "Stew"},
                                                                 {"Category", ""},
                                                                 {"Nationality", "Irish"},
                                                                 {"Author", ""},
                                                                 {"Servings", 2.0}})
        image.setValue(column, value);
    image.post();
    const QByteArray master = image.saveImage();
    image.close();
    image.copyStructure(data.RecipeDet);
    image.open();
    // The first ingredient has empty Food and Notes, and Onion has empty Notes.
    for (const auto& [food, notes] : {std::pair{"", ""}, {"Beans", "soaked"}, {"Onion", ""}}) {
        image.append();
        image.setValue("Food", QString::fromLatin1(food));
        image.setValue("Notes", QString::fromLatin1(notes));
        image.setValue("Unit", "cup");
        image.setValue("Grams_g", 100.0);
        image.post();
    }
    const QByteArray detail = image.saveImage();
    image.close();
    const QString stew = path("Stew.pmr");
    // writeChestFile assembles the magic, the name and the two images into one file.
    pelmo::files::writeChestFile(stew, pelmo::files::RecipeFileMagic, "Stew", master, detail);

    ASSERT_EQ(loadRecipeFiles(data, file, {stew}), 1);
    EXPECT_TRUE(said().isEmpty());
    ASSERT_EQ(recipeKeys("Stew").size(), 1);
    ASSERT_TRUE(data.Recipe.locate("Key", recipeKeys("Stew")[0]));
    EXPECT_TRUE(data.Recipe.fieldByName("Category").isNull());
    EXPECT_TRUE(data.Recipe.fieldByName("Author").isNull());
    EXPECT_EQ(data.Recipe.value("Nationality").toString(), "Irish");
    QStringList rows;
    for (data.RecipeDet.first(); !data.RecipeDet.eof(); data.RecipeDet.next())
        rows << QStringLiteral("%1 %2").arg(
            data.RecipeDet.fieldByName("Food").isNull() ? "null" : data.RecipeDet.value("Food").toString(),
            data.RecipeDet.fieldByName("Notes").isNull() ? "null" : data.RecipeDet.value("Notes").toString());
    // Sorted so the check does not depend on load order.
    rows.sort();
    EXPECT_EQ(rows, QStringList({"Beans soaked", "Onion null", "null null"}));
}

TEST_F(RecipeFileTest, CharactersTheFileCannotHoldAreSaidOnceNamingTheirFieldsAndTheFileIsWritten) {
    addRecipe("Soup", 2.0);
    data.Recipe.edit();
    // Characters the file's text encoding cannot hold, in two header fields.
    data.Recipe.setValue("Author", QString::fromUtf16(u"\u0100nn \u0151"));
    data.Recipe.setValue("Instructions", QString::fromUtf16(u"Stir \u03a9 times, then \u03a9 more."));
    data.Recipe.post();
    // And one in an ingredient's Notes.
    addIngredient("Leek", 90, 1.5, QString::fromUtf16(u"\u65e5"));
    const QString written = path("Soup.pmr");
    ASSERT_EQ(saveRecipeFiles(data, file, RecipeChoice::Current, written), 1);
    // One message names all three fields, its parts joined with \r and the path in native form;
    // the file is written all the same.
    EXPECT_EQ(said(), QStringList("The file\r" + QDir::toNativeSeparators(written) +
                                  "\rcannot hold some characters of Author, Instructions, Notes: each of them is "
                                  "written as \"?\"."));
    ASSERT_EQ(loadRecipeFiles(data, file, {written}), 1);
    ASSERT_TRUE(data.Recipe.locate("Key", recipeKeys("Soup").last()));
    // Each character that did not fit came back as "?".
    EXPECT_EQ(data.Recipe.value("Author").toString(), "?nn ?");

    // Text that fits says nothing.
    addRecipe("Stew", 2.0);
    ASSERT_EQ(saveRecipeFiles(data, file, RecipeChoice::Current, path("Stew.pmr")), 1);
    EXPECT_TRUE(said().isEmpty());
}

TEST_F(RecipeFileTest, RefusedFilesAddNothingWhileTheOtherFilesLoad) {
    addRecipe("Good", 2.0);
    const QString good = path("good.pmr");
    ASSERT_EQ(saveRecipeFiles(data, file, RecipeChoice::Current, good), 1);
    const QByteArray bytes = readBytes(good);
    const qint32 masterLength = int32At(bytes, 4), detailLength = int32At(bytes, 8);
    // Copies the good file and rewrites its two length fields.
    const auto withLengths = [&](qint32 master, qint32 detail) {
        QByteArray b = bytes;
        qToLittleEndian<qint32>(master, b.data() + 4);
        qToLittleEndian<qint32>(detail, b.data() + 8);
        return b;
    };
    QByteArray wrongMagic = bytes;
    // Changing only the first byte is enough to be refused.
    wrongMagic[0] = char(0xA9);
    // Another table's image where the header should be.
    memdata::MemTable person;
    person.setFieldDefs({db::FieldDef("Person", db::FieldType::String, 30)});
    const QByteArray personImage = pelmo::test::oneRowImage(person, {{"Person", "Bob"}});
    // A one-row image of a one-column table stands where the header image should be; the
    // ingredient image is the good file's.
    const QByteArray foreign = pelmo::files::chestFileBytes(pelmo::files::RecipeFileMagic, "Bob", personImage,
                                                            bytes.mid(76 + masterLength));

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty.pmr", {}},
        {"magic.pmr", wrongMagic},
        {"negative.pmr", withLengths(-1, detailLength)},
        {"past the end.pmr", withLengths(masterLength, detailLength + 1)},
        {"huge.pmr", withLengths(0x7fffffff, 0x7fffffff)},
        {"cut.pmr", withLengths(masterLength, detailLength - 10).left(bytes.size() - 10)},
        {"foreign.pmr", foreign},
    };
    const int recipes = data.Recipe.recordCount();
    const int rows = allIngredients();
    QStringList paths;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = writeBytes(c.name, c.bytes);
        paths << name;
        // Each refused file adds no recipe and no ingredient and raises one message naming its
        // path.
        EXPECT_EQ(loadRecipeFiles(data, file, {name}), 0);
        EXPECT_EQ(said(), QStringList(pelmo::files::NotARecipeFile + "\r" + QDir::toNativeSeparators(name)));
        EXPECT_EQ(data.Recipe.recordCount(), recipes);
        EXPECT_EQ(allIngredients(), rows);
    }
    // The good file goes in at index 3 and a missing file at the end: 9 paths, of which only one
    // loads.
    paths.insert(3, good);
    paths << path("missing.pmr");
    EXPECT_EQ(loadRecipeFiles(data, file, paths), 1);
    // Seven refusals plus the missing file make 8 messages.
    EXPECT_EQ(said().size(), 8);
    EXPECT_EQ(recipeKeys("good").size(), 1);
    // Only the good file's two ingredients were added.
    EXPECT_EQ(allIngredients(), rows + 2);
}

TEST_F(RecipeFileTest, AFailingIngredientTakesItsRecipeBackAndTheNextFileLoads) {
    addRecipe("Stew", 2.0);
    const QString stew = path("stew.pmr");
    ASSERT_EQ(saveRecipeFiles(data, file, RecipeChoice::Current, stew), 1);
    // The same bytes under a second name, so the second file loads as "soup".
    const QString soup = writeBytes("soup.pmr", readBytes(stew));
    int posts = 0;
    // The second ingredient post, the first file's second ingredient, throws; the second file's
    // posts are the third and fourth and go through.
    const db::Subscription failing = data.RecipeDet.on.beforePost.subscribe([&posts](db::DataSet&) {
        if (++posts == 2) throw db::Error("disk full");
    });
    EXPECT_EQ(loadRecipeFiles(data, file, {stew, soup}), 1);
    EXPECT_EQ(said(), QStringList("There was an error trying to post to the recipe detail\r" +
                                  QDir::toNativeSeparators(stew) + "\rNothing was imported."));
    // Only the original "Stew" remains; the recipe loaded as "stew" was taken back whole.
    EXPECT_EQ(recipeKeys("Stew").size(), 1) << "only the one written";
    ASSERT_EQ(recipeKeys("soup").size(), 1);
    // The next file loaded with both its ingredients.
    EXPECT_EQ(ingredients(recipeKeys("soup").first()).size(), 2);
}

TEST_F(RecipeFileTest, SelectedAndAllRecipesGoIntoTheChosenFolderUnderTheirNames) {
    const qint64 soup = addRecipe("Soup", 2.0);
    addRecipe("Stew", 3.0);
    const qint64 pie = addRecipe("Pie", 8.0);
    const QString elsewhere = folder.filePath("elsewhere");
    QDir().mkpath(elsewhere);
    // Key 999 matches no recipe and is said and skipped while the other two are written, so the
    // count is 2; files take the recipes' names in the chosen path's folder, and the chosen file
    // name itself is not created.
    EXPECT_EQ(saveRecipeFiles(data, file, RecipeChoice::Selected, elsewhere + "/Selected Recipes CLICK SAVE NOW.pmr",
                              {pie, soup, 999}),
              2);
    EXPECT_EQ(said(), QStringList("ERROR: Could not locate that Recipe. Recipe not dumped to file."));
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files), QStringList({"Pie.pmr", "Soup.pmr"}));
    // Each file holds its own recipe's ingredients.
    ASSERT_EQ(loadRecipeFiles(data, file, {elsewhere + "/Pie.pmr"}), 1);
    EXPECT_EQ(ingredients(recipeKeys("Pie").last()), ingredients(pie));

    const QString all = folder.filePath("all");
    QDir().mkpath(all);
    // All four recipes count: the three made here plus the Pie loaded above.
    EXPECT_EQ(saveRecipeFiles(data, file, RecipeChoice::All, all + "/ALL Recipes CLICK SAVE NOW.pmr"), 4);
    EXPECT_EQ(QDir(all).entryList(QDir::Files), QStringList({"Pie.pmr", "Soup.pmr", "Stew.pmr"}))
        << "the later Pie replaces the earlier";
    EXPECT_TRUE(said().isEmpty());
}

class RecipeFileDialogTest : public RecipeFileTest {
protected:
    void SetUp() override {
        RecipeFileTest::SetUp();
        // Connects the Import/Export command onto the chest.
        pelmo::recipes::connectRecipeFiles(chest);
        RecipeChestServices services;
        // Instead of a modal loop, showModal runs the test's callback on the dialog and returns 0.
        services.showModal = [this](QDialog& dialog) {
            if (whileShown) whileShown(static_cast<RecipeFileDialog&>(dialog));
            return 0;
        };
        chest.setServices(services);
    }
    template <class T> T* part(QObject& window, const char* name) { return pelmo::test::child<T>(window, name); }
    void openDialog(std::function<void(RecipeFileDialog&)> during) {
        whileShown = std::move(during);
        part<QAction>(chest, "ImportExport1")->trigger();
    }

    // Declared in the derived fixture, so it is built after the base fixture's data.
    RecipeChestWindow chest{data};
    std::function<void(RecipeFileDialog&)> whileShown;
};

TEST_F(RecipeFileDialogTest, TheDialogSavesTheChosenRecipesAndLoadsTheChosenFiles) {
    const qint64 soup = addRecipe("Soup", 2.0);
    addRecipe("Stew", 3.0);
    ASSERT_TRUE(part<QAction>(chest, "ImportExport1")->isEnabled());

    // Without selected recipes "Selected Recipes" is refused before the save dialog.
    openDialog([&](RecipeFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Import/Export Recipe");
        // By default the current recipe is chosen, and the label shows it: Stew, the last one
        // added.
        EXPECT_TRUE(part<QRadioButton>(dialog, "cxRadioButton1")->isChecked());
        EXPECT_EQ(part<QLabel>(dialog, "Label6")->text(), "Stew");
        part<QRadioButton>(dialog, "cxRadioButton2")->click();
        EXPECT_EQ(part<QLabel>(dialog, "Label5")->text(), "You have selected these recipes:");
        // Saving with no recipe selected is refused before any save dialog is shown.
        part<QPushButton>(dialog, "cxButton1")->click();
    });
    EXPECT_EQ(said(), QStringList("There are no Recipes selected. You must select at least one recipe in the "
                                  "Recipe Grid in order to use this option."));

    // Selected recipes are offered as they are shown.
    part<QAction>(chest, "MultiSelectRows1")->trigger();
    grid::GridView& view = *chest.recipeView();
    view.clearSelection();
    ASSERT_TRUE(data.Recipe.locate("Key", soup));
    view.selectPosition(view.currentPosition());
    // The file choice is queued before the save dialog asks for it.
    dialogs.answerSaveFile(pelmo::ui::FileChoice{path("Selected Recipes CLICK SAVE NOW.pmr")});
    openDialog([&](RecipeFileDialog& dialog) {
        // With a selection present, the dialog opens on the selected-recipes choice and lists
        // Soup.
        EXPECT_TRUE(part<QRadioButton>(dialog, "cxRadioButton2")->isChecked());
        auto* list = part<QListWidget>(dialog, "ListBox1");
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), "Soup");
        part<QPushButton>(dialog, "cxButton1")->click();
    });
    EXPECT_EQ(dialogs.lastFileOptions().title, "Save Recipe to a file.");
    EXPECT_EQ(said(), QStringList("The saving of 1 Recipe(s) to file(s) is now complete."));
    // The file is written under the recipe's name in the chosen folder.
    EXPECT_TRUE(QFile::exists(path("Soup.pmr")));

    // Loading: a cancelled open dialog keeps the window; the count is of the files chosen, the
    // missing one too, whose refusal is said before it.
    dialogs.answerOpenFiles(std::nullopt);
    dialogs.answerOpenFiles(QStringList({path("Soup.pmr"), path("missing.pmr")}));
    openDialog([&](RecipeFileDialog& dialog) {
        // The first click is cancelled and the dialog stays; the second loads.
        part<QPushButton>(dialog, "cxButton4")->click();
        part<QPushButton>(dialog, "cxButton4")->click();
    });
    EXPECT_EQ(dialogs.lastFileOptions().title, "Load a Recipe Chest File.");
    const QStringList texts = said();
    ASSERT_EQ(texts.size(), 2);
    // The missing file's refusal comes first, then the completion, which counts both chosen files
    // though only one loaded.
    EXPECT_EQ(texts.last(), "Loading 2 Recipe(s) from file(s) now complete.");
    EXPECT_EQ(recipeKeys("Soup").size(), 2);
}

} // namespace
