// A meal list by day over ten years of one person's meals (3,650 days of 12 foods, about 1,000
// pages): the layout alone, and the layout with every page painted into a bitmap, in pages per
// second, against the plain way of one SQL query over the same rows and QPainter drawing the same
// strings line by line, the page header with them, on as many pages. The same list written to a
// PDF file, with a page footer too, against a plain QPdfWriter drawing the same strings, with the
// peak memory of both. Also the time until the preview shows its first page, a Find Next press
// across the list, and the memory a preview of forty camera photos takes.
#include "bench/widget_bench_main.h"
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "platform/report/hooks.h"
#include "platform/report/layout.h"
#include "platform/report/pipeline.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/report/template.h"
#include "bench/against_plain.h"
#include "bench/timing.h"
#include "platform/imaging/jpeg.h"
#include "platform/report/output.h"

#include <QApplication>
#include <QDate>
#include <QFont>
#include <QPainter>
#include <QFile>
#include <QLineEdit>
#include <QPdfWriter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <malloc.h>
#include <string>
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

ReportDef mealListByDay(bool withFooter) {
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
    if (withFooter) {
        Band footer;
        footer.kind = BandKind::PageFooter;
        footer.height = 8;
        Component note = text(ComponentKind::Label, "FooterNote", 0, 100);
        note.rect.moveTop(3);
        note.text = "One person's meals, ten years";
        Component number = text(ComponentKind::SystemVariable, "FooterPage", 140, 50);
        number.rect.moveTop(3);
        number.systemVariable = SystemVariableKind::PageNumber;
        number.hAlign = HAlign::Right;
        footer.components = {note, number};
        def.body.bands.push_back(footer);
    }
    return def;
}

Document laidOut(bool withFooter = false) {
    const ReportDef def = mealListByDay(withFooter);
    const Hooks hooks;
    checkTemplate(def, folder().pipelines.catalog(), hooks, def.name);
    return *layout(def, folder().pipelines, hooks);
}

QImage blankPage(const Page& page) {
    QImage image(int(page.width * kDpi / 25400), int(page.height * kDpi / 25400), QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The peak resident memory since the last reset, in megabytes; Linux keeps it per process and
// starts it again on request.
// What the allocator keeps of memory freed before goes back first, so that one side's peak does not
// count what the other left.
void resetPeakMemory() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}
double peakMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0;
}

// Where the plain way draws: new pages of one painter, as a printer or PDF gives them, or a new
// bitmap each.
class PlainTarget {
public:
    virtual ~PlainTarget() = default;
    virtual QPainter& painter() = 0;
    virtual void newPage() = 0;
    virtual double dotsPerMm() const = 0;
};

class PlainBitmaps : public PlainTarget {
public:
    PlainBitmaps() : image_(blankPage(letter())), painter_(std::make_unique<QPainter>(&image_)) {}
    QPainter& painter() override { return *painter_; }
    void newPage() override {
        painter_.reset();
        benchmark::DoNotOptimize(image_.constBits());
        image_ = blankPage(letter());
        painter_ = std::make_unique<QPainter>(&image_);
    }
    double dotsPerMm() const override { return kDpi / 25.4; }
    static Page letter() {
        Page page;
        page.width = 215900;
        page.height = 279400;
        return page;
    }

private:
    QImage image_;
    std::unique_ptr<QPainter> painter_;
};

class PlainPdf : public PlainTarget {
public:
    explicit PlainPdf(const QString& path) : writer_(path) {
        writer_.setResolution(1200);
        writer_.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
        painter_.begin(&writer_);
    }
    QPainter& painter() override { return painter_; }
    void newPage() override { writer_.newPage(); }
    double dotsPerMm() const override { return 1200 / 25.4; }

private:
    QPdfWriter writer_;
    QPainter painter_;
};

