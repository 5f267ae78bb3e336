/*
 * Saves DRI plans with their nutrient rows to ".dri" files, loads such files back as new plans,
 * and defines the dialog for both. `DumpDRI` and `LoadDRI` each handle one plan through the common
 * master/detail helpers, with the memory table `dxMemFile` carrying the rows. `savePlanFiles` and
 * `loadPlanFiles` run them once per chosen plan or picked file. The dialog hands those routines
 * the plan table, the current plan's title and the planner's selected keys, and it keeps the
 * planner's grids still while they run.
 */
#include "people/dri_plan_file.h"

#include "common/master_detail_load.h"
#include "datamodule/datamodule.h"
#include "datamodule/files/chest_file.h"
#include "datamodule/files/dri_plan_file.h"
#include "people/dri_planner.h"
#include "platform/db/error.h"
#include "platform/grid/grid_view.h"
#include "platform/memdata/closed_at_end.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/dialogs.h"
#include "schema/columns.h"

#include <QSet>
#include <algorithm>

namespace pelmo::people {

namespace {

using files::planFileDescription;

// The folder, the filters and the extension the dialog passes to the common file code for DRI
// plans.
const common::DataFileKind DriPlanFile{QStringLiteral("DRI_Plans"), QStringLiteral("DRI Pelmo files (*.dri)|*.dri"),
                                       QStringLiteral("DRI Plan files (*.dfi)|*.dri"), QStringLiteral("dri")};

} // namespace

// Only the current plan and its detail rows are written. The file bytes are built from the plan
// table together with the two streams the helper produced.
bool DumpDRI(DataModule& dm, memdata::MemTable& dxMemFile, const QString& fileName) {
    db::Table& plans = dm.DRI_Plan;
    return common::dumpMasterAndDetails(
        dxMemFile, fileName,
        {.master = plans,
         // The plan's row with its own key, copied as the other writers copy rows: a key written
         // into the memory table's row before its post would be replaced by the table's number.
         .copyMaster =
             [&] {
                 const db::BookmarkGuard back(plans);
                 const db::ControlsGuard still(plans);
                 // The range is just the current plan's key, so exactly one plan row is copied.
                 memdata::copyRowsInRange(dxMemFile, plans, {plans.value(col::Key)});
             },
         .detail = dm.DRI_Plan_Detail,
         .masterNotSaved = QStringLiteral("Could not save the master DRI PLan header to master Stream"),
         .detailNotSaved = QStringLiteral("Could not save the DRI Plan detail records to detail Stream"),
         .write =
             [&](const QByteArray& master, const QByteArray& detail) {
                 common::writeDataFile(fileName, files::driPlanFileBytes(plans, master, detail));
             }});
}

bool LoadDRI(DataModule& dm, memdata::MemTable& dxMemFile, const QString& fileName) {
    db::DataSet& plan = dm.DRI_Plan;
    db::DataSet& rows = dm.DRI_Plan_Detail;
    const memdata::ClosedAtEnd emptied(dxMemFile);

    // The file is read and checked whole before anything is added.
    files::RowValues planValues;
    // A file that fails its read or check is reported and nothing is added.
    try {
        planValues = files::readDriPlanFile(fileName, plan, rows, dxMemFile);
    } catch (const db::Error& e) {
        ui::Dialogs::instance().error(e.message());
        return false;
    }

    // The plan and its rows go in together or not at all.
    return common::loadMasterAndDetails(
        dm.connection, fileName,
        {.master = plan,
         .fillMaster = [&] { common::fillRow(plan, planValues); },
         .detail = rows,
         .details = dxMemFile,
         .masterNotPosted = QStringLiteral("Could not post the DRI MASTER record to the database."),
         .detailNotPosted = QStringLiteral("There was an error trying to post to the dri detail"),
         .notLoaded = QStringLiteral("ERROR: Could not load the master dri plan record.")});
}

int savePlanFiles(DataModule& dm, memdata::MemTable& dxMemFile, PlanChoice choice, const QString& path,
                  const QVariantList& selectedKeys) {
    db::DataSet& plan = dm.DRI_Plan;
    // `used` lasts for the whole call, so names stay unique across every file of one save.
    QSet<QString> used;
    return common::saveItemFiles(
        {.items = plan,
         .writeCurrent = [&](const QString& fileName) { return DumpDRI(dm, dxMemFile, fileName); },
         .fileNameOfCurrent =
             [&] {
                 // A title is cut to the file head's length before any number is added. Two plans
                 // described "Adult" give "Adult.dri" and "Adult 2.dri", and a third, "adult",
                 // gives "adult 3.dri", because case is ignored.
                 const QString title = planFileDescription(plan).left(files::TChestFileHead::TitleLength);
                 QString name = title;
                 for (int n = 2; used.contains(name.toCaseFolded()); ++n)
                     name = title + QStringLiteral(" ") + QString::number(n);
                 used.insert(name.toCaseFolded());
                 return name + QStringLiteral(".dri");
             },
         .notFound = QStringLiteral("ERROR: Could not locate that dri plan. NOT dumped to file."),
         .allKeys =
             [&] {
                 QVariantList keys;
                 {
                     const db::BookmarkGuard back(plan);
                     for (plan.first(); !plan.eof(); plan.next())
                         keys << plan.value(col::Key);
                 }
                 // Keys are sorted by number, so "All" saves in key order whatever order the table
                 // walks in.
                 std::sort(keys.begin(), keys.end(), [](const QVariant& a, const QVariant& b) {
                     return a.toLongLong() < b.toLongLong();
                 });
                 return keys;
             }},
        choice, path, selectedKeys);
}

int loadPlanFiles(DataModule& dm, memdata::MemTable& dxMemFile, const QStringList& paths) {
    // Each picked path is loaded on its own through `LoadDRI`.
    return common::loadItemFiles(paths, [&](const QString& path) { return LoadDRI(dm, dxMemFile, path); });
}

} // namespace pelmo::people

