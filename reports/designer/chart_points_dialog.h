// ChartPointsDialog "Chart Points": the points of a chart, each a label, an expression for its value
// and a colour (none: the chart's own), added, removed and put in order.
#pragma once

#include "platform/report/report_def.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class QTableWidget;

namespace pelmo::reports {

class ChartPointsDialog : public QDialog {
    Q_OBJECT
public:
    // What "Expression..." opens on the current point's expression: nullopt when cancelled.
    using ExpressionEditor = std::function<std::optional<QString>(const QString&)>;
    // Why an expression cannot be used; empty when it can.
    using ExpressionCheck = std::function<QString(const QString&)>;

    explicit ChartPointsDialog(const std::vector<report::ChartPointDef>& points, ExpressionEditor editor = {},
                               ExpressionCheck check = {}, QWidget* parent = nullptr);

    // The points as the table has them; rows without a label or an expression are left out.
    std::vector<report::ChartPointDef> points() const;

    void addPoint();
    void removePoint(int row);
    void movePoint(int row, int step);
    void chooseColour(int row);
    void clearColour(int row);
    void editExpression(int row);
    // Closes only when every point kept has an expression the check takes; the first that it
    // refuses is said and its cell made current.
    void accept() override;

private:
    void setRow(int row, const report::ChartPointDef& point);
    report::ChartPointDef row(int row) const;

    QTableWidget* table_ = nullptr;
    ExpressionEditor editor_;
    ExpressionCheck check_;
};

} // namespace pelmo::reports
