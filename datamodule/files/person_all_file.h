#pragma once
// The person-all file: everything recorded for one person, as a run of sections, each a header and
// the table image of one table's rows of theirs.
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <memory>

class QFile;
class DataModule;

namespace db {
class DataSet;
}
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

// The file of the person current in `data`: the person section, then one section per table that
// holds rows of theirs (days, meal rows of those days, the tracker tables, favorites, and the
// pictures only when `includePictures`). Rows are read by the person's key from the table files, so
// no table's range, link or filter moves. Throws SectionFailure with the message of the section that
// failed.
struct SectionFailure {
    QString message;
};
QByteArray personAllFileBytes(DataModule& data, bool includePictures,
                              const QDateTime& now = QDateTime::currentDateTime());

// Reads a person-all file section by section, each checked before it is read: a whole header, and
// an image that fits in what is left of the file and in a table image's memory bound. A check that
// fails throws db::Error with the message to show.
class PersonAllFileReader {
public:
    // Throws db::Error when the file cannot be opened.
    explicit PersonAllFileReader(const QString& path);
    ~PersonAllFileReader();

    qint64 size() const { return size_; }
    // The first section's header, left unread; a TableID of 0 when the file is shorter than a header.
    TPeopleAllHead firstHead() const;
    // Whether a section is left: the last two bytes of a file are never one.
    bool atEnd() const;
    TPeopleAllHead nextHead();
    void skip(const TPeopleAllHead& head);
    // The section's image into `into`, rebuilt with the columns of `columns` (or kept as it is).
    void loadImage(memdata::MemTable& into, const db::DataSet* columns, const TPeopleAllHead& head);

private:
    [[noreturn]] void damaged() const;

    std::unique_ptr<QFile> file_;
    qint64 size_ = 0;
};

} // namespace pelmo::files
