// Start-up of the main program on the shipped data folder with its own start-up windows, up to the
// main window shown (offscreen).
#include "app/main_window.h"
#include "app/startup.h"
#include "datamodule/globals.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "programs/pelmo146/startup_windows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

// A program folder of its own holding a copy of the shipped data folder.
struct ProgramFolder {
    QTemporaryDir dir;
    ProgramFolder() {
        const QDir from(QStringLiteral(PELMO_SHIPPED_DATA));
        QDir().mkpath(dir.filePath("data"));
        for (const QString& name : from.entryList(QDir::Files))
            QFile::copy(from.filePath(name), dir.filePath("data/" + name));
        pelmo::ui::ProgramFolder::setPath(dir.path());
    }
    ~ProgramFolder() { pelmo::ui::ProgramFolder::setPath({}); }
};

void BM_StartUpToMainWindow(benchmark::State& state) {
    const ProgramFolder folder;
    pelmo::ui::ScriptedDialogs::install(); // the message about an empty people table
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto program = pelmo::app::startProgram(pelmo::programs::pelmo146Windows());
        QApplication::processEvents();
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += took;
        if (!program->mainWindow || !program->mainWindow->isVisible()) state.SkipWithError("no main window");
        state.PauseTiming();
        program->mainWindow->close();
        program.reset();
        pelmo::clearProgramEndRequest();
        state.ResumeTiming();
    }
    state.counters["startup_ms"] = total * 1000 / double(state.iterations());
    // Start-up has a budget rather than a plain counterpart: the ratio is to one second.
    state.counters["ratio"] = total / double(state.iterations());
    state.counters["limit"] = 1.0;
}

} // namespace

BENCHMARK(BM_StartUpToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(5);
