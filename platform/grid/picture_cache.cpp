/*
 * Decodes the pictures of a model's cells on a thread pool and keeps them in a cost-limited cache
 * keyed by row, column and device-pixel size. Model notices raise a shared counter: a reset
 * records it in resetAt_, a changed row records it in rowChangedAt_, and each entry records the
 * count it was read at. picture() trusts an entry stamped at or after both marks; otherwise it
 * re-reads the bytes and compares fingerprints before decoding again. start() marks a key pending
 * and runs the decode off-thread, and the result comes back through a queued call to arrived(),
 * which keeps it and emits ready.
 */
#include "picture_cache.h"
#include <QAbstractItemModel>
#include <QtGlobal>
#include <cmath>

namespace grid {

namespace {

// What the kept pictures may take, in bytes of pixels: some screens of thumbnails.
constexpr qint64 KeptBytes = 64 * 1024 * 1024;
// A notice over more rows than this marks every row.
constexpr int FewRows = 64;

} // namespace

PictureCache::PictureCache(QAbstractItemModel* model, QObject* parent) : QObject(parent) {
    // Each entry costs its image's byte size (see arrived), so once the kept pixels pass this
    // limit QCache evicts the least recently used pictures.
    kept_.setMaxCost(KeptBytes);
    // Inserts, removals, moves and layout changes can change which row a row number means, so they
    // mark every row rather than the rows named.
    connect(model, &QAbstractItemModel::modelReset, this, &PictureCache::everythingChanged);
    connect(model, &QAbstractItemModel::layoutChanged, this, &PictureCache::everythingChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, &PictureCache::everythingChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &PictureCache::everythingChanged);
    connect(model, &QAbstractItemModel::rowsMoved, this, &PictureCache::everythingChanged);
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                rowsChanged(topLeft.row(), bottomRight.row());
            });
}

PictureCache::~PictureCache() {
    // Decodes still queued are not wanted; those running finish before the cache goes.
    pool_.clear();
    // The running tasks capture `this` to post their results back, so they must finish before the
    // members go.
    pool_.waitForDone();
}

// Clearing the queue first keeps old-codec decodes from starting; raising codecStamp_ makes
// arrived() drop the ones already running, and clearing kept_ and pending_ makes the next draw ask
// again.
void PictureCache::setCodec(PictureCodec codec) {
    pool_.clear();
    codec_ = std::move(codec);
    ++codecStamp_;
    kept_.clear();
    pending_.clear();
}

PictureCache::Fingerprint PictureCache::fingerprint(const QByteArray& bytes) {
    return {bytes.size(), qHash(bytes)};
}

// The target is the box in device pixels, rounded up: a 100×60 box at ratio 1.5 gives 150×90, and
// the codec is asked for a longer side of 150. The device pixel ratio set afterwards makes a
// painter draw the image at the box's logical size.
QImage PictureCache::decode(const PictureCodec& codec, const QByteArray& bytes, QSize box, qreal ratio) {
    const QSize pixels(int(std::ceil(box.width() * ratio)), int(std::ceil(box.height() * ratio)));
    QImage image;
    try {
        image = codec.decode ? codec.decode(bytes, std::max(pixels.width(), pixels.height()))
                             : QImage::fromData(bytes);
    } catch (const std::exception&) {
        return {}; // shown as no picture, like any bytes that are none
    }
    if (image.isNull() || pixels.isEmpty()) return {};
    QImage fitted = image.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_RGB32); // what the screen draws without converting
    fitted.setDevicePixelRatio(ratio);
    return fitted;
}

bool PictureCache::current(const Key& key, const Entry& entry) const {
    // A row never noticed since the last reset has no entry here and counts as 0, so only the
    // reset mark applies to it.
    return entry.stamp >= resetAt_ && entry.stamp >= rowChangedAt_.value(key.row, 0);
}

void PictureCache::rowsChanged(int first, int last) {
    // An invalid index gives row -1. The range is inclusive: rows 10..73 are 64 rows and are
    // marked one by one; rows 10..74 are 65 rows and mark everything.
    if (first < 0 || last - first >= FewRows) {
        everythingChanged();
        return;
    }
    // One new notice number is shared by every row in the range.
    ++notices_;
    for (int row = first; row <= last; ++row)
        rowChangedAt_.insert(row, notices_);
}

void PictureCache::everythingChanged() {
    // The per-row marks are cleared because the new reset mark is later than all of them.
    resetAt_ = ++notices_;
    rowChangedAt_.clear();
}

QImage PictureCache::picture(int row, int column, QSize box, qreal ratio,
                             const std::function<QByteArray()>& bytes) {
    if (box.isEmpty()) return {};
    if (row < 0) {
        const QByteArray stored = bytes();
        return stored.isEmpty() ? QImage() : decode(codec_, stored, box, ratio);
    }
    // The key holds device pixels, so the same cell at another size or ratio is a separate entry.
    const Key key{row, column, int(std::ceil(box.width() * ratio)), int(std::ceil(box.height() * ratio))};
    if (Entry* entry = kept_.object(key)) {
        if (current(key, *entry)) return entry->image;
        const QByteArray stored = bytes();
        // The bytes are unchanged, so the entry is restamped and later draws skip reading them
        // until the next notice.
        if (fingerprint(stored) == entry->bytes) {
            entry->stamp = notices_;
            return entry->image;
        }
        kept_.remove(key);
        // The stale picture is dropped at once, so the cell draws empty until the new decode
        // arrives.
        if (!stored.isEmpty() && !pending_.contains(key)) start(key, stored, box, ratio);
        return {};
    }
    // A decode is already running for this key: the bytes are not read again.
    if (pending_.contains(key)) return {};
    const QByteArray stored = bytes();
    if (!stored.isEmpty()) start(key, stored, box, ratio);
    return {};
}

void PictureCache::start(const Key& key, const QByteArray& bytes, QSize box, qreal ratio) {
    pending_.insert(key, true);
    // The picture is read against the notices as they stand now: one that comes after is checked
    // when the picture is next drawn.
    pool_.start([this, key, bytes, box, ratio, codec = codec_, stamp = notices_, codecStamp = codecStamp_] {
        Entry entry;
        entry.bytes = fingerprint(bytes);
        entry.stamp = stamp;
        entry.image = decode(codec, bytes, box, ratio);
        QMetaObject::invokeMethod(
            this, [this, key, entry, codecStamp] { arrived(key, entry, codecStamp); }, Qt::QueuedConnection);
    });
}

void PictureCache::arrived(const Key& key, const Entry& entry, quint64 codecStamp) {
    // setCodec already cleared pending_, so a dropped result leaves nothing to remove.
    if (codecStamp != codecStamp_) return; // decoded for a codec no longer used
    pending_.remove(key);
    // A null image (bytes that are no picture) is kept too, at a cost of 1, so those bytes are not
    // decoded again on every draw.
    kept_.insert(key, new Entry(entry), std::max<qsizetype>(entry.image.sizeInBytes(), 1));
    emit ready();
}

} // namespace grid
