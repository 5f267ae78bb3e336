#include "app/startup.h"

#include "app/about_box.h"
#include "app/main_window.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "platform/db/error.h"
#include "platform/ui/dialogs.h"

#include <exception>

namespace pelmo::app {

PelmoApplication::PelmoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool PelmoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const db::Abort&) {
    } catch (const std::exception& e) {
        ui::Dialogs::instance().error(QString::fromUtf8(e.what()));
    } catch (...) {
        ui::Dialogs::instance().error(QStringLiteral("An unexpected error occurred."));
    }
    return false;
}

StartedProgram::StartedProgram() = default;

StartedProgram::~StartedProgram() {
    // The windows go before the tables they show.
    mainWindow.reset();
    dataModule.reset();
}

std::unique_ptr<StartedProgram> startProgram() {
    auto program = std::make_unique<StartedProgram>();
    {
        // The splash goes at the end of this block, however start-up ends.
        const std::unique_ptr<TAboutBox> splash = std::make_unique<TAboutBox>();
        ::AboutBox = splash.get();
        struct ClearHolder {
            ~ClearHolder() { ::AboutBox = nullptr; }
        } clearHolder;
        splash->makeSplash();

        program->dataModule = std::make_unique<TDataModule2>();
        // A data folder that could not be opened has been reported; nothing may work on it.
        if (pelmo::programEndRequested()) return program;

        // The windows that live for the whole run, in this order. Each window's own code adds it
        // here once it exists: the Food Database (Form3), Favorites (FavsForm), Convert Measures
        // (Form29), Pick Meal and Time (Form14), the Progress Tracker Report viewer (Form28), the
        // Recipe Chest (Form24) and Select Recipe (Form25).
        program->mainWindow = std::make_unique<TForm1>();

        splash->close();
    }
    program->mainWindow->showMaximized();

    return program;
}

int runProgram() {
    const std::unique_ptr<StartedProgram> program = startProgram();
    if (!program->mainWindow) return 1;
    return QApplication::exec();
}

} // namespace pelmo::app
