/*
 * Shows one food against one Daily Value plan and turns typed percentages back into nutrient
 * amounts. The rows live in an in-memory table with four fields, which the grid displays.
 * showPickedPlan rebuilds that table from the plan's DailyValueDetail rows, reading amounts from
 * Favorites or canusda as sourceName selects. Percentage is the only editable column: each user
 * post runs deriveAmount before it and sets amountsEdited after it, and updateFoodAmounts later
 * copies every row's Amount into the food row in one edit. sourceName must be set before the show,
 * because showEvent calls prepareToShow to bind the labels and build the rows; done and
 * finishClosing then store or delete the grid's layout files.
 */
#include "foods/dv_food_editor.h"

#include "common/pending_edit.h"
#include "common/style_sheet_editor.h"
#include "datamodule/datamodule.h"
#include "platform/db/error.h"
#include "platform/grid/field_link.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/navigator.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/menu_table.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/row_write.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"
#include "schema/nutrients.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

using pelmo::ui::Dialogs;

namespace {

// Holds the saved plan index; whether this file exists at construction decides if the combo is set
// to the first plan explicitly.
const QString IniFile = QStringLiteral("pm146DVEdit.ini");
// Layout and style files of the grid. They are loaded at construction and, when the window closes,
// stored or deleted according to gridAtClose_.
const grid::GridFiles GridFiles{QStringLiteral("DVEditView146.ini"), QStringLiteral("styles/DVEditStyle.ini")};
// The combo's only item when DailyValue has no rows.
const QString EmptyPlans = QStringLiteral("The Daily Value table is empty.");

std::optional<double> number(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return std::nullopt;
    return value.toDouble();
}

// The inverse of number(): no value becomes a null variant, so a field is cleared rather than set
// to 0.
QVariant orNull(std::optional<double> value) {
    return value ? QVariant(*value) : QVariant();
}

// The food row's column a plan row names: a nutrient column after the gram weight, whatever the
// letter case; anything else (empty, the food's name, its amount or key) names nothing to touch.
QString nutrientColumn(const QString& name) {
    // Trimming lets a plan row whose name has surrounding spaces still match its nutrient.
    const auto nutrient = pelmo::findNutrient(name.trimmed());
    if (!nutrient || *nutrient == pelmo::Nutrient::Grams_g) return {};
    // Returns the nutrient's own name rather than the plan row's spelling, so the result can be
    // used directly as a field name of the food row.
    return pelmo::nutrientName(*nutrient);
}

// Keeps the memory table's controls off (and the view frozen) for a block of work.
class Frozen {
public:
    // Disables controls, then begins the grid update; the destructor undoes the two in reverse
    // order.
    Frozen(db::DataSet& rows, grid::GridView* view) : rows_(rows), view_(view) {
        rows_.disableControls();
        view_->beginUpdate();
    }
    ~Frozen() {
        // A row still being edited is left where it is; otherwise the table returns to its first
        // row, so the grid opens at the top.
        if (rows_.active() && !rows_.editing()) rows_.first();
        view_->endUpdate();
        rows_.enableControls();
    }
    // Not copyable, so each block issues exactly one disable/begin and one end/enable.
    Frozen(const Frozen&) = delete;
    Frozen& operator=(const Frozen&) = delete;

private:
    db::DataSet& rows_;
    grid::GridView* view_;
};

} // namespace

namespace pelmo::foods {

// Example: amount 3 with daily value 8 gives 37.5, which rounds to 38; amount 1 with daily value 8
// gives 12.5, which rounds to 12 because halves go to the even neighbour.
std::optional<double> percentOfDailyValue(std::optional<double> amount, std::optional<double> dailyValue) {
    // The zero check keeps the division from running with a zero divisor.
    if (!amount || !dailyValue || *dailyValue == 0) return std::nullopt;
    if (*amount == 0) return 0.0;
    return pelmo::ui::Formats::roundHalfEven(*amount / *dailyValue * 100);
}

} // namespace pelmo::foods

