#pragma once
// The recipe file (*.pmr): a chest file whose master image is one Recipe row, the recipe's header
// with its totals, and whose detail image is that recipe's RecipeDet rows. The file's name, not
// the header's title, names the recipe it loads as.
#include "datamodule/files/chest_file.h"

#include <QString>

namespace db {
class DataSet;
}
namespace memdata {
class MemTable;
}

namespace pelmo::files {

inline const QString NotARecipeFile = QStringLiteral("This is not a valid recipe file. Cannot load this file.");

struct RecipeFileContents {
    RowValues header;           // the header's values, keys left out
    bool servingsEmpty = false; // the header image holds Servings, empty
};

// Reads and checks a recipe file whole before anything is added: the header is returned and the
// ingredient rows are left in `buffer` with the columns of `ingredients`. Every refusal (a file that
// cannot be read, another kind of file, a header or image cut short or announcing more than the
// file holds, a header image holding no row or nothing of a recipe) throws db::Error with
// NotARecipeFile and the file's name.
RecipeFileContents readRecipeFile(const QString& fileName, const db::DataSet& recipes,
                                  const db::DataSet& ingredients, memdata::MemTable& buffer);

// The name a recipe loaded from the file takes: the file's name without its folder and its ".pmr".
QString recipeNameOfFile(const QString& fileName);

} // namespace pelmo::files
