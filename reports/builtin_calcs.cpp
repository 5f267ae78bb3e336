/*
 * Computes what the built-in reports print beyond stored values: macronutrient energy and its
 * percentage split, three-slice pies written into a chart's first series, a person's weight on a
 * day, the goal columns grouped into report sections, and the personal calculations. Most
 * functions are pure, but dayWeight moves the current row of the module's Weights_Tbl.
 * personalCalcs first checks that the newest weight and measurement rows hold every value it
 * needs. Only then does it fill BMI, BMR, body fat, waist-to-hip and activity-based daily energy,
 * leaving any result that is unavailable or non-finite as none.
 */
#include "reports/builtin_calcs.h"

#include "nutrition/energy.h"
#include "platform/chart/chart.h"
#include "reports/report_data_module.h"

#include <cmath>

namespace pelmo::reports {

namespace {

// Slice colours: protein red, carbohydrate green, fat yellow, the same in every pie below.
const QColor Red(255, 0, 0);
const QColor Green(0, 128, 0);
const QColor Yellow(255, 255, 0);

} // namespace

// Grams times the per-gram energy constant of the macronutrient; the trailing return of 0 only
// covers a value outside the three enum cases.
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
    // A split of none, which per the header means the three add up to no energy, passes through as
    // none and prints blank.
    if (!split) return std::nullopt;
    switch (macro) {
    case Macro::Protein: return split->protein;
    case Macro::Fat: return split->fat;
    case Macro::Carbs: return split->carbs;
    }
    return std::nullopt;
}

Pie energyPie(double protein, double fat, double carbs) {
    // Slice values are kilocalories from macroEnergy, in the order protein, carbohydrate, fat.
    return {{{QStringLiteral("Prot Cal"), Red, macroEnergy(Macro::Protein, protein)},
             {QStringLiteral("Carbs Cal"), Green, macroEnergy(Macro::Carbs, carbs)},
             {QStringLiteral("Fats Cal"), Yellow, macroEnergy(Macro::Fat, fat)}}};
}

Pie goalGramsPie(double protein, double fat, double carbs) {
    // Values are the goal grams as given, unconverted, in the slice order carbohydrate, protein,
    // fat that goalEnergyPie also uses.
    return {{{QStringLiteral("Carbs g"), Green, carbs},
             {QStringLiteral("Protein g"), Red, protein},
             {QStringLiteral("Fats g"), Yellow, fat}}};
}

Pie goalEnergyPie(double protein, double fat, double carbs) {
    // Same order and colours as goalGramsPie, but each value is converted to kilocalories, so the
    // two goal pies differ only by the per-gram energy weights.
    return {{{QStringLiteral("Carbs %"), Green, macroEnergy(Macro::Carbs, carbs)},
             {QStringLiteral("Protein %"), Red, macroEnergy(Macro::Protein, protein)},
             {QStringLiteral("Fats %"), Yellow, macroEnergy(Macro::Fat, fat)}}};
}

void fillPie(chart::Chart& chart, const Pie& pie) {
    // Only the first series is used: a chart without one gets a pie series, and an existing series
    // 0 is reused as it is.
    if (chart.seriesCount() == 0) chart.addSeries(chart::SeriesKind::Pie);
    chart::Series& series = chart.series(0);
    // Cleared before adding so that printing the same chart again for the next group does not pile
    // up slices.
    series.clear();
    for (const PieSlice& slice : pie)
        series.add(slice.value, slice.label, slice.colour);
}

std::optional<DayWeight> dayWeight(ReportDataModule& dm, int personKey, const QDate& day) {
    db::Table& weights = dm.Weights_Tbl;
    // Locates on the composite key of person and date; on success the cursor rests on that row,
    // which the two field reads below rely on.
    if (!weights.locate(QStringLiteral("PersonKey;Date"), {personKey, day})) return std::nullopt;
    return DayWeight{weights.fieldByName(QStringLiteral("ActualWeight")).asFloat(),
                     weights.fieldByName(QStringLiteral("Measure")).asString()};
}

namespace {

// The stored birth date as a moment; invalid when there is none.
QDateTime birthMoment(const QVariant& birthDate) {
    if (birthDate.isNull()) return {};
    // A date-only value is taken at the start of that day; anything else is read as a date-time.
    return birthDate.typeId() == QMetaType::QDate ? birthDate.toDate().startOfDay() : birthDate.toDateTime();
}

} // namespace

std::optional<nutrition::PersonAge> ageOf(const QVariant& birthDate, const QDateTime& now) {
    const QDateTime birth = birthMoment(birthDate);
    if (!birth.isValid()) return std::nullopt;
    return nutrition::personAge(birth, now);
}

