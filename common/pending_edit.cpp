/*
 * Before a window goes on, asks whether to keep the table's unsaved row and then posts or cancels
 * it. Pending editor values are collected first, so a half-typed cell counts as an edit.
 */
#include "common/pending_edit.h"

#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/row_write.h"

namespace pelmo::common {

void settlePendingEdit(db::DataSet& table, const QString& question, const QString& failure) {
    table.collectEdits();
    if (!table.editing()) return;
    if (!ui::Dialogs::instance().yesNo(question)) {
        table.cancel();
        return;
    }
    ui::writeRowOrSay(table, {}, {failure});
}

} // namespace pelmo::common
