// The Progress Tracker's grid menus: export, groups, style sheet, reset, the time format of the
// timed grids and the exercise and Vitalog grids' selection commands.
#include "tracker/tracker_window.h"

#include "platform/ui/menu_table.h"
#include "common/style_sheet_editor.h"
#include "datamodule/datamodule.h"
#include "platform/db/field.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"
#include "tracker/pages/reading_page.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QTimeEdit>

using pelmo::ui::MenuEntry;
using pelmo::tracker::ReadingPage;

namespace {

// These values are indices into gridMenus and pages_, so both must list the grids in this same
// order; Ex and VLG select the menus that carry selection commands.
enum Grid { BG, BP, Chol, Ex, VLG, Ketosis, Weight, Measure, Med };

// One grid's menu, in grid order.
struct GridMenu {
    const char* menu;
    const char* word;     // in the export item's caption
    const char* fileName; // proposed by the export
    const char* title;
    const char* resetWord; // as the reset question names the grid
    int timed;             // its number among the timed grids (1 to 6); 0 without a time
    const char* timeBox;   // the entry panel's time box
};

// Each nonzero `timed` value appears once, which lets applyTimeFormat map a timed number back to
// its grid. For example, timed 4 finds the Vitalog entry at index 4, and so pages_[4].
constexpr GridMenu gridMenus[] = {
    {"PopupMenuBG", "Blood Glucose", "MyGlucose", "Save Glucose Table to a file", "blood glucose", 1,
     "cxTimeEdit1"},
    {"PopupMenuBP", "Blood Pressure", "MyBloodPressure", "Save Blood Pressure Table to a file",
     "blood pressure", 2, "cxTimeEdit2"},
    {"PopupMenuChol", "Cholesterol", "MyCholesterol", "Save Cholesterol Table to a file", "Cholesterol", 0,
     nullptr},
    {"PopupMenuEx", "Exercise", "MyExercise", "Save Exercise Table to a file", "Exercise", 3, "cxTimeEdit3"},
    {"PopupMenuVLG", "Vitalog", "MyVitalog", "Save Vitalog Table to a file", "Vitalog", 4, "cxTimeEdit4"},
    {"PopupMenuKetosis", "Ketosis", "MyKetosis", "Save Ketosis Table to a file", "Ketosis", 5, "cxTimeEdit5"},
    {"PopupMenuWeight", "Weights", "MyWeights", "Save Weight Table to a file", "Weights", 0, nullptr},
    {"PopupMenuMeasure", "Measurements", "MyMeasurements", "Save Measurements Table to a file",
     "Measurements", 0, nullptr},
    {"PopupMenuMed", "Medications", "Medications", "Save Medications Table to a file", "Medications", 6,
     "cxTimeEdit6"},
};

// Builds the object names that findChild looks up later, e.g. numbered("TimeFormat", 3) gives
// "TimeFormat3".
QString numbered(const char* name, int n) {
    return QString::fromLatin1(name) + QString::number(n);
}

} // namespace

