/*
 * Builds the food editor as tabbed pages holding one editor for every field of the "canusda"
 * component except the key, each bound to its column of the data source through a FieldLink. The
 * constructor sorts the fields onto pages, with non-nutrients on "&Basic" and each nutrient on its
 * group's page, and calls addEditor for each one. addEditor picks the editor kind from the column
 * and records it under the column name. That record later serves editor() lookups and the sort by
 * object name. setFoodGroups refills the food group box after construction.
 */
#include "foods/food_editor_pages.h"

#include "platform/grid/field_link.h"
#include "platform/ui/nullable_spin_box.h"
#include "schema/columns.h"
#include "schema/nutrients.h"
#include "schema/schema.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <algorithm>
#include <iterator>

namespace pelmo::foods {

namespace {

using grid::FieldLink;

// A number box without spin buttons that shows a value as stored, without padding zeros.
class NumberEdit : public pelmo::ui::NullableSpinBox {
public:
    explicit NumberEdit(QWidget* parent) : NullableSpinBox(parent) {
        // The C locale keeps the decimal point a '.', which the trailing-zero trimming in
        // textFromValue depends on.
        setLocale(QLocale::c());
        setDecimals(6);
        setRange(-1e9, 1e9);
        setButtonSymbols(QAbstractSpinBox::NoButtons);
        // Keyboard tracking on makes every keystroke change the value, not only leaving the box.
        setKeyboardTracking(true);
    }
    QString textFromValue(double value) const override {
        // A null box shows an empty text rather than 0.
        if (isNull()) return {};
        QString text = QString::number(value, 'f', decimals());
        // Trims only when there is a fraction part. With six decimals, 1.5 prints as "1.500000"
        // and shows as "1.5", and 2 becomes "2.000000" and then "2".
        if (text.contains(u'.')) {
            while (text.endsWith(u'0'))
                text.chop(1);
            if (text.endsWith(u'.')) text.chop(1);
        }
        // A tiny negative value rounds to "-0.000000" and trims to "-0", which is shown as "0".
        return text == QLatin1String("-0") ? QStringLiteral("0") : text;
    }
};

// The identity columns' captions; nutrients show their column names with blanks for underscores.
const std::map<QString, QString>& specialCaptions() {
    static const std::map<QString, QString> captions = {
        {col::Food, "Food Name"},
        {col::Food_Group, "Food Group"},
        {col::Food_Code, "Food Code"},
        {col::Source, "Source"},
        {col::Amount, "Amount"},
        {col::Unit, "Unit"},
        {col::Fat_Total_Lipids_g, "Total Fats g"},
    };
    return captions;
}

// Posting computes these from the row's other values.
struct Derived {
    // The nutrient whose column is read-only; its name is matched against the column in addEditor.
    Nutrient column;
    const char* hint;
};
constexpr Derived DerivedColumns[] = {
    {Nutrient::Atkins_Carbs, "This is a calcuated field based on carbs and dietary fibre"},
    {Nutrient::Glycemic_Load, "This is a calcuated field based on carbs, fibre and the Glycemic Index"},
    {Nutrient::Pot_Renal_Acid_Load,
     "This is a calculated field based on Protein, Phosphours, Calcium, Potassium and Magnesium"},
};

// The macro boxes stand out in the colours of the program's charts.
struct Look {
    Nutrient column;
    const char* style;
    const char* hint;
};
constexpr Look Looks[] = {
    {Nutrient::Protein_g, "background-color: red; color: white; font-weight: bold;", ""},
    {Nutrient::Fat_Total_Lipids_g, "background-color: yellow; color: black; font-weight: bold;", ""},
    {Nutrient::Carbohydrates_g, "background-color: green; color: white; font-weight: bold;", ""},
    {Nutrient::Calories_kcal, "font-weight: bold;", ""},
    {Nutrient::Grams_g, "font-weight: bold;", "You must enter something in here."},
    {Nutrient::Water_g, "background-color: aqua;", ""},
};

// The pages and the nutrient groups they hold; the fatty acids fill two inner pages.
struct PageDesign {
    const char* caption;
    pelmo::NutrientGroup group;
};
constexpr PageDesign Pages[] = {
    {"&Basic", pelmo::NutrientGroup::Basic},         {"&Vitamins", pelmo::NutrientGroup::Vitamins},
    {"&Minerals", pelmo::NutrientGroup::Minerals},   {"&Amino Acids", pelmo::NutrientGroup::AminoAcids},
    {"&Fatty Acids", pelmo::NutrientGroup::FattyAcids}, {"&Other", pelmo::NutrientGroup::Other},
};

// Caption and editor pairs, filled down three columns.
QWidget* pageOf(const std::vector<std::pair<QLabel*, QWidget*>>& rows) {
    auto* inner = new QWidget;
    auto* grid = new QGridLayout(inner);
    constexpr int Columns = 3;
    // Rows per column round up. With 10 pairs, perColumn is 4, so pair 9 lands in row 1 of the
    // third column, with its label in grid column 4 and its editor in grid column 5.
    const int perColumn = int((rows.size() + Columns - 1) / Columns);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = int(i) % perColumn, column = int(i) / perColumn;
        grid->addWidget(rows[i].first, row, column * 2);
        grid->addWidget(rows[i].second, row, column * 2 + 1);
        grid->setColumnStretch(column * 2 + 1, 1);
    }
    // The stretch row below the last filled row keeps the pairs packed at the top. An empty list
    // runs no loop and only stretches row 0.
    grid->setRowStretch(perColumn, 1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inner);
    return scroll;
}

} // namespace

