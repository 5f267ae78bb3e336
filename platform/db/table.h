#pragma once
#include "sql_dataset.h"

namespace db {

// A stored table: rows in the order of the active index, an optional key range on that index,
// and an optional master link that keeps the table on the master's current row.
//
// One range at a time: the master link sets it whenever the master moves to a row with other
// link values, when the master's outermost EnableControls runs, and when the master reopens;
// setRange replaces whatever range is set; cancelRange shows every row until the link sets it
// again. While the master's controls are disabled the table does not follow it.
class Table : public SqlDataSet {
public:
    Table(Connection& connection, QString componentName = {});
    ~Table() override;

    void setTableName(const QString& tableName);
    const QString& tableName() const { return tableName_; }

    // Field objects in the given order, mapped to the file's columns by name (ignoring case);
    // without them the fields follow the file's columns.
    void setFieldDefs(std::vector<FieldDef> defs);

    void setIndexName(const QString& indexName); // "" = file order (rowid)
    const QString& indexName() const { return indexName_; }
    std::vector<IndexDef> indexes(); // as the file holds them
    QStringList indexColumns();      // of the active index

    // Key range on the active index; fewer values than index columns make a partial key.
    // On a descending index the range is the same set of keys whichever end comes first.
    void setRange(const QVariantList& from, const QVariantList& to);
    void setRange(const QVariantList& key) { setRange(key, key); }
    void cancelRange();
    bool hasRange() const { return range_.active; }

    void setMaster(DataSet* master, const QStringList& masterFields, const QStringList& detailFields);
    DataSet* master() const { return master_; }
    // Drops the link for a while (every row shows, as without a master) and restores it.
    void setMasterLinkEnabled(bool enabled);
    bool masterLinkEnabled() const { return linkEnabled_; }

    // Deletes every row (exclusive use is not required here).
    void emptyTable();
    // Opens the table's file exclusively: the open fails while another program has it open, and
    // no other program opens it meanwhile.
    void setExclusive(bool exclusive) { exclusive_ = exclusive; }

protected:
    void openStorage() override;
    void closeStorage() override;
    std::optional<ViewShape> viewShape() override;
    void initNewRecord(std::vector<QVariant>& values) override;
    const DataSet* linkedMaster() const override { return master_; }

private:
    class MasterLink;
    friend class MasterLink;
    void masterChanged(bool force);
    QVariantList masterValues() const;

    QString tableName_;
    std::vector<FieldDef> declared_;
    QString indexName_;
    struct Range {
        bool active = false;
        QStringList columns;
        QVariantList from, to;
    } range_;
    // The link as a filter, for an active index that does not begin with the link columns.
    Range linkFilter_;
    void applyLink();
    QString rangeSql(const Range& range, QVariantList& binds) const;
    std::vector<IndexDef> indexCache_;
    DataSet* master_ = nullptr;
    QStringList masterFields_, detailFields_;
    bool linkEnabled_ = true;
    bool masterEmpty_ = false; // empty or inserting master: no rows
    QVariantList linkValues_;
    std::unique_ptr<MasterLink> link_;
    bool exclusive_ = false;
};

} // namespace db
