// The food editors: the current food of the Food Database window ("Add or Edit a Food in the Food
// Database") or the current favorite of the Favorites window ("Add or Edit a Food in the Favorites
// Food Database"), column by column, with new rows made by the navigator's "+". One class serves
// both, set by its kind; each is made for one opening and freed when it closes.
#pragma once
#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class FoodDatabaseWindow;
class FavoritesWindow;
class DataModule;
class DailyValueFoodEditor;
class DailyValuePlanEditor;

namespace grid {
class Navigator;
}
namespace pelmo::ui {
class WindowState;
}

namespace pelmo::foods {

class FoodEditorPages;

enum class FoodEditorKind {
    FoodDatabase, // the food table's current row
    Favorites,    // the Favorites window's current row
};

class FoodEditor : public QDialog {
    Q_OBJECT
public:
    FoodEditor(DataModule& data, FoodEditorKind kind, QWidget* owner);

    FoodEditorKind kind() const { return kind_; }

    void prepareToShow();
    // Settles a pending edit of the table with the user's answer.
    void finishClosing();
    void showHelp();       // "&Help"
    void openDailyValueEditor(); // "&Percent Daily Value Editor"
    void openDailyValuePlans();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    // Private: the tests find them by the object names set where they are made, which differ between
    // the food database's editor and the favorites'.
    QLabel* currentFoodCaption; // "Current Food:"
    QLabel* currentFood; // the current row's food name
    QLabel* addFoodHint; // how to add a food
    grid::Navigator* navigator;
    QPushButton* helpButton;             // "&Help"
    QPushButton* closeButton;            // "&Close"
    QPushButton* dailyValueEditorButton; // "&Percent Daily Value Editor"
    FoodEditorPages* pages;
    pelmo::ui::WindowState* placement;
    // The favorites editor's "Whose Favorites?" caption and the row's person; nullptr in the other.
    QLabel* whoseLabel = nullptr;
    QLabel* personLabel = nullptr;

    // The table asked about in the questions: "canusda Food Database" or "Favorites Food Database".
    QString tableWording() const;

    DataModule& data_;
    FoodEditorKind kind_;
    // The % daily value windows opened from this editor, while they are open: asked again, the open one
    // stays the only one.
    QPointer<DailyValueFoodEditor> dailyValueEditor_;
    QPointer<DailyValuePlanEditor> plansEditor_;
};

} // namespace pelmo::foods

// The food database's editor.
class FoodDatabaseEditor : public pelmo::foods::FoodEditor {
    Q_OBJECT
public:
    explicit FoodDatabaseEditor(DataModule& data, QWidget* owner = nullptr);
};

// The favorites' editor.
class FavoriteFoodEditor : public pelmo::foods::FoodEditor {
    Q_OBJECT
public:
    explicit FavoriteFoodEditor(DataModule& data, QWidget* owner = nullptr);
};

namespace pelmo::foods {

// "&New or Edit Food " of the Food Database window: the editor, shown modally above `owner` and
// freed when it closes.
void editFoodDatabase(DataModule& data, FoodDatabaseWindow& owner);
// "&New or Edit Food" of the Favorites window.
void editFavoriteFood(DataModule& data, FavoritesWindow& owner);

} // namespace pelmo::foods
