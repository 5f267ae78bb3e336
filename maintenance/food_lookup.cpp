#include "maintenance/food_lookup.h"

#include "platform/db/filter.h"
#include "platform/db/query.h"
#include "schema/columns.h"

#include <limits>

namespace pelmo::maintenance {

namespace {

QString nameKey(const QString& release, const QString& food) {
    return release + QChar(0) + food.toCaseFolded();
}

} // namespace

FoodLookup::FoodLookup(db::Connection& connection) {
    // Read in the table's own order, which costs no sort of its wide rows; "first in food order" is
    // then the food whose name comes first as the food table's order compares names, the earlier
    // key among equal names.
    db::Query table(connection, QStringLiteral("UpgradeFoods"));
    table.setSql({QStringLiteral("select * from canusda order by Key")});
    int group = -1, code = -1, name = -1, source = -1, grams = -1, first = -1;
    std::vector<QString> names; // of foods_, as the order compares them
    const auto earlier = [&names](const QString& food, int than) {
        return db::compareText(food, names[size_t(than)], false) < 0;
    };
    table.streamRows([&](const db::StoredRow& row) {
        if (first < 0) {
            byName_.reserve(8192);
            byCode_.reserve(8192);
            group = table.fieldByName(col::Food_Group).index();
            code = table.fieldByName(col::Food_Code).index();
            name = table.fieldByName(col::Food).index();
            source = table.fieldByName(col::Source).index();
            grams = table.fieldByName(col::Grams_g).index();
            first = table.fieldByName(col::Protein_g).index();
            for (int c = first; c < table.fieldCount(); ++c)
                columns_ << table.field(c).name();
        }
        ++count_;
        const QString release = row.variant(source).toString();
        const QString food = row.variant(name).toString();
        const QString nameWanted = nameKey(release, food);
        const QVariant codeValue = row.variant(code);
        const QPair<QString, qint64> codeWanted{release, codeValue.toLongLong()};
        const auto namedAt = byName_.constFind(nameWanted);
        const bool takesName = namedAt == byName_.cend() || earlier(food, *namedAt);
        bool takesCode = false;
        if (!codeValue.isNull()) {
            const auto codedAt = byCode_.constFind(codeWanted);
            takesCode = codedAt == byCode_.cend() || earlier(food, *codedAt);
        }
        if (!takesName && !takesCode) return;
        Food entry;
        entry.group = row.variant(group);
        entry.code = codeValue;
        entry.name = food;
        entry.source = row.variant(source);
        entry.grams = row.variant(grams);
        entry.nutrients.reserve(size_t(row.columnCount() - first));
        for (int c = first; c < row.columnCount(); ++c) {
            const db::StoredValue value = row.value(c);
            if (value.null)
                entry.nutrients.push_back(std::numeric_limits<double>::quiet_NaN());
            else
                entry.nutrients.push_back(row.type(c) == db::FieldType::Float ? value.real : row.variant(c).toDouble());
        }
        const int at = int(foods_.size());
        foods_.push_back(std::move(entry));
        names.push_back(food);
        if (takesName) byName_.insert(nameWanted, at);
        if (takesCode) byCode_.insert(codeWanted, at);
    });
}

const FoodLookup::Food* FoodLookup::byName(const QString& release, const QString& food) const {
    const auto found = byName_.constFind(nameKey(release, food));
    return found == byName_.cend() ? nullptr : &foods_[size_t(*found)];
}

const FoodLookup::Food* FoodLookup::byCode(const QString& release, qint64 code) const {
    const auto found = byCode_.constFind({release, code});
    return found == byCode_.cend() ? nullptr : &foods_[size_t(*found)];
}

} // namespace pelmo::maintenance
