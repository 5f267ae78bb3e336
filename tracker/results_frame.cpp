/*
 * Builds the results frame: a top panel with Calculate and Add To Vitalog, and six tabs of labels
 * showing body measures, energy needs and goal calories. Result labels are registered by object
 * name in labels_. ResetResults, apply, labelText and setLabels find them by that name, so every
 * build method runs in the constructor before any of those. Field labels are bound to a table and
 * column and are redrawn from three data sources on their change signals. Calculate computes, and
 * apply fills labels, keeps numbers in Result members and shows Update and Add To Vitalog once
 * results are complete; those buttons pass label texts and kept numbers to the command routines.
 */
#include "tracker/results_frame.h"

#include "common/person_edit.h"
#include "datamodule/datamodule.h"
#include "platform/chart/chart_view.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/inform.h"
#include "platform/ui/formats.h"
#include "platform/ui/guarded.h"
#include "platform/ui/widgets.h"
#include "schema/columns.h"
#include "tracker/body_composition.h"
#include "tracker/results_commands.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <array>

namespace pelmo::tracker {

using ui::Dialogs;

namespace {

// Placeholder texts used as design text by the build methods and put back by ResetResults.
const QString Blank3 = QStringLiteral("___");
const QString Blank4 = QStringLiteral("____");
const QString Zero = QStringLiteral("0");

// Plain caption: it is not registered, so nothing later changes its text.
QLabel* newText(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    return label;
}

// What the frame's field labels show: the field's text in its display format, empty for null.
QString fieldText(const db::Field& f) {
    if (f.isNull()) return {};
    const QString format = f.displayFormat();
    // Without a display format the field's plain text is used, whatever its type.
    if (format.isEmpty()) return f.asString();
    // Only dates, date-times and floats are formatted; other types fall back to their plain text
    // even when a format is set.
    switch (f.type()) {
    case db::FieldType::Date:
        return ui::Formats::date(f.asDate(), format);
    case db::FieldType::DateTime:
        return ui::Formats::dateTime(f.asDateTime(), format);
    case db::FieldType::Float:
        return ui::Formats::number(f.asFloat(), format);
    default:
        return f.asString();
    }
}

} // namespace

ResultsFrame::ResultsFrame(DataModule& dm, QWidget* parent) : QFrame(parent), dm_(dm) {
    setObjectName(QStringLiteral("Frame61"));
    auto* layout = new QVBoxLayout(this);
    // All build methods run here, before any signal is connected, so every name that ResetResults,
    // apply and setLabels look up is registered first.
    QWidget* top = buildTopPanel();
    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("cxPageControl1"));
    pages->addTab(buildBmiTab(), QStringLiteral("BMI"));
    pages->addTab(buildBmrTab(), QStringLiteral("BMR"));
    pages->addTab(buildDailyNeedsTab(), QStringLiteral("Daily calorie needs"));
    pages->addTab(buildBodyFatTab(), QStringLiteral("Body Fat"));
    pages->addTab(buildWaistHipTab(), QStringLiteral("Waist to Hip Ratio"));
    pages->addTab(buildGoalsTab(), QStringLiteral("Goal Calories"));
    layout->addWidget(top);
    layout->addWidget(pages, 1);

    // One guarded refresh serves all twelve connections; any of the four signals on any of the
    // three sources redraws every field label, not just those of that table.
    const auto refresh = pelmo::ui::guarded(this, &ResultsFrame::refreshFieldLabels);
    for (db::DataSource* source : {&dm_.PersonDB_DS, &dm_.Weights_DS, &dm_.Measurements_DS}) {
        connect(source, &db::DataSource::activeChanged, this, refresh);
        connect(source, &db::DataSource::scrolled, this, refresh);
        connect(source, &db::DataSource::dataChanged, this, refresh);
        connect(source, &db::DataSource::recordChanged, this, refresh);
    }
    // Fills the field labels right away, since none of the connected signals may fire before the
    // user moves to another row.
    refreshFieldLabels();
}

