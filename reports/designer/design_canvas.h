// DesignCanvas: the report's bands as strips the width of the page between its margins, each with
// its name on the bar under it, and the components on them, drawn in millimetres with rulers at
// the top and the left. Components are selected by a click, a rubber band, or Shift- or Ctrl-click
// added to the selection, moved
// by the mouse or the arrow keys, resized by their handles; a band's bar is dragged to set its
// height, or clicked to select the band; a double click on a sub-report goes into its bands;
// fields dropped from the field list become data texts.
#pragma once

#include "platform/report/report_def.h"

#include <QGraphicsView>
#include <QStringList>
#include <functional>
#include <optional>

class QGraphicsScene;

namespace pelmo::reports {

class ReportDesign;
class Ruler;

class DesignCanvas : public QGraphicsView {
    Q_OBJECT
public:
    // The height of the bar under each band that names it.
    static constexpr double BarHeight = 5;
    // What a drag from the field list carries: "pipeline\nfield\ncaption".
    static const char* const FieldMime;

    DesignCanvas(ReportDesign& design, QWidget* parent = nullptr);
    ~DesignCanvas() override;

    // The components selected, in the order they were picked.
    QStringList selection() const { return selection_; }
    // Selects the components; no band is selected then.
    void select(const QStringList& names);
    void selectAll();
    // The band whose bar was clicked last, while no component is selected; its properties show.
    std::optional<int> selectedBand() const { return band_; }
    void selectBand(int band);
    // Where a band's strip was clicked last, beside its components, in that band's mm: where a
    // paste goes while nothing is selected.
    std::optional<std::pair<int, QPointF>> clickedPlace() const { return clicked_; }
    // Goes into a sub-report of the body shown, to edit its bands.
    void openSubReport(const QString& name);

    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    bool snap() const { return snap_; }
    void setSnap(bool on) { snap_ = on; }
    double gridSize() const { return grid_; }
    void setGridSize(double mm);
    // What a click on a band adds; nullopt for the pointer.
    void setTool(std::optional<report::ComponentKind> kind) { tool_ = kind; }
    std::optional<report::ComponentKind> tool() const { return tool_; }
    // Told when a click has used the tool, so that the palette shows the pointer again.
    std::function<void()> toolUsed;

    // The band (index in the body) under a point of the scene, and the point in that band's mm.
    std::optional<std::pair<int, QPointF>> bandAt(QPointF scenePoint) const;
    // Where a band's strip begins in the scene.
    double bandTop(int band) const;
    double pageWidth() const;

    // Called by the items once a mouse drag has ended.
    void commitDrag(const QString& text);
    void commitBandHeight(int band, double height);
    void toggleSelected(const QString& name);

signals:
    void selectionChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void rebuild();
    void sceneSelectionChanged();
    void updateTransform();

    ReportDesign& design_;
    QGraphicsScene* scene_;
    Ruler* top_ = nullptr;
    Ruler* left_ = nullptr;
    QStringList selection_;
    std::vector<std::pair<int, double>> bandTops_; // band index, top in the scene
    double zoom_ = 1;
    bool snap_ = true;
    double grid_ = 1;
    bool rebuilding_ = false;
    std::optional<report::ComponentKind> tool_;
    std::optional<int> band_;
    std::optional<std::pair<int, QPointF>> clicked_;
};

} // namespace pelmo::reports
