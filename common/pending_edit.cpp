#include "common/pending_edit.h"

#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/ui/dialogs.h"

namespace pelmo::common {

void settlePendingEdit(db::DataSet& table, const QString& question) {
    if (!table.editing()) return;
    if (!pelmo::ui::Dialogs::instance().yesNo(question)) {
        table.cancel();
        return;
    }
    try {
        table.post();
    } catch (const db::Error&) {
        if (table.editing()) table.cancel();
    }
}

} // namespace pelmo::common
