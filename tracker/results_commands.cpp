/*
 * Turns the results frame's figures into stored data. One routine writes a chosen calorie goal
 * into the person's current row, along with the protein, fat and carbohydrate gram goals derived
 * from it. The other builds 28 dated Vitalog rows and inserts them one by one. Both ask their
 * questions through the Dialogs singleton before touching any table, and stop with a message on a
 * no. vitalogEntries only assembles names, times, numbers and texts, so addResultsToVitalog can
 * check every number before the first insert. Writes go through writeRowOrSay, and its outcome
 * decides the return value or the list of failed names.
 */
#include "tracker/results_commands.h"

#include "datamodule/datamodule.h"
#include "nutrition/body_formulas.h"
#include "nutrition/energy.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/inform.h"
#include "platform/ui/row_write.h"
#include "schema/columns.h"
#include "tracker/body_composition.h"

#include <QDateTime>
#include <QStringList>

namespace pelmo::tracker {

using ui::Dialogs;

namespace {

// Reads the named column of the data set's current row as a float; used for the person's goals and
// for the current weight.
double numberOrZero(const db::DataSet& row, const QString& column) {
    return row.fieldByName(column).asFloat();
}

} // namespace

bool updateGoalCalories(DataModule& dm, const QString& chosenCalories) {
    Dialogs& dialogs = Dialogs::instance();
    // Each question can end the run; nothing is written until both this confirmation and the
    // checks below pass.
    if (!dialogs.yesNo(
            QStringLiteral("This will update the Nutritional Goals' Calories_kcal field with your chosen "
                           "calories. Do you wish to continue?"))) {
        ui::inform(QStringLiteral("Cancelled.."));
        return false;
    }
    // A label that shows no number (a goal that rounds to nothing) is no calories at all.
    const double calories = labelNumber(chosenCalories).value_or(0);
    // A value of 0 either came from the label itself or stands for no number at all; both stop
    // here, before the person row is put in edit mode.
    if (calories == 0) {
        ui::inform(QStringLiteral("The Chosen Calories cannot be zero. Try again.."));
        return false;
    }
    // Only goals below 1200 get this second question: with 1500 it is skipped, with 1100 a no
    // cancels.
    if (calories < 1200 &&
        !dialogs.yesNo(QStringLiteral(
            "Your Goal Calories is less than 1200 calories! \rThis is not recommended by most doctors and "
            "nutritionists. \rEating such a low calorie diet will result in health problems.\r\rDo you wish "
            "to "
            "continue anyway?"))) {
        ui::inform(QStringLiteral("Cancelled.."));
        return false;
    }

    db::Table& person = dm.PersonDB;
    // The lambda holds every change to the row; the returned RowOutcome decides the result, and
    // the notice text is handed over for a failed write.
    const db::RowOutcome updated = ui::writeRowOrSay(
        person,
        [&] {
            // Puts the current person row in edit mode unless it already is, so the setValue calls
            // below change that row.
            if (!person.editing()) person.edit();
            // Each split pairs a percentage column and its standard share with the gram goal
            // column and that nutrient's kcal per gram; the three standards sum to 100.
            struct Split {
                QLatin1String percent;
                double standard;
                QLatin1String goal;
                double perGram;
            };
            for (const Split& s :
                 {Split{col::PercentProtein, 15, col::Protein_g, nutrition::ProteinKcalPerGram},
                  Split{col::PercentFat, 30, col::Fat_Total_Lipids_g, nutrition::FatKcalPerGram},
                  Split{col::PercentCarbs, 55, col::Carbohydrates_g, nutrition::CarbsKcalPerGram}}) {
                db::Field& percent = person.fieldByName(s.percent);
                // A null percentage is filled with its standard and stays in the row, so it is
                // stored together with the new goals.
                if (percent.isNull()) percent.setValue(s.standard);
                // Grams are the share of calories divided by energy per gram: with 2000 kcal and
                // 30 % fat, 600 kcal is divided by FatKcalPerGram.
                person.setValue(s.goal, percent.asFloat() / 100 * calories / s.perGram);
            }
            // Calories are set after the three gram goals, which were all computed from this same
            // value.
            person.setValue(col::Calories_kcal, calories);
        },
        ui::RowFailure::notice(QStringLiteral("ERROR Could not post to the Persondb Calories update")));
    // Any outcome other than Written returns false without the success message.
    if (updated != db::RowOutcome::Written) return false;
    ui::inform(QStringLiteral("Calories, protein, carbs and total fat have been updated with this new Goal"));
    return true;
}

// Builds the 28 rows in a fixed order with distinct times from 9:00 to 22:15, so rows sharing one
// date keep this order by time. Label texts go through labelNumber and may end up with no number.
// Every other value is a double and always yields one.
std::vector<VitalogEntry> vitalogEntries(const VitalogResults& r, double w, const PersonGoals& goals,
                                         bool english) {
    const QString mass = english ? QStringLiteral("lbs") : QStringLiteral("kgs");
    // Replaces %1 with the mass unit, e.g. "Body Fat %1 Navy" becomes "Body Fat kgs Navy" when
    // english is false.
    auto massed = [&mass](const char* text) { return QString::fromLatin1(text).arg(mass); };
    auto label = [](const QString& text) { return labelNumber(text); };
    auto entry = [](int hour, int minute, const QString& name, std::optional<double> number,
                    const QString& note, const QString& failure) {
        return VitalogEntry{name, QTime(hour, minute), number, note, failure};
    };
    auto s = [](const char* text) { return QString::fromLatin1(text); };
    // bodyMass derives, from the weight w and each method's fat percentage, the lean percent, fat
    // mass and lean mass used in the rows below.
    const nutrition::BodyMass navy = nutrition::bodyMass(w, r.fatNavy);
    const nutrition::BodyMass army = nutrition::bodyMass(w, r.fatArmy);
    const nutrition::BodyMass ymca = nutrition::bodyMass(w, r.fatYMCA);
    // The goal rows come straight from PersonGoals; each calories goal is grams times that
    // nutrient's kcal per gram, e.g. goals.protein times ProteinKcalPerGram.
    return {
        entry(9, 0, s("BMI"), label(r.bmi), s("Body Mass Index"), s("ERROR: Could not post to Vitalog")),
        entry(10, 0, s("BMR HB"), label(r.bmrHB), s("Basal Metabolic Rate Harris-Benedict"),
              s("ERROR: Could not post BMR HB to Vitalog")),
        entry(11, 0, s("BMR MSJ"), label(r.bmrMSJ), s("Basal Metabolic Rate Mifflin-St Jeor"),
              s("ERROR: Could not post BMR MSJ to Vitalog")),
        entry(11, 30, s("BMR HB Hourly"), label(r.bmrHBHourly), s("Hourly BMR Harris-Benedict"),
              s("ERROR: Could not post Hourly BMR HB to Vitalog")),
        entry(12, 0, s("BMR MSJ Hourly"), label(r.bmrMSJHourly), s("Hourly BMR Mifflin-St Jeor"),
              s("ERROR: Could not post Hourly BMR MSJ to Vitalog")),
        entry(12, 30, s("Body Fat % Navy"), r.fatNavy, s("Body Fat Percent Navy Method"),
              s("ERROR: Could not post Body Fat Percent Navy Method to VLG")),
        entry(13, 0, s("Body Fat % Army"), r.fatArmy, s("Body Fat Percent Army Method"),
              s("ERROR: Could not post Body Fat Percent Army Method to VLG")),
        entry(13, 30, s("Body Fat % YMCA"), r.fatYMCA, s("Body Fat Percent YMCA Method"),
              s("ERROR: Could not post Body Fat Percent YMCA Method to VLG")),
        entry(14, 0, s("Lean Body Mass % Navy"), navy.leanPercent, s("Lean Body Mass Percent Navy Method"),
              s("ERROR: Could not post Lean Body Mass Percent Navy Method to VLG")),
        entry(14, 30, s("Lean Body Mass % Army"), army.leanPercent, s("Lean Body Mass Percent Army Method"),
              s("ERROR: Could not post Lean Body Mass Percent Army Method to VLG")),
        entry(15, 0, s("Lean Body Mass % YMCA"), ymca.leanPercent, s("Lean Body Mass Percent YMCA Method"),
              s("ERROR: Could not post Lean Body Mass Percent YMCA Method to VLG")),
        entry(15, 30, massed("Body Fat %1 Navy"), navy.fatMass, massed("Body Fat in %1 Navy Method"),
              massed("ERROR: Could not post Body Fat in %1 Navy Method to VLG")),
        entry(16, 0, massed("Body Fat %1 Army"), army.fatMass, massed("Body Fat in %1 Army Method"),
              massed("ERROR: Could not post Body Fat in %1 Army Method to VLG")),
        entry(16, 30, massed("Body Fat %1 YMCA"), ymca.fatMass, massed("Body Fat in %1 YMCA Method"),
              massed("ERROR: Could not post Body Fat in %1 YMCA Method to VLG")),
        entry(17, 0, massed("Lean Body Mass %1 Navy"), navy.leanMass,
              massed("Lean Body Mass in %1 Navy Method"),
              s("ERROR: Could not post Lean Body Mass Navy Method to VLG")),
        entry(17, 30, massed("Lean Body Mass %1 Army"), army.leanMass,
              massed("Lean Body Mass in %1 Army Method"),
              s("ERROR: Could not post Lean Body Mass Army Method to VLG")),
        entry(18, 0, massed("Lean Body Mass %1 YMCA"), ymca.leanMass,
              massed("Lean Body Mass in %1 YMCA Method"),
              s("ERROR: Could not post Lean Body Mass YMCA Method to VLG")),
        entry(18, 30, s("Waist To Hip Ratio"), r.waistHip, s(" "),
              s("ERROR: Could not post Waist to Hip Ratio to VLG")),
        entry(19, 0, s("Daily Calories METS"), label(r.dailyMETS),
              s("Daily Calories to maintain weight METS Method"), s("ERROR: Could not post Daily Calories")),
        entry(19, 30, s("Daily Calories HB"), label(r.dailyHB),
              s("Daily Calories to maintain weight Harris-Benedict Method"),
              s("ERROR: Could not post Daily Calories")),
        entry(20, 0, s("Daily Calories MSJ"), label(r.dailyMSJ),
              s("Daily Calories to maintain weight Mifflin-St Jeor Method"),
              s("ERROR: Could not post Daily Calories")),
        entry(20, 30, s("Calories kcal Goal"), goals.calories,
              s("Goal Calories from the Nutritional Goals section"),
              s("ERROR: Could not post Calories kcal Goal")),
        entry(21, 0, s("Protein g Goal"), goals.protein,
              s("Protein g Goal from the Nutritional Goals section"),
              s("ERROR: Could not post protein g Goal")),
        entry(21, 15, s("Protein Calories Goal"), goals.protein * nutrition::ProteinKcalPerGram,
              s("Protein Calories Goal from the Nutritional Goals section"),
              s("ERROR: Could not post protein Calories Goal")),
        entry(21, 30, s("Carbohydrates g Goal"), goals.carbohydrates,
              s("Carbs g Goal from the Nutritional Goals section"),
              s("ERROR: Could not post carbohydrates g Goal")),
        entry(21, 45, s("Carbohydrates Calories Goal"), goals.carbohydrates * nutrition::CarbsKcalPerGram,
              s("Carbs Calories Goal from the Nutritional Goals section"),
              s("ERROR: Could not post carbohydrates Calories Goal")),
        entry(22, 0, s("Fat Total Lipids g Goal"), goals.fat,
              s("Fat Total Lipids g Goal from the Nutritional Goals section"),
              s("ERROR: Could not post fat total lipids g Goal")),
        entry(22, 15, s("Fat Total Lipids Calories Goal"), goals.fat * nutrition::FatKcalPerGram,
              s("Fat Total Lipids Calories Goal from the Nutritional Goals section"),
              s("ERROR: Could not post Fat total Lipids Calories Goal")),
    };
}

// Reads the goals, the unit and the weight from the current PersonDB and Weights rows, builds the
// rows, checks them all, then inserts each on its own.
bool addResultsToVitalog(DataModule& dm, const VitalogResults& results) {
    if (!Dialogs::instance().yesNo(
            QStringLiteral("This will add all results to the Vitalog table. It will also add the Calories, "
                           "\rprotein, carbs and "
                           "total fats goals. If you want to make sure you get the current\rvalues for "
                           "calories, protein, carbs "
                           "and total fats, click on the yellow \"Update\" button to\rupdate the calories, "
                           "protein, carbs and "
                           "total fats before running this process. \r\rDo you wish to continue?"))) {
        ui::inform(QStringLiteral("Cancelled..."));
        return false;
    }
    db::Table& person = dm.PersonDB;
    db::Table& weights = dm.Weights;
    // Goals come from the stored person row, not from the frame, which is why the question above
    // points to the Update button first.
    const PersonGoals goals{numberOrZero(person, col::Calories_kcal), numberOrZero(person, col::Protein_g),
                            numberOrZero(person, col::Carbohydrates_g),
                            numberOrZero(person, col::Fat_Total_Lipids_g)};
    // Only the exact text "English" selects pounds; any other stored value gives kgs.
    const bool english = person.fieldByName(col::Preferred_Measure).asString() == QLatin1String("English");
    const std::vector<VitalogEntry> entries =
        vitalogEntries(results, numberOrZero(weights, col::ActualWeight), goals, english);
    // All or nothing as far as the values go: a shown result that is no number stops the run first.
    for (const VitalogEntry& e : entries)
        if (!e.number) {
            // Names the first entry without a number, e.g. "BMR HB" when labelNumber found none in
            // its label, and returns before any insert.
            ui::inform(
                QStringLiteral(
                    "ERROR: The %1 result is not a number. Nothing has been added to the Vitalog table.")
                    .arg(e.name));
            return false;
        }

    // Every row takes the weight row's date, not the measurements' date; calculate warns about
    // this when the two differ.
    const QDate date = weights.fieldByName(col::Date).asDate();
    db::Table& vitalog = dm.Vitalog;
    QStringList failed;
    // Each entry is a separate write, so a failure leaves the rows already inserted in place and
    // the loop goes on with the next.
    for (const VitalogEntry& e : entries) {
        const db::RowOutcome added = ui::writeRowOrSay(
            vitalog,
            [&] {
                // insert opens a new Vitalog row; Time joins the shared date with the entry's
                // fixed time in UTC, e.g. the BMI row at 09:00.
                vitalog.insert();
                vitalog.setValue(col::Field_Name, e.name);
                vitalog.setValue(col::Date, date);
                vitalog.setValue(col::Time, QDateTime(date, e.time, Qt::UTC));
                vitalog.setValue(col::Number, *e.number);
                vitalog.setValue(col::Notes, e.note);
            },
            ui::RowFailure::notice(e.failure));
        if (added != db::RowOutcome::Written) failed << e.name;
    }
    // With 28 entries and 2 failures the second message reads "26 of 28 entries…", followed by the
    // two names joined by commas.
    if (failed.isEmpty())
        ui::inform(QStringLiteral(
            "Entries have been created in the Vitalog table: \rBMI (Body Mass Index), BMR, BMR "
            "Hourly,\rBody Fat Percent, Lean Body Mass Percent\rBody Fat, Lean Body Mass, Waist To "
            "Hip,\rCalories kcal, Protein g Goal, Protein Calories Goal\rCarbs g Goal, Carbs Calories "
            "Goal, Fats g Goal, Fats Calories Goal"));
    else
        ui::inform(
            QStringLiteral(
                "%1 of %2 entries have been created in the Vitalog table. \rThese could not be added: %3")
                .arg(int(entries.size()) - failed.size())
                .arg(entries.size())
                .arg(failed.join(QStringLiteral(", "))));
    // Reached whether or not any row was written, so true only means the user went ahead and every
    // value was a number; the caller hides its button on true.
    return true;
}

} // namespace pelmo::tracker
