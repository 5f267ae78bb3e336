/*
 * Runs db::writeRow and turns a table-layer failure into at most one dialog. A db::Error supplies
 * the reason. A db::Abort is rethrown unless abortFails is set, in which case it counts as a
 * failure with no reason. Any other exception passes straight through.
 */
#include "platform/ui/row_write.h"

#include "platform/db/error.h"
#include "platform/ui/dialogs.h"

namespace pelmo::ui {

db::RowOutcome writeRowOrSay(db::DataSet& ds, const std::function<void()>& fill, const RowFailure& failure) {
    QString reason;
    try {
        db::writeRow(ds, fill);
        return db::RowOutcome::Written;
    } catch (const db::Error& e) {
        reason = e.message();
    } catch (const db::Abort&) {
        if (!failure.abortFails) throw;
    }
    QString text = failure.text;
    if (failure.withReason && !reason.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\r")) + reason;
    if (text.isEmpty()) return db::RowOutcome::Failed;
    if (failure.box == RowFailure::Box::Error)
        Dialogs::instance().error(text);
    else
        Dialogs::instance().information(text);
    return db::RowOutcome::Failed;
}

} // namespace pelmo::ui
