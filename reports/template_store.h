// The report explorer's tables (folders, report templates, the data dictionary) and the store that
// finds a template by folder and name.
#pragma once

#include "platform/db/table.h"
#include "platform/report/report_def.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace report {
class Catalog;
class Hooks;
} // namespace report

namespace pelmo::reports {

struct ExplorerTables {
    explicit ExplorerTables(db::Connection& connection);

    db::Table tblFolder;
    db::Table tblItem;
    db::Table tblTable;
    db::Table tblField;
    db::Table tblJoin;
};

// The bytes of the stored template `itemId` of the items table, `name` naming it in messages. One
// larger than report::kMaxTemplateBytes is refused (report::TemplateError) on its length alone,
// before any of its bytes are read. Nothing when the item is not there.
std::optional<QByteArray> storedTemplate(db::Table& items, int itemId, const QString& name);

class TemplateStore {
public:
    // A stored template is an item of this type; its size is the template's bytes.
    static constexpr int TemplateItemType = 1;

    explicit TemplateStore(ExplorerTables& tables) : tables_(tables) {}

    // The id of a folder of that name, ignoring case; nullopt when there is none.
    std::optional<int> findFolder(const QString& name);

    // The one template of `folderId` named exactly `name` that is not in the recycle bin, read and
    // checked against the program's pipelines and hooks. A damaged template throws
    // report::TemplateError; one that is not there throws db::Error "The report "<name>" is not in
    // the folder "<folder>"."
    report::ReportDef load(int folderId, const QString& name, const report::Catalog& catalog,
                           const report::Hooks& hooks);
    // The stored bytes of that template, unread; db::Error as load when it is not there, and
    // report::TemplateError, as storedTemplate, for one too large to read.
    QByteArray templateBytes(int folderId, const QString& name);

    // Stores a template as a new item of the folder (what the explorer and the shipped templates do).
    int addFolder(const QString& name, int parentId);
    int addTemplate(int folderId, const QString& name, const QByteArray& json);

    // Days since 1899-12-30, the explorer's dates.
    static double explorerDate(const QDateTime& when);

private:
    QString folderName(int folderId);
    ExplorerTables& tables_;
};

} // namespace pelmo::reports
