/*
 * Builds the progress report as a list of paragraphs, each either text or a picture and either
 * left-aligned or centred, and then renders that list into a QTextDocument. Each section first
 * narrows its table to the current person and the report's dates with ReportRange, or with
 * FoodDaysRange for the day-based sections. These guards disable the table's controls, and on
 * release or destruction they put back the whole-person range. writeProgressReport runs the
 * sections in a fixed order. runProgressReport sets the default range, resets the options, runs
 * `setup`, writes and shows the report, and then runs the day totals once.
 */
#include "tracker/progress_report.h"

#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "datamodule/table_events.h"
#include "platform/db/dataset.h"
#include "platform/imaging/jpeg.h"
#include "platform/ui/formats.h"
#include "schema/columns.h"
#include "tracker/progress_report_walk.h"
#include "tracker/report_sections.h"
#include "tracker/results_frame.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <cmath>

namespace pelmo::tracker {

using ui::Formats;
namespace col = pelmo::col;

// ---- Lines ----

void ReportLines::add(const QString& text) {
    // Every '\r' starts a new paragraph in the current alignment, so "a\rb" gives two paragraphs
    // and "\t \r" gives "\t " followed by an empty one.
    for (const QString& piece : text.split(QLatin1Char('\r')))
        paragraphs_.append({piece, align_, {}});
}

// The pieces go in at consecutive positions from `index` and are always left-aligned, whatever
// align_ holds. A position past the end is clamped, so those pieces are appended.
void ReportLines::insert(int index, const QString& text) {
    const QStringList pieces = text.split(QLatin1Char('\r'));
    for (qsizetype i = 0; i < pieces.size(); ++i)
        paragraphs_.insert(std::min<qsizetype>(index + i, paragraphs_.size()), {pieces[i], Align::Left, {}});
}

// A picture paragraph has empty text, so texts() yields "" in its place.
void ReportLines::addPicture(const QImage& picture) {
    paragraphs_.append({{}, align_, picture});
}

// Clearing also resets the alignment, so the next report starts left-aligned.
void ReportLines::clear() {
    paragraphs_.clear();
    align_ = Align::Left;
}

QStringList ReportLines::texts() const {
    QStringList out;
    for (const Paragraph& p : paragraphs_)
        out << p.text;
    return out;
}

// Replaces the whole document. The first paragraph takes over the block that the cleared document
// already has, and each later paragraph opens a new block, so no empty block comes first.
void fillDocument(QTextDocument& document, const ReportLines& lines) {
    document.clear();
    QTextCursor cursor(&document);
    int pictures = 0;
    bool first = true;
    for (const ReportLines::Paragraph& p : lines.paragraphs()) {
        QTextBlockFormat block;
        block.setAlignment(p.align == ReportLines::Align::Center ? Qt::AlignHCenter : Qt::AlignLeft);
        if (first)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block, QTextCharFormat());
        first = false;
        if (p.picture.isNull()) {
            cursor.insertText(p.text);
            continue;
        }
        // Resource names count up from 1 on each fill: report-picture-1, report-picture-2 and so
        // on. They are unique within one document.
        const QUrl name(QStringLiteral("report-picture-%1").arg(++pictures));
        document.addResource(QTextDocument::ImageResource, name, p.picture);
        QTextImageFormat image;
        image.setName(name.toString());
        // The image is shown at its own pixel size; writeReportPicture has already scaled it.
        image.setWidth(p.picture.width());
        image.setHeight(p.picture.height());
        cursor.insertImage(image);
    }
}

// ---- Shared pieces of the sections ----

QString reportNumber(double value) {
    // Formats with the "0.##" pattern that the report uses for all its fractional amounts.
    return Formats::number(value, QStringLiteral("0.##"));
}

// Rounds with Formats::roundHalfEven and writes the result as a whole number.
QString reportRounded(double value) {
    return QString::number(qint64(Formats::roundHalfEven(value)));
}

// The order of the dates does not matter, and the same day gives 0.
int wholeDaysBetween(const QDate& a, const QDate& b) {
    return int(std::abs(a.daysTo(b)));
}

