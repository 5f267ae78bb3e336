#pragma once
// DriPlanFileDialog "Import/Export DRI Plans": DRI plans written to and read from DRI plan files, a
// chest file whose master image is one DRI_Plan row and whose detail image is that plan's
// DRI_Plan_Detail rows.
#include "common/item_file_dialog.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class DataModule;
class DriPlannerWindow;

namespace pelmo::people {

// The DRI plan file's format is datamodule/files/dri_plan_file.h.

// Writes the current plan and the nutrient rows the detail table shows now to `fileName` (an
// old file of that name is replaced only once the new one is whole). False when it failed (said).
bool DumpDRI(DataModule& dm, memdata::MemTable& dxMemFile, const QString& fileName);

// Adds the plan of a DRI plan file with its nutrient rows, under new keys, whole or not at all. The
// file is read and checked whole first. False when it was refused or failed (said, naming the file).
bool LoadDRI(DataModule& dm, memdata::MemTable& dxMemFile, const QString& fileName);

using PlanChoice = pelmo::common::ExportChoice;

// "&Save" once the save dialog gave `path`, as common::saveItemFiles: All writes every plan in key
// order, and each plan of several goes to its title + ".dri", a title met again in the same save
// getting " 2", " 3"...
int savePlanFiles(DataModule& dm, memdata::MemTable& dxMemFile, PlanChoice choice, const QString& path,
                  const QVariantList& selectedKeys = {});

// "&Load" once the open dialog gave `paths`: each file in turn. The plans added.
int loadPlanFiles(DataModule& dm, memdata::MemTable& dxMemFile, const QStringList& paths);

} // namespace pelmo::people

class DriPlanFileDialog : public pelmo::common::ItemFileDialog {
    Q_OBJECT
public:
    // Works on the planner's current plan and the plans selected in its plan grid.
    DriPlanFileDialog(DataModule& dm, DriPlannerWindow& planner, QWidget* parent = nullptr);
    ~DriPlanFileDialog() override;

private:
    db::DataSet& items() const override;
    QString currentTitle() const override;
    QVariantList selectedKeys() const override;
    void holdStill(const std::function<void()>& work) override;
    int saveFiles(pelmo::common::ExportChoice choice, const QString& path, const QVariantList& keys) override;
    void loadFiles(const QStringList& paths) override;

    DataModule& dm_;
    DriPlannerWindow& planner_;
};
