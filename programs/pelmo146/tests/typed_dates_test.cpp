// A date or time typed over a whole box, in the windows where it is stored, and then a command reached
// by the mouse: the row read back from its table holds what was typed, or the user was told it cannot
// be read.
#include "app/main_window.h"
#include "app/startup.h"
#include "datamodule/datamodule.h"
#include "foods/food_database_window.h"
#include "people/people_window.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/grouped_model.h"
#include "platform/grid/navigator.h"
#include "platform/ui/links.h"
#include "platform/ui/scripted_dialogs.h"
#include "programs/pelmo146/startup_windows.h"
#include "testsupport/child.h"
#include "testsupport/people.h"
#include "testsupport/test_program_folder.h"
#include "tracker/tracker_window.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>
#include <functional>
#include <tuple>
#include <gtest/gtest.h>

using pelmo::test::child;

void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// How the command is reached.
enum class Path { TitleBarClose, ExitClicked, NavigatorPost, NavigatorNext, MenuItem };

const char* nameOf(Path path) {
    switch (path) {
    case Path::TitleBarClose: return "the title bar's close";
    case Path::ExitClicked: return "Exit clicked";
    case Path::NavigatorPost: return "the navigator's post";
    case Path::NavigatorNext: return "the navigator's next";
    case Path::MenuItem: return "a menu item chosen by mouse";
    }
    return "";
}

void clickIn(QWidget& widget, const QPoint& at) {
    QTest::mouseClick(&widget, Qt::LeftButton, {}, at);
}

void clickButton(QWidget& button) {
    clickIn(button, button.rect().center());
}

// The menu or menu bar that shows `item`.
QWidget* holderOf(const QAction& item) {
    for (QObject* holder : item.associatedObjects())
        if (qobject_cast<QMenu*>(holder) || qobject_cast<QMenuBar*>(holder)) return static_cast<QWidget*>(holder);
    return nullptr;
}

// Chooses `item` with the mouse: the menus on its way from the menu bar are clicked open, then the
// item is clicked. A menu that does not open ends the way.
void chooseByMouse(QAction& item) {
    std::vector<QAction*> way{&item};
    while (auto* menu = qobject_cast<QMenu*>(holderOf(*way.back())))
        way.push_back(menu->menuAction());
    for (auto step = way.rbegin(); step != way.rend(); ++step) {
        QWidget* holder = holderOf(**step);
        ASSERT_NE(holder, nullptr);
        if (!holder->isVisible()) return;
        auto* bar = qobject_cast<QMenuBar*>(holder);
        clickIn(*holder, bar ? bar->actionGeometry(*step).center()
                             : static_cast<QMenu*>(holder)->actionGeometry(*step).center());
    }
}

// Closes every modal dialog a command opens (a file dialog), as a user would.
class DialogCloser {
public:
    DialogCloser() {
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
        });
        timer_.start(20);
    }

private:
    QTimer timer_;
};

// Ann, born 1990-06-15, with two meals at 12:15 on 2024-03-05 and two exercises on 2024-04-01; Bob.
void seedAnn(DataModule& data) {
    const QDate birth(1990, 6, 15), exerciseDay(2024, 4, 1);
    const QDateTime lunch(QDate(2024, 3, 5), QTime(12, 15), Qt::UTC);
    for (const char* name : {"Ann", "Bob"}) {
        pelmo::test::addPerson(data, name, {{"BirthDate", birth.startOfDay(Qt::UTC)}});
        pelmo::test::addDay(data, lunch.date());
    }
    ASSERT_TRUE(data.PersonDB.locate("Person", "Ann"));
    for (const char* food : {"Apples", "Bread"}) {
        data.Meals.append();
        for (const auto& [column, value] :
             std::initializer_list<std::pair<const char*, QVariant>>{{"Day", lunch.date()},
                                                                      {"Meal", "2 Lunch"},
                                                                      {"Time", lunch},
                                                                      {"Person", "Ann"},
                                                                      {"Food", food},
                                                                      {"Grams_g", 100.0}})
            data.Meals.setValue(QLatin1String(column), value);
        data.Meals.post();
    }
    for (const char* exercise : {"Cycling", "Walking"}) {
        data.Exercise.append();
        data.Exercise.setValue("Date", exerciseDay);
        data.Exercise.setValue("Person", "Ann");
        data.Exercise.setValue("PersonKey", data.PersonDB.value("Key"));
        data.Exercise.setValue("Exercise", exercise);
        data.Exercise.post();
    }
}