// The count includes both ends. A `from` six days before `to` gives 6 + 1 = 7 days.
int reportDays(const ProgressReportOptions& options) {
    return wholeDaysBetween(options.to, options.from) + 1;
}

// Writes the placeholder text only when the user has not asked for empty tables to be skipped.
void writeIfNotSkipping(const ProgressReportOptions& options, ReportLines& lines, const QString& text) {
    if (!options.skipEmptyTables) lines.add(text);
}

// Ranges over the composite key (person, date), from `from` to `to` inclusive of the person's
// rows. Controls stay disabled until release(), and frozen_ marks that a release is owed.
ReportRange::ReportRange(db::Table& table, const QVariant& person, const ProgressReportOptions& options)
    : table_(table), person_(person) {
    table_.setRange({person_, options.from}, {person_, options.to});
    table_.disableControls();
    frozen_ = true;
}

// The destructor can run while a section's exception is unwinding. A second exception escaping
// here would terminate the program, so any error is swallowed.
ReportRange::~ReportRange() {
    try {
        release();
    } catch (...) {
        // An error of the walk is on its way to the user; the table keeps what it could get back.
    }
}

// Releasing a second time does nothing, so a section may call release() early and the destructor
// adds no extra work.
void ReportRange::release() {
    if (!frozen_) return;
    frozen_ = false;
    // Thaw re-enables the controls even if setRange or first throws. The table then goes back to
    // all of the person's rows, positioned on the first one.
    struct Thaw {
        db::Table& table;
        ~Thaw() { table.enableControls(); }
    } thaw{table_};
    table_.setRange({person_});
    table_.first();
}

// The key of whichever PersonDB row is current; every section reports on that person.
QVariant currentPersonKey(DataModule& dm) {
    return dm.PersonDB.fieldByName(col::Key).value();
}

namespace {

const QString LongDate = QStringLiteral("ddd, mmm dd, yyyy");
const QString ShortDate = QStringLiteral("ddd, yyyy-mmm-dd");

// Reads the column of the table's current row as a floating-point number.
double number(db::DataSet& table, QLatin1String column) {
    return table.fieldByName(column).asFloat();
}

} // namespace

// ---- Range ----

void setDefaultReportRange(DataModule& dm, ProgressReportOptions& options, const QDate& today) {
    // The start date comes from the Weights row that last() lands on. With no rows at all, the
    // range becomes the week ending `today`.
    db::Table& weights = dm.Weights;
    weights.last();
    if (weights.isEmpty()) {
        options.from = today.addDays(-7);
        options.to = today;
        return;
    }
    options.from = weights.fieldByName(col::Date).asDate();
    options.to = today;
    // If that row's date is later than today, the range runs a week onward from it instead, so
    // `to` never falls before `from`.
    if (today < options.from) options.to = options.from.addDays(7);
}

// ---- Header and picture ----

void writeReportHeader(DataModule& dm, const ProgressReportOptions& options, ReportLines& lines) {
    // Writes "\t " and an empty paragraph, centres the title and the person's line, and then
    // returns to left alignment for the sections that follow.
    lines.add(QStringLiteral("\t \r"));
    lines.setAlignment(ReportLines::Align::Center);
    lines.add(QStringLiteral("PROGRESS REPORT"));
    lines.add(dm.PersonDB.fieldByName(col::Person).asString() + QStringLiteral(" from:  ") +
              Formats::date(options.from, ShortDate) + QStringLiteral(" to: ") +
              Formats::date(options.to, ShortDate) + QStringLiteral("."));
    lines.setAlignment(ReportLines::Align::Left);
}

