#pragma once
// DBImage: a data-aware picture box over a blob field, with the picture menu of cut, copy, paste,
// delete and save; every change is stored at once.
#include "picture_menu.h"
#include <QImage>
#include <QLabel>

namespace db {
class DataSource;
}

namespace grid {

class DBImage : public QLabel {
    Q_OBJECT
public:
    DBImage(db::DataSource* source, const QString& field, PictureCodec codec, QWidget* parent = nullptr);

    // Stretched, the picture fills the box in its proportions; else it shows in its own size.
    void setStretch(bool stretch);
    bool stretch() const { return stretch_; }
    // The pop-up menu; an owner may add its own items.
    PictureMenu* menu() const { return menu_; }
    // The bytes the field holds (empty without a row or a picture).
    QByteArray bytes() const { return menu_->bytes(); }

    void cut() { menu_->cut(); }
    void copy() { menu_->copy(); }
    void paste() { menu_->paste(); }
    void deletePicture() { menu_->deletePicture(); }
    void saveAs() { menu_->saveAs(); }

    // The box's own size, whatever the picture's: a large picture does not widen the window.
    QSize sizeHint() const override { return {200, 150}; }
    QSize minimumSizeHint() const override { return {120, 100}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showValue(const QVariant& value);
    void redraw();

    PictureCodec codec_;
    QImage image_; // as shown
    bool stretch_ = false;
    PictureMenu* menu_;
};

} // namespace grid
