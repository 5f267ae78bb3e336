/*
 * Checks that report templates, read from JSON, written back and checked against a catalog of
 * pipelines and a set of hooks, come back unchanged and refuse what they cannot use. Sound
 * templates are built in code (everyKind, with one sub-report inside another) or given as the text
 * kSmall. Damaged cases edit kSmall's text by substitution and expect a TemplateError whose
 * message starts with a fixed sentence and names the place as a dotted path with zero-based
 * indices. load reads and then checks, so a fault from either stage comes through one call. Other
 * tests probe nesting, length, count and size limits, quoted column names, the name rule, reading
 * to mend, and band heights against the page.
 */
#include "platform/report/hooks.h"
#include "platform/report/template.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace report;

namespace {

// checkTemplate refuses any pipeline or field not listed here, which is what the Orders and Price
// cases below rely on.
Catalog catalog() {
    Catalog c;
    c.addPipeline("PersonDay_DB", {"AutoIncKey", "Day", "Description"});
    c.addPipeline("Meals_DB", {"Meal", "Time", "Food", "Protein_g", "Fat_Total_Lipids_g"});
    c.addPipeline("Pictures_DB", {"Picture"});
    return c;
}

// The hooks do nothing. Only their names count, so that ShowMealFooter, DayWeight and MealPie, as
// used by the templates, resolve.
Hooks hooks() {
    Hooks h;
    h.addBandHook("ShowMealFooter", [](BandContext&) {});
    h.addValueHook("DayWeight", [](const HookContext&) { return QVariant(); });
    h.addChartHook("MealPie", [](chart::Chart&, const HookContext&) {});
    return h;
}

// A group of -1 leaves the band tied to no group. Group headers and footers pass the index of
// their group in the body's groups.
Band band(BandKind kind, int group = -1) {
    Band b;
    b.kind = kind;
    b.group = group;
    return b;
}

// Takes the component by value and returns the copy with its rectangle set, so one prototype can
// be placed more than once.
Component at(Component c, double left, double top, double width, double height) {
    c.rect = QRectF(left, top, width, height);
    return c;
}

// A report with a component of every kind, a sub-report inside a sub-report, groups and every band.
ReportDef everyKind() {
    ReportDef def;
    def.name = "Meal Days";
    def.page.paper = PaperSize::Custom;
    // Landscape turns this 200.5 by 280 page on its side; the round-trip test expects a width of
    // 280 and a height of 200.5.
    def.page.customWidth = 200.5;
    def.page.customHeight = 280;
    def.page.orientation = Orientation::Landscape;
    def.page.margins = {12.7, 10, 12.7, 15};
    def.noData = NoData::NoPage;
    def.sqlDataSets.push_back(
        {"Totals_SQL", "SELECT Meal, sum(Protein_g) AS Protein FROM meals GROUP BY Meal", {}});
    def.body.pipeline = "PersonDay_DB";

    Band title = band(BandKind::Title);
    title.height = 20;
    Component label(ComponentKind::Label, "TitleLabel");
    // The embedded double quotes make the writer escape them in JSON and the reader undo it.
    label.text = "Meal Days with \"Calories\" Percents";
    label.font = {"Times New Roman", 14, true, true, true};
    label.textColour = QColor(0, 0, 128);
    // A half-transparent colour checks that the alpha is stored along with the colour.
    label.backColour = QColor(255, 255, 0, 128);
    label.hAlign = HAlign::Center;
    label.vAlign = VAlign::Bottom;
    title.components.push_back(at(label, 0, 0, 150, 8));
    Component printed(ComponentKind::SystemVariable, "PrintedOn");
    printed.systemVariable = SystemVariableKind::PrintDateTime;
    printed.picture = "mmmm d, yyyy h:nn AM/PM";
    title.components.push_back(at(printed, 0, 10, 60, 5));
    Component logo(ComponentKind::Image, "Logo");
    // The explicit length of 27 makes the array take exactly these bytes, which must come back
    // byte for byte and are never decoded here.
    logo.image = QByteArray("\xff\xd8\xff\xe0 not really a picture \xff\xd9", 27);
    title.components.push_back(at(logo, 160, 0, 20, 20));
    def.body.bands.push_back(title);

    Band header = band(BandKind::PageHeader);
    Component line(ComponentKind::Line, "HeaderRule");
    line.penWidth = 0.5;
    line.penColour = Qt::darkGray;
    header.components.push_back(at(line, 0, 9, 180, 1));
    Component side(ComponentKind::Line, "SideRule");
    side.vertical = true;
    header.components.push_back(at(side, 0, 0, 1, 9));
    def.body.bands.push_back(header);

    // DayGroup is group 0 of the body, breaking on PersonDay_DB.Day. The day header and day footer
    // below refer to it by that index.
    def.body.groups.push_back({"DayGroup", "PersonDay_DB.Day", true, false, true, {}});
    Band dayHeader = band(BandKind::GroupHeader, 0);
    dayHeader.keepTogether = true;
    Component day(ComponentKind::DataText, "DayText");
    day.pipeline = "PersonDay_DB";
    day.field = "Day";
    day.picture = "yyyy-mmm-dd";
    dayHeader.components.push_back(at(day, 0, 0, 40, 5));
    Component box(ComponentKind::Shape, "DayBox");
    box.shape = ShapeKind::RoundedRectangle;
    box.brushColour = QColor(200, 255, 200);
    // An invalid QColor must survive the round trip as invalid, not as black.
    box.penColour = QColor();
    dayHeader.components.push_back(at(box, 0, 0, 180, 6));
    def.body.bands.push_back(dayHeader);

    // The meals of the day, with the foods of each meal in a sub-report of their own.
    ReportBody foods;
    foods.pipeline = "Meals_DB";
    Band foodRow = band(BandKind::Detail);
    foodRow.stretch = true;
    Component food(ComponentKind::DataMemo, "FoodMemo");
    food.pipeline = "Meals_DB";
    food.field = "Food";
    food.stretch = true;
    foodRow.components.push_back(at(food, 0, 0, 80, 5));
    foods.bands.push_back(foodRow);

    ReportBody meals;
    meals.pipeline = "Meals_DB";
    // The meals body has its own list of groups, so MealGroup is its group 0, and resetGroup
    // refers to it by name.
    meals.groups.push_back({"MealGroup", "Meals_DB.Meal", true, true, false, {}});
    Band mealFooter = band(BandKind::GroupFooter, 0);
    mealFooter.beforePrint = "ShowMealFooter";
    Component sum(ComponentKind::CalcField, "MealProtein");
    sum.pipeline = "Meals_DB";
    sum.field = "Protein_g";
    sum.resetGroup = "MealGroup";
    sum.picture = "#,0.00;-#,0.00";
    mealFooter.components.push_back(at(sum, 100, 0, 20, 5));
    Component energy(ComponentKind::CalcField, "MealEnergy");
    energy.calc = CalcKind::Avg;
    energy.expression = "Meals_DB.Protein_g * 4 + Meals_DB.Fat_Total_Lipids_g * 9";
    mealFooter.components.push_back(at(energy, 120, 0, 20, 5));
    Component share(ComponentKind::Variable, "ProteinShare");
    // Refers to the calculated fields MealEnergy and MealProtein by their component names, so
    // those names must resolve within the sub-report.
    share.expression = "if(MealEnergy > 0, MealProtein * 4 / MealEnergy * 100, null)";
    share.picture = "0.00 %";
    share.printHook = "ShowMealFooter";
    mealFooter.components.push_back(at(share, 140, 0, 20, 5));
    Component pie(ComponentKind::Chart, "MealPieChart");
    pie.chartTitle = "Energy";
    // Each point has a label, an expression and a colour; the second point's invalid colour is
    // kept as given.
    pie.points = {{"Prot Cal", "MealProtein * 4", Qt::red}, {"Fats Cal", "MealEnergy", QColor()}};
    mealFooter.components.push_back(at(pie, 0, 6, 50, 50));
    meals.bands.push_back(mealFooter);
    Band mealRow = band(BandKind::Detail);
    Component inner(ComponentKind::SubReport, "FoodsReport");
    inner.subReport = std::make_unique<ReportBody>(foods);
    mealRow.components.push_back(at(inner, 0, 0, 180, 5));
    meals.bands.push_back(mealRow);

    Band detail = band(BandKind::Detail);
    detail.newPageAfter = true;
    Component mealsReport(ComponentKind::SubReport, "MealsReport");
    // make_unique copies meals, which already holds a copy of foods. This nests FoodsReport inside
    // MealsReport, two levels of sub-report.
    mealsReport.subReport = std::make_unique<ReportBody>(meals);
    detail.components.push_back(at(mealsReport, 0, 0, 180, 10));
    Component photo(ComponentKind::DataImage, "DayPicture");
    photo.pipeline = "Pictures_DB";
    photo.field = "Picture";
    photo.visible = false;
    detail.components.push_back(at(photo, 150, 0, 30, 30));
    def.body.bands.push_back(detail);

    Band dayFooter = band(BandKind::GroupFooter, 0);
    dayFooter.newPageBefore = true;
    Component weight(ComponentKind::Variable, "WeightValue");
    weight.valueHook = "DayWeight";
    dayFooter.components.push_back(at(weight, 0, 0, 30, 5));
    Component dayPie(ComponentKind::Chart, "DayPie");
    dayPie.chart = ChartKind::Bar;
    dayPie.chartHook = "MealPie";
    dayFooter.components.push_back(at(dayPie, 40, 0, 60, 40));
    def.body.bands.push_back(dayFooter);

    Band summary = band(BandKind::Summary);
    Component note(ComponentKind::Memo, "Note");
    // The carriage return inside the text checks that control characters are escaped and read
    // back.
    note.text = "Energy: 4 kcal per gram of protein and carbohydrate,\r9 per gram of fat.";
    note.wordWrap = false;
    summary.components.push_back(at(note, 0, 0, 180, 10));
    def.body.bands.push_back(summary);

    Band footer = band(BandKind::PageFooter);
    footer.visible = false;
    Component page(ComponentKind::SystemVariable, "PageText");
    page.systemVariable = SystemVariableKind::PageNOfM;
    page.hAlign = HAlign::Right;
    footer.components.push_back(at(page, 120, 0, 60, 5));
    def.body.bands.push_back(footer);
    return def;
}

// A small sound template, as text, for the damaged cases to break.
const char* kSmall = R"({"format":"corvanne-report","version":1,"name":"Small","page":{"paper":"a4"},
 "body":{"pipeline":"Meals_DB","groups":[{"name":"ByMeal","breakOn":"Meals_DB.Meal"}],
  "bands":[{"kind":"detail","height":6,"beforePrint":"ShowMealFooter","components":[
   {"kind":"dataText","name":"FoodText","left":0,"top":0,"width":50,"height":5,"visible":true,"pipeline":"Meals_DB","field":"Food"},
   {"kind":"variable","name":"Energy","left":60,"width":20,"height":5,"expression":"Meals_DB.Protein_g * 4"},
   {"kind":"subReport","name":"Inner","width":20,"height":5,"body":{"pipeline":"Meals_DB"}}]}]}})";

