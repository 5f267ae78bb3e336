/*
 * Works out a person's body composition for a tracker page: BMI, two BMR formulas, daily calorie
 * needs, METS calories, three body-fat methods, waist-to-hip ratio and calorie goals.
 * readBodyInput gathers the inputs from the people, weights and measurements tables of a
 * DataModule into a BodyInput. calculateBodyComposition hands that to a Run, whose stages run in a
 * fixed order and each fill numbers and formatted label texts in BodyResults. The first stage that
 * lacks an input sets the message and stops all later stages; reached records the last stage
 * finished. Later stages use earlier results, and goals reads the formatted need texts back
 * through labelNumber.
 */
#include "tracker/body_composition.h"

#include "datamodule/datamodule.h"
#include "nutrition/body_formulas.h"
#include "platform/ui/formats.h"
#include "schema/columns.h"

#include <cmath>

namespace pelmo::tracker {

using namespace pelmo::nutrition;
using ui::Formats;

namespace {

// A null field gives no value rather than 0, so the stages can tell a missing entry from a zero
// one.
std::optional<double> optionalNumber(const db::DataSet& row, const QString& column) {
    const db::Field& field = row.fieldByName(column);
    if (field.isNull()) return std::nullopt;
    return field.asFloat();
}

// Suffixes for stop messages: the BMI checks use the first, the body-fat checks the second.
const QString NoOtherCalculations = QStringLiteral(" No other calculations will be performed.");
const QString CancellingRemaining = QStringLiteral(" Cancelling remaining calculations now..");

// For "Neck" this gives "The Neck measurement does not have a valid value. Cannot calculate Body
// Fat without it. Cancelling remaining calculations now..".
QString bodyFatInputMessage(const char* measurement) {
    return QStringLiteral(
               "The %1 measurement does not have a valid value. Cannot calculate Body Fat without it.")
               .arg(QString::fromLatin1(measurement)) +
           CancellingRemaining;
}

struct ActivityText {
    double level;
    const char* text;
};
// Looked up by exact equality with the activity level; a level with a factor but no entry here
// leaves cxLabel18 and cxLabel19 unset.
constexpr ActivityText ActivityTexts[] = {
    {1, "sedentary (little or no exercise)"},
    {2, "lightly active (light exercise/sports 1-3 days/week)"},
    {3, "moderately active (moderate exercise/sports 3-5 days/week)"},
    {4, "very active (hard exercise/sports 6-7 days a week)"},
    {5, "extra active (very hard exercise/sports and physical job)"},
};

// The METS labels: the minutes of each activity and its MET.
struct MetsRow {
    const char* label;
    double met;
};
// The first row is sleep and the other five follow levelMinutes in order, so the table must hold
// exactly one entry more than levelMinutes.
constexpr MetsRow MetsRows[] = {
    {"Label176", 0.9}, {"Label183", 1}, {"Label195", 1.8}, {"Label217", 5}, {"Label219", 8}, {"Label221", 10},
};

// The body-fat labels of one method: percent, fat mass, percent lean mass, lean mass.
struct FatLabels {
    const char* percent;
    const char* fatMass;
    const char* leanPercent;
    const char* leanMass;
};
// The row order must match the order of the fat[] values in bodyFat.
constexpr FatLabels FatColumns[] = {
    {"cxLabel27", "cxLabel34", "cxLabel40", "cxLabel43"}, // Navy
    {"cxLabel30", "cxLabel35", "cxLabel41", "cxLabel44"}, // Army
    {"cxLabel31", "cxLabel36", "cxLabel42", "cxLabel45"}, // YMCA
};

// One pass over a BodyInput it only refers to, so the input must outlive the Run. go moves the
// results out, so a Run gives them only once.
class Run {
public:
    explicit Run(const BodyInput& in) : in_(in) {}

    BodyResults go() {
        // The && chain runs each stage only if the ones before it succeeded. waistHip and goals
        // need bodyFat's checks that waist and buttocks are present and not zero.
        if (bmi() && bmr() && dailyNeeds() && mets() && bodyFat()) {
            waistHip();
            goals();
        }
        return std::move(out_);
    }

private:
    // A second set on the same label replaces its text.
    void set(const char* label, const QString& text) { out_.labels.insert(QString::fromLatin1(label), text); }
    void set(const char* label, double value, const char* picture) {
        set(label, Formats::number(value, QString::fromLatin1(picture)));
    }
    // Returns false so that a stage can end with "return stop(...)", and that false also breaks
    // the chain in go.
    bool stop(const QString& message) {
        out_.message = message;
        return false;
    }
    // In English units the weight and lengths are stored in pounds and inches, otherwise in
    // kilograms and centimetres. These convert to what each formula needs. They dereference
    // weight, so they may only be called once bmi has confirmed a weight exists.
    double kilograms() const { return in_.english() ? poundsToKilograms(*in_.weight) : *in_.weight; }
    double centimetres(double stored) const { return in_.english() ? inchesToCentimetres(stored) : stored; }
    double inches(double stored) const { return in_.english() ? stored : centimetresToInches(stored); }
    double pounds() const { return in_.english() ? *in_.weight : kilogramsToPounds(*in_.weight); }

