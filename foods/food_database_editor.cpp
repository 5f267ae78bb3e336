/*
 * Edits one food row in a modal dialog, either the food table's current row or the Favorites
 * window's current row. The kind passed to FoodEditor selects a set of traits, the data set and
 * the data source, and the window flags. The labels, navigator and editor pages are then bound to
 * that data source. Each show resets the pages and reloads the food-group list. Each close settles
 * any uncommitted row edit with the user before the dialog goes away. The two subclasses only fix
 * the kind, and the free functions build one editor on the stack, run it modally above its owner,
 * and let it die on return.
 */
#include "foods/food_database_editor.h"

#include "common/pending_edit.h"
#include "datamodule/datamodule.h"
#include "foods/dv_food_editor.h"
#include "foods/dv_plan_editor.h"
#include "foods/favorites_window.h"
#include "foods/food_database_window.h"
#include "foods/food_editor_pages.h"
#include "foods/food_query.h"
#include "platform/grid/field_link.h"
#include "platform/grid/navigator.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/menu_table.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using pelmo::foods::FoodEditorKind;
using pelmo::ui::Dialogs;

namespace {

// Shown by openDailyValueEditor when the table has no row or the current row's Grams_g is null;
// the % daily value editor is not opened then.
const QString GramsMissing = QStringLiteral(
    "You must enter the value for grams for this food into the \"Grams_g\" column.  \rWhy not weigh the food and "
    "put the gram weight in the Grams_g field now?\rOr perhaps the gram weight is on the label for the food you "
    "are editing...");

// What the two editors differ in.
struct KindTraits {
    // The tests find the editor by this object name and by the other names in this struct, so
    // changing one breaks that lookup.
    const char* objectName;
    const char* caption;
    // The food name box takes what the table's reports print in full.
    int foodNameLength;
    const char* navigatorName;
    const char* currentFoodName; // the label of the current row's food
    const char* iniFile;
    const char* helpTopic;
    const char* tableWording;
    const char* foodSource; // of the % daily value food editor
};

// Any kind other than Favorites gets the food-database traits. Both tables are function-local
// statics, built once and returned by reference for the program's life.
const KindTraits& traits(FoodEditorKind kind) {
    static const KindTraits foodDatabase{"FormFoodDBEdit",
                                         "Add or Edit a Food in the Food Database",
                                         76,
                                         "cxDBNavigator1",
                                         "cxDBLabel1",
                                         "pm146fooddbEdit.ini",
                                         "thefooddbeditor",
                                         "canusda Food Database",
                                         "fooddb"};
    static const KindTraits favorites{"FormFoodEdit",
                                      "Add or Edit a Food in the Favorites Food Database",
                                      255,
                                      "cxNavigator1",
                                      "cxDBLabel2",
                                      "pm146FavfoodEdit.ini",
                                      "thefavoritesfoodeditor",
                                      "Favorites Food Database",
                                      "favorites"};
    return kind == FoodEditorKind::Favorites ? favorites : foodDatabase;
}

// Chosen by the same test as traits() and source(), so the data set, its data source and the
// traits always belong to the same table.
db::DataSet& table(DataModule& data, FoodEditorKind kind) {
    if (kind == FoodEditorKind::Favorites) return data.Favorites;
    return data.canusda;
}

db::DataSource* source(DataModule& data, FoodEditorKind kind) {
    if (kind == FoodEditorKind::Favorites) return &data.Favorites_DS;
    return &data.canusda_DS;
}

// The favorites editor gets both minimise and maximise buttons. The food-database editor gets only
// maximise.
Qt::WindowFlags editorFlags(FoodEditorKind kind) {
    // A dialog in both cases: only a dialog is kept above the window it belongs to (its owner);
    // a plain window opened from Favorites would sit unseen under it.
    if (kind == FoodEditorKind::Favorites)
        return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
               Qt::WindowCloseButtonHint;
    return Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint |
           Qt::WindowTitleHint;
}

} // namespace

