/*
 * Tests ChartEditor, the dialog that edits a copy of a chart. The checks cover four things: each
 * box changes only the copy, and fonts and colours come from the dialog service. Through
 * editChart, OK applies the copy and Cancel drops it; series commands appear only when
 * EditorOptions asks for them. The last tests check that date bounds show and store exactly as
 * given, at the ends of the date range, in several zones and across clock changes. Each case
 * builds a fresh chart with twoBarSeries and finds boxes by object name, so renaming a widget
 * breaks these tests.
 */
#include "platform/chart/chart.h"
#include "platform/chart/chart_editor.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/clock_change.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace chart;
using pelmo::ui::ScriptedDialogs;

namespace {

// Two horizontal-bar series with one point each, both labelled "Protein g"; the first is blue with
// marks on, and the second keeps its default colour.
Chart twoBarSeries() {
    Chart c;
    c.setName(QStringLiteral("Chart1"));
    c.setTitleText(QStringLiteral("Old title"));
    Series& totals = c.addSeries(SeriesKind::HorizBar, QStringLiteral("Series1"));
    totals.setColour(QColor(0, 0, 255));
    totals.setMarksVisible(true);
    totals.add(3, QStringLiteral("Protein g"));
    Series& goals = c.addSeries(SeriesKind::HorizBar, QStringLiteral("Series2"));
    goals.add(5, QStringLiteral("Protein g"));
    return c;
}

// Finds a widget by object name; a missing one is recorded as a failure that names it, and null is
// returned.
template <typename T> T* child(QWidget& editor, const char* name) {
    T* w = editor.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

class ChartEditorTest : public ::testing::Test {
protected:
    void TearDown() override { pelmo::ui::Dialogs::setInstance(nullptr); }
    // Installed when the fixture is built, so every answer a test queues reaches the editor's font
    // and colour dialogs.
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
};

} // namespace

// Each case edits a fresh editor over a fresh chart, then checks three things: the copy shows the
// change, the copy differs from the original, and the original still matches a newly built chart.
TEST_F(ChartEditorTest, EachBoxChangesTheCopyOnly) {
    const struct {
        const char* what;
        std::function<void(ChartEditor&)> edit;
        std::function<bool(const Chart&)> changed;
    } cases[] = {
        {"title text",
         [](ChartEditor& e) { child<QPlainTextEdit>(e, "titleText")->setPlainText("Line 1\nLine 2"); },
         [](const Chart& c) {
             // A newline in the text box splits the title into separate lines.
             return c.title().text == QStringList{"Line 1", "Line 2"};
         }},
        {"title hidden", [](ChartEditor& e) { child<QCheckBox>(e, "titleVisible")->setChecked(false); },
         [](const Chart& c) { return !c.title().visible; }},
        {"legend at the bottom",
         [](ChartEditor& e) {
             child<QCheckBox>(e, "legendVisible")->setChecked(false);
             // The position is chosen by its shown text.
             child<QComboBox>(e, "legendPosition")->setCurrentText("Bottom");
         },
         [](const Chart& c) { return !c.legend().visible && c.legend().position == LegendPosition::Bottom; }},
        {"bottom axis fixed",
         [](ChartEditor& e) {
             child<QCheckBox>(e, "bottomAxisAutomatic")->setChecked(false);
             child<QDoubleSpinBox>(e, "bottomAxisMinimum")->setValue(-2);
             child<QDoubleSpinBox>(e, "bottomAxisMaximum")->setValue(250.5);
         },
         [](const Chart& c) {
             const Axis& a = c.bottomAxis();
             // Only the bottom axis changes; the left one stays automatic.
             return !a.automatic && a.minimum == -2 && a.maximum == 250.5 && c.leftAxis().automatic;
         }},
        {"left axis bare",
         [](ChartEditor& e) {
             child<QCheckBox>(e, "leftAxisLabels")->setChecked(false);
             child<QCheckBox>(e, "leftAxisGrid")->setChecked(false);
             child<QCheckBox>(e, "leftAxisVisible")->setChecked(false);
             child<QLineEdit>(e, "leftAxisTitle")->setText("Nutrient");
         },
         [](const Chart& c) {
             const Axis& a = c.leftAxis();
             // The bottom axis keeps its grid, so the left axis boxes touch the left axis only.
             return !a.labelsVisible && !a.grid && !a.visible && a.title == "Nutrient" && c.bottomAxis().grid;
         }},
        {"second series",
         [](ChartEditor& e) {
             // Row 1 is selected first, so the series boxes below act on the second series.
             child<QListWidget>(e, "seriesList")->setCurrentRow(1);
             child<QLineEdit>(e, "seriesTitle")->setText("Goals");
             child<QCheckBox>(e, "seriesVisible")->setChecked(false);
             child<QCheckBox>(e, "marksVisible")->setChecked(true);
             child<QComboBox>(e, "marksStyle")->setCurrentText("Label and Value");
         },
         [](const Chart& c) {
             const Series& s = c.series(1);
             // The first series' title stays empty and the point count stays 1: editing the design
             // leaves points alone.
             return s.title() == "Goals" && !s.isActive() && s.marks().visible &&
                    s.marks().style == MarksStyle::LabelValue && c.series(0).title().isEmpty() &&
                    s.count() == 1;
         }},
        {"first series marks off",
         [](ChartEditor& e) { child<QCheckBox>(e, "marksVisible")->setChecked(false); },
         [](const Chart& c) { return !c.series(0).marks().visible && c.series(0).isActive(); }},
    };
    // In the last case no row is selected, so the series boxes act on the first series.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Chart original = twoBarSeries();
        ChartEditor editor(original);
        c.edit(editor);
        EXPECT_TRUE(c.changed(editor.chart()));
        EXPECT_FALSE(editor.chart().sameDesign(original));
        // The editor never writes back into the chart it was given.
        EXPECT_TRUE(original.sameDesign(twoBarSeries()));
    }
}