// The design text shows until a result arrives; the name is both the object name and the key in
// labels_.
QLabel* ResultsFrame::resultLabel(QWidget* parent, const char* name, const QString& designText) {
    auto* label = new QLabel(designText, parent);
    label->setObjectName(QString::fromLatin1(name));
    labels_.insert(label->objectName(), label);
    return label;
}

// The label starts empty; refreshFieldLabels fills it from the named table's current row.
QLabel* ResultsFrame::fieldLabel(QWidget* parent, const char* name, const char* table, QLatin1String column) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    fieldLabels_.push_back({label, table, column});
    return label;
}

void ResultsFrame::refreshFieldLabels() {
    for (const FieldLabel& f : fieldLabels_) {
        // The table is found by its component name, e.g. "Weights" or "PersonDB".
        db::DataSet& table = dm_.component(QString::fromLatin1(f.table));
        // An inactive or empty table, or a column the table lacks, leaves the label blank instead
        // of reading a field.
        const db::Field* field = table.active() && !table.isEmpty() ? table.findField(f.column) : nullptr;
        f.label->setText(field ? fieldText(*field) : QString());
    }
}

QWidget* ResultsFrame::buildTopPanel() {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* title = newText(panel, QStringLiteral("Results"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    calculateButton = ui::newButton(panel, QStringLiteral("cxButton6"), QStringLiteral("&Calculate"),
                                    QStringLiteral("Click here to see your results."));
    addToVitalogButton =
        ui::newButton(panel, QStringLiteral("cxButton41"), QStringLiteral("Add To Vitalog"),
                      QStringLiteral("Clicking here will add all of your results to the Vitalog table. "));
    // Hidden until apply gets complete results; addToVitalog hides it again after a run that went
    // ahead.
    addToVitalogButton->hide();
    auto* row = new QHBoxLayout(panel);
    row->addWidget(title);
    row->addWidget(calculateButton);
    row->addWidget(addToVitalogButton);
    row->addSpacing(12);
    row->addWidget(newText(panel, QStringLiteral("Weight on:")));
    // Shows the dates of the current weight and measurements rows, the two dates that calculate
    // compares.
    row->addWidget(fieldLabel(panel, "cxDBLabel7", "Weights", col::Date));
    row->addSpacing(8);
    row->addWidget(newText(panel, QStringLiteral("Measurements on:")));
    row->addWidget(fieldLabel(panel, "cxDBLabel8", "Measurements", col::Date));
    row->addStretch();
    // Both buttons go through guarded handlers, as does the refresh in the constructor.
    connect(calculateButton, &QPushButton::clicked, this, pelmo::ui::guarded(this, &ResultsFrame::calculate));
    connect(addToVitalogButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &ResultsFrame::addToVitalog));
    return panel;
}

QWidget* ResultsFrame::buildBmiTab() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->addWidget(newText(page, QStringLiteral("Body Mass Index (BMI):")), 0, 0);
    grid->addWidget(resultLabel(page, "cxLabel3", Blank3), 0, 1);
    int row = 1;
    for (const char* band : {"Below 18.5         Underweight ", "18.5 -24.9           Normal  ",
                             "25 - 29.9             Overweight ", "30 and above     Obese "})
        grid->addWidget(newText(page, QString::fromLatin1(band)), row++, 0, 1, 2);
    grid->setRowStretch(row, 1);

    bmiGauge = new chart::ChartView(page);
    bmiGauge->setObjectName(QStringLiteral("Chart3"));
    bmiGauge->setMinimumSize(180, 180);
    chart::Chart& c = bmiGauge->chart();
    chart::Title title = c.title();
    title.visible = false;
    c.setTitle(title);
    chart::Legend legend = c.legend();
    legend.visible = false;
    c.setLegend(legend);
    c.setFrameVisible(false);
    chart::Series& gauge = c.addSeries(chart::SeriesKind::Gauge, QStringLiteral("Series2"));
    // This is the chart's only series; ResetResults and apply reach it as series 0.
    gauge.setGauge({0, 50, 360, 270, 11, true});
    // Spans row + 1 = 6 rows, from row 0 through the stretch row 5, in column 2.
    grid->addWidget(bmiGauge, 0, 2, row + 1, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

QWidget* ResultsFrame::buildBmrTab() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // Each pair is a caption and a label name; addToVitalog reads these four names as the BMR
    // results.
    const std::pair<const char*, const char*> rows[] = {
        {"Harris-Benedict BMR:", "cxLabel10"},
        {"Mifflin-St Jeor BMR:", "cxLabel12"},
        {"Harris-Benedict Hourly  BMR:", "cxLabel23"},
        {"Mifflin-St Jeor Hourly BMR:", "cxLabel25"},
    };
    int row = 0;
    for (const auto& [caption, name] : rows) {
        grid->addWidget(newText(page, QString::fromLatin1(caption)), row, 0);
        grid->addWidget(resultLabel(page, name, Blank3), row++, 1);
    }
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

QWidget* ResultsFrame::buildDailyNeedsTab() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->addWidget(newText(page, QStringLiteral("METS Method (calories per activity level)")), 0, 0, 1, 2);
    // Label4 holds the METS total that the Vitalog gets as Daily Calories METS; the other six show
    // values per activity level.
    const std::pair<const char*, const char*> mets[] = {
        {"Sleeping", "Label176"},  {"Very Light", "Label183"}, {"Light", "Label195"},
        {"Moderate", "Label217"},  {"Heavy", "Label219"},      {"Very Heavy", "Label221"},
        {"METS Total:", "Label4"},
    };
    int row = 1;
    for (const auto& [caption, name] : mets) {
        grid->addWidget(newText(page, QString::fromLatin1(caption)), row, 0);
        grid->addWidget(resultLabel(page, name, Zero), row++, 1);
    }
    grid->addWidget(newText(page, QStringLiteral("Harris-Benedict Method")), 0, 2, 1, 2);
    // cxLabel18 and cxLabel19 start with caption text but are result labels, so apply can replace
    // their whole text; ResetResults never touches them.
    grid->addWidget(resultLabel(page, "cxLabel18", QStringLiteral("Activity Level:")), 1, 2, 1, 2);
    grid->addWidget(resultLabel(page, "cxLabel20", QStringLiteral("HB Total")), 2, 2, 1, 2);
    grid->addWidget(newText(page, QStringLiteral("Mifflin-St Jeor Method")), 4, 2, 1, 2);
    grid->addWidget(resultLabel(page, "cxLabel19", QStringLiteral("Activity Level:")), 5, 2, 1, 2);
    grid->addWidget(resultLabel(page, "cxLabel21", QStringLiteral("MSJ Total:")), 6, 2, 1, 2);
    // Both names were registered just above, so the lookup finds a label here.
    for (const char* name : {"cxLabel18", "cxLabel19"})
        labels_.value(QString::fromLatin1(name))->setWordWrap(true);
    grid->setColumnMinimumWidth(1, 60);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(row, 1);
    return page;
}

QWidget* ResultsFrame::buildBodyFatTab() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // Method headers take columns 1 to 3, matching the three labels in each row below.
    int column = 1;
    for (const char* method : {"Navy", "Army", "YMCA"})
        grid->addWidget(newText(page, QString::fromLatin1(method)), 0, column++);
    // In each row the three names are for Navy, Army and YMCA, in that order.
    const struct {
        const char* caption;
        std::array<const char*, 3> names;
    } rows[] = {
        {"Body Fat %", {"cxLabel27", "cxLabel30", "cxLabel31"}},
        {"Body Fat", {"cxLabel34", "cxLabel35", "cxLabel36"}},
        {"Lean Body Mass %", {"cxLabel40", "cxLabel41", "cxLabel42"}},
        {"Lean Body Mass", {"cxLabel43", "cxLabel44", "cxLabel45"}},
    };
    int row = 1;
    for (const auto& r : rows) {
        grid->addWidget(newText(page, QString::fromLatin1(r.caption)), row, 0);
        for (int i = 0; i < 3; ++i)
            grid->addWidget(resultLabel(page, r.names[size_t(i)], Blank3), row, i + 1);
        ++row;
    }
    // Spans all four columns; row then points one past it, to the stretch row.
    grid->addWidget(
        newText(page, QStringLiteral("Normal Body Fat percentages for average men: 15-18%,   average "
                                     "women: 22-25%  ")),
        row++, 0, 1, 4);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(4, 1);
    return page;
}

