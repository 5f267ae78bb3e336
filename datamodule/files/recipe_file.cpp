#include "datamodule/files/recipe_file.h"

#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/memdata/memtable.h"
#include "schema/columns.h"

#include <QDir>
#include <QFileInfo>

namespace pelmo::files {

namespace {

[[noreturn]] void refuse(const QString& fileName) {
    throw db::Error(NotARecipeFile + QStringLiteral("\r") + QDir::toNativeSeparators(fileName));
}

} // namespace

RecipeFileContents readRecipeFile(const QString& fileName, const db::DataSet& recipes,
                                  const db::DataSet& ingredients, memdata::MemTable& buffer) {
    ChestFile file;
    try {
        file = readChestFile(fileName, RecipeFileMagic);
    } catch (const db::Error&) {
        refuse(fileName);
    }
    if (file.status != ChestFile::Status::Loaded) refuse(fileName);

    const auto load = [&](const db::DataSet& columns, const QByteArray& image) {
        try {
            buffer.close();
            buffer.copyStructure(columns);
            const memdata::ImageLoadResult result = buffer.loadImage(image);
            if (!result.complete) refuse(fileName);
            return result;
        } catch (const db::Error&) {
            refuse(fileName);
        }
    };
    const memdata::ImageLoadResult header = load(recipes, file.master);
    if (header.rows == 0 || !fillsOwnColumn(header)) refuse(fileName);
    buffer.first();
    RecipeFileContents contents;
    contents.header = rowValues(buffer);
    contents.servingsEmpty = header.filledFields.contains(QString(col::Servings), Qt::CaseInsensitive) &&
                             buffer.fieldByName(col::Servings).isNull();

    const memdata::ImageLoadResult rows = load(ingredients, file.detail);
    if (rows.rows > 0 && !fillsOwnColumn(rows)) refuse(fileName);
    return contents;
}

QString recipeNameOfFile(const QString& fileName) {
    QString name = QFileInfo(fileName).fileName();
    if (name.endsWith(QStringLiteral(".pmr"), Qt::CaseInsensitive)) name.chop(4);
    return name;
}

} // namespace pelmo::files