TEST_F(ChartEditorTest, FontAndColourComeFromTheDialogService) {
    ChartEditor editor(twoBarSeries());
    QFont big(QStringLiteral("DejaVu Serif"), 18);
    // The queued font is taken by the dialog that the click opens.
    dialogs.answerFont(big);
    child<QPushButton>(editor, "titleFont")->click();
    EXPECT_EQ(editor.chart().title().font, big);
    // An empty answer means the font dialog was cancelled.
    dialogs.answerFont(std::nullopt); // cancelled: the font stays
    child<QPushButton>(editor, "titleFont")->click();
    EXPECT_EQ(editor.chart().title().font, big);

    child<QListWidget>(editor, "seriesList")->setCurrentRow(1);
    dialogs.answerColor(QColor(0, 255, 0));
    child<QPushButton>(editor, "seriesColour")->click();
    // With row 1 selected the colour dialog opens preset to that series' own colour, red, not the
    // first series' blue.
    EXPECT_EQ(dialogs.lastColorPreset(), QColor(255, 0, 0)); // preset with the series' own colour
    EXPECT_EQ(editor.chart().series(1).colour(), QColor(0, 255, 0));
    EXPECT_EQ(editor.chart().series(0).colour(), QColor(0, 0, 255));
    // Every queued answer has been used.
    EXPECT_EQ(dialogs.pendingAnswers(), 0);

    // Bars drawn in the series' colour follow it in the preview; a bar of its own colour keeps it.
    Chart bars = twoBarSeries();
    // The first series is rebuilt with points of three kinds: one coloured like the series, one
    // yellow, and one with no colour of its own, plus a null point.
    Series& totals = bars.series(0);
    totals.clear();
    totals.add(3, QStringLiteral("Protein g"), QColor(0, 0, 255));
    totals.add(4, QStringLiteral("Fat g"), QColor(255, 255, 0));
    totals.add(5, QStringLiteral("Ash g"));
    totals.addNull(QStringLiteral("Water g"));
    ChartEditor recolour(bars);
    dialogs.answerColor(QColor(255, 128, 0));
    // No row is selected here, so the first series is recoloured.
    child<QPushButton>(recolour, "seriesColour")->click();
    const Series& after = recolour.chart().series(0);
    ASSERT_EQ(after.count(), 4);
    // The point that matched the old series colour and the point without a colour follow the new
    // one; the yellow point keeps its own; values, labels and the null point are unchanged.
    EXPECT_EQ(after.pointColour(0), QColor(255, 128, 0));
    EXPECT_EQ(after.pointColour(1), QColor(255, 255, 0));
    EXPECT_EQ(after.pointColour(2), QColor(255, 128, 0));
    EXPECT_TRUE(after.points()[3].isNull());
    EXPECT_EQ(after.points()[1].y, 4.0);
    EXPECT_EQ(after.points()[3].label, "Water g");
}

