/*
 * Checks the declared schema against the row layouts that code walking rows by position depends
 * on. It covers where each food-carrying component's nutrient block starts and that the block ends
 * the row. It checks the in-memory tables' own column order and spelling, and the labels, formats
 * and defaults of field objects. It also checks that field-object names are unique, that indexes,
 * master links, data sources and table files agree, and which indexes the reporting program opens.
 * The helpers walk and numbers turn rows into lists of block numbers for comparison.
 */
#include "schema/nutrients.h"
#include "schema/schema.h"
#include <QSet>
#include <gtest/gtest.h>

using namespace pelmo;
using namespace pelmo::schema;

namespace {

// Positions are 0-based into the field objects; fields.at throws past the end, so a row shorter
// than expected fails the test instead of reading beyond it.
QString nameAt(const char* component, int position) {
    return schema::component(component).fields.at(size_t(position)).name;
}

// The nutrient columns from `position` on, as a list of block numbers.
std::vector<int> walk(const Component& c, int position) {
    // Returns the unbroken run of block columns from position on. A run starting on a non-nutrient
    // column gives an empty list.
    std::vector<int> numbers;
    for (size_t i = size_t(position); i < c.fields.size(); ++i) {
        auto n = findNutrient(c.fields[i].name);
        // The first column findNutrient does not recognise ends the run.
        if (!n) break;
        // Storing block numbers means a missing nutrient shows as a gap and a swapped pair as two
        // numbers out of order.
        numbers.push_back(nutrientInfo(*n).number);
    }
    return numbers;
}

// Every integer from `from` to `to` inclusive, minus those in skip: numbers(1, 5, {3}) gives 1, 2,
// 4, 5.
std::vector<int> numbers(int from, int to, std::initializer_list<int> skip = {}) {
    std::vector<int> v;
    for (int n = from; n <= to; ++n)
        if (std::find(skip.begin(), skip.end(), n) == skip.end()) v.push_back(n);
    return v;
}

} // namespace

TEST(Schema, FoodRowsCarryTheBlockFromTheirFixedPositions) {
    struct Case {
        const char* component;
        int gramsAt;
        std::vector<int> block;
    };
    // gramsAt is the 0-based position of Grams_g, where the block begins. Recipe's row lacks
    // number 146, Glycemic_Index.
    const Case cases[] = {
        {"canusda", 7, numbers(1, 155)},        {"Favorites", 9, numbers(1, 155)},
        {"Meals", 12, numbers(1, 155)},         {"RecipeDet", 10, numbers(1, 155)},
        {"Recipe", 17, numbers(1, 155, {146})},
    };
    for (const Case& c : cases) {
        const Component& comp = component(c.component);
        EXPECT_EQ(nameAt(c.component, c.gramsAt), "Grams_g") << c.component;
        EXPECT_EQ(walk(comp, c.gramsAt), c.block) << c.component;
        // Field count equals start plus block length only when nothing follows the block: for
        // canusda, 7 + 155 = 162 fields.
        EXPECT_EQ(int(comp.fields.size()), c.gramsAt + int(c.block.size()))
            << c.component << ": block ends the row";
    }
    // Without Glycemic_Index the walk goes from Energy_kj straight to Glycemic_Load.
    EXPECT_EQ(nameAt("Recipe", 161), "Energy_kj");
    // With Grams_g, number 1, at 17, number 145 lands at 161. With 146 skipped, 147 follows
    // directly at 162.
    EXPECT_EQ(nameAt("Recipe", 162), "Glycemic_Load");

    const Component& person = component("PersonDB");
    // PersonDB splits its block. Grams_g, number 1, sits alone at 2, and numbers 2 to 155 resume
    // at 33 after the person's own columns. Number n therefore sits at 31 + n up to 145
    // (Calories_kcal, number 6, at 37) and one lower after the skipped 146 (Sucrose_g, 155, at
    // 185).
    EXPECT_EQ(nameAt("PersonDB", 2), "Grams_g");
    EXPECT_EQ(nameAt("PersonDB", 32), "MedicalConditions");
    EXPECT_EQ(walk(person, 33), numbers(2, 155, {146}));
    EXPECT_EQ(nameAt("PersonDB", 37), "Calories_kcal");
    EXPECT_EQ(nameAt("PersonDB", 41), "Galactose_g");
    EXPECT_EQ(nameAt("PersonDB", 176), "Energy_kj");
    EXPECT_EQ(nameAt("PersonDB", 177), "Glycemic_Load");
    EXPECT_EQ(nameAt("PersonDB", 185), "Sucrose_g");
    // The stored table keeps six columns the program never touches, after the field objects.
    const db::TableDef stored = person.tableDef();
    // tableDef lists the field objects first and then storedOnly. So the size difference counts
    // the stored-only columns, and the last name is the last of them.
    EXPECT_EQ(stored.fields.size(), person.fields.size() + 6);
    EXPECT_EQ(stored.fields.back().name, "Goal_Weight_Amt");
}

