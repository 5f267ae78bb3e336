#pragma once
#include "schema/nutrients.h"
#include <QByteArray>
#include <QString>
#include <array>
#include <optional>
#include <vector>

// Reading the USDA National Nutrient Database for Standard Reference, Release 28, from its ASCII
// files (each compressed with xz) into one record per food.
namespace pelmo::mkdata {

// A household measure: `amount` of `text` ("cup, chopped") weighs `grams`.
struct Measure {
    double amount = 0;
    QString text;
    double grams = 0;
};

struct Sr28Food {
    int ndb = 0;                    // NDB number
    QString group;                  // the group's description
    QString description;            // the long description
    std::optional<Measure> measure; // the first household measure, if the food has one
    // Per 100 g, in the unit of the program's column; NaN where the release has no value.
    std::array<double, NutrientCount> per100g;
};

// The release number of each nutrient column, with the factor from the release's unit to the
// column's; columns the release does not carry have none.
struct Sr28Nutrient {
    Nutrient column;
    int number;
    double factor = 1.0;
};
const std::vector<Sr28Nutrient>& sr28Nutrients();

// Reads the foods of the release in `folder`, in NDB order. With foodsPerGroup > 0 only that many
// foods of each food group are kept (the first by NDB number). Throws std::runtime_error naming
// the file when one is missing or damaged.
std::vector<Sr28Food> readSr28(const QString& folder, int foodsPerGroup = 0);

// The bytes of an xz file, decompressed.
QByteArray readXz(const QString& path);

} // namespace pelmo::mkdata