void writeReportPicture(DataModule& dm, const ProgressReportOptions& options, ReportLines& lines) {
    // The person's latest picture is the last row of their pictures, as the tracker shows it.
    db::Table& pictures = dm.Pictures;
    // last() is called before the empty check so that the current row is the one whose Picture
    // field is read.
    pictures.last();
    if (pictures.isEmpty()) return;
    const db::Field& field = pictures.fieldByName(QLatin1String("Picture"));
    if (field.isNull()) return;
    const imaging::Picture picture = imaging::decodeJpeg(field.asBytes());
    // Gives up without writing anything if decoding fails, if the image has no height (which would
    // divide by zero below) or if the requested size is not positive.
    if (!picture.ok() || picture.image.height() <= 0 || options.pictureSize <= 0) return;
    const int height = options.pictureSize;
    // Keeps the aspect ratio at the requested height. A 400×300 image at pictureSize 150 becomes
    // 150·400/300 = 200 pixels wide.
    const int width = int(Formats::roundHalfEven(double(height) * picture.image.width() / picture.image.height()));
    if (width <= 0) return;
    QImage bitmap(width, height, QImage::Format_RGB32);
    // The white fill lies under the drawn picture. The painter's scope closes before the bitmap is
    // handed on, so painting has finished by then.
    bitmap.fill(Qt::white);
    {
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, width, height), picture.image);
    }
    // Blank paragraphs go above and below the centred picture, and alignment returns to left
    // afterwards.
    lines.add(QStringLiteral("\t \r"));
    lines.setAlignment(ReportLines::Align::Center);
    lines.addPicture(bitmap);
    lines.add(QStringLiteral("\t \r"));
    lines.setAlignment(ReportLines::Align::Left);
}

// ---- Weights ----

namespace {

// The day on which the weight reaches the goal stepping one day at a time from `weight` on `from`
// at `rate` a day. Counted rather than walked: a tiny rate would take millions of steps.
QDate goalDate(double weight, const QDate& from, double goal, double rate, bool falling) {
    // Returns `from` unchanged when the goal is already reached or passed in the plan's direction.
    // It does the same for a rate that is zero, negative or NaN, because !(rate > 0) is true for
    // NaN.
    const double distance = falling ? weight - goal : goal - weight;
    if (distance <= 0 || !(rate > 0)) return from;
    // The walk's last step is the one that reaches the goal; a hair of rounding does not add a day.
    const double steps = std::ceil(distance / rate - 1e-9);
    // Example: weight 80, goal 75, rate 0.5, falling. The distance is 5, and ceil(10 − 1e-9) = 10,
    // so the result is `from` plus 10 days. The cap keeps the count within qint64.
    return from.addDays(qint64(std::min(steps, 1e9)));
}

} // namespace

