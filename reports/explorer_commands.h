// What the report explorer does to its folders and reports (rbFolder, rbItem). Each command checks
// what it is given, asks what it must through the dialog service, and writes in one transaction:
// a refusal, a No or a failed write leaves both tables as they were.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace pelmo::reports {

struct ExplorerTables;

struct ExplorerFolder {
    int id = 0;
    QString name;
    int parentId = -1; // -1: a top-level folder
};

struct ExplorerReport {
    int id = 0;
    int folderId = 0;
    QString name;
    int size = 0;
    double modified = 0;            // days since 1899-12-30
    std::optional<double> deleted;  // set while the report is in the Recycle Bin
};

// Asks which folder a report goes to; nullopt when the user cancels.
using FolderChooser = std::function<std::optional<int>(const QString& prompt)>;

class ExplorerCommands {
public:
    static constexpr int MaxNameLength = 60;
    static const QString ProductionFolderName;

    explicit ExplorerCommands(ExplorerTables& tables);

    // Every folder, in name order, and the reports (templates) of one folder or of the Recycle Bin.
    std::vector<ExplorerFolder> folders();
    std::vector<ExplorerReport> reports(int folderId);
    std::vector<ExplorerReport> recycledReports();
    std::optional<ExplorerFolder> folder(int folderId);
    std::optional<ExplorerReport> report(int itemId);
    // The report's stored template; one larger than a template may be is refused
    // (report::TemplateError) before its bytes are read.
    QByteArray templateBytes(int itemId);
    // The folder the main program's reports come from ("Production Reports", in any letter case).
    static bool isProductionName(const QString& name);

    // Each returns whether it changed anything; a refusal has said why.
    std::optional<int> newFolder(int parentId, const QString& name);
    bool renameFolder(int folderId, const QString& name);
    bool deleteFolder(int folderId);
    bool renameReport(int itemId, const QString& name);
    // Into the Recycle Bin.
    bool deleteReport(int itemId);
    std::optional<int> copyReport(int itemId, int toFolderId);
    bool moveReport(int itemId, int toFolderId);
    // Back into its folder, or into the one `choose` gives when its folder no longer exists.
    bool restoreReport(int itemId, const FolderChooser& choose);
    bool deletePermanently(int itemId);
    // A report from the designer: a new report of the folder, or the report `itemId` again, each
    // with its size and the time it was saved; the id it is stored under, nullopt after a refusal.
    // `nameRefused` tells a refusal of the name (its length, or another report's) from the others.
    std::optional<int> saveNewReport(int folderId, const QString& name, const QByteArray& json,
                                     bool* nameRefused = nullptr);
    bool saveReport(int itemId, const QByteArray& json);
    bool emptyRecycleBin();

private:
    std::optional<QString> checkedName(const QString& name);
    bool folderNameTaken(int parentId, const QString& name, int exceptId);
    bool reportNameTaken(int folderId, const QString& name, int exceptId);
    bool refuseDuplicateReport(int folderId, const QString& name, int exceptId);
    bool confirmProductionEdit(int folderId);
    ExplorerFolder requireFolder(int folderId);
    ExplorerReport requireReport(int itemId);
    void locateItem(int itemId);
    void locateFolder(int folderId);
    // Sets columns of one stored report, or removes it, in one statement: its template is neither
    // read nor written again, whatever its size.
    // Whether the stored template of a report is larger than any template may be, told from its
    // length: SQLite rewrites a row whole to change any of it, so such a report is neither copied,
    // renamed nor moved, but only deleted.
    bool oversized(int itemId);
    bool refuseOversized(const ExplorerReport& report, const char* change);
    void sayOversized(const ExplorerReport& report, const char* change);
    void changeItem(int itemId, const std::vector<std::pair<QString, QVariant>>& values);
    void removeItem(int itemId);
    // Runs `head`, an UPDATE or DELETE whose %1 is the item table, on the one report `itemId` with
    // `values` bound as :v0, :v1 and so on; throws when the report is no longer there.
    void writeItem(int itemId, const QString& head, const QVariantList& values);

    ExplorerTables& tables_;
};

} // namespace pelmo::reports
