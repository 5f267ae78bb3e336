/*
 * Tests the People window's weight plan page by driving its widgets. Each test adds a person with
 * a preferred measure and opens a shown window. It then finds child widgets by object name and
 * checks label texts, the current tab page, the dialog log and rows in the data module. The dialog
 * log records message texts in the order the window raised them, and answerYes sets the reply to
 * the next confirmation before the action that asks. Tests close the form themselves, so
 * close-time prompts can be checked.
 */
#include "people/pages/weight_plan_page.h"
#include "people/people_window.h"
#include "people/tests/people_fixture.h"
#include "people/units_picker.h"
#include "platform/grid/grid_header.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/formats.h"
#include "platform/ui/nullable_spin_box.h"
#include "testsupport/child.h"
#include "testsupport/quiet_main_window.h"
#include "tracker/measurement_frame.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

using namespace pelmo::people;
using pelmo::hooks::MeasurementBox;
using pelmo::ui::NullableSpinBox;

namespace {

using pelmo::test::child;

class WeightPlanPageTest : public pelmo::people::test::PeopleWindowFixture {
protected:
    // Shows the window before returning because the tests read live widget state such as palettes,
    // visibility and the active modal widget.
    std::unique_ptr<PeopleWindow> openWindow() {
        auto form = std::make_unique<PeopleWindow>(*dm, PeopleWindowHost{});
        form->show();
        return form;
    }
    static QString text(QWidget& form, const char* label) { return child<QLabel>(form, label)->text(); }
    static QString currentPage(QWidget& form, const char* tabs) {
        return child<QTabWidget>(form, tabs)->currentWidget()->objectName();
    }
    // After the fixture adds the person, edits and posts the row so the window opens on a saved
    // record with that Preferred_Measure; the tests pass "English", "Metric" and "Imperial".
    void addPerson(const QString& name, const char* measure) {
        PeopleFixture::addPerson(name);
        dm->PersonDB.edit();
        dm->PersonDB.setValue("Preferred_Measure", measure);
        dm->PersonDB.post();
    }

};

TEST_F(WeightPlanPageTest, AWeightEntryIsAddedThenPickedAndShownAsTheChosenWeight) {
    addPerson("Ann", "English");
    std::unique_ptr<PeopleWindow> form = openWindow();
    auto* date = child<QDateEdit>(*form, "cxDateEdit9");
    EXPECT_EQ(date->date(), QDate::currentDate());
    QWidget& step = *child<QWidget>(*form, "StepWeight"); // the measurement frame has a Label16 too
    EXPECT_EQ(text(step, "Label16"), pelmo::ui::Formats::date(QDate::currentDate(), "yyyy-mmm-dd, ddd"));
    // The chosen dimensions show the age of "Personal In&fo".
    EXPECT_FALSE(pelmo::people::test::personalInfoLabel(*form, "cxLabel3")->text().isEmpty());
    // Label171 and Label172 mirror the Personal Info labels cxLabel3 and cxLabel4, so the step
    // shows the same age and dimensions text.
    EXPECT_EQ(text(*form, "Label171"), pelmo::people::test::personalInfoLabel(*form, "cxLabel3")->text());
    EXPECT_EQ(text(*form, "Label172"), pelmo::people::test::personalInfoLabel(*form, "cxLabel4")->text());
    EXPECT_EQ(text(*form, "Label17"), "Goal Weight lbs");
    EXPECT_EQ(text(*form, "Label35"), "Actual Weight lbs");

    date->setDate(QDate(2024, 3, 5));
    EXPECT_EQ(text(step, "Label16"), "2024-Mar-05, Tue");
    child<NullableSpinBox>(*form, "cxSpinEdit15")->setValue(150);
    child<NullableSpinBox>(*form, "cxSpinEdit16")->setValue(162.5);
    child<QLineEdit>(*form, "cxTextEdit8")->setText("after a run");
    // cxButton33 adds the entry, and only one confirmation is expected. The WeightPages tab then
    // turns to WeightPick, where the chosen labels show 162.5 from the actual box, "Pounds" for
    // the English measure, and the date with the weekday first.
    child<QPushButton>(*form, "cxButton33")->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"A new weight record has been entered"});
    EXPECT_EQ(currentPage(*form, "WeightPages"), "WeightPick");
    EXPECT_EQ(text(*form, "ChosenActualWeight"), "162.5");
    EXPECT_EQ(text(*form, "ChosenWeightMeasure"), "Pounds");
    EXPECT_EQ(text(*form, "ChosenWeightDate"), "Tue, 2024-Mar-05");
    form->close();
}