QWidget* ResultsFrame::buildWaistHipTab() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->addWidget(newText(page, QStringLiteral("Waist to Hip Ratio:")), 0, 0);
    grid->addWidget(resultLabel(page, "cxLabel48", Blank4), 0, 1);
    grid->addWidget(
        newText(page, Dialogs::displayText(QStringLiteral(
                          "Healthy Waist to Hip Ratios\r\nA healthy waist hip ratio for women is 0.7 or "
                          "lower. \r\nA healthy ratio for men is 0.9 or lower. \r\nRatios above 0.8 for "
                          "women and 0.95 for men are associated with obesity and \r\nare linked to "
                          "greater risk for health complications and diseases. "))),
        1, 0, 1, 3);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

QWidget* ResultsFrame::buildGoalsTab() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // The two empty heads sit over the "by" text and the goal plan amount, in columns 3 and 4.
    const QStringList heads = {QStringLiteral("Method"),
                               QStringLiteral("Daily need"),
                               QStringLiteral("Goal plan"),
                               {},
                               {},
                               QStringLiteral("Goal calories per day")};
    for (int i = 0; i < heads.size(); ++i)
        grid->addWidget(newText(page, heads[i]), 0, i);
    // Created before the rows table because it stores their pointers; with the page as their
    // shared parent, Qt's auto-exclusive radio buttons allow only one to be checked.
    metsChoice = new QRadioButton(QStringLiteral("Choose me"), page);
    harrisBenedictChoice = new QRadioButton(QStringLiteral("Choose me"), page);
    mifflinStJeorChoice = new QRadioButton(QStringLiteral("Choose me"), page);
    const struct {
        const char* method;
        const char* need;
        const char* plan;
        const char* amount;
        const char* goal;
        QRadioButton* choice;
        const char* choiceName;
    } rows[] = {
        {"METS", "Label7", "cxDBLabel1", "cxDBLabel2", "Label19", metsChoice, "cxRadioButton1"},
        {"Harris-Benedict", "Label11", "cxDBLabel3", "cxDBLabel4", "Label20", harrisBenedictChoice,
         "cxRadioButton2"},
        {"Mifflin-St Jeor", "Label15", "cxDBLabel5", "cxDBLabel6", "Label21", mifflinStJeorChoice,
         "cxRadioButton3"},
    };
    int row = 1;
    for (const auto& r : rows) {
        grid->addWidget(newText(page, QString::fromLatin1(r.method)), row, 0);
        grid->addWidget(resultLabel(page, r.need, Zero), row, 1);
        // Plan and amount come from the person's stored goal plan, not from a result, so every row
        // shows the same two fields.
        grid->addWidget(fieldLabel(page, r.plan, "PersonDB", col::GoalPlan), row, 2);
        grid->addWidget(newText(page, QStringLiteral("by")), row, 3);
        grid->addWidget(fieldLabel(page, r.amount, "PersonDB", col::GoalPlanAmount), row, 4);
        // Label19, Label20 and Label21 hold the goal calories that updateResults sends for the
        // checked method.
        grid->addWidget(resultLabel(page, r.goal, Zero), row, 5);
        r.choice->setObjectName(QString::fromLatin1(r.choiceName));
        grid->addWidget(r.choice, row, 6);
        ++row;
    }
    // METS starts checked, so one method is always chosen.
    metsChoice->setChecked(true);

    auto* current = new QHBoxLayout;
    current->addWidget(newText(page, QStringLiteral("Your Current Calories Goal is: ")));
    current->addWidget(fieldLabel(page, "cxDBLabel9", "PersonDB", col::Calories_kcal));
    current->addWidget(newText(page, QStringLiteral("kcal ")));
    current->addStretch();
    grid->addLayout(current, row++, 0, 1, 7);
    grid->addWidget(resultLabel(page, "cxLabel60", QStringLiteral("Pregnant or Breastfeeding?")), row++, 0, 1,
                    7);
    updateButton = ui::newButton(
        page, QStringLiteral("cxButton1"), QStringLiteral("&Update"),
        QStringLiteral("Clicking here will update the Nutritional Goals with your Goal Calories "
                       "per day. \r\nIt also recalculates your protein, carbs and total fats "
                       "Goal amounts."));
    // Yellow matches the "yellow Update button" that the Add To Vitalog question refers to.
    updateButton->setStyleSheet(QStringLiteral("QPushButton { background-color: yellow; }"));
    updateButton->hide();
    grid->addWidget(updateButton, row++, 0);
    connect(updateButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &ResultsFrame::updateResults));
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(7, 1);
    return page;
}

