#include "reports/diabetic_report.h"

#include "platform/report/template.h"
#include "platform/report/viewer.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/row_write.h"
#include "reports/builtin_calcs.h"
#include "reports/builtin_reports.h"
#include "reports/report_data_module.h"
#include "reports/report_printing.h"

#include <QScopeGuard>

namespace pelmo::reports {

const char* const DiabeticGlucose = "Glucose";
const char* const DiabeticMedications = "Medications";
const char* const DiabeticExercise = "Exercise";
const char* const DiabeticFood = "Food";
const char* const DiabeticKetosis = "Ketosis";

namespace {

using report::BandContext;

const char TimeLine[] = "DXMem_DB";

// A tracker kind of the time line: its table, the column that keys a row and the index on it,
// the sub-report that prints the row, and the setup flag that includes it.
struct TrackerKind {
    const char* const* name;
    db::Table ReportDataModule::*table;
    const char* keyColumn;
    const char* keyIndex;
    const char* subReport;
    bool ReportState::*included;
};
// In the order the time line takes them; the meals go between the exercise and the ketosis.
const TrackerKind TrackerKinds[] = {
    {&DiabeticGlucose, &ReportDataModule::Glucose_tbl, "AutoInc", "AUTOINC", "GlucoseSubReport",
     &ReportState::DiabeticGlucose},
    {&DiabeticMedications, &ReportDataModule::Medications_Tbl, "AutoIncKey", "AUTOINCKEY", "MedicationSubReport",
     &ReportState::DiabeticMedications},
    {&DiabeticExercise, &ReportDataModule::Exercise_tbl, "AutoInc", "AUTOINC", "ExerciseSubReport",
     &ReportState::DiabeticExercise},
    {&DiabeticKetosis, &ReportDataModule::Ketosis_tbl, "AutoInc", "AUTOINC", "KetosisSubReport",
     &ReportState::DiabeticKetosis},
};
const char FoodSubReport[] = "FoodSubReport";

// The index each narrowed table was opened on.
struct StartIndex {
    db::Table ReportDataModule::*table;
    const char* index;
};
const StartIndex StartIndexes[] = {
    {&ReportDataModule::Glucose_tbl, "PERSONKEY_DATE_TIME_ASCENDING"},
    {&ReportDataModule::Medications_Tbl, "PERSONKEY_DATE_TIME_ASCENDING"},
    {&ReportDataModule::Exercise_tbl, "PERSONKEY_DATE_TIME_ASCE"},
    {&ReportDataModule::Ketosis_tbl, "PERSONKEY_DATE_TIME"},
};
const char MealsStartIndex[] = "PDK_D_M_T_FOOD";
const char MealBlockIndex[] = "PDK_D_M_T";

// The report shapes each setup row colours.
const std::vector<const char*> BandShapes[DiabeticRowCount] = {
    {"FoodHeaderShape", "DayTotalsShape"},         // meals
    {"MedicationShape"},                           // medications
    {"GlucoseShape"},                              // glucose
    {"ExerciseShape", "ExerciseTotalsShape"},      // exercise
    {"GoalsDateShape", "GoalsRowShape"},           // goals and date
    {"TitleShape"},                                // title
    {"KetosisShape"},                              // ketosis
};

QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

// The moment an event happened: its time of day on its own day. Rows the main program writes carry
// their day in the time already; a time stored without it still lands on its row's day.
QDateTime eventTime(const QVariant& day, const QVariant& time) {
    const QDate date = day.toDate();
    if (!date.isValid()) return time.toDateTime();
    const QTime clock = time.isNull() ? QTime(0, 0) : time.toDateTime().time();
    return QDateTime(date, clock, Qt::UTC);
}

class TimeLineWriter {
public:
    explicit TimeLineWriter(memdata::MemTable& timeLine) : timeLine_(timeLine) {}

