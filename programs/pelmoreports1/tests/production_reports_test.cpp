// The production reports a data folder ships, printed by the reporting program over a small data
// folder: each loads and lays out, and what it prints agrees with the same question put in SQL.
#include "platform/imaging/jpeg.h"
#include "platform/report/document.h"
#include "platform/report/hooks.h"
#include "platform/report/render.h"
#include "platform/report/viewer.h"
#include "platform/ui/formats.h"
#include "platform/ui/scripted_dialogs.h"
#include "reports/designer/designer_window.h"
#include "reports/net_calories.h"
#include "reports/report_data_module.h"
#include "reports/report_printing.h"
#include "reports/template_report.h"
#include "reports/template_store.h"
#include "testsupport/test_program_folder.h"
#include "tools/mkdata/report_tables.h"
#include "tools/mkdata/report_templates.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sqlite3.h>

using pelmo::reports::ExplorerTables;
using pelmo::reports::linkExerciseToMealDays;
using pelmo::reports::linkExerciseToPerson;
using pelmo::reports::ReportDataModule;
using pelmo::reports::TemplateStore;
using pelmo::test::TestProgramFolder;

namespace {

// Keeps what would have been shown.
class KeepingViewer : public report::Viewer {
public:
    // Keeps a copy of each document and its caption (options.name) instead of showing it. print()
    // reads the last document, and the caption test reads captions in the order the reports were
    // printed.
    void show(const report::Document& document, const report::ViewOptions& options) override {
        documents.push_back(document);
        captions << options.name;
    }
    std::vector<report::Document> documents;
    QStringList captions;
};

QString shown(double value) {
    return pelmo::ui::Formats::number(value, QStringLiteral("#,0.00;-#,0.00"));
}

// Boxes that share more than their rounding to whole micrometres.
bool overlap(const report::Box& a, const report::Box& b) {
    // Page boxes are in micrometres, so 10 is a hundredth of a millimetre. Two boxes count as
    // overlapping only when they share more than 10 units on both axes. For example, a.x=0,
    // a.width=1000 and b.x=995 give 995+10 < 1000, which is false, so edges that touch or just
    // graze pass.
    constexpr qint64 slack = 10;
    return a.x + slack < b.x + b.width && b.x + slack < a.x + a.width && a.y + slack < b.y + b.height &&
           b.y + slack < a.y + a.height;
}

// Each test gets a fresh fixture: a new data folder, data module, viewer and fixture rows. Nothing
// printed in one test reaches another.
class ProductionReportsTest : public ::testing::Test {
protected:
    // The order matters. Scripted dialogs and the keeping viewer are installed before anything
    // prints. The data module connects before ExplorerTables is built on its euDatabase. The
    // fixture rows are added last, on open tables.
    void SetUp() override {
        dialogs = &pelmo::ui::ScriptedDialogs::install();
        viewer = new KeepingViewer;
        report::Viewer::setInstance(viewer);
        // The small folder is as old folders are, without the explorer's tables.
        const QDir data(folder.dataPath());
        // Removing every rb*.adt file makes the folder look like an old one. ASSERT_TRUE in SetUp
        // ends SetUp, and the test body is then skipped.
        for (const QString& file : data.entryList({QStringLiteral("rb*.adt")}, QDir::Files))
            ASSERT_TRUE(QFile::remove(data.filePath(file)));
        // Adding the report tables back to the stripped folder is the path the test relies on to
        // give an old folder its explorer tables.
        ASSERT_TRUE(pelmo::mkdata::addReportTables(folder.dataPath()));
        dm.connect(folder.dataPath());
        dm.openTables();
        explorer = std::make_unique<ExplorerTables>(dm.euDatabase);
        explorer->tblFolder.open();
        explorer->tblItem.open();
        addFixture();
    }
    // Clears the global viewer instance so no later print can reach this fixture's viewer.
    void TearDown() override { report::Viewer::setInstance(nullptr); }

    // Reads Key after post, so the result is the key the table assigned to the new row.
    int addPerson(const QString& name) {
        dm.Person_Tbl.append();
        dm.Person_Tbl.setValue("Person", name);
        dm.Person_Tbl.post();
        return dm.Person_Tbl.fieldByName("Key").asInteger();
    }

    // Copies food rows into `table`, with the columns both have.
    void copyFoods(db::Table& table, int count, std::initializer_list<std::pair<const char*, QVariant>> extra) {
        // Always starts from the first food row, so every call copies the same leading foods, and
        // walks `count` rows.
        dm.CanUsda_tbl.first();
        for (int i = 0; i < count; ++i, dm.CanUsda_tbl.next()) {
            table.append();
            for (int f = 0; f < dm.CanUsda_tbl.fieldCount(); ++f) {
                const db::Field& from = dm.CanUsda_tbl.field(f);
                // Key is skipped so the destination gives the copy its own key. Columns the
                // destination lacks are left out rather than failing.
                if (from.name() == "Key" || table.findField(from.name()) == nullptr) continue;
                table.setValue(from.name(), from.value());
            }
            // The extra values are set after the copied columns, so they win over any copied
            // column of the same name.
            for (const auto& [name, value] : extra) table.setValue(name, value);
            table.post();
        }
    }

