#include "datamodule/files/people_file.h"

#include "platform/db/error.h"
#include "platform/db/table.h"
#include "platform/memdata/closed_at_end.h"
#include "platform/memdata/memtable.h"
#include "schema/columns.h"

#include <QFileInfo>

namespace pelmo::files {

namespace {

const QString NotAPeopleFile =
    QStringLiteral("ERROR: Cannot load that people file into the mem table.\rThis may not be a valid people "
                   "file. Please select another file to load");

} // namespace

QByteArray peopleFileBytes(db::Table& people, memdata::MemTable& buffer) {
    const memdata::ClosedAtEnd emptied(buffer);
    const QVariant key = people.value(col::Key);
    const QVariant name = people.value(col::Person);
    buffer.close();
    {
        const db::BookmarkGuard back(people);
        const db::ControlsGuard still(people);
        memdata::copyRowsInRange(buffer, people, {name});
    }
    // The name index may find another spelling of the same name: only this person goes.
    for (buffer.first(); !buffer.eof();)
        if (buffer.value(col::Key) != key)
            buffer.remove();
        else
            buffer.next();
    return buffer.saveImage();
}

void readPeopleFile(const QString& path, const db::DataSet& people, memdata::MemTable& buffer) {
    memdata::ImageLoadResult image;
    try {
        buffer.close();
        buffer.copyStructure(people);
        image = buffer.loadImageFile(path);
    } catch (const db::Error&) {
        // A file that cannot be read says why; one that can is not a people file.
        if (!QFileInfo(path).isReadable()) throw;
        throw db::Error(NotAPeopleFile);
    }
    const auto carries = [&image](QLatin1String column) {
        return image.filledFields.contains(column, Qt::CaseInsensitive);
    };
    if (!image.complete || image.rows == 0 || !carries(col::Person) || !carries(col::Sex) ||
        !carries(col::BirthDate) || buffer.fieldByName(col::Person).asString().trimmed().isEmpty())
        throw db::Error(NotAPeopleFile);
    buffer.first();
}

} // namespace pelmo::files
