/*
 * Builds the production report templates in code and hands them out as ProductionTemplate values
 * whose json() the explorer tables store. Each template function creates a Maker, which gives
 * every component a unique name and, in finish, wraps the body in a title band and a page footer.
 * Shared builders compose the bodies: list makes a captioned column list, addSections lays
 * nutrients out as label and value grids, and perPerson nests a body as a sub-report under each
 * person. Components refer to pipelines by name and to each other by component name in
 * expressions. Sizes are in millimetres and fonts in points.
 */
#include "report_templates.h"
#include "platform/report/expression.h"
#include "platform/report/template.h"
#include "schema/nutrients.h"
#include "schema/schema.h"
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <stdexcept>

namespace pelmo::mkdata {

namespace {

using namespace report;

// Display pictures: a positive section, then after the semicolon a section for negatives; Numbers
// shows two decimals and Wholes none.
const QString Numbers = QStringLiteral("#,0.00;-#,0.00");
const QString Wholes = QStringLiteral("#,0;-#,0");
const QString Dates = QStringLiteral("yyyy-mmm-dd");
const QString Days = QStringLiteral("ddd, yyyy-mmm-dd");
const QString Times = QStringLiteral("h:mm ampm");
// A letter sheet within the default margins of 10 mm, in portrait and in landscape.
constexpr double PageWidth = 215.9 - 20;
// The two widths come to 195.9 for portrait and 259.4 for landscape; every x and width below stays
// within one of them.
constexpr double LandscapeWidth = 279.4 - 20;
constexpr double BodyFont = 8;

// Only size and weight are set; everything else keeps FontDef's defaults.
FontDef font(double size, bool bold = false) {
    FontDef f;
    f.size = size;
    f.bold = bold;
    return f;
}

// A stretching band grows with wrapped components that stretch themselves.
Band band(BandKind kind, double height, std::vector<Component> components, bool stretch = false) {
    Band b;
    b.kind = kind;
    b.height = height;
    b.stretch = stretch;
    b.components = std::move(components);
    return b;
}

// `group` picks an entry of the body's groups by position: 0 is the group that list adds, and 1 is
// one that a caller adds after it.
Band groupBand(BandKind kind, int group, double height, std::vector<Component> components) {
    Band b = band(kind, height, std::move(components));
    b.group = group;
    return b;
}

// Turns a column name into a caption, for example "Vit_C_mg" into "Vit C mg".
QString spaced(QString name) {
    return name.replace(QLatin1Char('_'), QLatin1Char(' '));
}

// A column of a list: a field (or an expression) under its caption.
struct Column {
    // Wrapped prints through a stretching memo; Number and Whole are right-aligned numbers that
    // differ only in their picture.
    enum Kind { Text, Wrapped, Number, Whole, Date, Time };
    Column(QString f, QString c, double w, Kind k = Text, QString e = {})
        : field(std::move(f)), caption(std::move(c)), width(w), kind(k), expression(std::move(e)) {}
    QString field;
    QString caption;
    // Includes a 1.5 gap on the right; the cell and the caption are that much narrower.
    double width;
    Kind kind = Text;
    QString expression; // a Number computed from the row, in place of a field
    QString picture;    // in place of the kind's own

    bool isNumber() const { return kind == Number || kind == Whole; }
    // An explicit picture wins. Text and Wrapped give an empty result, which leaves the
    // component's own picture in place.
    QString shownAs() const {
        if (!picture.isEmpty()) return picture;
        switch (kind) {
        case Number: return Numbers;
        case Whole: return Wholes;
        case Date: return Dates;
        case Time: return Times;
        default: return {};
        }
    }
};

// Takes the column by value so that it can be used inside a column list initialiser.
Column withPicture(Column column, QString picture) {
    column.picture = std::move(picture);
    return column;
}

// Where a list's column of that field begins; its cells are 1.5 narrower than its width.
const Column& columnOf(const std::vector<Column>& columns, const QString& field, double* left) {
    *left = 0;
    // Sums the widths of the columns before the match. For Date 25, Time 20 and Reading 22, asking
    // for "Reading" gives left 45.
    for (const Column& c : columns) {
        if (c.field == field) return c;
        *left += c.width;
    }
    // Columns are fixed in this code, so an unknown field is a mistake in the template code itself
    // and stops the build of templates.
    throw std::logic_error("no column " + field.toStdString());
}

// The components of one template, each with a name of its own.
class Maker {
public:
    // The orientation chooses both the page setting written by finish and the width used by line
    // and by the builders.
    Maker(QString name, QString title, Orientation orientation = Orientation::Portrait)
        : name_(std::move(name)), title_(std::move(title)), orientation_(orientation),
          width_(orientation == Orientation::Landscape ? LandscapeWidth : PageWidth) {}

    // The width between the margins.
    double width() const { return width_; }

    // One counter serves every kind of component and groupName, so the names are unique within a
    // template: the first label is "Label1", and a text after it is "Text2". Expressions such as a
    // difference or an average use these names, so they must not repeat.
    Component component(ComponentKind kind, const QString& stem, const QRectF& rect, const FontDef& f) {
        Component c(kind, stem + QString::number(++count_));
        c.rect = rect;
        c.font = f;
        return c;
    }
    Component label(const QString& text, const QRectF& rect, const FontDef& f = font(BodyFont),
                    HAlign align = HAlign::Left) {
        Component c = component(ComponentKind::Label, QStringLiteral("Label"), rect, f);
        c.text = text;
        c.hAlign = align;
        return c;
    }
    // A column caption, wrapping onto a second line where it is long.
    Component caption(const QString& text, const QRectF& rect, HAlign align) {
        // Bottom-aligned in its 7 mm cell, so that one-line captions sit on the same base line as
        // captions that wrap onto two lines.
        Component c = component(ComponentKind::Memo, QStringLiteral("Caption"), rect, font(7.5, true));
        c.text = text;
        c.wordWrap = true;
        c.hAlign = align;
        c.vAlign = VAlign::Bottom;
        return c;
    }
    Component text(const QString& pipeline, const QString& field, const QRectF& rect,
                   const FontDef& f = font(BodyFont)) {
        Component c = component(ComponentKind::DataText, QStringLiteral("Text"), rect, f);
        c.pipeline = pipeline;
        c.field = field;
        return c;
    }
    // A text that may be long: it wraps and its band grows with it.
    Component wrapped(const QString& pipeline, const QString& field, const QRectF& rect,
                      const FontDef& f = font(BodyFont)) {
        // Wrapping together with stretching lets the band grow, provided the band itself
        // stretches.
        Component c = component(ComponentKind::DataMemo, QStringLiteral("Memo"), rect, f);
        c.pipeline = pipeline;
        c.field = field;
        c.wordWrap = true;
        c.stretch = true;
        return c;
    }
    // Built through text, so its name stem is "Text"; it differs only in its picture and its right
    // alignment.
    Component number(const QString& pipeline, const QString& field, const QRectF& rect,
                     const FontDef& f = font(BodyFont)) {
        Component c = text(pipeline, field, rect, f);
        c.picture = Numbers;
        c.hAlign = HAlign::Right;
        return c;
    }
    // The expression may name pipeline fields or other components, such as "Total5 -
    // Person2_DB.Protein_g".
    Component computed(const QString& expression, const QRectF& rect, const FontDef& f = font(BodyFont)) {
        Component c = component(ComponentKind::Variable, QStringLiteral("Value"), rect, f);
        c.expression = expression;
        c.picture = Numbers;
        c.hAlign = HAlign::Right;
        return c;
    }
    // A count always shows whole numbers. An empty resetGroup lets the value run over the whole
    // body; a group name restarts it at each break of that group.
    Component calc(CalcKind kind, const QString& pipeline, const QString& field, const QRectF& rect,
                   const QString& resetGroup = {}) {
        Component c = component(ComponentKind::CalcField, QStringLiteral("Total"), rect, font(BodyFont, true));
        c.calc = kind;
        c.pipeline = pipeline;
        c.field = field;
        c.resetGroup = resetGroup;
        c.picture = kind == CalcKind::Count ? QStringLiteral("#,0") : Numbers;
        c.hAlign = HAlign::Right;
        return c;
    }
    // Across the page unless a width is given.
    Component line(double y, double left = 0, double width = -1) {
        // A negative width stands for the full page width of this Maker.
        Component c = component(ComponentKind::Line, QStringLiteral("Line"),
                                QRectF(left, y, width < 0 ? width_ : width, 0.5), {});
        c.penWidth = 0.2;
        return c;
    }
    Component subReport(ReportBody body, const QRectF& rect) {
        // The sub-report's body moves into the component, so a body cannot be shared between two
        // sub-reports.
        Component c = component(ComponentKind::SubReport, QStringLiteral("SubReport"), rect, {});
        c.subReport = std::make_unique<ReportBody>(std::move(body));
        return c;
    }
    Component chart(const QRectF& rect) {
        return component(ComponentKind::Chart, QStringLiteral("Chart"), rect, font(7));
    }
    // Draws from the same counter as the components, so a group name never equals a component
    // name.
    QString groupName() { return QStringLiteral("Group") + QString::number(++count_); }