class TypedDatesTest : public ::testing::Test {
protected:
    TypedDatesTest() { pelmo::ui::setUrlOpener([](const QUrl&) { return true; }); }
    ~TypedDatesTest() override {
        if (program && program->mainWindow) program->mainWindow->close();
        program.reset();
        pelmo::ui::setUrlOpener({});
    }
    void start(const std::function<void(DataModule&)>& seed,
               const std::vector<pelmo::app::StartupWindow>& windows = {}) {
        {
            DataModule data;
            seed(data);
        }
        program = pelmo::app::startProgram(windows);
        ASSERT_TRUE(program && program->mainWindow);
    }
    DataModule& data() { return *program->dataModule; }

    static void activate(QWidget& window) {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Selects the whole box and types `text` over it.
    static void typeOver(QWidget& box, const char* text) {
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&box, QString::fromLatin1(text));
    }
    // Opens the cell editor of `column` in the current row of `view`.
    static QWidget* openCell(grid::GridView& view, const char* column) {
        QTreeView* tree = view.treeView();
        const QModelIndex cell =
            view.rows()->indexOfRow(view.dataSet()->currentPosition(), view.columnIndex(QLatin1String(column)));
        tree->setFocus();
        tree->setCurrentIndex(cell);
        tree->edit(cell);
        return tree->indexWidget(cell);
    }

    pelmo::test::TestProgramFolder folder;
    pelmo::ui::ScriptedDialogs& dialogs = pelmo::ui::ScriptedDialogs::install();
    std::unique_ptr<pelmo::app::StartedProgram> program;
};

} // namespace

