#include "memtable.h"
#include "table_image.h"
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <algorithm>

namespace memdata {

namespace {

bool isRecId(const QString& name) {
    return name.compare(MemTable::RecIdName, Qt::CaseInsensitive) == 0;
}

// A value of the image in the storage form of the field it fills; null when it does not fit.
QVariant toFieldValue(const db::Field& field, const QVariant& value) {
    try {
        return field.coerce(value);
    } catch (const db::Error&) {
        return {};
    }
}

} // namespace

MemTable::MemTable(QString name) : DataSet(std::move(name)) {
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
    if (sortedField_.isEmpty()) return -1;
    const db::Field* field = findField(sortedField_);
    return field ? field->index() : -1;
}

bool MemTable::before(Bookmark a, Bookmark b, int column) const {
    const int c =
        db::compareValues(rows_.at(a)[size_t(column)], rows_.at(b)[size_t(column)], sortCaseInsensitive_);
    return c < 0 || (c == 0 && a < b);
}

void MemTable::sortRows() {
    if (!active()) return;
    const int column = sortColumn();
    if (column < 0)
        std::sort(order_.begin(), order_.end());
    else
        std::sort(order_.begin(), order_.end(), [&](Bookmark a, Bookmark b) { return before(a, b, column); });
    resync(true);
}

void MemTable::placeInOrder(Bookmark bookmark) {
    const int column = sortColumn();
    if (column < 0) {
        // Record numbers grow, so the unsorted order is the numbers' order.
        order_.insert(std::upper_bound(order_.begin(), order_.end(), bookmark), bookmark);
        return;
    }
    const auto at = std::lower_bound(order_.begin(), order_.end(), bookmark,
                                     [&](Bookmark a, Bookmark b) { return before(a, b, column); });
    order_.insert(at, bookmark);
}

// ---- Storage ----

void MemTable::openStorage() {
    if (fieldCount() == 0) resetFields();
    autoIncTop_.assign(size_t(fieldCount()), 0);
}

void MemTable::closeStorage() {
    rows_.clear();
    order_.clear();
    view_.clear();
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

void MemTable::readRow(Bookmark bookmark, std::vector<QVariant>& values) {
    values = storedRow(bookmark);
}

MemTable::Bookmark MemTable::storeRow(std::vector<QVariant>& values, AutoIncValues autoInc) {
    values.resize(size_t(fieldCount()));
    autoIncTop_.resize(size_t(fieldCount()), 0);
    const Bookmark id = nextRecId_++;
    values[0] = int(id);
    for (int i = 1; i < fieldCount(); ++i) {
        if (field(i).type() != db::FieldType::AutoInc) continue;
        qint64& top = autoIncTop_[size_t(i)];
        QVariant& v = values[size_t(i)];
        if (autoInc == AutoIncValues::KeepGiven && v.isValid())
            top = std::max(top, v.toLongLong());
        else
            v = int(++top);
    }
    rows_.emplace(id, values);
    placeInOrder(id);
    return id;
}

MemTable::Bookmark MemTable::insertRow(std::vector<QVariant>& values) {
    return storeRow(values, autoIncMode_);
}

void MemTable::updateRow(Bookmark bookmark, std::vector<QVariant>& values) {
    std::vector<QVariant>& row = storedRow(bookmark);
    values.resize(row.size());
    values[0] = row[0];
    for (int i = 1; i < fieldCount(); ++i)
        if (field(i).type() == db::FieldType::AutoInc) values[size_t(i)] = row[size_t(i)];
    const int column = sortColumn();
    const bool moves = column >= 0 && db::compareValues(row[size_t(column)], values[size_t(column)]) != 0;
    row = values;
    if (moves) {
        order_.erase(std::find(order_.begin(), order_.end(), bookmark));
        placeInOrder(bookmark);
    }
}

void MemTable::deleteRow(Bookmark bookmark) {
    rows_.erase(bookmark);
    order_.erase(std::remove(order_.begin(), order_.end(), bookmark), order_.end());
}

// ---- Table image ----

QByteArray MemTable::saveImage() {
    QByteArray out;
    if (!active()) return out;
    std::vector<ImageColumn> columns;
    for (int i = 1; i < fieldCount(); ++i)
        columns.push_back(imageColumn(field(i).def()));
    ImageWriter writer(out, columns);
    std::vector<QVariant> values;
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
    if (device.write(image) != image.size())
        throw db::Error(QStringLiteral("Cannot write the table image. %1").arg(device.errorString()));
}

void MemTable::saveImageFile(const QString& fileName) {
    if (!active()) return;
    const QByteArray image = saveImage();
    QSaveFile file(fileName);
    const auto fail = [&](const QString& reason) {
        file.cancelWriting();
        throw db::Error(
            QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(fileName), reason));
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) fail(file.errorString());
    // A write cut short (disk full, file size limit) can come back as success for the part that
    // was written; only the size on disk tells, and a short file must never replace the old one.
    if (file.write(image) != image.size() || file.size() != image.size())
        fail(file.error() != QFileDevice::NoError ? file.errorString()
                                                  : QStringLiteral("Not all of the data could be written."));
    if (!file.commit()) fail(file.errorString());
}

ImageLoadResult MemTable::loadImageFile(const QString& fileName) {
    QFile file(fileName);
    QByteArray image;
    if (file.open(QIODevice::ReadOnly)) image = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError)
        throw db::Error(QStringLiteral("Cannot open file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    return loadImage(image);
}

ImageLoadResult MemTable::loadImage(QByteArrayView image) {
    ImageLoadResult result;
    db::ControlsGuard controls(*this);
    close();
    open();
    const auto settle = [this] {
        resync(false);
        first();
    };
    try {
        loadRows(image, result);
    } catch (...) {
        settle();
        throw;
    }
    settle();
    return result;
}

void MemTable::loadRows(QByteArrayView image, ImageLoadResult& result) {
    ImageReader reader(image);
    if (!reader.readHead()) {
        result.complete = false;
        return;
    }
    const std::vector<ImageColumn>& columns = reader.columns();
    result.columns = int(columns.size());
    std::vector<int> target(columns.size(), -1);
    std::vector<bool> wanted(columns.size(), false);
    std::vector<bool> filled(size_t(fieldCount()), false);
    for (size_t i = 0; i < columns.size(); ++i) {
        const db::Field* field = findField(columns[i].name);
        if (!field || field->index() == 0) continue;
        target[i] = field->index();
        wanted[i] = true;
        if (!filled[size_t(field->index())]) ++result.matchedColumns;
        filled[size_t(field->index())] = true;
    }

    std::vector<QVariant> values;
    std::vector<QVariant> row;
    while (reader.readRow(values, wanted)) {
        row.assign(size_t(fieldCount()), QVariant());
        for (size_t i = 0; i < columns.size(); ++i)
            if (target[i] > 0) row[size_t(target[i])] = toFieldValue(field(target[i]), values[i]);
        storeRow(row, AutoIncValues::KeepGiven);
        ++result.rows;
    }
    result.complete = !reader.damaged();
}

// ---- Copies ----

void MemTable::copyStructure(const db::DataSet& source) {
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
    setFieldDefs(defs);
}

void MemTable::copyRows(db::DataSet& source) {
    // Copying a table into itself would chase its own new rows.
    if (&source == this || source.fieldCount() == 0 || !source.active()) return;
    if (fieldCount() <= 1) copyStructure(source);

    std::vector<std::pair<int, int>> pairs; // source field, own field
    for (int i = 0; i < source.fieldCount(); ++i) {
        const db::Field& from = source.field(i);
        const db::Field* to = findField(from.name());
        if (!to || to->index() == 0) continue;
        if (to->type() == from.type() ||
            (from.type() == db::FieldType::AutoInc && to->type() == db::FieldType::Integer))
            pairs.emplace_back(i, to->index());
    }

    db::ControlsGuard sourceControls(source);
    db::ControlsGuard ownControls(*this);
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
            cancel();
            throw;
        }
        source.next();
    }
}

} // namespace memdata
