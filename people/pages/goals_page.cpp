/*
 * Builds the People window's goals tab from the columns of the PersonDB table. goalPages sorts
 * each nutrient column onto a page. The constructor makes one tab per page, with the two fatty
 * acid pages inside a tab of their own. Each page binds one editor per column to PersonDB_DS
 * through FieldLink and records it in editors_. The basic page adds macro editors whose edits
 * recompute the calorie goal, plus the water label and two macro pies that are redrawn from the
 * data source's signals. The header buttons open the DRI planner for picking or, after settling
 * the pending edit and checking for a calorie goal, the ratio selector.
 */
#include "people/pages/goals_page.h"

#include "common/person_edit.h"
#include "datamodule/datamodule.h"
#include "datamodule/macro_charts.h"
#include "people/dri_planner.h"
#include "people/goal_ops.h"
#include "people/ratio_selector.h"
#include "platform/chart/chart_view.h"
#include "platform/grid/field_link.h"
#include "platform/ui/guarded.h"
#include "platform/ui/nullable_spin_box.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace pelmo::people {

using grid::FieldLink;
using ui::newLabel;

namespace {

// The editors of a page run down in columns of this many rows.
constexpr int RowsPerColumn = 10;

// Each underscore in the column's name becomes a space, giving the caption shown beside its
// editor.
QString inWords(Nutrient column) {
    return nutrientName(column).replace(QLatin1Char('_'), QLatin1Char(' '));
}

// Where a column stands on its page: the block's order, except that the calorie goal leads the basic
// page and the Atkins carbohydrates follow the campesterol.
double placeOnPage(Nutrient column) {
    // The half steps place these two columns between their neighbours without renumbering the
    // block. For example, the calorie goal sorts just before Protein_g, ahead of every other basic
    // column.
    if (column == Nutrient::Calories_kcal) return int(Nutrient::Protein_g) - 0.5;
    if (column == Nutrient::Atkins_Carbs) return int(Nutrient::Campesterol_mg) + 0.5;
    return int(column);
}

// A page that scrolls rather than cut its editors off in a small window.
QScrollArea* scrolling(QWidget* content) {
    auto* area = new QScrollArea;
    // Resizable, so the content widens with the window and only scrolls once it no longer fits.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    return area;
}

} // namespace

// Page indexes below follow the order of this vector, so a new page or a reordering must change
// both the vector and the switch together.
std::vector<GoalPage> goalPages(const QStringList& personFields) {
    std::vector<GoalPage> pages{
        {"GoalsBasic", "&Basic", {}},
        {"GoalsVitamins", "&Vitamins", {}},
        // "&Manage DRI's" and "Personal In&fo" keep their letters; these pages take others.
        {"GoalsMinerals", "Minera&ls", {}},
        {"GoalsAminoAcids", "Amino Acids", {}},
        {"GoalsFattyAcids1", "Part &1", {}},
        {"GoalsFattyAcids2", "Part &2", {}},
        {"GoalsOther", "&Other", {}},
    };
    for (const QString& field : personFields) {
        const std::optional<Nutrient> column = findNutrient(field);
        // Fields that are not nutrients, and the Grams_g column, get no editor on any page.
        if (!column || *column == Nutrient::Grams_g) continue;
        // The page starts at 0, the basic page, so a group the switch does not name lands there.
        size_t page = 0;
        switch (nutrientInfo(*column).group) {
        case NutrientGroup::Basic: page = 0; break;
        case NutrientGroup::Vitamins: page = 1; break;
        case NutrientGroup::Minerals: page = 2; break;
        case NutrientGroup::AminoAcids: page = 3; break;
        // The fatty acids split at F18D2CN6_g: columns before it go to Part 1, and that column and
        // the ones after it go to Part 2.
        case NutrientGroup::FattyAcids: page = *column < Nutrient::F18D2CN6_g ? 4 : 5; break;
        case NutrientGroup::Other: page = 6; break;
        }
        pages[page].columns.push_back(*column);
    }
    // Stable, so columns with equal places keep the order of the person's fields.
    for (GoalPage& page : pages)
        std::stable_sort(page.columns.begin(), page.columns.end(),
                         [](Nutrient a, Nutrient b) { return placeOnPage(a) < placeOnPage(b); });
    return pages;
}

