/*
 * Builds and serves the tables, data sources and pipelines that the reports read. The constructor
 * walks Setups: each table takes its file name and fields from a shared schema component, is
 * opened on an index, may follow a master, and is registered under a data source and a pipeline
 * name. connect then points both connections at a data folder, and openTables opens the tables in
 * Setups order. The date-range setup narrows the dated tables through setDateFilterOn, using the
 * range and items in state and SelectedVlgItems. filterToPerson and showEveryPerson narrow
 * Person_Tbl to one person and widen it again.
 */
#include "reports/report_data_module.h"

#include "platform/db/error.h"
#include "platform/db/filter.h"
#include "platform/db/query.h"
#include "platform/db/stored_row.h"
#include "schema/schema.h"

namespace pelmo::reports {

namespace {

using Op = db::Condition::Op;

// How each table is set up: the main program's component it shares its file and fields with, the
// index it is opened on, its master and link, its data source and pipeline, and its open message.
struct TableSetup {
    // Member pointers, so the table resolves against the module being built; when the master is
    // null, both link fields are null too.
    db::Table ReportDataModule::*table;
    const char* schemaComponent;
    // The index the table is opened on; the command line and its undo may reopen the table on
    // another index.
    const char* index;
    db::Table ReportDataModule::*master;
    // The master's column and the detail's column that the link matches, one column each.
    const char* masterField;
    const char* detailField;
    // The object name of the table's data source, which dataSource() finds again by an exact
    // match.
    const char* dataSource;
    // The name under which pipelines_ registers the table.
    const char* pipeline;
    // The text openTables throws in place of the table's own error.
    const char* message;
};

// In the order the tables are opened; a master comes before its details.
const TableSetup Setups[] = {
    {&ReportDataModule::Person_Tbl, "PersonDB", "PERSON", nullptr, nullptr, nullptr, "Person_DS", "Person_DB",
     "Could not open Person_tbl"},
    {&ReportDataModule::Person2_tbl, "PersonDB", "IDX_KEY", &ReportDataModule::Person_Tbl, "Key", "Key",
     "Person2_DS", "Person2_DB", "Could not open Person2_tbl"},
    {&ReportDataModule::Weights_Tbl, "Weights", "PERSONKEY_DATE", &ReportDataModule::Person_Tbl, "Key",
     "PersonKey", "Weights_DS", "Weights_DB", "Could not open Weights_Tbl"},
    {&ReportDataModule::Pictures_tbl, "Pictures", "PERSONDATE", &ReportDataModule::Person_Tbl, "Key",
     "PersonKey", "Pictures_DS", "Pictures_DB", "Could not open Pictures_Tbl"},
    {&ReportDataModule::Measurements_Tbl, "Measurements", "PERSONKEY_DATE", &ReportDataModule::Person_Tbl, "Key",
     "PersonKey", "Measurements_DS", "Measurements_DB", "Could not open Measurements_Tbl"},
    {&ReportDataModule::PersonDays_tbl, "PersonDay", "PERSONKEY_DAY", &ReportDataModule::Person_Tbl, "Key",
     "PersonKey", "PersonDays_DS", "PersonDay_DB", "Could not open PersonDays_Tbl"},
    {&ReportDataModule::Meals_tbl, "Meals", "PDK_D_M_T_FOOD", &ReportDataModule::PersonDays_tbl, "AutoIncKey",
     "PerDayKey", "Meals_DS", "Meals_DB", "Could not open Meals_Tbl"},
    {&ReportDataModule::Recipe_tbl, "Recipe", "RECIPE_NAME", nullptr, nullptr, nullptr, "Recipe_DS", "Recipe_DB",
     "Could not open Recipe_Tbl"},
    {&ReportDataModule::Recipe_Tbl_2, "Recipe", "KEY", &ReportDataModule::Recipe_tbl, "Key", "Key", "Recipe_DS_2",
     "Recipe_DB_2", "Could not open Recipe_Tbl_2"},
    {&ReportDataModule::Recipe_Det_tbl, "RecipeDet", "MASTERKEY_FOOD", &ReportDataModule::Recipe_tbl, "Key",
     "MasterKey", "Recipe_Det_DS", "Recipe_Det_DB", "Could not open Recipe_Det_Tbl"},
    {&ReportDataModule::Ketosis_tbl, "Ketosis", "PERSONKEY_DATE_TIME", &ReportDataModule::Person_Tbl, "Key",
     "PersonKey", "Ketosis_DS", "Ketosis_DB", "Could not open Ketosis_Tbl"},
    {&ReportDataModule::BloodPressure_tbl, "BloodPress", "PERSONKEY_DATE_TIME", &ReportDataModule::Person_Tbl,
     "Key", "PersonKey", "BloodPressure_DS", "BloodPressure_DB", "Could not open BloodPressure_Tbl"},
    {&ReportDataModule::Glucose_tbl, "BloodGlucose", "PERSONKEY_DATE_TIME_ASCENDING", &ReportDataModule::Person_Tbl,
     "Key", "PersonKey", "Glucose_DS", "Glucose_DB", "Could not open Glucose_Tbl"},
    {&ReportDataModule::Cholesterol_tbl, "Cholesterol", "PERSONKEY_DATE", &ReportDataModule::Person_Tbl, "Key",
     "PersonKey", "Cholesterol_DS", "Cholesterol_DB", "Could not open cholesterol_Tbl"},
    {&ReportDataModule::Medications_Tbl, "Medications", "PERSONKEY_DATE_TIME_ASCENDING",
     &ReportDataModule::Person_Tbl, "Key", "PersonKey", "Medications_DS", "Medications_DB",
     "Could not open medications_Tbl"},
    {&ReportDataModule::Exercise_tbl, "Exercise", "PERSONKEY_DATE_TIME_ASCE", &ReportDataModule::Person_Tbl, "Key",
     "PersonKey", "Exercise_DS", "Exercise_DB", "Could not open exercise_Tbl"},
    {&ReportDataModule::Favorites_Tbl, "Favorites", "PERSONKEY_FOOD", &ReportDataModule::Person_Tbl, "Key",
     "PersonKey", "Favorites_DS", "Favorites_DB", "Could not open favorites_Tbl"},
    {&ReportDataModule::CanUsda_tbl, "canusda", "FOOD", nullptr, nullptr, nullptr, "CanUsda_DS", "CanUsda_DB",
     "Could not open canusda_Tbl"},
    {&ReportDataModule::ShopList_Tbl, "ShopList", "PERSON_FOOD_AMT_UNT", nullptr, nullptr, nullptr, "ShopList_DS",
     "ShopList_DB", "Could not open ShopList_Tbl"},
    {&ReportDataModule::Vitalog_tbl, "Vitalog", "MASTERKEY_DATE_FIELDNAME_TIME", &ReportDataModule::Person_Tbl,
     "Key", "MasterKey", "Vitalog_DS", "Vitalog_DB", "Could not open Vitalog_Tbl"},
    {&ReportDataModule::DailyValue_tbl, "DailyValue", "DESCRIPTION", nullptr, nullptr, nullptr, "Daily_Value_DS",
     "DailyValue_DB", "Could not open DailyValue_Tbl"},
    {&ReportDataModule::DailyValueDetail_tbl, "DailyValueDetail", "MASTERKEY", &ReportDataModule::DailyValue_tbl,
     "Key", "MasterKey", "Daily_Value_Detail_DS", "DailyValueDetail_DB", "Could not open DailyValueDetail_Tbl"},
    {&ReportDataModule::DRI_Plan_tbl, "DRI_Plan", "KEY", nullptr, nullptr, nullptr, "DRI_Plan_DS", "DRI_Plan_DB",
     "Could not open DRI_Plan_Tbl"},
    {&ReportDataModule::DRI_Plan_Detail_tbl, "DRI_Plan_Detail", "MASTERKEY_NUTRIENT", &ReportDataModule::DRI_Plan_tbl,
     "Key", "MasterKey", "DRI_Plan_Detail_DS", "DRI_Plan_Detail_DB", "Could not open DRI_Plan_Detail_Tbl"},
};

// The tables the date-range setup restricts, with the column that holds each row's day and the one
// that holds its person's key.
struct DatedTable {
    // The column compared against the state's date range, and the person column that personDaySpan
    // selects on.
    db::Table ReportDataModule::*table;
    const char* dateColumn;
    const char* keyColumn;
};
// Vitalog_tbl is not in this list: dateFilteredTables appends it last, and datedTableOf checks it
// first.
const DatedTable DatedTables[] = {
    {&ReportDataModule::PersonDays_tbl, "Day", "PersonKey"},
    {&ReportDataModule::Weights_Tbl, "Date", "PersonKey"},
    {&ReportDataModule::Measurements_Tbl, "Date", "PersonKey"},
    {&ReportDataModule::Ketosis_tbl, "Date", "PersonKey"},
    {&ReportDataModule::BloodPressure_tbl, "Date", "PersonKey"},
    {&ReportDataModule::Cholesterol_tbl, "Date", "PersonKey"},
    {&ReportDataModule::Exercise_tbl, "Date", "PersonKey"},
    {&ReportDataModule::Glucose_tbl, "Date", "PersonKey"},
    {&ReportDataModule::Medications_Tbl, "Date", "PersonKey"},
};
const DatedTable VitalogDates{&ReportDataModule::Vitalog_tbl, "Date", "MasterKey"};

// Finds a table's entry by its address, not by its name. Any other table, for example Recipe_tbl,
// throws a db::Error that names it, before its filter is touched.
const DatedTable& datedTableOf(ReportDataModule& dm, const db::Table& table) {
    if (&table == &dm.Vitalog_tbl) return VitalogDates;
    for (const DatedTable& d : DatedTables)
        if (&(dm.*d.table) == &table) return d;
    throw db::Error(QStringLiteral("%1 has no date range").arg(table.name()));
}

db::FieldDef field(const char* name, db::FieldType type, int size = 0) {
    return db::FieldDef(QString::fromLatin1(name), type, size);
}

} // namespace

// The Setups loop must run before dataSource or openTables is used, because those read sources_
// and openOrder_, which only this constructor fills.
ReportDataModule::ReportDataModule() {
    // A template's own statement must not hang the program on a runaway join.
    readOnlySql.setReadOnly(true);
    // The time limit is in milliseconds: 60 * 1000 is one minute. Below, 512 << 20 is 536,870,912
    // bytes, or 512 MiB, per query.
    readOnlySql.setTimeLimit(60 * 1000);
    // Nor take more memory than an archive may: a join that multiplies its tables stops with a
    // message long before the program would be stopped for want of memory.
    readOnlySql.setRowMemoryLimit(qint64(512) << 20);
    // Setups lists each master before its details, so openOrder_ opens every master before any
    // table that follows it.
    for (const TableSetup& s : Setups) {
        db::Table& table = this->*s.table;
        // The table and the main program's component share a table name and field list, so both
        // read the same file the same way.
        const schema::Component& shared = schema::component(QString::fromLatin1(s.schemaComponent));
        table.setTableName(shared.tableName);
        table.setFieldDefs(shared.tableDef().fields);
        table.setIndexName(QString::fromLatin1(s.index));
        if (s.master)
            table.setMaster(&(this->*s.master), {QString::fromLatin1(s.masterField)},
                            {QString::fromLatin1(s.detailField)});
        // Only the table and its message are recorded here; nothing is opened until openTables.
        openOrder_.push_back({&table, s.message});
        // sources_ owns each data source. The source's object name is the key dataSource() looks
        // up.
        auto source = std::make_unique<db::DataSource>(&table);
        source->setObjectName(QString::fromLatin1(s.dataSource));
        sources_.push_back(std::move(source));
        pipelines_.add(QString::fromLatin1(s.pipeline), table);
    }

    // dxDMem is sorted on "time" and opened at once. dxAverages only gets its fields here, and the
    // nutrient averages setup fills it.
    dxDMem.setFieldDefs({field("TableName", db::FieldType::String, 20), field("recordKey", db::FieldType::Integer),
                         field("time", db::FieldType::DateTime), field("Day", db::FieldType::Date)});
    dxDMem.setSortedField(QStringLiteral("time"));
    dxDMem.open();
    dxAverages.setFieldDefs({field("Nutrient", db::FieldType::String, 30), field("NutrientGoal", db::FieldType::Float),
                             field("Average", db::FieldType::Float), field("RecordCount", db::FieldType::Integer),
                             field("NutrientTotal", db::FieldType::Float),
                             field("RecordsWithValues", db::FieldType::Integer),
                             field("ConfidenceLevel", db::FieldType::Float),
                             field("NumberOfDays", db::FieldType::Integer)});
    pipelines_.add(QStringLiteral("DXMem_DB"), dxDMem);
    pipelines_.add(QStringLiteral("Averages_DB"), dxAverages);
    // pipelines_ is handed freezeViews as a callback and calls it itself.
    pipelines_.addFreeze([this] { return freezeViews(); });
}

ReportDataModule::~ReportDataModule() = default;

// A linear search over every source; an unknown name returns nullptr rather than throwing.
db::DataSource* ReportDataModule::dataSource(const QString& name) const {
    for (const auto& source : sources_)
        if (source->objectName() == name) return source.get();
    return nullptr;
}

// An exact, case-sensitive comparison: CanUsda_DS and ShopList_DS are the only names that count as
// read-only.
bool ReportDataModule::isReadOnlySource(const QString& name) {
    return name == QLatin1String("CanUsda_DS") || name == QLatin1String("ShopList_DS");
}

// Each connection is dropped if it is connected and then reconnected on the new folder, so a
// second call switches folders. If the first connection fails to connect, the exception leaves the
// second one as it was.
void ReportDataModule::connect(const QString& folder) {
    for (db::Connection* connection : {&euDatabase, &readOnlySql}) {
        if (connection->connected()) connection->disconnect();
        connection->setPath(folder);
        connection->connect();
    }
}

// The tables are opened in the constructor's order. Tables already opened stay open when a later
// one fails. A BusyError is thrown again as a BusyError carrying the table's message; any other
// db::Error becomes a NotFound error with that message.
void ReportDataModule::openTables() {
    for (const OpenStep& step : openOrder_) {
        try {
            step.table->open();
        } catch (const db::BusyError&) {
            throw db::BusyError(QString::fromLatin1(step.message));
        } catch (const db::Error&) {
            throw db::Error(QString::fromLatin1(step.message), db::Error::Kind::NotFound);
        }
    }
}

// Returns the nine DatedTables in their listed order and then Vitalog_tbl, ten tables in all; the
// list is rebuilt on each call.
std::vector<db::Table*> ReportDataModule::dateFilteredTables() {
    std::vector<db::Table*> tables;
    for (const DatedTable& d : DatedTables)
        tables.push_back(&(this->*d.table));
    tables.push_back(&Vitalog_tbl);
    return tables;
}

// This only replaces the table's filter and does not switch filtering on; setDateFilterOn does
// that afterwards. The range is read from state each time, so the filter takes the dates as they
// stand when it is applied.
void ReportDataModule::applyDateFilter(db::Table& table, const QString& dateColumn, bool vitalog) {
    // A day column holds the calendar day only, so a Between on days takes whole days at both ends.
    db::Filter filter = db::Filter::where(dateColumn, Op::Between, {state.RangeFromDate, state.RangeToDate});
    if (vitalog) {
        // An item passes when it is one of the chosen items, not when its name is part of one.
        QVariantList items;
        for (const QString& item : SelectedVlgItems)
            items << item;
        filter.add(QStringLiteral("Field_Name"), Op::In, items);
    }
    table.setFilter(filter);
}

// Switching off leaves the last filter in place and only stops it applying. Switching on rebuilds
// the filter from the current state. A table without a date entry throws before either happens.
void ReportDataModule::setDateFilterOn(db::Table& table, bool on) {
    const DatedTable& dated = datedTableOf(*this, table);
    if (on) applyDateFilter(table, QString::fromLatin1(dated.dateColumn), &table == &Vitalog_tbl);
    table.setFiltered(on);
}

// Gets the earliest and latest day of one person's rows through the main connection. If the person
// has rows on three days, the result runs from the first of them to the last. With no rows, min
// and max are null, the dates are invalid, and the result stays empty.
std::optional<DaySpan> ReportDataModule::personDaySpan(db::Table& table, int personKey) {
    const DatedTable& dated = datedTableOf(*this, table);
    const QString date = QString::fromLatin1(dated.dateColumn);
    // One statement over the file: the first and last rows of the table's own order would give a
    // backwards span on a newest-first index.
    db::Query span(euDatabase, QStringLiteral("DaySpan"));
    // The select and where parts are passed separately; the column and table names are quoted, and
    // the person is bound through :key.
    span.setSql({QStringLiteral("select min(\"%1\"), max(\"%1\") from \"%2\"")
                     .arg(date, db::Connection::tableNameOf(table.tableName())),
                 QStringLiteral("where \"%1\" = :key").arg(QString::fromLatin1(dated.keyColumn))});
    span.setFieldDefs({db::FieldDef(QStringLiteral("First"), db::FieldType::Date),
                       db::FieldDef(QStringLiteral("Last"), db::FieldType::Date)});
    span.setParam(QStringLiteral("key"), personKey);
    std::optional<DaySpan> found;
    // The query gives at most one row; found is set only when both days are valid dates.
    span.streamRows([&](const db::StoredRow& row) {
        const QDate first = row.variant(0).toDate(), last = row.variant(1).toDate();
        if (first.isValid() && last.isValid()) found = DaySpan{first, last};
    });
    return found;
}

// Turns the date filter on or off for all ten tables, Vitalog_tbl included.
void ReportDataModule::setDateFiltersOn(bool on) {
    for (db::Table* table : dateFilteredTables())
        setDateFilterOn(*table, on);
}

// Replaces any filter Person_Tbl had with Key equal to this key, then turns filtering on.
void ReportDataModule::filterToPerson(qint64 key) {
    Person_Tbl.setFilter(db::Filter::where(QStringLiteral("Key"), Op::Equal, {key}));
    Person_Tbl.setFiltered(true);
}

// Filtering goes off before the filter is cleared, and refresh then re-reads the rows so that
// every person shows again.
void ReportDataModule::showEveryPerson() {
    Person_Tbl.setFiltered(false);
    Person_Tbl.setFilter({});
    Person_Tbl.refresh();
}

} // namespace pelmo::reports
