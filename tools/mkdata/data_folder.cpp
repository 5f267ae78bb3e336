/*
 * Builds a new data folder from the reference files: every source file is read first, then each
 * schema table is created in a temporary folder beside the target, filled inside one database
 * transaction, joined by the login file, and renamed into place. Filler opens one table of the
 * schema and appends rows to it; the plan fill functions pair a master Filler with a detail
 * Filler, keying detail rows to the master row's auto-increment key. Failures throw
 * std::runtime_error, and the temporary folder is removed as the exception unwinds.
 */
#include "data_folder.h"
#include "datamodule/datamodule.h"
#include "datamodule/food_sources.h"
#include "nutrition/derived.h"
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "reference_plans.h"
#include "report_tables.h"
#include "schema/columns.h"
#include "schema/nutrients.h"
#include "schema/schema.h"
#include "sr28.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <stdexcept>

namespace pelmo::mkdata {

namespace {

[[noreturn]] void fail(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

// An empty optional becomes a null QVariant, so the column is stored as null rather than zero.
QVariant orNull(const std::optional<double>& v) {
    return v ? QVariant(*v) : QVariant();
}

// A table of the new folder, opened with the schema's field objects.
class Filler {
public:
    // The schema's component definition supplies both the table name and the field objects before
    // the table opens.
    Filler(db::Connection& connection, const QString& componentName)
        : def_(schema::component(componentName)), table_(connection, componentName) {
        table_.setTableName(def_.tableName);
        table_.setFieldDefs(def_.fields);
        table_.open();
        table_.disableControls(); // controls idle while the rows go in
    }
    // Controls are turned back on even when a fill throws, since the destructor runs during
    // unwinding.
    ~Filler() { table_.enableControls(); }
    Filler(const Filler&) = delete;
    Filler& operator=(const Filler&) = delete;

    db::Table& table() { return table_; }
    db::Field& field(const QString& name) { return table_.fieldByName(name); }

    // Appends one row; returns its key (the auto-increment column, where there is one).
    int add(std::initializer_list<std::pair<QLatin1String, QVariant>> values) {
        table_.append();
        for (const auto& [name, value] : values)
            field(name).setValue(value);
        table_.post();
        // The key is read after post; a table with no AutoInc column gives 0.
        return keyField() ? keyField()->asInteger() : 0;
    }

private:
    // A linear search over the fields on each call; the first AutoInc field found is taken as the
    // key.
    db::Field* keyField() {
        for (int i = 0; i < table_.fieldCount(); ++i)
            if (table_.field(i).type() == db::FieldType::AutoInc) return &table_.field(i);
        return nullptr;
    }

    const schema::Component& def_;
    db::Table table_;
};

void fillFoods(db::Connection& connection, const std::vector<Sr28Food>& foods) {
    Filler filler(connection, QStringLiteral("canusda"));
    // Looked up once, before the loop over foods, in nutrientBlock() order so that pointer i goes
    // with row slot i below.
    std::vector<db::Field*> nutrientFields;
    for (const NutrientInfo& info : nutrientBlock())
        nutrientFields.push_back(&filler.field(QString::fromLatin1(info.name)));
    db::Field& group = filler.field(col::Food_Group);
    db::Field& code = filler.field(col::Food_Code);
    db::Field& name = filler.field(col::Food);
    db::Field& source = filler.field(col::Source);
    db::Field& amount = filler.field(col::Amount);
    db::Field& unit = filler.field(col::Unit);
    const QString usda = QString::fromLatin1(UsdaSource);

    std::array<std::optional<double>, NutrientCount> row;
    for (const Sr28Food& food : foods) {
        // A food's row holds the values of its first household measure, or of 100 grams.
        const double grams = food.measure ? food.measure->grams : 100.0;
        for (int i = 0; i < NutrientCount; ++i) {
            const double per100g = food.per100g[size_t(i)];
            // Scales each per-100 g value to the stored amount: 20 mg per 100 g with a 30 g
            // measure stores 20 × 30 / 100 = 6 mg; a NaN becomes null.
            row[size_t(i)] =
                std::isnan(per100g) ? std::nullopt : std::optional<double>(per100g * grams / 100.0);
        }
        // The Grams slot holds the measure's weight itself, replacing whatever was scaled into it.
        row[size_t(Nutrient::Grams_g)] = grams;
        // Computed from the already scaled row, so the derived values describe the same amount as
        // the stored ones.
        const nutrition::DerivedNutrients derived =
            nutrition::deriveNutrients([&](Nutrient n) { return row[size_t(n)]; });
        row[size_t(Nutrient::Glycemic_Load)] = derived.glycemicLoad;
        row[size_t(Nutrient::Atkins_Carbs)] = derived.atkinsCarbs;
        row[size_t(Nutrient::Pot_Renal_Acid_Load)] = derived.potRenalAcidLoad;

        // Rows go in through the table rather than add(), since the nutrient fields are set
        // through the pointers gathered above.
        filler.table().append();
        // Stored as the food table's own events store them: group and unit in lower case; the
        // names too, since the simple find matches them in lower case.
        group.setValue(lowerCaseLetters(food.group));
        code.setValue(food.ndb);
        name.setValue(lowerCaseLetters(food.description));
        source.setValue(usda);
        // With no household measure, the row is 100 of the unit "grams".
        amount.setValue(food.measure ? food.measure->amount : 100.0);
        unit.setValue(lowerCaseLetters(food.measure ? food.measure->text : QStringLiteral("grams")));
        for (int i = 0; i < NutrientCount; ++i)
            nutrientFields[size_t(i)]->setValue(orNull(row[size_t(i)]));
        filler.table().post();
    }
}

void fillDriPlans(db::Connection& connection, const std::vector<DriPlan>& plans) {
    Filler plan(connection, QStringLiteral("DRI_Plan"));
    Filler detail(connection, QStringLiteral("DRI_Plan_Detail"));
    for (const DriPlan& p : plans) {
        // Each plan's key from add() links its detail rows through MasterKey.
        const int key = plan.add({
            {col::Sort_Order, p.sortOrder},
            {col::Country, QStringLiteral("USA/Canada")},
            {col::Plan_Name, QStringLiteral("Dietary Reference Intakes")},
            {col::Gender, p.gender},
            {col::Category, p.category},
            {col::From_Age, p.fromAge},
            {col::To_Age, p.toAge},
            {col::Notes,
             QStringLiteral("Dietary Reference Intakes of the Food and Nutrition Board (National "
                            "Academies), as tabled by the U.S. National Agricultural Library (2020). "
                            "Value: the RDA, or the AI where there is no RDA. Maximum: the UL.")},
        });
        for (const PlanValue& v : p.values)
            detail.add({{col::MasterKey, key},
                        {col::Nutrient, v.nutrient},
                        {col::DRI_Value, orNull(v.value)},
                        {col::DRI_Max_Value, orNull(v.maximum)},
                        {col::Notes, v.notes}});
    }
}

void fillDailyValues(db::Connection& connection, const std::vector<PlanValue>& values) {
    Filler plan(connection, QStringLiteral("DailyValue"));
    Filler detail(connection, QStringLiteral("DailyValueDetail"));
    // A single DailyValue plan holds every value read.
    const int key = plan.add(
        {{col::Description, QStringLiteral("U.S. Daily Values, adults and children 4 years and older")},
         {col::Notes, QStringLiteral("FDA food labels, 21 CFR 101.9 (2016)")}});
    for (const PlanValue& v : values)
        detail.add({{col::MasterKey, key},
                    {col::Nutrient, v.nutrient},
                    {col::DailyValue, orNull(v.value)},
                    {col::Notes, v.notes}});
}

void fillMealNames(db::Connection& connection) {
    Filler meals(connection, QStringLiteral("MealName"));
    for (const char* meal : {"1 Breakfast", "2 Lunch", "3 Dinner", "4 Snack"})
        meals.add({{col::Meal, QString::fromLatin1(meal)}});
}

} // namespace

QString defaultReferenceFolder() {
    return QStringLiteral(PELMO_REFERENCE_DIR);
}

void buildDataFolder(const QString& folder, const BuildOptions& options) {
    // Made absolute and cleaned, so the checks, the work folder beside it and the final rename all
    // use one path.
    const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QDir targetDir(target);
    // An existing empty folder is accepted and removed just before the rename; a file or a folder
    // with entries stops the build.
    if (QFileInfo(target).isFile() || (targetDir.exists() && !targetDir.isEmpty()))
        fail(QStringLiteral("%1 already exists; a data folder is never overwritten").arg(target));
    // Everything is read before anything is written, so that a bad source file leaves no trace.
    const QDir reference(options.referenceFolder);
    // small passes 2, two foods per food group as BuildOptions describes; otherwise 0.
    const std::vector<Sr28Food> foods = readSr28(reference.filePath("usda-sr28"), options.small ? 2 : 0);
    const std::vector<DriPlan> driPlans = readDriPlans(reference.filePath("dri/dris.csv"));
    const std::vector<PlanValue> dailyValues = readDailyValues(reference.filePath("dri/daily-values.csv"));
    const QString loginFile = reference.filePath(QString::fromLatin1(DataModule::LoginFile));
    if (!QFileInfo(loginFile).isFile()) fail(QStringLiteral("Cannot read %1").arg(loginFile));

    const QFileInfo targetInfo(target);
    if (!QDir().mkpath(targetInfo.absolutePath()))
        fail(QStringLiteral("Cannot create %1").arg(targetInfo.absolutePath()));
    // Created in the target's parent folder, so the final step is a rename within that folder;
    // QTemporaryDir replaces XXXXXX with a unique suffix.
    QTemporaryDir work(targetInfo.absolutePath() + u'/' + targetInfo.fileName() +
                       QStringLiteral(".building-XXXXXX"));
    if (!work.isValid()) fail(QStringLiteral("Cannot create a folder beside %1").arg(target));
    try {
        // Every stored table of the schema is created before the connection opens the folder.
        for (const db::TableDef& table : schema::storedTables())
            db::Connection::createTable(work.path(), table);
        db::Connection connection(work.path());
        connection.connect();
        // One transaction for the whole folder: the fillers' batches end without committing, and
        // a write or the commit that fails reaches the catch below.
        db::Transaction filled(connection);
        fillFoods(connection, foods);
        fillDriPlans(connection, driPlans);
        fillDailyValues(connection, dailyValues);
        fillMealNames(connection);
        if (options.reports) fillReportTables(connection);
        filled.commit();
    } catch (const db::Error& e) {
        fail(e.message());
    }
    if (!QFile::copy(loginFile, QDir(work.path()).filePath(QString::fromLatin1(DataModule::LoginFile))))
        fail(QStringLiteral("Cannot copy %1").arg(loginFile));

    // Only an empty folder can reach this point, as checked at the start; removing it frees the
    // name for the rename.
    if (targetDir.exists() && !QDir().rmdir(target))
        fail(QStringLiteral("Cannot replace the empty folder %1").arg(target));
    if (!QDir().rename(work.path(), target))
        fail(QStringLiteral("Cannot move the new data folder to %1").arg(target));
    // The folder now lives at target, and turning off auto-removal keeps the destructor from
    // acting on the moved folder.
    work.setAutoRemove(false);
    // The work folder was private while it was built.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

} // namespace pelmo::mkdata
