#include "programs/pelmoreports1/reporting_program.h"

namespace pelmo::reports {

ReportingProgram::ReportingProgram()
    : lock_(pelmo::ui::Starter::lockPath(QStringLiteral("PelmoReports1"))), window_(dm_) {
    // Taken before anything of the data folder is opened; the system lets it go however the program ends.
    lock_.tryLock();
    window_.startUp();
}

} // namespace pelmo::reports
