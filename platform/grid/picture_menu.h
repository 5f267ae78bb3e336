#pragma once
// PictureMenu: the pop-up menu of a picture editor (a picture box, a grid's or a card's picture
// cell): cut, copy, paste, delete and save of the picture that a blob field of the data set's
// current row holds; every change is stored at once.
#include <QImage>
#include <QMenu>
#include <functional>

namespace db {
class DataSource;
}

namespace grid {

// How a picture editor reads the bytes its field holds and what it stores for a picture pasted
// into it: the editor knows no picture format of its own.
struct PictureCodec {
    // The picture, no larger than needed for `maxSide` pixels on its longer side (0: full size); a
    // null image when the bytes are no picture.
    std::function<QImage(const QByteArray& bytes, int maxSide)> decode;
    std::function<QByteArray(const QImage& image)> encode;
};

class PictureMenu : public QMenu {
    Q_OBJECT
public:
    PictureMenu(db::DataSource* source, const QString& field, PictureCodec codec, QWidget* parent = nullptr);

    const PictureCodec& codec() const { return codec_; }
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

private:
    void opening();

    db::DataSource* source_;
    QString field_;
    PictureCodec codec_;
    QAction* cut_;
    QAction* copy_;
    QAction* paste_;
    QAction* delete_;
    QAction* save_;
};

} // namespace grid
