/*
 * Reads and writes the report explorer's folder and item tables. Lookups narrow a table with a
 * temporary filter held by FilterFor, whose destructor puts back the table's previous filter and
 * filtered flag even when the lookup throws. templateBytes finds the template item by folder,
 * exact name and type, then reads its bytes through storedTemplate, which refuses an oversized
 * template on its length alone. load parses and checks those bytes. The add methods append and
 * post a row and return the key read back from it, with templates dated in explorer days.
 */
#include "reports/template_store.h"

#include "platform/db/error.h"
#include "platform/db/filter.h"
#include "platform/report/template.h"
#include "schema/schema.h"

namespace pelmo::reports {

namespace {

using Op = db::Condition::Op;

// Puts a table's filter back as it was when the lookup is done, also when it fails.
class FilterFor {
public:
    // Saves the table's current filter and filtered flag before it puts in the lookup's filter and
    // switches filtering on; the destructor restores that saved pair.
    FilterFor(db::Table& table, const db::Filter& filter)
        : table_(table), was_(table.filter()), wasOn_(table.filtered()) {
        table_.setFilter(filter);
        table_.setFiltered(true);
    }
    ~FilterFor() {
        // Filtering goes off before the old filter is put back, so the old filter is set while no
        // filter is in force. Only then is the saved flag restored, so a table that was unfiltered
        // stays unfiltered.
        table_.setFiltered(false);
        table_.setFilter(was_);
        table_.setFiltered(wasOn_);
    }

private:
    db::Table& table_;
    db::Filter was_;
    bool wasOn_;
};

} // namespace

// Opens the items table on first use. readBoundedValue gives nothing for a missing item, and a
// value without bytes for one over the limit; that one is refused with the template's name in the
// message.
std::optional<QByteArray> storedTemplate(db::Table& items, int itemId, const QString& name) {
    if (!items.active()) items.open();
    const std::optional<db::SqlDataSet::BoundedValue> stored =
        items.readBoundedValue(itemId, QStringLiteral("Template"), report::kMaxTemplateBytes);
    if (!stored) return std::nullopt;
    if (!stored->bytes) throw report::TemplateError(name, QStringLiteral("it is larger than 16 MiB"));
    return *stored->bytes;
}

ExplorerTables::ExplorerTables(db::Connection& connection)
    : tblFolder(connection, "tblFolder"), tblItem(connection, "tblItem"), tblTable(connection, "tblTable"),
      tblField(connection, "tblField"), tblJoin(connection, "tblJoin") {
    // Pairs each table with the schema's definition by position, so the schema must list the
    // folder, item, table, field and join definitions in this order.
    db::Table* tables[] = {&tblFolder, &tblItem, &tblTable, &tblField, &tblJoin};
    const std::vector<db::TableDef> defs = schema::reportExplorerTables();
    for (size_t i = 0; i < defs.size(); ++i) {
        tables[i]->setTableName(defs[i].name);
        tables[i]->setFieldDefs(defs[i].fields);
    }
}

std::optional<int> TemplateStore::findFolder(const QString& name) {
    // The final true makes the name match ignore case; when several folders match, the first row
    // read wins.
    FilterFor only(tables_.tblFolder, db::Filter::where(QStringLiteral("Name"), Op::Equal, {name}, true));
    tables_.tblFolder.first();
    if (tables_.tblFolder.eof()) return std::nullopt;
    return tables_.tblFolder.fieldByName(QStringLiteral("FolderId")).asInteger();
}

QString TemplateStore::folderName(int folderId) {
    FilterFor only(tables_.tblFolder, db::Filter::where(QStringLiteral("FolderId"), Op::Equal, {folderId}));
    tables_.tblFolder.first();
    // A folder that is not there is the one the main program's reports are looked for in.
    return tables_.tblFolder.eof() ? QStringLiteral("Production Reports")
                                   : tables_.tblFolder.fieldByName(QStringLiteral("Name")).asString();
}

report::ReportDef TemplateStore::load(int folderId, const QString& name, const report::Catalog& catalog,
                                      const report::Hooks& hooks) {
    // Reading parses the bytes and throws TemplateError for a damaged template. Checking then
    // tests the result against the catalog and hooks, so a definition that parses but cannot run
    // also throws before it is returned.
    report::ReportDef def = report::readTemplate(templateBytes(folderId, name), name);
    report::checkTemplate(def, catalog, hooks, name);
    return def;
}

QByteArray TemplateStore::templateBytes(int folderId, const QString& name) {
    if (!tables_.tblItem.active()) tables_.tblItem.open();
    // All four conditions must hold: the folder, the exact name, the template item type, and a
    // null Deleted, which keeps recycled items out.
    db::Filter filter = db::Filter::where(QStringLiteral("FolderId"), Op::Equal, {folderId});
    filter.add(QStringLiteral("Name"), Op::Equal, {name});
    filter.add(QStringLiteral("ItemType"), Op::Equal, {TemplateItemType});
    filter.add(QStringLiteral("Deleted"), Op::IsNull);
    std::vector<QVariant> ids;
    {
        // The braces end the FilterFor before the template is read, so the table has its own
        // filter back both for storedTemplate and for folderName when the lookup fails.
        FilterFor only(tables_.tblItem, filter);
        // The id alone: the row's template is read only once its length is known.
        ids = tables_.tblItem.columnValues(tables_.tblItem.fieldByName(QStringLiteral("ItemId")).index());
    }
    // Only the first matching id is used. No match, or an item that reads as missing, ends in the
    // NotFound error naming the report and the folder, or Production Reports when the folder id is
    // unknown.
    if (!ids.empty())
        if (std::optional<QByteArray> bytes = storedTemplate(tables_.tblItem, ids.front().toInt(), name))
            return *bytes;
    throw db::Error(
        QStringLiteral("The report \"%1\" is not in the folder \"%2\".").arg(name, folderName(folderId)),
        db::Error::Kind::NotFound);
}

int TemplateStore::addFolder(const QString& name, int parentId) {
    db::Table& folders = tables_.tblFolder;
    folders.append();
    folders.setValue(QStringLiteral("Name"), name);
    folders.setValue(QStringLiteral("ParentId"), parentId);
    folders.post();
    // The key is read from the current row after post, which is the row just added.
    return folders.fieldByName(QStringLiteral("FolderId")).asInteger();
}

int TemplateStore::addTemplate(int folderId, const QString& name, const QByteArray& json) {
    db::Table& items = tables_.tblItem;
    if (!items.active()) items.open();
    items.append();
    items.setValue(QStringLiteral("FolderId"), folderId);
    items.setValue(QStringLiteral("Name"), name);
    // Size records the byte length of the JSON, the same bytes stored in Template.
    items.setValue(QStringLiteral("Size"), int(json.size()));
    items.setValue(QStringLiteral("ItemType"), TemplateItemType);
    items.setValue(QStringLiteral("Modified"), explorerDate(QDateTime::currentDateTime()));
    items.setValue(QStringLiteral("Template"), json);
    items.post();
    return items.fieldByName(QStringLiteral("ItemId")).asInteger();
}

double TemplateStore::explorerDate(const QDateTime& when) {
    // The epoch is built once. For example, 1900-01-01 00:00 is two days after it and gives 2.0,
    // and noon of that day gives 2.5, since the milliseconds are divided by those of one day.
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return double(epoch.msecsTo(when)) / (24.0 * 60 * 60 * 1000);
}

} // namespace pelmo::reports
