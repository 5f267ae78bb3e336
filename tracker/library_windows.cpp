/*
 * Defines one generic library window, TrackerLibrary, whose layout and behaviour come from a
 * LibraryDesign, plus three designs for the exercise names, medication names and Vitalog defaults
 * tables. Each subclass at the end only passes its design. The constructor resolves the design's
 * table in the data module and builds a header of texts, a grid of the design's columns plus a
 * hidden key, a popup menu and buttons, then loads stored grid files. Closing runs done(), which
 * finishes the cell edit, settles any pending row edit, then stores or deletes the grid files
 * according to KeepLayout.
 */
#include "tracker/library_windows.h"

#include "common/style_sheet_editor.h"
#include "datamodule/datamodule.h"
#include "platform/db/error.h"
#include "platform/grid/column_fit.h"
#include "platform/grid/grid_column.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/navigator.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/menu_table.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/row_write.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelmo::tracker {

// One visible grid column: the field it shows, its caption, the band it sits in, an optional
// display format, and whether its editor posts immediately.
struct LibraryColumn {
    const char* field;
    const char* caption;
    // Index into the two bands the constructor sets for banded grids; it also decides the column
    // width in plain tables.
    int band;
    const char* format; // shown and edited with; nullptr: the field's
    // Copied to the grid column editor's postImmediately setting.
    bool postImmediately;
};

// What sets one library apart from the others.
struct LibraryDesign {
    const char* name; // the window's object name
    const char* caption;
    // Pointer to a DataModule member, resolved against the DataModule given to the constructor, so
    // one design serves any DataModule instance.
    db::Table DataModule::*table;
    // Name looked up with findDataSource to feed the grid.
    const char* source;
    const char* view;
    // Table kinds fit their columns to the window and give band-0 columns a width of 170; Banded
    // gets two bands with hidden headers.
    grid::ViewKind kind;
    std::vector<LibraryColumn> columns;
    const char* key; // hidden and never offered
    // Footer summaries, e.g. a count of exercise names and the highest METS.
    std::vector<grid::SummaryItem> footer;
    std::vector<const char*> header; // the header panel's texts
    const char* helpTopic;           // nullptr: no "&Help"
    const char* iniFile;
    // The grid files loaded at construction and stored or deleted at close.
    grid::GridFiles files;
    // Name of a predefined style sheet, looked up together with the grid kind.
    const char* styleSheet;
    // Asked before Reset Grid; a yes closes the window with the layout discarded.
    const char* resetQuestion;
    // The pending edit at close: the question (nullptr: saved without one), the failure message.
    const char* pendingQuestion;
    // Shown by writeRowOrSay when the pending row cannot be written.
    const char* saveError;
};

