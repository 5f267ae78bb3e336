/*
 * Tests the progress report: its default date range, the full run through runProgressReport, each
 * section writer, the setup dialog, and the viewer's rich-text export, word-processor file and
 * links. The fixture keeps a ResultsFrame over the data module and an options object preset to the
 * 31 days of March 2024. Section writers are called directly with dm, options and a ReportLines,
 * and their paragraphs are compared as text. runProgressReport is driven by two lambdas: a setup
 * callback that edits options in place, and a show callback that receives the finished lines and
 * caption.
 */
#include "tracker/progress_report.h"

#include "platform/imaging/jpeg.h"
#include "platform/ui/formats.h"
#include "platform/ui/links.h"
#include "platform/ui/program_folder.h"
#include "tracker/progress_report_walk.h"
#include "tracker/report_setup.h"
#include "tracker/report_viewer.h"
#include "tracker/results_frame.h"
#include "tracker_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <memory>

namespace pelmo::tracker::test {
namespace {

class ProgressReportTest : public TrackerFixture {
protected:
    void SetUp() override {
        TrackerFixture::SetUp();
        frame = std::make_unique<ResultsFrame>(*dm);
        // March 1 to 31 gives the "possible 31 days" that the food section reports.
        options.from = QDate(2024, 3, 1);
        options.to = QDate(2024, 3, 31);
    }
    void TearDown() override {
        frame.reset();
        TrackerFixture::TearDown();
    }
    // With no plan given, GoalPlan is stored empty.
    void addPerson(const char* plan = "") {
        add(dm->PersonDB, {{"Person", "Ann"}, {"Sex", "Female"}, {"Preferred_Measure", "Metric"}, {"GoalPlan", plan}});
    }
    // Every row shares one goal weight and the Kilograms unit, so the weight lines read in
    // Kilograms.
    void addWeights(std::initializer_list<std::pair<QDate, double>> rows, double goal) {
        for (const auto& [date, weight] : rows)
            add(dm->Weights, {{"Date", date}, {"ActualWeight", weight}, {"GoalWeight", goal}, {"Measure", "Kilograms"}});
    }
    QStringList weightsLines() {
        ReportLines lines;
        writeWeightsSection(*dm, options, lines);
        return lines.texts();
    }
    QStringList foodDaysLines() {
        ReportLines lines;
        // The range object is held while the food section is written.
        const FoodDaysRange days(*dm, options);
        writeFoodDaysSection(*dm, options, lines);
        return lines.texts();
    }
    void addDay(const QDate& day) { add(dm->PersonDay, {{"Day", day}, {"Person", "Ann"}}); }
    // Adds a breakfast row, then sets its nutrient fields on that same row through change().
    void addMeal(const char* food, Values values) {
        add(dm->Meals, {{"Meal", "1 Breakfast"}, {"Food", food}});
        change(dm->Meals, values);
    }
    static QString join(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }

