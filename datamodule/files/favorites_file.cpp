/*
 * Favorites files are written straight from the SQL dataset into an image, optionally with every
 * row's Person replaced by one name. Reading loads the file into the buffer with Favorites'
 * columns. It accepts the file only when the image is whole and filled both Food and PersonKey;
 * otherwise the buffer is closed and one fixed message is thrown.
 */
#include "datamodule/files/favorites_file.h"

#include "platform/db/error.h"
#include "platform/db/sql_dataset.h"
#include "platform/memdata/memtable.h"
#include "platform/memdata/stored_image.h"
#include "schema/columns.h"

namespace pelmo::files {

namespace {

const QString NotAFavoritesFile = QStringLiteral(
    "ERROR: Cannot load that Favorite Foods file into the mem table.\rThis may not be a valid Favorites file. "
    "Please select another file to load");

} // namespace

QByteArray favoritesFileBytes(db::SqlDataSet& favorites, const QString& everyRowsPerson) {
    // The rows go from the table file straight into the image.
    std::vector<QVariant> fixed;
    // With an empty name, fixed stays empty and every row keeps its stored Person.
    if (!everyRowsPerson.isEmpty()) {
        const db::Field& name = favorites.fieldByName(col::Person);
        fixed.resize(size_t(favorites.fieldCount()));
        // Fixed has one slot per field, and only Person's is set, converted to the column's type
        // by coerce; the other slots stay empty variants.
        fixed[size_t(name.index())] = name.coerce(everyRowsPerson);
    }
    return memdata::viewImage(favorites, fixed);
}

memdata::ImageLoadResult readFavoritesFile(const QString& path, const db::DataSet& favorites,
                                           memdata::MemTable& buffer) {
    memdata::ImageLoadResult image;
    try {
        buffer.close();
        buffer.copyStructure(favorites);
        image = buffer.loadImageFile(path);
    } catch (const db::Error&) {
        buffer.close();
        throw db::Error(NotAFavoritesFile);
    }
    // PersonKey is what separates a favorites file from a day file, which also fills Food.
    if (!image.complete || !image.filledFields.contains(col::Food, Qt::CaseInsensitive) ||
        !image.filledFields.contains(col::PersonKey, Qt::CaseInsensitive)) {
        buffer.close();
        throw db::Error(NotAFavoritesFile);
    }
    return image;
}

} // namespace pelmo::files