// Builds the memory table, the widgets and the grid, then fills the combo and restores the saved
// plan index. No rows are built here; the first build happens in prepareToShow.
DailyValueFoodEditor::DailyValueFoodEditor(DataModule& data, QWidget* owner) : QDialog(owner), data_(data) {
    setObjectName(QStringLiteral("FormDVEdit"));
    setWindowTitle(QStringLiteral("Percent Daily Value Food Editor"));

    // These field names are the strings the grid columns, deriveAmount, showPickedPlan and
    // updateFoodAmounts all look up. Nutrient holds up to 40 characters.
    dailyValueRows.setFieldDefs({{QStringLiteral("Nutrient"), db::FieldType::String, 40},
                                 {QStringLiteral("Percentage"), db::FieldType::Float},
                                 {QStringLiteral("Daily_Value"), db::FieldType::Float},
                                 {QStringLiteral("Amount"), db::FieldType::Float}});
    dailyValueRows.open();
    beforePost_ = dailyValueRows.on.beforePost.subscribe([this](db::DataSet& rows) { deriveAmount(rows); });
    // This also fires for the rows that showPickedPlan writes itself, which is why that method
    // sets amountsEdited back to 0 when it finishes.
    afterPost_ = dailyValueRows.on.afterPost.subscribe([this](db::DataSet&) { amountsEdited = 1; });

    auto* pick = new QLabel(QStringLiteral("Pick a Daily Value plan here:"), this);
    pick->setObjectName(QStringLiteral("Label1"));
    planBox = new QComboBox(this);
    planBox->setObjectName(QStringLiteral("cxComboBox1"));
    planBox->setMinimumContentsLength(30);
    // Every index change reaches showPickedPlan, including those caused by clearing and filling
    // the combo below; showPickedPlan returns at once while creating_ is set.
    connect(planBox, &QComboBox::currentIndexChanged, this,
            pelmo::ui::guarded(this, &DailyValueFoodEditor::showPickedPlan));

    foodLabel = pelmo::ui::newLabel(this, "DBText1");
    QFont bold = foodLabel->font();
    bold.setBold(true);
    foodLabel->setFont(bold);
    foodLabel->setWordWrap(true);
    amountLabel = pelmo::ui::newLabel(this, "DBText2");
    amountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    unitLabel = pelmo::ui::newLabel(this, "DBText3");
    foodTableIcon = pelmo::ui::newLabel(this, "Image1");
    foodTableIcon->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(32, 32));
    foodTableIcon->setToolTip(QStringLiteral("A food of the food database"));
    favoriteIcon = pelmo::ui::newLabel(this, "Image2");
    favoriteIcon->setPixmap(style()->standardIcon(QStyle::SP_DirHomeIcon).pixmap(32, 32));
    favoriteIcon->setToolTip(QStringLiteral("A favorite food"));

    helpButton = pelmo::ui::newButton(this, QStringLiteral("cxButton1"), QStringLiteral("&Help"));
    closeButton = pelmo::ui::newButton(this, QStringLiteral("cxButton3"), QStringLiteral("&Close"));
    updateAmountsButton = pelmo::ui::newButton(
        this, QStringLiteral("cxButton2"), QStringLiteral("&Update Amounts in Food"),
        QStringLiteral("Puts the Nutrients' \"Amount\" into the food you are editing in the Food Editor"));
    connect(helpButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &DailyValueFoodEditor::showHelp));
    connect(updateAmountsButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &DailyValueFoodEditor::updateFoodAmounts));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);

    dailyValueGrid = new grid::GridView(grid::ViewKind::Table, this);
    dailyValueGrid->setObjectName(QStringLiteral("DVEditView"));
    std::vector<grid::GridColumn> columns;
    // Returns a reference to the vector's last element, which the next push_back may invalidate.
    // Each caller therefore sets its extra fields before calling column again; percent is taken
    // last, so it stays valid.
    auto column = [&columns](const char* field, const char* caption, bool readOnly) -> grid::GridColumn& {
        grid::GridColumn c;
        c.name = c.fieldName = QString::fromLatin1(field);
        c.caption = QString::fromLatin1(caption);
        c.readOnly = readOnly;
        c.width = 130;
        columns.push_back(c);
        return columns.back();
    };
    column("Nutrient", "Nutrient", true).width = 180;
    column("Amount", "Amount", true).displayFormat = QStringLiteral("#.000");
    column("Daily_Value", "Daily Value", true);
    // The only column that is not read-only, so a typed percentage is the only value a user posts,
    // and every such post goes through deriveAmount.
    grid::GridColumn& percent = column("Percentage", "% Daily Value", false);
    percent.editor.kind = grid::EditorKind::Number;
    percent.editor.decimals = 0;
    percent.editor.postImmediately = true;
    dailyValueGrid->setColumns(std::move(columns));
    dailyValueGrid->setDataSource(&dailyValueRowsSource);
    dailyValueGrid->setGroupByBoxVisible(false);
    dailyValueGrid->setGroupingAllowed(false);
    dailyValueGrid->setNavigatorVisible(true);
    // All navigator buttons except Insert and Delete, so the rows remain exactly the nutrients the
    // plan lists.
    dailyValueGrid->navigator()->setButtons(
        grid::Navigator::Buttons(grid::Navigator::AllButtons) &
        ~grid::Navigator::Buttons(grid::Navigator::Insert | grid::Navigator::Delete));
    dailyValueGrid->setDesignDefaults();
    connect(dailyValueGrid, &grid::GridView::error, this,
            [](const QString& m) { Dialogs::instance().error(m); });

    gridMenu = new QMenu(this);
    gridMenu->setObjectName(QStringLiteral("PopupMenu1"));
    // Reset Grid goes through resetGrid, which closes the window so that the files are deleted on
    // the way out.
    pelmo::ui::addEntries(
        this, gridMenu,
        {
            pelmo::ui::command(QStringLiteral("StyleEditor1"), QStringLiteral("Style Editor"),
                               [this] { pelmo::common::EditGridStyleSheet(*dailyValueGrid); }),
            pelmo::ui::command(QStringLiteral("ResetGrid1"), QStringLiteral("Reset Grid"),
                               [this] { resetGrid(); }),
        });
    connect(dailyValueGrid, &grid::GridView::contextMenuRequested, this,
            [this](const QPoint& at) { gridMenu->popup(at); });

    auto* header = new QGridLayout;
    header->addWidget(pick, 0, 0);
    header->addWidget(planBox, 0, 1, 1, 3);
    // Both icons share one cell; prepareToShow makes exactly one of them visible.
    header->addWidget(foodTableIcon, 1, 0, Qt::AlignLeft);
    header->addWidget(favoriteIcon, 1, 0, Qt::AlignLeft);
    auto* food = new QHBoxLayout;
    food->addWidget(foodLabel, 1);
    food->addWidget(amountLabel);
    food->addWidget(unitLabel);
    header->addLayout(food, 1, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(updateAmountsButton);
    buttons->addStretch(1);
    buttons->addWidget(helpButton);
    buttons->addWidget(closeButton);
    header->addLayout(buttons, 2, 0, 1, 4);
    header->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(dailyValueGrid, 1);
    resize(640, 520);

    // Creation: the plans, the last plan chosen, the grid's files.
    creating_ = true;
    // Starts from an empty combo, so the items follow DailyValue's current row order, one item per
    // plan.
    planBox->clear();
    db::Table& plans = data_.DailyValue;
    if (plans.isEmpty()) {
        planBox->addItem(EmptyPlans);
    } else {
        // Each item is a plan's Description. showPickedPlan later finds the plan again by this
        // text.
        for (plans.first(); !plans.eof(); plans.next())
            planBox->addItem(plans.fieldByName(pelmo::col::Description).asString());
        // On the first run there is no saved index, so the first plan is chosen; on later runs
        // WindowState restores the index.
        if (!QFileInfo::exists(pelmo::ui::ProgramFolder::filePath(IniFile))) planBox->setCurrentIndex(0);
    }
    placement = new pelmo::ui::WindowState(this);
    placement->addInt(
        QStringLiteral("cxComboBox1.ItemIndex"), [this] { return planBox->currentIndex(); },
        [this](int index) {
            // An out-of-range saved index is ignored, so the current index stays. For example, an
            // index of 5 with only 3 plans left keeps the plan chosen so far.
            if (index >= 0 && index < planBox->count()) planBox->setCurrentIndex(index);
        });
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(IniFile));
    // Cleared only after the index is restored, so the restore does not build rows before the food
    // source is known.
    creating_ = false;
    grid::loadGridFiles(*dailyValueGrid, GridFiles);
}

