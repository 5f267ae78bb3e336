// PropertyPanel: the properties of the components selected on the canvas, shown for the first one
// and applied to every selected component the property belongs to, each edit one undo step; with
// no component selected, those of the band selected, or else of the report (or sub-report).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QFormLayout;

namespace report {
class Hooks;
}

namespace pelmo::reports {

class DesignCanvas;
class ReportDesign;

// The pipelines a report may use, with their fields, in the order offered.
using PipelineFields = std::vector<std::pair<QString, QStringList>>;

class PropertyPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 MaxPictureBytes = qint64(4) << 20;

    PropertyPanel(ReportDesign& design, DesignCanvas& canvas, PipelineFields pipelines, const report::Hooks& hooks,
                  QWidget* parent = nullptr);

    // Reads a picture file for an image: JPEG only, decoded to check it, at most 4 MiB. Says why
    // and gives an empty array when the file will not do.
    static QByteArray readPicture(const QString& path);

    // What the expression boxes' "..." opens on an expression; nullopt when cancelled.
    using ExpressionEditor = std::function<std::optional<QString>(const QString&)>;
    void setExpressionEditor(ExpressionEditor editor) { expressionEditor_ = std::move(editor); }
    // Why an expression cannot be used (empty when it can): what a box's expression, or a chart's
    // point, is judged by before it is taken, as the expression editor's OK judges it.
    using ExpressionCheck = std::function<QString(const QString&)>;
    void setExpressionCheck(ExpressionCheck check) { expressionCheck_ = std::move(check); }
    // The pipelines offered, as the report's data sets change.
    void setPipelines(PipelineFields pipelines);
    // Takes what is typed in the box that has the focus as leaving the box does: applied, or refused
    // with its message; false when refused. A command on the whole report asks this first.
    bool takeTyped();

private:
    void rebuild();
    void buildBandForm(QFormLayout& form, int band);
    QStringList fieldsOf(const QString& pipeline) const;

    ReportDesign& design_;
    DesignCanvas& canvas_;
    PipelineFields pipelines_;
    const report::Hooks& hooks_;
    QWidget* form_ = nullptr;
    ExpressionEditor expressionEditor_;
    ExpressionCheck expressionCheck_;
    // Set when a box refuses what was typed in it.
    bool refused_ = false;
};

} // namespace pelmo::reports