// Each box where a date or time is stored, typed over whole and left by each way a command is reached
// by the mouse: the table holds the typed value afterwards (the window's question about the change
// answered Yes where it asks), or the text was refused with a word and the table holds the old value.
TEST_F(TypedDatesTest, ATypedDateOrTimeIsStoredOrRefusedWhicheverWayTheCommandIsReached) {
    start(seedAnn);
    MainWindow& main = *program->mainWindow;
    main.PickPerson("Ann");

    // Where a box is typed over: its window, the box, the navigator of its table, the object names of
    // the window's Exit item and of an item reached by the menu, what the row typed in holds, read back
    // from its table, and what it held before. The old value is read before a grid's cell is opened:
    // reading the table settles the row, which closes the cell.
    struct Where {
        QWidget* window;
        QWidget* box;
        grid::Navigator* navigator;
        db::DataSet* table;
        const char* exit;
        const char* menuItem;
        std::function<QString()> held;
        std::function<QString()> stored;
        QString old;
    };
    // The `value` column of the current row of `table` as text: a birth date is stored as the day's
    // start, a meal's time with its day.
    const auto heldIn = [](db::Table& table, const char* value) {
        return [&table, value] {
            const db::Field& field = table.fieldByName(QLatin1String(value));
            return QLatin1String(value) == QLatin1String("Time") ? field.asDateTime().toString(Qt::ISODate)
                                                                 : field.asDate().toString(Qt::ISODate);
        };
    };
    // The same of the row current in `table` now, found again by the value of `column` once stored.
    const auto storedIn = [&heldIn](db::Table& table, const char* column, const char* value) {
        return [&table, column, held = heldIn(table, value), key = table.value(QLatin1String(column))] {
            EXPECT_FALSE(table.editing());
            EXPECT_TRUE(table.locate(QLatin1String(column), key));
            return held();
        };
    };
    const auto people = [&](std::unique_ptr<QWidget>& window) {
        auto form = std::make_unique<PeopleWindow>(data(), pelmo::people::mainWindowHost(main), &main);
        child<QTabWidget>(*form, "cxPageControl1")->setCurrentWidget(child<QWidget>(*form, "cxTabSheet2"));
        activate(*form);
        EXPECT_TRUE(data().PersonDB.locate("Person", "Ann"));
        const auto stored = storedIn(data().PersonDB, "Person", "BirthDate");
        const Where where{form.get(),
                          child<QDateEdit>(*form, "cxDBDateEdit1"),
                          child<grid::Navigator>(*form, "cxDBNavigator1"),
                          &data().PersonDB,
                          "Exit1",
                          "ImportExportPersononly1",
                          heldIn(data().PersonDB, "BirthDate"),
                          stored,
                          stored()};
        window = std::move(form);
        return where;
    };
    const auto tracker = [&](std::unique_ptr<QWidget>& window) {
        auto form = std::make_unique<ProgressTrackerWindow>(data());
        activate(*form);
        auto* exercise = child<grid::GridView>(*form, "ExView");
        child<QTabWidget>(*form, "cxPageControl1")->setCurrentWidget(exercise->parentWidget());
        data().Exercise.first();
        const auto stored = storedIn(data().Exercise, "Exercise", "Date");
        const QString old = stored();
        const Where where{form.get(),
                          openCell(*exercise, "Date"),
                          exercise->navigator(),
                          &data().Exercise,
                          "Exit1",
                          "ImportExport1",
                          heldIn(data().Exercise, "Date"),
                          stored,
                          old};
        window = std::move(form);
        return where;
    };
    const auto meals = [&](std::unique_ptr<QWidget>&) {
        activate(main);
        auto* view = child<grid::GridView>(main, "MealsView");
        data().Meals.first();
        const auto stored = storedIn(data().Meals, "Food", "Time");
        const QString old = stored();
        return Where{&main,      openCell(*view, "Time"),       view->navigator(), &data().Meals, nullptr,
                     "WebLinks1", heldIn(data().Meals, "Time"), stored,            old};
    };
    const QString oldBirth = "1990-06-15", oldExercise = "2024-04-01", oldMeal = "2024-03-05T12:15:00Z";

    // What the user sees after the command.
    enum class Outcome {
        Stored, // the table holds the typed value
        Refused, // the old value, and the user was told why
        Typing,  // a press that does nothing (the navigator's move, off while the row is in edit): the
                 // text is still typed in the box, neither read nor refused
    };
    const struct {
        const char* box;
        std::function<Where(std::unique_ptr<QWidget>&)> open;
        const char* typed;
        Path path;
        Outcome outcome;
        bool asks; // whether the window asks about the change (answered Yes)
        QString value;
    } rows[] = {
        {"birth date", people, "2001-02-03", Path::TitleBarClose, Outcome::Stored, true, "2001-02-03"},
        {"birth date", people, "2001-02-03", Path::ExitClicked, Outcome::Stored, true, "2001-02-03"},
        {"birth date", people, "2001-02-03", Path::NavigatorPost, Outcome::Stored, false, "2001-02-03"},
        {"birth date", people, "2001-02-03", Path::NavigatorNext, Outcome::Typing, false, oldBirth},
        {"birth date", people, "2001-02-03", Path::MenuItem, Outcome::Stored, true, "2001-02-03"},
        {"birth date", people, "2001-02-30", Path::TitleBarClose, Outcome::Refused, false, oldBirth},
        {"birth date", people, "2001-02-30", Path::NavigatorNext, Outcome::Typing, false, oldBirth},
        {"exercise date", tracker, "2024-05-06", Path::TitleBarClose, Outcome::Stored, true, "2024-05-06"},
        {"exercise date", tracker, "2024-05-06", Path::ExitClicked, Outcome::Stored, true, "2024-05-06"},
        {"exercise date", tracker, "2024-05-06", Path::NavigatorPost, Outcome::Stored, false, "2024-05-06"},
        {"exercise date", tracker, "2024-05-06", Path::NavigatorNext, Outcome::Stored, false, "2024-05-06"},
        {"exercise date", tracker, "2024-05-06", Path::MenuItem, Outcome::Stored, true, "2024-05-06"},
        {"exercise date", tracker, "2024-13-06", Path::ExitClicked, Outcome::Refused, false, oldExercise},
        {"meal time", meals, "9:45 am", Path::NavigatorPost, Outcome::Stored, false, "2024-03-05T09:45:00Z"},
        {"meal time", meals, "9:45 am", Path::NavigatorNext, Outcome::Stored, false, "2024-03-05T09:45:00Z"},
        {"meal time", meals, "9:45 am", Path::MenuItem, Outcome::Stored, true, "2024-03-05T09:45:00Z"},
        {"meal time", meals, "25:99", Path::NavigatorNext, Outcome::Refused, false, oldMeal},
        // Last: the program ends.
        {"meal time", meals, "9:45 am", Path::TitleBarClose, Outcome::Stored, true, "2024-03-05T09:45:00Z"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.box) + " " + row.typed + ", " + nameOf(row.path));
        std::unique_ptr<QWidget> window;
        const Where where = row.open(window);
        ASSERT_NE(where.box, nullptr);
        dialogs.clearLog();
        // A grid's row is put in edit for its post, as the navigator's post is off until it is.
        if (row.path == Path::NavigatorPost && !where.table->editing()) where.table->edit();
        if (row.asks) dialogs.answerYes();
        typeOver(*where.box, row.typed);
        const bool nextOn = where.navigator->button(grid::Navigator::Next)->isEnabled();
        {
            const DialogCloser closer;
            switch (row.path) {
            case Path::TitleBarClose:
                where.window->windowHandle()->close();
                break;
            case Path::ExitClicked:
                chooseByMouse(*child<QAction>(*where.window, QLatin1String(where.exit)));
                break;
            case Path::NavigatorPost:
                clickButton(*where.navigator->button(grid::Navigator::Post));
                break;
            case Path::NavigatorNext:
                clickButton(*where.navigator->button(grid::Navigator::Next));
                break;
            case Path::MenuItem:
                chooseByMouse(*child<QAction>(*where.window, QLatin1String(where.menuItem)));
                break;
            }
            QApplication::processEvents();
        }
        EXPECT_EQ(dialogs.pendingAnswers(), 0) << "no question about the change";
        EXPECT_FALSE(dialogs.texts().join(u'|').contains(QLatin1String("unscripted")))
            << dialogs.texts().join(u'|').toStdString();
        switch (row.outcome) {
        case Outcome::Stored:
            EXPECT_FALSE(dialogs.texts().join(u'|').contains(QLatin1String("cannot be read")))
                << dialogs.texts().join(u'|').toStdString();
            break;
        case Outcome::Typing: {
            EXPECT_FALSE(nextOn);
            EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
            auto* box = qobject_cast<QDateTimeEdit*>(where.box);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), QString::fromLatin1(row.typed));
            EXPECT_TRUE(where.table->editing());
            // Given up, as Escape does.
            QTest::keyClick(box, Qt::Key_Escape);
            EXPECT_EQ(where.held(), row.value);
            where.window->hide();
            if (where.table->editing()) where.table->cancel();
            break;
        }
        case Outcome::Refused:
            ASSERT_FALSE(dialogs.texts().isEmpty());
            EXPECT_TRUE(dialogs.texts()[0].contains(QString::fromLatin1(row.typed)))
                << dialogs.texts().join('|').toStdString();
            EXPECT_TRUE(where.window->isVisible());
            EXPECT_EQ(row.value, where.old);
            // What the window still holds is given up.
            where.window->hide();
            if (where.table->editing()) where.table->cancel();
            break;
        }
        window.reset();
        EXPECT_EQ(where.stored(), row.value);

        // The next row starts from the old values.
        main.PickPerson("Ann");
        for (const auto& [table, column, value] :
             {std::tuple<db::Table*, const char*, QVariant>{&data().Exercise, "Date", QDate(2024, 4, 1)},
              {&data().Meals, "Time", QDateTime(QDate(2024, 3, 5), QTime(12, 15), Qt::UTC)},
              {&data().PersonDB, "BirthDate", QDate(1990, 6, 15).startOfDay(Qt::UTC)}}) {
            for (table->first(); !table->eof(); table->next()) {
                table->edit();
                table->setValue(QLatin1String(column), value);
                table->post();
            }
        }
        main.PickPerson("Ann");
    }
}