TEST(Schema, InMemoryRowsHaveTheirOwnOrderAndSpelling) {
    struct Case {
        const char* component;
        int position;
        const char* name;
    };
    // dxTotals and dxSandR do not follow block order. dxTotals pulls Atkins_Carbs and percentages
    // near the front and ends with Carbohydrate_Calories at 162, after Sucrose_g at 159. dxSandR
    // moves Atkins_Carbs to 149, after Caffeine_mg.
    const Case cases[] = {
        {"dxTotals", 2, "Grams_g"},
        {"dxTotals", 6, "Atkins_Carbs"},
        {"dxTotals", 9, "Fat_Total_Lipids_percent"},
        {"dxTotals", 10, "Calories_kcal"},
        {"dxTotals", 11, "Ash_g"},
        {"dxTotals", 12, "Cholesterol_mg"},
        {"dxTotals", 146, "Aspartame_mg"},
        {"dxTotals", 147, "Caffeine_mg"},
        {"dxTotals", 159, "Sucrose_g"},
        {"dxTotals", 162, "Carbohydrate_Calories"},
        {"dxSandR", 2, "Food_Code"},
        {"dxSandR", 7, "Grams_g"},
        {"dxSandR", 147, "Aspartame_mg"},
        {"dxSandR", 148, "Caffeine_mg"},
        {"dxSandR", 149, "Atkins_Carbs"},
        {"dxSandR", 150, "Campesterol_mg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nameAt(c.component, c.position), c.name) << c.component << " " << c.position;
    for (const char* name : {"dxTotals", "dxSandR"}) {
        const Component& c = component(name);
        EXPECT_EQ(c.fields.back().name, name == QString("dxTotals") ? "Carbohydrate_Calories" : "Sucrose_g");
        // These spellings differ only in case from the block names, such as IsoLeucine_g for
        // Isoleucine_g. They are matched exactly here; findNutrient alone would accept either.
        for (const char* odd : {"Aspartic_acid_g", "IsoLeucine_g", "FA_Mono_total_g", "FA_Poly_total_g",
                                "FA_Sat_total_g", "FA_Trans_total_g", "Alcohol_ethyl_g"})
            EXPECT_TRUE(std::any_of(c.fields.begin(), c.fields.end(),
                                    [&](const db::FieldDef& f) { return f.name == odd; }))
                << name << " " << odd;
        // Every block column is there once, whatever its spelling.
        QSet<int> seen;
        for (const db::FieldDef& f : c.fields)
            if (auto n = findNutrient(f.name)) seen.insert(nutrientInfo(*n).number);
        // A set of block numbers whose size equals NutrientCount means every block number is
        // matched by some column, whichever spelling it uses.
        EXPECT_EQ(seen.size(), NutrientCount) << name;
    }
    const Component& totals = component("dxTotals");
    EXPECT_EQ(totals.sortedField, "sortKey");
    EXPECT_EQ(totals.fields[7].label, "Protein %");
    EXPECT_EQ(totals.fields[2].defaultValue, QVariant(0.0));
    EXPECT_TRUE(totals.fields[size_t(totals.fieldIndex("Glycemic_Index"))].displayFormat.isEmpty());
    EXPECT_TRUE(component("dxMemCopy").fields.empty());
}

TEST(Schema, PresentationOfFieldObjects) {
    struct Case {
        const char* component;
        const char* column;
        const char* label; // "" = the column name shows
        const char* format;
    };
    const Case cases[] = {
        {"canusda", "Grams_g", "Grams g", "#.000"},
        {"canusda", "Food_Group", "Food Group", ""},
        {"Meals", "Fat_Total_Lipids_g", "Fat Total Lipids g", "#.000"},
        {"Meals", "Amount", "Amount", "#.00"},
        {"Meals", "Day", "Day", ""},
        {"PersonDB", "Protein_g", "", "#.000"},
        {"PersonDay", "Day", "", "ddd, yyyy-mmm-dd"},
        {"Weights", "Date", "", "ddd, yyyy-mmm-dd"},
        {"Weights", "ActualWeight", "", "0.##"},
        {"ShopList", "Grams", "", "#.00"},
        {"Exercise", "Calories_Burned", "", "#0.00"},
        {"DRI_Plan_Detail", "DRI_Max_Value", "", "#.000"},
    };
    for (const Case& c : cases) {
        const Component& comp = component(c.component);
        // fieldIndex ignores case and gives -1 when the column is missing; ASSERT_GE ends this
        // test before that -1 could be used as an index.
        const int i = comp.fieldIndex(c.column);
        ASSERT_GE(i, 0) << c.component << "." << c.column;
        EXPECT_EQ(comp.fields[size_t(i)].label, c.label) << c.component << "." << c.column;
        EXPECT_EQ(comp.fields[size_t(i)].displayFormat, c.format) << c.component << "." << c.column;
    }
    const Component& person = component("PersonDB");
    // Defaults are compared as QVariant values: text for Preferred_Measure and Sex, a number for
    // Level4.
    EXPECT_EQ(person.fields[size_t(person.fieldIndex("Preferred_Measure"))].defaultValue,
              QVariant("English"));
    EXPECT_EQ(person.fields[size_t(person.fieldIndex("Sex"))].defaultValue, QVariant("Male"));
    EXPECT_EQ(person.fields[size_t(person.fieldIndex("Level4"))].defaultValue, QVariant(0));
}

TEST(Schema, FieldObjectNamesAreUniqueAcrossTheModule) {
    EXPECT_EQ(fieldObjectName("PersonDB", "Province/State"), "PersonDBProvinceState");
    EXPECT_EQ(fieldObjectName("PersonDB", "Activity-Level"), "PersonDBActivityLevel");
    EXPECT_EQ(fieldObjectName("Ketosis", "mg/dL"), "KetosismgdL");
    QSet<QString> names;
    int count = 0;
    for (const Component& c : components())
        for (const db::FieldDef& f : c.fields) {
            // Names are lower-cased before going into the set. The set size must equal the number
            // of field objects across all components, so no two may share a name ignoring case,
            // even after '/' and '-' are dropped.
            names.insert(fieldObjectName(c.name, f.name).toLower());
            ++count;
        }
    EXPECT_EQ(names.size(), count);
}

TEST(Schema, IndexesLinksAndFilesAreConsistent) {
    QSet<QString> componentNames, dataSources, files;
    for (const Component& c : components()) {
        componentNames.insert(c.name);
        dataSources.insert(c.dataSource);
        for (const db::IndexDef& index : c.indexes) {
            // Each index needs at least one column, and every column must resolve to a field of
            // its own component.
            ASSERT_FALSE(index.columns.isEmpty()) << c.name.toStdString() << " " << index.name.toStdString();
            for (const QString& column : index.columns)
                EXPECT_GE(c.fieldIndex(column), 0) << c.name.toStdString() << " " << index.name.toStdString();
        }
        // A component opened on an index must declare that index by exact name.
        if (!c.indexName.isEmpty()) {
            EXPECT_TRUE(std::any_of(c.indexes.begin(), c.indexes.end(), [&](const db::IndexDef& i) {
                return i.name == c.indexName;
            })) << c.name.toStdString();
        }
        // A master link must name an existing component, and its field lists must resolve in the
        // master and in the detail respectively.
        if (c.master.isSet()) {
            const Component* master = findComponent(c.master.master);
            ASSERT_NE(master, nullptr) << c.name.toStdString();
            for (const QString& f : c.master.masterFields)
                EXPECT_GE(master->fieldIndex(f), 0);
            for (const QString& f : c.master.detailFields)
                EXPECT_GE(c.fieldIndex(f), 0);
        }
    }
    // Comparing set sizes with the component count makes component names and data source names
    // each unique across the schema.
    EXPECT_EQ(componentNames.size(), int(components().size()));
    EXPECT_EQ(dataSources.size(), int(components().size()));
    for (const db::TableDef& t : storedTables()) {
        // A table name becomes a file name by lower-casing and adding .adt unless already present:
        // "Person" gives person.adt and "quickChart.adt" gives quickchart.adt. Two tables mapping
        // to one file fail.
        QString file = t.name.toLower();
        if (!file.endsWith(".adt")) file += ".adt";
        EXPECT_FALSE(files.contains(file)) << file.toStdString();
        files.insert(file);
    }
    EXPECT_EQ(files.size(), 35); // 29 tables, the food table and the report explorer's five
    EXPECT_TRUE(files.contains("canusda.adt"));
    EXPECT_TRUE(files.contains("rbfolder.adt"));
    EXPECT_TRUE(files.contains("rbjoin.adt"));
    EXPECT_TRUE(files.contains("quickchart.adt"));
}

// The reporting program opens the same files on indexes of its own choosing.
TEST(Schema, IndexesTheReportingProgramOpens) {
    struct Case {
        const char* component;
        const char* index;
        QStringList columns;
        bool descending;
    };
    // Each case fixes an index's columns and direction. Exercise has the same three columns twice:
    // ascending under PERSONKEY_DATE_TIME_ASCE and descending under PERSONKEY_DATE_TIME.
    const Case cases[] = {
        {"canusda", "FOOD", {"Food"}, false},
        {"canusda", "IDX_KEY", {"Key"}, false},
        {"PersonDB", "IDX_KEY", {"Key"}, false},
        {"Weights", "PERSONKEY_DATE", {"PersonKey", "Date"}, false},
        {"Measurements", "PERSONKEY_DATE", {"PersonKey", "Date"}, false},
        {"Cholesterol", "PERSONKEY_DATE", {"PersonKey", "Date"}, false},
        {"PersonDay", "PERSONKEY_DAY", {"PersonKey", "Day"}, false},
        {"Ketosis", "PERSONKEY_DATE_TIME", {"PersonKey", "Date", "Time"}, false},
        {"BloodPress", "PERSONKEY_DATE_TIME", {"PersonKey", "Date", "Time"}, false},
        {"Exercise", "PERSONKEY_DATE_TIME_ASCE", {"PersonKey", "Date", "Time"}, false},
        {"Exercise", "PERSONKEY_DATE_TIME", {"PersonKey", "Date", "Time"}, true},
        {"BloodGlucose", "PERSONKEY_DATE_TIME_ASCENDING", {"PersonKey", "Date", "Time"}, false},
        {"Medications", "PERSONKEY_DATE_TIME_ASCENDING", {"PersonKey", "Date", "Time"}, false},
        {"Favorites", "PERSONKEY_FOOD", {"PersonKey", "Food"}, false},
        {"Vitalog", "MASTERKEY_DATE_FIELDNAME_TIME", {"MasterKey", "Date", "Field_Name", "Time"}, false},
        {"Vitalog", "MASTERKEY_FIELDNAME_DATE_TIME", {"MasterKey", "Field_Name", "Date", "Time"}, false},
        {"DailyValue", "DESCRIPTION", {"Description"}, false},
        {"Meals", "PDK_D_M_T", {"PerDayKey", "Day", "Meal", "Time"}, false},
        {"Recipe", "KEY", {"Key"}, false},
    };
    for (const Case& c : cases) {
        const auto& indexes = component(c.component).indexes;
        auto it = std::find_if(indexes.begin(), indexes.end(),
                               [&](const db::IndexDef& i) { return i.name == c.index; });
        // The index is found by exact name, so a renamed index stops the case here, before its
        // columns are compared.
        ASSERT_NE(it, indexes.end()) << c.component << " " << c.index;
        EXPECT_EQ(it->columns, c.columns) << c.component << " " << c.index;
        EXPECT_EQ(it->descending, c.descending) << c.component << " " << c.index;
    }
}
