#pragma once
// PictureMenu: the pop-up menu of a picture editor (a picture box, a grid's or a card's picture
// cell): cut, copy, paste, delete and save of the picture that a blob field of the data set's
// current row holds; every change is stored at once.
#include "picture_codec.h"
#include <QMenu>

namespace db {
class DataSource;
}

namespace grid {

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
    // cancels the row's edit and its error goes on to the command's boundary. False without a row.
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
