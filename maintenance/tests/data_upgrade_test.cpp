/*
 * Tests the favorites runs of the data upgrade. Each test fills the data module's food table and
 * Favorites, runs DataUpgrade with a fixed clock, then checks the report lines, the counts and the
 * favorite rows, found again by their Amount. The fixture collects every log line in lines and
 * every post failure in failures, and an optional poll decides when a run is cancelled. TearDown
 * fails any test that leaves a dialog text unread.
 */
#include "maintenance/data_upgrade.h"

#include "datamodule/datamodule.h"
#include "platform/db/error.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/people.h"
#include "testsupport/test_program_folder.h"

#include <gtest/gtest.h>

using pelmo::maintenance::DataUpgrade;
using pelmo::maintenance::UpgradeCounts;
using pelmo::maintenance::UpgradeOptions;
using pelmo::maintenance::UpgradeRun;
using pelmo::ui::ScriptedDialogs;

namespace {

// A null QVariant, used for columns a test leaves empty.
const QVariant Null;

// One food's values for a food row or a favorite; code and group default to null.
struct Food {
    QString name;
    QVariant source;
    QVariant grams;
    QVariant protein;
    QVariant code = Null;
    QVariant group = Null;
};

class DataUpgradeTest : public ::testing::Test {
protected:
    // Ann and Bob exist and Ann is the current person, so the favorites view starts on Ann.
    void SetUp() override {
        for (const char* person : {"Ann", "Bob"}) {
            pelmo::test::addPerson(data, person);
        }
        data.PersonDB.locate("Person", "Ann");
    }
    void TearDown() override {
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    }

