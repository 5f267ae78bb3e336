/*
 * Runs report layout end to end: each test builds a ReportDef in code with the factories below,
 * binds tables through Pipelines and calls layout. Most tests also pass the design through
 * writeTemplate, readTemplate and checkTemplate first. The data come from an in-memory MemTable
 * (Rows) or from two on-disk tables linked as master and detail (DayTables). The results are read
 * as DrawItems with boxes in micrometres, as dumpPage lines compared with literal lists or golden
 * files, as the outline, or as the TemplateError raised by a design that would print cut. Several
 * tests also require layout to leave each table cursor where it found it.
 */
#include "platform/report/hooks.h"
#include "platform/report/layout.h"
#include "platform/report/pipeline.h"
#include "platform/report/spool.h"
#include "platform/report/template.h"
#include "testsupport/golden.h"
#include "testsupport/peak_memory.h"

#include "platform/chart/chart.h"
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "platform/memdata/memtable.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Golden page dumps live beside the tests; PELMO_UPDATE_GOLDEN=1 writes them anew.
void expectGolden(const Document& doc, const QString& name) {
    // Builds the golden text from the dumpPage lines of every page in order, then one line per
    // outline entry, newline-terminated, and compares it with the named file.
    QStringList lines;
    for (size_t p = 0; p < doc.pages.size(); ++p) lines << dumpPage(doc.pages[p]);
    for (const OutlineEntry& e : doc.outline)
        lines << QStringLiteral("outline %1 %2 %3 %4").arg(e.level).arg(e.page).arg(e.y / 100).arg(e.text);
    const QString text = lines.join(u'\n') + u'\n';
    pelmo::test::expectGoldenText(text, "platform/report/tests/golden/" + name);
}

// The rect is in millimetres, with top measured from the top of the band: a label designed at 7 mm
// prints at 10 + 7 mm on a page with a 10 mm margin.
Component at(ComponentKind kind, const QString& name, double left, double top, double width, double height) {
    Component c(kind, name);
    c.rect = QRectF(left, top, width, height);
    return c;
}

// A fixed 40 x 5 mm label, which a page dump shows as width 400 and height 50.
Component label(const QString& name, const QString& text, double left, double top = 0) {
    Component c = at(ComponentKind::Label, name, left, top, 40, 5);
    c.text = text;
    return c;
}

// A 30 x 5 mm field of the named pipeline at the band's top, printed through the optional picture.
Component dataText(const QString& name, const QString& pipeline, const QString& field, double left,
                   const QString& picture = {}) {
    Component c = at(ComponentKind::DataText, name, left, 0, 30, 5);
    c.pipeline = pipeline;
    c.field = field;
    c.picture = picture;
    return c;
}

// group -1 ties the band to no group; a group header or footer passes the index of its group in
// def.body.groups.
Band band(BandKind kind, double height, std::vector<Component> components = {}, int group = -1) {
    Band b;
    b.kind = kind;
    b.height = height;
    b.group = group;
    b.components = std::move(components);
    return b;
}

// A small custom page: 100 x 80 mm, 10 mm margins, so a few rows fill it.
ReportDef smallPage(const QString& pipeline) {
    ReportDef def;
    def.name = "Fixture";
    def.page.paper = PaperSize::Custom;
    def.page.customWidth = 100;
    def.page.customHeight = 80;
    def.page.margins = {10, 10, 10, 10};
    def.body.pipeline = pipeline;
    return def;
}

// An open in-memory table with Person, Day, Meal and Protein. add appends and posts one row dated
// in May 2024, and a null QVariant leaves Protein empty.
class Rows {
public:
    // `longPerson`: the person column is a memo, for long texts.
    explicit Rows(bool longPerson = false) : table("dxRows") {
        // A String Person holds 20 characters; the Memo form lets the person column carry the long
        // multi-line texts that the stretching tests print.
        table.setFieldDefs({longPerson ? db::FieldDef{"Person", db::FieldType::Memo} : db::FieldDef{"Person", db::FieldType::String, 20},
                            {"Day", db::FieldType::Date},
                            {"Meal", db::FieldType::String, 20},
                            {"Protein", db::FieldType::Float}});
        table.open();
    }
    void add(const QString& person, int day, const QString& meal, QVariant protein) {
        table.append();
        table.setValue("Person", person);
        table.setValue("Day", QDate(2024, 5, day));
        table.setValue("Meal", meal);
        table.setValue("Protein", protein);
        table.post();
    }
    memdata::MemTable table;
};

// Writes the design as template text, reads it back under the same name and runs checkTemplate on
// that copy against the pipelines' catalog and the hooks. Callers still pass def itself to layout.
void check(const ReportDef& def, Pipelines& pipelines, const Hooks& hooks = {}) {
    const ReportDef back = readTemplate(writeTemplate(def), def.name);
    checkTemplate(back, pipelines.catalog(), hooks, def.name);
}

} // namespace

// Seven rows under person and day groups. Ann's days sum to 30.5 and 30, because the null adds
// nothing, and her four rows sum to 60.5. Bob's days sum to 5 and 15, and his three rows to 20.
// The report total is 80.5.
TEST(Layout, AGroupedReportPrintsItsGroupsSumsAndPageTotalsPageByPage) {
    Rows rows;
    rows.add("Ann", 1, "Breakfast", 10);
    rows.add("Ann", 1, "Lunch", 20.5);
    rows.add("Ann", 2, "Breakfast", QVariant()); // a null sums as nothing, counts as a row
    rows.add("Ann", 2, "Dinner", 30);
    rows.add("Bob", 1, "Lunch", 5);
    rows.add("Bob", 3, "Breakfast", 7);
    rows.add("Bob", 3, "Lunch", 8);
    // first() puts the cursor on record 1, where layout must leave it.
    rows.table.first();

    ReportDef def = smallPage("Rows_DB");
    // The person's name again at the top of each page the person goes on to.
    def.body.groups = {{"PersonGroup", "Rows_DB.Person", false, false, true, {}}, {"DayGroup", "Rows_DB.Day", false, false, false, {}}};
    Component title = label("Title", "Protein by day", 0);
    Component pageNo = at(ComponentKind::SystemVariable, "PageNo", 40, 0, 40, 5);
    pageNo.systemVariable = SystemVariableKind::PageNOfM;
    // A CalcField with no calc set totals its field, here Protein, and starts again wherever
    // DayGroup changes.
    Component daySum = at(ComponentKind::CalcField, "DaySum", 50, 0, 30, 5);
    daySum.pipeline = "Rows_DB";
    daySum.field = "Protein";
    daySum.resetGroup = "DayGroup";
    daySum.picture = "#,0.00";
    Component personSum = daySum;
    personSum.name = "PersonSum";
    personSum.resetGroup = "PersonGroup";
    // Count counts rows, the null-protein row included, so Ann's count is 4 and Bob's 3.
    Component personCount = at(ComponentKind::CalcField, "PersonRows", 20, 0, 20, 5);
    personCount.calc = CalcKind::Count;
    personCount.pipeline = "Rows_DB";
    personCount.field = "Protein";
    personCount.resetGroup = "PersonGroup";
    Component total = daySum;
    total.name = "Total";
    // With no reset group, the total runs over the whole report.
    total.resetGroup.clear();
    // Avg here is taken over an expression, so no pipeline or field is set.
    Component average = at(ComponentKind::CalcField, "Average", 20, 0, 20, 5);
    average.calc = CalcKind::Avg;
    average.expression = "Rows_DB.Protein * 2";
    average.picture = "0.0";
    Component share = at(ComponentKind::Variable, "Share", 50, 6, 30, 5);
    // A Variable reads other components by name; standing in the summary, it reads Average and
    // Total after every row.
    share.expression = "format(Average / Total * 100, '0.00') + ' %'";
    def.body.bands = {
        band(BandKind::Title, 8, {title}),
        band(BandKind::PageHeader, 6, {label("Head", "Meals", 0)}),
        band(BandKind::GroupHeader, 6, {dataText("PersonName", "Rows_DB", "Person", 0)}, 0),
        band(BandKind::GroupHeader, 6, {dataText("DayText", "Rows_DB", "Day", 5, "ddd, yyyy-mmm-dd")}, 1),
        band(BandKind::Detail, 5, {dataText("MealText", "Rows_DB", "Meal", 10), dataText("ProteinText", "Rows_DB", "Protein", 50, "0.0")}),
        band(BandKind::GroupFooter, 5, {label("DayTotal", "Day:", 10), daySum}, 1),
        band(BandKind::GroupFooter, 6, {label("PersonTotal", "Person:", 0), personCount, personSum}, 0),
        band(BandKind::Summary, 12, {label("AllTotal", "All:", 0), average, total, share}),
        band(BandKind::PageFooter, 6, {pageNo}),
    };
    Pipelines pipelines;
    pipelines.add("Rows_DB", rows.table);
    check(def, pipelines);
    // The options give no progress callback and a fixed print time, so what is derived from the
    // time stays the same from run to run and the golden dump holds.
    const std::optional<Document> doc = layout(def, pipelines, {}, {{}, QDateTime(QDate(2024, 6, 1), QTime(9, 0), Qt::UTC)});
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->pages.size(), 3u);
    expectGolden(*doc, "grouped_report.txt");
    // Layout walked the whole table, yet must leave it on the record that first() chose.
    EXPECT_EQ(rows.table.recNo(), 1);
}

