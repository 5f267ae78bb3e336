#pragma once
// The rows a data upgrade copies from, as it finds them: the food table's foods, the favorites or the
// recipe headers, each read once per run. A food is found by its release (a Source as the table holds
// it) and its name ignoring case, or by its release and its food code, the first in the table's
// order winning: foods in food order, favorites in person-then-food order, recipes in name order.
// The Food Database window's query is not used: its category, grid filter and sort would hide foods.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace db {
class Connection;
}

namespace pelmo::maintenance {

class FoodLookup {
public:
    enum class Rows { Foods, Favorites, Recipes };

    // What a run copies of a row.
    struct Food {
        QVariant group, code, name, source;
        QVariant grams;
        QVariant servings; // recipes only
        // The columns from Protein_g to the last, in the order of `columns()`; NaN for null.
        std::vector<double> nutrients;
    };

    // Reads the rows of the connection's data folder. Throws db::Error when it cannot.
    FoodLookup(db::Connection& connection, Rows rows);

    // The first row of the release named `food` in any case; an empty release: of any release.
    const Food* byName(const QString& release, const QString& food) const;
    const Food* byCode(const QString& release, qint64 code) const;

    // The rows the table holds.
    int count() const { return count_; }
    // The names of the columns copied from Protein_g to the last, as the table has them.
    const QStringList& columns() const { return columns_; }

private:
    std::vector<Food> foods_;
    QHash<QString, int> byName_;
    QHash<QPair<QString, qint64>, int> byCode_;
    QStringList columns_;
    int count_ = 0;
};

} // namespace pelmo::maintenance