GoalsPage::GoalsPage(DataModule& dm, QWidget* parent) : QWidget(parent), dm_(dm) {
    setObjectName(QStringLiteral("GoalsPage"));

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("GoalsHeader"));
    QLabel* title = newLabel(header, QStringLiteral("GoalsTitle"), QStringLiteral("Goals for one day"));
    QLabel* name = newLabel(header, QStringLiteral("DBText5"));
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    name->setFont(bold);
    FieldLink::bind(name, &dm_.PersonDB_DS, col::Person);
    driDefaultsButton =
        ui::newButton(header, QStringLiteral("cxButton16"), QStringLiteral("&Pick DRI Defaults"));
    ratioButton = ui::newButton(header, QStringLiteral("cxButton17"), QStringLiteral("Pick Ra&tio"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(title);
    headerRow->addSpacing(12);
    headerRow->addWidget(name, 1);
    headerRow->addWidget(driDefaultsButton);
    headerRow->addWidget(ratioButton);
    connect(driDefaultsButton, &QPushButton::clicked, this, ui::guarded(this, &GoalsPage::pickDRIDefaults));
    connect(ratioButton, &QPushButton::clicked, this, ui::guarded(this, &GoalsPage::pickRatio));

    goalTabs = new QTabWidget(this);
    goalTabs->setObjectName(QStringLiteral("cxPageControl3"));
    fattyAcidTabs = new QTabWidget;
    fattyAcidTabs->setObjectName(QStringLiteral("cxPageControl4"));
    QStringList fields;
    // The table's field names in table order; goalPages decides which become editors.
    for (int i = 0; i < dm_.PersonDB.fieldCount(); ++i)
        fields << dm_.PersonDB.field(i).name();
    for (const GoalPage& page : goalPages(fields)) {
        const QString caption = QString::fromLatin1(page.caption);
        // The basic page is built first, because it is first in goalPages. buildBasicPage depends
        // on this, since editors_ holds only its own macros when it looks for the remaining
        // columns.
        QWidget* content = QLatin1String(page.name) == QLatin1String("GoalsBasic") ? buildBasicPage(page.columns)
                                                                                : buildEditorPage(page.columns);
        content->setObjectName(QString::fromLatin1(page.name));
        QScrollArea* sheet = scrolling(content);
        sheet->setObjectName(QString::fromLatin1(page.name) + QStringLiteral("Sheet"));
        // The "Fatty Acids" tab is added to goalTabs when the first fatty acid page arrives, so it
        // takes that page's place among the tabs, and both parts go inside it.
        if (QLatin1String(page.name).startsWith(QLatin1String("GoalsFattyAcids"))) {
            if (fattyAcidTabs->count() == 0) goalTabs->addTab(fattyAcidTabs, QStringLiteral("Fatty A&cids"));
            fattyAcidTabs->addTab(sheet, caption);
        } else {
            goalTabs->addTab(sheet, caption);
        }
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(goalTabs, 1);

    // The pies follow every change of the macro goals, whoever makes it.
    db::DataSource* person = &dm_.PersonDB_DS;
    const auto pies = ui::guarded(this, &GoalsPage::drawPies);
    for (auto signal : {&db::DataSource::scrolled, &db::DataSource::dataChanged, &db::DataSource::stateChanged})
        connect(person, signal, this, pies);
    // activeChanged has a different signature from the three above, so it is connected on its own.
    connect(person, &db::DataSource::activeChanged, this, pies);
    connect(person, &db::DataSource::recordChanged, this, [pies](db::Field* field) {
        // A null field means the whole record changed. Otherwise only the three macro fields
        // trigger a redraw, and their names are compared without regard to case.
        if (!field || field->name().compare(col::Protein_g, Qt::CaseInsensitive) == 0 ||
            field->name().compare(col::Carbohydrates_g, Qt::CaseInsensitive) == 0 ||
            field->name().compare(col::Fat_Total_Lipids_g, Qt::CaseInsensitive) == 0)
            pies();
    });
}

GoalsPage::~GoalsPage() {
    // The pies go before this object does: the person's last notices must not reach them.
    disconnect(&dm_.PersonDB_DS, nullptr, this, nullptr);
}

// The water column gets its own object name, which other code can look up. Each editor is recorded
// in editors_, which is how editor() and the basic page's remaining-columns filter find it.
QWidget* GoalsPage::numberEditor(QWidget* parent, Nutrient column) {
    auto* box = new ui::NullableSpinBox(parent);
    box->setObjectName(column == Nutrient::Water_g ? QStringLiteral("cxDBCalcEdit19") : nutrientName(column));
    box->setDecimals(3);
    box->setRange(-999999.999, 999999.999);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setFixedWidth(95);
    FieldLink::bind(box, &dm_.PersonDB_DS, nutrientName(column));
    editors_[column] = box;
    return box;
}

QWidget* GoalsPage::buildBasicPage(const std::vector<Nutrient>& columns) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    // The calorie goal and the macros, each macro's text beside its spin buttons.
    const struct {
        Nutrient column;
        const char* text;
        const char* spin;
    } macros[] = {
        {Nutrient::Calories_kcal, "cxDBTextEdit18", nullptr},
        {Nutrient::Protein_g, "cxDBTextEdit19", "cxDBSpinEdit1"},
        {Nutrient::Carbohydrates_g, "cxDBTextEdit20", "cxDBSpinEdit2"},
        {Nutrient::Fat_Total_Lipids_g, "cxDBTextEdit21", "cxDBSpinEdit3"},
    };
    // Goals of at most nine digits and six decimals, so that every keystroke is a number.
    auto* number = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("(\\d{0,9}(\\.\\d{0,6})?)?")), page);
    int row = 0;
    for (const auto& m : macros) {
        // A macro the person table lacks gets no row, and the rows below move up.
        if (std::find(columns.begin(), columns.end(), m.column) == columns.end()) continue;
        auto* text = new QLineEdit(page);
        text->setObjectName(QString::fromLatin1(m.text));
        text->setValidator(number);
        text->setFixedWidth(95);
        FieldLink* link = FieldLink::bind(text, &dm_.PersonDB_DS, nutrientName(m.column));
        editors_[m.column] = text;
        grid->addWidget(new QLabel(inWords(m.column), page), row, 0);
        grid->addWidget(text, row, 1);
        if (m.spin) {
            // Bound to the same field as the text beside it, so the two show the same goal. Its
            // range stops negative values, and it takes whole grams only.
            auto* spin = new ui::NullableSpinBox(page);
            spin->setObjectName(QString::fromLatin1(m.spin));
            spin->setDecimals(0);
            spin->setRange(0, 999999);
            spin->findChild<QLineEdit*>()->setReadOnly(true); // stepped, never typed
            spin->setFixedWidth(80);
            FieldLink* spinLink = FieldLink::bind(spin, &dm_.PersonDB_DS, nutrientName(m.column));
            grid->addWidget(spin, row, 2);
            // A macro the user changes gives the calorie goal its energy.
            for (FieldLink* l : {link, spinLink})
                connect(l, &FieldLink::edited, this, ui::guarded([this] { setCaloriesFromMacros(dm_.PersonDB); }));
        }
        ++row;
    }
    // The other basic goals run down two columns, the water last with its label below.
    std::vector<Nutrient> others;
    // The columns still without an editor, which are the basic columns other than the macros built
    // above.
    for (Nutrient column : columns)
        if (!editors_.count(column)) others.push_back(column);
    // The left column takes the larger half. For example, with 5 other columns after 4 macro rows,
    // firstRows is 3. Columns 0 to 2 sit at rows 4 to 6 in grid columns 0 and 1. Columns 3 and 4
    // sit at rows 0 and 1 in grid columns 3 and 4, beside the macros.
    const int firstRows = int(others.size() + 1) / 2;
    for (int i = 0; i < int(others.size()); ++i) {
        const bool right = i >= firstRows;
        const int r = right ? i - firstRows : row + i;
        grid->addWidget(new QLabel(inWords(others[size_t(i)]), page), r, right ? 3 : 0);
        grid->addWidget(numberEditor(page, others[size_t(i)]), r, right ? 4 : 1);
    }
    grid->setColumnMinimumWidth(2, 80);
    grid->setColumnStretch(5, 1);
    // Set only when the water editor exists and is a NullableSpinBox. Otherwise waterEdit stays
    // null, and showWater clears the label.
    if (waterEdit = qobject_cast<ui::NullableSpinBox*>(editor(Nutrient::Water_g)); waterEdit)
        connect(waterEdit, &ui::NullableSpinBox::numberChanged, this, &GoalsPage::showWater);
    // Created even without a water editor, so showWater always has a label once the basic page is
    // built.
    waterLabel = newLabel(page, QStringLiteral("Label50"));
    waterLabel->setWordWrap(true);

    auto pie = [page](const char* name, const QString& title) {
        auto* view = new chart::ChartView(page);
        view->setObjectName(QString::fromLatin1(name));
        setUpMacroPie(view->chart(), title);
        view->setMinimumSize(190, 170);
        return view;
    };
    gramsPie = pie("Chart2", QStringLiteral("Ratio in Grams"));
    caloriesPie = pie("Chart1", QStringLiteral("Ratio in Calories"));
    auto* pies = new QVBoxLayout;
    pies->addWidget(gramsPie, 1);
    pies->addWidget(caloriesPie, 1);

    auto* editors = new QVBoxLayout;
    editors->addLayout(grid);
    editors->addWidget(waterLabel);
    editors->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(editors, 1);
    layout->addLayout(pies);
    return page;
}