namespace pelmo::foods {

// Builds the whole dialog once. The label, navigator and pages all share one data source, so
// moving the navigator moves the row they show. With the favorites kind, that row is the Favorites
// window's current row.
FoodEditor::FoodEditor(DataModule& data, FoodEditorKind kind, QWidget* owner)
    : QDialog(owner, editorFlags(kind)), data_(data), kind_(kind) {
    const KindTraits& t = traits(kind);
    setObjectName(QString::fromLatin1(t.objectName));
    setWindowTitle(QString::fromLatin1(t.caption));
    db::DataSource* rows = source(data, kind);

    auto* menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MainMenu1"));
    pelmo::ui::addEntries(
        this, menu,
        {
            pelmo::ui::command(QStringLiteral("ManageDailyValuesPlans1"),
                               QStringLiteral("&Manage % Daily Values Plans"),
                               [this] { openDailyValuePlans(); }),
            pelmo::ui::command(QStringLiteral("Exit1"), QStringLiteral("E&xit"), [this] { close(); }),
        });

    currentFoodCaption = new QLabel(QStringLiteral("Current Food:"), this);
    currentFoodCaption->setObjectName(QStringLiteral("Label1"));
    currentFood = new QLabel(this);
    currentFood->setWordWrap(true);
    QFont bold = currentFood->font();
    bold.setBold(true);
    currentFood->setFont(bold);
    currentFood->setObjectName(QString::fromLatin1(t.currentFoodName));
    // FieldLink keeps this label showing the Food column of whichever row the data source is on.
    grid::FieldLink::bind(currentFood, rows, col::Food);
    addFoodHint =
        new QLabel(QStringLiteral("To add a new food, click on the '+' in the navigator bar. "), this);
    addFoodHint->setObjectName(QStringLiteral("Label2"));
    navigator = new grid::Navigator(this);
    navigator->setObjectName(QString::fromLatin1(t.navigatorName));
    // The favorites' navigator moves the Favorites window's grid, which shows this data source.
    navigator->setDataSource(rows);
    // Navigator failures, such as a rejected post, surface as an error box instead of passing
    // silently.
    connect(navigator, &grid::Navigator::error, this,
            [](const QString& message) { Dialogs::instance().error(message); });
    helpButton = pelmo::ui::newButton(this, QStringLiteral("cxButton1"), QStringLiteral("&Help"));
    closeButton = pelmo::ui::newButton(this, QStringLiteral("cxButton3"), QStringLiteral("&Close"));
    dailyValueEditorButton =
        pelmo::ui::newButton(this, QStringLiteral("cxButton2"), QStringLiteral("&Percent Daily Value Editor"),
                             QStringLiteral("Don't have the nutrient amounts for this food? Only have % "
                                            "Daily Values? Try this."));
    // guarded wraps the handler so that a failure inside it is reported instead of escaping the
    // click.
    connect(dailyValueEditorButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &FoodEditor::openDailyValueEditor));
    connect(helpButton, &QPushButton::clicked, this, pelmo::ui::guarded(this, &FoodEditor::showHelp));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);

    auto* header = new QGridLayout;
    auto* food = new QHBoxLayout;
    food->addWidget(currentFoodCaption);
    food->addWidget(currentFood, 1);
    // Only the favorites table carries a Person column. Without this branch, whoseLabel and
    // personLabel stay nullptr and nothing is bound to a person.
    if (kind == FoodEditorKind::Favorites) {
        whoseLabel = new QLabel(QStringLiteral("Whose Favorites?"), this);
        whoseLabel->setObjectName(QStringLiteral("Label6"));
        personLabel = new QLabel(this);
        personLabel->setObjectName(QStringLiteral("cxDBLabel1"));
        personLabel->setFont(bold);
        grid::FieldLink::bind(personLabel, rows, col::Person);
        food->addSpacing(16);
        food->addWidget(whoseLabel);
        food->addWidget(personLabel);
    }
    // The food line spans all four header columns. Column 0 holds the hint and the navigator, and
    // it takes the spare width.
    header->addLayout(food, 0, 0, 1, 4);
    header->addWidget(addFoodHint, 1, 0);
    header->addWidget(navigator, 2, 0);
    header->addWidget(dailyValueEditorButton, 2, 1);
    header->addWidget(helpButton, 2, 2);
    header->addWidget(closeButton, 2, 3);
    header->setColumnStretch(0, 1);

    // The name limit comes from the traits: 76 characters for the food table and 255 for
    // favorites.
    pages = new FoodEditorPages(rows, t.foodNameLength, this);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(header);
    layout->addWidget(pages, 1);
    resize(980, 620);

    // Each kind keeps its own position file in the program folder, so the two editors remember
    // their sizes separately.
    placement = new pelmo::ui::WindowState(this);
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(QString::fromLatin1(t.iniFile)));
}