    bool bmi() {
        if (!in_.weight)
            return stop(
                QStringLiteral("Cannot calculate the BMI because there is no Body Weight entered in the "
                               "Weights Table.") +
                NoOtherCalculations);
        if (!in_.height)
            return stop(QStringLiteral("Cannot calculate the BMI because there is no Height entered in the "
                                       "Measurements Table.") +
                        NoOtherCalculations);
        // Written as !(x > 0) so that a NaN height is refused as well as zero or a negative one.
        if (!(*in_.height > 0))
            return stop(
                QStringLiteral("Cannot calculate the BMI because the Height entered in the Measurements "
                               "Table is not greater than 0.") +
                NoOtherCalculations);
        const double value = in_.english() ? bodyMassIndexEnglish(*in_.weight, *in_.height)
                                           : bodyMassIndexMetric(*in_.weight, *in_.height);
        out_.bmi = value;
        // The gauge colour comes from the unrounded BMI, not from the "0.##" text.
        out_.gaugeColour = bmiBandColour(value);
        set("cxLabel3", value, "0.##");
        out_.reached = BodyStage::Bmi;
        return true;
    }

    bool bmr() {
        // An invalid birth date is handled like a missing one.
        if (!in_.birthDate || !in_.birthDate->isValid())
            return stop(
                QStringLiteral("Cannot calculate the BMR because there is no Birth Date for this person. "
                               "Please enter it in the People Database."));
        // Age is counted at in_.now, not at the system clock, so a given input always gives the
        // same result.
        const int age = ageInYears(*in_.birthDate, in_.now);
        const double kg = kilograms(), cm = centimetres(*in_.height);
        const double hb = harrisBenedictBmr(in_.male(), kg, cm, age);
        const double msj = mifflinStJeorBmr(in_.male(), kg, cm, age);
        // cxLabel23 and cxLabel25 get the hourly rate, BMR / 24: 1680 gives 70.
        out_.bmrHB = hb;
        out_.bmrMSJ = msj;
        set("cxLabel10", hb, "#.##");
        set("cxLabel23", hb / 24, "#.##");
        set("cxLabel12", msj, "#.##");
        set("cxLabel25", msj / 24, "#.##");
        out_.reached = BodyStage::Bmr;
        return true;
    }

    bool dailyNeeds() {
        // A missing level and a level activityFactor rejects both end in the same message.
        const std::optional<double> factor =
            in_.activityLevel ? activityFactor(*in_.activityLevel) : std::nullopt;
        if (!factor)
            return stop(
                QStringLiteral("The Activity Level has not been specified. Cannot calculate daily calorie "
                               "needs. Cancelling calculations..."));
        for (const ActivityText& a : ActivityTexts)
            if (a.level == *in_.activityLevel) {
                set("cxLabel18", QString::fromLatin1(a.text));
                set("cxLabel19", QString::fromLatin1(a.text));
            }
        // Needs are BMR times the factor: a BMR of 1500 with a factor of 1.2 gives 1800. bmr has
        // already set both BMRs.
        out_.dailyHB = *out_.bmrHB * *factor;
        out_.dailyMSJ = *out_.bmrMSJ * *factor;
        set("cxLabel20", *out_.dailyHB, "#.##");
        set("cxLabel21", *out_.dailyMSJ, "#.##");
        set("Label11", out_.label(QStringLiteral("cxLabel20")));
        set("Label15", out_.label(QStringLiteral("cxLabel21")));
        out_.reached = BodyStage::DailyNeeds;
        return true;
    }

    bool mets() {
        // The sleep counts in whole minutes for the day's total, with its fraction for its calories.
        int total = int(in_.sleeping);
        for (int minutes : in_.levelMinutes)
            total += minutes;
        // Sleeping 480.5 with levels adding to 960 gives 480 + 960 = 1440 and passes, while the
        // sleep calories use 480.5.
        if (total != 1440)
            return stop(QStringLiteral("You have not entered 1440 minutes in Step 3 (METS Method). \rIn "
                                       "order to properly calculate how "
                                       "many calories you use in a day, \ryour total minutes must equal 1440 "
                                       "minutes in Step 3 (METS "
                                       "Method).\rCancelling the rest of the calculations now.."));
        const double kg = kilograms();
        out_.metsKg = kg;
        double sum = 0;
        // Index 0 takes the sleep minutes and index i takes levelMinutes[i - 1]; each row's
        // calories come from its minutes, the weight in kg and its MET.
        for (size_t i = 0; i < std::size(MetsRows); ++i) {
            const double minutes = i == 0 ? in_.sleeping : double(in_.levelMinutes[i - 1]);
            const double calories = metsCalories(minutes, kg, MetsRows[i].met);
            sum += calories;
            set(MetsRows[i].label, calories, "0.##");
        }
        set("Label4", sum, "0.##");
        set("Label7", out_.label(QStringLiteral("Label4")));
        out_.reached = BodyStage::Mets;
        return true;
    }

