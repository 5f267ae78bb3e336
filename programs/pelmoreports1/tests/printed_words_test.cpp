// Printed words whole: the longest food names and units of the shipped food table through the
// report columns that print them, on screen, in pictures and in print alike; and the built-in
// layouts without blank bands or words run together.
#include "platform/report/hooks.h"
#include "platform/report/layout.h"
#include "platform/report/render.h"
#include "platform/report/template.h"
#include "platform/report/viewer.h"
#include "reports/builtin_reports.h"
#include "reports/diabetic_report.h"
#include "reports/report_data_module.h"
#include "reports/reporting_window.h"
#include "reports/template_report.h"
#include "testsupport/report_fixture.h"
#include "testsupport/shipped_foods.h"
#include "tools/mkdata/report_templates.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using namespace pelmo;
using namespace pelmo::reports;

namespace {

const QDateTime PrintTime(QDate(2026, 3, 6), QTime(14, 5));

// A viewer that keeps the documents it is shown, whole.
class KeepingViewer : public report::Viewer {
public:
    void show(const report::Document& document, const report::ViewOptions&) override {
        shown.push_back(document);
    }
    std::vector<report::Document> shown;
};

double millimetres(qint64 um) {
    return double(um) / 1000;
}

// How wide a line of a text item is drawn: measured at the text resolution, as every device draws it.
double lineWidth(const report::DrawItem& item, const QString& line) {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMetre = int(std::lround(report::kTextDpi / 0.0254));
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    QFont font(report::drawnFontFamily(item.font.family));
    font.setPointSizeF(item.font.size);
    font.setBold(item.font.bold);
    font.setItalic(item.font.italic);
    return QFontMetricsF(font, &device).horizontalAdvance(line) * 25.4 / report::kTextDpi;
}

// Where a text item's letters stand across the page (mm): its widest line, placed as aligned and
// never past its box.
struct Extent {
    double left, right;
    bool cut;
};
Extent extentOf(const report::DrawItem& item) {
    double widest = 0;
    QString text = item.text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, lineWidth(item, line));
    const double x = millimetres(item.box.x), width = millimetres(item.box.width);
    const double left = item.hAlign == report::HAlign::Left    ? x
                        : item.hAlign == report::HAlign::Right ? x + width - widest
                                                               : x + (width - widest) / 2;
    return {std::max(x, left), std::min(x + width, left + widest), widest > width + 0.01};
}

// Every text cut by its box, every two texts on one line whose boxes overlap or whose letters
// come closer than a space of a small letter (a value and its unit stand a space apart), and every
// text inside an outlined box whose letters come as close to the outline, page by page.
constexpr double MinimumGap = 0.5;
QStringList faults(const report::Document& document) {
    QStringList found;
    for (size_t p = 0; p < document.pages.size(); ++p) {
        std::vector<std::pair<const report::DrawItem*, Extent>> texts;
        std::vector<const report::DrawItem*> outlines;
        for (const report::DrawItem& item : document.pages[p].items) {
            if (item.kind == report::ItemKind::Text && !item.text.trimmed().isEmpty() && !item.wrap)
                texts.emplace_back(&item, extentOf(item));
            if (item.kind == report::ItemKind::Shape && item.pen.isValid() && item.penWidth > 0)
                outlines.push_back(&item);
        }
        for (const report::DrawItem* outline : outlines) {
            const report::Box& o = outline->box;
            for (const auto& [text, extent] : texts) {
                const report::Box& t = text->box;
                if (t.y < o.y || t.y + t.height > o.y + o.height || t.x < o.x || t.x + t.width > o.x + o.width)
                    continue; // not inside it
                const double inside = millimetres(o.x + outline->penWidth), insideEnd =
                                                                                 millimetres(o.x + o.width - outline->penWidth);
                if (extent.left - inside < MinimumGap || insideEnd - extent.right < MinimumGap)
                    found << QStringLiteral("page %1: \"%2\" touches the outline of %3")
                                 .arg(p + 1)
                                 .arg(text->text)
                                 .arg(outline->box.y);
            }
        }
        for (size_t i = 0; i < texts.size(); ++i) {
            const auto& [a, ea] = texts[i];
            if (ea.cut) found << QStringLiteral("page %1: \"%2\" is cut").arg(p + 1).arg(a->text);
            for (size_t j = i + 1; j < texts.size(); ++j) {
                const auto& [b, eb] = texts[j];
                const qint64 top = std::max(a->box.y, b->box.y);
                const qint64 bottom = std::min(a->box.y + a->box.height, b->box.y + b->box.height);
                if (bottom - top < 200) continue; // not on one line
                const qint64 across =
                    std::min(a->box.x + a->box.width, b->box.x + b->box.width) - std::max(a->box.x, b->box.x);
                const double gap = std::max(eb.left - ea.right, ea.left - eb.right);
                // Boxes that share a whole line, or letters that touch where boxes only graze.
                if ((across > 10 && bottom - top >= 2000) || gap < MinimumGap)
                    found
                        << QStringLiteral("page %1: \"%2\" touches \"%3\"").arg(p + 1).arg(a->text, b->text);
            }
        }
    }
    return found;
}

