#pragma once
#include "grid_column.h"
#include <QAbstractTableModel>
#include <QHash>
#include <vector>

namespace db {
class DataSet;
class DataSource;
class Field;
} // namespace db

namespace grid {

// Item roles beyond Qt's.
enum GridRole {
    ValueRole = Qt::UserRole + 1, // the stored value (the key for lookups)
    PositionRole,                 // the data set position of a data row; -1 the row being inserted
    RowKindRole,                  // RowKind of a row of the grouped model
    LevelRole,                    // group depth
};
enum class RowKind { Data, Group, GroupFooter };

// A flat model of a data set: one row per row of the data set's view (plus the row being
// inserted, last), one column per GridColumn. Rows are read on demand through the data set
// (never copied as a whole); the model follows its data source's notices and stays as it was
// while the data set's controls are disabled.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);
    ~GridModel() override;

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return source_; }
    db::DataSet* dataSet() const;

    // Columns: by default one per field, in field order, made when the data set opens.
    void setColumns(std::vector<GridColumn> columns);
    void setColumnsFromFields();
    const std::vector<GridColumn>& columns() const { return columns_; }
    const GridColumn& column(int index) const { return columns_.at(size_t(index)); }
    GridColumn& column(int index) { return columns_.at(size_t(index)); }
    int columnIndex(const QString& name) const; // by column name or field name, ignoring case; -1
    // A column's editor with Default resolved by its field's type (Default stays for time stamps,
    // which get a date-and-time editor).
    EditorKind editorKind(int column) const;
    // Tells the views that a column's presentation (caption, format, editor) changed.
    void columnChanged(int index);

    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool readOnly() const { return readOnly_; }

    // The row that shows the data set's current row; -1 when none.
    int currentRow() const;
    // Makes a row current in the data set (posting a pending edit of another row as the data set
    // does). False, with editError emitted, when the data set refuses.
    bool setCurrentRow(int row);
    int insertRow() const { return inserting_ ? rowCount_ - 1 : -1; }
    int dataPosition(int row) const { return row == insertRow() ? -1 : row; }

    // The stored value and the text shown for a cell.
    QVariant value(int row, int column) const;
    QString displayText(int row, int column) const;
    QString formatValue(int column, const QVariant& value) const;
    db::Field* field(int column) const; // nullptr when the data set has no such field
    // Every row's values of columns in row order: what sorting, grouping, filtering and
    // summaries read, all columns in one read of the data set. values[k] is columns[k].
    std::vector<std::vector<QVariant>> columnValues(const std::vector<int>& columns) const;
    std::vector<QVariant> columnValues(int column) const;

    // What the rows hold: equal keys mean that columnValues reads what it read before. Not
    // valid while the grid is frozen, when nothing can be read.
    struct RowsKey {
        const void* dataSet = nullptr;
        std::vector<int> fields;  // each column's field
        std::vector<qint64> rows; // the data set's bookmarks in row order
        quint64 version = 0;
        bool inserting = false;
        bool valid = false;
        bool operator==(const RowsKey&) const = default;
    };
    RowsKey rowsKey() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void currentRowChanged(int row);
    void editError(const QString& message);
    // The data set changed state (browse, edit, insert).
    void stateChanged();

private:
    void reset();
    void sourceDataChanged();
    void sourceScrolled();
    void sourceRecordChanged(db::Field* field);
    void sourceStateChanged();
    bool frozen() const;
    const std::vector<QVariant>* cachedRow(int row) const;
    void bindFields();
    QString lookupText(const GridColumn& column, const QVariant& key) const;

    db::DataSource* source_ = nullptr;
    std::vector<GridColumn> columns_;
    std::vector<int> fieldIndex_; // per column, -1 when the field is missing
    // Per column: its values are kept with the rows read for display. Blobs (pictures of megabytes)
    // are not: the views that draw them keep what they drew, and a screen of rows would otherwise
    // hold every picture it ever showed.
    std::vector<bool> kept_;
    bool columnsFromFields_ = true;
    bool readOnly_ = false;
    int rowCount_ = 0;
    bool inserting_ = false;
    bool active_ = false;
    int currentRow_ = -1;
    int state_ = -1;         // the data set's state last announced (db::DataSet::State)
    RowsKey shownRows_;      // what the rows held at the last reset
    // Rows read for display, so that painting reads each row once and a frozen grid still shows
    // what it showed.
    mutable QHash<int, std::vector<QVariant>> cache_;
    mutable QHash<int, QHash<QString, QString>> lookupCache_; // by column: key text -> shown text
};

} // namespace grid
