/*
 * Reads the two reference CSV tables, the DRIs and the Daily Values, into plan values for the food
 * table's nutrient columns. A small CSV parser and readTable turn each file into rows keyed by
 * header name; referenceNames maps a reference nutrient name to a column, and convertUnit rescales
 * a value from the reference unit to the unit at the end of the column's name. readDriPlans
 * gathers RDA, AI and UL per population group and nutrient before building one plan per group,
 * while readDailyValues makes one value per usable row. Bad input throws std::runtime_error naming
 * the file.
 */
#include "reference_plans.h"
#include "schema/nutrients.h"
#include <QFile>
#include <QHash>
#include <QStringList>
#include <cmath>
#include <map>
#include <stdexcept>

namespace pelmo::mkdata {

namespace {

[[noreturn]] void fail(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

// The nutrient names of both reference tables, mapped to the column that holds the nutrient.
// Niacin goes to the niacin column (the food data carries no niacin equivalents), the essential
// fatty acids to the undifferentiated 18:2 and 18:3 columns that the food data fills.
const QHash<QString, Nutrient>& referenceNames() {
    // Two spellings can lead to one column, such as "Fat" and "Total fat".
    static const QHash<QString, Nutrient> names = {
        {"Calcium", Nutrient::Calcium_mg},
        {"Carbohydrates", Nutrient::Carbohydrates_g},
        {"Total carbohydrate", Nutrient::Carbohydrates_g},
        {"Protein", Nutrient::Protein_g},
        {"Fat", Nutrient::Fat_Total_Lipids_g},
        {"Total fat", Nutrient::Fat_Total_Lipids_g},
        {"Saturated fat", Nutrient::FA_Sat_Total_g},
        {"Cholesterol", Nutrient::Cholesterol_mg},
        {"Total fiber", Nutrient::Fibre_Total_Diet_g},
        {"Dietary fiber", Nutrient::Fibre_Total_Diet_g},
        {"Total water", Nutrient::Water_g},
        {"Linoleic acid", Nutrient::F18D2_g},
        {QString::fromUtf8("α-Linolenic acid"), Nutrient::F18D3_g},
        {"Vitamin A", Nutrient::Vit_A_rae_mcg},
        {"Vitamin C", Nutrient::Vit_C_mg},
        {"Vitamin D", Nutrient::Vit_D_mcg},
        {"Vitamin E", Nutrient::Vit_E_Alpha_Toc_mg},
        {"Vitamin K", Nutrient::Vit_K_mcg},
        {"Thiamin", Nutrient::Thiamin_mg},
        {"Riboflavin", Nutrient::Riboflavin_mg},
        {"Niacin", Nutrient::Niacin_mg},
        {"Vitamin B6", Nutrient::Vit_B6_mg},
        {"Folate", Nutrient::Folate_Dfe_mcg},
        {"Vitamin B12", Nutrient::Vit_B12_mcg},
        {"Pantothenic acid", Nutrient::Pantothenic_Acid_mg},
        {"Choline", Nutrient::Choline_mg},
        {"Copper", Nutrient::Copper_mg},
        {"Fluoride", Nutrient::Fluoride_mcg},
        {"Iron", Nutrient::Iron_mg},
        {"Magnesium", Nutrient::Magnesium_mg},
        {"Manganese", Nutrient::Manganese_mg},
        {"Phosphorus", Nutrient::Phosphorus_mg},
        {"Potassium", Nutrient::Potassium_mg},
        {"Selenium", Nutrient::Selenium_mcg},
        {"Sodium", Nutrient::Sodium_mg},
        {"Zinc", Nutrient::Zinc_mg},
    };
    return names;
}

// A column's unit is the last part of its name.
QString unitOfColumn(const QString& column) {
    // A column named "Calcium_mg" has the unit "mg".
    return column.section(u'_', -1);
}

// Powers of ten of a gram; water by the litre counts 1 kg.
std::optional<int> gramExponent(const QString& unit) {
    if (unit == QLatin1String("g")) return 0;
    if (unit == QLatin1String("mg")) return -3;
    if (unit == QLatin1String("mcg") || unit == QString::fromUtf8("µg")) return -6;
    if (unit == QLatin1String("L")) return 3;
    // Any other unit gives no exponent, and convertUnit then returns nothing.
    return std::nullopt;
}

// Splits the whole file into rows of cells: commas separate cells and newlines end rows, carriage
// returns outside quotes are dropped, and inside double quotes commas and newlines are kept, with
// a doubled quote standing for one quote.
std::vector<QStringList> readCsv(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("Cannot read %1").arg(path));
    const QString text = QString::fromUtf8(file.readAll());
    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << cell;
            cell.clear();
        } else if (c == u'\n') {
            row << cell;
            cell.clear();
            rows.push_back(row);
            row.clear();
        } else if (c != u'\r') {
            cell += c;
        }
    }
    if (quoted) fail(QStringLiteral("%1: a quote is not closed").arg(path));
    // A last line without a newline still becomes a row; a file ending in a newline adds no empty
    // row here.
    if (!cell.isEmpty() || !row.isEmpty()) {
        row << cell;
        rows.push_back(row);
    }
    return rows;
}

