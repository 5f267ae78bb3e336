/*
 * Runs the Report Explorer's folder and report commands over two tables, tblFolder and tblItem.
 * Reads take whole columns at once and return name-sorted lists. Each changing command first looks
 * the folder or item up again, throwing NotFound if it is gone. It then checks the name length,
 * duplicate names in a folder, the rules for the "Production Reports" folder and the template size
 * limit, asking or telling the user through Dialogs. Inserts and folder edits go through the table
 * cursor inside a db::Transaction. Item updates and deletes go through changeItem and removeItem,
 * which build parameterised SQL keyed by ItemId. Deleting a report only stamps its Deleted column
 * (the Recycle Bin); permanent deletion drops the row.
 */
#include "reports/explorer_commands.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/filter.h"
#include "platform/db/query.h"
#include "platform/report/template.h"
#include "platform/db/transaction.h"
#include "platform/ui/dialogs.h"
#include "reports/template_store.h"

#include <QDateTime>
#include <algorithm>

namespace pelmo::reports {

namespace {

using pelmo::ui::Dialogs;

// Column names of the two explorer tables, used both for field access and, quoted, inside the SQL
// that writeItem builds.
const QString FolderId = QStringLiteral("FolderId");
const QString ItemId = QStringLiteral("ItemId");
const QString Name = QStringLiteral("Name");
const QString ParentId = QStringLiteral("ParentId");
const QString Size = QStringLiteral("Size");
const QString ItemType = QStringLiteral("ItemType");
const QString Modified = QStringLiteral("Modified");
const QString Deleted = QStringLiteral("Deleted");
const QString Template = QStringLiteral("Template");

// sameName and byName make the same db::compareText call, so the duplicate checks and the list
// order agree on which names are equal.
bool sameName(const QString& a, const QString& b) {
    return db::compareText(a, b, true) == 0;
}

// Modified and Deleted hold this explorer date number, not a QDateTime.
double now() {
    return TemplateStore::explorerDate(QDateTime::currentDateTime());
}

int fieldIndex(db::Table& table, const QString& name) {
    return table.fieldByName(name).index();
}

bool byName(const QString& a, const QString& b) {
    return db::compareText(a, b, true) < 0;
}

} // namespace

const QString ExplorerCommands::ProductionFolderName = QStringLiteral("Production Reports");

// Opens both tables if they are not already open; every command below reads them without checking.
ExplorerCommands::ExplorerCommands(ExplorerTables& tables) : tables_(tables) {
    if (!tables_.tblFolder.active()) tables_.tblFolder.open();
    if (!tables_.tblItem.active()) tables_.tblItem.open();
}

bool ExplorerCommands::isProductionName(const QString& name) {
    return sameName(name, ProductionFolderName);
}

std::vector<ExplorerFolder> ExplorerCommands::folders() {
    db::Table& t = tables_.tblFolder;
    const auto values = t.columnValues({fieldIndex(t, FolderId), fieldIndex(t, Name), fieldIndex(t, ParentId)});
    std::vector<ExplorerFolder> result;
    for (size_t row = 0; row < values[0].size(); ++row) {
        ExplorerFolder f;
        f.id = values[0][row].toInt();
        f.name = values[1][row].toString();
        // A null ParentId becomes -1, the value newFolder takes for a top-level folder.
        f.parentId = values[2][row].isNull() ? -1 : values[2][row].toInt();
        result.push_back(std::move(f));
    }
    // The stable sort keeps table order among folders whose names compare equal.
    std::stable_sort(result.begin(), result.end(),
                     [](const ExplorerFolder& a, const ExplorerFolder& b) { return byName(a.name, b.name); });
    return result;
}

namespace {

// Rows whose ItemType is not the template type are skipped before keep sees them. A non-null
// Deleted marks a report as being in the Recycle Bin.
std::vector<ExplorerReport> readReports(db::Table& t, const std::function<bool(const ExplorerReport&)>& keep) {
    const auto values = t.columnValues({fieldIndex(t, ItemId), fieldIndex(t, FolderId), fieldIndex(t, Name),
                                        fieldIndex(t, Size), fieldIndex(t, ItemType), fieldIndex(t, Modified),
                                        fieldIndex(t, Deleted)});
    std::vector<ExplorerReport> result;
    for (size_t row = 0; row < values[0].size(); ++row) {
        if (values[4][row].toInt() != TemplateStore::TemplateItemType) continue;
        ExplorerReport r;
        r.id = values[0][row].toInt();
        r.folderId = values[1][row].toInt();
        r.name = values[2][row].toString();
        r.size = values[3][row].toInt();
        r.modified = values[5][row].toDouble();
        if (!values[6][row].isNull()) r.deleted = values[6][row].toDouble();
        if (keep(r)) result.push_back(std::move(r));
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const ExplorerReport& a, const ExplorerReport& b) { return byName(a.name, b.name); });
    return result;
}

} // namespace

