// PelmoReports1: the reporting program. Without arguments it shows its window; the main program
// starts it with a report word and its arguments.
#include "programs/pelmoreports1/reporting_program.h"
#include "platform/ui/guarded_application.h"

int main(int argc, char** argv) {
    pelmo::ui::GuardedApplication app(argc, argv);
    // The program folder's "styles" holds the grids' style sheets, not Qt's style plugins.
    QCoreApplication::removeLibraryPath(QCoreApplication::applicationDirPath());
    pelmo::reports::ReportingProgram program(QCoreApplication::arguments().mid(1));
    // A start that cannot go on (the data folder's disk is full) has said why.
    if (program.window().mustEnd()) return 1;
    program.window().show();
    return app.exec();
}