// Returns empty text when no label is registered under that name.
QString ResultsFrame::labelText(const QString& name) const {
    const QLabel* label = labels_.value(name);
    return label ? label->text() : QString();
}

// Every name must be registered, since the looked-up label is used without a null check.
void ResultsFrame::setLabels(std::initializer_list<const char*> names, const QString& text) {
    for (const char* name : names)
        labels_.value(QString::fromLatin1(name))->setText(text);
}

// Returns the labels to their placeholders and hides both action buttons; the kept Result members
// and cxLabel18 and cxLabel19 are left as they are.
void ResultsFrame::ResetResults() {
    bmiGauge->chart().series(0).clear();
    setLabels({"cxLabel3", "cxLabel10", "cxLabel12", "cxLabel23", "cxLabel25", "cxLabel27", "cxLabel30",
               "cxLabel31", "cxLabel34", "cxLabel35", "cxLabel36", "cxLabel40", "cxLabel41", "cxLabel42",
               "cxLabel43", "cxLabel44", "cxLabel45"},
              Blank3);
    setLabels({"Label176", "Label183", "Label195", "Label217", "Label219", "Label221", "Label4", "cxLabel20",
               "cxLabel21"},
              Zero);
    // The goal and need labels go back to Blank4, although they were built with Zero.
    setLabels({"cxLabel48", "Label7", "Label11", "Label15", "Label19", "Label20", "Label21"}, Blank4);
    // An empty QString clears the pregnancy note.
    setLabels({"cxLabel60"}, {});
    updateButton->hide();
    addToVitalogButton->hide();
}