    // Servings is a QVariant so a recipe can be stored with no servings at all; Tea passes a null
    // one.
    void addRecipe(const QString& name, const QVariant& servings, double protein) {
        dm.Recipe_tbl.append();
        dm.Recipe_tbl.setValue("Recipe_Name", name);
        dm.Recipe_tbl.setValue("Servings", servings);
        dm.Recipe_tbl.setValue("Protein_g", protein);
        dm.Recipe_tbl.setValue("Instructions", QStringLiteral("Simmer gently and stir now and then."));
        dm.Recipe_tbl.post();
        // The ingredients point at the recipe by the key it got on posting; the first recipe
        // posted is later looked up with MasterKey = 1.
        copyFoods(dm.Recipe_Det_tbl, 2,
                  {{"MasterKey", dm.Recipe_tbl.fieldByName("Key").asInteger()}, {"Recipe_Name", name}});
    }

    void addShopping(const QString& list, const QString& food, double grams) {
        dm.ShopList_Tbl.append();
        // In this table the Person column holds the list's name ("Weekend", "Monday"), and the
        // shopping test groups by it.
        dm.ShopList_Tbl.setValue("Person", list);
        dm.ShopList_Tbl.setValue("Food", food);
        dm.ShopList_Tbl.setValue("Amount", 1.0);
        dm.ShopList_Tbl.setValue("Unit", QStringLiteral("cup"));
        dm.ShopList_Tbl.setValue("Grams", grams);
        dm.ShopList_Tbl.post();
    }

    // A meal day of the current person, its foods given as (meal, hour, food, kcal, protein).
    struct Food {
        const char* meal;
        int hour;
        const char* food;
        // These go into Calories_kcal and Protein_g of each meal row; the reports' day and meal
        // totals are sums of them.
        double kcal, protein;
    };
    // Always for Ann Walker. The day row is posted first so its AutoIncKey can tie each meal to it
    // through PerDayKey. Each food is timed at half past its hour, so hour 7 is printed as "07:30
    // AM".
    void addMealDay(const QDate& day, const QString& description, std::initializer_list<Food> foods) {
        dm.PersonDays_tbl.append();
        dm.PersonDays_tbl.setValue("Day", day);
        dm.PersonDays_tbl.setValue("Person", QStringLiteral("Ann Walker"));
        dm.PersonDays_tbl.setValue("Description", description);
        dm.PersonDays_tbl.post();
        const int dayKey = dm.PersonDays_tbl.fieldByName("AutoIncKey").asInteger();
        for (const Food& f : foods) {
            dm.Meals_tbl.append();
            dm.Meals_tbl.setValue("PerDayKey", dayKey);
            dm.Meals_tbl.setValue("Day", day);
            dm.Meals_tbl.setValue("Meal", QString::fromLatin1(f.meal));
            dm.Meals_tbl.setValue("Time", QDateTime(day, QTime(f.hour, 30)));
            dm.Meals_tbl.setValue("Person", QStringLiteral("Ann Walker"));
            dm.Meals_tbl.setValue("Food", QString::fromLatin1(f.food));
            dm.Meals_tbl.setValue("Amount", 1.0);
            dm.Meals_tbl.setValue("Unit", QStringLiteral("serving"));
            dm.Meals_tbl.setValue("Calories_kcal", f.kcal);
            dm.Meals_tbl.setValue("Protein_g", f.protein);
            dm.Meals_tbl.post();
        }
    }

    // One row of the current person in a tracker table, on the second meal day.
    static void addReading(db::Table& table, std::initializer_list<std::pair<const char*, QVariant>> values) {
        // Date is always Day2. Since `values` are set afterwards, a "Date" entry among them would
        // replace it.
        table.append();
        table.setValue("Date", Day2);
        for (const auto& [name, value] : values)
            table.setValue(name, value);
        table.post();
    }