QString joined(const QStringList& list) {
    return list.join(u'\n');
}

class PrintedWordsTest : public pelmo::test::ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        openTables();
        keeping = new KeepingViewer;
        report::Viewer::setInstance(keeping);
    }

    // A person with one meal day of the longest food names, each with one of the longest units.
    int addPersonEatingLongNames(const QString& name, const QDate& day, int foods) {
        const int person =
            test::addPerson(dm, name, {{"Calories_kcal", 2000}, {"Protein_g", 100}, {"Sodium_mg", 2300}});
        const int dayKey = test::addDay(dm, person, day, "Workday");
        const QStringList names = test::longestFoodNames(foods), units = test::longestFoodUnits(foods);
        for (int i = 0; i < foods; ++i)
            test::addMealRow(dm, dayKey, i % 2 ? "Lunch" : "Breakfast", QTime(8 + i % 2 * 4, 0), names[i],
                             {{"Unit", units[i]},
                              {"Amount", 1234.5},
                              {"Calories_kcal", 1234.56},
                              {"Protein_g", 123.45},
                              {"Fat_Total_Lipids_g", 123.45},
                              {"Carbohydrates_g", 1234.56},
                              {"Sodium_mg", 1234.56},
                              {"Grams_g", 1234.56}});
        return person;
    }

    const report::Document& lastDocument() {
        static const report::Document none;
        return keeping->shown.empty() ? none : keeping->shown.back();
    }

    KeepingViewer* keeping = nullptr;
};

// A wrapped Food column of 72.5 mm in 8 points, as the favourites list prints it, over the longest
// food names: each line, drawn at the preview's 96 dpi and a picture's 150 dpi wherever its box
// falls on their pixels, and at the layout's 1200, is drawn whole inside its box: it draws the
// same when its box is made wider.
TEST_F(PrintedWordsTest, WrappedFoodNamesAreDrawnWholeOnScreenInPicturesAndInPrint) {
    addPersonEatingLongNames("Ann Walker", QDate(2026, 3, 2), 40);
    report::ReportDef def;
    def.name = "Foods";
    def.body.pipeline = "Meals_DB";
    report::Component food(report::ComponentKind::DataMemo, "Food");
    food.pipeline = "Meals_DB";
    food.field = "Food";
    food.rect = QRectF(20, 0.25, 72.5, 4);
    food.font.size = 8;
    food.wordWrap = food.stretch = true;
    report::Band detail;
    detail.height = 4.5;
    detail.stretch = true;
    detail.components = {food};
    def.body.bands = {detail};
    const report::Hooks hooks;
    report::checkTemplate(def, dm.pipelines().catalog(), hooks, def.name);
    const std::optional<report::Document> document = report::layout(def, dm.pipelines(), hooks);
    ASSERT_TRUE(document);

    int lines = 0;
    QStringList cut;
    for (const report::Page& page : document->pages)
        for (const report::DrawItem& item : page.items) {
            if (item.kind != report::ItemKind::Text || item.text.isEmpty()) continue;
            ++lines;
            // The line alone on a strip of the page, at its own place across it.
            report::Page strip;
            strip.width = item.box.x + item.box.width + 50000;
            strip.height = item.box.height;
            strip.items = {item};
            strip.items[0].box.y = 0;
            // Wherever the box falls on the device's pixels: at quarters of a pixel across.
            for (const double dpi : {96.0, 150.0, 1200.0})
                for (int quarter = 0; quarter < (dpi < 1200 ? 4 : 1); ++quarter) {
                    report::Page at = strip;
                    at.items[0].box.x += qint64(std::lround(quarter * 25400 / dpi / 4));
                    report::Page wider = at;
                    wider.items[0].box.width += 50000;
                    if (report::pageImage(at, dpi) != report::pageImage(wider, dpi))
                        cut << QStringLiteral("%1 at %2 dpi, %3/4 pixel across").arg(item.text).arg(dpi).arg(quarter);
                }
        }
    EXPECT_GT(lines, 40); // some of the names take two lines
    EXPECT_TRUE(cut.isEmpty()) << cut.size() << " lines cut:\n" << joined(cut).toStdString();
}