// Columns run down blocks of RowsPerColumn rows, three grid columns per block: label, editor and a
// spacer. For example, column 23 is in block 2, row 3, with its label in grid column 6, its editor
// in 7, and grid column 5 held at 12 pixels as the gap.
QWidget* GoalsPage::buildEditorPage(const std::vector<Nutrient>& columns) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(6);
    for (int i = 0; i < int(columns.size()); ++i) {
        const int block = i / RowsPerColumn;
        grid->addWidget(new QLabel(inWords(columns[size_t(i)]), page), i % RowsPerColumn, block * 3);
        grid->addWidget(numberEditor(page, columns[size_t(i)]), i % RowsPerColumn, block * 3 + 1);
        if (block > 0) grid->setColumnMinimumWidth(block * 3 - 1, 12);
    }
    // The stretch row and the stretch column past the last used one push the editors to the top
    // left.
    grid->setRowStretch(RowsPerColumn, 1);
    grid->setColumnStretch(grid->columnCount(), 1);
    return page;
}

QWidget* GoalsPage::editor(Nutrient column) const {
    const auto it = editors_.find(column);
    return it == editors_.end() ? nullptr : it->second;
}

void GoalsPage::windowShown() {
    drawPies();
    showWater();
}

void GoalsPage::addStoredProperties(ui::WindowState& state) {
    // The stored value is the current page's object name under "<control name>.ActivePage". On
    // restore, a name that no page carries leaves the current page as it is.
    for (QTabWidget* pages : {goalTabs, fattyAcidTabs})
        state.addString(
            pages->objectName() + QStringLiteral(".ActivePage"),
            [pages] { return pages->currentWidget()->objectName(); },
            [pages](const QString& name) {
                for (int i = 0; i < pages->count(); ++i)
                    if (pages->widget(i)->objectName() == name) pages->setCurrentIndex(i);
            });
}

