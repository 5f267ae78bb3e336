/*
 * Keeps a data set's rows in memory, in a hash map keyed by record number (the bookmark). order_
 * lists every row in table order, and view_ lists the rows that pass the filter, in that same
 * order. Each insert or update puts the row in place, either by record number or by the sorted
 * field. Images are written with ImageWriter and read with ImageReader. The reader measures every
 * row against the memory budget before the table is cleared. copyRows fills the table through
 * append and post, keeping the AutoInc values it brings.
 */
#include "memtable.h"
#include "table_image.h"
#include "platform/db/table.h"
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <QDateTime>
#include <algorithm>

namespace memdata {

namespace {

// Case-insensitive, so a definition or image column named "recid" is treated as the record number
// too.
bool isRecId(const QString& name) {
    return name.compare(MemTable::RecIdName, Qt::CaseInsensitive) == 0;
}

// A value of the image in the storage form of the field it fills; null when it does not fit.
QVariant toFieldValue(const db::Field& field, const QVariant& value) {
    // coerce throws db::Error for a value it cannot convert; that value becomes null instead of
    // stopping the whole load.
    try {
        return field.coerce(value);
    } catch (const db::Error&) {
        return {};
    }
}

} // namespace

MemTable::MemTable(QString name) : DataSet(std::move(name)) {
    // RecId goes in first, so it is field 0 and slot 0 of every row holds the record number.
    resetFields();
}

MemTable::~MemTable() = default;

void MemTable::resetFields() {
    clearFields();
    db::FieldDef recId;
    recId.name = RecIdName;
    recId.type = db::FieldType::Integer;
    recId.visible = false;
    addField(recId);
}

void MemTable::setFieldDefs(const std::vector<db::FieldDef>& defs) {
    // Rows hold values by field index, so they are dropped before the field list changes under
    // them.
    close();
    resetFields();
    for (const db::FieldDef& def : defs)
        if (!isRecId(def.name)) addField(def);
}

// ---- Order ----

void MemTable::setSortedField(const QString& fieldName) {
    sortedField_ = fieldName;
    sortRows();
}

void MemTable::setSortCaseInsensitive(bool caseInsensitive) {
    sortCaseInsensitive_ = caseInsensitive;
    sortRows();
}

int MemTable::sortColumn() const {
    // Both "" and a name that matches no field give -1, so a misspelled name silently keeps the
    // record-number order.
    if (sortedField_.isEmpty()) return -1;
    const db::Field* field = findField(sortedField_);
    return field ? field->index() : -1;
}

bool MemTable::before(Bookmark a, Bookmark b, int column) const {
    const int c =
        db::compareValues(rows_.at(a)[size_t(column)], rows_.at(b)[size_t(column)], sortCaseInsensitive_);
    // Ties go to the lower bookmark, so equal values keep the order they were added. This also
    // gives std::sort and lower_bound the strict ordering they need.
    return c < 0 || (c == 0 && a < b);
}

void MemTable::sortRows() {
    if (!active()) return;
    orderRows();
    resync(true);
}

namespace {

// The sorted field's values, read once into a form that compares without QVariant's
// conversions: the order is compareValues', for every value of the field's own type.
struct SortKey {
    // False for a null value, which sorts before every present value.
    bool present = false;
    // One slot serves several types, because a single sort reads only the sorted field's type.
    qint64 whole = 0;   // integers, booleans, dates and times (milliseconds from day 0)
    double number = 0;  // floats
    // Borrows the QString inside rows_, so it is valid only while no row changes during the sort.
    QStringView text;   // text, pointing into the row's value
    MemTable::Bookmark id = 0;
};

// False when a value is not of the field's type (the generic comparison then decides).
bool readKey(const QVariant& v, db::FieldType type, SortKey& key) {
    key.present = v.isValid();
    if (!key.present) return true;
    switch (type) {
    case db::FieldType::Integer:
    case db::FieldType::AutoInc:
        if (v.typeId() != QMetaType::Int && v.typeId() != QMetaType::LongLong) return false;
        key.whole = v.toLongLong();
        return true;
    case db::FieldType::Boolean:
        if (v.typeId() != QMetaType::Bool) return false;
        key.whole = v.toBool() ? 1 : 0;
        return true;
    case db::FieldType::Float:
        if (v.typeId() != QMetaType::Double) return false;
        key.number = v.toDouble();
        return true;
    case db::FieldType::Date:
        if (v.typeId() != QMetaType::QDate) return false;
        // Dates share the millisecond scale of DateTime; Julian day 2,451,545 gives
        // 211,813,488,000,000, well inside qint64.
        key.whole = v.toDate().toJulianDay() * 86'400'000;
        return true;
    case db::FieldType::DateTime: {
        if (v.typeId() != QMetaType::QDateTime) return false;
        const QDateTime dt = v.toDateTime();
        key.whole = dt.date().toJulianDay() * 86'400'000 + dt.time().msecsSinceStartOfDay();
        return true;
    }
    case db::FieldType::String:
    case db::FieldType::Memo:
        if (v.typeId() != QMetaType::QString) return false;
        // constData points at the QVariant's own QString, so no string is copied per key.
        key.text = *static_cast<const QString*>(v.constData());
        return true;
    case db::FieldType::Blob:
        // Blob values have no fast key; a present Blob value sends the sort to the generic
        // comparison.
        return false;
    }
    return false;
}

} // namespace

void MemTable::orderRows() {
    const int column = sortColumn();
    if (column < 0) {
        std::sort(order_.begin(), order_.end());
        return;
    }
    const db::FieldType type = field(column).type();
    std::vector<SortKey> keys(order_.size());
    bool typed = true;
    for (size_t i = 0; i < order_.size(); ++i) {
        keys[i].id = order_[i];
        // A single value of another type makes the whole sort use before(), because two
        // comparisons mixed in one sort would not give one order.
        typed = readKey(rows_.at(order_[i])[size_t(column)], type, keys[i]) && typed;
    }
    if (typed) {
        const bool ci = sortCaseInsensitive_;
        const auto compare = [type, ci](const SortKey& a, const SortKey& b) {
            // A null a against a present b gives -1, so nulls come first.
            if (a.present != b.present) return a.present ? 1 : -1;
            if (!a.present) return 0;
            switch (type) {
            case db::FieldType::Float: return db::compareNumbers(a.number, b.number);
            case db::FieldType::String:
            case db::FieldType::Memo: return db::compareText(a.text, b.text, ci);
            default: return a.whole < b.whole ? -1 : (b.whole < a.whole ? 1 : 0);
            }
        };
        std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
            const int c = compare(a, b);
            // Same tie rule as before(), so both paths give the same order.
            return c < 0 || (c == 0 && a.id < b.id);
        });
        for (size_t i = 0; i < keys.size(); ++i)
            order_[i] = keys[i].id;
        return;
    }
    // Slower path: every comparison goes through compareValues on the stored QVariants.
    std::sort(order_.begin(), order_.end(), [&](Bookmark a, Bookmark b) { return before(a, b, column); });
}

