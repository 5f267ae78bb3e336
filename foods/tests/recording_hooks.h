#pragma once
// Window outcomes the food windows' add tests register for, recording what reached them.
#include "datamodule/datamodule.h"
#include "datamodule/window_hooks.h"

#include <QList>

namespace pelmo::test {

// The Select Recipe dialog: RecipeAddSource at each add to the current recipe and at each pick.
struct RecordingSelectRecipe : pelmo::hooks::SelectRecipeHooks {
    explicit RecordingSelectRecipe(const DataModule& data) : data(data) {}
    const DataModule& data;
    QList<int> adds, shows;
    void AddToCurrentRecipeAsked() override { adds << data.RecipeAddSource; }
    void PickRecipeAsked() override { shows << data.RecipeAddSource; }
};

// Search and Replace: how often a change of its replacement row began and ended.
struct RecordingSearchReplace : pelmo::hooks::SearchReplaceHooks {
    int begun = 0, ended = 0;
    void ReplacementChangeBegins() override { ++begun; }
    void ReplacementChangeEnds() override { ++ended; }
};

} // namespace pelmo::test
