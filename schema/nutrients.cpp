#include "nutrients.h"
#include <QHash>

namespace pelmo {

namespace {

constexpr std::array<NutrientInfo, NutrientCount> makeBlock() {
    std::array<NutrientInfo, NutrientCount> block{};
    int i = 0;
#define PELMO_NUTRIENT_INFO(name, group)                                                                     \
    block[size_t(i)] = NutrientInfo{Nutrient::name, #name, NutrientGroup::group, i + 1};                     \
    ++i;
    PELMO_NUTRIENT_BLOCK(PELMO_NUTRIENT_INFO)
#undef PELMO_NUTRIENT_INFO
    return block;
}

constexpr std::array<NutrientInfo, NutrientCount> Block = makeBlock();
static_assert(Block.back().number == NutrientCount && Block.back().id == Nutrient::Sucrose_g,
              "the nutrient block has 155 columns");

} // namespace

const std::array<NutrientInfo, NutrientCount>& nutrientBlock() {
    return Block;
}

const NutrientInfo& nutrientInfo(Nutrient nutrient) {
    return Block.at(size_t(nutrient));
}

QString nutrientName(Nutrient nutrient) {
    return QString::fromLatin1(nutrientInfo(nutrient).name);
}

std::optional<Nutrient> findNutrient(const QString& name) {
    static const QHash<QString, Nutrient> byName = [] {
        QHash<QString, Nutrient> map;
        for (const NutrientInfo& info : Block)
            map.insert(QString::fromLatin1(info.name).toLower(), info.id);
        return map;
    }();
    auto it = byName.constFind(name.toLower());
    if (it == byName.constEnd()) return std::nullopt;
    return *it;
}

QString lowerCaseLetters(const QString& text) {
    QString result = text;
    for (QChar& c : result)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
    return result;
}

} // namespace pelmo