TEST_F(ChartEditorTest, OkAppliesTheCopyAndCancelKeepsTheChart) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        Chart chart = twoBarSeries();
        int changes = 0;
        // The subscription lives for one loop pass and counts the chart's edit notifications.
        const db::Subscription counting = chart.onEdited([&changes] { ++changes; });
        // editChart blocks in a modal loop, so the edit and the click are queued to run once that
        // loop is up, where the editor is the active modal widget.
        QTimer::singleShot(0, [ok] {
            auto* editor = qobject_cast<ChartEditor*>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            editor->findChild<QLineEdit*>("bottomAxisTitle")->setText("Amount");
            editor->findChild<QPushButton*>(ok ? "ok" : "cancel")->click();
        });
        // editChart returns true for OK and false for Cancel.
        EXPECT_EQ(editChart(chart), ok);
        EXPECT_EQ(chart.bottomAxis().title, ok ? "Amount" : "");
        // OK gives exactly one notification; Cancel gives none.
        EXPECT_EQ(changes, ok ? 1 : 0);
        EXPECT_EQ(chart.series(0).count(), 1); // the points stay
    }
}

TEST_F(ChartEditorTest, SeriesCommandsAreOfferedOnlyWhenAskedAndAppendAfterTheLast) {
    ChartEditor plain(twoBarSeries());
    // With the default options there is no add button at all.
    EXPECT_EQ(plain.findChild<QPushButton*>("addSeries"), nullptr);

    // The third argument turns the series commands on; the parent is null.
    ChartEditor editor(twoBarSeries(), nullptr, EditorOptions{true});
    auto* kind = child<QComboBox>(editor, "seriesKind");
    kind->setCurrentText("Line");
    // A new Line series is appended after the last one and named Series3.
    child<QPushButton>(editor, "addSeries")->click();
    child<QListWidget>(editor, "seriesList")->setCurrentRow(0);
    // The clone of row 0 is appended as Series4 and becomes the current row.
    child<QPushButton>(editor, "cloneSeries")->click();
    kind->setCurrentText("Bar");
    // Changing the kind acts on the current row, the clone, not on the row it came from.
    child<QPushButton>(editor, "changeSeries")->click(); // the clone, now current

    const Chart& c = editor.chart();
    ASSERT_EQ(c.seriesCount(), 4);
    EXPECT_EQ(c.series(0).name(), "Series1"); // the first two keep their places
    EXPECT_EQ(c.series(1).name(), "Series2");
    EXPECT_EQ(c.series(2).kind(), SeriesKind::Line);
    EXPECT_EQ(c.series(2).name(), "Series3");
    EXPECT_EQ(c.series(3).kind(), SeriesKind::Bar);
    EXPECT_EQ(c.series(3).name(), "Series4");
    // The clone keeps the first series' colour and its single point.
    EXPECT_EQ(c.series(3).colour(), QColor(0, 0, 255)); // cloned from the first
    EXPECT_EQ(c.series(3).count(), 1);
}

TEST_F(ChartEditorTest, AnAxisOfDatesShowsItsBoundsAsDates) {
    Chart c = twoBarSeries();
    Axis bottom = c.bottomAxis();
    bottom.dateTime = true;
    bottom.automatic = false;
    // dateTimeToX turns a date and time into a bottom-axis value.
    bottom.minimum = dateTimeToX(QDateTime(QDate(2026, 11, 1), QTime(0, 0)));
    bottom.maximum = dateTimeToX(QDateTime(QDate(2026, 11, 30), QTime(23, 59)));
    c.setBottomAxis(bottom);
    ChartEditor editor(c);
    auto* from = child<QDateTimeEdit>(editor, "bottomAxisMinimumDate");
    auto* to = child<QDateTimeEdit>(editor, "bottomAxisMaximumDate");
    EXPECT_EQ(from->dateTime(), QDateTime(QDate(2026, 11, 1), QTime(0, 0)));
    EXPECT_EQ(to->dateTime(), QDateTime(QDate(2026, 11, 30), QTime(23, 59)));
    // A date axis shows its date boxes and hides its number boxes.
    EXPECT_FALSE(from->isHidden());
    EXPECT_TRUE(child<QDoubleSpinBox>(editor, "bottomAxisMinimum")->isHidden());
    // The left axis holds values and keeps its number boxes, whatever the date boxes could hold.
    EXPECT_TRUE(child<QDateTimeEdit>(editor, "leftAxisMinimumDate")->isHidden());
    EXPECT_FALSE(child<QDoubleSpinBox>(editor, "leftAxisMinimum")->isHidden());

    // Changing the end box updates only the maximum; the minimum keeps its value.
    to->setDateTime(QDateTime(QDate(2026, 12, 15), QTime(12, 0)));
    EXPECT_DOUBLE_EQ(editor.chart().bottomAxis().maximum, dateTimeToX(QDateTime(QDate(2026, 12, 15), QTime(12, 0))));
    EXPECT_DOUBLE_EQ(editor.chart().bottomAxis().minimum, bottom.minimum);
    EXPECT_EQ(editor.chart().leftAxis().minimum, 0);
}

