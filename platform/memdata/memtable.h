#pragma once
#include "platform/db/dataset.h"
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <unordered_map>
#include <vector>

class QIODevice;

namespace db {
class Table;
}

namespace memdata {

struct ImageColumn;
class ImageReader;

// What a load found, so that a caller can refuse an image that is not what it expects.
struct ImageLoadResult {
    int columns = 0;        // column descriptors in the image
    int matchedColumns = 0; // columns of the table that the image fills (0: nothing of ours)
    QStringList filledFields; // their names, as the table spells them, in the table's order
    int rows = 0;           // rows appended
    bool complete = true;   // false when the image stopped at a cut or a damaged count
};

// The most memory a table image may take once loaded. A load that would need more is refused
// before it allocates anything: a few megabytes of tiny rows could otherwise take gigabytes.
inline constexpr qint64 kImageMemoryBudget = qint64(512) << 20;

// What an image's rows take once held, as the table-image loader counts it: the descriptors, and
// for each row `valuesPerRow` values, the row's own overhead, and its wanted text and blob values.
struct ImageRowsCost {
    qint64 rows = 0;
    qint64 bytes = 0;
};
// Measures every row from the bytes alone, allocating nothing per row, and leaves the reader
// before its first row (the head already read).
ImageRowsCost measureImageRows(ImageReader& reader, const std::vector<bool>& wanted, qint64 valuesPerRow);
// Throws db::Error "The table image is too large to load: ..." when the cost is above
// kImageMemoryBudget.
void checkImageBudget(const ImageRowsCost& cost);

// Writes `bytes` as the whole file through a temporary file that replaces the old one only once
// every byte is on disk, so a failed write leaves the old file as it was. Throws db::Error.
void writeWholeFile(const QString& fileName, QByteArrayView bytes);

// A data set whose rows live in memory only; closing it drops them. Its first field is always
// `RecId`, the record number (1, 2, 3 in the order rows were added since the table was opened);
// it is the row's bookmark, and a value written to it is ignored. Other fields are declared
// with setFieldDefs or copied from another data set with copyStructure.
//
// AutoInc fields are numbered by the table from 1; a value written to one before a post is
// ignored, except that copyRows and loadImage keep the values they bring and raise the counter.
class MemTable : public db::DataSet {
public:
    static inline const QString RecIdName = QStringLiteral("RecId");

    explicit MemTable(QString name = {});
    ~MemTable() override;

    // The fields after RecId (a definition named RecId is skipped). Closes the table.
    void setFieldDefs(const std::vector<db::FieldDef>& defs);

    // Rows ordered ascending by one field, rows with equal values in the order they were added;
    // "" (the default) keeps the order rows were added. Text compares by code point unless
    // case-insensitive.
    void setSortedField(const QString& fieldName);
    const QString& sortedField() const { return sortedField_; }
    void setSortCaseInsensitive(bool caseInsensitive);
    bool sortCaseInsensitive() const { return sortCaseInsensitive_; }

    // ---- Table image ----
    // The image of every row (in table order, filter or not), appended at the device's
    // position; nothing when the table is closed. Throws db::Error when the device fails.
    void saveImage(QIODevice& device);
    QByteArray saveImage();
    // Writes the image as the whole file, through a temporary file that replaces the old one
    // only once complete; nothing, not even a file, when the table is closed. Throws db::Error.
    void saveImageFile(const QString& fileName);
    // Replaces every row with the image's rows (opening the table), filling the fields whose
    // names match the image's columns, ignoring case; leaves the cursor on the first row.
    // A cut or damaged image keeps the complete rows before the damage. Throws db::Error
    // "The data is incorrect" for a column name longer than 255 bytes (the table stays empty),
    // and db::Error when the rows would take more than kImageMemoryBudget (the table is left
    // as it was).
    ImageLoadResult loadImage(QByteArrayView image);
    // As loadImage, from the whole file; throws db::Error when the file cannot be read or is
    // larger than the budget (the table is left as it was).
    ImageLoadResult loadImageFile(const QString& fileName);

    // ---- Copies from another data set ----
    // Rebuilds the fields from the source's fields (name, type, size, label, visibility),
    // except one named RecId; the table is left closed. Nothing when the source has no fields.
    void copyStructure(const db::DataSet& source);
    // Appends every row of the source's current view (the source ends past its last row),
    // copying each source field into the field of the same name and type (AutoInc may go into
    // Integer); copies the structure first when the table has no fields besides RecId.
    // Nothing when the source has no fields or is closed. Opens the table.
    void copyRows(db::DataSet& source);

    // The current row's values by field index as the table holds them, without the copy reading
    // its fields makes: for copying thousands of rows out. Valid until the table changes; throws
    // db::Error when the table is not browsing a row.
    const std::vector<QVariant>& currentValues();

protected:
    void openStorage() override;
    void closeStorage() override;
    void buildView() override;
    int viewCount() override { return int(view_.size()); }
    Bookmark viewBookmark(int position) override { return view_.at(size_t(position)); }
    int viewPosition(Bookmark bookmark) override;
    void readRow(Bookmark bookmark, std::vector<QVariant>& values) override;
    bool rowExists(Bookmark bookmark) override { return rows_.count(bookmark) != 0; }
    Bookmark insertRow(std::vector<QVariant>& values) override;
    void updateRow(Bookmark bookmark, std::vector<QVariant>& values) override;
    void deleteRow(Bookmark bookmark) override;
    bool dropFromView(int position) override;

private:
    enum class AutoIncValues { Assign, KeepGiven };
    void resetFields();
    std::vector<QVariant>& storedRow(Bookmark bookmark); // throws db::Error when gone
    Bookmark storeRow(std::vector<QVariant>& values, AutoIncValues autoInc);
    // Not yet in order_. The values are filled in with what the table assigns; `taken`: the
    // caller has no more use for them, so the table keeps them without a copy.
    Bookmark keepRow(std::vector<QVariant>& values, AutoIncValues autoInc, bool taken = false);
    void placeInOrder(Bookmark bookmark);
    void sortRows();
    void orderRows();
    int sortColumn() const;
    bool before(Bookmark a, Bookmark b, int column) const;
    struct ImageMapping;
    ImageMapping mapImageColumns(const std::vector<ImageColumn>& columns) const;
    void loadRows(ImageReader& reader, const ImageMapping& mapping, qint64 rowCount, ImageLoadResult& result);

    std::unordered_map<Bookmark, std::vector<QVariant>> rows_;
    std::vector<Bookmark> order_; // every row in table order
    std::vector<Bookmark> view_;  // the rows in view, as of the last buildView
    Bookmark nextRecId_ = 1;
    std::vector<qint64> autoIncTop_; // per field: the largest number given so far
    AutoIncValues autoIncMode_ = AutoIncValues::Assign;
    QString sortedField_;
    bool sortCaseInsensitive_ = false;
};

// The rows of `source` whose active index starts with `key`, copied as copyRows copies them. The
// source shows every row again afterwards (until its link sets a range), also when the copy fails.
void copyRowsInRange(MemTable& target, db::Table& source, const QVariantList& key);

} // namespace memdata