// Reads, then checks against catalog() and hooks(); a fault from either stage is thrown as
// TemplateError.
ReportDef load(const QByteArray& json) {
    ReportDef def = readTemplate(json, "Small");
    checkTemplate(def, catalog(), hooks(), "Small");
    return def;
}

} // namespace

TEST(Template, EveryKindOfComponentSurvivesARoundTrip) {
    const ReportDef def = everyKind();
    const QByteArray json = writeTemplate(def);
    const ReportDef back = readTemplate(json, "Meal Days");
    EXPECT_TRUE(back == def);
    // Writing what was read gives the same bytes, so the writer's output depends only on the
    // definition.
    EXPECT_EQ(writeTemplate(back), json);
    EXPECT_NO_THROW(checkTemplate(back, catalog(), hooks(), "Meal Days"));
    // Lengths in mm as they were given, the page laid on its side.
    EXPECT_DOUBLE_EQ(back.page.width(), 280);
    EXPECT_DOUBLE_EQ(back.page.height(), 200.5);
    // The first detail band's first component is MealsReport. In it, group 0's footer holds
    // MealProtein, MealEnergy and ProteinShare, so index 2 is ProteinShare.
    const Component& share = back.body.band(BandKind::Detail)->components[0].subReport->band(BandKind::GroupFooter, 0)->components[2];
    EXPECT_EQ(share.name, "ProteinShare");
    // The title label's family is matched to the family drawing uses in its place.
    EXPECT_EQ(drawnFontFamily(back.body.bands[0].components[0].font.family), "Liberation Serif");
}

