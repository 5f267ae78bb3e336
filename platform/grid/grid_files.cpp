/*
 * Loads, stores and deletes a grid's settings files under the program folder and runs the export
 * command, catching each failure and showing it through the dialog service. Loading reads the
 * style sheet before the layout, and storing writes the layout before the style sheet, making the
 * sheet's folder first. Both kinds of folder creation go through one helper, which for settings
 * folders turns a full disk into the shared disk-full message instead of a plain error. Each entry
 * point reports its outcome as a bool, or for export as the written path or an empty string.
 */
#include "grid_files.h"
#include "grid_view.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/full_disk.h"
#include "platform/ui/links.h"
#include "platform/ui/program_folder.h"
#include <QDir>
#include <QFileInfo>

namespace grid {

using pelmo::ui::Dialogs;
using pelmo::ui::ProgramFolder;

namespace {
// The message shown when either file fails to load, naming its full path under the program folder.
QString loadError(const QString& file) {
    return QStringLiteral("Error while loading ini file: ") + file;
}
} // namespace

bool loadGridFiles(GridView& view, const GridFiles& files) {
    // Stays true unless an existing file throws while it is read; an empty name or a missing file
    // is not a failure.
    bool ok = true;
    if (!files.styleSheet.isEmpty()) {
        const QString path = ProgramFolder::filePath(files.styleSheet);
        if (QFileInfo::exists(path)) {
            try {
                const std::vector<StyleSheet> sheets = loadStyleSheets(path, view.kind());
                // Only the first sheet loaded for the view's kind is applied; an empty result
                // leaves the view's current sheet.
                if (!sheets.empty()) view.setGridStyleSheet(sheets.front());
            } catch (const StyleSheetError&) {
                Dialogs::instance().error(loadError(path));
                // Loading goes on to the layout after a sheet fails, so one bad file does not keep
                // the other from loading.
                ok = false;
            }
        }
    }
    if (!files.layout.isEmpty()) {
        const QString path = ProgramFolder::filePath(files.layout);
        if (QFileInfo::exists(path)) {
            try {
                view.restoreLayout(path);
            } catch (const LayoutError&) {
                Dialogs::instance().error(loadError(path));
                ok = false;
            }
        }
    }
    return ok;
}

namespace {

// A folder of the program folder, made when missing; false when it cannot be, after
// "Cannot create " + its path, or for settings on a full disk the settings' word for it.
bool ensureSubfolder(const QString& name, bool forSettings) {
    // An empty name means the program folder itself.
    const QString path = name.isEmpty() ? ProgramFolder::path() : ProgramFolder::filePath(name);
    // An existing directory succeeds without writing anything; mkpath also makes any missing
    // parent folders.
    if (QFileInfo(path).isDir() || QDir().mkpath(path)) return true;
    // The disk-full wording is used only for settings folders, and only when the disk has no room;
    // every other failure gets the plain message, with native separators.
    if (forSettings && pelmo::ui::diskTooFullFor(path))
        pelmo::ui::sayDiskFull(pelmo::ui::settingsDiskFullMessage(path));
    else
        Dialogs::instance().error(QStringLiteral("Cannot create ") + QDir::toNativeSeparators(path));
    return false;
}

} // namespace

bool ensureProgramSubfolder(const QString& name) {
    return ensureSubfolder(name, false);
}

bool ensureSettingsSubfolder(const QString& name) {
    return ensureSubfolder(name, true);
}

// With a full disk the shared settings message for `path` is shown; otherwise the caller's message
// is shown as it is.
void sayNotStored(const QString& message, const QString& path, bool diskFull) {
    if (diskFull)
        pelmo::ui::sayDiskFull(pelmo::ui::settingsDiskFullMessage(path));
    else
        Dialogs::instance().error(message);
}

bool storeGridFiles(const GridView& view, const GridFiles& files) {
    const QString layout = ProgramFolder::filePath(files.layout);
    const QString styleSheet = ProgramFolder::filePath(files.styleSheet);
    // One try block covers both writes, so a layout that fails to store also skips the style
    // sheet, and the first error ends the close with false.
    try {
        if (!files.layout.isEmpty()) view.storeLayout(layout);
        if (!files.styleSheet.isEmpty() && view.gridStyleSheet()) {
            // The sheet's folder is the directory part of its relative name, e.g. "styles" for
            // "styles/MealsStyle.ini"; when it cannot be made, the helper has already said why.
            if (!ensureSettingsSubfolder(QFileInfo(files.styleSheet).path())) return false;
            saveStyleSheets(styleSheet, {*view.gridStyleSheet()});
        }
    } catch (const LayoutError& e) {
        sayNotStored(e.message(), layout, e.diskFull());
        return false;
    } catch (const StyleSheetError& e) {
        sayNotStored(e.message(), styleSheet, e.diskFull());
        return false;
    }
    return true;
}

void deleteGridFiles(const GridFiles& files) {
    // A name is removed only when it is non-empty and its file exists.
    for (const QString& name : {files.layout, files.styleSheet})
        if (!name.isEmpty() && QFileInfo::exists(ProgramFolder::filePath(name)))
            QFile::remove(ProgramFolder::filePath(name));
}

QString saveGridToFile(const GridView& view, const ExportCommand& command) {
    // Without the export folder no dialog is shown; the helper has already reported the failure.
    if (!ensureProgramSubfolder(command.folder)) return {};
    pelmo::ui::FileDialogOptions options;
    options.title = command.title;
    options.folder =
        command.folder.isEmpty() ? ProgramFolder::path() : ProgramFolder::filePath(command.folder);
    options.fileName = command.fileName;
    options.filter = exportFileFilter();
    options.defaultSuffix = exportExtension(ExportFormat::Excel);
    options.overwritePrompt = true;
    const auto choice = Dialogs::instance().saveFile(options);
    if (!choice) return {};
    // The filter the user picked decides the format; an index that maps to no format ends the
    // command with an empty result and no message.
    const std::optional<ExportFormat> format = exportFormatOfFilterIndex(choice->filterIndex);
    if (!format) return {};
    // Written under the dialog's name as it is: the dialog added the type's extension and asked about
    // the file of that name, so another extension added here would replace a file unasked.
    const QString path = choice->path;
    try {
        exportToFile(*format, *view.exportSource(command.selectedOnly), path);
    } catch (const ExportError& e) {
        Dialogs::instance().error(e.message());
        return {};
    }
    // The path is returned whether or not the user chooses to open the file.
    if (Dialogs::instance().yesNo(exportOpenQuestion(*format))) pelmo::ui::openFile(path);
    return path;
}

} // namespace grid