void MemTable::placeInOrder(Bookmark bookmark) {
    const int column = sortColumn();
    if (column < 0) {
        // Record numbers grow, so the unsorted order is the numbers' order.
        order_.insert(std::upper_bound(order_.begin(), order_.end(), bookmark), bookmark);
        return;
    }
    // Because before() breaks ties by bookmark, a row that updateRow places again lands among
    // equal values at its record-number position, not at the end of them.
    const auto at = std::lower_bound(order_.begin(), order_.end(), bookmark,
                                     [&](Bookmark a, Bookmark b) { return before(a, b, column); });
    order_.insert(at, bookmark);
}

// ---- Storage ----

void MemTable::openStorage() {
    // A table left with no fields gets RecId back before any row is stored.
    if (fieldCount() == 0) resetFields();
    // Every counter starts at 0, so the first number assigned is 1.
    autoIncTop_.assign(size_t(fieldCount()), 0);
}

void MemTable::closeStorage() {
    rows_.clear();
    order_.clear();
    view_.clear();
    // Record numbers start again at 1 after every close.
    nextRecId_ = 1;
    autoIncTop_.clear();
}

void MemTable::buildView() {
    view_.clear();
    view_.reserve(order_.size());
    const bool filter = hasRowFilter();
    for (const Bookmark id : order_)
        if (!filter || acceptsRow(rows_.at(id))) view_.push_back(id);
}

