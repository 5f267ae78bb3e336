#include "foods/food_database_window.h"
#include "foods/select_person_favorites.h"

#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "platform/chart/chart.h"
#include "platform/chart/chart_view.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/ini_file.h"
#include "platform/ui/mnemonics.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "foods/tests/small_screen_fit.h"
#include "testsupport/child.h"
#include "testsupport/small_disk.h"
#include "testsupport/test_program_folder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>
#include <QGuiApplication>
#include <QTabWidget>
#include <QScreen>
#include <QScrollArea>
#include <gtest/gtest.h>

using pelmo::ui::ScriptedDialogs;
using Op = db::Condition::Op;

namespace {

class FoodDatabaseWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
        window = std::make_unique<FoodDatabaseWindow>(module);
        FoodDbServices services;
        services.mainWindowVisible = [this] { return mainVisible; };
        services.piesInGrams = [this] { return inGrams; };
        services.convertMeasure = [this](const QString& source, const QString& amount, const QString& unit) {
            converted << source << amount << unit;
        };
        window->setServices(services);
    }
    void TearDown() override { window.reset(); }

    // Gives a food of the table these values (by its name) and leaves it current.
    void setFood(const QString& food, const QVariantMap& values) {
        ASSERT_TRUE(foods.locate("Food", food)) << qPrintable(food);
        foods.edit();
        for (auto it = values.begin(); it != values.end(); ++it)
            foods.setValue(it.key(), it.value());
        foods.post();
    }
    QString foodAt(int recNo) {
        foods.setRecNo(recNo);
        return foods.value("Food").toString();
    }
    QStringList shownFoods() {
        QStringList names;
        for (foods.first(); !foods.eof(); foods.next())
            names << foods.value("Food").toString();
        return names;
    }
    std::vector<double> pie() {
        std::vector<double> values;
        for (const chart::Point& p : part<chart::ChartView>("Chart8")->chart().series(0).points())
            values.push_back(p.y.value_or(-1));
        return values;
    }

    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule module;
    db::Query& foods = module.canusda;
    std::unique_ptr<FoodDatabaseWindow> window;
    // The window's widgets and menu items by their object names.
    template <class T> T* part(const char* name) const { return pelmo::test::child<T>(*window, name); }
    bool mainVisible = true;
    bool inGrams = false;
    QStringList converted;
};

