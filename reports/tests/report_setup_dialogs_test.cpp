/*
 * Tests for the date-range and Vitalog setup dialogs, driven against a report fixture's data
 * module `dm`. A fixture class opens the tables, adds people and dated rows, and reaches dialog
 * widgets by object name to set dates, pick a person and click buttons. Each test builds a
 * DateRangeDialog or VitalogSetupDialog, or calls askDateRange or askVitalogSetup, and works the
 * dialog. It then checks `dm.state`, which tables are filtered, and the texts logged by the
 * scripted dialogs. Looping tests turn date filters off, show every person and reset the state
 * after each pass, because every case shares the same `dm`.
 */
#include "platform/ui/check_combo_box.h"
#include "platform/ui/scripted_dialogs.h"
#include "reports/date_range_dialog.h"
#include "reports/report_data_module.h"
#include "reports/vitalog_setup_dialog.h"
#include "testsupport/report_fixture.h"
#include "testsupport/test_program_folder.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace pelmo::reports;
using pelmo::test::TestProgramFolder;
using pelmo::ui::CheckComboBox;
using pelmo::ui::ScriptedDialogs;

namespace {

// Taken once for the whole run; every "last week" expectation below is counted back seven days
// from it.
const QDate Today = QDate::currentDate();

class ReportSetupDialogsTest : public pelmo::test::ReportFixture {
protected:
    // The base setup runs before openTables, so the tables are open before any helper adds rows to
    // them.
    void SetUp() override {
        ReportFixture::SetUp();
        openTables();
    }

    // Returns the new person's key, which is used for that person's rows and for
    // `CurrentPersonKey`.
    int addPerson(const QString& name) { return pelmo::test::addPerson(dm, name); }

    // One row of the person on that day; for the Vitalog table, of that item.
    void addRow(db::Table& table, int person, const QDate& day, const QString& item = {}) {
        // With no item, the row's columns are left as the helper fills them; otherwise Field_Name
        // carries the item name that the Vitalog dialog lists and checks.
        pelmo::test::addDated(dm, table, person, day,
                              item.isEmpty() ? pelmo::test::ColumnValues{}
                                             : pelmo::test::ColumnValues{{"Field_Name", item}});
    }

