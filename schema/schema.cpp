/*
 * Builds the program's catalogue of data components: stored tables, SQL queries and in-memory
 * tables, each with its columns, indexes, a named index, a data source name and an optional link
 * to a master component. Small factory helpers produce the FieldDef, IndexDef and MasterLink
 * values, and build() assembles them in a fixed order. components() runs build() once and keeps
 * the result in a function-local static, so every lookup returns references into that one vector.
 * storedTables() turns the components whose ownsTable() is true, plus fixed report tables, into
 * TableDefs. Nutrient columns come from ranges of the Nutrient enumeration, so the enumeration's
 * order sets their column order.
 */
#include "schema.h"
#include "nutrients.h"
#include <QHash>
#include <initializer_list>
#include <stdexcept>

namespace pelmo::schema {

namespace {

using db::FieldDef;
using db::FieldType;
using db::IndexDef;
using Fields = std::vector<FieldDef>;

// Display format shared by nutrient columns and by the Number and DRI value columns of the log and
// plan tables.
const QString NutrientFormat = QStringLiteral("#.000");
const QString AmountFormat = QStringLiteral("#.00");
const QString DayFormat = QStringLiteral("ddd, yyyy-mmm-dd");

// Base factory for every column helper below. A size of 0 is passed for every non-string type, and
// an empty format leaves displayFormat empty. Members not set here, such as label and
// defaultValue, keep whatever FieldDef gives them by default.
FieldDef column(const QString& name, FieldType type, int size = 0, const QString& format = {}) {
    FieldDef def;
    def.name = name;
    def.type = type;
    def.size = size;
    def.displayFormat = format;
    return def;
}
FieldDef autoInc(const QString& name) {
    return column(name, FieldType::AutoInc);
}
FieldDef integer(const QString& name) {
    return column(name, FieldType::Integer);
}
FieldDef text(const QString& name, int size) {
    return column(name, FieldType::String, size);
}
FieldDef real(const QString& name, const QString& format = {}) {
    return column(name, FieldType::Float, 0, format);
}
FieldDef date(const QString& name, const QString& format = {}) {
    return column(name, FieldType::Date, 0, format);
}
FieldDef dateTime(const QString& name) {
    return column(name, FieldType::DateTime);
}
FieldDef boolean(const QString& name) {
    return column(name, FieldType::Boolean);
}
FieldDef memo(const QString& name) {
    return column(name, FieldType::Memo);
}
FieldDef blob(const QString& name) {
    return column(name, FieldType::Blob);
}

// Takes the definition by value and returns the changed copy, so it can wrap a factory call inline
// inside a field list.
FieldDef withDefault(FieldDef def, const QVariant& value) {
    def.defaultValue = value;
    return def;
}

// The column name is the enumeration's own name string, so every table that uses a nutrient gets
// the same spelling unless withMemoryCase rewrites it later.
FieldDef nutrientField(Nutrient n) {
    return real(nutrientName(n), NutrientFormat);
}

// Nutrient columns from..to in block order, leaving out `skip`.
Fields block(Nutrient from, Nutrient to, std::initializer_list<Nutrient> skip = {}) {
    // Walks the enumeration's integer values from `from` to `to` inclusive, so it yields nothing
    // when `from` comes after `to`. For example, block(Grams_g, Sucrose_g, {Glycemic_Index}) gives
    // every nutrient in that range except Glycemic_Index. Each value is checked against `skip` by
    // a linear search.
    Fields fields;
    for (int i = int(from); i <= int(to); ++i) {
        const auto n = Nutrient(i);
        if (std::find(skip.begin(), skip.end(), n) == skip.end()) fields.push_back(nutrientField(n));
    }
    return fields;
}
// The full nutrient run used by food, favourite, meal and recipe detail rows. Recipe and the
// person goals use narrower or filtered ranges instead.
Fields wholeBlock() {
    return block(Nutrient::Grams_g, Nutrient::Sucrose_g);
}

// Concatenates the parts in argument order. That order becomes the column order, and the
// positional labels on dxTotals rely on it.
Fields join(std::initializer_list<Fields> parts) {
    Fields all;
    for (const Fields& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// By default an index is non-unique and ascending. Callers pass true for `unique` and then for
// `descending` to change these.
IndexDef index(const QString& name, const QStringList& columns, bool unique = false,
               bool descending = false) {
    return IndexDef{name, columns, unique, descending};
}

// Builds a one-column link. The first argument names the master component, not its table, and the
// link pairs the master's column with the detail's column.
MasterLink linkTo(const QString& master, const QString& masterField, const QString& detailField) {
    return MasterLink{master, {masterField}, {detailField}};
}

// Food rows and totals show their columns with blanks for underscores; explicit labels stay.
Fields labelled(Fields fields) {
    // Only fields with an empty label are filled, so labels set earlier survive. The name itself
    // is copied before replacing, so it stays unchanged. For example, "Food_Group" keeps its name
    // and gets the label "Food Group".
    for (FieldDef& f : fields)
        if (f.label.isEmpty()) f.label = QString(f.name).replace(QLatin1Char('_'), QLatin1Char(' '));
    return fields;
}

// The in-memory totals and replacement rows spell a few nutrient names in other letter case.
Fields withMemoryCase(Fields fields) {
    // Names missing from this map come back unchanged, because value() falls back to its second
    // argument. For example, "Isoleucine_g" becomes "IsoLeucine_g", while "Protein_g" stays as it
    // is.
    static const QHash<QString, QString> spelling = {
        {"Aspartic_Acid_g", "Aspartic_acid_g"}, {"Isoleucine_g", "IsoLeucine_g"},
        {"FA_Mono_Total_g", "FA_Mono_total_g"}, {"FA_Poly_Total_g", "FA_Poly_total_g"},
        {"FA_Sat_Total_g", "FA_Sat_total_g"},   {"FA_Trans_Total_g", "FA_Trans_total_g"},
        {"Alcohol_Ethyl_g", "Alcohol_ethyl_g"},
    };
    for (FieldDef& f : fields)
        f.name = spelling.value(f.name, f.name);
    return fields;
}

// Each call below passes an indexName that is one of the indexes given in the same call. A
// default-constructed MasterLink is used when the table has no master.
Component table(const QString& name, const QString& tableName, Fields fields, std::vector<IndexDef> indexes,
                const QString& indexName, const QString& dataSource, MasterLink master = {}) {
    Component c;
    c.name = name;
    c.kind = Kind::Table;
    c.tableName = tableName;
    c.fields = std::move(fields);
    c.indexes = std::move(indexes);
    c.indexName = indexName;
    c.dataSource = dataSource;
    c.master = std::move(master);
    return c;
}

// The SQL is kept as a list of fragments, and the live flag is stored as given. No indexes or
// index name are set here, so callers that need them assign them afterwards, as canusda does.
Component query(const QString& name, const QString& tableName, const QStringList& sql, Fields fields,
                const QString& dataSource, bool live) {
    Component c;
    c.name = name;
    c.kind = Kind::Query;
    c.tableName = tableName;
    c.sql = sql;
    c.fields = std::move(fields);
    c.dataSource = dataSource;
    c.live = live;
    return c;
}

// An in-memory table has no table name, indexes or master link; only its columns and data source
// are set.
Component memTable(const QString& name, Fields fields, const QString& dataSource) {
    Component c;
    c.name = name;
    c.kind = Kind::MemTable;
    c.fields = std::move(fields);
    c.dataSource = dataSource;
    return c;
}

// The tracker tables that share one index design.
std::vector<IndexDef> byPersonDate(bool withPersonKeyIndex, const QString& autoIncColumn) {
    // Tracker tables pass their auto-increment column because its spelling differs ("AutoInc"
    // against "autoinc"). The two PersonKey+Date indexes are unique, which allows one row per
    // person per date; the descending one is the one these tables name.
    std::vector<IndexDef> indexes;
    if (withPersonKeyIndex) indexes.push_back(index("PERSONKEY", {"PersonKey"}));
    indexes.push_back(index("PERSONKEY_DATE", {"PersonKey", "Date"}, true));
    indexes.push_back(index("PERSONKEY_DATE_DESC", {"PersonKey", "Date"}, true, true));
    indexes.push_back(index("AUTOINC", {autoIncColumn}, true));
    return indexes;
}
// Same design keyed down to the time, so two readings for one person are allowed on one date only
// at different times.
std::vector<IndexDef> byPersonDateTimeUnique() {
    return {index("PERSONKEY_DATE_TIME", {"PersonKey", "Date", "Time"}, true),
            index("AUTOINC", {"AutoInc"}, true),
            index("PERSONKEY_DATE_TIME_DESC", {"PersonKey", "Date", "Time"}, true, true)};
}
// Unlike byPersonDateTimeUnique, none of these PersonKey/Date/Time indexes is unique, so several
// rows may share a moment. The descending index is always named PERSONKEY_DATE_TIME, and the
// callers pick the ascending index's name and the auto-increment index's name.
std::vector<IndexDef> byPersonDateTime(const QString& autoIncIndex, const QString& autoIncColumn,
                                       const QString& ascendingName) {
    return {index(autoIncIndex, {autoIncColumn}, true),
            index("PERSONKEY_DATE_TIME", {"PersonKey", "Date", "Time"}, false, true),
            index(ascendingName, {"PersonKey", "Date", "Time"})};
}

// Links to the PersonDB component on its Key column. Vitalog passes "MasterKey" because its person
// column has that name.
MasterLink toPerson(const QString& detailField = QStringLiteral("PersonKey")) {
    return linkTo("PersonDB", "Key", detailField);
}

// Components are pushed in catalogue order. storedTables() keeps this order, and findComponent()
// returns the first component with a matching name.
std::vector<Component> build() {
    std::vector<Component> all;
    // The identity columns shared by canusda and Favorites, placed between their own key columns
    // and the nutrient block.
    const Fields foodIdentity = {text("Food_Group", 35), integer("Food_Code"),         text("Food", 255),
                                 text("Source", 15),     real("Amount", AmountFormat), text("Unit", 80)};

    // ---- Food and meal tables ----
    {
        // Both "1 = 1" conditions always hold, so as written the query selects every food row
        // ordered by food. Its columns are Key, then the identity columns, then the whole nutrient
        // block, all labelled.
        Component c =
            query("canusda", "canusda",
                  {"select * from canusda ", "where ( 1 = 1 ) ", "and (1 = 1)", "order by food asc"},
                  labelled(join({{autoInc("Key")}, foodIdentity, wholeBlock()})), "canusda_DS", true);
        // The food database's own indexes: on the key for single-food reports, on the name for lists.
        c.indexes = {index("IDX_KEY", {"Key"}, true), index("FOOD", {"Food"})};
        // The indexes are set after query() because that helper takes none.
        all.push_back(std::move(c));
    }
    // Favorites names PERSONNAME_FOOD as its index, ordering by the person's name and then by
    // food.
    all.push_back(
        table("Favorites", "favorites",
              labelled(join(
                  {{autoInc("Key"), integer("PersonKey"), text("Person", 30)}, foodIdentity, wholeBlock()})),
              {index("PERSONKEY", {"PersonKey"}), index("FOOD", {"Food"}), index("KEY", {"Key"}),
               index("PERSONKEY_FOOD", {"PersonKey", "Food"}),
               index("PERSONKEYFOODGROUPFOOD", {"PersonKey", "Food_Group", "Food"}),
               index("PERSONNAME_FOOD", {"Person", "Food"})},
              "PERSONNAME_FOOD", "Favorites_DS"));
    // Meals spells its identity columns out instead of using foodIdentity, because Day, Meal, Time
    // and Person sit in front of them and Source comes before Food_Group. Each meal row is a
    // detail of a PersonDay row, matched on PerDayKey to AutoIncKey.
    all.push_back(
        table("Meals", "meals",
              labelled(join(
                  {{autoInc("Key_Autoinc"), integer("PerDayKey"), date("Day"), text("Meal", 20),
                    dateTime("Time"), text("Person", 30), text("Source", 15), text("Food_Group", 35),
                    integer("Food_Code"), text("Food", 255), real("Amount", AmountFormat), text("Unit", 80)},
                   wholeBlock()})),
              {index("PERDAYKEY", {"PerDayKey"}), index("PDK_D_M_T", {"PerDayKey", "Day", "Meal", "Time"}),
               index("KEY_AUTOINC", {"Key_Autoinc"}), index("SOURCE_FOOD_CODE", {"Source", "Food_Code"}),
               index("PDK_D_M_T_FOOD", {"PerDayKey", "Day", "Meal", "Time", "Food"})},
              "PDK_D_M_T_FOOD", "Meals_DS", linkTo("PersonDay", "AutoIncKey", "PerDayKey")));
    // Recipe totals cover the same nutrient range as food rows but leave out Glycemic_Index.
    all.push_back(
        table("Recipe", "Recipe",
              labelled(join(
                  {{autoInc("Key"), text("Recipe_Name", 63), text("Nationality", 20), text("Category", 20),
                    text("KeyIngredient", 20), real("Servings"), text("LevelOfDifficulty", 20),
                    text("PreparationTime", 20), text("Temperature", 20), text("ElapsedTime", 20),
                    text("EmailAddress", 60), text("Website", 150), text("Author", 50), text("Note1", 60),
                    text("Note2", 60), memo("Instructions"), blob("FoodPicture")},
                   block(Nutrient::Grams_g, Nutrient::Sucrose_g, {Nutrient::Glycemic_Index})})),
              {index("RECIPE_NAME", {"Recipe_Name"}), index("KEY", {"Key"})}, "RECIPE_NAME", "Recipe_DS"));
    // Recipe detail rows link to their Recipe through MasterKey equal to the recipe's Key, and
    // MASTERKEY_FOOD orders the ingredients by food within each recipe.
    all.push_back(table(
        "RecipeDet", "RecipeDet",
        labelled(join({{autoInc("Key"), integer("MasterKey"), text("Recipe_Name", 63), text("Source", 15),
                        integer("Food_Code"), text("Food_Group", 35), text("Food", 255), text("Notes", 71),
                        real("Amount", AmountFormat), text("Unit", 80)},
                       wholeBlock()})),
        {index("RECIPE_NAME", {"Recipe_Name"}), index("KEY", {"Key"}), index("MASTERKEY", {"MasterKey"}),
         index("SOURCE_FOOD_CODE", {"Source", "Food_Code"}), index("MASTERKEY_FOOD", {"MasterKey", "Food"})},
        "MASTERKEY_FOOD", "RecipeDet_DS", linkTo("Recipe", "Key", "MasterKey")));
    // Both indexes are unique, so a meal name can appear only once.
    all.push_back(table("MealName", "mealname", {autoInc("key"), text("Meal", 20)},
                        {index("KEY", {"key"}, true), index("MEAL", {"Meal"}, true)}, "MEAL", "MealName_DS"));

    // ---- People and days ----
    {
        // Goals start at Protein_g because Grams_g is placed on its own near the top of the person
        // columns. Glycemic_Index is skipped as in Recipe.
        Fields goals = block(Nutrient::Protein_g, Nutrient::Sucrose_g, {Nutrient::Glycemic_Index});
        // The component is named PersonDB while its table is "Person"; the links made by toPerson
        // refer to the component name.
        Component c =
            table("PersonDB", "Person",
                  join({{autoInc("Key"),
                         text("Person", 30),
                         nutrientField(Nutrient::Grams_g),
                         text("Address1", 30),
                         text("Address2", 30),
                         text("City", 30),
                         text("Province/State", 30),
                         text("Country", 30),
                         text("Postal/Zip", 30),
                         text("PhoneNumber", 30),
                         text("AlternatePhone", 30),
                         text("EmailAddress", 50),
                         text("Doctor", 30),
                         text("DoctorPhone", 30),
                         text("DoctorEmail", 50),
                         dateTime("BirthDate"),
                         withDefault(text("Preferred_Measure", 10), "English"),
                         withDefault(text("Sex", 20), "Male"),
                         real("Activity-Level"),
                         text("Occupation", 30),
                         withDefault(integer("level1"), 0),
                         withDefault(integer("Level2"), 0),
                         withDefault(integer("Level3"), 0),
                         withDefault(integer("Level4"), 0),
                         withDefault(integer("Level5"), 0),
                         real("PercentProtein"),
                         real("PercentFat"),
                         real("PercentCarbs"),
                         text("GoalPlan", 10),
                         real("GoalPlanAmount"),
                         text("BodyFrameType", 10),
                         withDefault(real("Sleeping"), 0),
                         memo("MedicalConditions")},
                        goals}),
                  {index("IDX_KEY", {"Key"}, true), index("PERSON", {"Person"})}, "PERSON", "PersonDB_DS");
        // storedOnly columns go into the stored table through tableDef(), but they are not in
        // `fields`, so fieldIndex() never finds them.
        c.storedOnly = {real("Height_Amount"),           text("Height_Measure", 10), real("Weight_Amount"),
                        text("Goal_Weight_Measure", 10), text("Weight_Measure", 10), real("Goal_Weight_Amt")};
        all.push_back(std::move(c));
    }
    // Days belong to a person, and PERSONKEY_DAY_DESC lists each person's days newest first. None
    // of its PersonKey/Day indexes is unique.
    all.push_back(table("PersonDay", "PersonDay",
                        {autoInc("AutoIncKey"), integer("PersonKey"), date("Day", DayFormat),
                         text("Person", 30), text("Description", 50)},
                        {index("PERSONKEY", {"PersonKey"}), index("PERSONKEY_DAY", {"PersonKey", "Day"}),
                         index("PERSONKEY_DAY_DESC", {"PersonKey", "Day"}, false, true),
                         index("AUTOINCKEY", {"AutoIncKey"}, true)},
                        "PERSONKEY_DAY_DESC", "PersonDay_DS", toPerson()));

    // ---- Recipe lists and shopping list ----
    for (auto [name, tableName, col] :
         {std::tuple{"Nation", "nation", "Nationality"}, std::tuple{"Category", "category", "Category"},
          std::tuple{"KeyIngred", "keyingred", "KeyIngredient"}}) {
        // The index is named after the column in upper case. For example, "KeyIngredient" gives
        // the index KEYINGREDIENT and the data source "KeyIngred_DS", and that unique index keeps
        // each list entry single.
        const QString indexName = QString::fromLatin1(col).toUpper();
        all.push_back(table(name, tableName, {text(col, 20)}, {index(indexName, {col}, true)}, indexName,
                            QString::fromLatin1(name) + "_DS"));
    }
    // The shopping list keeps both the person's name and key; its named index orders by person
    // name, food, amount and unit.
    all.push_back(table("ShopList", "shoplist",
                        {autoInc("AutoInc_Key"), text("Person", 30), integer("PersonKey"), text("Food", 255),
                         real("Amount", AmountFormat), text("Unit", 80), real("Grams", AmountFormat),
                         text("Notes", 80)},
                        {index("AUTOINC_KEY", {"AutoInc_Key"}, true),
                         index("PERSON_FOOD_AMT_UNT", {"Person", "Food", "Amount", "Unit"}),
                         index("PERSON_KEY_FOOD", {"PersonKey", "Food"})},
                        "PERSON_FOOD_AMT_UNT", "ShopList_DS"));

    // ---- Progress tracker tables, details of the person ----
    const QString reading = QStringLiteral("0.##");
    // The only tracker that passes true to add the plain PERSONKEY index. Its unique
    // PersonKey+Date indexes allow one weight entry per person per date.
    all.push_back(table("Weights", "Weights",
                        {integer("PersonKey"), date("Date", DayFormat), text("Person", 30),
                         real("GoalWeight", reading), real("ActualWeight", reading), autoInc("AutoInc"),
                         text("Measure", 10), text("Notes", 80), text("filetype", 20)},
                        byPersonDate(true, "AutoInc"), "PERSONKEY_DATE_DESC", "Weights_DS", toPerson()));
    {
        // Starts with the same person and date columns as the other trackers.
        Fields fields = {integer("PersonKey"), date("Date", DayFormat), text("Person", 30)};
        // Adds eleven body measurement columns in this order, all using the amount format.
        for (const char* name : {"Height", "Buttocks", "Chest", "Lower_Abdomen", "Neck", "Right_Bicep",
                                 "Right_Calf", "Right_Forearm", "Right_Thigh", "Right_Wrist", "Waist"})
            fields.push_back(real(name, AmountFormat));
        // The shared trailing columns come after the measurements. Measure is only 2 characters
        // wide here, against 10 in Weights.
        fields.insert(fields.end(),
                      {autoInc("AutoInc"), text("Measure", 2), text("Notes", 80), text("filetype", 20)});
        all.push_back(table("Measurements", "Measurements", fields, byPersonDate(false, "AutoInc"),
                            "PERSONKEY_DATE_DESC", "Measurements_DS", toPerson()));
    }
    // Passes the lower-case "autoinc" because that is how this table spells its auto-increment
    // column.
    all.push_back(table("Cholesterol", "Cholesterol",
                        {integer("PersonKey"), date("Date", DayFormat), text("Person", 30),
                         real("LDL", reading), real("HDL", reading), real("VLDL", reading),
                         autoInc("autoinc"), real("Triglycerides"), text("Notes", 80), text("filetype", 20)},
                        byPersonDate(false, "autoinc"), "PERSONKEY_DATE_DESC", "Cholesterol_DS", toPerson()));
    // Uses the unique date-and-time design, so a person can have one blood pressure reading per
    // exact time.
    all.push_back(table("BloodPress", "BloodPress",
                        {integer("PersonKey"), date("Date", DayFormat), dateTime("Time"), text("Person", 30),
                         autoInc("AutoInc"), real("Systolic", reading), real("Diastolic", reading),
                         real("Heart_Rate", reading), text("Notes", 80), text("filetype", 20)},
                        byPersonDateTimeUnique(), "PERSONKEY_DATE_TIME_DESC", "BloodPress_DS", toPerson()));
    all.push_back(table("Ketosis", "Ketosis",
                        {integer("PersonKey"), date("Date", DayFormat), dateTime("Time"), text("Person", 30),
                         real("mg/dL", reading), real("mmol/L", reading), autoInc("AutoInc"),
                         text("Notes", 80), text("filetype", 20)},
                        byPersonDateTimeUnique(), "PERSONKEY_DATE_TIME_DESC", "Ketosis_DS", toPerson()));
    // Uses the non-unique design, so several exercise rows may share one person, date and time.
    all.push_back(
        table("Exercise", "exercise",
              {autoInc("AutoInc"), integer("PersonKey"), date("Date", DayFormat), dateTime("Time"),
               text("Person", 30), text("Exercise", 75), real("METS"), integer("DurationInMinutes"),
               text("Distance_Or_Weight", 30), integer("Sets"), integer("Reps"), integer("Heart_Rate"),
               real("Calories_Burned", "#0.00"), text("Notes", 80), text("filetype", 20)},
              byPersonDateTime("AUTOINC", "AutoInc", "PERSONKEY_DATE_TIME_ASCE"), "PERSONKEY_DATE_TIME",
              "Exercise_DS", toPerson()));
    all.push_back(table("BloodGlucose", "Glucose",
                        {autoInc("AutoInc"), integer("PersonKey"), date("Date", DayFormat), dateTime("Time"),
                         text("PersonName", 30), real("Reading"), text("Measure", 10), text("Notes", 80),
                         text("filetype", 20)},
                        byPersonDateTime("AUTOINC", "AutoInc", "PERSONKEY_DATE_TIME_ASCENDING"),
                        "PERSONKEY_DATE_TIME", "BloodGlucose_DS", toPerson()));
    all.push_back(
        table("Medications", "medications",
              {autoInc("AutoIncKey"), integer("PersonKey"), date("Date", DayFormat), dateTime("Time"),
               text("Person", 30), text("Medication", 50), real("Medication_Amount"),
               text("Medication_Measure", 50), text("Reason", 50), text("Notes", 80), text("filetype", 20)},
              byPersonDateTime("AUTOINCKEY", "AutoIncKey", "PERSONKEY_DATE_TIME_ASCENDING"),
              "PERSONKEY_DATE_TIME", "Medications_DS", toPerson()));
    // Unlike most tables here, its table name carries the ".adt" extension. Its person link runs
    // through MasterKey, and its indexes order the same rows by time, by day then field, and by
    // field then time.
    all.push_back(table(
        "Vitalog", "Vitalog.adt",
        {autoInc("Key"), integer("MasterKey"), date("Date", DayFormat), dateTime("Time"),
         text("Activity_Type", 30), text("Field_Name", 30), real("Number", NutrientFormat), text("Notes", 60),
         text("filetype", 20), text("Person", 30)},
        {index("KEY", {"Key"}, true), index("MASTERKEY", {"MasterKey"}),
         index("MASTERKEY_DATE_TIME_FIELD_DESC", {"MasterKey", "Date", "Time", "Field_Name"}, false, true),
         index("MASTERKEY_DATE_FIELDNAME_TIME", {"MasterKey", "Date", "Field_Name", "Time"}),
         index("MASTERKEY_FIELDNAME_DATE_TIME", {"MasterKey", "Field_Name", "Date", "Time"})},
        "MASTERKEY_DATE_TIME_FIELD_DESC", "Vitalog_DS", toPerson("MasterKey")));

    // ---- Libraries, saved charts and pictures ----
    all.push_back(
        table("Med_Names", "med_names",
              {autoInc("AutoIncKey"), text("Medication_Name", 50), real("Medication_Amount"),
               text("Medication_Measure", 50)},
              {index("AUTOINCKEY", {"AutoIncKey"}, true), index("MEDICATION_NAME", {"Medication_Name"})},
              "MEDICATION_NAME", "Med_Names_DS"));
    // The exercise-name library, indexed both by name alone and by activity type, sub-category and
    // name.
    all.push_back(table("Ex_Names", "exerciseNames.adt",
                        {autoInc("autoinc"), text("Exercise_Name", 75), text("ActivityType", 20),
                         text("Sub_Category", 20), real("METS", "#0.00")},
                        {index("AUTOINC", {"autoinc"}, true), index("EXERCISE_NAME", {"Exercise_Name"}),
                         index("ACT_SUBCAT_EXNAME", {"ActivityType", "Sub_Category", "Exercise_Name"})},
                        "EXERCISE_NAME", "Ex_Names_DS"));
    // Default log entries. Its named index starts with the unique Key, so it orders rows by key
    // first.
    all.push_back(
        table("VLGDefaults", "VLGDefaults.adt",
              {autoInc("Key"), text("Category", 30), text("Field_Name", 30), real("Number", NutrientFormat),
               text("Notes", 60)},
              {index("KEY", {"Key"}, true), index("KEY_CAT_FIELD", {"Key", "Category", "Field_Name"})},
              "KEY_CAT_FIELD", "VLGDefaults_DS"));
    // One row per saved chart. ChartName is indexed but not unique.
    all.push_back(table("QuickChart", "quickChart.adt",
                        {autoInc("key"),
                         text("ChartName", 80),
                         text("DateType", 15),
                         text("BloodPress", 40),
                         text("Cholesterol", 40),
                         text("Measurements", 40),
                         text("Exercise", 50),
                         boolean("GlucoseChecked"),
                         boolean("KetosisChecked"),
                         boolean("WeightChecked"),
                         boolean("GoalWeightChecked"),
                         text("Nutrient1", 40),
                         text("Nutrient2", 40),
                         text("Nutrient3", 40),
                         text("Medications", 50),
                         text("VLG1", 40),
                         text("VLG2", 40),
                         text("VLG3", 40),
                         memo("SaveChart"),
                         boolean("NutTotals"),
                         boolean("VLGTotals"),
                         boolean("GoalTotals"),
                         text("FileVersion", 20)},
                        {index("KEY", {"key"}, true), index("CHARTNAME", {"ChartName"})}, "CHARTNAME",
                        "QuickChart_DS"));
    // Pictures carry a person link, and PERSONDATE orders them by person and date.
    all.push_back(table("Pictures", "pictures",
                        {autoInc("AutoInc"), date("Date", DayFormat), integer("PersonKey"),
                         text("Person", 30), text("Comment", 80), blob("Picture")},
                        {index("AUTOINC", {"AutoInc"}, true), index("PERSONDATE", {"PersonKey", "Date"})},
                        "PERSONDATE", "Pictures_DS", toPerson()));

    // ---- Plans ----
    all.push_back(table("DailyValue", "DailyValue.adt",
                        {autoInc("Key"), text("Description", 80), text("WebLink", 255), text("Notes", 50)},
                        {index("KEY", {"Key"}, true), index("DESCRIPTION", {"Description"}, true)}, "KEY",
                        "DailyValue_DS"));
    // Plan details link to DailyValue through MasterKey. The only index also covers Nutrient and
    // is not unique.
    all.push_back(table(
        "DailyValueDetail", "DailyValueDetail.adt",
        {autoInc("Key"), integer("MasterKey"), text("Nutrient", 50), real("DailyValue"), text("Notes", 80)},
        {index("MASTERKEY", {"MasterKey", "Nutrient"})}, "MASTERKEY", "DVDet_DS",
        linkTo("DailyValue", "Key", "MasterKey")));
    // DRI_Plan has only its unique key index, and that is the index it names.
    all.push_back(table("DRI_Plan", "DRI_Plan.adt",
                        {autoInc("Key"), integer("Sort_Order"), text("Country", 50), text("Plan_Name", 50),
                         text("Gender", 15), text("Category", 30), text("Medical_Condition", 30),
                         text("From_Age", 20), text("To_Age", 20), text("Web_Link", 200), memo("Notes")},
                        {index("KEY", {"Key"}, true)}, "KEY", "DRI_Plan_DS"));
    // The DRI_Plan_Detail rows of a plan are ordered by nutrient through MASTERKEY_NUTRIENT.
    all.push_back(
        table("DRI_Plan_Detail", "DRI_Plan_Detail.adt",
              {autoInc("Key"), integer("MasterKey"), text("Nutrient", 50), real("DRI_Value", NutrientFormat),
               real("DRI_Max_Value", NutrientFormat), text("Notes", 80)},
              {index("MASTERKEY_NUTRIENT", {"MasterKey", "Nutrient"})}, "MASTERKEY_NUTRIENT",
              "DRI_Plan_Detail_DS", linkTo("DRI_Plan", "Key", "MasterKey")));

    // ---- Food group lists ----
    all.push_back(query("FGroup_Lookup", "canusda", {"select distinct Food_Group from canusda", ""},
                        {text("Food_Group", 35)}, "FGroup_DS", false));
    // The union combines the groups from the food table and from Favorites; like FGroup_Lookup, it
    // is created with live set to false.
    all.push_back(query("FavFGroup_lookup", "canusda",
                        {"select Food_Group from canusda", "union", "select Food_Group from Favorites", ""},
                        {text("Food_Group", 35)}, "FavFGroup_Lookup_DS", false));

    // ---- In-memory tables ----
    {
        // dxTotals columns come in this order: sortKey, meal, Grams_g with a default of 0.0, the
        // nutrients from Protein_g to Fat_Total_Lipids_g, then Atkins_Carbs and the percent
        // columns, then the remaining ranges and three calorie columns.
        Fields fields = join(
            {{integer("sortKey"), text("meal", 20)},
             {withDefault(nutrientField(Nutrient::Grams_g), 0.0)},
             block(Nutrient::Protein_g, Nutrient::Fat_Total_Lipids_g),
             {nutrientField(Nutrient::Atkins_Carbs), real("Protein_Percent", NutrientFormat),
              real("Carbohydrates_Percent", NutrientFormat), real("Fat_Total_Lipids_percent", NutrientFormat),
              nutrientField(Nutrient::Calories_kcal), nutrientField(Nutrient::Ash_g)},
             block(Nutrient::Cholesterol_mg, Nutrient::Aspartame_mg),
             block(Nutrient::Caffeine_mg, Nutrient::Sucrose_g),
             {real("Fat_Calories", NutrientFormat), real("Protein_Calories", NutrientFormat),
              real("Carbohydrate_Calories", NutrientFormat)}});
        // These labels are placed by position, counting sortKey as 0, meal as 1 and Grams_g as 2,
        // then the first block. Changing that block's enumeration range or the columns ahead of it
        // moves which columns receive them.
        fields[7].label = QStringLiteral("Protein %");
        fields[8].label = QStringLiteral("Carbohydrates %");
        // If Glycemic_Index falls inside one of these ranges, its column loses the nutrient
        // format; otherwise nothing changes.
        for (FieldDef& f : fields)
            if (f.name == nutrientName(Nutrient::Glycemic_Index)) f.displayFormat.clear();
        // Renaming runs before labelling, so the generated labels follow the in-memory spelling,
        // and the two explicit percent labels are kept.
        Component c = memTable("dxTotals", labelled(withMemoryCase(std::move(fields))), "DxTotals_DS");
        // The table is sorted on sortKey, with case ignored.
        c.sortedField = QStringLiteral("sortKey");
        c.sortCaseInsensitive = true;
        all.push_back(std::move(c));
    }
    {
        // Food_Code is text here, while the stored tables hold it as an integer. Caffeine_mg and
        // Atkins_Carbs are placed as single columns between the two nutrient blocks.
        Fields fields =
            join({{integer("Key"), text("Food_Group", 35), text("Food_Code", 10), text("Food", 255),
                   text("Source", 15), real("Amount", AmountFormat), text("Unit", 80)},
                  {withDefault(nutrientField(Nutrient::Grams_g), 0.0)},
                  block(Nutrient::Protein_g, Nutrient::Aspartame_mg),
                  {nutrientField(Nutrient::Caffeine_mg), nutrientField(Nutrient::Atkins_Carbs)},
                  block(Nutrient::Campesterol_mg, Nutrient::Sucrose_g)});
        all.push_back(memTable("dxSandR", labelled(withMemoryCase(std::move(fields))), "dxSandR_DS"));
    }
    // The copy buffers take the columns of the table they copy from when they are filled.
    all.push_back(memTable("dxMemCopy", {}, "dxMemCopy_DS"));
    all.push_back(memTable("dxMemFavs", {}, "dxMemFavs_DS"));
    all.push_back(memTable("dxExBuffer", {}, "dxExBuffer_DS"));
    return all;
}

} // namespace

// Linear, case-insensitive scan that returns the first match or -1. For example, "food" finds the
// "Food" column. storedOnly columns are not searched.
int Component::fieldIndex(const QString& column) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(column, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// Stored columns are the visible fields followed by storedOnly. Only the name, fields and indexes
// are copied into the definition.
db::TableDef Component::tableDef() const {
    db::TableDef def;
    def.name = tableName;
    def.fields = fields;
    def.fields.insert(def.fields.end(), storedOnly.begin(), storedOnly.end());
    def.indexes = indexes;
    return def;
}

const std::vector<Component>& components() {
    // build() runs on the first call only; the language makes that one-time start-up safe across
    // threads, and the returned references stay valid for the rest of the program.
    static const std::vector<Component> all = build();
    return all;
}

// The name must match exactly, including letter case, unlike fieldIndex(). Returns nullptr when no
// component has that name.
const Component* findComponent(const QString& name) {
    for (const Component& c : components())
        if (c.name == name) return &c;
    return nullptr;
}

const Component& component(const QString& name) {
    if (const Component* c = findComponent(name)) return *c;
    // For an unknown name this throws std::out_of_range, with the name in the message.
    throw std::out_of_range("no component " + name.toStdString());
}

// These report tables are not components, and the list is rebuilt on each call. rbTable, rbField
// and rbJoin have no indexes.
std::vector<db::TableDef> reportExplorerTables() {
    // A folder's and an item's name are 60 characters; the dictionary's names fit a table or a column name.
    return {
        {"rbFolder.ADT",
         {autoInc("FolderId"), text("Name", 60), integer("ParentId")},
         {index("FOLDERID_NAME_PID", {"FolderId", "Name", "ParentId"}), index("NAME", {"Name"})}},
        {"rbItem.ADT",
         {autoInc("ItemId"), integer("FolderId"), text("Name", 60), integer("Size"), integer("ItemType"),
          real("Modified"), real("Deleted"), blob("Template")},
         {index("FOLDERID", {"FolderId"}), index("NAME", {"Name"}), index("FOLDERID_NAME", {"FolderId", "Name"})}},
        {"rbTable.ADT", {text("TableName", 60), text("TableAlias", 60)}, {}},
        {"rbField.ADT",
         {text("TableName", 60), text("FieldName", 60), text("FieldAlias", 60), text("DataType", 60),
          boolean("Selectable"), boolean("Searchable"), boolean("Sortable"), boolean("AutoSearch"),
          boolean("Mandatory")},
         {}},
        {"rbJoin.ADT",
         {text("TableName1", 60), text("TableName2", 60), text("JoinType", 60), text("FieldNames1", 255),
          text("FieldNames2", 255), text("Operators", 255)},
         {}},
    };
}

// Component tables come first, in catalogue order, followed by the report tables.
std::vector<db::TableDef> storedTables() {
    std::vector<db::TableDef> tables;
    for (const Component& c : components())
        if (c.ownsTable()) tables.push_back(c.tableDef());
    for (db::TableDef& t : reportExplorerTables())
        tables.push_back(std::move(t));
    return tables;
}

// Removes every '/' and '-' and puts the component name in front; underscores stay. For example,
// ("PersonDB", "Province/State") gives "PersonDBProvinceState", and ("PersonDB", "Activity-Level")
// gives "PersonDBActivityLevel".
QString fieldObjectName(const QString& component, const QString& column) {
    QString name = column;
    name.remove(QLatin1Char('/')).remove(QLatin1Char('-'));
    return component + name;
}

} // namespace pelmo::schema