// The pick grids show every caption whole, in lines that break between its words ("Actual" over
// "Weight", never "Actual We...").
TEST_F(WeightPlanPageTest, ThePickGridsShowEveryCaptionWhole) {
    addPerson("Ann", "English");
    std::unique_ptr<PeopleWindow> form = openWindow();
    // Lets queued events run before the header sections and their caption lines are read.
    QCoreApplication::processEvents();
    int shown = 0;
    for (const char* name : {"W_View", "m_View"}) {
        auto* header = dynamic_cast<grid::GridHeader*>(child<grid::GridView>(*form, name)->treeView()->header());
        ASSERT_TRUE(header) << name;
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c)) continue;
            ++shown;
            const QString caption = header->model()->headerData(c, Qt::Horizontal).toString();
            const QStringList lines = header->captionLines(c);
            QStringList words;
            for (const QString& line : lines) words += grid::captionWords(line);
            // Joining the words of every caption line must give the caption's own words, so a cut
            // or dropped word fails here; the message prints the lines joined by '|'.
            EXPECT_EQ(words, grid::captionWords(caption)) << name << ": " << lines.join(u'|').toStdString();
        }
    }
    // Requiring at least 16 visible columns across both grids stops the loop passing with nothing
    // checked.
    EXPECT_GE(shown, 16);
    form->close();
}

TEST_F(WeightPlanPageTest, AFailingPostShowsBothMessagesNoConfirmationAndThePickPage) {
    addPerson("Ann", "Metric");
    // Seeds one weight row and one measurement row on 2024-03-01, so the new rows below can
    // collide with that day.
    add(dm->Weights, {{"Date", QDate(2024, 3, 1)}, {"GoalWeight", 70.0}, {"ActualWeight", 80.0}});
    add(dm->Measurements, {{"Date", QDate(2024, 3, 1)}, {"Height", 178.0}});
    // A row of the same day written meanwhile: the day's unique index refuses the new row.
    db::Subscriptions subs;
    // Each post to either table gets its Date rewritten to the seeded day; subs keeps both
    // handlers alive for the whole test.
    for (db::Table* table : {&dm->Weights, &dm->Measurements})
        subs += table->on.beforePost.subscribe([](db::DataSet& row) { row.setValue("Date", QDate(2024, 3, 1)); });
    std::unique_ptr<PeopleWindow> form = openWindow();
    auto* actual = child<NullableSpinBox>(*form, "cxSpinEdit16");
    // The boxes start from the newest weight row, so the actual box shows 80.
    EXPECT_EQ(actual->value(), 80) << "the newest weight fills the boxes";
    actual->setValue(79);
    child<QPushButton>(*form, "cxButton33")->click();
    // A failed post gives two messages in this order and no confirmation. The page stays on
    // WeightPick, and the box keeps 79 for another try.
    EXPECT_EQ(dialogs.texts(), (QStringList{"Cannot save entry to the Weights table. Cancelling edit now\rPerhaps "
                                            "you are trying to add a day which is already on the table.",
                                            "Error: Could not post to the Weights table."}));
    EXPECT_EQ(currentPage(*form, "WeightPages"), "WeightPick");
    EXPECT_EQ(actual->value(), 79) << "kept for another try";

    // Clears the log so the measurement check sees only its own messages.
    dialogs.clearLog();
    auto* frame = child<pelmo::tracker::MeasurementFrame>(*form, "Frame41");
    frame->dateEdit()->setDate(QDate(2024, 3, 6));
    // The frame's date label follows its date edit, giving "2024-Mar-06, Wed" for 2024-03-06.
    EXPECT_EQ(frame->dateLabel()->text(), "2024-Mar-06, Wed");
    frame->addButton()->click();
    EXPECT_EQ(dialogs.texts(), (QStringList{"Cannot save entry to the Measurements table. Cancelling edit now...\r"
                                            "Perhaps you are trying to add a day which is already on the table.",
                                            "Could not add the new record. Perhaps there is an identical date "
                                            "already there"}));
    EXPECT_EQ(currentPage(*form, "MeasurementPages"), "MeasurementsPick");
    // The refused measurement row is not kept; only the seeded row remains.
    EXPECT_EQ(dm->Measurements.recordCount(), 1);
    form->close();
}

