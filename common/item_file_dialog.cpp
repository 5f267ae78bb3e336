#include "common/item_file_dialog.h"

#include "platform/grid/grid_files.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"

namespace pelmo::common {

ItemFileDialog::ItemFileDialog(QWidget* parent, const Design& design, const Items& items)
    : DataFileDialog(parent, design), items_(items),
      buffer_(std::make_unique<memdata::MemTable>("dxMemFile")) {
    addExportChoices(items.choices);
}

ItemFileDialog::~ItemFileDialog() = default;

void ItemFileDialog::exportFile() {
    const ExportChoice chosen = exportChoice();
    QVariantList keys;
    QString fileName;
    switch (chosen) {
    case ExportChoice::Current:
        fileName = currentFileName();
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
            holdStill([&] { written = saveFiles(chosen, *path, keys); });
        }
        ui::Dialogs::instance().information(QStringLiteral("The saving of ") + QString::number(written) +
                                            QStringLiteral(" ") + items_.counted +
                                            QStringLiteral(" to file(s) is now complete."));
    }
    close();
}

void ItemFileDialog::importFile() {
    const auto files = askOpenFiles(items_.kind, items_.openTitle);
    if (!files) return;
    {
        const ui::BusyCursor busy;
        holdStill([&] { loadFiles(*files); });
    }
    // Every file chosen counts, also one that was refused or failed part way: each refusal was
    // said on its own.
    ui::Dialogs::instance().information(QStringLiteral("Loading ") + QString::number(files->size()) +
                                        QStringLiteral(" ") + items_.counted +
                                        QStringLiteral(" from file(s) now complete."));
    close();
}

} // namespace pelmo::common