    // The report: its title band ("Corvanne", the title, the print date) and a page footer with
    // the page number on every page.
    ProductionTemplate finish(ReportBody body, std::vector<SqlDataSetDef> sql = {}) {
        // The title band is 17 high: the brand and the print date on top, the title at 8, and a
        // rule at 15.
        Band title = band(BandKind::Title, 17,
                          {label(QStringLiteral("Corvanne"), {0, 0, 80, 7}, font(14, true)),
                           systemVariable(SystemVariableKind::PrintDate, {width_ - 70, 1, 70, 5}),
                           label(title_, {0, 8, width_, 6}, font(12, true)), line(15)});
        Band footer = band(BandKind::PageFooter, 7,
                           {line(0.5), label(QStringLiteral("Corvanne - ") + title_, {0, 1.5, 140, 4}, font(7)),
                            systemVariable(SystemVariableKind::PageNOfM, {width_ - 50, 1.5, 50, 4})});
        // The title goes before every band of the body, and the footer after them.
        body.bands.insert(body.bands.begin(), std::move(title));
        body.bands.push_back(std::move(footer));
        ProductionTemplate t;
        t.name = name_;
        t.def.name = name_;
        t.def.page.orientation = orientation_;
        // Empty except for templates that read their own SQL statement, which pass it here so that
        // its name works as a pipeline.
        t.def.sqlDataSets = std::move(sql);
        t.def.body = std::move(body);
        return t;
    }

    // A list's rows: the captions in a header that comes again on each page the list goes on to,
    // after `heading` (a group's own value) where there is one.
    ReportBody list(const QString& pipeline, const std::vector<Column>& columns, const QString& groupOn = {},
                    std::vector<Component> heading = {}, double headingHeight = 0) {
        // Yields a body with one group whose header holds the captions; callers may add groups,
        // footers and summaries after it.
        ReportBody body;
        body.pipeline = pipeline;
        Group group;
        group.name = groupName();
        // A constant breaks never: the header is the list's captions, again on every page.
        group.breakOn = groupOn.isEmpty() ? QStringLiteral("1") : pipeline + u'.' + spelledName(groupOn);
        group.reprintHeader = true;
        body.groups.push_back(group);
        std::vector<Component> captions = std::move(heading);
        std::vector<Component> row;
        // Columns are placed left to right. For example, macroColumns(74) puts Amount at 74 and
        // Unit at 91, each cell 1.5 narrower than its column.
        double x = 0;
        for (const Column& col : columns) {
            const bool number = col.isNumber();
            const QRectF cell(x, 0, col.width - 1.5, 4);
            captions.push_back(caption(col.caption, {x, headingHeight, col.width - 1.5, 7},
                                       number ? HAlign::Right : HAlign::Left));
            // The choice goes in this order: an expression, then a number, then a wrapped text,
            // then plain text.
            if (!col.expression.isEmpty()) row.push_back(computed(col.expression, cell));
            else if (number) row.push_back(number_(pipeline, col.field, cell));
            else if (col.kind == Column::Wrapped) row.push_back(wrapped(pipeline, col.field, cell));
            else row.push_back(text(pipeline, col.field, cell));
            // Gives dates and times their picture and lets a column override the numeric one.
            if (!col.shownAs().isEmpty()) row.back().picture = col.shownAs();
            x += col.width;
        }
        // The rule ends under the last cell: for macroColumns(74) the columns total 195, so the
        // rule is 193.5 long.
        captions.push_back(line(headingHeight + 7.5, 0, x - 1.5));
        // The header sits below the heading and is 8.5 taller, enough for the 7 mm captions and
        // the rule at 7.5.
        body.bands.push_back(groupBand(BandKind::GroupHeader, 0, headingHeight + 8.5, std::move(captions)));
        // A stretching detail band, so that wrapped cells can push the next row down.
        body.bands.push_back(band(BandKind::Detail, 4.5, std::move(row), true));
        return body;
    }

private:
    // Inside list, a local bool named `number` hides the member function number, so list calls it
    // through this wrapper.
    Component number_(const QString& pipeline, const QString& field, const QRectF& rect) {
        return number(pipeline, field, rect);
    }
    // Used only by finish for the print date and the page count.
    Component systemVariable(SystemVariableKind kind, const QRectF& rect) {
        Component c = component(ComponentKind::SystemVariable, QStringLiteral("System"), rect, font(8));
        c.systemVariable = kind;
        c.hAlign = HAlign::Right;
        return c;
    }

