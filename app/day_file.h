#pragma once
// DayFileDialog "Import/Export Filing Functions": saves the current meal day to a day file and loads a day
// file into the current day.
#include "common/data_file_dialog.h"

#include <memory>

class QLabel;
class DataModule;

namespace memdata {
class MemTable;
}

namespace pelmo::app {

// The day file's format is datamodule/files/day_file.h. These run the dialog's two buttons over the
// data module and the dialog's in-memory table.

// "&Save": proposes "<person>_MealDay_<yyyy-mmm-dd>.bin" in the program folder's "MealDays" (made
// when missing), asks for the file and writes the current day's foods to it. The file written, or
// "" when cancelled or failed (each failure said).
QString saveDayFile(DataModule& data, memdata::MemTable& dxMemFile);

// "&Load": asks for a day file and adds its foods to the current day as new rows of that day's
// person, at the file's meals and times of day. The file is checked whole before anything is added:
// one that is not a day file, is cut short, or holds a row without a food or with a name that cannot
// be a meal is refused. The rows are added all together or not at all. True when loaded.
bool loadDayFile(DataModule& data, memdata::MemTable& dxMemFile);

// The main window's "&Import/Export": the dialog, modal.
void ShowImportExport(DataModule& data, QWidget* parent = nullptr);

} // namespace pelmo::app

class DayFileDialog : public pelmo::common::DataFileDialog {
    Q_OBJECT
public:
    explicit DayFileDialog(DataModule& data, QWidget* parent = nullptr);
    ~DayFileDialog() override;

private:
    void showCurrentPersonAndDay();
    void exportFile() override;
    void importFile() override;

    DataModule& data_;
    QLabel* currentPersonLabel; // the current person
    QLabel* currentDayLabel;    // the current day
    // The dialog's own table: its columns are built from Meals when it is used.
    std::unique_ptr<memdata::MemTable> dxMemFile;
};
