/*
 * Gives each test a fresh temporary program folder that the program takes as its own until the
 * object is destroyed. The small data folder is built only once per process, into a static
 * temporary directory, and each instance copies its files instead of rebuilding it. The
 * constructor points ProgramFolder at the new folder and the destructor clears that path.
 */
#include "test_program_folder.h"
#include "platform/ui/program_folder.h"
#include "tools/mkdata/data_folder.h"
#include <QDir>
#include <QFile>
#include <stdexcept>

namespace pelmo::test {

QString TestProgramFolder::smallDataTemplate() {
    // Static, so the template outlives every test; the lambda below runs once, on the first call
    // that does not throw.
    static QTemporaryDir holder;
    static const QString data = [] {
        if (!holder.isValid()) throw std::runtime_error("cannot create a temporary folder");
        const QString folder = holder.filePath("data");
        // The report explorer starts empty; the tests of the shipped reports add them.
        mkdata::buildDataFolder(folder, {mkdata::defaultReferenceFolder(), true, false});
        return folder;
    }();
    return data;
}

TestProgramFolder::TestProgramFolder(Data data) {
    if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary program folder");
    if (data == Data::Small) {
        const QDir from(smallDataTemplate());
        const QDir to(dataPath());
        if (!QDir().mkpath(to.path())) throw std::runtime_error("cannot create the data folder");
        // Only the template's top-level files are copied; subfolders are not.
        for (const QString& name : from.entryList(QDir::Files))
            if (!QFile::copy(from.filePath(name), to.filePath(name)))
                throw std::runtime_error("cannot copy " + name.toStdString());
    }
    ui::ProgramFolder::setPath(dir_.path());
}

TestProgramFolder::~TestProgramFolder() {
    ui::ProgramFolder::setPath(QString());
}

QString TestProgramFolder::dataPath() const {
    return dir_.filePath("data");
}

QString TestProgramFolder::filePath(const QString& name) const {
    return dir_.filePath(name);
}

} // namespace pelmo::test
