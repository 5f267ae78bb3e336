/*
 * Counts matching favorites rows with one SQL query on the data module's connection; a non-zero
 * count means the food is already there.
 */
#include "common/favorite_duplicates.h"

#include "datamodule/datamodule.h"
#include "platform/db/query.h"

namespace pelmo::favorites {

bool hasFavorite(DataModule& data, const QString& person, const QString& food, const QString& unit,
                 double amount) {
    db::Query same(data.connection);
    // SQLite folds ASCII letters under nocase, and person names are ASCII.
    same.setSql({QStringLiteral("select count(*) as N from favorites"),
                 QStringLiteral("where Person = :person collate nocase and Food = :food and Unit = :unit "
                                "and Amount = :amount")});
    same.setParam(QStringLiteral("person"), person);
    same.setParam(QStringLiteral("food"), food);
    same.setParam(QStringLiteral("unit"), unit);
    same.setParam(QStringLiteral("amount"), amount);
    same.open();
    // Only Person is case-folded. Food and Unit compare exactly, and Amount by SQL equality with
    // the bound double.
    return same.field(0).asInteger() > 0;
}

} // namespace pelmo::favorites
