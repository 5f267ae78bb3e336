/*
 * Defines the seven built-in reports and the code that runs while they print. The Reports table
 * ties each report to its template name, data pipeline, archive name, zoom, a function that
 * registers its hooks and an optional step that completes the loaded template. builtinReportDef
 * reads the template from the program's resources, sets its pipeline and then runs that step.
 * builtinReportHooks collects named value, chart and band hooks that work out texts and pies from
 * the rows being printed, using the built-in calculations. printBuiltinReport joins the two and
 * prints; the personal calculation hooks also move the module's weight and measurement tables to
 * their last rows.
 */
#include "reports/builtin_reports.h"

#include "platform/chart/chart.h"
#include "platform/report/template.h"
#include "platform/ui/formats.h"
#include "reports/builtin_calcs.h"
#include "reports/nutrient_averages.h"
#include "reports/diabetic_report.h"
#include "reports/report_data_module.h"
#include "reports/report_printing.h"

#include <QFile>
#include <array>

namespace pelmo::reports {

namespace {

using report::BandContext;
using report::HookContext;

// Picture shared by the printed day weight and the goal values that addGoalSections adds.
const char NumberPicture[] = "#,0.00;-#,0.00";

double valueOf(const HookContext& context, const char* component) {
    return context.componentValue(QString::fromLatin1(component)).toDouble();
}

// A goal column of the current Person_DB row as a number, 0 when null.
double personGoal(const HookContext& context, const char* column) {
    return context.fieldValue(QStringLiteral("Person_DB"), QString::fromLatin1(column)).toDouble();
}

// ---- Meal days with calorie percents ----

// The energy split of a meal (in its group footer) and of a day (in the summary of its meal rows):
// the calculated fields that sum its grams, then the hooks that work on them, each in the order
// protein, fat, carbohydrate.
struct SplitHooks {
    // Names of the calculated fields whose values are the summed grams.
    std::array<const char*, 3> gramSums;
    // Hooks that print each macronutrient's kilocalories.
    std::array<const char*, 3> energyHooks;
    // Hooks that print each macronutrient's share of the energy, in percent.
    std::array<const char*, 3> percentHooks;
    // Hook that fills this split's pie chart.
    const char* pieHook;
};
// The first entry serves the meal group footer and the second the day; index i of each array
// belongs to SplitMacros[i].
const SplitHooks Splits[] = {
    {{"MealProtein", "MealFat", "MealCarbs"},
     {"ppVariable31Calc", "ppVariable26Calc", "ppVariable27Calc"},
     {"MealProteinPctCalc", "MealFatPctCalc", "MealCarbsPctCalc"},
     "ppTeeChart3Print"},
    {{"DayProtein", "DayFat", "DayCarbs"},
     {"DayProteinCalCalc", "DayFatCalCalc", "DayCarbsCalCalc"},
     {"DayProteinPctCalc", "DayFatPctCalc", "DayCarbsPctCalc"},
     "ppTeeChart4Print"},
};
// Protein, fat, carbs: the order every SplitHooks array follows.
constexpr Macro SplitMacros[] = {Macro::Protein, Macro::Fat, Macro::Carbs};

void addMealDayCaloriesHooks(report::Hooks& hooks, ReportDataModule&) {
    for (const SplitHooks& split : Splits) {
        // Reads the three summed grams in protein, fat, carbs order; a blank sum reads as 0 here,
        // so the percent and pie hooks see zero grams.
        const auto grams = [sums = split.gramSums](const HookContext& context) {
            return std::array{valueOf(context, sums[0]), valueOf(context, sums[1]), valueOf(context, sums[2])};
        };
        for (size_t i = 0; i < 3; ++i) {
            const Macro macro = SplitMacros[i];
            hooks.addValueHook(QString::fromLatin1(split.energyHooks[i]),
                               [sum = split.gramSums[i], macro](const HookContext& context) {
                                   // Nothing summed (a day without foods): as blank as the grams.
                                   const QVariant grams = context.componentValue(QString::fromLatin1(sum));
                                   // QVariant() prints blank, where 0 kcal would print a number
                                   // for a day without foods.
                                   if (!grams.isValid() || grams.isNull()) return QVariant();
                                   return QVariant(macroEnergy(macro, grams.toDouble()));
                               });
            hooks.addValueHook(QString::fromLatin1(split.percentHooks[i]), [grams, macro](const HookContext& context) {
                const auto [protein, fat, carbs] = grams(context);
                // energyPercent is none when the three sums carry no energy, so all three percents
                // print blank for an empty meal.
                const std::optional<double> percent = energyPercent(macro, protein, fat, carbs);
                return percent ? QVariant(*percent) : QVariant();
            });
        }
        // Each print rebuilds the slices from the current sums; fillPie clears the old slices
        // first.
        hooks.addChartHook(QString::fromLatin1(split.pieHook), [grams](chart::Chart& chart, const HookContext& context) {
            const auto [protein, fat, carbs] = grams(context);
            fillPie(chart, energyPie(protein, fat, carbs));
        });
    }
    // Forces the meal footer and the day detail band visible each time they print.
    const auto showBand = [](BandContext& context) { context.setBandVisible(true); };
    hooks.addBandHook(QStringLiteral("ppGroupFooterBand3BeforePrint"), showBand);
    hooks.addBandHook(QStringLiteral("ppDetailBand8BeforePrint"), showBand);
}

// ---- Meal day totals with weights ----

void addTotalsWithWeightsHooks(report::Hooks& hooks, ReportDataModule& dm) {
    // Runs each time the band prints, looking up the weight for the person and day of the current
    // PersonDay_DB row.
    hooks.addBandHook(QStringLiteral("Weight_vCalc"), [&dm](BandContext& context) {
        const QString days = QStringLiteral("PersonDay_DB");
        const std::optional<DayWeight> weight =
            dayWeight(dm, context.fieldValue(days, QStringLiteral("PersonKey")).toInt(),
                      context.fieldValue(days, QStringLiteral("Day")).toDate());
        if (!weight) {
            // Value hooks cannot hide a component: the weight and its unit are texts this hook sets.
            context.setVisible(QStringLiteral("Weight_v"), false);
            context.setVisible(QStringLiteral("Weight_measure"), false);
            return;
        }
        // The weight is printed with NumberPicture, and the unit exactly as stored on the row.
        context.setText(QStringLiteral("Weight_v"), ui::Formats::number(weight->weight, QLatin1String(NumberPicture)));
        context.setText(QStringLiteral("Weight_measure"), weight->measure);
    });
}

// ---- Nutritional goals ----

void addNutritionalGoalsHooks(report::Hooks& hooks, ReportDataModule&) {
    // Goal grams pie, from the person's protein, fat and carbohydrate goal columns.
    hooks.addChartHook(QStringLiteral("ppTeeChart1Print"), [](chart::Chart& chart, const HookContext& context) {
        fillPie(chart, goalGramsPie(personGoal(context, "Protein_g"), personGoal(context, "Fat_Total_Lipids_g"),
                                    personGoal(context, "Carbohydrates_g")));
    });
    // The same goals, converted to kilocalories per macronutrient.
    hooks.addChartHook(QStringLiteral("ppTeeChart2Print"), [](chart::Chart& chart, const HookContext& context) {
        fillPie(chart, goalEnergyPie(personGoal(context, "Protein_g"), personGoal(context, "Fat_Total_Lipids_g"),
                                     personGoal(context, "Carbohydrates_g")));
    });
}

// The heading label each goal section's lines go under.
struct SectionHeading {
    NutrientGroup group;
    const char* component;
};
// Maps each goal section's group to the label component its lines go below.
const SectionHeading SectionHeadings[] = {
    {NutrientGroup::Basic, "BasicGoals"},          {NutrientGroup::Minerals, "MineralGoals"},
    {NutrientGroup::AminoAcids, "AminoAcidGoals"}, {NutrientGroup::FattyAcids, "FattyAcidGoals"},
    {NutrientGroup::Other, "OtherGoals"},          {NutrientGroup::Vitamins, "VitaminGoals"},
};

// Where a component sits: its report body (the main one or a subreport's), its band, and its index
// in that band.
struct Place {
    report::ReportBody* body;
    report::Band* band;
    size_t index;
};

// Depth-first over the bands and into each component's subreport, returning the first component
// with that name.
std::optional<Place> findComponent(report::ReportBody& body, const QString& name) {
    for (report::Band& band : body.bands)
        for (size_t i = 0; i < band.components.size(); ++i) {
            report::Component& c = band.components[i];
            if (c.name == name) return Place{&body, &band, i};
            if (c.subReport)
                if (std::optional<Place> inner = findComponent(*c.subReport, name)) return inner;
        }
    return std::nullopt;
}

// Each section's goals go under its heading, name and value, three to a line; what lies below
// the heading in its band moves down to make room.
void addGoalSections(report::ReportDef& def) {
    constexpr int PerLine = 3;
    // Layout in template units: columns 65.3 apart, a name 44 wide then a value 20 wide, 4.5 per
    // line, and a gap of 1 split half above and half below the lines.
    constexpr double Pitch = 65.3, NameWidth = 44, ValueWidth = 20, LineHeight = 4.5, Gap = 1;
    for (const GoalSection& section : goalSections()) {
        const auto heading = std::find_if(std::begin(SectionHeadings), std::end(SectionHeadings),
                                          [&](const SectionHeading& h) { return h.group == section.group; });
        const QString name = QString::fromLatin1(heading->component);
        const std::optional<Place> place = findComponent(def.body, name);
        // A template without the heading is rejected as a template error naming the report.
        if (!place) throw report::TemplateError(def.name, QStringLiteral("the section %1 is missing").arg(name));
        report::Band& band = *place->band;
        // The new lines start half a gap below the heading's bottom edge.
        const double top = band.components[place->index].rect.bottom() + Gap / 2;
        // Lines are rounded up, e.g. 7 goals make (7 + 2) / 3 = 3 lines and add 3 × 4.5 + 1 = 14.5
        // to the band.
        const int lines = int((section.columns.size() + PerLine - 1) / PerLine);
        const double added = lines * LineHeight + Gap;
        for (report::Component& c : band.components)
            if (c.rect.top() >= top - Gap / 2) c.rect.translate(0, added);
        // The band grows by the same amount, so the moved components still fit.
        band.height += added;
        for (int i = 0; i < section.columns.size(); ++i) {
            const QString& column = section.columns[i];
            // Goal i goes to column i % 3 and line i / 3, e.g. the fifth goal (i = 4) sits at left
            // 65.3 on the second line.
            const double left = (i % PerLine) * Pitch, y = top + (i / PerLine) * LineHeight;
            // The caption is named after the column plus Caption, so its name differs from the
            // value component, which is named after the column alone.
            report::Component caption(report::ComponentKind::Label, column + QStringLiteral("Caption"));
            caption.rect = QRectF(left, y, NameWidth, LineHeight - 0.5);
            caption.font.size = 8;
            caption.text = column;
            report::Component value(report::ComponentKind::DataText, column);
            value.rect = QRectF(left + NameWidth, y, ValueWidth, LineHeight - 0.5);
            value.font.size = 8;
            value.hAlign = report::HAlign::Right;
            // The value reads its field from the pipeline of the body that holds the heading,
            // which may be a subreport's.
            value.pipeline = place->body->pipeline;
            value.field = column;
            value.picture = QLatin1String(NumberPicture);
            band.components.push_back(std::move(caption));
            band.components.push_back(std::move(value));
        }
    }
}

// ---- Personal data ----

void addPersonalDataHooks(report::Hooks& hooks, ReportDataModule&) {
    // The age is worked out against the current time on each call.
    const auto age = [](const HookContext& context) {
        return ageOf(context.fieldValue(QStringLiteral("Person_DB"), QStringLiteral("BirthDate")),
                     QDateTime::currentDateTime());
    };
    hooks.addValueHook(QStringLiteral("AgeYearsCalc"), [age](const HookContext& context) {
        const std::optional<nutrition::PersonAge> a = age(context);
        return a ? QVariant(a->years) : QVariant();
    });
    hooks.addValueHook(QStringLiteral("AgeMonthsCalc"), [age](const HookContext& context) {
        const std::optional<nutrition::PersonAge> a = age(context);
        return a ? QVariant(a->months) : QVariant();
    });
}

// ---- Personal calculations ----

const char* const ActivityComponents[] = {"Sleeping", "Level1", "Level2", "Level3", "Level4", "Level5"};
// Person_DB column names of the six activities, in the same order as ActivityComponents.
const char* const ActivityColumns[] = {"Sleeping", "level1", "Level2", "Level3", "Level4", "Level5"};
// Measurement row columns printed as stored in the detail band, each into a component named after
// the column plus Value.
const char* const MeasurementColumns[] = {"Buttocks",    "Chest",         "Lower_Abdomen", "Height",
                                          "Neck",        "Right_Bicep",   "Right_Calf",    "Right_Forearm",
                                          "Right_Thigh", "Right_Wrist",   "Waist"};

// Formats a result with the picture and suffix; a result of none prints as empty text.
QString shown(const std::optional<double>& value, const char* picture, const QString& suffix = {}) {
    return value ? ui::Formats::number(*value, QLatin1String(picture)) + suffix : QString();
}

// The table's last row in date order, made its current row; none when the person has no row.
const db::Table* newestRow(db::Table& table) {
    // An empty table gives null, which the caller passes on as no row.
    if (table.isEmpty()) return nullptr;
    // Moving to the last row is what makes the later field reads, here and in the detail hook, see
    // the newest row.
    table.last();
    return &table;
}

void addPersonalCalcsHooks(report::Hooks& hooks, ReportDataModule& dm) {
    // ppVariable7Calc is sleeping, ppVariable8Calc to ppVariable12Calc the five levels.
    for (int i = 0; i < 6; ++i)
        hooks.addValueHook(QStringLiteral("ppVariable%1Calc").arg(7 + i), [i](const HookContext& context) {
            // Null minutes give 0 hours.
            return QVariant(activityHours(
                context.fieldValue(QStringLiteral("Person_DB"), QString::fromLatin1(ActivityColumns[i]))));
        });
    // Worked out afresh for the group header and again for the detail band of each person, from
    // nothing, so that no value of the person before shows.
    struct Worked {
        PersonalResults results;
        const db::Table* weights;
        const db::Table* measurements;
    };
    // Gathers the current person's row and the newest weight and measurement rows into facts, then
    // runs personalCalcs. The table pointers are returned too, so the detail hook can print the
    // rows' dates, units and notes.
    const auto work = [&dm](const HookContext& context) {
        const auto person = [&](const char* column) {
            return context.fieldValue(QStringLiteral("Person_DB"), QString::fromLatin1(column));
        };
        PersonFacts facts{person("Sex").toString(), person("Preferred_Measure").toString(), person("BirthDate"),
                          person("Activity-Level"), {}};
        for (size_t i = 0; i < 6; ++i) facts.minutes[i] = person(ActivityColumns[i]);
        std::optional<WeightFacts> weight;
        const db::Table* weights = newestRow(dm.Weights_Tbl);
        if (weights)
            weight = WeightFacts{weights->fieldByName(QStringLiteral("ActualWeight")).value(),
                                 weights->fieldByName(QStringLiteral("Measure")).asString()};
        std::optional<MeasurementFacts> body;
        const db::Table* measurements = newestRow(dm.Measurements_Tbl);
        if (measurements) {
            const auto length = [&](const char* column) {
                return measurements->fieldByName(QString::fromLatin1(column)).value();
            };
            body = MeasurementFacts{length("Height"), length("Buttocks"),      length("Lower_Abdomen"),
                                    length("Neck"),   length("Right_Forearm"), length("Right_Wrist"),
                                    length("Waist")};
        }
        // The time passed is that of each call.
        return Worked{personalCalcs(facts, weight, body, QDateTime::currentDateTime()), weights, measurements};
    };
    // The header prints the age and, when the data check failed, the error lines.
    hooks.addBandHook(QStringLiteral("ppGroupHeaderBand1BeforePrint"), [work](BandContext& context) {
        const PersonalResults r = work(context).results;
        context.setText(QStringLiteral("AgeText"), r.ageText);
        // The error lines are one stretching memo, a line each, so that a person whose results
        // can be worked out has no blank band where they would stand.
        context.setText(QStringLiteral("ErrorLines"), r.errors.join(u'\r'));
        context.setVisible(QStringLiteral("ErrorLines"), !r.errors.isEmpty());
    });
    hooks.addBandHook(QStringLiteral("CalcBMICalc"), [work](BandContext& context) {
        const Worked worked = work(context);
        const PersonalResults& r = worked.results;
        const db::Table* weights = worked.weights;
        const db::Table* measurements = worked.measurements;
        // The header carries the error lines; the detail band stays away.
        context.setBandVisible(r.detailVisible);
        if (!r.detailVisible) return;
        const auto length = [&](const char* column) {
            return measurements->fieldByName(QString::fromLatin1(column)).value();
        };
        context.setText(QStringLiteral("TotalHours"), ui::Formats::number(r.totalHours, QLatin1String("0.00")));
        for (size_t i = 0; i < 6; ++i)
            context.setText(QString::fromLatin1(ActivityComponents[i]) + QStringLiteral("Energy"),
                            shown(r.activityEnergy[i], "0.00"));
        context.setText(QStringLiteral("TotalEnergy"), shown(r.totalEnergy, "0.00"));
        // Dates and values here come straight from the newest rows, not from the results; dates
        // print as month name, day and year.
        context.setText(QStringLiteral("WeightDate"),
                        ui::Formats::date(weights->fieldByName(QStringLiteral("Date")).value().toDate(),
                                          QStringLiteral("mmmm d, yyyy")));
        context.setText(QStringLiteral("WeightValue"),
                        ui::Formats::number(weights->fieldByName(QStringLiteral("ActualWeight")).asFloat(),
                                            QLatin1String("0.00")));
        context.setText(QStringLiteral("WeightMeasure"), weights->fieldByName(QStringLiteral("Measure")).asString());
        context.setText(QStringLiteral("MeasurementDate"),
                        ui::Formats::date(measurements->fieldByName(QStringLiteral("Date")).value().toDate(),
                                          QStringLiteral("mmmm d, yyyy")));
        context.setText(QStringLiteral("MeasurementMeasure"),
                        measurements->fieldByName(QStringLiteral("Measure")).asString());
        context.setText(QStringLiteral("MeasurementNotes"),
                        measurements->fieldByName(QStringLiteral("Notes")).asString());
        // Null measurement columns print as empty text rather than as a number.
        for (const char* column : MeasurementColumns) {
            const QVariant value = length(column);
            context.setText(QString::fromLatin1(column) + QStringLiteral("Value"),
                            value.isNull() ? QString() : ui::Formats::number(value.toDouble(), QLatin1String("0.00")));
        }
        context.setText(QStringLiteral("BMIValue"), shown(r.bmi, "#.00"));
        context.setText(QStringLiteral("HBBMR"), shown(r.harrisBenedict, "#.##"));
        context.setText(QStringLiteral("HBHourly"), shown(r.harrisBenedictHourly, "#.##"));
        context.setText(QStringLiteral("MSBMR"), shown(r.mifflinStJeor, "#.##"));
        context.setText(QStringLiteral("MSHourly"), shown(r.mifflinStJeorHourly, "#.##"));
        // Same order as FatMethod, which indexes bodyFat.
        const char* const methods[] = {"Navy", "Army", "YMCA"};
        for (size_t i = 0; i < 3; ++i) {
            const QString m = QString::fromLatin1(methods[i]);
            const BodyFat& fat = r.bodyFat[i];
            context.setText(m + QStringLiteral("FatPercent"), shown(fat.fatPercent, "#.00", QStringLiteral("%")));
            context.setText(m + QStringLiteral("LeanPercent"), shown(fat.leanPercent, "#.00", QStringLiteral("%")));
            // Masses carry massUnit, chosen by the person's preferred measure.
            context.setText(m + QStringLiteral("FatMass"), shown(fat.fatMass, "#.00", r.massUnit));
            context.setText(m + QStringLiteral("LeanMass"), shown(fat.leanMass, "#.00", r.massUnit));
        }
        context.setText(QStringLiteral("WHRValue"), shown(r.waistToHip, "#.00"));
        context.setText(QStringLiteral("HBActivity"), r.activityText);
        context.setText(QStringLiteral("MSActivity"), r.activityText);
        context.setText(QStringLiteral("HBDaily"), shown(r.harrisBenedictDaily, "#.##"));
        context.setText(QStringLiteral("MSDaily"), shown(r.mifflinStJeorDaily, "#.##"));
        context.setText(QStringLiteral("Note1"), r.note1);
        // Notes are hidden when empty, so only pregnancy or breastfeeding rows show them.
        context.setVisible(QStringLiteral("Note1"), !r.note1.isEmpty());
        context.setText(QStringLiteral("Note2"), r.note2);
        context.setVisible(QStringLiteral("Note2"), !r.note2.isEmpty());
    });
}

// Each entry gives the report, template name, pipeline (empty for the two meal reports), archive
// name, zoom, hook registration and optional template completion; the two personal reports share
// one archive name.
const BuiltinReportInfo Reports[] = {
    {BuiltinReport::MealDayCalories, "MealChart1", "", "MealChart1_arc", report::Zoom::PageWidth,
     addMealDayCaloriesHooks, nullptr},
    {BuiltinReport::MealDayTotalsWithWeights, "ppTotals_Weights", "", "Meal_Days_Totals_Weights_Archive",
     report::Zoom::PageWidth, addTotalsWithWeightsHooks, nullptr},
    {BuiltinReport::NutritionalGoals, "Nutritional_Goals", "Person_DB", "Goals_report_Archive",
     report::Zoom::WholePage, addNutritionalGoalsHooks, addGoalSections},
    {BuiltinReport::PersonalData, "Personal_Data", "Person_DB", "Personal_Data_Archive", report::Zoom::WholePage,
     addPersonalDataHooks, nullptr},
    {BuiltinReport::PersonalCalculations, "Personal_Calcs", "Person_DB", "Personal_Data_Archive",
     report::Zoom::WholePage, addPersonalCalcsHooks, nullptr},
    {BuiltinReport::NutrientAverages, "Nutrient_Averages", "Averages_DB", "ReportArchive", report::Zoom::PageWidth,
     addNutrientAveragesHooks, nullptr},
    {BuiltinReport::DailyDiabetic, "Diabetic_rpt", "DXMem_DB", "Diabetic_rpt", report::Zoom::PageWidth,
     addDiabeticHooks, nullptr},
};

} // namespace

// Linear lookup; a report missing from the table falls back to the first entry.
const BuiltinReportInfo& builtinReportInfo(BuiltinReport report) {
    for (const BuiltinReportInfo& info : Reports)
        if (info.report == report) return info;
    return Reports[0];
}

report::ReportDef builtinReportDef(BuiltinReport which) {
    const BuiltinReportInfo& info = builtinReportInfo(which);
    const QString name = QString::fromLatin1(info.name);
    // Templates are built-in resources named after the report, e.g.
    // :/reports/builtin/MealChart1.json.
    QFile file(QStringLiteral(":/reports/builtin/%1.json").arg(name));
    // A missing resource is raised as a template error naming the report.
    if (!file.open(QIODevice::ReadOnly))
        throw report::TemplateError(name, QStringLiteral("the program does not hold it"));
    report::ReportDef def = report::readTemplate(file, name);
    // The pipeline set here overrides the template's and must come before complete, because
    // addGoalSections copies the body's pipeline into the goal values it adds.
    def.body.pipeline = QString::fromLatin1(info.pipeline);
    if (info.complete) info.complete(def);
    return def;
}

report::Hooks builtinReportHooks(BuiltinReport which, ReportDataModule& dm) {
    report::Hooks hooks;
    // Each call makes fresh hooks; several of them keep a reference to dm, so the module must
    // outlive the returned hooks.
    builtinReportInfo(which).addHooks(hooks, dm);
    return hooks;
}

bool printBuiltinReport(ReportDataModule& dm, BuiltinReport which, QWidget* parent, const QDateTime& printTime) {
    const BuiltinReportInfo& info = builtinReportInfo(which);
    const report::ReportDef def = builtinReportDef(which);
    const report::Hooks hooks = builtinReportHooks(which, dm);
    // Returns printReport's result; the title comes from the loaded definition, and the archive
    // name and zoom from the table.
    return printReport(def, dm.pipelines(), hooks,
                       {reportTitle(def), QString::fromLatin1(info.archiveName), info.zoom}, parent,
                       printTime);
}

} // namespace pelmo::reports
