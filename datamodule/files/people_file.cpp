#include "datamodule/files/people_file.h"

#include "datamodule/files/image_file.h"
#include "platform/memdata/stored_image.h"
#include "schema/columns.h"

namespace pelmo::files {

namespace {

const QString NotAPeopleFile =
    QStringLiteral("ERROR: Cannot load that people file into the mem table.\rThis may not be a valid people "
                   "file. Please select another file to load");

} // namespace

QByteArray peopleFileBytes(const db::DataSet& people) {
    // The current row alone, read where it stands: a range on the people, or a walk of them, would
    // put their days back on the newest when the people show again, and the main window with them.
    memdata::RowImage image(people);
    image.addCurrentRow();
    return image.bytes();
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
