#pragma once
// The DRI plans and a person's goals: a plan's values written into the goals, a plan built from the
// goals, and nutrient rows copied from one plan into others. They work on the data module's tables
// alone; the planner and the goals tab gather the choices and say the questions.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

class DataModule;
namespace db {
class DataSet;
}
namespace memdata {
class MemTable;
}

namespace pelmo::people {

// The names a plan's nutrient row offers: every goal column of the person from Protein_g on, except
// the calorie and the three macro goals, sorted.
QStringList driNutrientNames();

// "Plan_Name Gender Category Medical_Condition From_Age to To_Age" of the current plan.
QString planCaption(const db::DataSet& plan);

// When the plan tables' pending edits are settled; each asks and reports in its own words.
enum class PlanSettle { Close, UpdateGoals, ReportingModule, DRIPlansReport };
// First the plan, then its nutrient row: Yes posts, No leaves the edit. False when a post failed
// (it was cancelled and reported) and the command must stop.
bool settlePlanEdits(DataModule& dm, PlanSettle when);

// The question "Update Goals" asks before it writes the goals of `person`.
QString updateGoalsQuestion(const QString& person, bool clearFirst);

// Writes the current plan's values into the person's goals and posts the person. With `clearFirst`
// every goal but the calorie and macro goals is emptied first. A row names its goal by the goal's
// column (letter case ignored); a row naming anything else is passed over, and an empty value
// writes 0. A failing post is cancelled and reported; false then, and the goals are as they were.
bool applyPlanToGoals(db::DataSet& person, db::DataSet& planRows, bool clearFirst);

// A new plan from the current person's goals: named after the person and `now`, for the person's
// sex and `age` (the People window's "Age - Years:" and the years), with one nutrient row per goal
// that has a value, the calorie and macro goals left out. The new plan's key; none when the plan
// itself could not be posted (reported). A nutrient row that fails is reported and skipped.
std::optional<qint64> makePlanFromGoals(DataModule& dm, const QString& age, const QDateTime& now);

// "Copy Selected": `copy` is emptied and given the nutrient table's columns, then takes the
// nutrient, values and notes of each row whose key is listed, in that order (a key not found is
// passed over). Stops at a failing row (reported). The rows copied.
int copyNutrientRows(db::DataSet& planRows, const QVariantList& keys, memdata::MemTable& copy);

// "Paste": each copied row becomes a new nutrient row of the current plan; a failing row is
// cancelled, reported, and the next one is tried. False when there was nothing to paste (said).
bool pasteNutrientRows(memdata::MemTable& copy, db::DataSet& planRows);

} // namespace pelmo::people
