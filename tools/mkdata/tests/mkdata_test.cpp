/*
 * Checks the data folders built from the reference release. A small test folder must hold every
 * schema table with the expected row counts and indexes. A full build must match SR28 values
 * checked by hand and scaled to the first household measure. Plans and daily values must use the
 * right columns and units, and convertUnit must handle each unit pair. A failed build must leave
 * an existing folder unchanged and create no new one. Tables are opened through openTable, so
 * every read uses the schema's field definitions.
 */
#include "nutrition/derived.h"
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "schema/nutrients.h"
#include "schema/schema.h"
#include "testsupport/test_program_folder.h"
#include "tools/mkdata/data_folder.h"
#include "tools/mkdata/reference_plans.h"
#include "tools/mkdata/sr28.h"
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace pelmo;
using namespace pelmo::mkdata;

namespace {

// A table of a data folder, opened with the schema's field objects.
std::unique_ptr<db::Table> openTable(db::Connection& connection, const QString& componentName) {
    // The table name and field definitions come from the schema component, and the table is opened
    // before it is returned, so callers can count and locate rows at once.
    const schema::Component& c = schema::component(componentName);
    auto table = std::make_unique<db::Table>(connection, c.name);
    table->setTableName(c.tableName);
    table->setFieldDefs(c.fields);
    table->open();
    return table;
}

// A null field gives nullopt, so a missing value never compares equal to 0.0 in EXPECT_EQ.
std::optional<double> valueOf(const db::DataSet& ds, const QString& column) {
    const db::Field& f = ds.fieldByName(column);
    if (f.isNull()) return std::nullopt;
    return f.asFloat();
}

} // namespace

TEST(Mkdata, SmallFolderHoldsEveryTableWithTheShippedRows) {
    test::TestProgramFolder folder;
    EXPECT_TRUE(QFile::exists(QDir(folder.dataPath()).filePath("connection.ini")));
    db::Connection connection(folder.dataPath());
    connection.connect();
    // Components missing from this hash are expected to be empty, because value() defaults to 0.
    const QHash<QString, int> filled = {
        {"canusda", 50}, {"DRI_Plan", 12}, {"DailyValue", 1}, {"MealName", 4}, {"DailyValueDetail", 29}};
    for (const schema::Component& c : schema::components()) {
        // Components without their own table are not checked.
        if (!c.ownsTable()) continue;
        auto table = openTable(connection, c.name);
        // The detail count varies by plan, so only more than 20 rows for each of the 12 plans is
        // required.
        if (c.name == "DRI_Plan_Detail") {
            EXPECT_GT(table->recordCount(), 12 * 20);
        } else {
            EXPECT_EQ(table->recordCount(), filled.value(c.name, 0)) << c.name.toStdString();
        }
        // The file holds the schema's indexes under their names.
        QStringList indexes;
        for (const db::IndexDef& index : table->indexes())
            indexes << index.name;
        // Every schema index must exist in the file, with the name compared case-insensitively.
        for (const db::IndexDef& index : c.indexes)
            EXPECT_TRUE(indexes.contains(index.name, Qt::CaseInsensitive));
    }
    // Two foods of each of the 25 food groups.
    auto foods = openTable(connection, "canusda");
    QHash<QString, int> perGroup;
    // 25 groups with two foods each give the 50 rows expected for canusda above.
    for (foods->first(); !foods->eof(); foods->next())
        ++perGroup[foods->fieldByName("Food_Group").asString()];
    EXPECT_EQ(perGroup.size(), 25);
    for (int count : perGroup)
        EXPECT_EQ(count, 2);
}

