// What the data module's table events tell the windows: what happened to the rows a window shows,
// for the window to turn into changes of its own widgets. The data module never depends on a window.
// A window that wants to hear something registers itself, through the data module
// (`DataModule::windows`), and keeps the handle while it exists: any number of windows may hear
// the same thing, a registration ends when its handle goes, and what no window hears does nothing.
//
// Each kind of window has its small interface; every call in it does nothing unless the window
// overrides it, so a window overrides only what it shows.
#pragma once

#include "platform/db/subscription.h"
#include "schema/nutrients.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace pelmo::hooks {

// The eleven boxes of the measurement entry frame, each with its caption label.
enum class MeasurementBox {
    Height,
    Buttocks,
    Chest,
    LowerAbdomen,
    Neck,
    RightBicep,
    RightCalf,
    RightForearm,
    RightThigh,
    RightWrist,
    Waist
};
inline constexpr int MeasurementBoxCount = 11;

// The Measurements column a box shows.
QString measurementColumn(MeasurementBox box);

// The current person as the person windows show them: the body picture, the units, the newest
// weight entry and the newest measurements.
struct PersonShown {
    bool male = false;
    bool english = true; // pounds and inches; otherwise kilograms and centimetres
    // The newest weight entry; 0 and 0 without one.
    double goalWeight = 0, actualWeight = 0;
    // The newest measurements as the boxes show them (two decimals at most); 0 without any.
    std::array<double, MeasurementBoxCount> lengths{};

    QString weightUnit() const { return english ? QStringLiteral("lbs") : QStringLiteral("kgs"); }
    QString lengthUnit() const { return english ? QStringLiteral("in") : QStringLiteral("cm"); }
    // A box's caption: its column's name, then the length unit ("Lower Abdomen in").
    QString measurementCaption(MeasurementBox box) const;
};

// The windows that show the current person: the People window (and its weight plan page), the
// Progress Tracker.
class PersonWindowHooks {
public:
    virtual ~PersonWindowHooks() = default;
    // Another person became current: the results shown so far were another person's.
    virtual void PersonBecameCurrent(const PersonShown&) {}
    // The last person was deleted: adding a person is all that is left to do.
    virtual void NoPeopleLeft() {}
};

// The windows of a meal day (the main window).
class MealDayHooks {
public:
    virtual ~MealDayHooks() = default;
    // The current day's totals changed (its meal rows, the day or the person changed): the data
    // module has rebuilt them and drawn the macro charts of the window that shows them
    // (mealday::DayTotals). Not told while SuppressTotals is 1.
    virtual void TotalsRebuilt() {}
    // Another meal row became current; the current meal's and food's pies and bars are drawn.
    virtual void MealRowBecameCurrent() {}
    // Meal rows are about to change in bulk, and have finished changing; the window may keep its
    // meal and totals grids still meanwhile. Calls pair up and may nest.
    virtual void BulkMealChangeBegins() {}
    virtual void BulkMealChangeEnds() {}
    // The meal rows were regrouped: another day's foods are the rows now.
    virtual void MealRowsRegrouped() {}
    // The current meal food has no protein, fat or carbohydrate; its pie is cleared.
    virtual void CurrentFoodHasNoMacros() {}
    // The current meal food, or what is known of its nutrients, changed; `nutrients` reads them
    // during the call only. Not told while SuppressTotals is 1.
    virtual void CurrentFoodUpdated(const NutrientValue&) {}
    // A day was stored, so the current person has days; or the last day went with no person left.
    virtual void PersonHasDays() {}
    virtual void NoDaysLeft() {}
};

// The Totals Graph window (TotalsGraphWindow) while it is open.
class TotalsGraphHooks {
public:
    virtual ~TotalsGraphHooks() = default;
    // The current totals row of dxTotals, against the current person's goals, under `title`;
    // `totals` and `goals` read them during the call only. Told only while `TotalsGraphOpen` is 1.
    virtual void TotalsRowUpdated(const NutrientValue&, const NutrientValue&, const QString&) {}
};

