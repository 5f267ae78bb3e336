#include "testsupport/shipped_foods.h"

#include "schema/nutrients.h"
#include "tools/mkdata/data_folder.h"
#include "tools/mkdata/sr28.h"

#include <QDir>
#include <algorithm>
#include <set>

namespace pelmo::test {

namespace {

struct ShippedTexts {
    QStringList names, units;
};

// Longest first; of equal length, in the order of the text, so that a test sees the same rows
// every run.
QStringList longestFirst(std::set<QString> texts) {
    QStringList sorted(texts.begin(), texts.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return sorted;
}

// Read once: the release is read as the data folder's builder reads it, and its texts stored as
// the builder stores them.
const ShippedTexts& shippedTexts() {
    static const ShippedTexts texts = [] {
        std::set<QString> names, units;
        const QString release = QDir(mkdata::defaultReferenceFolder()).filePath(QStringLiteral("usda-sr28"));
        for (const mkdata::Sr28Food& food : mkdata::readSr28(release)) {
            names.insert(lowerCaseLetters(food.description));
            units.insert(lowerCaseLetters(food.measure ? food.measure->text : QStringLiteral("grams")));
        }
        return ShippedTexts{longestFirst(std::move(names)), longestFirst(std::move(units))};
    }();
    return texts;
}

} // namespace

QStringList longestFoodNames(int count) {
    return shippedTexts().names.mid(0, count);
}

QStringList longestFoodUnits(int count) {
    return shippedTexts().units.mid(0, count);
}

} // namespace pelmo::test