void writeWeightsSection(DataModule& dm, const ProgressReportOptions& options, ReportLines& lines) {
    db::Table& weights = dm.Weights;
    // The range is restored when `range` goes out of scope, on the early return as well.
    ReportRange range(weights, currentPersonKey(dm), options);
    weights.first();
    if (weights.isEmpty()) {
        lines.add(QStringLiteral(" \r\tThere are no weight entries for the chosen date range. Either enter some "
                                 "\r\tweight entries, or choose another date range to run the report on."));
        return;
    }
    // The first row in range is reported as the current weight ("is") and the last row as the
    // earlier one ("was"). The goal and the unit both come from the first row.
    const QDate dn = weights.fieldByName(col::Date).asDate();
    const double wn = number(weights, col::ActualWeight);
    const double goal = number(weights, col::GoalWeight);
    const QString m = weights.fieldByName(col::Measure).asString();
    weights.last();
    const QDate d0 = weights.fieldByName(col::Date).asDate();
    const double w0 = number(weights, col::ActualWeight);
    // The number of days between the two rows; two rows on the same day give 0.
    const int d = wholeDaysBetween(dn, d0);
    const QString unit = QStringLiteral(" ") + m;

    lines.add(QStringLiteral("\r\tYour current Goal Weight is ") + reportNumber(goal) + unit);
    lines.add(QStringLiteral(" "));
    lines.add(QStringLiteral("\tYour weight on ") + Formats::date(d0, LongDate) + QStringLiteral(" was ") +
              reportNumber(w0) + unit + QStringLiteral("."));
    lines.add(QStringLiteral("\r\tYour weight on  ") + Formats::date(dn, LongDate) + QStringLiteral(" is ") +
              reportNumber(wn) + unit + QStringLiteral("."));
    lines.add(QStringLiteral("\t "));

    // Projects from the earlier row's weight w0 and date d0 towards the goal weight.
    const auto goalLine = [&](double rate, bool falling) {
        lines.add(QStringLiteral("\tAt this rate, you will reach your goal of ") + reportNumber(goal) + unit +
                  QStringLiteral(" on ") + Formats::date(goalDate(w0, d0, goal, rate, falling), LongDate) +
                  QStringLiteral(".") + QStringLiteral("\r"));
    };
    const QString plan = dm.PersonDB.fieldByName(col::GoalPlan).asString();
    // Day counts and averages use the inclusive span d + 1. Rows nine days apart read "10 days",
    // and the average is divided by 10.
    const QString days = QString::number(d + 1);
    // Exactly one branch runs, chosen by the person's plan and the direction of change. A plan
    // other than "decrease" or "increase", or equal weights, writes none of them.
    if (plan == QLatin1String("decrease") && w0 > wn) {
        lines.add(QStringLiteral("\tDuring this time, you have lost ") + reportNumber(w0 - wn) + unit +
                  QStringLiteral("!"));
        lines.add(QStringLiteral("\t "));
        lines.add(QStringLiteral("\tYou have averaged a loss of ") + reportNumber((w0 - wn) / (d + 1)) + unit +
                  QStringLiteral(" per day for ") + days + QStringLiteral(" days!"));
        goalLine((w0 - wn) / d, true);
        lines.add(QStringLiteral("\tKEEP UP THE GOOD WORK!!"));
    } else if (plan == QLatin1String("decrease") && w0 < wn) {
        lines.add(QStringLiteral("\tYou have gained ") + reportNumber(wn - w0) + unit + QStringLiteral("!"));
        lines.add(QStringLiteral("\tYou have averaged a gain of ") + reportNumber((wn - w0) / (d + 1)) + unit +
                  QStringLiteral(" per day!"));
        lines.add(QStringLiteral("\tAt this rate, you will not reach your goal."));
        lines.add(QStringLiteral("\r\tBUT, YOU CAN DO IT IF YOU TRY HARDER!!!"));
    } else if (plan == QLatin1String("increase") && w0 > wn) {
        lines.add(QStringLiteral("\tYou have lost ") + reportNumber(w0 - wn) + unit + QStringLiteral("!"));
        lines.add(QStringLiteral("\t "));
        lines.add(QStringLiteral("\tYou have averaged a loss of ") + reportNumber((w0 - wn) / (d + 1)) + unit +
                  QStringLiteral(" per day!"));
        lines.add(QStringLiteral("\tYOU CAN DO THIS IF YOU PUT YOUR MIND TO IT!"));
    } else if (plan == QLatin1String("increase") && w0 < wn) {
        lines.add(QStringLiteral("\tYou have gained ") + reportNumber(wn - w0) + unit + QStringLiteral("!"));
        lines.add(QStringLiteral("\tYou have averaged a gain of ") + reportNumber((wn - w0) / (d + 1)) + unit +
                  QStringLiteral(" per day for ") + days + QStringLiteral(" days!"));
        goalLine((wn - w0) / (d + 1), false);
        lines.add(QStringLiteral("\tKEEP UP THE GOOD WORK!!!"));
    }
    // Checked apart from the plan. Its dates are the chosen range, not the two rows' dates.
    if (w0 == wn)
        lines.add(QStringLiteral("\tYou have not gained or lost any weight from ") +
                  Formats::date(options.from, ShortDate) + QStringLiteral(" to  ") +
                  Formats::date(options.to, ShortDate) + QStringLiteral("."));
    lines.add(QStringLiteral(" "));
}

// ---- Body composition ----

