#pragma once
// PersonAllFileDialog "Export all tables for one person to a file.": writes everything recorded for the
// current person to a person-all file, and adds the person of such a file, with every row of theirs,
// as a new person.
#include "datamodule/files/person_all_file.h"
#include "people/people_file.h"

#include <QDateTime>
#include <QString>
#include <memory>

class QCheckBox;
class DataModule;

namespace memdata {
class MemTable;
}

namespace pelmo::people {

// "&Save": the long-save question, the save dialog in the program folder's "People_Exports_All",
// then the file, written whole under a temporary name that replaces the chosen one at the end (a
// failure leaves no file and says its section's message), and the timing summary. The file
// written, or "" when declined, cancelled or failed.
QString savePersonAllFile(DataModule& data, bool includePictures,
                          const QDateTime& now = QDateTime::currentDateTime());

// "&Load": asks for a person-all file, checks it, asks about its person (and about its size above
// 2,000,000 bytes), and adds the person with every row of the file as one transaction: any failure
// says its section's message and leaves nothing added. The name follows the People window's rules;
// a reserved or taken one gets the time stamp "yymmddhhmmss". The new person becomes current.
enum class LoadOutcome {
    Loaded,   // the person and their rows were added; the dialog closes
    Declined, // "No" to loading this person's tables; the dialog closes
    Stayed,   // cancelled, refused or failed; the dialog stays open
};
LoadOutcome loadPersonAllFile(DataModule& data, memdata::MemTable& dxMemAll,
                              const QDateTime& now = QDateTime::currentDateTime());

} // namespace pelmo::people

class PersonAllFileDialog : public PersonFileDialog {
    Q_OBJECT
public:
    explicit PersonAllFileDialog(DataModule& data, QWidget* parent = nullptr);
    ~PersonAllFileDialog() override;

private:
    void setUp();
    void exportFile() override;
    void importFile() override;

    QCheckBox* includePicturesCheck;             // "Include Pictures"
    std::unique_ptr<memdata::MemTable> dxMemAll; // the placement is kept in "pm146ExportAll.ini"
};