// The Recipe Chest (RecipeChestWindow).
class RecipeChestHooks {
public:
    virtual ~RecipeChestHooks() = default;
    // A new recipe row was begun, and a recipe row was stored: a recipe's name is typed only
    // while it is new.
    virtual void NewRecipeBegun() {}
    virtual void RecipeStored() {}
    // An ingredient of the current recipe was stored or deleted: the data module recomputes the
    // recipe's totals (events::refreshRecipeTotals, unless recipe totals are suspended) between
    // these two calls, which pair up also when the recompute fails; the chest keeps its grids still
    // meanwhile. The recipe's new values arrive as CurrentRecipeUpdated.
    virtual void RecipeTotalsBegin() {}
    virtual void RecipeTotalsEnd() {}
    // The current recipe, or what is known of it, changed: its nutrients (read during the call
    // only) and its servings, none when not entered.
    virtual void CurrentRecipeUpdated(const NutrientValue&, std::optional<double>) {}
};

// The Select Recipe dialog (SelectRecipeWindow), created with the Recipe Chest: while it is registered, the
// food windows offer to add their current food to a recipe.
class SelectRecipeHooks {
public:
    virtual ~SelectRecipeHooks() = default;
    // The user asked to add the current food of the window that RecipeAddSource names to the
    // current recipe.
    virtual void AddToCurrentRecipeAsked() {}
    // The user asked to pick the recipe first; the dialog's "&Select" then adds the food.
    virtual void PickRecipeAsked() {}
};

// The Search and Replace window (SearchReplaceWindow) while it is open.
class SearchReplaceHooks {
public:
    virtual ~SearchReplaceHooks() = default;
    // The replacement row (dxSandR) is about to be rewritten, and has been. Calls pair up.
    virtual void ReplacementChangeBegins() {}
    virtual void ReplacementChangeEnds() {}
};

// The DRI planner opened from the People window while it is open.
class DRIPlannerHooks {
public:
    virtual ~DRIPlannerHooks() = default;
    // Another plan became current.
    virtual void PlanBecameCurrent() {}
};

// The windows of one kind that are registered now, told in the order they registered.
template <typename Hooks> class Listeners {
public:
    // Registers `window` until the handle goes.
    [[nodiscard]] db::Subscription add(Hooks& window) {
        return calls_.subscribe([&window](const std::function<void(Hooks&)>& call) { call(window); });
    }
    // Tells every registered window; none registered, nothing happens.
    void tell(const std::function<void(Hooks&)>& call) const {
        if (calls_) calls_(call);
    }
    explicit operator bool() const { return bool(calls_); }
    std::size_t size() const { return calls_.size(); }

private:
    db::EventListeners<const std::function<void(Hooks&)>&> calls_;
};

// Every writer of the replacement row (dxSandR) holds this while it rewrites the row: the Search and
// Replace windows hear the rewrite begin and, also when an error ends it, end.
class ReplacementRewrite {
public:
    explicit ReplacementRewrite(const Listeners<SearchReplaceHooks>& windows) : windows_(windows) {
        windows_.tell([](SearchReplaceHooks& w) { w.ReplacementChangeBegins(); });
    }
    ~ReplacementRewrite() {
        windows_.tell([](SearchReplaceHooks& w) { w.ReplacementChangeEnds(); });
    }
    ReplacementRewrite(const ReplacementRewrite&) = delete;
    ReplacementRewrite& operator=(const ReplacementRewrite&) = delete;

private:
    const Listeners<SearchReplaceHooks>& windows_;
};

// The list the Shopping List window shows, as the window tells it: a person's name, "All Lists" or
// "Combined List". A new shopping-list row belongs to it. The window shows a list for as long as it
// keeps the handle; a later show replaces an earlier one.
class ShownShoppingList {
public:
    [[nodiscard]] db::Subscription show(const QString& list);
    // None while no list is shown.
    const std::optional<QString>& list() const { return *list_; }

private:
    std::shared_ptr<std::optional<QString>> list_ = std::make_shared<std::optional<QString>>();
    std::shared_ptr<int> shows_ = std::make_shared<int>(0);
};

// Every registration, held by the data module.
struct Windows {
    Listeners<MealDayHooks> mealDay;
    Listeners<PersonWindowHooks> person;
    Listeners<TotalsGraphHooks> totalsGraph;
    Listeners<RecipeChestHooks> recipeChest;
    Listeners<SelectRecipeHooks> selectRecipe;
    Listeners<SearchReplaceHooks> searchReplace;
    Listeners<DRIPlannerHooks> driPlanner;
    ShownShoppingList shoppingList;
};

} // namespace pelmo::hooks