// The meal-day reports over the longest food names and units, and weights in kilograms and pounds.
TEST_F(PrintedWordsTest, TheMealDayReportsPrintEveryFoodNameUnitAndWeightWhole) {
    const int ann = addPersonEatingLongNames("Ann Walker", QDate(2026, 3, 2), 12);
    test::addDated(dm, dm.Weights_Tbl, ann, QDate(2026, 3, 2),
                   {{"ActualWeight", 72.3}, {"Measure", "kilograms"}});
    const int day2 = test::addDay(dm, ann, QDate(2026, 3, 3), "Rest day");
    test::addMealRow(dm, day2, "Lunch", QTime(12, 0), "Lentil soup", {{"Calories_kcal", 230}});
    test::addDated(dm, dm.Weights_Tbl, ann, QDate(2026, 3, 3),
                   {{"ActualWeight", 184.2}, {"Measure", "pounds"}});
    dm.filterToPerson(ann);
    for (const BuiltinReport report :
         {BuiltinReport::MealDayCalories, BuiltinReport::MealDayTotalsWithWeights}) {
        SCOPED_TRACE(int(report));
        ASSERT_TRUE(printBuiltinReport(dm, report, nullptr, PrintTime));
        const QStringList found = faults(lastDocument());
        EXPECT_TRUE(found.isEmpty()) << joined(found).toStdString();
    }
}

TEST_F(PrintedWordsTest, TheDiabeticReportPrintsEveryFoodNameAndUnitWhole) {
    const QDate monday(2026, 3, 2);
    const int ann = addPersonEatingLongNames("Ann Walker", monday, 12);
    test::addDated(dm, dm.Weights_Tbl, ann, monday, {{"ActualWeight", 150.5}, {"Measure", "lbs"}},
                   QTime(6, 0));
    dm.Person_Tbl.locate("Key", ann);
    ReportState& s = dm.state;
    s.DiabeticFromDate = s.DiabeticToDate = monday;
    s.DiabeticMeals = s.DiabeticMedications = s.DiabeticGlucose = s.DiabeticExercise = s.DiabeticKetosis =
        true;
    buildDiabeticTimeLine(dm);
    ASSERT_TRUE(printDiabeticReport(dm, nullptr, PrintTime));
    const QStringList found = faults(lastDocument());
    EXPECT_TRUE(found.isEmpty()) << joined(found).toStdString();
}

// Personal calculations: every caption apart, no blank band where the hidden error lines would
// stand, the error lines where they show, and the outline naming the people.
TEST_F(PrintedWordsTest, PersonalCalculationsSetEachPersonsBlockCloseAndApartAndOutlineThemByName) {
    const QDate born = QDate::currentDate().addDays(-(10958 + 122 + 4));
    const auto addMeasured = [&](const QString& name) {
        return test::addPerson(dm, name,
                               {{"BirthDate", born.startOfDay()},
                                {"Preferred_Measure", "Metric"},
                                {"Activity-Level", 3},
                                {"Sleeping", 480},
                                {"level1", 60}});
    };
    const auto measure = [&](int person) {
        test::addDated(dm, dm.Weights_Tbl, person, QDate(2026, 3, 1),
                       {{"ActualWeight", 180.25}, {"Measure", "kgs"}});
        test::addDated(dm, dm.Measurements_Tbl, person, QDate(2026, 3, 1),
                       {{"Height", 180},
                        {"Buttocks", 195.5},
                        {"Chest", 188.25},
                        {"Lower_Abdomen", 190},
                        {"Neck", 138},
                        {"Right_Bicep", 128},
                        {"Right_Calf", 128},
                        {"Right_Forearm", 128},
                        {"Right_Thigh", 128},
                        {"Right_Wrist", 117},
                        {"Waist", 185},
                        {"Measure", "cm"}});
    };
    measure(addMeasured("Zoe Quinn"));
    addMeasured("Bob Stone"); // never weighed nor measured: the error lines
    measure(addMeasured("Ann Walker"));
    ReportingWindow window(dm);
    window.runBuiltinReport(BuiltinReport::PersonalCalculations);
    const report::Document& document = lastDocument();
    ASSERT_FALSE(document.pages.empty());

    const QStringList found = faults(document);
    EXPECT_TRUE(found.isEmpty()) << joined(found).toStdString();

    QStringList outline;
    for (const report::OutlineEntry& entry : document.outline)
        outline << entry.text;
    EXPECT_EQ(outline, QStringList({"Ann Walker", "Bob Stone", "Zoe Quinn"}));

    // Where each person's block starts, and what follows the person's line.
    struct Placed {
        int page;
        qint64 y;
        QString text;
    };
    std::vector<Placed> texts;
    for (size_t p = 0; p < document.pages.size(); ++p)
        for (const report::DrawItem& item : document.pages[p].items)
            if (item.kind == report::ItemKind::Text && !item.text.isEmpty())
                texts.push_back({int(p), item.box.y, item.text});
    const auto below = [&](const QString& person) -> std::optional<Placed> {
        for (size_t i = 0; i + 1 < texts.size(); ++i)
            if (texts[i].text == person)
                for (size_t j = i + 1; j < texts.size(); ++j)
                    if (texts[j].page != texts[i].page || texts[j].y > texts[i].y + 1000)
                        return Placed{texts[j].page, texts[j].y - texts[i].y, texts[j].text};
        return std::nullopt;
    };
    for (const char* person : {"Ann Walker", "Zoe Quinn"}) {
        SCOPED_TRACE(person);
        const std::optional<Placed> next = below(person);
        ASSERT_TRUE(next);
        EXPECT_EQ(next->text, "Activities per day:");
        if (next->y > 0) {
            EXPECT_LT(next->y, 8000); // right under the person's line
        }
    }
    const std::optional<Placed> error = below("Bob Stone");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text, "ERROR: Some of the personal data is missing or invalid (zero?).");
    EXPECT_LT(error->y, 8000);
}

