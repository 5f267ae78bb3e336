// A meal list by day over ten years of one person's meals (3,650 days of 12 foods, about 1,000
// pages): the layout alone, and the layout with every page painted into a bitmap, in pages per
// second, against the plain way of one SQL query over the same rows and QPainter drawing the same
// strings line by line on as many pages. Also the time until the preview shows its first page.
#include "bench/widget_bench_main.h"
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "platform/report/hooks.h"
#include "platform/report/layout.h"
#include "platform/report/pipeline.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/report/template.h"
#include "bench/timing.h"

#include <QApplication>
#include <QDate>
#include <QFont>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>

using namespace report;

namespace {

constexpr int kDays = 3650;
constexpr int kFoods = 12;
constexpr double kDpi = 96;

using namespace pelmo::bench;

void exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// The data folder: one person's days and the meals of each day.
struct Folder {
    QTemporaryDir dir;
    db::Connection connection;
    std::unique_ptr<db::Table> days, meals;
    Pipelines pipelines;

    Folder() {
        using db::FieldType;
        db::Connection::createTable(dir.path(), db::TableDef{"PersonDay",
                                                             {{"AutoIncKey", FieldType::AutoInc},
                                                              {"Person", FieldType::String, 40},
                                                              {"Day", FieldType::Date}},
                                                             {{"DAY", {"Day"}, true}}});
        db::Connection::createTable(dir.path(), db::TableDef{"meals",
                                                             {{"Key_AutoInc", FieldType::AutoInc},
                                                              {"PerDayKey", FieldType::Integer},
                                                              {"Food", FieldType::String, 60},
                                                              {"Grams_g", FieldType::Float}},
                                                             {{"PDK_FOOD", {"PerDayKey", "Food"}}}});
        fill();
        connection.setPath(dir.path());
        connection.connect();
        days = std::make_unique<db::Table>(connection, "PersonDays_tbl");
        days->setTableName("PersonDay");
        days->setIndexName("DAY");
        days->open();
        meals = std::make_unique<db::Table>(connection, "Meals_tbl");
        meals->setTableName("meals");
        meals->setIndexName("PDK_FOOD");
        meals->setMaster(days.get(), {"AutoIncKey"}, {"PerDayKey"});
        meals->open();
        pipelines.add("PersonDay_DB", *days);
        pipelines.add("Meals_DB", *meals);
    }

