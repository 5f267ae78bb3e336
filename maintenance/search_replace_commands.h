#pragma once
// What Search and Replace does to the stored food rows, apart from its window: the statements of
// its queries and the replace run. Tests run it without showing the window.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class DataModule;

namespace pelmo::maintenance {

// The three tables whose rows can be searched and replaced.
enum class SearchTable { Meals, Favorites, Ingredients };

enum class ReplaceOption {
    ReplaceAmount,      // the replacement's own amount and gram weight
    MaintainGramWeight, // the replacement scaled to the target's gram weight
};

// The statements, as lines whose second line the window replaces. Table names come from this fixed
// list; the food name and the key reach SQLite only as the parameters ":name" and ":key".
QStringList foodListSql(SearchTable table); // the distinct lower-case food names, for the picker
QStringList matchSql(SearchTable table);    // every row whose food, in lower case, is :name
QStringList updateSql(SearchTable table);   // the one row whose key is :key
QString keyColumn(SearchTable table);       // Key_Autoinc for meals, Key for the other two

// What the run tells the windows that show the changed rows.
struct ReplaceRefresh {
    // After the Favorites table re-read: the Favorites window's person filter and panel again.
    std::function<void()> favoritesReread;
    // How many of the keys are done: before each key, and once with all of them when every row is
    // written (before the tables re-read).
    std::function<void(int done)> progress;
};

// Overwrites the rows of `table` with these keys, in this order, by the replacement row (dxSandR),
// through one-row queries that run none of the table events: the food's identity, Glycemic_Index
// and the nutrients as the replacement has them ("Replace Amount"), or scaled to each target's gram
// weight, which the target keeps ("Maintain gram weight"); then the derived columns of each row.
// Before anything is written the replacement is checked: its Food_Code must be empty or a whole
// number, and under "Maintain gram weight" it needs a gram weight; a refusal is said and nothing
// is written (-1). A row that cannot be read or posted is said ("Could not post to UpdateQuery.
// No change was performed") and left as it was; a row deleted since the search is skipped. Then the
// data module's copy of the table re-reads: for meals the day totals and meal chart once, for
// favorites the Favorites window (refresh), for ingredients the totals of every recipe touched,
// the chest's current recipe staying current. Returns the number of rows replaced.
int replaceRows(DataModule& dm, SearchTable table, const QVariantList& keys, ReplaceOption option,
                const ReplaceRefresh& refresh = {});

} // namespace pelmo::maintenance