// Ann's group with its header and footer fits a page by itself, but the room left under it cannot
// hold Bob's whole group, so Bob's group starts the second page.
TEST(Layout, KeepTogetherMovesAWholeGroupToTheNextPage) {
    Rows rows;
    for (int i = 0; i < 6; ++i) rows.add("Ann", 1, QStringLiteral("Meal %1").arg(i), i);
    for (int i = 0; i < 4; ++i) rows.add("Bob", 1, QStringLiteral("Meal %1").arg(i), i);
    ReportDef def = smallPage("Rows_DB");
    def.body.groups = {{"PersonGroup", "Rows_DB.Person", true, false, false, {}}};
    def.body.bands = {band(BandKind::GroupHeader, 6, {dataText("PersonName", "Rows_DB", "Person", 0)}, 0),
                      band(BandKind::Detail, 5, {dataText("MealText", "Rows_DB", "Meal", 10)}),
                      band(BandKind::GroupFooter, 5, {label("End", "end", 0)}, 0)};
    Pipelines pipelines;
    pipelines.add("Rows_DB", rows.table);
    // Ann's group takes 6 + 30 + 5 mm of the 60 mm; Bob's 31 mm no longer fits under it.
    const std::optional<Document> doc = layout(def, pipelines, {});
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pages.size(), 2u);
    // Page one holds Ann's header, six rows and footer (8 items); page two holds Bob's header,
    // four rows and footer (6).
    EXPECT_EQ(doc->pages[0].items.size(), 8u);
    ASSERT_EQ(doc->pages[1].items.size(), 6u);
    EXPECT_EQ(doc->pages[1].items[0].text, "Bob");
    // No page header is designed, so Bob's header sits at the 10 mm top margin of the new page.
    EXPECT_EQ(doc->pages[1].items[0].box.y, micrometres(10));
    ASSERT_EQ(doc->outline.size(), 2u);
    // Outline entries come from group headers as {text, level, 0-based page, y}: Bob is level 0 on
    // the second page at 10 mm.
    EXPECT_EQ(doc->outline[1], (OutlineEntry{"Bob", 0, 1, micrometres(10)}));
}

// A stretching detail holds a 20-line memo between a label above and one designed 7 mm down. The
// lines do not fit the 60 mm, so the band splits between memo lines over two pages, and the lower
// label moves down with the memo.
TEST(Layout, AMemoTallerThanAPageSplitsBetweenLinesOverTwoPages) {
    Rows rows(true);
    QStringList words;
    for (int i = 1; i <= 20; ++i) words << QStringLiteral("Line%1").arg(i);
    ReportDef def = smallPage("Rows_DB");
    Component memo = at(ComponentKind::DataMemo, "Notes", 0, 2, 80, 5);
    memo.pipeline = "Rows_DB";
    memo.field = "Person";
    memo.wordWrap = true;
    memo.stretch = true;
    Band detail = band(BandKind::Detail, 8, {label("Above", "notes:", 0, 0), memo, label("Below", "after", 0, 7)});
    detail.stretch = true;
    def.body.bands = {detail};
    Pipelines pipelines;
    // The memo text goes in the Person column, which is a memo here, one word per line.
    rows.add(words.join(u'\n'), 1, "Breakfast", 1);
    pipelines.add("Rows_DB", rows.table);
    const std::optional<Document> doc = layout(def, pipelines, {});
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pages.size(), 2u);
    QStringList printed;
    qint64 lastBottom = 0;
    for (const Page& page : doc->pages)
        for (const DrawItem& item : page.items) {
            printed << item.text;
            // No item may end below the bottom margin, the page height less 10 mm.
            EXPECT_LE(item.box.y + item.box.height, page.height - micrometres(10)) << item.text.toStdString();
            lastBottom = std::max(lastBottom, item.box.y);
        }
    EXPECT_EQ(printed.first(), "notes:");
    EXPECT_EQ(printed.last(), "after");
    // A split memo prints one item per line, so items 2 to 21 are the words in order.
    EXPECT_EQ(printed.mid(1, 20), words);
    // The second page goes on at its top with the lines the first could not hold.
    EXPECT_EQ(doc->pages[1].items.front().box.y, micrometres(10));
    // More than the label and a few lines land on page one, so the band was split rather than
    // moved whole.
    EXPECT_GT(doc->pages[0].items.size(), 5u);

    // In a band of fixed height the memo keeps its own height, and the band its own.
    def.body.bands[0].stretch = false;
    const std::optional<Document> fixed = layout(def, pipelines, {});
    ASSERT_TRUE(fixed);
    ASSERT_EQ(fixed->pages.size(), 1u);
    ASSERT_EQ(fixed->pages[0].items.size(), 3u);
    EXPECT_EQ(fixed->pages[0].items[1].text, words.join(u'\n'));
    EXPECT_TRUE(fixed->pages[0].items[1].wrap);
    EXPECT_EQ(fixed->pages[0].items[2].box.y, micrometres(10 + 7));
}

TEST(Layout, ABandStoredTallerThanThePagesPrintableHeightIsLaidOutAtThatHeight) {
    // A stretching band of 999 mm on a page of 60 mm between its margins: one page a row, as a band
    // of the printable height gives, and no blank pages of the room below it.
    Rows rows(true);
    for (int day = 1; day <= 3; ++day)
        rows.add(QStringLiteral("Row %1").arg(day), day, "Breakfast", day);
    ReportDef def = smallPage("Rows_DB");
    Component memo = at(ComponentKind::DataMemo, "Notes", 0, 0, 80, 5);
    memo.pipeline = "Rows_DB";
    memo.field = "Person";
    memo.stretch = true;
    // The band is stored at 999 mm, and the second run lays it out at the printable height; every
    // page of both runs must dump alike.
    Band detail = band(BandKind::Detail, 999, {memo});
    detail.stretch = true;
    def.body.bands = {detail};
    Pipelines pipelines;
    pipelines.add("Rows_DB", rows.table);
    const std::optional<Document> tall = layout(def, pipelines, {});
    // The printable height here is 80 mm less the two 10 mm margins, 60 mm.
    def.body.bands[0].height = def.page.printableHeight();
    const std::optional<Document> fitted = layout(def, pipelines, {});
    ASSERT_TRUE(tall && fitted);
    EXPECT_EQ(fitted->pages.size(), 3u);
    ASSERT_EQ(tall->pages.size(), fitted->pages.size());
    for (size_t p = 0; p < tall->pages.size(); ++p)
        EXPECT_EQ(dumpPage(tall->pages[p]), dumpPage(fitted->pages[p]));
}

// With no rows, the default prints one page holding the page header, the title and the footer;
// neither the detail nor the summary prints.
TEST(Layout, AnEmptyDataSetGivesABlankPageOrNone) {
    Rows rows;
    ReportDef def = smallPage("Rows_DB");
    def.body.bands = {band(BandKind::Title, 8, {label("Title", "Nothing yet", 0)}),
                      band(BandKind::PageHeader, 6, {label("Head", "Head", 0)}),
                      band(BandKind::Detail, 5, {dataText("MealText", "Rows_DB", "Meal", 0)}),
                      band(BandKind::Summary, 5, {label("Sum", "Summary", 0)}),
                      band(BandKind::PageFooter, 6, {label("Foot", "Foot", 0)})};
    Pipelines pipelines;
    pipelines.add("Rows_DB", rows.table);
    std::optional<Document> doc = layout(def, pipelines, {});
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pages.size(), 1u);
    // Dumps are in tenths of a millimetre. The 6 mm header from 10 mm puts the title at 16 mm
    // (160), and the 6 mm footer ends at the bottom margin, so it starts at 80 - 10 - 6 = 64 mm
    // (640).
    EXPECT_EQ(dumpPage(doc->pages[0]), QStringList({"page 1000 800", "text 100 100 400 50 Arial/10 Head",
                                                     "text 100 160 400 50 Arial/10 Nothing yet",
                                                     "text 100 640 400 50 Arial/10 Foot"}));
    // NoData::NoPage yields a Document with no pages, not an empty optional.
    def.noData = NoData::NoPage;
    doc = layout(def, pipelines, {});
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->pages.empty());
}

