// The windows that the data module's table events reach, as the events see them: what happened to
// the rows a window shows, for the window to act on with its own widgets, the values it displays, and
// the few answers the events need from a window. The data module never depends on a window: each
// window that an event reaches implements one of these small interfaces and registers itself in its
// holder while it exists; an event that finds the holder empty does nothing to that window.
//
// Holders: `Form1` (the main window, for the whole run once created), `Form24` (the Recipe Chest,
// created at start-up), `Form25` (the Select Recipe dialog, created at start-up), `PeopleWindow`,
// `DRIPlannerWindow` and `SearchReplaceWindow` (while open). The Progress Tracker,
// the Shopping List and the Totals Graph are held by the main window (`TrackerWindow()`,
// `ShoppingListWindow()`, `TotalsGraph()`), which answers nullptr while they are closed.
#pragma once

#include "schema/nutrients.h"

#include <QString>
#include <optional>

namespace pelmo::hooks {

// The eleven boxes of the measurement entry frame, each with its caption label:
// Height cxSpinEdit20/Label12, Buttocks cxSpinEdit18/Label14, Chest cxSpinEdit19/Label16,
// LowerAbdomen cxSpinEdit17/Label30, Neck cxSpinEdit21/Label18, RightBicep cxSpinEdit22/Label20,
// RightCalf cxSpinEdit23/Label22, RightForearm cxSpinEdit24/Label24, RightThigh cxSpinEdit25/Label26,
// RightWrist cxSpinEdit28/Label101, Waist cxSpinEdit26/Label28.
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

// The measurement entry frame `Frame41` (TFrame4) of the People window and of the Progress Tracker.
class MeasurementFrameHooks {
public:
    virtual ~MeasurementFrameHooks() = default;
    // `Image1` takes the clean picture of `Image5` (male) or of `Image6` (anyone else).
    virtual void ShowBodyPicture(bool male) = 0;
    // The box's caption label.
    virtual void SetMeasurementCaption(MeasurementBox box, const QString& caption) = 0;
    // The box's spin edit.
    virtual void SetMeasurementValue(MeasurementBox box, double value) = 0;
};

// The body-calculation results frame `Frame61` (TFrame6).
class ResultsFrameHooks {
public:
    virtual ~ResultsFrameHooks() = default;
    // The current person changed: the results shown so far were another person's.
    virtual void PersonChanged() = 0;
};

// What the People window and the Progress Tracker share: both show the current person's newest
// weight and measurements and the results frame.
class PersonWindowHooks {
public:
    virtual ~PersonWindowHooks() = default;
    virtual MeasurementFrameHooks& Frame41() = 0;
    virtual ResultsFrameHooks& Frame61() = 0;
    // `cxSpinEdit15` (goal weight) and `cxSpinEdit16` (actual weight).
    virtual void SetWeightEntry(double goalWeight, double actualWeight) = 0;
    // The captions beside the goal and actual weight: People window `Label17` and `Label35`,
    // Progress Tracker `Label4` and `Label5`.
    virtual void SetWeightCaptions(const QString& goalCaption, const QString& actualCaption) = 0;
};

// The People Database window (TForm18) while it is open.
class PeopleWindowHooks : public PersonWindowHooks {
public:
    // `Label15`, the units of the body data ("lbs, in and ft").
    virtual void SetUnitsCaption(const QString& caption) = 0;
    // The last person was deleted: adding a person is all that is left to do.
    virtual void NoPeopleLeft() = 0;
};

// The Progress Tracker window (TForm2) while it is open.
class TrackerWindowHooks : public PersonWindowHooks {};

// The Shopping List window (TForm21) while it is open.
class ShoppingListHooks {
public:
    virtual ~ShoppingListHooks() = default;
    // The text of the list picker `ComboBox1`: a person's name, "All Lists" or "Combined List".
    virtual QString ComboBox1Text() const = 0;
};

// The DRI planner opened from the People window while it is open.
class DRIPlannerHooks {
public:
    virtual ~DRIPlannerHooks() = default;
    // Another plan became current.
    virtual void CurrentPlanChanged() = 0;
};

// The Totals Graph window (TForm4TotalG) while the main window holds it.
class TotalsGraphHooks {
public:
    virtual ~TotalsGraphHooks() = default;
    // The current totals row of dxTotals, against the current person's goals, under `title`;
    // `totals` and `goals` read them during the call only. Heard only while `TotalsGraphOpen` is 1.
    virtual void TotalsRowChanged(const NutrientValue& totals, const NutrientValue& goals,
                                  const QString& title) = 0;
};

// The Recipe Chest (TForm24).
class RecipeChestHooks {
public:
    virtual ~RecipeChestHooks() = default;
    // A new recipe row was begun, and a recipe row was stored: a recipe's name is typed only
    // while it is new.
    virtual void NewRecipeBegun() = 0;
    virtual void RecipeStored() = 0;
    // An ingredient of the current recipe was stored or deleted: the recipe's totals are stale
    // (the chest recomputes them unless recipe totals are suspended).
    virtual void IngredientsChanged() = 0;
    // The current recipe, or what is known of it, changed: its nutrients (read during the call
    // only) and its servings, none when not entered.
    virtual void CurrentRecipeChanged(const NutrientValue& recipe, std::optional<double> servings) = 0;
};

// The Select Recipe dialog (TForm25), created with the Recipe Chest.
class SelectRecipeHooks {
public:
    virtual ~SelectRecipeHooks() = default;
    // Adds the current food of the window that RecipeAddSource names to the current recipe.
    virtual void Button1Click() = 0;
    // Shown modally so that the user picks the recipe; its "&Select" runs Button1Click.
    virtual void ShowModal() = 0;
};

// The Search and Replace window (TFormSandR) while it is open.
class SearchReplaceHooks {
public:
    virtual ~SearchReplaceHooks() = default;
    // The replacement row (dxSandR) is about to be rewritten, and has been. Calls pair up.
    virtual void ReplacementChangeBegins() = 0;
    virtual void ReplacementChangeEnds() = 0;
};

// The main window (TForm1).
class MainWindowHooks {
public:
    virtual ~MainWindowHooks() = default;
    // The day totals engine: the current day's totals rows, energy split and pies. Idle while
    // `SuppressTotals` is 1.
    virtual void Dototals() = 0;
    // The current meal's and food's pies and bars.
    virtual void RefreshMeals() = 0;
    // A file name from user text (keeps blanks, '-', '_', digits and ASCII letters).
    virtual QString ConvertToFilename(const QString& text) = 0;

