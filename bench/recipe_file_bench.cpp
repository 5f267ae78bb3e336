// A recipe file of 2,000 ingredients loaded into the chest (read, checked, the header and every
// ingredient inserted through the table layer in one transaction, the chest open and held still as
// its Import/Export dialog holds it) against plain SQLite inserting the same rows into copies of
// the same table files, each in one transaction.
#include "datamodule/datamodule.h"
#include "datamodule/recipe_totals.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/scripted_dialogs.h"
#include "recipes/chest_hold.h"
#include "recipes/recipe_chest.h"
#include "recipes/recipe_file.h"
#include "testsupport/test_program_folder.h"

#include "bench/against_plain.h"
#include "bench/plain_rows.h"
#include "bench/timing.h"
#include "bench/widget_bench_main.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

using namespace pelmo::bench;

constexpr int Ingredients = 2000;

struct Setup {
    pelmo::ui::ScriptedDialogs& dialogs = pelmo::ui::ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    std::unique_ptr<DataModule> data = std::make_unique<DataModule>();
    std::unique_ptr<RecipeChestWindow> chest = std::make_unique<RecipeChestWindow>(*data);
    memdata::MemTable buffer{"dxMemFile"};
    QString file;

    // One recipe of foods taken from the food table over and over, written to its recipe file.
    Setup() {
        DataModule& m = *data;
        m.Recipe.append();
        m.Recipe.setValue("Recipe_Name", "Bench");
        m.Recipe.post();
        const int first = m.canusda.fieldByName("Food_Group").index();
        m.canusda.first();
        {
            const pelmo::events::RecipeTotalsHold idle(m,
                                                       pelmo::events::RecipeTotalsHold::Release::RunTotals);
            for (int i = 0; i < Ingredients; ++i) {
                m.RecipeDet.append();
                for (int c = first; c < m.canusda.fieldCount(); ++c)
                    if (m.RecipeDet.findField(m.canusda.field(c).name()))
                        m.RecipeDet.setValue(m.canusda.field(c).name(), m.canusda.field(c).value());
                m.RecipeDet.setValue("Amount", 1.0);
                m.RecipeDet.setValue("Notes", QStringLiteral("row %1").arg(i));
                m.RecipeDet.post();
                m.canusda.next();
                if (m.canusda.eof()) m.canusda.first();
            }
        }
        file = folder.filePath("Bench.pmr");
        if (!pelmo::recipes::DumpRecipe(m, buffer, file))
            throw std::runtime_error("the recipe file was not written");
    }
    ~Setup() {
        buffer.close();
        chest.reset();
        data.reset();
    }

    // As the chest's "&Load" runs it.
    void load() {
        const pelmo::recipes::ChestHold still(*chest);
        if (pelmo::recipes::loadRecipeFiles(*data, buffer, {file}) != 1)
            throw std::runtime_error("the recipe file was not loaded");
        dialogs.clearLog();
    }

    // The file's header and ingredients inserted by plain SQLite into copies of the two table files.
    double plainInsert() {
        const QString recipes = folder.filePath("plain_recipe.adt"),
                      details = folder.filePath("plain_recipedet.adt");
        for (const auto& [from, to] :
             {std::pair{QString("Recipe.adt"), recipes}, {QString("RecipeDet.adt"), details}}) {
            QFile::remove(to);
            QFile::copy(folder.dataPath() + '/' + from, to);
        }
        buffer.close();
        buffer.copyStructure(data->Recipe);
        buffer.loadImage(masterImage());
        const PlainRows header("Recipe", data->Recipe, buffer, {}, {});
        buffer.close();
        buffer.copyStructure(data->RecipeDet);
        buffer.loadImage(detailImage());
        const PlainRows rows("RecipeDet", data->RecipeDet, buffer, "MasterKey", 1);
        buffer.close();

        const auto start = Clock::now();
        header.insertInto(recipes);
        rows.insertInto(details);
        return seconds(start);
    }

    // The two images of the file, after its 76-byte header.
    QByteArray bytes() const {
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        return in.readAll();
    }
    QByteArray masterImage() const {
        const QByteArray all = bytes();
        return all.mid(76, lengthAt(all, 4));
    }
    QByteArray detailImage() const {
        const QByteArray all = bytes();
        return all.mid(76 + lengthAt(all, 4), lengthAt(all, 8));
    }
    static int lengthAt(const QByteArray& all, int offset) {
        return int(quint8(all[offset])) | int(quint8(all[offset + 1])) << 8 |
               int(quint8(all[offset + 2])) << 16 | int(quint8(all[offset + 3])) << 24;
    }
};

Setup& setup() {
    return sharedSetup<Setup>();
}

void BM_LoadRecipeFile2000Ingredients(benchmark::State& state) {
    Setup& s = setup();
    timeAgainstPlain(
        state, 2.0, [&] { s.load(); }, [&] { return s.plainInsert(); });
}

} // namespace

BENCHMARK(BM_LoadRecipeFile2000Ingredients)->Unit(benchmark::kMillisecond)->Iterations(3);