DailyValueFoodEditor::~DailyValueFoodEditor() = default;

// Any sourceName other than "favorites", the default "fooddb" included, selects canusda.
// foodSource must make the same choice so that the labels show the same row that is read and
// written.
db::DataSet& DailyValueFoodEditor::food() const {
    if (sourceName == QLatin1String("favorites")) return data_.Favorites;
    return data_.canusda;
}

db::DataSource* DailyValueFoodEditor::foodSource() const {
    if (sourceName == QLatin1String("favorites")) return &data_.Favorites_DS;
    return &data_.canusda_DS;
}

void DailyValueFoodEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show that the program requests, not one the window system sends, rebuilds the window,
    // so restoring a minimized window keeps the rows as they are.
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { prepareToShow(); });
}

// Resets the edit flag and sets the grid files to be stored at close. It then rebinds the three
// labels to the chosen source, switches the icons and builds the rows.
void DailyValueFoodEditor::prepareToShow() {
    amountsEdited = 0;
    gridAtClose_ = GridAtClose::Store;
    // Links from an earlier showing are deleted first, so a second showing does not stack
    // bindings.
    qDeleteAll(foodLinks_);
    foodLinks_.clear();
    db::DataSet& row = food();
    row.disableControls();
    foodLinks_ << grid::FieldLink::bind(foodLabel, foodSource(), pelmo::col::Food)
               << grid::FieldLink::bind(amountLabel, foodSource(), pelmo::col::Amount)
               << grid::FieldLink::bind(unitLabel, foodSource(), pelmo::col::Unit);
    row.enableControls();
    const bool favorite = sourceName == QLatin1String("favorites");
    foodTableIcon->setVisible(!favorite);
    favoriteIcon->setVisible(favorite);
    showPickedPlan();
}

