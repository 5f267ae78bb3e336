#pragma once
// The recipe totals: a recipe's header holds, per nutrient, the sum of its ingredients' values.

class DataModule;

namespace pelmo::events {

// Recomputes the current recipe's header from its ingredients: each nutrient column of the header
// becomes the sum of the ingredients' non-empty values of the same name, or empty when none has
// one (Glycemic_Index is never summed; the header's post derives its own columns again). Nothing
// happens while RecipeTotalsSuspended is 1, nor without a current recipe. A failure cancels the
// header's edit and says so; the header keeps what it held.
void refreshRecipeTotals(DataModule& module);

// Holds RecipeTotalsSuspended at 1 for a scope of bulk work on ingredients. On release, also when
// an error escapes, it gives back the value it found and, unless the release only clears or an
// outer hold is still on, runs the totals once.
class RecipeTotalsHold {
public:
    enum class Release {
        RunTotals,
        ClearOnly // the work brought its own totals (a recipe file's header)
    };
    explicit RecipeTotalsHold(DataModule& module, Release release = Release::RunTotals);
    ~RecipeTotalsHold();
    RecipeTotalsHold(const RecipeTotalsHold&) = delete;
    RecipeTotalsHold& operator=(const RecipeTotalsHold&) = delete;

private:
    DataModule& module_;
    Release release_;
    int saved_;
};

} // namespace pelmo::events