    QString name_, title_;
    Orientation orientation_;
    double width_;
    // Shared by component and groupName; never reset, so a Maker belongs to one template.
    int count_ = 0;
};

// ---- Nutrient sections: the nutrients of one row as label and value pairs, by nutrient group ----

QString groupCaption(NutrientGroup group) {
    switch (group) {
    case NutrientGroup::Basic: return QStringLiteral("Basic");
    case NutrientGroup::Vitamins: return QStringLiteral("Vitamins");
    case NutrientGroup::Minerals: return QStringLiteral("Minerals");
    case NutrientGroup::AminoAcids: return QStringLiteral("Amino acids");
    case NutrientGroup::FattyAcids: return QStringLiteral("Fatty acids");
    case NutrientGroup::Other: return QStringLiteral("Other");
    }
    // Reached only for a value outside the listed enumerators, which then gets no caption.
    return {};
}

// In nutrientBlock's order, which addSections relies on to keep each group's nutrients together.
std::vector<Nutrient> allNutrients() {
    std::vector<Nutrient> all;
    for (const NutrientInfo& info : nutrientBlock()) all.push_back(info.id);
    return all;
}

// A copy of keyNutrients, in its order.
std::vector<Nutrient> someNutrients() {
    return {keyNutrients().begin(), keyNutrients().end()};
}

struct Sections {
    QString pipeline;
    QString table;             // the schema component whose columns the pipeline has
    std::vector<Nutrient> nutrients;
    // An x offset, together with the width the slots are divided from.
    double left = 0;
    double width = PageWidth;
    // How many label and value pairs share one line before the group wraps onto the next line.
    int perRow = 4;
    bool perServing = false;   // a recipe's whole amount and one serving's
};

// The line height and font size of the grid, and the width kept on the left for group captions.
constexpr double SectionRow = 3.3;
constexpr double SectionFont = 6.5;
constexpr double GroupColumn = 19;

// Adds the sections to `out` from `top` down; returns where they end. `starts`, when given, gets
// where each section after the first begins.
double addSections(Maker& m, std::vector<Component>& out, double top, const Sections& s,
                   std::vector<double>* starts = nullptr) {
    // With the defaults, slot = (195.9 - 19) / 4 = 44.225 and label = 44.225 - 15 - 3 = 26.225.
    // With perServing and 3 per row, slot = 58.97, two values of 13 each, and label = 29.97.
    const schema::Component& table = schema::component(s.table);
    const double slot = (s.width - GroupColumn) / s.perRow;
    const double valueWidth = s.perServing ? 13 : 15;
    const double labelWidth = slot - valueWidth * (s.perServing ? 2 : 1) - 3;
    double y = top;
    // A header line with "Recipe" and "Serving" over the two value columns of every slot, which
    // pushes the grid down by 4.
    if (s.perServing) {
        for (int i = 0; i < s.perRow; ++i) {
            const double x = s.left + GroupColumn + i * slot + labelWidth;
            out.push_back(m.label(QStringLiteral("Recipe"), {x, y, valueWidth, 3.5}, font(6.5, true), HAlign::Right));
            out.push_back(m.label(QStringLiteral("Serving"), {x + valueWidth, y, valueWidth, 3.5}, font(6.5, true),
                                  HAlign::Right));
        }
        y += 4;
    }
    // Drops nutrients that this table has no column for, so one nutrient list serves several
    // tables.
    std::vector<Nutrient> nutrients;
    for (Nutrient n : s.nutrients)
        if (table.fieldIndex(nutrientName(n)) >= 0) nutrients.push_back(n);
    // The inner loop advances `i` across a run of nutrients from the same group. A group that
    // appears again later in the list gets a second caption.
    for (size_t i = 0; i < nutrients.size();) {
        const NutrientGroup group = nutrientInfo(nutrients[i]).group;
        // Records the y of every group caption after the first; recipes splits the sections at
        // these points.
        if (starts && i > 0) starts->push_back(y);
        out.push_back(m.label(groupCaption(group), {s.left, y, GroupColumn - 1, SectionRow}, font(SectionFont, true)));
        int place = 0;
        for (; i < nutrients.size() && nutrientInfo(nutrients[i]).group == group; ++i, ++place) {
            // With 4 per row, the fifth nutrient of a group goes back to place 0 one line lower.
            if (place == s.perRow) {
                place = 0;
                y += SectionRow;
            }
            const QString name = nutrientName(nutrients[i]);
            const double x = s.left + GroupColumn + place * slot;
            out.push_back(m.label(spaced(name), {x, y, labelWidth, SectionRow}, font(SectionFont)));
            out.push_back(m.number(s.pipeline, name, {x + labelWidth, y, valueWidth, SectionRow}, font(SectionFont)));
            if (s.perServing) {
                // Builds an expression like "if(Recipe_DB.Servings > 0, Recipe_DB.Iron_mg /
                // Recipe_DB.Servings, null)".
                const QString whole = s.pipeline + u'.' + name;
                const QString servings = s.pipeline + QStringLiteral(".Servings");
                // No servings, or none: nothing to divide by, so the serving prints blank.
                out.push_back(m.computed(QStringLiteral("if(%1 > 0, %2 / %1, null)").arg(servings, whole),
                                         {x + labelWidth + valueWidth, y, valueWidth, SectionRow},
                                         font(SectionFont)));
            }
        }
        // A 1.2 gap after each group; the last one is part of the value returned.
        y += SectionRow + 1.2;
    }
    return y;
}

// A food's name, its measure and its group above its nutrients.
double addFoodHeading(Maker& m, std::vector<Component>& out, const QString& pipeline, double width, double top = 0) {
    // The food's name sits in the 1.5 to 5.5 range, with amount, unit and food group on a line at
    // 6.
    out.push_back(m.line(top + 0.5, 0, width));
    out.push_back(m.wrapped(pipeline, QStringLiteral("Food"), {0, top + 1.5, width, 4}, font(8.5, true)));
    out.push_back(m.number(pipeline, QStringLiteral("Amount"), {0, top + 6, 14, 4}));
    out.push_back(m.wrapped(pipeline, QStringLiteral("Unit"), {15, top + 6, 80, 4}));
    out.push_back(m.wrapped(pipeline, QStringLiteral("Food_Group"), {97, top + 6, width - 97, 4}, font(BodyFont)));
    // Returns where the nutrient sections may start, 11 below `top`.
    return top + 11;
}

// One food per detail band: its heading and its nutrient sections.
ReportBody sectionBody(Maker& m, const QString& pipeline, const QString& table, std::vector<Nutrient> nutrients,
                       const QString& groupOn = {}) {
    ReportBody body;
    body.pipeline = pipeline;
    // The optional food-group break prints the group's value in bold 10 above its foods.
    if (!groupOn.isEmpty()) {
        Group group;
        group.name = m.groupName();
        group.breakOn = pipeline + u'.' + groupOn;
        body.groups.push_back(group);
        body.bands.push_back(groupBand(BandKind::GroupHeader, 0, 8,
                                       {m.text(pipeline, groupOn, {0, 1.5, PageWidth, 6}, font(10, true))}));
    }
    std::vector<Component> items;
    const double top = addFoodHeading(m, items, pipeline, PageWidth);
    const double bottom = addSections(m, items, top, {pipeline, table, std::move(nutrients)});
    // The band is one higher than the last section and stretches for long food names.
    body.bands.push_back(band(BandKind::Detail, bottom + 1, std::move(items), true));
    return body;
}

// ---- Lists ----

std::vector<Column> macroColumns(double foodWidth) {
    // Fixed columns of 121 follow the food column, so 74 fills 195 of the page.
    return {{QStringLiteral("Food"), QStringLiteral("Food"), foodWidth, Column::Wrapped},
            {QStringLiteral("Amount"), QStringLiteral("Amount"), 17, Column::Number},
            {QStringLiteral("Unit"), QStringLiteral("Unit"), 36, Column::Wrapped},
            {QStringLiteral("Protein_g"), QStringLiteral("Protein g"), 17, Column::Number},
            {QStringLiteral("Fat_Total_Lipids_g"), QStringLiteral("Fat g"), 17, Column::Number},
            {QStringLiteral("Carbohydrates_g"), QStringLiteral("Carbs g"), 17, Column::Number},
            {QStringLiteral("Atkins_Carbs"), QStringLiteral("Atkins carbs"), 17, Column::Number}};
}

std::vector<Column> pralColumns(double foodWidth) {
    // Fixed columns of 148 follow the food column, so 47.5 fills 195.5.
    return {{QStringLiteral("Food"), QStringLiteral("Food"), foodWidth, Column::Wrapped},
            {QStringLiteral("Amount"), QStringLiteral("Amount"), 15, Column::Number},
            {QStringLiteral("Unit"), QStringLiteral("Unit"), 26, Column::Wrapped},
            {QStringLiteral("Protein_g"), QStringLiteral("Protein g"), 16, Column::Number},
            {QStringLiteral("Phosphorus_mg"), QStringLiteral("Phosphorus mg"), 19.5, Column::Number},
            {QStringLiteral("Potassium_mg"), QStringLiteral("Potassium mg"), 19, Column::Number},
            {QStringLiteral("Magnesium_mg"), QStringLiteral("Magnesium mg"), 19.5, Column::Number},
            {QStringLiteral("Calcium_mg"), QStringLiteral("Calcium mg"), 17, Column::Number},
            {QStringLiteral("Pot_Renal_Acid_Load"), QStringLiteral("PRAL"), 16, Column::Number}};
}

// A count of the rows at the end of a list or of one of its groups.
Band countBand(Maker& m, BandKind kind, int group, const QString& what, const QString& pipeline,
               const QString& field, const QString& resetGroup) {
    // A 7-high band: its caption over the first 60, and the count right-aligned from 60 to 80.
    Band b = band(kind, 7,
                  {m.label(what, {0, 1.5, 60, 4.5}, font(BodyFont, true)),
                   m.calc(CalcKind::Count, pipeline, field, {60, 1.5, 20, 4.5}, resetGroup)});
    // -1 for bands outside any group, such as summaries.
    b.group = group;
    return b;
}

// Pipeline names as the reporting program's data module names them.
const QString Foods = QStringLiteral("CanUsda_DB");
const QString Favorites = QStringLiteral("Favorites_DB");
const QString People = QStringLiteral("Person_DB");

// The foods in food-group order, as the template's own statement reads them.
SqlDataSetDef foodsByGroup() {
    // Its name is both the data set's name and the pipeline name of the bodies that read it.
    return {QStringLiteral("Foods_By_Group"),
            QStringLiteral("select * from canusda order by Food_Group, Food"),
            {}};
}

ProductionTemplate foodList(const QString& name, const QString& title, std::vector<Column> columns) {
    Maker m(name, title);
    // The list's constant group repeats the captions on each page; the summary counts every food.
    ReportBody body = m.list(Foods, columns);
    body.bands.push_back(countBand(m, BandKind::Summary, -1, QStringLiteral("Foods listed:"), Foods,
                                   QStringLiteral("Food"), {}));
    return m.finish(std::move(body));
}

ProductionTemplate foodGroupList() {
    Maker m(QStringLiteral("Food_DB_By_Food_Group Production"),
            QStringLiteral("Food Database by Food Group: Protein, Fat, Carbs, Atkins Carbs"));
    const QString pipeline = foodsByGroup().name;
    // The heading of group 0 is the food group, 8 high, above its captions.
    ReportBody body = m.list(pipeline, macroColumns(74), QStringLiteral("Food_Group"),
                             {m.text(pipeline, QStringLiteral("Food_Group"), {0, 1.5, PageWidth, 6}, font(10, true))},
                             8);
    // The footer's count restarts at each food group, because it resets on the list's own group.
    body.bands.push_back(countBand(m, BandKind::GroupFooter, 0, QStringLiteral("Foods in the group:"), pipeline,
                                   QStringLiteral("Food"), body.groups[0].name));
    body.bands.push_back(countBand(m, BandKind::Summary, -1, QStringLiteral("Foods listed:"), pipeline,
                                   QStringLiteral("Food"), {}));
    // The SQL data set goes with the template, because its pipeline is not one of the module's
    // tables.
    return m.finish(std::move(body), {foodsByGroup()});
}

ProductionTemplate foodSections(const QString& name, const QString& title, std::vector<Nutrient> nutrients,
                                bool byGroup) {
    Maker m(name, title);
    // Grouping needs the ordered statement, because the group breaks on Food_Group and each food
    // group must come in one run.
    const QString pipeline = byGroup ? foodsByGroup().name : Foods;
    ReportBody body = sectionBody(m, pipeline, QStringLiteral("canusda"), std::move(nutrients),
                                  byGroup ? QStringLiteral("Food_Group") : QString());
    if (!byGroup) return m.finish(std::move(body));
    return m.finish(std::move(body), {foodsByGroup()});
}

// ---- Favorites: each person, then that person's favorites ----

// Each person under a caption ("Favorites of"), then what `rows` prints of that person.
ProductionTemplate perPerson(Maker& m, ReportBody rows, const QString& caption = QStringLiteral("Favorites of"),
                             double captionWidth = 25) {
    // The sub-report starts 8 down, under the person's name, and the band leaves it 7 of room.
    constexpr double subTop = 8;
    ReportBody body;
    body.pipeline = People;
    std::vector<Component> items = {
        m.label(caption, {0, 1, captionWidth, 6}, font(10, true)),
        m.text(People, QStringLiteral("Person"), {captionWidth, 1, m.width() - captionWidth, 6}, font(10, true)),
        m.subReport(std::move(rows), {0, subTop, m.width(), 5}),
    };
    body.bands.push_back(band(BandKind::Detail, subTop + 7, std::move(items)));
    // A person's name never stays alone at the foot of a page; a list longer than a page starts on
    // a page of its own.
    body.bands.back().keepTogether = true;
    return m.finish(std::move(body));
}

ProductionTemplate favoritesList(const QString& name, const QString& title, std::vector<Column> columns,
                                 bool byGroup) {
    Maker m(name, title);
    // By group, each food group gets its 7-high heading above the captions; otherwise the list has
    // its constant group only.
    ReportBody favorites =
        byGroup ? m.list(Favorites, columns, QStringLiteral("Food_Group"),
                         {m.text(Favorites, QStringLiteral("Food_Group"), {0, 1.5, PageWidth, 5}, font(9, true))}, 7)
                : m.list(Favorites, columns);
    favorites.bands.push_back(countBand(m, BandKind::Summary, -1, QStringLiteral("Favorites listed:"), Favorites,
                                        QStringLiteral("Food"), {}));
    return perPerson(m, std::move(favorites));
}

ProductionTemplate favoritesSections(const QString& name, const QString& title, std::vector<Nutrient> nutrients,
                                     bool byGroup) {
    Maker m(name, title);
    // The whole section body, foods and optional group headings, prints once per person.
    return perPerson(m, sectionBody(m, Favorites, QStringLiteral("Favorites"), std::move(nutrients),
                                    byGroup ? QStringLiteral("Food_Group") : QString()));
}

ProductionTemplate favoritesWithChart() {
    Maker m(QStringLiteral("Favorites With Pro Carb Fat chart Production"),
            QStringLiteral("Favorites with Protein, Carbs and Fat Energy"));
    // The sections get the page minus the chart and a 3 gap: 195.9 - 42 - 3 = 150.9.
    constexpr double chartSize = 42;
    const double width = PageWidth - chartSize - 3;
    std::vector<Component> items;
    const double top = addFoodHeading(m, items, Favorites, width);
    Sections s{Favorites, QStringLiteral("Favorites"), someNutrients()};
    s.width = width;
    s.perRow = 3;
    const double bottom = addSections(m, items, top, s);
    Component pie = m.chart({PageWidth - chartSize, 1.5, chartSize, chartSize});
    pie.chart = ChartKind::Pie;
    pie.chartTitle = QStringLiteral("Energy");
    // Slices by energy at 4 kcal/g for protein and carbs and 9 for fat: 10 g, 20 g and 5 g give
    // 40, 80 and 45.
    pie.points = {{QStringLiteral("Protein"), Favorites + QStringLiteral(".Protein_g * 4"), QColor(0xff, 0, 0)},
                  {QStringLiteral("Carbs"), Favorites + QStringLiteral(".Carbohydrates_g * 4"), QColor(0, 0x80, 0)},
                  {QStringLiteral("Fat"), Favorites + QStringLiteral(".Fat_Total_Lipids_g * 9"), QColor(0xff, 0xff, 0)}};
    items.push_back(std::move(pie));
    ReportBody favorites;
    favorites.pipeline = Favorites;
    // At least 44 high, so that the band covers the chart even when the sections end above it.
    favorites.bands.push_back(band(BandKind::Detail, std::max(bottom, chartSize + 2) + 1, std::move(items), true));
    return perPerson(m, std::move(favorites));
}

// ---- Recipes: the short form, and below it the nutrients ----

constexpr double RecipeSubTop = 36;

std::vector<Component> recipeShortForm(Maker& m) {
    // The short form: name, servings and the rest on the left, the picture on the right, then the
    // ingredients sub-report and the instructions.
    const QString r = QStringLiteral("Recipe_DB");
    const QString d = QStringLiteral("Recipe_Det_DB");
    constexpr double picture = 40;
    const double textWidth = PageWidth - picture - 3;
    // The widths 18, 45 and PageWidth - 63 add up to the page width.
    ReportBody ingredients = m.list(d, {{QStringLiteral("Amount"), QStringLiteral("Amount"), 18, Column::Number},
                                        {QStringLiteral("Unit"), QStringLiteral("Unit"), 45, Column::Wrapped},
                                        {QStringLiteral("Food"), QStringLiteral("Food"), PageWidth - 63,
                                         Column::Wrapped}});
    std::vector<Component> items = {
        m.line(0.5),
        m.wrapped(r, QStringLiteral("Recipe_Name"), {0, 2, textWidth, 6}, font(12, true)),
        m.label(QStringLiteral("Servings:"), {0, 10, 24, 4.5}),
        m.number(r, QStringLiteral("Servings"), {24, 10, 16, 4.5}),
        m.label(QStringLiteral("Nationality:"), {0, 15, 24, 4.5}),
        m.text(r, QStringLiteral("Nationality"), {24, 15, textWidth - 24, 4.5}),
        m.label(QStringLiteral("Category:"), {0, 20, 24, 4.5}),
        m.text(r, QStringLiteral("Category"), {24, 20, textWidth - 24, 4.5}),
        m.component(ComponentKind::DataImage, QStringLiteral("Picture"), {PageWidth - picture, 2, picture, 30}, {}),
        m.label(QStringLiteral("Ingredients"), {0, RecipeSubTop - 5, 60, 4.5}, font(9, true)),
        m.subReport(std::move(ingredients), {0, RecipeSubTop, PageWidth, 5}),
        m.label(QStringLiteral("Instructions"), {0, RecipeSubTop + 7, 60, 4.5}, font(9, true)),
        m.wrapped(r, QStringLiteral("Instructions"), {0, RecipeSubTop + 12, PageWidth, 4.5}),
    };
    // Index 8 is the DataImage built by component(); inserting or removing an entry before it
    // would wire the picture fields to another component.
    items[8].pipeline = r;
    items[8].field = QStringLiteral("FoodPicture");
    return items;
}

// Without nutrients, the short form is the whole report.
ProductionTemplate recipes(const QString& name, const QString& title, std::optional<std::vector<Nutrient>> nutrients) {
    Maker m(name, title);
    ReportBody body;
    body.pipeline = QStringLiteral("Recipe_DB");
    if (!nutrients) {
        // A stretching detail band, so that wrapped instructions and the ingredient list grow it.
        body.bands.push_back(band(BandKind::Detail, RecipeSubTop + 18, recipeShortForm(m), true));
        return m.finish(std::move(body));
    }
    // Breaking on the recipe's key prints the short form once per recipe, as a header that is kept
    // together.
    Group recipe;
    recipe.name = m.groupName();
    recipe.breakOn = QStringLiteral("Recipe_DB.Key");
    body.groups.push_back(recipe);
    body.bands.push_back(groupBand(BandKind::GroupHeader, 0, RecipeSubTop + 18, recipeShortForm(m)));
    body.bands.back().stretch = true;
    body.bands.back().keepTogether = true;
    std::vector<Component> items = {m.label(QStringLiteral("Nutrients of the recipe and of one serving"),
                                            {0, 0, PageWidth, 5}, font(9, true))};
    Sections s{QStringLiteral("Recipe_DB"), QStringLiteral("Recipe"), std::move(*nutrients)};
    s.perRow = 3;
    s.perServing = true;
    std::vector<double> starts;
    std::vector<Component> sections;
    // The sections start at 5, below the caption line, in a vector of their own so that they can
    // be cut into parts.
    const double bottom = addSections(m, sections, 5, s, &starts);
    // Each section in a sub-report of its own over the recipe's row again, so that the page breaks
    // between sections: the nutrients as one band would go whole to the next page whenever the
    // recipe above them leaves less than their height, and leave the rest of its page empty.
    starts.insert(starts.begin(), 5);
    starts.push_back(bottom);
    size_t next = 0; // the sections' components come in order from the top
    for (size_t part = 0; part + 1 < starts.size(); ++part) {
        const double top = starts[part], height = starts[part + 1] - top;
        std::vector<Component> parts;
        // A component belongs to a part while its top lies above the next boundary; the 0.01 keeps
        // a component that begins exactly on that boundary in the next part. It is moved up so
        // that its y is relative to the part.
        for (; next < sections.size() && sections[next].rect.y() < starts[part + 1] - 0.01; ++next) {
            parts.push_back(std::move(sections[next]));
            parts.back().rect.translate(0, -top);
        }
        ReportBody again;
        again.pipeline = QStringLiteral("Recipe_DB_2");
        again.bands.push_back(band(BandKind::Detail, height, std::move(parts)));
        items.push_back(m.subReport(std::move(again), {0, top, PageWidth, height}));
    }
    // The detail band holds the caption and all the section sub-reports, with 2 to spare below the
    // last one.
    body.bands.push_back(band(BandKind::Detail, bottom + 2, std::move(items)));
    return m.finish(std::move(body));
}

// ---- Plans and the shopping list: a master and the list of its details ----

ProductionTemplate driPlans() {
    Maker m(QStringLiteral("DRI Plans Production"), QStringLiteral("DRI Plans (Dietary Reference Intakes)"));
    const QString p = QStringLiteral("DRI_Plan_DB"), d = QStringLiteral("DRI_Plan_Detail_DB");
    // The widths 55, 25, 25 and PageWidth - 105 add up to the page width.
    ReportBody detail = m.list(d, {{QStringLiteral("Nutrient"), QStringLiteral("Nutrient"), 55, Column::Wrapped},
                                   {QStringLiteral("DRI_Value"), QStringLiteral("Value"), 25, Column::Number},
                                   {QStringLiteral("DRI_Max_Value"), QStringLiteral("Maximum"), 25, Column::Number},
                                   {QStringLiteral("Notes"), QStringLiteral("Notes"), PageWidth - 105,
                                    Column::Wrapped}});
    ReportBody body;
    body.pipeline = p;
    std::vector<Component> items = {
        m.line(0.5),
        m.wrapped(p, QStringLiteral("Plan_Name"), {0, 2, 110, 5}, font(10, true)),
        m.wrapped(p, QStringLiteral("Country"), {112, 2, PageWidth - 112, 5}, font(10, true)),
        m.label(QStringLiteral("Gender:"), {0, 8, 16, 4.5}),
        m.text(p, QStringLiteral("Gender"), {16, 8, 30, 4.5}),
        m.label(QStringLiteral("Category:"), {48, 8, 18, 4.5}),
        m.text(p, QStringLiteral("Category"), {66, 8, 60, 4.5}),
        m.label(QStringLiteral("Ages:"), {128, 8, 12, 4.5}),
        m.text(p, QStringLiteral("From_Age"), {140, 8, 22, 4.5}),
        m.label(QStringLiteral("to"), {162, 8, 6, 4.5}),
        m.text(p, QStringLiteral("To_Age"), {168, 8, PageWidth - 168, 4.5}),
        m.wrapped(p, QStringLiteral("Notes"), {0, 13, PageWidth, 4.5}, font(7.5)),
        m.subReport(std::move(detail), {0, 19, PageWidth, 5}),
    };
    // Everything above the detail list fits in 19, and the sub-report starts there; the band
    // stretches with the notes.
    body.bands.push_back(band(BandKind::Detail, 26, std::move(items), true));
    return m.finish(std::move(body));
}

ProductionTemplate dailyValuePlans(bool percent) {
    Maker m(percent ? QStringLiteral("Percent Daily Values Production") : QStringLiteral("Daily Values Plans Production"),
            percent ? QStringLiteral("Percent Daily Values: what 1 % of each Daily Value stands for")
                    : QStringLiteral("Daily Values Plans"));
    const QString p = QStringLiteral("DailyValue_DB"), d = QStringLiteral("DailyValueDetail_DB");
    std::vector<Column> columns = {{QStringLiteral("Nutrient"), QStringLiteral("Nutrient"), 60, Column::Wrapped},
                                   {QStringLiteral("DailyValue"), QStringLiteral("Daily Value"), 28, Column::Number}};
    // The extra column has no field: it prints DailyValue / 100, so a Daily Value of 90 shows
    // 0.90.
    if (percent)
        columns.push_back({{}, QStringLiteral("1 % of the Daily Value"), 32, Column::Number,
                           d + QStringLiteral(".DailyValue / 100")});
    else
        columns.push_back({QStringLiteral("Notes"), QStringLiteral("Notes"), PageWidth - 88, Column::Wrapped});
    ReportBody body;
    body.pipeline = p;
    std::vector<Component> items = {
        m.line(0.5),
        m.wrapped(p, QStringLiteral("Description"), {0, 2, PageWidth, 5}, font(10, true)),
    };
    // Without the percent, the link and the notes take 11 more before the list.
    double y = 8;
    if (!percent) {
        items.push_back(m.wrapped(p, QStringLiteral("WebLink"), {0, y, PageWidth, 4.5}, font(7.5)));
        items.push_back(m.wrapped(p, QStringLiteral("Notes"), {0, y + 5, PageWidth, 4.5}, font(7.5)));
        y += 11;
    }
    // The list is a sub-report over the plan's details, printed for each plan.
    items.push_back(m.subReport(m.list(d, columns), {0, y, PageWidth, 5}));
    body.bands.push_back(band(BandKind::Detail, y + 7, std::move(items), true));
    return m.finish(std::move(body));
}

ProductionTemplate shoppingList() {
    Maker m(QStringLiteral("Shopping_List Production"), QStringLiteral("Shopping List"));
    const QString s = QStringLiteral("ShopList_DB");
    // Grouped by Person, so each list starts under its own "List:" heading; Notes takes 195.9 -
    // 154 = 41.9.
    ReportBody body =
        m.list(s,
               {{QStringLiteral("Food"), QStringLiteral("Food"), 80, Column::Wrapped},
                {QStringLiteral("Amount"), QStringLiteral("Amount"), 18, Column::Number},
                {QStringLiteral("Unit"), QStringLiteral("Unit"), 36, Column::Wrapped},
                {QStringLiteral("Grams"), QStringLiteral("Grams"), 20, Column::Number},
                {QStringLiteral("Notes"), QStringLiteral("Notes"), PageWidth - 154, Column::Wrapped}},
               QStringLiteral("Person"),
               {m.label(QStringLiteral("List:"), {0, 1.5, 12, 6}, font(10, true)),
                m.text(s, QStringLiteral("Person"), {12, 1.5, PageWidth - 12, 6}, font(10, true))},
               8);
    // The Grams column starts at 134 and its cell ends at 152.5; the sum runs from 114 to the same
    // right edge, so the right-aligned digits line up.
    body.bands.push_back(groupBand(BandKind::GroupFooter, 0, 7,
                                   {m.label(QStringLiteral("Grams in the list:"), {0, 1.5, 80, 4.5},
                                            font(BodyFont, true)),
                                    m.calc(CalcKind::Sum, s, QStringLiteral("Grams"), {114, 1.5, 38.5, 4.5},
                                           body.groups[0].name)}));
    return m.finish(std::move(body));
}

// ---- Meal days: each person, each of the person's days, then what the day holds ----

const QString PersonDays = QStringLiteral("PersonDay_DB");
const QString Meals = QStringLiteral("Meals_DB");

// Converts the Latin-1 literals that every tracker and meal column uses.
Column col(const char* field, const char* caption, double width, Column::Kind kind = Column::Text) {
    return {QString::fromLatin1(field), QString::fromLatin1(caption), width, kind};
}

// A list's last column, its notes, takes what is left of the page.
std::vector<Column> withNotes(std::vector<Column> columns, double pageWidth) {
    // For example, the columns of the weights report use 95, which leaves 100.9 for the notes.
    double used = 0;
    for (const Column& c : columns)
        used += c.width;
    columns.push_back(col("Notes", "Notes", pageWidth - used, Column::Wrapped));
    return columns;
}

// Room for a caption in the bold 10-point font of a person's heading.
double headingWidth(const QString& caption) {
    // About 2 per character plus 2: "Meal days of" has 12 characters and gets 26.
    return 2.0 * double(caption.size()) + 2;
}

// A row of totals under some columns of a list, its caption left of the first of them.
Band totalsBand(Maker& m, BandKind kind, int group, const QString& caption, const QString& pipeline,
                const std::vector<Column>& columns, std::initializer_list<const char*> fields,
                CalcKind calc = CalcKind::Sum, const QString& resetGroup = {}) {
    // Each total sits under its own column's cell and takes the column's picture; the caption runs
    // from 0 up to the leftmost of them.
    std::vector<Component> items;
    double first = -1;
    for (const char* field : fields) {
        double left = 0;
        const Column& column = columnOf(columns, QString::fromLatin1(field), &left);
        // Keeps the smallest left; in the exercise report DurationInMinutes starts at 104.9, so
        // "Totals:" is 103.4 wide.
        first = first < 0 ? left : std::min(first, left);
        Component c = m.calc(calc, pipeline, column.field, {left, 1.5, column.width - 1.5, 4.5}, resetGroup);
        c.picture = column.shownAs();
        items.push_back(std::move(c));
    }
    items.insert(items.begin(), m.label(caption, {0, 1.5, first - 1.5, 4.5}, font(BodyFont, true)));
    return groupBand(kind, group, 7, std::move(items));
}

// Each of the person's meal days (in the days the date range leaves): its day and description,
// then what `meals` prints of that day.
ReportBody mealDays(Maker& m, ReportBody meals) {
    // The meals sub-report starts under the day's line, at 7.5.
    constexpr double mealsTop = 7.5;
    ReportBody body;
    body.pipeline = PersonDays;
    Component day = m.text(PersonDays, QStringLiteral("Day"), {0, 1.5, 45, 5}, font(9, true));
    day.picture = Days;
    std::vector<Component> items = {
        m.line(0.5),
        std::move(day),
        m.wrapped(PersonDays, QStringLiteral("Description"), {47, 1.5, m.width() - 47, 5}, font(9)),
        m.subReport(std::move(meals), {0, mealsTop, m.width(), 5}),
    };
    body.bands.push_back(band(BandKind::Detail, mealsTop + 7, std::move(items), true));
    // A day that fits on a page is not split between two.
    body.bands.back().keepTogether = true;
    return body;
}

ProductionTemplate mealDaysReport(Maker& m, ReportBody meals) {
    const QString caption = QStringLiteral("Meal days of");
    // The caption width follows the caption's length, not the default 25.
    return perPerson(m, mealDays(m, std::move(meals)), caption, headingWidth(caption));
}

ProductionTemplate mealListByDay() {
    Maker m(QStringLiteral("Meal List by Day"), QStringLiteral("Meal List by Day"));
    // The widths add up to 195, within the portrait width.
    const std::vector<Column> columns = {
        withPicture(col("Time", "Time", 18, Column::Time), QStringLiteral("hh:mm ampm")),
        col("Food", "Food", 62, Column::Wrapped),
        col("Amount", "Amount", 15, Column::Number),
        col("Unit", "Unit", 32, Column::Wrapped),
        col("Calories_kcal", "kcal", 17, Column::Number),
        col("Protein_g", "Protein g", 17, Column::Number),
        col("Fat_Total_Lipids_g", "Fat g", 17, Column::Number),
        col("Carbohydrates_g", "Carbs g", 17, Column::Number)};
    ReportBody meals = m.list(Meals, columns);
    // Added after the list's constant group, so it is group 1 and nests inside it: the captions
    // stay once per page, and the meals break by Meal.
    Group meal;
    meal.name = m.groupName();
    meal.breakOn = Meals + QStringLiteral(".Meal");
    meals.groups.push_back(meal);
    meals.bands.push_back(groupBand(BandKind::GroupHeader, 1, 6.5,
                                    {m.text(Meals, QStringLiteral("Meal"), {0, 1.5, 80, 5}, font(9, true))}));
    // Sums restart at each meal, because they reset on the meal group.
    meals.bands.push_back(totalsBand(
        m, BandKind::GroupFooter, 1, QStringLiteral("Meal totals:"), Meals, columns,
        {"Calories_kcal", "Protein_g", "Fat_Total_Lipids_g", "Carbohydrates_g"}, CalcKind::Sum, meal.name));
    return mealDaysReport(m, std::move(meals));
}

ProductionTemplate mealDaysShort() {
    Maker m(QStringLiteral("Meal Days Short"), QStringLiteral("Meal Days, Short Form"));
    // The unit column takes what remains after 30 + 95 + 18 = 143, that is 52.9.
    ReportBody meals = m.list(Meals, {col("Meal", "Meal", 30), col("Food", "Food", 95, Column::Wrapped),
                                      col("Amount", "Amount", 18, Column::Number),
                                      col("Unit", "Unit", m.width() - 143, Column::Wrapped)});
    // The meals body runs once per day, so the summary sum covers that day's meals.
    meals.bands.push_back(
        band(BandKind::Summary, 7,
             {m.label(QStringLiteral("Calories of the day (kcal):"), {0, 1.5, 50, 4.5}, font(BodyFont, true)),
              m.calc(CalcKind::Sum, Meals, QStringLiteral("Calories_kcal"), {50, 1.5, 25, 4.5})}));
    return mealDaysReport(m, std::move(meals));
}

// The day's sums of the 32 nutrients beside the person's goals, in two halves side by side.
ProductionTemplate mealDayTotals() {
    // The day's totals come from Meals sums; Person2_DB holds the goals, one column per nutrient
    // name.
    Maker m(QStringLiteral("Meal_Days_Totals_more"), QStringLiteral("Meal Days: Total Nutrition and Goals"));
    const QString goals = QStringLiteral("Person2_DB");
    const std::vector<Nutrient> nutrients = someNutrients();
    // Rounds up, so that the left half takes the odd one: 32 gives 16 per half, and 33 gives 17.
    const size_t perHalf = (nutrients.size() + 1) / 2;
    constexpr double row = 3.6, nameWidth = 36, valueWidth = 19, top = 6;
    const FontDef small = font(7);
    std::vector<Component> items;
    for (size_t half = 0; half < 2; ++half) {
        // The right half starts at 97.95, and a half needs 36 + 3 × 19 = 93, so the halves do not
        // overlap.
        const double x = double(half) * m.width() / 2;
        const char* captions[] = {"Day total", "Goal", "Difference"};
        items.push_back(m.caption(QStringLiteral("Nutrient"), {x, 0, nameWidth - 1.5, 4}, HAlign::Left));
        for (int i = 0; i < 3; ++i)
            items.push_back(m.caption(QString::fromLatin1(captions[i]),
                                      {x + nameWidth + i * valueWidth, 0, valueWidth - 1.5, 4},
                                      HAlign::Right));
        items.push_back(m.line(4.5, x, nameWidth + 3 * valueWidth - 1.5));
        for (size_t i = half * perHalf; i < std::min(nutrients.size(), (half + 1) * perHalf); ++i) {
            const QString name = nutrientName(nutrients[i]);
            const double y = top + double(i - half * perHalf) * row;
            items.push_back(m.label(spaced(name), {x, y, nameWidth - 1.5, row}, small));
            Component total = m.calc(CalcKind::Sum, Meals, name, {x + nameWidth, y, valueWidth - 1.5, row});
            total.font = small;
            // Reads the sum's name before the sum is moved into `items`; the difference expression
            // refers to that component by name.
            const QString difference = total.name + QStringLiteral(" - ") + goals + u'.' + name;
            items.push_back(std::move(total));
            items.push_back(
                m.number(goals, name, {x + nameWidth + valueWidth, y, valueWidth - 1.5, row}, small));
            items.push_back(
                m.computed(difference, {x + nameWidth + 2 * valueWidth, y, valueWidth - 1.5, row}, small));
        }
    }
    // Only the sums print: the foods themselves are the other meal-day reports'.
    ReportBody meals;
    meals.pipeline = Meals;
    // The band height fits the longer half: with 16 rows, 6 + 57.6 + 1.5 = 65.1.
    meals.bands.push_back(band(BandKind::Summary, top + double(perHalf) * row + 1.5, std::move(items)));
    return mealDaysReport(m, std::move(meals));
}

ProductionTemplate mealDaysPral() {
    Maker m(QStringLiteral("Meal Days PRAL Production"),
            QStringLiteral("Meal Days: Potential Renal Acid Load"));
    // 47.5 brings the PRAL columns to 195.5, within the page.
    const std::vector<Column> columns = pralColumns(47.5);
    ReportBody meals = m.list(Meals, columns);
    meals.bands.push_back(totalsBand(m, BandKind::Summary, -1, QStringLiteral("PRAL of the day:"), Meals,
                                     columns, {"Pot_Renal_Acid_Load"}));
    return mealDaysReport(m, std::move(meals));
}

// The one meal row the report is ranged on, with all its nutrients.
ProductionTemplate mealFoodAllNutrients() {
    Maker m(QStringLiteral("Meal_Food_All_Nuts Production"), QStringLiteral("Meal Food, All Nutrients"));
    // Person, day, meal and time share the top line, with the food's heading starting at 6 below
    // it.
    Component day = m.text(Meals, QStringLiteral("Day"), {62, 0, 45, 5}, font(9));
    day.picture = Days;
    Component time = m.text(Meals, QStringLiteral("Time"), {151, 0, m.width() - 151, 5}, font(9));
    time.picture = QStringLiteral("hh:mm ampm");
    std::vector<Component> items = {
        m.text(Meals, QStringLiteral("Person"), {0, 0, 60, 5}, font(10, true)), std::move(day),
        m.text(Meals, QStringLiteral("Meal"), {109, 0, 40, 5}, font(9)), std::move(time)};
    const double top = addFoodHeading(m, items, Meals, m.width(), 6);
    // Every nutrient that the Meals table has a column for, grouped.
    const double bottom = addSections(m, items, top, {Meals, QStringLiteral("Meals"), allNutrients()});
    ReportBody body;
    body.pipeline = Meals;
    body.bands.push_back(band(BandKind::Detail, bottom + 1, std::move(items), true));
    return m.finish(std::move(body));
}

// Per meal day the calories eaten, those burned by the day's exercise (which the reporting program
// links to each meal day) and the difference; then the span's totals and its daily averages.
ProductionTemplate netCalories() {
    Maker m(QStringLiteral("Net Calories Production"), QStringLiteral("Net Calories: Eaten, Burned and Net"));
    // A day's sum, worked out by a sub-report that prints nothing of its own; no row sums to nothing.
    auto daySum = [&m](const QString& pipeline, const QString& field, QString* name) {
        // The sum's name goes out through `name`, so that the day's line can read it.
        Component total = m.calc(CalcKind::Sum, pipeline, field, {0, 0, 20, 4});
        *name = total.name;
        ReportBody body;
        body.pipeline = pipeline;
        body.bands.push_back(band(BandKind::Summary, 4, {std::move(total)}));
        // Hidden, so the sub-report only computes.
        body.bands.back().visible = false;
        return body;
    };
    QString eatenSum, burnedSum;
    ReportBody meals = daySum(Meals, QStringLiteral("Calories_kcal"), &eatenSum);
    ReportBody exercise =
        daySum(QStringLiteral("Exercise_DB"), QStringLiteral("Calories_Burned"), &burnedSum);

    // Day 0 to 43.5 and Description 45 to 121.5, then three value columns 24 apart; net takes the
    // rest, 195.9 - 171 - 1.5 = 23.4.
    constexpr double eatenLeft = 123, burnedLeft = 147, netLeft = 171;
    const double netWidth = m.width() - netLeft - 1.5;
    // The captions, again on each page the days go on to.
    ReportBody days;
    days.pipeline = PersonDays;
    // A constant break: the header prints once and on every later page.
    Group all;
    all.name = m.groupName();
    all.breakOn = QStringLiteral("1");
    all.reprintHeader = true;
    days.groups.push_back(all);
    days.bands.push_back(groupBand(
        BandKind::GroupHeader, 0, 8.5,
        {m.caption(QStringLiteral("Day"), {0, 0, 43.5, 7}, HAlign::Left),
         m.caption(QStringLiteral("Description"), {45, 0, 76.5, 7}, HAlign::Left),
         m.caption(QStringLiteral("Eaten kcal"), {eatenLeft, 0, 22.5, 7}, HAlign::Right),
         m.caption(QStringLiteral("Burned kcal"), {burnedLeft, 0, 22.5, 7}, HAlign::Right),
         m.caption(QStringLiteral("Net kcal"), {netLeft, 0, netWidth, 7}, HAlign::Right), m.line(7.5)}));

    // The sub-reports come first and take no room; the day's line below them reads their sums.
    constexpr double line = 2;
    Component day = m.text(PersonDays, QStringLiteral("Day"), {0, line, 43.5, 4});
    day.picture = Days;
    // A day with no meals or no exercise counts as 0, so the net value stays a number.
    Component eaten = m.computed(QStringLiteral("coalesce(%1, 0)").arg(eatenSum), {eatenLeft, line, 22.5, 4});
    Component burned =
        m.computed(QStringLiteral("coalesce(%1, 0)").arg(burnedSum), {burnedLeft, line, 22.5, 4});
    Component net =
        m.computed(eaten.name + QStringLiteral(" - ") + burned.name, {netLeft, line, netWidth, 4});
    // Copied before the components are moved into the band; the summary's sums refer to them by
    // these names.
    const QString eatenName = eaten.name, burnedName = burned.name, netName = net.name;
    days.bands.push_back(band(BandKind::Detail, line + 4.5,
                              {m.subReport(std::move(meals), {0, 0, m.width(), 1}),
                               m.subReport(std::move(exercise), {0, 1, m.width(), 1}), std::move(day),
                               m.wrapped(PersonDays, QStringLiteral("Description"), {45, line, 76.5, 4}),
                               std::move(eaten), std::move(burned), std::move(net)},
                              true));

    // The span: the sums of the days' values and what they come to per day.
    Component count = m.calc(CalcKind::Count, PersonDays, QStringLiteral("Day"), {20, 1.5, 20, 4.5});
    // The day count and the captions for the span's two lines, totals at 1.5 and averages at 6.5.
    std::vector<Component> summary = {
        m.line(0.5), m.label(QStringLiteral("Days:"), {0, 1.5, 18, 4.5}, font(BodyFont, true)), count,
        m.label(QStringLiteral("Totals"), {45, 1.5, 76.5, 4.5}, font(BodyFont, true)),
        m.label(QStringLiteral("Daily average"), {45, 6.5, 76.5, 4.5}, font(BodyFont, true))};
    const std::pair<QString, double> values[] = {
        {eatenName, eatenLeft}, {burnedName, burnedLeft}, {netName, netLeft}};
    for (const auto& [value, left] : values) {
        const double width = left == netLeft ? netWidth : 22.5;
        // With no pipeline or field, the sum adds up the expression, that is, the value the named
        // day component showed for each day.
        Component total = m.calc(CalcKind::Sum, {}, {}, {left, 1.5, width, 4.5});
        total.expression = value;
        // The average divides the span's sum by the day count.
        const QString average = total.name + QStringLiteral(" / ") + count.name;
        summary.push_back(std::move(total));
        Component perDay = m.computed(average, {left, 6.5, width, 4.5}, font(BodyFont, true));
        summary.push_back(std::move(perDay));
    }
    // 12 high holds both lines of 4.5 at 1.5 and 6.5.
    days.bands.push_back(band(BandKind::Summary, 12, std::move(summary)));
    const QString caption = QStringLiteral("Net calories of");
    return perPerson(m, std::move(days), caption, headingWidth(caption));
}

// ---- The tracker: each person, then the person's rows of one table in the date range ----

ProductionTemplate trackerReport(Maker& m, const QString& caption, ReportBody rows) {
    // Every tracker heads each person's rows with a caption sized by headingWidth.
    return perPerson(m, std::move(rows), caption, headingWidth(caption));
}

ProductionTemplate weights() {
    Maker m(QStringLiteral("Weights Production"), QStringLiteral("Weights"));
    // Date, actual and goal weight, and measure use 95; Notes takes the remaining 100.9.
    return trackerReport(m, QStringLiteral("Weights of"),
                         m.list(QStringLiteral("Weights_DB"),
                                withNotes({col("Date", "Date", 25, Column::Date),
                                           col("ActualWeight", "Actual weight", 25, Column::Number),
                                           col("GoalWeight", "Goal weight", 25, Column::Number),
                                           col("Measure", "Measure", 20)},
                                          m.width())));
}

ProductionTemplate measurements() {
    // Eleven measurements: the sheet lies on its side.
    Maker m(QStringLiteral("Measurements Production"), QStringLiteral("Measurements"),
            Orientation::Landscape);
    // 24 + 11 × 15 + 16 = 205 of the 259.4 of a landscape sheet, which leaves 54.4 for the notes.
    std::vector<Column> columns = {col("Date", "Date", 24, Column::Date)};
    for (const char* name : {"Height", "Buttocks", "Chest", "Lower_Abdomen", "Neck", "Right_Bicep",
                             "Right_Calf", "Right_Forearm", "Right_Thigh", "Right_Wrist", "Waist"})
        columns.push_back({QString::fromLatin1(name), spaced(QString::fromLatin1(name)), 15, Column::Number});
    columns.push_back(col("Measure", "Measure", 16));
    return trackerReport(m, QStringLiteral("Measurements of"),
                         m.list(QStringLiteral("Measurements_DB"), withNotes(std::move(columns), m.width())));
}

ProductionTemplate bloodPressure() {
    Maker m(QStringLiteral("BloodPressure Production"), QStringLiteral("Blood Pressure"));
    // 105 for the fixed columns and 90.9 for the notes.
    return trackerReport(
        m, QStringLiteral("Blood pressure of"),
        m.list(QStringLiteral("BloodPressure_DB"),
               withNotes({col("Date", "Date", 25, Column::Date), col("Time", "Time", 20, Column::Time),
                          col("Systolic", "Systolic", 20, Column::Number),
                          col("Diastolic", "Diastolic", 20, Column::Number),
                          col("Heart_Rate", "Heart rate", 20, Column::Number)},
                         m.width())));
}

ProductionTemplate cholesterol() {
    Maker m(QStringLiteral("Cholesterol Production"), QStringLiteral("Cholesterol"));
    // 109 for the fixed columns and 86.9 for the notes.
    return trackerReport(
        m, QStringLiteral("Cholesterol of"),
        m.list(QStringLiteral("Cholesterol_DB"),
               withNotes({col("Date", "Date", 25, Column::Date), col("LDL", "LDL", 20, Column::Number),
                          col("HDL", "HDL", 20, Column::Number), col("VLDL", "VLDL", 20, Column::Number),
                          col("Triglycerides", "Triglycerides", 24, Column::Number)},
                         m.width())));
}

ProductionTemplate ketosis() {
    Maker m(QStringLiteral("Ketosis Production"), QStringLiteral("Ketosis"));
    // 85 for the fixed columns and 110.9 for the notes.
    return trackerReport(
        m, QStringLiteral("Ketosis of"),
        m.list(QStringLiteral("Ketosis_DB"),
               withNotes({col("Date", "Date", 25, Column::Date), col("Time", "Time", 20, Column::Time),
                          col("mg/dL", "mg/dL", 20, Column::Number),
                          col("mmol/L", "mmol/L", 20, Column::Number)},
                         m.width())));
}

ProductionTemplate exercise() {
    Maker m(QStringLiteral("Exercise Production"), QStringLiteral("Exercise"));
    const QString e = QStringLiteral("Exercise_DB");
    // The fixed columns use 139, so Exercise gets 56.9. Counts use Whole, so they print without
    // decimals.
    const std::vector<Column> columns = {col("Date", "Date", 20, Column::Date),
                                         col("Time", "Time", 16, Column::Time),
                                         col("Exercise", "Exercise", m.width() - 139, Column::Wrapped),
                                         col("METS", "METS", 12, Column::Number),
                                         col("DurationInMinutes", "Minutes", 14, Column::Whole),
                                         col("Distance_Or_Weight", "Distance or weight", 24, Column::Wrapped),
                                         col("Sets", "Sets", 11, Column::Whole),
                                         col("Reps", "Reps", 11, Column::Whole),
                                         col("Heart_Rate", "Heart rate", 13, Column::Whole),
                                         col("Calories_Burned", "Calories burned", 18, Column::Number)};
    ReportBody rows = m.list(e, columns);
    // Both totals are sums over the person's rows in the span.
    rows.bands.push_back(totalsBand(m, BandKind::Summary, -1, QStringLiteral("Totals:"), e, columns,
                                    {"DurationInMinutes", "Calories_Burned"}));
    return trackerReport(m, QStringLiteral("Exercise of"), std::move(rows));
}

ProductionTemplate glucose() {
    Maker m(QStringLiteral("Glucose Production"), QStringLiteral("Blood Glucose"));
    const QString g = QStringLiteral("Glucose_DB");
    // Notes takes 195.9 - 87 = 108.9.
    const std::vector<Column> columns =
        withNotes({col("Date", "Date", 25, Column::Date), col("Time", "Time", 20, Column::Time),
                   col("Reading", "Reading", 22, Column::Number), col("Measure", "Measure", 20)},
                  m.width());
    ReportBody rows = m.list(g, columns);
    // An average, so the caption and the calc kind change together.
    rows.bands.push_back(totalsBand(m, BandKind::Summary, -1, QStringLiteral("Average reading:"), g, columns,
                                    {"Reading"}, CalcKind::Avg));
    return trackerReport(m, QStringLiteral("Blood glucose of"), std::move(rows));
}

ProductionTemplate medications() {
    Maker m(QStringLiteral("Medications Production"), QStringLiteral("Medications"));
    // 158 for the fixed columns and 37.9 for the notes.
    return trackerReport(
        m, QStringLiteral("Medications of"),
        m.list(QStringLiteral("Medications_DB"),
               withNotes({col("Date", "Date", 22, Column::Date), col("Time", "Time", 18, Column::Time),
                          col("Medication", "Medication", 40, Column::Wrapped),
                          col("Medication_Amount", "Amount", 18, Column::Number),
                          col("Medication_Measure", "Measure", 25, Column::Wrapped),
                          col("Reason", "Reason", 35, Column::Wrapped)},
                         m.width())));
}

// The Vitalog items by day or by item; the reporting program puts the rows in that order.
ProductionTemplate vitalog(bool byItem) {
    Maker m(byItem ? QStringLiteral("Vitalog by Item Production")
                   : QStringLiteral("Vitalog by Date Production"),
            byItem ? QStringLiteral("Vitalog by Item") : QStringLiteral("Vitalog by Date"));
    const QString v = QStringLiteral("Vitalog_DB");
    // Three decimals, in place of Numbers' two.
    const Column number = withPicture(col("Number", "Number", 25, Column::Number), QStringLiteral("#.000"));
    std::vector<Column> columns;
    if (byItem)
        columns = {col("Date", "Date", 25, Column::Date), col("Time", "Time", 20, Column::Time), number};
    else
        columns = {col("Time", "Time", 20, Column::Time), col("Field_Name", "Item", 60, Column::Wrapped),
                   number};
    // The group breaks on the column that is not in the list: the item when the rows are by item,
    // and the date when they are by date.
    const QString groupOn = byItem ? QStringLiteral("Field_Name") : QStringLiteral("Date");
    Component heading = m.text(v, groupOn, {0, 1.5, m.width(), 5}, font(9, true));
    // A date heading takes the weekday picture.
    if (!byItem) heading.picture = Days;
    return trackerReport(
        m, QStringLiteral("Vitalog of"),
        m.list(v, withNotes(std::move(columns), m.width()), groupOn, {std::move(heading)}, 7));
}

// Each picture with its date and comment in a frame that keeps its place when the picture cannot
// be shown; two to a page.
ProductionTemplate pictures() {
    Maker m(QStringLiteral("Pictures Production"), QStringLiteral("Pictures"));
    const QString p = QStringLiteral("Pictures_DB");
    // A 110-high band fits two to a letter page; the frame runs from 12 to 109.
    constexpr double height = 110, frameTop = 12;
    Component day = m.text(p, QStringLiteral("Date"), {0, 2, 30, 4.5}, font(9, true));
    day.picture = Dates;
    Component comment = m.wrapped(p, QStringLiteral("Comment"), {32, 2, m.width() - 32, 9});
    // Kept at 9 high, so that a long comment cannot grow the band past two to a page.
    comment.stretch = false;
    Component frame = m.component(ComponentKind::Shape, QStringLiteral("Frame"),
                                  {0, frameTop, m.width(), height - frameTop - 1}, {});
    frame.penWidth = 0.3;
    // Inset 1 within the frame, so the frame stays visible around the picture.
    Component picture = m.component(ComponentKind::DataImage, QStringLiteral("Picture"),
                                    frame.rect.adjusted(1, 1, -1, -1), {});
    picture.pipeline = p;
    picture.field = QStringLiteral("Picture");
    ReportBody rows;
    rows.pipeline = p;
    rows.bands.push_back(
        band(BandKind::Detail, height,
             {m.line(0.5), std::move(day), std::move(comment), std::move(frame), std::move(picture)}));
    // A picture never splits across pages.
    rows.bands.back().keepTogether = true;
    return trackerReport(m, QStringLiteral("Pictures of"), std::move(rows));
}

} // namespace

QByteArray ProductionTemplate::json() const {
    // Serialises the definition with writeTemplate; report_tables stores these bytes as the item's
    // Template and their count as its Size.
    return writeTemplate(def);
}

QString productionFolderName() {
    // The same name that addMissingTemplates matches regardless of case.
    return QStringLiteral("Production Reports");
}

// Builds each template anew on every call. The order here is the order of the explorer's item
// rows, and the names must stay distinct because addMissingTemplates matches them by name.
std::vector<ProductionTemplate> productionTemplates() {
    const std::vector<Nutrient> all = allNutrients(), some = someNutrients();
    std::vector<ProductionTemplate> t;
    t.push_back(foodList(QStringLiteral("Food_DB_By_Food Production"),
                         QStringLiteral("Food Database by Food: Protein, Fat, Carbs, Atkins Carbs"), macroColumns(74)));
    t.push_back(foodGroupList());
    t.push_back(foodSections(QStringLiteral("Food_DB_By_Food_32_Nuts Production"),
                             QStringLiteral("Food Database by Food (32 nutrients)"), some, false));
    t.push_back(foodSections(QStringLiteral("Food_DB_By_Food_Group_32_Nuts Production"),
                             QStringLiteral("Food Database by Food Group (32 nutrients)"), some, true));
    t.push_back(foodSections(QStringLiteral("Food_DB_All_Nuts Production"),
                             QStringLiteral("Food Database, All Nutrients"), all, false));
    t.push_back(foodList(QStringLiteral("Food DB PRAL Production"),
                         QStringLiteral("Food Database: Potential Renal Acid Load"), pralColumns(47.5)));
    t.push_back(foodSections(QStringLiteral("Food_DB_Current_Food_All_Nuts Production"),
                             QStringLiteral("Food, All Nutrients"), all, false));
    t.push_back(favoritesList(QStringLiteral("Favorites_By_Food Production"),
                              QStringLiteral("Favorites by Food: Protein, Fat, Carbs, Atkins Carbs"),
                              macroColumns(74), false));
    t.push_back(favoritesList(QStringLiteral("Favorites_by_food_group Production"),
                              QStringLiteral("Favorites by Food Group: Protein, Fat, Carbs, Atkins Carbs"),
                              macroColumns(74), true));
    t.push_back(favoritesSections(QStringLiteral("Favorites_by_food_32_nuts Production"),
                                  QStringLiteral("Favorites by Food (32 nutrients)"), some, false));
    t.push_back(favoritesSections(QStringLiteral("Favorites_by_food_group_32_nuts Production"),
                                  QStringLiteral("Favorites by Food Group (32 nutrients)"), some, true));
    t.push_back(favoritesSections(QStringLiteral("Favorites_by_person_all_nutrients Production"),
                                  QStringLiteral("Favorites by Person, All Nutrients"), all, false));
    t.push_back(favoritesWithChart());
    t.push_back(favoritesList(QStringLiteral("Favorites PRAL Production"),
                              QStringLiteral("Favorites: Potential Renal Acid Load"), pralColumns(47.5), false));
    {
        // A single favorite with all nutrients, without perPerson, so it prints the favorites
        // pipeline directly.
        Maker m(QStringLiteral("Favorites_All_Nuts Production"), QStringLiteral("Favorite, All Nutrients"));
        t.push_back(m.finish(sectionBody(m, Favorites, QStringLiteral("Favorites"), all)));
    }
    // The same builder yields the short form and two nutrient variants.
    t.push_back(recipes(QStringLiteral("Recipe_Short_Form Production"), QStringLiteral("Recipes"), std::nullopt));
    t.push_back(recipes(QStringLiteral("Recipes_32_nuts Production"), QStringLiteral("Recipes (32 nutrients)"), some));
    t.push_back(recipes(QStringLiteral("Recipes_Full_Nutrition Production"),
                        QStringLiteral("Recipes, Full Nutrition"), all));
    t.push_back(driPlans());
    t.push_back(dailyValuePlans(false));
    t.push_back(dailyValuePlans(true));
    t.push_back(shoppingList());
    t.push_back(mealListByDay());
    t.push_back(mealDaysShort());
    t.push_back(mealDayTotals());
    t.push_back(mealDaysPral());
    t.push_back(mealFoodAllNutrients());
    t.push_back(netCalories());
    t.push_back(weights());
    t.push_back(measurements());
    t.push_back(bloodPressure());
    t.push_back(cholesterol());
    t.push_back(ketosis());
    t.push_back(exercise());
    t.push_back(glucose());
    t.push_back(medications());
    t.push_back(vitalog(false));
    t.push_back(vitalog(true));
    t.push_back(pictures());
    return t;
}

} // namespace pelmo::mkdata
