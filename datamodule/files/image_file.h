#pragma once
// A data file that is one table image (a day file, a people file), read whole into a memory table.
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/memdata/memtable.h"

#include <QFileInfo>
#include <QString>

namespace pelmo::files {

// Reads the table image file at `path` whole into `buffer`, with the columns of `columns`. A file
// that cannot be read throws the reader's db::Error, which says why; one that can but is no table
// image throws db::Error(notThisKind). What the image holds is the caller's to check.
inline memdata::ImageLoadResult readImageFile(const QString& path, const db::DataSet& columns,
                                              memdata::MemTable& buffer, const QString& notThisKind) {
    try {
        buffer.close();
        buffer.copyStructure(columns);
        return buffer.loadImageFile(path);
    } catch (const db::Error&) {
        if (!QFileInfo(path).isReadable()) throw;
        throw db::Error(notThisKind);
    }
}

} // namespace pelmo::files
