#include "datamodule/files/people_file.h"

#include "datamodule/files/image_file.h"
#include "platform/db/table.h"
#include "platform/memdata/closed_at_end.h"
#include "schema/columns.h"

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
    const memdata::ImageLoadResult image = readImageFile(path, people, buffer, NotAPeopleFile);
    const auto carries = [&image](QLatin1String column) {
        return image.filledFields.contains(column, Qt::CaseInsensitive);
    };
    if (!image.complete || image.rows == 0 || !carries(col::Person) || !carries(col::Sex) ||
        !carries(col::BirthDate) || buffer.fieldByName(col::Person).asString().trimmed().isEmpty())
        throw db::Error(NotAPeopleFile);
    buffer.first();
}

} // namespace pelmo::files
