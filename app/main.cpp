// Pelmo146: the main program.
#include "app/startup.h"

int main(int argc, char** argv) {
    pelmo::app::PelmoApplication app(argc, argv);
    return pelmo::app::runProgram();
}
