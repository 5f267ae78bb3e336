#pragma once
// DBImage: a data-aware picture box over a blob field, with the picture menu of cut, copy, paste,
// delete and save; every change is stored at once.
#include <QImage>
#include <QLabel>
#include <functional>

class QMenu;

namespace db {
class DataSource;
}

namespace grid {

// How a picture box reads the bytes its field holds and what it stores for a picture pasted into
// it: the box knows no picture format of its own.
struct PictureCodec {
    // The picture, no larger than needed for `maxSide` pixels on its longer side (0: full size); a
    // null image when the bytes are no picture.
    std::function<QImage(const QByteArray& bytes, int maxSide)> decode;
    std::function<QByteArray(const QImage& image)> encode;
};

class DBImage : public QLabel {
    Q_OBJECT
public:
    DBImage(db::DataSource* source, const QString& field, PictureCodec codec, QWidget* parent = nullptr);

    // Stretched, the picture fills the box in its proportions; else it shows in its own size.
    void setStretch(bool stretch);
    bool stretch() const { return stretch_; }
    // The pop-up menu; an owner may add its own items.
    QMenu* menu() const { return menu_; }
    // The bytes the field holds (empty without a row or a picture).
    QByteArray bytes() const;

    void cut();
    void copy();
    void paste(); // the clipboard's picture, stored as the codec encodes it
    void deletePicture();
    void saveAs(); // the stored bytes, as they are, into a file the user names

    // Stores `bytes` (empty: no picture) in the field and posts the row at once; a post that fails
    // cancels the row's edit and is said. False without a row or when it failed.
    bool store(const QByteArray& bytes);

    // The box's own size, whatever the picture's: a large picture does not widen the window.
    QSize sizeHint() const override { return {200, 150}; }
    QSize minimumSizeHint() const override { return {120, 100}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showValue(const QVariant& value);
    void redraw();
    void menuOpening();

    db::DataSource* source_;
    QString field_;
    PictureCodec codec_;
    QImage image_; // as shown
    bool stretch_ = false;
    QMenu* menu_;
    QAction* cut_;
    QAction* copy_;
    QAction* paste_;
    QAction* delete_;
    QAction* save_;
};

} // namespace grid
