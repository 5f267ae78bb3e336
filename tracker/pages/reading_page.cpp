/*
 * Builds one data tab: a gradient header holding the person's name (bound to the person table) and
 * the tab title, an entry area left empty for others to fill, and a banded grid over the tab's
 * table. The grid's setup is table-driven. gridDesigns holds each view's own choices (extra hidden
 * columns, group box, footers, summaries, sort), looked up by the TrackerGrid's view name. The
 * columns are made from every field of the table the TrackerGrid selects. applyDesignedStyleSheet
 * can be called again later to put the predefined style sheet back.
 */
#include "tracker/pages/reading_page.h"

#include "common/style_sheet_editor.h"
#include "datamodule/datamodule.h"
#include "platform/grid/column_fit.h"
#include "platform/grid/field_link.h"
#include "platform/grid/grid_column.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/navigator.h"
#include "platform/grid/style_sheet.h"
#include "platform/ui/gradient_panel.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "schema/columns.h"
#include "tracker/tracker_commands.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

namespace pelmo::tracker {

namespace {

using grid::SummaryKind;

// The person key, the auto-increment and the file type tag are the program's, not the reader's.
bool hiddenColumn(const QString& field) {
    // The comparison is case-insensitive, so "personkey" or "FILETYPE" are hidden too.
    static const QStringList hidden{"PersonKey", "MasterKey", "AutoInc", "AutoIncKey", "Key", "filetype"};
    return hidden.contains(field, Qt::CaseInsensitive);
}

QString plainCaption(const char* caption) {
    // Drops accelerator ampersands from a caption, so "&Weight" becomes "Weight".
    return QString::fromLatin1(caption).remove(QLatin1Char('&'));
}

// One footer or group-footer summary: the column it sums up and how.
struct Summary {
    const char* column;
    SummaryKind kind;
};

// How a grid is set up as designed, beyond what every tracker grid shares.
struct GridDesign {
    const char* view;
    // Compared case-insensitively with field names, as the program's keys are.
    std::vector<const char*> alsoHidden;     // hidden and never offered, beside the program's keys
    std::vector<const char*> hiddenFilters;  // hidden columns that can still be filtered on
    // Shows the group-by box, where the reader can drag columns to group by.
    bool groupByBox;
    bool groupFooters;
    const char* sortedBy; // ascending; none: the table's order
    // Also groups the rows by the sortedBy column. It has effect only when sortedBy is set, as in
    // MedView.
    bool groupedBySort;
    std::vector<Summary> footer;
    std::vector<Summary> groupFooter;
};

const std::vector<GridDesign>& gridDesigns() {
    constexpr auto Count = SummaryKind::Count;
    constexpr auto Sum = SummaryKind::Sum;
    constexpr auto Avg = SummaryKind::Average;
    constexpr auto Max = SummaryKind::Max;
    constexpr auto Min = SummaryKind::Min;
    // Every TrackerGrid view must have an entry here, since the constructor dereferences the
    // find_if result without checking it.
    static const std::vector<GridDesign> designs{
        {"BGView", {}, {}, true, true, nullptr, false, {{"Date", Count}, {"Reading", Avg}}, {{"Reading", Avg}}},
        {"BPView", {}, {}, true, true, nullptr, false,
         {{"Date", Count}, {"Systolic", Avg}, {"Diastolic", Avg}, {"Heart_Rate", Avg}},
         {{"Systolic", Max}, {"Diastolic", Max}, {"Heart_Rate", Max}}},
        {"CholView", {}, {}, true, false, nullptr, false,
         {{"Date", Count}, {"LDL", Avg}, {"HDL", Avg}, {"VLDL", Avg}, {"Triglycerides", Avg}}, {}},
        {"ExView", {}, {}, true, true, nullptr, false,
         {{"Exercise", Count}, {"DurationInMinutes", Sum}, {"Sets", Sum}, {"Reps", Sum}, {"Calories_Burned", Sum},
          {"Heart_Rate", Avg}},
         {{"Exercise", Count}, {"DurationInMinutes", Sum}, {"Sets", Sum}, {"Reps", Sum}, {"Calories_Burned", Sum},
          {"Heart_Rate", Max}, {"METS", Avg}}},
        {"VLGView", {"Activity_Type"}, {}, true, true, "Date", false, {{"Field_Name", Count}},
         {{"Field_Name", Count}}},
        {"KetosisView", {}, {"AutoInc"}, true, true, nullptr, false, {{"Date", Count}, {"mg/dL", Avg}},
         {{"mg/dL", Avg}}},
        {"WeightView", {"Measure"}, {"Measure"}, false, false, nullptr, false,
         {{"Date", Count}, {"ActualWeight", Avg}}, {}},
        {"MeasureView", {"Measure"}, {"Measure"}, false, false, "Notes", false,
         {{"Date", Count}, {"Buttocks", Min}, {"Chest", Min}, {"Height", Min}, {"Neck", Min}, {"Right_Bicep", Min},
          {"Right_Calf", Min}, {"Right_Forearm", Min}, {"Waist", Min}},
         {}},
        {"MedView", {}, {}, true, true, "Date", true, {{"Date", Count}, {"Medication_Amount", Sum}},
         {{"Medication", Count}, {"Medication_Amount", Sum}}},
    };
    return designs;
}

// Keeps the list's order. Only averages get a format string; other kinds pass an empty one.
std::vector<grid::SummaryItem> summaries(const std::vector<Summary>& list) {
    std::vector<grid::SummaryItem> items;
    for (const Summary& s : list)
        // An average has the decimals of a reading, whatever the column shows.
        items.push_back({QString::fromLatin1(s.column), s.kind,
                         s.kind == SummaryKind::Average ? QStringLiteral("0.##") : QString()});
    return items;
}

// True when any name equals the column ignoring case, so "measure" matches the Measure field.
bool named(const std::vector<const char*>& names, const QString& column) {
    return std::any_of(names.begin(), names.end(),
                       [&column](const char* n) { return column.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; });
}

} // namespace

ReadingPage::ReadingPage(DataModule& dm, const TrackerGrid& grid, QWidget* parent)
    : QWidget(parent), grid_(grid) {
    gradient_ = new ui::GradientPanel(this);
    gradient_->setObjectName(QString::fromLatin1(grid.gradient));
    personName_ = ui::newLabel(gradient_, QString::fromLatin1(grid.personName));
    QFont bold = personName_->font();
    bold.setBold(true);
    // Header text is 1.3 times the label's size, so 9 pt becomes 11.7 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    personName_->setFont(bold);
    // The label follows the Person field of the current person row, so the header changes with the
    // person.
    grid::FieldLink::bind(personName_, &dm.PersonDB_DS, col::Person);
    title_ = ui::newLabel(gradient_, QString::fromLatin1(grid.title), plainCaption(grid.caption));
    title_->setFont(bold);
    // Light text on the dark end of the gradient, where the labels sit.
    for (QLabel* label : {personName_, title_}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(palette);
    }
    auto* header = new QHBoxLayout(gradient_);
    header->addWidget(personName_);
    header->addSpacing(24);
    header->addWidget(title_);
    header->addStretch(1);

    entryArea_ = new QWidget(this);
    // An entryPanel name starting with a null character marks the Measurements tab. Its area is
    // then named "MeasurementsEntry".
    entryArea_->setObjectName(QString::fromLatin1(*grid.entryPanel ? grid.entryPanel : "MeasurementsEntry"));
    entryArea_->setAutoFillBackground(true);

    view_ = new grid::GridView(grid::ViewKind::Banded, this);
    view_->setObjectName(QString::fromLatin1(grid.view));
    // Lookup by exact view name with strcmp, since both sides are C strings.
    const GridDesign& design = *std::find_if(gridDesigns().begin(), gridDesigns().end(), [&grid](const GridDesign& d) {
        return std::strcmp(d.view, grid.view) == 0;
    });
    // grid.table is a pointer to a DataModule member, which selects the tab's table.
    db::Table& table = dm.*grid.table;
    std::vector<grid::GridColumn> columns;
    for (int i = 0; i < table.fieldCount(); ++i) {
        grid::GridColumn column = grid::GridColumn::forField(table.field(i));
        const QString& name = column.fieldName;
        // Program keys and the design's extra columns are hidden and kept out of the column
        // chooser. They stay filterable only if listed in hiddenFilters, as WeightView's Measure
        // and KetosisView's AutoInc are.
        if (hiddenColumn(name) || named(design.alsoHidden, name)) {
            column.visible = false;
            column.chooserAllowed = false;
            column.filterable = named(design.hiddenFilters, name);
        } else if (name == QLatin1String("Person") || name == QLatin1String("PersonName")) {
            column.visible = false; // the reader may show it
            column.filterable = false;
        }
        // A Time field gets a time editor instead of the editor its field type gives.
        if (name == QLatin1String("Time")) column.editor.kind = grid::EditorKind::Time;
        columns.push_back(std::move(column));
    }
    view_->setColumns(std::move(columns));
    view_->setDataSource(dm.findDataSource(QString::fromLatin1(grid.source)));
    view_->setMultiSelect(true);
    view_->setNavigatorVisible(true);
    // Deleting through the navigator asks for no confirmation.
    view_->navigator()->setConfirmDelete(false);
    view_->setFooterVisible(true);
    view_->setRowIndicatorVisible(true);
    view_->setRowSizingAllowed(true);
    grid::wrapHeaderCaptions(*view_);
    view_->setBandHeadersVisible(false);
    view_->setGroupByBoxVisible(design.groupByBox);
    view_->setGroupFootersVisible(design.groupFooters);
    view_->setFooterSummaries(summaries(design.footer));
    view_->setGroupSummaries(summaries(design.groupFooter));
    if (design.sortedBy) {
        // The sort is on the design's one column: MedView and VLGView by Date, MeasureView by
        // Notes.
        view_->setSort({{QString::fromLatin1(design.sortedBy), false}});
        // MedView alone groups by its sort column, so its group footers count medications per
        // date.
        if (design.groupedBySort) view_->setGrouping({QString::fromLatin1(design.sortedBy)});
    }
    view_->setDesignDefaults();
    // The filter folder path lies under the program folder, named by the TrackerGrid.
    view_->setFilterFolder(ui::ProgramFolder::filePath(QString::fromLatin1(grid.filterFolder)));
    // The saved filters' folders are made as the filter dialog opens; without one it stays shut.
    const QString filterFolder = QString::fromLatin1(grid.filterFolder);
    // The folders are made in this order, and && stops at the first one that fails, returning
    // false.
    view_->beforeFilterDialog = [filterFolder] {
        return grid::ensureProgramSubfolder(QStringLiteral("filters")) && grid::ensureProgramSubfolder(filterFolder);
    };
    applyDesignedStyleSheet();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(gradient_);
    layout->addWidget(entryArea_);
    // Stretch 1 gives the grid all spare height. The header and entry area keep their own heights.
    layout->addWidget(view_, 1);
}

void ReadingPage::applyDesignedStyleSheet() {
    // The predefined banded sheet chosen by the TrackerGrid's styleSheet name.
    view_->setGridStyleSheet(
        common::predefinedStyleSheet(grid::ViewKind::Banded, QString::fromLatin1(grid_.styleSheet)));
}

} // namespace pelmo::tracker