void GoalsPage::drawPies() {
    chart::Series& grams = gramsPie->chart().series(0);
    chart::Series& calories = caloriesPie->chart().series(0);
    // Both series are cleared first, so every early return below leaves the pies empty rather than
    // stale.
    grams.clear();
    calories.clear();
    db::DataSet& person = dm_.PersonDB;
    // An empty table still draws while a new row is being edited.
    if (!person.active() || (person.isEmpty() && !person.editing())) return;
    const db::Field& p = person.fieldByName(col::Protein_g);
    const db::Field& c = person.fieldByName(col::Carbohydrates_g);
    const db::Field& f = person.fieldByName(col::Fat_Total_Lipids_g);
    // A null macro, or macros that add up to zero, draws nothing.
    if (p.isNull() || c.isNull() || f.isNull() || p.asFloat() + c.asFloat() + f.asFloat() == 0) return;
    const Macros macros{p.asFloat(), c.asFloat(), f.asFloat()};
    const MacroLabels labels{QStringLiteral("Protein g"), QStringLiteral("Carbohydrates g"),
                             QStringLiteral("Fats Total g")};
    drawMacros(grams, macros, MacroUnit::Grams, labels);
    drawMacros(calories, macros, MacroUnit::Kilocalories, labels);
}

void GoalsPage::showWater() {
    // There is no label to update until the basic page has been built.
    if (!waterLabel) return;
    waterLabel->setText(waterEdit ? waterText(waterEdit->number()) : QString());
}

void GoalsPage::pickDRIDefaults() {
    // Without ageLabels set, the planner gets empty age texts. No pending person edit is settled
    // here.
    PickDRIDefaults(window(), dm_, ageLabels ? ageLabels() : AgeLabels{});
}

void GoalsPage::pickRatio() {
    db::DataSet& person = dm_.PersonDB;
    // The pending edit is settled first, so the calorie check and the selector read the row's
    // current values. A refusal at either step stops the command before the dialog opens.
    if (!pelmo::common::settlePersonEdit(person, pelmo::common::Settle::BeforeGoalCommand)) return;
    if (!hasCalorieGoal(person)) return;
    RatioSelectorDialog selector(person, this);
    selector.exec();
}

} // namespace pelmo::people
