/*
 * Shows the picture held in a blob field in a label. FieldLink::bind hands each value of the field
 * to showValue, which decodes the bytes into image_, and redraw turns image_ into the pixmap, or
 * into "No Picture" when nothing decoded. Cut, copy, paste, delete and save go through the
 * PictureMenu that a right click opens.
 */
#include "platform/grid/db_image.h"

#include "platform/grid/field_link.h"

namespace grid {

namespace {

// The largest side a picture is decoded at for showing: a box never needs more.
constexpr int ShownSide = 1200;

} // namespace

DBImage::DBImage(db::DataSource* source, const QString& field, PictureCodec codec, QWidget* parent)
    : QLabel(parent), codec_(std::move(codec)) {
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);

    menu_ = new PictureMenu(source, field, codec_, this);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_->popup(mapToGlobal(at)); });

    FieldLink::bind(this, source, field, [this](const QVariant& value) { showValue(value); });
}

void DBImage::setStretch(bool stretch) {
    stretch_ = stretch;
    redraw();
}

void DBImage::showValue(const QVariant& value) {
    const QByteArray stored = value.toByteArray();
    // Empty bytes or a codec without a decode function give a null image, which redraw shows as
    // text.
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
    // KeepAspectRatio fits the longer side, e.g. a 400x200 image in a 200x150 box is drawn at
    // 200x100.
    setPixmap(stretch_ && !size().isEmpty() ? pixmap.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                            : pixmap);
}

void DBImage::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (stretch_ && !image_.isNull()) redraw();
}

} // namespace grid