// Recycled reports are left out, so they neither show in their folder nor block a name there.
std::vector<ExplorerReport> ExplorerCommands::reports(int folderId) {
    return readReports(tables_.tblItem,
                       [folderId](const ExplorerReport& r) { return r.folderId == folderId && !r.deleted; });
}

std::vector<ExplorerReport> ExplorerCommands::recycledReports() {
    return readReports(tables_.tblItem, [](const ExplorerReport& r) { return bool(r.deleted); });
}

std::optional<ExplorerFolder> ExplorerCommands::folder(int folderId) {
    for (ExplorerFolder& f : folders())
        if (f.id == folderId) return std::move(f);
    return std::nullopt;
}

// Searches every template item, recycled ones included; an id held by a non-template item is not
// found.
std::optional<ExplorerReport> ExplorerCommands::report(int itemId) {
    for (ExplorerReport& r : readReports(tables_.tblItem, [itemId](const ExplorerReport& r) { return r.id == itemId; }))
        return std::move(r);
    return std::nullopt;
}

// A report that is gone, or whose stored template cannot be read, throws NotFound.
QByteArray ExplorerCommands::templateBytes(int itemId) {
    if (const std::optional<ExplorerReport> r = report(itemId))
        if (std::optional<QByteArray> bytes = storedTemplate(tables_.tblItem, itemId, r->name)) return *bytes;
    throw db::Error(QStringLiteral("The report is no longer in the Report Explorer."),
                    db::Error::Kind::NotFound);
}

// Moves the table cursor to the item. The edit or remove that follows acts on the current row, so
// this must come right before it.
void ExplorerCommands::locateItem(int itemId) {
    if (!tables_.tblItem.locate(ItemId, itemId))
        throw db::Error(QStringLiteral("The report is no longer in the Report Explorer."), db::Error::Kind::NotFound);
}

void ExplorerCommands::locateFolder(int folderId) {
    if (!tables_.tblFolder.locate(FolderId, folderId))
        throw db::Error(QStringLiteral("The folder is no longer in the Report Explorer."), db::Error::Kind::NotFound);
}

ExplorerFolder ExplorerCommands::requireFolder(int folderId) {
    if (std::optional<ExplorerFolder> f = folder(folderId)) return *f;
    throw db::Error(QStringLiteral("The folder is no longer in the Report Explorer."), db::Error::Kind::NotFound);
}

ExplorerReport ExplorerCommands::requireReport(int itemId) {
    if (std::optional<ExplorerReport> r = report(itemId)) return *r;
    throw db::Error(QStringLiteral("The report is no longer in the Report Explorer."), db::Error::Kind::NotFound);
}

