#include "programs/pelmoreports1/reporting_program.h"

#include "reports/report_command_line.h"

#include <QCoreApplication>

namespace pelmo::reports {

ReportingProgram::ReportingProgram(const QStringList& arguments, std::function<void()> endProgram)
    : lock_(pelmo::ui::Starter::lockPath(QStringLiteral("PelmoReports1"))), window_(dm_) {
    // Taken before anything of the data folder is opened; the system lets it go however the program ends.
    lock_.tryLock();
    window_.startUp();
    if (!endProgram)
        endProgram = [] {
            // The word runs as the window first shows, which may be before the message loop runs.
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        };
    window_.setCommandLineDispatcher(
        [this, arguments, endProgram] { runReportWord(window_, dm_, arguments, endProgram); });
}

} // namespace pelmo::reports
