#pragma once
#include "platform/ui/guarded_application.h"

#include <functional>
#include <memory>
#include <vector>

class DataModule;
class MainWindow;

namespace pelmo::app {

// The application object of Pelmo146. An error that escapes an event handler ends that handler
// and is shown as a message (a silent db::Abort is not); the program goes on.
class PelmoApplication : public ui::GuardedApplication {
public:
    PelmoApplication(int& argc, char** argv);
};

// Takes the program folder out of the folders Qt searches for plugins; the application object
// does this as it is made.
void keepPluginsOutOfProgramFolder();

// A window that lives for the whole run, made by start-up right after the main window in its place
// of the order, over start-up's data module. Its maker may also connect the main window's commands
// that open it.
struct StartupWindow {
    const char* name; // its global, e.g. "Form3"
    std::function<std::unique_ptr<QWidget>(DataModule& data, MainWindow& mainWindow)> make;
};

// What start-up made and what lives for the whole run, released in reverse order.
class StartedProgram {
public:
    StartedProgram();
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    std::unique_ptr<DataModule> dataModule;
    std::unique_ptr<MainWindow> mainWindow;        // none when the data module asked the program to end
    std::vector<std::unique_ptr<QWidget>> windows; // the other start-up windows, in their order
};

// Start-up up to the message loop: the splash, the data module, the main window and the other
// windows that live for the whole run, in their order; then the splash goes and the main window is
// shown (maximised). When opening the data asked the program to end, no window is made.
std::unique_ptr<StartedProgram> startProgram(const std::vector<StartupWindow>& windows = {});

// The program's entry after the application object: start-up, then the message loop until the main
// window closes. Returns the exit code.
int runProgram(const std::vector<StartupWindow>& windows);

} // namespace pelmo::app
