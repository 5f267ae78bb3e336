#pragma once
#include <QHash>
#include <QHeaderView>
#include <QStaticText>
#include <QStringList>
#include <QTextOption>
#include <optional>
#include <vector>

namespace grid {

class GridView;

// A caption with a break allowed (and nothing shown) between the words of a name written as one:
// before a capital that starts a word ("GoalWeight" as "Goal" and "Weight") and after an
// underscore ("Lower_Abdomen" as "Lower_" and "Abdomen"), for captions that wrap.
QString withWordBreaks(const QString& caption);

// The words of a caption, as it may break between them: at a space, after an underscore and
// before a capital that starts a word.
QStringList captionWords(const QString& caption);

// The column headers of a grid view: sort marks for every sorted column, dragging a column out to
// the group-by box to group by it.
class GridHeader : public QHeaderView {
public:
    explicit GridHeader(GridView* view);
    void setModel(QAbstractItemModel* model) override;

    // The sort order's direction of a column, when it is in the order.
    std::optional<bool> descendingOf(int logical) const;

    // Captions wrap within their column instead of being cut, and the header is as tall as the
    // tallest of them. A caption breaks only between its words: its column is never narrower
    // than its longest word needs.
    void setWrapCaptions(bool on);
    bool wrapsCaptions() const { return wrap_; }

    // The narrowest a section may be: with wrapped captions, as wide as its caption's longest
    // word needs beside the header's margins and sort arrow.
    int minimumSizeOf(int logical) const;

    // Sections narrower than their caption's longest word needs are widened to it (after the
    // sort order changes, since a sort arrow takes room of its own).
    void widenForCaptions(int first = 0, int last = -1);

    // The lines a section's caption is shown in at its present width (one when not wrapped).
    QStringList captionLines(int logical) const;

protected:
    // Every sorted column shows the style's arrow, which takes its own room beside the caption.
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logical) const override;

    // The caption starts at the left and is cut at its end ("Carbohydr..."), never on both sides.
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override;

    // Qt works the size out again from every caption after each reset of the rows, which a
    // move to other rows does without touching a caption: the last size is kept while what it
    // is made of (font, style, captions, shown sections, sort arrows) stays the same.
    QSize sizeHint() const override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct SizeKey {
        QFont font;
        const QStyle* style;
        std::vector<std::pair<QString, int>> sections; // caption and sort arrow; -1 hidden
        std::vector<int> widths;                       // of the sections, when captions wrap
        bool operator==(const SizeKey&) const = default;
    };
    // Where a section's caption goes, for a section of the given rectangle.
    QRect captionRoom(int logical, const QRect& rect) const;

    // The text a caption is laid out from: cut at its end to `width`, or with its word breaks; and
    // how a wrapped one wraps. Painting and captionLines() lay captions out alike from these.
    QString shownCaption(const QString& caption, int width) const;
    static QTextOption wrappedCaptionOption();
    // The caption laid out for its room: cut at its end, or wrapped.
    const QStaticText& laidCaption(const QString& caption, int width) const;
    bool wrap_ = false;
    bool widening_ = false;
    GridView* view_;
    int pressed_ = -1;
    QPoint pressPos_;
    mutable std::optional<SizeKey> sizeKey_;
    mutable QSize sizeHint_;
    mutable QFont captionsFont_;
    mutable QHash<std::pair<QString, int>, QStaticText> captions_; // by caption and width
};

} // namespace grid