TEST(Template, UnknownKeysOfAKnownVersionAreIgnored) {
    QByteArray json(kSmall);
    // Adds an object, an array and, at band level, a string under keys the reader does not know.
    json.replace("\"name\":\"Small\"", "\"name\":\"Small\",\"designer\":{\"zoom\":2},\"grid\":[1,2]");
    json.replace("\"height\":6,", "\"height\":6,\"colourScheme\":\"dark\",");
    const ReportDef def = load(json);
    EXPECT_EQ(def.page.paper, PaperSize::A4);
    // All three components are still read after the unknown band-level key.
    EXPECT_EQ(def.body.bands.at(0).components.size(), 3u);
}

TEST(Template, DamagedTemplatesGiveOneMessageSayingWhatAndWhere) {
    struct Case {
        const char* from;
        QByteArray to;
        const char* message; // after "The report template "Small" cannot be used: "
    };
    // A null from means the to text is the whole document. Paths count from zero:
    // body.bands[0].components[1] is Energy, the second component of the only band. The band-kind
    // message is checked only up to its first three names.
    const Case cases[] = {
        {nullptr, "{\"format\": ", "it is not valid JSON"},
        {nullptr, "[1, 2]", "it is not a report template"},
        {"\"format\":\"corvanne-report\"", "\"format\":\"other\"", "it is not a report template"},
        {"\"version\":1", "\"version\":2",
         "it was written by a newer version of the program (template version 2)"},
        {"\"version\":1", "\"version\":\"1\"", "its version is missing or wrong"},
        {"\"height\":6", "\"height\":-6", "height must be above 0 and under 2000, at body.bands[0].height"},
        {"\"width\":50", "\"width\":2000", "width must be above 0 and under 2000, at body.bands[0].components[0].width"},
        {"\"left\":60", "\"left\":-1", "left must be from 0 to under 2000, at body.bands[0].components[1].left"},
        {"\"visible\":true", "\"visible\":\"yes\"", "true or false is expected, at body.bands[0].components[0].visible"},
        {"\"kind\":\"detail\"", "\"kind\":\"middle\"", "one of \"title\", \"pageHeader\", \"groupHeader\""},
        {"\"paper\":\"a4\"", "\"paper\":\"a4\",\"margins\":{\"left\":150,\"right\":100}", "the margins leave no room on the page, at page.margins"},
        {"\"name\":\"Energy\"", "\"name\":\"FoodText\"", "the name FoodText is used twice, at body.bands[0].components[1]"},
        {"\"name\":\"Energy\"", "\"name\":\"Energy; DROP\"", "\"Energy; DROP\" is not a name"},
        {"\"pipeline\":\"Meals_DB\",\"groups\"", "\"pipeline\":\"Orders\",\"groups\"", "there is no pipeline Orders, at body"},
        {"\"field\":\"Food\"", "\"field\":\"Price\"", "the pipeline Meals_DB has no field Price, at body.bands[0].components[0]"},
        {"\"beforePrint\":\"ShowMealFooter\"", "\"beforePrint\":\"FormatDisk\"", "there is no band hook FormatDisk, at body.bands[0]"},
        {"\"expression\":\"Meals_DB.Protein_g * 4\"", "\"valueHook\":\"Nope\"", "there is no value hook Nope"},
        {"\"expression\":\"Meals_DB.Protein_g * 4\"", "\"expression\":\"Meals_DB.Protein_g *\"",
         "the expression \"Meals_DB.Protein_g *\" is wrong: The expression ends too soon at position 21, at "
         "body.bands[0].components[1]"},
        {"\"breakOn\":\"Meals_DB.Meal\"", "\"breakOn\":\"Meals_DB.Mael\"",
         "the expression \"Meals_DB.Mael\" is wrong: Unknown field Meals_DB.Mael at position 1, at body.groups[0]"},
        {"\"body\":{\"pipeline\":\"Meals_DB\"}}", "\"body\":{\"pipeline\":\"Nope\"}}", "there is no pipeline Nope, at body.bands[0].components[2] (Inner).body"},
        {"\"body\":{\"pipeline\":\"Meals_DB\"}}", "\"body\":3}", "the sub-report has no body, at body.bands[0].components[2]"},
        {"\"body\":{\"pipeline\":\"Meals_DB\"}}", "\"body\":{}}", "the sub-report names no pipeline, at body.bands[0].components[2].body"},
        {"\"bands\":[{", "\"bands\":[{\"kind\":\"title\"},{\"kind\":\"title\"},{", "the body has this band twice, at body.bands[1]"},
        {"\"kind\":\"detail\"", "\"kind\":\"groupHeader\",\"group\":1", "group must be from 0 to under 1, at body.bands[0].group"},
    };
    for (const Case& c : cases) {
        QByteArray json = c.from ? QByteArray(kSmall) : c.to;
        if (c.from) {
            // Asserting that the text to replace is present keeps a case from passing because
            // nothing was changed.
            ASSERT_TRUE(json.contains(c.from)) << c.from;
            json.replace(c.from, c.to);
        }
        SCOPED_TRACE(json.toStdString());
        try {
            load(json);
            // Reached only if the damaged template loaded.
            ADD_FAILURE() << "loaded";
        } catch (const TemplateError& e) {
            const QString prefix = "The report template \"Small\" cannot be used: ";
            // startsWith, so any tail after the expected words, such as further allowed names,
            // need not be spelled out.
            EXPECT_TRUE(e.message().startsWith(prefix + c.message)) << e.message().toStdString();
        }
    }
}