    // Three meal days, exercise on the second, a row in every tracker table and three pictures, the
    // second of which is no picture.
    void addAnnsDays() {
        // Day1 eats 300 + 5 + 450.5 = 755.5 kcal. Day2 eats 250 + 600 = 850 kcal and 8 + 40.5 =
        // 48.5 g protein. Day3 eats 150 kcal. The net-calorie and goal tests check these sums.
        addMealDay(Day1, "Rest day",
                   {{"Breakfast", 8, "Oat porridge", 300, 10},
                    {"Breakfast", 8, "Black coffee", 5, 0.25},
                    {"Lunch", 12, "Lentil soup", 450.5, 20}});
        addMealDay(Day2, "Long walk",
                   {{"Breakfast", 7, "Rye toast", 250, 8}, {"Dinner", 18, "Baked salmon", 600, 40.5}});
        addMealDay(Day3, "Quiet day", {{"Lunch", 13, "Green salad", 150, 3}});
        const QTime morning(9, 15);
        // Both exercise rows fall on Day2. Together they burn 350.25 + 40 = 390.25 kcal over 90 +
        // 15 = 105 minutes, the figures the exercise totals and net calories expect.
        addReading(dm.Exercise_tbl, {{"Time", QDateTime(Day2, morning)},
                                     {"Exercise", QStringLiteral("Walking")},
                                     {"METS", 3.5},
                                     {"DurationInMinutes", 90},
                                     {"Calories_Burned", 350.25},
                                     {"Notes", QStringLiteral("not printed")}});
        // Stretching has no METS, so the exercise report leaves that cell blank for it.
        addReading(dm.Exercise_tbl, {{"Time", QDateTime(Day2, QTime(17, 0))},
                                     {"Exercise", QStringLiteral("Stretching")},
                                     {"DurationInMinutes", 15},
                                     {"Calories_Burned", 40}});
        addReading(dm.Weights_Tbl, {{"ActualWeight", 150.5},
                                    {"GoalWeight", 140.0},
                                    {"Measure", QStringLiteral("lbs")},
                                    {"Notes", QStringLiteral("weights note")}});
        addReading(dm.Measurements_Tbl, {{"Waist", 32.5},
                                         {"Height", 66.0},
                                         {"Measure", QStringLiteral("in")},
                                         {"Notes", QStringLiteral("measurements note")}});
        addReading(dm.BloodPressure_tbl, {{"Time", QDateTime(Day2, morning)},
                                          {"Systolic", 120.0},
                                          {"Diastolic", 80.0},
                                          {"Heart_Rate", 62.0},
                                          {"Notes", QStringLiteral("pressure note")}});
        addReading(dm.Cholesterol_tbl, {{"LDL", 100.0},
                                        {"HDL", 55.0},
                                        {"VLDL", 20.0},
                                        {"Triglycerides", 140.0},
                                        {"Notes", QStringLiteral("cholesterol note")}});
        addReading(dm.Ketosis_tbl, {{"Time", QDateTime(Day2, morning)},
                                    {"mg/dL", 15.0},
                                    {"mmol/L", 0.8},
                                    {"Notes", QStringLiteral("ketosis note")}});
        addReading(dm.Glucose_tbl, {{"Time", QDateTime(Day2, morning)},
                                    {"Reading", 5.5},
                                    {"Measure", QStringLiteral("mmol/L")},
                                    {"Notes", QStringLiteral("glucose note")}});
        addReading(dm.Medications_Tbl, {{"Time", QDateTime(Day2, morning)},
                                        {"Medication", QStringLiteral("Aspirin")},
                                        {"Medication_Amount", 81.0},
                                        {"Medication_Measure", QStringLiteral("mg")},
                                        {"Reason", QStringLiteral("heart")},
                                        {"Notes", QStringLiteral("medications note")}});
        addReading(dm.Vitalog_tbl, {{"Time", QDateTime(Day2, morning)},
                                    {"Field_Name", QStringLiteral("Sleep hours")},
                                    {"Number", 6.25},
                                    {"Notes", QStringLiteral("vitalog note")}});
        // These two Vitalog rows are set up by hand because addReading always dates its row Day2.
        // Day1 gets "Steps" at 9:15 and "Sleep hours" at 7:00, so the two Vitalog orders differ.
        dm.Vitalog_tbl.append();
        dm.Vitalog_tbl.setValue("Date", Day1);
        dm.Vitalog_tbl.setValue("Time", QDateTime(Day1, morning));
        dm.Vitalog_tbl.setValue("Field_Name", QStringLiteral("Steps"));
        dm.Vitalog_tbl.setValue("Number", 8000.0);
        dm.Vitalog_tbl.post();
        dm.Vitalog_tbl.append();
        dm.Vitalog_tbl.setValue("Date", Day1);
        dm.Vitalog_tbl.setValue("Time", QDateTime(Day1, QTime(7, 0)));
        dm.Vitalog_tbl.setValue("Field_Name", QStringLiteral("Sleep hours"));
        dm.Vitalog_tbl.setValue("Number", 7.5);
        dm.Vitalog_tbl.post();
        // A real JPEG of a small solid picture, stored twice. The middle entry holds bytes that
        // are not a picture, so the pictures report gets three rows on Day2.
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QByteArray jpeg = imaging::encodeJpeg(image);
        for (const QByteArray& bytes : {jpeg, QByteArray("not a picture"), jpeg})
            addReading(dm.Pictures_tbl, {{"Comment", QStringLiteral("at the lake")}, {"Picture", bytes}});
    }

    // Ann gets three favorites and Bob one, which gives "Favorites listed" of 3 and 1 and four pie
    // charts. The recipes have 4, 0 and no servings. The lists total Weekend 250.5 + 120.25 =
    // 370.75 g and Monday 300 g.
    void addFixture() {
        const int ann = addPerson("Ann Walker");
        copyFoods(dm.Favorites_Tbl, 3, {{"PersonKey", ann}, {"Person", QStringLiteral("Ann Walker")}});
        // Kept for the tests that narrow the data module to Ann with filterToPerson.
        annKey = ann;
        addAnnsDays();
        const int bob = addPerson("Bob Stone");
        copyFoods(dm.Favorites_Tbl, 1, {{"PersonKey", bob}, {"Person", QStringLiteral("Bob Stone")}});
        addRecipe("Lentil soup", 4.0, 36.5);
        addRecipe("Plain stock", 0.0, 10.0);
        addRecipe("Tea", QVariant(), 1.0);
        addShopping("Weekend", "carrots", 250.5);
        addShopping("Weekend", "onions", 120.25);
        addShopping("Monday", "apples", 300.0);
        // Leaves each of these tables on its first row before any report is printed.
        dm.Person_Tbl.first();
        dm.Recipe_tbl.first();
        dm.DailyValue_tbl.first();
        dm.DRI_Plan_tbl.first();
    }

    // Scans every stored item and returns the first whose Name matches. It also checks that the
    // item sits in the "Production Reports" folder, is a template, and records its JSON's byte
    // length as Size. When the folder is missing, value_or(-1) keeps the folder check failing
    // instead of throwing.
    QByteArray storedTemplate(const QString& name) {
        TemplateStore store(*explorer);
        const std::optional<int> folderId = store.findFolder("Production Reports");
        EXPECT_TRUE(folderId.has_value());
        db::Table& items = explorer->tblItem;
        for (items.first(); !items.eof(); items.next())
            if (items.fieldByName("Name").asString() == name) {
                EXPECT_EQ(items.fieldByName("FolderId").asInteger(), folderId.value_or(-1));
                EXPECT_EQ(items.fieldByName("ItemType").asInteger(), TemplateStore::TemplateItemType);
                const QByteArray json = items.fieldByName("Template").asBytes();
                EXPECT_EQ(items.fieldByName("Size").asInteger(), json.size());
                return json;
            }
        // An unknown name records a failure and yields an empty template.
        ADD_FAILURE() << "no stored template " << name.toStdString();
        return {};
    }