TEST_F(FoodDatabaseWindowTest, MovingToAFoodFillsThePanelAndTheBaseAmount) {
    const QString ounces = foodAt(1), kilos = foodAt(2), slices = foodAt(5), cups = foodAt(6);
    setFood(ounces, {{"Unit", "oz"},
                     {"Amount", 35.27},
                     {"Grams_g", 1000.0},
                     {"Protein_g", 10.0},
                     {"Carbohydrates_g", 20.0},
                     {"Fat_Total_Lipids_g", 5.0},
                     {"Calories_kcal", 165.0}});
    setFood(kilos, {{"Unit", "lb"}, {"Amount", 3.3}, {"Grams_g", 1500.0}});
    setFood(slices, {{"Unit", "slice"}, {"Amount", 1.333}, {"Grams_g", 30.0}, {"Protein_g", QVariant()}});
    setFood(cups, {{"Unit", "cup"}, {"Amount", 0.5}, {"Grams_g", 120.0}});

    window->show();
    EXPECT_TRUE(window->panelRefreshOn());

    struct Case {
        QString food;
        bool metric;
        QString amount, unit;
        double base;
    };
    const std::vector<Case> cases = {
        {ounces, false, "35.27", "oz", 35.27},    {ounces, true, "1000", "grams", 1000},
        {kilos, true, "1.5", "kg", 1.5},          {slices, true, "1.333", "slice", 1.333},
        {slices, false, "1.333", "slice", 1.333}, {cups, true, "118.29", "ml", 118.29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.food + (c.metric ? " metric" : "")));
        if (part<QCheckBox>("CheckBox1")->isChecked() != c.metric) part<QCheckBox>("CheckBox1")->click();
        foods.first();
        ASSERT_TRUE(foods.locate("Food", c.food));
        EXPECT_EQ(part<QLineEdit>("Edit2")->text(), c.amount);
        EXPECT_EQ(part<QLineEdit>("Edit3")->text(), c.unit);
        EXPECT_DOUBLE_EQ(module.FoodDBBaseAmount, c.base);
        EXPECT_EQ(part<QLabel>("cxDBLabel1")->text(), c.food);
    }

    // The labels and the pie of the first food, in kilocalories, then in grams.
    foods.locate("Food", ounces);
    EXPECT_EQ(part<QLabel>("Label7")->text(), "10");
    EXPECT_EQ(part<QLabel>("Label10")->text(), "20");
    EXPECT_EQ(part<QLabel>("Label9")->text(), "5");
    EXPECT_EQ(part<QLabel>("Label2")->text(), "1000");
    EXPECT_EQ(part<QLabel>("Label8")->text(), "165");
    EXPECT_EQ(pie(), (std::vector<double>{40, 80, 45}));
    // What Pick Meal and Time reads: the boxes and labels as shown, the base amount as recorded.
    const pelmo::common::FoodPanel& shown = window->panel();
    EXPECT_EQ(std::make_tuple(shown.amount(), shown.unit(), shown.baseAmount()),
              std::make_tuple(1000.0, QString("grams"), 1000.0));
    EXPECT_EQ(std::make_tuple(shown.protein(), shown.carbohydrate(), shown.fat()),
              std::make_tuple(10.0, 20.0, 5.0));
    inGrams = true;
    foods.locate("Food", slices);
    EXPECT_EQ(part<QLabel>("Label7")->text(), "0") << "a missing value shows 0";
    foods.locate("Food", ounces);
    EXPECT_EQ(pie(), (std::vector<double>{10, 20, 5}));

    // Without the main window on screen, or during an advanced search, the panel keeps its food.
    for (auto off : {std::function<void()>([this] { mainVisible = false; }),
                     std::function<void()>([this] { window->setPanelRefresh(false); })}) {
        mainVisible = true;
        window->setPanelRefresh(true);
        foods.locate("Food", ounces);
        off();
        foods.locate("Food", kilos);
        EXPECT_EQ(part<QLineEdit>("Edit3")->text(), "grams");
        EXPECT_DOUBLE_EQ(module.FoodDBBaseAmount, 1000);
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
}

TEST_F(FoodDatabaseWindowTest, ALongUnitShowsFromItsStartInAWideBox) {
    const QString unit = QStringLiteral("cup, quartered or chopped");
    const QString food = foodAt(3);
    setFood(food, {{"Unit", unit}, {"Amount", 1.0}, {"Grams_g", 125.0}});
    window->show();
    window->resize(1600, 1000); // wider than the screen: shown first, the window opens within it
    foods.first();
    ASSERT_TRUE(foods.locate("Food", food));
    QCoreApplication::processEvents();
    EXPECT_EQ(part<QLineEdit>("Edit3")->text(), unit);
    EXPECT_EQ(part<QLineEdit>("Edit3")->cursorPosition(), 0) << "the start of the unit shows";
    EXPECT_EQ(part<QLineEdit>("Edit3")->toolTip(), unit);
    EXPECT_GE(part<QLineEdit>("Edit3")->contentsRect().width(),
              part<QLineEdit>("Edit3")->fontMetrics().horizontalAdvance(unit))
        << "the whole unit fits at this size";

    // Read to its end in the box, the unit shows from its start again once the box is left.
    window->resize(400, 600);
    QCoreApplication::processEvents();
    auto* box = part<QLineEdit>("Edit3");
    ASSERT_LT(box->contentsRect().width(), box->fontMetrics().horizontalAdvance(unit))
        << "too narrow to show it all";
    window->activateWindow();
    box->setFocus();
    box->end(false); // as the End key does
    ASSERT_EQ(box->cursorPosition(), unit.size());
    part<QCheckBox>("CheckBox1")->setFocus();
    EXPECT_EQ(box->cursorPosition(), 0) << "the start of the unit shows, not \"d or chopped\"";
}

TEST_F(FoodDatabaseWindowTest, ItsDialogsOpenAsItsOwnAboveIt) {
    EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window->windowType(), Qt::Tool);
    QWidget mainWindow;
    QDialog pick(&mainWindow); // as Pick Meal and Time belongs to the main window
    QWidget* ownerWhileOpen = nullptr;
    QTimer::singleShot(0, &pick, [&] {
        ownerWhileOpen = pick.parentWidget();
        pick.reject();
    });
    window->services().showModal(pick);
    EXPECT_EQ(ownerWhileOpen, window.get());
    EXPECT_EQ(pick.parentWidget(), &mainWindow);
}

