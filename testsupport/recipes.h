#pragma once
// The recipes many tests start from: a recipe header and the ingredients of the current recipe.
#include "datamodule/datamodule.h"

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace pelmo::test {

using ColumnValues = std::vector<std::pair<QString, QVariant>>;

// A recipe of this name with the other header columns given, posted; the recipe is the current row.
// Its key.
inline qint64 addRecipe(DataModule& data, const QString& name, const ColumnValues& values = {}) {
    data.Recipe.insert();
    data.Recipe.setValue(QStringLiteral("Recipe_Name"), name);
    for (const auto& [column, value] : values)
        data.Recipe.setValue(column, value);
    data.Recipe.post();
    return data.Recipe.value(QStringLiteral("Key")).toLongLong();
}

// An ingredient of the current recipe with the other columns given, posted.
inline void addIngredient(DataModule& data, const QString& food, const ColumnValues& values = {}) {
    data.RecipeDet.insert();
    data.RecipeDet.setValue(QStringLiteral("Food"), food);
    for (const auto& [column, value] : values)
        data.RecipeDet.setValue(column, value);
    data.RecipeDet.post();
}

} // namespace pelmo::test
