/*
 * Day files are written by copying the rows Meals shows into the memory buffer and saving its
 * image. They are read back through readImageFile and accepted only if the image is whole, matched
 * at least one column, and filled both Food and Meal.
 */
#include "datamodule/files/day_file.h"

#include "datamodule/files/image_file.h"
#include "schema/columns.h"

namespace pelmo::files {

namespace {

const QString NotADayFile = QStringLiteral("This is not a valid meal day file. Nothing was loaded.");

} // namespace

QByteArray dayFileBytes(db::DataSet& meals, memdata::MemTable& buffer) {
    {
        // The guard lives only in this block, so Meals is back on its row before the image is
        // saved.
        const db::BookmarkGuard back(meals);
        buffer.close();
        buffer.copyRows(meals);
    }
    return buffer.saveImage();
}

void readDayFile(const QString& path, const db::DataSet& meals, memdata::MemTable& buffer) {
    const memdata::ImageLoadResult image = readImageFile(path, meals, buffer, NotADayFile);
    // Food alone is not enough: a favorites file also fills Food, but never Meal.
    if (!image.complete || image.matchedColumns == 0 ||
        !image.filledFields.contains(col::Food, Qt::CaseInsensitive) ||
        !image.filledFields.contains(col::Meal, Qt::CaseInsensitive))
        throw db::Error(NotADayFile);
}

} // namespace pelmo::files
