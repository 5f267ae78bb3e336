/*
 * Moves values between a person's nutrient goal columns and the DRI plan tables. A plan's nutrient
 * rows are written into the goals, a plan with its rows is built from the goals, and nutrient rows
 * are copied out to a memory table and pasted back. Columns and row texts are matched to goals
 * through `goalColumn`, and `keptGoal` keeps the calorie and macro goals out of every transfer.
 * Each write runs inside `ui::writeRowOrSay` with its own failure notice, and its `RowOutcome`
 * decides whether the loop stops or goes on.
 */
#include "people/dri_ops.h"

#include "datamodule/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/inform.h"
#include "platform/ui/formats.h"
#include "platform/ui/row_write.h"
#include "schema/columns.h"
#include "schema/nutrients.h"

#include <exception>

namespace pelmo::people {

using ui::Dialogs;

namespace {

// The goals a plan never sets: the calorie goal and the macros, which the day totals split by.
bool keptGoal(Nutrient n) {
    return n == Nutrient::Calories_kcal || n == Nutrient::Protein_g || n == Nutrient::Fat_Total_Lipids_g ||
           n == Nutrient::Carbohydrates_g;
}

// The goal column a name stands for; none for a name that is no goal (the person's own columns
// included), so a plan's text never picks a column of its own.
std::optional<Nutrient> goalColumn(const QString& name) {
    const std::optional<Nutrient> n = findNutrient(name);
    // A name found as grams is treated like an unknown name, so neither a column nor a plan row
    // can ever target it.
    if (!n || *n == Nutrient::Grams_g) return std::nullopt;
    return n;
}

} // namespace

QStringList driNutrientNames() {
    QStringList names;
    // Grams and the glycemic index are left out along with the four kept goals; the rest is sorted
    // ignoring case.
    for (const NutrientInfo& info : nutrientBlock())
        if (info.id != Nutrient::Grams_g && info.id != Nutrient::Glycemic_Index && !keptGoal(info.id))
            names << QString::fromLatin1(info.name);
    names.sort(Qt::CaseInsensitive);
    return names;
}

QString planCaption(const db::DataSet& plan) {
    auto text = [&plan](QLatin1String column) { return plan.fieldByName(column).asString(); };
    const QString blank = QStringLiteral(" ");
    // Fields are joined by single spaces, so an empty Category leaves two spaces in a row, as in
    // "Plan Female  None 19 to 30".
    return text(col::Plan_Name) + blank + text(col::Gender) + blank + text(col::Category) + blank +
           text(col::Medical_Condition) + blank + text(col::From_Age) + QStringLiteral(" to ") + text(col::To_Age);
}

bool settlePlanEdits(DataModule& dm, PlanSettle when) {
    // Only `UpdateGoals` asks with the longer ending; every other `when` shares the plain
    // question.
    const QString questionEnd = when == PlanSettle::UpdateGoals
                                    ? QStringLiteral(" Do you want to save these changes before updating the nutrient goals?")
                                    : QStringLiteral(" Do you want to save these changes?");
    // The array fixes the order: the plan is asked about and posted before its detail table.
    const struct {
        db::DataSet& table;
        QString question;
        QString failure;
    } tables[] = {
        {dm.DRI_Plan, QStringLiteral("You have unsaved changes to the DRI Plan table.") + questionEnd,
         QStringLiteral("Could not save the changes to the DRI_Plan table!")},
        {dm.DRI_Plan_Detail, QStringLiteral("You have unsaved changes to the DRI Plan Detail table.") + questionEnd,
         when == PlanSettle::DRIPlansReport ? QStringLiteral("Could not save the changes to the DRI Plan Detail table!")
                                            : QStringLiteral("Could not save the changes to the DRI_Plan_Detail table!")},
    };
    for (const auto& t : tables) {
        // A table not being edited, or one the user answers No for, is skipped and keeps its
        // pending edit.
        if (!t.table.editing() || !Dialogs::instance().yesNo(t.question)) continue;
        // No work is passed, so only the pending edit is posted. Any outcome but `Written` stops
        // before the next table is asked about.
        if (ui::writeRowOrSay(t.table, {}, ui::RowFailure::notice(t.failure)) != db::RowOutcome::Written)
            return false;
    }
    return true;
}

QString updateGoalsQuestion(const QString& person, bool clearFirst) {
    const QString cr = QStringLiteral("\r");
    // With `clearFirst` the text warns that all goals are cleared; otherwise it says that only the
    // plan's nutrients are replaced.
    if (clearFirst)
        return QStringLiteral("Running this command will clear all of the nutrient goals\rfor ") + person +
               QStringLiteral(" and populate ") + cr +
               QStringLiteral("them with the DRI Values that are found in the selected plan. ") + cr + cr +
               QStringLiteral("Do you wish to continue?");
    return QStringLiteral("Running this command will replace any nutrient goals\rfor ") + person + cr +
           QStringLiteral("with DRI Values that are found in the selected plan. ") + cr +
           QStringLiteral("Nutrients not found in the chosen DRI plan will not be affected.") + cr + cr +
           QStringLiteral("Do you wish to continue?");
}

bool applyPlanToGoals(db::DataSet& person, db::DataSet& planRows, bool clearFirst) {
    const db::RowOutcome outcome = ui::writeRowOrSay(
        person,
        [&] {
            // Entering edit only when needed keeps the person's pending changes, which are posted
            // together with the goals.
            if (!person.editing()) person.edit();
            if (clearFirst) {
                // Only columns that name a goal and are not kept goals are emptied; the person's
                // other columns are untouched.
                for (int i = 0; i < person.fieldCount(); ++i) {
                    db::Field& field = person.field(i);
                    const std::optional<Nutrient> n = goalColumn(field.name());
                    if (n && !keptGoal(*n)) field.setValue(QVariant());
                }
            }
            // The nutrient grid stays still while the walk moves its cursor, and comes back to its row.
            db::ControlsGuard still(planRows);
            db::BookmarkGuard back(planRows);
            // The two fields are looked up once and read anew on each row of the walk.
            const db::Field& nutrient = planRows.fieldByName(col::Nutrient);
            const db::Field& value = planRows.fieldByName(col::DRI_Value);
            for (planRows.first(); !planRows.eof(); planRows.next()) {
                // Trimming lets a row whose name has spaces around it still find its goal.
                const std::optional<Nutrient> n = goalColumn(nutrient.asString().trimmed());
                if (!n) continue;
                // The column is found by the nutrient's own name, not by the row's text.
                db::Field* goal = person.findField(nutrientName(*n));
                if (!goal) continue; // a food column the person has no goal for
                // An empty plan value still writes 0, so the goal is overwritten rather than left
                // as it was.
                goal->setValue(value.isNull() ? 0.0 : value.asFloat());
            }
        },
        ui::RowFailure::notice(QStringLiteral("Error trying to post to the Persondb.")));
    // Only `Written` counts as done; the person's posted state decides the result.
    return outcome == db::RowOutcome::Written;
}

std::optional<qint64> makePlanFromGoals(DataModule& dm, const QString& age, const QDateTime& now) {
    db::DataSet& person = dm.PersonDB;
    db::DataSet& plan = dm.DRI_Plan;
    const QString sex = person.fieldByName(col::Sex).asString();
    const bool pregnancy = sex == QLatin1String("Pregnant") || sex == QLatin1String("Breastfeeding");
    const bool added =
        ui::writeRowOrSay(
            plan,
            [&] {
                plan.insert();
                plan.setValue(col::Plan_Name,
                              person.fieldByName(col::Person).asString() + QStringLiteral(" ") +
                                  ui::Formats::dateTime(now, QStringLiteral("yyyymmmdd mmss")));
                // Female, Pregnant and Breastfeeding all become "Female"; any other sex, an empty
                // one included, becomes "Male".
                plan.setValue(col::Gender, sex == QLatin1String("Female") || pregnancy
                                               ? QStringLiteral("Female")
                                               : QStringLiteral("Male"));
                // Category is set only for pregnancy and carries the sex text itself.
                if (pregnancy) plan.setValue(col::Category, sex);
                // The plan covers the single age given: From and To are the same.
                plan.setValue(col::From_Age, age);
                plan.setValue(col::To_Age, age);
            },
            ui::RowFailure::notice(QStringLiteral("Error: could not insert a new record in dri_plan"))) ==
        db::RowOutcome::Written;
    // Without the plan row posted, no nutrient rows are added.
    if (!added) return std::nullopt;
    // The key is read from the plan's current row after the post.
    const qint64 key = plan.value(col::Key).toLongLong();

    db::DataSet& rows = dm.DRI_Plan_Detail;
    for (int i = 0; i < person.fieldCount(); ++i) {
        const db::Field& field = person.field(i);
        const std::optional<Nutrient> n = goalColumn(field.name());
        // Only null goals are skipped, so a goal holding 0 still gets a row.
        if (!n || keptGoal(*n) || field.isNull()) continue;
        // The outcome is ignored: a failing row is reported, and the loop goes on to the next
        // goal.
        ui::writeRowOrSay(
            rows,
            [&] {
                rows.insert();
                rows.setValue(col::Nutrient, field.name());
                rows.setValue(col::DRI_Value, field.asFloat());
            },
            ui::RowFailure::notice(QStringLiteral("Could not post to the dri_plan_detail table..")));
    }
    return key;
}

int copyNutrientRows(db::DataSet& planRows, const QVariantList& keys, memdata::MemTable& copy) {
    // Closing, copying the structure and reopening empties `copy` of whatever an earlier copy left
    // in it.
    copy.close();
    copy.copyStructure(planRows);
    copy.open();
    const QString failure = QStringLiteral("Could not copy the selected row to the DRICopy table. Exiting now");
    int copied = 0;
    for (const QVariant& key : keys) {
        // Rows follow the order of `keys`, not the table's order.
        if (!planRows.locate(col::Key, key)) continue;
        const bool copiedRow = ui::writeRowOrSay(
                                   copy,
                                   [&] {
                                       copy.append();
                                       copy.setValue(col::Nutrient, planRows.value(col::Nutrient));
                                       // Null values are not copied and stay as the new row left
                                       // them, whereas Notes is always copied.
                                       for (QLatin1String column : {col::DRI_Value, col::DRI_Max_Value})
                                           if (!planRows.fieldByName(column).isNull())
                                               copy.setValue(column, planRows.value(column));
                                       copy.setValue(col::Notes, planRows.value(col::Notes));
                                   },
                                   ui::RowFailure::notice(failure)) == db::RowOutcome::Written;
        // The count holds only the rows written before the first failure.
        if (!copiedRow) break;
        ++copied;
    }
    // Moves to the first copied row, but only when there is one.
    if (!copy.isEmpty()) copy.first();
    return copied;
}

bool pasteNutrientRows(memdata::MemTable& copy, db::DataSet& planRows) {
    // A closed buffer counts as empty, so "Paste" before any "Copy Selected" only informs the
    // user.
    if (!copy.active() || copy.isEmpty()) {
        ui::inform(
            QStringLiteral("There is nothing to paste. Try copying some records before trying to paste."));
        return false;
    }
    const QString failure = QStringLiteral("Could not post to the DRI_Plan_Detail table.");
    // Each outcome is ignored, so every copied row is tried even after a failure.
    for (copy.first(); !copy.eof(); copy.next()) {
        ui::writeRowOrSay(
            planRows,
            [&] {
                planRows.insert();
                planRows.setValue(col::Nutrient, copy.value(col::Nutrient));
                // Unlike the copy step, Notes is skipped here when null.
                for (QLatin1String column : {col::DRI_Value, col::DRI_Max_Value, col::Notes})
                    if (!copy.fieldByName(column).isNull()) planRows.setValue(column, copy.value(column));
            },
            ui::RowFailure::notice(failure));
    }
    // True once there was something to paste, even if rows failed along the way.
    return true;
}

} // namespace pelmo::people
