#include "nutrition/body_formulas.h"

#include <cmath>

namespace pelmo::nutrition {

namespace {

// The days between the two moments, either way round, with the fraction of a day: calendar days and
// times of day apart, each moment read on its own clock. A birth date is stored without a zone, so an
// age counted between instants would turn at another hour in each zone, and move at a change of clock.
// Every age the programs show or print counts this way.
double ageDaySpan(const QDateTime& birth, const QDateTime& now) {
    const qint64 days = birth.date().daysTo(now.date());
    const int msecs = now.time().msecsSinceStartOfDay() - birth.time().msecsSinceStartOfDay();
    return std::fabs(double(days) + double(msecs) / 86'400'000.0);
}

} // namespace

int ageInYears(const QDateTime& birth, const QDateTime& now) {
    return int(ageDaySpan(birth, now) / 365.25);
}

PersonAge personAge(const QDateTime& birth, const QDateTime& now) {
    const double days = ageDaySpan(birth, now);
    return {int(days / 365.25), int(days / 30.4375) % 12};
}

double bodyMassIndexEnglish(double pounds, double inches) {
    return pounds * 703 / (inches * inches);
}

double bodyMassIndexMetric(double kilograms, double centimetres) {
    return kilograms / ((centimetres / 100) * (centimetres / 100));
}

double harrisBenedictBmr(bool male, double kilograms, double centimetres, int age) {
    return male ? 66.473 + 13.7516 * kilograms + 5.0033 * centimetres - 6.755 * age
                : 655.0955 + 9.5634 * kilograms + 1.8496 * centimetres - 4.6756 * age;
}

double mifflinStJeorBmr(bool male, double kilograms, double centimetres, int age) {
    return 10 * kilograms + 6.25 * centimetres - 5 * age + (male ? 5 : -161);
}

std::optional<double> activityFactor(double level) {
    constexpr double factors[] = {1.2, 1.375, 1.55, 1.725, 1.9};
    for (int i = 0; i < 5; ++i)
        if (level == i + 1) return factors[i];
    return std::nullopt;
}

double metsCalories(double minutes, double kilograms, double met) {
    return minutes / 60 * kilograms * met;
}

double navyBodyFatMale(double abdomenIn, double neckIn, double heightIn) {
    return 86.01 * std::log10(abdomenIn - neckIn) - 70.041 * std::log10(heightIn) + 36.76;
}

double navyBodyFatFemale(double hipsIn, double waistIn, double neckIn, double heightIn) {
    return 163.205 * std::log10(hipsIn + waistIn - neckIn) - 97.684 * std::log10(heightIn) - 78.387;
}

double armyBodyFatMale(double abdomenCm, double neckCm, double heightCm) {
    return 76.5 * std::log10(abdomenCm - neckCm) - 68.7 * std::log10(heightCm) + 46.9;
}

double armyBodyFatFemale(double kilograms, double wristCm, double neckCm, double forearmCm, double hipsCm,
                         double heightCm) {
    return 105.3 * std::log10(kilograms) - 0.2 * wristCm - 0.533 * neckCm - 1.574 * forearmCm +
           0.173 * hipsCm - 0.515 * heightCm - 35.6;
}

double ymcaBodyFat(bool male, double abdomenIn, double pounds) {
    return (4.15 * abdomenIn - 0.082 * pounds - (male ? 98.42 : 76.76)) / pounds * 100;
}

BodyMass bodyMass(double weight, double fatPercent) {
    return {weight * (fatPercent / 100), 100 - fatPercent, weight * ((100 - fatPercent) / 100)};
}

} // namespace pelmo::nutrition
