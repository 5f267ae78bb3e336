#include "datamodule/files/recipe_file.h"

#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/memdata/memtable.h"
#include "schema/columns.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace pelmo::files {

RecipeFileContents readRecipeFile(const QString& fileName, const db::DataSet& recipes,
                                  const db::DataSet& ingredients, memdata::MemTable& buffer) {
    ChestFileRows rows = readChestFileRows(
        fileName, RecipeFileMagic, recipes, ingredients, buffer, [&](ChestRefusal, const QString&) {
            return NotARecipeFile + QStringLiteral("\r") + QDir::toNativeSeparators(fileName);
        });
    // The header's values leave out empty columns: Servings the image filled yet not among them is empty.
    const bool servingsHeld = std::any_of(rows.master.begin(), rows.master.end(), [](const auto& value) {
        return value.first.compare(col::Servings, Qt::CaseInsensitive) == 0;
    });
    RecipeFileContents contents;
    contents.servingsEmpty =
        rows.masterFilled.contains(QString(col::Servings), Qt::CaseInsensitive) && !servingsHeld;
    // Only values that are not empty are copied: an empty Category, or no picture, stays null.
    contents.header = withoutEmptyValues(std::move(rows.master));
    return contents;
}

QString recipeNameOfFile(const QString& fileName) {
    QString name = QFileInfo(fileName).fileName();
    if (name.endsWith(QStringLiteral(".pmr"), Qt::CaseInsensitive)) name.chop(4);
    return name;
}

} // namespace pelmo::files