    bool bodyFat() {
        // Checked in this order, and the first one missing or zero is named in the message. The
        // names go into the message as written here, "Right_Wrist" included.
        const struct {
            const std::optional<double>& value;
            const char* name;
        } required[] = {
            {in_.lowerAbdomen, "Lower Abdomen"},
            {in_.neck, "Neck"},
            {in_.height, "Height"},
            {in_.waist, "Waist"},
            {in_.buttocks, "Buttocks"},
            {in_.rightWrist, "Right_Wrist"},
            {in_.rightForearm, "Right Forearm"},
        };
        for (const auto& r : required)
            if (!r.value || *r.value == 0) return stop(bodyFatInputMessage(r.name));

        const bool male = in_.male();
        const double la = *in_.lowerAbdomen, ne = *in_.neck, wa = *in_.waist, bu = *in_.buttocks;
        // Men need lower abdomen > neck and women waist + buttocks > neck; !( > ) also refuses
        // NaN.
        if (male && !(la > ne))
            return stop(
                QStringLiteral("Cannot calculate Body Fat because the Lower Abdomen measurement is not "
                               "greater than the Neck measurement.") +
                CancellingRemaining);
        if (!male && !(wa + bu > ne))
            return stop(
                QStringLiteral("Cannot calculate Body Fat because the Waist and Buttocks measurements "
                               "together are not greater than the Neck measurement.") +
                CancellingRemaining);
        // bmi only checked that a weight exists, so a zero or negative weight is caught here.
        if (!(*in_.weight > 0))
            return stop(
                QStringLiteral("Cannot calculate Body Fat because the Body Weight is not greater than 0.") +
                CancellingRemaining);

        const double h = *in_.height;
        // Navy and YMCA work in inches (YMCA also in pounds) and Army in centimetres. Female Army
        // also takes weight in kilograms, wrist and forearm. The order must match FatColumns.
        const double fat[] = {
            male ? navyBodyFatMale(inches(la), inches(ne), inches(h))
                 : navyBodyFatFemale(inches(bu), inches(wa), inches(ne), inches(h)),
            male ? armyBodyFatMale(centimetres(la), centimetres(ne), centimetres(h))
                 : armyBodyFatFemale(kilograms(), centimetres(*in_.rightWrist), centimetres(ne),
                                     centimetres(*in_.rightForearm), centimetres(bu), centimetres(h)),
            ymcaBodyFat(male, inches(la), pounds()),
        };
        out_.fatNavy = fat[0];
        out_.fatArmy = fat[1];
        out_.fatYMCA = fat[2];
        // The masses are split from the weight as stored, so their unit follows the person's
        // measure.
        const QString unit = in_.english() ? QStringLiteral(" lbs") : QStringLiteral(" kgs");
        const QString percent = QStringLiteral("%");
        const QString twoDecimals = QStringLiteral("#.00");
        const double w = *in_.weight;
        for (int i = 0; i < 3; ++i) {
            const FatLabels& l = FatColumns[i];
            // bodyMass splits the stored weight by one method's fat percent into fat mass, lean
            // percent and lean mass.
            const BodyMass mass = bodyMass(w, fat[i]);
            set(l.percent, Formats::number(fat[i], twoDecimals) + percent);
            set(l.fatMass, Formats::number(mass.fatMass, twoDecimals) + unit);
            set(l.leanPercent, Formats::number(mass.leanPercent, twoDecimals) + percent);
            set(l.leanMass, Formats::number(mass.leanMass, twoDecimals) + unit);
        }
        out_.reached = BodyStage::BodyFat;
        return true;
    }

    void waistHip() {
        // bodyFat has already ruled out a zero waist or buttocks: 80 / 100 gives 0.80.
        out_.waistHip = *in_.waist / *in_.buttocks;
        set("cxLabel48", *out_.waistHip, "#.00");
        out_.reached = BodyStage::WaistHip;
    }