    // Adds a food-database row; Food_Code and Food_Group are written even when null.
    void addFood(const Food& food) {
        data.canusda.append();
        data.canusda.setValue("Food", food.name);
        data.canusda.setValue("Source", food.source);
        data.canusda.setValue("Grams_g", food.grams);
        data.canusda.setValue("Protein_g", food.protein);
        data.canusda.setValue("Food_Code", food.code);
        data.canusda.setValue("Food_Group", food.group);
        data.canusda.post();
    }
    // A favorite of `person`; its Amount tells it from the others.
    void addFavorite(const QString& person, const Food& food, double amount = 1) {
        data.Favorites.append();
        data.Favorites.setValue("Person", person);
        data.Favorites.setValue("Food", food.name);
        data.Favorites.setValue("Source", food.source);
        data.Favorites.setValue("Grams_g", food.grams);
        data.Favorites.setValue("Protein_g", food.protein);
        data.Favorites.setValue("Food_Code", food.code);
        data.Favorites.setValue("Amount", amount);
        data.Favorites.post();
    }
    // The favorite whose Amount is `amount`, made current among every person's.
    db::DataSet& favorite(double amount) {
        data.Favorites.cancelRange();
        EXPECT_TRUE(data.Favorites.locate("Amount", amount)) << amount;
        return data.Favorites;
    }
    // The fixed time makes the title line exact ("2026-Dec-14-,Mon 8:05 PM"). Without a poll the
    // run is never cancelled.
    UpgradeCounts run(UpgradeRun which, UpgradeOptions options = {}, DataUpgrade::Poll poll = {}) {
        lines.clear();
        DataUpgrade upgrade(
            data, [this](const QString& line) { lines << line; }, poll ? poll : [] { return false; },
            [this](const QString& message) { failures << message; });
        return upgrade.run(which, options, QDateTime(QDate(2026, 12, 14), QTime(20, 5)));
    }
    // The lines between the opening lines and the count lines.
    QStringList rowLines() const { return lines.mid(5, lines.size() - 5 - 4); }

    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule data;
    QStringList lines;
    QStringList failures;
};

// The food is 100 g and the favorite 50 g, so the ratio is 0.5: protein 10 becomes 5 and calcium
// 200 becomes 100.
TEST_F(DataUpgradeTest, AFavoriteTakesTheFoodsNutrientsAtItsOwnGramWeight) {
    addFood({"Test Oats", "USDA 28", 100, 10, 9001, "cereal"});
    data.canusda.locate("Food", "Test Oats");
    data.canusda.edit();
    data.canusda.setValue("Calcium_mg", 200);
    data.canusda.setValue("Glycemic_Index", 55);
    data.canusda.setValue("Carbohydrates_g", 60);
    data.canusda.setValue("Fibre_Total_Diet_g", 10);
    data.canusda.setValue("Vit_C_mg", Null);
    data.canusda.post();
    // Vit_C_mg, Unit and Amount are set on the favorite so the test can show which values survive
    // the run.
    addFavorite("Ann", {"test oats", "USDA sr18", 50, 99});
    data.Favorites.edit();
    data.Favorites.setValue("Vit_C_mg", 7);
    data.Favorites.setValue("Unit", "cup");
    data.Favorites.setValue("Amount", 0.5);
    data.Favorites.post();
    const int foods = data.canusda.recordCount();

    const UpgradeCounts counts = run(UpgradeRun::FavoritesByDescription);

    EXPECT_EQ(counts.processed, 1);
    EXPECT_EQ(counts.updated, 1);
    EXPECT_EQ(lines, QStringList({"Data Upgrade Error Report for Favorites  2026-Dec-14-,Mon 8:05 PM", " ",
                                  "*** Favorite Foods Update from Food DB *** ",
                                  "Total number of favorite foods to be updated: 1",
                                  QStringLiteral("Canusda food database record count is %1").arg(foods),
                                  "UPDATED FROM FOOD DATABASE: Ann USDA sr18 test oats", " ",
                                  "Total number of Favorites records processed: 1",
                                  "Total number of Favorites records updated: 1", "*** END OF REPORT ***"}));
    db::DataSet& f = favorite(0.5);
    EXPECT_DOUBLE_EQ(f.value("Protein_g").toDouble(), 5);
    EXPECT_DOUBLE_EQ(f.value("Calcium_mg").toDouble(), 100);
    // Glycemic_Index is copied as it is, not halved.
    EXPECT_DOUBLE_EQ(f.value("Glycemic_Index").toDouble(), 55) << "never scaled";
    // The favorite's 30 g carbohydrate less 5 g fibre gives 25, times 55 / 100.
    EXPECT_DOUBLE_EQ(f.value("Glycemic_Load").toDouble(), 25 * 55 / 100.0) << "worked out again at the post";
    // A null nutrient in the food replaces the favorite's 7 rather than being kept.
    EXPECT_TRUE(f.value("Vit_C_mg").isNull()) << "null in the food, null in the favorite";
    // The favorite keeps its own gram weight and unit; Source, Food_Code and Food_Group come from
    // the food, while a description run keeps the favorite's own spelling of the name.
    EXPECT_DOUBLE_EQ(f.value("Grams_g").toDouble(), 50);
    EXPECT_EQ(f.value("Unit").toString(), "cup");
    EXPECT_EQ(f.value("Source").toString(), "USDA 28");
    EXPECT_EQ(f.value("Food").toString(), "test oats");
    EXPECT_EQ(f.value("Food_Code").toInt(), 9001);
    EXPECT_EQ(f.value("Food_Group").toString(), "cereal");
}

// Sources are matched in any case and by prefix: "usda sr18", "USDA 20" and "Usd" all map to USDA
// 28, "cnf2007" to CNF2007b, and "Custom" to CUSTOM. A null source or a recipe source is
// unrecognised and leaves the row's protein at 9, so 5 of the 7 rows are updated.
TEST_F(DataUpgradeTest, EachSourceIsLookedUpInItsReleaseOrReportedAsUnrecognised) {
    addFood({"Oats", "USDA 28", 100, 1});
    addFood({"Oats", "CNF2007b", 100, 2});
    addFood({"Oats", "CUSTOM", 100, 3});
    const struct {
        QVariant source;
        const char* release; // nullptr: unrecognised
        double protein;
    } cases[] = {{"usda sr18", "USDA 28", 1}, {"USDA 20", "USDA 28", 1}, {"Usd", "USDA 28", 1},
                 {"cnf2007", "CNF2007b", 2},  {"Custom", "CUSTOM", 3},   {Null, nullptr, 9},
                 {"Recipe 14.6", nullptr, 9}};
    double amount = 1;
    for (const auto& c : cases)
        addFavorite("Ann", {"Oats", c.source, 100, 9}, amount++);

    const UpgradeCounts counts = run(UpgradeRun::FavoritesByDescription);

    EXPECT_EQ(counts.processed, 7);
    EXPECT_EQ(counts.updated, 5);
    amount = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toString().toStdString());
        db::DataSet& f = favorite(amount++);
        const QString line = (c.release ? "UPDATED FROM FOOD DATABASE: Ann "
                                        : "Unrecognizable \"Source\" field data. No update performed: Ann ") +
                             c.source.toString() + " Oats";
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();
        // An updated row's Source becomes the release name; an unrecognised one keeps what it had.
        EXPECT_EQ(f.value("Source"), c.release ? QVariant(QString::fromLatin1(c.release)) : c.source);
        EXPECT_DOUBLE_EQ(f.value("Protein_g").toDouble(), c.protein);
    }
}

