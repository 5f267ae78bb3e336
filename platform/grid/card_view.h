#pragma once
#include "grid_column.h"
#include "picture_codec.h"
#include "style_sheet.h"
#include <QWidget>
#include <optional>

class QListView;

namespace db {
class DataSource;
}

namespace grid {

class GridModel;
class Navigator;
class CardDelegate;
class PictureCache;

// A card view over a data source: one card per row, its caption row on top, then one row per
// shown column ("caption" and value; pictures drawn in their row). The current card follows the
// data set's cursor both ways.
class CardView : public QWidget {
    Q_OBJECT
public:
    explicit CardView(QWidget* parent = nullptr);
    ~CardView() override;

    void setDataSource(db::DataSource* source);
    GridModel* model() const { return model_; }
    void setColumns(std::vector<GridColumn> columns); // empty: one per field
    // The column whose text heads each card; "" none.
    void setCaptionColumn(const QString& column);
    void setCardWidth(int pixels);
    int cardWidth() const { return cardWidth_; }
    void setPictureHeight(int pixels);
    int pictureHeight() const { return pictureHeight_; }

    // How the picture columns' rows decode their bytes.
    void setPictureCodec(PictureCodec codec);
    PictureCache* pictures() const { return pictures_; }

    void setGridStyleSheet(const std::optional<StyleSheet>& sheet);
    const StyleSheet* gridStyleSheet() const { return sheet_ ? &*sheet_ : nullptr; }

    void setNavigatorVisible(bool visible);
    Navigator* navigator() const { return navigator_; }
    QListView* listView() const { return list_; }
    int currentPosition() const;
    // The name of the column whose card row is at a point of the screen (a right click's); "" on
    // a card's caption row and between the cards.
    QString columnAt(const QPoint& globalPos) const;

signals:
    void cardDoubleClicked(int position);
    // A right click on a card, which is current by then, or between the cards (global position).
    void contextMenuRequested(const QPoint& globalPos);

private:
    friend class CardDelegate;
    void syncCurrent(int row);

    GridModel* model_;
    CardDelegate* delegate_;
    PictureCache* pictures_;
    QListView* list_;
    Navigator* navigator_;
    int captionColumn_ = -1;
    QString captionName_;
    int cardWidth_ = 220;
    int pictureHeight_ = 80;
    std::optional<StyleSheet> sheet_;
    bool syncing_ = false;
};

} // namespace grid
