// ReportDesign: the report the designer edits. Every change goes through it as one step of its
// undo stack, so that undo and redo cover the layout, the groups, the page and each property
// alike. Components are known by their names, which it keeps unique in the report.
#pragma once

#include "platform/report/report_def.h"

#include <QByteArray>
#include <QObject>
#include <QPointF>
#include <QStringList>
#include <QUndoStack>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace pelmo::reports {

// Where a component is drawn: its band (an index into the body's bands) and its rectangle there.
struct Placement {
    QString name;
    int band = 0;
    QRectF rect;
};

enum class AlignEdge { Left, Right, Top, Bottom };
enum class SameSize { Width, Height };

class ReportDesign : public QObject {
    Q_OBJECT
public:
    static constexpr double MinBandHeight = report::kMinBandHeight;
    static constexpr double MinComponentSide = 1;

    explicit ReportDesign(QObject* parent = nullptr);

    // A new report: a detail band on no pipeline, a page header and footer.
    static report::ReportDef blankReport();

    const report::ReportDef& def() const { return def_; }
    // The page's width between its margins. Components are kept inside it as they are added,
    // moved, resized and pasted.
    double printableWidth() const;
    // Starts over on `def` (New, Open): no undo history, nothing changed. Components without a name
    // or sharing one are named anew.
    void reset(const report::ReportDef& def);
    QUndoStack& undoStack() { return undo_; }
    bool isModified() const { return !undo_.isClean(); }
    void markSaved() { undo_.setClean(); }

    // One undo step named `text`; a change that leaves the report as it was is no step at all.
    void edit(const QString& text, const std::function<void(report::ReportDef&)>& change);

    // ---- the body edited: the report's own, or a sub-report's ----
    // Everything below that speaks of bands, groups, the pipeline or components works on this body.
    // The sub-reports from the report's body in, by name; empty: the report's own body.
    QStringList bodyPath() const { return path_; }
    bool inSubReport() const { return !path_.isEmpty(); }
    const report::ReportBody& body() const { return bodyOf(def_, path_); }
    // Goes into the sub-report `name` of the body edited now; false when it has none of that name.
    bool openSubReport(const QString& name);
    // Edits the body at `path`, as far as the path leads. No undo step: it changes only what is shown.
    void setBodyPath(const QStringList& path);
    // The path of every body of the report, the report's own first, each sub-report after the body
    // that holds it.
    std::vector<QStringList> bodyPaths() const;
    static const report::ReportBody& bodyOf(const report::ReportDef& def, const QStringList& path);
    static report::ReportBody& bodyOf(report::ReportDef& def, const QStringList& path);

    // ---- bands ----
    // The body's bands in the order they print: page header, title, the group headers from the
    // outer group in, the detail, the group footers from the inner group out, the summary, the
    // page footer.
    std::vector<int> printOrder() const;
    static std::vector<int> printOrder(const report::ReportBody& body);
    // "Title", "Group Header Group1: Person_DB.Person", ...
    QString bandCaption(int band) const;
    bool hasBand(report::BandKind kind) const;
    // Title, summary, page header or page footer on or off; off drops its components. A band turned
    // on starts no taller than the page leaves it; with less than MinBandHeight left it is refused
    // (std::runtime_error saying why), and no other band is made lower.
    void setBandOn(report::BandKind kind, bool on);
    // A band's height is kept within what a page leaves it: every band other than the report's page
    // header and footer fits between those two, which leave at least MinBandHeight. A height past
    // that is refused (std::runtime_error saying bandHeightFault's words), never made lower unsaid;
    // one below MinBandHeight is MinBandHeight.
    void setBandHeight(int band, double height);
    // Why band `band` cannot be `height` mm high, naming the room the page leaves it; empty when it
    // can.
    QString bandHeightFault(int band, double height) const;
    // The most band `band` of the body edited may be.
    double maxBandHeight(int band) const;
    // Stretch, keep together, new page, visible and the before-print hook of a band, as one step.
    void changeBand(int band, const QString& text, const std::function<void(report::Band&)>& apply);

    // ---- the report ----
    void setMainPipeline(const QString& pipeline);
    // A page on which the bands would not fit is refused (std::runtime_error saying why), none of
    // them made lower.
    void setPage(const report::PageDef& page);
    void setNoData(report::NoData noData);
    // The report's own data sets, replaced as one step named `text`. `renamed` (old name to new) is
    // carried in that step to every body's pipeline, field and expression that names a data set.
    void setDataSets(const std::vector<report::SqlDataSetDef>& dataSets, const QString& text,
                     const std::map<QString, QString>& renamed = {});
    // Replaces the groups; `from[i]` is the old index of new group i, or -1 for a new one, whose
    // header and footer are added. Bands of groups left out go with their components; the
    // calculated fields that reset on such a group reset on the nearest group around it that
    // stays, or at no group when none does.
    void setGroups(const std::vector<report::Group>& groups, const std::vector<int>& from);
    // The names of the components in the header and footer of group `group` of the body edited.
    QStringList groupComponents(int group) const;
    void addGroup(const report::Group& group);

    // ---- components ----
    std::optional<Placement> placement(const QString& name) const;
    const report::Component* component(const QString& name) const;
    // The names of the components of the whole report, its sub-reports among them, beside the one
    // named `own` (which is left out once, in any letter case): what a name given to it may not
    // be, as a template names each component once.
    QStringList namesBeside(const QString& own) const;
    // A component of `kind` at `at` (mm in the band), of a size that suits the kind; its name.
    QString addComponent(report::ComponentKind kind, int band, QPointF at);
    // A data text for the field, and with `withCaption` its caption label to its left; the names,
    // the data text first.
    QStringList dropField(const QString& pipeline, const QString& field, const QString& caption, int band,
                          QPointF at, bool withCaption);
    // Moves and resizes, as one step; a component whose band changes goes to the new band.
    void place(const std::vector<Placement>& placements, const QString& text);
    // Moves by `delta` mm; with a grid, each lands on the grid from its current position onward.
    void moveBy(const QStringList& names, QPointF delta, double grid = 0);
    void change(const QStringList& names, const QString& text, const std::function<void(report::Component&)>& apply);
    // Renames the component `name` of the body edited to `to`, and carries the new name to every
    // expression and chart point of the report, its sub-reports' among them, that names it: one step.
    void rename(const QString& name, const QString& to);
    void remove(const QStringList& names);
    void bringToFront(const QStringList& names);
    void sendToBack(const QStringList& names);
    // Lines the components up with the first one's edge, or gives them its width or height.
    void align(const QStringList& names, AlignEdge edge);
    void sameSize(const QStringList& names, SameSize size);

    // The components as the clipboard carries them, and pasted into a band (each, inside a pasted
    // sub-report too, renamed where its name is taken, and the pasted expressions that name it
    // following it), their top left corner `at`, or without a place moved down a little where
    // they would cover what they were copied from; the pasted names.
    QByteArray copy(const QStringList& names) const;
    QStringList paste(const QByteArray& data, int band, std::optional<QPointF> at = std::nullopt);

    QString uniqueName(report::ComponentKind kind) const;
    static QString kindName(report::ComponentKind kind);

signals:
    void changed();

private:
    friend class DefinitionChange;
    void setDef(const report::ReportDef& def, const QStringList& path);
    // The band and place of a component of the body edited.
    std::optional<std::pair<int, int>> find(const report::ReportDef& def, const QString& name) const;

    report::ReportDef def_;
    QStringList path_;
    QUndoStack undo_;
};

// The components the clipboard carries.
extern const char* const ComponentsMime;

} // namespace pelmo::reports