namespace {

// One line pair of the body-composition section: a "starting" text and an "ending" text, each
// completed by the frame label named `label`.
struct BodyLine {
    const char* starting;
    const char* ending;
    const char* label;
    const char* amount; // the second label of the line, or none
    bool number;        // written "0.##" when the label holds a number
    bool blankAfter;
};

// The order of this table is the order of the lines in the report, and blankAfter splits them into
// groups. The labels are looked up by name in the ResultsFrame.
constexpr BodyLine bodyLines[] = {
    {"\tYour starting BMI (Body Mass Index) on ", "\tYour ending BMI (Body Mass Index) on ", "cxLabel3", nullptr,
     true, true},
    {"\tYour starting BMR (Basal Metabolic Rate - Harris-Benedict) was ",
     "\tYour ending BMR (Basal Metabolic Rate - Harris-Benedict) is ", "cxLabel10", nullptr, true, false},
    {"\tYour starting BMR (Basal Metabolic Rate - Mifflin-St Jeor) was ",
     "\tYour ending BMR (Basal Metabolic Rate - Mifflin-St Jeor) is ", "cxLabel12", nullptr, true, true},
    {"\tYour starting Percent Body Fat, Navy Method was ", "\tYour ending Percent Body Fat, Navy Method is ",
     "cxLabel27", "cxLabel34", false, false},
    {"\tYour starting Percent Body Fat, Army Method was ", "\tYour ending Percent Body Fat, Army Method is ",
     "cxLabel30", "cxLabel35", false, false},
    {"\tYour starting Percent Body Fat, YMCA Method was ", "\tYour ending Percent Body Fat, YMCA Method is ",
     "cxLabel31", "cxLabel36", false, true},
    {"\tYour starting Percent Lean Body Mass, Navy Method was ",
     "\tYour ending Percent Lean Body Mass, Navy Method is ", "cxLabel40", "cxLabel43", false, false},
    {"\tYour starting Percent Lean Body Mass, Army Method was ",
     "\tYour ending Percent Lean Body Mass, Army Method is ", "cxLabel41", "cxLabel44", false, false},
    {"\tYour starting Percent Lean Body Mass, YMCA Method was ",
     "\tYour ending Percent Lean Body Mass, YMCA Method is ", "cxLabel42", "cxLabel45", false, true},
    {"\tYour starting Waist to Hip Ratio was ", "\tYour ending Waist to Hip Ratio is ", "cxLabel48", nullptr, false,
     false},
};

// Calculates on the tables' current rows, from blank results, and writes the lines of that end.
void writeBodyEnd(DataModule& dm, ResultsFrame& frame, ReportLines& lines, bool starting) {
    // The date comes from Measurements' current row. The caller positions both Measurements and
    // Weights before each call, and results are reset first so that nothing from the previous
    // calculation remains.
    const QDate date = dm.Measurements.fieldByName(col::Date).asDate();
    frame.ResetResults();
    frame.calculate();
    // When asNumber is set and the trimmed text parses, the value is rewritten with reportNumber,
    // so " 23.456 " becomes reportNumber(23.456). Any other text is kept exactly as the frame
    // shows it.
    const auto label = [&frame](const char* name, bool asNumber) {
        const QString text = frame.labelText(QString::fromLatin1(name));
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        return asNumber && ok ? reportNumber(value) : text;
    };
    for (const BodyLine& line : bodyLines) {
        QString text = QString::fromLatin1(starting ? line.starting : line.ending);
        // Only the BMI line carries the date, with "was" or "is" depending on the end being
        // written.
        if (line.label == std::string_view("cxLabel3"))
            text += Formats::date(date, LongDate) + (starting ? QStringLiteral(" was ") : QStringLiteral(" is "));
        text += label(line.label, line.number);
        // The second label, when there is one, follows " or ".
        if (line.amount) text += QStringLiteral(" or ") + label(line.amount, false);
        lines.add(text);
        if (line.blankAfter) lines.add(QStringLiteral("\t "));
    }
}

} // namespace