// DailyValue is moved onto the plan whose Description equals the combo text before
// DailyValueDetail is read; if no plan matches, the current rows stay as they are.
void DailyValueFoodEditor::showPickedPlan() {
    if (creating_) return;
    db::Table& plans = data_.DailyValue;
    if (!plans.locate(pelmo::col::Description, QVariant(planBox->currentText()))) {
        Dialogs::instance().error(QStringLiteral("ERROR: Could not locate that Daily Value Plan in the Daily Value Table"));
        return;
    }
    // Keeps deriveAmount out of the loader's own posts, which set Amount and Percentage
    // themselves.
    loading_ = true;
    {
        Frozen frozen(dailyValueRows, dailyValueGrid);
        dailyValueRows.close();
        dailyValueRows.open();
        db::Table& details = data_.DailyValueDetail;
        for (details.first(); !details.eof(); details.next()) {
            const QString column = nutrientColumn(details.fieldByName(pelmo::col::Nutrient).asString());
            if (column.isEmpty()) continue; // names nothing of the food: nothing to show or write back
            // First pass: one appended row per detail row that names a food nutrient, holding only
            // Nutrient and Daily_Value.
            pelmo::ui::writeRowOrSay(dailyValueRows,
                                     [&] {
                                         dailyValueRows.append();
                                         dailyValueRows.setValue(QStringLiteral("Nutrient"), column);
                                         dailyValueRows.setValue(QStringLiteral("Daily_Value"),
                                                                 details.value(pelmo::col::DailyValue));
                                     },
                                     {QStringLiteral("ERROR: Could not save that to the memdata1 table!")});
        }
        details.first(); // the plan editor shows a plan's nutrients from the top
        db::DataSet& row = food();
        const bool favorite = sourceName == QLatin1String("favorites");
        // Second pass: each row reads the food column it names. Example: a food value of 300 with
        // a daily value of 1000 gives an Amount of 300 and a Percentage of 30. An empty food row
        // or a null value leaves both fields null.
        for (dailyValueRows.first(); !dailyValueRows.eof(); dailyValueRows.next()) {
            const auto amount =
                row.isEmpty()
                    ? std::nullopt
                    : number(row.value(dailyValueRows.fieldByName(QStringLiteral("Nutrient")).asString()));
            if (!amount) continue;
            pelmo::ui::writeRowOrSay(
                dailyValueRows,
                [&] {
                    dailyValueRows.edit();
                    dailyValueRows.setValue(QStringLiteral("Amount"), *amount);
                    dailyValueRows.setValue(
                        QStringLiteral("Percentage"),
                        orNull(pelmo::foods::percentOfDailyValue(
                            amount, number(dailyValueRows.value(QStringLiteral("Daily_Value"))))));
                },
                {favorite ? QStringLiteral("Could not post the amount of nutrient from the favorites.")
                          : QStringLiteral("Could not post the amount of nutrient from the canusda.")});
        }
    }
    loading_ = false;
    // The loader's own posts set amountsEdited to 1 through afterPost, so it is cleared here; only
    // later user posts count.
    amountsEdited = 0;
}