const QStringList& FoodEditorPages::units() {
    static const QStringList list = {"cup", "fl oz", "gram",  "kg",   "lb",  "liter", "mg",
                                     "ml",  "oz",    "pint",  "quart ", "tbsp", "tsp"};
    return list;
}

FoodEditorPages::FoodEditorPages(db::DataSource* source, int foodNameLength, QWidget* parent)
    : QTabWidget(parent), source_(source) {
    setObjectName(QStringLiteral("cxPageControl1"));
    const auto& fields = pelmo::schema::component(QStringLiteral("canusda")).fields;

    // The rows of each page, in the food row's order: the identity on "&Basic", each nutrient on
    // its group's page.
    std::vector<std::vector<std::pair<QLabel*, QWidget*>>> rows(std::size(Pages));
    for (const db::FieldDef& field : fields) {
        // The key column gets no editor.
        if (field.name == col::Key) continue;
        const auto nutrient = pelmo::findNutrient(field.name);
        // The group's numeric value is used as the index into Pages, so the NutrientGroup order
        // must match the Pages order. Fields that are not nutrients go to page 0, "&Basic".
        const size_t page = nutrient ? size_t(pelmo::nutrientInfo(*nutrient).group) : 0;
        addEditor(this, field.name);
        // at() cannot miss here, because addEditor always stores an editor under the column.
        QWidget* editor = editors_.at(field.name);
        const auto special = specialCaptions().find(field.name);
        auto* label = new QLabel(special != specialCaptions().end() ? special->second : field.label);
        label->setObjectName(QStringLiteral("Label_") + field.name);
        label->setBuddy(editor);
        rows[page].emplace_back(label, editor);
    }
    // "&Basic" begins with the food's name, as the user reads a food.
    const QStringList identity = {col::Food,      col::Source, col::Food_Group,
                                  col::Food_Code, col::Amount, col::Unit};
    // The rank comes from the editor's object name, which addEditor set to the column name.
    // Identity fields come first in list order, for example Unit ranks 5. Every other field ranks
    // 6, and the stable sort keeps those in field order.
    std::stable_sort(rows[0].begin(), rows[0].end(), [&identity](const auto& a, const auto& b) {
        const auto rank = [&identity](QWidget* editor) {
            const qsizetype at = identity.indexOf(editor->objectName());
            return at < 0 ? identity.size() : at;
        };
        return rank(a.second) < rank(b.second);
    });
    for (size_t i = 0; i < std::size(Pages); ++i) {
        const QString caption = QString::fromLatin1(Pages[i].caption);
        if (Pages[i].group != pelmo::NutrientGroup::FattyAcids) {
            addTab(pageOf(rows[i]), caption);
            continue;
        }
        // The first part gets the extra row. With 7 fatty acid rows, half is 4, so Part 1 holds 4
        // rows and Part 2 holds 3.
        const size_t half = (rows[i].size() + 1) / 2;
        auto* inner = new QTabWidget;
        inner->setObjectName(QStringLiteral("cxPageControl2"));
        using Rows = std::vector<std::pair<QLabel*, QWidget*>>;
        const auto middle = rows[i].begin() + long(half);
        inner->addTab(pageOf(Rows(rows[i].begin(), middle)), QStringLiteral("Part &1 "));
        inner->addTab(pageOf(Rows(middle, rows[i].end())), QStringLiteral("Part &2"));
        addTab(inner, caption);
    }
    // This requires the fields to include col::Food, because foodName_ is set only when that
    // editor is built.
    foodName_->setMaxLength(foodNameLength);
}