TEST_F(FoodDatabaseWindowTest, NoTwoCaptionsShareTheirAltKey) {
    EXPECT_EQ(pelmo::ui::mnemonicClashes(window.get()).join('\n').toStdString(), "");
    SelectPersonFavoritesDialog choice(module, window.get());
    EXPECT_EQ(pelmo::ui::mnemonicClashes(&choice).join('\n').toStdString(), "");
}

TEST_F(FoodDatabaseWindowTest, CategoryFilterAndSortRewriteTheQuery) {
    const int all = foods.recordCount();
    const QString quoted = foodAt(3);
    setFood(quoted, {{"Food_Group", "o'brien's own"}});
    setFood(foodAt(4), {{"Food_Group", QVariant()}});
    window->show();

    // The list: every group of the table and "all categories", sorted.
    QStringList items;
    for (int i = 0; i < part<QComboBox>("cxComboBox1")->count(); ++i)
        items << part<QComboBox>("cxComboBox1")->itemText(i);
    EXPECT_TRUE(items.contains("o'brien's own"));
    EXPECT_TRUE(items.contains("all categories"));
    QStringList sorted = items;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(items, sorted);

    part<QComboBox>("cxComboBox1")->setCurrentText("o'brien's own");
    EXPECT_EQ(shownFoods(), QStringList{quoted});
    EXPECT_EQ(foods.sql()[1], "where (Food_Group = :fgroup)");

    // Sorting in the grid: by group ascending, then calories descending; the group stays.
    part<QComboBox>("cxComboBox1")->setCurrentText("all categories");
    EXPECT_EQ(foods.recordCount(), all) << "also the food without a group";
    part<grid::GridView>("FoodDBView")
        ->setSort({{"FoodDBViewFood_Group", false}, {"FoodDBViewCalories_kcal", true}});
    EXPECT_EQ(foods.sql()[3], "order by Food_Group asc, Calories_kcal desc");
    EXPECT_TRUE(foods.value("Food_Group").isNull()) << "the food without a group comes first";

    // The grid's filter narrows what the group shows; switching it off keeps the group.
    part<QComboBox>("cxComboBox1")->setCurrentText("o'brien's own");
    part<grid::GridView>("FoodDBView")
        ->setFilter(db::Filter::where("FoodDBViewFood", Op::In, {"none of these"}), true);
    EXPECT_EQ(foods.sql()[2], "AND (Food IN (:f1))");
    EXPECT_EQ(foods.recordCount(), 0);
    part<grid::GridView>("FoodDBView")
        ->setFilter(db::Filter::where("FoodDBViewFood", Op::In, {"none of these"}), false);
    EXPECT_EQ(foods.sql()[2], " ");
    EXPECT_EQ(shownFoods(), QStringList{quoted});
    part<grid::GridView>("FoodDBView")->setSort({});
    EXPECT_EQ(foods.sql()[3], "order by food asc");
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();

    // A filter on a column the food table lacks is refused and not kept for the next choice.
    window->filterThroughQuery(db::Filter::where("Person", Op::Equal, {"x"}), true);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("Could not prepare this query select * from canusda "));
    part<QComboBox>("cxComboBox1")->setCurrentText("all categories");
    EXPECT_EQ(foods.recordCount(), all);
    EXPECT_EQ(dialogs.texts().size(), 1);
}

TEST_F(FoodDatabaseWindowTest, SimpleFindMovesToTheFirstFoodStartingWithTheText) {
    window->show();
    const QString second = foodAt(2);
    setFood(second, {{"Food", "zucchini, raw"}});
    foods.first();
    const QString first = foods.value("Food").toString();

    part<QLineEdit>("cxTextEdit1")->setText("ZUCC");
    EXPECT_EQ(foods.value("Food").toString(), "zucchini, raw")
        << "typed capitals find a food stored in lower case";
    EXPECT_EQ(part<QLabel>("cxDBLabel1")->text(), "zucchini, raw");
    part<QLineEdit>("cxTextEdit1")->setText("no food starts like this");
    EXPECT_EQ(foods.value("Food").toString(), "zucchini, raw") << "no match: the current food stays";
    part<QLineEdit>("cxTextEdit1")->setText(first.left(3).toUpper());
    EXPECT_EQ(foods.value("Food").toString(), first);
}

