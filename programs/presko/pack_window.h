#pragma once
// PackWindow, "ADS Table Pack and Index Repair": choose a data folder and pack every table in it.
#include "packer/table_packer.h"
#include <QMainWindow>

class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace pelmo::presko {

class PackWindow : public QMainWindow, private packer::PackView {
public:
    explicit PackWindow(QWidget* parent = nullptr);
    ~PackWindow() override;

    // The folder in force: the folder tree's, shown under "Selected Directory:".
    const QString& directory() const { return directory_; }
    void setDirectory(const QString& folder);

    void showDataFolder();
    void packTables();
    void showAbout();
    void closeWindow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void pickDrive(int index);
    void openFolder(QTreeWidgetItem* item);
    void fillDrives();
    void fillFolders();
    void fillFiles();

    // What a pass shows.
    void showMessage(const QString& text) override;
    void setStatus(const QString& text) override;
    void setPacking(bool packing) override;
    void setProgressMaximum(int maximum) override;
    void setProgress(int position) override;
    void processEvents() override;
    void passEnded(bool complete) override;

    QLabel* artworkLabel;
    QPushButton* packButton;
    QLabel* instructionsLabel;
    QProgressBar* progressBar;
    QLabel *selectedFolderCaption, *selectedFolderLabel;
    QLabel *statusCaption, *statusLabel;
    QLabel* driveCaption;
    QComboBox* driveBox;
    QLabel* folderCaption;
    QTreeWidget* folderTree;
    QLabel* filesCaption;
    QListWidget* fileList;

    QString directory_;
    packer::TablePacker packer_; // its connection and the table it packs
};

} // namespace pelmo::presko