int MemTable::viewPosition(Bookmark bookmark) {
    // From the end: a row just appended is found at once.
    for (size_t i = view_.size(); i-- > 0;)
        if (view_[i] == bookmark) return int(i);
    return -1;
}

bool MemTable::dropFromView(int position) {
    view_.erase(view_.begin() + position);
    return true;
}

std::vector<QVariant>& MemTable::storedRow(Bookmark bookmark) {
    const auto row = rows_.find(bookmark);
    if (row == rows_.end())
        throw db::Error(QStringLiteral("%1: Record not found").arg(name()), db::Error::Kind::NotFound);
    return row->second;
}

const std::vector<QVariant>& MemTable::currentValues() {
    // Only while browsing, because in an edit the stored row is not the row being edited.
    if (state() != State::Browse || bookmark() == NoBookmark)
        throw db::Error(QStringLiteral("%1: No current record").arg(name()), db::Error::Kind::State);
    return storedRow(bookmark());
}

void MemTable::readRow(Bookmark bookmark, std::vector<QVariant>& values) {
    // A copy, so the caller's changes do not reach the stored row until updateRow.
    values = storedRow(bookmark);
}

MemTable::Bookmark MemTable::storeRow(std::vector<QVariant>& values, AutoIncValues autoInc) {
    const Bookmark id = keepRow(values, autoInc);
    placeInOrder(id);
    return id;
}

MemTable::Bookmark MemTable::keepRow(std::vector<QVariant>& values, AutoIncValues autoInc, bool taken) {
    // Pads the values with nulls up to one per field, or cuts extra values.
    values.resize(size_t(fieldCount()));
    // Adds a counter starting at 0 for any field beyond those counted at open.
    autoIncTop_.resize(size_t(fieldCount()), 0);
    const Bookmark id = nextRecId_++;
    // Overwrites whatever the caller wrote to RecId.
    values[0] = int(id);
    for (int i = 1; i < fieldCount(); ++i) {
        if (field(i).type() != db::FieldType::AutoInc) continue;
        qint64& top = autoIncTop_[size_t(i)];
        QVariant& v = values[size_t(i)];
        // With KeepGiven, a given value only raises the counter: a given 7 with the counter at 3
        // sets it to 7, and the next assigned number is 8. A null value gets the next number.
        if (autoInc == AutoIncValues::KeepGiven && v.isValid())
            top = std::max(top, v.toLongLong());
        else
            v = int(++top);
    }
    // Moved only when the caller gives the values up; otherwise the caller keeps its values,
    // filled in with the assigned numbers.
    if (taken) rows_.emplace(id, std::move(values));
    else rows_.emplace(id, values);
    return id;
}

MemTable::Bookmark MemTable::insertRow(std::vector<QVariant>& values) {
    return storeRow(values, autoIncMode_);
}

void MemTable::updateRow(Bookmark bookmark, std::vector<QVariant>& values) {
    std::vector<QVariant>& row = storedRow(bookmark);
    values.resize(row.size());
    // RecId and every AutoInc value are taken back from the stored row, so an edit cannot change
    // them.
    values[0] = row[0];
    for (int i = 1; i < fieldCount(); ++i)
        if (field(i).type() == db::FieldType::AutoInc) values[size_t(i)] = row[size_t(i)];
    const int column = sortColumn();
    // The row is moved only when its sorted value changed; otherwise order_ stays as it is.
    const bool moves = column >= 0 && db::compareValues(row[size_t(column)], values[size_t(column)]) != 0;
    // Stored before placeInOrder, so before() compares the new value.
    row = values;
    if (moves) {
        // Taken out first, so the search does not meet the row's own old place.
        order_.erase(std::find(order_.begin(), order_.end(), bookmark));
        placeInOrder(bookmark);
    }
}