// Both runs take protein 2: by description "Oats" matches the capital rows first, and by code all
// three share 7, so the lower key among the capital rows wins.
TEST_F(DataUpgradeTest, TheFoodTakenIsTheFirstInFoodOrder) {
    // Names compare as the food table orders them: capitals before small letters, then by key.
    addFood({"oats", "USDA 28", 100, 1, 7});
    addFood({"OATS", "USDA 28", 100, 2, 7});
    addFood({"OATS", "USDA 28", 100, 3, 7});
    addFavorite("Ann", {"Oats", "USDA 28", 100, 9}, 1);
    addFavorite("Ann", {"Oats", "USDA 28", 100, 9, 7}, 2);

    run(UpgradeRun::FavoritesByDescription);
    EXPECT_DOUBLE_EQ(favorite(1).value("Protein_g").toDouble(), 2);
    run(UpgradeRun::FavoritesByCode);
    EXPECT_DOUBLE_EQ(favorite(2).value("Protein_g").toDouble(), 2);
}

// A zero gram weight on the favorite or on the food is reported with the "ISNULL" wording, and the
// row keeps its protein of 4.
TEST_F(DataUpgradeTest, AGramWeightOfZeroOnEitherSideChangesNothingAndIsLogged) {
    addFood({"Oats", "USDA 28", 100, 10});
    addFood({"Weightless", "USDA 28", 0, 10});
    addFavorite("Ann", {"Oats", "USDA 28", 0, 4}, 1);
    addFavorite("Ann", {"Weightless", "USDA 28", 50, 4}, 2);
    dialogs.clearLog(); // the tables' own warnings about rows without grams

    const UpgradeCounts counts = run(UpgradeRun::FavoritesByDescription);

    EXPECT_EQ(counts.updated, 0);
    EXPECT_EQ(rowLines(), QStringList({"NO GRAMS IN FAVORITES (ISNULL). CANNOT UPDATE:  Ann USDA 28 Oats",
                                       "NO GRAMS IN FOOD DB (ISNULL). CANNOT UPDATE:  USDA 28 Weightless"}));
    EXPECT_DOUBLE_EQ(favorite(1).value("Protein_g").toDouble(), 4);
    EXPECT_DOUBLE_EQ(favorite(2).value("Protein_g").toDouble(), 4);
}

// The module's food view is filtered down to nothing, yet the run still finds Oats (50 g of 10 per
// 100 g gives 5), so it does not search that view.
TEST_F(DataUpgradeTest, AFoodIsFoundWhileTheFoodDatabaseShowsAnotherGroup) {
    addFood({"Oats", "USDA 28", 100, 10, Null, "cereal"});
    addFavorite("Ann", {"oats", "USDA 28", 50, 1});
    data.canusda.close();
    data.canusda.setSqlLine(1, "where (Food_Group = :fgroup)");
    data.canusda.setParam("fgroup", "no such group");
    data.canusda.open();
    ASSERT_TRUE(data.canusda.isEmpty());

    run(UpgradeRun::FavoritesByDescription);

    EXPECT_DOUBLE_EQ(favorite(1).value("Protein_g").toDouble(), 5);
}

// The food's capitalisation is taken only by a code run with the rename box ticked; a description
// run keeps "TEST OATS" even with the box ticked. The two runs also word their update lines
// differently.
TEST_F(DataUpgradeTest, OnlyACodeRunWithItsRenameBoxTickedTakesTheFoodsName) {
    addFood({"Test Oats", "USDA 28", 100, 10, 9001});
    const struct {
        UpgradeRun run;
        bool rename;
        const char* food;
    } cases[] = {{UpgradeRun::FavoritesByCode, true, "Test Oats"},
                 {UpgradeRun::FavoritesByCode, false, "TEST OATS"},
                 {UpgradeRun::FavoritesByDescription, true, "TEST OATS"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rename);
        // Each case starts from an empty Favorites table, so favorite(1) is always the row just
        // added.
        data.Favorites.cancelRange();
        while (!data.Favorites.isEmpty())
            data.Favorites.remove();
        addFavorite("Bob", {"TEST OATS", "usda", 50, 1, 9001});

        const UpgradeCounts counts = run(c.run, {c.rename, false});

        EXPECT_EQ(counts.updated, 1);
        EXPECT_EQ(favorite(1).value("Food").toString(), c.food);
        EXPECT_DOUBLE_EQ(favorite(1).value("Protein_g").toDouble(), 5);
        EXPECT_EQ(rowLines().value(0),
                  QString(c.run == UpgradeRun::FavoritesByCode ? "UPDATED FROM FOOD DB: " : "UPDATED FROM FOOD DATABASE: ") +
                      "Bob usda " + c.food);
    }
}