TEST_F(FoodDatabaseWindowTest, DeleteConvertAndPendingEditsAskFirst) {
    window->show();
    const int all = foods.recordCount();
    const QString food = foodAt(2);

    dialogs.answerNo();
    part<QAction>("Deletethisfood1")->trigger();
    EXPECT_EQ(foods.recordCount(), all);
    dialogs.answerYes();
    part<QAction>("Deletethisfood1")->trigger();
    EXPECT_EQ(foods.recordCount(), all - 1);
    EXPECT_FALSE(foods.locate("Food", food));
    EXPECT_EQ(dialogs.texts().mid(0, 2),
              (QStringList{"Do you really want to delete this food from the foods database?\r" + food,
                           "Delete cancelled.."}));
    dialogs.clearLog();

    // Convert Measure: a standard unit goes as it is, another unit as grams when the user agrees.
    const QString pints = foodAt(1), slices = foodAt(3), weightless = foodAt(4);
    setFood(pints, {{"Unit", "pnt"}, {"Amount", 2.0}, {"Grams_g", 946.0}});
    setFood(slices, {{"Unit", "slice"}, {"Amount", 1.0}, {"Grams_g", 28.5}});
    setFood(weightless, {{"Grams_g", 0.0}});
    dialogs.clearLog();
    foods.locate("Food", pints);
    part<QAction>("ConvertMeasureUSorCanadian1")->trigger();
    foods.locate("Food", slices);
    dialogs.answerNo();
    part<QAction>("ConvertMeasureUSorCanadian1")->trigger();
    dialogs.answerYes();
    part<QAction>("ConvertMeasureUSorCanadian1")->trigger();
    foods.locate("Food", weightless);
    part<QAction>("ConvertMeasureUSorCanadian1")->trigger();
    EXPECT_EQ(converted, (QStringList{"fooddb", "2", "pnt", "fooddb", "28.5", "grams"}));
    ASSERT_EQ(dialogs.texts().size(), 3);
    EXPECT_TRUE(dialogs.texts()[2].startsWith("ERROR: \"Grams g\" for this food cannot be blank or zero."));
    dialogs.clearLog();

    // A pending edit: Yes posts, No cancels.
    for (bool save : {true, false}) {
        foods.edit();
        foods.setValue("Amount", save ? 7.0 : 9.0);
        save ? dialogs.answerYes() : dialogs.answerNo();
        window->settleFoodEdit();
        EXPECT_FALSE(foods.editing());
        EXPECT_EQ(foods.value("Amount").toDouble(), 7.0);
    }
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
}

// On a full disk a close can store none of the window's settings (placement, grid layout, the
// folder "styles" and the style sheet): it says once that the disk is full, in the words the
// tables use, never a file's own error nor once per file; the next close says it again.
TEST_F(FoodDatabaseWindowTest, AFullDiskAtCloseIsSaidOnceForAllTheSettingsFiles) {
    pelmo::test::SmallDisk disk("2m", pelmo::test::SmallDisk::Kind::SmallBlocks);
    if (!disk.mounted()) GTEST_SKIP() << "no small ext4 disk on this machine (" << disk.why() << ")";
    pelmo::ui::ProgramFolder::setPath(disk.path());
    struct Back {
        QString path;
        ~Back() { pelmo::ui::ProgramFolder::setPath(path); }
    } back{folder.path()};
    const FoodDbServices services = window->services();
    window = std::make_unique<FoodDatabaseWindow>(module);
    window->setServices(services);
    window->show();
    grid::StyleSheet styled(grid::ViewKind::Banded, QStringLiteral("FoodDBViewDefault"));
    styled.setStyle(QStringLiteral("Content"), grid::Style{0x00FFFFFF, {}, {}, {}});
    part<grid::GridView>("FoodDBView")->setGridStyleSheet(styled);
    ASSERT_TRUE(disk.fill(0));
    dialogs.clearLog();

    window->close();
    const QString full = "The settings could not be saved in " + disk.path() + ": the disk is full.";
    EXPECT_EQ(dialogs.texts().join('\n').toStdString(), full.toStdString());
    QCoreApplication::processEvents();
    window->show();
    window->close();
    EXPECT_EQ(dialogs.texts().join('\n').toStdString(), (full + '\n' + full).toStdString());

    disk.unfill();
    QCoreApplication::processEvents();
    window->show();
    window->close();
    EXPECT_EQ(dialogs.texts().size(), 2);
    for (const char* file : {"FoodDBView146.ini", "pm146fooddb.ini", "styles/FoodDBStyle.ini"})
        EXPECT_TRUE(QFile::exists(QDir(disk.path()).filePath(file))) << file;
}

