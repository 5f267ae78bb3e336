#pragma once
// TFormExportAll "Export all tables for one person to a file.": writes everything recorded for the
// current person to a person-all file, and adds the person of such a file, with every row of theirs,
// as a new person.
#include "people/people_file.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <memory>

class QCheckBox;
class TDataModule2;

namespace memdata {
class MemTable;
}

namespace pelmo::files {

// A person-all file is a run of sections, each a TPeopleAllHead followed by exactly Tablelength
// bytes of table image; nothing before the first, nothing after the last. The ids of the sections:
namespace PeopleAllSection {
enum : qint32 {
    Person = 13579, // always first, exactly once
    Days = 100000,
    Meals = 198115,
    OlderMeals = 198765, // read as meals; never written
    Weights = 222222,
    Ketosis = 333333,
    Measurements = 444444,
    BloodPress = 555555,
    Cholesterol = 666666,
    OlderExercise = 777777, // an older exercise layout; never written
    Exercise = 115115,
    BloodGlucose = 888888,
    Medications = 999999,
    Vitalog = 234234,
    OlderVitalog = 987654, // an older Vitalog layout (date and time of day apart); never written
    Favorites = 101010,
    Pictures = 202020,
};
}

// 128 bytes, little-endian: TableID (int32) at 0; TableName at 4 as one length byte and up to 20
// ANSI characters; 3 zero bytes; Tablelength (int32) at 28; HeadDate at 32 as a double, days since
// 1899-12-30 with the time of day as the fraction; HeadPerson at 40 (length byte + 30); HeadNote at
// 71 (length byte + 50); 6 zero bytes. Unused bytes of a string are zero. Only TableID, Tablelength
// and the first section's HeadPerson are read back; the rest is for the reader's eye.
struct TPeopleAllHead {
    static constexpr int Size = 128;
    static constexpr int TableNameLength = 20;
    static constexpr int PersonLength = 30;
    static constexpr int NoteLength = 50;

    qint32 TableID = 0;
    QString TableName;
    qint32 Tablelength = 0;
    QDateTime HeadDate; // invalid: 0.0
    QString HeadPerson;
    QString HeadNote;

    // Longer strings keep their first characters.
    QByteArray bytes() const;
    // The header at the start of `data`, which must hold at least Size bytes. String lengths are
    // clamped to their fields.
    static TPeopleAllHead fromBytes(QByteArrayView data);
};

} // namespace pelmo::files

namespace pelmo::people {

// The file of the current person: the person section, then one section per table that holds rows
// of theirs (days, meal rows of those days, the tracker tables, favorites, and the pictures only
// when `includePictures`). Rows are read by the person's key from the table files, so no table's
// range, link or filter moves. Throws SectionFailure with the message of the section that failed.
struct SectionFailure {
    QString message;
};
QByteArray personAllFileBytes(TDataModule2& data, bool includePictures,
                              const QDateTime& now = QDateTime::currentDateTime());

// "&Save": the long-save question, the save dialog in the program folder's "People_Exports_All",
// then the file, written whole under a temporary name that replaces the chosen one at the end (a
// failure leaves no file and says its section's message), and the timing summary. The file
// written, or "" when declined, cancelled or failed.
QString savePersonAllFile(TDataModule2& data, bool includePictures,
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
LoadOutcome loadPersonAllFile(TDataModule2& data, memdata::MemTable& dxMemAll,
                              const QDateTime& now = QDateTime::currentDateTime());

} // namespace pelmo::people

class TFormExportAll : public PersonFileDialog {
    Q_OBJECT
public:
    explicit TFormExportAll(QWidget* parent = nullptr);
    ~TFormExportAll() override;

    QCheckBox* cxCheckBox1; // "Include Pictures"
    std::unique_ptr<memdata::MemTable> dxMemAll; // FormStorage1: "pm146ExportAll.ini"

    void FormCreate();
    void cxButton1Click() override;
    void cxButton2Click() override;
    void cxButton4Click() override;
};