// Surrounding spaces are dropped before the length check, so "  Sales " is stored as "Sales";
// exactly MaxNameLength characters is still accepted.
std::optional<QString> ExplorerCommands::checkedName(const QString& name) {
    const QString trimmed = name.trimmed();
    // The field would cut a longer name short without a word, and two reports could end up alike.
    if (trimmed.isEmpty() || trimmed.size() > MaxNameLength) {
        Dialogs::instance().error(QStringLiteral("A name must be 1 to %1 characters long.").arg(MaxNameLength));
        return std::nullopt;
    }
    return trimmed;
}

// Only folders under the same parent count. exceptId skips the folder being renamed; callers pass
// 0 for a new one.
bool ExplorerCommands::folderNameTaken(int parentId, const QString& name, int exceptId) {
    for (const ExplorerFolder& f : folders())
        if (f.id != exceptId && f.parentId == parentId && sameName(f.name, name)) return true;
    return false;
}

bool ExplorerCommands::reportNameTaken(int folderId, const QString& name, int exceptId) {
    for (const ExplorerReport& r : reports(folderId))
        if (r.id != exceptId && sameName(r.name, name)) return true;
    return false;
}

bool ExplorerCommands::refuseDuplicateReport(int folderId, const QString& name, int exceptId) {
    if (!reportNameTaken(folderId, name, exceptId)) return false;
    Dialogs::instance().error(QStringLiteral("The name \"%1\" is already used in this folder.").arg(name));
    return true;
}

// A missing folder, or any folder but "Production Reports", needs no confirmation.
bool ExplorerCommands::confirmProductionEdit(int folderId) {
    const std::optional<ExplorerFolder> f = folder(folderId);
    if (!f || !isProductionName(f->name)) return true;
    return Dialogs::instance().yesNo(QStringLiteral(
        "The folder \"Production Reports\" holds the reports the main program prints. Do you want to change it?"));
}

std::optional<int> ExplorerCommands::newFolder(int parentId, const QString& name) {
    const std::optional<QString> checked = checkedName(name);
    if (!checked) return std::nullopt;
    // A parentId of -1 (top level) is not looked up.
    if (parentId != -1) requireFolder(parentId);
    if (folderNameTaken(parentId, *checked, 0)) {
        Dialogs::instance().error(QStringLiteral("The name \"%1\" is already used in this folder.").arg(*checked));
        return std::nullopt;
    }
    // The reporting program looks its reports up in the one folder of that name.
    if (isProductionName(*checked)) {
        // This search spans every folder, not only the parent's children, so a second "Production
        // Reports" is refused under any parent.
        for (const ExplorerFolder& f : folders())
            if (isProductionName(f.name)) {
                Dialogs::instance().error(
                    QStringLiteral("There is already a folder \"Production Reports\"; another would hide its reports."));
                return std::nullopt;
            }
    }
    db::Table& t = tables_.tblFolder;
    db::Transaction work(t.connection());
    t.append();
    t.setValue(Name, *checked);
    t.setValue(ParentId, parentId);
    t.post();
    // The new id is read from the appended row after post and before commit.
    const int id = t.fieldByName(FolderId).asInteger();
    work.commit();
    return id;
}

bool ExplorerCommands::renameFolder(int folderId, const QString& name) {
    const ExplorerFolder f = requireFolder(folderId);
    // The production folder itself is refused first, before its new name is checked.
    if (isProductionName(f.name)) {
        Dialogs::instance().error(QStringLiteral("The folder \"Production Reports\" cannot be renamed or deleted."));
        return false;
    }
    const std::optional<QString> checked = checkedName(name);
    if (!checked) return false;
    if (folderNameTaken(f.parentId, *checked, folderId)) {
        Dialogs::instance().error(QStringLiteral("The name \"%1\" is already used in this folder.").arg(*checked));
        return false;
    }
    if (isProductionName(*checked)) {
        Dialogs::instance().error(
            QStringLiteral("There is already a folder \"Production Reports\"; another would hide its reports."));
        return false;
    }
    // An unchanged name writes nothing and returns false, once the checks above have passed.
    if (*checked == f.name) return false;
    db::Table& t = tables_.tblFolder;
    db::Transaction work(t.connection());
    locateFolder(folderId);
    t.edit();
    t.setValue(Name, *checked);
    t.post();
    work.commit();
    return true;
}

