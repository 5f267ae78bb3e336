/*
 * Runs the cut, copy, paste, delete and save-as actions of a picture context menu on one blob
 * field of the data source's current row. opening() enables the actions each time the menu shows,
 * from whether the field holds bytes, whether there is a row and whether the clipboard has an
 * image. Copy decodes the bytes through the codec to put them on the clipboard; paste encodes the
 * clipboard image through it and hands the bytes to store(), which writes the field inside
 * db::writeRow. Cut is copy followed by delete.
 */
#include "platform/grid/picture_menu.h"

#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/row_write.h"
#include "platform/ui/checked_file.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/menu_table.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace grid {

PictureMenu::PictureMenu(db::DataSource* source, const QString& field, PictureCodec codec, QWidget* parent)
    : QMenu(parent), source_(source), field_(field), codec_(std::move(codec)) {
    using pelmo::ui::command;
    // Turns a member handler into a plain callable for the entry table.
    const auto run = [this](void (PictureMenu::*handler)()) {
        return [this, handler] { (this->*handler)(); };
    };
    pelmo::ui::addEntries(
        this, this,
        {command(QStringLiteral("PictureCut"), QStringLiteral("Cu&t"), run(&PictureMenu::cut), &cut_),
         command(QStringLiteral("PictureCopy"), QStringLiteral("&Copy"), run(&PictureMenu::copy), &copy_),
         command(QStringLiteral("PicturePaste"), QStringLiteral("&Paste"), run(&PictureMenu::paste), &paste_),
         command(QStringLiteral("PictureDelete"), QStringLiteral("&Delete"), run(&PictureMenu::deletePicture),
                 &delete_),
         pelmo::ui::separator(),
         command(QStringLiteral("PictureSaveAs"), QStringLiteral("Save &As..."), run(&PictureMenu::saveAs),
                 &save_)});
    // The states are recomputed at every show, because the row, the field and the clipboard change
    // between shows.
    connect(this, &QMenu::aboutToShow, this, &PictureMenu::opening);
}

QByteArray PictureMenu::bytes() const {
    db::DataSet* ds = source_->dataSet();
    // No data set, an inactive one, or an empty one not being edited (nothing to insert into) has
    // no row to read.
    if (!ds || !ds->active() || (ds->isEmpty() && !ds->editing())) return {};
    const db::Field* field = ds->findField(field_);
    // A missing field reads as empty bytes, like an empty field.
    return field ? field->value().toByteArray() : QByteArray();
}

void PictureMenu::opening() {
    const bool picture = !bytes().isEmpty();
    // These four need a stored picture; paste needs a row instead.
    for (QAction* action : {cut_, copy_, delete_, save_})
        action->setEnabled(picture);
    // A picture is pasted into a row: without one there is nowhere to store it.
    db::DataSet* ds = source_->dataSet();
    // This is the same row test that bytes() and store() use.
    const bool row = ds && ds->active() && (!ds->isEmpty() || ds->editing());
    paste_->setEnabled(row && bool(codec_.encode) && QApplication::clipboard()->mimeData() &&
                       QApplication::clipboard()->mimeData()->hasImage());
}

bool PictureMenu::store(const QByteArray& bytes) {
    db::DataSet* ds = source_->dataSet();
    if (!ds || !ds->active() || (ds->isEmpty() && !ds->editing())) return false;
    db::writeRow(*ds, [&] {
        // The edit is started only when none is under way, so an insert in progress keeps its
        // state.
        if (!ds->editing()) ds->edit();
        // Empty bytes are written as a null value, so deleting clears the field rather than
        // storing an empty blob.
        ds->fieldByName(field_).setValue(bytes.isEmpty() ? QVariant() : QVariant(bytes));
    });
    return true;
}

void PictureMenu::cut() {
    // The copy has to run first, while the field still holds the bytes.
    copy();
    deletePicture();
}

void PictureMenu::copy() {
    const QByteArray stored = bytes();
    if (stored.isEmpty() || !codec_.decode) return;
    // A side of 0 asks the codec for the picture at full size.
    const QImage full = codec_.decode(stored, 0);
    if (!full.isNull()) QApplication::clipboard()->setImage(full);
}

void PictureMenu::paste() {
    const QImage image = QApplication::clipboard()->image();
    if (image.isNull() || !codec_.encode) return;
    const QByteArray encoded = codec_.encode(image);
    // An encoding that comes back empty is not stored, so paste never clears the field.
    if (!encoded.isEmpty()) store(encoded);
}

void PictureMenu::deletePicture() {
    // Only a field that holds bytes is written, so no row is edited when there is nothing to
    // delete.
    if (!bytes().isEmpty()) store({});
}

void PictureMenu::saveAs() {
    const QByteArray stored = bytes();
    if (stored.isEmpty()) return;
    pelmo::ui::FileDialogOptions options;
    // The filter takes the form "description|pattern".
    options.filter = QStringLiteral("JPEG Image File (*.jpg)|*.jpg");
    options.defaultSuffix = QStringLiteral("jpg");
    options.overwritePrompt = true;
    const std::optional<pelmo::ui::FileChoice> choice = pelmo::ui::Dialogs::instance().saveFile(options);
    if (!choice) return;
    // writeChecked returns an empty string on success, or the reason the write failed, which is
    // shown.
    const QString why = pelmo::ui::writeChecked(choice->path, stored);
    if (!why.isEmpty()) pelmo::ui::Dialogs::instance().error(why);
}

} // namespace grid
