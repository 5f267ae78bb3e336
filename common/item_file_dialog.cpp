/*
 * Runs the save and load commands of a one-item-per-file dialog. exportFile asks which items to
 * save and where, then calls saveFiles with the tables held still and the first item made current
 * afterwards. importFile works the same way through loadFiles. Both say a count and then close.
 * The free functions do the shared walking and counting for the kinds.
 */
#include "common/item_file_dialog.h"

#include "common/master_detail_load.h"
#include "platform/db/dataset.h"
#include "platform/grid/grid_files.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "schema/columns.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

namespace pelmo::common {

int saveItemFiles(const ItemFileSaving& saving, ExportChoice choice, const QString& path,
                  const QVariantList& selectedKeys) {
    // With an empty table nothing is written, whatever the choice.
    if (saving.items.isEmpty()) return 0;
    // Current writes to the exact path chosen, and the count is 1 or 0.
    if (choice == ExportChoice::Current) return int(saving.writeCurrent(path));
    const QDir folder = QFileInfo(path).absoluteDir();
    // All takes its keys from allKeys, which is called here before any write. The other files go
    // into the folder of the chosen path, under each item's own name.
    return writeEachOf(saving.items, choice == ExportChoice::Selected ? selectedKeys : saving.allKeys(),
                       saving.notFound,
                       [&] { return saving.writeCurrent(folder.filePath(saving.fileNameOfCurrent())); });
}

// Counts only the files whose load returned true.
int loadItemFiles(const QStringList& paths, const std::function<bool(const QString& path)>& load) {
    int loaded = 0;
    for (const QString& path : paths)
        loaded += int(load(path));
    return loaded;
}

// ---- The dialog ----

ItemFileDialog::ItemFileDialog(QWidget* parent, const Design& design, const Items& items)
    : DataFileDialog(parent, design), items_(items),
      buffer_(std::make_unique<memdata::MemTable>("dxMemFile")) {
    addExportChoices(items.choices);
}

ItemFileDialog::~ItemFileDialog() = default;

void ItemFileDialog::showCurrentAndSelected() {
    db::DataSet& all = items();
    // An empty table gives an empty current title.
    const QString current = all.isEmpty() ? QString() : currentTitle();
    QStringList selected;
    const QVariantList keys = selectedKeys();
    if (!keys.isEmpty())
        holdStill([&] {
            std::optional<db::BookmarkGuard> back;
            // The guard is made only when listing must leave the current item in place. Otherwise
            // locate leaves the last listed item current.
            if (items_.listingKeepsCurrent) back.emplace(all);
            for (const QVariant& key : keys)
                if (all.locate(col::Key, key)) selected << currentTitle();
        });
    showExportChoices(current, selected);
}

void ItemFileDialog::holdStillToFirst(const std::function<void()>& work) {
    holdStill([&] {
        work();
        items().first();
    });
}

void ItemFileDialog::exportFile() {
    const ExportChoice chosen = exportChoice();
    QVariantList keys;
    QString fileName;
    switch (chosen) {
    case ExportChoice::Current:
        // With no items, Current proposes no file name.
        if (!items().isEmpty()) fileName = currentFileName();
        break;
    case ExportChoice::Selected:
        keys = selectedKeys();
        if (keys.isEmpty()) {
            ui::Dialogs::instance().information(items_.noneSelected);
            return;
        }
        fileName = items_.selectedFileName;
        break;
    case ExportChoice::All:
        fileName = items_.allFileName;
        break;
    }
    // A folder that cannot be made keeps the dialog open; a cancelled save closes it.
    if (!grid::ensureProgramSubfolder(items_.kind.folder)) return;
    if (const auto path = askSaveFile(items_.kind, items_.saveTitle, fileName)) {
        int written = 0;
        {
            const ui::BusyCursor busy;
            holdStillToFirst([&] { written = saveFiles(chosen, *path, keys); });
        }
        ui::Dialogs::instance().information(QStringLiteral("The saving of ") + QString::number(written) +
                                            QStringLiteral(" ") + items_.counted +
                                            QStringLiteral(" to file(s) is now complete."));
    }
    // Reached after a save and after a cancelled save alike.
    close();
}

void ItemFileDialog::importFile() {
    const auto files = askOpenFiles(items_.kind, items_.openTitle);
    if (!files) return;
    {
        const ui::BusyCursor busy;
        // The first item becomes current before the window's tables are released.
        holdStillToFirst([&] { loadFiles(*files); });
    }
    // Every file chosen counts, also one that was refused or failed part way: each refusal was
    // said on its own.
    ui::Dialogs::instance().information(QStringLiteral("Loading ") + QString::number(files->size()) +
                                        QStringLiteral(" ") + items_.counted +
                                        QStringLiteral(" from file(s) now complete."));
    close();
}

} // namespace pelmo::common