void ResultsFrame::calculate() {
    // Runs before readBodyInput, so the person row is settled when its values are read.
    common::settlePersonEdit(dm_.PersonDB, common::Settle::ForReport);
    const BodyInput input = readBodyInput(dm_);
    // The question appears only when the weight and measurement dates differ; a no leaves every
    // label as it was.
    if (rowDatesDiffer(input) &&
        !Dialogs::instance().yesNo(QStringLiteral("The Date that the Body Weight was taken on is not the "
                                                  "same date as the date that the Measurements "
                                                  "were taken.\rIf these two dates are far apart, the "
                                                  "results may not be as accurate as they could "
                                                  "be. \rTo have accurate results, take the Body Weight "
                                                  "and Measurements on the same day. \rAlso, if "
                                                  "you add these results to the Vitalog, it will use the "
                                                  "Body Weight date. \r\rDo you still want to "
                                                  "continue anyway?"))) {
        ui::inform(QStringLiteral("Cancelled."));
        return;
    }
    const BodyResults results = calculateBodyComposition(input);
    apply(results);
    // A message from the calculation is shown after the labels are filled.
    if (!results.message.isEmpty()) ui::inform(results.message);
}

void ResultsFrame::apply(const BodyResults& r) {
    // Only labels named in r.labels change, and the others keep their text; every key must be a
    // registered name.
    for (auto it = r.labels.cbegin(); it != r.labels.cend(); ++it)
        labels_.value(it.key())->setText(it.value());
    // Pairs each optional result with the member that keeps it; the reference binding lets the
    // loop write that member directly.
    const std::pair<const std::optional<double>&, double&> values[] = {
        {r.bmi, ResultBMI},           {r.bmrHB, ResultBMRHB},       {r.bmrMSJ, ResultBMRMSJ},
        {r.dailyHB, ResultDailyHB},   {r.dailyMSJ, ResultDailyMSJ}, {r.metsKg, ResultMetsKg},
        {r.fatNavy, ResultFatNavy},   {r.fatArmy, ResultFatArmy},   {r.fatYMCA, ResultFatYMCA},
        {r.waistHip, ResultWaistHip}, {r.goalMETS, ResultGoalMETS}, {r.goalHB, ResultGoalHB},
        {r.goalMSJ, ResultGoalMSJ},
    };
    for (const auto& [result, kept] : values)
        if (result) kept = *result;
    if (r.bmi) {
        chart::Series& gauge = bmiGauge->chart().series(0);
        // Cleared first, so the gauge shows only the new BMI.
        gauge.clear();
        gauge.add(*r.bmi, {}, QColor(0, 255, 0));
        chart::LinePen pen = gauge.linePen();
        pen.width = 2;
        pen.colour = r.gaugeColour;
        gauge.setLinePen(pen);
    }
    // Buttons are only shown here, never hidden, so incomplete results after complete ones leave
    // them visible.
    if (r.complete()) {
        updateButton->show();
        addToVitalogButton->show();
    }
}