    // Prints a stored template as the reporting program does and returns its pages.
    report::Document print(const QString& name) {
        // The document count is taken before printing, so the check is that exactly one document
        // was shown by this print.
        const size_t before = viewer->documents.size();
        pelmo::reports::previewTemplate(dm, storedTemplate(name), name, hooks);
        EXPECT_EQ(viewer->documents.size(), before + 1) << name.toStdString();
        // Any dialog text gathered while printing, such as an error message, fails the print.
        EXPECT_TRUE(dialogs->takeTexts().isEmpty()) << name.toStdString();
        // Returns an empty document when nothing was shown, so callers fail on its empty pages
        // instead of reading past the vector.
        return viewer->documents.empty() ? report::Document{} : viewer->documents.back();
    }

    // The texts printed on the line of each item reading `label`, right of it, left to right: the
    // first `count` of them, or all.
    static std::vector<QStringList> besides(const report::Document& document, const QString& label,
                                            int count = -1) {
        // There is one entry per text item reading `label`, across all pages in drawing order. Its
        // line is every other text on the same page whose box top is exactly equal and which
        // starts further right. A label printed twice gives two entries, and a label never printed
        // gives an empty vector.
        std::vector<QStringList> lines;
        for (const report::Page& page : document.pages)
            for (const report::DrawItem& item : page.items) {
                if (item.kind != report::ItemKind::Text || item.text != label) continue;
                std::vector<const report::DrawItem*> right;
                for (const report::DrawItem& other : page.items)
                    if (other.kind == report::ItemKind::Text && other.box.y == item.box.y && other.box.x > item.box.x)
                        right.push_back(&other);
                // Sorting by x puts the texts in reading order, whatever order the page drew them
                // in.
                std::sort(right.begin(), right.end(), [](auto* a, auto* b) { return a->box.x < b->box.x; });
                QStringList texts;
                for (const report::DrawItem* other : right)
                    if (count < 0 || texts.size() < count) texts << other->text;
                lines.push_back(texts);
            }
        return lines;
    }

    // The texts printed in a font of that size and weight, a repeat on the next page left out.
    static QStringList inFont(const report::Document& document, double size, bool bold) {
        // Size is compared exactly and weight must match. Only a text equal to the one just
        // collected is dropped, so a group heading repeated at the top of the next page counts
        // once, while the same text further apart is kept twice.
        QStringList texts;
        for (const report::Page& page : document.pages)
            for (const report::DrawItem& item : page.items)
                if (item.kind == report::ItemKind::Text && item.font.size == size && item.font.bold == bold &&
                    (texts.isEmpty() || texts.back() != item.text))
                    texts << item.text;
        return texts;
    }

