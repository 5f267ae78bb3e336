#include "tracker/pages/reading_page.h"

#include "common/style_sheet_editor.h"
#include "datamodule/datamodule.h"
#include "platform/grid/field_link.h"
#include "platform/grid/grid_column.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/style_sheet.h"
#include "platform/ui/gradient_panel.h"
#include "platform/ui/widgets.h"
#include "schema/columns.h"
#include "tracker/tracker_commands.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pelmo::tracker {

namespace {

// The person key, the auto-increment and the file type tag are the program's, not the reader's.
bool hiddenColumn(const QString& field) {
    static const QStringList hidden{"PersonKey", "MasterKey", "AutoInc", "AutoIncKey", "Key", "filetype"};
    return hidden.contains(field, Qt::CaseInsensitive);
}

QString plainCaption(const char* caption) {
    return QString::fromLatin1(caption).remove(QLatin1Char('&'));
}

} // namespace

ReadingPage::ReadingPage(TDataModule2& dm, const TrackerGrid& grid, QWidget* parent)
    : QWidget(parent), grid_(grid) {
    gradient_ = new ui::GradientPanel(this);
    gradient_->setObjectName(QString::fromLatin1(grid.gradient));
    personName_ = ui::newLabel(gradient_, QString::fromLatin1(grid.personName));
    QFont bold = personName_->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    personName_->setFont(bold);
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
    entryArea_->setObjectName(QString::fromLatin1(*grid.entryPanel ? grid.entryPanel : "MeasurementsEntry"));
    entryArea_->setAutoFillBackground(true);

    view_ = new grid::GridView(grid::ViewKind::Banded, this);
    view_->setObjectName(QString::fromLatin1(grid.view));
    db::Table& table = dm.*grid.table;
    std::vector<grid::GridColumn> columns;
    for (int i = 0; i < table.fieldCount(); ++i) {
        grid::GridColumn column = grid::GridColumn::forField(table.field(i));
        if (hiddenColumn(column.fieldName)) {
            column.visible = false;
            column.chooserAllowed = false;
        }
        columns.push_back(std::move(column));
    }
    view_->setColumns(std::move(columns));
    view_->setDataSource(dm.findDataSource(QString::fromLatin1(grid.source)));
    view_->setFilterFolder(QString::fromLatin1(grid.filterFolder));
    applyDesignedStyleSheet();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(gradient_);
    layout->addWidget(entryArea_);
    layout->addWidget(view_, 1);
}

void ReadingPage::applyDesignedStyleSheet() {
    view_->setGridStyleSheet(
        common::predefinedStyleSheet(grid::ViewKind::Banded, QString::fromLatin1(grid_.styleSheet)));
}

} // namespace pelmo::tracker
