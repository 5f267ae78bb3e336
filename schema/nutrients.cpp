#include "nutrients.h"
#include "platform/db/dataset.h"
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

DerivedNutrients deriveNutrients(const NutrientValue& value) {
    DerivedNutrients derived;
    const auto carbs = value(Nutrient::Carbohydrates_g);
    const auto fibre = value(Nutrient::Fibre_Total_Diet_g);
    if (carbs && fibre) {
        derived.atkinsCarbs = *carbs - *fibre;
        if (const auto gi = value(Nutrient::Glycemic_Index))
            derived.glycemicLoad = (*carbs - *fibre) * *gi / 100.0;
    }
    const auto protein = value(Nutrient::Protein_g);
    const auto phosphorus = value(Nutrient::Phosphorus_mg);
    const auto potassium = value(Nutrient::Potassium_mg);
    const auto magnesium = value(Nutrient::Magnesium_mg);
    const auto calcium = value(Nutrient::Calcium_mg);
    if (protein && phosphorus && potassium && magnesium && calcium)
        derived.potRenalAcidLoad = 0.49 * *protein + 0.037 * *phosphorus - 0.021 * *potassium -
                                   0.026 * *magnesium - 0.013 * *calcium;
    return derived;
}

void applyDerivedNutrients(db::DataSet& dataSet, bool withGlycemicLoad) {
    const DerivedNutrients derived = deriveNutrients([&](Nutrient n) -> std::optional<double> {
        if (n == Nutrient::Glycemic_Index && !withGlycemicLoad) return std::nullopt;
        const db::Field& field = dataSet.fieldByName(nutrientName(n));
        if (field.isNull()) return std::nullopt;
        return field.asFloat();
    });
    auto write = [&](Nutrient n, const std::optional<double>& v) {
        dataSet.fieldByName(nutrientName(n)).setValue(v ? QVariant(*v) : QVariant());
    };
    if (withGlycemicLoad) write(Nutrient::Glycemic_Load, derived.glycemicLoad);
    write(Nutrient::Atkins_Carbs, derived.atkinsCarbs);
    write(Nutrient::Pot_Renal_Acid_Load, derived.potRenalAcidLoad);
}

QString lowerCaseLetters(const QString& text) {
    QString result = text;
    for (QChar& c : result)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
    return result;
}

} // namespace pelmo
