#pragma once
// RecipeFileDialog "Import/Export Recipe": recipes written to and read from recipe files, one recipe (its
// header with the totals, and its ingredients) per file, kept by default in the folder Recipes. The
// file's format is datamodule/files/recipe_file.h.
#include "common/item_file_dialog.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class DataModule;
class RecipeChestWindow;

namespace pelmo::recipes {

// Writes the current recipe and the ingredient rows RecipeDet shows now to `fileName`, through a
// temporary file that replaces an old one only once whole. False when it failed (said).
bool DumpRecipe(DataModule& dm, memdata::MemTable& dxMemFile, const QString& fileName);

// Adds the recipe of a recipe file, named after the file, with its ingredients under new keys, whole
// or not at all; its header keeps the totals the file brings. The file is read and checked whole
// first. False when it was refused or failed (said, naming the file).
bool LoadRecipe(DataModule& dm, memdata::MemTable& dxMemFile, const QString& fileName);

using RecipeChoice = pelmo::common::ExportChoice;

// "&Save" once the save dialog gave `path`, as common::saveItemFiles: All writes the recipes in the
// table's order, each recipe of several goes to its name + ".pmr" (a later recipe of the same name
// replacing the file of an earlier one), and the ingredients are ranged to each recipe in turn.
int saveRecipeFiles(DataModule& dm, memdata::MemTable& dxMemFile, RecipeChoice choice, const QString& path,
                    const QVariantList& selectedKeys = {});

// "&Load" once the open dialog gave `paths`: each file in turn, the totals held idle. The recipes added.
int loadRecipeFiles(DataModule& dm, memdata::MemTable& dxMemFile, const QStringList& paths);

// Connects the chest's "&Import/Export": pending edits settled, then the dialog shown modally.
void connectRecipeFiles(RecipeChestWindow& chest);

} // namespace pelmo::recipes

class RecipeFileDialog : public pelmo::common::ItemFileDialog {
    Q_OBJECT
public:
    // Works on the chest's current recipe and the recipes selected in its recipe grid.
    RecipeFileDialog(DataModule& dm, RecipeChestWindow& chest, QWidget* parent = nullptr);
    ~RecipeFileDialog() override;

private:
    db::DataSet& items() const override;
    QString currentTitle() const override;
    QString currentFileName() const override;
    QVariantList selectedKeys() const override;
    void holdStill(const std::function<void()>& work) override;
    int saveFiles(pelmo::common::ExportChoice choice, const QString& path, const QVariantList& keys) override;
    void loadFiles(const QStringList& paths) override;

    DataModule& dm_;
    RecipeChestWindow& chest_;
};
