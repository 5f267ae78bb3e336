#pragma once
#include "picture_codec.h"
#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QThreadPool>

class QAbstractItemModel;

namespace grid {

// The pictures a view's rows hold, as its cells show them: decoded through the codec no larger than
// the cell needs, once per row and cell size, on worker threads so that the cells of a screen
// decode side by side while the view stays responsive. A cell draws empty until its picture is
// there, and `ready` asks for the repaint.
//
// A row's notices (the rows reset, the row changed) do not throw away what was decoded: a kept
// picture is checked against its row's bytes the next time it is drawn and decoded again only when
// they differ, so posting a comment does not decode the screen again.
class PictureCache : public QObject {
    Q_OBJECT
public:
    // `model`'s rows are the rows asked for; its notices mark what may have changed.
    explicit PictureCache(QAbstractItemModel* model, QObject* parent = nullptr);
    ~PictureCache() override;

    // Forgets every picture. Without a decoder the pictures are read by Qt's readers at full size.
    void setCodec(PictureCodec codec);
    const PictureCodec& codec() const { return codec_; }

    // The picture of a row's column fitted into `box` in its proportions, for a device of pixel
    // ratio `ratio`; a null image while it is being decoded and when the bytes are no picture.
    // `bytes` reads the cell's bytes, only when the kept picture is not known to be current. Row
    // -1 (a row with no place yet, being inserted) is decoded at once and not kept.
    QImage picture(int row, int column, QSize box, qreal ratio, const std::function<QByteArray()>& bytes);

    // No decode under way.
    bool idle() const { return pending_.isEmpty(); }

signals:
    // A picture asked for has been decoded: the cells showing it should be drawn again.
    void ready();

private:
    struct Key {
        int row, column, width, height;
        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& k, size_t seed = 0) {
            return qHashMulti(seed, k.row, k.column, k.width, k.height);
        }
    };
    struct Fingerprint {
        qsizetype size = -1;
        size_t hash = 0;
        bool operator==(const Fingerprint&) const = default;
    };
    struct Entry {
        QImage image; // null: the bytes are no picture
        Fingerprint bytes;
        quint64 stamp = 0; // the notice count it was read at
    };
    static Fingerprint fingerprint(const QByteArray& bytes);
    static QImage decode(const PictureCodec& codec, const QByteArray& bytes, QSize box, qreal ratio);
    bool current(const Key& key, const Entry& entry) const;
    void rowsChanged(int first, int last);
    void everythingChanged();
    void start(const Key& key, const QByteArray& bytes, QSize box, qreal ratio);
    void arrived(const Key& key, const Entry& entry, quint64 codecStamp);

    PictureCodec codec_;
    quint64 codecStamp_ = 0;
    QCache<Key, Entry> kept_;
    QHash<Key, bool> pending_;
    // Notices count up; a picture read before the last notice for its row needs its check.
    quint64 notices_ = 0;
    quint64 resetAt_ = 0;
    QHash<int, quint64> rowChangedAt_;
    QThreadPool pool_;
};

} // namespace grid
