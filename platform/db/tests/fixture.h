#pragma once
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A data folder with two small tables: people and their days (newest first).
class DbFixture : public ::testing::Test {
protected:
    void SetUp() override;
    // Adds a person and returns the key the table assigned.
    int addPerson(const QString& name);
    void addDay(int personKey, const QDate& day, const QString& note = {});
    std::unique_ptr<db::Table> people();
    std::unique_ptr<db::Table> days(db::DataSet* master = nullptr);

    QTemporaryDir dir;
    db::Connection connection;
};