// ---- The dialog ----

namespace {

// Both planner grids stay still while plans are walked, written or added.
struct PlannerStill {
    // The grids are found by their object names in the planner, so these names must match the
    // planner's grids.
    grid::UpdateGuard plans;
    grid::UpdateGuard rows;
    explicit PlannerStill(DriPlannerWindow& planner)
        : plans(view(planner, "DRIPlanView")), rows(view(planner, "DRIPlanDetailView")) {}
    static grid::GridView& view(DriPlannerWindow& planner, const char* name) {
        return *planner.findChild<grid::GridView*>(QString::fromLatin1(name));
    }
};

} // namespace

DriPlanFileDialog::DriPlanFileDialog(DataModule& dm, DriPlannerWindow& planner, QWidget* parent)
    : ItemFileDialog(
          parent,
          {.objectName = QStringLiteral("FormDRIPlanIO"),
           .caption = QStringLiteral("Import/Export DRI Plans"),
           .iniFile = QStringLiteral("pm146DRIPlanIO.ini"),
           .helpTopic = QStringLiteral("ImportExportDRIPlans"),
           .size = {560, 440},
           .exportPage =
               {.tab = QStringLiteral("&Export DRI Plan To File"),
                .heading = QStringLiteral("Save DRI Plans To Files"),
                .text = QStringLiteral(
                    "\"Save\" writes each chosen plan with its nutrients to a DRI plan file (*.dri), by "
                    "default in the DRI_Plans folder. To save several plans, turn on \"Multi Select "
                    "Mode\" in the plan grid's menu and select them first. Selected and all plans are "
                    "written under their own names into the folder you pick.")},
           .importPage = {.tab = QStringLiteral("&Import DRI Plan From File"),
                          .heading = QStringLiteral("Load DRI Plans from files"),
                          .text = QStringLiteral(
                              "\"Load\" adds the plan of each DRI plan file (*.dri) you pick as "
                              "a new plan with its nutrients. Several files may be picked at "
                              "once.")}},
          {.kind = pelmo::people::DriPlanFile,
           .choices = {QStringLiteral("Current DRI Plan"), QStringLiteral("Selected DRI Plans"),
                       QStringLiteral("All DRI Plans"), QStringLiteral("You have selected these Plans:"),
                       QStringLiteral("You have selected All Plans")},
           .saveTitle = QStringLiteral("Save DRI Plan to a file."),
           .openTitle = QStringLiteral("Load DRI Plan Files."),
           .noneSelected =
               QStringLiteral("There are no DRI Plans selected. You must select at least one DRI Plan "
                              "in order to use this option."),
           .selectedFileName = QStringLiteral("Selected DRI Plans CLICK SAVE NOW"),
           .allFileName = QStringLiteral("ALL DRI PLans CLICK SAVE NOW"),
           .counted = QStringLiteral("DRI Plan(s)"),
           .listingKeepsCurrent = false}),
      dm_(dm), planner_(planner) {
    // This runs in the body, after `dm_` and `planner_` are set; called from the base constructor,
    // it would not reach this class's overrides.
    showCurrentAndSelected();
}

DriPlanFileDialog::~DriPlanFileDialog() = default;

db::DataSet& DriPlanFileDialog::items() const {
    // The plan table is what the dialog lists and saves from.
    return dm_.DRI_Plan;
}

QString DriPlanFileDialog::currentTitle() const {
    // The same description that names a saved file titles the current plan.
    return pelmo::files::planFileDescription(dm_.DRI_Plan);
}

QVariantList DriPlanFileDialog::selectedKeys() const {
    // The selection comes from the planner's plan grid.
    return planner_.selectedPlanKeys();
}

void DriPlanFileDialog::holdStill(const std::function<void()>& work) {
    // Both grids stay still until `work` returns, or throws, and the guards are released.
    const PlannerStill still(planner_);
    work();
}

int DriPlanFileDialog::saveFiles(pelmo::common::ExportChoice choice, const QString& path,
                                 const QVariantList& keys) {
    // `buffer()`, the base's memory table, carries the rows for every file of the save.
    return pelmo::people::savePlanFiles(dm_, buffer(), choice, path, keys);
}

void DriPlanFileDialog::loadFiles(const QStringList& paths) {
    // Uses the same buffer for each file.
    pelmo::people::loadPlanFiles(dm_, buffer(), paths);
}