void ProgressTrackerWindow::buildGridMenus() {
    using namespace pelmo::ui;
    for (int g = 0; g < int(std::size(gridMenus)); ++g) {
        const GridMenu& m = gridMenus[g];
        // Most item names use the grid's position n, while the time items use the timed number t,
        // so the two can differ. For Exercise (g = 3) the names are "ResetGrid4" but "AMPM3".
        const int n = g + 1;
        ReadingPage* page = pages_[size_t(g)];
        grid::GridView* view = page->view();
        auto* menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(m.menu));
        const QString word = QString::fromLatin1(m.word);

        std::vector<MenuEntry> entries;
        // `word` is const and QString::remove changes its string in place, so the spaces are
        // stripped from a copy. "Blood Glucose" gives "SaveBloodGlucoseGridtoExcelHTMLXMLorText1".
        const auto save =
            command(QStringLiteral("Save%1GridtoExcelHTMLXMLorText1").arg(QString(word).remove(u' ')),
                    QStringLiteral("Save %1 Grid to Excel, HTML, &XML or Text").arg(word),
                    [this, g] { SaveGrid(g); });
        GridMenuItems& items = gridMenuItems_[size_t(g)];
        // The expand, collapse and separator actions are kept in `items` so prepareGridMenu can
        // show or hide them each time the menu opens.
        const std::vector<MenuEntry> groups{
            command(
                numbered("ExpandAllRows", n), QStringLiteral("Expand All Rows"),
                [view] { view->expandAll(); }, &items.expand),
            command(
                numbered("CollapseAllRows", n), QStringLiteral("Collapse All Rows"),
                [view] { view->collapseAll(); }, &items.collapse),
            separator(&items.afterGroups)};
        // On the Exercise menu the selection commands come before Save, and the enabled state of
        // "PasteintoOneDay1" is set in prepareGridMenu.
        if (g == Ex) {
            entries = {command(QStringLiteral("SelectAll1"), QStringLiteral("Select All"),
                               [view] { view->selectAll(); }),
                       command(QStringLiteral("DeleteSelected1"), QStringLiteral("Delete Selected"),
                               [view] { view->deleteSelected(); }),
                       command(QStringLiteral("CopySelected1"), QStringLiteral("Copy Selected"), {}),
                       command(QStringLiteral("PasteintoOneDay1"), QStringLiteral("Paste into One Day"), {}),
                       separator(),
                       save,
                       separator()};
        } else if (g == VLG) {
            // On the Vitalog menu Save comes first and the selection commands follow it.
            entries = {save, separator(),
                       command(QStringLiteral("SelectAll2"), QStringLiteral("Select All"),
                               [view] { view->selectAll(); }),
                       command(QStringLiteral("DeleteSeleted1"), QStringLiteral("Delete Seleted"),
                               [view] { view->deleteSelected(); }),
                       separator()};
        } else {
            entries = {save, separator()};
        }
        entries.insert(entries.end(), groups.begin(), groups.end());
        entries.push_back(command(numbered("StyleEditor", n), QStringLiteral("Style Editor"),
                                  [view] { pelmo::common::EditGridStyleSheet(*view); }));
        entries.push_back(
            command(numbered("ResetGrid", n), QStringLiteral("Reset Grid"), [this, g] { ResetGrid(g); }));
        // Only Show Seconds passes true, so the time editor's own seconds setting changes only
        // from that item. AM PM starts checked and 24 HOUR unchecked.
        if (m.timed > 0) {
            const int t = m.timed;
            entries.push_back(subMenu(numbered("TimeFormat", t), QStringLiteral("Time Format"),
                                      {checkItem(
                                           numbered("AMPM", t), QStringLiteral("AM PM"),
                                           [this, t] { applyTimeFormat(t, false); }, true),
                                       checkItem(
                                           numbered("N24HOUR", t), QStringLiteral("24 HOUR"),
                                           [this, t] { applyTimeFormat(t, false); }, false),
                                       checkItem(
                                           numbered("ShowSeconds", t), QStringLiteral("Show Seconds"),
                                           [this, t] { applyTimeFormat(t, true); }, false)}));
        }
        // The actions exist only after addEntries has run, so the findChild lookups below must
        // follow it.
        addEntries(this, menu, entries);
        if (m.timed > 0) {
            // AM PM and 24 HOUR exclude each other, which a menu table does not say.
            auto* pair = new QActionGroup(menu);
            pair->addAction(findChild<QAction*>(numbered("AMPM", m.timed)));
            pair->addAction(findChild<QAction*>(numbered("N24HOUR", m.timed)));
        }
        // The menu's state is refreshed on every opening rather than once at build time.
        connect(menu, &QMenu::aboutToShow, this, [this, g] { prepareGridMenu(g); });
        connect(view, &grid::GridView::contextMenuRequested, menu,
                [menu](const QPoint& at) { menu->popup(at); });
    }
}

// Shows the three group items only while the grid is grouped, so an ungrouped grid shows neither
// the two commands nor their separator.
void ProgressTrackerWindow::prepareGridMenu(int grid) {
    GridMenuItems& items = gridMenuItems_[size_t(grid)];
    const bool grouped = pages_[size_t(grid)]->view()->isGrouped();
    for (QAction* item : {items.expand, items.collapse, items.afterGroups})
        item->setVisible(grouped);
    // Paste into One Day is enabled only while the data module's exercise buffer is active.
    if (grid == Ex)
        findChild<QAction*>(QStringLiteral("PasteintoOneDay1"))->setEnabled(dm_.dxExBuffer.active());
}

