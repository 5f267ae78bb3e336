#include "common/person_edit.h"

#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"

#include <exception>

namespace pelmo::people {

void settlePersonEdit(db::DataSet& personDB, Settle variant) {
    if (!personDB.editing()) return;
    const bool saveIt = ui::Dialogs::instance().yesNo(
        variant == Settle::BeforeTracker
            ? "The People table has changes that are uncomitted. Do you want to save those changes?"
            : "The Current Person has changes that are uncomitted. Do you want to save those changes?");
    if (!saveIt) {
        personDB.cancel();
        return;
    }
    try {
        personDB.post();
    } catch (const std::exception&) {
        if (personDB.editing()) personDB.cancel();
        if (variant == Settle::ForReport)
            ui::Dialogs::instance().information(
                QStringLiteral("Error trying to post to the people database.."));
    }
}

} // namespace pelmo::people
