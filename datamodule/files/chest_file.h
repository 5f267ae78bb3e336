#pragma once
// The chest file: a 76-byte header, then a master table image and a detail table image. DRI plan
// files and recipe files share it and differ only in the header's magic number.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

namespace db {
class DataSet;
class Field;
} // namespace db
namespace memdata {
class MemTable;
struct ImageLoadResult;
}

namespace pelmo::files {

inline constexpr qint32 DriPlanFileMagic = 0x00460EA9;
inline constexpr qint32 RecipeFileMagic = 0x0AA8ADEE;

// Little-endian, no gaps: Magic at 0, MasterLength at 4, DetailLength at 8 (all int32), then Title
// at 12 as one length byte and up to 63 ANSI characters, the rest of its 64 bytes zero. The master
// image starts at 76 and the detail image follows it. Title is for the reader's eye only.
struct TChestFileHead {
    static constexpr int Size = 76;
    static constexpr int TitleLength = 63;

    qint32 Magic = 0;
    qint32 MasterLength = 0;
    qint32 DetailLength = 0;
    QString Title;

    // The 76 bytes; a longer title keeps its first 63 characters.
    QByteArray bytes() const;
    // The header at the start of `data`, which must hold at least Size bytes.
    static TChestFileHead fromBytes(const QByteArray& data);
};

// The whole file: the header (lengths from the images) and both images.
QByteArray chestFileBytes(qint32 magic, const QString& title, const QByteArray& master, const QByteArray& detail);

// Writes the file through the checked temporary-file writer: an old file of that name is replaced
// only once the new one is complete. Throws db::Error.
void writeChestFile(const QString& fileName, qint32 magic, const QString& title, const QByteArray& master,
                    const QByteArray& detail);

struct ChestFile {
    enum class Status {
        Loaded,
        WrongMagic, // another kind of file (a recipe file offered as a DRI plan, or anything else)
        Damaged,    // shorter than its header or than the lengths it announces, or a negative length
    };
    Status status = Status::Damaged;
    TChestFileHead head;
    QByteArray master;
    QByteArray detail;
};

// Reads and checks a chest file before anything is allocated for its images: the header must be
// whole, carry `magic`, and announce lengths that are not negative and fit in the file. Bytes after
// the detail image are ignored. Throws db::Error when the file cannot be read or is larger than a
// table image may be.
ChestFile readChestFile(const QString& fileName, qint32 magic);

// The current row's non-null values by column name, the keys (Key, MasterKey) left out: a table
// numbers its own, and a file's keys would point at another installation's rows.
using RowValues = std::vector<std::pair<QString, QVariant>>;
RowValues rowValues(db::DataSet& row);

// `values` without its empty texts and pictures: for files whose rows are copied only where a value is
// not empty, so that a text left blank, or a picture never given, stays null as it is in a row made in
// the program.
RowValues withoutEmptyValues(RowValues values);

// Copies rows of a file's image into `target`'s pending row as rowValues and fillRow would,
// optionally without empty values as withoutEmptyValues. The columns are paired by name once and the
// values read as the buffer holds them, so a file of thousands of rows costs no name lookups or
// row copies per row.
class RowCopy {
public:
    RowCopy(memdata::MemTable& source, db::DataSet& target, bool skipEmptyValues);
    // The source's current row into the target, which must be editing.
    void copyCurrent() const;

private:
    memdata::MemTable& source_;
    std::vector<std::pair<int, db::Field*>> columns_; // source field index, target field
    bool skipEmptyValues_;
};

// Whether an image filled a column of ours other than the keys, which every table has.
bool fillsOwnColumn(const memdata::ImageLoadResult& image);

// "<file> is damaged. Cannot load this file."
QString damagedChestFileMessage(const QString& fileName);

// Why a chest file is refused as one master row and its detail rows.
enum class ChestRefusal {
    Unreadable, // the file cannot be read; the error says why
    OtherKind,  // it carries another magic number
    Damaged,    // cut short, or announcing more than it holds
    NoImage,    // an image the table image reader refuses; the error says why
    NotOurs,    // the master image holds no row of ours, or the detail image rows of another table
};

struct ChestFileRows {
    RowValues master;         // the master row's values, keys left out
    QStringList masterFilled; // the columns the master image filled, as the table spells them
};

// Reads and checks a chest file of `magic` whole before anything is added: the master row is
// returned and the detail rows are left in `buffer` with the columns of `details`. A refusal throws
// db::Error with what `refusal` says of it, given the reader's error where there is one.
ChestFileRows
readChestFileRows(const QString& fileName, qint32 magic, const db::DataSet& masters,
                  const db::DataSet& details, memdata::MemTable& buffer,
                  const std::function<QString(ChestRefusal why, const QString& error)>& refusal);

} // namespace pelmo::files