namespace {

using grid::SummaryKind;

// The exercise design has no help topic, so its window has no Help button, and it asks before
// saving a pending edit.
const LibraryDesign exerciseLibrary{
    "FormExTable",
    "Exercise Library",
    &DataModule::Ex_Names,
    "Ex_Names_DS",
    "ExLibView",
    grid::ViewKind::Table,
    {{"ActivityType", "Activity Type", 0, nullptr, false},
     {"Sub_Category", "Sub Category", 0, nullptr, false},
     {"Exercise_Name", "Exercise Name", 0, nullptr, false},
     {"METS", "METS", 0, nullptr, false}},
    "autoinc",
    {{"Exercise_Name", SummaryKind::Count, {}}, {"METS", SummaryKind::Max, {}}},
    {"The Exercise Library contains all exercises you can pick from the Progress Tracker's \"Exercise\"  "
     "tab.\r\n"
     "If you add an exercise here, you will be able to pick it from the Exercise Name's drop-down list "
     "and\r\n"
     "the exercise's METS rating will be inserted for you. "},
    nullptr,
    "pm146ExTable.ini",
    {"ExLibView146.ini", "styles/ExLibStyle.ini"},
    "DevExpress",
    "Performing this function will reset the Exercise Library grid back to factory defaults.\rIn order to do "
    "this, the Exercise Library window will close.\rWhen you start up the Exercise Library once again, the "
    "grid "
    "will be reset. \r\rDo you wish to continue? ",
    "You have not saved your changes. \r\rDo you wish to save your changes? ",
    "Error: Could not save the changes to the ex_names table",
};

// Medications has a null pendingQuestion, so a pending edit is written at close without asking;
// its Amount column posts immediately.
const LibraryDesign medicationsLibrary{
    "FormMedName",
    "Medications Library",
    &DataModule::Med_Names,
    "Med_Names_DS",
    "MedNameView",
    grid::ViewKind::Table,
    {{"Medication_Name", "Medication Name", 0, nullptr, false},
     {"Medication_Amount", "Amount", 0, nullptr, true},
     {"Medication_Measure", "Measure", 0, nullptr, false}},
    "AutoIncKey",
    {{"Medication_Name", SummaryKind::Count, {}}},
    {"Medications Library",
     "Entries in this table can be picked from the \"Medication\" \r\ndrop down list in the Medications tab "
     "in the "
     "Progress Tracker. ",
     "* If the medication is a type of insulin, if you start the medication's name \r\nwith the text "
     "\"Insulin \", "
     "it will plot when you choose  \"All Insulin\" on the chart."},
    nullptr,
    "pm146mednames.ini",
    {"MedNameView146.ini", "styles/MedNameStyle.ini"},
    "DevExpress",
    "Performing this function will reset the Medications Library grid back to factory defaults.\rIn order to "
    "do "
    "this, the Medications Library window will close.\rWhen you start up the Medications Library once again, "
    "the "
    "grid will be reset. \r\rDo you wish to continue? ",
    nullptr,
    "ERROR. Could not save to the Medications Library table.",
};

// The only banded design: Category and Field_Name sit in band 0, Number and Notes in band 1, and
// Number shows two decimals.
const LibraryDesign vitalogLibrary{
    "FormVLGDefaults",
    "Vitalog Library ",
    &DataModule::VLGDefaults,
    "VLGDefaults_DS",
    "VlgDefView",
    grid::ViewKind::Banded,
    {{"Category", "Category", 0, nullptr, false},
     {"Field_Name", "Field Name", 0, nullptr, false},
     {"Number", "Number", 1, "#0.00", true},
     {"Notes", "Notes", 1, nullptr, false}},
    "Key",
    {{"Category", SummaryKind::Count, {}}},
    {"This table contains the default fields for the Vitalog table. \r\nAdd your own fields to this table. "
     "They "
     "will appear in the drop-\r\ndown list when you pick the field names in the Vitalog Window. "},
    "vitaloglibrary",
    "pm146VLGDef.ini",
    {"VlgDefView146.ini", "styles/VlgDefStyle.ini"},
    "Desert",
    "Performing this function will reset the Vitalog Library Grid back to factory defaults.\rIn order to do "
    "this, "
    "the Vitalog Library Window will close.\rWhen you start up the Vitalog Library once again, the grid will "
    "be "
    "reset. \r\rDo you wish to continue? ",
    "You have changes which are not saved. Do you wish to save them?",
    "ERROR. Could not save to the Vitalog Defaults table.",
};

// "\r\n" in the header texts is one line break.
QString lines(const char* text) {
    // Only the \r\n pair becomes \n; a lone \r stays as it is.
    return QString::fromLatin1(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

TrackerLibrary::TrackerLibrary(DataModule& dm, const LibraryDesign& design, QWidget* parent)
    : QDialog(parent), design_(design), table_(dm.*design.table) {
    setObjectName(QString::fromLatin1(design.name));
    setWindowTitle(QString::fromLatin1(design.caption));
    resize(760, 520);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("Panel1"));
    auto* headerLayout = new QVBoxLayout(header);
    for (const char* text : design.header)
        headerLayout->addWidget(new QLabel(lines(text), header));

    view_ = new grid::GridView(design.kind, this);
    view_->setObjectName(QString::fromLatin1(design.view));
    db::Table& table = table_;
    std::vector<grid::GridColumn> columns;
    for (const LibraryColumn& c : design.columns) {
        // Each column starts from its field's own settings, and the design's caption, band, format
        // and editor flag are laid over them.
        grid::GridColumn column = grid::GridColumn::forField(table.fieldByName(QString::fromLatin1(c.field)));
        column.caption = QString::fromLatin1(c.caption);
        column.band = c.band;
        if (c.format) column.displayFormat = QString::fromLatin1(c.format);
        column.editor.postImmediately = c.postImmediately;
        // Exercise Name in the exercise grid gets 170, while Vitalog's Category, though in band 0,
        // gets 120 because that grid is banded.
        column.width = c.band == 0 && design.kind == grid::ViewKind::Table ? 170 : 120;
        columns.push_back(std::move(column));
    }
    // The key column is appended last, hidden and kept out of the column chooser, so the user can
    // neither see it nor bring it back.
    grid::GridColumn key = grid::GridColumn::forField(table.fieldByName(QString::fromLatin1(design.key)));
    key.visible = false;
    key.chooserAllowed = false;
    columns.push_back(std::move(key));
    view_->setColumns(std::move(columns));
    if (design.kind == grid::ViewKind::Banded) {
        // Two unnamed bands, indexed 0 and 1 to match the columns' band numbers.
        view_->setBands({{QString(), true, true}, {QString(), false, true}});
        view_->setBandHeadersVisible(false);
    }
    view_->setDataSource(dm.findDataSource(QString::fromLatin1(design.source)));
    view_->setMultiSelect(true);
    view_->setNavigatorVisible(true);
    // Deletes from the navigator run without a confirmation question.
    view_->navigator()->setConfirmDelete(false);
    view_->setFooterVisible(true);
    view_->setFooterSummaries(design.footer);
    view_->setRowIndicatorVisible(true);
    view_->setRowSizingAllowed(true);
    grid::wrapHeaderCaptions(*view_);
    // The exercise and medications grids (the two plain tables) fit their columns to the window.
    if (design.kind == grid::ViewKind::Table) grid::fitColumnsToWidth(*view_);
    view_->setDesignDefaults();
    view_->setGridStyleSheet(
        common::predefinedStyleSheet(design.kind, QString::fromLatin1(design.styleSheet)));

    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    using namespace pelmo::ui;
    // addEntries fills expand_, collapse_ and afterGroups_ with the created actions, which
    // prepareGridMenu uses each time the menu opens.
    addEntries(
        this, popup_,
        {command(
             QStringLiteral("ExpandAllRows1"), QStringLiteral("Expand All Rows"),
             [this] { view_->expandAll(); }, &expand_),
         command(
             QStringLiteral("CollapseAllRows1"), QStringLiteral("Collapse All Rows"),
             [this] { view_->collapseAll(); }, &collapse_),
         separator(&afterGroups_),
         command(QStringLiteral("StyleEditor1"), QStringLiteral("Style Editor"),
                 [this] { pelmo::common::EditGridStyleSheet(*view_); }),
         command(QStringLiteral("ResetGrid1"), QStringLiteral("Reset Grid"), [this] { resetGrid(); })});
    // The menu is adjusted just before each opening, so the group entries follow the grid's
    // current grouping.
    connect(popup_, &QMenu::aboutToShow, this, [this] { prepareGridMenu(); });
    connect(view_, &grid::GridView::contextMenuRequested, popup_,
            [this](const QPoint& at) { popup_->popup(at); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (design.helpTopic) {
        const QString topic = QString::fromLatin1(design.helpTopic);
        connect(ui::newButton(this, QStringLiteral("cxButton29"), QStringLiteral("&Help")),
                &QPushButton::clicked, this, [topic] { ui::HelpRouter::showTopic(topic); });
        // The Help button is found again by the object name it was just given, so it can be added
        // to the layout.
        buttons->addWidget(findChild<QPushButton*>(QStringLiteral("cxButton29")));
    }
    QPushButton* close = ui::newButton(this, QStringLiteral("cxButton1"), QStringLiteral("&Close"));
    // Close runs accept, which goes through the overridden done().
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);

    placement = new ui::WindowState(this);
    placement->setIniFile(ui::ProgramFolder::filePath(QString::fromLatin1(design.iniFile)));
    // The stored grid files are loaded last, after the columns, defaults and style sheet have been
    // set.
    grid::loadGridFiles(*view_, design.files);
}

TrackerLibrary::~TrackerLibrary() = default;

void TrackerLibrary::prepareGridMenu() {
    // Expand, Collapse and the separator after them are shown only while the grid is grouped.
    const bool grouped = view_->isGrouped();
    for (QAction* item : {expand_, collapse_, afterGroups_})
        item->setVisible(grouped);
}

void TrackerLibrary::resetGrid() {
    // A no changes nothing. A yes sets KeepLayout to 0 and closes through reject, whose done()
    // then deletes the grid files instead of storing them.
    if (!ui::Dialogs::instance().yesNo(QString::fromLatin1(design_.resetQuestion))) return;
    KeepLayout = 0;
    reject();
}

void TrackerLibrary::done(int result) {
    // While the closing steps below run, any further done() call returns at once, so the steps run
    // only once per close.
    if (closing_) return;
    // A text typed in a cell that cannot be read keeps the window open, the text in its cell.
    if (!view_->finishEditing()) return;
    closing_ = true;
    // The pending edit and the grid files are dealt with before the dialog actually closes.
    ui::runGuarded([this] { settleAndStoreLayout(); });
    QDialog::done(result);
    // Cleared after closing so the same window can go through done() again when it is next closed.
    closing_ = false;
}

void TrackerLibrary::settlePendingEdit() {
    // A cell that cannot be finished throws db::Abort, which skips the save and the grid-file
    // step.
    if (!view_->finishEditing()) throw db::Abort();
    // Without a pending row edit there is nothing to ask about or save.
    if (!table_.editing()) return;
    ui::Dialogs& dialogs = ui::Dialogs::instance();
    // A no cancels the row edit; a null question, as in the medications design, saves without
    // asking.
    if (design_.pendingQuestion && !dialogs.yesNo(QString::fromLatin1(design_.pendingQuestion))) {
        table_.cancel();
        return;
    }
    // A null METS on an exercise only draws a notice; the row is still written.
    if (design_.table == &DataModule::Ex_Names && table_.fieldByName(QStringLiteral("METS")).isNull())
        dialogs.information(QStringLiteral("You must enter a METS value for this exercise otherwise the "
                                           "calories burned cannot be calculated...\r"
                                           "If you do not know the METS value (metabolic equivalent), find a "
                                           "similar exercise in the Exercise "
                                           "Library\rand use its' METS value.."));
    // The returned outcome is ignored, so the grid-file step follows whatever writeRowOrSay
    // reports.
    ui::writeRowOrSay(table_, {}, {QString::fromLatin1(design_.saveError)});
}

void TrackerLibrary::settleAndStoreLayout() {
    // Settling comes first, so a thrown db::Abort leaves the grid files as they were.
    settlePendingEdit();
    // A folder for the style sheet that cannot be made is reported and the window closes all the same.
    if (KeepLayout == 1)
        grid::storeGridFiles(*view_, design_.files);
    else
        grid::deleteGridFiles(design_.files);
}

} // namespace pelmo::tracker

// Each window type differs only in the design it passes.
ExerciseLibraryWindow::ExerciseLibraryWindow(DataModule& dm, QWidget* parent)
    : TrackerLibrary(dm, pelmo::tracker::exerciseLibrary, parent) {}

MedicationsLibraryWindow::MedicationsLibraryWindow(DataModule& dm, QWidget* parent)
    : TrackerLibrary(dm, pelmo::tracker::medicationsLibrary, parent) {}

VitalogLibraryWindow::VitalogLibraryWindow(DataModule& dm, QWidget* parent)
    : TrackerLibrary(dm, pelmo::tracker::vitalogLibrary, parent) {}
