#include "datamodule/recipe_totals.h"

#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "platform/db/error.h"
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

// The header's nutrient columns (from Grams_g to its last), each with the position of the
// ingredients' column of the same name.
struct TotalColumn {
    int header;
    int ingredient;
};
std::vector<TotalColumn> totalColumns(db::DataSet& header, db::DataSet& ingredients) {
    std::vector<TotalColumn> columns;
    const std::vector<db::FieldDef> defs = header.fieldDefs();
    for (int i = header.fieldByName(col::Grams_g).index(); i < int(defs.size()); ++i)
        if (const db::Field* ingredient = ingredients.findField(defs[size_t(i)].name))
            columns.push_back({i, ingredient->index()});
    return columns;
}

// The sums of the current recipe's ingredients, added in the ingredients' own order from what is
// stored (the routine runs after each ingredient's post or delete).
std::vector<std::optional<double>> ingredientSums(db::Table& ingredients,
                                                  const std::vector<TotalColumn>& columns) {
    std::vector<std::optional<double>> sums(columns.size());
    ingredients.streamView([&](const db::StoredRow& row) {
        for (size_t i = 0; i < columns.size(); ++i) {
            const db::StoredValue value = row.value(columns[i].ingredient);
            if (value.null) continue;
            std::optional<double>& sum = sums[i];
            sum = sum.value_or(0.0) + value.real;
        }
    });
    return sums;
}

// Keeps a data set's controls disabled, as db::ControlsGuard does, but can give them back early so
// that a failed commit of what was written meanwhile reaches the caller.
class Frozen {
public:
    explicit Frozen(db::DataSet& rows) : rows_(rows) { rows_.disableControls(); }
    ~Frozen() {
        if (!held_) return;
        try {
            rows_.enableControls();
        } catch (const db::Error& e) {
            db::reportLateError(e);
        } catch (...) {
        }
    }
    Frozen(const Frozen&) = delete;
    Frozen& operator=(const Frozen&) = delete;
    // Throws db::Error when the writes made while frozen cannot be committed (they are rolled back).
    void release() {
        held_ = false;
        rows_.enableControls();
    }

private:
    db::DataSet& rows_;
    bool held_ = true;
};

} // namespace

void refreshRecipeTotals(DataModule& m) {
    if (m.RecipeTotalsSuspended == 1) return;
    db::Table& header = m.Recipe;
    // No recipe (an empty chest, every recipe filtered out): nothing to total and nowhere to write.
    if (!header.active() || header.isEmpty()) return;
    const QVariant key = header.fieldByName(col::Key).value();
    if (!key.isValid()) return;

    // The ingredient row comes back last: the header's post, once its controls return, shows its
    // ingredients again from the first.
    db::BookmarkGuard ingredientRow(m.RecipeDet);
    Frozen headerControls(header);
    db::ControlsGuard ingredientControls(m.RecipeDet);
    try {
        const std::vector<TotalColumn> columns = totalColumns(header, m.RecipeDet);
        const std::vector<std::optional<double>> sums = ingredientSums(m.RecipeDet, columns);
        header.edit();
        for (size_t i = 0; i < columns.size(); ++i)
            header.field(columns[i].header).setValue(sums[i] ? QVariant(*sums[i]) : QVariant());
    } catch (const db::Error&) {
        fail(header, QStringLiteral("There was an error trying to initialize the totals variables"));
        return;
    }
    try {
        header.post();
        // The header's new values are committed as its controls come back.
        headerControls.release();
    } catch (const db::Error&) {
        fail(header, QStringLiteral("Could not save the totals to the Recipe"));
    }
}

RecipeTotalsHold::RecipeTotalsHold(DataModule& module, Release release)
    : module_(module), release_(release), saved_(module.RecipeTotalsSuspended) {
    module_.RecipeTotalsSuspended = 1;
}

RecipeTotalsHold::~RecipeTotalsHold() {
    module_.RecipeTotalsSuspended = saved_;
    if (release_ != Release::RunTotals || saved_ == 1) return;
    try {
        refreshRecipeTotals(module_);
    } catch (...) {
        // The routine says its own failures; nothing may leave a release.
    }
}

} // namespace pelmo::events