void writeBodyCompositionSection(DataModule& dm, const ProgressReportOptions& options, ResultsFrame& frame,
                                 ReportLines& lines) {
    const QVariant person = currentPersonKey(dm);
    // Measurements are checked before Weights is narrowed, so an empty range returns without
    // touching Weights.
    ReportRange measurements(dm.Measurements, person, options);
    dm.Measurements.first();
    if (dm.Measurements.isEmpty()) {
        lines.add(QStringLiteral(" \r\tThere are no measurements entered for the chosen date range. Either enter "
                                 "some \r\tmeasurements for the desired date range in the Measurements table "
                                 "entries, \ror choose another date range to run the report on."));
        return;
    }
    ReportRange weights(dm.Weights, person, options);
    // The last rows give the "starting" figures and the first rows the "ending" ones, in line with
    // the weights section's reading of the row order.
    dm.Weights.last();
    dm.Measurements.last();
    for (const char* text : {"\t ", "\tBMI, BMR, Body Fat, Lean Body Mass, Hip to Waist  ",
                             "\tNote: If there are no measurements entered on your chosen start date or end date, ",
                             "\tthe next closest date with measurement entries will be used.  ", "\t "})
        lines.add(QString::fromLatin1(text));
    writeBodyEnd(dm, frame, lines, true);
    dm.Weights.first();
    dm.Measurements.first();
    lines.add(QStringLiteral("\t "));
    writeBodyEnd(dm, frame, lines, false);
    // Released explicitly in this order, measurements before weights, which is the reverse of the
    // order the destructors would use. Their later destructor calls then do nothing.
    measurements.release();
    weights.release();
}

// ---- Daily calorie goal ----

void writeCalorieGoalSection(DataModule& dm, ReportLines& lines) {
    // Reads the goals from the current PersonDB row. The '\r' in the text splits the sentence over
    // two paragraphs.
    db::Table& person = dm.PersonDB;
    lines.add(QStringLiteral("\r"));
    lines.add(QStringLiteral("\tYour Daily Calories Goal is ") + reportNumber(number(person, col::Calories_kcal)) +
              QStringLiteral(" which consists of ") + reportNumber(number(person, col::Protein_g)) +
              QStringLiteral(" grams of protein, ") + QStringLiteral("\r") + QStringLiteral("\t") +
              reportNumber(number(person, col::Fat_Total_Lipids_g)) + QStringLiteral(" grams of fat and ") +
              reportNumber(number(person, col::Carbohydrates_g)) + QStringLiteral(" grams of Carbohydrates."));
}

// ---- Food days ----

FoodDaysRange::FoodDaysRange(DataModule& dm, const ProgressReportOptions& options)
    : dm_(dm), person_(currentPersonKey(dm)) {
    // Only PersonDay is narrowed here. Meals keeps whatever range forEachReportDay gives it for
    // each day, and both tables' controls stay disabled until destruction.
    dm_.PersonDay.setRange({person_, options.from}, {person_, options.to});
    dm_.PersonDay.disableControls();
    dm_.Meals.disableControls();
}

FoodDaysRange::~FoodDaysRange() {
    try {
        // Released first, the days' link puts the meals back on the day their window shows.
        dm_.Meals.enableControls();
        // Thaw re-enables PersonDay's controls even if setRange or first throws, and the person's
        // days are then all back in range.
        struct Thaw {
            db::Table& table;
            ~Thaw() { table.enableControls(); }
        } thaw{dm_.PersonDay};
        dm_.PersonDay.setRange({person_});
        dm_.PersonDay.first();
    } catch (...) {
        // An error of the walk is on its way to the user.
    }
}

// Narrows Meals to each PersonDay row's AutoIncKey and then calls `day`. It relies on a live
// FoodDaysRange to limit the days to the report dates, and it leaves PersonDay at eof.
void forEachReportDay(DataModule& dm, const std::function<void()>& day) {
    db::Table& days = dm.PersonDay;
    for (days.first(); !days.eof(); days.next()) {
        dm.Meals.setRange({days.fieldByName(col::AutoIncKey).value()});
        day();
    }
}