// Runs before each post the user makes. Example: 15 % of a daily value of 2000 gives 0.15 × 2000 =
// 300, stored unrounded. With no daily value the percentage is cleared; with a daily value of 0
// the row posts as typed; a cleared percentage clears Amount.
void DailyValueFoodEditor::deriveAmount(db::DataSet& rows) {
    if (loading_) return;
    const auto dailyValue = number(rows.value(QStringLiteral("Daily_Value")));
    const auto percent = number(rows.value(QStringLiteral("Percentage")));
    if (!dailyValue) {
        rows.setValue(QStringLiteral("Percentage"), QVariant());
    } else if (*dailyValue == 0) {
        // Nothing to compute against.
    } else if (!percent) {
        rows.setValue(QStringLiteral("Amount"), QVariant());
    } else {
        rows.setValue(QStringLiteral("Amount"), *percent / 100 * *dailyValue);
    }
}

void DailyValueFoodEditor::updateFoodAmounts() {
    // 0 means the user has posted no row since the rows were built, so nothing is written.
    if (amountsEdited == 0) {
        Dialogs::instance().information(QStringLiteral(
            "No Amounts have changed. There are no new changes to write to the food you are editing."));
        return;
    }
    if (!dailyValueGrid->finishEditing()) return; // what was typed is refused: the food is not updated
    pelmo::common::settlePendingEdit(dailyValueRows,
                                     QStringLiteral("The Percent Daily Value table has changes that are "
                                                    "uncomitted. \r Do you want to save those changes "
                                                    "before updating the current food in the Food Editor?"));
    // The write happens only after an explicit yes; a no leaves the food untouched.
    if (!Dialogs::instance().yesNo(QStringLiteral(
            "Performing this function will update the current food in the food editor\r with the \"Amounts\" "
            "from the Percent Daily Value edits that you have performed.\rDo you really want to do this? "))) {
        Dialogs::instance().information(QStringLiteral("Cancelled. No update was performed"));
        return;
    }
    const bool favorite = sourceName == QLatin1String("favorites");
    const QString failed = favorite
                               ? QStringLiteral("ERROR: Could not write the new nutrient amounts to the favorites table.")
                               : QStringLiteral("ERROR: Could not write the new nutrient amounts to the canusda table.");
    pelmo::ui::BusyCursor busy;
    // Walking dailyValueRows moves its cursor; freezing keeps the grid from following, and the
    // table returns to its first row afterwards.
    Frozen frozen(dailyValueRows, dailyValueGrid);
    db::DataSet& row = food();
    const db::RowOutcome written =
        pelmo::ui::writeRowOrSay(row,
                                 [&] {
                                     // One edit of the food row covers every nutrient, and
                                     // writeRowOrSay reports a failure with the source-specific
                                     // message.
                                     row.edit();
                                     for (dailyValueRows.first(); !dailyValueRows.eof();
                                          dailyValueRows.next()) {
                                         // The rows were built from nutrient columns only; checked again
                                         // since this writes.
                                         const QString column = nutrientColumn(
                                             dailyValueRows.fieldByName(QStringLiteral("Nutrient"))
                                                 .asString());
                                         if (column.isEmpty()) continue;
                                         // The Amount is copied as it is, so a row whose Amount is
                                         // null writes null into the food's column.
                                         row.setValue(column, dailyValueRows.value(QStringLiteral("Amount")));
                                     }
                                 },
                                 {failed});
    // The success message appears only when the row was actually written.
    if (written != db::RowOutcome::Written) return;
    Dialogs::instance().information(
        QStringLiteral("The current food in the food editor has been updated with the new nutrient amounts."));
}