TEST_F(FoodDatabaseWindowTest, SettingsFilesAtCloseAndAfterResets) {
    const QString layout = folder.filePath("FoodDBView146.ini");
    const QString style = folder.filePath("styles/FoodDBStyle.ini");
    const QString ini = folder.filePath("pm146fooddb.ini");
    window->show();
    part<QAction>("Graph1")->trigger();
    EXPECT_TRUE(part<QWidget>("Panel4")->isVisibleTo(window.get()));
    EXPECT_EQ(part<chart::ChartView>("Chart1")->chart().series(0).count(), 19)
        << "the charts are drawn when they are switched on";
    part<QAction>("HidePies1")->trigger();
    EXPECT_TRUE(part<QWidget>("Panel2")->isHidden());
    part<grid::GridView>("FoodDBView")->setColumnVisible("FoodDBViewFood_Code", false);
    window->close();
    EXPECT_TRUE(QFile::exists(layout));
    EXPECT_FALSE(QFile::exists(style)) << "the design's sheet has no style to keep";
    EXPECT_EQ(pelmo::ui::IniFile(ini).readBool("Form3", "Panel2.Visible", true), false);

    // A new window takes the stored layout; after the main window's grid reset nothing is stored again.
    window = std::make_unique<FoodDatabaseWindow>(module);
    EXPECT_FALSE(part<grid::GridView>("FoodDBView")->columnVisible("FoodDBViewFood_Code"));
    window->show();
    QFile::remove(layout);
    QFile::remove(style);
    module.FoodDBSaveLayout = 0;
    window->close();
    EXPECT_FALSE(QFile::exists(layout));
    EXPECT_FALSE(QFile::exists(style));

    // Reset Display Defaults: No changes nothing; Yes deletes the settings and ends the program, and
    // the close on the way out stores none of them again.
    int ended = 0;
    FoodDbServices services = window->services();
    services.endProgram = [&ended] { ++ended; };
    window->setServices(services);
    grid::StyleSheet styled(grid::ViewKind::Banded, QStringLiteral("FoodDBViewDefault"));
    styled.setStyle(QStringLiteral("Content"), grid::Style{0x00FFFFFF, {}, {}, {}});
    part<grid::GridView>("FoodDBView")->setGridStyleSheet(styled); // a sheet with a style is kept in its file
    window->show();
    window->close();
    window->show();
    ASSERT_TRUE(QFile::exists(ini) && QFile::exists(layout) && QFile::exists(style));
    dialogs.clearLog();
    dialogs.answerNo();
    part<QAction>("ResetDisplayDefaults1")->trigger();
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(QFile::exists(ini));
    dialogs.answerYes();
    part<QAction>("ResetDisplayDefaults1")->trigger();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(dialogs.texts().last(),
              "Closing Pelmo now. To see the defaults, please start Pelmo once again...\r ");
    window->close();
    for (const QString& file : {ini, layout, style})
        EXPECT_FALSE(QFile::exists(file)) << qPrintable(file);
}

} // namespace

namespace {

// Run by a test entry of its own on a screen of 1024 x 768 pixels (and skipped on larger ones).
class SmallScreenFoodDatabase : public FoodDatabaseWindowTest {};

// The window opens on the screen with every part in reach, on every page of its charts, at its first
// size and from a placement kept on a larger screen.
TEST_F(SmallScreenFoodDatabase, TheWindowFitsTheScreenWithEveryPartInReach) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (area.width() > 1024 || area.height() > 768) GTEST_SKIP() << "needs a screen of 1024 x 768 pixels";
    pelmo::test::expectEveryPartOfTheFoodWindowInReach(*window, "pm146fooddb.ini", "Form3");
}

} // namespace