    void fill() {
        sqlite3* db = nullptr;
        sqlite3_open(dir.filePath("PersonDay.adt").toUtf8().constData(), &db);
        exec(db, "BEGIN");
        const QDate start(2015, 1, 1);
        for (int d = 0; d < kDays; ++d) {
            const QByteArray sql = QStringLiteral("INSERT INTO PersonDay (Person, Day) VALUES ('Bench', '%1')")
                                       .arg(start.addDays(d).toString(Qt::ISODate))
                                       .toUtf8();
            exec(db, sql.constData());
        }
        exec(db, "COMMIT");
        sqlite3_close(db);
        sqlite3_open(dir.filePath("meals.adt").toUtf8().constData(), &db);
        exec(db, "BEGIN");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO meals (PerDayKey, Food, Grams_g) VALUES (?, ?, ?)", -1, &st, nullptr);
        for (int d = 1; d <= kDays; ++d)
            for (int f = 0; f < kFoods; ++f) {
                const QByteArray food = QStringLiteral("Food number %1 of the day's meals").arg(f + 1, 2, 10, QChar(u'0')).toUtf8();
                sqlite3_bind_int(st, 1, d);
                sqlite3_bind_text(st, 2, food.constData(), int(food.size()), SQLITE_TRANSIENT);
                sqlite3_bind_double(st, 3, 25.0 + (d * 7 + f * 13) % 300);
                sqlite3_step(st);
                sqlite3_reset(st);
            }
        sqlite3_finalize(st);
        exec(db, "COMMIT");
        sqlite3_close(db);
    }
};

Folder& folder() {
    return sharedSetup<Folder>();
}

Component text(ComponentKind kind, const QString& name, double left, double width) {
    Component c(kind, name);
    c.rect = QRectF(left, 0, width, 5);
    return c;
}

ReportDef mealListByDay() {
    ReportDef def;
    def.name = "Meals by Day";
    def.body.pipeline = "PersonDay_DB";
    ReportBody foods;
    foods.pipeline = "Meals_DB";
    Component food = text(ComponentKind::DataText, "FoodText", 0, 120);
    food.pipeline = "Meals_DB";
    food.field = "Food";
    Component grams = text(ComponentKind::DataText, "GramsText", 130, 30);
    grams.pipeline = "Meals_DB";
    grams.field = "Grams_g";
    grams.picture = "#,0.0";
    grams.hAlign = HAlign::Right;
    Band detail;
    detail.height = 5;
    detail.components = {food, grams};
    foods.bands = {detail};
    Component day = text(ComponentKind::DataText, "DayText", 0, 60);
    day.pipeline = "PersonDay_DB";
    day.field = "Day";
    day.picture = "yyyy-mm-dd";
    day.font.bold = true;
    Component sub(ComponentKind::SubReport, "Foods");
    sub.rect = QRectF(10, 6, 170, 5);
    sub.subReport = std::make_unique<ReportBody>(foods);
    Band dayBand;
    dayBand.height = 11;
    dayBand.components = {day, sub};
    Band header;
    header.kind = BandKind::PageHeader;
    header.height = 8;
    Component title = text(ComponentKind::Label, "Title", 0, 100);
    title.text = "Meals by Day";
    Component page = text(ComponentKind::SystemVariable, "PageText", 140, 50);
    page.systemVariable = SystemVariableKind::PageNOfM;
    header.components = {title, page};
    def.body.bands = {header, dayBand};
    return def;
}

Document laidOut() {
    const ReportDef def = mealListByDay();
    const Hooks hooks;
    checkTemplate(def, folder().pipelines.catalog(), hooks, def.name);
    return *layout(def, folder().pipelines, hooks);
}

QImage blankPage(const Page& page) {
    QImage image(int(page.width * kDpi / 25400), int(page.height * kDpi / 25400), QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The plain way: the rows in one statement, each drawn as a line of text, a new page when full.
double plainSeconds(int* pages) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(folder().dir.filePath("PersonDay.adt").toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray attach = "ATTACH '" + folder().dir.filePath("meals.adt").toUtf8() + "' AS m";
    exec(db, attach.constData());
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT d.Day, f.Food, f.Grams_g FROM PersonDay d JOIN m.meals f ON f.PerDayKey = d.AutoIncKey "
                       "ORDER BY d.Day, f.Food",
                       -1, &st, nullptr);
    Page letter;
    letter.width = 215900;
    letter.height = 279400;
    const double mm = kDpi / 25.4;
    QFont font(drawnFontFamily("Arial"));
    font.setPointSizeF(10);
    QFont bold = font;
    bold.setBold(true);
    const auto start = Clock::now();
    QImage image = blankPage(letter);
    auto painter = std::make_unique<QPainter>(&image);
    double y = 18;
    *pages = 1;
    QByteArray lastDay;
    auto line = [&](double height) {
        if (y + height > 269.4) {
            painter.reset();
            benchmark::DoNotOptimize(image.constBits());
            image = blankPage(letter);
            painter = std::make_unique<QPainter>(&image);
            y = 18;
            ++*pages;
        }
        const double top = y;
        y += height;
        return top;
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QByteArray day(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (day != lastDay) {
            lastDay = day;
            const double top = line(6);
            painter->setFont(bold);
            painter->drawText(QRectF(10 * mm, top * mm, 60 * mm, 5 * mm), Qt::AlignLeft, QString::fromUtf8(day));
        }
        const double top = line(5);
        painter->setFont(font);
        painter->drawText(QRectF(20 * mm, top * mm, 120 * mm, 5 * mm), Qt::AlignLeft,
                          QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
        painter->drawText(QRectF(150 * mm, top * mm, 30 * mm, 5 * mm), Qt::AlignRight,
                          QString::number(sqlite3_column_double(st, 2), 'f', 1));
    }
    painter.reset();
    const double took = seconds(start);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return took;
}

void BM_MealListByDay(benchmark::State& state) {
    double layoutTime = 0, paintedTime = 0, plainTime = 0;
    int pages = 0, plainPages = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        const Document doc = laidOut();
        layoutTime += seconds(start);
        pages = int(doc.pages.size());
        start = Clock::now();
        const Document painted = laidOut();
        for (const Page& page : painted.pages) {
            QImage image = blankPage(page);
            QPainter painter(&image);
            paintPage(page, painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
        }
        paintedTime += seconds(start);
        plainTime += plainSeconds(&plainPages);
    }
    const double n = double(state.iterations());
    state.counters["pages"] = pages;
    state.counters["plain_pages"] = plainPages;
    state.counters["layout_pages_per_s"] = pages * n / layoutTime;
    state.counters["painted_pages_per_s"] = pages * n / paintedTime;
    state.counters["plain_pages_per_s"] = plainPages * n / plainTime;
    state.counters["layout_ratio"] = layoutTime / plainTime;
    state.counters["ratio"] = paintedTime / plainTime;
    state.counters["limit"] = 3.0;
}
BENCHMARK(BM_MealListByDay)->Unit(benchmark::kMillisecond)->Iterations(1);

// From the report's start to the preview showing its first page.
void BM_PreviewFirstPage(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = Clock::now();
        const Document doc = laidOut();
        PreviewWindow window(doc, {"Meals by Day", "ReportArchive", Zoom::WholePage});
        window.show();
        QApplication::processEvents();
        auto* preview = window.findChild<QPrintPreviewWidget*>("preview");
        if (!preview || preview->pageCount() != int(doc.pages.size())) state.SkipWithError("the preview shows no pages");
        state.counters["first_page_s"] = seconds(start);
    }
}
BENCHMARK(BM_PreviewFirstPage)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
