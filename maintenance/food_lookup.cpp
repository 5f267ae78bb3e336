/*
 * Reads one table (foods, favorites or recipe headers) in a single streamed pass and indexes it by
 * case-folded name and by food code, within a release and, for favorites, also across releases.
 * For each row it works out which keys it would be the first holder of, comparing owner and then
 * name. Rows arrive in Key order, so on a tie the holder already stored keeps the key. Only rows
 * that win a key are copied into foods_, and the two hashes map keys to indexes in foods_, which
 * byName and byCode look up.
 */
#include "maintenance/food_lookup.h"

#include "platform/db/filter.h"
#include "platform/db/query.h"
#include "schema/columns.h"

#include <limits>

namespace pelmo::maintenance {

namespace {

// Any release: a release is never empty, and no Source holds this character.
const QString AnyRelease = QStringLiteral("\x01");

// The NUL separates release from name, so "ab" with "c" and "a" with "bc" give different keys;
// e.g. release "R" and food "Apple" give "R", NUL, "apple".
QString nameKey(const QString& release, const QString& food) {
    return release + QChar(0) + food.toCaseFolded();
}

struct Design {
    const char* table;
    const char* nameColumn;
    const char* ownerColumn; // compared before the name in the table's order; none: nullptr
    bool bySource;           // found within its release (else by name alone)
    bool anyRelease;         // also found whatever its release
};

// Foods are keyed by their Source only, favorites by Source and also by AnyRelease, and recipes by
// AnyRelease alone because bySource is false.
Design design(FoodLookup::Rows rows) {
    switch (rows) {
    case FoodLookup::Rows::Foods: return {"canusda", "Food", nullptr, true, false};
    case FoodLookup::Rows::Favorites: return {"favorites", "Food", "Person", true, true};
    case FoodLookup::Rows::Recipes: return {"Recipe", "Recipe_Name", nullptr, false, true};
    }
    return {};
}

// Gives -1 when no column name is given or the table lacks the column; text and value below then
// return a null result for it.
int columnOf(const db::DataSet& table, const char* name) {
    const db::Field* field = name ? table.findField(QString::fromLatin1(name)) : nullptr;
    return field ? field->index() : -1;
}

} // namespace

FoodLookup::FoodLookup(db::Connection& connection, Rows rows) {
    const Design d = design(rows);
    // Read in the table's own order, which costs no sort of its wide rows; "first in the table's
    // order" is then the row whose order values compare first as the table's order compares them,
    // the earlier key among equal ones.
    db::Query table(connection, QStringLiteral("UpgradeRows"));
    table.setSql({QStringLiteral("select * from %1 order by Key").arg(QString::fromLatin1(d.table))});
    // The indexes are filled on the first row, with first < 0 marking that no row has come yet; if
    // the table is empty they stay -1 and nothing is stored.
    int group = -1, code = -1, name = -1, source = -1, grams = -1, servings = -1, owner = -1, first = -1;
    std::vector<std::pair<QString, QString>> order; // of foods_: owner and name
    // Tests whether a row is strictly earlier by owner, then by name, through db::compareText.
    // Equal rows return false, so the holder already stored, which has the lower Key, keeps the
    // key.
    const auto earlier = [&order](const std::pair<QString, QString>& row, int than) {
        const auto& other = order[size_t(than)];
        const int byOwner = db::compareText(row.first, other.first, false);
        return byOwner < 0 || (byOwner == 0 && db::compareText(row.second, other.second, false) < 0);
    };
    const auto text = [](const db::StoredRow& row, int column) {
        return column < 0 ? QString() : row.variant(column).toString();
    };
    const auto value = [](const db::StoredRow& row, int column) {
        return column < 0 ? QVariant() : row.variant(column);
    };
    table.streamRows([&](const db::StoredRow& row) {
        if (first < 0) {
            group = columnOf(table, "Food_Group");
            code = columnOf(table, "Food_Code");
            name = columnOf(table, d.nameColumn);
            source = columnOf(table, "Source");
            grams = columnOf(table, "Grams_g");
            servings = columnOf(table, "Servings");
            owner = columnOf(table, d.ownerColumn);
            // columns_ and each Food's nutrients take the columns from Protein_g to the last one.
            first = table.fieldByName(col::Protein_g).index();
            for (int c = first; c < table.fieldCount(); ++c)
                columns_ << table.field(c).name();
            byName_.reserve(8192);
            byCode_.reserve(8192);
        }
        ++count_;
        const QString release = d.bySource ? text(row, source) : AnyRelease;
        const std::pair<QString, QString> place{text(row, owner), text(row, name)};
        const QVariant codeValue = value(row, code);
        // The keys this row would be found by, and which of them it is the first for.
        const bool alsoAny = d.bySource && d.anyRelease;
        const QString nameKeys[2] = {nameKey(release, place.second),
                                     alsoAny ? nameKey(AnyRelease, place.second) : QString()};
        const QPair<QString, qint64> codeKeys[2] = {{release, codeValue.toLongLong()},
                                                    {AnyRelease, codeValue.toLongLong()}};
        // keys is 2 only for favorites; codeKeys[1] is always built but read only in that case.
        const int keys = alsoAny ? 2 : 1;
        bool takesName[2] = {false, false}, takesCode[2] = {false, false};
        bool takesAny = false;
        for (int k = 0; k < keys; ++k) {
            const auto named = byName_.constFind(nameKeys[k]);
            takesName[k] = named == byName_.cend() || earlier(place, *named);
            // A null code is never indexed, so such a row can only win name keys.
            if (!codeValue.isNull()) {
                const auto coded = byCode_.constFind(codeKeys[k]);
                takesCode[k] = coded == byCode_.cend() || earlier(place, *coded);
            }
            takesAny = takesAny || takesName[k] || takesCode[k];
        }
        // A row that wins no key is not stored, but it still counts in count_.
        if (!takesAny) return;
        Food entry;
        entry.group = value(row, group);
        entry.code = codeValue;
        entry.name = place.second;
        entry.source = value(row, source);
        entry.grams = value(row, grams);
        entry.servings = value(row, servings);
        entry.nutrients.reserve(size_t(row.columnCount() - first));
        for (int c = first; c < row.columnCount(); ++c) {
            if (row.type(c) == db::FieldType::Float) {
                entry.nutrients.push_back(row.real(c));
                continue;
            }
            const QVariant value = row.variant(c);
            // Non-float columns go through QVariant; a null value becomes NaN rather than 0.
            entry.nutrients.push_back(value.isNull() ? std::numeric_limits<double>::quiet_NaN() : value.toDouble());
        }
        // order grows in step with foods_, so an index held in the hashes also selects that row's
        // owner and name for later comparisons.
        const int at = int(foods_.size());
        foods_.push_back(std::move(entry));
        order.push_back(place);
        for (int k = 0; k < keys; ++k) {
            // insert replaces the earlier holder's index for that key.
            if (takesName[k]) byName_.insert(nameKeys[k], at);
            if (takesCode[k]) byCode_.insert(codeKeys[k], at);
        }
    });
}

const FoodLookup::Food* FoodLookup::byName(const QString& release, const QString& food) const {
    // An empty release asks for the AnyRelease key. Food rows never store one, so for the food
    // table an empty release finds nothing, here and in byCode.
    const auto found = byName_.constFind(nameKey(release.isEmpty() ? AnyRelease : release, food));
    return found == byName_.cend() ? nullptr : &foods_[size_t(*found)];
}

const FoodLookup::Food* FoodLookup::byCode(const QString& release, qint64 code) const {
    const auto found = byCode_.constFind({release.isEmpty() ? AnyRelease : release, code});
    return found == byCode_.cend() ? nullptr : &foods_[size_t(*found)];
}

} // namespace pelmo::maintenance