// The plain way: the rows in one statement, read into lines; the lines into pages (a day's name
// and its foods, a new page when one is full); each page drawn with its header ("Page N of M")
// and, when asked, its footer.
double plainSeconds(PlainTarget& target, bool withFooter, int* pages) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(folder().dir.filePath("PersonDay.adt").toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray attach = "ATTACH '" + folder().dir.filePath("meals.adt").toUtf8() + "' AS m";
    exec(db, attach.constData());
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT d.Day, f.Food, f.Grams_g FROM PersonDay d JOIN m.meals f ON f.PerDayKey = d.AutoIncKey "
                       "ORDER BY d.Day, f.Food",
                       -1, &st, nullptr);
    const double mm = target.dotsPerMm();
    QFont font(drawnFontFamily("Arial"));
    font.setPointSizeF(10);
    QFont bold = font;
    bold.setBold(true);
    const double top = 18, bottom = withFooter ? 261.4 : 269.4;
    struct Line {
        int page;
        double y;
        bool day;
        QString text, grams;
    };
    const auto start = Clock::now();
    std::vector<Line> lines;
    int page = 0;
    double y = top;
    auto place = [&](double height) {
        if (y + height > bottom) {
            ++page;
            y = top;
        }
        const double at = y;
        y += height;
        return at;
    };
    QByteArray lastDay;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QByteArray day(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (day != lastDay) {
            lastDay = day;
            const double at = place(6);
            lines.push_back({page, at, true, QString::fromUtf8(day), {}});
        }
        const double at = place(5);
        lines.push_back({page, at, false, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))),
                         QString::number(sqlite3_column_double(st, 2), 'f', 1)});
    }
    *pages = page + 1;
    size_t next = 0;
    for (int p = 0; p < *pages; ++p) {
        if (p > 0) target.newPage();
        QPainter& painter = target.painter();
        painter.setFont(font);
        painter.drawText(QRectF(10 * mm, 10 * mm, 100 * mm, 5 * mm), Qt::AlignLeft, QStringLiteral("Meals by Day"));
        painter.drawText(QRectF(150 * mm, 10 * mm, 50 * mm, 5 * mm), Qt::AlignLeft,
                         QStringLiteral("Page %1 of %2").arg(p + 1).arg(*pages));
        if (withFooter) {
            painter.drawText(QRectF(10 * mm, 264.4 * mm, 100 * mm, 5 * mm), Qt::AlignLeft,
                             QStringLiteral("One person's meals, ten years"));
            painter.drawText(QRectF(150 * mm, 264.4 * mm, 50 * mm, 5 * mm), Qt::AlignRight, QString::number(p + 1));
        }
        for (; next < lines.size() && lines[next].page == p; ++next) {
            const Line& line = lines[next];
            if (line.day) {
                painter.setFont(bold);
                painter.drawText(QRectF(10 * mm, line.y * mm, 60 * mm, 5 * mm), Qt::AlignLeft, line.text);
                painter.setFont(font);
                continue;
            }
            painter.drawText(QRectF(20 * mm, line.y * mm, 120 * mm, 5 * mm), Qt::AlignLeft, line.text);
            painter.drawText(QRectF(150 * mm, line.y * mm, 30 * mm, 5 * mm), Qt::AlignRight, line.grams);
        }
    }
    const double took = seconds(start);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return took;
}

void BM_MealListByDay(benchmark::State& state) {
    double layoutTime = 0;
    int pages = 0, plainPages = 0;
    timeAgainstPlain(
        state, 3.0,
        [&] {
            auto start = Clock::now();
            const Document doc = laidOut();
            layoutTime += seconds(start);
            pages = int(doc.pages.size());
            for (const Page& page : doc.pages) {
                QImage image = blankPage(page);
                QPainter painter(&image);
                paintPage(page, painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
            }
        },
        [&] {
            PlainBitmaps bitmaps;
            return plainSeconds(bitmaps, false, &plainPages);
        });
    const double n = double(state.iterations());
    state.counters["pages"] = pages;
    state.counters["plain_pages"] = plainPages;
    state.counters["layout_pages_per_s"] = pages * n / layoutTime;
    state.counters["layout_ms"] = layoutTime * 1000 / n;
}
BENCHMARK(BM_MealListByDay)->Unit(benchmark::kMillisecond)->Iterations(1);

// What a user waits for when saving the list: the report laid out and written to a PDF file,
// against the same strings, header and footer written by a plain QPdfWriter, each file written
// whole; with the peak memory of each.
void BM_MealListToPdf(benchmark::State& state) {
    const QTemporaryDir dir;
    int pages = 0, plainPages = 0;
    double peak = 0, plainPeak = 0, layoutTime = 0;
    qint64 bytes = 0, plainBytes = 0;
    timeAgainstPlain(
        state, 1.5,
        [&] {
            resetPeakMemory();
            const auto start = Clock::now();
            const Document doc = laidOut(true);
            layoutTime += seconds(start);
            pages = int(doc.pages.size());
            if (!writePdf(doc, dir.filePath("report.pdf"), "Meals by Day").isEmpty()) state.SkipWithError("no PDF written");
            peak = peakMegabytes();
            bytes = QFile(dir.filePath("report.pdf")).size();
        },
        [&] {
            resetPeakMemory();
            // Timed whole, to the file finished as its writer goes.
            const auto start = Clock::now();
            {
                PlainPdf pdf(dir.filePath("plain.pdf"));
                plainSeconds(pdf, true, &plainPages);
            }
            const double took = seconds(start);
            plainPeak = peakMegabytes();
            plainBytes = QFile(dir.filePath("plain.pdf")).size();
            return took;
        });
    state.counters["pages"] = pages;
    state.counters["plain_pages"] = plainPages;
    state.counters["layout_ms"] = layoutTime * 1000 / double(state.iterations());
    state.counters["peak_mb"] = peak;
    state.counters["plain_peak_mb"] = plainPeak;
    state.counters["pdf_kb"] = double(bytes) / 1024;
    state.counters["plain_pdf_kb"] = double(plainBytes) / 1024;
}
BENCHMARK(BM_MealListToPdf)->Unit(benchmark::kMillisecond)->Iterations(5);

// From the report's start to the preview showing its first page.
void BM_PreviewFirstPage(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = Clock::now();
        const Document doc = laidOut();
        PreviewWindow window(doc, {"Meals by Day", "ReportArchive", Zoom::WholePage});
        window.show();
        QApplication::processEvents();
        auto* preview = window.findChild<PageView*>("preview");
        if (!preview || preview->pageCount() != int(doc.pages.size())) state.SkipWithError("the preview shows no pages");
        state.counters["first_page_s"] = seconds(start);
    }
}
BENCHMARK(BM_PreviewFirstPage)->Unit(benchmark::kMillisecond)->Iterations(1);

