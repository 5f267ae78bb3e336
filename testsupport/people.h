#pragma once
// The rows nearly every test starts from: a person, and a day of the current person.
#include "datamodule/datamodule.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace pelmo::test {

// A person of this name with the other columns given, posted; the person is the current row.
inline void addPerson(DataModule& data, const QString& name,
                      const std::vector<std::pair<QString, QVariant>>& values = {}) {
    data.PersonDB.append();
    data.PersonDB.setValue(QStringLiteral("Person"), name);
    for (const auto& [column, value] : values)
        data.PersonDB.setValue(column, value);
    data.PersonDB.post();
}

// A day of the current person.
inline void addDay(DataModule& data, const QDate& day) {
    data.PersonDay.append();
    data.PersonDay.fieldByName("Day").setValue(day);
    data.PersonDay.fieldByName("Person").setValue(data.PersonDB.fieldByName("Person").value());
    data.PersonDay.post();
}

} // namespace pelmo::test
