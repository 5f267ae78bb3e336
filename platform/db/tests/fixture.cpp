/*
 * Builds the fixture's folder by creating the Person and PersonDay table files in a temporary
 * directory and connecting to it. The helpers open those tables by lower-case name with a chosen
 * index, and add rows through them.
 */
#include "fixture.h"

using namespace db;

void DbFixture::SetUp() {
    ASSERT_TRUE(dir.isValid());
    // Person's Key is assigned by the table and indexed uniquely. NAME orders people by name,
    // which is the order people() reads them in.
    Connection::createTable(dir.path(), TableDef{QStringLiteral("Person"),
                                                 {{"Key", FieldType::AutoInc}, {"Name", FieldType::String, 10}},
                                                 {{"IDX_KEY", {"Key"}, true}, {"NAME", {"Name"}}}});
    // PERSONKEY_DAY is unique, so a person has at most one row per day. The extra true on
    // PERSONKEY_DAY_DESC gives the newest-first order that days() uses.
    Connection::createTable(dir.path(),
                            TableDef{QStringLiteral("PersonDay.adt"),
                                     {{"AutoIncKey", FieldType::AutoInc},
                                      {"PersonKey", FieldType::Integer},
                                      {"Day", FieldType::Date},
                                      {"Note", FieldType::String, 20}},
                                     {{"PERSONKEY", {"PersonKey"}},
                                      {"PERSONKEY_DAY", {"PersonKey", "Day"}, true},
                                      {"PERSONKEY_DAY_DESC", {"PersonKey", "Day"}, true, true},
                                      {"NOTE", {"Note"}}}});
    connection.setPath(dir.path());
    connection.connect();
}

int DbFixture::addPerson(const QString& name) {
    auto t = people();
    t->append();
    t->setValue("Name", name);
    t->post();
    // The key is read after post, once the table has assigned it.
    return t->fieldByName("Key").asInteger();
}

void DbFixture::addDay(int personKey, const QDate& day, const QString& note) {
    auto t = days();
    t->append();
    t->setValue("PersonKey", personKey);
    t->setValue("Day", day);
    t->setValue("Note", note);
    t->post();
}

std::unique_ptr<Table> DbFixture::people() {
    auto t = std::make_unique<Table>(connection, QStringLiteral("People"));
    t->setTableName(QStringLiteral("person"));
    t->setIndexName(QStringLiteral("NAME"));
    t->open();
    return t;
}

std::unique_ptr<Table> DbFixture::days(DataSet* master) {
    auto t = std::make_unique<Table>(connection, QStringLiteral("Days"));
    t->setTableName(QStringLiteral("personday"));
    t->setIndexName(QStringLiteral("PERSONKEY_DAY_DESC"));
    // Given a master, the days shown follow the master's current row, with its Key matched against
    // PersonKey.
    if (master) t->setMaster(master, {"Key"}, {"PersonKey"});
    t->open();
    return t;
}
