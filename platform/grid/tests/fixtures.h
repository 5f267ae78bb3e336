/*
 * Builds the shared meal test data in two forms: a stored table in a temporary folder and an
 * in-memory table, both with the same five fields. mealRows supplies five rows and mealFields the
 * field list. fillMeals appends and posts each row into either data set, then puts the cursor back
 * on the first row, so every test starts there.
 */
#pragma once
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "platform/memdata/memtable.h"
#include <QTemporaryDir>
#include <memory>

// A few meal rows: Meal, Food, Protein (a null in one row), Day.
struct MealRow {
    const char* meal;
    const char* food;
    QVariant protein;
    QDate day;
};

inline const std::vector<MealRow>& mealRows() {
    // Built on the first call and shared after that. The third row's protein is a null QVariant,
    // so summaries can be checked for skipping nulls.
    static const std::vector<MealRow> rows = {
        {"Lunch", "Rice", 4.5, QDate(2024, 1, 2)},         {"Breakfast", "Egg", 6.25, QDate(2024, 1, 1)},
        {"Lunch", "beans", QVariant(), QDate(2024, 1, 2)}, {"Breakfast", "Apple", 0.5, QDate(2024, 1, 1)},
        {"Dinner", "Fish", 20.0, QDate(2024, 1, 3)},
    };
    return rows;
}

inline std::vector<db::FieldDef> mealFields() {
    return {{"Key", db::FieldType::AutoInc},
            {"Meal", db::FieldType::String, 20},
            {"Food", db::FieldType::String, 40},
            {"Protein_g", db::FieldType::Float},
            {"Day", db::FieldType::Date}};
}

inline void fillMeals(db::DataSet& ds) {
    for (const MealRow& r : mealRows()) {
        ds.append();
        ds.setValue("Meal", QString::fromUtf8(r.meal));
        ds.setValue("Food", QString::fromUtf8(r.food));
        ds.setValue("Protein_g", r.protein);
        ds.setValue("Day", r.day);
        ds.post();
    }
    ds.first();
}

// The meal rows in a stored table of a temporary folder.
struct MealsTable {
    QTemporaryDir dir;
    db::Connection connection;
    std::unique_ptr<db::Table> table;

    // The order matters: the table file is created on disk before the connection points at the
    // folder, and the table is opened before it is filled. setTableName uses "meals", the name the
    // file was created with.
    MealsTable() {
        db::Connection::createTable(dir.path(), db::TableDef{QStringLiteral("meals"), mealFields(), {}});
        connection.setPath(dir.path());
        connection.connect();
        table = std::make_unique<db::Table>(connection, QStringLiteral("Meals"));
        table->setTableName(QStringLiteral("meals"));
        table->open();
        fillMeals(*table);
    }
};

inline std::unique_ptr<memdata::MemTable> mealsMemTable() {
    // Gets the same field list as the stored table, so checks can run unchanged over either kind
    // of data set.
    auto t = std::make_unique<memdata::MemTable>(QStringLiteral("dxMeals"));
    t->setFieldDefs(mealFields());
    t->open();
    fillMeals(*t);
    return t;
}