namespace {

// Three days with two, zero and three meal rows; the meals follow the day as a detail table.
class DayTables : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        using db::FieldType;
        // PersonDay holds an auto-increment key and a date, with a DAY index on Day.
        db::Connection::createTable(dir.path(), db::TableDef{"PersonDay",
                                                             {{"AutoIncKey", FieldType::AutoInc}, {"Day", FieldType::Date}},
                                                             {{"DAY", {"Day"}, true}}});
        // The meals index runs on PerDayKey then Food, so a day's meals read by food name: Milk
        // before Oats, and Fish, Rice, Tea.
        db::Connection::createTable(dir.path(), db::TableDef{"meals",
                                                             {{"Key_AutoInc", FieldType::AutoInc},
                                                              {"PerDayKey", FieldType::Integer},
                                                              {"Food", FieldType::String, 60}},
                                                             {{"PDK_FOOD", {"PerDayKey", "Food"}}}});
        connection.setPath(dir.path());
        connection.connect();
        days = std::make_unique<db::Table>(connection, "PersonDays_tbl");
        days->setTableName("PersonDay");
        days->setIndexName("DAY");
        days->open();
        meals = std::make_unique<db::Table>(connection, "Meals_tbl");
        meals->setTableName("meals");
        meals->setIndexName("PDK_FOOD");
        // The link maps the day's AutoIncKey to the meals' PerDayKey, so meals shows only the
        // current day's rows, and a meal appended while a day is current goes under that day.
        meals->setMaster(days.get(), {"AutoIncKey"}, {"PerDayKey"});
        meals->open();
        // The days get two meals, none and three; the count lines in the tests read 2, 0 and 3.
        const QStringList menu[] = {{"Oats", "Milk"}, {}, {"Rice", "Fish", "Tea"}};
        for (int d = 0; d < 3; ++d) {
            days->append();
            days->setValue("Day", QDate(2024, 5, 1 + d));
            days->post();
            for (const QString& food : menu[d]) {
                meals->append();
                meals->setValue("Food", food);
                meals->post();
            }
        }
        pipelines.add("PersonDay_DB", *days);
        pipelines.add("Meals_DB", *meals);
    }

    QTemporaryDir dir;
    db::Connection connection;
    std::unique_ptr<db::Table> days, meals;
    Pipelines pipelines;
};

// Each day prints a 12 mm detail: its date, a rule "--" at 10 mm, and at 5 mm a sub-report over
// Meals_DB that lists the day's foods with their count in its summary.
ReportDef daysWithMeals() {
    ReportDef def = smallPage("PersonDay_DB");
    ReportBody foods;
    foods.pipeline = "Meals_DB";
    Component count = at(ComponentKind::CalcField, "FoodCount", 40, 0, 20, 5);
    count.calc = CalcKind::Count;
    count.pipeline = "Meals_DB";
    count.field = "Food";
    foods.bands = {band(BandKind::Detail, 5, {dataText("FoodText", "Meals_DB", "Food", 0)}),
                   band(BandKind::Summary, 5, {label("FoodsCaption", "foods:", 0), count})};
    Component sub = at(ComponentKind::SubReport, "Foods", 10, 5, 70, 5);
    // The sub-report component owns a copy of the foods body.
    sub.subReport = std::make_unique<ReportBody>(foods);
    def.body.bands = {band(BandKind::Detail, 12, {dataText("DayText", "PersonDay_DB", "Day", 0, "yyyy-mm-dd"), sub,
                                                  label("Rule", "--", 0, 10)})};
    return def;
}

} // namespace

// With both cursors moved off their first rows, layout must print the golden pages and then put
// days back on record 3 and meals back on the row it stood on.
TEST_F(DayTables, ASubReportFollowsItsMasterThroughEachRow) {
    const ReportDef def = daysWithMeals();
    check(def, pipelines);
    // Day 3 has three meals; last() stands on the last of them in index order, Tea.
    days->setRecNo(3);
    meals->last();
    const QVariant standingOn = meals->value("Key_AutoInc");
    const std::optional<Document> doc = layout(def, pipelines, {});
    ASSERT_TRUE(doc);
    expectGolden(*doc, "sub_report.txt");
    EXPECT_EQ(days->recNo(), 3);
    EXPECT_EQ(meals->value("Key_AutoInc"), standingOn);
}

// newPageAfter puts each day on a page of its own; the progress callback is told each page number
// and cancels by returning false.
TEST_F(DayTables, CancelAtPageTwoShowsNothingAndLeavesEveryCursorWhereItWas) {
    ReportDef def = daysWithMeals();
    def.body.band(BandKind::Detail)->newPageAfter = true;
    days->setRecNo(2);
    std::vector<int> pages;
    // The callback returns true for page 1 and false for page 2, so layout stops at the second
    // page.
    const std::optional<Document> doc = layout(def, pipelines, {}, {[&](int page) {
                                                                    pages.push_back(page);
                                                                    return page < 2;
                                                                }, {}});
    // A cancelled layout returns no Document, and days goes back to record 2; day 2 has no meals,
    // so meals shows none.
    EXPECT_FALSE(doc);
    EXPECT_EQ(pages, std::vector<int>({1, 2}));
    EXPECT_EQ(days->recNo(), 2);
    EXPECT_TRUE(meals->isEmpty());
}

// Four rows with protein 1 to 4. The band hook shows only the odd ones, so Meal 3 prints right
// under Meal 1, at 15 mm. The summary follows at 20 mm, where a value hook gives Weight 72.5, a
// print hook hides a label, and a pie reads Weight.
TEST(Layout, ABandAHookHidesLeavesNoGap) {
    Rows rows;
    for (int i = 1; i <= 4; ++i) rows.add("Ann", 1, QStringLiteral("Meal %1").arg(i), i);
    ReportDef def = smallPage("Rows_DB");
    Band detail = band(BandKind::Detail, 5, {dataText("MealText", "Rows_DB", "Meal", 0)});
    detail.beforePrint = "OddMealsOnly";
    Component weight = at(ComponentKind::Variable, "Weight", 40, 0, 20, 5);
    weight.valueHook = "Weight";
    Component hidden = label("Hidden", "hidden", 60);
    hidden.printHook = "HideLabel";
    Component pie = at(ComponentKind::Chart, "WeightPie", 0, 6, 50, 40);
    // Each chart point gives a legend text, an expression and a colour, and QColor() gives no
    // colour. "Weight * 2" yields 145, and "null" yields a null point.
    pie.points = {{"Twice", "Weight * 2", Qt::red}, {"None", "null", QColor()}};
    def.body.bands = {detail, band(BandKind::Summary, 50, {weight, hidden, pie})};
    Hooks hooks;
    hooks.addBandHook("OddMealsOnly", [](BandContext& band) {
        band.setBandVisible(int(band.fieldValue("Rows_DB", "Protein").toDouble()) % 2 == 1);
    });
    hooks.addBandHook("HideLabel", [](BandContext& band) { band.setVisible("Hidden", false); });
    hooks.addValueHook("Weight", [](const HookContext&) { return QVariant(72.5); });
    Pipelines pipelines;
    pipelines.add("Rows_DB", rows.table);
    check(def, pipelines, hooks);
    const std::optional<Document> doc = layout(def, pipelines, hooks);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pages.size(), 1u);
    // The hidden label leaves no item; the Weight text sits 40 + 10 mm across (500), and the chart
    // sits at 20 + 6 = 26 mm (260).
    EXPECT_EQ(dumpPage(doc->pages[0]), QStringList({"page 1000 800", "text 100 100 300 50 Arial/10 Meal 1",
                                                     "text 100 150 300 50 Arial/10 Meal 3",
                                                     "text 500 200 200 50 Arial/10 72.5",
                                                     "chart 100 260 500 400 - Twice=145 None=null"}));
}

// The day detail becomes the DayGroup header with a footer after it. The sub-report flows inside
// the header in its place, and each header gives one outline entry.
TEST_F(DayTables, ASubReportInAGroupHeaderFlowsInItsPlace) {
    ReportDef def = daysWithMeals();
    def.body.groups = {{"DayGroup", "PersonDay_DB.Day", false, false, false, {}}};
    Band header = def.body.bands[0];
    header.kind = BandKind::GroupHeader;
    header.group = 0;
    def.body.bands = {header, band(BandKind::GroupFooter, 5, {label("End", "end of day", 0)}, 0)};
    check(def, pipelines);
    const std::optional<Document> doc = layout(def, pipelines, {});
    ASSERT_TRUE(doc);
    QStringList texts;
    for (const Page& page : doc->pages)
        for (const DrawItem& item : page.items) texts << item.text;
    // The meals print in index order, and the empty day still prints its count line "foods: 0".
    EXPECT_EQ(texts.join(u' '), "2024-05-01 Milk Oats foods: 2 -- end of day 2024-05-02 foods: 0 -- end of day "
                                "2024-05-03 Fish Rice Tea foods: 3 -- end of day");
    ASSERT_EQ(doc->outline.size(), 3u);
    EXPECT_EQ(doc->outline[2].text, "2024-05-03");
}