// The rows of a CSV file as maps from header name to cell.
std::vector<QHash<QString, QString>> readTable(const QString& path, const QStringList& required) {
    const std::vector<QStringList> rows = readCsv(path);
    if (rows.empty()) fail(QStringLiteral("%1 is empty").arg(path));
    const QStringList& header = rows.front();
    for (const QString& name : required)
        if (!header.contains(name)) fail(QStringLiteral("%1 has no column %2").arg(path, name));
    std::vector<QHash<QString, QString>> table;
    for (size_t r = 1; r < rows.size(); ++r) {
        // A blank line parses as one empty cell and is skipped; any other row must have as many
        // cells as the header.
        if (rows[r].size() == 1 && rows[r].front().isEmpty()) continue;
        if (rows[r].size() != header.size())
            fail(QStringLiteral("%1, line %2: %3 cells where the header has %4")
                     .arg(path)
                     .arg(r + 1)
                     .arg(rows[r].size())
                     .arg(header.size()));
        QHash<QString, QString> cells;
        for (qsizetype c = 0; c < header.size(); ++c)
            cells.insert(header[c], rows[r][c].trimmed());
        table.push_back(std::move(cells));
    }
    return table;
}

std::optional<double> number(const QString& text, const QString& path) {
    // Empty and "NA" cells mean no value, not an error.
    if (text.isEmpty() || text == QLatin1String("NA")) return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok) fail(QStringLiteral("%1: \"%2\" is not a number").arg(path, text));
    return v;
}

QString formatted(double value, const QString& unit) {
    // Up to 10 significant digits: 1.3 with "mg/d" gives "1.3 mg/d" for the notes.
    return QString::number(value, 'g', 10) + u' ' + unit;
}

} // namespace

std::optional<double> convertUnit(double value, const QString& from, const QString& to) {
    const auto f = gramExponent(from);
    const auto t = gramExponent(to);
    if (!f || !t) return std::nullopt;
    // Whole powers of ten, applied as one multiplication or division, keep 1.5 g = 1500 mg exact.
    const int shift = *f - *t;
    const double scale = std::pow(10.0, std::abs(shift));
    return shift >= 0 ? value * scale : value / scale;
}

QString columnOfReferenceNutrient(const QString& name) {
    auto it = referenceNames().constFind(name);
    // An unknown name gives an empty string, which both readers take as a row to skip.
    return it == referenceNames().constEnd() ? QString() : nutrientName(*it);
}

