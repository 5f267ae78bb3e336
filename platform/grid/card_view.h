#pragma once
#include "grid_column.h"
#include "picture_codec.h"
#include "style_sheet.h"
#include <QSet>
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
    // The card width whose rows show a value of `text` whole, beside the widest row caption.
    int cardWidthFor(const QString& text) const;
    void setPictureHeight(int pixels);
    int pictureHeight() const { return pictureHeight_; }

    // How the picture columns' rows decode their bytes.
    void setPictureCodec(PictureCodec codec);
    PictureCache* pictures() const { return pictures_; }

    void setGridStyleSheet(const std::optional<StyleSheet>& sheet);
    const StyleSheet* gridStyleSheet() const { return sheet_ ? &*sheet_ : nullptr; }

    // Cards that the user collapses to their caption row, and expands again, with the button on
    // it (off: every card shows all its rows). A card is known by its row's place.
    void setCardExpanding(bool on);
    bool cardExpanding() const { return expanding_; }
    void setCardExpanded(int position, bool expanded);
    bool cardExpanded(int position) const;
    // Card rows that the user drags by their caption onto another row's place, in every card.
    void setRowMoving(bool on) { rowMoving_ = on; }
    bool rowMoving() const { return rowMoving_; }
    // The names of the columns a card shows in its rows, in their order.
    QStringList rowOrder() const;
    // The card row of `column` takes the place of that of `to`, the rows between moving up (down).
    void moveRow(const QString& column, const QString& to);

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CardDelegate;
    void syncCurrent(int row);
    bool collapsed(int row) const;
    // Every column in the order of the card's rows.
    const std::vector<int>& order() const;
    int rowIndex(int column) const;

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
    bool expanding_ = false;
    QSet<int> collapsed_; // data positions
    int rowsSeen_ = -1;
    bool rowMoving_ = false;
    mutable std::vector<int> order_;
    // A card row being dragged by its caption, and the row under the mouse (card, column).
    int dragColumn_ = -1;
    QPoint pressedAt_;
    bool draggingRow_ = false;
    int dropRow_ = -1;
    int dropColumn_ = -1;
};

} // namespace grid
