/*
 * Sums the current day's Meals rows into the in-memory table dxTotals, one row per meal plus a
 * day-total row, then appends a goals row from the day's person in PersonDB and draws the macro
 * pies and bars from those rows. Dototals drives a rebuild: it reopens dxTotals, calls rebuild and
 * appendGoals, then the goal and day chart drawers, and ends with RefreshMeals for the current
 * meal and food. Guards restore the grids, Meals' row and controls, and dxTotals' position even
 * when a step throws. Column positions between the source tables and dxTotals are cached in
 * ColumnMap values and remade when names or counts stop matching.
 */
#include "datamodule/totals_engine.h"

#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "nutrition/energy.h"
#include "platform/chart/chart.h"
#include "platform/db/dataset.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/inform.h"
#include "platform/ui/row_write.h"
#include "schema/columns.h"

#include <deque>
#include <exception>
#include <stdexcept>
#include <vector>

namespace pelmo::mealday {

namespace {

const QString DayTotalsLabel = QStringLiteral("DAY TOTALS");
const QString Goals = QStringLiteral("GOALS");

std::optional<double> numberOf(const QVariant& value) {
    if (!value.isValid()) return std::nullopt;
    return value.toDouble();
}

// A null chart or a chart without the named series throws logic_error, so the names here must
// match the ones setUpMacroCharts adds.
chart::Series& seriesOf(chart::Chart* chart, const char* name) {
    if (chart)
        if (chart::Series* series = chart->findSeries(QString::fromLatin1(name))) return *series;
    throw std::logic_error(std::string("the totals charts have no series ") + name);
}

// One totals row while the day's foods are summed: a sum per column of the nutrient block (null
// until a food brings a value) and the energy of protein, fat and carbohydrate.
struct TotalsRow {
    // Kept as read from Meals, so a null meal stays distinct from a meal with an empty name.
    QVariant meal;
    // The number of rows that existed when this row was made, or DayTotalsSortKey for the
    // day-total row.
    int sortKey = 0;
    // One entry per nutrient-block column, in Meals order, indexed like the block's offsets.
    std::vector<std::optional<double>> sums;
    // Kilocalories from grams times the per-gram factor of nutrition; empty until a food has that
    // macro.
    std::optional<double> proteinCalories, fatCalories, carbohydrateCalories;
};

// An empty total starts at the value rather than at 0, so a column stays null until some food
// brings a value; e.g. empty, then 3, then 4.5 gives 3 and then 7.5.
void addTo(std::optional<double>& total, double value) {
    total = total ? *total + value : value;
}

// The energy split and the calorie columns that every totals row carries.
void writeSplit(db::DataSet& dxTotals, const std::optional<nutrition::EnergySplit>& energy) {
    // With no split the default-constructed EnergySplit is written, so the three percent columns
    // are set on every row.
    const nutrition::EnergySplit split = energy.value_or(nutrition::EnergySplit{});
    dxTotals.setValue(col::Protein_Percent, split.protein);
    dxTotals.setValue(col::Carbohydrates_Percent, split.carbs);
    dxTotals.setValue(col::Fat_Total_Lipids_percent, split.fat);
}

// No value leaves the field untouched, so an appended row keeps that column's default.
void setOptional(db::Field& field, const std::optional<double>& value) {
    if (value) field.setValue(*value);
}

// Moves dxTotals to its last row ("GOALS") when a rebuild ends, however it ends.
class LastRowGuard {
public:
    explicit LastRowGuard(db::DataSet& dataSet) : ds_(dataSet) {}
    // Any pending edit is cancelled before the move, and last() is tried only on an active table;
    // its errors are swallowed because a destructor that throws during unwinding would terminate
    // the program.
    ~LastRowGuard() {
        db::cancelQuietly(ds_);
        try {
            if (ds_.active()) ds_.last();
        } catch (const std::exception&) {
            // The table stays where it is; the error that matters is the one already on its way.
        }
    }
    LastRowGuard(const LastRowGuard&) = delete;
    LastRowGuard& operator=(const LastRowGuard&) = delete;

private:
    db::DataSet& ds_;
};

// Pairs BeginMealGridsUpdate with EndMealGridsUpdate, so the end call is made on every exit path,
// exceptions included.
class GridUpdateGuard {
public:
    explicit GridUpdateGuard(TotalsHost& host) : host_(host) { host_.BeginMealGridsUpdate(); }
    ~GridUpdateGuard() { host_.EndMealGridsUpdate(); }
    GridUpdateGuard(const GridUpdateGuard&) = delete;
    GridUpdateGuard& operator=(const GridUpdateGuard&) = delete;

private:
    TotalsHost& host_;
};

} // namespace

// Each chart is cleared and rebuilt with its series in the order given, legend hidden and marks
// shown; pie marks show percentages. A null chart is skipped here, but the series accessors then
// throw for it.
void setUpMacroCharts(const MacroCharts& charts) {
    const auto setUp = [](chart::Chart* c, std::initializer_list<const char*> names, chart::SeriesKind kind) {
        if (!c) return;
        c->clearSeries();
        chart::Legend legend = c->legend();
        legend.visible = false;
        c->setLegend(legend);
        for (const char* name : names) {
            chart::Series& s = c->addSeries(kind, QString::fromLatin1(name));
            s.setMarksVisible(true);
            if (kind == chart::SeriesKind::Pie) {
                chart::Marks marks = s.marks();
                marks.style = chart::MarksStyle::Percent;
                s.setMarks(marks);
            }
        }
    };
    setUp(charts.currentFoodPie, {"PieSeries3"}, chart::SeriesKind::Pie);
    setUp(charts.currentMealPie, {"PieSeries2"}, chart::SeriesKind::Pie);
    setUp(charts.dayPie, {"Series3"}, chart::SeriesKind::Pie);
    setUp(charts.goalsPie, {"Series5"}, chart::SeriesKind::Pie);
    setUp(charts.currentFoodBars, {"Series6", "Series9"}, chart::SeriesKind::HorizBar);
    setUp(charts.currentMealBars, {"Series7", "Series10"}, chart::SeriesKind::HorizBar);
    setUp(charts.dayBars, {"Series8", "Series11"}, chart::SeriesKind::HorizBar);
}

// Binds references to the module's tables and its SuppressTotals, so the result must not outlive
// the module.
TotalsTables TotalsTables::of(DataModule& module) {
    return {module.Meals, module.PersonDay, module.PersonDB, module.dxTotals, module.SuppressTotals};
}

TotalsEngine::TotalsEngine(TotalsTables tables, MacroCharts charts, TotalsHost& host)
    : t_(tables), charts_(charts), host_(host) {}

// Every accessor looks its series up by name on each call, so it throws when the chart was never
// set up.
chart::Series& TotalsEngine::currentMealPieSeries() const {
    return seriesOf(charts_.currentMealPie, "PieSeries2");
}
chart::Series& TotalsEngine::currentFoodPieSeries() const {
    return seriesOf(charts_.currentFoodPie, "PieSeries3");
}
chart::Series& TotalsEngine::dayPieSeries() const {
    return seriesOf(charts_.dayPie, "Series3");
}
chart::Series& TotalsEngine::goalsPieSeries() const {
    return seriesOf(charts_.goalsPie, "Series5");
}
chart::Series& TotalsEngine::currentFoodBarsSeries() const {
    return seriesOf(charts_.currentFoodBars, "Series6");
}
chart::Series& TotalsEngine::currentMealBarsSeries() const {
    return seriesOf(charts_.currentMealBars, "Series7");
}
chart::Series& TotalsEngine::dayBarsSeries() const {
    return seriesOf(charts_.dayBars, "Series8");
}
chart::Series& TotalsEngine::currentFoodBarsGoalsSeries() const {
    return seriesOf(charts_.currentFoodBars, "Series9");
}
chart::Series& TotalsEngine::currentMealBarsGoalsSeries() const {
    return seriesOf(charts_.currentMealBars, "Series10");
}
chart::Series& TotalsEngine::dayBarsGoalsSeries() const {
    return seriesOf(charts_.dayBars, "Series11");
}

// All ten series are resolved while the list is built, before any is cleared, so a missing series
// throws with no chart changed.
void TotalsEngine::clearAllSeries() {
    for (chart::Series* s :
         {&currentMealPieSeries(), &currentFoodPieSeries(), &dayPieSeries(), &goalsPieSeries(),
          &currentFoodBarsSeries(), &currentMealBarsSeries(), &dayBarsSeries(), &currentFoodBarsGoalsSeries(),
          &currentMealBarsGoalsSeries(), &dayBarsGoalsSeries()})
        s->clear();
}

void TotalsEngine::Dototals() {
    // Both checks come first, so suppression or a hidden panel leaves dxTotals and every chart as
    // they were.
    if (suppressed() || !host_.bottomPanelShown()) return;
    db::DataSet& meals = t_.Meals;
    memdata::MemTable& dxTotals = t_.dxTotals;

    // With no foods the charts are emptied and dxTotals reopened without guards, busy cursor or
    // RefreshMeals.
    if (meals.isEmpty()) {
        clearAllSeries();
        dxTotals.close();
        dxTotals.open();
        return;
    }

    const ui::BusyCursor cursor(ui::BusyCursor::Shape::HandPoint);
    // The error is held rather than left to propagate, so the guards' destructors have already run
    // when RefreshMeals and the rethrow follow.
    std::exception_ptr error;
    try {
        // Destroyed in reverse: dxTotals to its last row and its controls back, then Meals to its
        // row and its controls back, then the grids redraw.
        const GridUpdateGuard updates(host_);
        const db::ControlsGuard mealsControls(meals);
        const db::BookmarkGuard mealsRow(meals);
        const db::ControlsGuard totalsControls(dxTotals);
        const LastRowGuard totalsLastRow(dxTotals);
        // RefreshMeals below draws the current food's pie again; where it does not run the pie is
        // cleared here, so that a pie that stays the same does not repaint.
        if (!host_.piesPanelShown()) currentFoodPieSeries().clear();
        dxTotals.close();
        dxTotals.open();
        // The chart drawers locate the GOALS and DAY TOTALS rows, so both appends must come first;
        // LastRowGuard then moves dxTotals to the last row.
        rebuild();
        appendGoals();
        drawGoalCharts();
        drawDayCharts();
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        // RefreshMeals runs after a failure too, so the current charts follow whatever dxTotals
        // now holds; its own error is dropped in favour of the held one.
        try {
            RefreshMeals();
        } catch (const std::exception&) {
            // The rebuild's own error is the one to report.
        }
        std::rethrow_exception(error);
    }
    // On success the current meal's charts are drawn from the new rows before the totals grid is
    // sized to them.
    RefreshMeals();
    host_.AutoSizeTotalsGrid();
}

void TotalsEngine::rebuild() {
    db::DataSet& meals = t_.Meals;
    memdata::MemTable& dxTotals = t_.dxTotals;

    // The nutrient block of Meals, from Grams_g to its last column.
    const ColumnMap& map = columnMap(mealColumns_, meals, col::Grams_g);
    const int first = map.first;
    const int count = int(map.to.size());
    // Offsets inside the nutrient block, used to index food and sums; e.g. Grams_g at field 5 and
    // Protein_g at field 8 give protein 3.
    const int protein = meals.fieldByName(col::Protein_g).index() - first;
    const int carbs = meals.fieldByName(col::Carbohydrates_g).index() - first;
    const int fat = meals.fieldByName(col::Fat_Total_Lipids_g).index() - first;
    db::Field& mealField = meals.fieldByName(col::Meal);

    // The rows in the order the walk first meets them; a meal row's sort key is the number of rows
    // before it, the day total's and the goals' are fixed. Rows are found by exact name, so a meal
    // named "DAY TOTALS" shares the day total's row.
    std::deque<TotalsRow> rows; // references stay valid as rows are added
    // A linear search; a row matches only when validity and text both agree, so a null meal and an
    // empty name get separate rows. A new meal's key is the row count at that moment: the first
    // meal gets 0, DAY TOTALS is made right after it, so the next new meal gets 2.
    const auto rowFor = [&](const QVariant& meal, bool dayTotal) -> TotalsRow& {
        const QString name = meal.toString();
        for (TotalsRow& row : rows)
            if (row.meal.isValid() == meal.isValid() && row.meal.toString() == name) return row;
        TotalsRow row;
        row.meal = meal;
        row.sortKey = dayTotal ? DayTotalsSortKey : int(rows.size());
        row.sums.resize(size_t(count));
        rows.push_back(std::move(row));
        return rows.back();
    };

    // The day's columns in one read of the table rather than a walk that reads each row on its own.
    std::vector<int> wanted(size_t(count) + 1);
    for (int i = 0; i < count; ++i)
        wanted[size_t(i)] = first + i;
    wanted.back() = mealField.index();
    const std::vector<std::vector<QVariant>> columns = meals.columnValues(wanted);
    // The row count is taken from the Meal column, and every nutrient column is indexed with the
    // same r.
    const size_t dayRows = columns.back().size();
    // Reused for each row; every entry is overwritten before it is read.
    std::vector<std::optional<double>> food(static_cast<size_t>(count));
    for (size_t r = 0; r < dayRows; ++r) {
        for (int i = 0; i < count; ++i)
            food[size_t(i)] = numberOf(columns[size_t(i)][r]);
        const QVariant& meal = columns.back()[r];
        // Each food adds to its own meal's row and to the day-total row, so DAY TOTALS sums every
        // food; e.g. 10 g protein adds ProteinKcalPerGram times 10 to both rows' protein calories.
        for (TotalsRow* row : {&rowFor(meal, false), &rowFor(DayTotalsLabel, true)}) {
            for (int i = 0; i < count; ++i)
                if (food[size_t(i)]) addTo(row->sums[size_t(i)], *food[size_t(i)]);
            if (food[size_t(protein)])
                addTo(row->proteinCalories, nutrition::ProteinKcalPerGram * *food[size_t(protein)]);
            if (food[size_t(fat)]) addTo(row->fatCalories, nutrition::FatKcalPerGram * *food[size_t(fat)]);
            if (food[size_t(carbs)])
                addTo(row->carbohydrateCalories, nutrition::CarbsKcalPerGram * *food[size_t(carbs)]);
        }
    }

    // Each row is posted once; a column without any value keeps its default (Grams_g 0, others null).
    for (const TotalsRow& row : rows) {
        // The day-total row is recognised by its sort key, which picks the failure message below.
        const bool dayTotal = row.sortKey == DayTotalsSortKey;
        dxTotals.append();
        for (int i = 0; i < count; ++i)
            setOptional(dxTotals.field(map.to[size_t(i)]), row.sums[size_t(i)]);
        setOptional(dxTotals.fieldByName(col::Protein_Calories), row.proteinCalories);
        setOptional(dxTotals.fieldByName(col::Fat_Calories), row.fatCalories);
        setOptional(dxTotals.fieldByName(col::Carbohydrate_Calories), row.carbohydrateCalories);
        // The split is taken from the gram sums, a missing macro counting as 0.
        writeSplit(dxTotals, nutrition::energySplit(row.sums[size_t(protein)].value_or(0),
                                                    row.sums[size_t(carbs)].value_or(0),
                                                    row.sums[size_t(fat)].value_or(0)));
        dxTotals.setValue(col::Meal, row.meal);
        dxTotals.setValue(col::sortKey, row.sortKey);
        ui::writeRowOrSay(dxTotals, {},
                          {dayTotal
                               ? QStringLiteral("Had problems trying to insert DAY TOTALS")
                               : QStringLiteral("Had problems trying to update the memory table dxtotals"),
                           ui::RowFailure::Box::Information});
    }
}

void TotalsEngine::appendGoals() {
    db::DataSet& day = t_.PersonDay;
    db::DataSet& people = t_.PersonDB;
    memdata::MemTable& dxTotals = t_.dxTotals;

    // The goals are the day's person's. When that person is gone the row has no goals rather than
    // those of whichever person happens to be current.
    bool personFound = true;
    // The lookup is skipped when the day table is empty or the person key text is "0"; personFound
    // then stays true and the goals come from whichever PersonDB row is current.
    if (!day.isEmpty() && host_.personKeyText() != QLatin1String("0")) {
        const QVariant key = day.value(col::PersonKey);
        db::Field& peopleKey = people.fieldByName(col::Key);
        // When PersonDB already sits on the day's person no locate is needed; otherwise locate
        // moves it to that key, and a miss informs the user and blanks the goals.
        const bool current =
            !people.isEmpty() && key.isValid() && !peopleKey.isNull() && peopleKey.asInteger() == key.toInt();
        if (!current && !people.locate(col::Key, key)) {
            personFound = false;
            ui::inform("Could not find " + day.value(col::Person).toString() + " in the current database.");
        }
    }

    // The goal columns of PersonDB, from Protein_g to the last, nulls included.
    const ColumnMap& map = columnMap(goalColumns_, people, col::Protein_g);
    dxTotals.append();
    // Each goal column gets the PersonDB value, or an invalid QVariant when the person was not
    // found.
    for (size_t i = 0; i < map.to.size(); ++i)
        dxTotals.field(map.to[i]).setValue(personFound ? people.field(map.first + int(i)).value()
                                                       : QVariant());
    // Grams_g is cleared, so the goals row has no gram total whatever was copied into it.
    dxTotals.fieldByName(col::Grams_g).clear();
    // Calories and split are derived from the goal grams just written to dxTotals rather than read
    // from PersonDB.
    const double protein = dxTotals.fieldByName(col::Protein_g).asFloat();
    const double carbs = dxTotals.fieldByName(col::Carbohydrates_g).asFloat();
    const double fat = dxTotals.fieldByName(col::Fat_Total_Lipids_g).asFloat();
    dxTotals.setValue(col::Protein_Calories, nutrition::ProteinKcalPerGram * protein);
    dxTotals.setValue(col::Fat_Calories, nutrition::FatKcalPerGram * fat);
    dxTotals.setValue(col::Carbohydrate_Calories, nutrition::CarbsKcalPerGram * carbs);
    writeSplit(dxTotals, nutrition::energySplit(protein, carbs, fat));
    // drawGoalCharts finds this row by the Meal label set below.
    dxTotals.setValue(col::sortKey, GoalsSortKey);
    dxTotals.setValue(col::Meal, Goals);
    ui::writeRowOrSay(dxTotals, {},
                      {QStringLiteral("Could not post personal goals"), ui::RowFailure::Box::Information});
}

// The cached map is returned when its start index and length still match and each mapped dxTotals
// field has the source column's name, ignoring case; otherwise each source name is looked up in
// dxTotals. E.g. Meals fields 5 to 40 give 36 entries.
const TotalsEngine::ColumnMap& TotalsEngine::columnMap(ColumnMap& map, db::DataSet& source,
                                                       const QString& firstColumn) {
    memdata::MemTable& dxTotals = t_.dxTotals;
    const int first = source.fieldByName(firstColumn).index();
    // Every field from firstColumn to the source's last field takes part.
    const size_t count = size_t(source.fieldCount() - first);
    bool valid = map.first == first && map.to.size() == count;
    for (size_t i = 0; valid && i < count; ++i)
        valid = map.to[i] < dxTotals.fieldCount() &&
                dxTotals.field(map.to[i]).name().compare(source.field(first + int(i)).name(),
                                                         Qt::CaseInsensitive) == 0;
    if (valid) return map;
    // A column dxTotals lacks throws here, before any row is written.
    ColumnMap made;
    made.first = first;
    for (size_t i = 0; i < count; ++i)
        made.to.push_back(dxTotals.fieldByName(source.field(first + int(i)).name()).index());
    // The cache is replaced only after every lookup succeeded, so a throwing lookup leaves the old
    // map in place.
    map = std::move(made);
    return map;
}

// Reads the row dxTotals is on, so callers locate the row first; a null column gives no value.
Macros TotalsEngine::dxTotalsMacros() const {
    const memdata::MemTable& dxTotals = t_.dxTotals;
    return {numberOf(dxTotals.value(col::Protein_g)), numberOf(dxTotals.value(col::Carbohydrates_g)),
            numberOf(dxTotals.value(col::Fat_Total_Lipids_g))};
}

void TotalsEngine::drawGoalCharts() {
    // Without a GOALS row all four goal series are emptied; otherwise the same goals feed the
    // goals pie and the goal bars of all three bar charts.
    if (!t_.dxTotals.locate(col::Meal, Goals)) {
        for (chart::Series* s : {&goalsPieSeries(), &currentFoodBarsGoalsSeries(),
                                 &currentMealBarsGoalsSeries(), &dayBarsGoalsSeries()})
            s->clear();
        return;
    }
    const MacroUnit unit = host_.macroUnit();
    const Macros goals = dxTotalsMacros();
    drawMacros(goalsPieSeries(), goals, unit, macroLabels());
    charts_.goalsPie->setTitleText(macroTitle(QStringLiteral("Goals"), unit));
    drawMacros(currentFoodBarsGoalsSeries(), goals, unit, macroLabels(), true);
    drawMacros(currentMealBarsGoalsSeries(), goals, unit, macroLabels(QStringLiteral("Fats")), true);
    drawMacros(dayBarsGoalsSeries(), goals, unit, macroLabels(), true);
}

void TotalsEngine::drawDayCharts() {
    // Without a DAY TOTALS row the day pie and bars are emptied; otherwise both draw that row
    // under one title.
    if (!t_.dxTotals.locate(col::Meal, DayTotalsLabel)) {
        dayPieSeries().clear();
        dayBarsSeries().clear();
        return;
    }
    const MacroUnit unit = host_.macroUnit();
    const Macros day = dxTotalsMacros();
    const QString title = macroTitle(QStringLiteral("Day Totals"), unit);
    drawMacros(dayPieSeries(), day, unit, macroLabels());
    charts_.dayPie->setTitleText(title);
    drawMacros(dayBarsSeries(), day, unit, macroLabels());
    charts_.dayBars->setTitleText(title);
}

void TotalsEngine::RefreshMeals() {
    if (suppressed() || !host_.piesPanelShown()) return;
    db::DataSet& meals = t_.Meals;
    memdata::MemTable& dxTotals = t_.dxTotals;
    const MacroUnit unit = host_.macroUnit();

    const bool haveFood = !meals.isEmpty();
    // The meal charts draw only when there is a food, dxTotals is active and a totals row has the
    // current food's Meal; locate leaves dxTotals on that row for dxTotalsMacros.
    if (haveFood && dxTotals.active() && dxTotals.locate(col::Meal, meals.value(col::Meal))) {
        const Macros meal = dxTotalsMacros();
        const QString title = macroTitle(dxTotals.value(col::Meal).toString(), unit);
        drawMacros(currentMealPieSeries(), meal, unit, macroLabels());
        charts_.currentMealPie->setTitleText(title);
        drawMacros(currentMealBarsSeries(), meal, unit, macroLabels());
        charts_.currentMealBars->setTitleText(title);
    } else {
        currentMealPieSeries().clear();
        currentMealBarsSeries().clear();
    }

    // The current food's macros come from Meals' current row, not from dxTotals.
    const Macros food{numberOf(meals.value(col::Protein_g)), numberOf(meals.value(col::Carbohydrates_g)),
                      numberOf(meals.value(col::Fat_Total_Lipids_g))};
    const QString title = macroTitle(QStringLiteral("Current Food"), unit);
    drawMacros(currentFoodBarsSeries(), food, unit, macroLabels());
    charts_.currentFoodBars->setTitleText(title);
    // A food whose three macros sum to 0, missing ones counted as 0, gets an empty pie while its
    // bars still draw; the title is set either way.
    if (food.protein.value_or(0) + food.carbs.value_or(0) + food.fat.value_or(0) == 0)
        currentFoodPieSeries().clear();
    else
        drawMacros(currentFoodPieSeries(), food, unit, macroLabels());
    charts_.currentFoodPie->setTitleText(title);
}

} // namespace pelmo::mealday
