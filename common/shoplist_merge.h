#pragma once
// Adding a food to a shopping list: the one rule that the main window, the Food Database and the
// Favorites window share. A list holds one row per food; adding a food that is already on the list
// grows that row by the added gram weight instead of adding a second row.
#include "platform/db/dataset.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace db {
class Table;
}

namespace pelmo::shoplist {

// The list that the combined-list commands add to (ShopList.Person of its rows).
inline const QString CombinedList = QStringLiteral("Combined List");

struct Addition {
    QString list; // ShopList.Person: a person's name or CombinedList
    QString food;
    // A new row's amount and unit; a merged row keeps its own unit.
    QVariant amount;
    QString unit;
    // The gram weight the food brings. None when the food has no gram weight: a new row then has no
    // Grams and a merged row keeps its own.
    std::optional<double> grams;
    // The person a new row of a person's list belongs to (PersonDB.Key), so that a rename by key
    // finds it; none for the shared lists, or to leave it to the table's insert event.
    std::optional<QVariant> personKey = {};
};

struct Result {
    enum class Outcome {
        Added,       // a new row
        Merged,      // the list's row of that food grew
        Refused,     // that row has no gram weight to scale its amount by; said, nothing changed
        MergeFailed, // the merged row could not be posted; said and cancelled
        AddFailed,   // the new row could not be posted; the table's post-error event said so
    };
    Outcome outcome = Outcome::AddFailed;
    // The list row after the add.
    QVariant amount;
    QString unit;
    // The database's reason when a post failed.
    QString error;

    bool posted() const { return outcome == Outcome::Added || outcome == Outcome::Merged; }
};

// Adds the food to the list. The first row of that list with the same food (exact, letter case
// included; the unit is not compared) is merged: with G its Grams and g the added grams,
// Amount := Amount x (G + g) / G and Grams := G + g, so the row keeps its unit. A row whose Grams is
// empty or 0 gives no such ratio and the add is refused. Without such a row a new row is inserted
// and posted. Any range on ShopList is cancelled first and its controls are held for the length of
// the add; `refresh` re-reads the table before the search. ShopList is left on the list's row.
Result addToShoppingList(db::Table& shopList, const Addition& addition, bool refresh);

// Many additions to the list ShopList shows, as one pass: the caller's range stays (the list's rows
// must be among those shown) and the controls are held until the pass ends. The items are gathered
// and finish() writes each row of the list once, as it would stand after every item in turn (rows
// the list holds twice for a food take their items one by one); an item refused for want of a gram
// weight is noted rather than said, to be said once at the end.
class MergePass {
public:
    explicit MergePass(db::Table& shopList);
    void add(const Addition& addition);
    // Writes what the items gathered; call it before reading the list.
    void finish();
    // The foods refused, once each time they were; and the one message that names them ("" for none).
    const QStringList& refused() const { return refused_; }
    QString refusedMessage() const;

private:
    // A food of the list as the pass sees it.
    struct Row {
        db::DataSet::Bookmark stored = db::DataSet::NoBookmark; // none: a new row, `added`
        bool several = false; // the list holds more than one row of the food
        bool grows = false;   // it has a gram weight to grow by
        bool pending = false; // there is something to write
        double gramsAdded = 0;
        Addition added;
    };
    void readList(const QString& list);

    db::Table& shopList_;
    db::ControlsGuard still_;
    QStringList refused_;
    std::optional<QString> list_;
    QHash<QString, Row> rows_;
    QStringList order_; // the rows to write, in the order their first item came
};

// The note that follows a successful add: the food, where it went ("Bob's Shopping List"), and what
// the list now holds of it.
QString addedMessage(const QString& food, const QString& where, const Result& result);

// Where a single add went as the meal day's and the recipe chest's notes name it: "<list>'s
// Shopping List" or "the Combined List Shopping List", with a full stop (and "List's" for the
// combined list) when the food was merged into a row the list had.
QString addedWhere(const QString& list, bool combined, const Result& result);

} // namespace pelmo::shoplist
