/*
 * Turns a calorie goal and a percent split, or a protein goal, into macro gram goals on the person
 * row and posts them through writeRowOrSay, which cancels and reports a failing post. ratioGrams
 * and zoneGrams are plain arithmetic that applyRatio and applyZone call inside their writes.
 * hasCalorieGoal is the check a caller makes before applyRatio. setCaloriesFromMacros works the
 * other way, from the macros to the calorie goal, and leaves the post to the caller. waterText
 * only formats.
 */
#include "people/goal_ops.h"

#include "nutrition/energy.h"
#include "nutrition/units.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/row_write.h"
#include "schema/columns.h"

#include <exception>

namespace pelmo::people {

using ui::Dialogs;
using ui::Formats;

// Each macro's grams are its share of the calories divided by that macro's energy per gram, then
// rounded halves to even. The percents are not checked to add up to 100, so a 30/30/30 split gives
// grams for only 90 percent of the calories.
MacroGrams ratioGrams(double calories, int proteinPercent, int carbsPercent, int fatPercent) {
    return {Formats::roundHalfEven(proteinPercent * calories / 100 / nutrition::ProteinKcalPerGram),
            Formats::roundHalfEven(calories * carbsPercent / 100 / nutrition::CarbsKcalPerGram),
            Formats::roundHalfEven(calories * fatPercent / 100 / nutrition::FatKcalPerGram)};
}

// Protein passes through unrounded, and carbs and fat are fixed multiples of it, rounded. For 100
// g of protein, carbs 128.57 rounds to 129 and fat 42.857 rounds to 43.
MacroGrams zoneGrams(double protein) {
    return {protein, Formats::roundHalfEven(protein * 1.2857), Formats::roundHalfEven(protein * 0.42857)};
}

void setCaloriesFromMacros(db::DataSet& person) {
    // Edit state is entered only when the row is not already in it, so a pending edit stays
    // pending and grows. Null macro goals count as 0 in the energy.
    if (!person.editing()) person.edit();
    person.setValue(col::Calories_kcal,
                    nutrition::macroEnergy(person.fieldByName(col::Protein_g).asFloat(),
                                           person.fieldByName(col::Carbohydrates_g).asFloat(),
                                           person.fieldByName(col::Fat_Total_Lipids_g).asFloat()));
}

bool applyRatio(db::DataSet& person, int proteinPercent, int carbsPercent, int fatPercent) {
    const db::RowOutcome outcome = ui::writeRowOrSay(
        person,
        [&] {
            // The calorie goal is read before any value is set, so the grams come from the goal as
            // the row holds it when the write begins. The calorie goal itself is not changed.
            const double calories = person.fieldByName(col::Calories_kcal).asFloat();
            if (!person.editing()) person.edit();
            person.setValue(col::PercentProtein, proteinPercent);
            person.setValue(col::PercentCarbs, carbsPercent);
            person.setValue(col::PercentFat, fatPercent);
            const MacroGrams grams = ratioGrams(calories, proteinPercent, carbsPercent, fatPercent);
            person.setValue(col::Protein_g, grams.protein);
            person.setValue(col::Fat_Total_Lipids_g, grams.fat);
            person.setValue(col::Carbohydrates_g, grams.carbs);
        },
        ui::RowFailure::notice(QStringLiteral("Could not save the ratio to the persondb table")));
    // Only a completed post counts as success; any other outcome returns false.
    return outcome == db::RowOutcome::Written;
}

std::optional<bool> applyZone(db::DataSet& person) {
    const db::Field& protein = person.fieldByName(col::Protein_g);
    // A null protein goal or one under 1 g is refused before any edit begins, and the caller gets
    // no result at all.
    if (protein.isNull() || protein.asFloat() < 1) {
        Dialogs::instance().information(QStringLiteral(
            "Before you can calculate the Zone ratio, you must obtain your required protein\rand enter it in "
            "the Protein field in the goal defaults screen.\rIf you do not know what your required protein "
            "is, do a search on the Internet\rfor Zone Diet Calculator and determine what your correct "
            "protein intake should be."));
        return std::nullopt;
    }
    const db::RowOutcome outcome = ui::writeRowOrSay(
        person,
        [&] {
            // The protein grams stay as they are. Only fat, carbs and the three percents change,
            // and the percents are fixed whatever the grams work out to.
            const MacroGrams grams = zoneGrams(protein.asFloat());
            if (!person.editing()) person.edit();
            person.setValue(col::Fat_Total_Lipids_g, grams.fat);
            person.setValue(col::Carbohydrates_g, grams.carbs);
            person.setValue(col::PercentProtein, 30);
            person.setValue(col::PercentFat, 30);
            person.setValue(col::PercentCarbs, 40);
        },
        ui::RowFailure::notice(QStringLiteral("Could not update the Zone ratio")));
    return outcome == db::RowOutcome::Written;
}

bool hasCalorieGoal(const db::DataSet& person) {
    const db::Field& calories = person.fieldByName(col::Calories_kcal);
    // Any non-null value other than zero counts as a goal, negative values included. Null or zero
    // shows the explanation and returns false.
    if (!calories.isNull() && calories.asFloat() != 0) return true;
    Dialogs::instance().information(QStringLiteral(
        "You must enter the desired calories before you can change the ratio.\rEither go through the steps "
        "and determine how many calories you need\rand set your calories amount, or enter your desired "
        "calories per day\rinto the \"Calories kcal\" field on the Nutritional Goals window.\rAfter you "
        "enter the amount of calories, click on the  \"Enter Default\" \rbutton first. Then try the "
        "\"Pick Ratio\" button again."));
    return false;
}

QString waterText(std::optional<double> grams) {
    // Without a water goal the text is empty. Otherwise the grams become cups through the
    // grams-per-cup constant, and the cups become litres through millilitres per cup, each with
    // two decimals.
    if (!grams) return {};
    const double cups = *grams / nutrition::GramsOfWaterPerCup;
    const double litres = cups * nutrition::MlPerCup / 1000;
    return QStringLiteral(" is about ") + Formats::number(cups, QStringLiteral("#.00")) + QStringLiteral(" cups ") +
           QStringLiteral(" or ") + Formats::number(litres, QStringLiteral("#.00")) + QStringLiteral(" liters. ");
}

} // namespace pelmo::people
