#include "common/pending_edit.h"

#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/ui/dialogs.h"

namespace pelmo::common {

void settlePendingEdit(db::DataSet& table, const QString& question, const QString& failure) {
    if (!table.editing()) return;
    pelmo::ui::Dialogs& dialogs = pelmo::ui::Dialogs::instance();
    if (!dialogs.yesNo(question)) {
        table.cancel();
        return;
    }
    try {
        table.post();
    } catch (const db::Error&) {
        if (table.editing()) table.cancel();
        if (!failure.isEmpty()) dialogs.error(failure);
    }
}

} // namespace pelmo::common