    void goals() {
        // The needs as shown, with the rounding of their labels.
        auto need = [this](const char* label) {
            // A label that is missing or does not parse counts as 0.
            return labelNumber(out_.label(QString::fromLatin1(label))).value_or(0);
        };
        // The order is METS, Harris-Benedict, Mifflin-St Jeor, from the needs labels set by mets
        // and dailyNeeds.
        double goal[] = {need("Label7"), need("Label11"), need("Label15")};
        // A plan word other than these two sets no change: the goals are the needs.
        double change = 0;
        // "decrease" by 500 for a Pregnant person gives -500 + 300 = -200, so a need of 2000
        // becomes a goal of 1800.
        if (in_.goalPlan == QStringLiteral("increase"))
            change = in_.goalPlanAmount;
        else if (in_.goalPlan == QStringLiteral("decrease"))
            change = -in_.goalPlanAmount;
        QString note;
        // The sex text is compared exactly; for any other value the note stays empty and cxLabel60
        // is cleared.
        if (in_.sex == QLatin1String("Pregnant")) {
            change += 300;
            note = QStringLiteral("*Note: 300 calories have been added because of Pregnancy");
        } else if (in_.sex == QLatin1String("Breastfeeding")) {
            change += 500;
            note = QStringLiteral("*Note: 500 calories have been added because of Breast Feeding");
        }
        for (double& g : goal)
            g += change;
        out_.goalMETS = goal[0];
        out_.goalHB = goal[1];
        out_.goalMSJ = goal[2];
        set("cxLabel60", note);
        set("Label19", goal[0], "#.##");
        set("Label20", goal[1], "#.##");
        set("Label21", goal[2], "#.##");
        out_.reached = BodyStage::Goals;
    }

    const BodyInput& in_;
    BodyResults out_;
};

} // namespace

// A null birth date or goal plan stays unset. Weight, its date and the measurements are read only
// when their table is not empty, so an empty table leaves them unset and the BMI stage stops.
BodyInput readBodyInput(DataModule& dm, const QDateTime& now) {
    BodyInput in;
    in.now = now;
    const db::Table& person = dm.PersonDB;
    in.sex = person.fieldByName(col::Sex).asString();
    if (!person.fieldByName(col::BirthDate).isNull())
        in.birthDate = person.fieldByName(col::BirthDate).asDateTime();
    in.preferredMeasure = person.fieldByName(col::Preferred_Measure).asString();
    in.activityLevel = optionalNumber(person, col::ActivityLevel);
    in.sleeping = person.fieldByName(col::Sleeping).asFloat();
    // Filled into levelMinutes[0..4] in this order, matching MetsRows entries 1 to 5.
    const QLatin1String levels[] = {col::level1, col::Level2, col::Level3, col::Level4, col::Level5};
    for (int i = 0; i < 5; ++i)
        in.levelMinutes[size_t(i)] = person.fieldByName(levels[i]).asInteger();
    if (!person.fieldByName(col::GoalPlan).isNull())
        in.goalPlan = person.fieldByName(col::GoalPlan).asString();
    in.goalPlanAmount = person.fieldByName(col::GoalPlanAmount).asFloat();

    db::Table& weights = dm.Weights;
    if (!weights.isEmpty()) {
        if (!weights.fieldByName(col::Date).isNull()) in.weightDate = weights.fieldByName(col::Date).asDate();
        in.weight = optionalNumber(weights, col::ActualWeight);
    }
    db::Table& m = dm.Measurements;
    if (!m.isEmpty()) {
        if (!m.fieldByName(col::Date).isNull()) in.measurementDate = m.fieldByName(col::Date).asDate();
        in.height = optionalNumber(m, col::Height);
        in.waist = optionalNumber(m, col::Waist);
        in.buttocks = optionalNumber(m, col::Buttocks);
        in.neck = optionalNumber(m, col::Neck);
        in.lowerAbdomen = optionalNumber(m, col::Lower_Abdomen);
        in.rightWrist = optionalNumber(m, col::Right_Wrist);
        in.rightForearm = optionalNumber(m, col::Right_Forearm);
    }
    return in;
}

// Both dates missing count as the same day; only one missing counts as a difference.
bool rowDatesDiffer(const BodyInput& input) {
    auto day = [](const std::optional<QDate>& date) {
        return date ? Formats::date(*date, QStringLiteral("yyyymmdd")) : QString();
    };
    return day(input.weightDate) != day(input.measurementDate);
}

BodyResults calculateBodyComposition(const BodyInput& input) {
    return Run(input).go();
}

// Above 29.9 red, above 24.9 yellow, above 18.4 green, else magenta: 25.0 is yellow, 24.9 green,
// 18.4 magenta.
QColor bmiBandColour(double bmi) {
    if (bmi > 29.9) return QColor(255, 0, 0);
    if (bmi > 24.9) return QColor(255, 255, 0);
    if (bmi > 18.4) return QColor(0, 255, 0);
    return QColor(255, 0, 255);
}

// Spaces around the number are ignored; empty or non-numeric text gives no value.
std::optional<double> labelNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return value;
}

} // namespace pelmo::tracker