// A 100 mm detail on a page with 60 mm between its margins and nothing else to print: layout
// throws TemplateError, naming the room needed and the room there is.
TEST(Layout, AFixedBandTallerThanThePageIsRefusedRatherThanPrintedCut) {
    Rows rows;
    rows.add("Ann", 1, "Breakfast", 1);
    rows.add("Bob", 1, "Lunch", 2);
    ReportDef def = smallPage("Rows_DB");
    def.body.bands = {band(BandKind::Detail, 100, {dataText("Top", "Rows_DB", "Person", 0), label("Past", "past the end", 0, 70)})};
    Pipelines pipelines;
    pipelines.add("Rows_DB", rows.table);
    try {
        layout(def, pipelines, {});
        FAIL() << "laid out";
    } catch (const TemplateError& e) {
        // The 75.0 mm in the message matches the bottom of Past, 70 + 5 mm, rather than the stored
        // 100. The 60.0 mm is the whole printable height, since no page header or group header
        // prints.
        EXPECT_EQ(e.message().toStdString(),
                  "The report template \"Fixture\" cannot be used: a detail band of 75.0 mm does not fit in the "
                  "60.0 mm a page has for it below its page header and the group headers printed again on it: it "
                  "would print cut");
    }
}

TEST(Layout, NoRowIsPrintedCutWhereThePageHasLessRoomThanItsDesign) {
    // Each design passes the template check: its bands fit between its page header and footer as
    // designed. Where the page has less room when printed, a row that cannot be split between
    // lines is refused, never cut; one that can is split only between lines, with its picture
    // whole. A page header or footer that stretched takes its stretched room from every page, and
    // is refused when it leaves none.
    const auto memoOf = [](int lines, const char* word = "Line") {
        QStringList words;
        for (int i = 1; i <= lines; ++i)
            words << QStringLiteral("%1%2").arg(word).arg(i);
        return words.join(u'\n');
    };
    // A solid 40 x 40 picture, saved as JPEG bytes for the Image component.
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPG");
    }
    // A memo of 20 lines split over pages, a picture and a frame beside or below it.
    const auto memoAndPicture = [&](ReportDef& def, Rows& rows, double memoHeight, QRectF pictureRect,
                                    double bandHeight) {
        // One row whose Person memo holds the 20 lines. The memo stretches, the picture keeps its
        // designed size, and the frame spans the designed band height.
        rows.add(memoOf(20), 1, "Breakfast", 1);
        Component memo = at(ComponentKind::DataMemo, "Notes", 0, 0, 40, memoHeight);
        memo.pipeline = "Rows_DB";
        memo.field = "Person";
        memo.stretch = true;
        Component image = at(ComponentKind::Image, "Picture", pictureRect.x(), pictureRect.y(),
                             pictureRect.width(), pictureRect.height());
        image.image = jpeg;
        Component frame = at(ComponentKind::Shape, "Frame", 0, 0, 80, bandHeight);
        Band detail = band(BandKind::Detail, bandHeight, {memo, image, frame});
        detail.stretch = true;
        def.body.bands = {detail};
    };
    // Every memo line must print once, in order, each as high as the first item on page one, which
    // is a memo line. The picture must print once at its designed height, and the frame on at
    // least two pages.
    const auto memoAndPicturePrinted = [&](const Document& doc, double pictureHeight) {
        QStringList texts;
        int pictures = 0, frames = 0;
        for (const Page& page : doc.pages)
            for (const DrawItem& item : page.items) {
                if (item.kind == ItemKind::Text) {
                    // A memo's line is as high as its font's line.
                    EXPECT_EQ(item.box.height, doc.pages[0].items[0].box.height) << item.text.toStdString();
                    texts << item.text;
                }
                if (item.kind == ItemKind::Image) {
                    EXPECT_EQ(item.box.height, micrometres(pictureHeight));
                    ++pictures;
                }
                if (item.kind == ItemKind::Shape) ++frames;
            }
        EXPECT_EQ(texts, memoOf(20).split(u'\n'));
        EXPECT_EQ(pictures, 1);
        EXPECT_GE(frames, 2) << "the frame goes on over each page the band does";
    };
    // 40 rows on a Letter page whose footer holds a memo of `lines` lines.
    const auto stretchedFooter = [&](ReportDef& def, Rows& rows, int lines, bool letter) {
        // Letter paper is taller, so a footer of 30 lines still leaves room for rows, while the
        // small page does not.
        if (letter) def.page.paper = PaperSize::Letter;
        for (int i = 1; i <= 40; ++i)
            rows.add("Ann", 1, QStringLiteral("Meal%1").arg(i), i);
        // A stretching memo inside a stretching 10 mm page footer, so the footer grows to its
        // lines on every page.
        Component foot = at(ComponentKind::Memo, "Foot", 0, 0, 80, 5);
        foot.text = memoOf(lines, "Foot");
        foot.stretch = true;
        Band footer = band(BandKind::PageFooter, 10, {foot});
        footer.stretch = true;
        def.body.bands = {band(BandKind::Detail, 5, {dataText("MealText", "Rows_DB", "Meal", 0)}), footer};
    };
    // Every row once, every page ending with the whole footer.
    const auto footerPrinted = [&](const Document& doc, int lines) {
        // Meal texts are gathered across pages; everything else on a page must be exactly the
        // footer's lines in order.
        QStringList meals;
        const QStringList foot = memoOf(lines, "Foot").split(u'\n');
        for (const Page& page : doc.pages) {
            QStringList texts;
            for (const DrawItem& item : page.items)
                if (item.text.startsWith("Meal"))
                    meals << item.text;
                else
                    texts << item.text;
            EXPECT_EQ(texts, foot);
        }
        QStringList all;
        for (int i = 1; i <= 40; ++i)
            all << QStringLiteral("Meal%1").arg(i);
        EXPECT_EQ(meals, all);
    };
    // Each case names its design and applies it. It then gives either how the refusal begins or,
    // when that is empty, a check of the printed Document.
    struct Case {
        const char* what;
        std::function<void(ReportDef&, Rows&)> design;
        const char* refusal; // how the refusal starts; empty: printed
        std::function<void(const Document&)> printed = {};
    };
    // Worked room: 60 mm less a 30 mm group header printed again leaves 30 mm, short of a 35 mm
    // detail. A page header grown to 8 lines leaves less than 35 mm. On the small page a 30-line
    // footer leaves no room, while Letter leaves enough. A 75-line page header is refused even on
    // Letter with no rows.
    const Case cases[] = {
        {"a group header printed again above a tall detail",
         [](ReportDef& def, Rows& rows) {
             for (int i = 0; i < 4; ++i)
                 rows.add("Ann", 1, QStringLiteral("Meal %1").arg(i), i);
             def.body.groups = {{"PersonGroup", "Rows_DB.Person", false, false, true, {}}};
             def.body.bands = {band(BandKind::GroupHeader, 30, {dataText("PersonName", "Rows_DB", "Person", 0)}, 0),
                               band(BandKind::Detail, 35, {dataText("MealText", "Rows_DB", "Meal", 0),
                                                           label("Under", "under", 0, 30)})};
         },
         "a detail band of 35.0 mm does not fit in the 30.0 mm a page has for it below its page header and "
         "the "
         "group headers printed again on it: it would print cut"},
        {"a page header that stretched",
         [&](ReportDef& def, Rows& rows) {
             rows.add("Ann", 1, "Breakfast", 1);
             Component head = at(ComponentKind::Memo, "Head", 0, 0, 80, 5);
             head.text = memoOf(8);
             head.stretch = true;
             Band header = band(BandKind::PageHeader, 5, {head});
             header.stretch = true;
             def.body.bands = {header, band(BandKind::Detail, 35, {dataText("MealText", "Rows_DB", "Meal", 0),
                                                                   label("Under", "under", 0, 30)})};
         },
         "a detail band of 35.0 mm does not fit in the "},
        {"a picture below a memo split over pages",
         [&](ReportDef& def, Rows& rows) {
             // The memo is 5 mm tall at the top, the picture is 30 x 14 mm at 45 mm, and the frame
             // and band are 59 mm; the picture must print whole at 14 mm.
             memoAndPicture(def, rows, 5, {45, 45, 30, 14}, 59);
         },
         "", [&](const Document& doc) { memoAndPicturePrinted(doc, 14); }},
        {"a picture beside a memo, across the line end where it splits",
         // The memo is designed as tall as the picture reaches, so the picture stays where it was
         // designed while the memo grows past it.
         [&](ReportDef& def, Rows& rows) {
             // The memo ends at 55 mm, while the picture runs from 40 mm to the band's 60 mm foot.
             memoAndPicture(def, rows, 55, {45, 40, 30, 20}, 60);
         },
         "",
         [&](const Document& doc) {
             memoAndPicturePrinted(doc, 20);
             // The page before the picture's ends with a line below the picture's designed top:
             // the split crossed the picture, which went on whole to the next page.
             int picturePage = -1;
             for (size_t p = 0; p < doc.pages.size(); ++p)
                 for (const DrawItem& item : doc.pages[p].items)
                     if (item.kind == ItemKind::Image) picturePage = int(p);
             // The picture cannot be on the first page, since the split lines passed its top
             // there.
             ASSERT_GE(picturePage, 1);
             qint64 lowestLine = 0;
             for (const DrawItem& item : doc.pages[size_t(picturePage) - 1].items)
                 if (item.kind == ItemKind::Text)
                     lowestLine = std::max(lowestLine, item.box.y + item.box.height);
             // 50 mm is the 10 mm margin plus the picture's designed top of 40 mm.
             EXPECT_GT(lowestLine, micrometres(10 + 40));
         }},
        {"a page footer that stretched to 6 lines",
         [&](ReportDef& def, Rows& rows) { stretchedFooter(def, rows, 6, true); }, "",
         [&](const Document& doc) { footerPrinted(doc, 6); }},
        {"a page footer that stretched to 30 lines",
         [&](ReportDef& def, Rows& rows) { stretchedFooter(def, rows, 30, true); }, "",
         [&](const Document& doc) {
             footerPrinted(doc, 30);
             EXPECT_GE(doc.pages.size(), 2u);
         }},
        {"a page footer that stretched past the page",
         [&](ReportDef& def, Rows& rows) { stretchedFooter(def, rows, 30, false); }, "a page footer of "},
        {"a page header that stretched past the page of a report with no rows",
         [&](ReportDef& def, Rows&) {
             def.page.paper = PaperSize::Letter;
             Component head = at(ComponentKind::Memo, "Head", 0, 0, 80, 5);
             head.text = memoOf(75);
             head.stretch = true;
             Band header = band(BandKind::PageHeader, 5, {head});
             header.stretch = true;
             def.body.bands = {header,
                               band(BandKind::Detail, 5, {dataText("MealText", "Rows_DB", "Meal", 0)}),
                               band(BandKind::PageFooter, 10, {label("Foot", "foot", 0)})};
         },
         "a page header of "},
        {"a page header that stretched past the page of a report with no rows and no page footer",
         [&](ReportDef& def, Rows&) {
             def.page.paper = PaperSize::Letter;
             Component head = at(ComponentKind::Memo, "Head", 0, 0, 80, 5);
             head.text = memoOf(75);
             head.stretch = true;
             Band header = band(BandKind::PageHeader, 5, {head});
             header.stretch = true;
             def.body.bands = {header, band(BandKind::Detail, 5, {dataText("MealText", "Rows_DB", "Meal", 0)})};
         },
         "a page header of "},
    };
    // Every design passes the template check, since its bands fit as designed; only layout,
    // working with the room as printed, may refuse.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rows rows(true);
        ReportDef def = smallPage("Rows_DB");
        c.design(def, rows);
        Pipelines pipelines;
        pipelines.add("Rows_DB", rows.table);
        check(def, pipelines);
        std::optional<Document> doc;
        try {
            doc = layout(def, pipelines, {});
        } catch (const TemplateError& e) {
            const QString refusal = QStringLiteral("The report template \"Fixture\" cannot be used: ") + c.refusal;
            // *c.refusal is false for an empty refusal, so a case meant to print that throws fails
            // here.
            EXPECT_TRUE(*c.refusal && e.message().startsWith(refusal)) << e.message().toStdString();
            EXPECT_TRUE(e.message().endsWith("it would print cut")) << e.message().toStdString();
            continue;
        }
        ASSERT_TRUE(doc);
        // A case meant to be refused that printed fails here, reporting its page count.
        EXPECT_STREQ(c.refusal, "") << "printed " << doc->pages.size() << " pages";
        // Every text and picture within the page's margins.
        for (const Page& page : doc->pages)
            for (const DrawItem& item : page.items)
                EXPECT_LE(item.box.y + item.box.height, page.height - micrometres(10)) << item.text.toStdString();
        // Runs the case's own check of the printout, when it has one.
        if (c.printed) c.printed(*doc);
    }
}