void writeFoodDaysSection(DataModule& dm, const ProgressReportOptions& options, ReportLines& lines) {
    db::Table& meals = dm.Meals;
    // `n` counts every day row in range, including days with no meals, and the sums cover every
    // meal of those days.
    int n = 0;
    double cal = 0, p = 0, c = 0, f = 0, ch = 0, fi = 0;
    forEachReportDay(dm, [&] {
        ++n;
        for (meals.first(); !meals.eof(); meals.next()) {
            const db::Field& calories = meals.fieldByName(col::Calories_kcal);
            // Meals with null calories are left out of the total.
            if (!calories.isNull()) cal += calories.asFloat();
            p += number(meals, col::Protein_g);
            c += number(meals, col::Carbohydrates_g);
            f += number(meals, col::Fat_Total_Lipids_g);
            ch += number(meals, QLatin1String("Cholesterol_mg"));
            fi += number(meals, col::Fibre_Total_Diet_g);
        }
    });
    // Without any days, only the message is written, which also rules out dividing by zero below.
    if (n == 0) {
        lines.add(QStringLiteral("\r\tThere are no days with food entries for that date range."));
        return;
    }
    const QString days = QString::number(n);
    lines.add(QStringLiteral("\r"));
    lines.add(QStringLiteral("\tYou have recorded ") + days +
              QStringLiteral(" days worth of records out of a possible ") +
              QString::number(reportDays(options)) + QStringLiteral(" days."));
    lines.add(QStringLiteral("\tYou have eaten a total of ") + reportNumber(cal) + QStringLiteral(" calories! "));
    lines.add(QStringLiteral("\tBased on ") + days + QStringLiteral(" entries, you have eaten an average of ") +
              reportRounded(cal / n) + QStringLiteral(" calories per day."));
    lines.add(QStringLiteral("\r\tAverages for this time period based on ") + days +
              QStringLiteral(" recorded days are:"));
    lines.add(QStringLiteral("\tAverage Protein eaten per day: ") + reportNumber(p / n) + QStringLiteral(" grams."));
    lines.add(QStringLiteral("\tAverage Carbohydrates eaten per day: ") + reportNumber(c / n) +
              QStringLiteral(" grams."));
    lines.add(QStringLiteral("\tAverage Total Fat eaten per day: ") + reportNumber(f / n) + QStringLiteral(" grams.") +
              QStringLiteral("\r"));
    // The sums are totals rather than averages, but the ratios are the same. Example: p=100,
    // c=200, f=50 gives s=350 and e=400+800+450=1650, so protein is 28.57% of the grams and
    // 400·100/1650 ≈ 24.24% of the calories.
    if (p + c + f != 0) {
        const double s = p + c + f, e = 4 * p + 4 * c + 9 * f;
        lines.add(QStringLiteral("\tAverage Grams Percents are: \r\tProtein g % is ") + reportNumber(100 * p / s) +
                  QStringLiteral("\r") + QStringLiteral("\t") + QStringLiteral("Carbohydrates g % is ") +
                  reportNumber(100 * c / s) + QStringLiteral("\r") + QStringLiteral("\t") +
                  QStringLiteral("Fat Total Lipids g % is ") + reportNumber(100 * f / s));
        lines.add(QStringLiteral("\r\tAverage Calorie Percents are: \r\tProtein calories % is ") +
                  reportNumber(400 * p / e) + QStringLiteral("\r") + QStringLiteral("\t") +
                  QStringLiteral("Carbohydrates calories % is ") + reportNumber(400 * c / e) + QStringLiteral("\r") +
                  QStringLiteral("\t") + QStringLiteral("Fat Total Lipids Calories % is ") +
                  reportNumber(900 * f / e));
    } else {
        // Reached when protein, carbohydrates and fat all sum to zero over the recorded days.
        lines.add(QStringLiteral("\r\tCANNOT CALCULATE Fat/Protein/Carbs percentages as there are no days with "
                                 "foods in your date span selection."));
    }
    lines.add(QStringLiteral("\r\tAverage Total Dietary Fiber eaten per day: ") + reportRounded(fi / n) +
              QStringLiteral(" grams."));
    // Net carbohydrates are the carbohydrate total less the fibre total, averaged over the same
    // `n` days.
    lines.add(QStringLiteral("\tAverage Atkins Net Carbs eaten per day: ") + reportRounded((c - fi) / n) +
              QStringLiteral(" grams."));
    lines.add(QStringLiteral("\tAverage Cholesterol eaten per day: ") + reportRounded(ch / n) + QStringLiteral(" mg."));
}

