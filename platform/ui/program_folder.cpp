/*
 * Resolves the program folder. A test's override, kept in a function-local static, wins first;
 * otherwise it is the executable's folder once a QCoreApplication exists, and otherwise the
 * working directory.
 */
#include "platform/ui/program_folder.h"

#include <QCoreApplication>
#include <QDir>

namespace pelmo::ui {

namespace {
QString& overridden() {
    static QString folder;
    return folder;
}
} // namespace

QString ProgramFolder::path() {
    if (!overridden().isEmpty()) return overridden();
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString ProgramFolder::filePath(const QString& name) {
    return path() + QLatin1Char('/') + name;
}

void ProgramFolder::setPath(const QString& folder) {
    // The path is stored cleaned and absolute, so a relative test folder is resolved against the
    // working directory at this call, not at later reads.
    overridden() = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

} // namespace pelmo::ui