TEST(Mkdata, WholeReleaseMatchesFoodsLookedUpByHand) {
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    buildDataFolder(data, {defaultReferenceFolder(), false});
    db::Connection connection(data);
    connection.connect();
    auto foods = openTable(connection, "canusda");
    // The row count of the full build, in which no group is limited.
    EXPECT_EQ(foods->recordCount(), 8789);

    struct Case {
        int ndb;
        const char* food;
        const char* group;
        double amount;
        const char* unit;
        double grams;
        double protein, fat, kcal, vitaminC;
    };
    // SR28 per 100 g, scaled to the first household measure (or 100 g without one):
    // butter 0.85 g protein, 81.11 g fat, 717 kcal, 0 mg vitamin C; pat = 5 g.
    // apple 0.26, 0.17, 52, 4.6; cup, quartered = 125 g. Kefir (no measure) 3.79, 0.93, 41, 0.2.
    const Case cases[] = {
        {1001, "butter, salted", "dairy and egg products", 1, "pat (1\" sq, 1/3\" high)", 5, 0.0425, 4.0555,
         35.85, 0},
        {9003, "apples, raw, with skin", "fruits and fruit juices", 1, "cup, quartered or chopped", 125,
         0.325, 0.2125, 65, 5.75},
        {1289, "kefir, lowfat, plain, lifeway", "dairy and egg products", 100, "grams", 100, 3.79, 0.93, 41,
         0.2},
    };
    // The expected values are the per-100 g values times grams/100. Butter's fat is 81.11 × 5/100
    // = 4.0555 g, and the apple's energy is 52 × 125/100 = 65 kcal. Kefir has no measure, so it is
    // held as 100 grams with unchanged values.
    for (const Case& c : cases) {
        ASSERT_TRUE(foods->locate("Food_Code", c.ndb)) << c.ndb;
        EXPECT_EQ(foods->fieldByName("Food").asString(), c.food);
        EXPECT_EQ(foods->fieldByName("Food_Group").asString(), c.group);
        EXPECT_EQ(foods->fieldByName("Source").asString(), "USDA 28");
        EXPECT_DOUBLE_EQ(foods->fieldByName("Amount").asFloat(), c.amount) << c.ndb;
        EXPECT_EQ(foods->fieldByName("Unit").asString(), c.unit);
        EXPECT_DOUBLE_EQ(foods->fieldByName("Grams_g").asFloat(), c.grams) << c.ndb;
        EXPECT_NEAR(foods->fieldByName("Protein_g").asFloat(), c.protein, 1e-9) << c.ndb;
        EXPECT_NEAR(foods->fieldByName("Fat_Total_Lipids_g").asFloat(), c.fat, 1e-9) << c.ndb;
        EXPECT_NEAR(foods->fieldByName("Calories_kcal").asFloat(), c.kcal, 1e-9) << c.ndb;
        // The null check comes first, so that butter's 0 mg is proven to be stored rather than
        // absent.
        EXPECT_FALSE(foods->fieldByName("Vit_C_mg").isNull()) << c.ndb;
        EXPECT_NEAR(foods->fieldByName("Vit_C_mg").asFloat(), c.vitaminC, 1e-9) << c.ndb;
    }
    // Butter: no starch in the release stays null; a zero fibre is a value; the derived columns.
    ASSERT_TRUE(foods->locate("Food_Code", 1001));
    // Starch has no value in the release, so it stays null, while the fibre of 0 is stored as a
    // value.
    EXPECT_TRUE(foods->fieldByName("Starch_g").isNull());
    EXPECT_EQ(valueOf(*foods, "Fibre_Total_Diet_g"), 0.0);
    EXPECT_NEAR(*valueOf(*foods, "Atkins_Carbs"), 0.003, 1e-12);
    EXPECT_NEAR(*valueOf(*foods, "Pot_Renal_Acid_Load"),
                0.49 * 0.0425 + 0.037 * 1.2 - 0.021 * 1.2 - 0.026 * 0.1 - 0.013 * 1.2, 1e-12);
    EXPECT_TRUE(foods->fieldByName("Glycemic_Load").isNull());
    // Cocoa powder: theobromine 2057 mg per 100 g, a cup of 86 g, held in grams.
    ASSERT_TRUE(foods->locate("Food_Code", 19165));
    // 2057 mg × 0.001 = 2.057 g per 100 g, and a 86 g cup gives 2.057 × 0.86 = 1.76902 g.
    EXPECT_NEAR(foods->fieldByName("Theobromine_g").asFloat(), 1.76902, 1e-9);

    // Every row: a gram weight, lower-case text, and the derived columns of its own values.
    for (foods->first(); !foods->eof(); foods->next()) {
        const int ndb = foods->fieldByName("Food_Code").asInteger();
        ASSERT_GT(foods->fieldByName("Grams_g").asFloat(), 0) << ndb;
        for (const char* text : {"Food", "Food_Group", "Unit"}) {
            const QString value = foods->fieldByName(text).asString();
            ASSERT_EQ(value, lowerCaseLetters(value)) << ndb;
        }
        const nutrition::DerivedNutrients d =
            nutrition::deriveNutrients([&](Nutrient n) { return valueOf(*foods, nutrientName(n)); });
        ASSERT_EQ(valueOf(*foods, "Atkins_Carbs"), d.atkinsCarbs) << ndb;
        ASSERT_EQ(valueOf(*foods, "Pot_Renal_Acid_Load"), d.potRenalAcidLoad) << ndb;
    }
}

