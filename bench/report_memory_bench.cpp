// What a report's preview takes in memory at its peak, against the limit the reporting program
// states for a report (what its data sets' rows may take, 512 MB): the Food Database report with
// all nutrients over the whole food table, and a statement of 2,000,000 rows. Each is laid out and
// shown in the preview window, turned from its first page to its last, and closed; the peak is
// the resident size the preview adds to what the program held before it.
#include "bench/widget_bench_main.h"
#include "platform/report/preview.h"
#include "platform/report/template.h"
#include "platform/report/viewer.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "reports/report_data_module.h"
#include "reports/reporting_window.h"
#include "reports/template_report.h"
#include "tools/mkdata/data_folder.h"

#include <QApplication>
#include <QSpinBox>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>

namespace {

using namespace pelmo::reports;

// The process's peak resident size set back to what it holds now.
void resetPeakMemory() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A "Vm...:" line of /proc/self/status, in megabytes.
double statusMegabytes(const char* key) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(key) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) / 1024;
    return 0;
}

// Shows the pages in the preview window as the program does, turns to the last page and closes.
class TurningViewer : public report::Viewer {
public:
    void show(const report::Document& document, const report::ViewOptions& options) override {
        showPages(report::DocumentPages(document), options);
    }
    void showPages(const report::PageSource& pages, const report::ViewOptions& options) override {
        report::PreviewWindow window(pages, options);
        window.resize(1200, 900);
        window.show();
        QApplication::processEvents();
        window.findChild<QSpinBox*>("pageBox")->setValue(pages.pageCount());
        QApplication::processEvents();
        pageCount = pages.pageCount();
    }
    int pageCount = 0;
};

// The program folder with the full food table and the shipped templates, and the reporting
// program's window started over it.
struct Folder {
    QTemporaryDir dir;
    std::unique_ptr<ReportDataModule> dm;
    std::unique_ptr<ReportingWindow> window;
    TurningViewer* viewer = nullptr;

    Folder() {
        pelmo::ui::ScriptedDialogs::install();
        pelmo::mkdata::buildDataFolder(dir.filePath("data"), {pelmo::mkdata::defaultReferenceFolder(), false});
        pelmo::ui::ProgramFolder::setPath(dir.path());
        dm = std::make_unique<ReportDataModule>();
        window = std::make_unique<ReportingWindow>(*dm);
        started = window->startUp();
        // Shown once, the window finds the production reports' folder, as the program does.
        window->show();
        QApplication::processEvents();
        viewer = new TurningViewer;
        report::Viewer::setInstance(viewer);
    }
    ~Folder() { report::Viewer::setInstance(nullptr); }
    bool started = false;
};

void reportPeak(benchmark::State& state, double peak, qint64 limit, int pages) {
    const double limitMb = double(limit >> 20);
    state.counters["pages"] = pages;
    state.counters["peak_mb"] = peak;
    state.counters["limit_mb"] = limitMb;
    state.counters["ratio"] = peak / limitMb;
    state.counters["limit"] = 1.0;
}

// Reports › Food Database › Food DB All Nutrients (big report).
void BM_PreviewFoodDatabaseAllNutrientsMemory(benchmark::State& state) {
    Folder folder;
    if (!folder.started) return state.SkipWithError("the reporting program did not start");
    double peak = 0;
    for (auto _ : state) {
        folder.window->myReport().load("Food_DB_All_Nuts Production");
        resetPeakMemory();
        const double before = statusMegabytes("VmRSS");
        if (!folder.window->myReport().print()) state.SkipWithError("the report was not shown");
        peak = statusMegabytes("VmHWM") - before;
    }
    if (folder.viewer->pageCount == 0) state.SkipWithError("no pages were shown");
    reportPeak(state, peak, folder.dm->readOnlySql.rowMemoryLimit(), folder.viewer->pageCount);
}
BENCHMARK(BM_PreviewFoodDatabaseAllNutrientsMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// A template whose data set is a recursive statement of 2,000,000 rows, each printed (a statement of
// the reporting program names a table of the data folder: one row of the food table).
void BM_PreviewTwoMillionRowsMemory(benchmark::State& state) {
    Folder folder;
    if (!folder.started) return state.SkipWithError("the reporting program did not start");
    report::ReportDef def;
    def.name = "Counted";
    def.sqlDataSets = {{"Counted",
                        "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 2000000) "
                        "SELECT n AS Value FROM r, (SELECT 1 FROM canusda LIMIT 1)",
                        {}}};
    def.body.pipeline = "Counted";
    report::Component value(report::ComponentKind::DataText, "Value");
    value.rect = QRectF(0, 0, 40, 5);
    value.pipeline = "Counted";
    value.field = "Value";
    report::Band detail;
    detail.kind = report::BandKind::Detail;
    detail.height = 5;
    detail.components.push_back(value);
    def.body.bands.push_back(std::move(detail));
    const QByteArray json = report::writeTemplate(def);
    double peak = 0;
    for (auto _ : state) {
        resetPeakMemory();
        const double before = statusMegabytes("VmRSS");
        previewTemplate(*folder.dm, json, "Counted", report::Hooks{});
        peak = statusMegabytes("VmHWM") - before;
    }
    if (folder.viewer->pageCount == 0) state.SkipWithError("no pages were shown");
    reportPeak(state, peak, folder.dm->readOnlySql.rowMemoryLimit(), folder.viewer->pageCount);
}
BENCHMARK(BM_PreviewTwoMillionRowsMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