// The first favorite has no grams and is not found. It is still posted again, which works out
// Atkins_Carbs as 10 − 4 = 6 without showing the missing-grams box.
TEST_F(DataUpgradeTest, NotFoundFavoritesArePostedAsTheyAreWithoutABoxForTheirMissingGrams) {
    addFavorite("Ann", {"Nowhere", "USDA 28", Null, 2});
    data.Favorites.edit();
    data.Favorites.setValue("Carbohydrates_g", 10);
    data.Favorites.setValue("Fibre_Total_Diet_g", 4);
    data.Favorites.post();
    dialogs.clearLog(); // the box its own entry showed
    addFavorite("Ann", {"Nameless code", "USDA 28", 100, 2}, 2); // no code: looked up as code 0

    const UpgradeCounts counts = run(UpgradeRun::FavoritesByCode, {false, true});

    EXPECT_EQ(counts.processed, 2);
    EXPECT_EQ(counts.updated, 0);
    EXPECT_EQ(rowLines(), QStringList({"NOT FOUND and could not update: Ann USDA 28 Nowhere",
                                       "NOT FOUND and could not update: Ann USDA 28 Nameless code"}));
    EXPECT_DOUBLE_EQ(favorite(1).value("Atkins_Carbs").toDouble(), 6) << "posted again";
}

// A poll that always cancels still lets the row in hand finish, so Ann's row is updated but
// counted as not processed, and Bob's row keeps its protein of 1.
TEST_F(DataUpgradeTest, CancelTakesEffectAfterTheRowInHand) {
    addFood({"Oats", "USDA 28", 100, 10});
    addFavorite("Ann", {"Oats", "USDA 28", 50, 1}, 1);
    addFavorite("Bob", {"Oats", "USDA 28", 50, 1}, 2);

    const UpgradeCounts counts = run(UpgradeRun::FavoritesByDescription, {}, [] { return true; });

    EXPECT_EQ(counts.processed, 0);
    EXPECT_EQ(counts.updated, 1);
    EXPECT_EQ(lines.mid(5), QStringList({"UPDATED FROM FOOD DATABASE: Ann USDA 28 Oats",
                                         " ****  UPDATE INCOMPLETE! JOB WAS CANCELLED ****", " ",
                                         "Total number of Favorites records processed: 0",
                                         "Total number of Favorites records updated: 1", "*** END OF REPORT ***"}));
    EXPECT_DOUBLE_EQ(favorite(1).value("Protein_g").toDouble(), 5) << "posted rows stay";
    EXPECT_DOUBLE_EQ(favorite(2).value("Protein_g").toDouble(), 1);
}

TEST_F(DataUpgradeTest, AFailedPostStopsTheWalkKeepingTheRowsPostedBefore) {
    addFood({"Oats", "USDA 28", 100, 10});
    addFood({"Rye", "USDA 28", 100, 10});
    addFavorite("Ann", {"Oats", "USDA 28", 50, 1}, 1);
    addFavorite("Ann", {"Rye", "USDA 28", 50, 1}, 2);
    addFavorite("Bob", {"Oats", "USDA 28", 50, 1}, 3);
    // The post of Rye throws; the failure is said once, and the report ends that walk on Rye.
    const db::Subscription refuse = data.Favorites.on.beforePost.subscribe([](db::DataSet& row) {
        if (row.value("Food").toString() == "Rye") throw db::Error("disk full");
    });

    const UpgradeCounts counts = run(UpgradeRun::FavoritesByDescription);

    EXPECT_EQ(counts.processed, 1);
    EXPECT_EQ(counts.updated, 1);
    EXPECT_EQ(failures, QStringList({"ERROR Could not update food to the favorites table"}));
    EXPECT_EQ(rowLines(), QStringList({"UPDATED FROM FOOD DATABASE: Ann USDA 28 Oats",
                                       "ABNORMAL TERMINATION: ERROR CANNOT POST: Ann USDA 28 Rye"}));
    // Oats for Ann was posted before the failure and stays at 5; Bob's Oats comes after Rye and is
    // never reached.
    EXPECT_DOUBLE_EQ(favorite(1).value("Protein_g").toDouble(), 5);
    EXPECT_DOUBLE_EQ(favorite(2).value("Protein_g").toDouble(), 1);
    EXPECT_DOUBLE_EQ(favorite(3).value("Protein_g").toDouble(), 1) << "not reached";
}

// Whichever rows the run walked, it ends with Favorites on the person-then-food index, limited to
// the current person Bob, with controls enabled again.
TEST_F(DataUpgradeTest, TheEndPutsTheFavoritesBackOnTheCurrentPersonInNameOrder) {
    addFavorite("Ann", {"Oats", "USDA 28", 50, 1}, 1);
    addFavorite("Bob", {"Oats", "USDA 28", 50, 1}, 2);
    data.PersonDB.locate("Person", "Bob");

    run(UpgradeRun::FavoritesByCode);

    EXPECT_EQ(data.Favorites.indexName(), "PERSONNAME_FOOD");
    EXPECT_EQ(data.Favorites.recordCount(), 1);
    EXPECT_EQ(data.Favorites.value("Person").toString(), "Bob");
    EXPECT_FALSE(data.Favorites.controlsDisabled());
}

} // namespace