bool ExplorerCommands::deleteFolder(int folderId) {
    const ExplorerFolder f = requireFolder(folderId);
    if (isProductionName(f.name)) {
        Dialogs::instance().error(QStringLiteral("The folder \"Production Reports\" cannot be renamed or deleted."));
        return false;
    }
    // Reports in the Recycle Bin do not hold their folder: restoring one asks for another.
    const std::vector<ExplorerFolder> all = folders();
    // Any child folder blocks the delete. Among reports only those still in the folder count; the
    // loop stops at the first one found.
    const bool hasFolders =
        std::any_of(all.begin(), all.end(), [&](const ExplorerFolder& c) { return c.parentId == folderId; });
    bool hasItems = false;
    {
        db::Table& items = tables_.tblItem;
        const auto values = items.columnValues({fieldIndex(items, FolderId), fieldIndex(items, Deleted)});
        for (size_t row = 0; row < values[0].size() && !hasItems; ++row)
            hasItems = values[0][row].toInt() == folderId && values[1][row].isNull();
    }
    if (hasFolders || hasItems) {
        Dialogs::instance().error(QStringLiteral("The folder is not empty."));
        return false;
    }
    db::Table& t = tables_.tblFolder;
    db::Transaction work(t.connection());
    locateFolder(folderId);
    t.remove();
    work.commit();
    return true;
}

bool ExplorerCommands::renameReport(int itemId, const QString& name) {
    const ExplorerReport r = requireReport(itemId);
    const std::optional<QString> checked = checkedName(name);
    // An empty or unchanged name returns false; checkedName has already told the user about a bad
    // one.
    if (!checked || *checked == r.name) return false;
    // A recycled report sits in no folder listing, so its rename skips the duplicate and
    // production checks.
    if (!r.deleted && refuseDuplicateReport(r.folderId, *checked, itemId)) return false;
    if (!r.deleted && !confirmProductionEdit(r.folderId)) return false;
    if (refuseOversized(r, "renamed")) return false;
    changeItem(itemId, {{Name, *checked}, {Modified, now()}});
    return true;
}

bool ExplorerCommands::deleteReport(int itemId) {
    const ExplorerReport r = requireReport(itemId);
    if (r.deleted || !confirmProductionEdit(r.folderId)) return false;
    // A template over the limit cannot go to the Recycle Bin, so the user is offered permanent
    // deletion instead.
    if (oversized(itemId)) {
        if (!Dialogs::instance().yesNo(QStringLiteral("The report template \"%1\" is larger than 16 MiB: it cannot be "
                                                      "used, nor put in the Recycle Bin. Do you want to delete it "
                                                      "permanently?")
                                           .arg(r.name)))
            return false;
        removeItem(itemId);
        return true;
    }
    // Only Deleted is stamped; FolderId stays so that restoreReport can put the report back.
    changeItem(itemId, {{Deleted, now()}});
    return true;
}

std::optional<int> ExplorerCommands::copyReport(int itemId, int toFolderId) {
    const ExplorerReport r = requireReport(itemId);
    requireFolder(toFolderId);
    // The copy keeps the source's name. A live report copied into its own folder is therefore
    // refused as a duplicate, since the source already holds that name there.
    if (refuseDuplicateReport(toFolderId, r.name, 0)) return std::nullopt;
    if (!confirmProductionEdit(toFolderId)) return std::nullopt;
    db::Table& t = tables_.tblItem;
    const std::optional<db::SqlDataSet::BoundedValue> stored =
        t.readBoundedValue(itemId, Template, report::kMaxTemplateBytes);
    // A value that cannot be read at all ends the copy without a message; a value that is present
    // but has no bytes is over the limit.
    if (!stored) return std::nullopt;
    if (!stored->bytes) {
        sayOversized(r, "copied");
        return std::nullopt;
    }
    const QByteArray& bytes = *stored->bytes;
    db::Transaction work(t.connection());
    t.append();
    t.setValue(FolderId, toFolderId);
    t.setValue(Name, r.name);
    t.setValue(Size, int(bytes.size()));
    t.setValue(ItemType, TemplateStore::TemplateItemType);
    t.setValue(Modified, now());
    t.setValue(Template, bytes);
    t.post();
    const int id = t.fieldByName(ItemId).asInteger();
    work.commit();
    return id;
}

