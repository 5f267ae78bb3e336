#pragma once
#include <QDate>
#include <QDialog>
#include <QString>
#include <QTime>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTimeEdit;
class DataModule;

namespace db {
class DataSet;
}
namespace pelmo::ui {
class WindowState;
}

namespace pelmo::common {

class MealDayHost;

// What the Food Database and Favorites windows show beside the food they add to a meal: their quick
// recalculation boxes. The dialog reads these instead of the windows' widgets.
class QuickRecalcPanel {
public:
    virtual ~QuickRecalcPanel() = default;
    // The amount box and the unit box.
    virtual double amount() const = 0;
    virtual QString unit() const = 0;
    // The amount the amount box showed when the food became current: the stored row holds the
    // nutrients of that amount, so an addition scales them by amount() / baseAmount().
    virtual double baseAmount() const = 0;
    // Protein, fat and carbohydrate as the window's macro labels show them at amount(), rounded to
    // two decimals.
    virtual double protein() const = 0;
    virtual double fat() const = 0;
    virtual double carbohydrate() const = 0;
};

// Where an addition to a meal comes from: the Food Database's or the Favorites' current food, the
// Recipe Chest's current recipe as one food, or each of its ingredients.
enum class MealSource { FoodDB, Favorites, Recipe, RecipeAll };

// The refusal of a recipe without servings, whose totals a serving divides.
inline const QString NoServingsMessage =
    QStringLiteral("The Number of Servings field is either blank or zero.\rYou must input the number of "
                   "servings before adding this recipe to a meal.");

// Why a recipe's servings cannot divide its totals into servings (empty when they can): blank or
// zero gives NoServingsMessage, fewer than none a message of its own, which a serving of negative
// nutrients would otherwise follow.
QString servingsRefusal(const QVariant& servings);

// Why foods cannot be added to (or a meal name be stored as) this name; empty when they can. An empty
// name, the placeholder "Enter Meal Name!" and the names of the day totals rows ("DAY TOTALS",
// "GOALS", in any case) are refused: a meal of such a name would be summed into the totals rows.
QString mealNameRefusal(const QString& meal);

// Whether the day's meal rows already hold this food (ignoring case) in this meal (exact) at this
// time (to the second) on this day. Walks `meals` (the current day's rows).
bool hasSameMealEntry(db::DataSet& meals, const QDate& day, const QString& meal, const QTime& time,
                      const QString& food);

// One addition to the current day's meals.
struct MealAddition {
    MealSource source = MealSource::FoodDB;
    QString meal;
    QTime time;
    const QuickRecalcPanel* panel = nullptr; // the adding window's boxes ("food db", "favorites")
};

struct MealAddResult {
    enum class Outcome {
        Refused,   // a check said why; nothing changed
        Completed, // every row was posted (or there was nothing to add)
        Partial,   // some rows were posted, the others were reported
        Failed,    // no row could be posted; each failure was reported
    };
    Outcome outcome = Outcome::Refused;
    int rowsAdded = 0;
    // The totals must be rebuilt and the dialog may close.
    bool changedMeals() const { return outcome == Outcome::Completed || outcome == Outcome::Partial; }
};

// The "&OK" of Pick Meal and Time without the window: checks, holds the totals engine, the meal and
// totals grids and the controls of Meals and RecipeDet, inserts and posts the rows and releases
// everything again, also when an error escapes (which then reaches the caller). The totals are not
// rebuilt here.
MealAddResult addToMeal(DataModule& data, const MealAddition& addition);

} // namespace pelmo::common

// "Pick Meal and Time": the one way foods, favorites and recipes reach a meal of the current day.
// Created once at start-up, which hands it to the Food Database, the Favorites and the Recipe Chest;
// they show it modally once they made their row current, each with the source of its request
// (forSource). Its time box shows times as `mainWindow`'s meal grid does (without a main window, on a
// 12-hour clock without seconds).
class PickMealDialog : public QDialog {
    Q_OBJECT
public:
    explicit PickMealDialog(DataModule& data, const pelmo::common::MealDayHost* mainWindow = nullptr,
                            QWidget* parent = nullptr);

    // The dialog, set to add from `source` the next time it shows; the source is kept until a
    // request names another.
    PickMealDialog& forSource(pelmo::common::MealSource source) {
        source_ = source;
        return *this;
    }
    pelmo::common::MealSource source() const { return source_; }
    // The boxes of the Food Database and of the Favorites window, set when those windows exist.
    const pelmo::common::QuickRecalcPanel* FoodDBPanel = nullptr;
    const pelmo::common::QuickRecalcPanel* FavoritesPanel = nullptr;

    void prepareToShow();
    void acceptMealAndTime();
    void cancelPick();
    void showHelp();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Private: the tests find them by object name.
    QLabel* instructionsLabel;
    QLabel* forLabel;    // "For:"
    QLabel* dayLabel;    // the day's person
    QLabel* addingLabel; // "Adding this food:"
    QLabel* foodLabel;   // what is being added
    QLabel* mealCaption; // "Pick Meal Name here"
    QComboBox* mealBox;
    QLabel* timeCaption; // "Set Time here"
    QTimeEdit* timeEdit;
    QPushButton* okButton;     // "&OK"
    QPushButton* cancelButton; // "&Cancel"
    QPushButton* helpButton;   // "&Help"
    pelmo::ui::WindowState* placement;

    DataModule& data_;
    const pelmo::common::MealDayHost* mainWindow_;
    pelmo::common::MealSource source_ = pelmo::common::MealSource::FoodDB;
    void setTimeFormat(bool use24Hour, bool showSeconds);
    const pelmo::common::QuickRecalcPanel* panelFor(pelmo::common::MealSource source) const;
};
