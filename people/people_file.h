#pragma once
// PeopleFileDialog "Import Export People ": writes the current person's PersonDB row to a people
// file and adds the person of a people file.
#include "common/data_file_dialog.h"

#include <QDate>
#include <QDateTime>
#include <memory>

class QLabel;
class DataModule;

namespace memdata {
class MemTable;
}

namespace pelmo::people {

// The people file's format is datamodule/files/people_file.h. These run the dialog's two buttons over
// the data module and the dialog's in-memory table.

// "&Save": proposes "<person> <yyyy-mmm-dd>.bin" in the program folder's "People_Exports" (made when
// missing), asks for the file and writes the current person to it. The file written, or "" when
// cancelled or failed (each failure said).
QString savePeopleFile(DataModule& data, const QDate& today = QDate::currentDate());

// "&Load": asks for a people file and, after a question, adds its person as a new person, who
// becomes current. The file is read whole and checked first. The name passes the People window's
// name rules; a reserved or taken one gets a time stamp. True when a person was added.
bool loadPeopleFile(DataModule& data, memdata::MemTable& dxMemPeople,
                    const QDateTime& now = QDateTime::currentDateTime());

} // namespace pelmo::people

// What both person file dialogs add to a data-file dialog: the current person on the export page,
// which is offered only when there is one.
class PersonFileDialog : public pelmo::common::DataFileDialog {
    Q_OBJECT
protected:
    PersonFileDialog(DataModule& data, QWidget* parent, const Design& design);
    // Names the current person and offers the export page only with one.
    void showPages();

    DataModule& data_;

private:
    QLabel* personLabel; // the current person
};

class PeopleFileDialog : public PersonFileDialog {
    Q_OBJECT
public:
    explicit PeopleFileDialog(DataModule& data, QWidget* parent = nullptr);
    ~PeopleFileDialog() override;

private:
    void setUp();
    void exportFile() override;
    void importFile() override;

    std::unique_ptr<memdata::MemTable> dxMemPeople; // the placement is kept in "pm146ExPeople.ini"
};
