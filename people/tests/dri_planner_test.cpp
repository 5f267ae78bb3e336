/*
 * Tests the DRI planner: writing a plan's nutrient rows into a person's goal columns, building a
 * plan from a person's goals, the sorted nutrient name list, copying and pasting plan rows,
 * resetting grid layouts, and opening the planner modally from the people window. The fixture adds
 * people and plans through dm's datasets and reads goals back as text, with "null" for an empty
 * field. whilePlannerOpen queues a zero-delay timer before the call that opens the modal planner,
 * so the test body runs inside the planner's own event loop and then closes it. A second fixture
 * repeats a layout check only on a 1024 x 768 screen.
 */
#include "people/dri_ops.h"
#include "people/dri_planner.h"
#include "people/pages/goals_page.h"
#include "people/people_window.h"
#include "people/tests/people_fixture.h"
#include "platform/db/error.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/grid_view.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/program_folder.h"
#include "testsupport/child.h"
#include "testsupport/screen_reach.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

using namespace pelmo::people;

namespace {

using pelmo::test::child;

using Values = std::vector<std::pair<const char*, QVariant>>;

class DRIPlannerTest : public pelmo::people::test::PeopleWindowFixture {
protected:
    // Adds the person through the base fixture, then edits that current record, sets each column
    // and posts it, so the goals are stored before any test reads them.
    void addPerson(const QString& name, const Values& values) {
        PeopleFixture::addPerson(name);
        dm->PersonDB.edit();
        for (const auto& [column, value] : values)
            dm->PersonDB.setValue(QString::fromLatin1(column), value);
        dm->PersonDB.post();
    }
    // A plan with nutrient rows (a null value stays empty); it becomes the current plan.
    qint64 addPlan(const QString& name, std::initializer_list<std::pair<const char*, QVariant>> rows) {
        // The plan is posted first so that it is the current plan while its detail rows are
        // inserted; its key is read at the end, while it is still current.
        dm->DRI_Plan.insert();
        dm->DRI_Plan.setValue("Plan_Name", name);
        dm->DRI_Plan.post();
        for (const auto& [nutrient, value] : rows) {
            dm->DRI_Plan_Detail.insert();
            dm->DRI_Plan_Detail.setValue("Nutrient", QString::fromLatin1(nutrient));
            // A null value is not set at all, so DRI_Value stays empty; the first test relies on
            // such a row writing 0 into the goal.
            if (!value.isNull()) dm->DRI_Plan_Detail.setValue("DRI_Value", value);
            dm->DRI_Plan_Detail.post();
        }
        return dm->DRI_Plan.value("Key").toLongLong();
    }
    // ASSERT_TRUE inside a void helper returns only from the helper, so a test whose locate fails
    // goes on with whatever plan was current.
    void gotoPlan(qint64 key) { ASSERT_TRUE(dm->DRI_Plan.locate("Key", key)); }
    // A goal as text, "null" for none.
    QString goal(const char* column) {
        const db::Field& f = dm->PersonDB.fieldByName(QString::fromLatin1(column));
        // Mapping null to "null" lets an expectation tell an empty goal apart from a goal of 0.
        return f.isNull() ? QStringLiteral("null") : f.asString();
    }
    // The current plan's nutrient rows as "name=value", in index order.
    QStringList planRows() {
        QStringList out;
        // Walking from first to eof moves the detail cursor and leaves it past the last row.
        for (dm->DRI_Plan_Detail.first(); !dm->DRI_Plan_Detail.eof(); dm->DRI_Plan_Detail.next())
            out << dm->DRI_Plan_Detail.value("Nutrient").toString() + "=" +
                       dm->DRI_Plan_Detail.value("DRI_Value").toString();
        return out;
    }