    // EXPECT rather than ASSERT lets this helper return a value; the streamed name says which
    // widget was not found.
    template <class Widget> static Widget* child(QWidget& dialog, const char* name) {
        auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // cxDateEdit1 holds the From date and cxDateEdit2 the To date, as OK stores them into
    // RangeFromDate and RangeToDate.
    static QDate from(QWidget& dialog) { return child<QDateEdit>(dialog, "cxDateEdit1")->date(); }
    static QDate to(QWidget& dialog) { return child<QDateEdit>(dialog, "cxDateEdit2")->date(); }
    // True only when both edits are enabled, so a dialog with just one date editable counts as
    // fixed.
    static bool datesEnabled(QWidget& dialog) {
        return child<QDateEdit>(dialog, "cxDateEdit1")->isEnabled() &&
               child<QDateEdit>(dialog, "cxDateEdit2")->isEnabled();
    }
    static void setDates(QWidget& dialog, const QDate& from, const QDate& to) {
        child<QDateEdit>(dialog, "cxDateEdit1")->setDate(from);
        child<QDateEdit>(dialog, "cxDateEdit2")->setDate(to);
    }
    static void pickPerson(QWidget& dialog, const QString& name) {
        auto* people = child<QComboBox>(dialog, "cxComboBox1");
        // findText gives -1 for a name not in the list, which leaves the combo with no current
        // person.
        people->setCurrentIndex(people->findText(name));
    }
    // Taking QAbstractButton lets one helper press push buttons and radio buttons alike; cxButton2
    // is OK and cxButton1 is Cancel.
    static void click(QWidget& dialog, const char* name) { child<QAbstractButton>(dialog, name)->click(); }
};

// Each kind reads its range from its own table, earliest to latest whatever index the table is on,
// and OK date-filters that table (for net calories the exercise too) and no other.
TEST_F(ReportSetupDialogsTest, EachKindTakesThePersonsEarliestAndLatestDayOfItsTable) {
    // Member pointers let one loop reach each kind's table in the same `dm`.
    const struct {
        ReportKind kind;
        db::Table ReportDataModule::*table;
        const char* index; // the table's index while the dialog reads it; empty: as opened
        // Tables expected to be filtered after OK; every other table in dateFilteredTables must
        // end up unfiltered.
        std::vector<db::Table ReportDataModule::*> filtered;
    } cases[] = {
        {ReportKind::MealDays, &ReportDataModule::PersonDays_tbl, "", {&ReportDataModule::PersonDays_tbl}},
        {ReportKind::MealDaysPral,
         &ReportDataModule::PersonDays_tbl,
         "",
         {&ReportDataModule::PersonDays_tbl}},
        {ReportKind::Glucose, &ReportDataModule::Glucose_tbl, "", {&ReportDataModule::Glucose_tbl}},
        // Newest first, as the daily diabetic report leaves it.
        {ReportKind::Glucose,
         &ReportDataModule::Glucose_tbl,
         "PERSONKEY_DATE_TIME",
         {&ReportDataModule::Glucose_tbl}},
        {ReportKind::Medications,
         &ReportDataModule::Medications_Tbl,
         "PERSONKEY_DATE_TIME",
         {&ReportDataModule::Medications_Tbl}},
        {ReportKind::Exercise,
         &ReportDataModule::Exercise_tbl,
         "PERSONKEY_DATE_TIME",
         {&ReportDataModule::Exercise_tbl}},
        {ReportKind::BloodPressure,
         &ReportDataModule::BloodPressure_tbl,
         "",
         {&ReportDataModule::BloodPressure_tbl}},
        {ReportKind::Cholesterol,
         &ReportDataModule::Cholesterol_tbl,
         "",
         {&ReportDataModule::Cholesterol_tbl}},
        {ReportKind::Ketosis, &ReportDataModule::Ketosis_tbl, "", {&ReportDataModule::Ketosis_tbl}},
        {ReportKind::Measurements,
         &ReportDataModule::Measurements_Tbl,
         "",
         {&ReportDataModule::Measurements_Tbl}},
        {ReportKind::Weights, &ReportDataModule::Weights_Tbl, "", {&ReportDataModule::Weights_Tbl}},
        {ReportKind::NetCalories,
         &ReportDataModule::PersonDays_tbl,
         "",
         {&ReportDataModule::PersonDays_tbl, &ReportDataModule::Exercise_tbl}},
    };
    const int ann = addPerson("Ann Walker");
    const int bob = addPerson("Bob Stone");
    // Ann's rows span Feb 3 to Mar 1; Feb 10 later becomes the chosen From.
    const QDate first(2026, 2, 3), middle(2026, 2, 10), last(2026, 3, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind) << " index " << c.index);
        db::Table& table = dm.*c.table;
        table.emptyTable();
        // The rows are added out of date order, so neither insertion order nor the first row can
        // give the range.
        for (const QDate& day : {middle, last, first})
            addRow(table, ann, day);
        // Bob's row falls on Jan 4, before all of Ann's, so taking it would show up as a wrong
        // From.
        addRow(table, bob, first.addDays(-30)); // another person's rows count for nothing
        const QString openedOn = table.indexName();
        // A non-empty index name switches the table's order before the dialog reads it.
        if (*c.index) table.setIndexName(QString::fromLatin1(c.index));

