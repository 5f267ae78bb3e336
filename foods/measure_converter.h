#pragma once
// What the Convert Measures dialog computes and writes, without widgets: the twelve measures it
// offers for an amount, a unit and a gram weight, the checks of its amount and of the chosen
// measure, and the write-back into the row of the window that opened it.
#include <QString>
#include <array>
#include <optional>

class DataModule;
namespace db {
class DataSet;
class DataSource;
} // namespace db

namespace pelmo::foods {

// One measure offered: its radio button, the unit name written back and what its caption reads.
struct ConvertMeasure {
    const char* button;        // objectName of the radio button
    const char* designCaption; // before the first showing
    const char* unit;          // written into the row's Unit
    const char* suffix;        // after the value in the caption
    double value = 0;
    bool visible = false;

    QString caption() const;    // the value "0.##" and the suffix
    QString amountText() const; // the value "#.00", as the chosen amount box shows it
};

// Millilitres, litres, teaspoons, tablespoons, fluid ounces, cups, pints, quarts (shown for a
// volume unit only), then grams, kilograms, ounces, pounds (always, from the gram weight).
using ConvertMeasures = std::array<ConvertMeasure, 12>;
ConvertMeasures blankConvertMeasures();
ConvertMeasures convertMeasures(const QString& amountText, const QString& unit, double grams);

inline const QString AmountNotAboveZeroMessage = QStringLiteral("Amount has to be greater than zero");
// True when the caller's amount text reads as a number above 0.
bool convertibleAmount(const QString& amountText);

// Why "&Update" refuses the chosen amount and unit; none when it writes them.
std::optional<QString> updateRefusal(const QString& amountText, const QString& unit);

// The row a converter works on, by the caller's name ("main", "fooddb", "favorites", "recipe",
// "shoplist").
struct ConvertSource {
    QString name;
    db::DataSet* table = nullptr;
    db::DataSource* dataSource = nullptr; // of the food name shown
    QString gramsField;
    // Asked when the table holds an unsaved edit; empty: the source is not asked.
    QString pendingEditQuestion;
    // Said when writing back fails; empty: nothing more is said.
    QString postErrorMessage;
    // Windows that show the row from a panel step away and back so that it shows the re-read row.
    bool stepAwayAndBack = false;
};
// None for a name outside the five.
std::optional<ConvertSource> convertSource(DataModule& data, const QString& name);

// The gram weight of the source's current row (0 when it holds none).
double sourceGrams(const ConvertSource& source);

// Writes the chosen amount (as shown, two decimals) and unit into the source's current row; the
// nutrients and the gram weight stay. A failing post cancels the edit and says the source's
// message; false then.
bool writeConvertedMeasure(const ConvertSource& source, const QString& amountText, const QString& unit);

} // namespace pelmo::foods
