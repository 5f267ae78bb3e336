#include "reports/builtin_calcs.h"

#include "nutrition/energy.h"
#include "platform/chart/chart.h"
#include "reports/report_data_module.h"

namespace pelmo::reports {

namespace {

const QColor Red(255, 0, 0);
const QColor Green(0, 128, 0);
const QColor Yellow(255, 255, 0);

} // namespace

double macroEnergy(Macro macro, double grams) {
    switch (macro) {
    case Macro::Protein: return grams * nutrition::ProteinKcalPerGram;
    case Macro::Fat: return grams * nutrition::FatKcalPerGram;
    case Macro::Carbs: return grams * nutrition::CarbsKcalPerGram;
    }
    return 0;
}

std::optional<double> energyPercent(Macro macro, double protein, double fat, double carbs) {
    const std::optional<nutrition::EnergySplit> split = nutrition::energySplit(protein, carbs, fat);
    if (!split) return std::nullopt;
    switch (macro) {
    case Macro::Protein: return split->protein;
    case Macro::Fat: return split->fat;
    case Macro::Carbs: return split->carbs;
    }
    return std::nullopt;
}

Pie energyPie(double protein, double fat, double carbs) {
    return {{{QStringLiteral("Prot Cal"), Red, macroEnergy(Macro::Protein, protein)},
             {QStringLiteral("Carbs Cal"), Green, macroEnergy(Macro::Carbs, carbs)},
             {QStringLiteral("Fats Cal"), Yellow, macroEnergy(Macro::Fat, fat)}}};
}

Pie goalGramsPie(double protein, double fat, double carbs) {
    return {{{QStringLiteral("Carbs g"), Green, carbs},
             {QStringLiteral("Protein g"), Red, protein},
             {QStringLiteral("Fats g"), Yellow, fat}}};
}

Pie goalEnergyPie(double protein, double fat, double carbs) {
    return {{{QStringLiteral("Carbs %"), Green, macroEnergy(Macro::Carbs, carbs)},
             {QStringLiteral("Protein %"), Red, macroEnergy(Macro::Protein, protein)},
             {QStringLiteral("Fats %"), Yellow, macroEnergy(Macro::Fat, fat)}}};
}

void fillPie(chart::Chart& chart, const Pie& pie) {
    if (chart.seriesCount() == 0) chart.addSeries(chart::SeriesKind::Pie);
    chart::Series& series = chart.series(0);
    series.clear();
    for (const PieSlice& slice : pie)
        series.add(slice.value, slice.label, slice.colour);
}

std::optional<DayWeight> dayWeight(ReportDataModule& dm, int personKey, const QDate& day) {
    db::Table& weights = dm.Weights_Tbl;
    if (!weights.locate(QStringLiteral("PersonKey;Date"), {personKey, day})) return std::nullopt;
    return DayWeight{weights.fieldByName(QStringLiteral("ActualWeight")).asFloat(),
                     weights.fieldByName(QStringLiteral("Measure")).asString()};
}

std::optional<nutrition::PersonAge> ageOf(const QVariant& birthDate, const QDateTime& now) {
    if (birthDate.isNull()) return std::nullopt;
    const QDateTime birth = birthDate.typeId() == QMetaType::QDate ? birthDate.toDate().startOfDay()
                                                                   : birthDate.toDateTime();
    if (!birth.isValid()) return std::nullopt;
    return nutrition::personAge(birth, now);
}

std::vector<GoalSection> goalSections() {
    // The order the report prints its sections in.
    std::vector<GoalSection> sections{{NutrientGroup::Basic, {}},      {NutrientGroup::Minerals, {}},
                                      {NutrientGroup::AminoAcids, {}}, {NutrientGroup::FattyAcids, {}},
                                      {NutrientGroup::Other, {}},      {NutrientGroup::Vitamins, {}}};
    auto section = [&](NutrientGroup group) -> QStringList& {
        for (GoalSection& s : sections)
            if (s.group == group) return s.columns;
        return sections.front().columns;
    };
    QStringList otherAtEnd;
    for (const NutrientInfo& n : nutrientBlock()) {
        switch (n.id) {
        case Nutrient::Grams_g:        // a food's weight, never a goal
        case Nutrient::Glycemic_Index: // the person row has no such goal
        case Nutrient::Protein_g:
        case Nutrient::Carbohydrates_g:
        case Nutrient::Fat_Total_Lipids_g:
        case Nutrient::Calories_kcal:
            continue;
        // The goals report counts theobromine, a stimulant, among the other nutrients.
        case Nutrient::Theobromine_g: otherAtEnd << QString::fromLatin1(n.name); continue;
        default: section(n.group) << QString::fromLatin1(n.name);
        }
    }
    section(NutrientGroup::Other) << otherAtEnd;
    return sections;
}

} // namespace pelmo::reports