// A Find Next press in the preview of the whole list, for a food on one day in each of the ten
// years: from the press to the hit's page drawn.
void BM_PreviewFindNext(benchmark::State& state) {
    const Document doc = laidOut();
    PreviewWindow window(doc, {"Meals by Day", "ReportArchive", Zoom::PageWidth});
    window.show();
    QApplication::processEvents();
    auto* search = window.findChild<QLineEdit*>("searchText");
    auto* pageBox = window.findChild<QSpinBox*>("pageBox");
    search->setText("-07-04");
    std::vector<double> presses;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            const int before = pageBox->value();
            const auto start = Clock::now();
            window.findNext();
            QApplication::processEvents();
            presses.push_back(seconds(start));
            if (pageBox->value() == before) state.SkipWithError("Find Next stayed on its page");
        }
    }
    state.counters["pages"] = double(doc.pages.size());
    state.counters["press_ms"] = median(presses) * 1000;
    state.counters["slowest_press_ms"] = *std::max_element(presses.begin(), presses.end()) * 1000;
}
BENCHMARK(BM_PreviewFindNext)->Unit(benchmark::kMillisecond)->Iterations(1);

// Forty camera photos (3000 x 2000), four to a page, each page shown in the preview in turn:
// the memory the preview adds to what the document itself holds.
void BM_PreviewFortyPhotos(benchmark::State& state) {
    Document doc;
    for (int p = 0; p < 10; ++p) {
        Page page = PlainBitmaps::letter();
        for (int i = 0; i < 4; ++i) {
            QImage photo(3000, 2000, QImage::Format_RGB32);
            photo.fill(QColor::fromHsv((p * 4 + i) * 9, 200, 220));
            QPainter(&photo).fillRect(QRect(300 * i, 200 * p, 900, 600), Qt::white);
            DrawItem item;
            item.kind = ItemKind::Image;
            item.box = {20000 + (i % 2) * 90000, 20000 + (i / 2) * 120000, 85000, 60000};
            item.jpeg = imaging::encodeJpeg(photo, 90);
            page.items.push_back(item);
        }
        doc.pages.push_back(page);
    }
    for (auto _ : state) {
        sharedPictures().clear();
        const double before = (resetPeakMemory(), peakMegabytes());
        const auto start = Clock::now();
        PreviewWindow window(doc, {"Album", {}, Zoom::WholePage});
        window.resize(1600, 1200);
        window.show();
        QApplication::processEvents();
        auto* pageBox = window.findChild<QSpinBox*>("pageBox");
        for (int page = 2; page <= 10; ++page) {
            pageBox->setValue(page);
            QApplication::processEvents();
        }
        state.counters["seconds"] = seconds(start);
        state.counters["peak_mb"] = peakMegabytes() - before;
        state.counters["pictures_peak_mb"] = double(sharedPictures().peakBytes()) / (1024 * 1024);
    }
}
BENCHMARK(BM_PreviewFortyPhotos)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