bool ExplorerCommands::moveReport(int itemId, int toFolderId) {
    const ExplorerReport r = requireReport(itemId);
    requireFolder(toFolderId);
    // Recycled reports and moves into the same folder return false without a message.
    if (r.deleted || r.folderId == toFolderId) return false;
    if (refuseDuplicateReport(toFolderId, r.name, itemId)) return false;
    // A move out of or into the production folder needs confirming on each side.
    if (!confirmProductionEdit(r.folderId) || !confirmProductionEdit(toFolderId)) return false;
    if (refuseOversized(r, "moved")) return false;
    changeItem(itemId, {{FolderId, toFolderId}});
    return true;
}

bool ExplorerCommands::restoreReport(int itemId, const FolderChooser& choose) {
    const ExplorerReport r = requireReport(itemId);
    if (!r.deleted) return false;
    int target = r.folderId;
    // When the report's old folder has been deleted, the caller's chooser picks a new one; its
    // nullopt cancels the restore.
    if (!folder(target)) {
        const std::optional<int> chosen =
            choose(QStringLiteral("The folder of \"%1\" no longer exists. Restore it to:").arg(r.name));
        if (!chosen) return false;
        requireFolder(*chosen);
        target = *chosen;
    }
    if (refuseDuplicateReport(target, r.name, itemId)) return false;
    if (!confirmProductionEdit(target)) return false;
    if (refuseOversized(r, "restored")) return false;
    // A null QVariant clears Deleted, taking the report out of the Recycle Bin.
    changeItem(itemId, {{FolderId, target}, {Deleted, QVariant()}});
    return true;
}

bool ExplorerCommands::deletePermanently(int itemId) {
    const ExplorerReport r = requireReport(itemId);
    // Only recycled reports can be deleted permanently; a live report returns false.
    if (!r.deleted) return false;
    if (!Dialogs::instance().yesNo(QStringLiteral("Do you want to delete the report \"%1\" permanently?").arg(r.name)))
        return false;
    removeItem(itemId);
    return true;
}

std::optional<int> ExplorerCommands::saveNewReport(int folderId, const QString& name, const QByteArray& json,
                                                   bool* nameRefused) {
    // Stays true until the name passes its length and duplicate checks, so the caller can tell a
    // refused name from a later refusal such as a declined production confirmation.
    if (nameRefused) *nameRefused = true;
    const std::optional<QString> checked = checkedName(name);
    if (!checked) return std::nullopt;
    requireFolder(folderId);
    if (refuseDuplicateReport(folderId, *checked, 0)) return std::nullopt;
    if (nameRefused) *nameRefused = false;
    if (!confirmProductionEdit(folderId)) return std::nullopt;
    db::Table& t = tables_.tblItem;
    db::Transaction work(t.connection());
    t.append();
    t.setValue(FolderId, folderId);
    t.setValue(Name, *checked);
    t.setValue(Size, int(json.size()));
    t.setValue(ItemType, TemplateStore::TemplateItemType);
    t.setValue(Modified, now());
    t.setValue(Template, json);
    t.post();
    const int id = t.fieldByName(ItemId).asInteger();
    work.commit();
    return id;
}