TEST(Template, SizesCountsNestingAndLengthsHaveLimits) {
    // Sub-reports eight deep load; nine do not.
    auto nested = [](int depth) {
        QByteArray body = R"({"pipeline":"Meals_DB"})";
        for (int i = depth; i > 0; --i)
            body = QByteArray(R"({"pipeline":"Meals_DB","bands":[{"kind":"detail","components":[{"kind":"subReport","name":"S)") +
                   QByteArray::number(i) + R"(","body":)" + body + "}]}]}";
        // The outer document has no name, a format and version header, and the nested body.
        return QByteArray(R"({"format":"corvanne-report","version":1,"body":)") + body + "}";
    };
    EXPECT_NO_THROW(load(nested(8)));
    try {
        load(nested(9));
        ADD_FAILURE() << "loaded";
    } catch (const TemplateError& e) {
        EXPECT_TRUE(e.message().contains("sub-reports are nested more than 8 deep")) << e.message().toStdString();
    }

    QByteArray longText(kSmall);
    // A 40000-character report name. Only the throw is checked, not its message.
    longText.replace("\"name\":\"Small\"", "\"name\":\"" + QByteArray(40000, 'x') + "\"");
    EXPECT_THROW(load(longText), TemplateError);

    QByteArray manyGroups(kSmall);
    QByteArray groups;
    // Replaces the one group with 33 groups, each named G and breaking on the constant 1. Only the
    // throw is checked.
    for (int i = 0; i < 33; ++i) groups += QByteArray(i ? "," : "") + R"({"name":"G","breakOn":"1"})";
    manyGroups.replace(R"({"name":"ByMeal","breakOn":"Meals_DB.Meal"})", groups);
    EXPECT_THROW(load(manyGroups), TemplateError);
}

