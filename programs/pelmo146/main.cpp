// Pelmo146: the main program.
#include "app/startup.h"
#include "programs/pelmo146/startup_windows.h"

// Creates the application object first, then runs Pelmo146 with its start-up windows and returns
// the run's exit code.
int main(int argc, char** argv) {
    pelmo::app::PelmoApplication app(argc, argv);
    return pelmo::app::runProgram(pelmo::programs::pelmo146Windows());
}
