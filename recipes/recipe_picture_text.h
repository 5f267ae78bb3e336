#pragma once
// The recipe's picture and instructions: loading a picture file, loading and saving the
// instructions as a text file, printing them alone or with the ingredients.
#include <QStringList>

class DataModule;
class RecipeChestWindow;

namespace pelmo::recipes {

// The picture loader on a chosen file: a bitmap is stored as a JPEG, a JPEG as it is once it is
// known to be one; the recipe row is stored at once and the charts drawn again. Every refusal and
// failure is said. True when the picture was stored.
bool loadRecipePicture(DataModule& data, const QString& path);
// "Load Picture from &file" and the picture cells' "Load...": the file dialog, then the loader.
void loadRecipePictureFromFile(RecipeChestWindow& chest);

// The file's lines become the whole instructions text, stored at once. True when stored.
bool loadRecipeText(DataModule& data, const QString& path);
// "&Load text from file": the Ingredients tab, the file dialog, then the text.
void loadRecipeTextFromFile(RecipeChestWindow& chest);
// "&Save text to file": the Ingredients tab, the file dialog, then the instructions as its text.
void saveRecipeTextToFile(RecipeChestWindow& chest);

// What a printed recipe holds, line by line: a gap, the instructions, and with `withIngredients`
// the recipe's name before them and its ingredients after them (amount, unit, food and notes).
QStringList recipePrintLines(DataModule& data, const QStringList& instructions, bool withIngredients);
// "Print text only", "Print text and ingredients": the printer set-up, then the lines in the
// instructions memo's font.
void printRecipe(RecipeChestWindow& chest, bool withIngredients);

// Connects the File menu's three commands and makes the memo's and the pictures' menus.
void connectPictureAndText(RecipeChestWindow& chest);

} // namespace pelmo::recipes
