#pragma once
// The body formulas as pure functions over plain values: unit conversions, age, body mass index,
// basal metabolic rate, activity factors, METS calories and percent body fat. Callers check that
// an input lies in a formula's domain (see each function) before calling it.

#include <QDateTime>
#include <array>
#include <optional>

namespace pelmo::nutrition {

inline constexpr double PoundsPerKilogram = 2.2046;
inline constexpr double CentimetresPerInch = 2.54;

inline double poundsToKilograms(double pounds) {
    return pounds / PoundsPerKilogram;
}
inline double kilogramsToPounds(double kilograms) {
    return kilograms * PoundsPerKilogram;
}
inline double inchesToCentimetres(double inches) {
    return inches * CentimetresPerInch;
}
inline double centimetresToInches(double centimetres) {
    return centimetres / CentimetresPerInch;
}

// Whole years between the two moments: the day span (either way round) over 365.25, fraction dropped.
int ageInYears(const QDateTime& birth, const QDateTime& now);

// A person's age from the birth date: whole years of 365.25 days and the months beyond them, a
// month being 30.4375 days. A birth date after `now` counts the same way backwards.
struct PersonAge {
    int years = 0;
    int months = 0;
};
PersonAge personAge(const QDateTime& birth, const QDateTime& now);

// Body mass index from pounds and inches, or from kilograms and centimetres. Height not 0.
double bodyMassIndexEnglish(double pounds, double inches);
double bodyMassIndexMetric(double kilograms, double centimetres);

// Basal metabolic rate in calories per day: Harris-Benedict and Mifflin-St Jeor, for men or for
// everyone else.
double harrisBenedictBmr(bool male, double kilograms, double centimetres, int age);
double mifflinStJeorBmr(bool male, double kilograms, double centimetres, int age);

// The multiplier of the basal rate for activity levels 1 (sedentary) to 5 (extra active); none for
// any other value.
std::optional<double> activityFactor(double level);
// What activity levels 1 to 5 are called, where a person chooses one and where a report names it.
inline constexpr std::array<const char*, 5> ActivityLevelNames = {
    "sedentary (little or no exercise)",
    "lightly active (light exercise/sports 1-3 days/week)",
    "moderately active (moderate exercise/sports 3-5 days/week)",
    "very active (hard exercise/sports 6-7 days a week)",
    "extra active (very hard exercise/sports and physical job)",
};

// Calories of an activity: minutes / 60 x kilograms x MET.
double metsCalories(double minutes, double kilograms, double met);

// Percent body fat. Lengths in inches or centimetres and weights in pounds or kilograms as named.
// Navy, men: abdomen above neck, height above 0. Navy, everyone else: hips + waist above neck,
// height above 0. Army, men: abdomen above neck, height above 0. Army, everyone else: weight above
// 0. YMCA: weight above 0.
double navyBodyFatMale(double abdomenIn, double neckIn, double heightIn);
double navyBodyFatFemale(double hipsIn, double waistIn, double neckIn, double heightIn);
double armyBodyFatMale(double abdomenCm, double neckCm, double heightCm);
double armyBodyFatFemale(double kilograms, double wristCm, double neckCm, double forearmCm, double hipsCm,
                         double heightCm);
double ymcaBodyFat(bool male, double abdomenIn, double pounds);

// A body of `weight` (in any unit) with `fatPercent` percent fat: its fat and lean mass in that unit
// and its lean percent.
struct BodyMass {
    double fatMass = 0, leanPercent = 0, leanMass = 0;
};
BodyMass bodyMass(double weight, double fatPercent);

} // namespace pelmo::nutrition
