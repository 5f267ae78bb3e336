#pragma once
// The data-file dialog of a kind whose file holds one item (a recipe, a DRI plan): "&Save" writes the
// current item, the selected ones or all of them, each to a file of its own; "&Load" adds the item of
// every file chosen. What an item is, its file and its names, and how a window's tables and grids are
// held still meanwhile, are the kind's own; the asking, the walking, the counting and the closing are
// shared here.
#include "common/data_file_dialog.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

namespace db {
class DataSet;
}
namespace memdata {
class MemTable;
}

namespace pelmo::common {

// How a kind's items are written, each to a file of its own.
struct ItemFileSaving {
    db::DataSet& items;
    // Writes the current item to `path`; false when it failed (said).
    std::function<bool(const QString& path)> writeCurrent;
    // The name, without folder, of the current item's file when several items are saved into a folder.
    std::function<QString()> fileNameOfCurrent;
    // Said for a selected item that is no longer found; it is passed over.
    QString notFound;
    // The keys of every item, in the order "All" writes them; gathered before anything is written,
    // as writing may move the table.
    std::function<QVariantList()> allKeys;
};

// "&Save" once the save dialog gave `path`: Current writes the current item to `path`; Selected (the
// items of `selectedKeys`, in that order) and All write each item to its own file in the folder of
// `path`. Nothing is written without items. The items written; each failure is said.
int saveItemFiles(const ItemFileSaving& saving, ExportChoice choice, const QString& path,
                  const QVariantList& selectedKeys);

// "&Load" once the open dialog gave `paths`: `load` on each file in turn (true when its item was
// added). The items added.
int loadItemFiles(const QStringList& paths, const std::function<bool(const QString& path)>& load);

class ItemFileDialog : public DataFileDialog {
    Q_OBJECT
public:
    // What the dialog says of its items.
    struct Items {
        DataFileKind kind;
        ExportChoiceTexts choices;
        QString saveTitle, openTitle; // of the save and the open dialog
        QString noneSelected;         // said when "Selected" finds none selected; the dialog stays
        QString selectedFileName;     // what the save dialog proposes for the selected items
        QString allFileName;          // and for all of them
        QString counted;              // what the closing messages count: "Recipe(s)"
        // Whether listing the selected items leaves the current item where it was; else the last
        // one listed is current.
        bool listingKeepsCurrent = true;
    };

    ~ItemFileDialog() override;

protected:
    ItemFileDialog(QWidget* parent, const Design& design, const Items& items);

    // Shows the current item and lists the selected ones on the export page; called once the
    // dialog is made.
    void showCurrentAndSelected();

    // The table of the items, its current row the current item.
    virtual db::DataSet& items() const = 0;
    // The current item as the export page names it.
    virtual QString currentTitle() const = 0;
    // The name the save dialog proposes for the current item.
    virtual QString currentFileName() const { return currentTitle(); }
    // The keys of the items selected in the window, in the order it shows them.
    virtual QVariantList selectedKeys() const = 0;
    // Runs `work` with the window's tables and grids held still.
    virtual void holdStill(const std::function<void()>& work) = 0;
    // The files of the chosen items once the save dialog gave `path`; the items written.
    virtual int saveFiles(ExportChoice choice, const QString& path, const QVariantList& keys) = 0;
    virtual void loadFiles(const QStringList& paths) = 0;

    // The memory table each image is made in while a file is written or read; it holds no rows
    // between commands.
    memdata::MemTable& buffer() const { return *buffer_; }

private:
    void exportFile() final; // "&Save"
    void importFile() final; // "&Load"
    // Runs `work` held still, then makes the first item current before the window is released.
    void holdStillToFirst(const std::function<void()>& work);

    const Items items_;
    const std::unique_ptr<memdata::MemTable> buffer_;
};

} // namespace pelmo::common