TEST(Mkdata, PlansHoldGoalColumnsInTheirUnits) {
    test::TestProgramFolder folder;
    db::Connection connection(folder.dataPath());
    connection.connect();
    auto plans = openTable(connection, "DRI_Plan");
    auto details = openTable(connection, "DRI_Plan_Detail");
    // The details follow the plan row that plans is on, so locate and the loop below read only
    // that plan's rows.
    details->setMaster(plans.get(), {"Key"}, {"MasterKey"});
    const schema::Component& person = schema::component("PersonDB");
    const QStringList ratioGoals = {"Calories_kcal", "Protein_g", "Fat_Total_Lipids_g", "Carbohydrates_g"};

    struct Case {
        const char* gender;
        const char* category;
        const char* fromAge;
        const char* nutrient;
        std::optional<double> value, maximum;
    };
    const Case cases[] = {
        {"Male", "Normal", "19", "Sodium_mg", 1500, 2300},        // AI 1.5 g, UL 2.3 g
        {"Male", "Normal", "19", "Copper_mg", 0.9, 10},           // RDA 900 µg, UL 10000 µg
        {"Male", "Normal", "19", "Fluoride_mcg", 4000, 10000},    // AI 4 mg, UL 10 mg
        {"Male", "Normal", "19", "Water_g", 3700, std::nullopt},  // AI 3.7 L
        {"Male", "Normal", "19", "Vit_K_mcg", 120, std::nullopt}, // AI only
        {"Female", "Normal", "71", "Calcium_mg", 1200, 2000},
        {"Female", "Pregnant", "19", "Iron_mg", 27, 45},
        {"Female", "Breastfeeding", "31", "Vit_C_mg", 120, 2000},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(plans->locate("Gender;Category;From_Age", {c.gender, c.category, c.fromAge}))
            << c.gender << " " << c.category << " " << c.fromAge;
        ASSERT_TRUE(details->locate("Nutrient", c.nutrient)) << c.nutrient;
        // EXPECT_EQ on optionals also requires the maximum to be null where no upper limit is
        // given.
        EXPECT_EQ(valueOf(*details, "DRI_Value"), c.value) << c.nutrient;
        EXPECT_EQ(valueOf(*details, "DRI_Max_Value"), c.maximum) << c.nutrient;
    }
    for (plans->first(); !plans->eof(); plans->next())
        for (details->first(); !details->eof(); details->next()) {
            const QString nutrient = details->fieldByName("Nutrient").asString();
            // Each plan nutrient must be a PersonDB column at index 33 or later, and it must not
            // be one of the four ratio goals.
            EXPECT_GE(person.fieldIndex(nutrient), 33) << nutrient.toStdString() << ": a goal column";
            EXPECT_FALSE(ratioGoals.contains(nutrient)) << nutrient.toStdString();
            EXPECT_FALSE(details->fieldByName("DRI_Value").isNull());
        }

    auto daily = openTable(connection, "DailyValueDetail");
    const schema::Component& food = schema::component("canusda");
    const QHash<QString, double> expected = {{"Sodium_mg", 2300},
                                             {"Copper_mg", 0.9},
                                             {"Vit_A_rae_mcg", 900},
                                             {"FA_Sat_Total_g", 20},
                                             {"Protein_g", 50}};
    QSet<QString> seen;
    for (daily->first(); !daily->eof(); daily->next()) {
        const QString nutrient = daily->fieldByName("Nutrient").asString();
        // Each daily-value nutrient must be a canusda nutrient column, at index 8 or later.
        EXPECT_GE(food.fieldIndex(nutrient), 8)
            << nutrient.toStdString() << ": a nutrient column after Grams_g";
        if (expected.contains(nutrient)) {
            EXPECT_DOUBLE_EQ(daily->fieldByName("DailyValue").asFloat(), expected[nutrient]);
        }
        seen.insert(nutrient);
    }
    // Each of the five checked nutrients must occur at least once.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_TRUE(seen.contains(it.key()));
}