namespace {

// The texts of every page in print order, one string per page.
QStringList pageTexts(const Document& doc) {
    QStringList out;
    for (const Page& page : doc.pages) {
        QStringList texts;
        for (const DrawItem& item : page.items)
            if (item.kind == ItemKind::Text) texts << item.text;
        out << texts.join(u' ');
    }
    return out;
}

// Returns the first item with exactly this text, searching pages in order, and its 0-based page
// through page when given; it returns nullptr when none matches. The pointer lives as long as doc
// does.
const DrawItem* findText(const Document& doc, const QString& text, int* page = nullptr) {
    for (size_t p = 0; p < doc.pages.size(); ++p)
        for (const DrawItem& item : doc.pages[p].items)
            if (item.text == text) {
                if (page) *page = int(p);
                return &item;
            }
    return nullptr;
}

// A body over Meals_DB with only a summary: a caption and the count of the current day's meals,
// printed once per master row.
ReportBody mealCounts(const QString& countName) {
    ReportBody counts;
    counts.pipeline = "Meals_DB";
    Component count = at(ComponentKind::CalcField, countName, 40, 0, 20, 5);
    count.calc = CalcKind::Count;
    count.pipeline = "Meals_DB";
    count.field = "Food";
    counts.bands = {band(BandKind::Summary, 5, {label(countName + "Caption", "count:", 0), count})};
    return counts;
}

} // namespace