// A bound at either end of the date boxes' range shows as it is and is written as it is picked in any
// zone: the range is in the time the boxes hold, where a local one moved a bound there by the offset.
TEST_F(ChartEditorTest, ABoundAtEitherEndOfTheRangeKeepsItsTime) {
    // The two bounds sit at the ends of the date boxes' range, in UTC.
    const QDateTime last(QDate(9999, 12, 31), QTime(23, 59), Qt::UTC),
        first(QDate(1752, 9, 14), QTime(0, 0), Qt::UTC);
    for (const char* zone : {"Europe/Paris", "Pacific/Auckland", "America/New_York"}) {
        SCOPED_TRACE(zone);
        // The zone holds for one loop pass and is restored at its end.
        const pelmo::test::TimeZoneScope inZone(zone);
        Chart chart = twoBarSeries();
        Axis bottom = chart.bottomAxis();
        bottom.dateTime = true;
        bottom.automatic = false;
        bottom.minimum = dateTimeToX(first);
        bottom.maximum = dateTimeToX(last);
        chart.setBottomAxis(bottom);
        ChartEditor editor(chart);
        auto* from = child<QDateTimeEdit>(editor, "bottomAxisMinimumDate");
        auto* to = child<QDateTimeEdit>(editor, "bottomAxisMaximumDate");
        // The boxes show the UTC values whatever the zone, with neither end moved by the zone's
        // offset.
        EXPECT_EQ(from->text(), QStringLiteral("1752-09-14 00:00"));
        EXPECT_EQ(to->text(), QStringLiteral("9999-12-31 23:59"));
        // Stepping a day away and back makes the second setting a real change, so the box reports
        // it and the maximum is written again.
        to->setDateTime(last.addDays(-1));
        to->setDateTime(last);
        EXPECT_DOUBLE_EQ(editor.chart().bottomAxis().maximum, dateTimeToX(last));
    }
}

// A bound in an hour the clocks skip or repeat shows as it is and is written as it is picked.
TEST_F(ChartEditorTest, ABoundInAnHourTheClocksChangeKeepsItsTime) {
    // Each entry names a zone and a day and time at which that zone's clocks skip or repeat an
    // hour.
    for (const pelmo::test::ClockChange& c : pelmo::test::clockChanges) {
        SCOPED_TRACE(c);
        const pelmo::test::TimeZoneScope zone(c.zone);
        const QDateTime given(c.day, c.time, Qt::UTC);
        Chart chart = twoBarSeries();
        Axis bottom = chart.bottomAxis();
        bottom.dateTime = true;
        bottom.automatic = false;
        bottom.minimum = dateTimeToX(given);
        // The maximum sits two days on, so moving it to one day later keeps it after the minimum.
        bottom.maximum = dateTimeToX(given.addDays(2));
        chart.setBottomAxis(bottom);
        ChartEditor editor(chart);
        auto* from = child<QDateTimeEdit>(editor, "bottomAxisMinimumDate");
        auto* to = child<QDateTimeEdit>(editor, "bottomAxisMaximumDate");
        EXPECT_EQ(from->text().toStdString(),
                  given.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString());
        to->setDateTime(given.addDays(1));
        // The stored maximum is the picked time, with no shift for the clock change.
        EXPECT_DOUBLE_EQ(editor.chart().bottomAxis().maximum, dateTimeToX(given.addDays(1)));
    }
}
