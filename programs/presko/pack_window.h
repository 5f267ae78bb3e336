#pragma once
// TForm1, "ADS Table Pack and Index Repair": choose a data folder and pack every table in it.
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

class TForm1 : public QMainWindow, private packer::PackView {
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The folder in force: the folder tree's, shown under "Selected Directory:".
    const QString& directory() const { return directory_; }
    void setDirectory(const QString& folder);

    void FormShow();
    void cxButton1Click();
    void About1Click();
    void Exit1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void DriveComboBox1Change(int index);
    void DirectoryListBox1DblClick(QTreeWidgetItem* item);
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

    QLabel* Image1;
    QPushButton* cxButton1;
    QLabel* Label1;
    QProgressBar* Gauge1;
    QLabel *Label2, *Label5;
    QLabel *Label3, *Label4;
    QLabel* Label6;
    QComboBox* DriveComboBox1;
    QLabel* Label7;
    QTreeWidget* DirectoryListBox1;
    QLabel* Label8;
    QListWidget* FileListBox1;

    QString directory_;
    packer::TablePacker packer_; // AdsConnection1 and AdsTable1
};

} // namespace pelmo::presko