        DateRangeDialog dialog(dm, c.kind);
        // Bob is picked before show and Ann after it, so the checked range comes from a person
        // change on a shown dialog.
        pickPerson(dialog, "Bob Stone");
        dialog.show();
        pickPerson(dialog, "Ann Walker");
        if (c.kind == ReportKind::NetCalories) {
            EXPECT_EQ(from(dialog), first.addDays(-30)); // kept from the person shown first
        } else {
            EXPECT_EQ(from(dialog), first);
            EXPECT_EQ(to(dialog), last);
        }
        setDates(dialog, middle, last);
        // The label spells out the From date; Feb 10, 2026 falls on a Tuesday.
        EXPECT_EQ(child<QLabel>(dialog, "cxLabel4")->text(), "2026-Feb-10, Tue");
        click(dialog, "cxButton2");

        EXPECT_TRUE(dm.state.ReportAccepted);
        EXPECT_EQ(dm.state.RangeFromDate, middle);
        EXPECT_EQ(dm.state.RangeToDate, last);
        // Walking every date-filtered table also catches a table filtered that the kind does not
        // own.
        for (db::Table* t : dm.dateFilteredTables()) {
            const bool expected = std::any_of(c.filtered.begin(), c.filtered.end(),
                                              [&](auto member) { return &(dm.*member) == t; });
            EXPECT_EQ(t->filtered(), expected) << t->name().toStdString();
        }
        // With Feb 10 to Mar 1, Ann's Feb 3 row and Bob's Jan 4 row both fall outside.
        EXPECT_EQ(table.recordCount(), 2); // Ann's middle and last days
        EXPECT_TRUE(dialogs->takeTexts().isEmpty());

        // Restores the index and clears filters, person filtering and state, so the next case
        // starts as opened.
        table.setIndexName(openedOn);
        dm.setDateFiltersOn(false);
        dm.showEveryPerson();
        dm.state = {};
    }
    (void)bob;
}

// A person with no rows of the kind gets the last week with both dates fixed, and OK filters on it;
// "Let me choose a date range" after "All Dates" goes back to that for the meal days too.
TEST_F(ReportSetupDialogsTest, APersonWithoutRowsGetsTheLastWeekFixed) {
    const int ann = addPerson("Ann Walker");
    const int bob = addPerson("Bob Stone");
    // Bob's old row keeps the table non-empty while Ann has no rows at all.
    addRow(dm.PersonDays_tbl, bob, Today.addDays(-100));
    for (ReportKind kind : {ReportKind::MealDays, ReportKind::Weights, ReportKind::NetCalories}) {
        SCOPED_TRACE(int(kind));
        DateRangeDialog dialog(dm, kind);
        pickPerson(dialog, "Ann Walker");
        dialog.show();
        EXPECT_EQ(from(dialog), Today.addDays(-7));
        EXPECT_EQ(to(dialog), Today);
        // Both dates are fixed for a person without rows.
        EXPECT_FALSE(datesEnabled(dialog));

        // RadioButton3 is "All Dates"; it disables the whole date group.
        click(dialog, "RadioButton3");
        EXPECT_FALSE(child<QWidget>(dialog, "cxGroupBox1")->isEnabled());
        click(dialog, "RadioButton1");
        EXPECT_TRUE(child<QWidget>(dialog, "cxGroupBox1")->isEnabled());
        // After "Let me choose", the dates stay fixed only for kinds that isMealDayKind accepts;
        // the others become editable.
        EXPECT_EQ(datesEnabled(dialog), !isMealDayKind(kind));
        EXPECT_EQ(from(dialog), Today.addDays(-7));

        click(dialog, "cxButton2");
        EXPECT_TRUE(dm.state.ReportAccepted);
        EXPECT_EQ(dm.state.RangeFromDate, Today.addDays(-7));
        EXPECT_EQ(dm.state.RangeToDate, Today);
        // Only the kind's first ranged table is checked for the date filter.
        EXPECT_TRUE(rangedTables(dm, kind).front()->filtered());
        // OK also narrows the people table to the person picked, Ann.
        EXPECT_EQ(dm.Person_Tbl.recordCount(), 1);
        EXPECT_EQ(dm.Person_Tbl.fieldByName("Key").asInteger(), ann);
        dm.setDateFiltersOn(false);
        dm.showEveryPerson();
        dm.state = {};
    }
}

