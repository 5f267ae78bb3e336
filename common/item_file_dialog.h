#pragma once
// The data-file dialog of a kind whose file holds one item (a recipe, a DRI plan): "&Save" writes the
// current item, the selected ones or all of them, each to a file of its own; "&Load" adds the item of
// every file chosen. What an item is, and how a window's tables and grids are held still meanwhile,
// is the dialog's own; the asking, the counting and the closing are shared here.
#include "common/data_file_dialog.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

namespace memdata {
class MemTable;
}

namespace pelmo::common {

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
    };

    ~ItemFileDialog() override;

protected:
    ItemFileDialog(QWidget* parent, const Design& design, const Items& items);

    // The name the save dialog proposes for the current item; "" without one.
    virtual QString currentFileName() const = 0;
    // The keys of the items selected in the window, in the order it shows them.
    virtual QVariantList selectedKeys() const = 0;
    // Runs `work` with the window's tables and grids held still, and makes the first item current
    // before they are released.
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

    const Items items_;
    const std::unique_ptr<memdata::MemTable> buffer_;
};

} // namespace pelmo::common