    std::unique_ptr<ResultsFrame> frame;
    ProgressReportOptions options;
};

// With no weights the range starts a week back from today. The oldest weight moves the start to
// its date. A weight in the future starts the range there and ends it a week later (+3 to +10).
TEST_F(ProgressReportTest, TheRangeStartsAtTheOldestWeightOrAWeekBack) {
    addPerson();
    const QDate today = QDate::currentDate();
    setDefaultReportRange(*dm, options, today);
    EXPECT_EQ(options.from, today.addDays(-7));
    EXPECT_EQ(options.to, today);

    addWeights({{today.addDays(-30), 80}, {today.addDays(-2), 79}}, 70);
    setDefaultReportRange(*dm, options, today);
    EXPECT_EQ(options.from, today.addDays(-30));
    EXPECT_EQ(options.to, today);

    // restart() starts the data again, so only the future weight counts.
    restart();
    addPerson();
    addWeights({{today.addDays(3), 80}}, 70);
    setDefaultReportRange(*dm, options, today);
    EXPECT_EQ(options.from, today.addDays(3));
    EXPECT_EQ(options.to, today.addDays(10));
}

TEST_F(ProgressReportTest, ACancelledSetupShowsNothingAndLeavesTheWeightsOnThePerson) {
    addPerson();
    addWeights({{QDate(2024, 3, 1), 80}, {QDate(2024, 3, 9), 79}}, 70);
    bool shown = false;
    runProgressReport(
        *dm, options, *frame, nullptr,
        [&] {
            options.includePicture = true;
            // When setup runs, from already holds the oldest weight's date.
            EXPECT_EQ(options.from, QDate(2024, 3, 1));
            options.cancelled = true;
        },
        [&](const ReportLines&, const QString&) { shown = true; });
    // A cancelled setup never calls the show callback; Weights keeps both rows with the newest
    // current and its controls enabled.
    EXPECT_FALSE(shown);
    EXPECT_EQ(dm->Weights.recordCount(), 2);
    EXPECT_EQ(dm->Weights.fieldByName("Date").asDate(), QDate(2024, 3, 9));
    EXPECT_FALSE(dm->Weights.controlsDisabled());
}

TEST_F(ProgressReportTest, TheReportRunsEverySectionAndGivesEachTableItsPersonBack) {
    addPerson();
    addWeights({{QDate(2024, 2, 1), 90}, {QDate(2024, 3, 9), 79}}, 70);
    addDay(QDate(2024, 3, 9));
    addMeal("Egg", {{"Calories_kcal", 100.0}, {"Protein_g", 10.0}});
    // Set to 1 before the run, so the check below shows the run puts back the earlier value rather
    // than zeroing it.
    dm->SuppressTotals = 1;
    QStringList texts;
    QString caption;
    runProgressReport(
        *dm, options, *frame, nullptr,
        [&] {
            options.from = QDate(2024, 3, 1);
            options.to = QDate(2024, 3, 31);
        },
        [&](const ReportLines& lines, const QString& title) {
            texts = lines.texts();
            caption = title;
        });
    EXPECT_EQ(caption, "Progress Report for Ann");
    ASSERT_GT(texts.size(), 6);
    EXPECT_EQ(texts.mid(0, 5), QStringList({"\t ", " ", "", "PROGRESS REPORT",
                                            "Ann from:  Fri, 2024-Mar-01 to: Sun, 2024-Mar-31."}));
    // One recorded day (Mar 9) out of the 31 days of March.
    EXPECT_TRUE(texts.contains("\tYou have recorded 1 days worth of records out of a possible 31 days.")) << join(texts).toStdString();
    EXPECT_TRUE(texts.last().startsWith(" ***** End of Report. This report was produced on  "));
    EXPECT_EQ(dm->SuppressTotals, 1);
    // Every table the sections walk must have its controls enabled again afterwards.
    for (db::Table* table : {&dm->Weights, &dm->Measurements, &dm->PersonDay}) {
        EXPECT_FALSE(table->controlsDisabled()) << table->name().toStdString();
    }
    // Weights shows both of the person's rows again, the February one included, even though the
    // report covered March.
    EXPECT_EQ(dm->Weights.recordCount(), 2);
    EXPECT_EQ(dm->Meals.recordCount(), 1);
}

TEST_F(ProgressReportTest, TheHeaderIsCentredAndTheRestLeft) {
    addPerson();
    ReportLines lines;
    writeReportHeader(*dm, options, lines);
    lines.add("\tbody");
    QList<ReportLines::Align> aligns;
    for (const auto& p : lines.paragraphs())
        aligns << p.align;
    using A = ReportLines::Align;
    // The header writes four paragraphs, two left then two centred; the body line added after it
    // is back to left.
    EXPECT_EQ(aligns, QList<A>({A::Left, A::Left, A::Center, A::Center, A::Left}));
}

TEST_F(ProgressReportTest, WeightLinesFollowThePlanAndTheChange) {
    // The five opening lines. "|" separates lines, and each "\r" is turned into "|" before the
    // comparison, so it marks one more line boundary.
    const QString head = "\r\tYour current Goal Weight is 70 Kilograms| |\tYour weight on Fri, Mar 01, 2024 was 80 Kilograms.|"
                         "\r\tYour weight on  Mon, Mar 11, 2024 is 78 Kilograms.|\t ";
    struct Case {
        const char* plan;
        double oldest, newest, goal;
        QString lines; // after the five opening lines, "|" between lines
    };
    // Averages are the change over the 11 days from Mar 1 to Mar 11 inclusive: 2 / 11 = 0.1818
    // shows as 0.18. Plans "maintain" and "Decrease" with a capital give only a blank line after
    // the head, and equal weights give the no-change line.
    const Case cases[] = {
        // Lost 2 Kilograms in 10 days: 0.2 a day, 10 Kilograms to go: 50 days after the oldest date.
        {"decrease", 80, 78, 70,
         "\tDuring this time, you have lost 2 Kilograms!|\t |\tYou have averaged a loss of 0.18 Kilograms per day for 11 days!|"
         "\tAt this rate, you will reach your goal of 70 Kilograms on Sat, Apr 20, 2024.\r|\tKEEP UP THE GOOD WORK!!| "},
        {"decrease", 78, 80, 70,
         "\tYou have gained 2 Kilograms!|\tYou have averaged a gain of 0.18 Kilograms per day!|"
         "\tAt this rate, you will not reach your goal.|\r\tBUT, YOU CAN DO IT IF YOU TRY HARDER!!!| "},
        {"increase", 80, 78, 90,
         "\tYou have lost 2 Kilograms!|\t |\tYou have averaged a loss of 0.18 Kilograms per day!|"
         "\tYOU CAN DO THIS IF YOU PUT YOUR MIND TO IT!| "},
        // Gained 2.2 Kilograms in 11 days: 0.2 a day, 10 Kilograms to go from 80: 50 days.
        {"increase", 80, 82.2, 90,
         "\tYou have gained 2.2 Kilograms!|\tYou have averaged a gain of 0.2 Kilograms per day for 11 days!|"
         "\tAt this rate, you will reach your goal of 90 Kilograms on Sat, Apr 20, 2024.\r|\tKEEP UP THE GOOD WORK!!!| "},
        // A goal at or above the oldest weight is reached on the oldest date.
        {"decrease", 80, 78, 85,
         "\tDuring this time, you have lost 2 Kilograms!|\t |\tYou have averaged a loss of 0.18 Kilograms per day for 11 days!|"
         "\tAt this rate, you will reach your goal of 85 Kilograms on Fri, Mar 01, 2024.\r|\tKEEP UP THE GOOD WORK!!| "},
        // No goal: the walk runs down to 0, 400 days at 0.2 a day.
        {"decrease", 80, 78, 0,
         "\tDuring this time, you have lost 2 Kilograms!|\t |\tYou have averaged a loss of 0.18 Kilograms per day for 11 days!|"
         "\tAt this rate, you will reach your goal of 0 Kilograms on Sat, Apr 05, 2025.\r|\tKEEP UP THE GOOD WORK!!| "},
        {"maintain", 80, 78, 70, " "},
        {"Decrease", 80, 78, 70, " "},
        {"decrease", 80, 80, 70,
         "\tYou have not gained or lost any weight from Fri, 2024-Mar-01 to  Sun, 2024-Mar-31.| "},
    };
    // Each case starts from empty data with rows on Mar 1 and Mar 11, and puts its own goal,
    // oldest and newest weights into the head, formatted "0.##" (82.2 stays 82.2, 80 becomes 80).
    for (const Case& c : cases) {
        restart();
        addPerson(c.plan);
        addWeights({{QDate(2024, 3, 1), c.oldest}, {QDate(2024, 3, 11), c.newest}}, c.goal);
        QString expected = head;
        expected.replace("70 Kilograms|", ui::Formats::number(c.goal, "0.##") + " Kilograms|");
        expected.replace("was 80", "was " + ui::Formats::number(c.oldest, "0.##"));
        expected.replace("is 78", "is " + ui::Formats::number(c.newest, "0.##"));
        EXPECT_EQ(weightsLines().join('|'), QString(expected + "|" + c.lines).replace('\r', '|'))
            << c.plan << " " << c.newest;
    }
}

TEST_F(ProgressReportTest, OneWeightRowIsNeitherGainNorLoss) {
    addPerson("decrease");
    addWeights({{QDate(2024, 3, 5), 80}}, 70);
    // With a single row the oldest and newest are the same row, so the section ends with the
    // no-change line and a blank.
    const QStringList lines = weightsLines();
    EXPECT_EQ(lines.mid(lines.size() - 2),
              QStringList({"\tYou have not gained or lost any weight from Fri, 2024-Mar-01 to  Sun, 2024-Mar-31.",
                           " "}));
    // April has no weight rows, so the section is only the three-line notice.
    options.from = QDate(2024, 4, 1);
    options.to = QDate(2024, 4, 2);
    EXPECT_EQ(weightsLines(), QStringList({" ", "\tThere are no weight entries for the chosen date range. Either "
                                               "enter some ", "\tweight entries, or choose another date range to "
                                               "run the report on."}));
    EXPECT_EQ(dm->Weights.recordCount(), 1); // the person's range again
}

// Worked numbers: March holds two days, Mar 2 with Egg and Water and Mar 3 with no meals; Bread
// belongs to Apr 3, outside the range.
TEST_F(ProgressReportTest, FoodDaysCountDaysWithoutMealsAndSkipNullCalories) {
    addPerson();
    addDay(QDate(2024, 3, 2));
    // Egg gives 300 kcal, which averages 150 over the 2 days; protein (20 + 10) / 2 = 15, carbs 10
    // / 2 = 5, fat 10 / 2 = 5, cholesterol 200 / 2 = 100.
    addMeal("Egg", {{"Calories_kcal", 300.0}, {"Protein_g", 20.0}, {"Carbohydrates_g", 10.0},
                    {"Fat_Total_Lipids_g", 10.0}, {"Cholesterol_mg", 200.0}, {"Fibre_Total_Diet_g", 3.0}});
    // Water has no calories set, so it adds nothing to the total, but its 10 g of protein still
    // counts.
    addMeal("Water", {{"Protein_g", 10.0}});
    addDay(QDate(2024, 3, 3)); // no meals
    addDay(QDate(2024, 4, 3)); // out of the range
    addMeal("Bread", {{"Calories_kcal", 1000.0}});
    // Gram shares are 30, 10 and 10 of 50 (60/20/20). Calories are 30*4 = 120, 10*4 = 40 and 10*9
    // = 90 of 250 (48/16/36). Fibre 3 / 2 = 1.5 shows as 2, and net carbs (10 - 3) / 2 = 3.5 shows
    // as 4.
    const QStringList lines = foodDaysLines();
    EXPECT_EQ(lines.join('|'),
              "||\tYou have recorded 2 days worth of records out of a possible 31 days."
              "|\tYou have eaten a total of 300 calories! "
              "|\tBased on 2 entries, you have eaten an average of 150 calories per day."
              "||\tAverages for this time period based on 2 recorded days are:"
              "|\tAverage Protein eaten per day: 15 grams."
              "|\tAverage Carbohydrates eaten per day: 5 grams."
              "|\tAverage Total Fat eaten per day: 5 grams.|"
              "|\tAverage Grams Percents are: |\tProtein g % is 60|\tCarbohydrates g % is 20"
              "|\tFat Total Lipids g % is 20"
              "||\tAverage Calorie Percents are: |\tProtein calories % is 48|\tCarbohydrates calories % is 16"
              "|\tFat Total Lipids Calories % is 36"
              "||\tAverage Total Dietary Fiber eaten per day: 2 grams."
              "|\tAverage Atkins Net Carbs eaten per day: 4 grams."
              "|\tAverage Cholesterol eaten per day: 100 mg.");
    EXPECT_FALSE(dm->PersonDay.controlsDisabled());
    // All three days remain, the April one included, and the table's controls are enabled again.
    EXPECT_EQ(dm->PersonDay.recordCount(), 3);
}

TEST_F(ProgressReportTest, FoodDaysWithoutProteinCarbsOrFatCannotBeSplit) {
    addPerson();
    addDay(QDate(2024, 3, 2));
    // A day whose food has calories but no protein, carbs or fat cannot be split into percentages.
    addMeal("Water", {{"Calories_kcal", 1.0}});
    const QStringList lines = foodDaysLines();
    EXPECT_TRUE(lines.contains("\tCANNOT CALCULATE Fat/Protein/Carbs percentages as there are no days with foods "
                               "in your date span selection.")) << join(lines).toStdString();
    options.from = QDate(2025, 1, 1);
    options.to = QDate(2025, 1, 1);
    // A range with no days, with skipEmptyTables set, gives only a blank line and the notice.
    options.skipEmptyTables = true;
    EXPECT_EQ(foodDaysLines(), QStringList({"", "\tThere are no days with food entries for that date range."}));
}

TEST_F(ProgressReportTest, BodyCompositionWritesBlanksForAnEndThatCannotBeCalculated) {
    addWorkedExamplePerson();
    addWeight(QDate(2024, 3, 1), 82);
    addMeasurements(QDate(2024, 3, 1));
    // The newest row has no height: its calculation stops at once.
    add(dm->Measurements, {{"Date", QDate(2024, 3, 20)}, {"Waist", 84.0}});
    add(dm->Weights, {{"Date", QDate(2024, 3, 20)}, {"ActualWeight", 81.0}});
    ReportLines lines;
    writeBodyCompositionSection(*dm, options, *frame, lines);
    const QStringList texts = lines.texts();
    // Returns the first line that starts with the given text, or an empty string when none does.
    const auto line = [&texts](const QString& start) {
        for (const QString& t : texts)
            if (t.startsWith(start)) return t;
        return QString();
    };
    EXPECT_EQ(line("\tYour starting BMI"), "\tYour starting BMI (Body Mass Index) on Fri, Mar 01, 2024 was 25.88");
    EXPECT_EQ(line("\tYour ending BMI"), "\tYour ending BMI (Body Mass Index) on Wed, Mar 20, 2024 is ___");
    EXPECT_EQ(line("\tYour ending BMR (Basal Metabolic Rate - Harris-Benedict)"),
              "\tYour ending BMR (Basal Metabolic Rate - Harris-Benedict) is ___");
    EXPECT_EQ(line("\tYour ending Percent Body Fat, Navy"), "\tYour ending Percent Body Fat, Navy Method is ___ or ___");
    EXPECT_EQ(line("\tYour ending Waist to Hip Ratio"), "\tYour ending Waist to Hip Ratio is ____");
    // The section opens with a fixed five-line note on how the dates are chosen.
    EXPECT_EQ(texts.mid(0, 5), QStringList({"\t ", "\tBMI, BMR, Body Fat, Lean Body Mass, Hip to Waist  ",
                                            "\tNote: If there are no measurements entered on your chosen start date "
                                            "or end date, ",
                                            "\tthe next closest date with measurement entries will be used.  ", "\t "}));
    // The section leaves both tables with their two rows and Measurements' controls enabled.
    EXPECT_EQ(dm->Measurements.recordCount(), 2);
    EXPECT_EQ(dm->Weights.recordCount(), 2);
    EXPECT_FALSE(dm->Measurements.controlsDisabled());
}

TEST_F(ProgressReportTest, ThePictureIsThePersonsLatestAtTheChosenHeight) {
    addPerson();
    ReportLines none;
    // With no pictures, nothing is written.
    writeReportPicture(*dm, options, none);
    EXPECT_TRUE(none.paragraphs().isEmpty());

    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    add(dm->Pictures, {{"Date", QDate(2024, 1, 1)}, {"Picture", imaging::encodeJpeg(image)}});
    add(dm->Pictures, {{"Date", QDate(2024, 2, 1)}, {"Picture", QByteArray("not a picture")}});
    writeReportPicture(*dm, options, none);
    // The latest by date is chosen even when it fails to decode; the older good picture is not
    // used in its place.
    EXPECT_TRUE(none.paragraphs().isEmpty()); // the latest does not decode

    add(dm->Pictures, {{"Date", QDate(2024, 3, 1)}, {"Picture", imaging::encodeJpeg(image)}});
    // Height 55 on a 40 by 20 picture keeps the 2:1 ratio, giving 110 by 55.
    options.pictureSize = 55;
    ReportLines lines;
    writeReportPicture(*dm, options, lines);
    // Five paragraphs, with the centred picture as the third.
    ASSERT_EQ(lines.paragraphs().size(), 5);
    const auto& picture = lines.paragraphs()[2];
    EXPECT_EQ(picture.picture.size(), QSize(110, 55));
    EXPECT_EQ(picture.align, ReportLines::Align::Center);
}

// ---- The setup dialog ----

TEST_F(ProgressReportTest, SetupTakesTheRangeOnlyInOrderAndItsOptionsAtEveryClose) {
    ProgressReportSetupDialog setup(options);
    // An end date before the start date, which the OK button must refuse.
    setup.presetRange(QDate(2024, 3, 10), QDate(2024, 3, 9));
    setup.show();
    auto* picture = setup.findChild<QCheckBox*>("cxCheckBox2");
    auto* size = setup.findChild<QSpinBox*>("cxSpinEdit1");
    auto* omit = setup.findChild<QCheckBox*>("cxCheckBox5");
    // The size and omit controls stay hidden until the picture and full-nutrients boxes are
    // checked.
    EXPECT_TRUE(size->isHidden());
    EXPECT_TRUE(omit->isHidden());
    picture->setChecked(true);
    EXPECT_FALSE(size->isHidden());
    EXPECT_EQ(size->value(), 200);
    size->setValue(300);
    setup.findChild<QCheckBox*>("cxCheckBox3")->setChecked(true);
    EXPECT_FALSE(omit->isHidden());

    // OK with the end before the start shows the message, keeps the dialog open and leaves
    // options.from at the fixture's Mar 1.
    setup.findChild<QPushButton*>("cxButton3")->click();
    EXPECT_EQ(dialogs.texts(), QStringList({"The end date cannot be before the start date. Please pick another end "
                                            "date which occurs after the start date"}));
    EXPECT_TRUE(setup.isVisible());
    EXPECT_EQ(options.from, QDate(2024, 3, 1));

    // This box moves the start to yesterday, which makes the range valid, and OK then takes the
    // range and every option.
    setup.findChild<QCheckBox*>("cxCheckBox1")->setChecked(true);
    EXPECT_EQ(setup.findChild<QDateEdit*>("cxDateEdit1")->date(), QDate::currentDate().addDays(-1));
    setup.findChild<QPushButton*>("cxButton3")->click();
    EXPECT_FALSE(setup.isVisible());
    EXPECT_EQ(options.from, QDate::currentDate().addDays(-1));
    EXPECT_EQ(options.to, QDate::currentDate());
    EXPECT_TRUE(options.includePicture);
    EXPECT_EQ(options.pictureSize, 300);
    EXPECT_TRUE(options.fullNutrients);
    EXPECT_FALSE(options.cancelled);

    // Cancel sets the options too; a hidden size is not taken.
    picture->setChecked(false);
    size->setValue(500);
    setup.show();
    setup.findChild<QPushButton*>("cxButton2")->click();
    // Cancel still copies the options, marking them cancelled; the size of 500 is ignored because
    // its control is hidden again.
    EXPECT_TRUE(options.cancelled);
    EXPECT_FALSE(options.includePicture);
    EXPECT_EQ(options.pictureSize, 300);
}

// ---- The viewer and its rich text ----

// The RTF's groups, control words and texts, as a reader splits them.
struct RtfTokens {
    // depth is the current brace nesting and maxDepth the deepest it reached.
    int depth = 0, maxDepth = 0;
    // Set false when a closing brace goes below depth zero or when the braces are left open at the
    // end.
    bool balanced = true;
    QStringList words; // control words with their parameter, in order
    QString text;      // the plain text outside control words
};

// Walks the bytes once: braces change the depth, a backslash starts a control word or a
// one-character control symbol, and any other byte except a newline is text.
RtfTokens tokenize(const QByteArray& rtf) {
    RtfTokens t;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            t.maxDepth = std::max(t.maxDepth, ++t.depth);
        } else if (c == '}') {
            if (--t.depth < 0) t.balanced = false;
        } else if (c == '\\') {
            ++i;
            // A non-letter after the backslash is a control symbol; it adds one character to the
            // text instead of a word.
            if (i < rtf.size() && !std::isalpha(uchar(rtf[i]))) {
                if (rtf[i] == '\'') i += 2;
                t.text += QLatin1Char(rtf[i]);
                continue;
            }
            QByteArray word;
            // Digits and '-' are kept with the letters, so a word carries its parameter, as in
            // "picw30" or "u8594".
            while (i < rtf.size() && (std::isalpha(uchar(rtf[i])) || std::isdigit(uchar(rtf[i])) || rtf[i] == '-'))
                word += rtf[i++];
            // A space after the word is its delimiter and is skipped by the loop's ++i; any other
            // byte is stepped back onto, so it is read next.
            if (i < rtf.size() && rtf[i] != ' ') --i;
            t.words << QString::fromLatin1(word);
        } else if (c != '\n') {
            t.text += QLatin1Char(c);
        }
    }
    if (t.depth != 0) t.balanced = false;
    return t;
}

