/*
 * Answers the setup dialogs' questions about the data without drawing anything. It says which
 * tables a report kind's date range filters, lists Person_Tbl's people with the one to preselect,
 * moves Person_Tbl to a chosen person, and reads a person's Vitalog item names with a one-off
 * query. The people walk and locatePerson both move Person_Tbl's own current row, so callers find
 * that table on whatever row the last of them left.
 */
#include "reports/report_setup.h"

#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/stored_row.h"
#include "platform/db/table.h"

namespace pelmo::reports {

// NetCalories is the only kind with two tables: PersonDays_tbl comes first so the range is read
// from the meal days, and Exercise_tbl is filtered alongside. A value outside the listed kinds
// falls through to an empty list.
std::vector<db::Table*> rangedTables(ReportDataModule& dm, ReportKind kind) {
    switch (kind) {
    case ReportKind::MealDays:
    case ReportKind::MealDaysPral:
        return {&dm.PersonDays_tbl};
    case ReportKind::Glucose:
        return {&dm.Glucose_tbl};
    case ReportKind::BloodPressure:
        return {&dm.BloodPressure_tbl};
    case ReportKind::Cholesterol:
        return {&dm.Cholesterol_tbl};
    case ReportKind::Exercise:
        return {&dm.Exercise_tbl};
    case ReportKind::Ketosis:
        return {&dm.Ketosis_tbl};
    case ReportKind::Measurements:
        return {&dm.Measurements_Tbl};
    case ReportKind::Medications:
        return {&dm.Medications_Tbl};
    case ReportKind::Weights:
        return {&dm.Weights_Tbl};
    case ReportKind::NetCalories:
        return {&dm.PersonDays_tbl, &dm.Exercise_tbl};
    }
    return {};
}

bool isMealDayKind(ReportKind kind) {
    return kind == ReportKind::MealDays || kind == ReportKind::MealDaysPral;
}

std::vector<PersonChoice> peopleToPick(ReportDataModule& dm) {
    std::vector<PersonChoice> people;
    db::Table& persons = dm.Person_Tbl;
    {
        // The person's tables need not follow the walk.
        const db::ControlsGuard still(persons);
        for (persons.first(); !persons.eof(); persons.next())
            people.push_back({persons.fieldByName(QStringLiteral("Person")).asString(),
                              persons.fieldByName(QStringLiteral("Key")).asInteger()});
    }
    // Runs after the guard's block has closed, so Person_Tbl ends on its first row even when the
    // walk reached eof, including when the table is empty.
    persons.first();
    return people;
}

// Example: keys {5, 9, 12} with currentPersonKey 9 give 1; with 7 or -1 they give 0; an empty list
// gives -1 whatever the key.
int preselectedPerson(const std::vector<PersonChoice>& people, int currentPersonKey) {
    if (people.empty()) return -1;
    if (currentPersonKey != -1)
        for (size_t i = 0; i < people.size(); ++i)
            if (people[i].key == currentPersonKey) return int(i);
    return 0;
}

bool locatePerson(ReportDataModule& dm, int key) {
    return dm.Person_Tbl.locate(QStringLiteral("Key"), key);
}

QStringList vitalogItemsOf(ReportDataModule& dm, int personKey) {
    db::Query vlg_Sql(dm.euDatabase, QStringLiteral("vlg_Sql"));
    // The table name comes from Vitalog_tbl through Connection::tableNameOf and is quoted, while
    // the person's key goes in as the bound parameter ":key". Distinct with the order clause gives
    // each item once, in ascending name order.
    vlg_Sql.setSql({QStringLiteral("select distinct Field_Name from \"%1\" where MasterKey = :key")
                        .arg(db::Connection::tableNameOf(dm.Vitalog_tbl.tableName())),
                    QStringLiteral("order by Field_Name asc")});
    vlg_Sql.setFieldDefs({db::FieldDef(QStringLiteral("Field_Name"), db::FieldType::String, 30)});
    vlg_Sql.setParam(QStringLiteral("key"), personKey);
    QStringList items;
    vlg_Sql.streamRows([&](const db::StoredRow& row) {
        const QString item = row.variant(0).toString();
        // Rows whose name reads as empty text are dropped, so they never reach the item list.
        if (!item.isEmpty()) items << item;
    });
    return items;
}

} // namespace pelmo::reports
