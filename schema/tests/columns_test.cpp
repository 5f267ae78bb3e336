/*
 * Checks the names declared in schema/columns.h against the schema. Each column constant must be
 * some component's field object or stored-only column, ignoring case. Each index constant must be
 * an index of the component it is listed under.
 */
#include "schema/columns.h"
#include "schema/schema.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace pelmo;

namespace {

TEST(ColumnNames, EachNamesAColumnOfTheSchema) {
    // Columns from every component go into one lower-cased set, so a constant passes if any table
    // holds that column, in whatever case it is spelled there.
    QSet<QString> columns;
    for (const schema::Component& c : schema::components()) {
        for (const db::FieldDef& f : c.fields)
            columns.insert(f.name.toLower());
        for (const db::FieldDef& f : c.storedOnly)
            columns.insert(f.name.toLower());
    }
// The list macro expands this check once for each column name it passes in; the message names the
// constant that failed.
#define PELMO_EXPECT_COLUMN(name) EXPECT_TRUE(columns.contains(QString(col::name).toLower())) << #name;
    PELMO_COLUMN_NAMES(PELMO_EXPECT_COLUMN)
#undef PELMO_EXPECT_COLUMN
#define PELMO_EXPECT_SPELLED_COLUMN(name, spelling)                                                          \
    EXPECT_TRUE(columns.contains(QString(col::name).toLower())) << #name;
    PELMO_SPELLED_COLUMN_NAMES(PELMO_EXPECT_SPELLED_COLUMN)
#undef PELMO_EXPECT_SPELLED_COLUMN
}

TEST(IndexNames, EachNamesAnIndexOfItsTable) {
    const struct {
        const char* component;
        QLatin1String index;
    } cases[] = {
        {"Favorites", idx::Favorites::PersonKeyFood},
        {"Favorites", idx::Favorites::PersonNameFood},
        {"ShopList", idx::ShopList::PersonFoodAmountUnit},
        {"ShopList", idx::ShopList::PersonKeyFood},
    };
    for (const auto& c : cases) {
        bool found = false;
        // component() throws std::out_of_range for an unknown component name, which gtest reports
        // as a failure of this test.
        for (const db::IndexDef& index : schema::component(c.component).indexes)
            found = found || index.name == c.index;
        EXPECT_TRUE(found) << c.component << " " << c.index.data();
    }
}

} // namespace
