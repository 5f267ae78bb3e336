#include "maintenance/food_lookup.h"

#include "platform/db/query.h"
#include "schema/columns.h"

namespace pelmo::maintenance {

namespace {

QString nameKey(const QString& release, const QString& food) {
    return release + QChar(0) + food.toCaseFolded();
}

} // namespace

FoodLookup::FoodLookup(db::Connection& connection) {
    db::Query table(connection, QStringLiteral("UpgradeFoods"));
    table.setSql({QStringLiteral("select * from canusda order by Food, Key")});
    int group = -1, code = -1, name = -1, source = -1, grams = -1, first = -1;
    table.streamRows([&](const db::StoredRow& row) {
        if (first < 0) {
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
        const QString nameWanted = nameKey(release, row.variant(name).toString());
        const QVariant codeValue = row.variant(code);
        const QPair<QString, qint64> codeWanted{release, codeValue.toLongLong()};
        const bool newName = !byName_.contains(nameWanted);
        const bool newCode = !codeValue.isNull() && !byCode_.contains(codeWanted);
        if (!newName && !newCode) return;
        Food food;
        food.group = row.variant(group);
        food.code = codeValue;
        food.name = row.variant(name);
        food.source = row.variant(source);
        food.grams = row.variant(grams);
        food.nutrients.reserve(size_t(row.columnCount() - first));
        for (int c = first; c < row.columnCount(); ++c)
            food.nutrients.push_back(row.variant(c));
        const int at = int(foods_.size());
        foods_.push_back(std::move(food));
        if (newName) byName_.insert(nameWanted, at);
        if (newCode) byCode_.insert(codeWanted, at);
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
