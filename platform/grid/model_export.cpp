/*
 * Feeds an export from a grouped model. columns() describes the chosen flat-model columns, and
 * forEachRow walks the model's rows with every group expanded, turning each into an ExportRow of
 * texts and, where a spreadsheet can use them, raw values. setOnlyRows narrows the output to a set
 * of flat rows, which drops group footers and the grid footer and keeps only the groups that hold
 * a chosen row.
 */
#include "model_export.h"
#include "grouped_model.h"
#include "platform/db/field.h"

namespace grid {

ModelExportSource::ModelExportSource(const GroupedModel& model, std::vector<int> columns, QString title)
    : model_(model), columns_(std::move(columns)), title_(std::move(title)) {}

void ModelExportSource::setOnlyRows(const std::vector<int>& flatRows) {
    onlySome_ = true;
    rows_ = QSet<int>(flatRows.begin(), flatRows.end());
}

QVariant ModelExportSource::summaryNumber(const std::vector<SummaryItem>& items, int column,
                                         const QModelIndex& group) const {
    // A footer cell is a number when one summary fills it and its picture adds no text of its own.
    const SummaryItem* only = nullptr;
    // Two summary items on the same column give null, as does one whose format holds a quote,
    // since that picture adds literal text. Otherwise the summary is returned only when it is a
    // double or an integer.
    for (const SummaryItem& item : items) {
        if (model_.source()->columnIndex(item.column) != column) continue;
        if (only) return {};
        only = &item;
    }
    if (!only || only->format.contains(u'\'') || only->format.contains(u'"')) return {};
    const QVariant value = model_.summaryValue(*only, group);
    const bool number = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int ||
                        value.typeId() == QMetaType::LongLong;
    return number ? value : QVariant();
}

std::vector<ExportColumn> ModelExportSource::columns() const {
    std::vector<ExportColumn> out;
    const GridModel& flat = *model_.source();
    for (size_t i = 0; i < columns_.size(); ++i) {
        const int c = columns_[i];
        ExportColumn e;
        e.caption = flat.headerData(c, Qt::Horizontal).toString();
        // Widths given by setWidths apply by position among the exported columns; columns past
        // their end take the grid column's own width.
        e.width = i < widths_.size() ? widths_[i] : flat.column(c).width;
        // An alignment the flat model states for its first row wins. Without one, a column with a
        // field is right-aligned when that field is Float or Integer.
        const QVariant alignment = flat.data(flat.index(0, c), Qt::TextAlignmentRole);
        if (const db::Field* f = flat.field(c); f && alignment.isNull())
            e.alignRight = f->type() == db::FieldType::Float || f->type() == db::FieldType::Integer;
        else
            e.alignRight = (alignment.value<Qt::Alignment>() & Qt::AlignRight) != 0;
        out.push_back(e);
    }
    return out;
}

void ModelExportSource::forEachRow(const std::function<void(const ExportRow&)>& emitRow) const {
    const GridModel& flat = *model_.source();
    // With a row set, a group is written only when it holds one of the rows.
    std::function<bool(const QModelIndex&)> holdsRows = [&](const QModelIndex& group) {
        for (int i = 0; i < model_.rowCount(group); ++i) {
            const QModelIndex child = model_.index(i, 0, group);
            if (rows_.contains(model_.sourceRow(child)) || holdsRows(child)) return true;
        }
        return false;
    };
    model_.forEachRow([&](const QModelIndex& index) {
        ExportRow row;
        row.level = model_.data(index, LevelRole).toInt();
        switch (model_.rowKind(index)) {
        case RowKind::Group:
            if (onlySome_ && !holdsRows(index)) return;
            row.kind = ExportRow::Kind::Group;
            row.text = index.data().toString();
            break;
        case RowKind::GroupFooter:
            if (onlySome_) return; // its summaries count rows that are not written
            row.kind = ExportRow::Kind::GroupFooter;
            for (int c : columns_) {
                row.texts << model_.footerText(c, index.parent());
                row.values << summaryNumber(model_.groupSummaries(), c, index.parent());
            }
            break;
        case RowKind::Data: {
            const int r = model_.sourceRow(index);
            if (onlySome_ && !rows_.contains(r)) return;
            for (int c : columns_) {
                const QVariant v = flat.value(r, c);
                const GridColumn& column = flat.column(c);
                row.texts << flat.formatValue(c, v);
                // A Lookup column shows a text for its stored value, so its raw value is not
                // passed on. Otherwise only booleans and numbers keep a value, and other cells
                // carry text alone.
                const bool keepValue = column.editor.kind != EditorKind::Lookup &&
                                       (v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::Double ||
                                        v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong);
                row.values << (keepValue ? v : QVariant());
            }
            break;
        }
        }
        emitRow(row);
    });
    // The grid footer comes last, and only when it is asked for, no row set narrows the output,
    // and the model has footer summaries.
    if (footer_ && !onlySome_ && !model_.footerSummaries().empty()) {
        ExportRow row;
        row.kind = ExportRow::Kind::Footer;
        for (int c : columns_) {
            row.texts << model_.footerText(c);
            row.values << summaryNumber(model_.footerSummaries(), c, {});
        }
        emitRow(row);
    }
}

} // namespace grid
