/*
 * Settles a pending edit of the People table with a Yes/No question whose wording and failure
 * handling depend on the Settle variant. The result tells the caller whether its command may
 * continue.
 */
#include "common/person_edit.h"

#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/row_write.h"

#include <exception>

namespace pelmo::common {

namespace {

QString question(Settle variant) {
    switch (variant) {
    case Settle::BeforeTracker:
        return QStringLiteral("The People table has changes that are uncomitted. Do you want to save those changes?");
    case Settle::BeforeGoalCommand:
        return QStringLiteral("You have unsaved changes to the Person table. Do you want to save these changes "
                              "before applying defaults?");
    // BeforeLeaving and ForReport share this wording.
    default:
        return QStringLiteral(
            "The Current Person has changes that are uncomitted. Do you want to save those changes?");
    }
}

} // namespace

bool settlePersonEdit(db::DataSet& personDB, Settle variant) {
    personDB.collectEdits();
    if (!personDB.editing()) return true;
    const bool saveIt = ui::Dialogs::instance().yesNo(question(variant));
    if (!saveIt) {
        // Before a goal command, No leaves the row in edit, and the command still goes on because
        // true is returned.
        if (variant != Settle::BeforeGoalCommand) personDB.cancel();
        return true;
    }
    // BeforeLeaving and BeforeTracker pass an empty failure text.
    const QString failure = variant == Settle::ForReport
                                ? QStringLiteral("Error trying to post to the people database..")
                            : variant == Settle::BeforeGoalCommand
                                ? QStringLiteral("Could not save the changes to the PersonDB table!")
                                : QString();
    const db::RowOutcome saved = ui::writeRowOrSay(personDB, {}, ui::RowFailure::notice(failure));
    // Only BeforeGoalCommand returns false, and only when its post was not Written. Every other
    // variant returns true whatever the post did.
    return saved == db::RowOutcome::Written || variant != Settle::BeforeGoalCommand;
}

} // namespace pelmo::common