TEST_F(ReportSetupDialogsTest, AllDatesTakesAnyDatesAndLeavesTheTableUnfiltered) {
    addPerson("Ann Walker");
    DateRangeDialog dialog(dm, ReportKind::NetCalories);
    // The preset From lies three days after To; with "All Dates" this is not refused.
    dialog.presetDates({Today, Today.addDays(-3)});
    dialog.show();
    EXPECT_EQ(from(dialog), Today); // preset dates stay
    EXPECT_TRUE(datesEnabled(dialog));
    // Turned on first, so the test can show which of these filters OK turns off.
    dm.setDateFiltersOn(true); // what an earlier report left on
    click(dialog, "RadioButton3");
    click(dialog, "cxButton2");
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
    EXPECT_TRUE(dm.state.ReportAccepted);
    // An invalid RangeFromDate is how "all dates" reaches the caller.
    EXPECT_FALSE(dm.state.RangeFromDate.isValid());
    EXPECT_FALSE(dm.PersonDays_tbl.filtered());
    EXPECT_FALSE(dm.Exercise_tbl.filtered());
    // Weights belongs to no net-calories table, so its filter stays as it was.
    EXPECT_TRUE(dm.Weights_Tbl.filtered()); // not this report's
}

TEST_F(ReportSetupDialogsTest, OkIsRefusedWithItsMessageAndTheDialogStays) {
    const QString backwards = "Error: The \"To\" date is before the start date. Invalid date range.";
    const QString gone = "That person is not in the people database. Try again or cancel..";
    const struct {
        const char* what;
        bool vitalog;
        // Runs after show and before OK, so it can change the dialog or the data under it.
        std::function<void(QDialog&)> step;
        QStringList said; // after the show's own messages
    } cases[] = {
        {"From after To", false, [](QDialog& d) { setDates(d, Today, Today.addDays(-1)); }, {backwards}},
        {"From after To", true, [](QDialog& d) { setDates(d, Today, Today.addDays(-1)); }, {backwards}},
        {"no item checked",
         true,
         [](QDialog& d) { click(d, "cxButton4"); },
         {"You must pick at least one item to report on from the \"Vitalog item selection\" combo box. "
          "Please try again."}},
        {"the person deleted meanwhile",
         false,
         [this](QDialog&) {
             // An ASSERT inside the lambda ends only the lambda; the case still goes on to click
             // OK.
             ASSERT_TRUE(dm.Person_Tbl.locate("Person", "Ann Walker"));
             dm.Person_Tbl.remove();
         },
         {gone}},
        {"the person deleted meanwhile",
         true,
         [this](QDialog&) {
             ASSERT_TRUE(dm.Person_Tbl.locate("Person", "Ann Walker"));
             dm.Person_Tbl.remove();
         },
         {gone}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.what << (c.vitalog ? " (Vitalog)" : ""));
        // Emptied and refreshed so each case starts with no people and adds a fresh Ann.
        dm.Person_Tbl.emptyTable();
        dm.Person_Tbl.refresh();
        // Ann's Vitalog row gives the Vitalog dialog one item, checked, so only the step under
        // test can make OK fail.
        addRow(dm.Vitalog_tbl, addPerson("Ann Walker"), QDate(2026, 1, 5), "Coffee");
        std::unique_ptr<QDialog> dialog;
        if (c.vitalog)
            dialog = std::make_unique<VitalogSetupDialog>(dm);
        else
            dialog = std::make_unique<DateRangeDialog>(dm, ReportKind::Weights);
        dialog->show();
        // Drops whatever show logged, so `said` holds only what OK produced.
        dialogs->clearLog();
        c.step(*dialog);
        click(*dialog, "cxButton2");
        EXPECT_EQ(dialogs->takeTexts(), c.said);
        // A refused OK leaves the dialog open, the state not accepted and the people table
        // unfiltered.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dm.state.ReportAccepted);
        EXPECT_FALSE(dm.Person_Tbl.filtered());
    }
}