// Offers the grid's proposed file name and dialog title from gridMenus; the grid is indexed in the
// same order in gridMenus and pages_.
void ProgressTrackerWindow::SaveGrid(int grid) {
    const GridMenu& m = gridMenus[grid];
    grid::saveGridToFile(*pages_[size_t(grid)]->view(),
                         {QString::fromLatin1(m.fileName), QString::fromLatin1(m.title), QString(), false});
}

// If the user answers no, nothing changes. If yes, the grid's SaveTrackerGridLayout entry is set
// to 0 and the window closes through reject(); the question tells the user the grid is reset at
// the next start.
void ProgressTrackerWindow::ResetGrid(int grid) {
    if (!pelmo::ui::Dialogs::instance().yesNo(
            QStringLiteral(
                "Performing this function will reset the %1 grid back to factory defaults.\rIn order to "
                "do this, the Progress Tracker will close.\rWhen you start up the Progress Tracker the "
                "grid will be reset. \r\rDo you wish to continue? ")
                .arg(QString::fromLatin1(gridMenus[grid].resetWord))))
        return;
    SaveTrackerGridLayout[size_t(grid)] = 0;
    reject();
}

// Hands all eighteen time-format actions (three for each of the six timed grids) to placement. It
// must run after buildGridMenus, because findChild only finds the actions once they exist.
void ProgressTrackerWindow::addTimeFormatProperties() {
    for (int t = 1; t <= 6; ++t)
        for (const char* name : {"AMPM", "N24HOUR", "ShowSeconds"})
            placement->addChecked(findChild<QAction*>(numbered(name, t)));
}

// Passes false for every grid, so reapplying the formats leaves each editor's showSeconds as it
// is.
void ProgressTrackerWindow::applyTimeFormats() {
    for (int t = 1; t <= 6; ++t)
        applyTimeFormat(t, false);
}

// `timed` must be one of the numbers 1 to 6 in gridMenus. The search turns it back into the grid's
// index for pages_ and the entry's time box.
void ProgressTrackerWindow::applyTimeFormat(int timed, bool editorSeconds) {
    const auto m = std::find_if(std::begin(gridMenus), std::end(gridMenus),
                                [timed](const GridMenu& g) { return g.timed == timed; });
    grid::GridView* view = pages_[size_t(m - std::begin(gridMenus))]->view();
    grid::GridColumn& column = view->column(pelmo::col::Time);
    column.editor.use24Hour = findChild<QAction*>(numbered("N24HOUR", timed))->isChecked();
    const bool seconds = findChild<QAction*>(numbered("ShowSeconds", timed))->isChecked();
    if (editorSeconds) column.editor.showSeconds = seconds;
    // ":" is the time separator of the pictures.
    const QString secondsPart = seconds ? QStringLiteral(":ss") : QString();
    // The display picture follows the two checks. 24 HOUR with Show Seconds gives "HH:mm:ss"; AM
    // PM without seconds gives "hh:mm ampm". The time box gets the same picture, but with " AP" as
    // QTimeEdit's AM/PM marker.
    const QString format = column.editor.use24Hour
                               ? QStringLiteral("HH:mm") + secondsPart
                               : QStringLiteral("hh:mm") + secondsPart + QStringLiteral(" ampm");
    column.displayFormat = format;
    // The field's format is set only when the view has a data set with a Time field; otherwise
    // only the column's format changes.
    if (db::Field* field = view->dataSet() ? view->dataSet()->findField(pelmo::col::Time) : nullptr)
        field->setDisplayFormat(format);
    view->columnChanged(pelmo::col::Time);
    findChild<QTimeEdit*>(QString::fromLatin1(m->timeBox))
        ->setDisplayFormat(column.editor.use24Hour
                               ? QStringLiteral("HH:mm") + secondsPart
                               : QStringLiteral("hh:mm") + secondsPart + QStringLiteral(" AP"));
}
