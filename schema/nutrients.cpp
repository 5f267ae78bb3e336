/*
 * Builds the NutrientInfo table at compile time from the PELMO_NUTRIENT_BLOCK list and answers
 * each lookup from it: by enum value, by name ignoring case, and through the fixed list of key
 * nutrients. The name map is built once, on the first call of findNutrient. lowerCaseLetters is a
 * plain text helper that changes ASCII capitals only.
 */
#include "nutrients.h"
#include <QHash>

namespace pelmo {

namespace {

constexpr std::array<NutrientInfo, NutrientCount> makeBlock() {
    std::array<NutrientInfo, NutrientCount> block{};
    int i = 0;
// Each list entry fills the next slot, so slot i holds the nutrient whose enumerator is i and
// whose number is i + 1: Grams_g lands in slot 0 as N1, Protein_g in slot 1 as N2.
#define PELMO_NUTRIENT_INFO(name, group)                                                                     \
    block[size_t(i)] = NutrientInfo{Nutrient::name, #name, NutrientGroup::group, i + 1};                     \
    ++i;
    PELMO_NUTRIENT_BLOCK(PELMO_NUTRIENT_INFO)
#undef PELMO_NUTRIENT_INFO
    return block;
}

constexpr std::array<NutrientInfo, NutrientCount> Block = makeBlock();
// The build fails unless the list filled the last slot and ended with Sucrose_g. A shorter list
// leaves that slot value-initialised, with number 0.
static_assert(Block.back().number == NutrientCount && Block.back().id == Nutrient::Sucrose_g,
              "the nutrient block has 155 columns");

} // namespace

const std::array<NutrientInfo, NutrientCount>& nutrientBlock() {
    return Block;
}

const NutrientInfo& nutrientInfo(Nutrient nutrient) {
    // The enum value is the slot index, and at throws std::out_of_range for a value cast from
    // outside 0 to 154.
    return Block.at(size_t(nutrient));
}

QString nutrientName(Nutrient nutrient) {
    return QString::fromLatin1(nutrientInfo(nutrient).name);
}

std::optional<Nutrient> findNutrient(const QString& name) {
    // Both the stored names and the name looked up go through QString::toLower, so Protein_G and
    // protein_g find the same nutrient.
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

const std::array<Nutrient, 32>& keyNutrients() {
    using N = Nutrient;
    static const std::array<Nutrient, 32> key = {
        N::Protein_g,       N::Carbohydrates_g,    N::Fat_Total_Lipids_g, N::Calories_kcal,
        N::Cholesterol_mg,  N::Fibre_Total_Diet_g, N::Sugars_Total_g,     N::Folate_Dfe_mcg,
        N::Niacin_mg,       N::Riboflavin_mg,      N::Thiamin_mg,         N::Vit_A_rae_mcg,
        N::Vit_B6_mg,       N::Vit_B12_mcg,        N::Vit_C_mg,           N::Vit_D_mcg,
        N::Vit_E_Alpha_Toc_mg, N::Vit_K_mcg,       N::Calcium_mg,         N::Copper_mg,
        N::Iron_mg,         N::Magnesium_mg,       N::Phosphorus_mg,      N::Potassium_mg,
        N::Sodium_mg,       N::Zinc_mg,            N::FA_Mono_Total_g,    N::FA_Poly_Total_g,
        N::FA_Sat_Total_g,  N::FA_Trans_Total_g,   N::Atkins_Carbs,       N::Glycemic_Load,
    };
    return key;
}

QString lowerCaseLetters(const QString& text) {
    QString result = text;
    for (QChar& c : result)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
    return result;
}

} // namespace pelmo
