#include "reports/nutrient_averages.h"

#include "platform/db/error.h"
#include "platform/db/field.h"
#include "platform/db/table.h"
#include "platform/report/hooks.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "reports/builtin_reports.h"
#include "reports/nutrient_picker_dialog.h"
#include "reports/report_data_module.h"
#include "schema/nutrients.h"

#include <vector>

namespace pelmo::reports {

namespace {

const QString NutrientField = QStringLiteral("Nutrient");

// What the walk adds up for one `dxAverages` row: its nutrient's column in the meal rows (none
// for a name that is not a nutrient) and the figures the row held before.
struct Tally {
    db::Field* column = nullptr;
    double total = 0;
    int withValues = 0;
};

} // namespace

QStringList averageNutrients() {
    QStringList names;
    for (const NutrientInfo& n : nutrientBlock())
        if (n.id != Nutrient::Grams_g && n.id != Nutrient::Glycemic_Index) names << QString::fromLatin1(n.name);
    return names;
}

void startAverages(ReportDataModule& dm, const QStringList& nutrients, bool onlyWithGoals) {
    memdata::MemTable& averages = dm.dxAverages;
    averages.close();
    averages.open();
    const db::Table& person = dm.Person_Tbl;
    for (const QString& name : nutrients) {
        // Names come from the fixed list; one that is no goal column has no goal.
        const db::Field* goalColumn = findNutrient(name) ? person.findField(name) : nullptr;
        const QVariant goal = goalColumn ? goalColumn->value() : QVariant();
        if (onlyWithGoals && goal.isNull()) continue;
        try {
            averages.append();
            averages.setValue(NutrientField, name);
            if (!goal.isNull()) averages.setValue(QStringLiteral("NutrientGoal"), goal);
            for (const char* count : {"NutrientTotal", "RecordCount", "RecordsWithValues", "ConfidenceLevel",
                                      "NumberOfDays"})
                averages.setValue(QString::fromLatin1(count), 0);
            averages.post();
        } catch (const db::Error&) {
            if (averages.editing()) averages.cancel();
            ui::Dialogs::instance().error(QStringLiteral("ERROR: Could not post to the dxAverages table."));
        }
    }
    averages.first();
}

void countAverages(ReportDataModule& dm) {
    memdata::MemTable& averages = dm.dxAverages;
    db::Table& days = dm.PersonDays_tbl;
    db::Table& meals = dm.Meals_tbl;

    std::vector<Tally> tallies;
    for (averages.first(); !averages.eof(); averages.next()) {
        Tally tally;
        // The column is found by its name in the nutrient list, never spliced into a statement.
        if (const std::optional<Nutrient> nutrient = findNutrient(averages.fieldByName(NutrientField).asString()))
            tally.column = meals.findField(nutrientName(*nutrient));
        tally.total = averages.fieldByName(QStringLiteral("NutrientTotal")).asFloat();
        tally.withValues = averages.fieldByName(QStringLiteral("RecordsWithValues")).asInteger();
        tallies.push_back(tally);
    }

    // The figures are those the rows had when the last meal row was counted: a day after it
    // without meal rows adds nothing to the days.
    int dayCount = 0, rowCount = 0, daysAtLastRow = 0;
    for (days.first(); !days.eof(); days.next()) {
        ++dayCount;
        for (meals.first(); !meals.eof(); meals.next()) {
            ++rowCount;
            daysAtLastRow = dayCount;
            for (Tally& tally : tallies) {
                if (!tally.column || tally.column->isNull()) continue;
                ++tally.withValues;
                tally.total += tally.column->asFloat();
            }
        }
    }
    if (rowCount == 0) return;

    size_t i = 0;
    for (averages.first(); !averages.eof() && i < tallies.size(); averages.next(), ++i) {
        const Tally& tally = tallies[i];
        try {
            averages.edit();
            averages.setValue(QStringLiteral("RecordsWithValues"), tally.withValues);
            averages.setValue(QStringLiteral("NutrientTotal"), tally.total);
            averages.setValue(QStringLiteral("RecordCount"), rowCount);
            averages.setValue(QStringLiteral("NumberOfDays"), daysAtLastRow);
            averages.setValue(QStringLiteral("ConfidenceLevel"), double(tally.withValues) / rowCount * 100);
            averages.setValue(QStringLiteral("Average"), tally.total / daysAtLastRow);
            averages.post();
        } catch (const db::Error&) {
            if (averages.editing()) averages.cancel();
            ui::Dialogs::instance().error(QStringLiteral("Error: could not update dxAverages"));
        }
    }
    averages.first();
}

void runNutrientAverages(ReportDataModule& dm, bool thisPersonOnly, QWidget* parent, const QDateTime& printTime) {
    if (!askNutrientAverages(dm, {}, parent)) return;
    const int person = dm.Person_Tbl.fieldByName(QStringLiteral("Key")).asInteger();
    db::Table& days = dm.PersonDays_tbl;
    // Also when nothing is reported: the person filter the setup set must not outlive the report.
    // Not a scope guard, so that a failure of its own is said rather than ending the program.
    const auto restore = [&] {
        if (!thisPersonOnly) dm.showEveryPerson();
        days.cancelRange();
        days.setRange({person});
    };
    try {
        if (dm.dxAverages.isEmpty()) {
            ui::Dialogs::instance().information(
                QStringLiteral("There are no nutrients selected for this report. Exiting now.."));
        } else {
            days.setRange({person, dm.state.RangeFromDate}, {person, dm.state.RangeToDate});
            countAverages(dm);
            printBuiltinReport(dm, BuiltinReport::NutrientAverages, parent, printTime);
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void addNutrientAveragesHooks(report::Hooks& hooks, ReportDataModule& dm) {
    const auto dayLabel = [&dm](const char* label, QDate ReportState::*day) {
        return [&dm, label = QString::fromLatin1(label), day](report::BandContext& context) {
            context.setText(label, ui::Formats::date(dm.state.*day, QStringLiteral("yyyy-mmm-dd, ddd")));
        };
    };
    hooks.addBandHook(QStringLiteral("ppLabel370Print"), dayLabel("ppLabel370", &ReportState::RangeFromDate));
    hooks.addBandHook(QStringLiteral("ppLabel371Print"), dayLabel("ppLabel371", &ReportState::RangeToDate));
}

} // namespace pelmo::reports