bool ExplorerCommands::saveReport(int itemId, const QByteArray& json) {
    const ExplorerReport r = requireReport(itemId);
    // A report sent to the Recycle Bin while it was being designed is not brought back unasked.
    if (r.deleted) {
        Dialogs::instance().error(QStringLiteral("The report \"%1\" is in the Recycle Bin.").arg(r.name));
        return false;
    }
    if (!confirmProductionEdit(r.folderId)) return false;
    db::Table& t = tables_.tblItem;
    db::Transaction work(t.connection());
    // The locate comes inside the transaction and right before edit, so the edit lands on this
    // item's row.
    locateItem(itemId);
    t.edit();
    t.setValue(Size, int(json.size()));
    t.setValue(Modified, now());
    t.setValue(Template, json);
    t.post();
    work.commit();
    return true;
}

bool ExplorerCommands::emptyRecycleBin() {
    const std::vector<ExplorerReport> recycled = recycledReports();
    if (recycled.empty()) return false;
    // Asked only when the bin holds something; an empty bin returns false at once.
    if (!Dialogs::instance().yesNo(
            QStringLiteral("Do you want to delete every report in the Recycle Bin permanently?")))
        return false;
    // All removals share one transaction, committed only after every one of them succeeds.
    db::Transaction work(tables_.tblItem.connection());
    for (const ExplorerReport& r : recycled) removeItem(r.id);
    work.commit();
    return true;
}

// True only when the value was read but came back without bytes; an item whose value cannot be
// read counts as not oversized.
bool ExplorerCommands::oversized(int itemId) {
    const std::optional<db::SqlDataSet::BoundedValue> stored =
        tables_.tblItem.readBoundedValue(itemId, Template, report::kMaxTemplateBytes);
    return stored && !stored->bytes;
}

void ExplorerCommands::sayOversized(const ExplorerReport& report, const char* change) {
    Dialogs::instance().error(QStringLiteral("The report template \"%1\" cannot be %2: it is larger than 16 MiB")
                                  .arg(report.name, QString::fromLatin1(change)));
}

bool ExplorerCommands::refuseOversized(const ExplorerReport& report, const char* change) {
    if (!oversized(report.id)) return false;
    sayOversized(report, change);
    return true;
}

// Placeholders are numbered in list order. For example, {{Name, n}, {Modified, t}} gives "UPDATE
// %1 SET <Name> = :v0, <Modified> = :v1", with the column names quoted; %1 is left for writeItem
// to fill with the table name.
void ExplorerCommands::changeItem(int itemId, const std::vector<std::pair<QString, QVariant>>& values) {
    QStringList sets;
    QVariantList bound;
    for (size_t i = 0; i < values.size(); ++i) {
        sets << QStringLiteral("%1 = :v%2").arg(db::SqlDataSet::quote(values[i].first)).arg(i);
        bound << values[i].second;
    }
    writeItem(itemId, QStringLiteral("UPDATE %1 SET ") + sets.join(QStringLiteral(", ")), bound);
}

void ExplorerCommands::removeItem(int itemId) {
    writeItem(itemId, QStringLiteral("DELETE FROM %1"), {});
}

void ExplorerCommands::writeItem(int itemId, const QString& head, const QVariantList& values) {
    db::Table& t = tables_.tblItem;
    db::Query write(t.connection());
    // The head's %1 becomes the quoted table name, and the WHERE clause limits the statement to
    // the one item.
    write.setSql(QStringList{head.arg(db::SqlDataSet::quote(db::Connection::tableNameOf(t.tableName()))) +
                             QStringLiteral(" WHERE %1 = :item").arg(db::SqlDataSet::quote(ItemId))});
    for (qsizetype i = 0; i < values.size(); ++i) write.setParam(QStringLiteral("v%1").arg(i), values[i]);
    write.setParam(QStringLiteral("item"), itemId);
    // Exactly one affected row is required; zero means the item vanished since it was read, and it
    // is reported as NotFound.
    if (write.execSql() != 1)
        throw db::Error(QStringLiteral("The report is no longer in the Report Explorer."), db::Error::Kind::NotFound);
}

} // namespace pelmo::reports