    // Meal rows are about to change in bulk, and have finished changing; the window may keep its
    // meal and totals grids still meanwhile. Calls pair up and may nest.
    virtual void BulkMealChangeBegins() = 0;
    virtual void BulkMealChangeEnds() = 0;
    // The meal rows were regrouped: another day's foods are the rows now.
    virtual void MealRowsRegrouped() = 0;
    // The current meal food has no protein, fat or carbohydrate.
    virtual void CurrentFoodHasNoMacros() = 0;
    // The current meal food, or what is known of its nutrients, changed; `nutrients` reads them
    // during the call only. Not heard while `SuppressTotals` is 1.
    virtual void CurrentFoodChanged(const NutrientValue& nutrients) = 0;
    // A day was stored, so the current person has days; or the last day went with no person left.
    virtual void PersonHasDays() = 0;
    virtual void NoDaysLeft() = 0;

    // The windows the main window holds while they are open; nullptr otherwise.
    virtual TrackerWindowHooks* TrackerWindow() const = 0;
    virtual ShoppingListHooks* ShoppingListWindow() const = 0;
    virtual TotalsGraphHooks* TotalsGraph() const = 0;
};

// The holders. Each window registers itself in its holder while it exists (or is open), through a
// Registration, so that a closed window is never called.
inline MainWindowHooks* Form1 = nullptr;
inline RecipeChestHooks* Form24 = nullptr;
inline PeopleWindowHooks* PeopleWindow = nullptr;
inline DRIPlannerHooks* DRIPlannerWindow = nullptr;
inline SelectRecipeHooks* Form25 = nullptr;
inline SearchReplaceHooks* SearchReplaceWindow = nullptr;

// Holds a window in its holder for the registration's life. The holder is cleared as it ends,
// unless another window has registered there since.
template <typename Hooks>
class Registration {
public:
    Registration(Hooks*& holder, Hooks* window) : holder_(holder), window_(window) { holder_ = window_; }
    ~Registration() {
        if (holder_ == window_) holder_ = nullptr;
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

private:
    Hooks*& holder_;
    Hooks* window_;
};

} // namespace pelmo::hooks