TEST_F(ProgressReportTest, TheReportIsRichTextWithItsAlignmentTabsAndPicture) {
    ReportLines lines;
    lines.setAlignment(ReportLines::Align::Center);
    lines.add("PROGRESS REPORT");
    lines.setAlignment(ReportLines::Align::Left);
    QImage image(30, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    lines.addPicture(image);
    lines.add(QString("\tWeight \u2192 70 Kilograms"));
    QTextDocument document;
    fillDocument(document, lines);
    const QByteArray rtf = reportRtf(document);
    const RtfTokens t = tokenize(rtf);
    EXPECT_TRUE(t.balanced) << rtf.toStdString();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    const qsizetype centred = t.words.indexOf("qc");
    ASSERT_GE(centred, 0);
    EXPECT_GT(t.text.indexOf("PROGRESS REPORT"), -1);
    EXPECT_EQ(t.words.count("pict"), 1);
    EXPECT_TRUE(t.words.contains("jpegblip"));
    EXPECT_TRUE(t.words.contains("picw30"));
    EXPECT_TRUE(t.words.contains("tab"));
    EXPECT_TRUE(t.words.contains("u8594")) << rtf.toStdString();
    // The title's paragraph is centred, the picture's and the text's are not.
    EXPECT_EQ(t.words.count("qc"), 1);
    EXPECT_LT(centred, t.words.indexOf("pict"));
}

TEST_F(ProgressReportTest, TheWordProcessorGetsOneFileEachTime) {
    QList<QUrl> opened;
    // The opener only records URLs, so nothing is really launched.
    ui::setUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    ProgressReportViewer viewer;
    EXPECT_EQ(viewer.windowTitle(), "Progress Tracker Report");
    ReportLines lines;
    lines.add("first");
    viewer.setReport(lines);
    viewer.openInWordProcessor();
    // The second export must overwrite the same file: only one .rtf exists afterwards, and it
    // holds the newer text.
    lines.add("second");
    viewer.setReport(lines);
    viewer.openInWordProcessor();
    // The empty opener puts the default back before any check can fail.
    ui::setUrlOpener({});
    const QString path = ui::ProgramFolder::filePath("progtrck.rtf");
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].toLocalFile(), path);
    EXPECT_EQ(QDir(ui::ProgramFolder::path()).entryList({"*.rtf"}), QStringList({"progtrck.rtf"}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("second"));
}