TEST(Layout, AReportNeverEndsWithAPageOfBlankRoom) {
    // A summary of the page's height holding a sub-report that runs over pages: what the summary
    // has below the sub-report does not fit under its last row, and is no page of its own.
    Rows rows;
    // 40 rows of 5 mm: without a footer, 60 mm holds 12 a page, so the pages hold 12, 12, 12 and 4
    // (Rows 37 to 40). With the 6 mm footer, 54 mm holds 10, so the last page is Rows 31 to 40
    // with "Page 4 of 4".
    for (int i = 1; i <= 40; ++i) rows.add(QStringLiteral("Row %1").arg(i), 1, "Lunch", i);
    ReportBody listed;
    listed.pipeline = "Rows_DB";
    listed.bands = {band(BandKind::Detail, 5, {dataText("Person", "Rows_DB", "Person", 0)})};
    Component sub = at(ComponentKind::SubReport, "Listed", 0, 0, 80, 5);
    sub.subReport = std::make_unique<ReportBody>(listed);
    Component pageNo = at(ComponentKind::SystemVariable, "PageNo", 0, 0, 40, 5);
    pageNo.systemVariable = SystemVariableKind::PageNOfM;
    // Below the sub-report, what shows nothing: an empty label, the text of a null field.
    Rows nulls;
    // One row whose Protein is null, so NullProtein prints nothing.
    nulls.add("Nobody", 1, "Lunch", QVariant());
    Component emptyLabel = label("Empty", "", 0, 10);
    Component nullText = dataText("NullProtein", "Nulls_DB", "Protein", 0);
    // Both extras stand 10 mm down, below the sub-report's designed top, so they come after its
    // last row.
    nullText.rect.moveTop(10);
    struct Case {
        bool footer;
        std::optional<Component> below;
        QString lastPage;
    };
    const Case cases[] = {
        {false, std::nullopt, "Row 37 Row 38 Row 39 Row 40"},
        {true, std::nullopt, "Row 31 Row 32 Row 33 Row 34 Row 35 Row 36 Row 37 Row 38 Row 39 Row 40 Page 4 of 4"},
        {false, emptyLabel, "Row 37 Row 38 Row 39 Row 40"},
        {true, emptyLabel, "Row 31 Row 32 Row 33 Row 34 Row 35 Row 36 Row 37 Row 38 Row 39 Row 40 Page 4 of 4"},
        {false, nullText, "Row 37 Row 38 Row 39 Row 40"},
        {true, nullText, "Row 31 Row 32 Row 33 Row 34 Row 35 Row 36 Row 37 Row 38 Row 39 Row 40 Page 4 of 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.footer << " " << (c.below ? c.below->name.toStdString() : ""));
        // With no pipeline, the body has no rows of its own and its summary prints once.
        ReportDef def = smallPage({});
        // As tall as a page leaves it beside the footer.
        def.body.bands = {band(BandKind::Summary, def.page.printableHeight() - (c.footer ? 6 : 0), {sub})};
        if (c.below) def.body.bands[0].components.push_back(*c.below);
        if (c.footer) def.body.bands.push_back(band(BandKind::PageFooter, 6, {pageNo}));
        Pipelines pipelines;
        pipelines.add("Rows_DB", rows.table);
        pipelines.add("Nulls_DB", nulls.table);
        check(def, pipelines);
        const std::optional<Document> doc = layout(def, pipelines, {});
        ASSERT_TRUE(doc);
        const QStringList pages = pageTexts(*doc);
        // Every case makes four pages: the empty label or null text below the sub-report must not
        // add a fifth.
        ASSERT_EQ(pages.size(), 4);
        EXPECT_EQ(pages.back().toStdString(), c.lastPage.toStdString());
    }
}

TEST(Layout, PagesPastWhatMayBeHeldAreReadBackFromATemporaryArchiveAsTheyWereLaidOut) {
    // Some 250 pages of rows, their people in the outline, "Page N of M" at every foot.
    Rows rows;
    // 3000 rows, a hundred for each of Person 0 to Person 29, with days cycling from 1 to 28 so
    // every date exists in May.
    for (int i = 0; i < 3000; ++i) rows.add(QStringLiteral("Person %1").arg(i / 100), 1 + i % 28, "Lunch", i);
    ReportDef def = smallPage("Rows_DB");
    def.body.groups = {{"PersonGroup", "Rows_DB.Person", false, false, false, {}}};
    Component pageNo = at(ComponentKind::SystemVariable, "PageNo", 0, 0, 40, 5);
    pageNo.systemVariable = SystemVariableKind::PageNOfM;
    def.body.bands = {band(BandKind::GroupHeader, 5, {dataText("Who", "Rows_DB", "Person", 0)}, 0),
                      band(BandKind::Detail, 5, {dataText("Protein", "Rows_DB", "Protein", 10), label("Empty", "", 50)}),
                      band(BandKind::PageFooter, 6, {pageNo})};
    Pipelines pipelines;
    pipelines.add("Rows_DB", rows.table);
    check(def, pipelines);

    // Only differences of heldMemory are used, and the memory comparison runs only when it reads
    // non-negative.
    const qint64 start = pelmo::test::heldMemory();
    // A plain layout holds every page in memory, giving the reference for page count, dumps and
    // memory.
    std::optional<Document> whole = layout(def, pipelines, {});
    ASSERT_TRUE(whole);
    const qint64 wholeHeld = pelmo::test::heldMemory() - start;
    ASSERT_GT(whole->pages.size(), 200u);

    // Held whole while they take less than allowed: the pages as laid out, nothing written.
    {
        // Under the default limit, the pages stay whole in the spool: the returned Document has no
        // pages of its own, finish reports no failure as an empty string, and nothing is spooled.
        SpooledPages held("Fixture");
        LayoutOptions options;
        options.spool = &held;
        std::optional<Document> laidOut = layout(def, pipelines, {}, options);
        ASSERT_TRUE(laidOut);
        EXPECT_TRUE(laidOut->pages.empty());
        EXPECT_EQ(held.finish(laidOut->outline), "");
        EXPECT_FALSE(held.spooled());
        ASSERT_NE(held.whole(), nullptr);
        EXPECT_EQ(held.whole()->pages.size(), whole->pages.size());
    }

    // Past 64 KB they go to a temporary archive as they are laid out, and come back the same.
    const qint64 before = pelmo::test::heldMemory();
    // 64 << 10 is 65536 bytes; past it, pages go to a temporary archive as they are laid out.
    SpooledPages spooled("Fixture", 64 << 10);
    LayoutOptions options;
    options.spool = &spooled;
    std::optional<Document> laidOut = layout(def, pipelines, {}, options);
    ASSERT_TRUE(laidOut);
    EXPECT_EQ(spooled.finish(laidOut->outline), "");
    // The returned Document is dropped before measuring, so spooledHeld counts what the spool
    // keeps.
    laidOut.reset();
    const qint64 spooledHeld = pelmo::test::heldMemory() - before;
    EXPECT_TRUE(spooled.spooled());
    EXPECT_EQ(spooled.whole(), nullptr);
    // Where memory could be measured, spooling must hold less than a quarter of what the whole run
    // held.
    if (start >= 0) {
        EXPECT_LT(spooledHeld, wholeHeld / 4) << "whole: " << wholeHeld << ", spooled: " << spooledHeld;
    }
    ASSERT_EQ(spooled.pageCount(), int(whole->pages.size()));
    EXPECT_EQ(spooled.outline(), whole->outline);
    // Each page read back must dump as the same page of the whole run.
    for (int p = 0; p < spooled.pageCount(); ++p)
        ASSERT_EQ(dumpPage(*spooled.page(p)), dumpPage(whole->pages[size_t(p)])) << "page " << p + 1;
    EXPECT_EQ(spooled.failure(), "");
    Document read;
    ASSERT_TRUE(spooled.readWhole(read, nullptr));
    ASSERT_EQ(read.pages.size(), whole->pages.size());
    EXPECT_EQ(dumpPage(read.pages.back()), dumpPage(whole->pages.back()));
}

// Component 1 is the Foods sub-report, and the rule moves to 15 mm under a Counts sub-report at 10
// mm, which stays hidden unless a hook shows it. On day 1 the band hook swaps Foods for Counts,
// and on day 3 the print hook hides Foods.
TEST_F(DayTables, ABandHookChoosesItsSubReportsAndAHiddenOneTakesNoRoom) {
    ReportDef def = daysWithMeals();
    Band& detail = *def.body.band(BandKind::Detail);
    detail.height = 17;
    detail.beforePrint = "CountsOnTheFirstDay";
    Component& foods = detail.components[1];
    foods.printHook = "NoFoodsOnTheThirdDay";
    Component counts = at(ComponentKind::SubReport, "Counts", 10, 10, 70, 5);
    counts.visible = false; // shown by the band's hook only
    counts.subReport = std::make_unique<ReportBody>(mealCounts("MealCount"));
    detail.components[2].rect.moveTop(15);
    detail.components.push_back(std::move(counts));
    Hooks hooks;
    hooks.addBandHook("CountsOnTheFirstDay", [](BandContext& band) {
        if (band.fieldValue("PersonDay_DB", "Day").toDate().day() != 1) return;
        band.setVisible("Foods", false);
        band.setVisible("Counts", true);
    });
    hooks.addBandHook("NoFoodsOnTheThirdDay", [](BandContext& band) {
        if (band.fieldValue("PersonDay_DB", "Day").toDate().day() == 3) band.setVisible("Foods", false);
    });
    check(def, pipelines, hooks);
    const std::optional<Document> doc = layout(def, pipelines, hooks);
    ASSERT_TRUE(doc);
    // Day 1 prints its count, day 2 its foods, and day 3 only its date and rule.
    EXPECT_EQ(pageTexts(*doc).join(u' ').toStdString(), "2024-05-01 count: 2 -- 2024-05-02 foods: 0 -- 2024-05-03 --");
    // The third day's rule stands where the first sub-report would have begun.
    int dayPage = -1;
    const DrawItem* day = findText(*doc, "2024-05-03", &dayPage);
    ASSERT_TRUE(day);
    const std::vector<DrawItem>& items = doc->pages[size_t(dayPage)].items;
    ASSERT_EQ(items.back().text.toStdString(), "--");
    // Hidden sub-reports take no room, so the rule rises from 15 mm to 5 mm below the date, where
    // Foods begins.
    EXPECT_EQ(items.back().box.y - day->box.y, micrometres(5));
}

TEST_F(DayTables, WhatStandsBelowASubReportAndWhatTotalsItAreWorkedOutAfterIt) {
    ReportDef def = daysWithMeals();
    Band& detail = *def.body.band(BandKind::Detail);
    // Below the sub-report: its count of this row, and a value made of it.
    Component tenfold = at(ComponentKind::Variable, "Tenfold", 40, 10, 20, 5);
    // FoodCount is the count in the sub-report's summary, and Tenfold reads this row's count: 2, 0
    // and 3 give 20, 0 and 30.
    tenfold.expression = "FoodCount * 10";
    detail.components.push_back(tenfold);
    detail.height = 15;
    // A CalcField with an expression and no calc totals it over the rows: FoodCount sums to 2 + 0
    // + 3 = 5, and Tenfold to 50.
    Component allFoods = at(ComponentKind::CalcField, "AllFoods", 0, 0, 20, 5);
    allFoods.expression = "FoodCount";
    Component allTenfold = at(ComponentKind::CalcField, "AllTenfold", 30, 0, 20, 5);
    allTenfold.expression = "Tenfold";
    // A field's running count still counts its own row in the row's band.
    detail.components.push_back(at(ComponentKind::CalcField, "RowNumber", 60, 0, 20, 5));
    detail.components.back().calc = CalcKind::Count;
    detail.components.back().pipeline = "PersonDay_DB";
    detail.components.back().field = "Day";
    def.body.bands.push_back(band(BandKind::Summary, 5, {allFoods, allTenfold}));
    check(def, pipelines);
    // The page is raised to 200 mm after the check, so all three days and the summary fit on one
    // page.
    def.page.customHeight = 200;
    const std::optional<Document> doc = layout(def, pipelines, {});
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pages.size(), 1u);
    EXPECT_EQ(pageTexts(*doc)[0].toStdString(), "2024-05-01 1 Milk Oats foods: 2 -- 20 2024-05-02 2 foods: 0 -- 0 "
                                  "2024-05-03 3 Fish Rice Tea foods: 3 -- 30 5 50");
}