QString FoodEditor::tableWording() const {
    return QString::fromLatin1(traits(kind_).tableWording);
}

// Only non-spontaneous shows, meaning those caused by show() or exec(), reset the editor. A show
// from the window system, such as restoring from minimised, leaves the page and focus as they
// were.
void FoodEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { prepareToShow(); });
}

// Runs on every opening. It goes back to the first page and reloads the group list from the lookup
// that matches the kind, so groups added since the last opening appear.
void FoodEditor::prepareToShow() {
    pages->setCurrentIndex(0);
    if (kind_ == FoodEditorKind::Favorites) {
        // The favorites' groups include the food table's, so a favorite can take any group in use.
        pages->setFoodGroups(readFoodGroups(data_.FavFGroup_lookup));
    } else {
        // The name box gets focus only in the food-database editor.
        pages->foodName()->setFocus();
        pages->setFoodGroups(readFoodGroups(data_.FGroup_Lookup));
    }
}

// Close, Exit and the title-bar close all end here through QDialog's reject. Settling first means
// the user's answer about uncommitted changes is applied while the dialog and its bindings still
// exist.
void FoodEditor::done(int result) {
    pelmo::ui::runGuarded([this] { finishClosing(); });
    QDialog::done(result);
}

// The question names the table from tableWording. For example, the favorites kind asks about the
// "Favorites Food Database" table.
void FoodEditor::finishClosing() {
    pelmo::common::settlePendingEdit(table(data_, kind_),
                                     QStringLiteral("The %1 table has changes that are uncomitted. Do "
                                                    "you want to save those changes?")
                                         .arg(tableWording()));
}

// The checks run in this order: settle the edit, check for empty favorites, then check for an
// empty table or missing grams. Settling first means the checks see a saved row. An empty
// favorites table gets its own message. An empty food table falls through to the grams message.
void FoodEditor::openDailyValueEditor() {
    db::DataSet& rows = table(data_, kind_);
    pelmo::common::settlePendingEdit(rows, QStringLiteral("The %1 table has changes that are uncomitted. \rDo you want "
                                                       "to save those changes before opening the Percent Daily Value "
                                                       "Food Editor?")
                                            .arg(tableWording()));
    if (kind_ == FoodEditorKind::Favorites && rows.isEmpty()) {
        Dialogs::instance().information(QStringLiteral(
            "Before you can use the \"Percent Daily Value Editor\", you must have at least one food\rin the "
            "favorites food database, which to edit. Please add a food and try again."));
        return;
    }
    // isEmpty is tested first, so fieldByName is read only when a current row exists.
    if (rows.isEmpty() || rows.fieldByName(col::Grams_g).isNull()) {
        Dialogs::instance().information(GramsMissing);
        return;
    }
    // The editor passes its QPointer member in, so an open % daily value window can be reused. The
    // foodSource word tells that window which table the food comes from.
    editPercentDailyValues(data_, this, QString::fromLatin1(traits(kind_).foodSource), dailyValueEditor_);
}

void FoodEditor::openDailyValuePlans() {
    // Uses the same single-window pointer pattern as the % daily value editor, but keeps it in a
    // separate member.
    manageDailyValuePlans(data_, this, plansEditor_);
}

void FoodEditor::showHelp() {
    pelmo::ui::HelpRouter::showTopic(QString::fromLatin1(traits(kind_).helpTopic));
}

} // namespace pelmo::foods

FoodDatabaseEditor::FoodDatabaseEditor(DataModule& data, QWidget* owner)
    : FoodEditor(data, FoodEditorKind::FoodDatabase, owner) {}

FavoriteFoodEditor::FavoriteFoodEditor(DataModule& data, QWidget* owner)
    : FoodEditor(data, FoodEditorKind::Favorites, owner) {}

namespace pelmo::foods {

// The editor lives on the stack. execAbove returns when the dialog closes, and the editor is
// destroyed at the end of this scope. Each call therefore builds a fresh editor.
void editFoodDatabase(DataModule& data, FoodDatabaseWindow& owner) {
    FoodDatabaseEditor editor(data, &owner);
    pelmo::ui::execAbove(editor, &owner);
}

void editFavoriteFood(DataModule& data, FavoritesWindow& owner) {
    FavoriteFoodEditor editor(data, &owner);
    pelmo::ui::execAbove(editor, &owner);
}

} // namespace pelmo::foods