void DailyValueFoodEditor::showHelp() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("PercentDailyValueEditor"));
}

// Closing is what applies the reset: finishClosing deletes the files instead of storing them, so
// the next opening's loadGridFiles finds no saved layout.
void DailyValueFoodEditor::resetGrid() {
    if (!Dialogs::instance().yesNo(QStringLiteral(
            "Performing this function will reset the Percent Daily Values grid to factory defaults. \rIt will "
            "reset the grid's columns' placements and also the grid's style (theme).\rIn order to do this, "
            "this window will be closed. When you reopen it, the defaults will be set.\rPerforming this "
            "function does not cause you to lose any data.\rDo you wish to continue?")))
        return;
    gridAtClose_ = GridAtClose::Reset;
    close();
}

void DailyValueFoodEditor::done(int result) {
    // A text typed in a cell that cannot be read keeps the window open, the text in its cell.
    if (!dailyValueGrid->finishEditing()) return;
    // Finishing work such as storing or deleting the grid files runs before the dialog actually
    // ends.
    pelmo::ui::runGuarded([this] { finishClosing(); });
    QDialog::done(result);
}

void DailyValueFoodEditor::finishClosing() {
    // Checked again because finishClosing is public and may be called outside done.
    if (!dailyValueGrid->finishEditing()) throw db::Abort();
    if (gridAtClose_ == GridAtClose::Store)
        grid::storeGridFiles(*dailyValueGrid, GridFiles);
    else if (gridAtClose_ == GridAtClose::Reset)
        grid::deleteGridFiles(GridFiles);
    // A second close in the same showing touches no files; prepareToShow sets Store again for the
    // next showing.
    gridAtClose_ = GridAtClose::Nothing;
}

namespace pelmo::foods {

// The editor lives on the stack only for the modal run. instance is non-null only while that run
// lasts, so a second call made meanwhile with the same pointer returns at once. sourceName is set
// before execAbove so that prepareToShow sees it.
void editPercentDailyValues(DataModule& data, QWidget* owner, const QString& foodSource,
                            QPointer<DailyValueFoodEditor>& instance) {
    if (instance) return;
    DailyValueFoodEditor editor(data, owner);
    instance = &editor;
    editor.sourceName = foodSource;
    pelmo::ui::execAbove(editor, owner);
    instance = nullptr;
}

} // namespace pelmo::foods