// Ten 5 mm rows fill the 50 mm above the 10 mm footer. Ann's 12 rows take two pages, and Bob's
// group, starting a new page, takes a third. The footer reads the last row placed on its page: a
// running count of 10, 12 and 17.
TEST(Layout, APageFooterShowsTheLastRowPlacedOnItsPage) {
    Rows rows;
    for (int i = 1; i <= 12; ++i) rows.add("Ann", 1, QStringLiteral("Meal %1").arg(i), i);
    for (int i = 1; i <= 5; ++i) rows.add("Bob", 2, QStringLiteral("Meal %1").arg(i), i);
    ReportDef def = smallPage("Rows_DB");
    // Each person on a page of their own; ten rows fill a page above the footer.
    def.body.groups = {{"PersonGroup", "Rows_DB.Person", false, true, false, {}}};
    Component running = at(ComponentKind::CalcField, "RowsSoFar", 0, 0, 20, 5);
    running.calc = CalcKind::Count;
    running.pipeline = "Rows_DB";
    running.field = "Meal";
    Component person = dataText("FooterPerson", "Rows_DB", "Person", 30);
    Component meal = at(ComponentKind::Variable, "LastMeal", 60, 0, 30, 5);
    meal.expression = "Rows_DB.Meal";
    def.body.bands = {band(BandKind::Detail, 5, {dataText("MealText", "Rows_DB", "Meal", 0)}),
                      band(BandKind::PageFooter, 10, {running, person, meal})};
    Pipelines pipelines;
    pipelines.add("Rows_DB", rows.table);
    check(def, pipelines);
    const std::optional<Document> doc = layout(def, pipelines, {});
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pages.size(), 3u);
    const QStringList footers{"10 Ann Meal 10", "12 Ann Meal 12", "17 Bob Meal 5"};
    for (size_t p = 0; p < 3; ++p) {
        const std::vector<DrawItem>& items = doc->pages[p].items;
        ASSERT_GE(items.size(), 3u);
        QStringList footer;
        // The footer's three items are the last three on each page.
        for (size_t i = items.size() - 3; i < items.size(); ++i) footer << items[i].text;
        EXPECT_EQ(footer.join(u' ').toStdString(), footers[int(p)].toStdString()) << p;
    }
}

TEST(Layout, NoLineOfAStretchingBandCrossesIntoThePageFooter) {
    // Two memos side by side, 10 and 14 points: their line ends rarely meet, wherever the second starts.
    QStringList small, large;
    for (int i = 1; i <= 30; ++i) small << QStringLiteral("small%1").arg(i);
    for (int i = 1; i <= 22; ++i) large << QStringLiteral("large%1").arg(i);
    // These offsets in mm shift the larger memo so that its line ends fall at different places
    // against the smaller one's.
    for (double top : {0.0, 0.7, 1.3, 2.1, 2.9, 3.6}) {
        Rows rows(true);
        rows.add(small.join(u'\n'), 1, "Breakfast", 1);
        ReportDef def = smallPage("Rows_DB");
        Component left = at(ComponentKind::DataMemo, "Small", 0, 0, 35, 5);
        left.pipeline = "Rows_DB";
        left.field = "Person";
        left.stretch = true;
        Component right = at(ComponentKind::Memo, "Large", 40, top, 40, 5);
        right.text = large.join(u'\n');
        right.font.size = 14;
        right.stretch = true;
        Band detail = band(BandKind::Detail, 6, {left, right});
        detail.stretch = true;
        def.body.bands = {detail, band(BandKind::PageFooter, 8, {label("Foot", "foot", 0)})};
        Pipelines pipelines;
        pipelines.add("Rows_DB", rows.table);
        const std::optional<Document> doc = layout(def, pipelines, {});
        ASSERT_TRUE(doc);
        QStringList printedSmall, printedLarge;
        for (const Page& page : doc->pages) {
            // The footer top is the page height less the 10 mm margin and the 8 mm footer: 62 mm.
            const qint64 footerTop = page.height - micrometres(10 + 8);
            for (const DrawItem& item : page.items) {
                if (item.text == "foot") continue;
                EXPECT_LE(item.box.y + item.box.height, footerTop) << top << " " << item.text.toStdString();
                (item.text.startsWith("small") ? printedSmall : printedLarge) << item.text;
            }
        }
        EXPECT_EQ(printedSmall, small) << top;
        EXPECT_EQ(printedLarge, large) << top;
    }
}

// Both groups keep together. The person's three days take 3 x 26 = 78 mm, more than a page, so
// that group cannot be kept whole, yet each day still is.
TEST(Layout, AnInnerKeptGroupStaysWholeWhenItsOuterGroupIsTallerThanAPage) {
    Rows rows;
    for (int day = 1; day <= 3; ++day)
        for (int i = 1; i <= 4; ++i) rows.add("Ann", day, QStringLiteral("Meal %1.%2").arg(day).arg(i), i);
    ReportDef def = smallPage("Rows_DB");
    def.body.groups = {{"PersonGroup", "Rows_DB.Person", true, false, false, {}},
                       {"DayGroup", "Rows_DB.Day", true, false, false, {}}};
    // A day takes 6 + 4 x 5 = 26 mm: two fit on the 60 mm of a page, the third goes on whole.
    def.body.bands = {band(BandKind::GroupHeader, 6, {dataText("DayText", "Rows_DB", "Day", 0, "d")}, 1),
                      band(BandKind::Detail, 5, {dataText("MealText", "Rows_DB", "Meal", 10)})};
    Pipelines pipelines;
    pipelines.add("Rows_DB", rows.table);
    const std::optional<Document> doc = layout(def, pipelines, {});
    ASSERT_TRUE(doc);
    // The pipe separates pages: days 1 and 2 on the first, day 3 on the second.
    EXPECT_EQ(pageTexts(*doc).join(u'|').toStdString(),
              "1 Meal 1.1 Meal 1.2 Meal 1.3 Meal 1.4 2 Meal 2.1 Meal 2.2 Meal 2.3 Meal 2.4|3 Meal 3.1 Meal 3.2 Meal 3.3 Meal 3.4");
}

TEST(Layout, AGroupHeaderGoesOnWithItsFirstRow) {
    struct Case {
        const char* what;
        int annRows;       // Ann's rows on the first day
        bool personHeader; // a person header above the day header
        QString secondPage;
    };
    // 60 mm of page: the last header(s) fall at its foot, with no room for a row under them.
    const Case cases[] = {
        {"a day header", 9, false, "2 Meal 2.1"},
        {"a person and a day header", 8, true, "Bob 2 Meal 2.1"},
    };
    // In the first case, the day header and 9 rows take 6 + 45 = 51 mm; the next day header would
    // end at 57 mm, leaving 3 mm, less than a 5 mm row. In the second, the headers and 8 rows take
    // 52 mm; Bob's header would end at 58 mm, but his day header would not fit, so both go on to
    // page 2.
    for (const Case& c : cases) {
        Rows rows;
        for (int i = 1; i <= c.annRows; ++i) rows.add("Ann", 1, QStringLiteral("Meal 1.%1").arg(i), i);
        rows.add(c.personHeader ? "Bob" : "Ann", 2, "Meal 2.1", 1);
        ReportDef def = smallPage("Rows_DB");
        def.body.groups = {{"PersonGroup", "Rows_DB.Person", false, false, false, {}},
                           {"DayGroup", "Rows_DB.Day", false, false, false, {}}};
        def.body.bands = {band(BandKind::GroupHeader, 6, {dataText("DayText", "Rows_DB", "Day", 0, "d")}, 1),
                          band(BandKind::Detail, 5, {dataText("MealText", "Rows_DB", "Meal", 10)})};
        // The person header is listed after the day header, yet page 2 reads "Bob 2": the outer
        // group's header prints first, whatever the order of the list.
        if (c.personHeader)
            def.body.bands.push_back(band(BandKind::GroupHeader, 6, {dataText("PersonName", "Rows_DB", "Person", 0)}, 0));
        Pipelines pipelines;
        pipelines.add("Rows_DB", rows.table);
        const std::optional<Document> doc = layout(def, pipelines, {});
        ASSERT_TRUE(doc);
        const QStringList pages = pageTexts(*doc);
        ASSERT_EQ(pages.size(), 2) << c.what;
        EXPECT_EQ(pages[1].toStdString(), c.secondPage.toStdString()) << c.what;
    }
}