// Recipes with every nutrient go on under the recipe on page 1, section by section, rather than
// leaving the rest of the page empty.
TEST_F(PrintedWordsTest, AFullNutritionRecipeGoesOnUnderTheRecipeOnItsFirstPage) {
    db::Table& recipes = dm.Recipe_tbl;
    recipes.append();
    recipes.setValue("Recipe_Name", "Lentil soup");
    recipes.setValue("Servings", 4);
    recipes.setValue("Protein_g", 80);
    recipes.post();
    const int key = recipes.fieldByName("Key").asInteger();
    const QStringList names = test::longestFoodNames(12);
    for (const QString& name : names) {
        dm.Recipe_Det_tbl.append();
        dm.Recipe_Det_tbl.setValue("MasterKey", key);
        dm.Recipe_Det_tbl.setValue("Food", name);
        dm.Recipe_Det_tbl.setValue("Amount", 1);
        dm.Recipe_Det_tbl.setValue("Unit", "cup");
        dm.Recipe_Det_tbl.post();
    }
    QByteArray json;
    for (const mkdata::ProductionTemplate& t : mkdata::productionTemplates())
        if (t.name == "Recipes_Full_Nutrition Production") json = t.json();
    ASSERT_FALSE(json.isEmpty());
    previewTemplate(dm, json, "Recipes_Full_Nutrition Production", report::Hooks());
    const report::Document& document = lastDocument();
    ASSERT_GE(document.pages.size(), 2u);
    // The first page is filled to within a section of its foot: the lowest text on it stands in
    // the last 60 mm of the page.
    qint64 lowest = 0;
    bool nutrients = false;
    for (const report::DrawItem& item : document.pages[0].items)
        if (item.kind == report::ItemKind::Text && !item.text.isEmpty() && item.text != "Page 1 of 2" &&
            item.box.y < document.pages[0].height - 20000) {
            lowest = std::max(lowest, item.box.y);
            nutrients = nutrients || item.text == "Nutrients of the recipe and of one serving";
        }
    EXPECT_TRUE(nutrients);
    EXPECT_GT(lowest, document.pages[0].height - 60000);
}

// The calorie split of a day without foods is blank alike: no grams summed, no energies.
TEST_F(PrintedWordsTest, TheCalorieSplitOfADayWithoutFoodsIsBlank) {
    const int ann = test::addPerson(dm, "Ann Walker");
    test::addDay(dm, ann, QDate(2026, 3, 2), "Fasting");
    dm.filterToPerson(ann);
    report::Viewer::setInstance(nullptr);
    report::ScriptedViewer& scripted = report::ScriptedViewer::install();
    ASSERT_TRUE(printBuiltinReport(dm, BuiltinReport::MealDayCalories, nullptr, PrintTime));
    ASSERT_FALSE(scripted.shown().isEmpty());
    const QString texts = scripted.shown().back().texts().join(u'|');
    EXPECT_TRUE(texts.contains("TOTALS:|||||CALORIES:||||PCT(%):|||")) << texts.toStdString();
}

} // namespace
