/*
 * Holds the Progress Tracker's fixed tables and the small rules built on them, none of which draw
 * anything. trackerGrids and trackerReports are static arrays built on the first call and returned
 * by reference, so their entries last for the program's run. heartRateZone rounds in whole numbers
 * through tenthsHalfEven, and pickerItems merges a table column with fixed entries into one sorted
 * list. pendingTables drives both settleTrackerEdits and trackerTables, so the two walk the same
 * nine tables in the same order.
 */
#include "tracker/tracker_commands.h"

#include "common/pending_edit.h"
#include "common/report_starter.h"
#include "datamodule/datamodule.h"
#include "platform/db/error.h"
#include "platform/grid/grid_files.h"
#include "platform/ui/dialogs.h"

#include <QMap>
#include <cmath>

namespace pelmo::tracker {

const std::array<TrackerGrid, TrackerGridCount>& trackerGrids() {
    // Each row follows TrackerGrid's field order: tab, caption, table, source, grid, view, entry
    // panel, help, style file, layout file, filter folder, style sheet, gradient, title and person
    // name. The Measurements row leaves the entry panel and help empty, and the rows must keep the
    // grid order that other code walks.
    static const std::array<TrackerGrid, TrackerGridCount> grids{{
        {"cxTabSheet1", "Blood &Glucose", &DataModule::BloodGlucose, "BloodGlucose_DS", "cxGrid1", "BGView",
         "Panel18", "BloodGlucoseTracking", "styles/BGStyle.ini", "BGView146.ini", "filters/BGlucoseFilters",
         "DevExpress", "EsGradient2", "EsLabel1", "DBText1"},
        {"cxTabSheet2", "&Blood Pressure", &DataModule::BloodPress, "BloodPress_DS", "cxGrid2", "BPView",
         "Panel15", "BloodPressureTracking", "styles/BPStyle.ini", "BPView146.ini",
         "filters/BPressureFilters", "Maple", "EsGradient3", "EsLabel2", "DBText2"},
        {"cxTabSheet4", "Cho&lesterol", &DataModule::Cholesterol, "Cholesterol_DS", "cxGrid3", "CholView",
         "Panel16", "CholesterolTracking", "styles/CholStyle.ini", "CholView146.ini",
         "filters/CholesterolFilters", "DevExpress", "EsGradient4", "EsLabel3", "DBText3"},
        {"cxTabSheet5", "&Exercise", &DataModule::Exercise, "Exercise_DS", "cxGrid4", "ExView", "Panel17",
         "ExerciseTracking", "styles/ExStyle.ini", "ExView146.ini", "filters/ExerciseFilters", "DevExpress",
         "EsGradient5", "EsLabel4", "DBText4"},
        {"cxTabSheet6", "&Vitalog", &DataModule::Vitalog, "Vitalog_DS", "cxGrid5", "VLGView", "Panel21",
         "vitalog", "styles/VLGStyle.ini", "VLGView146.ini", "filters/VitalogFilters", "DevExpress",
         "EsGradient6", "EsLabel5", "DBText5"},
        {"cxTabSheet7", "&Ketosis", &DataModule::Ketosis, "Ketosis_DS", "cxGrid6", "KetosisView", "Panel13",
         "KetosisTracking", "styles/KetosisStyle.ini", "KetosisView146.ini", "filters/KetosisFilters",
         "DevExpress", "EsGradient7", "EsLabel6", "DBText7"},
        {"cxTabSheet10", "&Weights", &DataModule::Weights, "Weights_DS", "cxGrid7", "WeightView", "Panel14",
         "Trackingyourweight", "styles/WeightStyle.ini", "WeightView146.ini", "filters/WeightsFilters",
         "DevExpress", "EsGradient10", "EsLabel9", "DBText11"},
        {"cxTabSheet8", "&Measurements", &DataModule::Measurements, "Measurements_DS", "cxGrid8",
         "MeasureView", "", "", "styles/MeasureStyle.ini", "MeasureView146.ini",
         "filters/MeasurementsFilters", "UserFormat4", "EsGradient8", "EsLabel7", "DBText8"},
        {"cxTabSheet9", "Me&dications", &DataModule::Medications, "Medications_DS", "cxGrid9", "MedView",
         "Panel19", "Medications", "styles/MedStyle.ini", "MedView146.ini", "filters/MedicationsFilters",
         "Brick", "EsGradient9", "EsLabel8", "DBText9"},
    }};
    return grids;
}

grid::GridFiles gridFiles(const TrackerGrid& grid) {
    // Only the two file names are passed, the layout first and the style second, each read as
    // Latin-1.
    return {QString::fromLatin1(grid.layoutFile), QString::fromLatin1(grid.styleFile)};
}

namespace {

// n / 10 to the nearest whole number, a half to the even neighbour, in exact integers.
int tenthsHalfEven(int n) {
    int whole = n / 10;
    int rest = n % 10;
    // C++ division truncates toward zero, so a negative n leaves a negative rest; stepping whole
    // down by one makes rest 0..9 and whole the floor. Example: n = -15 gives whole -1 and rest
    // -5, then rest 5 and whole -2.
    if (rest < 0) {
        rest += 10;
        --whole;
    }
    // More than a half always rounds up; exactly a half rounds up only from an odd whole. Example:
    // 1225 gives 122 rest 5, and 122 is even, so the result is 122; 1235 gives 123 rest 5, which
    // is odd, so the result is 124.
    if (rest > 5 || (rest == 5 && whole % 2 != 0)) ++whole;
    return whole;
}

} // namespace

HeartRateZone heartRateZone(int age) {
    const int reserve = 220 - age;
    // Multiplying by 6 and 7 keeps the tenths exact instead of using 0.6 and 0.7 in floating
    // point. Example: age 45 gives 175, so 1050 becomes 105 and 1225 becomes 122.
    return {tenthsHalfEven(reserve * 6), tenthsHalfEven(reserve * 7)};
}

QStringList pickerItems(db::DataSet& table, const QString& column, const QStringList& fixed) {
    QMap<QString, QString> items; // by the folded text: sorted and unique ignoring case
    const auto add = [&items](const QString& text) {
        const QString key = text.toCaseFolded();
        // The first spelling of a folded key is kept, so a table value wins over a fixed entry
        // that differs from it only in case.
        if (!items.contains(key)) items.insert(key, text);
    };
    {
        // The guard ends at the closing brace below, after the cursor is back on the first row.
        const db::ControlsGuard still(table);
        for (table.first(); !table.eof(); table.next())
            add(table.fieldByName(column).asString());
        table.first();
    }
    for (const QString& text : fixed)
        add(text);
    // values() comes out in the map's key order, which is sorted by the folded text rather than by
    // the texts as shown.
    return items.values();
}

namespace {

struct PendingTable {
    db::Table DataModule::*table;
    const char* word;      // as the question names it
    const char* saveError; // the table's name in the report of a failed post; none where the
                           // table's post-error event has said it
};

// This order is the order of the save questions and of the list trackerTables returns.
constexpr PendingTable pendingTables[] = {
    {&DataModule::Weights, "Weights", nullptr},
    {&DataModule::Cholesterol, "Cholesterol", nullptr},
    {&DataModule::Ketosis, "Ketosis", nullptr},
    {&DataModule::BloodPress, "BloodPressure", nullptr},
    {&DataModule::Measurements, "Measurements", nullptr},
    {&DataModule::Exercise, "exercise", "Exercise"},
    {&DataModule::BloodGlucose, "Blood Glucose", "BloodGlucose"},
    {&DataModule::Medications, "Medications", "Medications"},
    {&DataModule::Vitalog, "Vitalog", "Vitalog"},
};

} // namespace

void settleTrackerEdits(DataModule& dm) {
    for (const PendingTable& pending : pendingTables) {
        // A null saveError becomes an empty QString, which leaves the report to the table's own
        // post-error handling.
        common::settlePendingEdit(
            dm.*pending.table,
            QStringLiteral("The %1 table has changes that are uncomitted. Do you want to save those changes?")
                .arg(QString::fromLatin1(pending.word)),
            pending.saveError ? QStringLiteral("ERROR Could not save the entry in the %1 table")
                                    .arg(QString::fromLatin1(pending.saveError))
                              : QString());
    }
}

std::vector<db::DataSet*> trackerTables(DataModule& dm) {
    std::vector<db::DataSet*> tables;
    for (const PendingTable& pending : pendingTables)
        tables.push_back(&(dm.*pending.table));
    return tables;
}

const std::array<TrackerReport, 12>& trackerReports() {
    // The first item has an empty word, which startTrackerReport turns into no arguments at all.
    static const std::array<TrackerReport, 12> reports{{
        {"ReportingModule1", "&Reporting Module", ""},
        {"BloodGlucoseCurrentPerson1", "Blood Glucose ", "Glucose"},
        {"BloodPressureCurrentPerson1", "Blood Pressure ", "BloodPressure"},
        {"CholesterolCurrentPerson1", "Cholesterol ", "Cholesterol"},
        {"DiabeticChronology1", "Daily Diabetic ", "Diabetic"},
        {"ExerciseCurrentPerson1", "Exercise ", "Exercise"},
        {"VitalogByItem1", "Vitalog", "vitalog"},
        {"KetosisCurrentPerson1", "Ketosis ", "Ketosis"},
        {"MeasurementsCurrentPerson1", "Measurements ", "Measurements"},
        {"MedicationsCurrentPerson1", "Medications ", "Medications"},
        {"NetCalories1", "Net Calories", "netcalories"},
        {"WeightsCurrentPerson1", "Weights ", "Weights"},
    }};
    return reports;
}

bool startTrackerReport(const TrackerReport& report, qint64 personKey) {
    const QString word = QString::fromLatin1(report.word);
    QStringList arguments;
    // With a word, the reporting program gets the word and the person's key as two arguments;
    // without one it is started with none.
    if (!word.isEmpty()) arguments = {word, QString::number(personKey)};
    QString running = QString::fromLatin1(common::alreadyRunning);
    // Only the Vitalog report adds a trailing full stop to the already-running message.
    if (word == QLatin1String("vitalog")) running += QLatin1Char('.');
    return common::startReport(arguments, running);
}

} // namespace pelmo::tracker