std::vector<GoalSection> goalSections() {
    // The order the report prints its sections in.
    std::vector<GoalSection> sections{{NutrientGroup::Basic, {}},      {NutrientGroup::Minerals, {}},
                                      {NutrientGroup::AminoAcids, {}}, {NutrientGroup::FattyAcids, {}},
                                      {NutrientGroup::Other, {}},      {NutrientGroup::Vitamins, {}}};
    // Returns the matching section's list by reference so appends land in sections; a group not
    // among the six falls back to the first, Basic, section.
    auto section = [&](NutrientGroup group) -> QStringList& {
        for (GoalSection& s : sections)
            if (s.group == group) return s.columns;
        return sections.front().columns;
    };
    // Theobromine is held back and appended after the loop, so it ends the Other section wherever
    // it sits in the block.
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

double activityHours(const QVariant& minutes) {
    // Minutes to hours, e.g. 90 stored minutes give 1.5; a null value counts as zero hours.
    return minutes.isNull() ? 0 : minutes.toDouble() / 60;
}

namespace {

// A stored number that is present and not zero.
std::optional<double> given(const QVariant& value) {
    if (value.isNull()) return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Null, non-numeric and zero all count as not given, so a measurement stored as 0 blocks the
    // calculations just like a missing one.
    if (!ok || number == 0) return std::nullopt;
    return number;
}

std::optional<double> finite(double value) {
    // Infinity and NaN, e.g. from dividing by a zero value or a logarithm of a non-positive
    // number, become none and print blank.
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// MET of sleeping, then of the five activity levels.
constexpr std::array<double, 6> Mets{0.9, 1, 1.8, 5, 8, 10};

} // namespace

PersonalResults personalCalcs(const PersonFacts& person, const std::optional<WeightFacts>& weight,
                              const std::optional<MeasurementFacts>& measurements, const QDateTime& today) {
    using namespace nutrition;
    PersonalResults r;
    // Sums the six periods into totalHours, e.g. 480 sleeping minutes and 60 light minutes give 8
    // + 1 = 9 hours.
    for (size_t i = 0; i < 6; ++i) {
        r.hours[i] = activityHours(person.minutes[i]);
        r.totalHours += r.hours[i];
    }
    const std::optional<PersonAge> age = ageOf(person.birthDate, today);
    // The age text is set before the data check, so it is filled even when the rest ends in
    // errors.
    if (age) r.ageText = QStringLiteral("%1 yrs %2 mths").arg(age->years).arg(age->months);

    // Checked on the very rows the results come from, so that an old complete row cannot let a
    // newest incomplete one through, nor an old incomplete one block a complete newest one.
    const std::optional<double> w = weight ? given(weight->actualWeight) : std::nullopt;
    // An absent measurement row becomes all-null facts, so every given() below is none and the
    // check fails.
    const MeasurementFacts m = measurements.value_or(MeasurementFacts{});
    const std::optional<double> h = given(m.height), la = given(m.lowerAbdomen), neck = given(m.neck),
                                waist = given(m.waist), hips = given(m.buttocks), wrist = given(m.rightWrist);
    // Any one missing value, the age included, returns early with the three error lines and
    // detailVisible false, leaving every computed result none.
    if (!measurements || !w || !h || !la || !neck || !waist || !hips || !wrist || !age) {
        r.errors = {QStringLiteral("ERROR: Some of the personal data is missing or invalid (zero?)."),
                    QStringLiteral("It is not possible to perform these calculations for this person or meal plan.  "),
                    QStringLiteral("Please enter Age, Weight and measurements if this is for a person, and try again. ")};
        return r;
    }
    r.detailVisible = true;
    // The weight as its row holds it (given above), read from the row: the optimiser cannot follow
    // `w`'s value past the check above and would take it for unset.
    const double weightValue = weight->actualWeight.toDouble();

    // The activity energies use the weight row's own unit: a measure of pounds, in any case, is
    // converted to kilograms, and anything else is taken as kilograms.
    const double energyKg =
        weight->measure.toLower() == QLatin1String("pounds") ? poundsToKilograms(weightValue) : weightValue;
    double total = 0;
    for (size_t i = 0; i < 6; ++i) {
        const double minutes = person.minutes[i].isNull() ? 0 : person.minutes[i].toDouble();
        // Uses the raw minutes rather than the hours above; each period's MET comes from Mets at
        // the same index, sleeping first.
        r.activityEnergy[i] = metsCalories(minutes, energyKg, Mets[i]);
        total += *r.activityEnergy[i];
    }
    r.totalEnergy = total;

    // From here the person's own units rule; the weight row's measure plays no part.
    const bool english = person.preferredMeasure == QLatin1String("English");
    const bool male = person.sex == QLatin1String("Male");
    r.massUnit = english ? QStringLiteral(" lbs") : QStringLiteral(" kgs");
    const auto inches = [english](double v) { return english ? v : centimetresToInches(v); };
    const auto cm = [english](double v) { return english ? inchesToCentimetres(v) : v; };
    // kg and lbs hold the same stored weight in both units, converted according to the person's
    // preference, for formulas that need a fixed unit.
    const double kg = english ? poundsToKilograms(weightValue) : weightValue,
                 lbs = english ? weightValue : kilogramsToPounds(weightValue);
    const int years = ageInYears(birthMoment(person.birthDate), today);

    r.bmi = finite(english ? bodyMassIndexEnglish(weightValue, *h) : bodyMassIndexMetric(weightValue, *h));
    r.harrisBenedict = harrisBenedictBmr(male, kg, cm(*h), years);
    // The hourly rate is the daily BMR over 24, e.g. 1680 kcal gives 70.
    r.harrisBenedictHourly = *r.harrisBenedict / 24;
    r.mifflinStJeor = mifflinStJeorBmr(male, kg, cm(*h), years);
    r.mifflinStJeorHourly = *r.mifflinStJeor / 24;

    const auto positive = [](double v) { return v > 0; };
    std::optional<double> navy, army;
    if (male) {
        // The male navy and army formulas need the lower abdomen larger than the neck; otherwise
        // both stay none.
        if (positive(*la - *neck)) {
            navy = navyBodyFatMale(inches(*la), inches(*neck), inches(*h));
            army = armyBodyFatMale(cm(*la), cm(*neck), cm(*h));
        }
    } else {
        // The female navy formula needs waist plus hips above neck; the female army formula
        // instead needs a forearm value, which the check above does not cover.
        if (positive(*waist + *hips - *neck)) navy = navyBodyFatFemale(inches(*hips), inches(*waist), inches(*neck), inches(*h));
        if (!m.rightForearm.isNull())
            army = armyBodyFatFemale(kg, cm(*wrist), cm(*neck), cm(m.rightForearm.toDouble()), cm(*hips), cm(*h));
    }
    // YMCA is always attempted, from the lower abdomen in inches and the weight in pounds.
    const std::optional<double> ymca = ymcaBodyFat(male, inches(*la), lbs);
    const std::array<std::optional<double>, 3> fats{navy, army, ymca};
    for (size_t i = 0; i < 3; ++i) {
        const std::optional<double> fat = fats[i] ? finite(*fats[i]) : std::nullopt;
        if (!fat) continue;
        // From a fat percent, e.g. 20 with a stored weight of 80: lean 80%, fat mass 16 and lean
        // mass 64, in the stored weight's units.
        r.bodyFat[i] = {fat, 100 - *fat, *fat / 100 * weightValue, (100 - *fat) / 100 * weightValue};
    }
    // Waist over hips, e.g. 80 and 100 give 0.8; both are non-zero because of the check above.
    r.waistToHip = *waist / *hips;

    const std::optional<double> level = person.activityLevel.isNull() ? std::nullopt
                                                                       : std::optional(person.activityLevel.toDouble());
    // Daily energy is BMR times the level's activity factor; without a level or a factor, the
    // activity text and both daily values stay empty.
    if (const std::optional<double> factor = level ? activityFactor(*level) : std::nullopt) {
        // The level is a one-based index into ActivityLevelNames, so level 1 names the first
        // entry.
        r.activityText = QString::fromLatin1(ActivityLevelNames[size_t(*level) - 1]);
        r.harrisBenedictDaily = *r.harrisBenedict * *factor;
        r.mifflinStJeorDaily = *r.mifflinStJeor * *factor;
    }

    // These sexes only add notes and change no figure; neither counts as male in the formulas
    // above.
    if (person.sex == QLatin1String("Pregnant")) {
        r.note1 = QStringLiteral("*Note: An additional 300 calories per day should be added for Pregnancy");
        r.note2 = QStringLiteral("*Note: If you are pregnant, most of the calculations such as BMI, BMR, Body Fat "
                                 "etc, are invalid. ");
    } else if (person.sex == QLatin1String("Breastfeeding")) {
        r.note1 = QStringLiteral("*Note: An additional 500 calories per day should be added for for Breastfeeding");
    }
    return r;
}

} // namespace pelmo::reports
