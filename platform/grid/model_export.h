#pragma once
#include "export.h"
#include "summary.h"
#include <QModelIndex>
#include <QSet>

namespace grid {

class GroupedModel;

// A grouped model's rows as an export reads them: the given columns in the given order, every
// group expanded, group footers as the model has them and the footer when asked for. With a
// row set, only those data rows (and the groups that hold them) are written.
class ModelExportSource : public ExportSource {
public:
    ModelExportSource(const GroupedModel& model, std::vector<int> columns, QString title = {});

    void setWidths(std::vector<int> pixels) { widths_ = std::move(pixels); }
    void setFooter(bool shown) { footer_ = shown; }
    void setOnlyRows(const std::vector<int>& flatRows);

    std::vector<ExportColumn> columns() const override;
    void forEachRow(const std::function<void(const ExportRow&)>& row) const override;
    QString title() const override { return title_; }

private:
    // The value of a footer (group invalid) or group footer cell when a spreadsheet should get it
    // as a number; null otherwise.
    QVariant summaryNumber(const std::vector<SummaryItem>& items, int column, const QModelIndex& group) const;

    const GroupedModel& model_;
    std::vector<int> columns_;
    std::vector<int> widths_;
    QString title_;
    bool footer_ = false;
    bool onlySome_ = false;
    QSet<int> rows_;
};

} // namespace grid
