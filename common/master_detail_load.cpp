/*
 * Writes a file holding one master row and its detail rows, and loads such a file back into the
 * tables. The dump turns the master table and then the detail table into images in one memory
 * buffer and passes both images to the caller's writer. The load appends the master row, gives
 * each detail row the master's new Key, and runs as one transaction whose failure message names
 * the file. writeEachOf makes several master keys current in turn so the caller can write each
 * one.
 */
#include "common/master_detail_load.h"

#include "common/data_file_dialog.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/row_write.h"
#include "platform/memdata/closed_at_end.h"
#include "platform/memdata/memtable.h"
#include "platform/memdata/table_image.h"
#include "platform/ui/dialogs.h"
#include "schema/columns.h"

#include <QDir>

namespace pelmo::common {

QString aboutFile(const QString& message, const QString& fileName) {
    // For example, "Could not" and "C:/data/a.rcp" become "Could not", a carriage return, then the
    // path with the platform's separators, which on Windows is C:\data\a.rcp.
    return message + QStringLiteral("\r") + QDir::toNativeSeparators(fileName);
}

void fillRow(db::DataSet& row, const files::RowValues& values) {
    // Names the row has no field for are skipped, so values can include columns the table lacks.
    for (const auto& [name, value] : values)
        if (db::Field* field = row.findField(name)) field->setValue(value);
}

bool dumpMasterAndDetails(memdata::MemTable& buffer, const QString& fileName, const MasterDetailDump& dump) {
    const memdata::ClosedAtEnd emptied(buffer);
    const memdata::UnwritableText unwritable;
    ui::Dialogs& dialogs = ui::Dialogs::instance();

    QByteArray master;
    try {
        buffer.close();
        buffer.copyStructure(dump.master);
        buffer.open();
        try {
            // A failing copy is reported here and does not stop the dump: the half-written buffer
            // row is cancelled and the image below is saved from what the buffer still holds.
            dump.copyMaster();
        } catch (const std::exception&) {
            db::cancelQuietly(buffer);
            dialogs.error(QStringLiteral("Could not post to dxmemfile."));
        }
        master = buffer.saveImage();
    } catch (const std::exception&) {
        dialogs.error(dump.masterNotSaved);
        return false;
    }

    QByteArray detail;
    try {
        buffer.close();
        buffer.copyStructure(dump.detail);
        buffer.open();
        {
            // The two guards on the detail table last only for copyRows and end before the image
            // is saved.
            const db::BookmarkGuard back(dump.detail);
            const db::ControlsGuard still(dump.detail);
            buffer.copyRows(dump.detail);
        }
        detail = buffer.saveImage();
    } catch (const std::exception&) {
        dialogs.error(dump.detailNotSaved);
        return false;
    }

    sayUnwritableText(unwritable, fileName);
    try {
        // Only db::Error is caught and reported here; other exceptions from the writer leave the
        // function.
        dump.write(master, detail);
    } catch (const db::Error& e) {
        dialogs.error(aboutFile(QStringLiteral("There was an error trying to create or write to the file"), fileName) +
                      QStringLiteral("\r") + e.message());
        return false;
    }
    return true;
}

int writeEachOf(db::DataSet& master, const QVariantList& keys, const QString& notFound,
                const std::function<bool()>& writeCurrent) {
    int written = 0;
    for (const QVariant& key : keys) {
        // Each key is looked up in the Key column. A missing key is reported and skipped, and the
        // next key is still tried.
        if (!master.locate(col::Key, key)) {
            ui::Dialogs::instance().error(notFound);
            continue;
        }
        // Example: keys {3, 7, 9} with 7 missing, where both located rows are written, gives 2 and
        // one error.
        written += int(writeCurrent());
    }
    return written;
}

bool loadMasterAndDetails(db::Connection& connection, const QString& fileName, const MasterDetailLoad& load) {
    const LoadResult result = loadAsOneTransaction(connection, [&] {
        try {
            db::writeRow(load.master, [&] {
                load.master.append();
                load.fillMaster();
            });
        } catch (const std::exception&) {
            // Said once the transaction has taken everything back.
            throw LoadStop{aboutFile(load.masterNotPosted, fileName)};
        }
        // The master Key is read only after the master row has been posted, and every detail row
        // below takes that value as its MasterKey.
        const QVariant key = load.master.value(col::Key);
        const files::RowCopy copy(load.details, load.detail, load.skipEmptyValues);
        for (load.details.first(); !load.details.eof(); load.details.next()) {
            try {
                db::writeRow(load.detail, [&] {
                    load.detail.insert();
                    copy.copyCurrent();
                    load.detail.setValue(col::MasterKey, key);
                });
            } catch (const std::exception&) {
                throw LoadStop{aboutFile(load.detailNotPosted, fileName)};
            }
        }
    });
    if (result.committed()) return true;
    QString failure = result.message;
    // A LoadStop's message already names the file and is shown as it is. Only a Failed outcome
    // gets notLoaded and the file put before the error text.
    if (result.outcome == LoadResult::Outcome::Failed)
        failure = aboutFile(load.notLoaded, fileName) + QStringLiteral("\r") + result.message;
    ui::Dialogs::instance().error(failure + nothingImported(connection));
    return false;
}

} // namespace pelmo::common
