/*
 * Exercises the recipe chest's picture and text commands on a fresh DataModule and a
 * RecipeChestWindow wired by connectPictureAndText. It covers loading picture files into the
 * recipe's FoodPicture field, loading and saving the instructions as text, building print lines,
 * and a picture cell's paste, save and cut. ScriptedDialogs supplies file choices and printer
 * answers and logs each message. Tests queue answers before a call and take the texts after it,
 * and TearDown fails on any answer or text left over.
 */
#include "recipes/recipe_picture_text.h"

#include "datamodule/datamodule.h"
#include "platform/grid/db_image.h"
#include "platform/imaging/jpeg.h"
#include "platform/ui/scripted_dialogs.h"
#include "recipes/recipe_chest.h"
#include "testsupport/child.h"
#include "testsupport/recipes.h"
#include "testsupport/test_program_folder.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

using pelmo::ui::ScriptedDialogs;

namespace {

// Empty when the file cannot be opened, so a save that wrote nothing fails the byte comparison.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed open aborts only this helper, because gtest's fatal assertions return only from the
    // function they are in.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QImage filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class RecipePictureTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        pelmo::recipes::connectPictureAndText(chest);
        addRecipe("Stew");
    }
    void TearDown() override {
        EXPECT_EQ(dialogs.pendingAnswers(), 0);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
        dialogs.clearLog();
    }
    void addRecipe(const QString& name) { pelmo::test::addRecipe(data, name); }
    void addIngredient(const QString& food, double amount, const QString& unit, const QVariant& notes) {
        pelmo::test::addIngredient(data, food, {{"Amount", amount}, {"Unit", unit}, {"Notes", notes}});
    }
    QString file(const QString& name) const { return QDir(folder.path()).filePath(name); }
    QByteArray storedPicture() const { return data.Recipe.value("FoodPicture").toByteArray(); }
    // Members are built in declaration order, so the dialogs are installed before the data module
    // and the chest exist.
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule data;
    RecipeChestWindow chest{data};
};