void MemTable::deleteRow(Bookmark bookmark) {
    rows_.erase(bookmark);
    // view_ is left as it is here; removing the row from the view goes through dropFromView.
    order_.erase(std::remove(order_.begin(), order_.end(), bookmark), order_.end());
}

// ---- Table image ----

QByteArray MemTable::saveImage() {
    QByteArray out;
    if (!active()) return out;
    std::vector<ImageColumn> columns;
    // Column list starts at 1: RecId is not saved, and a load numbers the rows again.
    for (int i = 1; i < fieldCount(); ++i)
        columns.push_back(imageColumn(field(i).def()));
    ImageWriter writer(out, columns);
    std::vector<QVariant> values;
    // order_ rather than view_, so rows hidden by the filter are saved too.
    for (const Bookmark id : order_) {
        const std::vector<QVariant>& row = rows_.at(id);
        values.assign(row.begin() + 1, row.end());
        writer.writeRow(values);
    }
    return out;
}

void MemTable::saveImage(QIODevice& device) {
    if (!active()) return;
    const QByteArray image = saveImage();
    // A short write counts as failure even when the device reports no error.
    if (device.write(image) != image.size())
        throw db::Error(QStringLiteral("Cannot write the table image. %1").arg(device.errorString()));
}

void writeWholeFile(const QString& fileName, QByteArrayView bytes) {
    QSaveFile file(fileName);
    const auto fail = [&](const QString& reason) {
        // The temporary file is dropped before the throw, so the existing file stays as it was.
        file.cancelWriting();
        throw db::Error(
            QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(fileName), reason));
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) fail(file.errorString());
    // A write cut short (disk full, file size limit) can come back as success for the part that
    // was written; only the size on disk tells, and a short file must never replace the old one.
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || file.size() != bytes.size())
        fail(file.error() != QFileDevice::NoError ? file.errorString()
                                                  : QStringLiteral("Not all of the data could be written."));
    if (!file.commit()) fail(file.errorString());
}

void MemTable::saveImageFile(const QString& fileName) {
    if (!active()) return;
    writeWholeFile(fileName, saveImage());
}

ImageLoadResult MemTable::loadImageFile(const QString& fileName) {
    QFile file(fileName);
    QByteArray image;
    const auto fail = [&](const QString& reason) {
        throw db::Error(
            QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(fileName), reason));
    };
    if (!file.open(QIODevice::ReadOnly)) fail(file.errorString());
    // Checked before readAll, so an oversized file is never read into memory; kImageMemoryBudget
    // >> 20 gives 512.
    if (file.size() > kImageMemoryBudget)
        fail(QStringLiteral("The file is larger than the %1 MB a table image may take.")
                 .arg(kImageMemoryBudget >> 20));
    image = file.readAll();
    if (file.error() != QFileDevice::NoError) fail(file.errorString());
    return loadImage(image);
}

namespace {

// What one row costs besides its values' own heap bytes: its slots, the hash node and bucket
// that hold it, the allocator's share, and its places in the table order and the view.
constexpr qint64 kRowOverhead = 128;

} // namespace

ImageRowsCost measureImageRows(ImageReader& reader, const std::vector<bool>& wanted, qint64 valuesPerRow) {
    ImageRowsCost cost;
    qint64 valueBytes = 0;
    // skipRow adds the wanted values' heap bytes to valueBytes as it passes each row.
    while (reader.skipRow(wanted, valueBytes))
        ++cost.rows;
    // Back before the first row, so loadRows reads the same rows again.
    reader.restartRows();
    // If sizeof(QVariant) is 32, then 1,000 rows of 5 values cost 1,000 × (160 + 128) = 288,000
    // bytes, plus the head and the value bytes.
    cost.bytes = reader.headBytes() + cost.rows * (valuesPerRow * qint64(sizeof(QVariant)) + kRowOverhead) + valueBytes;
    return cost;
}