namespace {

// The measure of a text of Arial at 10 points as the layout takes it: at 1200 dpi.
QFontMetricsF arialAsLaidOut() {
    QFont font(drawnFontFamily("Arial"));
    font.setPointSizeF(10);
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(47244); // 1200 dpi
    device.setDotsPerMeterY(47244);
    return QFontMetricsF(font, &device);
}

} // namespace

TEST(Layout, AWordWiderThanItsBoxBreaksAtTheBoxWidth) {
    Rows rows(true);
    // 220 characters with no space, far wider than the 40 mm memo, so the word must be broken at
    // the box width.
    const QString word = QString(u'W').repeated(20) + QString(u'x').repeated(200);
    rows.add("before " + word + " after", 1, "Breakfast", 1);
    ReportDef def = smallPage("Rows_DB");
    Component memo = at(ComponentKind::DataMemo, "Notes", 0, 0, 40, 5);
    memo.pipeline = "Rows_DB";
    memo.field = "Person";
    memo.stretch = true;
    Band detail = band(BandKind::Detail, 5, {memo});
    detail.stretch = true;
    def.body.bands = {detail};
    Pipelines pipelines;
    pipelines.add("Rows_DB", rows.table);
    const std::optional<Document> doc = layout(def, pipelines, {});
    ASSERT_TRUE(doc);
    QStringList lines;
    const QFontMetricsF metrics = arialAsLaidOut();
    for (const Page& page : doc->pages)
        for (const DrawItem& item : page.items) {
            lines << item.text;
            // A line's advance in micrometres may pass its box width by at most 1 micrometre.
            EXPECT_LE(metrics.horizontalAdvance(item.text) * 25400 / 1200, double(item.box.width) + 1) << item.text.toStdString();
        }
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines.first().startsWith("before"));
    EXPECT_TRUE(lines.last().endsWith("after"));
    // With the spaces removed, the lines give back the text whole, with no character lost or
    // repeated at a break.
    EXPECT_EQ(lines.join(QString()).remove(u' ').toStdString(), ("before" + word + "after").toStdString());
}

TEST(Layout, AStretchingMemoGrowsByTheLinesItsWordsWrapInto) {
    // One paragraph of 30 words, each wider than half the memo: word wrap puts one a line, and
    // the memo grows by every one of them in whichever band it stands.
    QStringList words;
    for (int i = 1; i <= 30; ++i)
        words << QStringLiteral("L%1-abcdefghijklmnopqrstuvwxyz").arg(i, 2, 10, QChar(u'0'));
    const QFontMetricsF metrics = arialAsLaidOut();
    // 60 mm is about 2835 dots at 1200 dpi. One word fits in it and two with a space do not, so
    // each word takes a line of its own.
    const double memoWidth = 60 * 1200 / 25.4;
    ASSERT_LT(metrics.horizontalAdvance(words[0]), memoWidth);
    ASSERT_GT(metrics.horizontalAdvance(words[0] + u' ' + words[1]), memoWidth);
    struct Case {
        const char* what;
        BandKind kind;
        bool bandStretches;
    };
    const Case cases[] = {
        {"a title band that stretches", BandKind::Title, true},
        {"a page footer that stretches", BandKind::PageFooter, true},
        {"a detail band that stretches", BandKind::Detail, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rows rows;
        rows.add("Ann", 1, "Meal1", 1);
        ReportDef def = smallPage("Rows_DB");
        // Letter leaves room for all 30 lines on one page.
        def.page.paper = PaperSize::Letter;
        Component memo = at(ComponentKind::Memo, "Words", 0, 0, 60, 4);
        memo.text = words.join(u' ');
        memo.wordWrap = true;
        memo.stretch = true;
        Band own = band(c.kind, 4, {memo});
        own.stretch = c.bandStretches;
        def.body.bands = {own};
        // A title or footer band alone prints no row, so a detail band is added to see where the
        // row lands.
        if (c.kind != BandKind::Detail)
            def.body.bands.push_back(band(BandKind::Detail, 5, {dataText("MealText", "Rows_DB", "Meal", 0)}));
        Pipelines pipelines;
        pipelines.add("Rows_DB", rows.table);
        check(def, pipelines);
        // As saved by the designer and read back.
        const std::optional<Document> doc = layout(readTemplate(writeTemplate(def), def.name), pipelines, {});
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->pages.size(), 1u);
        const Page& page = doc->pages[0];
        QStringList printed;
        qint64 top = -1, below = 0;
        for (const DrawItem& item : page.items) {
            if (item.kind != ItemKind::Text || !item.text.startsWith(u'L')) continue;
            printed << item.text;
            if (top < 0) top = item.box.y;
            // Each line whole, under the one before and within the margins.
            EXPECT_LE(metrics.horizontalAdvance(item.text) * 25400 / 1200, double(item.box.width) + 1)
                << item.text.toStdString();
            // Each line must be at least one line spacing high, less 1 micrometre.
            EXPECT_GE(item.box.height, metrics.lineSpacing() * 25400 / 1200 - 1) << item.text.toStdString();
            EXPECT_GE(item.box.y, below) << item.text.toStdString();
            below = item.box.y + item.box.height;
            EXPECT_LE(below, page.height - micrometres(10)) << item.text.toStdString();
        }
        EXPECT_EQ(printed.join(u'\n').toStdString(), words.join(u'\n').toStdString());
        // In the title case the row must go below the grown title's last line, and in the footer
        // case above the footer's first line.
        if (c.kind == BandKind::Detail) continue;
        const DrawItem* meal = findText(*doc, "Meal1");
        ASSERT_TRUE(meal);
        if (c.kind == BandKind::Title) {
            EXPECT_GE(meal->box.y, below) << "the row goes below the grown title";
        }
        if (c.kind == BandKind::PageFooter) {
            EXPECT_LE(meal->box.y + meal->box.height, top) << "the row goes above the grown footer";
        }
    }
}

// A bar chart filled by a hook with two series in the detail, and one built from three points in
// the summary.
TEST(Layout, EachBarSeriesHasAColourOfItsOwnAndANameInTheLegend) {
    Rows rows;
    rows.add("Ann", 1, "Breakfast", 10);
    ReportDef def = smallPage("Rows_DB");
    Component hooked = at(ComponentKind::Chart, "FoodAndExercise", 0, 0, 80, 40);
    hooked.chart = ChartKind::Bar;
    hooked.chartHook = "TwoSeries";
    Component fromPoints = at(ComponentKind::Chart, "Macros", 0, 0, 80, 40);
    fromPoints.chart = ChartKind::Bar;
    // Protein and Fat name no colour, and Carbs names blue.
    fromPoints.points = {{"Protein", "Rows_DB.Protein", QColor()}, {"Fat", "2", QColor()}, {"Carbs", "3", Qt::blue}};
    def.body.bands = {band(BandKind::Detail, 45, {hooked}), band(BandKind::Summary, 45, {fromPoints})};
    Hooks hooks;
    // The hook adds its series as the chart layer makes them, leaving the first series empty.
    hooks.addChartHook("TwoSeries", [](chart::Chart& c, const HookContext&) {
        c.addSeries(chart::SeriesKind::Bar, "Food").add(2100, "Mon");
        c.addSeries(chart::SeriesKind::Bar, "Exercise").add(400, "Mon");
    });
    Pipelines pipelines;
    pipelines.add("Rows_DB", rows.table);
    check(def, pipelines, hooks);
    const std::optional<Document> doc = layout(def, pipelines, hooks);
    ASSERT_TRUE(doc);
    std::vector<const chart::Chart*> charts;
    for (const Page& page : doc->pages)
        for (const DrawItem& item : page.items)
            if (item.chart) charts.push_back(item.chart.get());
    ASSERT_EQ(charts.size(), 2u);
    // Charts are collected in page order, so the detail's hooked chart comes first and the
    // summary's second.
    const chart::Chart& two = *charts[0];
    ASSERT_EQ(two.seriesCount(), 2);
    EXPECT_EQ(two.series(0).legendText().toStdString(), "Food");
    EXPECT_EQ(two.series(1).legendText().toStdString(), "Exercise");
    EXPECT_NE(two.series(0).colour(), two.series(1).colour());
    // One series of bars from points: each bar its own colour, the one a point names kept; no
    // legend entry without a name.
    const chart::Chart& macros = *charts[1];
    ASSERT_EQ(macros.seriesCount(), 1);
    const chart::Series& bars = macros.series(0);
    // Each bar gets a colour of its own, and Carbs keeps the blue it named.
    EXPECT_NE(bars.pointColour(0), bars.pointColour(1));
    EXPECT_NE(bars.pointColour(1), bars.pointColour(2));
    EXPECT_NE(bars.pointColour(0), bars.pointColour(2));
    EXPECT_EQ(bars.pointColour(2), QColor(Qt::blue));
    // Either the legend is hidden or the series has a legend text, so a visible legend with an
    // empty entry fails.
    EXPECT_TRUE(!macros.legend().visible || !bars.legendText().isEmpty());
}
