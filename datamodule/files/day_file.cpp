#include "datamodule/files/day_file.h"

#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/memdata/memtable.h"
#include "schema/columns.h"

#include <QFileInfo>

namespace pelmo::files {

namespace {

const QString NotADayFile = QStringLiteral("This is not a valid meal day file. Nothing was loaded.");

} // namespace

QByteArray dayFileBytes(db::DataSet& meals, memdata::MemTable& buffer) {
    {
        const db::BookmarkGuard back(meals);
        buffer.close();
        buffer.copyRows(meals);
    }
    return buffer.saveImage();
}

void readDayFile(const QString& path, const db::DataSet& meals, memdata::MemTable& buffer) {
    memdata::ImageLoadResult image;
    try {
        buffer.close();
        buffer.copyStructure(meals);
        image = buffer.loadImageFile(path);
    } catch (const db::Error& e) {
        // A file that cannot be read says why; one that can is not a day file.
        if (!QFileInfo(path).isReadable()) throw;
        throw db::Error(NotADayFile);
    }
    if (!image.complete || image.matchedColumns == 0 ||
        !image.filledFields.contains(col::Food, Qt::CaseInsensitive) ||
        !image.filledFields.contains(col::Meal, Qt::CaseInsensitive))
        throw db::Error(NotADayFile);
}

} // namespace pelmo::files
