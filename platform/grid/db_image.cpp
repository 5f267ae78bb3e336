#include "platform/grid/db_image.h"

#include "platform/db/datasource.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/grid/field_link.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QMenu>
#include <QSaveFile>

namespace grid {

namespace {

// The largest side a picture is decoded at for showing: a box never needs more.
constexpr int ShownSide = 1200;

} // namespace

DBImage::DBImage(db::DataSource* source, const QString& field, PictureCodec codec, QWidget* parent)
    : QLabel(parent), source_(source), field_(field), codec_(std::move(codec)) {
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);

    menu_ = new QMenu(this);
    const auto item = [this](const char* name, const QString& caption, void (DBImage::*run)()) {
        QAction* action = menu_->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, pelmo::ui::guarded(this, run));
        return action;
    };
    cut_ = item("PictureCut", QStringLiteral("Cu&t"), &DBImage::cut);
    copy_ = item("PictureCopy", QStringLiteral("&Copy"), &DBImage::copy);
    paste_ = item("PicturePaste", QStringLiteral("&Paste"), &DBImage::paste);
    delete_ = item("PictureDelete", QStringLiteral("&Delete"), &DBImage::deletePicture);
    menu_->addSeparator();
    save_ = item("PictureSaveAs", QStringLiteral("Save &As..."), &DBImage::saveAs);
    connect(menu_, &QMenu::aboutToShow, this, &DBImage::menuOpening);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_->popup(mapToGlobal(at)); });

    FieldLink::bind(this, source_, field_, [this](const QVariant& value) { showValue(value); });
}

void DBImage::setStretch(bool stretch) {
    stretch_ = stretch;
    redraw();
}

QByteArray DBImage::bytes() const {
    db::DataSet* ds = source_->dataSet();
    if (!ds || !ds->active() || (ds->isEmpty() && !ds->editing())) return {};
    const db::Field* field = ds->findField(field_);
    return field ? field->value().toByteArray() : QByteArray();
}

void DBImage::showValue(const QVariant& value) {
    const QByteArray stored = value.toByteArray();
    image_ = stored.isEmpty() || !codec_.decode ? QImage() : codec_.decode(stored, ShownSide);
    redraw();
}

void DBImage::redraw() {
    if (image_.isNull()) {
        setPixmap({});
        setText(QStringLiteral("No Picture"));
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(image_);
    setPixmap(stretch_ && !size().isEmpty() ? pixmap.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                            : pixmap);
}

void DBImage::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (stretch_ && !image_.isNull()) redraw();
}

void DBImage::menuOpening() {
    const bool picture = !bytes().isEmpty();
    for (QAction* action : {cut_, copy_, delete_, save_})
        action->setEnabled(picture);
    paste_->setEnabled(bool(codec_.encode) && QApplication::clipboard()->mimeData() &&
                       QApplication::clipboard()->mimeData()->hasImage());
}

bool DBImage::store(const QByteArray& bytes) {
    db::DataSet* ds = source_->dataSet();
    if (!ds || !ds->active() || (ds->isEmpty() && !ds->editing())) return false;
    try {
        if (!ds->editing()) ds->edit();
        ds->fieldByName(field_).setValue(bytes.isEmpty() ? QVariant() : QVariant(bytes));
        ds->post();
        return true;
    } catch (const db::Abort&) {
    } catch (const std::exception& e) {
        if (ds->editing()) ds->cancel();
        pelmo::ui::Dialogs::instance().error(QString::fromUtf8(e.what()));
        return false;
    }
    if (ds->editing()) ds->cancel();
    return false;
}

void DBImage::cut() {
    copy();
    deletePicture();
}

void DBImage::copy() {
    const QByteArray stored = bytes();
    if (stored.isEmpty() || !codec_.decode) return;
    const QImage full = codec_.decode(stored, 0);
    if (!full.isNull()) QApplication::clipboard()->setImage(full);
}

void DBImage::paste() {
    const QImage image = QApplication::clipboard()->image();
    if (image.isNull() || !codec_.encode) return;
    const QByteArray encoded = codec_.encode(image);
    if (!encoded.isEmpty()) store(encoded);
}

void DBImage::deletePicture() {
    if (!bytes().isEmpty()) store({});
}

void DBImage::saveAs() {
    const QByteArray stored = bytes();
    if (stored.isEmpty()) return;
    pelmo::ui::FileDialogOptions options;
    options.filter = QStringLiteral("JPEG Image File (*.jpg)|*.jpg");
    options.defaultSuffix = QStringLiteral("jpg");
    options.overwritePrompt = true;
    const std::optional<pelmo::ui::FileChoice> choice = pelmo::ui::Dialogs::instance().saveFile(options);
    if (!choice) return;
    QSaveFile file(choice->path);
    if (!file.open(QIODevice::WriteOnly) || file.write(stored) != stored.size() || !file.commit())
        pelmo::ui::Dialogs::instance().error(QStringLiteral("Cannot write the file ") + choice->path);
}

} // namespace grid
