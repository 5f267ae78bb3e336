#include "datamodule/recipe_totals.h"

#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/ui/dialogs.h"
#include "schema/columns.h"

#include <optional>
#include <vector>

namespace pelmo::events {

namespace {

void fail(db::DataSet& header, const QString& message) {
    if (header.editing()) header.cancel();
    ui::Dialogs::instance().error(message);
}

// The header's nutrient columns: from Grams_g to its last column.
std::vector<QString> totalColumns(db::DataSet& header) {
    std::vector<QString> columns;
    bool nutrients = false;
    for (const db::FieldDef& def : header.fieldDefs()) {
        nutrients = nutrients || def.name.compare(col::Grams_g, Qt::CaseInsensitive) == 0;
        if (nutrients && def.name.compare(col::Glycemic_Index, Qt::CaseInsensitive) != 0)
            columns.push_back(def.name);
    }
    return columns;
}

// The sums of the recipe's ingredients, added in the ingredients' own order (by food) from what
// is stored: the routine runs after each ingredient's post or delete.
std::vector<std::optional<double>> ingredientSums(TDataModule2& m, const std::vector<QString>& columns,
                                                  const QVariant& recipeKey) {
    QStringList selected;
    for (const QString& column : columns)
        selected << db::SqlDataSet::quote(column);
    db::Query rows(m.AdsConnection1);
    rows.setSql(
        {QStringLiteral("select ") + selected.join(QLatin1Char(',')) + QStringLiteral(" from RecipeDet"),
         QStringLiteral("where MasterKey = :key order by Food")});
    rows.setParam(QStringLiteral("key"), recipeKey);
    std::vector<std::optional<double>> sums(columns.size());
    rows.streamRows([&sums](const db::StoredRow& row) {
        for (int i = 0; i < row.columnCount(); ++i) {
            const db::StoredValue value = row.value(i);
            if (value.null) continue;
            std::optional<double>& sum = sums[size_t(i)];
            sum = sum.value_or(0.0) + value.real;
        }
    });
    return sums;
}

} // namespace

void RefreshTotals1Click(TDataModule2& m) {
    if (RecipeTotalsSuspended == 1) return;
    db::Table& header = m.Recipe;
    // No recipe (an empty chest, every recipe filtered out): nothing to total and nowhere to write.
    if (!header.active() || header.isEmpty()) return;
    const QVariant key = header.fieldByName(col::Key).value();
    if (!key.isValid()) return;

    // The ingredient row comes back last: the header's post, once its controls return, shows its
    // ingredients again from the first.
    db::BookmarkGuard ingredientRow(m.RecipeDet);
    db::ControlsGuard headerControls(header);
    db::ControlsGuard ingredientControls(m.RecipeDet);
    std::vector<QString> columns;
    std::vector<std::optional<double>> sums;
    try {
        columns = totalColumns(header);
        sums = ingredientSums(m, columns, key);
        header.edit();
        for (size_t i = 0; i < columns.size(); ++i)
            header.fieldByName(columns[i]).setValue(sums[i] ? QVariant(*sums[i]) : QVariant());
    } catch (const db::Error&) {
        fail(header, QStringLiteral("There was an error trying to initialize the totals variables"));
        return;
    }
    try {
        header.post();
    } catch (const db::Error&) {
        fail(header, QStringLiteral("Could not save the totals to the Recipe"));
    }
}

RecipeTotalsHold::RecipeTotalsHold(TDataModule2& module, Release release)
    : module_(module), release_(release), saved_(RecipeTotalsSuspended) {
    RecipeTotalsSuspended = 1;
}

RecipeTotalsHold::~RecipeTotalsHold() {
    RecipeTotalsSuspended = saved_;
    if (release_ != Release::RunTotals || saved_ == 1) return;
    try {
        RefreshTotals1Click(module_);
    } catch (...) {
        // The routine says its own failures; nothing may leave a release.
    }
}

} // namespace pelmo::events