namespace {

// A press as the window system gives it: to the window first, before the widget under the mouse.
void pressThroughTheWindow(QWidget& widget, Qt::MouseButton button = Qt::LeftButton) {
    QWidget& window = *widget.window();
    QTest::mouseClick(window.windowHandle(), button, {}, widget.mapTo(&window, widget.rect().center()));
    QApplication::processEvents();
}

} // namespace

// A value typed in a window is kept when the user's attention goes elsewhere before a command: the
// exercise date when another program is used, the birth date when People is minimised and restored,
// the meal's time when Food Database is clicked. Each is read back from its table.
TEST_F(TypedDatesTest, ATypedValueIsKeptWhenTheFocusGoesToAnotherWindowOrTheWindowIsMinimised) {
    start(seedAnn, pelmo::programs::pelmo146Windows());
    MainWindow& main = *program->mainWindow;
    main.PickPerson("Ann");

    {
        SCOPED_TRACE("the exercise date, another program used");
        ProgressTrackerWindow tracker(data());
        activate(tracker);
        auto* exercise = child<grid::GridView>(tracker, "ExView");
        child<QTabWidget>(tracker, "cxPageControl1")->setCurrentWidget(exercise->parentWidget());
        ASSERT_TRUE(data().Exercise.locate("Exercise", "Walking"));
        QWidget* cell = openCell(*exercise, "Date");
        ASSERT_NE(cell, nullptr);
        typeOver(*cell, "21 Feb 2024");
        QApplication::setActiveWindow(nullptr);
        QApplication::processEvents();
        activate(tracker);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_TRUE(data().Exercise.editing()) << "the change is there to be posted";
        clickButton(*exercise->navigator()->button(grid::Navigator::Post));
        EXPECT_FALSE(data().Exercise.editing());
        ASSERT_TRUE(data().Exercise.locate("Exercise", "Walking"));
        EXPECT_EQ(data().Exercise.value("Date").toDate(), QDate(2024, 2, 21));
    }
    {
        SCOPED_TRACE("the birth date, People minimised and restored");
        PeopleWindow people(data(), pelmo::people::mainWindowHost(main), &main);
        child<QTabWidget>(people, "cxPageControl1")->setCurrentWidget(child<QWidget>(people, "cxTabSheet2"));
        activate(people);
        ASSERT_TRUE(data().PersonDB.locate("Person", "Ann"));
        auto* birth = child<QDateEdit>(people, "cxDBDateEdit1");
        typeOver(*birth, "2005-05-05");
        people.showMinimized();
        QApplication::processEvents();
        people.showNormal();
        activate(people);
        EXPECT_EQ(birth->date(), QDate(2005, 5, 5));
        EXPECT_TRUE(data().PersonDB.editing()) << "the row is still in edit";
        clickButton(*child<grid::Navigator>(people, "cxDBNavigator1")->button(grid::Navigator::Post));
        EXPECT_FALSE(data().PersonDB.editing());
        ASSERT_TRUE(data().PersonDB.locate("Person", "Ann"));
        EXPECT_EQ(data().PersonDB.value("BirthDate").toDate(), QDate(2005, 5, 5));

        // A text that cannot be read is given up by the navigator's Cancel at once, as by Escape, and a
        // press on the disabled Next asks nothing: the typing goes on.
        dialogs.clearLog();
        auto* navigator = child<grid::Navigator>(people, "cxDBNavigator1");
        typeOver(*birth, "2024-13-45");
        ASSERT_FALSE(navigator->button(grid::Navigator::Next)->isEnabled());
        pressThroughTheWindow(*navigator->button(grid::Navigator::Next));
        EXPECT_EQ(birth->text(), "2024-13-45");
        pressThroughTheWindow(*navigator->button(grid::Navigator::Cancel));
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_FALSE(data().PersonDB.editing()) << "the row's edit is cancelled by one click";
        EXPECT_EQ(birth->date(), QDate(2005, 5, 5));
        EXPECT_EQ(birth->text(), "2005-05-05");
    }
    {
        SCOPED_TRACE("the meal's time, Food Database clicked");
        FoodDatabaseWindow* foods = nullptr;
        for (const auto& window : program->windows)
            if (auto* made = qobject_cast<FoodDatabaseWindow*>(window.get())) foods = made;
        ASSERT_NE(foods, nullptr);
        foods->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(foods));
        activate(main);
        auto* view = child<grid::GridView>(main, "MealsView");
        ASSERT_TRUE(data().Meals.locate("Food", "Apples"));
        QWidget* cell = openCell(*view, "Time");
        QApplication::processEvents(); // the main window's activation, which the showing of Food Database may still hold back
        ASSERT_NE(cell, nullptr);
        // Read alike whichever clock the cell shows (earlier tests may leave it on 24 hours).
        typeOver(*cell, "9:10");
        pressThroughTheWindow(*child<QLineEdit>(*foods, "cxTextEdit1"));
        activate(*foods);
        QApplication::processEvents(); // the focus leaving the cell as Food Database becomes active
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(data().Meals.value("Time").toDateTime().toString(Qt::ISODate), "2024-03-05T09:10:00Z");
        // Last: the main window's close asks about a change not posted yet, and the program ends.
        if (data().Meals.editing()) dialogs.answerYes();
        main.windowHandle()->close();
        QApplication::processEvents();
        EXPECT_EQ(dialogs.pendingAnswers(), 0) << "no question about the change";
        program.reset();
        DataModule stored;
        ASSERT_TRUE(stored.Meals.locate("Food", "Apples"));
        EXPECT_EQ(stored.Meals.value("Time").toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(9, 10), Qt::UTC));
    }
}

