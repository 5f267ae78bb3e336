/*
 * Computes the twelve measures the Convert Measures dialog offers, checks its amount and chosen
 * measure, and writes the choice back into the opening window's row. blankConvertMeasures fixes
 * the table's order (eight volumes, then four weights), and convertMeasures fills in its values.
 * convertibleAmount and updateRefusal judge the typed amount and the chosen measure. convertSource
 * maps the caller's name to its dataset, gram column and messages, which sourceGrams and
 * writeConvertedMeasure then use to read the gram weight and write the result.
 */
#include "foods/measure_converter.h"

#include "common/food_panel.h"
#include "datamodule/datamodule.h"
#include "nutrition/units.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/row_write.h"
#include "schema/columns.h"

#include <cmath>

namespace pelmo::foods {

using common::readAmount;

namespace {

constexpr double GramsPerOunce = nutrition::GramsPerOunce;
// Index boundary of the measure table: entries 0 to 7 are volumes, in the order
// nutrition::volumeMeasures uses, and entries 8 to 11 are weights.
constexpr size_t VolumeMeasures = 8;

// A lone space counts as empty, just like "".
bool blank(const QString& text) {
    return text.isEmpty() || text == QLatin1String(" ");
}

} // namespace

QString ConvertMeasure::caption() const {
    // "0.##" drops trailing zeros: a value of 2.5 with the suffix " cups" reads "2.5 cups", and 3
    // reads "3 cups".
    return ui::Formats::number(value, QStringLiteral("0.##")) + QLatin1String(suffix);
}

QString ConvertMeasure::amountText() const {
    return ui::Formats::number(value, QStringLiteral("#.00"));
}

// Only the four weight entries start visible; volume entries stay hidden, with value 0, until
// convertMeasures finds a volume unit.
ConvertMeasures blankConvertMeasures() {
    return {{
        {"RadioButton1", "mililiters (ml)", "ml", " mililiters"},
        {"RadioButton2", "litres", "liter", " liters"},
        {"RadioButton5", "teaspoon", "teaspoon", " teaspoons"},
        {"RadioButton6", "tablespoon", "tablespoon", " tablespoons"},
        {"RadioButton7", "fluid ounce", "fl oz", " fluid ounces"},
        {"RadioButton8", "cup", "cup", " cups"},
        {"RadioButton9", "pint", "pint", " pints"},
        {"RadioButton10", "quart", "quart", " quarts"},
        {"RadioButton3", "grams", "grams", " grams", 0, true},
        {"RadioButton4", "kilograms", "kg", " kilograms", 0, true},
        {"RadioButton11", "ounce", "oz", " ounces", 0, true},
        {"RadioButton12", "pound", "lb", " pounds", 0, true},
    }};
}

ConvertMeasures convertMeasures(const QString& amountText, const QString& unit, double grams) {
    ConvertMeasures measures = blankConvertMeasures();
    // The measure rows of the food panels and this dialog read the same factors.
    if (const auto* volume = nutrition::volumeMeasures(unit)) {
        const double amount = readAmount(amountText);
        for (size_t i = 0; i < VolumeMeasures; ++i)
            measures[i] = {measures[i].button, measures[i].designCaption, measures[i].unit,
                           measures[i].suffix, (*volume)[i].of(amount), true};
    }
    // Weights always come from the gram weight, also for a weight unit: the amount may be stale.
    const double weights[] = {grams, grams / 1000, grams / GramsPerOunce, grams / GramsPerOunce / 16};
    for (size_t i = 0; i < std::size(weights); ++i)
        measures[VolumeMeasures + i].value = weights[i];
    return measures;
}

bool convertibleAmount(const QString& amountText) {
    // isfinite rejects an infinite or NaN reading, and the second test rejects zero and negative
    // amounts.
    const double amount = readAmount(amountText);
    return std::isfinite(amount) && amount > 0;
}

std::optional<QString> updateRefusal(const QString& amountText, const QString& unit) {
    // The blank check comes first, so a missing unit is refused even when the amount is zero.
    if (blank(amountText) || blank(unit))
        return QStringLiteral(
            "You must select a new measure to update the current recipe item with\rSelect a measure by "
            "clicking on a radio button. It will appear below \rthe \"Selected Amount and Unit:\" "
            "caption.");
    // The amount is compared as text, not parsed; only these four spellings are refused as zero.
    for (const char* zero : {"0", "0.0", ".00", ".0"})
        if (amountText == QLatin1String(zero)) return QStringLiteral("The amount is zero. No update performed.");
    return std::nullopt;
}

std::optional<ConvertSource> convertSource(DataModule& data, const QString& name) {
    // Builds the unsaved-changes question, naming the grid it comes from.
    auto question = [](const char* where) {
        return QStringLiteral("You have changes that are not saved in the %1.\rYou must save or cancel your "
                              "changes before you can perform a measures conversion\rDo you want to save "
                              "your changes?")
            .arg(QLatin1String(where));
    };
    // Every source except "shoplist" keeps its gram weight in Grams_g; the shopping list uses
    // Grams.
    const QString grams = col::Grams_g;
    if (name == QLatin1String("main"))
        return ConvertSource{name, &data.Meals, &data.Meals_DS, grams, question("meals grid"), {}, false};
    if (name == QLatin1String("fooddb"))
        return ConvertSource{name, &data.canusda, &data.canusda_DS, grams, question("foods database grid"),
                             {}, true};
    if (name == QLatin1String("favorites"))
        return ConvertSource{name,     &data.Favorites, &data.Favorites_DS, grams, question("favorites food grid"),
                             {}, true};
    if (name == QLatin1String("recipe"))
        return ConvertSource{name,
                             &data.RecipeDet,
                             &data.RecipeDet_DS,
                             grams,
                             QStringLiteral("You have changes that are not save in the ingredients list\rYou "
                                            "must save or cancel your changes before you can perform a "
                                            "measures conversion\rDo you want to save your changes?"),
                             QStringLiteral("ERROR Cannot save changes to the Recipe Detail table"),
                             false};
    if (name == QLatin1String("shoplist"))
        return ConvertSource{name,
                             &data.ShopList,
                             &data.ShopList_DS,
                             col::Grams,
                             {},
                             QStringLiteral("ERROR Cannot save changes to the ShopList table"),
                             false};
    return std::nullopt;
}

double sourceGrams(const ConvertSource& source) {
    // An inactive or empty table has no current row, so 0 is returned rather than reading a field.
    if (!source.table->active() || source.table->isEmpty()) return 0;
    return source.table->fieldByName(source.gramsField).asFloat();
}

bool writeConvertedMeasure(const ConvertSource& source, const QString& amountText, const QString& unit) {
    db::DataSet& table = *source.table;
    // The row is refreshed before edit so the edit starts from the stored row. Only Amount and
    // Unit are set; the amount text goes through readAmount, so the row receives a number.
    const db::RowOutcome written = ui::writeRowOrSay(table,
                                                     [&] {
                                                         table.refresh();
                                                         table.edit();
                                                         table.setValue(col::Amount, readAmount(amountText));
                                                         table.setValue(col::Unit, unit);
                                                     },
                                                     {source.postErrorMessage});
    if (written != db::RowOutcome::Written) return false;
    // The cursor leaves the row and comes back so the panel re-reads it. When next reaches the
    // end, prior then next is used instead, so the move away and back still takes place on the
    // last row.
    if (source.stepAwayAndBack) {
        table.next();
        if (table.eof()) {
            table.prior();
            table.next();
        } else {
            table.prior();
        }
    }
    return true;
}

} // namespace pelmo::foods