std::vector<DriPlan> readDriPlans(const QString& path) {
    struct Group {
        const char* sexStage;
        const char* ageRange;
        DriPlan plan;
    };
    // Only these twelve adult groups are read; rows for any other sex_stage and age_range pairing
    // are ignored.
    std::vector<Group> groups = {
        {"Men", "19-30 yr", {1, "Male", "Normal", "19", "30", {}}},
        {"Men", "31-50 yr", {2, "Male", "Normal", "31", "50", {}}},
        {"Men", "51-70 yr", {3, "Male", "Normal", "51", "70", {}}},
        {"Men", ">70 yr", {4, "Male", "Normal", "71", "100+", {}}},
        {"Women", "19-30 yr", {5, "Female", "Normal", "19", "30", {}}},
        {"Women", "31-50 yr", {6, "Female", "Normal", "31", "50", {}}},
        {"Women", "51-70 yr", {7, "Female", "Normal", "51", "70", {}}},
        {"Women", ">70 yr", {8, "Female", "Normal", "71", "100+", {}}},
        {"Women (pregnant)", "19-30 yr", {9, "Female", "Pregnant", "19", "30", {}}},
        {"Women (pregnant)", "31-50 yr", {10, "Female", "Pregnant", "31", "50", {}}},
        {"Women (lactating)", "19-30 yr", {11, "Female", "Breastfeeding", "19", "30", {}}},
        {"Women (lactating)", "31-50 yr", {12, "Female", "Breastfeeding", "31", "50", {}}},
    };
    // Energy and the macronutrients are the person's ratio goals, not plan values.
    const QStringList ratioGoals = {nutrientName(Nutrient::Calories_kcal), nutrientName(Nutrient::Protein_g),
                                    nutrientName(Nutrient::Fat_Total_Lipids_g),
                                    nutrientName(Nutrient::Carbohydrates_g)};
    // The values found for one group and nutrient, each converted to the column's unit, with its
    // original text kept for the notes.
    struct Found {
        std::optional<double> rda, ai, ul;
        QString rdaText, aiText, ulText;
    };
    // One map per group, indexed like groups; std::map keeps each plan's values in column-name
    // order.
    std::vector<std::map<QString, Found>> found(groups.size());

    const auto rows = readTable(path, {"nutrient", "units", "sex_stage", "age_range", "dri_type", "value"});
    for (const auto& row : rows) {
        const auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
            return row["sex_stage"] == QLatin1String(g.sexStage) &&
                   row["age_range"] == QLatin1String(g.ageRange);
        });
        if (group == groups.end()) continue;
        const QString column = columnOfReferenceNutrient(row["nutrient"]);
        if (column.isEmpty() || ratioGoals.contains(column)) continue;
        const auto value = number(row["value"], path);
        if (!value) continue;
        QString unit = row["units"];
        // Example: "mg/d" passes and becomes "mg" after the chop.
        if (!unit.endsWith(QLatin1String("/d"))) continue; // per kg of body weight and the like
        unit.chop(2);
        const auto converted = convertUnit(*value, unit, unitOfColumn(column));
        if (!converted) continue;
        // A later row of the same type for the same group and nutrient replaces the earlier one.
        Found& f = found[size_t(group - groups.begin())][column];
        const QString type = row["dri_type"];
        const QString text = formatted(*value, row["units"]);
        // Matched on the (RDA), (AI) or (UL) marker in dri_type; rows of other types add nothing.
        if (type.contains(QLatin1String("(RDA)"))) {
            f.rda = converted;
            f.rdaText = QStringLiteral("RDA ") + text;
        } else if (type.contains(QLatin1String("(AI)"))) {
            f.ai = converted;
            f.aiText = QStringLiteral("AI ") + text;
        } else if (type.contains(QLatin1String("(UL)"))) {
            f.ul = converted;
            f.ulText = QStringLiteral("UL ") + text;
        }
    }

    std::vector<DriPlan> plans;
    for (size_t g = 0; g < groups.size(); ++g) {
        DriPlan plan = groups[g].plan;
        for (const auto& [column, f] : found[g]) {
            if (!f.rda && !f.ai) continue; // a maximum alone is no goal
            PlanValue v;
            v.nutrient = column;
            // The RDA wins over the AI: with only an AI of 425 mg/d and a UL of 3500 mg/d, the
            // value is 425, the maximum 3500, and the notes read "AI 425 mg/d; UL 3500 mg/d".
            v.value = f.rda ? f.rda : f.ai;
            v.maximum = f.ul;
            v.notes = f.rda ? f.rdaText : f.aiText;
            if (f.ul) v.notes += QStringLiteral("; ") + f.ulText;
            plan.values.push_back(std::move(v));
        }
        // Every group must end with at least one value, so a group or column the file no longer
        // matches fails the build instead of leaving an empty plan.
        if (plan.values.empty())
            fail(QStringLiteral("%1 holds no values for %2 %3")
                     .arg(path, groups[g].sexStage, groups[g].ageRange));
        plans.push_back(std::move(plan));
    }
    return plans;
}

std::vector<PlanValue> readDailyValues(const QString& path) {
    std::vector<PlanValue> values;
    for (const auto& row : readTable(path, {"nutrient", "unit", "daily_value"})) {
        const QString column = columnOfReferenceNutrient(row["nutrient"]);
        if (column.isEmpty()) continue;
        const auto value = number(row["daily_value"], path);
        if (!value) continue;
        // "mcg RAE", "mg NE": the unit is the first word.
        const auto converted = convertUnit(*value, row["unit"].section(u' ', 0, 0), unitOfColumn(column));
        // Unlike in the DRIs, an unknown unit here is an error, not a skipped row.
        if (!converted) fail(QStringLiteral("%1: the unit of %2 is unknown").arg(path, row["nutrient"]));
        // No maximum; the notes keep the nutrient name and the original value with its unit.
        values.push_back({column, converted, std::nullopt,
                          row["nutrient"] + QStringLiteral(", ") + formatted(*value, row["unit"])});
    }
    if (values.empty()) fail(QStringLiteral("%1 holds no daily values").arg(path));
    return values;
}

} // namespace pelmo::mkdata