    // A row that cannot be added is said and left out; the time line goes on.
    void add(const char* kind, const QVariant& key, const QDateTime& time) {
        ui::writeRowOrSay(
            timeLine_,
            [&] {
                timeLine_.append();
                timeLine_.setValue(QStringLiteral("TableName"), text(kind));
                timeLine_.setValue(QStringLiteral("recordKey"), key);
                timeLine_.setValue(QStringLiteral("time"), time);
                timeLine_.setValue(QStringLiteral("Day"), time.date());
            },
            {.text = QStringLiteral("Could not post to the dxDMem table")});
    }

private:
    memdata::MemTable& timeLine_;
};

bool inSpan(const QDate& day, const ReportState& state) {
    return day.isValid() && day >= state.DiabeticFromDate && day <= state.DiabeticToDate;
}

// The person's rows of one tracker table in the span, in the table's order.
void addTrackerRows(ReportDataModule& dm, const TrackerKind& kind, TimeLineWriter& writer) {
    db::Table& table = dm.*kind.table;
    const std::vector<std::vector<QVariant>> rows =
        table.columnValues({table.fieldByName(text(kind.keyColumn)).index(),
                            table.fieldByName(QStringLiteral("Date")).index(),
                            table.fieldByName(QStringLiteral("Time")).index()});
    const size_t count = rows.empty() ? 0 : rows[0].size();
    for (size_t i = 0; i < count; ++i)
        if (inSpan(rows[1][i].toDate(), dm.state)) writer.add(*kind.name, rows[0][i], eventTime(rows[1][i], rows[2][i]));
}

// One entry per meal block: a run of a day's meal rows with the same meal and time. A block
// starts where either changes, so a second meal at the same time gets its own entry.
void addMealBlocks(ReportDataModule& dm, TimeLineWriter& writer) {
    db::Table& days = dm.PersonDays_tbl;
    db::Table& meals = dm.Meals_tbl;
    const db::BookmarkGuard backToDay(days);
    const int mealColumn = meals.fieldByName(QStringLiteral("Meal")).index();
    const int timeColumn = meals.fieldByName(QStringLiteral("Time")).index();
    const int keyColumn = meals.fieldByName(QStringLiteral("Key_Autoinc")).index();
    // The meal rows follow the day as it moves.
    for (days.first(); !days.eof(); days.next()) {
        const QVariant day = days.value(QStringLiteral("Day"));
        if (!inSpan(day.toDate(), dm.state)) continue;
        const std::vector<std::vector<QVariant>> rows = meals.columnValues({keyColumn, mealColumn, timeColumn});
        const size_t count = rows.empty() ? 0 : rows[0].size();
        QVariant lastMeal, lastTime;
        for (size_t i = 0; i < count; ++i) {
            const QVariant& meal = rows[1][i];
            const QVariant& time = rows[2][i];
            if (i > 0 && meal == lastMeal && time == lastTime) continue;
            lastMeal = meal;
            lastTime = time;
            writer.add(DiabeticFood, rows[0][i], eventTime(day, time));
        }
    }
}

// The meal table unlinked from the days and narrowed to one meal block: the food rows of the day,
// meal and time of the row keyed `key`. False when there is no such row.
bool showMealBlock(ReportDataModule& dm, const QVariant& key) {
    db::Table& meals = dm.Meals_tbl;
    meals.setMaster(nullptr, {}, {});
    meals.cancelRange();
    meals.setIndexName(QStringLiteral("KEY_AUTOINC"));
    if (!meals.locate(QStringLiteral("Key_Autoinc"), key)) return false;
    QVariantList block;
    for (const char* column : {"PerDayKey", "Day", "Meal", "Time"}) block << meals.value(text(column));
    meals.setIndexName(text(MealBlockIndex));
    meals.setRange(block, block);
    return true;
}

// The meal table narrowed to the person's meal day of `day`; false when there is none.
bool showMealDay(ReportDataModule& dm, const QVariant& personKey, const QVariant& day) {
    db::Table& days = dm.PersonDays_tbl;
    days.first();
    if (!days.locate(QStringLiteral("PersonKey;Day"), {personKey, day})) return false;
    const QVariant dayKey = days.value(QStringLiteral("AutoIncKey"));
    db::Table& meals = dm.Meals_tbl;
    meals.setMaster(nullptr, {}, {});
    meals.cancelRange();
    meals.setIndexName(text(MealBlockIndex));
    meals.setRange({dayKey}, {dayKey});
    return true;
}

report::Component* findComponent(report::ReportBody& body, const QString& name) {
    for (report::Band& band : body.bands)
        for (report::Component& c : band.components) {
            if (c.name == name) return &c;
            if (c.subReport)
                if (report::Component* inner = findComponent(*c.subReport, name)) return inner;
        }
    return nullptr;
}

} // namespace

void buildDiabeticTimeLine(ReportDataModule& dm) {
    memdata::MemTable& timeLine = dm.dxDMem;
    // Closing drops every row.
    timeLine.close();
    timeLine.open();
    TimeLineWriter writer(timeLine);
    const ReportState& state = dm.state;
    for (const TrackerKind& kind : TrackerKinds) {
        if (*kind.name == DiabeticKetosis && state.DiabeticMeals) addMealBlocks(dm, writer);
        if (state.*kind.included) addTrackerRows(dm, kind, writer);
    }
    timeLine.first();
}

void addDiabeticHooks(report::Hooks& hooks, ReportDataModule& dm) {
    // Each time line row shows its own record, in its own sub-report only.
    hooks.addBandHook(QStringLiteral("ppDetailBand14BeforePrint"), [&dm](BandContext& context) {
        const QString kind = context.fieldValue(text(TimeLine), QStringLiteral("TableName")).toString();
        const QVariant key = context.fieldValue(text(TimeLine), QStringLiteral("recordKey"));
        for (const TrackerKind& tracker : TrackerKinds) {
            const bool shown = kind == text(*tracker.name);
            context.setVisible(text(tracker.subReport), shown);
            if (!shown) continue;
            db::Table& table = dm.*tracker.table;
            table.setIndexName(text(tracker.keyIndex));
            table.setRange({key}, {key});
        }
        bool food = kind == text(DiabeticFood);
        if (food && !showMealBlock(dm, key)) {
            ui::Dialogs::instance().error(QStringLiteral("Could not locate the key: %1 in foods.").arg(key.toString()));
            // Unnarrowed, the sub-report would list every food there is.
            food = false;
        }
        context.setVisible(text(FoodSubReport), food);
    });
    hooks.addBandHook(QStringLiteral("ppLabel256Print"), [&dm](BandContext& context) {
        const std::optional<DayWeight> weight =
            dayWeight(dm, context.fieldValue(QStringLiteral("Person_DB"), QStringLiteral("Key")).toInt(),
                      context.fieldValue(text(TimeLine), QStringLiteral("Day")).toDate());
        context.setText(QStringLiteral("DayWeight"),
                        weight ? ui::Formats::number(weight->weight, QStringLiteral("#.00")) + u' ' + weight->measure
                               : QStringLiteral("No entry for this day"));
    });
    // The day's food totals when the person has a meal day that day, and the exercise totals.
    hooks.addBandHook(QStringLiteral("ppGroupFooterBand9BeforePrint"), [&dm](BandContext& context) {
        const QVariant personKey = context.fieldValue(QStringLiteral("Person_DB"), QStringLiteral("Key"));
        const QVariant day = context.fieldValue(text(TimeLine), QStringLiteral("Day"));
        const bool dayTotals = dm.state.DiabeticMeals && showMealDay(dm, personKey, day);
        context.setVisible(QStringLiteral("DayTotalsSubReport"), dayTotals);
        const bool exercise = dm.state.DiabeticExercise;
        if (exercise) {
            db::Table& table = dm.Exercise_tbl;
            table.setIndexName(QStringLiteral("PERSONKEY_DATE_TIME"));
            table.setRange({personKey, day}, {personKey, day});
        }
        context.setVisible(QStringLiteral("ExerciseTotalsSubReport"), exercise);
    });
}

void applyDiabeticBands(report::ReportDef& def, const ReportState& state) {
    for (int row = 0; row < DiabeticRowCount; ++row) {
        const DiabeticBand& band = state.DiabeticBands[size_t(row)];
        for (const char* name : BandShapes[row]) {
            report::Component* shape = findComponent(def.body, text(name));
            if (!shape) throw report::TemplateError(def.name, QStringLiteral("the shape %1 is missing").arg(text(name)));
            shape->brushColour = band.colour;
            shape->penColour = band.border ? QColor(Qt::black) : QColor();
            shape->visible = band.shown;
        }
    }
}

void restoreDiabeticTables(ReportDataModule& dm) {
    // Each table on its own: one that fails does not keep the others narrowed.
    const auto restore = [](const auto& step) {
        try {
            step();
        } catch (const std::exception&) {
        }
    };
    restore([&] {
        db::Table& meals = dm.Meals_tbl;
        meals.cancelRange();
        meals.setIndexName(text(MealsStartIndex));
        meals.setMaster(&dm.PersonDays_tbl, {QStringLiteral("AutoIncKey")}, {QStringLiteral("PerDayKey")});
    });
    for (const StartIndex& start : StartIndexes)
        restore([&] {
            db::Table& table = dm.*start.table;
            table.cancelRange();
            // On its start index the person link is a range again.
            table.setIndexName(text(start.index));
        });
}

bool printDiabeticReport(ReportDataModule& dm, QWidget* parent, const QDateTime& printTime) {
    const auto restore = qScopeGuard([&dm] { restoreDiabeticTables(dm); });
    report::ReportDef def = builtinReportDef(BuiltinReport::DailyDiabetic);
    applyDiabeticBands(def, dm.state);
    const report::Hooks hooks = builtinReportHooks(BuiltinReport::DailyDiabetic, dm);
    const BuiltinReportInfo& info = builtinReportInfo(BuiltinReport::DailyDiabetic);
    dm.dxDMem.first();
    return printReport(def, dm.pipelines(), hooks, {reportTitle(def), text(info.archiveName), info.zoom},
                       parent, printTime);
}

} // namespace pelmo::reports