TEST_F(RecipePictureTextTest, TheLoaderStoresJpegsAsTheyAreBitmapsAsJpegsAndRefusesTheRest) {
    const QByteArray jpeg = imaging::encodeJpeg(filled(8, 6, Qt::red), 90);
    writeFile(file("photo.Jpeg"), jpeg);
    ASSERT_TRUE(filled(10, 7, Qt::blue).save(file("photo.bmp"), "BMP"));
    writeFile(file("photo.gif"), "GIF89a");
    writeFile(file("junk.jpg"), "these bytes are no picture at all");
    // A frame claiming 65,000 x 65,000 pixels: refused from its header, before any decoding.
    QByteArray huge = jpeg;
    // The frame marker must be found past the first byte. The loop then overwrites two two-byte
    // fields after it with the same value and leaves every other byte alone, so only the header
    // can cause the refusal.
    const qsizetype frame = huge.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(frame, 0);
    for (const qsizetype at : {frame + 5, frame + 7}) {
        huge[at] = char(0xFD);
        huge[at + 1] = char(0xE8);
    }
    writeFile(file("huge.jpg"), huge);

    const QString badJpeg = "Could not load the jpg file";
    const struct {
        const char* name;
        QString message; // empty: stored
    } cases[] = {
        {"photo.Jpeg", {}},
        {"photo.bmp", {}},
        {"photo.gif", "Could not recognize the file extension on " + file("photo.gif")},
        {"junk.jpg", badJpeg},
        {"huge.jpg", badJpeg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (data.Recipe.editing()) data.Recipe.cancel(); // what the chest's settling would do
        data.Recipe.edit();
        // Each case starts from a recipe with no picture, so a refused load shows up as an empty
        // field and not as the previous case's picture.
        data.Recipe.setValue("FoodPicture", QVariant());
        data.Recipe.post();
        // Returns whether the picture was stored; a refused file logs exactly one message and
        // leaves the field empty.
        const bool stored = pelmo::recipes::loadRecipePicture(data, file(c.name));
        EXPECT_EQ(stored, c.message.isEmpty());
        EXPECT_EQ(dialogs.takeTexts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        if (!stored) {
            EXPECT_TRUE(storedPicture().isEmpty());
            continue;
        }
        EXPECT_FALSE(data.Recipe.editing());
        // The mixed-case .Jpeg extension is still taken as a JPEG; the bitmap is re-encoded, so
        // only its 10 x 7 size can be compared after decoding.
        if (QString(c.name).endsWith("Jpeg")) EXPECT_EQ(storedPicture(), jpeg) << "byte for byte";
        else EXPECT_EQ(imaging::decodeJpeg(storedPicture()).image.size(), QSize(10, 7));
    }
    data.Recipe.cancel();

    // An empty chest: the file is chosen, then refused; nothing is added.
    data.Recipe.remove();
    dialogs.answerOpenFile(pelmo::ui::FileChoice{file("photo.Jpeg")});
    pelmo::recipes::loadRecipePictureFromFile(chest);
    EXPECT_EQ(dialogs.lastFileOptions().title, "Load a picture into the Recipe Chest");
    EXPECT_EQ(dialogs.takeTexts(), (QStringList{"Load a picture into the Recipe Chest",
                                        "There is no recipe to add a picture to. Create a recipe first and then "
                                        "try again."}));
    EXPECT_EQ(data.Recipe.recordCount(), 0);
    EXPECT_FALSE(data.Recipe.editing());
}

TEST_F(RecipePictureTextTest, LoadedTextReplacesTheWholeInstructionsAndSavesBackLineByLine) {
    auto* memo = chest.instructionsMemo();
    data.Recipe.edit();
    data.Recipe.setValue("Instructions", "Chop the onions\nFry them");
    data.Recipe.post();
    ASSERT_EQ(memo->toPlainText(), "Chop the onions\nFry them");
    // Selects positions 5 to 9, the word "the " in the first line, to show that a loaded file
    // replaces all the text and not just the selection.
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(5);
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
    // Windows line endings and a final line break, which the load turns into "Simmer\nServe hot".
    writeFile(file("soup.txt"), "Simmer\r\nServe hot\r\n");

    dialogs.answerOpenFile(pelmo::ui::FileChoice{file("soup.txt")});
    pelmo::recipes::loadRecipeTextFromFile(chest);
    EXPECT_EQ(dialogs.lastFileOptions().filter, "text files|*.txt");
    dialogs.takeTexts();
    EXPECT_EQ(pelmo::test::child<QTabWidget>(chest, "cxPageControl4")->currentWidget()->objectName(), "cxTabSheet12");
    EXPECT_EQ(memo->toPlainText(), "Simmer\nServe hot");
    EXPECT_FALSE(data.Recipe.editing()) << "stored at once";
    EXPECT_EQ(data.Recipe.value("Instructions").toString(), "Simmer\nServe hot");

    // Saving ends every line with "\n", so the two lines come back with a final line break that
    // the stored text lacks.
    dialogs.answerSaveFile(pelmo::ui::FileChoice{file("saved.txt")});
    pelmo::recipes::saveRecipeTextToFile(chest);
    EXPECT_EQ(dialogs.takeTexts(), QStringList{"Save Recipe text to a file"});
    EXPECT_TRUE(dialogs.lastFileOptions().overwritePrompt);
    EXPECT_EQ(fileBytes(file("saved.txt")), "Simmer\nServe hot\n");

    // A file that does not exist is refused with the last logged message, and the memo keeps the
    // text loaded before.
    dialogs.answerOpenFile(pelmo::ui::FileChoice{file("missing.txt")});
    pelmo::recipes::loadRecipeTextFromFile(chest);
    EXPECT_EQ(dialogs.takeTexts().last(), "Cannot load this file. You can only load Text (*.txt) files");
    EXPECT_EQ(memo->toPlainText(), "Simmer\nServe hot");
}

TEST_F(RecipePictureTextTest, APrintedRecipeListsItsInstructionsThenItsIngredientsOneLineEach) {
    addIngredient("Carrot", 2, "each", QVariant());
    addIngredient("Beans", 1.5, "cup", "soaked");
    // Carrot, added first, is made current; the lines still list Beans first, and afterwards the
    // detail table stands on Beans with its controls enabled again.
    ASSERT_TRUE(data.RecipeDet.locate("Food", "Carrot"));
    const QStringList instructions{"Boil", "Serve"};
    const QStringList gap{" ", " ", " ", " "};

    // Without ingredients the lines are four one-space lines and then each instruction behind a
    // tab; the recipe's name appears only when ingredients are printed.
    const QStringList textOnly = gap + QStringList{"\tBoil", "\tServe"};
    EXPECT_EQ(pelmo::recipes::recipePrintLines(data, instructions, false), textOnly);
    // Each ingredient line is amount, unit, food and notes joined by spaces, so Carrot's empty
    // notes leave a trailing space and 2 prints without decimals.
    const QStringList withIngredients = gap + QStringList{"\tStew", " ", "\tBoil", "\tServe", " ", "\tIngredients ",
                                                          " ", "\t1.5 cup Beans soaked", "\t2 each Carrot "};
    EXPECT_EQ(pelmo::recipes::recipePrintLines(data, instructions, true), withIngredients);
    EXPECT_EQ(data.RecipeDet.value("Food").toString(), "Beans") << "back on the first ingredient";
    EXPECT_FALSE(data.RecipeDet.controlsDisabled());

    dialogs.answerPrinter(false); // the printer set-up cancelled: nothing printed
    pelmo::recipes::printRecipe(chest, true);
    dialogs.takeTexts();
}

TEST_F(RecipePictureTextTest, APictureCellStoresWhatIsPastedAsAJpegAndSavesItsBytes) {
    grid::DBImage* picture = chest.ingredientsTabPicture();
    EXPECT_EQ(picture->text(), "No Picture");
    // A 12 x 9 image goes on the clipboard; the paste stores it re-encoded as JPEG, which only the
    // decoded size can confirm.
    QApplication::clipboard()->setImage(filled(12, 9, Qt::green));
    picture->paste();
    EXPECT_FALSE(data.Recipe.editing()) << "stored at once";
    ASSERT_TRUE(imaging::isJpeg(storedPicture()));
    EXPECT_EQ(imaging::decodeJpeg(storedPicture()).image.size(), QSize(12, 9));
    EXPECT_FALSE(chest.recipesTabPicture()->pixmap().isNull()) << "both cells show the recipe's picture";

    dialogs.answerSaveFile(pelmo::ui::FileChoice{file("saved.jpg")});
    picture->saveAs();
    dialogs.takeTexts();
    EXPECT_EQ(fileBytes(file("saved.jpg")), storedPicture());

    // Cut empties the field, brings back the "No Picture" text and leaves the 12 x 9 image on the
    // clipboard.
    picture->cut();
    EXPECT_TRUE(storedPicture().isEmpty());
    EXPECT_EQ(picture->text(), "No Picture");
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(12, 9));
    EXPECT_TRUE(picture->menu()->findChild<QAction*>("cxDBImage2Load")) << "the chest's own item";
}

} // namespace
