#include "app/startup.h"

#include "app/about_box.h"
#include "app/main_window.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"

namespace pelmo::app {

PelmoApplication::PelmoApplication(int& argc, char** argv) : ui::GuardedApplication(argc, argv) {
    keepPluginsOutOfProgramFolder();
}

void keepPluginsOutOfProgramFolder() {
    // Qt looks for plugins in "<folder>/styles", "<folder>/platforms" and the like under every
    // library path, the program folder among them; but the program folder's "styles" holds the
    // grids' style sheets. Styles are loaded when the first widget is made, after this.
    QCoreApplication::removeLibraryPath(QCoreApplication::applicationDirPath());
}

StartedProgram::StartedProgram() = default;

StartedProgram::~StartedProgram() {
    // The windows go before the tables they show, the main window last of them.
    while (!windows.empty())
        windows.pop_back();
    mainWindow.reset();
    dataModule.reset();
}

std::unique_ptr<StartedProgram> startProgram(const std::vector<StartupWindow>& windows) {
    auto program = std::make_unique<StartedProgram>();
    {
        // The splash goes at the end of this block, however start-up ends.
        const std::unique_ptr<AboutDialog> splash = std::make_unique<AboutDialog>();
        splash->makeSplash();

        program->dataModule = std::make_unique<DataModule>();
        // A data folder that could not be opened has been reported; nothing may work on it.
        if (pelmo::programEndRequested()) return program;

        program->mainWindow = std::make_unique<MainWindow>(*program->dataModule);
        for (const StartupWindow& window : windows)
            if (std::unique_ptr<QWidget> made = window.make(*program->dataModule, *program->mainWindow))
                program->windows.push_back(std::move(made));

        splash->close();
    }
    program->mainWindow->showMaximized();

    return program;
}

int runProgram(const std::vector<StartupWindow>& windows) {
    const std::unique_ptr<StartedProgram> program = startProgram(windows);
    if (!program->mainWindow) return 1;
    return QApplication::exec();
}

} // namespace pelmo::app