TEST_F(ReportSetupDialogsTest, AnEmptyPeopleTableIsSaidAtShowAndGetsTheLastWeek) {
    for (bool vitalog : {false, true}) {
        std::unique_ptr<QDialog> dialog;
        if (vitalog)
            dialog = std::make_unique<VitalogSetupDialog>(dm);
        else
            dialog = std::make_unique<DateRangeDialog>(dm, ReportKind::MealDays);
        dialog->show();
        // The doubled space is where the person's name would stand; with no people there is none.
        EXPECT_EQ(dialogs->takeTexts(), QStringList{"Could not locate  in the people database."});
        EXPECT_EQ(from(*dialog), Today.addDays(-7)) << vitalog;
        EXPECT_EQ(to(*dialog), Today) << vitalog;
    }
}

// The item list is the shown person's: the preselected one's at first, the picked one's after a
// change, every item checked; the range runs from the person's earliest Vitalog day to today.
TEST_F(ReportSetupDialogsTest, TheVitalogSetupListsTheShownPersonsItemsAndRange) {
    const int ann = addPerson("Ann Walker");
    const int bob = addPerson("Bob Stone");
    addPerson("Cy Young");
    addRow(dm.Vitalog_tbl, ann, QDate(2026, 1, 5), "Coffee");
    addRow(dm.Vitalog_tbl, bob, QDate(2026, 2, 20), "Water");
    addRow(dm.Vitalog_tbl, bob, QDate(2026, 3, 9), "Tea");
    addRow(dm.Vitalog_tbl, bob, QDate(2026, 5, 1), "Tea");
    // The index the Vitalog report by item leaves behind: its first row of Bob's is Tea's, not his earliest.
    dm.Vitalog_tbl.setIndexName("MASTERKEY_FIELDNAME_DATE_TIME");
    // Preselects Bob, so the first list must be his and not the first person's.
    dm.state.CurrentPersonKey = bob;

    VitalogSetupDialog dialog(dm);
    auto* items = child<CheckComboBox>(dialog, "cxCheckComboBox1");
    dialog.show();
    EXPECT_EQ(child<QComboBox>(dialog, "cxComboBox1")->currentText(), "Bob Stone");
    // Tea appears once though Bob has two Tea rows, and the items are listed in name order.
    EXPECT_EQ(items->text(), "Tea, Water");
    // From is Bob's earliest day, Feb 20, though the index puts his Tea row of Mar 9 first.
    EXPECT_EQ(from(dialog), QDate(2026, 2, 20));
    EXPECT_EQ(to(dialog), Today);
    EXPECT_TRUE(datesEnabled(dialog));

    const struct {
        const char* person;
        const char* items;
        QDate from;
        bool datesEnabled;
    } changes[] = {
        {"Ann Walker", "Coffee", QDate(2026, 1, 5), true},
        {"Cy Young", "None selected", Today, false},
        {"Bob Stone", "Tea, Water", QDate(2026, 2, 20), true},
    };
    for (const auto& c : changes) {
        pickPerson(dialog, QString::fromLatin1(c.person));
        EXPECT_EQ(items->text(), QString::fromLatin1(c.items)) << c.person;
        EXPECT_EQ(from(dialog), c.from) << c.person;
        EXPECT_EQ(datesEnabled(dialog), c.datesEnabled) << c.person;
    }
    // cxButton4 unchecks every item and cxButton3 checks them all again.
    click(dialog, "cxButton4");
    EXPECT_EQ(items->text(), "None selected");
    click(dialog, "cxButton3");
    EXPECT_EQ(items->text(), "Tea, Water");
    EXPECT_TRUE(dialogs->takeTexts().isEmpty());
}