// ---- End and the whole report ----

void writeReportEnd(ReportLines& lines, const QDateTime& now) {
    // Stamped with `now` as passed in, so the caller decides the production time.
    lines.add(QStringLiteral("\r ***** End of Report. This report was produced on  ") +
              Formats::dateTime(now, QStringLiteral("ddd, yyyy-mmm-dd hh:mm ampm")));
}

// The sections write in this fixed order. The picture appears only when includePicture is set, and
// the full nutrient section only when fullNutrients is set.
void writeProgressReport(DataModule& dm, const ProgressReportOptions& options, ResultsFrame& frame,
                         ReportLines& lines, grid::GridView* vitalogView, const QDateTime& now) {
    writeReportHeader(dm, options, lines);
    if (options.includePicture) writeReportPicture(dm, options, lines);
    writeWeightsSection(dm, options, lines);
    writeBodyCompositionSection(dm, options, frame, lines);
    writeCalorieGoalSection(dm, lines);
    {
        // The days keep the report range from the food days through the nutrients.
        const FoodDaysRange days(dm, options);
        writeFoodDaysSection(dm, options, lines);
        writeKetosisSection(dm, options, lines);
        writeMeasurementsProgressSection(dm, options, lines);
        writeBloodPressureSection(dm, options, lines, now);
        writeCholesterolSection(dm, options, lines);
        writeExerciseSection(dm, options, lines, now);
        writeGlucoseSection(dm, options, lines);
        writeMedicationsSection(dm, options, lines);
        writeVitalogSection(dm, options, lines, vitalogView);
        if (options.fullNutrients) writeNutrientsSection(dm, options, lines);
    }
    writeReportEnd(lines, now);
    // Done last, it puts a blank paragraph right after the header's first "\t " paragraph, and it
    // is always left-aligned.
    lines.insert(1, QStringLiteral(" "));
}

void runProgressReport(DataModule& dm, ProgressReportOptions& options, ResultsFrame& frame,
                       grid::GridView* vitalogView, const std::function<void()>& setup,
                       const std::function<void(const ReportLines&, const QString& caption)>& show) {
    {
        // The default range is worked out under db::ControlsGuard on Weights. Weights is then
        // narrowed to all of the current person's rows and placed on the first one.
        const db::ControlsGuard still(dm.Weights);
        setDefaultReportRange(dm, options, QDate::currentDate());
        dm.Weights.setRange({currentPersonKey(dm)});
        dm.Weights.first();
    }
    // Every run starts with these four options off and `cancelled` cleared, and `setup` may change
    // any of them.
    options.fullNutrients = options.includePicture = options.skipEmptyTables = options.omitNoGoalNutrients =
        false;
    options.cancelled = false;
    setup();
    // A cancelled setup returns before anything is written and before the totals run.
    if (options.cancelled) return;

    ReportLines lines;
    writeProgressReport(dm, options, frame, lines, vitalogView);
    show(lines, QStringLiteral("Progress Report for ") + dm.PersonDB.fieldByName(col::Person).asString());

    // The tracker keeps the day totals idle while it is open; they catch up once now.
    struct Hold {
        DataModule& dm;
        ~Hold() { dm.SuppressTotals = 1; }
    } hold{dm};
    // SuppressTotals is 0 only for the call to events::Dototals. Hold's destructor sets it back to
    // 1, even if Dototals throws.
    dm.SuppressTotals = 0;
    events::Dototals(dm);
}

} // namespace pelmo::tracker