TEST_F(WeightPlanPageTest, MeasurementsLeftEmptyStayEmptyAndTheHeightShowsInBothSystems) {
    addPerson("Ann", "Metric");
    std::unique_ptr<PeopleWindow> form = openWindow();
    auto* frame = child<pelmo::tracker::MeasurementFrame>(*form, "Frame41");
    QWidget& height = *child<QWidget>(*form, "cxGroupBox6"); // the results frame has a cxLabel10 too
    EXPECT_EQ(text(height, "cxLabel8"), "") << "no measurements yet";
    frame->box(MeasurementBox::Height)->setValue(199.75);
    // A box set to no number must be saved as null, not as 0.
    frame->box(MeasurementBox::Chest)->setNumber(std::nullopt);
    frame->addButton()->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"A new measurements record has been entered"});
    EXPECT_TRUE(dm->Measurements.value("Chest").isNull());
    EXPECT_EQ(dm->Measurements.value("Waist").toDouble(), 0);
    // The 199.75 cm height is shown both ways: 199.75 / 2.54 = 78.64 in = 6 ft 6.64 in, and 1 m
    // 99.75 cm.
    EXPECT_EQ(text(height, "cxLabel8"), "6 ft 6.64 in");
    EXPECT_EQ(text(height, "cxLabel10"), "1 m 99.75 cm");
    EXPECT_EQ(text(*form, "ChosenHeight"), "199.75");
    EXPECT_EQ(text(*form, "ChosenHeightMeasure"), "cm");
    form->close();
}

TEST_F(WeightPlanPageTest, PresetsFillTheDayAndMinutesLeftTurnsLimeAtZero) {
    addPerson("Ann", "English");
    std::unique_ptr<PeopleWindow> form = openWindow();
    auto* box = child<QGroupBox>(*form, "LMDGroupBox1");
    // lime is true only when the group box's Window palette colour is exactly Qt::green.
    const auto lime = [box] { return box->palette().color(QPalette::Window) == QColor(Qt::green); };
    // Minutes left starts at 1440, the minutes in a day, before any preset.
    EXPECT_EQ(text(*form, "Label199"), "1440");
    EXPECT_FALSE(lime());
    for (const char* preset : {"btnSedentary", "btnDeskJob", "btnLabourer", "btnAthlete"}) {
        child<QPushButton>(*form, preset)->click();
        // Each preset on its own fills the day, leaving 0 minutes and turning the box lime.
        EXPECT_EQ(text(*form, "Label199"), "0") << preset;
        EXPECT_TRUE(lime()) << preset;
    }
    // These hour labels hold the values the last preset, btnAthlete, set.
    EXPECT_EQ(text(*form, "Label202"), "10.00 hrs");
    EXPECT_EQ(text(*form, "Label192"), "5.00 hrs");
    child<NullableSpinBox>(*form, "Level5Edit")->setValue(1);
    // One more minute in Level5 takes the day one minute over, to -1, and the box is no longer
    // lime.
    EXPECT_EQ(text(*form, "Label199"), "-1");
    EXPECT_FALSE(lime());
    child<QRadioButton>(*form, "ActivityLevel3")->click();
    EXPECT_EQ(dm->PersonDB.value("Activity-Level").toDouble(), 3);

    // Yes is preset so the save prompt on close writes the person, and the SQL counts then find
    // the stored Sleeping 600 and Level5 1.
    dialogs.answerYes();
    form->close();
    EXPECT_EQ(dialogs.texts(),
              QStringList{"The Current Person has changes that are uncomitted. Do you want to save those changes?"});
    EXPECT_EQ(count("Person", "Sleeping = :v", 600), 1);
    EXPECT_EQ(count("Person", "Level5 = :v", 1), 1);
}

TEST_F(WeightPlanPageTest, APresetStoppedSilentlyShowsNothingAndTheNextOneWorks) {
    addPerson("Ann", "English");
    std::unique_ptr<PeopleWindow> form = openWindow();
    {
        // The subscription lives only in this block, so the second click below runs without the
        // abort.
        const db::Subscription stop =
            dm->PersonDB.on.beforeEdit.subscribe([](db::DataSet&) { throw db::Abort(); });
        child<QPushButton>(*form, "btnSedentary")->click();
    }
    // An abort thrown by beforeEdit stops the preset without any message; the minutes stay at 1440
    // and no edit is left open.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("\n").toStdString();
    EXPECT_EQ(text(*form, "Label199"), "1440");
    EXPECT_FALSE(dm->PersonDB.editing());

    child<QPushButton>(*form, "btnSedentary")->click();
    EXPECT_EQ(text(*form, "Label199"), "0");
    // Discards the edit the preset opened before the window closes.
    dm->PersonDB.cancel();
    form->close();
}