// The caller's side: only OK sets anything, and the dialog keeps its placement in its own file.
TEST_F(ReportSetupDialogsTest, OkSetsTheRangePersonAndAcceptedAndCancelSetsNothing) {
    addPerson("Ann Walker");
    const int bob = addPerson("Bob Stone");
    addRow(dm.Vitalog_tbl, bob, QDate(2026, 3, 9), "Tea");
    addRow(dm.Vitalog_tbl, bob, QDate(2026, 3, 9), "Water");
    addRow(dm.Vitalog_tbl, bob, QDate(2026, 3, 9), "Coffee");
    addRow(dm.Weights_Tbl, bob, QDate(2026, 3, 9));
    // OK is expected to store exactly these preset dates as the range.
    const DaySpan preset{QDate(2026, 3, 1), QDate(2026, 3, 31)};
    const struct {
        bool vitalog;
        const char* button;
        std::function<void(QWidget&)> step;
        const char* iniFile;
    } cases[] = {
        {false, "cxButton2", [](QWidget&) {}, "prDateRange.ini"},
        {false, "cxButton1", [](QWidget&) {}, "prDateRange.ini"},
        {true, "cxButton2",
         [](QWidget& d) {
             auto* items = child<CheckComboBox>(d, "cxCheckComboBox1");
             // Index 0 is Coffee because the items are sorted by name.
             items->setChecked(0, false); // Coffee
             // cxRadioButton4 is the choice that stores VlgGrouping as "item".
             click(d, "cxRadioButton4");
         },
         "pmvlgpicker.ini"},
        {true, "cxButton1", [](QWidget&) {}, "pmvlgpicker.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.iniFile << ' ' << c.button);
        const bool ok = QString::fromLatin1(c.button) == "cxButton2";
        // Set beforehand so a Cancel that left it alone would show as true.
        dm.state.ReportAccepted = true; // the caller clears it
        dm.state.CurrentPersonKey = bob;
        QString caption;
        // The zero-delay timer fires once the ask call's modal dialog is running, so the dialog is
        // the active modal widget.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            // cxLabel1 shows the caption passed in the request.
            caption = child<QLabel>(*dialog, "cxLabel1")->text();
            c.step(*dialog);
            click(*dialog, c.button);
        });
        const SetupRequest request{preset, "Current Person is:"};
        // Blocks until the timer's click closes the dialog, then reports whether OK was pressed.
        const bool accepted =
            c.vitalog ? askVitalogSetup(dm, request) : askDateRange(dm, ReportKind::Weights, request);
        EXPECT_EQ(caption, "Current Person is:");
        EXPECT_EQ(accepted, ok);
        EXPECT_EQ(dm.state.ReportAccepted, ok);
        // Cancel leaves both range dates invalid.
        EXPECT_EQ(dm.state.RangeFromDate, ok ? preset.first : QDate());
        EXPECT_EQ(dm.state.RangeToDate, ok ? preset.last : QDate());
        EXPECT_EQ(dm.Person_Tbl.filtered(), ok);
        if (ok) {
            EXPECT_EQ(dm.Person_Tbl.recordCount(), 1);
        }
        db::Table& table = c.vitalog ? dm.Vitalog_tbl : dm.Weights_Tbl;
        EXPECT_EQ(table.filtered(), ok);
        if (c.vitalog) {
            EXPECT_EQ(dm.SelectedVlgItems, ok ? QStringList({"Tea", "Water"}) : QStringList());
            EXPECT_EQ(dm.state.VlgGrouping, ok ? "item" : "");
            if (ok) {
                // Only the Tea and Water rows of Mar 9 remain, because Coffee was unchecked.
                EXPECT_EQ(table.recordCount(), 2);
            }
        }
        // The placement file is written after Cancel as well as after OK.
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(QString::fromLatin1(c.iniFile))));
        EXPECT_TRUE(dialogs->takeTexts().isEmpty());
        // Filters, person filtering, selected items and state are reset so the next case starts
        // clean.
        dm.setDateFiltersOn(false);
        dm.showEveryPerson();
        dm.SelectedVlgItems.clear();
        dm.state = {};
    }
}

} // namespace