TEST_F(ProgressReportTest, ALinkIsOpenedOnlyWhenTheUserAgrees) {
    QList<QUrl> opened;
    ui::setUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    ProgressReportViewer viewer;
    ReportLines lines;
    lines.add("\tSee www.example.org/diet. or mailto:ann@example.org today [https://example.org/steps]");
    viewer.setReport(lines);
    const QString text = viewer.findChild<QTextEdit*>("RxRichEdit1")->document()->firstBlock().text();
    // linkAt takes a character index in the text: a bare www address, a mailto address and a
    // bracketed URL are found, plain text gives an empty string, and the bracket is not part of
    // the link.
    EXPECT_EQ(viewer.linkAt(text.indexOf("example.org/diet")), "www.example.org/diet");
    EXPECT_EQ(viewer.linkAt(text.indexOf("ann@")), "mailto:ann@example.org");
    EXPECT_EQ(viewer.linkAt(text.indexOf("today")), "");
    EXPECT_EQ(viewer.linkAt(text.indexOf("steps")), "https://example.org/steps"); // not its bracket
    dialogs.answerNo();
    // Answered No, nothing opens and the reply "Maybe next time." is shown; answered Yes, the link
    // opens.
    viewer.openLink("www.example.org/diet");
    dialogs.answerYes();
    viewer.openLink("www.example.org/diet");
    ui::setUrlOpener({});
    EXPECT_EQ(dialogs.texts(),
              QStringList({"Do you want to open your browser and visit this website?\rwww.example.org/diet",
                           "Maybe next time.",
                           "Do you want to open your browser and visit this website?\rwww.example.org/diet"}));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), "http://www.example.org/diet");
}

} // namespace
} // namespace pelmo::tracker::test