void checkImageBudget(const ImageRowsCost& cost) {
    if (cost.bytes > kImageMemoryBudget)
        throw db::Error(QStringLiteral("The table image is too large to load: its %1 rows would take "
                                       "%2 MB of memory, more than the %3 MB allowed.")
                            .arg(cost.rows)
                            .arg((cost.bytes + (1 << 20) - 1) >> 20)
                            .arg(kImageMemoryBudget >> 20));
}

struct MemTable::ImageMapping {
    std::vector<int> target;  // per image column: the field it fills, or -1
    std::vector<bool> wanted; // per image column: read its values
    // Distinct fields filled; duplicate columns of one name count once.
    int matchedColumns = 0;
};

MemTable::ImageMapping MemTable::mapImageColumns(const std::vector<ImageColumn>& columns) const {
    ImageMapping mapping;
    mapping.target.assign(columns.size(), -1);
    mapping.wanted.assign(columns.size(), false);
    std::vector<bool> filled(size_t(fieldCount()), false);
    // Remembers which column fills each field, so a later column of the same name can unmap it.
    std::vector<size_t> filledBy(size_t(fieldCount()), 0);
    for (size_t i = 0; i < columns.size(); ++i) {
        const db::Field* field = findField(columns[i].name);
        // Columns with unknown names and a RecId column are skipped, so an image never sets the
        // record number.
        if (!field || field->index() == 0) continue;
        const size_t index = size_t(field->index());
        // Of two columns of one name the later one's value is kept, null or not.
        if (filled[index]) {
            // For columns "Name", "x", "NAME", column 0 is unmapped and column 2 fills Name, and
            // matchedColumns stays 1.
            mapping.target[filledBy[index]] = -1;
            mapping.wanted[filledBy[index]] = false;
        } else {
            ++mapping.matchedColumns;
        }
        mapping.target[i] = int(index);
        mapping.wanted[i] = true;
        filled[index] = true;
        filledBy[index] = i;
    }
    return mapping;
}

ImageLoadResult MemTable::loadImage(QByteArrayView image) {
    ImageLoadResult result;
    db::ControlsGuard controls(*this);
    const auto settle = [this] {
        resync(false);
        first();
    };
    // Leaves the table open but empty, with the cursor settled.
    const auto empty = [&] {
        close();
        open();
        settle();
    };

    // The whole image is measured before the table changes, so that an image too large to
    // hold costs neither memory nor the rows the table has.
    ImageReader reader(image, kImageMemoryBudget);
    try {
        // A head that ends early is an incomplete image, not an error: the table is emptied and
        // the result says incomplete.
        if (!reader.readHead()) {
            result.complete = false;
            empty();
            return result;
        }
    } catch (...) {
        // A head too large to hold leaves the table as it was; a damaged one leaves it empty.
        if (reader.headBytes() <= kImageMemoryBudget) empty();
        throw;
    }
    const ImageMapping mapping = mapImageColumns(reader.columns());
    // One slot per field, RecId included, because every stored row holds that many values.
    const ImageRowsCost cost = measureImageRows(reader, mapping.wanted, fieldCount());
    // Throws before close(), so a refused image leaves the old rows in place.
    checkImageBudget(cost);

    close();
    open();
    try {
        loadRows(reader, mapping, cost.rows, result);
    } catch (...) {
        // Rows read before the failure are kept, and the cursor is settled on them before the
        // error goes on.
        settle();
        throw;
    }
    settle();
    return result;
}

