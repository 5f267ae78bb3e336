/*
 * Reads the People table's Person and Key columns through columnValues, so the current row of
 * PersonDB never moves while names are listed or a person is looked up.
 */
#include "common/meal_day_window.h"

#include "datamodule/datamodule.h"
#include "schema/columns.h"

namespace pelmo::common {

QStringList personNames(DataModule& data) {
    QStringList names;
    db::DataSet& people = data.PersonDB;
    for (const QVariant& name : people.columnValues(people.fieldByName(col::Person).index()))
        names << name.toString();
    return names;
}

std::optional<PersonRow> findPerson(DataModule& data, const QString& name) {
    db::DataSet& people = data.PersonDB;
    const auto columns =
        people.columnValues({people.fieldByName(col::Person).index(), people.fieldByName(col::Key).index()});
    // Rows are checked in table order and the first match wins. The stored spelling is returned,
    // so "ann" finds and reports "Ann".
    for (size_t i = 0; i < columns[0].size(); ++i)
        if (columns[0][i].toString().compare(name, Qt::CaseInsensitive) == 0)
            return PersonRow{columns[0][i].toString(), columns[1][i]};
    return std::nullopt;
}

} // namespace pelmo::common