void FoodEditorPages::addEditor(QWidget* page, const QString& column) {
    QWidget* editor = nullptr;
    // A derived column gets a read-only box with its hint and skips every branch below.
    for (const Derived& d : DerivedColumns) {
        if (column != nutrientName(d.column)) continue;
        auto* edit = new QLineEdit(page);
        edit->setReadOnly(true);
        edit->setToolTip(QString::fromLatin1(d.hint));
        FieldLink::bind(edit, source_, column);
        editor = edit;
    }
    if (editor) {
    } else if (column == col::Food || column == col::Source) {
        auto* edit = new QLineEdit(page);
        FieldLink::bind(edit, source_, column);
        if (column == col::Food) foodName_ = edit;
        editor = edit;
    } else if (column == col::Food_Code) {
        auto* edit = new QLineEdit(page);
        // A whole number: only digits, never more than the column holds.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edit));
        FieldLink::bind(edit, source_, column);
        editor = edit;
    } else if (column == col::Food_Group || column == col::Unit) {
        auto* combo = new QComboBox(page);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // What is typed stays as typed: a new group is not completed into an existing one.
        combo->setCompleter(nullptr);
        if (column == col::Unit) {
            combo->addItems(units());
            FieldLink::bind(combo, source_, column);
        } else {
            foodGroup_ = combo;
            foodGroupLink_ = FieldLink::bind(combo, source_, column);
        }
        editor = combo;
    } else if (column == col::Amount) {
        auto* box = new NumberEdit(page);
        // This turns back on the arrows that NumberEdit switches off, only for the amount box.
        box->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        box->setSingleStep(0.1); // Page Up and Down step ten times that: 1.0
        box->setAccelerated(true);
        FieldLink::bind(box, source_, column);
        editor = box;
    } else {
        auto* box = new NumberEdit(page);
        // The style is scoped to QAbstractSpinBox, so the box's own parts take the colours.
        // Columns not in Looks keep the default look.
        for (const Look& look : Looks) {
            if (column != nutrientName(look.column)) continue;
            box->setStyleSheet(QStringLiteral("QAbstractSpinBox { %1 }").arg(QLatin1String(look.style)));
            if (*look.hint) box->setToolTip(QString::fromLatin1(look.hint));
        }
        FieldLink::bind(box, source_, column);
        editor = box;
    }
    // The object name is the column name, which the identity sort and tests rely on.
    editor->setObjectName(column);
    editors_[column] = editor;
    columns_ << column;
}

QWidget* FoodEditorPages::editor(const QString& column) const {
    const auto it = editors_.find(column);
    // Unlike the at() in the constructor, an unknown column gives nullptr instead of throwing.
    return it == editors_.end() ? nullptr : it->second;
}

// This requires the Food_Group field to have been built, since foodGroup_ is set only in
// addEditor.
void FoodEditorPages::setFoodGroups(const QStringList& groups) {
    QStringList sorted = groups;
    // Empty group names are dropped before sorting.
    sorted.removeAll(QString());
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    foodGroup_->clear();
    foodGroup_->addItems(sorted);
    // The link is refreshed after the items are replaced, because clear() and addItems() rewrite
    // the bound box.
    foodGroupLink_->refresh();
}

} // namespace pelmo::foods