TEST(Mkdata, UnitConversions) {
    struct Case {
        double value;
        const char* from;
        const char* to;
        std::optional<double> result;
    };
    const Case cases[] = {
        {1.5, "g", "mg", 1500},   {900, "µg", "mg", 0.9}, {4, "mg", "mcg", 4000}, {3.7, "L", "g", 3700},
        {120, "mcg", "mcg", 120}, {0.8, "g/kg", "g", {}}, {5, "IU", "mcg", {}},
    };
    // A target that is only a mass per kilogram, or an IU value, has no conversion and gives
    // nullopt. "µg" arrives through fromUtf8, so the micro sign stays intact.
    for (const Case& c : cases)
        EXPECT_EQ(convertUnit(c.value, QString::fromUtf8(c.from), c.to), c.result) << c.from;
}

TEST(Mkdata, NeverOverwritesAndLeavesNothingWhenASourceIsDamaged) {
    QTemporaryDir dir;
    // A folder that holds anything is left alone.
    const QString existing = dir.filePath("existing");
    ASSERT_TRUE(QDir().mkpath(existing));
    QFile keep(existing + "/meals.adt");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("user data");
    keep.close();
    // Building into a folder that already holds a file throws, and the file's content and the file
    // count stay unchanged.
    EXPECT_THROW(buildDataFolder(existing, {defaultReferenceFolder(), true}), std::runtime_error);
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    EXPECT_EQ(keep.readAll(), "user data");
    EXPECT_EQ(QDir(existing).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 1);

    // A damaged release file: the message names it, and no folder is left behind.
    const QString reference = dir.filePath("reference");
    // The release is copied into the temporary folder so that one of its files can be damaged
    // without touching the shared reference.
    for (const char* sub : {"usda-sr28", "dri"}) {
        const QDir from(defaultReferenceFolder() + "/" + sub);
        ASSERT_TRUE(QDir().mkpath(reference + "/" + sub));
        for (const QString& name : from.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(from.filePath(name), reference + "/" + sub + "/" + name));
    }
    ASSERT_TRUE(QFile::copy(defaultReferenceFolder() + "/connection.ini", reference + "/connection.ini"));
    QFile nutrients(reference + "/usda-sr28/NUT_DATA.txt.xz");
    ASSERT_TRUE(nutrients.open(QIODevice::ReadWrite));
    // Cutting NUT_DATA in half breaks its xz stream, so decompressing it fails.
    ASSERT_TRUE(nutrients.resize(nutrients.size() / 2));
    nutrients.close();
    const QString data = dir.filePath("fresh/data");
    try {
        buildDataFolder(data, {reference, true});
        ADD_FAILURE() << "a damaged file was accepted";
    } catch (const std::runtime_error& e) {
        // The message must name the damaged file.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("NUT_DATA")) << e.what();
    }
    // After the failure neither the data folder nor anything else is left inside "fresh".
    EXPECT_FALSE(QDir(data).exists());
    EXPECT_TRUE(QDir(dir.filePath("fresh")).isEmpty());
}