TEST_F(WeightPlanPageTest, AStepChangeEmptiesTheResultsAndTheStepIsKeptForNextTime) {
    addPerson("Ann", "English");
    {
        std::unique_ptr<PeopleWindow> form = openWindow();
        child<QTabWidget>(*form, "cxPageControl1")->setCurrentWidget(child<QWidget>(*form, "cxTabSheet3"));
        // Searches inside Frame61 because the Personal Info page has a cxLabel3 too.
        auto* bmi = child<QWidget>(*form, "Frame61")->findChild<QLabel*>("cxLabel3");
        ASSERT_TRUE(bmi);
        bmi->setText("23.4");
        child<QTabWidget>(*form, "cxPageControl2")->setCurrentIndex(3);
        // Turning cxPageControl2 to index 3 resets the BMI result to "___".
        EXPECT_EQ(bmi->text(), "___");
        form->close();
    }
    std::unique_ptr<PeopleWindow> form = openWindow();
    // A window opened again starts on StepActivityLevel, the step left last time.
    EXPECT_EQ(currentPage(*form, "cxPageControl2"), "StepActivityLevel");
    form->close();
}

TEST_F(WeightPlanPageTest, TheUnitsPickerConvertsTheRowsAndTheCaptionsFollow) {
    addPerson("Ann", "English");
    add(dm->Weights, {{"Date", QDate(2024, 3, 1)}, {"GoalWeight", 198.0}, {"ActualWeight", 220.0}});
    std::unique_ptr<PeopleWindow> form = openWindow();
    EXPECT_TRUE(child<QPushButton>(*form, "cxButton77")->isEnabled());
    child<QTabWidget>(*form, "cxPageControl1")->setCurrentWidget(child<QWidget>(*form, "cxTabSheet2"));
    dm->PersonDB.edit(); // a pending change is settled first
    dm->PersonDB.setValue("City", "Leeds");
    dialogs.answerYes();
    bool seen = false;
    // The click below blocks while the modal picker runs, so this zero-delay timer runs inside the
    // picker's loop. The ASSERT there only leaves the lambda, so seen shows that the checks ran.
    // The lambda picks Metric and presses Update.
    QTimer::singleShot(0, form.get(), [&seen] {
        auto* picker = qobject_cast<UnitsPickerDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(picker);
        seen = true;
        EXPECT_EQ(picker->windowTitle(), "Units of Measure Picker");
        EXPECT_TRUE(picker->findChild<QRadioButton*>("cxRadioButton1")->isChecked());
        picker->findChild<QRadioButton*>("cxRadioButton2")->click();
        picker->findChild<QPushButton*>("cxButton2")->click();
        EXPECT_FALSE(picker->isVisible());
    });
    child<QPushButton>(*form, "cxButton77")->click();
    EXPECT_TRUE(seen);
    // The pending City change is confirmed and saved first. Then come the notice and the result of
    // converting the weight rows from pounds to kilograms.
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"The Current Person has changes that are uncomitted. Do you want to save those changes?",
                           "The Current Person has Weight Entries that need to be changed from Pounds to  "
                           "Kilograms. Proceeding now...",
                           "The weight entries have been changed from Pounds to Kilograms."}));
    EXPECT_EQ(count("Person", "City = :v", "Leeds"), 1);
    EXPECT_EQ(pelmo::people::test::personalInfoLabel(*form, "Label15")->text(), "kgs, cm and m");
    EXPECT_EQ(text(*form, "Label17"), "Goal Weight kgs");
    // After the switch, the 220 lbs row shows as 100 in kilograms, in both the chosen label and
    // the actual box.
    EXPECT_EQ(text(*form, "ChosenActualWeight"), "100");
    EXPECT_EQ(child<NullableSpinBox>(*form, "cxSpinEdit16")->value(), 100);
    form->close();
}

TEST_F(WeightPlanPageTest, ThePickerWithNeitherUnitCheckedOnlySaysSo) {
    addPerson("Ann", "Imperial");
    // Both grids may be null, because the picker is built here without a window.
    UnitsPickerDialog picker(*dm, nullptr, nullptr);
    picker.show();
    // "Imperial" matches neither choice, so neither button is checked on show.
    EXPECT_FALSE(picker.findChild<QRadioButton*>("cxRadioButton1")->isChecked());
    EXPECT_FALSE(picker.findChild<QRadioButton*>("cxRadioButton2")->isChecked());
    picker.findChild<QPushButton*>("cxButton2")->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"You have not picked a unit of measure. Click on at least one choice and "
                                           "then try again."});
    // Update with nothing picked gives only the message, keeps the dialog open and leaves
    // Preferred_Measure as it was.
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(dm->PersonDB.value("Preferred_Measure").toString(), "Imperial");
}

} // namespace
