#pragma once
#include "platform/ui/links.h"
#include "testsupport/child.h"
#include "testsupport/data_folder_fixture.h"
#include "testsupport/people.h"
#include "testsupport/qt_print.h"
#include "testsupport/quiet_main_window.h"

#include <QLabel>
#include <QTime>
#include <QWidget>

namespace pelmo::people::test {

// Every table that holds rows of a person: its name in SQL, the column that names the person and
// the column that holds the person's key (none for meals, which reach the person through the day).
struct PersonTable {
    const char* table;
    const char* nameColumn;
    const char* keyColumn;
};
inline const PersonTable PersonTables[] = {
    {"PersonDay", "Person", "PersonKey"},   {"meals", "Person", nullptr},
    {"Weights", "Person", "PersonKey"},     {"Measurements", "Person", "PersonKey"},
    {"Cholesterol", "Person", "PersonKey"}, {"BloodPress", "Person", "PersonKey"},
    {"Ketosis", "Person", "PersonKey"},     {"exercise", "Person", "PersonKey"},
    {"Glucose", "PersonName", "PersonKey"}, {"medications", "Person", "PersonKey"},
    {"Vitalog", "Person", "MasterKey"},     {"pictures", "Person", "PersonKey"},
    {"shoplist", "Person", "PersonKey"},    {"favorites", "Person", "PersonKey"},
};

// The data folder's fixture, with help pages that stay closed.
class PeopleFixture : public pelmo::test::DataFolderFixture {
protected:
    void SetUp() override {
        pelmo::ui::setUrlOpener([](const QUrl&) { return true; });
        DataFolderFixture::SetUp();
    }
    void TearDown() override {
        DataFolderFixture::TearDown();
        pelmo::ui::setUrlOpener({});
    }

    void addPerson(const QString& name) { pelmo::test::addPerson(*dm, name); }
    void gotoPerson(const QString& name) { ASSERT_TRUE(dm->PersonDB.locate("Person", name)); }
    qint64 personKey() const { return dm->PersonDB.value("Key").toLongLong(); }

    // The current person gets rows in every table: two days of three meals each, two weights, one
    // row in every other tracker table, a picture, two shopping-list rows with the person's key and
    // one without (added while the Shopping List window was closed), and two favorites. One
    // "Combined List" row is added too. Dates differ per person by `day`.
    void addRowsForCurrentPerson(int day) {
        const QString name = dm->PersonDB.value("Person").toString();
        const QVariant key = dm->PersonDB.value("Key");
        const QDate date(2024, 3, day);
        const QDateTime time(date, QTime(7, 30));
        for (int d = 0; d < 2; ++d) {
            add(dm->PersonDay, {{"Day", date.addDays(d)}, {"Person", name}});
            for (int m = 0; m < 3; ++m)
                add(dm->Meals, {{"Day", date.addDays(d)},
                                {"Meal", "Breakfast"},
                                {"Time", time},
                                {"Person", name},
                                {"Food", QStringLiteral("Food %1").arg(m)},
                                {"Grams_g", 100.0}});
        }
        for (int w = 0; w < 2; ++w)
            add(dm->Weights, {{"Date", date.addDays(w)},
                              {"Person", name},
                              {"GoalWeight", 150.0},
                              {"ActualWeight", 160.0}});
        add(dm->Measurements, {{"Date", date}, {"Person", name}, {"Height", 70.0}});
        add(dm->Cholesterol, {{"Date", date}, {"Person", name}, {"LDL", 100.0}});
        add(dm->BloodPress, {{"Date", date}, {"Time", time}, {"Person", name}, {"Systolic", 120.0}});
        add(dm->Ketosis, {{"Date", date}, {"Time", time}, {"Person", name}, {"mg/dL", 5.0}});
        add(dm->Exercise, {{"Date", date}, {"Time", time}, {"Person", name}, {"Exercise", "Walking"}});
        add(dm->BloodGlucose, {{"Date", date}, {"Time", time}, {"PersonName", name}, {"Reading", 90.0}});
        add(dm->Medications, {{"Date", date}, {"Time", time}, {"Person", name}, {"Medication", "Aspirin"}});
        add(dm->Vitalog, {{"Date", date}, {"Time", time}, {"Person", name}, {"Field_Name", "Mood"}});
        add(dm->Pictures, {{"Date", date}, {"Person", name}, {"Comment", "Beach"}});
        for (const char* food : {"Apples", "Bread"})
            add(dm->ShopList,
                {{"Person", name}, {"PersonKey", key}, {"Food", food}, {"Amount", 1.0}, {"Unit", "each"}});
        add(dm->ShopList, {{"Person", name}, {"Food", "Cheese"}, {"Amount", 1.0}, {"Unit", "lb"}});
        add(dm->ShopList, {{"Person", "Combined List"}, {"Food", name}, {"Amount", 1.0}, {"Unit", "each"}});
        for (const char* food : {"Milk", "Oats"})
            add(dm->Favorites, {{"PersonKey", key}, {"Person", name}, {"Food", food}, {"Grams_g", 100.0}});
    }

    int rowsNamed(const PersonTable& t, const QString& name) {
        return count(t.table, QString::fromLatin1(t.nameColumn) + " = :v", name);
    }
    int rowsKeyed(const PersonTable& t, qint64 key) {
        return t.keyColumn ? count(t.table, QString::fromLatin1(t.keyColumn) + " = :v", key) : 0;
    }
};

// The People window's pages: a quiet main window hears what the window tells the main window.
class PeopleWindowFixture : public PeopleFixture {
protected:
    void SetUp() override {
        PeopleFixture::SetUp();
        registration = dm->windows.mealDay.add(mainWindow);
    }
    void TearDown() override {
        registration.reset();
        PeopleFixture::TearDown();
    }
    template <class T> static T* child(QWidget& parent, const char* name) {
        T* widget = parent.findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }

    pelmo::test::QuietMainWindow mainWindow;
    db::Subscription registration;
};

// Rows per table that addRowsForCurrentPerson gives a person, in PersonTables order (the shopping
// list counts the person's three rows, not the "Combined List" row).
inline const int RowsPerPerson[] = {2, 6, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 2};

// A label of the People window's "Personal In&fo" page: the weight plan's results frame has labels
// of the same names.
inline QLabel* personalInfoLabel(QWidget& peopleWindow, const char* name) {
    return pelmo::test::child<QLabel>(*pelmo::test::child<QWidget>(peopleWindow, "cxTabSheet2"), name);
}

} // namespace pelmo::people::test