void MemTable::loadRows(ImageReader& reader, const ImageMapping& mapping, qint64 rowCount,
                        ImageLoadResult& result) {
    const std::vector<ImageColumn>& columns = reader.columns();
    result.columns = int(columns.size());
    result.matchedColumns = mapping.matchedColumns;
    std::vector<bool> filled(size_t(fieldCount()), false);
    // Only targets above 0 count: -1 marks an unmapped column, and the mapping never targets
    // RecId.
    for (const int target : mapping.target)
        if (target > 0) filled[size_t(target)] = true;
    for (int i = 1; i < fieldCount(); ++i)
        if (filled[size_t(i)]) result.filledFields << field(i).name();

    // The count measured earlier lets both containers be sized once instead of growing.
    rows_.reserve(size_t(rowCount));
    order_.reserve(size_t(rowCount));
    std::vector<int> targets;
    for (const int target : mapping.target)
        if (target > 0) targets.push_back(target);
    std::vector<QVariant> row;
    for (;;) {
        // Reset for every row, so fields without a column are null rather than left from the last
        // row.
        row.assign(size_t(fieldCount()), QVariant());
        if (!reader.readRowInto(row, mapping.target)) break;
        // Most values come in the form the field keeps; only the others are converted.
        for (const int target : targets) {
            QVariant& value = row[size_t(target)];
            if (!field(target).inStorageForm(value)) value = toFieldValue(field(target), value);
        }
        // Appended now and ordered once at the end: placing each row in a sorted order as it
        // comes would shift the order for every row.
        order_.push_back(keepRow(row, AutoIncValues::KeepGiven, true));
        ++result.rows;
    }
    // One sort at the end. Without a sorted field the appended record numbers already ascend.
    if (sortColumn() >= 0) orderRows();
    // Rows already read stay even when the reader found damage; only the flag tells.
    result.complete = !reader.damaged();
}

// ---- Copies ----

void MemTable::copyStructure(const db::DataSet& source) {
    // A source with no fields leaves the table and its fields untouched.
    if (source.fieldCount() == 0) return;
    std::vector<db::FieldDef> defs;
    for (int i = 0; i < source.fieldCount(); ++i) {
        const db::FieldDef& from = source.field(i).def();
        db::FieldDef def;
        def.name = from.name;
        def.type = from.type;
        def.size = from.size;
        def.label = from.label;
        def.visible = from.visible;
        defs.push_back(def);
    }
    // setFieldDefs closes the table and drops any source field named RecId.
    setFieldDefs(defs);
}

void MemTable::copyRows(db::DataSet& source) {
    // Copying a table into itself would chase its own new rows.
    if (&source == this || source.fieldCount() == 0 || !source.active()) return;
    // Only RecId is defined, so the source's fields are taken as the table's own.
    if (fieldCount() <= 1) copyStructure(source);

    std::vector<std::pair<int, int>> pairs; // source field, own field
    for (int i = 0; i < source.fieldCount(); ++i) {
        const db::Field& from = source.field(i);
        const db::Field* to = findField(from.name());
        if (!to || to->index() == 0) continue;
        // Only the same type, or AutoInc into Integer, pairs up; an Integer field of the same name
        // as a Float field is skipped.
        if (to->type() == from.type() ||
            (from.type() == db::FieldType::AutoInc && to->type() == db::FieldType::Integer))
            pairs.emplace_back(i, to->index());
    }

    db::ControlsGuard sourceControls(source);
    db::ControlsGuard ownControls(*this);
    // Starts at the source's first row; the loop leaves the source at eof.
    source.first();
    open();
    struct Restore {
        AutoIncValues& mode;
        AutoIncValues old;
        ~Restore() { mode = old; }
    } restore{autoIncMode_, autoIncMode_};
    autoIncMode_ = AutoIncValues::KeepGiven;
    while (!source.eof()) {
        append();
        try {
            for (const auto& [from, to] : pairs)
                field(to).setValue(source.field(from).value());
            post();
        } catch (...) {
            // Drops the half-filled row before the error goes on, so the table is not left in an
            // append.
            cancel();
            throw;
        }
        source.next();
    }
}

void copyRowsInRange(MemTable& target, db::Table& source, const QVariantList& key) {
    // The range is always cancelled, after a failure as after success, so the source shows every
    // row again.
    source.setRange(key);
    try {
        target.copyRows(source);
    } catch (...) {
        source.cancelRange();
        throw;
    }
    source.cancelRange();
}

} // namespace memdata