TEST(Template, AStoredTemplateOver16MiBIsRefusedUnread) {
    // One byte more than kMaxTemplateBytes, which the message calls 16 MiB.
    QByteArray big(kMaxTemplateBytes + 1, ' ');
    QBuffer device(&big);
    device.open(QIODevice::ReadOnly);
    try {
        readTemplate(device, "Huge");
        ADD_FAILURE() << "read";
    } catch (const TemplateError& e) {
        EXPECT_EQ(e.message(), "The report template \"Huge\" cannot be used: it is larger than 16 MiB");
    }
    // The device is still at position 0, so the size was judged without reading.
    EXPECT_EQ(device.pos(), 0);

    QBuffer small;
    small.setData(kSmall);
    small.open(QIODevice::ReadOnly);
    // A device of normal size is read as the byte-array form would read it.
    EXPECT_EQ(readTemplate(small, "Small").body.pipeline, "Meals_DB");
}

TEST(Template, ColumnsThatAreNoPlainNamesAreStoredQuotedAndReadBack) {
    // Each column holds a character outside letters, digits and _, and the last holds double
    // quotes.
    const QStringList columns{"Activity-Level", "Province/State", "Postal/Zip", "mg/dL", "mmol/L", "Say \"hi\""};
    Catalog people;
    people.addPipeline("Person_DB", columns + QStringList{"Name"});
    ReportDef def;
    def.name = "People";
    def.body.pipeline = "Person_DB";
    // An expression names such a column inside double quotes after the pipeline.
    def.body.groups.push_back({"ByProvince", "Person_DB.\"Province/State\"", false, false, false, {}});
    Band detail = band(BandKind::Detail);
    for (int i = 0; i < columns.size(); ++i) {
        Component c(i % 2 ? ComponentKind::DataText : ComponentKind::DataMemo, QStringLiteral("Column%1").arg(i));
        c.pipeline = "Person_DB";
        c.field = columns[i];
        detail.components.push_back(at(c, i * 20, 0, 18, 5));
    }
    Component sum(ComponentKind::CalcField, "Glucose");
    sum.pipeline = "Person_DB";
    sum.field = "mg/dL";
    Component ratio(ComponentKind::Variable, "Ratio");
    ratio.expression = "Person_DB.\"mg/dL\" / 18 + Glucose";
    detail.components.push_back(at(sum, 0, 5, 18, 5));
    detail.components.push_back(at(ratio, 20, 5, 18, 5));
    def.body.bands.push_back(detail);

    const QByteArray json = writeTemplate(def);
    // A field that is no plain name is stored wrapped in double quotes, which JSON then escapes.
    EXPECT_TRUE(json.contains(R"("field": "\"mg/dL\"")")) << json.constData();
    // A double quote inside the name is doubled within the quoted form: Say "hi" is stored as "Say
    // ""hi""" before JSON escaping.
    EXPECT_TRUE(json.contains(R"("field": "\"Say \"\"hi\"\"\"")")) << json.constData();
    const ReportDef back = readTemplate(json, "People");
    EXPECT_TRUE(back == def);
    // Component 4 is columns[4], read back without its quotes.
    EXPECT_EQ(back.body.bands[0].components[4].field, "mmol/L");
    EXPECT_NO_THROW(checkTemplate(back, people, hooks(), "People"));

    // One spelling: a column's name as it stands is refused, and a quoted one must be whole.
    for (const char* wrong : {R"("field": "mg/dL")", R"("field": "\"mg/dL")", R"("field": "\"mg\"/dL\"")"}) {
        QByteArray damaged = json;
        // QByteArray::replace changes every match, so both Column3's field and Glucose's are
        // spoiled. The expected message names components[3], Column3's field.
        damaged.replace(R"("field": "\"mg/dL\"")", wrong);
        try {
            readTemplate(damaged, "People");
            ADD_FAILURE() << wrong;
        } catch (const TemplateError& e) {
            EXPECT_TRUE(e.message().contains("is not a field name (letters, digits and _, or a name in double quotes), at "
                                             "body.bands[0].components[3].field"))
                << e.message().toStdString();
        }
    }
}

TEST(Template, OneRuleForNamesAndAFaultOfAComponentNamesIt) {
    // The rule the designer takes names by is the reader's: a 65th character is refused as a blank is.
    const struct {
        QString name;
        bool taken;
    } names[] = {{"ByMeal", true},   {"_1", true},       {QString(64, 'n'), true}, {QString(65, 'n'), false},
                 {"By Meal", false}, {"1ByMeal", false}, {"By-Meal", false},       {"", false}};
    for (const auto& n : names) {
        // nameFault returns an empty string for a name that is taken.
        EXPECT_EQ(nameFault(n.name).isEmpty(), n.taken) << n.name.toStdString();
        QByteArray json(kSmall);
        json.replace("\"name\":\"ByMeal\"", "\"name\":\"" + n.name.toUtf8() + "\"");
        if (n.name.isEmpty()) continue; // a group may go without a name
        if (n.taken)
            EXPECT_NO_THROW(readTemplate(json, "Small")) << n.name.toStdString();
        else
            EXPECT_THROW(readTemplate(json, "Small"), TemplateError) << n.name.toStdString();
    }

    // Opened to be mended, the faults are gathered with their places and the names kept.
    QByteArray json(kSmall);
    // Two name faults: a group name with a blank, and a component name of 65 characters.
    json.replace("\"name\":\"ByMeal\"", "\"name\":\"By Meal\"");
    json.replace("\"name\":\"Energy\"", "\"name\":\"" + QByteArray(65, 'e') + "\"");
    QStringList faults;
    // Mending keeps the names as written and gathers the faults, here the group's place first and
    // then the component's.
    const ReportDef def = readTemplateToMend(json, "Small", faults);
    EXPECT_EQ(def.body.groups[0].name, "By Meal");
    EXPECT_EQ(def.body.bands[0].components[1].name, QString(65, 'e'));
    ASSERT_EQ(faults.size(), 2);
    EXPECT_EQ(faults[0], "\"By Meal\" is not a name (letters, digits and _, not starting with a digit), at "
                         "body.groups[0].name");
    EXPECT_TRUE(faults[1].endsWith("is longer than 64 characters, at body.bands[0].components[1].name"))
        << faults[1].toStdString();
    // A text that is not valid JSON still throws when reading to mend.
    EXPECT_THROW(readTemplateToMend("{", "Small", faults), TemplateError); // only names are let by

    // A fault of a component, read or checked, names it after its place.
    const struct {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"\"width\":50", "\"width\":-1",
         "width must be above 0 and under 2000, at body.bands[0].components[0].width (FoodText)"},
        {"Meals_DB.Protein_g * 4", "Meals_DB.Protein_g / (3", ", at body.bands[0].components[1] (Energy)"},
        {"\"field\":\"Food\"", "\"field\":\"Price\"",
         "the pipeline Meals_DB has no field Price, at body.bands[0].components[0] (FoodText)"},
        {"\"body\":{\"pipeline\":\"Meals_DB\"}}", "\"body\":{\"pipeline\":\"Nope\"}}",
         "there is no pipeline Nope, at body.bands[0].components[2] (Inner).body"},
    };
    // Whether the fault is found while reading or while checking, the component's name follows its
    // path in parentheses.
    for (const auto& c : cases) {
        QByteArray damaged(kSmall);
        ASSERT_TRUE(damaged.contains(c.from)) << c.from;
        damaged.replace(c.from, c.to);
        try {
            load(damaged);
            ADD_FAILURE() << c.to;
        } catch (const TemplateError& e) {
            EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
        }
    }
}

TEST(Template, ABandTallerThanThePageHeaderAndFooterLeaveIsRefusedInTheReportAndItsSubReports) {
    // Letter landscape: 195.9 mm of printable height, of which the header and footer take 193.9.
    const auto report = [](double detail, double inSubReport) {
        ReportDef def;
        def.page.paper = PaperSize::Letter;
        def.page.orientation = Orientation::Landscape;
        for (const auto& [kind, height] : {std::pair{BandKind::PageHeader, 96.9}, std::pair{BandKind::Detail, detail},
                                           std::pair{BandKind::PageFooter, 97.0}}) {
            Band band;
            band.kind = kind;
            band.height = height;
            def.body.bands.push_back(band);
        }
        if (inSubReport > 0) {
            Component sub(ComponentKind::SubReport, "Sub");
            sub.subReport = std::make_unique<ReportBody>();
            Band band;
            band.kind = BandKind::Detail;
            band.height = inSubReport;
            sub.subReport->bands.push_back(band);
            // The sub-report goes into bands[1], the detail band, so its path runs through
            // body.bands[1].components[0].
            def.body.bands[1].components.push_back(std::move(sub));
        }
        return def;
    };
    const struct {
        double detail, inSubReport;
        const char* said; // empty: taken
    } cases[] = {
        {2, 0, ""},
        {10, 0, "the band is 10.00 mm high, taller than the 2.00 mm the page header and page footer leave on the "
                "page: its rows would print cut, at body.bands[1]"},
        {2, 3, "the band is 3.00 mm high, taller than the 2.00 mm the page header and page footer leave on the page: "
               "its rows would print cut, at body.bands[1].components[0] (Sub).body.bands[0]"},
    };
    for (const auto& c : cases) {
        const ReportDef def = report(c.detail, c.inSubReport);
        // An empty said (its first character NUL) means the bands must fit.
        EXPECT_EQ(bandsFitPage(def), !*c.said) << c.said;
        try {
            checkTemplate(def, catalog(), hooks(), "Cut");
            // A template that passes the check must be one the case expects to be taken.
            EXPECT_FALSE(*c.said) << c.said;
        } catch (const TemplateError& e) {
            // A refusal's message must match in full, prefix included.
            EXPECT_EQ(e.message(), QStringLiteral("The report template \"Cut\" cannot be used: ") + c.said);
        }
    }
}