void ResultsFrame::updateResults() {
    // When neither METS nor Harris-Benedict is checked, the choice is Mifflin-St Jeor, whose goal
    // is in Label21.
    const char* chosen = metsChoice->isChecked()             ? "Label19"
                         : harrisBenedictChoice->isChecked() ? "Label20"
                                                             : "Label21";
    // The label's shown text is passed, not a kept member, so the stored goal is the figure on
    // screen.
    updateGoalCalories(dm_, labelText(QString::fromLatin1(chosen)));
}

void ResultsFrame::addToVitalog() {
    VitalogResults results;
    // Label texts carry the values shown as text; the four doubles below are the members that
    // apply kept.
    results.bmi = labelText(QStringLiteral("cxLabel3"));
    results.bmrHB = labelText(QStringLiteral("cxLabel10"));
    results.bmrMSJ = labelText(QStringLiteral("cxLabel12"));
    results.bmrHBHourly = labelText(QStringLiteral("cxLabel23"));
    results.bmrMSJHourly = labelText(QStringLiteral("cxLabel25"));
    results.dailyMETS = labelText(QStringLiteral("Label4"));
    results.dailyHB = labelText(QStringLiteral("cxLabel20"));
    results.dailyMSJ = labelText(QStringLiteral("cxLabel21"));
    results.fatNavy = ResultFatNavy;
    results.fatArmy = ResultFatArmy;
    results.fatYMCA = ResultFatYMCA;
    results.waistHip = ResultWaistHip;
    // Hidden whenever the run went past its checks, even when some rows failed; a later Calculate
    // with complete results shows it again.
    if (addResultsToVitalog(dm_, results)) addToVitalogButton->hide();
}

} // namespace pelmo::tracker