    // Runs `inside` on the planner once it is shown modally; false when it never opened.
    bool whilePlannerOpen(const std::function<void()>& open,
                          const std::function<void(DriPlannerWindow&)>& inside) {
        bool opened = false;
        // The timer is queued before open() so it fires from inside the modal loop that open()
        // starts, when the planner is the active modal widget; with no modal planner showing, the
        // callback returns at once and opened stays false.
        QTimer::singleShot(0, [&] {
            auto* planner = qobject_cast<DriPlannerWindow*>(QApplication::activeModalWidget());
            if (!planner) return;
            opened = true;
            // While it is open, exactly one planner is registered with dm.
            EXPECT_EQ(dm->windows.driPlanner.size(), 1u);
            inside(*planner);
            // Rejecting ends the modal loop so that open() returns; a body that already closed the
            // planner is left as it is.
            if (planner->isVisible()) planner->reject();
        });
        open();
        // When open() returned without a modal loop, this is where the queued timer fires and
        // finds no planner.
        QApplication::processEvents();
        // Once the planner has closed, dm no longer holds a planner.
        EXPECT_FALSE(dm->windows.driPlanner);
        return opened;
    }

    // Shared goals: four calorie and macro columns that no plan touches, and ash, cholesterol,
    // vitamin C and zinc, which a plan may replace or clear.
    const Values goals{{"Calories_kcal", 2000.0}, {"Protein_g", 100.0}, {"Fat_Total_Lipids_g", 60.0},
                       {"Carbohydrates_g", 250.0}, {"Ash_g", 5.0},      {"Cholesterol_mg", 300.0},
                       {"Vit_C_mg", 90.0},        {"Zinc_mg", 11.0}};
};

// Each case adds a fresh person with the same goals and applies one plan. With clearFirst every
// goal except the calories and macros is emptied before the rows are written, so Ash_g and
// Cholesterol_mg end null; without it they keep 5 and 300. The row "zinc_MG" still reaches
// Zinc_mg, and of the two Calcium_mg rows the later one, 1200, wins.
TEST_F(DRIPlannerTest, UpdateGoalsWritesThePlanIntoTheGoalColumnsOnly) {
    addPerson("Alice", goals);
    const qint64 full = addPlan("Full", {{"Vit_C_mg", 75.0},
                                         {"zinc_MG", QVariant()},   // an empty value writes 0
                                         {"Calcium_mg", 800.0},
                                         {"Calcium_mg", 1200.0},   // the later row wins
                                         {"Person", 1.0},          // not goals: passed over
                                         {"Sex", 2.0},
                                         {"Key", 3.0},
                                         {"Grams_g", 4.0},
                                         {"Glycemic_Index", 5.0}, // no goal of a person
                                         {"", 6.0}});
    // The empty plan shows clearFirst on its own: cleared, every non-macro goal goes null; kept,
    // each goal stays as it was and Calcium_mg stays null because the person never had it.
    const qint64 empty = addPlan("Empty", {});
    const struct {
        const char* name;
        qint64 plan;
        bool clearFirst;
        const char *ash, *vitC, *zinc, *calcium;
    } cases[] = {
        {"cleared first", full, true, "null", "75", "0", "1200"},
        {"kept", full, false, "5", "75", "0", "1200"},
        {"no rows, cleared first", empty, true, "null", "null", "null", "null"},
        {"no rows, kept", empty, false, "5", "90", "11", "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own person, so the Person column check below shows that the plan's
        // Person row did not overwrite the name.
        addPerson(QString::fromLatin1(c.name).replace(',', ' '), goals);
        gotoPlan(c.plan);
        // Sex is read before the plan is applied so the later check shows that the plan's Sex row
        // left it unchanged.
        const QString sex = goal("Sex");
        EXPECT_TRUE(applyPlanToGoals(dm->PersonDB, dm->DRI_Plan_Detail, c.clearFirst));
        // applyPlanToGoals posts the person itself and leaves no edit open.
        EXPECT_FALSE(dm->PersonDB.editing());
        for (const auto& [column, value] : {std::pair{"Ash_g", c.ash}, std::pair{"Vit_C_mg", c.vitC},
                                           std::pair{"Zinc_mg", c.zinc}, std::pair{"Calcium_mg", c.calcium}})
            EXPECT_EQ(goal(column), QString::fromLatin1(value)) << column;
        EXPECT_EQ(goal("Cholesterol_mg"), c.clearFirst ? "null" : "300");
        for (const auto& [column, value] : {std::pair{"Calories_kcal", "2000"}, std::pair{"Protein_g", "100"},
                                           std::pair{"Fat_Total_Lipids_g", "60"},
                                           std::pair{"Carbohydrates_g", "250"}})
            EXPECT_EQ(goal(column), value) << column;
        EXPECT_EQ(goal("Person"), QString::fromLatin1(c.name).replace(',', ' '));
        EXPECT_EQ(goal("Sex"), sex);
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
}

// A beforePost handler that throws makes the post fail: applyPlanToGoals returns false, no edit
// stays open, the goals 90 and 5 survive although clearFirst was set, and one error dialog is
// shown.
TEST_F(DRIPlannerTest, AFailingPostOfThePersonLeavesTheGoalsAsTheyWere) {
    addPerson("Alice", goals);
    addPlan("Full", {{"Vit_C_mg", 75.0}});
    const db::Subscription failing =
        dm->PersonDB.on.beforePost.subscribe([](db::DataSet&) { throw db::Error("The disk is full"); });
    EXPECT_FALSE(applyPlanToGoals(dm->PersonDB, dm->DRI_Plan_Detail, true));
    EXPECT_FALSE(dm->PersonDB.editing());
    EXPECT_EQ(goal("Vit_C_mg"), "90");
    EXPECT_EQ(goal("Ash_g"), "5");
    EXPECT_TRUE(dialogs.texts().contains("Error trying to post to the Persondb."));
}

// makePlanFromGoals builds a plan from the current person. Plan_Name is the person's name followed
// by a stamp of now; Gender turns Unknown into Male and both pregnancy states into Female with
// Category set; both ages take the passed text; only the goals outside the calories and macros
// become rows.
TEST_F(DRIPlannerTest, APlanMadeFromGoalsHoldsEveryGoalButTheCaloriesAndMacros) {
    const QDateTime now(QDate(2024, 3, 5), QTime(10, 20, 7));
    const struct {
        const char* sex;
        const char* gender;
        const char* category; // null: none
    } cases[] = {{"Male", "Male", nullptr},
                 {"Unknown", "Male", nullptr},
                 {"Female", "Female", nullptr},
                 {"Pregnant", "Female", "Pregnant"},
                 {"Breastfeeding", "Female", "Breastfeeding"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sex);
        addPerson(QString::fromLatin1(c.sex) + " Person",
                  {{"Sex", c.sex}, {"Calories_kcal", 2000.0}, {"Protein_g", 100.0}, {"Fat_Total_Lipids_g", 60.0},
                   {"Carbohydrates_g", 250.0}, {"Ash_g", 5.0}, {"Vit_C_mg", 90.0}});
        const std::optional<qint64> key = makePlanFromGoals(*dm, "Age - Years: 34", now);
        ASSERT_TRUE(key);
        gotoPlan(*key);
        // "mm" after the day is the month.
        EXPECT_EQ(dm->DRI_Plan.value("Plan_Name").toString(), QString::fromLatin1(c.sex) + " Person 2024Mar05 0307");
        EXPECT_EQ(dm->DRI_Plan.value("Gender").toString(), QString::fromLatin1(c.gender));
        const db::Field& category = dm->DRI_Plan.fieldByName("Category");
        EXPECT_EQ(category.isNull() ? QString("null") : category.asString(),
                  c.category ? QString::fromLatin1(c.category) : QString("null"));
        EXPECT_EQ(dm->DRI_Plan.value("From_Age").toString(), "Age - Years: 34");
        EXPECT_EQ(dm->DRI_Plan.value("To_Age").toString(), "Age - Years: 34");
        // The rows come back sorted by nutrient, and the four calorie and macro goals the person
        // has are left out.
        EXPECT_EQ(planRows(), (QStringList{"Ash_g=5", "Vit_C_mg=90"}));
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
}

// The 149 names run sorted from Alanine_g to Zinc_mg, leave out the calories, macros, Grams_g and
// Glycemic_Index, and each one names a PersonDB column.
TEST_F(DRIPlannerTest, TheNutrientListOffersEveryGoalButTheCaloriesAndMacrosSorted) {
    const QStringList names = driNutrientNames();
    EXPECT_EQ(names.size(), 149);
    EXPECT_EQ(names.front(), "Alanine_g");
    EXPECT_EQ(names.back(), "Zinc_mg");
    for (const char* left : {"Calories_kcal", "Protein_g", "Fat_Total_Lipids_g", "Carbohydrates_g", "Grams_g",
                             "Glycemic_Index"})
        EXPECT_FALSE(names.contains(QString::fromLatin1(left))) << left;
    for (const QString& name : names)
        EXPECT_TRUE(dm->PersonDB.findField(name)) << name.toStdString();
}

TEST_F(DRIPlannerTest, CopiedRowsPasteIntoAnotherPlanAndBackIntoTheirOwn) {
    const qint64 from = addPlan("AAA From", {{"Iron_mg", 8.0}, {"Zinc_mg", 11.0}, {"Vit_C_mg", 90.0}, {"Ash_g", 1.0}});
    const qint64 to = addPlan("AAB To", {{"Calcium_mg", 1000.0}});
    DriPlannerWindow planner(*dm, {});
    planner.show();
    gotoPlan(from);
    // prepareNutrientMenu sets whether Paste1 is enabled, so it is called after each change of
    // plan before that state is checked.
    planner.prepareNutrientMenu();
    EXPECT_FALSE(child<QAction>(planner, "Paste1")->isEnabled()) << "nothing copied yet";

    grid::GridView& rows = *child<grid::GridView>(planner, "DRIPlanDetailView");
    // With nothing selected, copying only shows the message below and copies nothing.
    rows.clearSelection();
    child<QAction>(planner, "CopySelected1")->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{"There are no rows selected. You must select at least one row to copy... "
                                           "Try again."});
    // Picked out of order; copied in the order the grid shows them.
    for (int p : {2, 0, 1})
        rows.selectPosition(p);
    child<QAction>(planner, "CopySelected1")->trigger();
    EXPECT_EQ(planner.DRICopy().recordCount(), 3);

    gotoPlan(to);
    planner.prepareNutrientMenu();
    ASSERT_TRUE(child<QAction>(planner, "Paste1")->isEnabled());
    child<QAction>(planner, "Paste1")->trigger();
    // Pasted rows join the plan's Calcium_mg row, and the grid lists all four sorted.
    EXPECT_EQ(planRows(), (QStringList{"Ash_g=1", "Calcium_mg=1000", "Iron_mg=8", "Vit_C_mg=90"}));

    gotoPlan(from);
    // Paste1 still works without another prepareNutrientMenu call; pasting into the source plan
    // duplicates the three copied rows next to their originals.
    child<QAction>(planner, "Paste1")->trigger();
    EXPECT_EQ(planRows(), (QStringList{"Ash_g=1", "Ash_g=1", "Iron_mg=8", "Iron_mg=8", "Vit_C_mg=90", "Vit_C_mg=90",
                                       "Zinc_mg=11"}));
    // The log is cleared so that only dialogs raised while closing are checked.
    dialogs.clearLog();
    planner.close();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
}

// Each pass removes both layout files, triggers one grid's reset and answers Yes. The planner
// closes, and only the other grid's file is written: ResetGrid1 leaves DRIPlanDet146.ini only,
// ResetGrid2 leaves DRIPlan146.ini only.
TEST_F(DRIPlannerTest, ResetGridOnOneGridStillStoresTheOthersLayout) {
    for (const char* reset : {"ResetGrid1", "ResetGrid2"}) {
        for (const char* file : {"DRIPlan146.ini", "DRIPlanDet146.ini"})
            QFile::remove(folder->filePath(file));
        DriPlannerWindow planner(*dm, {});
        planner.show();
        dialogs.answerYes();
        child<QAction>(planner, reset)->trigger();
        EXPECT_FALSE(planner.isVisible());
        const bool planReset = QLatin1String(reset) == QLatin1String("ResetGrid1");
        EXPECT_EQ(QFile::exists(folder->filePath("DRIPlan146.ini")), !planReset);
        EXPECT_EQ(QFile::exists(folder->filePath("DRIPlanDet146.ini")), planReset);
    }
}

// The pick button on the goals tab opens the planner over the current person. Answering No to the
// confirmation keeps the planner open and the goals unchanged; answering Yes with the check box
// cleared writes the plan's Vit_C_mg of 75 and keeps Ash_g at 5, which the plan lacks.
TEST_F(DRIPlannerTest, PickDRIDefaultsUpdatesTheGoalsOfThePersonOnTheGoalsTab) {
    addPerson("Alice", goals);
    const qint64 plan = addPlan("AAA First", {{"Vit_C_mg", 75.0}});
    PeopleWindow people(*dm, PeopleWindowHost{});
    people.show();
    child<QTabWidget>(people, "cxPageControl1")->setCurrentWidget(child<QWidget>(people, "cxTabSheet8"));
    auto* pick = child<QPushButton>(*child<pelmo::people::GoalsPage>(people, "GoalsPage"), "cxButton16");
    ASSERT_TRUE(pick->isEnabled());

    // No to the question keeps the planner open and the goals as they are.
    EXPECT_TRUE(whilePlannerOpen(
        [&] { pick->click(); },
        [&](DriPlannerWindow& planner) {
            // Opened from the goals tab, the planner shows Panel4 with the check box ticked and
            // the first plan of its grid current.
            EXPECT_TRUE(child<QWidget>(planner, "Panel4")->isVisible());
            EXPECT_TRUE(child<QCheckBox>(planner, "cxCheckBox1")->isChecked());
            EXPECT_EQ(dm->DRI_Plan.value("Key").toLongLong(), plan) << "the grid's first plan";
            EXPECT_EQ(child<QLabel>(planner, "Label1")->text(), "AAA First     to ");
            // Label6 is built from the people window's year and month labels.
            EXPECT_EQ(child<QLabel>(planner, "Label6")->text(),
                      "Yrs: " + pelmo::people::test::personalInfoLabel(people, "cxLabel3")->text() +
                          " Mths: " + pelmo::people::test::personalInfoLabel(people, "cxLabel4")->text());
            dialogs.answerNo();
            child<QPushButton>(planner, "cxButton1")->click();
            EXPECT_TRUE(planner.isVisible());
            // No shows "Cancelled..." and leaves both the planner and the goals as they were.
            EXPECT_EQ(dialogs.texts().last(), "Cancelled...");
        }));
    EXPECT_EQ(goal("Vit_C_mg"), "90");

    EXPECT_TRUE(whilePlannerOpen(
        [&] { pick->click(); },
        [&](DriPlannerWindow& planner) {
            child<QCheckBox>(planner, "cxCheckBox1")->setChecked(false);
            dialogs.clearLog();
            dialogs.answerYes();
            child<QPushButton>(planner, "cxButton1")->click();
            // Yes applies the plan and closes the planner, after one confirmation naming the
            // person.
            EXPECT_FALSE(planner.isVisible());
            EXPECT_EQ(dialogs.texts(),
                      QStringList{"Running this command will replace any nutrient goals\rfor Alice\rwith "
                                  "DRI Values that are found in the selected plan. \rNutrients not found "
                                  "in the chosen DRI plan will not be affected.\r\rDo you wish to "
                                  "continue?"});
        }));
    EXPECT_EQ(goal("Vit_C_mg"), "75");
    EXPECT_EQ(goal("Ash_g"), "5");
    people.close();
}

// With an edit pending, OpenDRIPlanner1 first asks whether to save. No keeps the edit and opens
// the planner without Panel4; Yes with a failing post shows an error and the planner never opens.
TEST_F(DRIPlannerTest, OpenDRIPlannerSettlesThePersonAndNeverShowsUpdateGoals) {
    addPerson("Alice", goals);
    PeopleWindow people(*dm, PeopleWindowHost{});
    people.show();
    dm->PersonDB.edit();
    dm->PersonDB.setValue("Ash_g", 6.0);
    dialogs.answerNo(); // the edit stays pending and the planner opens
    EXPECT_TRUE(whilePlannerOpen(
        [&] { people.findChild<QAction*>("OpenDRIPlanner1")->trigger(); },
        [&](DriPlannerWindow& planner) { EXPECT_FALSE(child<QWidget>(planner, "Panel4")->isVisible()); }));
    EXPECT_TRUE(dm->PersonDB.editing());

    const db::Subscription failing =
        dm->PersonDB.on.beforePost.subscribe([](db::DataSet&) { throw db::Error("The disk is full"); });
    dialogs.answerYes(); // the post fails: no planner
    EXPECT_FALSE(whilePlannerOpen([&] { people.findChild<QAction*>("OpenDRIPlanner1")->trigger(); },
                                  [](DriPlannerWindow&) {}));
    EXPECT_TRUE(dialogs.texts().contains("Could not save the changes to the PersonDB table!"));
    people.close();
}

// MakeintoDRIPlan1 asks first: No shows "Cancelled..." and adds no plan. Yes makes one plan from
// Alice's goals, with Category "Pregnant" and an age from the people window, and opens the planner
// on it; Label1 and Label5 both follow the current plan's caption, also after moving to another
// plan.
TEST_F(DRIPlannerTest, MakeIntoDRIPlanOpensThePlannerOnTheNewPlan) {
    addPerson("Alice", {{"Sex", "Pregnant"}, {"Ash_g", 5.0}, {"Vit_C_mg", 90.0}});
    addPlan("AAA First", {});
    const int plans = dm->DRI_Plan.recordCount();
    PeopleWindow people(*dm, PeopleWindowHost{});
    people.show();
    QAction* make = people.findChild<QAction*>("MakeintoDRIPlan1");
    dialogs.answerNo();
    EXPECT_FALSE(whilePlannerOpen([&] { make->trigger(); }, [](DriPlannerWindow&) {}));
    EXPECT_EQ(dialogs.texts().last(), "Cancelled...");
    EXPECT_EQ(dm->DRI_Plan.recordCount(), plans);

    dialogs.answerYes();
    EXPECT_TRUE(whilePlannerOpen(
        [&] { make->trigger(); },
        [&](DriPlannerWindow& planner) {
            EXPECT_FALSE(child<QWidget>(planner, "Panel4")->isVisible());
            EXPECT_TRUE(dm->DRI_Plan.value("Plan_Name").toString().startsWith("Alice "));
            EXPECT_EQ(child<QLabel>(planner, "Label1")->text(), planCaption(dm->DRI_Plan));
            EXPECT_EQ(child<QLabel>(planner, "Label5")->text(), child<QLabel>(planner, "Label1")->text());
            EXPECT_EQ(dm->DRI_Plan.value("Category").toString(), "Pregnant");
            EXPECT_EQ(dm->DRI_Plan.value("From_Age").toString(),
                      "Age - Years: " + pelmo::people::test::personalInfoLabel(people, "cxLabel3")->text());
            EXPECT_EQ(planRows(), (QStringList{"Ash_g=5", "Vit_C_mg=90"}));
            const QString made = child<QLabel>(planner, "Label1")->text();
            dm->DRI_Plan.first();
            // The captions must differ, or the check below could not show that Label1 followed the
            // move.
            ASSERT_NE(planCaption(dm->DRI_Plan), made);
            EXPECT_EQ(child<QLabel>(planner, "Label1")->text(), planCaption(dm->DRI_Plan))
                << "another plan became current";
            EXPECT_EQ(child<QLabel>(planner, "Label5")->text(), child<QLabel>(planner, "Label1")->text());
        }));
    EXPECT_EQ(dm->DRI_Plan.recordCount(), plans + 1);
    people.close();
}

} // namespace

namespace {

// Run by a test entry of its own on a screen of 1024 x 768 pixels (and skipped on larger ones).
class SmallScreenDriPlanner : public DRIPlannerTest {};

// The planner opens on the screen with every part in reach, at its first size and from a placement
// kept on a larger screen.
TEST_F(SmallScreenDriPlanner, TheWindowFitsTheScreenWithEveryPartInReach) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // On any screen wider or taller than 1024 x 768 the test is skipped.
    if (area.width() > 1024 || area.height() > 768) GTEST_SKIP() << "needs a screen of 1024 x 768 pixels";
    addPerson("Alice", goals);
    addPlan("AAA First", {{"Vit_C_mg", 75.0}});
    // The second pass stores a placement at 540, 288 of 1100 x 700, which would reach 1640 and
    // 988, beyond both edges of a 1024 x 768 screen; the planner must still fit.
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "placement kept" : "first size");
        if (kept) {
            ASSERT_TRUE(pelmo::test::keepPlacement(pelmo::ui::ProgramFolder::filePath("pm146dri.ini"), "Form11",
                                                   QRect(540, 288, 1100, 700)));
        }
        DriPlannerWindow planner(*dm, AgeLabels{});
        planner.show();
        QCoreApplication::processEvents();
        const QRect frame = planner.frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.x() << ", " << frame.y() << " " << frame.width() << " x "
                                          << frame.height();
        // An empty list means partsOutOfReach found no part of the planner outside the area.
        EXPECT_EQ(pelmo::test::partsOutOfReach(planner, area), QStringList());
        planner.reject();
    }
}

} // namespace
