/*
 * Builds the Weight Plan page: a side column of labels bound to the current weight, measurements
 * and person rows, and a tab widget holding five step pages plus a results frame. Most widgets are
 * bound to data-source columns through grid::FieldLink, so they follow the current rows without
 * code here. The handlers do the rest: the add buttons pass entries to addWeightEntry or
 * addMeasurementEntry and then show the matching pick grid; showHeights reacts to changes on the
 * Measurements and PersonDB sources; showMinutes reacts to the minute editors, the goal amount and
 * person changes. The constructor builds every part before it connects those signals, because the
 * connections use widgets the build methods create.
 */
#include "people/pages/weight_plan_page.h"

#include "datamodule/datamodule.h"
#include "nutrition/body_formulas.h"
#include "people/weight_plan_ops.h"
#include "platform/grid/column_fit.h"
#include "platform/grid/field_link.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/navigator.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/guarded.h"
#include "platform/ui/nullable_spin_box.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"
#include "tracker/measurement_frame.h"
#include "tracker/results_frame.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace pelmo::people {

using hooks::MeasurementBox;
using ui::Dialogs;
using ui::guarded;
using ui::newLabel;

namespace {

// Works on a copy of the font, which is made bold and scaled by `scale`. For example, 1.3 turns a
// 10-point font into 13 points. The default of 1 leaves the size unchanged.
QFont bolder(QFont font, double scale = 1) {
    font.setBold(true);
    if (scale != 1) font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

// Both entry-date labels (weight and measurements) use this one pattern, so they always show dates
// the same way.
QString entryDateText(const QDate& date) {
    return ui::Formats::date(date, QStringLiteral("yyyy-mmm-dd, ddd"));
}

// The editor starts on today's date and has a calendar popup. The display format is fixed, so it
// does not follow the locale.
QDateEdit* newDateEdit(QWidget* parent, const char* name) {
    auto* edit = new QDateEdit(QDate::currentDate(), parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

// The lower limit is 0, so negative numbers cannot be entered. `maximum` sets the upper limit, and
// `decimals` sets the step precision.
ui::NullableSpinBox* newNumberBox(QWidget* parent, const QString& name, int decimals, double maximum) {
    auto* box = new ui::NullableSpinBox(parent);
    box->setObjectName(name);
    box->setDecimals(decimals);
    box->setRange(0, maximum);
    return box;
}

// The column's name and its field name are both the data field. The caption defaults to empty and
// the width to 80.
grid::GridColumn column(const QString& field, const QString& caption = {}, int width = 80) {
    grid::GridColumn c;
    c.name = c.fieldName = field;
    c.caption = caption;
    c.width = width;
    return c;
}

// A pick grid: its data set's order (newest first), one row current at a time; its captions
// ("Actual Weight", "Lower Abdomen") wrap whole rather than being cut.
grid::GridView* newPickGrid(QWidget* parent, const char* name, db::DataSource* source,
                            std::vector<grid::GridColumn> columns) {
    // Grouping, filtering and sorting are all turned off, so a row's position in the grid is
    // always its position in the data set.
    auto* view = new grid::GridView(grid::ViewKind::Table, parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setGroupByBoxVisible(false);
    view->setGroupingAllowed(false);
    view->setFilteringAllowed(false);
    view->setSortingAllowed(false);
    view->setColumns(std::move(columns));
    view->setDataSource(source);
    grid::wrapHeaderCaptions(*view);
    return view;
}

// The lengths as the chosen dimensions list them, in MeasurementBox order of the columns.
struct Length {
    QLatin1String column;
    const char* caption;
};
// Each of the eleven entries becomes one row of the Chosen Dimensions group: a caption, a value
// label bound to the column, and a unit label bound to Measure.
constexpr Length ChosenLengths[] = {
    {col::Height, "Height:"},
    {col::Right_Wrist, "Right Wrist:"},
    {col::Buttocks, "Buttocks/Hips:"},
    {col::Neck, "Neck:"},
    {col::Chest, "Chest:"},
    {col::Lower_Abdomen, "Lower Abdomen:"},
    {col::Right_Bicep, "Right Bicep:"},
    {col::Right_Calf, "Right Calf:"},
    {col::Right_Forearm, "Right Forearm:"},
    {col::Right_Thigh, "Right Thigh:"},
    {col::Waist, "Waist:"},
};

// The six minute editors of step 3, in MinuteColumns order, with their hours labels.
struct MinuteEditor {
    const char* caption;
    const char* name;
    const char* hoursLabel;
};
// The index order must match MinuteColumns, because buildMetsStep binds MinuteEditors[i] to
// MinuteColumns[i] and keeps it in minuteEdits_[i] and hoursLabels_[i].
constexpr std::array<MinuteEditor, 6> MinuteEditors{{
    {"Sleeping", "SleepingEdit", "Label202"},
    {"Very Light", "level1Edit", "Label189"},
    {"Light", "Level2Edit", "Label190"},
    {"Moderate", "Level3Edit", "Label191"},
    {"Heavy", "Level4Edit", "Label192"},
    {"Very Heavy", "Level5Edit", "Label193"},
}};

} // namespace

// The construction order matters. buildHeight must create heightEdit before it is connected
// further down, and showHeights runs once at the end so the height labels are filled before any
// data-source signal fires.
WeightPlanPage::WeightPlanPage(DataModule& dm, QWidget* parent) : QWidget(parent), dm_(dm) {
    setObjectName(QStringLiteral("WeightPlanPage"));

    // The person's name is shown in a bold font at 1.3 times the normal size. The label is bound
    // to the Person column of PersonDB_DS, so it follows the current person.
    QLabel* name = newLabel(this, QStringLiteral("DBText4"));
    name->setFont(bolder(name->font(), 1.3));
    grid::FieldLink::bind(name, &dm_.PersonDB_DS, col::Person);

    steps = new QTabWidget(this);
    steps->setObjectName(QStringLiteral("cxPageControl2"));
    // Each step page gets its object name here. addStoredProperties saves and restores the current
    // step by this name, so the names must stay unique and stable.
    auto step = [this](QWidget* page, const char* pageName, const QString& caption) {
        page->setObjectName(QString::fromLatin1(pageName));
        steps->addTab(page, caption);
    };
    step(buildWeightStep(), "StepWeight", QStringLiteral("Step &1 Weight"));
    step(buildMeasurementsStep(), "StepMeasurements", QStringLiteral("Step &2 Measurements"));
    step(buildMetsStep(), "StepMets", QStringLiteral("Step &3 METS"));
    step(buildActivityLevelStep(), "StepActivityLevel", QStringLiteral("Step &4 Activity Level"));
    step(buildCalorieGoalStep(), "StepCalorieGoal", QStringLiteral("Step &5 Calorie Goal"));
    // The results frame is created with `steps` as its parent and then added as the last tab,
    // after the five steps.
    resultsFrame_ = new tracker::ResultsFrame(dm_, steps);
    step(resultsFrame_, "Frame61", QStringLiteral("Results"));
    // Switching to any tab, not only the results tab, resets the results frame to its empty look.
    connect(steps, &QTabWidget::currentChanged, this, guarded([this] { clearResults(); }));

    auto* side = new QVBoxLayout;
    side->addWidget(buildChosenDimensions());
    side->addWidget(buildHeight());
    side->addStretch();
    auto* body = new QHBoxLayout;
    body->addLayout(side);
    // The stretch factor of 1 gives the step tabs all the spare width; the side column keeps its
    // natural width.
    body->addWidget(steps, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addLayout(body, 1);

    // The height in both systems follows the current measurements row and the person's measure.
    const auto heights = guarded(this, &WeightPlanPage::showHeights);
    // Four signals from each of the two sources call the same handler. The Measurements source
    // supplies the height and its unit, and the PersonDB source supplies the preferred measure
    // used when a row has no unit.
    for (db::DataSource* source : {&dm_.Measurements_DS, &dm_.PersonDB_DS}) {
        connect(source, &db::DataSource::activeChanged, this, heights);
        connect(source, &db::DataSource::scrolled, this, heights);
        connect(source, &db::DataSource::dataChanged, this, heights);
        connect(source, &db::DataSource::recordChanged, this, heights);
    }
    // heightEdit is bound to the Height column, so its text changes whenever the bound height
    // changes. That also refreshes the labels.
    connect(heightEdit, &QLineEdit::textChanged, this, heights);
    // Every change of person counts the minutes again.
    connect(&dm_.PersonDB_DS, &db::DataSource::scrolled, this, guarded(this, &WeightPlanPage::showMinutes));
    connect(&dm_.PersonDB_DS, &db::DataSource::dataChanged, this,
            guarded(this, &WeightPlanPage::showMinutes));
    showHeights();
}

WeightPlanPage::~WeightPlanPage() = default;

namespace {

// The widest of `texts` in the label's font: the label is given room for it before it shows any, so that
// the window does not grow wider when a weight or a length is chosen.
void reserveWidthFor(QLabel* label, const QStringList& texts) {
    // Finds the largest pixel advance among `texts`, then adds the margin on both sides. For
    // example, a widest text of 60 px with a margin of 2 gives a minimum width of 64.
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(text));
    label->setMinimumWidth(widest + 2 * label->margin());
}

// Every date as the chosen dimensions show it ("Thu, 2024-Dec-05"), one for each day and month name.
QStringList shownDates() {
    // Builds 7 × 12 = 84 sample strings, one for each pairing of a short day name with a short
    // month name. Zeros stand in for the digits.
    QStringList dates;
    for (int day = 1; day <= 7; ++day)
        for (int month = 1; month <= 12; ++month)
            dates << QLocale::c().dayName(day, QLocale::ShortFormat) + QStringLiteral(", 0000-") +
                         QLocale::c().monthName(month, QLocale::ShortFormat) + QStringLiteral("-00");
    return dates;
}

} // namespace

QGroupBox* WeightPlanPage::buildChosenDimensions() {
    auto* group = new QGroupBox(QStringLiteral("Chosen Dimensions"), this);
    group->setObjectName(QStringLiteral("cxGroupBox5"));
    auto* grid = new QGridLayout(group);
    // Values take the room of the widest they can be; dates and units by their names.
    const QStringList numbers{QStringLiteral("9999.99")};
    const QStringList units{QStringLiteral("Kilograms"), QStringLiteral("Pounds"), QStringLiteral("in"),
                            QStringLiteral("cm")};
    const QStringList dates = shownDates();
    // Each call creates a label that shows one column of the given source's current row.
    auto field = [group](const QString& name, db::DataSource* source, QLatin1String column) {
        QLabel* label = newLabel(group, name);
        grid::FieldLink::bind(label, source, column);
        return label;
    };
    // `row` advances only at the last widget of each grid row, through `row++`. The date rows,
    // which are layouts, advance it the same way.
    int row = 0;
    ageYearsLabel = newLabel(group, QStringLiteral("Label171"));
    ageMonthsLabel = newLabel(group, QStringLiteral("Label172"));
    auto* age = new QHBoxLayout;
    age->addWidget(ageYearsLabel);
    age->addWidget(new QLabel(QStringLiteral("years"), group));
    age->addWidget(ageMonthsLabel);
    age->addWidget(new QLabel(QStringLiteral("months"), group));
    age->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("Age:"), group), row, 0);
    // The age row spans columns 1 and 2, because it has no separate unit label.
    grid->addLayout(age, row++, 1, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("Weight:"), group), row, 0);
    QLabel* weight = field(QStringLiteral("ChosenActualWeight"), &dm_.Weights_DS, col::ActualWeight);
    reserveWidthFor(weight, numbers);
    grid->addWidget(weight, row, 1);
    QLabel* weightUnit = field(QStringLiteral("ChosenWeightMeasure"), &dm_.Weights_DS, col::Measure);
    reserveWidthFor(weightUnit, units);
    grid->addWidget(weightUnit, row++, 2);
    auto* weightDate = new QHBoxLayout;
    weightDate->addWidget(new QLabel(QStringLiteral("on "), group));
    QLabel* weightDay = field(QStringLiteral("ChosenWeightDate"), &dm_.Weights_DS, col::Date);
    reserveWidthFor(weightDay, dates);
    weightDate->addWidget(weightDay, 1);
    grid->addLayout(weightDate, row++, 1, 1, 2);

    // Each length row is a caption in column 0, the value in column 1 and its unit in column 2, in
    // the order of ChosenLengths.
    for (const Length& length : ChosenLengths) {
        const QString column = length.column;
        grid->addWidget(new QLabel(QString::fromLatin1(length.caption), group), row, 0);
        // The label's object name is "Chosen" followed by the column name, so each length label
        // gets its own name.
        QLabel* value = field(QStringLiteral("Chosen") + column, &dm_.Measurements_DS, length.column);
        reserveWidthFor(value, numbers);
        grid->addWidget(value, row, 1);
        // Every length's unit label is bound to the same Measure column, because a measurements
        // row has one unit for all its lengths.
        QLabel* unit = field(QStringLiteral("Chosen") + column + QStringLiteral("Measure"),
                             &dm_.Measurements_DS, col::Measure);
        reserveWidthFor(unit, units);
        grid->addWidget(unit, row++, 2);
    }
    auto* lengthDate = new QHBoxLayout;
    lengthDate->addWidget(new QLabel(QStringLiteral("on "), group));
    QLabel* lengthDay = field(QStringLiteral("ChosenMeasurementsDate"), &dm_.Measurements_DS, col::Date);
    reserveWidthFor(lengthDay, dates);
    lengthDate->addWidget(lengthDay, 1);
    grid->addLayout(lengthDate, row++, 1, 1, 2);
    // Only column 1 (the values) stretches; the captions and units keep their natural widths.
    grid->setColumnStretch(1, 1);
    return group;
}

// The group shows the height twice: once in feet and inches, once in metres and centimetres.
// showHeights fills both labels.
QGroupBox* WeightPlanPage::buildHeight() {
    auto* group = new QGroupBox(QStringLiteral("Height"), this);
    group->setObjectName(QStringLiteral("cxGroupBox6"));
    feetInchesLabel = newLabel(group, QStringLiteral("cxLabel8"));
    metresLabel = newLabel(group, QStringLiteral("cxLabel10"));
    // This edit is read-only, hidden and never added to the layout. It is bound to Height only so
    // that its textChanged signal reports height changes to showHeights.
    heightEdit = new QLineEdit(group);
    heightEdit->setObjectName(QStringLiteral("DBEdit1"));
    heightEdit->setReadOnly(true);
    heightEdit->hide();
    grid::FieldLink::bind(heightEdit, &dm_.Measurements_DS, col::Height);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(feetInchesLabel);
    layout->addWidget(metresLabel);
    return group;
}

// The weight step has two tabs: "Add Entry", a form that feeds addWeight, and "Pick", a grid over
// Weights_DS where the current weight is chosen.
QWidget* WeightPlanPage::buildWeightStep() {
    auto* page = new QWidget;
    weightPages_ = new QTabWidget(page);
    weightPages_->setObjectName(QStringLiteral("WeightPages"));

    auto* add = new QWidget;
    add->setObjectName(QStringLiteral("WeightAddEntry"));
    auto* heading = newLabel(add, QStringLiteral("Label36"), QStringLiteral("Enter your body weight for today here"));
    heading->setFont(bolder(heading->font()));
    weightDateEdit = newDateEdit(add, "cxDateEdit9");
    auto* today = new QToolButton(add);
    today->setObjectName(QStringLiteral("cxDateEdit9Today"));
    today->setText(QStringLiteral("Today"));
    // NoFocus keeps keyboard focus on the date editor when the Today button is clicked.
    today->setFocusPolicy(Qt::NoFocus);
    connect(today, &QToolButton::clicked, weightDateEdit,
            [this] { weightDateEdit->setDate(QDate::currentDate()); });
    weightDateLabel = newLabel(add, QStringLiteral("Label16"));
    goalWeightCaption = newLabel(add, QStringLiteral("Label17"), QStringLiteral("Goal Weight"));
    actualWeightCaption = newLabel(add, QStringLiteral("Label35"), QStringLiteral("Actual Weight"));
    // Both weight boxes allow two decimals and go up to 9999.99. reserveWidthFor uses the same
    // limit for the chosen weight label.
    goalWeightBox = newNumberBox(add, QStringLiteral("cxSpinEdit15"), 2, 9999.99);
    actualWeightBox = newNumberBox(add, QStringLiteral("cxSpinEdit16"), 2, 9999.99);
    weightNotesEdit = new QLineEdit(add);
    weightNotesEdit->setObjectName(QStringLiteral("cxTextEdit8"));
    // Notes are limited to 80 characters when typed.
    weightNotesEdit->setMaxLength(80);
    // "&Add" is the window's own button.
    addWeightButton =
        ui::newButton(add, QStringLiteral("cxButton33"), QStringLiteral("Add &This Entry"),
                      QStringLiteral("Add your new entry to the Progress Tracker's Weight Table."));

    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(weightDateEdit);
    dateRow->addWidget(today);
    dateRow->addWidget(weightDateLabel, 1);
    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Date to add"), add), 0, 0);
    form->addLayout(dateRow, 0, 1);
    form->addWidget(goalWeightCaption, 1, 0);
    form->addWidget(goalWeightBox, 1, 1, Qt::AlignLeft);
    form->addWidget(actualWeightCaption, 2, 0);
    form->addWidget(actualWeightBox, 2, 1, Qt::AlignLeft);
    form->addWidget(new QLabel(QStringLiteral("Notes:"), add), 3, 0);
    form->addWidget(weightNotesEdit, 3, 1);
    form->setColumnStretch(1, 1);
    auto* addLayout = new QVBoxLayout(add);
    addLayout->addWidget(heading);
    addLayout->addLayout(form);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(addWeightButton);
    addLayout->addLayout(buttonRow);
    addLayout->addStretch();

    weightPick_ = new QWidget;
    weightPick_->setObjectName(QStringLiteral("WeightPick"));
    // Measure is shown as a read-only drop-down list of the two weight units, so it cannot be
    // changed in the grid.
    grid::GridColumn measure = column(col::Measure, QStringLiteral("Measure"));
    measure.readOnly = true;
    measure.editor.kind = grid::EditorKind::DropDownList;
    measure.editor.items = QStringList{QStringLiteral("Pounds"), QStringLiteral("Kilograms")};
    // The AutoInc key column is added last and hidden. It is part of the grid's columns but is
    // never displayed.
    grid::GridColumn key = column(col::AutoInc);
    key.visible = false;
    W_View = newPickGrid(weightPick_, "W_View", &dm_.Weights_DS,
                         {column(col::Date, QStringLiteral("Date"), 130),
                          column(col::ActualWeight, QStringLiteral("Actual Weight")),
                          column(col::GoalWeight, QStringLiteral("Goal Weight")), measure,
                          column(col::Notes, QStringLiteral("Notes"), 200), key});
    auto* pickLayout = new QVBoxLayout(weightPick_);
    pickLayout->addWidget(new QLabel(
        QStringLiteral("Instructions: Pick your weight by clicking on a record in the weight table below"),
        weightPick_));
    pickLayout->addWidget(W_View, 1);

    weightPages_->addTab(add, QStringLiteral("Add Entry"));
    weightPages_->addTab(weightPick_, QStringLiteral("Pick"));
    (new QVBoxLayout(page))->addWidget(weightPages_);

    // Every date change rewrites the label beside the date editor. The explicit call at the end
    // fills the label for the starting date.
    connect(weightDateEdit, &QDateEdit::dateChanged, this, [this] { showWeightDate(); });
    connect(addWeightButton, &QPushButton::clicked, this, guarded([this] { addWeight(); }));
    showWeightDate();
    return page;
}

// The measurements step mirrors the weight step. "Add Entry" holds the shared MeasurementFrame,
// and "Pick" holds a grid over Measurements_DS.
QWidget* WeightPlanPage::buildMeasurementsStep() {
    auto* page = new QWidget;
    measurementPages_ = new QTabWidget(page);
    measurementPages_->setObjectName(QStringLiteral("MeasurementPages"));

    auto* add = new QWidget;
    add->setObjectName(QStringLiteral("MeasurementsAddEntry"));
    measurementFrame_ = new tracker::MeasurementFrame(add);
    (new QVBoxLayout(add))->addWidget(measurementFrame_);

    measurementsPick_ = new QWidget;
    measurementsPick_->setObjectName(QStringLiteral("MeasurementsPick"));
    std::vector<grid::GridColumn> columns{column(col::Date, QStringLiteral("Date"), 130)};
    // Each entry of LengthColumns becomes one grid column, captioned with underscores replaced by
    // spaces. For example, a column named Right_Wrist is captioned "Right Wrist".
    for (QLatin1String length : LengthColumns)
        columns.push_back(column(length, QString(length).replace(QLatin1Char('_'), QLatin1Char(' '))));
    grid::GridColumn measure = column(col::Measure, QStringLiteral("in/cm"), 50);
    measure.readOnly = true;
    columns.push_back(measure);
    columns.push_back(column(col::Notes, QStringLiteral("Notes"), 200));
    m_View = newPickGrid(measurementsPick_, "m_View", &dm_.Measurements_DS, std::move(columns));
    m_View->setNavigatorVisible(true);
    // The navigator starts from all buttons and turns off only Insert.
    grid::Navigator::Buttons buttons(grid::Navigator::AllButtons);
    buttons.setFlag(grid::Navigator::Insert, false);
    m_View->navigator()->setButtons(buttons);
    auto* pickLayout = new QVBoxLayout(measurementsPick_);
    pickLayout->addWidget(new QLabel(QStringLiteral("Instructions: Pick your measurements row by clicking on a "
                                                    "record in the Measurements table below"),
                                     measurementsPick_));
    pickLayout->addWidget(m_View, 1);

    measurementPages_->addTab(add, QStringLiteral("Add Entry"));
    measurementPages_->addTab(measurementsPick_, QStringLiteral("Pick"));
    (new QVBoxLayout(page))->addWidget(measurementPages_);

    // The window's "&Add" and "&Help" keep their letters; the frame's buttons take others here.
    measurementFrame_->addButton()->setText(QStringLiteral("Add &This Entry"));
    // The help button is found by its object name. If the frame has no such child, its text is
    // left as it is.
    if (auto* help = measurementFrame_->findChild<QPushButton*>(QStringLiteral("cxButton34")))
        help->setText(QStringLiteral("He&lp"));
    // As in the weight step, every date change rewrites the frame's date label, and the explicit
    // call fills it for the starting date.
    connect(measurementFrame_->dateEdit(), &QDateEdit::dateChanged, this, [this] { showMeasurementDate(); });
    connect(measurementFrame_->addButton(), &QPushButton::clicked, this,
            guarded([this] { addMeasurements(); }));
    showMeasurementDate();
    return page;
}

// Builds the METS step: six minute editors, each with its hours label below, the "Minutes Left"
// box, a note and a row of preset buttons.
QWidget* WeightPlanPage::buildMetsStep() {
    auto* page = new QWidget;
    auto* minutes = new QGroupBox(
        QStringLiteral("How many minutes per day do you spend doing each level of activity?"), page);
    minutes->setObjectName(QStringLiteral("cxGroupBox7"));
    auto* grid = new QGridLayout(minutes);
    // Column i of the grid holds caption, editor and hours label in rows 0, 1 and 2, taken from
    // MinuteEditors[i].
    for (size_t i = 0; i < MinuteEditors.size(); ++i) {
        const MinuteEditor& e = MinuteEditors[i];
        ui::NullableSpinBox* edit =
            newNumberBox(minutes, QString::fromLatin1(e.name), 0, double(MinutesPerDay));
        grid::FieldLink::bind(edit, &dm_.PersonDB_DS, MinuteColumns[i]);
        // Any change to a single editor recounts every hours label and the minutes left.
        connect(edit, &ui::NullableSpinBox::numberChanged, this, guarded(this, &WeightPlanPage::showMinutes));
        minuteEdits_[i] = edit;
        hoursLabels_[i] = newLabel(minutes, QString::fromLatin1(e.hoursLabel));
        const int column = int(i);
        grid->addWidget(new QLabel(QString::fromLatin1(e.caption), minutes), 0, column);
        grid->addWidget(edit, 1, column);
        grid->addWidget(hoursLabels_[i], 2, column);
    }

    minutesLeftBox = new QGroupBox(page);
    minutesLeftBox->setObjectName(QStringLiteral("LMDGroupBox1"));
    // Auto-fill is what makes the box paint its Window colour. showMinutes relies on it to turn
    // the box green.
    minutesLeftBox->setAutoFillBackground(true);
    minutesLeftLabel = newLabel(minutesLeftBox, QStringLiteral("Label199"));
    minutesLeftLabel->setFont(bolder(minutesLeftLabel->font(), 1.5));
    auto* left = new QVBoxLayout(minutesLeftBox);
    left->addWidget(new QLabel(QStringLiteral("Minutes Left"), minutesLeftBox));
    left->addWidget(minutesLeftLabel);

    auto* note = newLabel(page, QStringLiteral("Label200"),
                          QStringLiteral("*Note: If you workout for 1 hour three times a week, average that time "
                                         "over one\nweek and enter that average. Do not enter 1 hour. All entries "
                                         "in this step should\nbe the average based on one week (7 days). "));

    auto* presets = new QGroupBox(QStringLiteral("Don't want to figure it out? Try one of these presets instead"),
                                  page);
    presets->setObjectName(QStringLiteral("cxGroupBox8"));
    auto* presetRow = new QHBoxLayout(presets);
    for (const ActivityPreset& preset : ActivityPresets) {
        QPushButton* button = ui::newButton(presets, QString::fromLatin1(preset.name),
                                            QString::fromLatin1(preset.caption), QString::fromLatin1(preset.hint));
        // The lambda refers to the element of ActivityPresets itself, not to a copy, and passes it
        // to applyPreset when the button is clicked.
        connect(button, &QPushButton::clicked, this, guarded([this, &preset] { applyPreset(preset); }));
        presetRow->addWidget(button);
    }
    presetRow->addStretch();

    auto* row = new QHBoxLayout;
    row->addWidget(minutesLeftBox);
    row->addWidget(note, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(minutes);
    layout->addLayout(row);
    layout->addWidget(presets);
    layout->addStretch();
    return page;
}

// Builds the activity level step: five radio buttons in one exclusive group, bound to the person's
// ActivityLevel column.
QWidget* WeightPlanPage::buildActivityLevelStep() {
    auto* page = new QWidget;
    auto* methods = newLabel(page, QStringLiteral("Label210"),
                             QStringLiteral("Harris-Benedict and  Mifflin-St Jeor methods"));
    methods->setFont(bolder(methods->font()));
    auto* group = new QGroupBox(QStringLiteral("Select your Activity Level here:"), page);
    group->setObjectName(QStringLiteral("cxDBRadioGroup1"));
    auto* levels = new QButtonGroup(group);
    auto* column = new QVBoxLayout(group);
    // Each button's id is its level, 1 to 5. Its caption is taken from ActivityLevelNames at index
    // level − 1, so level 1 uses element 0.
    for (int level = 1; level <= 5; ++level) {
        const char* name = nutrition::ActivityLevelNames[size_t(level - 1)];
        auto* button = new QRadioButton(QString::fromLatin1(name), group);
        button->setObjectName(QStringLiteral("ActivityLevel%1").arg(level));
        levels->addButton(button, level);
        column->addWidget(button);
    }
    // The binding works on the whole button group, so the level is tied to the checked button's
    // id.
    grid::FieldLink::bind(levels, group, &dm_.PersonDB_DS, col::ActivityLevel);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(methods);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

// Builds the calorie goal step: a plan word and an amount per day, both bound to PersonDB_DS.
QWidget* WeightPlanPage::buildCalorieGoalStep() {
    auto* page = new QWidget;
    auto* group = new QGroupBox(QStringLiteral("Select a Calorie Goal below"), page);
    group->setObjectName(QStringLiteral("cxGroupBox9"));
    auto* advice = newLabel(group, QStringLiteral("Label211"),
                            QStringLiteral("To lose 1 pound per week, decrease your calories per day by 500.\n"
                                           "To lose 2 pounds per week, decrease your calories per day by 1000.\n"
                                           "Most nutritionists and doctors do not recommend eating less than "
                                           "1200 calories per day.\n"
                                           "To gain 1 pound per week, increase your calories by 500 per day.\n\n"
                                           "If you follow the Atkins Diet, these commonly accepted rules do not "
                                           "apply."));
    goalPlan_ = new QComboBox(group);
    goalPlan_->setObjectName(QStringLiteral("GoalPlanCombo"));
    // The combo box is editable, so the bound GoalPlan field can also hold text other than the two
    // listed items.
    goalPlan_->setEditable(true);
    goalPlan_->addItems({QStringLiteral("increase"), QStringLiteral("decrease")});
    grid::FieldLink::bind(goalPlan_, &dm_.PersonDB_DS, col::GoalPlan);
    // The goal amount is a whole number from 0 to 999999.
    goalPlanAmount_ = newNumberBox(group, QStringLiteral("GoalPlanAmountEdit"), 0, 999999);
    grid::FieldLink::bind(goalPlanAmount_, &dm_.PersonDB_DS, col::GoalPlanAmount);
    // A change to the goal amount also calls showMinutes.
    connect(goalPlanAmount_, &ui::NullableSpinBox::numberChanged, this,
            guarded(this, &WeightPlanPage::showMinutes));

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("I want to "), group));
    row->addWidget(goalPlan_);
    row->addWidget(new QLabel(QStringLiteral("my daily calories by"), group));
    row->addWidget(goalPlanAmount_);
    row->addWidget(new QLabel(QStringLiteral("per day."), group));
    row->addStretch();
    auto* inside = new QVBoxLayout(group);
    inside->addWidget(advice);
    inside->addLayout(row);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

// ---- What the window asks ----

void WeightPlanPage::windowShown() {
    // setDate emits dateChanged only when the date actually changes. The explicit calls to
    // showWeightDate and showMeasurementDate keep the labels right even when both dates were
    // already today.
    weightDateEdit->setDate(QDate::currentDate());
    measurementFrame_->dateEdit()->setDate(QDate::currentDate());
    showWeightDate();
    showMeasurementDate();
    showMinutes();
}

// Sets the two numbers shown in the Age row; the "years" and "months" words are fixed labels.
void WeightPlanPage::showAge(const QString& years, const QString& months) {
    ageYearsLabel->setText(years);
    ageMonthsLabel->setText(months);
}

// The getter stores the current step's object name. The setter looks for a page with that name, so
// an unknown name leaves the current step unchanged.
void WeightPlanPage::addStoredProperties(ui::WindowState& state) {
    state.addString(
        QStringLiteral("cxPageControl2.ActivePage"), [this] { return steps->currentWidget()->objectName(); },
        [this](const QString& page) {
            for (int i = 0; i < steps->count(); ++i)
                if (steps->widget(i)->objectName() == page) steps->setCurrentIndex(i);
        });
}

// ---- The current person ----

void WeightPlanPage::showPerson(const hooks::PersonShown& person) {
    // The unit from weightUnit() is appended to the fixed caption text of both weight boxes.
    goalWeightCaption->setText(QStringLiteral("Goal Weight ") + person.weightUnit());
    actualWeightCaption->setText(QStringLiteral("Actual Weight ") + person.weightUnit());
    measurementFrame_->showPerson(person);
    // The results of the previous person are cleared before the new person's weights are filled
    // in.
    resultsFrame_->clearForNewPerson();
    goalWeightBox->setNumber(person.goalWeight);
    actualWeightBox->setNumber(person.actualWeight);
}

void WeightPlanPage::showBodyPicture(bool male) {
    measurementFrame_->ShowBodyPicture(male);
}

// ---- Handlers ----

void WeightPlanPage::addWeight() {
    // The entry is built from the form's current date, goal weight, actual weight and notes.
    const db::RowOutcome outcome = addWeightEntry(dm_, {weightDateEdit->date(), goalWeightBox->number(),
                                                        actualWeightBox->number(), weightNotesEdit->text()});
    // A refused entry leaves the form as it is, so the user can correct it.
    if (outcome == db::RowOutcome::Refused) return;
    weightPages_->setCurrentWidget(weightPick_);
    // Moves the weights table to its first row; the pick grid lists rows newest first. Outcomes
    // other than Refused and Written also reach this point, but they show no message.
    dm_.Weights.first();
    if (outcome == db::RowOutcome::Written)
        Dialogs::instance().information(QStringLiteral("A new weight record has been entered"));
}

void WeightPlanPage::addMeasurements() {
    // The lengths start empty and are then filled box by box. The loop covers all
    // MeasurementBoxCount boxes, each index cast to a MeasurementBox.
    MeasurementEntry entry{measurementFrame_->dateEdit()->date(), {}, measurementFrame_->notesEdit()->text()};
    for (int i = 0; i < hooks::MeasurementBoxCount; ++i)
        entry.lengths[size_t(i)] = measurementFrame_->entry(MeasurementBox(i));
    // The same outcome rules as addWeight apply: Refused returns early, any other outcome shows
    // the Pick tab and the first row, and only Written shows the message.
    const db::RowOutcome outcome = addMeasurementEntry(dm_, entry);
    if (outcome == db::RowOutcome::Refused) return;
    measurementPages_->setCurrentWidget(measurementsPick_);
    dm_.Measurements.first();
    if (outcome == db::RowOutcome::Written)
        Dialogs::instance().information(QStringLiteral("A new measurements record has been entered"));
}

void WeightPlanPage::applyPreset(const ActivityPreset& preset) {
    // The preset is written into the person's row first, then the hours and minutes left are
    // recounted from the editors.
    applyActivityPreset(dm_.PersonDB, preset);
    showMinutes();
}

void WeightPlanPage::clearResults() {
    // Called on every tab switch, through the connection made in the constructor.
    resultsFrame_->ResetResults();
}

void WeightPlanPage::showWeightDate() {
    weightDateLabel->setText(entryDateText(weightDateEdit->date()));
}

void WeightPlanPage::showMeasurementDate() {
    measurementFrame_->dateLabel()->setText(entryDateText(measurementFrame_->dateEdit()->date()));
}

void WeightPlanPage::showMinutes() {
    db::Table& person = dm_.PersonDB;
    // Returns without changing anything when the person table is inactive, or when it has no row
    // and is not inserting one.
    if (!person.active() || (person.isEmpty() && !person.editing())) return;
    for (size_t i = 0; i < minuteEdits_.size(); ++i) {
        // An empty editor gives an empty hours label. Otherwise the minutes are divided by 60, so
        // 90 minutes shows as "1.50 hrs".
        const std::optional<double> minutes = minuteEdits_[i]->number();
        hoursLabels_[i]->setText(minutes ? ui::Formats::number(*minutes / 60, QStringLiteral("#.00")) +
                                               QStringLiteral(" hrs")
                                         : QString());
    }
    const QString left = QString::number(minutesLeft(person));
    minutesLeftLabel->setText(left);
    QPalette palette = minutesLeftBox->palette();
    // The box turns green only when the minutes left are exactly "0"; otherwise it takes the
    // default palette's button colour.
    palette.setColor(QPalette::Window, left == QLatin1String("0") ? QColor(Qt::green) : QPalette().color(QPalette::Button));
    minutesLeftBox->setPalette(palette);
}

void WeightPlanPage::showHeights() {
    db::Table& lengths = dm_.Measurements;
    // A height field is read only when the measurements table is active and either has a row or is
    // editing one. Otherwise both labels are cleared.
    const db::Field* height = lengths.active() && (lengths.editing() || !lengths.isEmpty())
                                  ? lengths.findField(col::Height)
                                  : nullptr;
    if (!height || height->isNull()) {
        feetInchesLabel->clear();
        metresLabel->clear();
        return;
    }
    // The row's own unit; a row without one is in the person's.
    const QString measure = lengths.fieldByName(col::Measure).asString().toLower();
    // The row's Measure is lower-cased first, so "CM" counts as metric. Inches are used when the
    // unit is "in", or when the unit is neither "in" nor "cm" and the person's Preferred_Measure
    // is "English". For example, an empty unit for an English-preference person gives inches.
    const bool inches =
        measure == QLatin1String("in") ||
        (measure != QLatin1String("cm") &&
         dm_.PersonDB.fieldByName(col::Preferred_Measure).asString() == QLatin1String("English"));
    // heightTexts turns the stored number, taken in the chosen unit, into both display strings.
    const HeightTexts texts = heightTexts(height->asFloat(), inches);
    feetInchesLabel->setText(texts.feetAndInches);
    metresLabel->setText(texts.metresAndCentimetres);
}

} // namespace pelmo::people