namespace {

// A right-click as the window system gives it, at `at` in `widget`: its context menu shows.
void rightClickAt(QWidget& widget, const QPoint& at) {
    QWidget& window = *widget.window();
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, widget.mapTo(&window, at));
    QApplication::processEvents();
}

} // namespace

// A text that cannot be read, and then what starts no command: a click on an empty strip of the window
// and the showing of a context menu say nothing, and the text stays typed. The command chosen from
// that menu reads it first: it is refused, and the command neither asks nor does anything.
TEST_F(TypedDatesTest, AClickOnAnEmptyStripOrAMenuShownSaysNothingAndTheCommandChosenRefusesTheTextFirst) {
    start(seedAnn);
    MainWindow& main = *program->mainWindow;
    main.PickPerson("Ann");
    const auto said = [this] { return dialogs.texts().join(u'|').toStdString(); };
    // Chooses `item` from the context menu open now.
    const auto choose = [](const char* item) {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "the context menu shows";
        auto* action = child<QAction>(*menu->parentWidget(), QLatin1String(item));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QApplication::processEvents();
    };
    const auto refusedOnce = [this](const char* typed) {
        ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(u'|').toStdString();
        EXPECT_TRUE(dialogs.texts()[0].startsWith(u'"' + QString::fromLatin1(typed) + u'"'));
    };
    {
        SCOPED_TRACE("the meal's time, the day bar clicked, the grid's menu › Delete Selected");
        activate(main);
        auto* view = child<grid::GridView>(main, "MealsView");
        data().Meals.first();
        auto* cell = qobject_cast<QDateTimeEdit*>(openCell(*view, "Time"));
        ASSERT_NE(cell, nullptr);
        dialogs.clearLog();
        typeOver(*cell, "99:99");
        // The bar's empty strip and the day's description, an empty label across the rest of it.
        for (const char* empty : {"EsGradient1main", "DBText1"}) {
            SCOPED_TRACE(empty);
            pressThroughTheWindow(*child<QWidget>(main, empty));
            EXPECT_TRUE(dialogs.texts().isEmpty()) << said();
            EXPECT_EQ(cell->text(), "99:99");
        }
        QWidget& rows = *view->treeView()->viewport();
        rightClickAt(rows, QPoint(rows.width() / 2, rows.height() - 4));
        EXPECT_TRUE(dialogs.texts().isEmpty()) << said();
        EXPECT_EQ(cell->text(), "99:99");
        choose("DeleteSelected1");
        refusedOnce("99:99");
        EXPECT_EQ(data().Meals.recordCount(), 2);
        if (data().Meals.editing()) data().Meals.cancel();
    }
    {
        SCOPED_TRACE("the chart's To Date, the chart's menu › Copy to Windows Clipboard");
        ProgressTrackerWindow tracker(data());
        activate(tracker);
        auto* chart = child<QWidget>(tracker, "Chart1");
        child<QTabWidget>(tracker, "cxPageControl1")->setCurrentWidget(chart->parentWidget());
        dialogs.clearLog();
        auto* toDate = child<QDateEdit>(tracker, "cxDateEdit2");
        const QDate old = toDate->date();
        typeOver(*toDate, "2024-13-45");
        rightClickAt(*chart, chart->rect().center());
        EXPECT_TRUE(dialogs.texts().isEmpty()) << said();
        choose("CopytoWindowsClipboard1");
        refusedOnce("2024-13-45");
        EXPECT_EQ(toDate->date(), old);
    }
}
