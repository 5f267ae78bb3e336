#pragma once
// The food table as the data upgrade finds foods in it: read once per run, each food found by its
// release and its name ignoring case, or by its release and its food code, the first in food order
// winning. The Food Database window's query is not used: its category, grid filter and sort would
// hide foods.
#include <QHash>
#include <QString>
#include <QVariant>
#include <vector>

namespace db {
class Connection;
}

namespace pelmo::maintenance {

class FoodLookup {
public:
    // What a run copies of a food.
    struct Food {
        QVariant group, code, name, source;
        QVariant grams;
        // The columns from Protein_g to the last, in the order of `columns()`; NaN for null.
        std::vector<double> nutrients;
    };

    // Reads the food table of the connection's data folder. Throws db::Error when it cannot.
    explicit FoodLookup(db::Connection& connection);

    // The first food of the release (a Source as the food table holds it) named `food` in any case.
    const Food* byName(const QString& release, const QString& food) const;
    const Food* byCode(const QString& release, qint64 code) const;

    // The foods the table holds.
    int count() const { return count_; }
    // The names of the columns copied from Protein_g to the last, as the food table has them.
    const QStringList& columns() const { return columns_; }

private:
    std::vector<Food> foods_;
    QHash<QString, int> byName_;
    QHash<QPair<QString, qint64>, int> byCode_;
    QStringList columns_;
    int count_ = 0;
};

} // namespace pelmo::maintenance