    // The rows of a statement over one table file of the data folder, each row's columns joined by "|".
    QStringList sql(const QString& table, const QString& statement) {
        // Reads a table file of the data folder directly with SQLite, read-only, so the expected
        // figures come from the stored rows and not from the report engine.
        sqlite3* db = nullptr;
        QStringList rows;
        const QString path = QDir(folder.dataPath()).filePath(table + ".adt");
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << path.toStdString();
            // The handle is closed even when opening fails, since SQLite can hand back a handle on
            // failure.
            sqlite3_close(db);
            return rows;
        }
        sqlite3_stmt* stmt = nullptr;
        // A statement that fails to prepare leaves stmt null. The loop is then skipped and an
        // empty list is returned after the recorded failure.
        EXPECT_EQ(sqlite3_prepare_v2(db, statement.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList cells;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                cells << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
            rows << cells.join('|');
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return rows;
    }

    // Monday, Tuesday and Wednesday of one week. Reports print them as "Mon, 2024-Mar-04" and so
    // on, or "2024-Mar-05" beside tracker rows.
    static inline const QDate Day1{2024, 3, 4}, Day2{2024, 3, 5}, Day3{2024, 3, 6};

    // Declared before the data module and explorer tables, so by the language's rules it is
    // destroyed after them.
    TestProgramFolder folder;
    int annKey = 0;
    // Set in SetUp from the installed scripted dialogs; print() reads their collected texts.
    pelmo::ui::ScriptedDialogs* dialogs = nullptr;
    // Created in SetUp and made the viewer instance, so every shown document lands here.
    KeepingViewer* viewer = nullptr;
    ReportDataModule dm;
    std::unique_ptr<ExplorerTables> explorer;
    // Default hooks, passed unchanged to every preview and to the designer.
    report::Hooks hooks;
};

TEST_F(ProductionReportsTest, EveryShippedTemplatePrintsWithItsTitleOnTheFirstPage) {
    const std::vector<pelmo::mkdata::ProductionTemplate> templates = pelmo::mkdata::productionTemplates();
    // The count pins how many templates are shipped, so any template added or dropped must update
    // it.
    EXPECT_EQ(templates.size(), 39u);
    for (const pelmo::mkdata::ProductionTemplate& t : templates) {
        SCOPED_TRACE(t.name.toStdString());
        const report::Document document = print(t.name);
        ASSERT_FALSE(document.pages.empty());
        QStringList firstPage;
        for (const report::DrawItem& item : document.pages.front().items) firstPage << item.text;
        EXPECT_TRUE(firstPage.contains("Corvanne"));
        // The title is taken to be the third component of the first band. Other tests and
        // reportTitle rely on the same position.
        EXPECT_TRUE(firstPage.contains(t.def.body.bands.front().components[2].text)) << firstPage.join(" / ").toStdString();
        // No text is printed over another.
        for (size_t p = 0; p < document.pages.size(); ++p) {
            // Only non-empty texts are compared, pairwise on each page. n texts make n(n-1)/2
            // checks.
            std::vector<const report::DrawItem*> texts;
            for (const report::DrawItem& item : document.pages[p].items)
                if (item.kind == report::ItemKind::Text && !item.text.isEmpty()) texts.push_back(&item);
            for (size_t i = 0; i < texts.size(); ++i)
                for (size_t j = i + 1; j < texts.size(); ++j)
                    EXPECT_FALSE(overlap(texts[i]->box, texts[j]->box))
                        << "page " << p + 1 << ": " << texts[i]->text.toStdString() << " / " << texts[j]->text.toStdString();
        }
        // The page count fills both places. A three-page document must end with "Page 3 of 3"
        // somewhere on its last page.
        const QString pages = QStringLiteral("Page %1 of %1").arg(document.pages.size());
        EXPECT_TRUE(std::any_of(document.pages.back().items.begin(), document.pages.back().items.end(),
                                [&](const report::DrawItem& item) { return item.text == pages; }));
    }
}

// Every line of every shipped template's first page is drawn whole on screen and in pictures,
// wherever the page falls on the device's pixels: at 96 and 150 dpi, at thirds of a pixel across,
// the page draws the same as with every text's box made far wider on the side its text runs to.
TEST_F(ProductionReportsTest, EveryShippedTemplatesLinesAreDrawnWholeWhereverThePageFallsOnThePixels) {
    // Pages are in micrometres and an inch is 25400 of them. A page 215900 wide at 96 dpi is 816
    // pixels. The image gets one spare pixel across so that a shift of up to two thirds of a pixel
    // still lands inside it.
    const auto drawn = [](const report::Page& page, double dpi, double across) {
        QImage image(int(std::ceil(double(page.width) * dpi / 25400)) + 1,
                     int(std::ceil(double(page.height) * dpi / 25400)), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintPage(page, painter,
                  QRectF(across, 0, double(page.width) * dpi / 25400, double(page.height) * dpi / 25400));
        return image;
    };
    QStringList cut;
    for (const pelmo::mkdata::ProductionTemplate& t : pelmo::mkdata::productionTemplates()) {
        const report::Document document = print(t.name);
        ASSERT_FALSE(document.pages.empty()) << t.name.toStdString();
        const report::Page& page = document.pages.front();
        // Only single-line texts without a background are widened. Wrapped text would break
        // differently, and a filled background would itself be drawn larger. Left texts grow 50000
        // to the right, right texts move 50000 left and grow 50000 so their right edge stays, and
        // centered texts move 50000 left and grow 100000 so their centre stays.
        report::Page wider = page;
        for (report::DrawItem& item : wider.items) {
            if (item.kind != report::ItemKind::Text || item.wrap || item.back.isValid()) continue;
            if (item.hAlign != report::HAlign::Left) item.box.x -= 50000;
            item.box.width += item.hAlign == report::HAlign::Center ? 100000 : 50000;
        }
        // Two resolutions times three offsets make six pixel-exact comparisons per template. Any
        // glyph clipped by its own box shows up as a difference.
        for (const double dpi : {96.0, 150.0})
            for (int third = 0; third < 3; ++third)
                if (drawn(page, dpi, third / 3.0) != drawn(wider, dpi, third / 3.0))
                    cut << QStringLiteral("%1 at %2 dpi, %3/3 pixel across").arg(t.name).arg(dpi).arg(third);
    }
    // All failures are gathered first, so one run names every template, dpi and offset that cut a
    // line.
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
}

// The preview's caption is the title the report prints, not the name it is stored under.
TEST_F(ProductionReportsTest, APrintedTemplateIsCaptionedWithItsTitle) {
    // For every shipped template the title reportTitle derives is the one the first band prints.
    for (const pelmo::mkdata::ProductionTemplate& t : pelmo::mkdata::productionTemplates())
        EXPECT_EQ(pelmo::reports::reportTitle(t.def), t.def.body.bands.front().components[2].text)
            << t.name.toStdString();

    TemplateStore store(*explorer);
    // The store's production folder id goes into the state before the templates are loaded by bare
    // name.
    dm.state.ProductionFolderId = store.findFolder("Production Reports").value();
    pelmo::reports::TemplateReport myReport(dm, store, hooks);
    for (const char* name : {"Meal_Days_Totals_more", "Weights Production"}) {
        myReport.load(name);
        ASSERT_TRUE(myReport.print());
    }
    // The captions are the printed titles, in print order, not the stored names.
    EXPECT_EQ(viewer->captions, QStringList({"Meal Days: Total Nutrition and Goals", "Weights"}));
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
}

TEST_F(ProductionReportsTest, FoodListsCountTheFoodsAndTheGroupsOfTheFoodTable) {
    // A single row holding the number of foods. Each list must show exactly one "Foods listed:"
    // line carrying just that count.
    const QStringList count = sql("canusda", "select count(*) from canusda");
    for (const char* name : {"Food_DB_By_Food Production", "Food DB PRAL Production", "Food_DB_By_Food_Group Production"})
        EXPECT_EQ(besides(print(name), "Foods listed:"), std::vector<QStringList>{count}) << name;

    const report::Document byGroup = print("Food_DB_By_Food_Group Production");
    // The SQL gives the groups in name order. inFont then also requires that the bold 10-point
    // texts are exactly these headings, once each, in the same order.
    const QStringList groups = sql("canusda", "select Food_Group from canusda group by Food_Group order by Food_Group");
    EXPECT_EQ(groups.size(), 25);
    EXPECT_EQ(inFont(byGroup, 10, true), groups);
    std::vector<QStringList> perGroup;
    for (const QString& n : sql("canusda", "select count(*) from canusda group by Food_Group order by Food_Group"))
        perGroup.push_back({n});
    EXPECT_EQ(besides(byGroup, "Foods in the group:"), perGroup);
    // The 32 nutrients by group: one heading per group there too, each food once.
    const report::Document sections = print("Food_DB_By_Food_Group_32_Nuts Production");
    EXPECT_EQ(inFont(sections, 10, true), groups);
    // There is one "Protein g" label per food, so the number of lines equals the food count.
    EXPECT_EQ(int(besides(sections, "Protein g").size()), count.front().toInt());
}

TEST_F(ProductionReportsTest, FavoritesArePrintedUnderTheirPerson) {
    const report::Document list = print("Favorites_By_Food Production");
    // Ann comes before Bob, and each heading carries only the person's name.
    EXPECT_EQ(besides(list, "Favorites of"), (std::vector<QStringList>{{"Ann Walker"}, {"Bob Stone"}}));
    EXPECT_EQ(besides(list, "Favorites listed:"), (std::vector<QStringList>{{"3"}, {"1"}}));
    // The chart's report gives each favorite its pie.
    const report::Document charts = print("Favorites With Pro Carb Fat chart Production");
    int pies = 0;
    for (const report::Page& page : charts.pages)
        for (const report::DrawItem& item : page.items) pies += item.kind == report::ItemKind::Chart;
    EXPECT_EQ(pies, 4);
}

TEST_F(ProductionReportsTest, RecipesShowTheWholeRecipeAndOneServingBlankWithoutServings) {
    const report::Document document = print("Recipes_32_nuts Production");
    // In recipe-name order: Lentil soup (4 servings), Plain stock (0), Tea (none).
    EXPECT_EQ(besides(document, "Protein g", 2),
              (std::vector<QStringList>{{shown(36.5), shown(36.5 / 4)}, {shown(10), ""}, {shown(1), ""}}));
    // Each recipe lists its two ingredients.
    const QStringList ingredients = sql("RecipeDet", "select Food from RecipeDet where MasterKey = 1 order by Food");
    const report::Document shortForm = print("Recipe_Short_Form Production");
    QStringList texts;
    for (const report::Page& page : shortForm.pages)
        for (const report::DrawItem& item : page.items) texts << item.text;
    for (const QString& food : ingredients) EXPECT_EQ(texts.count(food), 3) << food.toStdString();
}

TEST_F(ProductionReportsTest, TheShoppingListTotalsTheGramsOfEachList) {
    std::vector<QStringList> totals;
    // Grouping by the list's name orders Monday before Weekend. The last check pins the SQL itself
    // to 300 and 370.75.
    for (const QString& grams : sql("shoplist", "select sum(Grams) from shoplist group by Person order by Person"))
        totals.push_back({shown(grams.toDouble())});
    EXPECT_EQ(besides(print("Shopping_List Production"), "Grams in the list:"), totals);
    EXPECT_EQ(totals, (std::vector<QStringList>{{shown(300)}, {shown(370.75)}}));
}

TEST_F(ProductionReportsTest, PercentDailyValuesShowWhatOnePercentStandsFor) {
    const report::Document document = print("Percent Daily Values Production");
    // Exactly one daily value for protein is expected. Its second printed column is what one
    // percent stands for, the value divided by 100.
    const QStringList protein = sql("DailyValueDetail", "select DailyValue from DailyValueDetail where Nutrient = 'Protein_g'");
    ASSERT_EQ(protein.size(), 1);
    EXPECT_EQ(besides(document, "Protein_g"),
              (std::vector<QStringList>{{shown(protein[0].toDouble()), shown(protein[0].toDouble() / 100)}}));
}

TEST_F(ProductionReportsTest, EachTrackerReportListsThePersonsRowsOfItsTable) {
    // Each expected row is every text right of the date on the first line dated Day2. Blank
    // strings are columns the fixture left unset. Exercise's note is absent because its row ends
    // at the calories burned.
    const struct {
        const char* report;
        QStringList row; // right of the row's date
    } cases[] = {
        {"Weights Production", {shown(150.5), shown(140), "lbs", "weights note"}},
        {"Measurements Production",
         {shown(66), "", "", "", "", "", "", "", "", "", shown(32.5), "in", "measurements note"}},
        {"BloodPressure Production", {"9:15 AM", shown(120), shown(80), shown(62), "pressure note"}},
        {"Cholesterol Production", {shown(100), shown(55), shown(20), shown(140), "cholesterol note"}},
        {"Ketosis Production", {"9:15 AM", shown(15), shown(0.8), "ketosis note"}},
        {"Exercise Production", {"9:15 AM", "Walking", shown(3.5), "90", "", "", "", "", shown(350.25)}},
        {"Glucose Production", {"9:15 AM", shown(5.5), "mmol/L", "glucose note"}},
        {"Medications Production", {"9:15 AM", "Aspirin", shown(81), "mg", "heart", "medications note"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        const report::Document document = print(c.report);
        const std::vector<QStringList> rows = besides(document, "2024-Mar-05");
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front(), c.row);
        // Under its person, whom the caption names.
        EXPECT_EQ(inFont(document, 10, true).mid(1, 1), QStringList{"Ann Walker"});
    }
    const report::Document exercise = print("Exercise Production");
    // 90 + 15 minutes and 350.25 + 40 kcal from the two Day2 exercise rows. A single glucose
    // reading is its own average.
    EXPECT_EQ(besides(exercise, "Totals:").front(), (QStringList{"105", shown(390.25)}));
    EXPECT_EQ(besides(print("Glucose Production"), "Average reading:").front(), QStringList{shown(5.5)});
}

TEST_F(ProductionReportsTest, MealListByDayForOneDayListsOnlyThatDaysFoodsMealByMeal) {
    // Narrowed to Ann and to Day2 alone. The filters are undone right after printing, before
    // anything is checked.
    dm.filterToPerson(annKey);
    dm.state.RangeFromDate = dm.state.RangeToDate = Day2;
    dm.setDateFiltersOn(true);
    const report::Document document = print("Meal List by Day");
    dm.setDateFiltersOn(false);
    dm.showEveryPerson();

    // Bold 9-point texts are the day's heading and then each meal in order; Day2 has only
    // Breakfast and Dinner.
    EXPECT_EQ(inFont(document, 9, true), (QStringList{"Tue, 2024-Mar-05", "Breakfast", "Dinner"}));
    EXPECT_EQ(besides(document, "07:30 AM"),
              (std::vector<QStringList>{{"Rye toast", shown(1), "serving", shown(250), shown(8), "", ""}}));
    // One totals line per meal: Breakfast 250 kcal and 8 g, Dinner 600 kcal and 40.5 g.
    EXPECT_EQ(besides(document, "Meal totals:"),
              (std::vector<QStringList>{{shown(250), shown(8), "", ""}, {shown(600), shown(40.5), "", ""}}));
    QStringList texts;
    for (const report::Page& page : document.pages)
        for (const report::DrawItem& item : page.items)
            texts << item.text;
    for (const char* other : {"Oat porridge", "Lentil soup", "Green salad", "Rest day", "Quiet day"})
        EXPECT_FALSE(texts.contains(other)) << other;
}

TEST_F(ProductionReportsTest, NetCaloriesGivesEachDayEatenBurnedAndNetAndTheSpansTotalsAndAverages) {
    // As the reporting program prepares it: the exercise of each meal day, two days of one person.
    linkExerciseToMealDays(dm);
    dm.filterToPerson(annKey);
    dm.state.RangeFromDate = Day1;
    dm.state.RangeToDate = Day2;
    dm.setDateFiltersOn(true);
    const report::Document document = print("Net Calories Production");
    dm.setDateFiltersOn(false);
    dm.showEveryPerson();
    linkExerciseToPerson(dm);

    // A day without exercise burned nothing.
    EXPECT_EQ(besides(document, "Mon, 2024-Mar-04"),
              (std::vector<QStringList>{{"Rest day", shown(755.5), shown(0), shown(755.5)}}));
    EXPECT_EQ(besides(document, "Tue, 2024-Mar-05"),
              (std::vector<QStringList>{{"Long walk", shown(850), shown(390.25), shown(459.75)}}));
    EXPECT_EQ(besides(document, "Days:", 1), std::vector<QStringList>{{"2"}});
    // The two days add up to 1605.5 eaten, 390.25 burned and 1215.25 net. The daily averages below
    // are these halved.
    EXPECT_EQ(besides(document, "Totals"),
              (std::vector<QStringList>{{shown(1605.5), shown(390.25), shown(1215.25)}}));
    EXPECT_EQ(besides(document, "Daily average"),
              (std::vector<QStringList>{{shown(802.75), shown(195.125), shown(607.625)}}));
}

TEST_F(ProductionReportsTest, MealDayTotalsStandBesideThePersonsGoalsWithTheDifference) {
    dm.filterToPerson(annKey);
    // After the filter, the first person row is Ann's. Only her protein goal is set.
    dm.Person_Tbl.first();
    dm.Person_Tbl.edit();
    dm.Person_Tbl.setValue("Protein_g", 50.0);
    dm.Person_Tbl.post();
    dm.state.RangeFromDate = dm.state.RangeToDate = Day2;
    dm.setDateFiltersOn(true);
    const report::Document document = print("Meal_Days_Totals_more");
    dm.setDateFiltersOn(false);
    dm.showEveryPerson();

    // 48.5 g eaten against the 50 g goal gives a difference of 48.5 - 50 = -1.5.
    EXPECT_EQ(besides(document, "Protein g", 3),
              (std::vector<QStringList>{{shown(48.5), shown(50), shown(-1.5)}}));
    // No goal, no difference.
    EXPECT_EQ(besides(document, "Calories kcal", 3), (std::vector<QStringList>{{shown(850), "", ""}}));
}

TEST_F(ProductionReportsTest, VitalogReportsGroupTheRowsByItemOrByDay) {
    // Keeps only the watched texts, in drawing order, so the test sees how headings and numbers
    // interleave. Numbers print with three decimals.
    const auto order = [](const report::Document& document) {
        const QStringList watched = {
            "Mon, 2024-Mar-04", "Tue, 2024-Mar-05", "Sleep hours", "Steps", "7.500", "6.250", "8000.000"};
        QStringList texts;
        for (const report::Page& page : document.pages)
            for (const report::DrawItem& item : page.items)
                if (watched.contains(item.text)) texts << item.text;
        return texts;
    };
    // The reporting program puts the rows in the report's order.
    dm.Vitalog_tbl.close();
    dm.Vitalog_tbl.setIndexName("MASTERKEY_FIELDNAME_DATE_TIME");
    dm.Vitalog_tbl.open();
    const report::Document byItem = print("Vitalog by Item Production");
    EXPECT_EQ(inFont(byItem, 9, true), (QStringList{"Sleep hours", "Steps"}));
    // By item, the Sleep hours readings come Day1 (7.500) before Day2 (6.250), then Steps.
    EXPECT_EQ(order(byItem), (QStringList{"Sleep hours", "7.500", "6.250", "Steps", "8000.000"}));
    dm.Vitalog_tbl.close();
    dm.Vitalog_tbl.setIndexName("MASTERKEY_DATE_FIELDNAME_TIME");
    dm.Vitalog_tbl.open();
    // By date, Day1's items come in field-name order before Day2's single reading.
    EXPECT_EQ(order(print("Vitalog by Date Production")),
              (QStringList{"Mon, 2024-Mar-04", "Sleep hours", "7.500", "Steps", "8000.000",
                           "Tue, 2024-Mar-05", "Sleep hours", "6.250"}));
}

TEST_F(ProductionReportsTest, PicturesPrintTwoToAPageEachInAFrameThatStaysWhenThePictureCannotBeShown) {
    // Narrowed to Ann, whose three picture rows are all dated Day2.
    dm.filterToPerson(annKey);
    const report::Document document = print("Pictures Production");
    dm.showEveryPerson();
    std::vector<int> frames, pictures;
    for (const report::Page& page : document.pages) {
        frames.push_back(0);
        pictures.push_back(0);
        for (const report::DrawItem& item : page.items) {
            frames.back() += item.kind == report::ItemKind::Shape;
            pictures.back() += item.kind == report::ItemKind::Image;
        }
    }
    // Three rows at two to a page give two pages. Each row keeps its frame and image item, the
    // undecodable one included.
    EXPECT_EQ(frames, (std::vector<int>{2, 1}));
    EXPECT_EQ(pictures, (std::vector<int>{2, 1}));
    // One date line per picture row.
    EXPECT_EQ(besides(document, "2024-Mar-05").size(), 3u);
}

TEST_F(ProductionReportsTest, TheDictionaryNamesEveryTableAndFieldTheReportsWalk) {
    std::set<QString> tables;
    std::set<std::pair<QString, QString>> fields;
    // Names are lowercased on both sides, so dictionary entries match pipeline names whatever
    // their case.
    for (explorer->tblTable.open(), explorer->tblTable.first(); !explorer->tblTable.eof(); explorer->tblTable.next())
        tables.insert(explorer->tblTable.fieldByName("TableName").asString().toLower());
    for (explorer->tblField.open(), explorer->tblField.first(); !explorer->tblField.eof(); explorer->tblField.next())
        fields.insert({explorer->tblField.fieldByName("TableName").asString().toLower(),
                       explorer->tblField.fieldByName("FieldName").asString().toLower()});
    int walked = 0;
    for (const auto& pipeline : dm.pipelines().all()) {
        // Pipelines whose data set is not a db::Table are skipped and not counted.
        auto* table = dynamic_cast<db::Table*>(&pipeline->dataSet());
        if (!table) continue; // the in-memory tables are the reports' own
        ++walked;
        // The name as db::Connection::tableNameOf gives it for the table, compared against the
        // dictionary in lower case.
        const QString name = db::Connection::tableNameOf(table->tableName()).toLower();
        EXPECT_TRUE(tables.contains(name)) << name.toStdString();
        for (const QString& field : pipeline->fieldNames())
            EXPECT_TRUE(fields.contains({name, field.toLower()})) << name.toStdString() << "." << field.toStdString();
    }
    // Pins the number of table-backed pipelines the reports walk.
    EXPECT_EQ(walked, 24);

    // The designer's field list shows the dictionary's captions, also of a table whose file is named with ".adt".
    pelmo::reports::DesignerWindow designer(dm, *explorer, hooks);
    auto* list = designer.findChild<QTreeWidget*>("FieldList");
    ASSERT_NE(list, nullptr);
    // Keyed by the pipeline's top-level text plus the child's tooltip, which holds the field name;
    // the value is the child's shown text, the caption.
    QMap<QString, QString> captions; // pipeline.field -> caption
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        for (int j = 0; j < list->topLevelItem(i)->childCount(); ++j)
            captions[list->topLevelItem(i)->text(0) + "." + list->topLevelItem(i)->child(j)->toolTip(0)] =
                list->topLevelItem(i)->child(j)->text(0);
    EXPECT_EQ(captions.value("Vitalog_DB.Field_Name").toStdString(), "Field Name");
    EXPECT_EQ(captions.value("DRI_Plan_Detail_DB.DRI_Max_Value").toStdString(), "DRI Max Value");
    EXPECT_EQ(captions.value("Meals_DB.Fat_Total_Lipids_g").toStdString(), "Fat Total Lipids g");
}

} // namespace
